#pragma once

// Text in generated appearances: the fonts and their widths, what a default appearance string sets,
// strings as content writes them, lines wrapped into a width, and free text annotations.

#include "bindorel/pdf/internal/appearance_canvas.hpp"
#include "bindorel/pdf/internal/shaped_text.hpp"

#include <qpdf/QPDF.hh>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace bindorel::pdf::appearance {

// Advance widths in thousandths of an em for the WinAnsi codes 32 to 255 of Helvetica, the font of
// generated text unless a form names another.
extern const std::array<unsigned short, 224> HELVETICA_WIDTHS;

// bytes as a PDF hexadecimal string.
std::string hex_string(const std::string& bytes);

// A font for generated text: a standard font in WinAnsi encoding, or the simple font of the form's
// default resources that the annotation names, with its own widths where it lists them. Text beyond
// WinAnsi is shaped instead, in UTF-8, and shown in the fonts that have its glyphs.
struct Font {
    std::string name;
    QPDFObjectHandle dictionary;
    const std::array<unsigned short, 224>* standard_widths = &HELVETICA_WIDTHS;
    std::vector<double> widths;
    int first_char = 0;
    std::shared_ptr<ShapedText> shaped;

    // The advance of code in thousandths of the font size.
    double advance(unsigned char code) const
    {
        const int index = code - first_char;
        if (!widths.empty() && index >= 0 && static_cast<std::size_t>(index) < widths.size()) {
            return widths[static_cast<std::size_t>(index)];
        }
        return code >= 32 ? (*standard_widths)[code - 32] : 0;
    }
    double width(const std::string& text, double size) const
    {
        if (shaped) {
            return shaped->width(text, size);
        }
        double sum = 0;
        for (char c : text) {
            sum += advance(static_cast<unsigned char>(c));
        }
        return sum * size / 1000;
    }
    // Content (inside BT, after the line matrix) that shows text at size.
    std::string shown(const std::string& text, double size) const
    {
        return shaped ? shaped->show(text, size) : hex_string(text) + " Tj";
    }
    // Adds the fonts shaped text was shown in to canvas's resources.
    void add_shaped_fonts(Canvas& canvas, QPDF& document) const
    {
        if (shaped) {
            for (const auto& [resource, font] : shaped->fonts(document)) {
                canvas.resource("/Font", resource, font);
            }
        }
    }
};

// A standard Type 1 font in WinAnsi encoding.
QPDFObjectHandle standard_font(const char* base_font);

// The font a default appearance names: the form's own (/AcroForm /DR /Font) when it is a simple font
// that reads the bytes written here, else Helvetica under that name.
Font font_named(QPDF& document, const std::string& name);

// The font for text (UTF-8): font_named's for text that WinAnsi holds, which text is then turned
// into; for any other, shaped text in the form's own font and the system's, text staying UTF-8.
Font font_for(QPDF& document, const std::string& name, std::string& text);

// What a default appearance string (/DA) sets: the font's resource name and size, and the text colour.
struct DefaultAppearance {
    std::string font = "/Helv";
    double size = 0;
    Colour colour{{0}};
};

DefaultAppearance parse_default_appearance(const std::string& text);

// bytes as a PDF literal string: parentheses and backslashes escaped, other bytes outside the printable
// ASCII range in octal.
std::string literal_string(const std::string& bytes);

// The lines of text as they fit into width: paragraphs at line breaks, words wrapped, never broken
// (a word wider than a line stands on a line of its own, as viewers show it). Linear in the length
// of the text.
std::vector<std::string> wrapped_lines(const std::string& text, const Font& font, double size, double width);

// A free text annotation: its background, its border and its /Contents wrapped into the rectangle.
void draw_free_text(Canvas& canvas, QPDF& document, QPDFObjectHandle annotation, const Box& rect);

}  // namespace bindorel::pdf::appearance
