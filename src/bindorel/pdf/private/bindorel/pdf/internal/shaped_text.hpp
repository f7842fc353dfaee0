#pragma once

// Generated text in any script: lines shaped with HarfBuzz (right-to-left and joining scripts
// included, in visual order by the Unicode bidirectional algorithm), each character taken from the
// annotation's own font where it has it, else from the system's fonts, and shown through embedded
// subsets of those fonts.

#include <qpdf/QPDF.hh>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace bindorel::pdf {

class ShapedText {
public:
    // own_font: the TrueType program of the font the annotation names, empty when it has none.
    explicit ShapedText(std::string own_font = {});
    ~ShapedText();
    ShapedText(const ShapedText&) = delete;
    ShapedText& operator=(const ShapedText&) = delete;

    // The advance of a line of UTF-8 text at size points.
    double width(const std::string& line, double size);
    // Content (inside BT) that shows the line from the start of the current line matrix at size
    // points, selecting its fonts itself. Each glyph shown is remembered for fonts().
    std::string show(const std::string& line, double size);
    // The fonts the shown lines need, by resource name, made in document.
    std::vector<std::pair<std::string, QPDFObjectHandle>> fonts(QPDF& document) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Code points as UTF-8.
std::string _utf8(const std::u32string& text);

// The characters of UTF-8 text one by one, each with the combining marks that follow it: what one
// cell of a comb field holds.
std::vector<std::string> _characters(const std::string& text);

// While one lives, generated text on its thread records the characters that no font covers (drawn
// as the blank box of the first font), each once, in the order first met.
class UncoveredCharacters {
public:
    UncoveredCharacters();
    ~UncoveredCharacters();
    UncoveredCharacters(const UncoveredCharacters&) = delete;
    UncoveredCharacters& operator=(const UncoveredCharacters&) = delete;
    const std::u32string& characters() const { return characters_; }
    // Records character with the collector of this thread, if there is one.
    static void note(char32_t character);

private:
    UncoveredCharacters* outer_;
    std::u32string characters_;
};

}  // namespace bindorel::pdf
