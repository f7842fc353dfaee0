// The page layout on the sheets: gutter and margin kept free in every cell, the three page scales,
// white margins trimmed by the ink of the pages, and fold marks; with turned pages, creep and
// right-to-left binding on top, and refused where they cannot apply.

#include "bindorel/pdf.hpp"
#include "bindorel/pdf/internal/booklet_layout.hpp"
#include "bindorel/pdf/internal/composition.hpp"
#include "bindorel/pdf/internal/ink_box.hpp"
#include "bindorel/pdf/internal/input.hpp"
#include "support/files.hpp"
#include "support/reading.hpp"
#include "support/recipes.hpp"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <regex>

namespace bindorel::pdf {
namespace {

using testing::DocumentRecipe;
using testing::fill;
using testing::Image;
using testing::PageRecipe;
using testing::read_bytes;
using testing::render_page;
using testing::Rgb;
using testing::TempDir;
using testing::write_numbered_pdf;
using testing::write_pdf;

constexpr Rgb WHITE = {255, 255, 255};
constexpr Rgb RED = {255, 0, 0};
constexpr Rgb BLACK = {0, 0, 0};
constexpr double MM = MM_TO_PT;
constexpr double HALF = A4_LANDSCAPE_WIDTH / 2;
constexpr double HEIGHT = A4_LANDSCAPE_HEIGHT;

// A page of the given box filled edge to edge with colour.
PageRecipe filled_page(const testing::Rect& media, const Rgb& colour = RED, std::optional<int> rotate = {})
{
    PageRecipe page;
    page.media_box = media;
    page.rotate = rotate;
    page.content = fill(media, colour);
    return page;
}

QPDFPageObjectHelper first_page(const std::unique_ptr<QPDF>& document)
{
    return QPDFPageDocumentHelper(*document).getAllPages().at(0);
}

std::string content_of(QPDFPageObjectHelper page)
{
    std::string content;
    for (QPDFObjectHandle& stream : page.getPageContents()) {
        const std::shared_ptr<Buffer> data = stream.getStreamData();
        content.append(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
    }
    return content;
}

// The clip rectangles ("x y w h re W n") of the drawings on a sheet, in the order drawn.
std::vector<std::array<double, 4>> clips_of(QPDFPageObjectHelper sheet)
{
    const std::string content = content_of(sheet);
    const std::regex clip(R"(q (\S+) (\S+) (\S+) (\S+) re W n )");
    std::vector<std::array<double, 4>> found;
    for (std::sregex_iterator it(content.begin(), content.end(), clip), end; it != end; ++it) {
        found.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4])});
    }
    return found;
}

// Pixel rows and columns of a sheet rendered at 72 dpi, where a point is a pixel; y upwards in points.
struct PixelRect {
    int x0;
    int y0;
    int x1;
    int y1;
};
PixelRect pixels(const Box& box, const Image& image, int inset)
{
    return {static_cast<int>(std::ceil(box.left)) + inset, image.height - static_cast<int>(box.top) + inset,
            static_cast<int>(box.right) - inset, image.height - static_cast<int>(std::ceil(box.bottom)) - inset};
}

double share(const Image& image, const PixelRect& r, const Rgb& colour)
{
    if (r.x1 <= r.x0 || r.y1 <= r.y0) {
        return 1;  // an empty strip holds nothing of any colour
    }
    return image.share(std::max(r.x0, 0), std::max(r.y0, 0), std::min(r.x1, image.width),
                       std::min(r.y1, image.height), colour);
}

// Everything outside box is paper, with two pixels of antialiasing allowed at its edges.
void expect_white_outside(const Image& image, const Box& box)
{
    const Box sheet{0, 0, static_cast<double>(image.width), static_cast<double>(image.height)};
    EXPECT_GT(share(image, pixels({sheet.left, sheet.bottom, box.left - 2, sheet.top}, image, 0), WHITE), 0.99);
    EXPECT_GT(share(image, pixels({box.right + 2, sheet.bottom, sheet.right, sheet.top}, image, 0), WHITE), 0.99);
    EXPECT_GT(share(image, pixels({box.left, sheet.bottom, box.right, box.bottom - 2}, image, 0), WHITE), 0.99);
    EXPECT_GT(share(image, pixels({box.left, box.top + 2, box.right, sheet.top}, image, 0), WHITE), 0.99);
}

class PageLayout : public ::testing::Test {
protected:
    TempDir dir;

    Path write(const std::string& name, const std::vector<PageRecipe>& pages)
    {
        DocumentRecipe recipe;
        recipe.pages = pages;
        const Path path = dir / name;
        write_pdf(path, recipe);
        return path;
    }

    std::vector<std::string> run(const Path& input, const Path& output, const BookletOptions& options,
                                 OutputMode mode = OutputMode::SHEETS, std::optional<int> sheets = std::nullopt)
    {
        std::vector<std::string> log;
        create_booklet_pdf(input, output, mode, {}, [&log](const std::string& line) { log.push_back(line); }, sheets,
                           options);
        return log;
    }
};

// Where one page lands in the left or right cell of an A4 sheet, in points: the free area the insets
// leave, the scale of each mode, and the centring in that area; turned pages and creep on top.
TEST_F(PageLayout, PlacementTableInPoints)
{
    struct Case {
        const char* name;
        testing::Rect media;
        std::optional<int> rotate;
        bool turn;
        bool right_cell;
        CellInsets insets;
        PageScale scale;
        double shift;
        Box area;        // the free area expected
        double scale_is; // the page's scale expected
        bool clipped;
        bool overflows;
    };
    const double g = 10 * MM;
    const double m = 5 * MM;
    const CellInsets both{g, m, m, m};
    const double aw = HALF - g - m;  // the free width and height with both
    const double ah = HEIGHT - 2 * m;
    const Box left_area{m, m, HALF - g, HEIGHT - m};
    const Box right_area{HALF + g, m, 2 * HALF - m, HEIGHT - m};
    const std::vector<Case> cases = {
        {"portrait, defaults", {0, 0, 595, 842}, {}, false, false, {}, PageScale::FIT, 0, {0, 0, HALF, HEIGHT},
         std::min(HALF / 595, HEIGHT / 842), false, false},
        {"portrait, fit, left", {0, 0, 595, 842}, {}, false, false, both, PageScale::FIT, 0, left_area,
         std::min(aw / 595, ah / 842), false, false},
        {"portrait, fit, right: the gutter is on its left", {0, 0, 595, 842}, {}, false, true, both, PageScale::FIT, 0,
         right_area, std::min(aw / 595, ah / 842), false, false},
        {"portrait, actual size: larger than the cell", {0, 0, 595, 842}, {}, false, false, both, PageScale::ACTUAL, 0,
         left_area, 1, true, true},
        {"small page at actual size fits", {0, 0, 200, 300}, {}, false, true, both, PageScale::ACTUAL, 0, right_area,
         1, false, false},
        {"portrait, fill", {0, 0, 595, 842}, {}, false, false, both, PageScale::FILL, 0, left_area,
         std::max(aw / 595, ah / 842), true, true},
        {"landscape, fit", {0, 0, 842, 595}, {}, false, true, both, PageScale::FIT, 0, right_area,
         std::min(aw / 842, ah / 595), false, false},
        {"landscape, fill: the sides are cut", {0, 0, 842, 595}, {}, false, false, both, PageScale::FILL, 0,
         left_area, ah / 595, true, true},
        {"landscape turned, fit", {0, 0, 842, 595}, {}, true, false, both, PageScale::FIT, 0, left_area,
         std::min(aw / 595, ah / 842), false, false},
        {"/Rotate 90, fill", {0, 0, 842, 595}, 90, false, true, both, PageScale::FILL, 0, right_area,
         std::max(aw / 595, ah / 842), true, true},
        {"gutter only", {0, 0, 595, 842}, {}, false, false, {g, 0, 0, 0}, PageScale::FIT, 0,
         {0, 0, HALF - g, HEIGHT}, std::min((HALF - g) / 595, HEIGHT / 842), false, false},
        {"margin only", {0, 0, 595, 842}, {}, false, true, {0, m, m, m}, PageScale::FIT, 0,
         {HALF, m, 2 * HALF - m, HEIGHT - m}, std::min((HALF - m) / 595, (HEIGHT - 2 * m) / 842), false, false},
        {"creep moves the fitted page into the gutter, clipped", {0, 0, 595, 842}, {}, false, false, both,
         PageScale::FIT, 2 * MM, left_area, std::min(aw / 595, ah / 842), true, false},
        {"creep on the right cell", {0, 0, 595, 842}, {}, false, true, both, PageScale::FIT, -2 * MM, right_area,
         std::min(aw / 595, ah / 842), true, false},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const Path path = write("page-" + std::to_string(i) + ".pdf", {filled_page(c.media, RED, c.rotate)});
        const std::unique_ptr<QPDF> document = _read_pdf(path);
        Cell cell{c.right_cell ? HALF : 0, 0, HALF, HEIGHT, c.turn, c.shift, !c.right_cell, c.insets, c.scale};
        const PagePlacement placed = _page_placement(first_page(document), cell);
        const Box area = _free_area(cell);
        EXPECT_NEAR(area.left, c.area.left, 1e-9);
        EXPECT_NEAR(area.right, c.area.right, 1e-9);
        EXPECT_NEAR(area.bottom, c.area.bottom, 1e-9);
        EXPECT_NEAR(area.top, c.area.top, 1e-9);
        EXPECT_NEAR(placed.fit.scale, c.scale_is, 1e-12);
        EXPECT_EQ(placed.clipped, c.clipped);
        EXPECT_EQ(placed.overflows, c.overflows);
        EXPECT_EQ(placed.clip, area);
        // Centred in the free area, moved by the shift.
        const double w = placed.placed.width() * placed.fit.scale;
        const double h = placed.placed.height() * placed.fit.scale;
        EXPECT_NEAR(placed.fit.tx + w / 2, (c.area.left + c.area.right) / 2 + c.shift, 1e-9);
        EXPECT_NEAR(placed.fit.ty + h / 2, (c.area.bottom + c.area.top) / 2, 1e-9);
        if (c.scale == PageScale::FIT) {
            EXPECT_LE(w, c.area.width() + 1e-9);
            EXPECT_LE(h, c.area.height() + 1e-9);
            EXPECT_TRUE(std::abs(w - c.area.width()) < 1e-9 || std::abs(h - c.area.height()) < 1e-9);
        }
        if (c.scale == PageScale::FILL) {
            EXPECT_GE(w, c.area.width() - 1e-9);
            EXPECT_GE(h, c.area.height() - 1e-9);
        }
        // What can be clicked lies within the free area.
        const CellMapping mapping = _cell_mapping(first_page(document), cell);
        EXPECT_GE(mapping.shown.left, c.area.left - 1e-9);
        EXPECT_LE(mapping.shown.right, c.area.right + 1e-9);
        EXPECT_GE(mapping.shown.bottom, c.area.bottom - 1e-9);
        EXPECT_LE(mapping.shown.top, c.area.top + 1e-9);
    }
}

// The trimmed part of a page is a part of the page as shown: turned with the page when landscape
// pages are turned, and what is fitted into the free area.
TEST_F(PageLayout, TrimIsTurnedWithThePage)
{
    struct Case {
        const char* name;
        testing::Rect media;
        bool turn;
        Box trim;
        Box placed;  // in the page's upright space
    };
    const std::vector<Case> cases = {
        {"portrait", {0, 0, 595, 842}, false, {0.1, 0.2, 0.5, 0.9}, {59.5, 168.4, 297.5, 757.8}},
        {"landscape, not turned", {0, 0, 842, 595}, false, {0.1, 0.2, 0.5, 0.9}, {84.2, 119, 421, 535.5}},
        // Turned counter-clockwise, the top edge goes to the left: [1 - top, left, 1 - bottom, right].
        {"landscape, turned", {0, 0, 842, 595}, true, {0.1, 0.2, 0.5, 0.9}, {59.5, 84.2, 476, 421}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const Path path = write("trim-" + std::to_string(i) + ".pdf", {filled_page(c.media)});
        const std::unique_ptr<QPDF> document = _read_pdf(path);
        const Cell cell{0, 0, HALF, HEIGHT, c.turn, 0, true, {}, PageScale::FIT, c.trim};
        const PagePlacement placed = _page_placement(first_page(document), cell);
        EXPECT_NEAR(placed.placed.left, c.placed.left, 1e-9);
        EXPECT_NEAR(placed.placed.bottom, c.placed.bottom, 1e-9);
        EXPECT_NEAR(placed.placed.right, c.placed.right, 1e-9);
        EXPECT_NEAR(placed.placed.top, c.placed.top, 1e-9);
        EXPECT_NEAR(placed.fit.scale, std::min(HALF / c.placed.width(), HEIGHT / c.placed.height()), 1e-12);
        EXPECT_TRUE(placed.clipped);  // the rest of the page is cut away
    }
}

// Whole runs, checked on the content streams and by rendering: the ink of every page lies in its free
// area, nothing lies in the margins or across the fold, and the log names the pages cut at actual size.
TEST_F(PageLayout, RenderedSheetsKeepGutterAndMarginFree)
{
    const Path portrait = write("hoch.pdf", std::vector<PageRecipe>(4, filled_page({0, 0, 595, 842})));
    const Path landscape = write("quer.pdf", std::vector<PageRecipe>(4, filled_page({0, 0, 842, 595})));
    const Path mixed = write("gemischt.pdf", {filled_page({0, 0, 595, 842}), filled_page({0, 0, 842, 595}),
                                              filled_page({0, 0, 300, 400}), filled_page({0, 0, 1190, 1684})});
    struct Case {
        const char* name;
        Path input;
        BookletOptions options;
        bool area_filled;  // every free area is covered by its page
        std::vector<std::string> cut_line;
    };
    const std::vector<Case> cases = {
        {"portrait, fit", portrait, {.gutter_mm = 12, .margin_mm = 8}, false, {}},
        {"portrait, actual", portrait, {.gutter_mm = 6, .margin_mm = 10, .scale = PageScale::ACTUAL}, true,
         {"Originalgröße: Seite(n) 1-4 passen nicht in ihre Zelle und werden dort abgeschnitten."}},
        {"landscape, fill", landscape, {.gutter_mm = 15, .margin_mm = 3, .scale = PageScale::FILL}, true, {}},
        {"landscape turned, fit, right to left", landscape,
         {.turn_landscape = true, .right_to_left = true, .gutter_mm = 10, .margin_mm = 10}, false, {}},
        {"mixed sizes, actual", mixed, {.gutter_mm = 20, .margin_mm = 20, .scale = PageScale::ACTUAL}, false,
         {"Originalgröße: Seite(n) 1-2, 4 passen nicht in ihre Zelle und werden dort abgeschnitten."}},
        {"mixed sizes, fill, creep", mixed,
         {.paper_thickness_hundredths = 100, .gutter_mm = 8, .margin_mm = 4, .scale = PageScale::FILL}, true, {}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const Path output = dir / ("out-" + std::to_string(i) + ".pdf");
        const std::vector<std::string> log = run(c.input, output, c.options);
        std::vector<std::string> cut_lines;
        for (const std::string& line : log) {
            if (line.rfind("Originalgröße:", 0) == 0) {
                cut_lines.push_back(line);
            }
        }
        EXPECT_EQ(cut_lines, c.cut_line);

        const double g = c.options.gutter_mm * MM;
        const double m = c.options.margin_mm * MM;
        const Box left{m, m, HALF - g, HEIGHT - m};
        const Box right{HALF + g, m, 2 * HALF - m, HEIGHT - m};
        const std::unique_ptr<QPDF> written = _read_pdf(output);
        const std::vector<QPDFPageObjectHelper> sheets = QPDFPageDocumentHelper(*written).getAllPages();
        ASSERT_EQ(sheets.size(), 2u);
        for (int side = 1; side <= 2; ++side) {
            SCOPED_TRACE(side);
            // Both cells of the first sheet carry pages (1 and 4, or 4 and 1), the second's too.
            for (const std::array<double, 4>& clip : clips_of(sheets[static_cast<std::size_t>(side - 1)])) {
                const Box& area = clip[0] < HALF ? left : right;
                EXPECT_NEAR(clip[0], area.left, 1e-3);
                EXPECT_NEAR(clip[1], area.bottom, 1e-3);
                EXPECT_NEAR(clip[2], area.width(), 1e-3);
                EXPECT_NEAR(clip[3], area.height(), 1e-3);
            }
            const Image image = render_page(output, side);
            ASSERT_EQ(image.width, 842);
            // Nothing in the margins, nothing in the gutter on either side of the fold.
            expect_white_outside(image, {left.left, left.bottom, right.right, right.top});
            EXPECT_GT(share(image, pixels({left.right + 2, 0, right.left - 2, HEIGHT}, image, 0), WHITE), 0.99);
            if (c.area_filled) {
                EXPECT_GT(share(image, pixels(left, image, 2), RED), 0.99);
                EXPECT_GT(share(image, pixels(right, image, 2), RED), 0.99);
            } else {
                EXPECT_GT(share(image, pixels(left, image, 2), RED), 0.3);
                EXPECT_GT(share(image, pixels(right, image, 2), RED), 0.3);
            }
        }
    }
}

// The ink of a page found by rendering: a page with wide white margins gives the box of what it draws,
// /Rotate turns the box with the page, and a page without ink has none.
TEST_F(PageLayout, InkBoxesAreFoundByRendering)
{
    PageRecipe odd;
    odd.content = fill({100, 200, 300, 500}, BLACK);
    PageRecipe even;
    even.content = fill({250, 300, 500, 700}, BLACK) + "0 0 1 rg 300 100 20 20 re f\n";
    PageRecipe blank;
    blank.content = "% nothing\n";
    PageRecipe turned = odd;
    turned.rotate = 90;
    const Path input = write("raender.pdf", {odd, even, blank, turned});
    const std::unique_ptr<QPDF> document = _read_pdf(input);
    const std::vector<std::optional<Box>> ink = _ink_boxes(*document);
    ASSERT_EQ(ink.size(), 4u);
    // As fractions of the page as shown; a pixel at 36 dpi is 2 points, one more is added on each side.
    const auto expect_box = [](const std::optional<Box>& found, const Box& points, double width, double height) {
        ASSERT_TRUE(found);
        const double slack = 4.5;
        EXPECT_NEAR(found->left * width, points.left, slack);
        EXPECT_NEAR(found->bottom * height, points.bottom, slack);
        EXPECT_NEAR(found->right * width, points.right, slack);
        EXPECT_NEAR(found->top * height, points.top, slack);
        EXPECT_LE(found->left * width, points.left);
        EXPECT_GE(found->right * width, points.right);
        EXPECT_LE(found->bottom * height, points.bottom);
        EXPECT_GE(found->top * height, points.top);
    };
    expect_box(ink[0], {100, 200, 300, 500}, 595, 842);
    expect_box(ink[1], {250, 100, 500, 700}, 595, 842);
    EXPECT_FALSE(ink[2]);
    // Turned clockwise, (x, y) is shown at (y, 595 - x).
    expect_box(ink[3], {200, 295, 500, 495}, 842, 595);

    // One common box for the odd and one for the even pages; a page without ink keeps its box.
    const std::vector<std::optional<Box>> trims =
        _common_trims({Box{0.2, 0.3, 0.5, 0.6}, Box{0.4, 0.1, 0.9, 0.8}, std::nullopt, std::nullopt,
                       Box{0.1, 0.4, 0.4, 0.9}, Box{0.5, 0.2, 0.95, 0.7}});
    const std::vector<std::optional<Box>> expected = {Box{0.1, 0.3, 0.5, 0.9}, Box{0.4, 0.1, 0.95, 0.8},
                                                      std::nullopt,            std::nullopt,
                                                      Box{0.1, 0.3, 0.5, 0.9}, Box{0.4, 0.1, 0.95, 0.8}};
    EXPECT_EQ(trims, expected);
}

// A document whose pages carry a small block of text in wide white margins: trimmed, the block fills
// the free area of its cell, pages of one parity keep one scale, and a blank page stays blank.
TEST_F(PageLayout, TrimmedPagesFillTheirCells)
{
    PageRecipe odd;
    odd.content = fill({150, 250, 445, 667}, BLACK);  // 295 x 417: the shape of the cell
    PageRecipe odd_smaller;
    odd_smaller.content = fill({200, 300, 350, 500}, BLACK);
    PageRecipe even;
    even.content = fill({100, 100, 200, 241}, BLACK);
    const Path input = write("text.pdf", {odd, even, odd_smaller, even});
    const Path output = dir / "getrimmt.pdf";
    const std::vector<std::string> log = run(input, output, BookletOptions{.margin_mm = 5, .trim_white = true});
    EXPECT_NE(std::find(log.begin(), log.end(), "Weiße Ränder: Die Seiten werden nach ihrem bedruckten Bereich eingepasst."),
              log.end());
    // Sheet 1, front: page 4 (even) on the left, page 1 (odd) on the right.
    const Image front = render_page(output, 1);
    const double m = 5 * MM;
    const Box right{HALF, m, 2 * HALF - m, HEIGHT - m};
    // Page 1's block fills the right cell's free area but for the pixels added around the ink.
    EXPECT_GT(share(front, pixels({right.left + 8, right.bottom + 8, right.right - 8, right.top - 8}, front, 0), BLACK),
              0.99);
    expect_white_outside(front, {m, m, right.right, right.top});
    // Page 3 (odd, on the right of the back) is scaled as page 1: its block is a part of the same
    // common box.
    const Image back = render_page(output, 2);
    const double scale = (HEIGHT - 2 * m) / 417.0;
    const double block_height = 200 * scale;
    int rows = 0;
    for (int y = 0; y < back.height; ++y) {
        if (back.share(static_cast<int>(HALF) + 1, y, back.width, y + 1, BLACK) > 0) {
            ++rows;
        }
    }
    EXPECT_NEAR(rows, block_height, 4 * scale + 2);

    // Without trimming the block stays small, as the page is.
    const Path plain = dir / "plain.pdf";
    run(input, plain, BookletOptions{.margin_mm = 5});
    EXPECT_LT(render_page(plain, 1).share(static_cast<int>(HALF), 0, 842, 595, BLACK), 0.3);
}

// Fold marks: two short lines on the fold at the top and bottom edge of each front, none on the backs,
// and the pages keep the strip free.
TEST_F(PageLayout, FoldMarksOnTheFrontsOutsideTheCells)
{
    const Path input = write("voll.pdf", std::vector<PageRecipe>(8, filled_page({0, 0, 595, 842})));
    const Path output = dir / "marken.pdf";
    run(input, output, BookletOptions{.fold_marks = true});
    const std::unique_ptr<QPDF> written = _read_pdf(output);
    const std::vector<QPDFPageObjectHelper> sheets = QPDFPageDocumentHelper(*written).getAllPages();
    ASSERT_EQ(sheets.size(), 4u);
    const std::string mark = "420.94488188976385 0 m 420.94488188976385 14.173228346456694 l S "
                             "420.94488188976385 581.1023622047245 m 420.94488188976385 595.2755905511812 l S";
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        EXPECT_EQ(content_of(sheets[i]).find(mark) != std::string::npos, i % 2 == 0) << i;
    }
    const int length = static_cast<int>(FOLD_MARK_LENGTH);
    const Image front = render_page(output, 1);
    const Image back = render_page(output, 2);
    const int fold = static_cast<int>(HALF);
    for (const auto& [y0, y1] : {std::pair{0, length - 1}, std::pair{front.height - length + 1, front.height}}) {
        EXPECT_GT(front.share(fold - 1, y0, fold + 2, y1, BLACK), 0.3);  // the line
        EXPECT_GT(front.share(fold - 1, y0, fold + 2, y1, WHITE), 0.3);  // a thin one
        EXPECT_GT(front.share(0, y0, fold - 3, y1, WHITE), 0.99);       // beside it, paper
        EXPECT_GT(front.share(fold + 3, y0, front.width, y1, WHITE), 0.99);
        EXPECT_GT(back.share(0, y0, back.width, y1, WHITE), 0.99);      // no marks on the back
    }
    // The pages fill the rest: the free area between the marks.
    EXPECT_GT(front.share(30, length + 2, fold - 30, front.height - length - 2, RED), 0.99);
}

TEST_F(PageLayout, RefusedWhereTheyCannotApply)
{
    struct Case {
        const char* name;
        OutputMode mode;
        BookletOptions options;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"gutter too wide", OutputMode::SHEETS, {.gutter_mm = 21}, "Der Bundsteg muss zwischen 0 und 20 mm liegen."},
        {"negative margin", OutputMode::SHEETS, {.margin_mm = -1}, "Der Rand muss zwischen 0 und 20 mm liegen."},
        {"gutter in order", OutputMode::ORDER, {.gutter_mm = 5}, "Der Bundsteg gilt nur für druckfertige Bögen."},
        {"margin in order", OutputMode::ORDER, {.margin_mm = 5}, "Der Rand gilt nur für druckfertige Bögen."},
        {"scale in order", OutputMode::ORDER, {.scale = PageScale::ACTUAL},
         "Die Skalierung gilt nur für druckfertige Bögen."},
        {"trimming in order", OutputMode::ORDER, {.trim_white = true},
         "Weiße Ränder werden nur auf druckfertigen Bögen entfernt."},
        {"fold marks in order", OutputMode::ORDER, {.fold_marks = true},
         "Falzmarken gibt es nur auf druckfertigen Bögen."},
        {"collation marks in order", OutputMode::ORDER, {.collation_marks = true},
         "Lagenmarken gibt es nur auf druckfertigen Bögen."},
    };
    write_numbered_pdf(dir / "Heft.pdf", 6);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Path output = dir / "out.pdf";
        try {
            run(dir / "Heft.pdf", output, c.options, c.mode);
            ADD_FAILURE() << "accepted";
        } catch (const InvalidValueError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
        EXPECT_FALSE(std::filesystem::exists(output));
    }
    EXPECT_NO_THROW(analyze_pdf(dir / "Heft.pdf", OutputMode::SHEETS, std::nullopt,
                                BookletOptions{.gutter_mm = 20, .margin_mm = 20}));
}

TEST(PageLayoutTexts, SummaryAndValues)
{
    EXPECT_EQ(options_summary(BookletOptions{.gutter_mm = 5, .margin_mm = 10, .scale = PageScale::ACTUAL,
                                             .trim_white = true, .fold_marks = true}),
              "Bundsteg 5 mm, Rand 10 mm, Originalgröße, Weiße Ränder entfernt, Falzmarken");
    EXPECT_EQ(options_summary(BookletOptions{.right_to_left = true, .scale = PageScale::FILL}),
              "Bindung rechts, Füllen");
    for (PageScale scale : {PageScale::FIT, PageScale::ACTUAL, PageScale::FILL}) {
        EXPECT_EQ(page_scale_from_text(to_text(scale)), scale);
    }
    EXPECT_EQ(page_scale_from_text("Fit"), std::nullopt);
    EXPECT_EQ(page_scale_name(PageScale::FIT), "Einpassen");
}

// FNV-1a over the bytes: a fingerprint of an output file.
std::uint64_t fingerprint(const std::string& bytes)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : bytes) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    return hash;
}

// The plain booklet's bytes, pinned so that no option changes them at its default: sheets, the page
// order, and signatures with creep, whose clipping the free area decides. The page order's fingerprint
// is the one from before the page layout options existed; those of sheets changed twice since, when a
// sheet came to be drawn with one content stream in place of one per cell and mark, and when the forms
// of pages with equal resources came to share them (their pages render pixel for pixel as before).
TEST_F(PageLayout, DefaultOutputStaysByteForByte)
{
    write_numbered_pdf(dir / "Heft.pdf", 6);
    run(dir / "Heft.pdf", dir / "Heft-druckbogen.pdf", BookletOptions{});
    EXPECT_EQ(fingerprint(read_bytes(dir / "Heft-druckbogen.pdf")), 17901455276405406912u);
    run(dir / "Heft.pdf", dir / "Heft-seitenfolge.pdf", BookletOptions{}, OutputMode::ORDER);
    EXPECT_EQ(fingerprint(read_bytes(dir / "Heft-seitenfolge.pdf")), 9866148762501936449u);
    write_numbered_pdf(dir / "Lang.pdf", 45);
    run(dir / "Lang.pdf", dir / "lagen", BookletOptions{.paper_thickness_hundredths = 20}, OutputMode::SHEETS, 5);
    EXPECT_EQ(fingerprint(read_bytes(dir / "lagen" / "Lang-lage-02.pdf")), 10952589944779826796u);
}

}  // namespace
}  // namespace bindorel::pdf
