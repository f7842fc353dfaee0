/*
 * Builds the pieces of PDF content that put text on a page. text_line wraps a string encoded by
 * pdf_text in the operators that choose a font and a position, and names the fonts /F1 and /F2;
 * the page must carry the dictionary from text_resources, whose WinAnsiEncoding gives the codes of
 * pdf_text their meaning.
 */
#include "bindorel/print/sheet_text.hpp"

#include <cstdio>

namespace bindorel::print {

std::string pdf_text(std::string_view text)
{
    std::string out = "(";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        unsigned code = byte;
        // The second byte runs from 0x80 to 0xBF, so adding 0x40 gives the code directly: "ü" is
        // C3 BC and becomes 0xFC.
        if (byte == 0xC3 && i + 1 < text.size()) {
            code = 0x40u + static_cast<unsigned char>(text[++i]);  // U+00C0..U+00FF
        } else if (byte == 0xE2 && i + 2 < text.size()) {
            // Any other three-byte character becomes a single question mark.
            const std::string_view mark = text.substr(i, 3);
            code = mark == "\u2013" ? 0x96 : mark == "\u201E" ? 0x84 : mark == "\u201C" ? 0x93 : '?';
            i += 2;
        }
        // Unescaped, these would end or nest the string or start an escape.
        if (code == '(' || code == ')' || code == '\\') {
            out += '\\';
            out += static_cast<char>(code);
        } else if (code < 0x20 || code > 0x7E) {
            // Room for the backslash, three octal digits and the closing null: 0xFC is written as
            // \374.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\%03o", code & 0xFFu);
            out += escaped;
        } else {
            out += static_cast<char>(code);
        }
    }
    return out + ")";
}

std::string text_line(double x, double y, double size, std::string_view text, bool bold)
{
    return "BT /" + std::string(bold ? "F2 " : "F1 ") + std::to_string(size) + " Tf " + std::to_string(x) + " " +
           std::to_string(y) + " Td " + pdf_text(text) + " Tj ET\n";
}

// Adds two new font objects to pdf on each call, so the result belongs to that document, and one
// dictionary can serve several of its pages.
QPDFObjectHandle text_resources(QPDF& pdf)
{
    QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
    fonts.replaceKey("/F1", pdf.makeIndirectObject(QPDFObjectHandle::parse(
                                "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>")));
    fonts.replaceKey("/F2", pdf.makeIndirectObject(QPDFObjectHandle::parse(
                                "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding "
                                "/WinAnsiEncoding >>")));
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    resources.replaceKey("/Font", fonts);
    return resources;
}

}  // namespace bindorel::print
