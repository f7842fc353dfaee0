// Collation marks: where the bar of each signature sits (a staircase down the spine fold that starts
// again at the top), and on the written sheets only on each signature's outer front, in the strip at
// the fold that every cell keeps free.

#include "bindorel/pdf.hpp"
#include "bindorel/pdf/internal/collation_marks.hpp"
#include "support/files.hpp"
#include "support/reading.hpp"
#include "support/recipes.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace bindorel::pdf {
namespace {

using testing::fill;
using testing::Image;
using testing::PageRecipe;
using testing::Rgb;
using testing::TempDir;

constexpr Rgb WHITE = {255, 255, 255};
constexpr Rgb BLACK = {0, 0, 0};
constexpr Rgb RED = {255, 0, 0};
constexpr double MM = MM_TO_PT;

TEST(CollationMarks, APlaceOnTheSpineForEverySignatureNumber)
{
    struct Case {
        const char* name;
        SheetSize sheet;
        int signature;
        double top_mm;  // below the sheet's top edge
    };
    // A4 and US Letter fit 31 and 32 steps of 6 mm between the 10 mm kept at either edge; A3 46.
    const std::vector<Case> cases = {
        {"the first at the top", SheetSize::A4, 1, 10},
        {"the second one step lower", SheetSize::A4, 2, 16},
        {"the tenth", SheetSize::A4, 10, 64},
        {"the last step above the bottom", SheetSize::A4, 31, 190},
        {"then again from the top", SheetSize::A4, 32, 10},
        {"and on", SheetSize::A4, 33, 16},
        {"A3 has room for more", SheetSize::A3, 46, 280},
        {"A3 starts again after them", SheetSize::A3, 47, 10},
        {"US Letter", SheetSize::LETTER, 32, 196},
        {"US Letter again", SheetSize::LETTER, 33, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SheetDimensions sheet = sheet_dimensions(c.sheet);
        const Box bar = _collation_mark(c.signature, sheet);
        EXPECT_NEAR(sheet.height - bar.top, c.top_mm * MM, 1e-6);
        EXPECT_NEAR(bar.height(), 6 * MM, 1e-6);
        // Across the fold, half on either side.
        EXPECT_NEAR(bar.left, sheet.width / 2 - 1.5 * MM, 1e-6);
        EXPECT_NEAR(bar.right, sheet.width / 2 + 1.5 * MM, 1e-6);
        EXPECT_GE(bar.bottom, 10 * MM - 1e-6);
    }
    // Gathered in order, each bar starts where the one before ends: one unbroken staircase.
    for (const SheetSize size : {SheetSize::A4, SheetSize::A3, SheetSize::LETTER, SheetSize::LEGAL}) {
        const SheetDimensions sheet = sheet_dimensions(size);
        for (int signature = 2; signature <= _collation_mark_steps(sheet); ++signature) {
            EXPECT_NEAR(_collation_mark(signature, sheet).top, _collation_mark(signature - 1, sheet).bottom, 1e-6)
                << to_text(size) << " " << signature;
        }
    }
}

class CollationMarksOnSheets : public ::testing::Test {
protected:
    TempDir dir;

    // Pages filled red edge to edge: at "fill" they cover their cells to the edge of the free area.
    Path red_pages(int count)
    {
        testing::DocumentRecipe recipe;
        for (int i = 0; i < count; ++i) {
            PageRecipe page;
            page.content = fill({0, 0, 595, 842}, RED);
            recipe.pages.push_back(page);
        }
        const Path path = dir / "rot.pdf";
        testing::write_pdf(path, recipe);
        return path;
    }
};

// Rendered at 144 dpi, two pixels to a point: the bar black where it belongs, the strip at the fold
// free of any page all the way down, the pages right beside it, and no bar elsewhere.
TEST_F(CollationMarksOnSheets, OnEachSignaturesOuterFrontInTheStripTheCellsKeepFree)
{
    struct Case {
        const char* name;
        BookletOptions options;
    };
    const std::vector<Case> cases = {
        {"plain", {.scale = PageScale::FILL, .collation_marks = true}},
        {"creep moves the cells towards the fold", {.paper_thickness_hundredths = 50, .scale = PageScale::FILL,
                                                    .collation_marks = true}},
        {"right to left", {.right_to_left = true, .scale = PageScale::FILL, .collation_marks = true}},
    };
    const Path input = red_pages(24);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Path folder = dir / "lagen";
        std::filesystem::remove_all(folder);
        const BookletResult result = create_booklet_pdf(input, folder, OutputMode::SHEETS, {}, {}, 2, c.options);
        ASSERT_EQ(result.signature_count(), 3);
        const SheetDimensions sheet = sheet_dimensions(SheetSize::A4);
        for (const SignatureInfo& signature : result.signatures()) {
            SCOPED_TRACE(signature.index());
            const Path file = *signature.output_path();
            const Image front = testing::render_page(file, 1, 144);
            const auto px = [](double points) { return static_cast<int>(std::lround(points * 2)); };
            const Box bar = _collation_mark(signature.index(), sheet);
            const int left = px(bar.left) + 1;
            const int right = px(bar.right) - 1;
            const int top = px(sheet.height - bar.top) + 1;
            const int bottom = px(sheet.height - bar.bottom) - 1;
            EXPECT_GT(front.share(left, top, right, bottom, BLACK), 0.98) << "the bar";
            // The rest of the strip, above and below the bar, is paper.
            EXPECT_GT(front.share(left, 0, right, top - 3, WHITE), 0.99);
            EXPECT_GT(front.share(left, bottom + 3, right, front.height, WHITE), 0.99);
            // The pages reach the strip on both sides.
            EXPECT_GT(front.share(left - 5, 40, left - 2, front.height - 40, RED), 0.98);
            EXPECT_GT(front.share(right + 2, 40, right + 5, front.height - 40, RED), 0.98);
            // The back and the inner sheet's front carry no bar: their strip is paper all the way.
            for (int page = 2; page <= 3; ++page) {
                const Image other = testing::render_page(file, page, 144);
                EXPECT_GT(other.share(left, 0, right, other.height, WHITE), 0.99) << "page " << page;
            }
        }
    }
}

// A gutter wider than half the bar keeps its width; the bar needs no more.
TEST_F(CollationMarksOnSheets, AWiderGutterStaysAsItIs)
{
    const Path input = red_pages(4);
    const Path with_marks = dir / "mit.pdf";
    const Path without = dir / "ohne.pdf";
    create_booklet_pdf(input, with_marks, OutputMode::SHEETS, {}, {}, std::nullopt,
                       {.gutter_mm = 5, .scale = PageScale::FILL, .collation_marks = true});
    create_booklet_pdf(input, without, OutputMode::SHEETS, {}, {}, std::nullopt,
                       {.gutter_mm = 5, .scale = PageScale::FILL});
    // The same sheets to the pixel but for the bar on the front.
    EXPECT_EQ(testing::render_page(with_marks, 2).rgb, testing::render_page(without, 2).rgb);
    const Image front_with = testing::render_page(with_marks, 1);
    const Image front_without = testing::render_page(without, 1);
    const Box bar = _collation_mark(1, sheet_dimensions(SheetSize::A4));
    int differing = 0;
    int in_bar = 0;
    for (int y = 0; y < front_with.height; ++y) {
        for (int x = 0; x < front_with.width; ++x) {
            const bool near_bar = x >= bar.left - 2 && x <= bar.right + 2 && y >= front_with.height - bar.top - 2 &&
                                  y <= front_with.height - bar.bottom + 2;
            if (front_with.at(x, y) != front_without.at(x, y)) {
                ++(near_bar ? in_bar : differing);
            }
        }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(in_bar, 100) << "the bar is drawn";
}

}  // namespace
}  // namespace bindorel::pdf
