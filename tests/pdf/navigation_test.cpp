// Links and the outline in the outputs, read back with QPDF: each destination is the output page that
// carries its target.

#include "bindorel/pdf.hpp"
#include "bindorel/pdf/internal/composition.hpp"
#include "support/files.hpp"
#include "support/raw_pdf.hpp"
#include "support/recipes.hpp"

#include <qpdf/QPDFNameTreeObjectHelper.hh>
#include <qpdf/QPDFOutlineDocumentHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace bindorel::pdf {
namespace {

using testing::TempDir;

// Width of one cell: two input pages share a landscape A4 sheet, the left cell starting at x 0 and
// the right one at x HALF.
constexpr double HALF = A4_LANDSCAPE_WIDTH / 2;

// Eight A4 portrait pages naming their numbers ("Seite 3"); page 3 is turned by /Rotate 90. Page 1
// links to page 5 (/XYZ, with quad points), to page 6 through a named destination in the name tree
// (a /GoTo action, /FitH), to page 7 through a name of the catalog's /Dests (/Fit), to the web, and to
// page 3 (/FitR); page 6 links back to page 1. The outline:
//   Teil A (page 1, closed) > Kapitel 1 (page 2, /XYZ), Kapitel 2 (the named destination, page 6)
//   Teil B (page 7) > Abschnitt (page 8)
//   Web (a URI action)
void write_linked_input(const Path& path)
{
    // The empty document must exist before any object is made in it. The objects below are
    // indirect, so links, name tree and outline can refer to pages by number and generation.
    QPDF pdf;
    pdf.emptyPDF();
    QPDFObjectHandle font = pdf.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
    std::vector<QPDFObjectHandle> pages;
    for (int number = 1; number <= 8; ++number) {
        // Each page is built as a direct dictionary first and becomes an indirect object once its
        // entries are in place.
        QPDFObjectHandle page = QPDFObjectHandle::parse(&pdf, "<< /Type /Page /MediaBox [0 0 595 842] >>");
        // /Rotate leaves the /MediaBox at 595 x 842 while the page is shown as 842 x 595, so
        // coordinates on page 3 need more than scaling and shifting when they are carried onto a
        // sheet.
        if (number == 3) {
            page.replaceKey("/Rotate", QPDFObjectHandle::newInteger(90));
        }
        QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
        resources.replaceKey("/Font", QPDFObjectHandle::newDictionary());
        resources.getKey("/Font").replaceKey("/F1", font);
        page.replaceKey("/Resources", resources);
        // The text is also the page's mark: label_of() finds "(Seite 3)" in the content of an
        // output page and so tells which input page it shows.
        page.replaceKey("/Contents", QPDFObjectHandle::newStream(
                                         &pdf, "BT /F1 36 Tf 72 72 Td (Seite " + std::to_string(number) + ") Tj ET\n"));
        // The handle kept here and the page in the tree are the same object, so the /Annots set
        // through pages[0] and pages[5] further down end up in the document. The false appends the
        // page at the end, which keeps the page order equal to the numbers.
        pages.push_back(pdf.makeIndirectObject(page));
        QPDFPageDocumentHelper(pdf).addPage(QPDFPageObjectHelper(pages.back()), false);
    }
    // Page numbers count from 1 here: ref(5) is pages[4] written as a reference such as "9 0 R",
    // ready to be pasted into text that is parsed with the document as context.
    const auto ref = [&](int number) { return pages.at(static_cast<std::size_t>(number - 1)).unparse(); };
    // The text holds references, so it has to be parsed with &pdf; without the document a
    // reference cannot be resolved.
    const auto link = [&](const std::string& rect, const std::string& target) {
        return pdf.makeIndirectObject(QPDFObjectHandle::parse(&pdf, "<< /Type /Annot /Subtype /Link /Border [0 0 0] /Rect " +
                                                              rect + " " + target + " >>"));
    };
    // The tests pick these links by their place in the array, so the order counts: 0 /XYZ, 1 named
    // /GoTo, 2 name in /Dests, 3 web, 4 /FitR, 5 a page given by number. That number counts from
    // 0, so [3 /XYZ 50 60 null] means page 4.
    pages[0].replaceKey(
        "/Annots",
        QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{
            link("[100 700 200 720]", "/Dest [" + ref(5) + " /XYZ 100 700 0] /QuadPoints [100 720 200 720 100 700 200 700]"),
            link("[100 600 200 620]", "/A << /S /GoTo /D (kapitel) >>"),
            link("[100 500 200 520]", "/Dest /anhang"),
            link("[100 400 200 420]", "/A << /S /URI /URI (https://example.org/) >>"),
            link("[100 300 200 320]", "/Dest [" + ref(3) + " /FitR 100 100 300 300]"),
            link("[100 200 200 220]", "/Dest [3 /XYZ 50 60 null]"),
        }));
    // Three nulls leave position and zoom of the viewer as they are; the link from page 6 has a
    // target page but no coordinates.
    pages[5].replaceKey("/Annots", QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{
                                       link("[300 300 400 400]", "/Dest [" + ref(1) + " /XYZ null null null]")}));
    // PDF has two places for named destinations: a string such as (kapitel) is looked up in the
    // name tree under /Names, a name such as /anhang in the catalog's own /Dests dictionary. The
    // input uses one of each, so both lookups are needed to resolve its links.
    QPDFNameTreeObjectHelper names = QPDFNameTreeObjectHelper::newEmpty(pdf);
    names.insert("kapitel", QPDFObjectHandle::parse(&pdf, "[" + ref(6) + " /FitH 500]"));
    pdf.getRoot().replaceKey("/Names", QPDFObjectHandle::newDictionary());
    pdf.getRoot().getKey("/Names").replaceKey("/Dests", names.getObjectHandle());
    pdf.getRoot().replaceKey("/Dests", QPDFObjectHandle::parse(&pdf, "<< /anhang [" + ref(7) + " /Fit] >>"));

    // Makes an outline item with its target alone. The title is set as an object instead of being
    // pasted into the parsed text, so it needs no escaping; chain() adds the entries that place
    // the item in the tree.
    const auto entry = [&](const std::string& title, const std::string& target) {
        QPDFObjectHandle item = pdf.makeIndirectObject(QPDFObjectHandle::parse(&pdf, "<< " + target + " >>"));
        item.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(title));
        return item;
    };
    QPDFObjectHandle root = pdf.makeIndirectObject(QPDFObjectHandle::parse(&pdf, "<< /Type /Outlines >>"));
    // Links the kids into the doubly linked list that a PDF outline is. The handles are copies,
    // but they refer to the same objects, so the changes reach the document. The first kid gets no
    // /Prev and the last no /Next, which is how a reader finds the ends.
    const auto chain = [](QPDFObjectHandle parent, std::vector<QPDFObjectHandle> kids, int count) {
        for (std::size_t i = 0; i < kids.size(); ++i) {
            kids[i].replaceKey("/Parent", parent);
            if (i > 0) {
                kids[i].replaceKey("/Prev", kids[i - 1]);
            }
            if (i + 1 < kids.size()) {
                kids[i].replaceKey("/Next", kids[i + 1]);
            }
        }
        // front() and back() need at least one kid, so chain() must not be called for an item
        // without children.
        parent.replaceKey("/First", kids.front());
        parent.replaceKey("/Last", kids.back());
        parent.replaceKey("/Count", QPDFObjectHandle::newInteger(count));
    };
    QPDFObjectHandle part_a = entry("Teil A", "/Dest [" + ref(1) + " /Fit]");
    QPDFObjectHandle part_b = entry("Teil B", "/Dest [" + ref(7) + " /Fit]");
    QPDFObjectHandle web = entry("Web", "/A << /S /URI /URI (https://example.org/) >>");
    // A negative /Count marks a closed item: two children, hidden until the reader opens it.
    chain(part_a, {entry("Kapitel 1", "/Dest [" + ref(2) + " /XYZ 0 800 null]"), entry("Kapitel 2", "/Dest (kapitel)")},
          -2);
    chain(part_b, {entry("Abschnitt", "/Dest [" + ref(8) + " /Fit]")}, 1);
    // The root counts the entries visible at first: three at the top and Abschnitt below the open
    // Teil B make 4. The two chapters of the closed Teil A are not counted.
    chain(root, {part_a, part_b, web}, 4);
    pdf.getRoot().replaceKey("/Outlines", root);

    // The writer is given a bare pointer, so the string behind it is kept in a variable that
    // outlives the writer.
    const std::string name = path.string();
    QPDFWriter writer(pdf, name.c_str());
    writer.write();
}

// Opens a written file for inspection. QPDF loads objects from the file when they are asked for,
// and handles taken from the document belong to it, so both the file and the returned pointer have
// to stay while pages or destinations are in use.
std::unique_ptr<QPDF> open(const Path& path)
{
    auto pdf = std::make_unique<QPDF>();
    pdf->processFile(path.string().c_str());
    return pdf;
}

// Output pages are told apart by what they show: a copied page by its "Seite N", a sheet by the input
// pages of its cells ("Seite A|B", 0 for an empty cell).
std::string label_of(QPDFPageObjectHelper page)
{
    // The content of a page may be split over several streams; they are joined before the search.
    std::string text;
    for (QPDFObjectHandle stream : page.getPageContents()) {
        const std::shared_ptr<Buffer> data = stream.getStreamData();
        text.append(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
    }
    // The mark "(Seite " is seven characters long, and the label runs from there to the closing
    // parenthesis. In "(Seite 8|1) Tj" the mark is at 0 and the parenthesis at 10, so 10 - 0 - 7 =
    // 3 characters are taken: "8|1". A page without the mark gives an empty label.
    const std::size_t at = text.find("(Seite ");
    return at == std::string::npos ? "" : text.substr(at + 7, text.find(')', at) - at - 7);
}

// The output page (0-based) a destination array points at; -1 for none.
int page_index(QPDF& pdf, QPDFObjectHandle dest)
{
    // A destination whose first item is a page number instead of a page object also gives -1, so
    // the tests see whether the output names the page itself. A null destination, as a web link
    // has, ends here too.
    if (!dest.isArray() || !dest.getArrayItem(0).isDictionary()) {
        return -1;
    }
    QPDFObjectHandle page = dest.getArrayItem(0);
    // findPage() throws when the object is not in the page tree, so a destination that refers to a
    // page outside the output ends the test with an error instead of passing as -1.
    return pdf.findPage(page);
}

// An outline item read back into plain values, so that a whole tree can be compared with one
// EXPECT_EQ.
struct Outline {
    std::string title;
    int page;  // output page of its destination, -1 for none
    std::vector<Outline> children;
    int count;
    // The comparison goes down through the children, so title, target, order and /Count have to
    // agree at every level.
    bool operator==(const Outline&) const = default;
};
// GoogleTest finds this function by its name and namespace and uses it when a comparison fails. A
// closed item with one child appears as "{Teil A @1 #-1 {Kapitel 1 @2 #0}}": page after @, /Count
// after #.
void PrintTo(const Outline& o, std::ostream* out)
{
    *out << "{" << o.title << " @" << o.page << " #" << o.count;
    for (const Outline& child : o.children) {
        *out << " ";
        PrintTo(child, out);
    }
    *out << "}";
}

// Reads the items and, by calling itself, their children. getDest() looks at /Dest as well as at a
// /GoTo action and resolves names; a web entry has neither, which page_index() turns into -1. An
// item without /Count reads as 0.
std::vector<Outline> outline_of(QPDF& pdf, std::vector<QPDFOutlineObjectHelper> items)
{
    std::vector<Outline> result;
    for (QPDFOutlineObjectHelper& item : items) {
        result.push_back({item.getTitle(), page_index(pdf, item.getDest()), outline_of(pdf, item.getKids()),
                          item.getCount()});
    }
    return result;
}

// GoogleTest builds a new fixture for each test, so every test starts from a freshly written input
// and shares no output files with the others.
class Navigation : public ::testing::Test {
protected:
    // Members are initialized in the order of their declaration: dir has to stand before input,
    // whose path is made from it.
    TempDir dir;
    Path input = dir / "verweise.pdf";
    void SetUp() override { write_linked_input(input); }
};

// In mode "order" each input page stays a page of its own, so its label gives its place in the
// output. Links are then checked by comparing the page they point at with the place of the wanted
// label, which keeps the test free of fixed page positions.
TEST_F(Navigation, InOrderLinksAndOutlinePointAtThePagesThatCarryTheirTargets)
{
    const Path output = dir / "folge.pdf";
    create_booklet_pdf(input, output, OutputMode::ORDER);
    std::unique_ptr<QPDF> written = open(output);
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(*written).getAllPages();
    std::map<std::string, int> index;  // input page number -> output page
    for (std::size_t i = 0; i < pages.size(); ++i) {
        index[label_of(pages[i])] = static_cast<int>(i);
    }
    // Checked before the lookups below, since operator[] on a map gives a label it does not know
    // the value 0, which would look like the first page.
    ASSERT_EQ(index.size(), 8u);

    QPDFObjectHandle links = pages.at(static_cast<std::size_t>(index["1"])).getObjectHandle().getKey("/Annots");
    ASSERT_EQ(links.getArrayNItems(), 6);
    QPDFObjectHandle xyz = links.getArrayItem(0).getKey("/Dest");
    EXPECT_EQ(page_index(*written, xyz), index["5"]);
    // The page is copied at its own size, so the coordinates must come out unchanged. The page
    // reference at item 0 was checked above, and the zoom is not compared.
    EXPECT_EQ(xyz.getArrayItem(1).getName() + " " + xyz.getArrayItem(2).unparse() + " " + xyz.getArrayItem(3).unparse(),
              "/XYZ 100 700");
    // Here the /GoTo action stays an action and just its /D changes from the name to an array; on
    // sheets the same link is expected with a /Dest instead.
    QPDFObjectHandle named = links.getArrayItem(1).getKey("/A");
    EXPECT_EQ(named.getKey("/S").getName(), "/GoTo");
    EXPECT_EQ(page_index(*written, named.getKey("/D")), index["6"]);
    EXPECT_EQ(named.getKey("/D").getArrayItem(1).getName(), "/FitH");
    EXPECT_EQ(page_index(*written, links.getArrayItem(2).getKey("/Dest")), index["7"]);
    EXPECT_EQ(links.getArrayItem(3).getKey("/A").getKey("/URI").getUTF8Value(), "https://example.org/");
    EXPECT_EQ(page_index(*written, links.getArrayItem(4).getKey("/Dest")), index["3"]);
    // The page number 3 is the fourth page; the output names the page itself.
    QPDFObjectHandle numbered = links.getArrayItem(5).getKey("/Dest");
    EXPECT_EQ(page_index(*written, numbered), index["4"]);
    // The object number of the page is not known beforehand, so the comparison starts at /XYZ,
    // behind the page reference.
    EXPECT_EQ(numbered.unparse().substr(numbered.unparse().find("/XYZ")), "/XYZ 50 60 null ]");
    QPDFObjectHandle back = pages.at(static_cast<std::size_t>(index["6"])).getObjectHandle().getKey("/Annots");
    EXPECT_EQ(page_index(*written, back.getArrayItem(0).getKey("/Dest")), index["1"]);
    // Named destinations are resolved into the links: the output needs no names of its own.
    EXPECT_FALSE(written->getRoot().hasKey("/Names"));
    EXPECT_FALSE(written->getRoot().hasKey("/Dests"));

    // Kapitel 2 is given by name in the input and has to arrive at page 6 like the named link. Web
    // points at no page, hence -1, and Teil A is still closed.
    const std::vector<Outline> expected = {
        {"Teil A", index["1"], {{"Kapitel 1", index["2"], {}, 0}, {"Kapitel 2", index["6"], {}, 0}}, -2},
        {"Teil B", index["7"], {{"Abschnitt", index["8"], {}, 0}}, 1},
        {"Web", -1, {}, 0},
    };
    EXPECT_EQ(outline_of(*written, QPDFOutlineDocumentHelper(*written).getTopLevelOutlines()), expected);
    // Unchanged from the input, as no entry was dropped: three at the top plus Abschnitt.
    EXPECT_EQ(written->getRoot().getKey("/Outlines").getKey("/Count").getIntValue(), 4);
}

// An outline whose items lie in object streams is read item by item, not stream by stream; the booklet
// carries it as it carries one of plain objects.
TEST_F(Navigation, AnOutlineInObjectStreamsIsCarriedAsOneOfPlainObjects)
{
    const Path packed = dir / "gepackt.pdf";
    {
        // Rewrites the same input with its objects packed. The block ends the reader and the
        // writer before the packed file is opened below.
        std::unique_ptr<QPDF> plain = open(input);
        const std::string name = packed.string();
        QPDFWriter writer(*plain, name.c_str());
        // Has to be set before write(); it makes the writer gather objects that are not streams
        // themselves into object streams.
        writer.setObjectStreamMode(qpdf_o_generate);
        writer.write();
    }
    std::unique_ptr<QPDF> source = open(packed);
    int items_in_streams = 0;
    for (QPDFOutlineObjectHelper& item : QPDFOutlineDocumentHelper(*source).getTopLevelOutlines()) {
        const QPDFObjGen og = item.getObjectHandle().getObjGen();
        // A cross-reference entry of type 2 stands for an object inside an object stream, type 1
        // for one at its own place in the file.
        items_in_streams += source->getXRefTable().at(og).getType() == 2 ? 1 : 0;
    }
    // Makes sure the packed input has what the test is about: Teil A, Teil B and Web all lie in
    // object streams. Otherwise the comparison below would show nothing.
    ASSERT_EQ(items_in_streams, 3);

    for (const OutputMode mode : {OutputMode::ORDER, OutputMode::SHEETS}) {
        SCOPED_TRACE(static_cast<int>(mode));
        create_booklet_pdf(input, dir / "aus-einzeln.pdf", mode);
        create_booklet_pdf(packed, dir / "aus-gepackt.pdf", mode);
        std::unique_ptr<QPDF> from_plain = open(dir / "aus-einzeln.pdf");
        std::unique_ptr<QPDF> from_packed = open(dir / "aus-gepackt.pdf");
        // The booklet made from plain objects is the measure here, not a list of fixed values.
        // That its outline has three entries is checked first, since two empty outlines would be
        // equal as well.
        const std::vector<Outline> expected =
            outline_of(*from_plain, QPDFOutlineDocumentHelper(*from_plain).getTopLevelOutlines());
        ASSERT_EQ(expected.size(), 3u);
        EXPECT_EQ(outline_of(*from_packed, QPDFOutlineDocumentHelper(*from_packed).getTopLevelOutlines()), expected);
        // Outline holds no actions and shows a web entry as page -1, so the address of the last
        // entry is looked at separately.
        QPDFObjectHandle web = from_packed->getRoot().getKey("/Outlines").getKey("/Last");
        EXPECT_EQ(web.getKey("/A").getKey("/URI").getUTF8Value(), "https://example.org/");
        EXPECT_EQ(from_packed->getRoot().getKey("/Outlines").getKey("/Count").getIntValue(), 4);
    }
}

// Where an input page lands in mode "sheets": the sheet and the cell's mapping.
struct Landing {
    // One side of a sheet is one output page, so this is also the 0-based page index in the
    // output.
    int sheet;
    CellMapping cell;
};

// On sheets a link has to move twice: its rectangle by the placement of the page it lies on, its
// destination by the placement of the page it points at. The expected values come from
// _cell_mapping(), so the test shows that links follow their pages, not that the placement itself
// is right.
TEST_F(Navigation, OnSheetsLinksAreCarriedIntoTheirCellsAndPointAtTheSheetOfTheirTarget)
{
    const Path output = dir / "bogen.pdf";
    create_booklet_pdf(input, output, OutputMode::SHEETS);
    std::unique_ptr<QPDF> written = open(output);
    std::unique_ptr<QPDF> source = open(input);
    std::vector<QPDFPageObjectHelper> input_pages = QPDFPageDocumentHelper(*source).getAllPages();
    std::map<int, Landing> at;
    int sheet = 0;
    // The pairs for eight pages are 8|1, 2|7, 6|3 and 4|5, so pages 8 and 1 land on output page 0
    // and pages 4 and 5 on 3. Eight pages fill the cells exactly; a blank, numbered 0, would make
    // the index wrap around and at() throw.
    for (const auto& [left, right] : booklet_pairs(8)) {
        at.emplace(left, Landing{sheet, _cell_mapping(input_pages.at(static_cast<std::size_t>(left - 1)), 0, 0, HALF,
                                                      A4_LANDSCAPE_HEIGHT)});
        at.emplace(right, Landing{sheet, _cell_mapping(input_pages.at(static_cast<std::size_t>(right - 1)), HALF, 0,
                                                       HALF, A4_LANDSCAPE_HEIGHT)});
        ++sheet;
    }
    // Uses the scale and the shift of the matrix and leaves out its two mixed terms, which are
    // zero for an upright page. x_of and y_of therefore do not hold for page 3, which is turned
    // and gets its own calculation below.
    const auto x_of = [&](int page, double x) { return at.at(page).cell.matrix[0] * x + at.at(page).cell.matrix[4]; };
    const auto y_of = [&](int page, double y) { return at.at(page).cell.matrix[3] * y + at.at(page).cell.matrix[5]; };
    std::vector<QPDFPageObjectHelper> sheets = QPDFPageDocumentHelper(*written).getAllPages();

    QPDFObjectHandle links = sheets.at(static_cast<std::size_t>(at.at(1).sheet)).getObjectHandle().getKey("/Annots");
    // Page 8 shares this sheet but has no links, so the six are those of page 1, in their input
    // order.
    ASSERT_EQ(links.getArrayNItems(), 6);
    const auto rect = [](QPDFObjectHandle link) {
        const QPDFObjectHandle::Rectangle r = link.getKey("/Rect").getArrayAsRectangle();
        return std::vector<double>{r.llx, r.lly, r.urx, r.ury};
    };
    // Compares with a small tolerance, because the numbers have been scaled and written as decimal
    // text. Lists of different length are reported, and the loop then stops at the shorter one.
    const auto near = [](const std::vector<double>& a, const std::vector<double>& b) {
        EXPECT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
            EXPECT_NEAR(a[i], b[i], 1e-6) << "item " << i;
        }
    };
    near(rect(links.getArrayItem(0)), {x_of(1, 100), y_of(1, 700), x_of(1, 200), y_of(1, 720)});
    // Four corners as x, y pairs. They must keep the input's order, upper two before lower two,
    // because that order tells a viewer how the area lies.
    std::vector<double> quads;
    for (QPDFObjectHandle v : links.getArrayItem(0).getKey("/QuadPoints").aitems()) {
        quads.push_back(v.getNumericValue());
    }
    near(quads, {x_of(1, 100), y_of(1, 720), x_of(1, 200), y_of(1, 720), x_of(1, 100), y_of(1, 700), x_of(1, 200),
                 y_of(1, 700)});
    for (int i = 0; i < links.getArrayNItems(); ++i) {
        EXPECT_FALSE(links.getArrayItem(i).hasKey("/AP")) << "a carried link draws nothing";
        // /P names the page an annotation lies on; after the move that has to be the sheet, not
        // the input page.
        EXPECT_EQ(links.getArrayItem(i).getKey("/P").getObjGen(),
                  sheets.at(static_cast<std::size_t>(at.at(1).sheet)).getObjectHandle().getObjGen());
    }

    // Destinations: the sheet of the target, coordinates through the target's placement.
    QPDFObjectHandle xyz = links.getArrayItem(0).getKey("/Dest");
    EXPECT_EQ(page_index(*written, xyz), at.at(5).sheet);
    near({xyz.getArrayItem(2).getNumericValue(), xyz.getArrayItem(3).getNumericValue()}, {x_of(5, 100), y_of(5, 700)});
    // The link was a /GoTo action with a name; on the sheet it is a plain /Dest. /FitH has a
    // single value, the upper edge, so just y is carried over.
    QPDFObjectHandle fit_h = links.getArrayItem(1).getKey("/Dest");
    EXPECT_EQ(page_index(*written, fit_h), at.at(6).sheet);
    EXPECT_EQ(fit_h.getArrayItem(1).getName(), "/FitH");
    EXPECT_NEAR(fit_h.getArrayItem(2).getNumericValue(), y_of(6, 500), 1e-6);
    QPDFObjectHandle fit = links.getArrayItem(2).getKey("/Dest");
    EXPECT_EQ(page_index(*written, fit), at.at(7).sheet);
    EXPECT_EQ(fit.getArrayItem(1).getName(), "/Fit");
    EXPECT_EQ(links.getArrayItem(3).getKey("/A").getKey("/URI").getUTF8Value(), "https://example.org/");
    // Page 3 is turned a quarter clockwise: its rectangle [100 100 300 300] lies at x 100-300 and
    // y 295-495 of the upright page, and lands in the cell scaled from there.
    QPDFObjectHandle fit_r = links.getArrayItem(4).getKey("/Dest");
    EXPECT_EQ(page_index(*written, fit_r), at.at(3).sheet);
    const std::array<double, 6>& turned = at.at(3).cell.matrix;
    // Works out the placement a second way, from the page as it is shown, 842 wide and 595 high.
    // The shift in x tells which cell it lies in: below HALF is the left one.
    const Placement upright = _fit_into_cell({0, 0, 842, 595}, turned[4] < HALF ? 0 : HALF, 0, HALF, A4_LANDSCAPE_HEIGHT);
    std::vector<double> fit_r_values;
    for (int i = 2; i < 6; ++i) {
        fit_r_values.push_back(fit_r.getArrayItem(i).getNumericValue());
    }
    // After the quarter turn the shown x is the old y, and the shown y is 595 minus the old x. So
    // x 100 and 300 become y 495 and 295, and the lower value has to come first to make a proper
    // rectangle.
    near(fit_r_values, {upright.tx + 100 * upright.scale, upright.ty + 295 * upright.scale,
                        upright.tx + 300 * upright.scale, upright.ty + 495 * upright.scale});
    // The page number 3 is the fourth page, on another sheet than the third.
    QPDFObjectHandle numbered = links.getArrayItem(5).getKey("/Dest");
    // Page 4 lies on output page 3 and page 3 on output page 2. If they shared a sheet, a page
    // number counted from 1 by mistake would go unnoticed.
    ASSERT_NE(at.at(4).sheet, at.at(3).sheet);
    EXPECT_EQ(page_index(*written, numbered), at.at(4).sheet);
    EXPECT_EQ(numbered.getArrayItem(1).getName(), "/XYZ");
    near({numbered.getArrayItem(2).getNumericValue(), numbered.getArrayItem(3).getNumericValue()},
         {x_of(4, 50), y_of(4, 60)});
    QPDFObjectHandle back = sheets.at(static_cast<std::size_t>(at.at(6).sheet)).getObjectHandle().getKey("/Annots");
    EXPECT_EQ(page_index(*written, back.getArrayItem(0).getKey("/Dest")), at.at(1).sheet);

    // Several entries now share an output page: Teil A and Abschnitt both point at 0, since pages
    // 1 and 8 lie side by side, and Kapitel 1 and Teil B both at 1. Titles, nesting and counts
    // stay as in mode "order".
    const std::vector<Outline> expected = {
        {"Teil A", at.at(1).sheet, {{"Kapitel 1", at.at(2).sheet, {}, 0}, {"Kapitel 2", at.at(6).sheet, {}, 0}}, -2},
        {"Teil B", at.at(7).sheet, {{"Abschnitt", at.at(8).sheet, {}, 0}}, 1},
        {"Web", -1, {}, 0},
    };
    EXPECT_EQ(outline_of(*written, QPDFOutlineDocumentHelper(*written).getTopLevelOutlines()), expected);
}

// With signatures the output is several files, and a destination cannot reach from one into
// another. Links to pages of another file are dropped; outline entries stay if they, or an entry
// below them, still have something to show.
TEST_F(Navigation, EachSignatureKeepsTheLinksAndEntriesWhoseTargetsLieInIt)
{
    // One sheet per signature: pages 1-4 and 5-8.
    for (OutputMode mode : {OutputMode::ORDER, OutputMode::SHEETS}) {
        SCOPED_TRACE(mode == OutputMode::ORDER ? "order" : "sheets");
        // The last argument is the number of sheets per signature: one sheet takes four pages, so
        // eight pages give two files.
        const BookletResult result = create_booklet_pdf(input, dir / "lagen", mode, {}, {}, 1);
        ASSERT_EQ(result.output_paths().size(), 2u);
        std::unique_ptr<QPDF> first = open(result.output_paths()[0]);
        std::unique_ptr<QPDF> second = open(result.output_paths()[1]);

        // The first file: page 1 keeps its links to the web, to page 3 and to page 4 by its number;
        // the second drops page 6's link to page 1.
        std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(*first).getAllPages();
        QPDFObjectHandle links;
        for (QPDFPageObjectHelper& page : pages) {
            const std::string label = label_of(page);
            // A sheet's label reads "4|1" and never equals "1", so on sheets the page is known by
            // having links at all. Among pages 1 to 4 just page 1 has any, so the choice is clear.
            if (label == "1" || (mode == OutputMode::SHEETS && page.getObjectHandle().hasKey("/Annots"))) {
                links = page.getObjectHandle().getKey("/Annots");
            }
        }
        ASSERT_TRUE(links.isArray());
        // Of the six links those to pages 5, 6 and 7 are gone. The rest close up without gaps: web
        // at 0, page 3 at 1, page 4 at 2.
        ASSERT_EQ(links.getArrayNItems(), 3);
        EXPECT_TRUE(links.getArrayItem(0).getKey("/A").getKey("/URI").isString());
        EXPECT_GE(page_index(*first, links.getArrayItem(1).getKey("/Dest")), 0);
        const int numbered = page_index(*first, links.getArrayItem(2).getKey("/Dest"));
        ASSERT_GE(numbered, 0);
        // On sheets page 4 shares its output page with page 1, so the label could not show that
        // the link is right.
        if (mode == OutputMode::ORDER) {
            EXPECT_EQ(label_of(pages.at(static_cast<std::size_t>(numbered))), "4");
        }
        for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(*second).getAllPages()) {
            QPDFObjectHandle annotations = page.getObjectHandle().getKey("/Annots");
            // Both a missing /Annots and an empty array are accepted. Page 6 is the one page of
            // this file that had a link, and its target lies in the first file.
            EXPECT_TRUE(!annotations.isArray() || annotations.getArrayNItems() == 0);
        }

        const std::vector<Outline> outline_one =
            outline_of(*first, QPDFOutlineDocumentHelper(*first).getTopLevelOutlines());
        // Teil B and its child Abschnitt point at pages 7 and 8 and are left out together.
        ASSERT_EQ(outline_one.size(), 2u);
        EXPECT_EQ(outline_one[0].title, "Teil A");
        ASSERT_EQ(outline_one[0].children.size(), 1u);
        EXPECT_EQ(outline_one[0].children[0].title, "Kapitel 1");
        // Teil A lost Kapitel 2 and counts one child instead of two; the minus sign shows that it
        // is still closed.
        EXPECT_EQ(outline_one[0].count, -1);
        EXPECT_EQ(outline_one[1].title, "Web");

        const std::vector<Outline> outline_two =
            outline_of(*second, QPDFOutlineDocumentHelper(*second).getTopLevelOutlines());
        ASSERT_EQ(outline_two.size(), 3u);
        // Teil A lies in the first file: here it only carries Kapitel 2, and points nowhere.
        EXPECT_EQ(outline_two[0].title, "Teil A");
        EXPECT_EQ(outline_two[0].page, -1);
        ASSERT_EQ(outline_two[0].children.size(), 1u);
        EXPECT_EQ(outline_two[0].children[0].title, "Kapitel 2");
        EXPECT_GE(outline_two[0].children[0].page, 0);
        EXPECT_EQ(outline_two[1].title, "Teil B");
        EXPECT_GE(outline_two[1].page, 0);
        EXPECT_EQ(outline_two[1].children.size(), 1u);
        // A web entry has no page and so belongs to no signature: it appears in both files.
        EXPECT_EQ(outline_two[2].title, "Web");
        EXPECT_FALSE(second->getRoot().getKey("/Outlines").isNull());
    }
}

// Neither an outline nor /Annots may be added for its own sake, not even as an empty entry. Five
// pages do not fill the cells of whole sheets, so blank places are covered as well.
TEST_F(Navigation, InputsWithoutLinksOrOutlineGetNone)
{
    testing::write_numbered_pdf(dir / "schlicht.pdf", 5);
    for (OutputMode mode : {OutputMode::ORDER, OutputMode::SHEETS}) {
        create_booklet_pdf(dir / "schlicht.pdf", dir / "ausgabe.pdf", mode);
        std::unique_ptr<QPDF> written = open(dir / "ausgabe.pdf");
        EXPECT_FALSE(written->getRoot().hasKey("/Outlines"));
        for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(*written).getAllPages()) {
            EXPECT_FALSE(page.getObjectHandle().hasKey("/Annots"));
        }
    }
}

// Damaged entries must not stop the job, throw or send the reader of the outline round in circles:
// what can still be used is carried, the rest is dropped. The objects are numbered from 1 in the
// order of the list, so the pages are 3 and 4, the outline items 7 and 8 and the links 9 to 12.
TEST_F(Navigation, DamagedLinksAndOutlinesAreLeftOutWithoutAWord)
{
    // An outline whose entries loop back on themselves and links to a page tree node, to a page number
    // beyond the document, to a name nobody defines and with a short /FitR.
    testing::write_bytes(
        dir / "kaputt.pdf",
        testing::raw_pdf({
            "<< /Type /Catalog /Pages 2 0 R /Outlines 6 0 R /Dests << /knoten [2 0 R /Fit] >> >>",
            "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 5 0 R "
            "/Annots [9 0 R 10 0 R 11 0 R 12 0 R] >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 5 0 R >>",
            testing::raw_stream("", "0 0 1 rg 10 10 100 100 re f\n"),
            "<< /Type /Outlines /First 7 0 R /Last 8 0 R /Count 2 >>",
            "<< /Title (Schleife) /Parent 6 0 R /Dest [3 0 R /Fit] /Next 8 0 R /First 7 0 R /Count 1 >>",
            "<< /Title (Zur\\374ck) /Parent 6 0 R /Dest /knoten /Next 7 0 R /Prev 7 0 R >>",
            "<< /Type /Annot /Subtype /Link /Rect [0 0 50 50] /Dest [2 0 R /Fit] >>",
            "<< /Type /Annot /Subtype /Link /Rect [0 0 50 50] /Dest [99 /Fit] >>",
            "<< /Type /Annot /Subtype /Link /Rect [0 0 50 50] /Dest (fehlt) >>",
            "<< /Type /Annot /Subtype /Link /Rect [0 0 50 50] /Dest [4 0 R /FitR 1 2 3] >>",
        }));
    for (OutputMode mode : {OutputMode::ORDER, OutputMode::SHEETS}) {
        SCOPED_TRACE(mode == OutputMode::ORDER ? "order" : "sheets");
        create_booklet_pdf(dir / "kaputt.pdf", dir / "ausgabe.pdf", mode);
        std::unique_ptr<QPDF> written = open(dir / "ausgabe.pdf");
        const std::vector<Outline> outline =
            outline_of(*written, QPDFOutlineDocumentHelper(*written).getTopLevelOutlines());
        // The second item points at the page tree node through /knoten and has no children, so
        // nothing of it is worth keeping. Its /Next back to the first item must not bring that one
        // in again.
        ASSERT_EQ(outline.size(), 1u);
        EXPECT_EQ(outline[0].title, "Schleife");
        EXPECT_GE(outline[0].page, 0);
        // In the input the item names itself as its first child; this loop has to be cut, leaving
        // an entry without children.
        EXPECT_TRUE(outline[0].children.empty());
        int links = 0;
        for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(*written).getAllPages()) {
            QPDFObjectHandle annotations = page.getObjectHandle().getKey("/Annots");
            // A missing /Annots reads as null, so the check for an array in the loop's condition
            // skips pages without links.
            for (int i = 0; annotations.isArray() && i < annotations.getArrayNItems(); ++i) {
                ++links;
                QPDFObjectHandle dest = annotations.getArrayItem(i).getKey("/Dest");
                EXPECT_GE(page_index(*written, dest), 0);
                if (mode == OutputMode::SHEETS) {
                    // The link to the second page survives although its /FitR has three numbers
                    // instead of four. Its page is known but its rectangle is not, so on sheets it
                    // falls back to /Fit.
                    EXPECT_EQ(dest.getArrayItem(1).getName(), "/Fit");
                }
            }
        }
        // Of four links three have no page to go to: a tree node, page number 99 of a document of
        // two pages, and an undefined name.
        EXPECT_EQ(links, 1);
    }
}

// The order of the list gives the object numbers the texts refer to: pages 3 to 6, the root of the
// name tree 7, its leaves 8 and 9, contents 10 to 13, the indirect array 14 and the links 15 to
// 19. Adding an object in between shifts all numbers behind it.
TEST_F(Navigation, NamesAreFoundInEveryLeafOfANameTreeTheFirstOfTwiceNamedKept)
{
    // A tree of two leaves below its root, the second of them also listing a name of the first, a
    // pair with a name for a key and the root once more; one name is given by an indirect array.
    const auto page = [](int number, const std::string& annotations) {
        // Page 1 has its content in object 10, page 4 in object 13, hence number + 9.
        return "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents " + std::to_string(number + 9) +
               " 0 R" + annotations + " >>";
    };
    const auto link = [](const char* name) {
        return std::string("<< /Type /Annot /Subtype /Link /Rect [0 0 50 50] /Dest (") + name + ") >>";
    };
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R /Names << /Dests 7 0 R >> >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R] /Count 4 >>",
        page(1, " /Annots [15 0 R 16 0 R 17 0 R 18 0 R 19 0 R]"),
        page(2, ""),
        page(3, ""),
        page(4, ""),
        "<< /Kids [8 0 R 9 0 R 7 0 R] >>",
        "<< /Limits [(a) (b)] /Names [(a) [4 0 R /Fit] (b) 14 0 R] >>",
        "<< /Limits [(a) (d)] /Names [(c) [6 0 R /Fit] (a) [6 0 R /Fit] /kein [6 0 R /Fit] (d) [5 0 R /Fit]] >>",
    };
    for (int number = 1; number <= 4; ++number) {
        objects.push_back(testing::raw_stream("", "BT (Seite " + std::to_string(number) + ") Tj ET\n"));
    }
    // Object 14, the value of the name (b): page 3.
    objects.push_back("[5 0 R /Fit]");
    // Objects 15 to 19, in the order page 1 lists them. No leaf has the name "fehlt".
    for (const char* name : {"a", "b", "c", "d", "fehlt"}) {
        objects.push_back(link(name));
    }
    testing::write_bytes(dir / "namen.pdf", testing::raw_pdf(objects));

    create_booklet_pdf(dir / "namen.pdf", dir / "ausgabe.pdf", OutputMode::ORDER);
    std::unique_ptr<QPDF> written = open(dir / "ausgabe.pdf");
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(*written).getAllPages();
    std::vector<std::string> targets;
    for (QPDFPageObjectHelper& shown : pages) {
        // Page 1 alone has links; its place in the booklet is found by its label.
        if (label_of(shown) != "1") {
            continue;
        }
        QPDFObjectHandle annotations = shown.getObjectHandle().getKey("/Annots");
        for (int i = 0; annotations.isArray() && i < annotations.getArrayNItems(); ++i) {
            const int index = page_index(*written, annotations.getArrayItem(i).getKey("/Dest"));
            targets.push_back(index < 0 ? "none" : label_of(pages.at(static_cast<std::size_t>(index))));
        }
    }
    // (a) keeps page 2 from the first leaf although the second gives it page 4; (b) is found
    // through the indirect array; (c) comes from the second leaf; (d) stands behind the pair with
    // the wrong kind of key, which must be skipped without losing the rest. The link to the
    // undefined name is dropped, so there are four targets and not five.
    EXPECT_EQ(targets, (std::vector<std::string>{"2", "3", "4", "3"}));
}

// Looks at two things: that links with the same name land at the same point, and that they share
// one destination object in the file instead of each having a copy. Both must hold for each output
// on its own, as signatures are separate files.
TEST_F(Navigation, LinksNamingOneDestinationAllLandOnItsSheetInEveryOutputThatShowsIt)
{
    // Eight pages; (ziel) names page 2 in the name tree, /anhang page 7 in the catalog's /Dests. Pages 1
    // (twice), 3 and 5 link to (ziel), pages 5 and 8 to /anhang.
    const auto page = [](int number, const std::string& annotations) {
        // Objects 3 to 10 are the pages and 11 is the name tree, so the content of page 1 is
        // object 12: number + 11.
        return "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents " + std::to_string(number + 11) +
               " 0 R" + annotations + " >>";
    };
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R /Names << /Dests 11 0 R >> /Dests << /anhang [9 0 R /Fit] >> >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R 7 0 R 8 0 R 9 0 R 10 0 R] /Count 8 >>",
        page(1, " /Annots [20 0 R 21 0 R]"),
        page(2, ""),
        page(3, " /Annots [22 0 R]"),
        page(4, ""),
        page(5, " /Annots [23 0 R 24 0 R]"),
        page(6, ""),
        page(7, ""),
        page(8, " /Annots [25 0 R]"),
        "<< /Names [(ziel) [4 0 R /XYZ 100 700 null]] >>",
    };
    for (int number = 1; number <= 8; ++number) {
        objects.push_back(testing::raw_stream("", "BT (Seite " + std::to_string(number) + ") Tj ET\n"));
    }
    const auto link = [](int y, const std::string& target) {
        return "<< /Type /Annot /Subtype /Link /Rect [100 " + std::to_string(y) + " 200 " + std::to_string(y + 20) +
               "] " + target + " >>";
    };
    // These become objects 20 to 25, and the order has to match the /Annots above: 20 and 21 on
    // page 1, 22 on page 3, 23 and 24 on page 5, 25 on page 8.
    for (const std::string& link_text : {link(100, "/Dest (ziel)"), link(200, "/A << /S /GoTo /D (ziel) >>"),
                                         link(100, "/Dest (ziel)"), link(100, "/Dest (ziel)"),
                                         link(200, "/Dest /anhang"), link(100, "/Dest /anhang")}) {
        objects.push_back(link_text);
    }
    testing::write_bytes(dir / "namen.pdf", testing::raw_pdf(objects));

    // Each output's links as (output page of the link, output page of its target, x, y of the target).
    using Landed = std::tuple<int, int, double, double>;
    const auto landed = [](QPDF& written) {
        std::vector<Landed> result;
        std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(written).getAllPages();
        for (std::size_t i = 0; i < pages.size(); ++i) {
            QPDFObjectHandle annotations = pages[i].getObjectHandle().getKey("/Annots");
            for (int k = 0; annotations.isArray() && k < annotations.getArrayNItems(); ++k) {
                QPDFObjectHandle dest = annotations.getArrayItem(k).getKey("/Dest");
                // An /XYZ destination has five items: page, kind, x, y and zoom. The /Fit of
                // /anhang has two and gets -1 for both coordinates, which the checks below use to
                // tell the two targets apart.
                const bool xyz = dest.isArray() && dest.getArrayNItems() == 5;
                result.emplace_back(static_cast<int>(i), page_index(written, dest),
                                    xyz ? dest.getArrayItem(2).getNumericValue() : -1,
                                    xyz ? dest.getArrayItem(3).getNumericValue() : -1);
            }
        }
        return result;
    };
    // The links naming one destination refer to one object of it, a distinct one per name: the output's
    // destination objects, in the order the links name them.
    const auto destination_objects = [](QPDF& written) {
        // Walks pages and links in the same order as landed(), so entry i of both lists is the
        // same link.
        std::vector<QPDFObjGen> result;
        for (QPDFPageObjectHelper& sheet : QPDFPageDocumentHelper(written).getAllPages()) {
            QPDFObjectHandle annotations = sheet.getObjectHandle().getKey("/Annots");
            for (int k = 0; annotations.isArray() && k < annotations.getArrayNItems(); ++k) {
                result.push_back(annotations.getArrayItem(k).getKey("/Dest").getObjGen());
            }
        }
        return result;
    };
    // Page 2 lies in the left cell of the first sheet's back, page 7 in the right cell of the last back.
    std::unique_ptr<QPDF> source = open(dir / "namen.pdf");
    // Index 1 is page 2. Its mapping turns the input point 100, 700 into the place on the sheet
    // where links to (ziel) must land; the page is not turned, so scale and shift are enough.
    const CellMapping page_two =
        _cell_mapping(QPDFPageDocumentHelper(*source).getAllPages().at(1), 0, 0, HALF, A4_LANDSCAPE_HEIGHT);
    const double x = page_two.matrix[0] * 100 + page_two.matrix[4];
    const double y = page_two.matrix[3] * 700 + page_two.matrix[5];

    create_booklet_pdf(dir / "namen.pdf", dir / "bogen.pdf", OutputMode::SHEETS);
    std::unique_ptr<QPDF> whole = open(dir / "bogen.pdf");
    // Sheets of eight pages: 8|1, 2|7, 6|3, 4|5.
    const std::vector<Landed> all = landed(*whole);
    // Three links lie on the first output page (one of page 8, two of page 1), one on the third
    // and two on the last.
    ASSERT_EQ(all.size(), 6u);
    for (const Landed& one : all) {
        SCOPED_TRACE(::testing::PrintToString(one));
        // Pages 2 and 7 share output page 1, so the page index is the same for both targets; the
        // coordinates show which one is meant.
        if (std::get<2>(one) < 0) {
            EXPECT_EQ(std::get<1>(one), 1) << "to page 7";
        } else {
            EXPECT_EQ(std::get<1>(one), 1) << "to page 2";
            EXPECT_NEAR(std::get<2>(one), x, 1e-6);
            EXPECT_NEAR(std::get<3>(one), y, 1e-6);
        }
    }
    {
        std::map<bool, std::set<QPDFObjGen>> by_target;  // true: to page 2
        const std::vector<QPDFObjGen> shared = destination_objects(*whole);
        for (std::size_t i = 0; i < all.size(); ++i) {
            // A direct destination would have no object number of its own, and several of them
            // would look like one shared object in the set below.
            EXPECT_TRUE(shared[i].isIndirect()) << "link " << i;
            by_target[std::get<2>(all[i]) >= 0].insert(shared[i]);
        }
        // Four links lead to (ziel) and two to /anhang, yet there is one object for each name.
        // Whether a link used /Dest or a /GoTo action makes no difference.
        EXPECT_EQ(by_target[true].size(), 1u);
        EXPECT_EQ(by_target[false].size(), 1u);
        EXPECT_NE(*by_target[true].begin(), *by_target[false].begin());
    }

    // One sheet per signature: pages 1-4 (4|1, 2|3) and 5-8 (8|5, 6|7). The second signature keeps only
    // its links to /anhang.
    const BookletResult result = create_booklet_pdf(dir / "namen.pdf", dir / "lagen", OutputMode::SHEETS, {}, {}, 1);
    ASSERT_EQ(result.output_paths().size(), 2u);
    std::unique_ptr<QPDF> first = open(result.output_paths()[0]);
    std::unique_ptr<QPDF> second = open(result.output_paths()[1]);
    const std::vector<Landed> in_first = landed(*first);
    // The links of pages 1 and 3 stay. Page 2 is again in the left cell of a back, now beside page
    // 3, so x, y and the output page are the same as in the whole booklet.
    ASSERT_EQ(in_first.size(), 3u);
    for (const Landed& one : in_first) {
        EXPECT_EQ(std::get<1>(one), 1);
        EXPECT_NEAR(std::get<2>(one), x, 1e-6);
        EXPECT_NEAR(std::get<3>(one), y, 1e-6);
    }
    const std::vector<Landed> in_second = landed(*second);
    // Page 5 keeps its link to /anhang and loses the one to (ziel), whose page is in the first
    // file; page 8 has a single link, which stays.
    ASSERT_EQ(in_second.size(), 2u);
    for (const Landed& one : in_second) {
        EXPECT_EQ(std::get<0>(one), 0) << "pages 5 and 8 lie on the front";
        EXPECT_EQ(std::get<1>(one), 1) << "page 7 on the back";
        EXPECT_EQ(std::get<2>(one), -1);
    }
    for (QPDF* output : {first.get(), second.get()}) {
        const std::vector<QPDFObjGen> shared = destination_objects(*output);
        EXPECT_TRUE(shared.front().isIndirect());
        // After the split each file has links to one name left, so one shared object remains in
        // each.
        EXPECT_EQ(std::set<QPDFObjGen>(shared.begin(), shared.end()).size(), 1u);
    }
}

// On sheets a link is built anew, and these entries have to be taken over one by one. They do not
// depend on the position, so they must come out exactly as they went in.
TEST_F(Navigation, ALinkKeepsItsOwnColourHighlightFlagsNameAndText)
{
    // Four links on page 1 to page 2, with entries that come along as they are; two share a colour.
    struct Carried {
        std::string entries;  // as the input link has them
        std::string colour, highlight, flags, name, text;  // as the carried link must have them; empty: none
    };
    // The expected texts are in the form unparse() gives, with spaces inside the brackets. The
    // fourth case shows that an empty colour and a flag value of 0 are kept and not taken for
    // missing; the last that no entry is made up for a link that had none.
    const std::vector<Carried> cases = {
        {"/C [1 0 0] /H /I /F 4", "[ 1 0 0 ]", "/I", "4", "", ""},
        {"/C [0 0 1] /H /O /NM (zwei) /Contents (Zum Anhang)", "[ 0 0 1 ]", "/O", "", "(zwei)", "(Zum Anhang)"},
        {"/C [1 0 0] /H /N", "[ 1 0 0 ]", "/N", "", "", ""},
        {"/C [] /F 0", "[ ]", "", "0", "", ""},
        {"", "", "", "", "", ""},
    };
    std::string annotations;
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
        "",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>",
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // size() + 1 is the number of the object appended next: the first link follows four
        // objects and becomes object 5. The rectangles are 20 high and 50 apart, so they do not
        // overlap.
        annotations += std::to_string(objects.size() + 1) + " 0 R ";
        objects.push_back("<< /Type /Annot /Subtype /Link /Rect [100 " + std::to_string(100 + 50 * i) + " 200 " +
                          std::to_string(120 + 50 * i) + "] /Dest [4 0 R /Fit] " + cases[i].entries + " >>");
    }
    // Page 1 was held free as an empty text until the numbers of its links were known; it has to
    // be filled in before the file is written.
    objects[2] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Annots [" + annotations + "] >>";
    testing::write_bytes(dir / "farben.pdf", testing::raw_pdf(objects));

    create_booklet_pdf(dir / "farben.pdf", dir / "bogen.pdf", OutputMode::SHEETS);
    std::unique_ptr<QPDF> written = open(dir / "bogen.pdf");
    // Two pages and two blanks: page 1 lies on the front, beside a blank.
    QPDFObjectHandle links = QPDFPageDocumentHelper(*written).getAllPages().at(0).getObjectHandle().getKey("/Annots");
    ASSERT_TRUE(links.isArray());
    ASSERT_EQ(links.getArrayNItems(), static_cast<int>(cases.size()));
    const auto text = [](QPDFObjectHandle link, const char* key) {
        // A missing key gives an empty text, which no present value does: even an empty PDF string
        // would read "()". A value kept as a separate object would appear as a reference, so the
        // comparison also asks for direct values.
        return link.hasKey(key) ? link.getKey(key).unparse() : std::string();
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].entries);
        QPDFObjectHandle link = links.getArrayItem(static_cast<int>(i));
        EXPECT_EQ(text(link, "/C"), cases[i].colour);
        EXPECT_EQ(text(link, "/H"), cases[i].highlight);
        EXPECT_EQ(text(link, "/F"), cases[i].flags);
        EXPECT_EQ(text(link, "/NM"), cases[i].name);
        EXPECT_EQ(text(link, "/Contents"), cases[i].text);
    }
}

// A name used by both a link and the outline must lead to one shared destination object, while an
// array given directly has no other user and stays inside its entry.
TEST_F(Navigation, OutlineEntriesNamingALinksDestinationReferToItsObject)
{
    // Four pages; (ziel) names page 3. Page 1 links to it; the outline has (ziel) as /Dest, (ziel) in a
    // /GoTo action, and page 4 given as an array.
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R /Names << /Dests << /Names [(ziel) [5 0 R /XYZ 100 700 null]] >> >> "
        "/Outlines 7 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R] /Count 4 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Annots [11 0 R] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>",
        "<< /Type /Outlines /First 8 0 R /Last 10 0 R /Count 3 >>",
        "<< /Title (Ziel) /Parent 7 0 R /Next 9 0 R /Dest (ziel) >>",
        "<< /Title (Auch Ziel) /Parent 7 0 R /Prev 8 0 R /Next 10 0 R /A << /S /GoTo /D (ziel) >> >>",
        "<< /Title (Seite 4) /Parent 7 0 R /Prev 9 0 R /Dest [6 0 R /Fit] >>",
        "<< /Type /Annot /Subtype /Link /Rect [100 100 200 120] /Dest (ziel) >>",
    };
    // The pages are objects 3 to 6, so the name (ziel) with 5 0 R means page 3 and the entry with
    // 6 0 R page 4.
    testing::write_bytes(dir / "inhalt.pdf", testing::raw_pdf(objects));
    std::unique_ptr<QPDF> source = open(dir / "inhalt.pdf");
    // Sheets of four pages: 4|1, 2|3; page 3 in the right cell of the back.
    const CellMapping page_three =
        _cell_mapping(QPDFPageDocumentHelper(*source).getAllPages().at(2), HALF, 0, HALF, A4_LANDSCAPE_HEIGHT);

    for (const OutputMode mode : {OutputMode::SHEETS, OutputMode::ORDER}) {
        SCOPED_TRACE(mode == OutputMode::SHEETS ? "sheets" : "order");
        create_booklet_pdf(dir / "inhalt.pdf", dir / "heft.pdf", mode);
        std::unique_ptr<QPDF> written = open(dir / "heft.pdf");
        std::vector<QPDFObjectHandle> entries;
        for (QPDFOutlineObjectHelper& item : QPDFOutlineDocumentHelper(*written).getTopLevelOutlines()) {
            entries.push_back(item.getObjectHandle());
        }
        ASSERT_EQ(entries.size(), 3u);
        QPDFObjectHandle named = entries[0].getKey("/Dest");
        // Needed for the next check as well: two direct arrays have the same empty object number
        // and would pass as one object.
        EXPECT_TRUE(named.isIndirect());
        EXPECT_EQ(entries[1].getKey("/Dest").getObjGen(), named.getObjGen()) << "the /GoTo of the same name";
        EXPECT_FALSE(entries[2].getKey("/Dest").isIndirect()) << "an array given once stays in its entry";
        if (mode == OutputMode::SHEETS) {
            QPDFObjectHandle links = QPDFPageDocumentHelper(*written).getAllPages().at(0).getObjectHandle().getKey("/Annots");
            ASSERT_EQ(links.getArrayNItems(), 1);
            // Page 1 is on the front of the sheet, and its link has to use the very object the
            // outline entries refer to.
            EXPECT_EQ(links.getArrayItem(0).getKey("/Dest").getObjGen(), named.getObjGen());
            EXPECT_EQ(page_index(*written, named), 1);
            // Page 3 lies in the right cell, so the shift in page_three includes HALF; the input
            // point is again 100, 700.
            EXPECT_NEAR(named.getArrayItem(2).getNumericValue(), page_three.matrix[0] * 100 + page_three.matrix[4], 1e-6);
            EXPECT_NEAR(named.getArrayItem(3).getNumericValue(), page_three.matrix[3] * 700 + page_three.matrix[5], 1e-6);
            EXPECT_EQ(page_index(*written, entries[2].getKey("/Dest")), 0) << "page 4 on the front";
        } else {
            EXPECT_EQ(page_index(*written, named), 3) << "booklet order 4 1 2 3";
            EXPECT_EQ(page_index(*written, entries[2].getKey("/Dest")), 0);
        }
    }
}

}  // namespace
}  // namespace bindorel::pdf
