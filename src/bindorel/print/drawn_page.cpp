/*
 * Builds small PDFs from content streams that the callers put together as strings. Text passes
 * through text_line, which sets position and font and hands the string to pdf_text for encoding
 * and escaping; coordinates pass through number_text. The finished streams go to
 * write_drawn_pages, which wraps each in a page and lets qpdf write the document through
 * write_file_atomically.
 */
#include "bindorel/print/drawn_page.hpp"

#include "bindorel/pdf/safe_file.hpp"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cstdio>

namespace bindorel::print {

std::string pdf_text(std::string_view text)
{
    std::string out = "(";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        unsigned code = byte;
        if (byte == 0xC3 && i + 1 < text.size()) {
            // The second byte is consumed here as well: "ü" is C3 BC, and 0x40 + 0xBC gives 0xFC.
            code = 0x40u + static_cast<unsigned char>(text[++i]);  // U+00C0..U+00FF
        } else if (byte == 0xE2 && i + 2 < text.size()) {
            const std::string_view mark = text.substr(i, 3);
            code = mark == "\u2013"   ? 0x96
                   : mark == "\u201E" ? 0x84
                   : mark == "\u201C" ? 0x93
                   : mark == "\u2026" ? 0x85
                                      : '?';
            // Together with the loop's own step this passes all three bytes, also when the
            // character became "?".
            i += 2;
        }
        // A bare parenthesis or backslash would be read as string syntax, not as text.
        if (code == '(' || code == ')' || code == '\\') {
            out += '\\';
            out += static_cast<char>(code);
        } else if (code < 0x20 || code > 0x7E) {
            // Backslash, three octal digits and the terminating null: 0xFC becomes \374.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\%03o", code & 0xFFu);
            out += escaped;
        } else {
            out += static_cast<char>(code);
        }
    }
    return out + ")";
}

std::string number_text(double value)
{
    // Fixed notation with six decimals, 11.5 as 11.500000; PDF numbers have no exponent form.
    return std::to_string(value);
}

std::string text_line(double x, double y, double size, std::string_view text, bool bold)
{
    // BT resets the text matrix, so Td places each line from the origin, not from the line before.
    return "BT /" + std::string(bold ? "F2 " : "F1 ") + number_text(size) + " Tf " + number_text(x) + " " +
           number_text(y) + " Td " + pdf_text(text) + " Tj ET\n";
}

void write_drawn_pages(const pdf::Path& path, double width, double height, const std::vector<std::string>& contents)
{
    QPDF pdf;
    pdf.emptyPDF();
    // The fonts are indirect objects and the resources are built once, so the pages refer to the
    // same two fonts.
    QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
    fonts.replaceKey("/F1", pdf.makeIndirectObject(QPDFObjectHandle::parse(
                                "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>")));
    fonts.replaceKey("/F2", pdf.makeIndirectObject(QPDFObjectHandle::parse(
                                "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding "
                                "/WinAnsiEncoding >>")));
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    resources.replaceKey("/Font", fonts);
    for (const std::string& content : contents) {
        QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page >>");
        page.replaceKey("/MediaBox", QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(0, 0, width, height)));
        page.replaceKey("/Resources", resources);
        page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, content));
        // false appends the page at the end, which keeps the order of contents.
        QPDFPageDocumentHelper(pdf).addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(page)), false);
    }
    pdf::write_file_atomically(path, [&](std::FILE* file) {
        // QPDFWriter keeps the pointer to its description, so the name must outlive it.
        const std::string name = path.string();
        // false leaves closing the FILE to the code that opened it.
        QPDFWriter writer(pdf, name.c_str(), file, false);
        // The file ID is derived from the content, not from time or name, so equal pages give
        // equal files.
        writer.setDeterministicID(true);
        writer.write();
    });
}

void write_drawn_page(const pdf::Path& path, double width, double height, const std::string& content)
{
    write_drawn_pages(path, width, height, {content});
}

}  // namespace bindorel::print
