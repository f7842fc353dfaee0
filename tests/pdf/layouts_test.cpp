// The small booklet, the leaves for cutting and stacking and the zine as a run writes them: the page and
// its way up in every cell of rendered sheets, the plan, the cut lines, the texts, links, and what each
// layout refuses.

#include "bindorel/pdf.hpp"
#include "bindorel/pdf/internal/booklet_layout.hpp"
#include "bindorel/pdf/internal/pdf_number.hpp"
#include "bindorel/pdf/internal/plan.hpp"
#include "bindorel/pdf/internal/sheet_geometry.hpp"
#include "bindorel/pdf/internal/print_plan.hpp"
#include "support/files.hpp"
#include "support/reading.hpp"
#include "support/recipes.hpp"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace bindorel::pdf {
namespace {

using testing::DocumentRecipe;
using testing::fill;
using testing::Image;
using testing::lines_of;
using testing::PageRecipe;
using testing::render_page;
using testing::Rgb;
using testing::TempDir;
using testing::write_pdf;

// Eight colours far apart, one per page; a black square marks each page's top left corner.
constexpr std::array<Rgb, 8> COLOURS = {Rgb{230, 40, 40},  Rgb{40, 170, 40},  Rgb{40, 40, 230},  Rgb{230, 210, 30},
                                        Rgb{200, 40, 200}, Rgb{40, 200, 210}, Rgb{240, 130, 20}, Rgb{120, 60, 20}};
// Black and white are missing from COLOURS, so a share of black can only come from a corner mark
// and a white centre can only mean a blank cell.
constexpr Rgb BLACK = {0, 0, 0};
constexpr Rgb WHITE = {255, 255, 255};

// Writes count pages, each in its own colour from COLOURS. There are eight colours, so a count
// above 8 makes at() throw instead of repeating a colour, which would leave two pages looking the
// same.
void write_coloured_pdf(const Path& path, int count)
{
    DocumentRecipe recipe;
    for (int page = 1; page <= count; ++page) {
        PageRecipe recipe_page;
        // PDF coordinates start at the bottom left, so y from 742 to 842 is the top strip of the
        // page. The black square is drawn second, because the full-page fill would cover it
        // otherwise.
        recipe_page.content =
            fill({0, 0, 595, 842}, COLOURS.at(static_cast<std::size_t>(page - 1))) + fill({0, 742, 100, 842}, BLACK);
        recipe.pages.push_back(recipe_page);
    }
    write_pdf(path, recipe);
}

// Runs the whole job and returns its log lines in the order they were reported. A refusal leaves
// as an exception, and the lines logged until then are lost with it. When sheets is given, output
// names a directory for the signatures rather than a single PDF.
std::vector<std::string> run(const Path& input, const Path& output, const BookletOptions& options,
                             OutputMode mode = OutputMode::SHEETS, std::optional<int> sheets = std::nullopt)
{
    std::vector<std::string> log;
    create_booklet_pdf(JobRequest{.input = input, .output = output, .mode = mode, .sheets_per_signature = sheets,
                                  .options = options},
                       {}, [&log](const std::string& line) { log.push_back(line); });
    return log;
}

// A cell as it should be seen on a rendered side: its page (0 for blank) and whether it is turned.
struct Seen {
    int page;
    // The default lets the tables write an upright cell as {6} and spell out only the turned ones.
    bool turned = false;
};

// One row of the render table: the input and layout to run, the one output page to look at, and
// what its grid must show.
struct RenderCase {
    const char* name;
    BookletLayout layout;
    // Pages of the input before padding; at most 8, one for each colour.
    int pages;
    // Counted from 1. With two-sided sheets the odd pages are fronts and the even ones backs, so 4
    // is the back of the second sheet.
    int output_page;
    int columns;
    int rows;
    // Row by row from the top, left to right.
    std::vector<Seen> cells;
    // Kept last so that rows reading left to right can leave it out.
    bool right_to_left = false;
};

// The page a rendered cell shows, by its colour, and whether its corner mark sits at the top left
// (upright) or at the bottom right (turned half round).
void expect_cell(const Image& image, int x0, int y0, int x1, int y1, const Seen& seen, const std::string& where)
{
    // The samples below are fractions of the cell, multiplied before dividing because integer
    // division would turn 2 / 5 into 0. In a cell of 80 by 160 pixels the centre sample runs from
    // 32 to 48 across and from 64 to 96 down, well away from both corners.
    const int w = x1 - x0;
    const int h = y1 - y0;
    const auto centre = [&](const Rgb& colour) {
        return image.share(x0 + w * 2 / 5, y0 + h * 2 / 5, x0 + w * 3 / 5, y0 + h * 3 / 5, colour);
    };
    // A blank has no colour to look up: page 0 would become index -1, a huge std::size_t, and at()
    // would throw. So this case has to return before the lookup.
    if (seen.page == 0) {
        EXPECT_GT(centre(WHITE), 0.95) << where;
        return;
    }
    EXPECT_GT(centre(COLOURS.at(static_cast<std::size_t>(seen.page - 1))), 0.95) << where << ": page " << seen.page;
    // The mark covers 100 of 595 units across and 100 of 842 down, about 17 and 12 percent of the
    // page. The sample stops at 12.5 and 6.25 percent and starts 2.5 percent in, so it stays
    // inside the mark and clear of blurred edges or a narrow margin round the page.
    const double top_left = image.share(x0 + w / 40, y0 + h / 40, x0 + w / 8, y0 + h / 16, BLACK);
    const double bottom_right = image.share(x1 - w / 8, y1 - h / 16, x1 - w / 40, y1 - h / 40, BLACK);
    // Both corners are checked: the mark has to be in the expected one and absent from the other.
    // The mark's share of black tells a half turn from an upright page, which the plain colour in
    // the centre can't.
    EXPECT_GT(seen.turned ? bottom_right : top_left, 0.9) << where << ": page " << seen.page;
    EXPECT_LT(seen.turned ? top_left : bottom_right, 0.1) << where << ": page " << seen.page;
}

// Carries no state of its own; GoogleTest makes a new instance for each row of RENDER_CASES.
class RenderedLayout : public ::testing::TestWithParam<RenderCase> {};

TEST_P(RenderedLayout, EveryCellShowsItsPageTheWayUpTheLayoutSays)
{
    const RenderCase& c = GetParam();
    TempDir dir;
    const Path input = dir / "Heft.pdf";
    write_coloured_pdf(input, c.pages);
    const Path output = dir / "out.pdf";
    run(input, output, BookletOptions{.layout = c.layout, .right_to_left = c.right_to_left});
    const Image image = render_page(output, c.output_page, 24);
    for (int row = 0; row < c.rows; ++row) {
        for (int column = 0; column < c.columns; ++column) {
            // Cells are stored row by row, so row 1, column 2 of a grid four wide is index 1 * 4 +
            // 2 = 6, which is page 8 in the plain zine. A table row with too few cells makes at()
            // throw.
            const Seen& seen = c.cells.at(static_cast<std::size_t>(row * c.columns + column));
            // Each edge is computed from the full width or height, so neighbours share it and
            // rounding doesn't add up. A width of 281 in four columns gives the edges 0, 70, 140,
            // 210 and 281.
            expect_cell(image, image.width * column / c.columns, image.height * row / c.rows,
                        image.width * (column + 1) / c.columns, image.height * (row + 1) / c.rows, seen,
                        "row " + std::to_string(row) + ", column " + std::to_string(column));
        }
    }
}

// On the small booklet the two pages side by side add up to 9 when eight pages are laid out: 8 and
// 1 above 6 and 3, with 2 and 7 above 4 and 5 on the back. Leaves to cut run down the stack: with
// two sheets the left pile holds pages 1 to 4 and the right one 5 to 8, so the first front is 1
// and 5 and its back, seen mirrored, 6 and 2. Numbers past the input's last page become 0.
const RenderCase RENDER_CASES[] = {
    {"zine", BookletLayout::ZINE, 8, 1, 4, 2, {{5, true}, {4, true}, {3, true}, {2, true}, {6}, {7}, {8}, {1}}},
    {"zine_of_six_right_to_left", BookletLayout::ZINE, 6, 1, 4, 2,
     {{2, true}, {3, true}, {4, true}, {5, true}, {1}, {0}, {0}, {6}}, true},
    {"small_front", BookletLayout::SMALL, 8, 1, 2, 2, {{8}, {1}, {6}, {3}}},
    {"small_back", BookletLayout::SMALL, 8, 2, 2, 2, {{2}, {7}, {4}, {5}}},
    {"small_of_five_back", BookletLayout::SMALL, 5, 2, 2, 2, {{2}, {0}, {4}, {5}}},
    {"cut_stack_front", BookletLayout::CUT_STACK, 8, 1, 2, 1, {{1}, {5}}},
    {"cut_stack_back", BookletLayout::CUT_STACK, 8, 2, 2, 1, {{6}, {2}}},
    {"cut_stack_second_back", BookletLayout::CUT_STACK, 7, 4, 2, 1, {{0}, {4}}},
};

// The name becomes part of the test's name, so it has to be unique and made of letters, digits and
// underscores only.
INSTANTIATE_TEST_SUITE_P(Layouts, RenderedLayout, ::testing::ValuesIn(RENDER_CASES),
                         [](const ::testing::TestParamInfo<RenderCase>& param) { return param.param.name; });

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RenderCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const RenderCase& c, std::ostream* out)
{
    *out << c.name;
}

TEST(LayoutPlans, SheetsSidesAndBlanksFollowTheLayout)
{
    struct Case {
        BookletLayout layout;
        int pages;
        OutputMode mode;
        // Sheets of paper per signature; without a value the whole booklet is one signature.
        std::optional<int> signature_sheets;
        int padded;
        int sheets;
        // Printed sides in mode SHEETS, two per sheet but one for the zine; single pages in mode
        // ORDER, where 9 leaves' pages padded to 12 give 12.
        int output_pages;
        int signatures;
    };
    // Padding goes up to full sheets, or to full signatures where they are set. The small booklet
    // takes 8 pages a sheet, so 30 become 32 on 4 sheets with 8 sides, and two sheets a signature
    // make 2 signatures. Leaves take 4 pages a sheet, so the same 32 need 8 sheets.
    const std::vector<Case> cases = {
        {BookletLayout::SMALL, 30, OutputMode::SHEETS, std::nullopt, 32, 4, 8, 1},
        {BookletLayout::SMALL, 1, OutputMode::SHEETS, std::nullopt, 8, 1, 2, 1},
        // A signature of the small booklet counts sheets of paper, two booklet sheets each.
        {BookletLayout::SMALL, 30, OutputMode::SHEETS, 2, 32, 4, 8, 2},
        {BookletLayout::SMALL, 17, OutputMode::SHEETS, 1, 24, 3, 6, 3},
        {BookletLayout::CUT_STACK, 30, OutputMode::SHEETS, std::nullopt, 32, 8, 16, 1},
        {BookletLayout::CUT_STACK, 9, OutputMode::ORDER, std::nullopt, 12, 3, 12, 1},
        {BookletLayout::ZINE, 5, OutputMode::SHEETS, std::nullopt, 8, 1, 1, 1},
        {BookletLayout::ZINE, 8, OutputMode::SHEETS, std::nullopt, 8, 1, 1, 1},
    };
    for (const Case& c : cases) {
        // The plan is worked out from the page count alone, so no PDF has to be written here.
        const BookletResult plan = _plan_for_page_count(c.pages, c.mode, c.signature_sheets, false, c.layout);
        SCOPED_TRACE(to_text(c.layout) + " " + std::to_string(c.pages));
        EXPECT_EQ(plan.padded_pages(), c.padded);
        EXPECT_EQ(plan.blanks_added(), c.padded - c.pages);
        EXPECT_EQ(plan.sheets(), c.sheets);
        EXPECT_EQ(plan.output_pages(), c.output_pages);
        EXPECT_EQ(plan.signature_count(), c.signatures);
    }
}

// What a layout cannot do is refused by the analysis (the live check) and the run alike, before
// anything is written.
TEST(LayoutRefusals, AnalysisAndRunRefuseWhatALayoutCannotDo)
{
    struct Case {
        const char* name;
        BookletOptions options;
        OutputMode mode;
        std::optional<int> sheets;
        int pages;
        // Compared in full, since every refusal throws the same type and only the text shows which
        // rule was hit.
        std::string message;
    };
    // Each row is meant to meet just one refusal. The last one, for example, has 16 pages in
    // signatures of 2 sheets, a division the small booklet accepts, so only the collation marks
    // are left to refuse.
    const std::vector<Case> cases = {
        {"zine of nine", {.layout = BookletLayout::ZINE}, OutputMode::SHEETS, std::nullopt, 9,
         "Ein Zine hat höchstens 8 Seiten."},
        {"small in order", {.layout = BookletLayout::SMALL}, OutputMode::ORDER, std::nullopt, 8,
         "Das kleine Heft gibt es nur als druckfertige Bögen: zwei Seiten pro Blatt reichen dafür nicht."},
        {"zine in order", {.layout = BookletLayout::ZINE}, OutputMode::ORDER, std::nullopt, 8,
         "Ein Zine gibt es nur als druckfertigen Bogen: zwei Seiten pro Blatt reichen dafür nicht."},
        {"leaves in signatures", {.layout = BookletLayout::CUT_STACK}, OutputMode::SHEETS, 2, 8,
         "Einzelblätter werden nicht in Bindelagen aufgeteilt."},
        {"zine in signatures", {.layout = BookletLayout::ZINE}, OutputMode::SHEETS, 1, 8,
         "Ein Zine wird nicht in Bindelagen aufgeteilt."},
        {"creep of leaves", {.layout = BookletLayout::CUT_STACK, .paper_thickness_hundredths = 10}, OutputMode::SHEETS,
         std::nullopt, 8, "Die Papierstärke gilt nur für gefaltete Hefte, nicht für Einzelblätter oder ein Zine."},
        {"fold marks on a zine", {.layout = BookletLayout::ZINE, .fold_marks = true}, OutputMode::SHEETS, std::nullopt,
         8, "Falzmarken gibt es nur für gefaltete Hefte."},
        {"collation marks on leaves", {.layout = BookletLayout::CUT_STACK, .collation_marks = true}, OutputMode::SHEETS,
         std::nullopt, 8, "Lagenmarken gibt es nur für das gefaltete Heft."},
        {"collation marks on a small booklet", {.layout = BookletLayout::SMALL, .collation_marks = true},
         OutputMode::SHEETS, 2, 16, "Lagenmarken gibt es nur für das gefaltete Heft."},
    };
    // One directory serves all cases. The input is written anew each round, while the output must
    // never appear, so no case can leave something behind that the next one trips over.
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Path input = dir / "Heft.pdf";
        testing::write_numbered_pdf(input, c.pages);
        // A run in signatures writes a directory, any other a single PDF, so the name follows the
        // case.
        const Path output = dir / (c.sheets ? "lagen" : "out.pdf");
        try {
            analyze_pdf(input, c.mode, c.sheets, c.options);
            // Reached only when the analysis returns normally. An exception of another type isn't
            // caught below and fails the test too.
            ADD_FAILURE() << "analysed";
        } catch (const InvalidValueError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
        EXPECT_THROW(run(input, output, c.options, c.mode, c.sheets), InvalidValueError);
        // Covers file and directory alike: a run that created its output first and refused
        // afterwards would fail here.
        EXPECT_FALSE(std::filesystem::exists(output));
    }
}

TEST(LayoutTexts, LogPlanAndCheckNameTheLayout)
{
    TempDir dir;
    const Path input = dir / "Heft.pdf";
    testing::write_numbered_pdf(input, 17);
    const BookletOptions small{.layout = BookletLayout::SMALL};
    // 17 pages at one sheet, or 8 pages, per signature make 3 signatures and 24 pages. The front
    // named in the log is that of the first signature, the same 8, 1, 6 and 3 as in the render
    // table.
    const std::vector<std::string> log = run(input, dir / "lagen", small, OutputMode::SHEETS, 1);
    // The log is checked by position. In this run with signatures the mode is the fifth line, in
    // the single-file runs below the third, so an added log line shifts these indexes.
    EXPECT_EQ(log.at(4), "Modus: Druckfertige A4-Bögen, Kleines Heft erzeugen.");
    EXPECT_EQ(log.at(5), "Vorderseite: Seiten 8, 1, 6 und 3.");
    const std::vector<std::string> plan = lines_of(testing::read_bytes(dir / "lagen" / "druckplan.txt"));
    EXPECT_EQ(plan.at(3), "Modus: Druckfertige A4-Bögen, Kleines Heft");
    EXPECT_EQ(plan.at(4), "Optionen: Kleines Heft");
    // Counted from the end, because the finishing text closes the plan and the printing
    // instruction stands right before it.
    EXPECT_EQ(plan.at(plan.size() - 2), "A4 hoch, beidseitig drucken, an der langen Seite spiegeln.");
    EXPECT_EQ(plan.back(), finishing_text(small, true));
    // The numbers follow from the padding: 3 sheets have 6 sides, and 24 - 17 leaves 7 blanks.
    EXPECT_EQ(live_check_text(analyze_pdf(input, OutputMode::SHEETS, 1, small)),
              "17 Eingabeseite(n) · 3 Bindelage(n) · max. 1 Blatt pro Lage · 3 Blatt/Blätter gesamt · 6 A4-Seiten · "
              "7 leere Seite(n) · Kleines Heft");

    const Path eight = dir / "Zine.pdf";
    // Five pages padded to eight, so the cells for pages 6, 7 and 8 read "leer" in the log. The
    // full order would be 5, 4, 3, 2, 6, 7, 8 and 1, row by row from the top left.
    testing::write_numbered_pdf(eight, 5);
    const std::vector<std::string> zine_log = run(eight, dir / "zine.pdf", {.layout = BookletLayout::ZINE});
    EXPECT_EQ(zine_log.at(2), "Modus: Druckfertige A4-Bögen, Zine erzeugen.");
    EXPECT_EQ(zine_log.at(3), "Vorderseite: Seiten 5, 4, 3, 2, leer, leer, leer und 1.");
    const std::vector<std::string> order_log =
        run(eight, dir / "order.pdf", {.layout = BookletLayout::CUT_STACK}, OutputMode::ORDER);
    EXPECT_EQ(order_log.at(2), "Modus: Nur Seitenreihenfolge umsortieren (Einzelblätter).");
}

// The booklet page each text names is the cell the layout really lays out on that sheet, and one sheet
// of paper carries the pages the texts count.
TEST(LayoutTexts, ThePageNamedIsTheCellOfTheLayout)
{
    struct Case {
        BookletLayout layout;
        SheetSize sheet;
        std::string page;
        double short_mm;  // the page's sides, ISO or inch sizes to a millimetre
        double long_mm;
        // Counts both sides of the paper; the zine has all eight on one side.
        int pages_per_sheet;
    };
    // The sizes come from halving the sheet. Legal is 355.6 by 215.9 mm: half is 177.8 by 215.9, a
    // quarter 107.95 by 177.8, an eighth 88.9 by 107.95.
    const std::vector<Case> cases = {
        {BookletLayout::BOOKLET, SheetSize::A4, "A5", 148, 210, 4},
        {BookletLayout::BOOKLET, SheetSize::A3, "A4", 210, 297, 4},
        {BookletLayout::BOOKLET, SheetSize::LETTER, "Halb-Letter", 139.7, 215.9, 4},
        {BookletLayout::BOOKLET, SheetSize::LEGAL, "Halb-Legal", 177.8, 215.9, 4},
        {BookletLayout::SMALL, SheetSize::A4, "A6", 105, 148, 8},
        {BookletLayout::SMALL, SheetSize::A3, "A5", 148, 210, 8},
        {BookletLayout::SMALL, SheetSize::LETTER, "Viertel-Letter", 107.95, 139.7, 8},
        {BookletLayout::SMALL, SheetSize::LEGAL, "Viertel-Legal", 107.95, 177.8, 8},
        {BookletLayout::CUT_STACK, SheetSize::A4, "A5", 148, 210, 4},
        {BookletLayout::CUT_STACK, SheetSize::A3, "A4", 210, 297, 4},
        {BookletLayout::CUT_STACK, SheetSize::LETTER, "Halb-Letter", 139.7, 215.9, 4},
        {BookletLayout::CUT_STACK, SheetSize::LEGAL, "Halb-Legal", 177.8, 215.9, 4},
        {BookletLayout::ZINE, SheetSize::A4, "A7", 74, 105, 8},
        {BookletLayout::ZINE, SheetSize::A3, "A6", 105, 148, 8},
        {BookletLayout::ZINE, SheetSize::LETTER, "Achtel-Letter", 69.85, 107.95, 8},
        {BookletLayout::ZINE, SheetSize::LEGAL, "Achtel-Legal", 88.9, 107.95, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(to_text(c.layout) + " on " + to_text(c.sheet));
        EXPECT_EQ(booklet_page_name(c.sheet, c.layout), c.page);
        EXPECT_EQ(pages_per_sheet(c.layout), c.pages_per_sheet);

        const BookletOptions options{.layout = c.layout, .sheet = c.sheet};
        // Passing exactly one sheet's worth of pages makes every side belong to sheet 1 and lets
        // the cells of all sides add up to pages_per_sheet.
        const std::vector<PrintedSide> sides =
            _printed_sides(c.layout, c.pages_per_sheet, false, _paper_dimensions(options));
        int cells = 0;
        for (const PrintedSide& side : sides) {
            EXPECT_EQ(side.sheet, 1);
            for (const LaidCell& cell : side.cells) {
                ++cells;
                // The shorter and longer sides are compared, so it doesn't matter which way the
                // cell lies. The millimetre of tolerance is for rounded ISO sizes: half of A4's
                // 297 is 148.5, while A5 is listed as 148.
                EXPECT_NEAR(std::min(cell.width, cell.height) / MM_TO_PT, c.short_mm, 1.0);
                EXPECT_NEAR(std::max(cell.width, cell.height) / MM_TO_PT, c.long_mm, 1.0);
            }
        }
        EXPECT_EQ(cells, c.pages_per_sheet);
    }
    // The folded booklet is the default, and its names are today's.
    EXPECT_EQ(booklet_page_name(SheetSize::LETTER), "Halb-Letter");
}

// A link follows its page into a zine cell, turned half round with it: the top left corner of page 2
// lies at the bottom right of the upper row's last cell.
TEST(LayoutLinks, ALinkFollowsItsPageTurnedIntoTheZine)
{
    TempDir dir;
    DocumentRecipe recipe = testing::numbered_pages(8);
    // Index 1 is page 2. The link covers the top left 100 by 100 units of that page.
    recipe.pages.at(1).annotations.push_back(
        {{0, 742, 100, 842}, "", 4, "/Link", "/Border [0 0 0] /A << /S /URI /URI (https://morvelan.example/) >>"});
    const Path input = dir / "Heft.pdf";
    write_pdf(input, recipe);
    const Path output = dir / "zine.pdf";
    run(input, output, {.layout = BookletLayout::ZINE});

    QPDF written;
    written.processFile(output.string().c_str());
    QPDFObjectHandle annots = QPDFPageDocumentHelper(written).getAllPages().at(0).getObjectHandle().getKey("/Annots");
    // Asserted rather than expected, because the lines after it read the array's first entry. The
    // count of one also catches a link that was copied twice.
    ASSERT_TRUE(annots.isArray());
    ASSERT_EQ(annots.getArrayNItems(), 1);
    const QPDFObjectHandle::Rectangle rect = annots.getArrayItem(0).getKey("/Rect").getArrayAsRectangle();
    // Four cells across and two down, each about 210.5 by 297.6 points. The height sets the scale,
    // 297.6 / 842 being slightly less than 210.5 / 595, so the page is about 0.3535 of its size
    // and a narrow margin stays left and right.
    const double width = A4_LANDSCAPE_WIDTH / 4;
    const double scale = std::min(width / 595, A4_LANDSCAPE_HEIGHT / 2 / 842);
    const double right = 3 * width + (width + 595 * scale) / 2;  // the page's right edge, centred in its cell
    const double bottom = A4_LANDSCAPE_HEIGHT / 2 + (A4_LANDSCAPE_HEIGHT / 2 - 842 * scale) / 2;
    // After the half turn the page's left edge lies on the right and its top edge at the bottom.
    // The link therefore starts at the right edge and reaches 100 * scale, about 35 points, to the
    // left, and as far up from the bottom edge.
    EXPECT_NEAR(rect.urx, right, 1e-3);
    EXPECT_NEAR(rect.llx, right - 100 * scale, 1e-3);
    EXPECT_NEAR(rect.lly, bottom, 1e-3);
    EXPECT_NEAR(rect.ury, bottom + 100 * scale, 1e-3);
}

// In mode "order" the leaves come in the order of their sheets, two pages a side, so that a printer's
// two pages per sheet prints the same sheets.
TEST(LayoutOrder, LeavesInOrderModeAreTheSheetsPageByPage)
{
    TempDir dir;
    const Path input = dir / "Heft.pdf";
    testing::write_numbered_pdf(input, 7);
    const Path output = dir / "order.pdf";
    run(input, output, {.layout = BookletLayout::CUT_STACK}, OutputMode::ORDER);
    std::vector<int> shown;
    // Seven pages are padded to eight on two sheets. The sides are 1 and 5, 6 and 2, 3 and 7, then
    // blank and 4; the blank is reported as 0.
    for (int page = 1; page <= testing::page_count(output); ++page) {
        shown.push_back(testing::shown_page_number(output, page));
    }
    EXPECT_EQ(shown, (std::vector<int>{1, 5, 6, 2, 3, 7, 0, 4}));
}

// The cut is drawn on the front of every sheet, where the layout is cut, and nowhere on the folded
// booklet; fold marks of the small booklet sit at the fold of each half.
TEST(LayoutMarks, CutLinesOnTheFrontsFoldMarksAtEachHalf)
{
    TempDir dir;
    const Path input = dir / "Heft.pdf";
    testing::write_numbered_pdf(input, 8);
    // Returns the decoded drawing operators of one page, counted from 1, with all its content
    // streams joined, so that lines can be searched for as text.
    const auto contents = [](const Path& pdf, int page) {
        QPDF document;
        document.processFile(pdf.string().c_str());
        std::string text;
        for (QPDFObjectHandle& stream :
             QPDFPageDocumentHelper(document).getAllPages().at(static_cast<std::size_t>(page - 1)).getPageContents()) {
            // The shared pointer has to live until the bytes are copied, since getBuffer() only
            // points into it.
            const std::shared_ptr<Buffer> data = stream.getStreamData();
            text += std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
        }
        return text;
    };
    struct Case {
        BookletLayout layout;
        bool fold_marks;
        std::string front_line;  // what the front must draw; empty: no cut line at all
    };
    // Formats numbers with the library's own _pdf_number, so the expected operators match the
    // written ones digit for digit.
    const auto n = [](double value) { return _pdf_number(value); };
    const double long_side = A4_LANDSCAPE_WIDTH;
    const double short_side = A4_LANDSCAPE_HEIGHT;
    // The small booklet's sheet stands upright, so its cut runs across the short side at half the
    // long side, about y = 421. The leaves are cut at x = 421 from bottom to top, and the zine
    // only from about x = 210 to 631, leaving the outer columns joined.
    const std::vector<Case> cases = {
        {BookletLayout::BOOKLET, false, ""},
        // Across the middle of the portrait sheet.
        {BookletLayout::SMALL, true, "0 " + n(long_side / 2) + " m " + n(short_side) + " " + n(long_side / 2) + " l S"},
        // Down the middle of the landscape sheet.
        {BookletLayout::CUT_STACK, false, n(long_side / 2) + " 0 m " + n(long_side / 2) + " " + n(short_side) + " l S"},
        // Along the middle, between the two middle columns only.
        {BookletLayout::ZINE, false,
         n(long_side / 4) + " " + n(short_side / 2) + " m " + n(long_side * 3 / 4) + " " + n(short_side / 2) + " l S"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(to_text(c.layout));
        const Path output = dir / "out.pdf";
        run(input, output, {.layout = c.layout, .fold_marks = c.fold_marks});
        const std::string front = contents(output, 1);
        // "[3 3] 0 d" sets the dash pattern of the cut line. Comparing the two conditions also
        // demands that the folded booklet has no such dashes.
        EXPECT_EQ(front.find("[3 3] 0 d") != std::string::npos, !c.front_line.empty());
        if (!c.front_line.empty()) {
            EXPECT_NE(front.find(c.front_line), std::string::npos) << front;
        }
        // The zine has no second page to read, so at() would throw without this check.
        if (testing::page_count(output) > 1) {
            EXPECT_EQ(contents(output, 2).find("[3 3] 0 d"), std::string::npos);
        }
        if (c.fold_marks) {
            // Marks at both ends of each half's fold, the cut line between them.
            const std::string x = n(short_side / 2);
            const double mark_length = 5 * MM_TO_PT;
            // With marks of 5 mm, about 14.2 points, the four run along the vertical fold from 0
            // to 14.2, 406.8 to 420.9, 420.9 to 435.1 and 827.7 to 841.9. The middle two meet at
            // the cut, so each half keeps a mark at both ends once the sheet is cut.
            for (const std::string& mark :
                 {x + " 0 m " + x + " " + n(mark_length) + " l S",
                  x + " " + n(long_side / 2 - mark_length) + " m " + x + " " + n(long_side / 2) + " l S",
                  x + " " + n(long_side / 2) + " m " + x + " " + n(long_side / 2 + mark_length) + " l S",
                  x + " " + n(long_side - mark_length) + " m " + x + " " + n(long_side) + " l S"}) {
                EXPECT_NE(front.find(mark), std::string::npos) << mark;
            }
        }
    }
}

}  // namespace
}  // namespace bindorel::pdf

