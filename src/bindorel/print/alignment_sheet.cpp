#include "bindorel/print/alignment_sheet.hpp"

#include "bindorel/print/drawn_page.hpp"
#include "bindorel/print/sheet_adjustment.hpp"

#include <cmath>
#include <string>

namespace bindorel::print {
namespace {

constexpr double MM = 72.0 / 25.4;
// The scale's fine lines, and the back's marks, bold enough to show through paper.
constexpr double TICK_WIDTH_MM = 0.1;
constexpr double MARK_WIDTH_MM = 0.4;
// Tick lengths at each half, whole and fifth millimetre; the marks of the back cross the ticks and
// reach beyond the base line, so that a shift across the scale still leaves them on it.
constexpr double HALF_TICK_MM = 1.5;
constexpr double WHOLE_TICK_MM = 3;
constexpr double FIVE_TICK_MM = 5;
constexpr double MARK_INSIDE_MM = 8;
constexpr double MARK_OUTSIDE_MM = 4;

std::string line(double x1, double y1, double x2, double y2)
{
    return number_text(x1) + " " + number_text(y1) + " m " + number_text(x2) + " " + number_text(y2) + " l S\n";
}

std::string scale_label(int whole_mm)
{
    if (whole_mm == 0) {
        return "0";
    }
    std::string label = whole_mm > 0 ? "+" : "-";
    return label += std::to_string(std::abs(whole_mm));
}

// A scale along one edge: its zero at (x, y), its ticks running along (along_x, along_y) in steps of
// half a millimetre and reaching inwards along (in_x, in_y); labels every five millimetres.
std::string scale(double x, double y, double along_x, double along_y, double in_x, double in_y)
{
    std::string c = number_text(TICK_WIDTH_MM * MM) + " w\n";
    const double reach = MAX_BACK_OFFSET_MM * MM;
    c += line(x - along_x * reach, y - along_y * reach, x + along_x * reach, y + along_y * reach);
    const int steps = static_cast<int>(std::lround(MAX_BACK_OFFSET_MM / BACK_OFFSET_STEP_MM));
    for (int step = -steps; step <= steps; ++step) {
        const double at = step * BACK_OFFSET_STEP_MM * MM;
        const double length = (step % 10 == 0 ? FIVE_TICK_MM : step % 2 == 0 ? WHOLE_TICK_MM : HALF_TICK_MM) * MM;
        const double tx = x + along_x * at;
        const double ty = y + along_y * at;
        c += line(tx, ty, tx + in_x * length, ty + in_y * length);
        if (step % 10 == 0) {
            const std::string label = scale_label(step / 2);
            const double size = 7;
            const double width = 0.55 * size * static_cast<double>(label.size());
            const double gap = (FIVE_TICK_MM + 1.5) * MM;
            // Centred on the tick, beyond its end.
            const double lx = tx + in_x * gap - (in_x == 0 ? width / 2 : in_x < 0 ? width : 0);
            const double ly = ty + in_y * gap - (in_y == 0 ? size * 0.35 : in_y < 0 ? size : 0);
            c += text_line(lx, ly, size, label);
        }
    }
    return c;
}

std::string front(double width, double height)
{
    const double inset = ALIGNMENT_SCALE_INSET_MM * MM;
    std::string c = "0 G 0 g\n";
    c += scale(width / 2, height - inset, 1, 0, 0, -1);  // top: x
    c += scale(width / 2, inset, 1, 0, 0, 1);            // bottom: x
    c += scale(inset, height / 2, 0, 1, 1, 0);           // left: y
    c += scale(width - inset, height / 2, 0, 1, -1, 0);  // right: y
    const double beyond = (MAX_BACK_OFFSET_MM + 2) * MM;
    c += text_line(width / 2 + beyond, height - inset - 3 * MM, 9, "X (mm)", true);
    c += text_line(width / 2 + beyond, inset + 1 * MM, 9, "X (mm)", true);
    c += text_line(inset - 2 * MM, height / 2 + beyond, 9, "Y (mm)", true);
    c += text_line(width - inset - 8 * MM, height / 2 + beyond, 9, "Y (mm)", true);

    const double left = 50 * MM;
    double y = height - 48 * MM;
    c += text_line(left, y, 22, "AUSRICHTUNGSBLATT \xE2\x80\x93 Vorderseite", true);
    y -= 12 * MM;
    const char* steps[] = {
        "1. Halte das Blatt mit dieser Seite zu dir gegen das Licht.",
        "2. Oben oder unten: Bei welchem Strich der Skala steht der kr\xC3\xA4" "ftige Strich der R\xC3\xBC" "ckseite?",
        "    Das ist X in Millimetern, nach rechts positiv.",
        "3. Links oder rechts ebenso: Das ist Y in Millimetern, nach oben positiv.",
        "    Die kurzen Striche stehen f\xC3\xBCr halbe Millimeter.",
        "4. Trag beide Werte im Druckdialog unter \xE2\x80\x9E" "Versatz der R\xC3\xBC" "ckseiten\xE2\x80\x9C ein",
        "    (oder: bindorel-cli --back-offset X,Y). Zeigen oben und unten verschiedene",
        "    Werte, nimm ihren Mittelwert.",
    };
    for (const char* step : steps) {
        c += text_line(left, y, 12, step);
        y -= 7 * MM;
    }
    return c;
}

std::string back(double width, double height)
{
    const double inset = ALIGNMENT_SCALE_INSET_MM * MM;
    std::string c = "0 G 0 g " + number_text(MARK_WIDTH_MM * MM) + " w\n";
    // Behind the zero of each scale: the back is mirrored about the fold's direction, so the marks for the
    // side scales change sides; the top and bottom ones stay in the middle.
    c += line(width / 2, height - inset + MARK_OUTSIDE_MM * MM, width / 2, height - inset - MARK_INSIDE_MM * MM);
    c += line(width / 2, inset - MARK_OUTSIDE_MM * MM, width / 2, inset + MARK_INSIDE_MM * MM);
    c += line(width - inset + MARK_OUTSIDE_MM * MM, height / 2, width - inset - MARK_INSIDE_MM * MM, height / 2);
    c += line(inset - MARK_OUTSIDE_MM * MM, height / 2, inset + MARK_INSIDE_MM * MM, height / 2);
    c += text_line(50 * MM, 45 * MM, 16, "AUSRICHTUNGSBLATT \xE2\x80\x93 R\xC3\xBC" "ckseite", true);
    return c;
}

}  // namespace

PrintJob alignment_sheet_job(const pdf::Path& path, pdf::SheetSize sheet)
{
    PrintJob job = job_for(path, pdf::OutputMode::SHEETS, 1, true, sheet);
    job.title = ALIGNMENT_SHEET_NAME;
    return job;
}

void write_alignment_sheet(const pdf::Path& path, pdf::SheetSize sheet)
{
    const pdf::SheetDimensions size = pdf::sheet_dimensions(sheet);
    write_drawn_pages(path, size.width, size.height, {front(size.width, size.height), back(size.width, size.height)});
}

}  // namespace bindorel::print
