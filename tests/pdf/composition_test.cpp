// Fitting source pages into the cells of an A4 landscape sheet.

#include "bindorel/pdf.hpp"
#include "bindorel/pdf/internal/composition.hpp"
#include "bindorel/pdf/errors.hpp"
#include "support/files.hpp"
#include "support/raw_pdf.hpp"
#include "support/reading.hpp"
#include "support/recipes.hpp"

#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace bindorel::pdf {
namespace {

using testing::AnnotationRecipe;
using testing::DocumentRecipe;
using testing::fill;
using testing::Image;
using testing::PageRecipe;
using testing::raw_pdf;
using testing::raw_stream;
using testing::Rect;
using testing::render_page;
using testing::Rgb;
using testing::TempDir;
using testing::write_bytes;
using testing::write_pdf;

// Width of one cell. It doubles as the x at which the right-hand cell starts, so the tests place
// pages at x 0 or x HALF.
constexpr double HALF = A4_LANDSCAPE_WIDTH / 2;
constexpr Rgb WHITE = {255, 255, 255};
constexpr Rgb RED = {255, 0, 0};
constexpr Rgb GREEN = {0, 160, 0};
constexpr Rgb BLUE = {0, 0, 255};

// Every form XObject that the resources reach, through the resources of the forms found.
std::vector<QPDFObjectHandle> forms_below(QPDFObjectHandle resources)
{
    // A worklist of resource dictionaries rather than recursion. Streams are indirect objects, so
    // object number and generation identify a form: one used in several places is returned once,
    // and forms that refer to each other cannot keep the loop running.
    std::vector<QPDFObjectHandle> forms;
    std::set<QPDFObjGen> seen;
    std::vector<QPDFObjectHandle> pending = {resources};
    while (!pending.empty()) {
        QPDFObjectHandle xobjects = pending.back().getKey("/XObject");
        pending.pop_back();
        if (!xobjects.isDictionary()) {
            continue;
        }
        for (const std::string& name : xobjects.getKeys()) {
            QPDFObjectHandle form = xobjects.getKey(name);
            if (form.isFormXObject() && seen.insert(form.getObjGen()).second) {
                forms.push_back(form);
                pending.push_back(form.getDict().getKey("/Resources"));
            }
        }
    }
    return forms;
}

std::string data_of(QPDFObjectHandle stream)
{
    // Generalized decoding undoes general-purpose filters such as Flate, so callers can search the
    // result for operators and text. The size is passed to the string because the data may hold
    // zero bytes, where a plain C string would end.
    const std::shared_ptr<Buffer> data = stream.getStreamData(qpdf_dl_generalized);
    return std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
}

// An output document with one empty A4 landscape page to compose on.
class Sheet {
public:
    // The order matters: emptyPDF() has to give the document its page tree before an object is
    // made in it or a page added. The page is made indirect in this same document, so addPage()
    // puts that very object into the tree, and what a test later draws through page_ ends up in
    // the written file.
    Sheet()
    {
        output_ = std::make_unique<QPDF>();
        _silence(*output_);
        output_->emptyPDF();
        QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
        dict.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
        dict.replaceKey("/Resources", QPDFObjectHandle::newDictionary());
        page_ = QPDFPageObjectHelper(output_->makeIndirectObject(dict));
        _set_page_box(page_, 0, 0, A4_LANDSCAPE_WIDTH, A4_LANDSCAPE_HEIGHT);
        QPDFPageDocumentHelper(*output_).addPage(page_, false);
    }

    QPDFPageObjectHelper& page() { return page_; }
    QPDF& document() { return *output_; }

    // Appends a page and points page_ at it. Earlier pages stay in the document but are out of
    // reach of page(), so a sheet must be finished before the next one is added. A reference kept
    // from page() refers to the member and therefore sees the new page too.
    void add_page()
    {
        QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
        dict.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
        dict.replaceKey("/Resources", QPDFObjectHandle::newDictionary());
        page_ = QPDFPageObjectHelper(output_->makeIndirectObject(dict));
        _set_page_box(page_, 0, 0, A4_LANDSCAPE_WIDTH, A4_LANDSCAPE_HEIGHT);
        QPDFPageDocumentHelper(*output_).addPage(page_, false);
    }

    void write(const Path& path)
    {
        // The writer gets only a pointer to the characters, so the string has to be a named
        // variable that outlives it.
        const std::string file_name = path.string();
        QPDFWriter writer(*output_, file_name.c_str());
        // Derives the file's /ID from its content instead of from the time and the file name.
        writer.setDeterministicID(true);
        writer.write();
    }

private:
    std::unique_ptr<QPDF> output_;
    // The helper has no default constructor, so it starts on a null object until the constructor
    // body puts the real page in. It is declared after output_ and so is destroyed before the
    // document its handle points into.
    QPDFPageObjectHelper page_{QPDFObjectHandle::newNull()};
};

// The pages of a document written from recipe.
class Source {
public:
    // The recipe goes through a file on disk, so the pages come from the same reader that real
    // input does. The file is overwritten if it exists, which lets loops reuse one path as long as
    // the previous Source is gone by then.
    Source(const Path& path, const DocumentRecipe& recipe)
    {
        write_pdf(path, recipe);
        document_ = _read_pdf(path);
        pages_ = QPDFPageDocumentHelper(*document_).getAllPages();
    }
    Source(const Path& path, const PageRecipe& page) : Source(path, one_page(page)) {}

    QPDFPageObjectHelper page(std::size_t index = 0) { return pages_.at(index); }
    QPDF& document() { return *document_; }

    static DocumentRecipe one_page(const PageRecipe& page)
    {
        DocumentRecipe recipe;
        recipe.pages = {page};
        return recipe;
    }

private:
    // Owns the objects behind pages_, so a page handed out by page() must not be used after its
    // Source has ended. Pages drawn on a Sheet need it alive until the sheet is written.
    std::unique_ptr<QPDF> document_;
    std::vector<QPDFPageObjectHelper> pages_;
};

PageRecipe coloured_page(const Rect& media, const std::string& content)
{
    PageRecipe page;
    page.media_box = media;
    page.content = content;
    return page;
}

// The pixel rectangle of a rectangle in points on a page rendered at 72 dpi, shrunk by inset pixels on
// every side to keep clear of anti-aliased edges.
struct Pixels {
    // Counted from the upper left corner of the image, so y0 is the upper edge, unlike the PDF
    // rectangles it is made from.
    int x0, y0, x1, y1;
};
// PDF counts y from the bottom and the image from the top, so top gives y0 and bottom gives y1.
// The near edges are rounded up and the far ones down, so rounding only ever shrinks the area. For
// x 440.94 to 821.89 and y 200 to 400 on an image 596 pixels high, the result is x 444 to 818 and
// y 199 to 393.
Pixels pixels(const Image& image, double left, double bottom, double right, double top, int inset = 3)
{
    return {static_cast<int>(std::ceil(left)) + inset, static_cast<int>(std::ceil(image.height - top)) + inset,
            static_cast<int>(std::floor(right)) - inset,
            static_cast<int>(std::floor(image.height - bottom)) - inset};
}
double share(const Image& image, const Pixels& p, const Rgb& colour)
{
    return image.share(p.x0, p.y0, p.x1, p.y1, colour);
}
// The share of the whole sheet close to colour. The sheet is 595.28 points high and poppler renders a
// 596th row that lies mostly below the page, where clipping is rounded outwards; that row is left out.
double anywhere(const Image& image, const Rgb& colour)
{
    return image.share(0, 0, image.width, image.height - 1, colour, 100);
}

// The scale is the smaller of cell width / page width and cell height / page height, and what is
// left over is split evenly. A4 portrait: 420.9449 / 595 = 0.7075 and 595.2756 / 842 = 0.7070, so
// the height decides. The page becomes 420.6520 wide, and half of the remaining 0.2929 puts tx at
// 420.9449 + 0.1464 = 421.0913.
TEST(FitIntoCell, ReproducesTheWorkedPlacements)
{
    struct Case {
        const char* name;
        Box visible;
        double x;
        double scale;
        double rendered_width;
        double rendered_height;
        double tx;
        double ty;
        bool exact_scale;
    };
    const double a5_width = 148 * MM_TO_PT;
    const double a6_width = 105 * MM_TO_PT;
    const Case cases[] = {
        {"A4 portrait", {0, 0, 595, 842}, HALF, 0.7069781360465335, 420.6520, 595.2756, 421.0913, 0, true},
        {"A4 landscape", {0, 0, 842, 595}, 0, 0.4999345390614773, 420.9449, 297.4611, 0, 148.9073, true},
        {"A5 portrait", {0, 0, a5_width, 210 * MM_TO_PT}, 0, 1, 419.5276, 595.2756, 0.7087, 0, true},
        {"A6 portrait", {0, 0, a6_width, 148 * MM_TO_PT}, 0, 1.4142857142857144, 420.9449, 593.3318, 0, 0.9719,
         true},
        {"off the origin", {36, 36, 456, 631}, HALF, 1.0005, 420.1945, 595.2756, 421.3201, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Placement p = _fit_into_cell(c.visible, c.x, 0, HALF, A4_LANDSCAPE_HEIGHT);
        // Scales given to full precision must match to the last bit. The others, like the lengths
        // below, are noted to four decimals, so half a unit of the last place, 5e-5, is the
        // tolerance.
        if (c.exact_scale) {
            EXPECT_EQ(p.scale, c.scale);
        } else {
            EXPECT_NEAR(p.scale, c.scale, 5e-5);
        }
        EXPECT_NEAR(c.visible.width() * p.scale, c.rendered_width, 5e-5);
        EXPECT_NEAR(c.visible.height() * p.scale, c.rendered_height, 5e-5);
        EXPECT_NEAR(p.tx, c.tx, 5e-5);
        EXPECT_NEAR(p.ty, c.ty, 5e-5);
        // The page's lower left corner need not be the origin, so its scaled position is taken off
        // the translation and the corner lands on (tx, ty). The comparison is exact, which makes
        // the matrix depend on this very order of operations.
        const std::array<double, 6> expected = {p.scale, 0, 0, p.scale, p.tx - p.scale * c.visible.left,
                                                p.ty - p.scale * c.visible.bottom};
        EXPECT_EQ(p.matrix, expected);
    }

    // The loop computes its expected matrix from the placement itself; here the numbers stand on
    // their own. With a scale of 595.2756 / 595 = 1.00046, the corner at 36 moves by 36.0167:
    // 421.3201 - 36.0167 = 385.3034 across and 0 - 36.0167 upwards.
    const Placement shifted = _fit_into_cell({36, 36, 456, 631}, HALF, 0, HALF, A4_LANDSCAPE_HEIGHT);
    EXPECT_NEAR(shifted.matrix[4], 385.3034, 5e-5);
    EXPECT_NEAR(shifted.matrix[5], -36.0167, 5e-5);

    // A page of the cell's own proportions fills it.
    const Placement filling = _fit_into_cell({0, 0, HALF / 2, A4_LANDSCAPE_HEIGHT / 2}, HALF, 0, HALF,
                                             A4_LANDSCAPE_HEIGHT);
    // Half the cell's width and height, so both ratios are 2 and nothing is left over to centre.
    EXPECT_DOUBLE_EQ(filling.scale, 2);
    EXPECT_NEAR(filling.tx, HALF, 1e-9);
    EXPECT_NEAR(filling.ty, 0, 1e-9);
}

// PDF has no exponent notation, so very small and very large values have to be written out in full
// digits. The text must still be the shortest one that reads back as the same double.
TEST(PdfNumber, WritesFixedShortestRoundTripText)
{
    const std::pair<double, const char*> cases[] = {
        {0.7069781360465335, "0.7069781360465335"},
        {A4_LANDSCAPE_WIDTH, "841.8897637795277"},
        {595, "595"},
        {-36.5, "-36.5"},
        {-0.0, "0"},
        {1e-7, "0.0000001"},
        {1.5e20, "150000000000000000000"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(_pdf_number(value), text);
        // Negative zero passes here although its text has lost the sign, because -0.0 and 0
        // compare equal.
        EXPECT_EQ(std::stod(_pdf_number(value)), value);
    }
    // PDF has no way to write infinity or NaN, so both must be refused rather than turned into
    // text that would break a content stream.
    EXPECT_THROW(_pdf_number(INFINITY), std::invalid_argument);
    EXPECT_THROW(_pdf_number(NAN), std::invalid_argument);
}

// The rows pin the edges of rounding. Trailing zeros go, so 194.793620 becomes 194.79362; a half
// goes away from zero, so 0.0000005 becomes 0.000001; a value that rounds to zero loses its minus
// sign; and a carry may run through all digits, so 999999.9999996 becomes 1000000.
TEST(PdfNumber, RoundedTextKeepsSixDecimals)
{
    const std::pair<double, const char*> cases[] = {
        {482.8485409911997, "482.848541"},
        {194.79361973135713, "194.79362"},
        {595, "595"},
        {-36.5, "-36.5"},
        {-0.25, "-0.25"},
        {0.0000004, "0"},
        {-0.0000004, "0"},
        {0.0000005, "0.000001"},
        {-1234.0000015, "-1234.000002"},
        {999999.9999996, "1000000"},
        {1.5e20, "150000000000000000000"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(_pdf_number_rounded(value), text) << value;
    }
    EXPECT_THROW(_pdf_number_rounded(INFINITY), std::invalid_argument);
    EXPECT_THROW(_pdf_number_rounded(NAN), std::invalid_argument);
}

// Numbers are read as QPDF reads them, to the last bit, whatever their text.
TEST(PdfNumber, ReadsEveryNumberAsQpdfReadsIt)
{
    // Includes texts that are no proper PDF numbers, such as an exponent, a lone sign or a lone
    // point. No expected values are listed, since QPDF's own reading is the measure for each of
    // them.
    const char* const reals[] = {
        "770.47839", "-231.353421", ".5", "-.25", "5.", "+7.5", "0.0", "-0.0", "0.1000000000000000055511151231257827",
        "123456789012345678901234567890.5", "1e5", "+", "-", ".", "00012.500", "4.9e-324",
        "1797693134862315708145274237317043567981000000000000000000000000000000000000000000000000000000000000000000"
        "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
        "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
        "00000000000000.0",
    };
    for (const char* text : reals) {
        QPDFObjectHandle number = QPDFObjectHandle::newReal(text);
        const double expected = number.getNumericValue();
        const double read = _number_value(number);
        // NaN is unequal even to itself, so two NaN results have to be accepted separately.
        EXPECT_TRUE(read == expected || (std::isnan(read) && std::isnan(expected))) << text << ": " << read;
        // Tells -0.0 from 0.0, which the comparison above treats as equal.
        EXPECT_EQ(std::signbit(read), std::signbit(expected)) << text;
    }
    // The magnitude is 2^53 + 1, the first whole number a double cannot hold, so the conversion of
    // integers has to round the same way as QPDF's.
    EXPECT_EQ(_number_value(QPDFObjectHandle::newInteger(-9007199254740993)),
              QPDFObjectHandle::newInteger(-9007199254740993).getNumericValue());
}

TEST(PageRotation, ReducesMultiplesOfNinetyAndHonoursInheritance)
{
    TempDir dir;
    struct Case {
        std::optional<int> own;
        std::optional<int> on_parent;
        std::optional<int> on_tree;
        int expected;
    };
    // The value nearest to the page wins: its own, then its parent's, then the one on the tree.
    // Results are reduced to 0, 90, 180 or 270, so -90 becomes 270 and -540 becomes -540 + 720 =
    // 180. An angle that is no multiple of 90 counts as no rotation.
    const Case cases[] = {
        {std::nullopt, std::nullopt, std::nullopt, 0},
        {90, std::nullopt, std::nullopt, 90},
        {-90, std::nullopt, std::nullopt, 270},
        {450, std::nullopt, std::nullopt, 90},
        {-540, std::nullopt, std::nullopt, 180},
        {720, std::nullopt, std::nullopt, 0},
        {45, std::nullopt, std::nullopt, 0},
        {std::nullopt, std::nullopt, 270, 270},
        {std::nullopt, 90, 180, 90},
        {180, 90, std::nullopt, 180},
    };
    for (const Case& c : cases) {
        DocumentRecipe recipe = testing::numbered_pages(1);
        recipe.pages[0].rotate = c.own;
        recipe.pages[0].rotate_on_parent = c.on_parent;
        recipe.rotate_on_tree = c.on_tree;
        Source source(dir / "drehung.pdf", recipe);
        EXPECT_EQ(_page_rotation(source.page()), c.expected)
            << "own " << c.own.value_or(-1) << ", parent " << c.on_parent.value_or(-1) << ", tree "
            << c.on_tree.value_or(-1);
    }
}

TEST(PageRotation, TakesWholeRealValuesAsViewersDo)
{
    TempDir dir;
    Source source(dir / "drehung.pdf", testing::numbered_pages(1));
    // A real number counts only if it is a whole number of degrees; 90.5 and the string (90) give
    // 0 instead of an error.
    const std::vector<std::pair<QPDFObjectHandle, int>> cases = {
        {QPDFObjectHandle::parse("90.0"), 90},
        {QPDFObjectHandle::parse("-90.0"), 270},
        {QPDFObjectHandle::parse("450.0"), 90},
        {QPDFObjectHandle::parse("90.5"), 0},
        {QPDFObjectHandle::newReal(1e20, 0), 0},  // beyond what a whole degree count can be
        {QPDFObjectHandle::parse("(90)"), 0},
    };
    for (auto [value, expected] : cases) {
        // Changes only the page in memory, so one file serves all the cases.
        source.page().getObjectHandle().replaceKey("/Rotate", value);
        EXPECT_EQ(_page_rotation(source.page()), expected) << value.unparse();
    }
}

TEST(SetPageBox, SetsMediaCropAndTrimBoxExactly)
{
    Sheet sheet;
    QPDFObjectHandle page = sheet.page().getObjectHandle();
    // A box the function is not meant to touch; the last check shows that it survives.
    page.replaceKey("/BleedBox", QPDFObjectHandle::parse("[1 2 3 4]"));
    // The last two arguments are width and height, not the upper right corner. With an offset of
    // 10 and 20 the two readings give different boxes, and the swapped sheet sides would reveal a
    // mix-up of the axes.
    _set_page_box(sheet.page(), 10, 20, A4_LANDSCAPE_HEIGHT, A4_LANDSCAPE_WIDTH);
    for (const char* key : {"/MediaBox", "/CropBox", "/TrimBox"}) {
        const QPDFObjectHandle::Rectangle box = page.getKey(key).getArrayAsRectangle();
        EXPECT_EQ(box.llx, 10) << key;
        EXPECT_EQ(box.lly, 20) << key;
        EXPECT_EQ(box.urx, 10 + A4_LANDSCAPE_HEIGHT) << key;
        EXPECT_EQ(box.ury, 20 + A4_LANDSCAPE_WIDTH) << key;
    }
    EXPECT_EQ(page.getKey("/BleedBox").unparse(), "[ 1 2 3 4 ]");
}

class PlacePage : public ::testing::Test {
protected:
    TempDir dir;
};

TEST_F(PlacePage, KeepsThePagesTransparencyGroup)
{
    for (const bool grouped : {true, false}) {
        SCOPED_TRACE(grouped ? "with a group" : "without");
        const std::string group = grouped ? " /Group << /S /Transparency /CS /DeviceRGB /I true >>" : "";
        write_bytes(dir / "gruppe.pdf",
                    raw_pdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R" + group + " >>",
                             raw_stream("", "0 0 1 rg 0 0 100 100 re f")}));
        const std::unique_ptr<QPDF> input = _read_pdf(dir / "gruppe.pdf");
        Sheet sheet;
        _place_page(sheet.page(), QPDFPageDocumentHelper(*input).getAllPages().at(0), 0, 0, HALF,
                    A4_LANDSCAPE_HEIGHT);
        // Collects the groups of all forms reached from the sheet, so the comparison below also
        // shows that the group is there once and not repeated on a nested form.
        std::vector<std::string> groups;
        for (QPDFObjectHandle& form : forms_below(sheet.page().getObjectHandle().getKey("/Resources"))) {
            if (form.getDict().hasKey("/Group")) {
                groups.push_back(form.getDict().getKey("/Group").unparseResolved());
            }
        }
        // QPDF keeps dictionary keys sorted, so /CS comes first here although the source wrote /S
        // first.
        EXPECT_EQ(groups, grouped ? std::vector<std::string>{"<< /CS /DeviceRGB /I true /S /Transparency >>"}
                                  : std::vector<std::string>{});
    }
}

TEST_F(PlacePage, WidgetAppearancesFindFontsInTheFormsDefaultResources)
{
    // The appearance names /Helv without resources of its own: only the form's /DR holds it.
    write_bytes(dir / "feld.pdf",
                raw_pdf({"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R] /DR << /Font << /Helv 6 0 R >> "
                         ">> >> >>",
                         "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Annots [5 0 R] >>",
                         raw_stream("", ""),
                         "<< /Type /Annot /Subtype /Widget /FT /Tx /T (f) /V (Wert) /Rect [20 20 180 60] /F 4 "
                         "/AP << /N 7 0 R >> >>",
                         "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
                         raw_stream("/Type /XObject /Subtype /Form /BBox [0 0 160 40]",
                                    "/Tx BMC BT /Helv 12 Tf 2 10 Td (Wert) Tj ET EMC")}));
    // The objects are numbered from 1 by their place in the list: 5 is the field, 6 the font and 7
    // the field's appearance.
    const std::unique_ptr<QPDF> input = _read_pdf(dir / "feld.pdf");
    Sheet sheet;
    _place_page(sheet.page(), QPDFPageDocumentHelper(*input).getAllPages().at(0), 0, 0, HALF, A4_LANDSCAPE_HEIGHT);

    int drawn = 0;
    for (QPDFObjectHandle& form : forms_below(sheet.page().getObjectHandle().getKey("/Resources"))) {
        // The page's own content is empty, so only the appearance can hold this text.
        if (data_of(form).find("(Wert) Tj") != std::string::npos) {
            ++drawn;
            QPDFObjectHandle font = form.getDict().getKey("/Resources").getKey("/Font").getKey("/Helv");
            EXPECT_EQ(font.getKey("/BaseFont").unparse(), "/Helvetica");
        }
    }
    // Without the count the test would also pass if the field were not drawn at all, since the
    // font check in the loop would never run.
    EXPECT_EQ(drawn, 1);
    // The merge happened on a copy: the input's appearance is as it was.
    EXPECT_FALSE(input->getObjectByID(7, 0).getDict().hasKey("/Resources"));
}

TEST_F(PlacePage, AbsentSourceLeavesTheTargetAsItWas)
{
    Sheet sheet;
    const std::string before = sheet.page().getObjectHandle().unparseResolved();
    _place_page(sheet.page(), std::nullopt, HALF, 0, HALF, A4_LANDSCAPE_HEIGHT);
    EXPECT_EQ(sheet.page().getObjectHandle().unparseResolved(), before);
}

TEST_F(PlacePage, DrawsTheSourceAsAFormWithTheFullPrecisionMatrix)
{
    Source source(dir / "a4.pdf", testing::numbered_pages(1));
    Sheet sheet;
    _place_page(sheet.page(), source.page(), HALF, 0, HALF, A4_LANDSCAPE_HEIGHT);

    std::vector<QPDFObjectHandle> contents = sheet.page().getPageContents();
    ASSERT_EQ(contents.size(), 1u);
    const std::shared_ptr<Buffer> data = contents[0].getStreamData();
    const std::string text(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
    // The page fits by its height, so only the two translations depend on the cell. They are
    // written with _pdf_number because the whole content has to match character by character.
    const Placement p = _fit_into_cell({0, 0, 595, 842}, HALF, 0, HALF, A4_LANDSCAPE_HEIGHT);
    EXPECT_EQ(text, "q 0.7069781360465335 0 0 0.7069781360465335 " + _pdf_number(p.matrix[4]) + " " +
                        _pdf_number(p.matrix[5]) + " cm /Fx1 Do Q\n");

    QPDFObjectHandle form = sheet.page().getObjectHandle().getKey("/Resources").getKey("/XObject").getKey("/Fx1");
    ASSERT_TRUE(form.isFormXObject());
    // The form must belong to the output, not to the source it was made from.
    EXPECT_EQ(form.getOwningQPDF(), &sheet.document());
    // The form keeps the page's own coordinates and clips to its visible box. Scaling and moving
    // are left to the cm operator, so an unrotated page needs no /Matrix.
    EXPECT_EQ(form.getDict().getKey("/BBox").unparse(), "[ 0 0 595 842 ]");
    EXPECT_FALSE(form.getDict().hasKey("/Matrix"));
}

TEST_F(PlacePage, TurnsARotatedPageUprightWithAnExactMatrix)
{
    PageRecipe page = coloured_page({10, 20, 852, 615}, "");
    page.rotate = 90;
    Source source(dir / "quer.pdf", page);
    Sheet sheet;
    _place_page(sheet.page(), source.page(), 0, 0, HALF, A4_LANDSCAPE_HEIGHT);
    QPDFObjectHandle form = sheet.page().getObjectHandle().getKey("/Resources").getKey("/XObject").getKey("/Fx1");
    // The matrix maps (x, y) to (y - 20, 852 - x): the corner (10, 20) goes to (0, 842) and (852,
    // 615) to (595, 0). The turned page thus stands upright as 595 x 842 at the origin. /BBox
    // applies before the matrix and stays in the page's unturned coordinates.
    EXPECT_EQ(form.getDict().getKey("/Matrix").unparse(), "[ 0 -1 1 0 -20 852 ]");
    EXPECT_EQ(form.getDict().getKey("/BBox").unparse(), "[ 10 20 852 615 ]");
}

TEST_F(PlacePage, LeavesTheSourcePageUntouched)
{
    DocumentRecipe recipe;
    PageRecipe page = coloured_page({0, 0, 842, 595}, fill({0, 0, 842, 595}, RED));
    page.crop_box = Rect{10, 10, 800, 580};
    page.rotate = 90;
    page.annotations = {{{100, 100, 200, 200}, fill({0, 0, 100, 100}, GREEN)}};
    recipe.pages = {page, page};
    // Puts the MediaBox on a parent node, so the test can notice if placing a page copies
    // inherited values into the page itself.
    recipe.inherit_media_box = true;
    Source source(dir / "quelle.pdf", recipe);
    QPDFObjectHandle original = source.page().getObjectHandle();
    // The page's text shows its content stream only as a reference, so the stream's dictionary is
    // added to it and the data is compared separately.
    const std::string before = original.unparseResolved() + original.getKey("/Contents").getDict().unparse();
    const std::shared_ptr<Buffer> content_before = original.getKey("/Contents").getStreamData();

    Sheet sheet;
    _place_page(sheet.page(), source.page(), 0, 0, HALF, A4_LANDSCAPE_HEIGHT);
    _place_page(sheet.page(), source.page(1), HALF, 0, HALF, A4_LANDSCAPE_HEIGHT);
    // Written before the comparison, so that a change made to the source while the output is being
    // written would show as well.
    sheet.write(dir / "bogen.pdf");

    EXPECT_EQ(original.unparseResolved() + original.getKey("/Contents").getDict().unparse(), before);
    const std::shared_ptr<Buffer> content_after = original.getKey("/Contents").getStreamData();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(content_after->getBuffer()), content_after->getSize()),
              std::string(reinterpret_cast<const char*>(content_before->getBuffer()), content_before->getSize()));
    EXPECT_EQ(original.getKey("/Rotate").getIntValue(), 90);
    EXPECT_FALSE(original.hasKey("/MediaBox"));
    EXPECT_EQ(original.getKey("/CropBox").unparse(), "[ 10 10 800 580 ]");
}

// The first object made in a document makes QPDF load every object of its file, which placing pages
// must not cost: the forms are made in the output, the source is only read.
TEST_F(PlacePage, MakesNoObjectInTheSourceDocument)
{
    // Two kinds of page: one with a single stream, a rotation and an annotation, and one whose
    // streams have to be joined. Each is a temptation to create a helper object in the source.
    DocumentRecipe recipe;
    PageRecipe one_stream = coloured_page({0, 0, 595, 842}, fill({0, 0, 595, 842}, RED));
    one_stream.rotate = 90;
    one_stream.annotations = {{{100, 100, 200, 200}, fill({0, 0, 100, 100}, GREEN)}};
    PageRecipe joined = coloured_page({0, 0, 595, 842}, "");
    joined.content_streams = {"0 0 1 rg", fill({0, 0, 595, 842}, BLUE)};
    recipe.pages = {one_stream, joined};
    Source source(dir / "quelle.pdf", recipe);
    const std::size_t objects_before = source.document().getObjectCount();

    Sheet sheet;
    _place_page(sheet.page(), source.page(), 0, 0, HALF, A4_LANDSCAPE_HEIGHT);
    _place_page(sheet.page(), source.page(1), HALF, 0, HALF, A4_LANDSCAPE_HEIGHT);
    sheet.write(dir / "bogen.pdf");

    EXPECT_EQ(source.document().getObjectCount(), objects_before);
    const Image image = render_page(dir / "bogen.pdf", 1);
    // The annotation takes part of the sampled area. Turned with its page it covers about x 50 to
    // 100 and y 346 to 396 of the sheet, roughly 2500 of 72500 pixels or 3.4 per cent, so red can
    // reach only about 0.966.
    EXPECT_GT(share(image, pixels(image, 20, 200, HALF - 20, 400), RED), 0.95);
    EXPECT_GT(share(image, pixels(image, HALF + 20, 200, A4_LANDSCAPE_WIDTH - 20, 400), BLUE), 0.95);
}

TEST_F(PlacePage, PageWithoutUsableBoxFailsBeforeDrawing)
{
    Source source(dir / "kaputt.pdf", coloured_page({0, 0, 0, 0}, ""));
    Sheet sheet;
    const std::string before = sheet.page().getObjectHandle().unparseResolved();
    // Caught by hand instead of with EXPECT_THROW because the message is checked too. The
    // comparison after it shows that the failure left nothing half drawn on the sheet.
    try {
        _place_page(sheet.page(), source.page(), 0, 0, HALF, A4_LANDSCAPE_HEIGHT);
        FAIL() << "a page without a format was placed";
    } catch (const InvalidValueError& error) {
        EXPECT_STREQ(error.what(), "Eine PDF-Seite hat kein gültiges Seitenformat.");
    }
    EXPECT_EQ(sheet.page().getObjectHandle().unparseResolved(), before);
}

TEST_F(PlacePage, SharedResourcesAreWrittenOncePerOutput)
{
    Source source(dir / "acht.pdf", testing::numbered_pages(8));
    // The second run draws the same source pages into a new document. It must get its own complete
    // copies, so nothing remembered from the first output may be reused.
    for (int run = 0; run < 2; ++run) {
        Sheet sheet;
        for (std::size_t i = 0; i < 8; i += 2) {
            // A Sheet starts with one page, so a new one is needed only from the second pair on:
            // eight source pages give four sheets.
            if (i > 0) {
                sheet.add_page();
            }
            _place_page(sheet.page(), source.page(i), 0, 0, HALF, A4_LANDSCAPE_HEIGHT);
            _place_page(sheet.page(), source.page(i + 1), HALF, 0, HALF, A4_LANDSCAPE_HEIGHT);
        }
        const Path written = dir / ("bogen-" + std::to_string(run) + ".pdf");
        sheet.write(written);

        QPDF check;
        check.processFile(written.string().c_str());
        int fonts = 0;
        int forms = 0;
        for (QPDFObjectHandle& object : check.getAllObjects()) {
            // A stream keeps its entries in its dictionary, so that is looked at instead; other
            // objects are taken as they are.
            QPDFObjectHandle dict = object.isStream() ? object.getDict() : object;
            if (dict.isDictionary() && dict.getKey("/Type").isNameAndEquals("/Font")) {
                ++fonts;
            }
            forms += object.isFormXObject() ? 1 : 0;
        }
        EXPECT_EQ(fonts, 1) << "run " << run;
        EXPECT_EQ(forms, 8) << "run " << run;
    }
}

TEST_F(PlacePage, EqualResourcesAndGroupsOfPagesAreWrittenOnceInTheBooklet)
{
    // Pages 1, 2 and 4 repeat one resource dictionary and transparency group in their own dictionaries,
    // as office programs write them; page 3 has resources of its own, in another font.
    const std::string group = " /Group << /S /Transparency /CS /DeviceRGB >>";
    // Objects 3 to 6 are the pages, 7 and 8 the fonts and 9 to 12 the contents. Resources and
    // group are written straight into each page dictionary, so pages 1, 2 and 4 have equal values
    // but no common object.
    const auto page = [](int content, const std::string& resources, const std::string& extra) {
        return "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents " + std::to_string(content) +
               " 0 R /Resources " + resources + extra + " >>";
    };
    const std::string shared = "<< /Font << /F1 7 0 R >> >>";
    write_bytes(dir / "bericht.pdf",
                raw_pdf({"<< /Type /Catalog /Pages 2 0 R >>",
                         "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R] /Count 4 >>", page(9, shared, group),
                         page(10, shared, group), page(11, "<< /Font << /F1 8 0 R >> >>", ""),
                         page(12, shared, group),
                         "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
                         "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>",
                         raw_stream("", "BT /F1 30 Tf 72 700 Td (Seite 1) Tj ET"),
                         raw_stream("", "BT /F1 30 Tf 72 700 Td (Seite 2) Tj ET"),
                         raw_stream("", "BT /F1 30 Tf 72 700 Td (Seite 3) Tj ET"),
                         raw_stream("", "BT /F1 30 Tf 72 700 Td (Seite 4) Tj ET")}));
    create_booklet_pdf(dir / "bericht.pdf", dir / "bogen.pdf", OutputMode::SHEETS);

    QPDF written;
    written.processFile((dir / "bogen.pdf").string().c_str());
    std::map<std::string, QPDFObjectHandle> form_of;  // by the page it draws
    for (QPDFObjectHandle& object : written.getAllObjects()) {
        if (object.isFormXObject()) {
            const std::string text = data_of(object);
            // The text searched for is seven characters long, so the one character after it is the
            // page's digit and serves as the key. This relies on every form in the output drawing
            // such a text.
            form_of[text.substr(text.find("(Seite ") + 7, 1)] = object.getDict();
        }
    }
    ASSERT_EQ(form_of.size(), 4u);
    const auto font_of = [](QPDFObjectHandle form) {
        return form.getKey("/Resources").getKey("/Font").getKey("/F1").getKey("/BaseFont").getName();
    };
    // Both dictionaries call their font /F1, so sharing resources by name instead of by content
    // would give page 3 the wrong font.
    EXPECT_EQ(font_of(form_of["1"]), "/Helvetica");
    EXPECT_EQ(font_of(form_of["3"]), "/Courier");
    for (const char* page_number : {"1", "2", "4"}) {
        SCOPED_TRACE(page_number);
        QPDFObjectHandle form = form_of[page_number];
        ASSERT_TRUE(form.getKey("/Resources").isIndirect());
        // The same object number means one shared object, not merely equal text.
        EXPECT_EQ(form.getKey("/Resources").getObjGen(), form_of["1"].getKey("/Resources").getObjGen());
        ASSERT_TRUE(form.getKey("/Group").isIndirect());
        EXPECT_EQ(form.getKey("/Group").getObjGen(), form_of["1"].getKey("/Group").getObjGen());
        EXPECT_EQ(form.getKey("/Group").unparseResolved(), "<< /CS /DeviceRGB /S /Transparency >>");
    }
    // Met once, resources stay in the form's dictionary.
    EXPECT_FALSE(form_of["3"].getKey("/Resources").isIndirect());
    EXPECT_FALSE(form_of["3"].hasKey("/Group"));
}

TEST_F(PlacePage, ColourLandsInTheCellAndNowhereElse)
{
    Source source(dir / "rot.pdf", coloured_page({0, 0, 595, 842}, fill({0, 0, 595, 842}, RED)));
    Sheet sheet;
    _place_page(sheet.page(), source.page(), HALF, 0, HALF, A4_LANDSCAPE_HEIGHT);
    sheet.write(dir / "bogen.pdf");

    const Image image = render_page(dir / "bogen.pdf", 1);
    const Placement p = _fit_into_cell({0, 0, 595, 842}, HALF, 0, HALF, A4_LANDSCAPE_HEIGHT);
    // The page is slightly narrower than the cell, so the area ends at its scaled width and not at
    // the sheet's edge.
    EXPECT_GT(share(image, pixels(image, p.tx, 0, p.tx + 595 * p.scale, A4_LANDSCAPE_HEIGHT), RED), 0.999);
    EXPECT_GT(share(image, pixels(image, 0, 0, HALF, A4_LANDSCAPE_HEIGHT), WHITE), 0.999);
}

TEST_F(PlacePage, ContentStreamsOfAPageAreReadAsOne)
{
    // The rectangle's operands are split between the streams, which is allowed.
    PageRecipe page = coloured_page({0, 0, 595, 842}, "");
    // The streams must be joined with white space between them. Run together, "0" and "595" would
    // become the single number 0595, and the rectangle would be left with three operands instead
    // of four.
    page.content_streams = {"1 0 0 rg 0 0", "595 842 re f"};
    Source source(dir / "geteilt.pdf", page);
    Sheet sheet;
    _place_page(sheet.page(), source.page(), HALF, 0, HALF, A4_LANDSCAPE_HEIGHT);
    sheet.write(dir / "bogen.pdf");

    const Image image = render_page(dir / "bogen.pdf", 1);
    const Placement p = _fit_into_cell({0, 0, 595, 842}, HALF, 0, HALF, A4_LANDSCAPE_HEIGHT);
    EXPECT_GT(share(image, pixels(image, p.tx, 0, p.tx + 595 * p.scale, A4_LANDSCAPE_HEIGHT), RED), 0.999);
}

TEST_F(PlacePage, ContentOutsideTheVisibleBoxIsClipped)
{
    // Blue everywhere on the MediaBox, red over the CropBox: only red may show, and only in its place.
    PageRecipe page = coloured_page({0, 0, 595, 842},
                                  fill({0, 0, 595, 842}, BLUE) + fill({100, 100, 495, 742}, RED));
    page.crop_box = Rect{100, 100, 495, 742};
    Source source(dir / "beschnitt.pdf", page);
    Sheet sheet;
    _place_page(sheet.page(), source.page(), 0, 0, HALF, A4_LANDSCAPE_HEIGHT);
    sheet.write(dir / "bogen.pdf");

    const Image image = render_page(dir / "bogen.pdf", 1);
    // The CropBox, 395 x 642, is what gets fitted. The height decides with 595.2756 / 642 =
    // 0.9272, so the page is about 366.3 wide and stands between x 27.3 and 393.6.
    const Placement p = _fit_into_cell({100, 100, 495, 742}, 0, 0, HALF, A4_LANDSCAPE_HEIGHT);
    const double right = p.tx + 395 * p.scale;
    EXPECT_GT(share(image, pixels(image, p.tx, 0, right, A4_LANDSCAPE_HEIGHT), RED), 0.999);
    // The smaller inset lets the check come close to the page's edge, where content that escapes
    // the clipping would show first.
    EXPECT_GT(share(image, pixels(image, 0, 0, p.tx, A4_LANDSCAPE_HEIGHT, 1), WHITE), 0.999);
    EXPECT_GT(share(image, pixels(image, right, 0, A4_LANDSCAPE_WIDTH, A4_LANDSCAPE_HEIGHT, 1), WHITE), 0.999);
    EXPECT_EQ(anywhere(image, BLUE), 0);
}

TEST_F(PlacePage, RotatedPagesAppearAsAViewerShowsThem)
{
    // A portrait page with its upper left quarter red; the quarter moves with the rotation.
    const PageRecipe portrait = coloured_page({0, 0, 595, 842}, fill({0, 421, 297.5, 842}, RED));
    struct Case {
        int rotate;
        bool inherited;
        int quarter;  // 0 upper left, 1 upper right, 2 lower right, 3 lower left
    };
    // The quarters are numbered clockwise and /Rotate turns clockwise, so each 90 degrees moves
    // the red one on by one: 450 is a full turn and one step, -90 one step back to 3.
    const Case cases[] = {{0, false, 0}, {90, false, 1}, {180, false, 2}, {270, false, 3},
                          {-90, false, 3}, {450, false, 1}, {90, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE("rotate " + std::to_string(c.rotate) + (c.inherited ? " inherited" : ""));
        PageRecipe page = portrait;
        if (c.inherited) {
            page.rotate_on_parent = c.rotate;
        } else {
            page.rotate = c.rotate;
        }
        Source source(dir / "gedreht.pdf", page);
        Sheet sheet;
        _place_page(sheet.page(), source.page(), HALF, 0, HALF, A4_LANDSCAPE_HEIGHT);
        sheet.write(dir / "bogen.pdf");

        // Also holds for negative angles, since -90 % 180 is -90 and not zero.
        const bool turned = c.rotate % 180 != 0;
        const Box upright = turned ? Box{0, 0, 842, 595} : Box{0, 0, 595, 842};
        const Placement p = _fit_into_cell(upright, HALF, 0, HALF, A4_LANDSCAPE_HEIGHT);
        const double w = upright.width() * p.scale / 2;
        const double h = upright.height() * p.scale / 2;
        const Image image = render_page(dir / "bogen.pdf", 1);
        // The other three quarters must be white, so a page that is mirrored or turned the wrong
        // way fails as well.
        for (int quarter = 0; quarter < 4; ++quarter) {
            const double left = p.tx + (quarter == 1 || quarter == 2 ? w : 0);
            const double bottom = p.ty + (quarter < 2 ? h : 0);
            EXPECT_GT(share(image, pixels(image, left, bottom, left + w, bottom + h), quarter == c.quarter ? RED : WHITE),
                      0.999)
                << "quarter " << quarter;
        }
    }
}

TEST_F(PlacePage, PrintsPrintableAnnotationsOnly)
{
    PageRecipe page = coloured_page({0, 0, 595, 842}, "");
    // In the annotation flags 4 means print and 2 means hidden. The second annotation has both and
    // must stay out, and the third has no print flag. Each has its own colour, so a wrong one can
    // be told from the others.
    page.annotations = {
        AnnotationRecipe{{100, 600, 300, 800}, fill({0, 0, 200, 200}, GREEN)},                 // printed
        AnnotationRecipe{{300, 100, 500, 300}, fill({0, 0, 200, 200}, BLUE), 4 | 2},           // hidden
        AnnotationRecipe{{100, 100, 300, 300}, fill({0, 0, 200, 200}, RED), 0},                // screen only
    };
    page.rotate = 90;
    Source source(dir / "notizen.pdf", page);
    Sheet sheet;
    _place_page(sheet.page(), source.page(), HALF, 0, HALF, A4_LANDSCAPE_HEIGHT);
    sheet.write(dir / "bogen.pdf");

    // Turned clockwise, the annotation at x 100-300, y 600-800 of the page lands at
    // x 600-800, y 295-495 of the upright 842 x 595 page.
    const Placement p = _fit_into_cell({0, 0, 842, 595}, HALF, 0, HALF, A4_LANDSCAPE_HEIGHT);
    const Image image = render_page(dir / "bogen.pdf", 1);
    // With a scale of 0.49993 and the page starting at (420.94, 148.91), the annotation is
    // expected at about x 720.9 to 820.9 and y 296.4 to 396.4 of the sheet.
    EXPECT_GT(share(image, pixels(image, p.tx + 600 * p.scale, p.ty + 295 * p.scale, p.tx + 800 * p.scale,
                                  p.ty + 495 * p.scale),
                    GREEN),
              0.99);
    EXPECT_EQ(anywhere(image, BLUE), 0);
    EXPECT_EQ(anywhere(image, RED), 0);
}

}  // namespace
}  // namespace bindorel::pdf
