/*
 * Builds PDF files for tests and offers the means to look at what a program made of them.
 * write_pdf turns a recipe into a document through QPDF: pages and their annotations first, then
 * the form, then changes to the page tree, the info dictionary and finally the writer with its
 * encryption. raw_pdf, raw_stream, deflated and zero_bomb put bytes together by hand instead, for
 * content that QPDF would not write that way. render_page has pdftoppm draw a page, and the image
 * methods answer questions about its pixels. The rest runs code in a child process, under limits
 * that hold for a whole process, or in a temporary folder.
 */
#include "support/pdf_fixtures.hpp"

#include <qpdf/Pl_Buffer.hh>
#include <qpdf/Pl_Flate.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>

#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bindorel::testing {
namespace {

// The first two numbers are the lower left corner, the last two the opposite one, so a width is
// r[2] - r[0]. Four decimals are kept: 1.23456 becomes 1.2346.
QPDFObjectHandle rect_array(const Rect& r)
{
    return QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{
        QPDFObjectHandle::newReal(r[0], 4), QPDFObjectHandle::newReal(r[1], 4),
        QPDFObjectHandle::newReal(r[2], 4), QPDFObjectHandle::newReal(r[3], 4)});
}

// Seventeen significant digits bring a double back unchanged, at the price of texts such as
// 0.10000000000000001. Below 0.0001 the stream switches to an exponent, which PDF numbers do not
// have; the smallest colour step, 1/255 or about 0.0039, stays clear of that.
std::string number_text(double value)
{
    std::ostringstream text;
    text.precision(17);
    text << value;
    return text.str();
}

// Takes the inside of a dictionary, without the angle brackets. A key that is there already is
// replaced, so callers set their own keys first and let the recipe override them. The handle is
// passed by value but refers to the same dictionary, so the change reaches the caller.
void merge_entries(QPDFObjectHandle dict, const std::string& entries)
{
    if (entries.empty()) {
        return;
    }
    QPDFObjectHandle extra = QPDFObjectHandle::parse("<< " + entries + " >>");
    for (const std::string& key : extra.getKeys()) {
        dict.replaceKey(key, extra.getKey(key));
    }
}

// The recipe's entries can override the keys set before them, /Rect among them, but a given
// appearance comes later and replaces an /AP from the entries. /P is missing here: write_pdf adds
// it once the page is at hand.
QPDFObjectHandle annotation_object(QPDF& pdf, const AnnotationRecipe& recipe)
{
    QPDFObjectHandle annotation = QPDFObjectHandle::newDictionary();
    annotation.replaceKey("/Type", QPDFObjectHandle::newName("/Annot"));
    annotation.replaceKey("/Subtype", QPDFObjectHandle::newName(recipe.subtype));
    annotation.replaceKey("/Rect", rect_array(recipe.rect));
    annotation.replaceKey("/F", QPDFObjectHandle::newInteger(recipe.flags));
    merge_entries(annotation, recipe.entries);
    if (!recipe.appearance.empty()) {
        QPDFObjectHandle stream = QPDFObjectHandle::newStream(&pdf, recipe.appearance);
        QPDFObjectHandle dict = stream.getDict();
        dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
        dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
        // The box starts at the origin, so the appearance draws from its own lower left corner: a
        // /Rect of 100 200 150 230 gives a /BBox of 0 0 50 30. It has the size of the recipe's
        // rectangle, so a viewer moves it into place without scaling.
        dict.replaceKey("/BBox", rect_array({0, 0, recipe.rect[2] - recipe.rect[0], recipe.rect[3] - recipe.rect[1]}));
        dict.replaceKey("/Resources", QPDFObjectHandle::newDictionary());
        QPDFObjectHandle appearances = QPDFObjectHandle::newDictionary();
        appearances.replaceKey("/N", stream);
        annotation.replaceKey("/AP", appearances);
    }
    return pdf.makeIndirectObject(annotation);
}

// Field and widget are one dictionary, which is why it carries both /FT and /Subtype. The font
// name /Helv is looked up in the /DR of the form that write_pdf adds. No appearance is made here.
QPDFObjectHandle text_field_object(QPDF& pdf, const TextFieldRecipe& recipe)
{
    QPDFObjectHandle field = QPDFObjectHandle::newDictionary();
    field.replaceKey("/Type", QPDFObjectHandle::newName("/Annot"));
    field.replaceKey("/Subtype", QPDFObjectHandle::newName("/Widget"));
    field.replaceKey("/FT", QPDFObjectHandle::newName("/Tx"));
    field.replaceKey("/T", QPDFObjectHandle::newUnicodeString(recipe.name));
    field.replaceKey("/V", QPDFObjectHandle::newUnicodeString(recipe.value));
    field.replaceKey("/DA", QPDFObjectHandle::newString("/Helv " + number_text(recipe.font_size) + " Tf 0 g"));
    field.replaceKey("/Rect", rect_array(recipe.rect));
    field.replaceKey("/F", QPDFObjectHandle::newInteger(4));
    merge_entries(field, recipe.entries);
    // Indirect, because write_pdf lists the same object twice: in the /Annots of its page and in
    // the /Fields of the form.
    return pdf.makeIndirectObject(field);
}

}  // namespace

// The pages keep the defaults of PageRecipe; where the content is empty, write_pdf prints the
// page's number. A negative count turns into a huge size, and resize throws.
DocumentRecipe numbered_pages(int count)
{
    DocumentRecipe recipe;
    recipe.pages.resize(static_cast<std::size_t>(count));
    return recipe;
}

void write_pdf(const pdf::Path& path, const DocumentRecipe& recipe)
{
    QPDF pdf;
    pdf.emptyPDF();
    // One font object serves the whole document: as /F1 on the pages and as /Helv in the form.
    QPDFObjectHandle font = pdf.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
    QPDFPageDocumentHelper pages(pdf);

    std::vector<QPDFObjectHandle> fields;
    std::vector<QPDFObjectHandle> page_objects;
    // Counts from 1 and goes on over pages with content of their own, so the third page says
    // "Seite 3" whatever the first two show.
    int number = 0;
    for (const PageRecipe& page_recipe : recipe.pages) {
        ++number;
        std::string content = page_recipe.content;
        if (content.empty()) {
            content = "BT /F1 36 Tf 72 72 Td (Seite " + std::to_string(number) + ") Tj ET\n";
        }
        QPDFObjectHandle page = QPDFObjectHandle::newDictionary();
        page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
        // Without a box of its own the page takes the one set on the tree further down, which is
        // that of the first page; the boxes of the other recipes then have no effect.
        if (!recipe.inherit_media_box) {
            page.replaceKey("/MediaBox", rect_array(page_recipe.media_box));
        }
        if (page_recipe.crop_box) {
            page.replaceKey("/CropBox", rect_array(*page_recipe.crop_box));
        }
        if (page_recipe.trim_box) {
            page.replaceKey("/TrimBox", rect_array(*page_recipe.trim_box));
        }
        if (page_recipe.rotate) {
            page.replaceKey("/Rotate", QPDFObjectHandle::newInteger(*page_recipe.rotate));
        }
        QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
        QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
        fonts.replaceKey("/F1", font);
        resources.replaceKey("/Font", fonts);
        page.replaceKey("/Resources", resources);
        // Given streams win over the content, the default text included. A reader joins the
        // streams of an array as if they were one, so an operator's operands may stand in one part
        // and the operator in the next.
        if (page_recipe.content_streams.empty()) {
            page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, content));
        } else {
            std::vector<QPDFObjectHandle> streams;
            for (const std::string& part : page_recipe.content_streams) {
                streams.push_back(QPDFObjectHandle::newStream(&pdf, part));
            }
            page.replaceKey("/Contents", QPDFObjectHandle::newArray(streams));
        }
        // Page and annotations refer to each other through /Annots and /P. Such a circle can only
        // be written with references, so the page becomes indirect before the annotations are
        // made.
        QPDFObjectHandle page_object = pdf.makeIndirectObject(page);
        std::vector<QPDFObjectHandle> annotations;
        for (const AnnotationRecipe& annotation : page_recipe.annotations) {
            annotations.push_back(annotation_object(pdf, annotation));
        }
        for (const TextFieldRecipe& text_field : page_recipe.text_fields) {
            annotations.push_back(text_field_object(pdf, text_field));
            // The handle goes to the form as well; the /P set below on the annotation is seen
            // through both lists.
            fields.push_back(annotations.back());
        }
        // Set after the entries were merged, so a /P in a recipe does not last.
        for (QPDFObjectHandle& annotation : annotations) {
            annotation.replaceKey("/P", page_object);
        }
        if (!annotations.empty()) {
            page_object.replaceKey("/Annots", QPDFObjectHandle::newArray(annotations));
        }
        // False appends the page at the end. So page_objects[i] and the i-th kid of the tree both
        // belong to recipe.pages[i], which the loop over the parents below relies on.
        pages.addPage(QPDFPageObjectHelper(page_object), false);
        page_objects.push_back(page_object);
    }
    if (!fields.empty()) {
        QPDFObjectHandle acroform = QPDFObjectHandle::newDictionary();
        acroform.replaceKey("/Fields", QPDFObjectHandle::newArray(fields));
        // The fields have no /AP unless their entries bring one; this asks the viewer to draw them
        // from /V and /DA.
        acroform.replaceKey("/NeedAppearances", QPDFObjectHandle::newBool(true));
        QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
        fonts.replaceKey("/Helv", font);
        QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
        resources.replaceKey("/Font", fonts);
        acroform.replaceKey("/DR", resources);
        acroform.replaceKey("/DA", QPDFObjectHandle::newString("/Helv 0 Tf 0 g"));
        pdf.getRoot().replaceKey("/AcroForm", pdf.makeIndirectObject(acroform));
    }

    // The tree is changed after the last addPage: QPDF flattens it and keeps a list of its own
    // while pages are added, and would not know of nodes put in by hand.
    QPDFObjectHandle tree = pdf.getRoot().getKey("/Pages");
    if (recipe.inherit_media_box) {
        // A document without pages has no first box to take, so it gets A4 in points.
        const Rect box = recipe.pages.empty() ? Rect{0, 0, 595, 842} : recipe.pages.front().media_box;
        tree.replaceKey("/MediaBox", rect_array(box));
    }
    // Holds for pages that have no /Rotate of their own and no nearer node that sets one.
    if (recipe.rotate_on_tree) {
        tree.replaceKey("/Rotate", QPDFObjectHandle::newInteger(*recipe.rotate_on_tree));
    }
    // Pages that inherit from a node of their own: the node takes the page's place among the kids.
    QPDFObjectHandle kids = tree.getKey("/Kids");
    // One kid is exchanged for one kid with a /Count of 1, so the later indexes and the /Count of
    // the tree stay right: with the second of three pages chosen, the kids become page, node, page
    // and the count is still 3.
    for (std::size_t i = 0; i < recipe.pages.size(); ++i) {
        if (!recipe.pages[i].rotate_on_parent) {
            continue;
        }
        QPDFObjectHandle node = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
        node.replaceKey("/Type", QPDFObjectHandle::newName("/Pages"));
        node.replaceKey("/Parent", tree);
        node.replaceKey("/Kids", QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{page_objects[i]}));
        node.replaceKey("/Count", QPDFObjectHandle::newInteger(1));
        node.replaceKey("/Rotate", QPDFObjectHandle::newInteger(*recipe.pages[i].rotate_on_parent));
        // Must change together with /Kids. Inherited values are found by going up through /Parent,
        // and the old one would lead past the node and its /Rotate.
        page_objects[i].replaceKey("/Parent", node);
        kids.setArrayItem(static_cast<int>(i), node);
    }
    if (!recipe.info.empty() || !recipe.null_info_keys.empty()) {
        QPDFObjectHandle info = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
        // The keys are used as they are, so they need their leading slash.
        for (const auto& [key, value] : recipe.info) {
            QPDFObjectHandle text = QPDFObjectHandle::newUnicodeString(value);
            info.replaceKey(key, recipe.indirect_info_values ? pdf.makeIndirectObject(text) : text);
        }
        // The null is an object of its own, since in PDF a direct null means the same as no key at
        // all. A key that is also in info loses its text here.
        for (const std::string& key : recipe.null_info_keys) {
            info.replaceKey(key, pdf.makeIndirectObject(QPDFObjectHandle::newNull()));
        }
        pdf.getTrailer().replaceKey("/Info", info);
    }

    // QPDFWriter keeps the name it is given, so the text must outlive it.
    const std::string file_name = path.string();
    QPDFWriter writer(pdf, file_name.c_str());
    // QPDF cannot derive a deterministic ID for encrypted output; those fixtures get a random one.
    if (!recipe.user_password && !recipe.owner_password) {
        writer.setDeterministicID(true);
    }
    // Forced, not a minimum: the header shows this version even if the content calls for a later
    // one.
    if (!recipe.pdf_version.empty()) {
        writer.forcePDFVersion(recipe.pdf_version);
    }
    // Without an owner password of its own the user password serves as both, as encrypting tools do: an
    // empty owner password would let the empty password open the file. QPDFWriter reads both texts again
    // while writing, so they live until write() returns.
    const std::string user = recipe.user_password.value_or("");
    // A user password "a" alone gives "a" for both. An owner password "b" alone leaves the user
    // password empty: the file is encrypted, yet opens without asking.
    const std::string owner = recipe.owner_password.value_or(user);
    if (recipe.user_password || recipe.owner_password) {
        // Only printing depends on the recipe; the other permissions are granted either way. The
        // last argument has the metadata encrypted too.
        writer.setR6EncryptionParameters(user.c_str(), owner.c_str(), true, true, true, true, true,
                                         true, recipe.allow_print ? qpdf_r3p_full : qpdf_r3p_none, true);
    }
    writer.write();
}

void write_numbered_pdf(const pdf::Path& path, int count)
{
    write_pdf(path, numbered_pages(count));
}

// Spoils just the number after startxref, the place where a reader learns the position of the
// cross-reference data. The digits are replaced one for one, 1234 by 7777, so the length of the
// file and the offsets of its objects stay as they were.
void write_damaged_pdf(const pdf::Path& path, int count)
{
    write_numbered_pdf(path, count);
    std::string bytes;
    {
        // The block closes the file before it is opened again for writing.
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::size_t at = bytes.rfind("startxref");
    if (at == std::string::npos) {
        throw std::runtime_error("no startxref in fixture");
    }
    // The word startxref has no digit in it, so the first one found from there belongs to the
    // offset. The line break after the number ends it.
    std::size_t digits = bytes.find_first_of("0123456789", at);
    const std::size_t end = bytes.find_first_not_of("0123456789", digits);
    bytes.replace(digits, end - digits, std::string(end - digits, '7'));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// objects[i] becomes object i + 1, so the first one must be the catalog that /Root names. The
// texts go in unchecked, and extra_trailer is put inside the trailer dictionary.
std::string raw_pdf(const std::vector<std::string>& objects, const std::string& extra_trailer)
{
    std::string text = "%PDF-1.7\n%\xe2\xe3\xcf\xd3\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // Taken before the object is added, so it points at the object's number. The header takes
        // 15 bytes, which makes 15 the offset of the first object.
        offsets.push_back(text.size());
        text += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = text.size();
    // One more than there are objects, for entry 0, the head of the list of free objects.
    text += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t offset : offsets) {
        const std::string digits = std::to_string(offset);
        // An entry must be exactly 20 bytes long, because readers compute its place: the offset 15
        // becomes 0000000015, and the space before the line break is part of the count.
        text += std::string(10 - digits.size(), '0') + digits + " 00000 n \n";
    }
    text += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R " + extra_trailer +
            " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return text;
}

// The dictionary's entries come without angle brackets and without /Length, which is added here.
// It counts the data alone, not the line break before endstream.
std::string raw_stream(const std::string& dict, const std::string& data)
{
    return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

std::string deflated(const std::string& data)
{
    // Declared before the compressor that writes into it, so it is destroyed after it.
    Pl_Buffer buffer("deflated");
    Pl_Flate flate("deflate", &buffer, Pl_Flate::a_deflate);
    flate.write(reinterpret_cast<const unsigned char*>(data.data()), data.size());
    // Pushes out what the compressor still holds and finishes the buffer behind it; the buffer
    // hands out its bytes only after that.
    flate.finish();
    // getBuffer passes the ownership on, hence the unique_ptr.
    std::unique_ptr<Buffer> bytes(buffer.getBuffer());
    return std::string(reinterpret_cast<const char*>(bytes->getBuffer()), bytes->getSize());
}

// Writes by hand a zlib stream that unpacks to the prefix and then size zero bytes, without
// holding those in memory. Each match of 258 bytes costs 13 bits, about 159 to 1. With no prefix,
// a size of 1000000 takes one literal, 3875 matches and 249 more literals, 6555 bytes in all.
std::string zero_bomb(unsigned long long size, const std::string& prefix)
{
    // Deflate packs bits from the least significant end; Huffman codes go in from their first bit.
    std::string out = "\x78\x01";  // zlib header: deflate, 32 KB window, no dictionary
    // The byte being filled and the number of its bits in use, 0 to 7 between calls. The two
    // header fields below, 1 in one bit and 1 in two, leave 3 here with three bits used.
    unsigned int bits = 0;
    int used = 0;
    const auto put = [&](unsigned int value, int count) {
        for (int i = 0; i < count; ++i) {
            bits |= ((value >> i) & 1u) << used;
            if (++used == 8) {
                out.push_back(static_cast<char>(bits));
                bits = 0;
                used = 0;
            }
        }
    };
    const auto put_code = [&](unsigned int code, int count) {
        for (int i = count - 1; i >= 0; --i) {
            put((code >> i) & 1u, 1);
        }
    };
    put(1, 1);  // the last block
    put(1, 2);  // fixed Huffman codes
    // The two sums of Adler-32 over the unpacked bytes, starting at 1 and 0. Taken modulo 65521
    // they fit into 16 bits each.
    unsigned long long a = 1;
    unsigned long long b = 0;
    // The fixed codes have 8 bits for the bytes up to 143 and 9 bits above: 65 is 0x71, 200 is
    // 0x1C8. The byte is unsigned so that values over 127 do not turn negative.
    for (unsigned char byte : prefix) {
        if (byte < 144) {
            put_code(0x30u + byte, 8);
        } else {
            put_code(0x190u + (byte - 144u), 9);
        }
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    unsigned long long left = size;
    // A match copies what is already unpacked. Without this literal the first one would have
    // nothing to copy, or would repeat the last byte of the prefix.
    if (left > 0) {
        put_code(0x30, 8);  // the literal 0
        --left;
    }
    while (left >= 258) {
        put_code(0xC5, 8);  // length 258 (code 285), no extra bits
        put_code(0, 5);     // distance 1
        left -= 258;
    }
    // At most 257 bytes are left, too few for another full match; each is a plain literal.
    while (left > 0) {
        put_code(0x30, 8);
        --left;
    }
    put_code(0, 7);  // end of block
    // The checksum starts on a full byte, so the rest of the last one stays zero.
    if (used > 0) {
        out.push_back(static_cast<char>(bits));
    }
    // Adler-32: zero bytes leave the sum of the bytes as it is and add it once a byte to the sum of sums.
    b = (b + a * (size % 65521)) % 65521;
    const unsigned long long adler = (b << 16) | a;
    // The checksum goes out with its highest byte first, unlike the bits before it.
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>((adler >> shift) & 0xff));
    }
    return out;
}

void write_bytes(const pdf::Path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A full disk may show only when the buffer goes out. Left to the destructor, that error would
    // be lost.
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

// A file that cannot be opened gives an empty string, just like an empty file.
std::string read_bytes(const pdf::Path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The pages share one content stream and one resource dictionary and inherit their box, so each
// adds only a small dictionary. They all show the same text, without a number.
void write_many_pages_pdf(const pdf::Path& path, int count)
{
    QPDF pdf;
    pdf.emptyPDF();
    QPDFObjectHandle content = QPDFObjectHandle::newStream(&pdf, "BT /F1 36 Tf 72 72 Td (Seite) Tj ET\n");
    QPDFObjectHandle resources = pdf.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>"));
    QPDFObjectHandle tree = pdf.getRoot().getKey("/Pages");
    std::vector<QPDFObjectHandle> kids;
    kids.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        QPDFObjectHandle page = QPDFObjectHandle::newDictionary();
        page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
        page.replaceKey("/Parent", tree);
        page.replaceKey("/Resources", resources);
        page.replaceKey("/Contents", content);
        kids.push_back(pdf.makeIndirectObject(page));
    }
    // Built as one node rather than page by page through QPDF's page helpers, which would take minutes.
    tree.replaceKey("/Kids", QPDFObjectHandle::newArray(kids));
    // Kept by hand, as is /Parent above, since no page helper takes part; it must equal the number
    // of kids.
    tree.replaceKey("/Count", QPDFObjectHandle::newInteger(count));
    tree.replaceKey("/MediaBox", rect_array({0, 0, 595, 842}));
    const std::string file_name = path.string();
    QPDFWriter writer(pdf, file_name.c_str());
    writer.setDeterministicID(true);
    // Packs the page dictionaries, which are nearly alike, into compressed streams.
    writer.setObjectStreamMode(qpdf_o_generate);
    writer.write();
}

// Turns two corners into corner and size, and 0 to 255 into 0 to 1: red over 10 20 110 70 gives "1
// 0 0 rg 10 20 100 50 re f". The colour stays set for what follows in the stream.
std::string fill(const Rect& rect, const Rgb& colour)
{
    return number_text(colour[0] / 255.0) + " " + number_text(colour[1] / 255.0) + " " +
           number_text(colour[2] / 255.0) + " rg " + number_text(rect[0]) + " " + number_text(rect[1]) + " " +
           number_text(rect[2] - rect[0]) + " " + number_text(rect[3] - rect[1]) + " re f\n";
}

// Rows run from the top, three bytes a pixel, without padding: at a width of 4 the pixel (1, 2)
// starts at byte 27. x must be below the width, as a larger one lands in the next row; past the
// end of the data, at() throws.
Rgb Image::at(int x, int y) const
{
    const std::size_t offset = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                static_cast<std::size_t>(x)) * 3;
    return {rgb.at(offset), rgb.at(offset + 1), rgb.at(offset + 2)};
}

// x1 and y1 are not part of the area: 0, 0, 10, 10 covers 100 pixels, and 25 matching ones give
// 0.25. The tolerance holds for each channel by itself. An empty area gives 0.
double Image::share(int x0, int y0, int x1, int y1, const Rgb& colour, int tolerance) const
{
    long matching = 0;
    long total = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const Rgb pixel = at(x, y);
            bool close = true;
            for (int c = 0; c < 3; ++c) {
                close = close && std::abs(int(pixel[c]) - int(colour[c])) <= tolerance;
            }
            matching += close ? 1 : 0;
            ++total;
        }
    }
    return total == 0 ? 0.0 : static_cast<double>(matching) / static_cast<double>(total);
}

// Pages count from 1. With -singlefile the output is named after the prefix alone, so the name is
// known in advance. The folder goes away on return and on a throw, as the image is read into
// memory before.
Image render_page(const pdf::Path& pdf, int page, double dpi)
{
    TempDir folder;
    const pdf::Path prefix = folder / "page";
    const std::string command = "pdftoppm -q -r " + number_text(dpi) + " -f " + std::to_string(page) +
                                " -l " + std::to_string(page) + " -singlefile '" + pdf.string() + "' '" +
                                prefix.string() + "'";
    if (std::system(command.c_str()) != 0) {
        throw std::runtime_error("pdftoppm failed: " + command);
    }
    std::ifstream in(prefix.string() + ".ppm", std::ios::binary);
    std::string magic;
    int max_value = 0;
    Image image;
    in >> magic >> image.width >> image.height >> max_value;
    // Exactly one byte separates the header from the pixels. Skipping white space instead could
    // swallow pixels whose values look like it.
    in.get();
    // A maximum of 255 means one byte a channel, which Image::at counts on.
    if (magic != "P6" || max_value != 255) {
        throw std::runtime_error("unexpected image from pdftoppm");
    }
    image.rgb.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3);
    in.read(reinterpret_cast<char*>(image.rgb.data()), static_cast<std::streamsize>(image.rgb.size()));
    if (!in) {
        throw std::runtime_error("short image from pdftoppm");
    }
    return image;
}

// Lowers the soft limit for the whole process and leaves the hard one alone, so the destructor may
// raise it again without special rights.
FileSizeLimit::FileSizeLimit(unsigned long limit)
{
    rlimit current{};
    getrlimit(RLIMIT_FSIZE, &current);
    saved_soft_ = current.rlim_cur;
    // Without this the process would be killed by SIGXFSZ instead of seeing the error.
    saved_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    current.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &current);
}

FileSizeLimit::~FileSizeLimit()
{
    rlimit current{};
    getrlimit(RLIMIT_FSIZE, &current);
    // The limit goes back before the signal handler does; the other way round, a write in between
    // could still end the process.
    current.rlim_cur = static_cast<rlim_t>(saved_soft_);
    setrlimit(RLIMIT_FSIZE, &current);
    std::signal(SIGXFSZ, saved_handler_);
}

namespace {

// A steady clock, so setting the system time does not disturb a measurement. Only differences mean
// anything.
double now_seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A pipe may take only part of the text at a time. On an error the rest is dropped, and the reader
// gets a shorter text.
void send_all(int fd, const std::string& text)
{
    std::size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t written = ::write(fd, text.data() + sent, text.size() - sent);
        if (written <= 0) {
            return;
        }
        sent += static_cast<std::size_t>(written);
    }
}

}  // namespace

// The child runs setup and body and sends the returned text through a pipe; the parent only keeps
// the process id and the reading end. An exception turns into a text that begins with "failed: "
// and the child still exits with 0, so callers must look at the text, not just at the code.
ChildProcess::ChildProcess(const std::function<std::string()>& body, const std::function<void()>& setup)
{
    int ends[2];
    if (::pipe(ends) != 0) {
        throw std::runtime_error("pipe failed");
    }
    started_ = now_seconds();
    // What the parent has buffered would otherwise be written twice, once by each process.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    pid_ = ::fork();
    if (pid_ < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid_ == 0) {
        ::close(ends[0]);
        std::string text;
        try {
            if (setup) {
                setup();
            }
            text = body();
        } catch (const std::exception& error) {
            text = std::string("failed: ") + error.what();
        } catch (...) {
            text = "failed: an exception that is no std::exception";
        }
        send_all(ends[1], text);
        ::close(ends[1]);
        ::_exit(0);
    }
    ::close(ends[1]);
    // The parent has closed its writing end by now. While any copy of it stays open, the reading
    // in wait() finds no end.
    read_end_ = ends[0];
}

// A child that wait() has not collected is killed and reaped, so none outlives its object.
ChildProcess::~ChildProcess()
{
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (read_end_ >= 0) {
        ::close(read_end_);
    }
}

// After wait() the id is -1, which the system call would take as every process it may signal;
// hence the check.
void ChildProcess::kill(int signal)
{
    if (pid_ > 0) {
        ::kill(pid_, signal);
    }
}

// Reads to the end of the pipe before it waits: a child with more text than the pipe holds would
// otherwise block in writing while the parent waits for its end. To be called once, as the id is
// given up afterwards.
ChildProcess::Ending ChildProcess::wait()
{
    Ending ending;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(read_end_, buffer, sizeof buffer)) > 0) {
        ending.text.append(buffer, static_cast<std::size_t>(got));
    }
    int status = 0;
    rusage usage{};
    if (::wait4(pid_, &status, 0, &usage) != pid_) {
        throw std::runtime_error("wait4 failed");
    }
    pid_ = -1;
    ending.seconds = now_seconds() - started_;
    ending.peak_rss_kb = usage.ru_maxrss;
    ending.exited = WIFEXITED(status);
    // The exit code or the number of the signal, so look at exited first: a 9 without it means
    // SIGKILL.
    ending.code = ending.exited ? WEXITSTATUS(status) : WTERMSIG(status);
    return ending;
}

// The user changes last, since after that the process has no right to change its groups. There is
// no way back, so this belongs in a process of its own.
void drop_root_privileges()
{
    constexpr uid_t NOBODY = 65534;
    if (::setgroups(0, nullptr) != 0 || ::setgid(NOBODY) != 0 || ::setuid(NOBODY) != 0) {
        throw std::runtime_error("cannot become the user nobody");
    }
}

TempDir::TempDir()
{
    // mkdtemp writes the name it chose over the six X, so the path is taken from the pattern after
    // the call.
    std::string pattern = (std::filesystem::temp_directory_path() / "bindorel-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
}

TempDir::~TempDir()
{
    std::error_code ignored;
    // A test may have taken away the rights on the folder, and without them it cannot be emptied.
    // Errors are ignored because a destructor must not throw.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace bindorel::testing
