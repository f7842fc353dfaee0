/*
 * Builds a composite PDF font around a HarfBuzz subset of a face and returns it as an indirect
 * object of the given document. One numbering runs through it all: the subset keeps the face's
 * glyph ids, the character codes are read as CIDs, the CIDs are taken as glyph ids, and the widths
 * and the ToUnicode map are keyed by the same numbers. Changing one of these links means changing
 * the others. The subset comes first, since an empty font program ends the work before any object
 * is created.
 */
#include "bindorel/pdf/internal/embedded_font.hpp"

#include "bindorel/pdf/internal/pdf_number.hpp"

#include <hb-subset.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace bindorel::pdf {
namespace {

// Rounds to three decimals, so 500.48828 is written as 500.488.
QPDFObjectHandle number(double value)
{
    return QPDFObjectHandle::newReal(_pdf_number(std::round(value * 1000) / 1000));
}

// Rounds to the nearest whole number, halves away from zero: -212.5 becomes -213.
QPDFObjectHandle integer(double value)
{
    return QPDFObjectHandle::newInteger(static_cast<long long>(std::lround(value)));
}

// Takes the low 16 bits from the highest digit down, padded with zeros: 0x1F4 gives 01F4. Higher
// bits are dropped, so larger values must be split beforehand.
std::string hex4(unsigned value)
{
    static constexpr char DIGITS[] = "0123456789ABCDEF";
    std::string text;
    for (int shift = 12; shift >= 0; shift -= 4) {
        text += DIGITS[(value >> shift) & 15];
    }
    return text;
}

// The characters as UTF-16BE in hexadecimal, as a ToUnicode map takes them.
std::string utf16_hex(const std::u32string& characters)
{
    std::string text;
    for (char32_t c : characters) {
        // Lone surrogates and values past the end of Unicode have no valid UTF-16 form and become
        // the replacement character.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            c = 0xFFFD;
        }
        // Characters above U+FFFF take a surrogate pair: U+1F600 leaves v = 0xF600, whose upper
        // bits give D83D and lower ten bits DE00.
        if (c >= 0x10000) {
            const char32_t v = c - 0x10000;
            text += hex4(0xD800 + (v >> 10)) + hex4(0xDC00 + (v & 0x3FF));
        } else {
            text += hex4(c);
        }
    }
    return text;
}

// One glyph may stand for several characters: a ligature of f and i maps to the single string
// 00660069. Glyphs without characters get no entry, though they stay in the font.
std::string to_unicode_map(const UsedGlyphs& glyphs)
{
    std::vector<std::pair<unsigned, std::u32string>> mapped;
    for (const auto& [glyph, characters] : glyphs) {
        if (!characters.empty()) {
            mapped.emplace_back(glyph, characters);
        }
    }
    std::string text = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                       "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                       "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                       "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    // A map lists at most a hundred codes in one block.
    for (std::size_t start = 0; start < mapped.size(); start += 100) {
        // The count in front of a block must match its entries; 250 glyphs give blocks of 100, 100
        // and 50.
        const std::size_t end = std::min(mapped.size(), start + 100);
        text += std::to_string(end - start) + " beginbfchar\n";
        for (std::size_t i = start; i < end; ++i) {
            text += "<" + hex4(mapped[i].first) + "> <" + utf16_hex(mapped[i].second) + ">\n";
        }
        text += "endbfchar\n";
    }
    return text + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
}

// The subset's font program: the glyphs kept at their ids (so that CIDs stay glyph ids), the tables
// a PDF consumer does not read left out.
std::string subset_program(const FontFace& face, const UsedGlyphs& glyphs)
{
    hb_subset_input_t* input = hb_subset_input_create_or_fail();
    if (input == nullptr) {
        return {};
    }
    // This set and the one of dropped tables belong to input and go with it, so they are not
    // destroyed separately.
    hb_set_t* kept = hb_subset_input_glyph_set(input);
    // Glyph 0 is .notdef, which a font is expected to hold even when no text shows it.
    hb_set_add(kept, 0);
    for (const auto& entry : glyphs) {
        hb_set_add(kept, entry.first);
    }
    // With no characters requested, the glyph ids alone select what is kept.
    hb_set_clear(hb_subset_input_unicode_set(input));
    hb_set_t* dropped = hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG);
    for (hb_tag_t tag : {HB_TAG('G', 'S', 'U', 'B'), HB_TAG('G', 'P', 'O', 'S'), HB_TAG('G', 'D', 'E', 'F'),
                         HB_TAG('k', 'e', 'r', 'n'), HB_TAG('m', 'o', 'r', 'x'), HB_TAG('B', 'A', 'S', 'E'),
                         HB_TAG('J', 'S', 'T', 'F'), HB_TAG('M', 'A', 'T', 'H'), HB_TAG('D', 'S', 'I', 'G'),
                         HB_TAG('h', 'd', 'm', 'x'), HB_TAG('L', 'T', 'S', 'H'), HB_TAG('V', 'D', 'M', 'X')}) {
        hb_set_add(dropped, tag);
    }
    // Without this flag the glyphs would be renumbered and the CIDs in the page text would draw
    // other glyphs.
    hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS);
    hb_face_t* subset = hb_subset_or_fail(face.face(), input);
    hb_subset_input_destroy(input);
    if (subset == nullptr) {
        return {};
    }
    hb_blob_t* blob = hb_face_reference_blob(subset);
    unsigned length = 0;
    const char* data = hb_blob_get_data(blob, &length);
    // The data belongs to the blob, so it is copied before the blob is released. Missing data
    // gives an empty program, which the caller treats like a failed subset.
    std::string program(data == nullptr ? "" : std::string(data, length));
    hb_blob_destroy(blob);
    hb_face_destroy(subset);
    return program;
}

// Six capitals naming the subset, from the glyphs it holds, as a subset font's name begins.
std::string subset_tag(const FontFace& face, const UsedGlyphs& glyphs)
{
    // An FNV-1a style hash over the font name and the glyph ids; unsigned overflow wraps, so equal
    // input in equal order gives an equal tag.
    std::uint32_t hash = 2166136261u;
    const auto mix = [&hash](std::uint32_t value) {
        hash = (hash ^ value) * 16777619u;
    };
    for (char c : face.postscript_name()) {
        mix(static_cast<unsigned char>(c));
    }
    for (const auto& entry : glyphs) {
        mix(entry.first);
    }
    std::string tag;
    for (int i = 0; i < 6; ++i) {
        // Writes the hash in base 26, lowest digit first: 27 would give BBAAAA.
        tag += static_cast<char>('A' + hash % 26);
        hash /= 26;
    }
    return tag;
}

}  // namespace

// Returns a PDF null when no subset could be made, so callers must test for it. Text shown with
// the font must consist of two-byte glyph ids, and each id used must be in glyphs.
QPDFObjectHandle _embedded_font(QPDF& document, const FontFace& face, const UsedGlyphs& glyphs)
{
    const std::string program = subset_program(face, glyphs);
    if (program.empty()) {
        return QPDFObjectHandle::newNull();
    }
    // The descriptor and both font dictionaries carry this same name.
    const std::string name = subset_tag(face, glyphs) + "+" + face.postscript_name();

    QPDFObjectHandle file = QPDFObjectHandle::newStream(&document, program);
    // The length of the font program before any compression of the stream.
    file.getDict().replaceKey("/Length1", QPDFObjectHandle::newInteger(static_cast<long long>(program.size())));

    // The box around the glyphs shown, as the descriptor's font box.
    double left = 0;
    // Starting from the ascent and descent, the box can only grow, even if no glyph has extents.
    double bottom = face.descent();
    double right = 1000;
    double top = face.ascent();
    std::vector<QPDFObjectHandle> widths;
    for (const auto& entry : glyphs) {
        const unsigned glyph = entry.first;
        hb_glyph_extents_t extents{};
        // A glyph without extents leaves the box alone but still gets its width below.
        if (hb_font_get_glyph_extents(face.font(), glyph, &extents)) {
            left = std::min(left, face.thousandths(extents.x_bearing));
            right = std::max(right, face.thousandths(extents.x_bearing + extents.width));
            top = std::max(top, face.thousandths(extents.y_bearing));
            // HarfBuzz measures height downwards from the top as a negative number: a bearing of
            // 700 and a height of -710 put the bottom at -10.
            bottom = std::min(bottom, face.thousandths(extents.y_bearing + extents.height));
        }
        // Each glyph adds its id and an array of one width, as in 36 [500.488].
        widths.push_back(QPDFObjectHandle::newInteger(glyph));
        widths.push_back(QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{
            number(face.thousandths(hb_font_get_glyph_h_advance(face.font(), glyph)))}));
    }

    QPDFObjectHandle descriptor = QPDFObjectHandle::newDictionary();
    descriptor.replaceKey("/Type", QPDFObjectHandle::newName("/FontDescriptor"));
    descriptor.replaceKey("/FontName", QPDFObjectHandle::newName("/" + name));
    // Symbolic: its glyphs are reached through the CIDs, not a standard encoding.
    descriptor.replaceKey("/Flags", QPDFObjectHandle::newInteger(4));
    descriptor.replaceKey("/FontBBox", QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{
                                           integer(left), integer(bottom), integer(right), integer(top)}));
    descriptor.replaceKey("/ItalicAngle", QPDFObjectHandle::newInteger(0));
    descriptor.replaceKey("/Ascent", integer(face.ascent()));
    descriptor.replaceKey("/Descent", integer(face.descent()));
    descriptor.replaceKey("/CapHeight", integer(face.cap_height()));
    descriptor.replaceKey("/StemV", QPDFObjectHandle::newInteger(80));
    descriptor.replaceKey("/FontFile2", file);

    QPDFObjectHandle system_info = QPDFObjectHandle::newDictionary();
    system_info.replaceKey("/Registry", QPDFObjectHandle::newString("Adobe"));
    system_info.replaceKey("/Ordering", QPDFObjectHandle::newString("Identity"));
    system_info.replaceKey("/Supplement", QPDFObjectHandle::newInteger(0));

    QPDFObjectHandle descendant = QPDFObjectHandle::newDictionary();
    descendant.replaceKey("/Type", QPDFObjectHandle::newName("/Font"));
    descendant.replaceKey("/Subtype", QPDFObjectHandle::newName("/CIDFontType2"));
    descendant.replaceKey("/BaseFont", QPDFObjectHandle::newName("/" + name));
    descendant.replaceKey("/CIDSystemInfo", system_info);
    descendant.replaceKey("/FontDescriptor", document.makeIndirectObject(descriptor));
    // Glyphs not listed in /W, such as an unused .notdef, advance by nothing.
    descendant.replaceKey("/DW", QPDFObjectHandle::newInteger(0));
    descendant.replaceKey("/W", QPDFObjectHandle::newArray(widths));
    // Holds only because the subset retains the glyph ids.
    descendant.replaceKey("/CIDToGIDMap", QPDFObjectHandle::newName("/Identity"));

    QPDFObjectHandle font = QPDFObjectHandle::newDictionary();
    font.replaceKey("/Type", QPDFObjectHandle::newName("/Font"));
    font.replaceKey("/Subtype", QPDFObjectHandle::newName("/Type0"));
    font.replaceKey("/BaseFont", QPDFObjectHandle::newName("/" + name));
    font.replaceKey("/Encoding", QPDFObjectHandle::newName("/Identity-H"));
    font.replaceKey("/DescendantFonts", QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{
                                            document.makeIndirectObject(descendant)}));
    // Serves copying and searching of text; drawing does not depend on it.
    font.replaceKey("/ToUnicode", QPDFObjectHandle::newStream(&document, to_unicode_map(glyphs)));
    return document.makeIndirectObject(font);
}

}  // namespace bindorel::pdf
