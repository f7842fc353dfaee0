/*
 * Turns free text annotations into content stream operators and holds the font, default
 * appearance, wrapping and string helpers this needs. draw_free_text leads the way: it parses the
 * default appearance for font, size and colour, lets font_for pick a font and bring the text into
 * that font's form, wraps the result to the box and shows it line by line. The order matters,
 * because font_for may rewrite the text, and measuring and showing must both use the rewritten
 * bytes. Fonts come from the form's default resources where their encoding fits, with Helvetica as
 * the fallback.
 */
#include "bindorel/pdf/internal/appearance_text.hpp"

#include "bindorel/pdf/internal/bounded.hpp"

#include <qpdf/Pl_Buffer.hh>
#include <qpdf/QUtil.hh>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>

namespace bindorel::pdf::appearance {

// The metrics of the free metric-compatible equivalent of Helvetica.
const std::array<unsigned short, 224> HELVETICA_WIDTHS = {
    278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278,
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556,
    1015, 667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833, 722, 778,
    667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 278, 278, 278, 469, 556,
    333, 556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556,
    556, 556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584, 350,
    556, 350, 222, 556, 333, 1000, 556, 556, 333, 1000, 667, 333, 1000, 350, 611, 350,
    350, 222, 222, 333, 333, 350, 556, 1000, 333, 1000, 500, 333, 944, 350, 500, 667,
    278, 333, 556, 556, 556, 556, 260, 556, 333, 737, 370, 556, 584, 333, 737, 333,
    400, 584, 333, 333, 333, 556, 537, 278, 333, 333, 365, 556, 834, 834, 834, 611,
    667, 667, 667, 667, 667, 667, 1000, 722, 667, 667, 667, 667, 278, 278, 278, 278,
    722, 722, 778, 778, 778, 778, 778, 584, 778, 722, 722, 722, 722, 667, 667, 611,
    556, 556, 556, 556, 556, 556, 889, 500, 556, 556, 556, 556, 278, 278, 278, 278,
    556, 556, 556, 556, 556, 556, 556, 584, 611, 556, 556, 556, 556, 500, 556, 500,
};

namespace {

// The largest font program of a form's own that generated text takes glyphs from.
constexpr std::size_t MAX_FONT_PROGRAM_BYTES = std::size_t{32} << 20;

// The TrueType program embedded in the form's font of that name (simple or Type0); empty for none,
// and for one that cannot be read or is too big.
std::string own_font_program(QPDF& document, const std::string& name)
{
    QPDFObjectHandle font =
        document.getRoot().getKey("/AcroForm").getKeyIfDict("/DR").getKeyIfDict("/Font").getKeyIfDict(name);
    // In a Type0 font the descriptor belongs to the descendant font, so the search goes on from
    // there; a simple font carries its own.
    if (QPDFObjectHandle descendants = font.getKeyIfDict("/DescendantFonts");
        descendants.isArray() && descendants.getArrayNItems() > 0) {
        font = descendants.getArrayItem(0);
    }
    QPDFObjectHandle program = font.getKeyIfDict("/FontDescriptor").getKeyIfDict("/FontFile2");
    if (!program.isStream()) {
        return {};
    }
    Pl_Buffer buffer("font program");
    Bounded bounded(&buffer, MAX_FONT_PROGRAM_BYTES);
    try {
        // Decoding may fail by returning false or by throwing, and both end as an empty program.
        // The generalized level undoes filters such as Flate but not lossy image compression.
        if (!program.pipeStreamData(&bounded, 0, qpdf_dl_generalized, true)) {
            return {};
        }
    } catch (const std::exception&) {
        return {};
    }
    // Pl_Buffer hands ownership of the buffer to its caller, so the unique_ptr has to take it. The
    // bytes are copied into the string before it is freed.
    std::unique_ptr<Buffer> data(buffer.getBuffer());
    return std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
}

// The same for Helvetica-Bold.
constexpr std::array<unsigned short, 224> HELVETICA_BOLD_WIDTHS = {
    278, 333, 474, 556, 556, 889, 722, 238, 333, 333, 389, 584, 278, 333, 278, 278,
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 333, 333, 584, 584, 584, 611,
    975, 722, 722, 722, 722, 667, 611, 778, 722, 278, 556, 722, 611, 833, 722, 778,
    667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 333, 278, 333, 584, 556,
    333, 556, 611, 556, 611, 556, 333, 611, 611, 278, 278, 556, 278, 889, 611, 611,
    611, 611, 389, 556, 333, 611, 556, 778, 556, 556, 500, 389, 280, 389, 584, 350,
    556, 350, 278, 556, 500, 1000, 556, 556, 333, 1000, 667, 333, 1000, 350, 611, 350,
    350, 278, 278, 500, 500, 350, 556, 1000, 333, 1000, 556, 333, 944, 350, 500, 667,
    278, 333, 556, 556, 556, 556, 280, 556, 333, 737, 370, 556, 584, 333, 737, 333,
    400, 584, 333, 333, 333, 611, 556, 278, 333, 333, 365, 556, 834, 834, 834, 611,
    722, 722, 722, 722, 722, 722, 1000, 722, 667, 667, 667, 667, 278, 278, 278, 278,
    722, 722, 778, 778, 778, 778, 778, 584, 778, 722, 722, 722, 722, 667, 667, 611,
    556, 556, 556, 556, 556, 556, 889, 556, 556, 556, 556, 556, 278, 278, 278, 278,
    611, 611, 611, 611, 611, 611, 611, 584, 611, 611, 611, 611, 611, 556, 611, 556,
};

}  // namespace

// Leaves out /Widths and a descriptor, which PDF permits for the standard fourteen fonts, so
// base_font should be one of those names, with its leading slash.
QPDFObjectHandle standard_font(const char* base_font)
{
    QPDFObjectHandle font = QPDFObjectHandle::newDictionary();
    font.replaceKey("/Type", QPDFObjectHandle::newName("/Font"));
    font.replaceKey("/Subtype", QPDFObjectHandle::newName("/Type1"));
    font.replaceKey("/BaseFont", QPDFObjectHandle::newName(base_font));
    font.replaceKey("/Encoding", QPDFObjectHandle::newName("/WinAnsiEncoding"));
    return font;
}

// Starts with Helvetica under the requested name and swaps in the form's own font only if that can
// read single WinAnsi bytes. The name stays the same either way, so the text operators need not
// know which was chosen.
Font font_named(QPDF& document, const std::string& name)
{
    Font font;
    font.name = name;
    font.dictionary = standard_font("/Helvetica");
    QPDFObjectHandle own =
        document.getRoot().getKey("/AcroForm").getKeyIfDict("/DR").getKeyIfDict("/Font").getKeyIfDict(name);
    // The form may have no font of this name, so the keys are read only from a dictionary; the
    // empty subtype then leads to the fallback below.
    const std::string subtype = own.isDictionary() ? name_of(own.getKey("/Subtype")) : "";
    QPDFObjectHandle encoding = own.isDictionary() ? own.getKey("/Encoding") : QPDFObjectHandle::newNull();
    // Only a simple font in WinAnsi (or its own single-byte) encoding reads the bytes written here.
    if ((subtype != "/Type1" && subtype != "/TrueType") ||
        !(encoding.isNull() || name_of(encoding) == "/WinAnsiEncoding")) {
        return font;
    }
    font.dictionary = own;
    // Only the choice of standard widths depends on the name; the font dictionary is used as it
    // is.
    if (name_of(own.getKey("/BaseFont")).find("Bold") != std::string::npos) {
        font.standard_widths = &HELVETICA_BOLD_WIDTHS;
    }
    const std::optional<double> first = coordinate(own.getKey("/FirstChar"));
    const std::vector<double> widths = numbers(own.getKey("/Widths"));
    // /Widths counts from /FirstChar, so the two are taken together or not at all: with /FirstChar
    // 32, the width of code 65 is entry 33. The range check also keeps the conversion to int
    // valid.
    if (first && *first >= 0 && *first <= 255 && !widths.empty()) {
        font.first_char = static_cast<int>(*first);
        font.widths = widths;
    }
    return font;
}

// Changes text in place when WinAnsi can hold all of it: é goes from two UTF-8 bytes to one.
// Otherwise, as with Cyrillic, text stays UTF-8 and the font gets a ShapedText built on the form's
// embedded program. Callers must go on with the text as it is after the call.
Font font_for(QPDF& document, const std::string& name, std::string& text)
{
    Font font = font_named(document, name);
    std::string win_ansi;
    // The conversion returns false if it had to put in a question mark, and that partly replaced
    // copy is then discarded.
    if (QUtil::utf8_to_win_ansi(text, win_ansi, '?')) {
        text = win_ansi;
        return font;
    }
    font.shaped = std::make_shared<ShapedText>(own_font_program(document, name));
    return font;
}

// Reads operands until an operator uses them, as PDF does. In "0 0 1 rg /Helv 12 Tf" the three
// numbers become the colour at rg, then /Helv and 12 become font and size at Tf. A later valid
// operator overrides an earlier one, and what is not given keeps the defaults of
// DefaultAppearance.
DefaultAppearance parse_default_appearance(const std::string& text)
{
    DefaultAppearance result;
    std::vector<std::string> operands;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t start = text.find_first_not_of(" \t\r\n\f", at);
        if (start == std::string::npos) {
            break;
        }
        std::size_t end = text.find_first_of(" \t\r\n\f", start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string token = text.substr(start, end - start);
        at = end;
        // Counts from the end, so 1 is the operand just before the operator. Surplus operands
        // further forward are ignored.
        const auto number_at = [&operands](std::size_t from_end) -> std::optional<double> {
            if (operands.size() < from_end) {
                return std::nullopt;
            }
            const std::string& item = operands[operands.size() - from_end];
            char* stop = nullptr;
            const double value = std::strtod(item.c_str(), &stop);
            // The whole token must be a finite number: "12pt" stops at the p and is refused.
            if (stop == item.c_str() || *stop != '\0' || !std::isfinite(value)) {
                return std::nullopt;
            }
            return value;
        };
        if (token == "Tf" && operands.size() >= 2 && operands[operands.size() - 2].front() == '/') {
            result.font = operands[operands.size() - 2];
            // A size that is not a number becomes 0, which draw_free_text replaces with 12.
            result.size = std::clamp(number_at(1).value_or(0), 0.0, 1000.0);
        } else if (token == "g" || token == "rg" || token == "k") {
            const std::size_t count = token == "g" ? 1 : token == "rg" ? 3 : 4;
            std::vector<double> components;
            // Counting down keeps the components in written order: for rg, the operand third from
            // the end is red and comes first.
            for (std::size_t i = count; i >= 1; --i) {
                if (std::optional<double> value = number_at(i)) {
                    components.push_back(std::clamp(*value, 0.0, 1.0));
                }
            }
            // One unreadable component drops the whole operator and leaves the previous colour in
            // place.
            if (components.size() == count) {
                result.colour = {components};
            }
        }
        // A token that starts with a letter counts as an operator even if it is not handled here,
        // so its operands cannot leak into the next one. Names start with a slash and are kept as
        // operands.
        if (token == "Tf" || token == "g" || token == "rg" || token == "k" || std::isalpha(token[0]) != 0) {
            operands.clear();
        } else {
            operands.push_back(token);
        }
    }
    return result;
}

// Two digits are written for each byte, so byte 233 becomes E9 and empty input gives "<>".
std::string hex_string(const std::string& bytes)
{
    static constexpr char DIGITS[] = "0123456789ABCDEF";
    std::string text = "<";
    for (char c : bytes) {
        // A plain char may be signed, and a byte above 127 would then give a negative index into
        // the digits.
        const auto byte = static_cast<unsigned char>(c);
        text += DIGITS[byte >> 4];
        text += DIGITS[byte & 15];
    }
    return text + ">";
}

// Fills lines greedily. With a width of 70, a space of 5 and words of 30, two words take 65 and
// the third starts a new line. A word wider than the line gets a line to itself and is not split.
// There is at least one line in the result, even for empty text.
std::vector<std::string> wrapped_lines(const std::string& text, const Font& font, double size, double width)
{
    std::vector<std::string> lines;
    std::string line;
    double line_width = 0;
    const double space = font.width(" ", size);
    const auto end_line = [&]() {
        lines.push_back(line);
        line.clear();
        line_width = 0;
    };
    // An empty word comes from a second space in a row and adds just that space, so inner runs of
    // spaces are kept. At the start of a line it leaves the line empty, so leading spaces vanish.
    const auto add_word = [&](const std::string& word) {
        const double word_width = font.width(word, size);
        if (!line.empty() && line_width + space + word_width <= width) {
            line += ' ';
            line += word;
            line_width += space + word_width;
            return;
        }
        if (!line.empty()) {
            end_line();
        }
        line = word;
        line_width = word_width;
    };
    std::string word;
    // Going byte by byte works for WinAnsi and UTF-8 alike, since neither uses the space or line
    // break bytes inside another character.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ') {
            add_word(word);
            word.clear();
        } else if (c == '\r' || c == '\n') {
            add_word(word);
            word.clear();
            end_line();
            // A carriage return followed by a line feed is one break, not two. Two separate breaks
            // in a row do leave an empty line between them.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else {
            word += c;
        }
    }
    // The last word has no separator after it, so it is added here, and the line still being
    // filled is then closed.
    add_word(word);
    end_line();
    return lines;
}

// Background and border are drawn even when there is no text to show. The early returns all come
// before the q operator, so saved and restored graphics states stay balanced.
void draw_free_text(Canvas& canvas, QPDF& document, QPDFObjectHandle annotation, const Box& rect)
{
    QPDFObjectHandle da = annotation.getKey("/DA");
    // The annotation's own default appearance comes first, then the form's; with neither, an empty
    // string is parsed and the defaults remain.
    if (!da.isString()) {
        da = document.getRoot().getKey("/AcroForm").getKeyIfDict("/DA");
    }
    const DefaultAppearance look = parse_default_appearance(da.isString() ? da.getStringValue() : "");
    const Border border = border_of(annotation);
    const Box box = inner_rectangle(annotation, rect);
    canvas.include(rect);

    // The background in /C, the border in the text's colour.
    const Colour background = colour_of(annotation.getKey("/C"));
    if (background.present()) {
        canvas.colour(background, false);
        canvas.point({box.left, box.bottom});
        canvas.number(box.width());
        canvas.number(box.height());
        canvas.op("re");
        paint(canvas, true, false);
    }
    // A border that would leave no room inside the box is not drawn: at width 2 the shorter side
    // must be more than 4.
    if (border.width > 0 && border.width * 2 < std::min(box.width(), box.height())) {
        canvas.colour(look.colour, true);
        canvas.stroke_style(border);
        // The stroke is centred on its path, so the path is moved in by half the width to keep the
        // border inside the box.
        const double half = border.width / 2;
        canvas.point({box.left + half, box.bottom + half});
        canvas.number(box.width() - border.width);
        canvas.number(box.height() - border.width);
        canvas.op("re");
        paint(canvas, false, true);
    }

    QPDFObjectHandle contents = annotation.getKey("/Contents");
    if (!contents.isString()) {
        return;
    }
    std::string text = contents.getUTF8Value();
    const Font font = font_for(document, look.font, text);
    const double size = look.size > 0 ? look.size : 12;
    // Viewers keep the text twice the border's width from the edges.
    const double padding = 2 * border.width;
    // A box 100 wide with a border of 1 has a padding of 2 on both sides, which leaves 96 for the
    // text.
    const double width = box.width() - 2 * padding;
    if (width <= 0 || text.empty()) {
        return;
    }
    const std::optional<double> quadding = coordinate(annotation.getKey("/Q"));
    canvas.resource("/Font", font.name, font.dictionary);
    // Saving the state here confines the clip and the text colour to the text; the Q at the end
    // brings back what was set before.
    canvas.op("q");
    canvas.point({box.left + border.width, box.bottom + border.width});
    canvas.number(box.width() - 2 * border.width);
    canvas.number(box.height() - 2 * border.width);
    // Clips to the area inside the border, so long words and a last line that only partly fits do
    // not run over it.
    canvas.op("re W n");
    canvas.op("BT");
    canvas.raw(font.name + " ");
    canvas.number(size);
    canvas.op("Tf");
    canvas.colour(look.colour, false);
    // The first baseline one size below the padding, as viewers set it.
    double baseline = box.top - padding - size;
    for (const std::string& line : wrapped_lines(text, font, size, width)) {
        // Stops once the top of a line falls below the box; a line that is partly inside is still
        // shown and clipped. With the top at 100, a border of 1 and size 12, the baselines are 86,
        // 74, 62 and so on.
        if (baseline + size < box.bottom) {
            break;
        }
        double x = box.left + padding;
        // A missing /Q, or a value other than 1 and 2, leaves the line at the left. For a width of
        // 96 and a line of 40, centring adds 28 and right alignment 56.
        if (quadding == 1.0) {
            x += (width - font.width(line, size)) / 2;
        } else if (quadding == 2.0) {
            x += width - font.width(line, size);
        }
        // Tm sets an absolute position, so a line does not depend on where the one before it
        // ended.
        canvas.raw("1 0 0 1 ");
        canvas.number(x);
        canvas.number(baseline);
        canvas.op("Tm");
        canvas.op(font.shown(line, size));
        baseline -= size;
    }
    canvas.op("ET");
    canvas.op("Q");
    // Comes after the loop, when all the lines to be shown have been passed to the font.
    font.add_shaped_fonts(canvas, document);
    // Showing text involves no call to paint, so the canvas is told directly that something was
    // drawn.
    canvas.drawn();
}

// Escapes the delimiters and the backslash, and writes bytes outside printable ASCII in octal, so
// the result is plain ASCII.
std::string literal_string(const std::string& bytes)
{
    std::string text = "(";
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '(' || c == ')' || c == '\\') {
            text += '\\';
            text += c;
        } else if (byte < 32 || byte > 126) {
            static constexpr char OCTAL[] = "01234567";
            // All three octal digits are written, so that a digit following in the text is not
            // read as part of the escape: byte 233 becomes \351.
            text += '\\';
            text += OCTAL[byte >> 6];
            text += OCTAL[(byte >> 3) & 7];
            text += OCTAL[byte & 7];
        } else {
            text += c;
        }
    }
    return text + ")";
}

}  // namespace bindorel::pdf::appearance
