#include "bindorel/print/test_sheet.hpp"

#include "bindorel/pdf/booklet_options.hpp"
#include "bindorel/pdf/safe_file.hpp"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

namespace bindorel::print {
namespace {

// UTF-8 text as a PDF string in WinAnsiEncoding, for the standard Helvetica: the German letters and
// quotation marks map to their WinAnsi codes.
std::string pdf_text(std::string_view text)
{
    std::string out = "(";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        unsigned code = byte;
        if (byte == 0xC3 && i + 1 < text.size()) {
            code = 0x40u + static_cast<unsigned char>(text[++i]);  // U+00C0..U+00FF
        } else if (byte == 0xE2 && i + 2 < text.size()) {
            const std::string_view mark = text.substr(i, 3);
            code = mark == "\u2013" ? 0x96 : mark == "\u201E" ? 0x84 : mark == "\u201C" ? 0x93 : '?';
            i += 2;
        }
        if (code == '(' || code == ')' || code == '\\') {
            out += '\\';
            out += static_cast<char>(code);
        } else if (code < 0x20 || code > 0x7E) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\%03o", code & 0xFFu);
            out += escaped;
        } else {
            out += static_cast<char>(code);
        }
    }
    return out + ")";
}

std::string line(double x, double y, double size, std::string_view text, bool bold = false)
{
    return "BT /" + std::string(bold ? "F2 " : "F1 ") + std::to_string(size) + " Tf " + std::to_string(x) + " " +
           std::to_string(y) + " Td " + pdf_text(text) + " Tj ET\n";
}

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
    c += line(150, 796, 13, "Diese Kante lief zuerst in den Drucker.", true);
    c += line(72, 640, 44, "TESTBLATT", true);
    c += line(72, 596, 30, "Vorderseite");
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
        c += line(72, y, 15, step);
        y -= 22;
    }
    // The front once more at the foot, so that a sheet lying face up shows it whichever way it lies.
    c += line(72, 60, 18, "Vorderseite \xE2\x80\x93 Testblatt von Bindorel");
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
    QPDF pdf;
    pdf.emptyPDF();
    QPDFObjectHandle font = pdf.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
    QPDFObjectHandle bold = pdf.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>"));
    QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page >>");
    page.replaceKey("/MediaBox", QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(0, 0, width, height)));
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
    fonts.replaceKey("/F1", font);
    fonts.replaceKey("/F2", bold);
    resources.replaceKey("/Font", fonts);
    page.replaceKey("/Resources", resources);
    page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, content(width, height)));
    QPDFPageDocumentHelper(pdf).addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(page)), false);
    pdf::write_file_atomically(path, [&](std::FILE* file) {
        // QPDFWriter keeps the pointer to its description, so the name must outlive it.
        const std::string name = path.string();
        QPDFWriter writer(pdf, name.c_str(), file, false);
        writer.setDeterministicID(true);
        writer.write();
    });
}

}  // namespace bindorel::print
