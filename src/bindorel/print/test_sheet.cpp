#include "bindorel/print/test_sheet.hpp"

#include "bindorel/pdf/booklet_options.hpp"
#include "bindorel/print/drawn_page.hpp"

#include <algorithm>
#include <string>

namespace bindorel::print {
namespace {

// The sheet's content, drawn for A4 (595 x 842) and scaled to fit width x height, its top edge on the
// paper's top edge.
std::string content(double width, double height)
{
    std::string c;
    // The leading edge: a band across the whole top with an arrow pointing at it.
    c += "0.85 g 0 " + std::to_string(height - 50) + " " + std::to_string(width) + " 50 re f 0 g\n";
    const double scale = std::min(width / 595.0, height / 842.0);
    c += "q " + std::to_string(scale) + " 0 0 " + std::to_string(scale) + " " +
         std::to_string((width - 595.0 * scale) / 2) + " " + std::to_string(height - 842.0 * scale) + " cm\n";
    c += "297.5 836 m 272 806 l 323 806 l h f\n";
    c += text_line(150, 796, 13, "Diese Kante lief zuerst in den Drucker.", true);
    c += text_line(72, 640, 44, "TESTBLATT", true);
    c += text_line(72, 596, 30, "Vorderseite");
    const char* steps[] = {
        "1. Welche Seite bedruckt das Papierfach?",
        "    Steht dieser Text auf der Seite mit dem Kreuz, das vorher oben",
        "    auf das Blatt kam, bedruckt es die oben liegende Seite,",
        "    sonst die unten liegende.",
        "",
        "2. Wie liegt das Blatt in der Ablage?",
        "    Ist diese Seite oben zu sehen, kommen die Blätter mit der",
        "    bedruckten Seite nach oben heraus, sonst nach unten.",
        "",
        "3. Leg das Blatt so wieder ins Papierfach, dass seine leere",
        "    Seite bedruckt würde, wie du einen Stapel für die",
        "    Rückseiten einlegen würdest.",
        "    Läuft die markierte Kante dann wieder zuerst ein?",
        "",
        "Alle drei Antworten merkt sich Bindorel für diesen Drucker.",
    };
    double y = 540;
    for (const char* step : steps) {
        c += text_line(72, y, 15, step);
        y -= 22;
    }
    // The front once more at the foot, so that a sheet lying face up shows it whichever way it lies.
    c += text_line(72, 60, 18, "Vorderseite \xE2\x80\x93 Testblatt von Bindorel");
    return c + "Q\n";
}

}  // namespace

PrintJob test_sheet_job(const pdf::Path& path, pdf::SheetSize sheet)
{
    return PrintJob{.file = path, .title = TEST_SHEET_NAME, .options = {{"media", media_name(sheet)}}};
}

void write_test_sheet(const pdf::Path& path, pdf::SheetSize sheet)
{
    // The landscape sheet stood upright: the paper as it goes through the printer.
    const pdf::SheetDimensions landscape = pdf::sheet_dimensions(sheet);
    const double width = landscape.height;
    const double height = landscape.width;
    write_drawn_page(path, width, height, content(width, height));
}

}  // namespace bindorel::print
