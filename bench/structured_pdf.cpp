/*
 * Builds two kinds of synthetic PDF in memory through QPDF object handles and writes each to disk
 * in one go. Both writers follow the same path: shared fonts first, then one pass over the pages
 * that also gathers link targets or structure elements, then the outline, the page tree and the
 * catalog, and write_compressed last. Copies of a handle refer to the same object, so a parent can
 * be created empty, referenced by its children and filled in later. Fixed random seeds and a
 * deterministic file ID make a given page count repeatable with the same libraries. Both writers
 * need at least one page.
 */
#include "structured_pdf.hpp"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace bindorel::bench {
namespace {

using Handle = QPDFObjectHandle;

Handle integer(long long value)
{
    return Handle::newInteger(value);
}

// The text must include the leading slash, because newName takes a name in its PDF spelling.
Handle name(const std::string& text)
{
    return Handle::newName(text);
}

Handle array(const std::vector<Handle>& items)
{
    return Handle::newArray(items);
}

// Takes the corners in the order of a PDF rectangle, in points with the origin at the bottom left;
// A4 is 595.276 by 841.89.
Handle rectangle(double left, double bottom, double right, double top)
{
    return Handle::newArray(QPDFObjectHandle::Rectangle(left, bottom, right, top));
}

// A page of running text in the standard fonts, about two kilobytes before compression.
std::string text_content(int page_number, std::mt19937& random, int marked_paragraphs)
{
    // These words go unescaped into PDF string literals, so a new word must not contain an
    // unbalanced parenthesis or a backslash. The upper bound of pick must stay one below the
    // number of words.
    static const char* words[] = {"Abschnitt", "Beispiel", "zeigt", "wie", "die", "Seiten", "gedruckt",
                                  "werden", "und", "der", "Rand", "bleibt", "frei", "nach", "dem", "Falz"};
    std::uniform_int_distribution<int> pick(0, 15);
    // The resources of the page must define /F1 for the body and /F2 for the page number. With 12
    // points of leading, the 48 lines run from y = 770 down to 206, clear of the page number at y
    // = 40.
    std::string content = "BT /F1 10 Tf 12 TL 72 770 Td\n";
    for (int line = 0; line < 48; ++line) {
        if (marked_paragraphs > 0 && line % (48 / marked_paragraphs) == 0) {
            content += "/P <</MCID " + std::to_string(line / (48 / marked_paragraphs)) + ">> BDC\n";
        }
        content += "(";
        for (int word = 0; word < 9; ++word) {
            content += std::string(words[pick(random)]) + " ";
        }
        content += ") Tj T*\n";
        if (marked_paragraphs > 0 && line % (48 / marked_paragraphs) == 48 / marked_paragraphs - 1) {
            content += "EMC\n";
        }
    }
    // A new text object resets the text position, so 290 40 counts from the page origin and not
    // from the last body line.
    content += "ET BT /F2 9 Tf 290 40 Td (" + std::to_string(page_number) + ") Tj ET\n";
    return content;
}

// Refers to one of the standard fonts by name, with no font file embedded. The font is an indirect
// object, so every page can share it by reference.
Handle standard_font(QPDF& pdf, const char* base_font)
{
    Handle font = Handle::newDictionary();
    font.replaceKey("/Type", name("/Font"));
    font.replaceKey("/Subtype", name("/Type1"));
    font.replaceKey("/BaseFont", name(base_font));
    font.replaceKey("/Encoding", name("/WinAnsiEncoding"));
    return pdf.makeIndirectObject(font);
}

// The page comes back without /Parent; the caller must set it when it builds the page tree. The
// generator is passed by reference and moves on with each call, so the text differs from page to
// page while the whole document stays repeatable.
Handle page_dict(QPDF& pdf, int number, std::mt19937& random, const Handle& resources, int marked_paragraphs)
{
    Handle page = Handle::newDictionary();
    page.replaceKey("/Type", name("/Page"));
    page.replaceKey("/MediaBox", rectangle(0, 0, 595.276, 841.89));
    page.replaceKey("/Resources", resources);
    page.replaceKey("/Contents", Handle::newStream(&pdf, text_content(number, random, marked_paragraphs)));
    return pdf.makeIndirectObject(page);
}

// Object streams and a cross-reference stream, content compressed: what both kinds of program write.
void write_compressed(QPDF& pdf, const std::filesystem::path& path)
{
    const std::string name = path.string(); // QPDFWriter keeps the pointer
    QPDFWriter writer(pdf, name.c_str());
    // Derives the file ID from the content instead of the time and the file name, so that repeated
    // runs give the same bytes.
    writer.setDeterministicID(true);
    writer.setObjectStreamMode(qpdf_o_generate);
    writer.setCompressStreams(true);
    writer.write();
}

// A balanced tree of /Pages nodes over kids, at most per_node kids under each node; returns the root.
Handle page_tree(QPDF& pdf, std::vector<Handle> kids, std::size_t per_node, std::vector<int> counts)
{
    while (true) {
        std::vector<Handle> parents;
        std::vector<int> parent_counts;
        for (std::size_t first = 0; first < kids.size(); first += per_node) {
            Handle node = pdf.makeIndirectObject(Handle::newDictionary());
            std::vector<Handle> group;
            int count = 0;
            for (std::size_t i = first; i < std::min(kids.size(), first + per_node); ++i) {
                // Changes the shared page or node object itself, not just the copy in this vector.
                // The root never passes through here and so has no /Parent, as the format
                // requires.
                kids[i].replaceKey("/Parent", node);
                group.push_back(kids[i]);
                count += counts[i];
            }
            node.replaceKey("/Type", name("/Pages"));
            node.replaceKey("/Kids", array(group));
            // /Count is the number of pages below the node, not of its direct kids. For 100 pages
            // the second level gets 36, 36 and 28, and the root 100.
            node.replaceKey("/Count", integer(count));
            parents.push_back(node);
            parent_counts.push_back(count);
        }
        if (parents.size() == 1) {
            return parents.front();
        }
        // The nodes just made become the kids of the next level, and their page totals move along
        // with them so that both vectors stay in step.
        kids = std::move(parents);
        counts = std::move(parent_counts);
    }
}

}  // namespace

void write_tex_like_pdf(const std::filesystem::path& path, int pages)
{
    QPDF pdf;
    pdf.emptyPDF();
    std::mt19937 random(1158);
    Handle fonts = Handle::newDictionary();
    const char* base_fonts[] = {"/Times-Roman", "/Times-Bold", "/Times-Italic", "/Courier", "/Helvetica"};
    for (int i = 0; i < 5; ++i) {
        // Named /F1 to /F5. The dictionary itself stays direct, so the resources of each page
        // spell out the references, while the font objects exist once.
        fonts.replaceKey("/F" + std::to_string(i + 1), standard_font(pdf, base_fonts[i]));
    }
    const Handle procset = pdf.makeIndirectObject(Handle::parse("[/PDF /Text]"));

    std::vector<Handle> page_objects;
    std::vector<Handle> names;  // (name) dest pairs, sorted by name
    // Created empty because the entries need it as their /Parent; its own keys follow once all
    // entries are known.
    Handle outlines = pdf.makeIndirectObject(Handle::newDictionary());
    std::vector<Handle> entries;
    for (int number = 1; number <= pages; ++number) {
        Handle resources = Handle::newDictionary();
        resources.replaceKey("/Font", fonts);
        resources.replaceKey("/ProcSet", procset);
        Handle page = page_dict(pdf, number, random, resources, 0);
        std::vector<Handle> annotations;
        for (int link = 0; link < 3; ++link) {
            Handle action = Handle::parse("<< /S /GoTo >>");
            char target[32];
            // The remainder plus 1 is always between 1 and pages, so every link names a
            // destination that the loop below creates. With 100 pages, page 20 and link 2 give 166
            // % 100 + 1 = 67, hence page.000067. Links may point forward, since only the name is
            // stored.
            std::snprintf(target, sizeof target, "page.%06d", (number * 7 + link * 13) % pages + 1);
            action.replaceKey("/D", Handle::newString(target));
            Handle annotation = Handle::newDictionary();
            annotation.replaceKey("/Type", name("/Annot"));
            annotation.replaceKey("/Subtype", name("/Link"));
            annotation.replaceKey("/Border", Handle::parse("[0 0 1]"));
            annotation.replaceKey("/H", name("/I"));
            annotation.replaceKey("/C", Handle::parse("[1 0 0]"));
            annotation.replaceKey("/Rect", rectangle(72, 700 - 40.0 * link, 200, 712 - 40.0 * link));
            annotation.replaceKey("/A", action);
            annotations.push_back(pdf.makeIndirectObject(annotation));
        }
        page.replaceKey("/Annots", array(annotations));
        for (int dest = 0; dest < 2; ++dest) {
            char label[32];
            // Padding to six digits makes the byte order of the labels match the page order, which
            // the sorted name tree relies on.
            std::snprintf(label, sizeof label, dest == 0 ? "page.%06d" : "section.%06d", number);
            names.push_back(Handle::newString(label));
            // The two destinations of a page differ in height: y = 770 for page.* and 470 for
            // section.*. The null at the end keeps the reader's current zoom.
            names.push_back(pdf.makeIndirectObject(
                array({page, name("/XYZ"), integer(72), integer(770 - 300 * dest), Handle::newNull()})));
        }
        // Pages 1, 4, 7 and so on get an entry, titled 1, 2, 3: page 7 gives 7 / 3 + 1 = 3. Page 1
        // always qualifies, so entries is not empty after the loop and front() and back() below
        // are valid.
        if (number % 3 == 1) {
            Handle entry = Handle::newDictionary();
            entry.replaceKey("/Title", Handle::newUnicodeString("Abschnitt " + std::to_string(number / 3 + 1)));
            entry.replaceKey("/Parent", outlines);
            entry.replaceKey("/A", Handle::parse("<< /S /GoTo >>"));
            char section[32];
            std::snprintf(section, sizeof section, "section.%06d", number);
            // getKey returns a handle to the same direct dictionary, so setting /D here changes
            // the action inside the entry.
            entry.getKey("/A").replaceKey("/D", Handle::newString(section));
            entries.push_back(pdf.makeIndirectObject(entry));
        }
        page_objects.push_back(page);
    }
    // Siblings form a doubly linked list. The first has no /Prev and the last no /Next, which is
    // how a reader finds the ends.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) {
            entries[i].replaceKey("/Prev", entries[i - 1]);
        }
        if (i + 1 < entries.size()) {
            entries[i].replaceKey("/Next", entries[i + 1]);
        }
    }
    outlines.replaceKey("/Type", name("/Outlines"));
    outlines.replaceKey("/First", entries.front());
    outlines.replaceKey("/Last", entries.back());
    // All entries are on the top level, so the number of visible items equals the number of
    // entries.
    outlines.replaceKey("/Count", integer(static_cast<long long>(entries.size())));

    // The destinations' name tree: leaves of 32 names ("page.*" sort before "section.*").
    std::vector<std::pair<std::string, Handle>> sorted;
    // names holds each label followed by its destination, with page.* and section.* alternating in
    // page order. Pairing them up first lets the sort move a label together with its destination;
    // a name tree must be in ascending order.
    for (std::size_t i = 0; i < names.size(); i += 2) {
        sorted.emplace_back(names[i].getStringValue(), names[i + 1]);
    }
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Handle> leaves;
    for (std::size_t first = 0; first < sorted.size(); first += 32) {
        std::vector<Handle> items;
        // Index of the last name in this leaf, inclusive. 100 pages give 200 names and so 7
        // leaves, the last with 8.
        const std::size_t last = std::min(sorted.size(), first + 32) - 1;
        for (std::size_t i = first; i <= last; ++i) {
            items.push_back(Handle::newString(sorted[i].first));
            items.push_back(sorted[i].second);
        }
        Handle leaf = Handle::newDictionary();
        leaf.replaceKey("/Names", array(items));
        // Lowest and highest name in the leaf, by which a reader picks the right one without
        // opening the others. With 100 pages the fourth leaf runs from page.000097 to
        // section.000028.
        leaf.replaceKey("/Limits",
                        array({Handle::newString(sorted[first].first), Handle::newString(sorted[last].first)}));
        leaves.push_back(pdf.makeIndirectObject(leaf));
    }
    // The root of the name tree has only /Kids; /Limits belongs to the nodes below it.
    Handle dests = Handle::newDictionary();
    dests.replaceKey("/Kids", array(leaves));
    Handle name_dict = Handle::newDictionary();
    name_dict.replaceKey("/Dests", pdf.makeIndirectObject(dests));

    std::vector<int> ones(page_objects.size(), 1);
    Handle root = pdf.getRoot();
    // Replaces the empty page tree that emptyPDF set up. Each page counts as one, and this call
    // also gives the pages their /Parent, so it must come before writing.
    root.replaceKey("/Pages", page_tree(pdf, page_objects, 6, ones));
    root.replaceKey("/Outlines", outlines);
    root.replaceKey("/Names", pdf.makeIndirectObject(name_dict));
    root.replaceKey("/PageMode", name("/UseOutlines"));
    Handle info = pdf.makeIndirectObject(Handle::newDictionary());
    info.replaceKey("/Producer", Handle::newString("pdfTeX-1.40.25"));
    info.replaceKey("/Creator", Handle::newString("TeX"));
    pdf.getTrailer().replaceKey("/Info", info);
    write_compressed(pdf, path);
}

void write_office_like_pdf(const std::filesystem::path& path, int pages)
{
    // Used both for the marks in the page content and for the structure elements, so that MCIDs 0
    // to 23 exist on both sides. It must divide 48, the number of text lines.
    constexpr int ELEMENTS_PER_PAGE = 24;
    QPDF pdf;
    pdf.emptyPDF();
    std::mt19937 random(2000);
    Handle fonts = Handle::newDictionary();
    const char* base_fonts[] = {"/Helvetica", "/Helvetica-Bold", "/Times-Roman"};
    for (int i = 0; i < 3; ++i) {
        fonts.replaceKey("/F" + std::to_string(i + 1), standard_font(pdf, base_fonts[i]));
    }
    const Handle graphics_state = pdf.makeIndirectObject(Handle::parse("<< /Type /ExtGState /BM /Normal /CA 1 >>"));

    // The structure root and the document element refer to each other, and every element refers to
    // the document, so both are created empty and filled after the page loop.
    Handle struct_root = pdf.makeIndirectObject(Handle::newDictionary());
    Handle document = pdf.makeIndirectObject(Handle::newDictionary());
    document.replaceKey("/S", name("/Document"));
    document.replaceKey("/P", struct_root);
    std::vector<Handle> document_kids;
    std::vector<Handle> parent_tree_nums;
    std::vector<Handle> page_objects;
    for (int number = 1; number <= pages; ++number) {
        Handle resources = Handle::newDictionary();
        resources.replaceKey("/Font", fonts);
        Handle states = Handle::newDictionary();
        states.replaceKey("/GS7", graphics_state);
        resources.replaceKey("/ExtGState", states);
        resources.replaceKey("/ProcSet", Handle::parse("[/PDF /Text /ImageB /ImageC /ImageI]"));
        Handle page = page_dict(pdf, number, random, resources, ELEMENTS_PER_PAGE);
        page.replaceKey("/Group", Handle::parse("<< /Type /Group /S /Transparency /CS /DeviceRGB >>"));
        page.replaceKey("/Tabs", name("/S"));
        // Key of this page in the parent tree, counted from 0. The entry with that key is the
        // array of the page's elements.
        page.replaceKey("/StructParents", integer(number - 1));
        std::vector<Handle> marked;
        for (int mcid = 0; mcid < ELEMENTS_PER_PAGE; ++mcid) {
            Handle element = Handle::newDictionary();
            element.replaceKey("/S", name(mcid == 0 ? "/H1" : "/P"));
            element.replaceKey("/P", document);
            element.replaceKey("/Pg", page);
            // Ties the element to the marked content with this MCID in the stream of the page
            // named by /Pg.
            element.replaceKey("/K", array({integer(mcid)}));
            const Handle indirect = pdf.makeIndirectObject(element);
            // The position in this array must equal the MCID, since a reader uses the MCID as
            // index to get from marked content to its element. document_kids takes the same
            // elements in reading order across all pages.
            marked.push_back(indirect);
            document_kids.push_back(indirect);
        }
        // /Nums alternates key and value with ascending keys; going through the pages in order
        // keeps it sorted.
        parent_tree_nums.push_back(integer(number - 1));
        parent_tree_nums.push_back(pdf.makeIndirectObject(array(marked)));
        page_objects.push_back(page);
    }
    document.replaceKey("/K", array(document_kids));
    Handle parent_tree = Handle::newDictionary();
    parent_tree.replaceKey("/Nums", array(parent_tree_nums));
    struct_root.replaceKey("/Type", name("/StructTreeRoot"));
    struct_root.replaceKey("/K", array({document}));
    struct_root.replaceKey("/ParentTree", pdf.makeIndirectObject(parent_tree));
    struct_root.replaceKey("/ParentTreeNextKey", integer(pages));

    // Links and bookmarks as an office program writes them: explicit destinations on the links, named
    // ones of the old kind (the catalog's /Dests dictionary) on the bookmarks, one per page.
    Handle old_dests = Handle::newDictionary();
    Handle outlines = pdf.makeIndirectObject(Handle::newDictionary());
    std::vector<Handle> entries;
    // A second pass, because the links hold the target page object itself and may point forward,
    // so page_objects has to be complete.
    for (int number = 1; number <= pages; ++number) {
        Handle page = page_objects[static_cast<std::size_t>(number - 1)];
        std::vector<Handle> annotations;
        for (int link = 0; link < 2; ++link) {
            // The remainder is used directly as an index from 0. With 100 pages, page 30 and link
            // 1 give 161 % 100 = 61, which is page 62.
            const Handle target = page_objects[static_cast<std::size_t>((number * 5 + link * 11) % pages)];
            Handle annotation = Handle::newDictionary();
            annotation.replaceKey("/Type", name("/Annot"));
            annotation.replaceKey("/Subtype", name("/Link"));
            annotation.replaceKey("/Border", Handle::parse("[0 0 0]"));
            annotation.replaceKey("/Rect", rectangle(90, 640 - 30.0 * link, 300, 652 - 30.0 * link));
            annotation.replaceKey("/Dest", array({target, name("/XYZ"), integer(56), integer(786), integer(0)}));
            annotation.replaceKey("/StructParent", integer(pages + 2 * (number - 1) + link));
            annotations.push_back(pdf.makeIndirectObject(annotation));
        }
        page.replaceKey("/Annots", array(annotations));
        // The same text serves as key in /Dests and as the bookmark's /Dest, and both must match.
        // Page 5 gets __RefHeading__1005_Heading. Here the destination is a name object, not a
        // string as in a name tree.
        const std::string mark = "__RefHeading__" + std::to_string(1000 + number) + "_Heading";
        old_dests.replaceKey("/" + mark, array({page, name("/XYZ"), integer(56), integer(800), integer(0)}));
        Handle entry = Handle::newDictionary();
        entry.replaceKey("/Title", Handle::newUnicodeString("Kapitel " + std::to_string(number)));
        entry.replaceKey("/Parent", outlines);
        entry.replaceKey("/Dest", name("/" + mark));
        entries.push_back(pdf.makeIndirectObject(entry));
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) {
            entries[i].replaceKey("/Prev", entries[i - 1]);
        }
        if (i + 1 < entries.size()) {
            entries[i].replaceKey("/Next", entries[i + 1]);
        }
    }
    outlines.replaceKey("/Type", name("/Outlines"));
    outlines.replaceKey("/First", entries.front());
    outlines.replaceKey("/Last", entries.back());
    outlines.replaceKey("/Count", integer(static_cast<long long>(entries.size())));

    Handle tree = pdf.makeIndirectObject(Handle::newDictionary());
    // A single /Pages node holds all pages directly, so every page gets the same parent and
    // page_tree is not needed.
    for (Handle& page : page_objects) {
        page.replaceKey("/Parent", tree);
    }
    tree.replaceKey("/Type", name("/Pages"));
    tree.replaceKey("/Kids", array(page_objects));
    tree.replaceKey("/Count", integer(pages));
    Handle root = pdf.getRoot();
    root.replaceKey("/Pages", tree);
    root.replaceKey("/StructTreeRoot", struct_root);
    root.replaceKey("/MarkInfo", Handle::parse("<< /Marked true >>"));
    root.replaceKey("/Lang", Handle::newString("de-DE"));
    root.replaceKey("/Dests", pdf.makeIndirectObject(old_dests));
    root.replaceKey("/Outlines", outlines);
    Handle info = pdf.makeIndirectObject(Handle::newDictionary());
    // newUnicodeString takes UTF-8 and encodes it as a PDF text string, which the characters
    // outside ASCII need; newString would store the bytes as they are.
    info.replaceKey("/Producer", Handle::newUnicodeString("Microsoft® Word für Microsoft 365"));
    pdf.getTrailer().replaceKey("/Info", info);
    write_compressed(pdf, path);
}

}  // namespace bindorel::bench
