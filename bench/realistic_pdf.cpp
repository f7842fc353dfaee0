/*
 * Generates a PDF in which each page has text in a shared embedded TrueType font, a vector chart
 * and an image of its own. The font file is parsed just far enough to supply the widths and
 * metrics for its PDF dictionary. Pages are then built one after another from a single random
 * generator with a fixed seed, so repeated runs of the same build measure the same content.
 * Adding, removing or reordering a random draw changes everything that follows it.
 */
#include "realistic_pdf.hpp"

#include "support/files.hpp"
#include "support/raw_pdf.hpp"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <sstream>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace bindorel::bench {
namespace {

constexpr double PAGE_WIDTH = 595.0;
constexpr double PAGE_HEIGHT = 842.0;
// Both values size the pixel loops and the image dictionary alike; 64 by 48 pixels in three
// channels make 9216 bytes before compression.
constexpr int IMAGE_WIDTH = 64;
constexpr int IMAGE_HEIGHT = 48;

// The form with an error code does not throw for a missing path, so the caller gets this message
// naming the font instead of a general file system error.
std::string read_file(const std::filesystem::path& path)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        throw std::runtime_error("cannot read font " + path.string());
    }
    return testing::read_bytes(path);
}

// The few TrueType tables needed for a correct simple-font dictionary: metrics and the Unicode cmap.
class TrueTypeFont {
public:
    // Reads the table directory: a header of 12 bytes, then records of 16 bytes with the tag first
    // and the table's offset at byte 8. Record 2, for instance, starts at byte 44. An offset of 0
    // can stand for "not found" because the file begins with this directory.
    explicit TrueTypeFont(std::string data) : data_(std::move(data))
    {
        const std::uint16_t tables = u16(4);
        for (std::uint16_t i = 0; i < tables; ++i) {
            const std::size_t record = 12 + 16 * std::size_t{i};
            const std::string tag = data_.substr(record, 4);
            const std::uint32_t offset = u32(record + 8);
            if (tag == "head") head_ = offset;
            if (tag == "hhea") hhea_ = offset;
            if (tag == "hmtx") hmtx_ = offset;
            if (tag == "cmap") cmap_ = offset;
            // Not among the required tables below, since only cap_height uses it and has a
            // fallback.
            if (tag == "OS/2") os2_ = offset;
        }
        if (head_ == 0 || hhea_ == 0 || hmtx_ == 0 || cmap_ == 0) {
            throw std::runtime_error("font lacks head, hhea, hmtx or cmap");
        }
        find_unicode_cmap();
    }

    const std::string& data() const { return data_; }
    int units_per_em() const { return u16(head_ + 18); }
    std::array<int, 4> bbox() const
    {
        return {scaled(s16(head_ + 36)), scaled(s16(head_ + 38)), scaled(s16(head_ + 40)), scaled(s16(head_ + 42))};
    }
    int ascent() const { return scaled(s16(hhea_ + 4)); }
    int descent() const { return scaled(s16(hhea_ + 6)); }
    // The field exists only from version 2 of the OS/2 table on; reading it in an older one would
    // pick up other data. Without it, seven tenths of the ascent are used: 928 gives 649.
    int cap_height() const { return os2_ != 0 && u16(os2_) >= 2 ? scaled(s16(os2_ + 88)) : ascent() * 7 / 10; }

    // Advance width, in thousandths of the em, of the glyph for a Unicode code point.
    int width(std::uint32_t code_point) const
    {
        // The hmtx table may hold fewer full entries than there are glyphs; the remaining glyphs
        // share the advance of the last one. With 3 entries, glyph 10 takes entry 2.
        const std::uint16_t metrics = u16(hhea_ + 34);
        std::uint16_t glyph = glyph_of(code_point);
        if (glyph >= metrics) {
            glyph = static_cast<std::uint16_t>(metrics - 1);
        }
        return scaled(u16(hmtx_ + 4 * std::size_t{glyph}));
    }

private:
    // Font files are big-endian: the bytes 01 02 give 258. Going through unsigned char keeps bytes
    // from 0x80 up from turning negative. The other readers build on this one, so its bounds check
    // covers them too.
    std::uint16_t u16(std::size_t at) const
    {
        check(at + 2);
        return static_cast<std::uint16_t>((static_cast<unsigned char>(data_[at]) << 8) |
                                          static_cast<unsigned char>(data_[at + 1]));
    }
    std::int16_t s16(std::size_t at) const { return static_cast<std::int16_t>(u16(at)); }
    std::uint32_t u32(std::size_t at) const { return (std::uint32_t{u16(at)} << 16) | u16(at + 2); }
    void check(std::size_t end) const
    {
        if (end > data_.size()) {
            throw std::runtime_error("font file is truncated");
        }
    }
    // PDF font metrics count in thousandths of the em, while fonts choose their own unit. At 2048
    // units per em, 1229 becomes 600.
    int scaled(int units) const { return static_cast<int>(std::lround(units * 1000.0 / units_per_em())); }

    // Takes the first Unicode subtable in format 4, the only layout glyph_of can read. Subtable
    // offsets count from the start of cmap, not from the start of the file.
    void find_unicode_cmap()
    {
        const std::uint16_t subtables = u16(cmap_ + 2);
        for (std::uint16_t i = 0; i < subtables; ++i) {
            const std::size_t record = cmap_ + 4 + 8 * std::size_t{i};
            const std::uint16_t platform = u16(record);
            const std::uint16_t encoding = u16(record + 2);
            const std::size_t table = cmap_ + u32(record + 4);
            if (((platform == 3 && encoding == 1) || platform == 0) && u16(table) == 4) {
                format4_ = table;
                return;
            }
        }
        throw std::runtime_error("font has no Unicode cmap of format 4");
    }

    // Maps a code point to a glyph number through the segments of the format 4 table. 0 is the
    // glyph for missing characters and the answer for anything not covered, including code points
    // that do not fit in 16 bits.
    std::uint16_t glyph_of(std::uint32_t code_point) const
    {
        if (code_point > 0xFFFF) {
            return 0;
        }
        // The table stores twice the number of segments, hence the halving.
        const std::size_t segments = u16(format4_ + 6) / 2;
        const std::size_t ends = format4_ + 14;
        // The extra 2 skips a padding field between the end codes and the start codes.
        const std::size_t starts = ends + 2 * segments + 2;
        const std::size_t deltas = starts + 2 * segments;
        const std::size_t range_offsets = deltas + 2 * segments;
        for (std::size_t s = 0; s < segments; ++s) {
            // Segments are sorted by their end code, so the first that does not end before the
            // code point is the only one that can contain it. If it starts later, the code point
            // lies in a gap.
            if (u16(ends + 2 * s) < code_point) {
                continue;
            }
            const std::uint16_t start = u16(starts + 2 * s);
            if (start > code_point) {
                return 0;
            }
            const std::uint16_t delta = u16(deltas + 2 * s);
            const std::uint16_t range_offset = u16(range_offsets + 2 * s);
            if (range_offset == 0) {
                // The sum is meant to wrap at 65536, which is how the table expresses negative
                // shifts: 65 + 65507 = 65572 becomes glyph 36.
                return static_cast<std::uint16_t>(code_point + delta);
            }
            // The offset counts in bytes from the position of its own entry in the table, which is
            // why that position is part of the sum.
            const std::uint16_t glyph = u16(range_offsets + 2 * s + range_offset + 2 * (code_point - start));
            // A stored 0 means a missing glyph and must stay 0; adding the delta would turn it
            // into some other glyph.
            return glyph == 0 ? 0 : static_cast<std::uint16_t>(glyph + delta);
        }
        return 0;
    }

    std::string data_;
    std::size_t head_ = 0;
    std::size_t hhea_ = 0;
    std::size_t hmtx_ = 0;
    std::size_t cmap_ = 0;
    std::size_t os2_ = 0;
    std::size_t format4_ = 0;
};

// Builds the font dictionary with its descriptor and the embedded file. The result is an indirect
// object, so all pages can refer to it and the font data is stored once.
QPDFObjectHandle make_font(QPDF& pdf, const TrueTypeFont& font)
{
    // WinAnsiEncoding: codes 32-126 and 160-255 are the Latin-1 code points; 127-159 are left unused.
    std::vector<QPDFObjectHandle> widths;
    // Gives 224 widths, one for each code from /FirstChar to /LastChar below. The three have to
    // change together, or viewers assign widths to the wrong characters.
    for (std::uint32_t code = 32; code <= 255; ++code) {
        const bool used = code <= 126 || code >= 160;
        widths.push_back(QPDFObjectHandle::newInteger(used ? font.width(code) : 0));
    }

    QPDFObjectHandle file = QPDFObjectHandle::newStream(&pdf);
    // The bytes are already deflated here, so the filter name must go with them for a reader to
    // unpack them.
    file.replaceStreamData(testing::deflated(font.data()), QPDFObjectHandle::newName("/FlateDecode"),
                           QPDFObjectHandle::newNull());
    // This is the length of the font before compression, not of the stored stream.
    file.getDict().replaceKey("/Length1", QPDFObjectHandle::newInteger(static_cast<long long>(font.data().size())));

    const std::array<int, 4> box = font.bbox();
    QPDFObjectHandle descriptor = QPDFObjectHandle::newDictionary();
    descriptor.replaceKey("/Type", QPDFObjectHandle::newName("/FontDescriptor"));
    descriptor.replaceKey("/FontName", QPDFObjectHandle::newName("/DejaVuSans"));
    descriptor.replaceKey("/Flags", QPDFObjectHandle::newInteger(32));
    descriptor.replaceKey("/FontBBox", QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{
                                           QPDFObjectHandle::newInteger(box[0]), QPDFObjectHandle::newInteger(box[1]),
                                           QPDFObjectHandle::newInteger(box[2]), QPDFObjectHandle::newInteger(box[3])}));
    descriptor.replaceKey("/ItalicAngle", QPDFObjectHandle::newInteger(0));
    descriptor.replaceKey("/Ascent", QPDFObjectHandle::newInteger(font.ascent()));
    descriptor.replaceKey("/Descent", QPDFObjectHandle::newInteger(font.descent()));
    descriptor.replaceKey("/CapHeight", QPDFObjectHandle::newInteger(font.cap_height()));
    descriptor.replaceKey("/StemV", QPDFObjectHandle::newInteger(80));
    descriptor.replaceKey("/FontFile2", file);

    QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
    dict.replaceKey("/Type", QPDFObjectHandle::newName("/Font"));
    dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/TrueType"));
    dict.replaceKey("/BaseFont", QPDFObjectHandle::newName("/DejaVuSans"));
    dict.replaceKey("/FirstChar", QPDFObjectHandle::newInteger(32));
    dict.replaceKey("/LastChar", QPDFObjectHandle::newInteger(255));
    dict.replaceKey("/Widths", QPDFObjectHandle::newArray(widths));
    dict.replaceKey("/Encoding", QPDFObjectHandle::newName("/WinAnsiEncoding"));
    dict.replaceKey("/FontDescriptor", pdf.makeIndirectObject(descriptor));
    return pdf.makeIndirectObject(dict);
}

// UTF-8 text with Latin-1 letters only, as WinAnsi bytes for a PDF string.
std::string win_ansi(std::string_view utf8)
{
    std::string bytes;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        // The lead byte C3 covers the code points 192 to 255. For "ü" (C3 BC), BC & 3F is 3C, and
        // with C0 added it becomes FC. Other bytes outside ASCII are dropped.
        if (c == 0xC3 && i + 1 < utf8.size()) {
            bytes += static_cast<char>((static_cast<unsigned char>(utf8[++i]) & 0x3F) | 0xC0);
        } else if (c < 0x80) {
            bytes += static_cast<char>(c);
        }
    }
    return bytes;
}

// The list is converted on the first call and kept. Its words go into PDF strings unescaped, so
// they must not contain parentheses or a backslash.
const std::vector<std::string>& words()
{
    static const std::vector<std::string> list = [] {
        const char* source[] = {
            "Bindung", "Heft", "Seite", "und", "der", "die", "das", "für", "über", "Bögen", "Druck", "Papier",
            "Falz", "Rücken", "schön", "größer", "Lage", "mit", "von", "einer", "Übersicht", "Kapitel", "Text",
            "Abbildung", "zeigt", "wie", "man", "die", "Seiten", "sortiert", "Klammer", "Mitte", "Buch",
            "Block", "gefaltet", "gedruckt", "beidseitig", "Rand", "Format", "Vorlage", "weiß", "grün",
            "Zeile", "Absatz", "nach", "vor", "zwischen", "während", "Ergebnis", "Messung", "Tabelle"};
        std::vector<std::string> converted;
        for (const char* word : source) {
            converted.push_back(win_ansi(word));
        }
        return converted;
    }();
    return list;
}

// Adds random words until the length is reached, so a line usually runs over by part of a word.
// Length counts WinAnsi bytes, which here equal characters.
std::string text_line(std::mt19937& random, std::size_t length)
{
    std::uniform_int_distribution<std::size_t> pick(0, words().size() - 1);
    std::string line;
    while (line.size() < length) {
        if (!line.empty()) {
            line += ' ';
        }
        line += words()[pick(random)];
    }
    return line;
}

// Fixed notation is required, because PDF content does not allow exponents.
std::string number(double value)
{
    std::ostringstream out;
    out.setf(std::ios::fixed);
    out.precision(2);
    out << value;
    return out.str();
}

// Writes the drawing operators of one page. Each block sits between q and Q, so its colours, line
// widths and scaling do not carry over into the next.
std::string page_content(int page_number, std::mt19937& random)
{
    std::string content;
    // Heading and the first block of running text.
    content += "q 0.1 0.1 0.1 rg\nBT /F1 18 Tf 56 780 Td (" + win_ansi("Kapitel ") + std::to_string(page_number) +
               ": " + text_line(random, 28) + ") Tj ET\n";
    // TL sets the line distance that T* moves by. Eighteen lines from 752 in steps of 13 end at
    // 531, above the chart frame, whose top edge is at 500.
    content += "BT /F1 10 Tf 13 TL 56 752 Td\n";
    for (int i = 0; i < 18; ++i) {
        content += '(';
        content += text_line(random, 92);
        content += ") Tj T*\n";
    }
    content += "ET Q\n";

    // A bar chart with a trend line and a pie outline.
    content += "q 0.6 w 0.3 0.3 0.3 RG 56 300 300 200 re S\n";
    std::uniform_real_distribution<double> height(20, 180);
    for (int bar = 0; bar < 12; ++bar) {
        // The bars stay inside the frame: the last starts at 66 + 24 * 11 = 330 and is 16 wide,
        // and the tallest ends below 485.
        content += number(0.1 + 0.07 * bar) + " 0.48 " + number(0.9 - 0.06 * bar) + " rg " +
                   number(66 + 24.0 * bar) + " 305 16 " + number(height(random)) + " re f\n";
    }
    content += "1.2 w 0.8 0.1 0.1 RG 60 320 m\n";
    for (int point = 1; point <= 40; ++point) {
        content += number(60 + 7.3 * point) + " " + number(320 + height(random) * 0.9) + " l\n";
    }
    content += "S\n";
    // A circle is approximated by four Bezier curves, whose control points lie about 0.5523 of the
    // radius along the tangents, here 33.14 for a radius of 60.
    const double cx = 470, cy = 200, r = 60, k = 0.5523 * r;
    content += "0.9 0.7 0.2 rg " + number(cx + r) + " " + number(cy) + " m " + number(cx + r) + " " +
               number(cy + k) + " " + number(cx + k) + " " + number(cy + r) + " " + number(cx) + " " +
               number(cy + r) + " c " + number(cx - k) + " " + number(cy + r) + " " + number(cx - r) + " " +
               number(cy + k) + " " + number(cx - r) + " " + number(cy) + " c " + number(cx - r) + " " +
               number(cy - k) + " " + number(cx - k) + " " + number(cy - r) + " " + number(cx) + " " +
               number(cy - r) + " c " + number(cx + k) + " " + number(cy - r) + " " + number(cx + r) + " " +
               number(cy - k) + " " + number(cx + r) + " " + number(cy) + " c b Q\n";

    // The photo, then the second block of text and the folio.
    content += "q 160 0 0 120 380 380 cm /Im1 Do Q\n";
    // Fourteen lines from 270 end at 101, which leaves room for the page number at 40.
    content += "q 0.1 0.1 0.1 rg BT /F1 10 Tf 13 TL 56 270 Td\n";
    for (int i = 0; i < 14; ++i) {
        content += '(';
        content += text_line(random, 60);
        content += ") Tj T*\n";
    }
    content += "ET BT /F1 9 Tf 290 40 Td (" + std::to_string(page_number) + ") Tj ET Q\n";
    return content;
}

QPDFObjectHandle make_image(QPDF& pdf, int page_number, std::mt19937& random)
{
    // A smooth gradient with a little grain, so that it compresses like a small photo rather than a flat fill.
    std::string pixels;
    pixels.reserve(IMAGE_WIDTH * IMAGE_HEIGHT * 3);
    std::uniform_int_distribution<int> grain(-6, 6);
    // Shifts the gradient from page to page, so the documents do not repeat one image throughout.
    const double phase = page_number * 0.37;
    for (int y = 0; y < IMAGE_HEIGHT; ++y) {
        for (int x = 0; x < IMAGE_WIDTH; ++x) {
            const double base[3] = {128 + 100 * std::sin(phase + x * 0.09), 128 + 90 * std::cos(phase + y * 0.12),
                                    128 + 80 * std::sin(phase + (x + y) * 0.05)};
            for (double channel : base) {
                // With the amplitudes above, values stay between 22 and 234. The clamp matters
                // once these are raised, as a value beyond 255 would wrap around to a dark one.
                pixels += static_cast<char>(std::clamp(static_cast<int>(channel) + grain(random), 0, 255));
            }
        }
    }
    QPDFObjectHandle image = QPDFObjectHandle::newStream(&pdf);
    image.replaceStreamData(testing::deflated(pixels), QPDFObjectHandle::newName("/FlateDecode"), QPDFObjectHandle::newNull());
    QPDFObjectHandle dict = image.getDict();
    dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
    dict.replaceKey("/Width", QPDFObjectHandle::newInteger(IMAGE_WIDTH));
    dict.replaceKey("/Height", QPDFObjectHandle::newInteger(IMAGE_HEIGHT));
    dict.replaceKey("/ColorSpace", QPDFObjectHandle::newName("/DeviceRGB"));
    dict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
    return image;
}

}  // namespace

// Writes the whole document to path, replacing an existing file. An unreadable or unsuitable font
// throws before any page is built.
void write_realistic_pdf(const std::filesystem::path& path, int pages, const std::filesystem::path& font_file)
{
    QPDF pdf;
    pdf.emptyPDF();
    const TrueTypeFont font(read_file(font_file));
    const QPDFObjectHandle font_object = make_font(pdf, font);
    const QPDFObjectHandle procset = pdf.makeIndirectObject(QPDFObjectHandle::parse("[/PDF /Text /ImageC]"));
    QPDFPageDocumentHelper document(pdf);

    std::mt19937 random(20240611);
    for (int number = 1; number <= pages; ++number) {
        QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
        fonts.replaceKey("/F1", font_object);
        QPDFObjectHandle images = QPDFObjectHandle::newDictionary();
        // The image is made before the page content, and both draw from the same generator, so
        // swapping the two calls would change text and images alike.
        images.replaceKey("/Im1", make_image(pdf, number, random));
        QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
        resources.replaceKey("/Font", fonts);
        resources.replaceKey("/XObject", images);
        resources.replaceKey("/ProcSet", procset);

        QPDFObjectHandle page = QPDFObjectHandle::newDictionary();
        page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
        page.replaceKey("/MediaBox", QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{
                                         QPDFObjectHandle::newInteger(0), QPDFObjectHandle::newInteger(0),
                                         QPDFObjectHandle::newReal(PAGE_WIDTH, 0),
                                         QPDFObjectHandle::newReal(PAGE_HEIGHT, 0)}));
        page.replaceKey("/Resources", resources);
        // The content goes in uncompressed; the writer deflates it at the end.
        page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, page_content(number, random)));
        document.addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(page)), false);
    }

    QPDFObjectHandle info = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
    info.replaceKey("/Title", QPDFObjectHandle::newUnicodeString("Messheft mit " + std::to_string(pages) + " Seiten"));
    info.replaceKey("/Author", QPDFObjectHandle::newUnicodeString("Bindorel-Messung"));
    info.replaceKey("/Producer", QPDFObjectHandle::newUnicodeString("Testsatz 1.0"));
    // A fixed date, together with the deterministic identifier below, keeps the time of the run
    // out of the file.
    info.replaceKey("/CreationDate", QPDFObjectHandle::newString("D:20240611120000Z"));
    pdf.getTrailer().replaceKey("/Info", info);

    // A classic cross-reference table, as many producers still write; content streams are compressed.
    const std::string name = path.string(); // QPDFWriter keeps the pointer
    QPDFWriter writer(pdf, name.c_str());
    writer.setDeterministicID(true);
    // Without object streams QPDF can write the classic cross-reference table, since no object
    // needs the newer stream form to be found.
    writer.setObjectStreamMode(qpdf_o_disable);
    writer.setCompressStreams(true);
    writer.write();
}

}  // namespace bindorel::bench
