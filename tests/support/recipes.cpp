/*
 * Turns recipes into PDF fixtures with QPDF. write_pdf does most of the work: it builds the pages
 * and their annotations, then adds what needs the finished page list (form, inherited attributes,
 * document information), and last sets up the writer with version and encryption. Numbered and
 * damaged fixtures go through it, the damaged one being changed as bytes afterwards, while
 * write_many_pages_pdf builds its page tree directly. fill makes operators that can serve as page
 * content in a recipe.
 */
#include "support/recipes.hpp"

#include "support/files.hpp"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <memory>
#include <sstream>
#include <stdexcept>

namespace bindorel::testing {
namespace {

QPDFObjectHandle rect_array(const Rect& r)
{
    // Coordinates are rounded to four decimals: 595.27559 becomes 595.2756.
    return QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{
        QPDFObjectHandle::newReal(r[0], 4), QPDFObjectHandle::newReal(r[1], 4),
        QPDFObjectHandle::newReal(r[2], 4), QPDFObjectHandle::newReal(r[3], 4)});
}

// Writes a number for content streams and /DA strings with up to 17 digits. Values other than 0
// must be at least 0.0001 in size, as smaller ones would come out with an exponent, which PDF
// syntax does not have.
std::string number_text(double value)
{
    std::ostringstream text;
    text.precision(17);
    text << value;
    return text.str();
}

void merge_entries(QPDFObjectHandle dict, const std::string& entries)
{
    if (entries.empty()) {
        return;
    }
    // parse() gets no document here, so entries must consist of direct objects; a reference such
    // as "5 0 R" makes it throw, as does broken syntax.
    QPDFObjectHandle extra = QPDFObjectHandle::parse("<< " + entries + " >>");
    for (const std::string& key : extra.getKeys()) {
        // An entry replaces a value the caller has already set under the same key.
        dict.replaceKey(key, extra.getKey(key));
    }
}

QPDFObjectHandle annotation_object(QPDF& pdf, const AnnotationRecipe& recipe)
{
    QPDFObjectHandle annotation = QPDFObjectHandle::newDictionary();
    annotation.replaceKey("/Type", QPDFObjectHandle::newName("/Annot"));
    annotation.replaceKey("/Subtype", QPDFObjectHandle::newName(recipe.subtype));
    annotation.replaceKey("/Rect", rect_array(recipe.rect));
    annotation.replaceKey("/F", QPDFObjectHandle::newInteger(recipe.flags));
    // Merged after the defaults, so entries can override /Rect or /F, but before the appearance,
    // which wins over an /AP given in entries.
    merge_entries(annotation, recipe.entries);
    if (!recipe.appearance.empty()) {
        QPDFObjectHandle stream = QPDFObjectHandle::newStream(&pdf, recipe.appearance);
        // The handle shares the stream's dictionary, so the keys set below end up in the stream
        // itself.
        QPDFObjectHandle dict = stream.getDict();
        dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
        dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
        // The form has its origin at its own lower left corner and the size of the annotation: a
        // rect of 100 200 150 230 gives the box 0 0 50 30, so the appearance is drawn unscaled.
        dict.replaceKey("/BBox", rect_array({0, 0, recipe.rect[2] - recipe.rect[0], recipe.rect[3] - recipe.rect[1]}));
        // Empty, so the appearance can draw paths and colours but has no font to show text with.
        dict.replaceKey("/Resources", QPDFObjectHandle::newDictionary());
        QPDFObjectHandle appearances = QPDFObjectHandle::newDictionary();
        appearances.replaceKey("/N", stream);
        annotation.replaceKey("/AP", appearances);
    }
    return pdf.makeIndirectObject(annotation);
}

// One dictionary serves as both field and widget, which is why write_pdf lists the same object
// under /Annots and /Fields. No appearance is made for the value; entries can bring one.
QPDFObjectHandle text_field_object(QPDF& pdf, const TextFieldRecipe& recipe)
{
    QPDFObjectHandle field = QPDFObjectHandle::newDictionary();
    field.replaceKey("/Type", QPDFObjectHandle::newName("/Annot"));
    field.replaceKey("/Subtype", QPDFObjectHandle::newName("/Widget"));
    field.replaceKey("/FT", QPDFObjectHandle::newName("/Tx"));
    field.replaceKey("/T", QPDFObjectHandle::newUnicodeString(recipe.name));
    field.replaceKey("/V", QPDFObjectHandle::newUnicodeString(recipe.value));
    // /Helv is looked up in the form's /DR, which write_pdf fills under that very name.
    field.replaceKey("/DA", QPDFObjectHandle::newString("/Helv " + number_text(recipe.font_size) + " Tf 0 g"));
    field.replaceKey("/Rect", rect_array(recipe.rect));
    // Flag 4 is Print: the field shows on paper too.
    field.replaceKey("/F", QPDFObjectHandle::newInteger(4));
    merge_entries(field, recipe.entries);
    return pdf.makeIndirectObject(field);
}

}  // namespace

DocumentRecipe numbered_pages(int count)
{
    DocumentRecipe recipe;
    // The pages keep their default values; write_pdf supplies the "Seite N" text for a page
    // without content. count must not be negative.
    recipe.pages.resize(static_cast<std::size_t>(count));
    return recipe;
}

void write_pdf(const pdf::Path& path, const DocumentRecipe& recipe)
{
    QPDF pdf;
    pdf.emptyPDF();
    // One indirect font object, shared by the pages as /F1 and by the form as /Helv.
    QPDFObjectHandle font = pdf.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
    QPDFPageDocumentHelper pages(pdf);

    std::vector<QPDFObjectHandle> fields;
    std::vector<QPDFObjectHandle> page_objects;
    int number = 0;
    for (const PageRecipe& page_recipe : recipe.pages) {
        // Counts pages with content of their own too, so the default text gives the position in
        // the document: after two custom pages comes "Seite 3".
        ++number;
        std::string content = page_recipe.content;
        if (content.empty()) {
            content = "BT /F1 36 Tf 72 72 Td (Seite " + std::to_string(number) + ") Tj ET\n";
        }
        QPDFObjectHandle page = QPDFObjectHandle::newDictionary();
        page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
        // Left out when inherited: the tree then gets the first page's box further down, and the
        // boxes of the other pages are not used.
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
        // Separate content streams take precedence; content and the default text are then ignored.
        if (page_recipe.content_streams.empty()) {
            page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, content));
        } else {
            std::vector<QPDFObjectHandle> streams;
            for (const std::string& part : page_recipe.content_streams) {
                streams.push_back(QPDFObjectHandle::newStream(&pdf, part));
            }
            page.replaceKey("/Contents", QPDFObjectHandle::newArray(streams));
        }
        // The page becomes an indirect object before its annotations are made, because their /P
        // entries have to refer to it.
        QPDFObjectHandle page_object = pdf.makeIndirectObject(page);
        std::vector<QPDFObjectHandle> annotations;
        for (const AnnotationRecipe& annotation : page_recipe.annotations) {
            annotations.push_back(annotation_object(pdf, annotation));
        }
        for (const TextFieldRecipe& text_field : page_recipe.text_fields) {
            annotations.push_back(text_field_object(pdf, text_field));
            // The same handle goes into both lists, so the /P set below shows in the form's field
            // as well.
            fields.push_back(annotations.back());
        }
        for (QPDFObjectHandle& annotation : annotations) {
            annotation.replaceKey("/P", page_object);
        }
        if (!annotations.empty()) {
            page_object.replaceKey("/Annots", QPDFObjectHandle::newArray(annotations));
        }
        // false appends at the end, which keeps the tree in recipe order; the step for
        // rotate_on_parent relies on that.
        pages.addPage(QPDFPageObjectHelper(page_object), false);
        page_objects.push_back(page_object);
    }
    // A form exists only if some page has a text field; need_appearances has no effect without
    // one.
    if (!fields.empty()) {
        QPDFObjectHandle acroform = QPDFObjectHandle::newDictionary();
        acroform.replaceKey("/Fields", QPDFObjectHandle::newArray(fields));
        if (recipe.need_appearances) {
            acroform.replaceKey("/NeedAppearances", QPDFObjectHandle::newBool(true));
        }
        QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
        fonts.replaceKey("/Helv", font);
        QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
        resources.replaceKey("/Font", fonts);
        acroform.replaceKey("/DR", resources);
        // The default for fields without a /DA of their own; size 0 lets the viewer choose the
        // font size.
        acroform.replaceKey("/DA", QPDFObjectHandle::newString("/Helv 0 Tf 0 g"));
        pdf.getRoot().replaceKey("/AcroForm", pdf.makeIndirectObject(acroform));
    }

    QPDFObjectHandle tree = pdf.getRoot().getKey("/Pages");
    if (recipe.inherit_media_box) {
        // A recipe without pages has no first box to take, so A4 stands in.
        const Rect box = recipe.pages.empty() ? Rect{0, 0, 595, 842} : recipe.pages.front().media_box;
        tree.replaceKey("/MediaBox", rect_array(box));
    }
    if (recipe.rotate_on_tree) {
        // The weakest of three places: a /Rotate on a node in between overrides it, and one on the
        // page itself overrides both.
        tree.replaceKey("/Rotate", QPDFObjectHandle::newInteger(*recipe.rotate_on_tree));
    }
    // Pages that inherit from a node of their own: the node takes the page's place among the kids.
    QPDFObjectHandle kids = tree.getKey("/Kids");
    // Index i fits both lists because the pages were appended one by one to a flat tree. The
    // tree's own /Count stays right, as a node with one page replaces one page.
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
        // Both directions must change: /Parent here and the tree's kid below. Otherwise a reader
        // going up from the page would miss the node's /Rotate.
        page_objects[i].replaceKey("/Parent", node);
        kids.setArrayItem(static_cast<int>(i), node);
    }
    if (!recipe.info.empty() || !recipe.null_info_keys.empty()) {
        QPDFObjectHandle info = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
        for (const auto& [key, value] : recipe.info) {
            QPDFObjectHandle text = QPDFObjectHandle::newUnicodeString(value);
            info.replaceKey(key, recipe.indirect_info_values ? pdf.makeIndirectObject(text) : text);
        }
        for (const std::string& key : recipe.null_info_keys) {
            // A direct null would equal a missing key, so the key refers to a null object of its
            // own. A key that is also in info ends up null, since this loop runs second.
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
    if (!recipe.pdf_version.empty()) {
        // Writes this version even if the content calls for a newer one.
        writer.forcePDFVersion(recipe.pdf_version);
    }
    // Without an owner password of its own the user password serves as both, as encrypting tools do: an
    // empty owner password would let the empty password open the file. QPDFWriter reads both texts again
    // while writing, so they live until write() returns.
    const std::string user = recipe.user_password.value_or("");
    // User "a" alone gives "a" for both. Owner "b" alone leaves the user password empty, so the
    // file opens without asking but stays encrypted.
    const std::string owner = recipe.owner_password.value_or(user);
    if (recipe.user_password || recipe.owner_password) {
        // The run of true values grants the other rights; printing alone depends on the recipe.
        // The last argument encrypts the metadata too.
        writer.setR6EncryptionParameters(user.c_str(), owner.c_str(), true, true, true, true, true,
                                         true, recipe.allow_print ? qpdf_r3p_full : qpdf_r3p_none, true);
    }
    writer.write();
}

void write_numbered_pdf(const pdf::Path& path, int count)
{
    write_pdf(path, numbered_pages(count));
}

void write_damaged_pdf(const pdf::Path& path, int count)
{
    write_numbered_pdf(path, count);
    std::string bytes = read_bytes(path);
    // Searched from the end, as the last startxref is the one readers start from.
    const std::size_t at = bytes.rfind("startxref");
    if (at == std::string::npos) {
        throw std::runtime_error("no startxref in fixture");
    }
    std::size_t digits = bytes.find_first_of("0123456789", at);
    const std::size_t end = bytes.find_first_not_of("0123456789", digits);
    // Replaced digit for digit, 1234 by 7777, so the file keeps its length and its objects their
    // places; only the pointer to the cross-reference data changes.
    bytes.replace(digits, end - digits, std::string(end - digits, '7'));
    write_bytes(path, bytes);
}

void write_many_pages_pdf(const pdf::Path& path, int count)
{
    QPDF pdf;
    pdf.emptyPDF();
    // All pages share this one stream and one resource dictionary, so an extra page costs little
    // more than its small dictionary. The text has no number, and shown_page_number gives 0 for
    // these pages.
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
    // Set by hand along with /Kids and each page's /Parent, since no page helper does it here; it
    // must equal the number of kids.
    tree.replaceKey("/Count", QPDFObjectHandle::newInteger(count));
    // Inherited by the pages, which have no box of their own.
    tree.replaceKey("/MediaBox", rect_array({0, 0, 595, 842}));
    const std::string file_name = path.string();
    QPDFWriter writer(pdf, file_name.c_str());
    writer.setDeterministicID(true);
    // Packs the many page dictionaries into compressed object streams, which keeps the file small.
    writer.setObjectStreamMode(qpdf_o_generate);
    writer.write();
}

// Converts channels from 0..255 to 0..1 and the two corners to origin and size: the rect 10 20 110
// 70 in 255 0 0 gives "1 0 0 rg 10 20 100 50 re f". The colour stays set for whatever is filled
// after it.
std::string fill(const Rect& rect, const Rgb& colour)
{
    return number_text(colour[0] / 255.0) + " " + number_text(colour[1] / 255.0) + " " +
           number_text(colour[2] / 255.0) + " rg " + number_text(rect[0]) + " " + number_text(rect[1]) + " " +
           number_text(rect[2] - rect[0]) + " " + number_text(rect[3] - rect[1]) + " re f\n";
}

}  // namespace bindorel::testing
