/*
 * Lays out lines of UTF-8 text with FriBidi and HarfBuzz and writes them as PDF text operators.
 * Each line is decoded to code points, given bidi levels, cut into runs of one font, level and
 * script, shaped, and put in visual order; measuring and writing share that path, so their widths
 * agree. Writing also records which glyphs each font shows and what text they stand for, and the
 * fonts are later embedded from that record, so they have to be asked for after the last line is
 * written. Visible characters that no font covers go to the innermost collector of the current
 * thread.
 */
#include "bindorel/pdf/internal/shaped_text.hpp"

#include "bindorel/pdf/internal/pdf_number.hpp"
#include "bindorel/pdf/internal/embedded_font.hpp"
#include "bindorel/pdf/internal/font_faces.hpp"

#include <fribidi.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace bindorel::pdf {
namespace {

// Innermost live collector of this thread, or null, in which case noted characters are dropped.
// Being per thread, it needs no lock.
thread_local UncoveredCharacters* current_collector = nullptr;

// UTF-8 as code points; a malformed sequence reads as U+FFFD.
std::u32string decoded(const std::string& text)
{
    std::u32string result;
    result.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The high bits of the lead byte give the length: 0xE2 >> 4 is 14, so three bytes. A
        // continuation byte or a lead of 0xF8 and above gives 0, which makes the sequence invalid
        // below.
        const int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
        char32_t value = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        bool valid = length > 0 && i + static_cast<std::size_t>(length) <= text.size();
        for (int k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            valid = (next >> 6) == 2;
            value = (value << 6) | (next & 0x3F);
        }
        // Surrogates and values above U+10FFFF count as malformed too. Just one byte is skipped,
        // so text after a broken sequence survives: E2 82 41 reads as U+FFFD, U+FFFD, "A".
        if (!valid || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
            result += U'\uFFFD';
            ++i;
            continue;
        }
        result += value;
        i += static_cast<std::size_t>(length);
    }
    return result;
}

}  // namespace

// Inverse of decoded() for valid code points; it checks nothing itself, so a surrogate would be
// encoded as it stands. U+20AC becomes E2 82 AC.
std::string _utf8(const std::u32string& text)
{
    std::string result;
    for (char32_t c : text) {
        if (c < 0x80) {
            result += static_cast<char>(c);
        } else if (c < 0x800) {
            result += static_cast<char>(0xC0 | (c >> 6));
            result += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            result += static_cast<char>(0xE0 | (c >> 12));
            result += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            result += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            result += static_cast<char>(0xF0 | (c >> 18));
            result += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            result += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            result += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return result;
}

namespace {

hb_unicode_general_category_t category(char32_t c)
{
    return hb_unicode_general_category(hb_unicode_funcs_get_default(), c);
}

bool is_mark(char32_t c)
{
    const hb_unicode_general_category_t kind = category(c);
    return kind == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK ||
           kind == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK || kind == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK;
}

// Characters that draw nothing themselves: controls, format characters such as joiners and
// direction marks.
bool is_invisible(char32_t c)
{
    const hb_unicode_general_category_t kind = category(c);
    return kind == HB_UNICODE_GENERAL_CATEGORY_CONTROL || kind == HB_UNICODE_GENERAL_CATEGORY_FORMAT;
}

// Characters that belong to the text around them: spaces, punctuation, digits, marks.
bool is_neutral_script(hb_script_t script)
{
    return script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED || script == HB_SCRIPT_UNKNOWN;
}

struct Glyph {
    // Glyph index in the font, not a character: HarfBuzz puts it in the codepoint field once a
    // buffer is shaped.
    unsigned id;
    // In font units.
    double advance;
    double x_offset;
    double y_offset;
};

// A stretch of a line in one font, one direction and one script, its glyphs in visual order.
struct Run {
    // Start and length count code points of the decoded line, not bytes of the UTF-8 input.
    std::size_t start;
    std::size_t length;
    const FontFace* face;
    FriBidiLevel level;
    hb_script_t script;
    std::vector<Glyph> glyphs;
};

// Rounds to two decimals to keep the content stream short: 12.3456 becomes 12.35.
std::string adjustment(double thousandths)
{
    return _pdf_number(std::round(thousandths * 100) / 100);
}

// Four hex digits, the two-byte code of a glyph in a PDF string: 43 becomes <002B>. Bits above the
// lowest 16 are dropped.
std::string glyph_hex(unsigned id)
{
    static constexpr char DIGITS[] = "0123456789ABCDEF";
    std::string text = "<";
    for (int shift = 12; shift >= 0; shift -= 4) {
        text += DIGITS[(id >> shift) & 15];
    }
    return text + ">";
}

}  // namespace

struct ShapedText::Impl {
    struct Used {
        const FontFace* face;
        std::string name;
        UsedGlyphs glyphs;
    };
    // Null when no font data was given; the system faces then serve every character.
    std::unique_ptr<FontFace> own;
    // In order of first use. Entries are not removed, so a resource name already written into
    // content keeps its meaning.
    std::vector<Used> used;

    // Finds or adds the entry of a face. The reference holds until the next face is added, as the
    // vector may then move its entries; take it anew for each run.
    Used& used_of(const FontFace* face)
    {
        for (Used& entry : used) {
            if (entry.face == face) {
                return entry;
            }
        }
        // The number is the count of entries before this one, so names run /BdG0, /BdG1 and so on
        // without clashes.
        used.push_back({face, "/BdG" + std::to_string(used.size()), {}});
        return used.back();
    }

    const FontFace* primary() const { return own ? own.get() : _primary_system_face(); }

    // The font for c, which follows a character shown in previous (null at the start).
    const FontFace* face_for(char32_t c, const FontFace* previous) const
    {
        // Marks, spaces and invisible characters stay in the font of what they belong to.
        if (previous != nullptr && (is_invisible(c) || ((is_mark(c) || c == U' ') && previous->covers(c)))) {
            return previous;
        }
        // The caller's own font wins over the system faces for each character it covers, so one
        // line can mix both.
        if (own && own->covers(c)) {
            return own.get();
        }
        if (const FontFace* system = _system_face_for(c)) {
            return system;
        }
        if (!is_invisible(c)) {
            UncoveredCharacters::note(c);
        }
        // No font has the character. Staying in the previous font avoids a needless new run;
        // primary() serves at the start of a line and is not null there, as shape() has returned
        // early otherwise.
        return previous != nullptr ? previous : primary();
    }

    // The line's runs in visual order, shaped; remembers the glyphs each run's font shows when record.
    std::vector<Run> shape(const std::string& line, bool record)
    {
        const std::u32string text = decoded(line);
        const auto length = static_cast<FriBidiStrIndex>(text.size());
        // Without a font nothing can be shaped: the visible characters are reported as uncovered,
        // the width comes out as 0 and the content is empty.
        if (text.empty() || primary() == nullptr) {
            for (char32_t c : text) {
                if (!is_invisible(c)) {
                    UncoveredCharacters::note(c);
                }
            }
            return {};
        }
        std::vector<FriBidiCharType> types(text.size());
        std::vector<FriBidiBracketType> brackets(text.size());
        std::vector<FriBidiLevel> levels(text.size(), 0);
        const auto* characters = reinterpret_cast<const FriBidiChar*>(text.data());
        fribidi_get_bidi_types(characters, length, types.data());
        fribidi_get_bracket_types(characters, length, types.data(), brackets.data());
        // Neutral lets FriBidi take the paragraph direction from the first strong character, so a
        // line that opens with Hebrew runs right to left as a whole.
        FriBidiParType direction = FRIBIDI_PAR_ON;
        // A result of 0 means failure; the line is then laid out left to right at level 0 instead
        // of being lost.
        if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), length, &direction, levels.data()) ==
            0) {
            std::fill(levels.begin(), levels.end(), FriBidiLevel{0});
        }

        std::vector<Run> runs;
        const FontFace* previous = nullptr;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const FontFace* face = face_for(text[i], previous);
            previous = face;
            const hb_script_t script = hb_unicode_script(hb_unicode_funcs_get_default(), text[i]);
            Run* run = runs.empty() ? nullptr : &runs.back();
            // A neutral character joins a run of another script, and a run that began neutral
            // takes the script of what follows: in "(abc" the bracket opens the run and "a" turns
            // it Latin. A change of font or level starts a new run regardless.
            if (run != nullptr && run->face == face && run->level == levels[i] &&
                (is_neutral_script(script) || is_neutral_script(run->script) || run->script == script)) {
                ++run->length;
                if (is_neutral_script(run->script)) {
                    run->script = script;
                }
                continue;
            }
            runs.push_back({i, 1, face, levels[i], script, {}});
        }

        hb_buffer_t* buffer = hb_buffer_create();
        for (Run& run : runs) {
            hb_buffer_clear_contents(buffer);
            // The whole line is passed with the run as a range, so that letters at the edge of a
            // run still see their neighbours, as Arabic joining needs. It also makes cluster
            // values indexes into the whole text, which the lookup below relies on.
            hb_buffer_add_utf32(buffer, reinterpret_cast<const std::uint32_t*>(text.data()), length,
                                static_cast<unsigned>(run.start), static_cast<int>(run.length));
            // Odd bidi levels run right to left. Direction and script are set before the guess,
            // which fills in just what is still unset.
            hb_buffer_set_direction(buffer, (run.level & 1) != 0 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
            if (!is_neutral_script(run.script)) {
                hb_buffer_set_script(buffer, run.script);
            }
            hb_buffer_guess_segment_properties(buffer);
            hb_shape(run.face->font(), buffer, nullptr, 0);
            unsigned count = 0;
            const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
            const hb_glyph_position_t* position = hb_buffer_get_glyph_positions(buffer, &count);
            // Each cluster's characters go with the first of its glyphs met.
            std::vector<std::size_t> starts;
            for (unsigned g = 0; g < count; ++g) {
                starts.push_back(info[g].cluster);
            }
            // Clusters fall in right-to-left runs and repeat where one gives several glyphs;
            // sorted and unique, each one ends where the next starts. For "fit" with an "fi"
            // ligature the starts are 0 and 2, so the ligature means "fi" and the last glyph "t".
            std::sort(starts.begin(), starts.end());
            starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
            std::vector<bool> given(starts.size(), false);
            UsedGlyphs* glyphs = record ? &used_of(run.face).glyphs : nullptr;
            for (unsigned g = 0; g < count; ++g) {
                run.glyphs.push_back({info[g].codepoint, static_cast<double>(position[g].x_advance),
                                      static_cast<double>(position[g].x_offset),
                                      static_cast<double>(position[g].y_offset)});
                if (glyphs == nullptr) {
                    continue;
                }
                const auto at = std::lower_bound(starts.begin(), starts.end(), info[g].cluster);
                const auto index = static_cast<std::size_t>(at - starts.begin());
                std::u32string meaning;
                if (!given[index]) {
                    given[index] = true;
                    const std::size_t end = index + 1 < starts.size() ? starts[index + 1] : run.start + run.length;
                    meaning = text.substr(starts[index], end - starts[index]);
                }
                // The lookup adds the glyph even when its meaning is empty, so it still counts as
                // used. The first text that is not empty stays; a later use with other text does
                // not replace it.
                std::u32string& stored = (*glyphs)[info[g].codepoint];
                if (stored.empty()) {
                    stored = meaning;
                }
            }
        }
        hb_buffer_destroy(buffer);

        // Visual order: from the highest level down to the lowest odd one, each stretch of runs at
        // that level or above is reversed.
        FriBidiLevel highest = 0;
        // Above any real level: a line with no odd level leaves it so, and the loop below does
        // nothing.
        FriBidiLevel lowest_odd = 127;
        for (const Run& run : runs) {
            highest = std::max(highest, run.level);
            if ((run.level & 1) != 0) {
                lowest_odd = std::min(lowest_odd, run.level);
            }
        }
        // Runs at levels 0, 1, 2, 1, called A B C D, come out as A D C B: level 2 reverses C
        // alone, level 1 reverses B C D. Glyphs inside a run stay put, as HarfBuzz already gives
        // them in visual order.
        for (FriBidiLevel level = highest; level >= lowest_odd && level > 0; --level) {
            for (std::size_t i = 0; i < runs.size();) {
                if (runs[i].level < level) {
                    ++i;
                    continue;
                }
                std::size_t end = i;
                while (end < runs.size() && runs[end].level >= level) {
                    ++end;
                }
                std::reverse(runs.begin() + static_cast<std::ptrdiff_t>(i), runs.begin() + static_cast<std::ptrdiff_t>(end));
                i = end;
            }
        }
        return runs;
    }
};

ShapedText::ShapedText(std::string own_font) : impl_(std::make_unique<Impl>())
{
    if (!own_font.empty()) {
        impl_->own = FontFace::from_data(std::move(own_font));
    }
}

// Defined here because the unique_ptr needs the complete Impl to delete it.
ShapedText::~ShapedText() = default;

// Advances are summed per run and converted by that run's face, as fonts differ in units per em. A
// total of 2500 thousandths at size 12 gives 30. Nothing is recorded, so measuring embeds no font.
double ShapedText::width(const std::string& line, double size)
{
    double units = 0;
    for (const Run& run : impl_->shape(line, false)) {
        double advance = 0;
        for (const Glyph& glyph : run.glyphs) {
            advance += glyph.advance;
        }
        units += run.face->thousandths(advance);
    }
    return units * size / 1000;
}

// Gives font, rise and show operators alone; the caller has to open the text object and set the
// position.
std::string ShapedText::show(const std::string& line, double size)
{
    std::string content;
    for (const Run& run : impl_->shape(line, true)) {
        const FontFace& face = *run.face;
        content += impl_->used_of(&face).name + " " + _pdf_number(size) + " Tf\n[";
        // What the pen still has to move left after the last glyph, in thousandths of the size.
        double pending = 0;
        // A positive number in a TJ array moves the pen left. Anything under 0.005 would round to
        // zero and is dropped.
        const auto flush = [&content, &pending]() {
            if (std::abs(pending) >= 0.005) {
                content += adjustment(pending) + " ";
            }
            pending = 0;
        };
        for (const Glyph& glyph : run.glyphs) {
            // The viewer advances by the font's own width, the shaper may want another. With 600
            // and 550 the pen goes back 50 afterwards; an x offset of 20 moves it right by 20
            // before the glyph and back after it.
            const double own_width = face.thousandths(hb_font_get_glyph_h_advance(face.font(), glyph.id));
            const double advance = face.thousandths(glyph.advance);
            const double x_offset = face.thousandths(glyph.x_offset);
            pending -= x_offset;
            if (glyph.y_offset != 0) {
                // A raised or lowered glyph, such as a mark above a letter, is shown with a text rise.
                flush();
                // The rise is in text units, not thousandths: 300 at size 12 gives 3.6. It is set
                // back to 0 at once, and a new array is opened for the glyphs that follow.
                content += "] TJ\n" + _pdf_number(std::round(face.thousandths(glyph.y_offset) * size) / 1000) +
                           " Ts [" + glyph_hex(glyph.id) + "] TJ 0 Ts\n[";
            } else {
                flush();
                content += glyph_hex(glyph.id);
            }
            pending = own_width - advance + x_offset;
        }
        // Leaves the pen where shaping ended the run, so that the next run starts in the right
        // place.
        flush();
        content += "] TJ\n";
    }
    return content;
}

// Names match those in the content show() returned. A font that could not be embedded comes back
// null and is left out.
std::vector<std::pair<std::string, QPDFObjectHandle>> ShapedText::fonts(QPDF& document) const
{
    std::vector<std::pair<std::string, QPDFObjectHandle>> result;
    for (const Impl::Used& entry : impl_->used) {
        QPDFObjectHandle font = _embedded_font(document, *entry.face, entry.glyphs);
        if (!font.isNull()) {
            result.emplace_back(entry.name, font);
        }
    }
    return result;
}

// Splits text into base characters with the marks that follow them: "e", U+0301, "a" gives two
// entries. A mark at the very start opens an entry of its own.
std::vector<std::string> _characters(const std::string& text)
{
    std::vector<std::string> result;
    std::u32string current;
    for (char32_t c : decoded(text)) {
        if (!current.empty() && !is_mark(c)) {
            result.push_back(_utf8(current));
            current.clear();
        }
        current += c;
    }
    if (!current.empty()) {
        result.push_back(_utf8(current));
    }
    return result;
}

// Collectors nest like a stack: each remembers the one it hides and restores it when destroyed, so
// they must end in reverse order on the thread that made them.
UncoveredCharacters::UncoveredCharacters() : outer_(current_collector)
{
    current_collector = this;
}

UncoveredCharacters::~UncoveredCharacters()
{
    current_collector = outer_;
}

void UncoveredCharacters::note(char32_t character)
{
    // Each character is kept once, in order of first sight, and reaches the innermost collector
    // alone.
    if (current_collector != nullptr && current_collector->characters_.find(character) == std::u32string::npos) {
        current_collector->characters_ += character;
    }
}

}  // namespace bindorel::pdf
