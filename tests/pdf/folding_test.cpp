// The layouts' placement run through paper: every sheet printed as the engine lays it out, then cut,
// stacked and folded as the printed instructions say, must read 1, 2, 3, ... upright, bound on the
// reading side.

#include "bindorel/pdf/internal/booklet_layout.hpp"
#include "bindorel/pdf/internal/plan.hpp"
#include "bindorel/pdf/internal/print_plan.hpp"
#include "bindorel/pdf/plan_text.hpp"
#include "support/paper_model.hpp"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bindorel::pdf {
namespace {

using testing::Axis;
using testing::PaperPile;
using testing::Part;
using testing::Piece;
using testing::Place;
using testing::PrintedCell;
using testing::ReadPage;
using testing::Turn;

// The turn between the sides that the printing line names; absent for one-sided printing.
std::optional<Turn> duplex_of(const std::string& printing)
{
    if (printing.find("einseitig drucken.") != std::string::npos) {
        return std::nullopt;
    }
    if (printing.find("beidseitig drucken, an der kurzen Seite spiegeln.") != std::string::npos) {
        return Turn::SHORT_EDGE;
    }
    if (printing.find("beidseitig drucken, an der langen Seite spiegeln.") != std::string::npos) {
        return Turn::LONG_EDGE;
    }
    ADD_FAILURE() << "a printing line the paper does not know: " << printing;
    return std::nullopt;
}

// A piece by where it was printed.
testing::PieceFilter at_cell(int column, int row)
{
    return [column, row](const Piece& piece) { return piece.column == column && piece.row == row; };
}

// The sheets are taken from the printer as a pile of fronts up, the first sheet on top. Each step the
// instructions name, done to that pile; right-to-left mirrors what is done left and right.
using Finishing = std::function<PaperPile(PaperPile, bool right_to_left)>;

PaperPile folded_in_the_middle(PaperPile pile, bool right_to_left)
{
    const testing::Rect outline = pile.outline();
    // The cover's half stays up; the other half goes under it, so the first sheet ends up outside.
    pile.fold(Axis::VERTICAL, (outline.x0 + outline.x1) / 2, right_to_left ? Part::HIGH : Part::LOW, Place::UNDER);
    return pile;
}

PaperPile cut_across_and_folded(PaperPile pile, bool right_to_left)
{
    const testing::Rect outline = pile.outline();
    auto [lower, upper] = pile.cut(Axis::HORIZONTAL, (outline.y0 + outline.y1) / 2);
    return folded_in_the_middle(PaperPile::stacked({upper, lower}), right_to_left);
}

PaperPile cut_down_and_stacked(PaperPile pile, bool)
{
    const testing::Rect outline = pile.outline();
    auto [left, right] = pile.cut(Axis::VERTICAL, (outline.x0 + outline.x1) / 2);
    return PaperPile::stacked({left, right});
}

// The zine: slit between the two middle columns along the middle line, folded lengthwise with the
// print outside, pushed together from its ends and laid flat with the cover on top.
PaperPile zine_folded(PaperPile pile, bool right_to_left)
{
    const testing::Rect o = pile.outline();
    const double quarter = (o.x1 - o.x0) / 4;
    const double middle = (o.y0 + o.y1) / 2;
    pile.slit({o.x0 + quarter, middle, o.x0 + 3 * quarter, middle});
    pile.fold(Axis::HORIZONTAL, middle, Part::HIGH, Place::UNDER);
    // The cover's end stays where it is.
    pile.push_together(o.x0 + quarter, o.x0 + 3 * quarter, right_to_left ? Part::LOW : Part::HIGH);
    return pile;
}

// The finishing texts the paper knows, and what they mean for it.
Finishing finishing_for(const std::string& text)
{
    const std::map<std::string, Finishing> known = {
        {finishing_text({}, false), folded_in_the_middle},
        {finishing_text({}, true), folded_in_the_middle},
        {finishing_text({.layout = BookletLayout::SMALL}, false), cut_across_and_folded},
        {finishing_text({.layout = BookletLayout::SMALL}, true), cut_across_and_folded},
        {finishing_text({.layout = BookletLayout::CUT_STACK}, false), cut_down_and_stacked},
        {finishing_text({.layout = BookletLayout::ZINE}, false), zine_folded},
    };
    const auto found = known.find(text);
    if (found == known.end()) {
        ADD_FAILURE() << "a finishing step the paper does not know: " << text;
        return [](PaperPile pile, bool) { return pile; };
    }
    return found->second;
}

// Pages of the whole run as they are numbered in the pile: the signatures' pages one after another,
// each signature's blank pages after its own.
struct PaperRun {
    PaperPile book;
    int pages;
};

PaperRun paper_run(const BookletOptions& options, int page_count, std::optional<int> sheets_per_signature)
{
    const bool signatures = sheets_per_signature.has_value();
    const std::optional<Turn> duplex = duplex_of(printing_line(options));
    const Finishing finishing = finishing_for(finishing_text(options, signatures));
    const SheetDimensions paper = _paper_dimensions(options);
    std::vector<PaperPile> parts;
    int offset = 0;
    for (const SignatureInfo& signature : _build_signature_infos(page_count, OutputMode::SHEETS, sheets_per_signature,
                                                                 false, options.layout)) {
        std::map<int, std::vector<PrintedCell>> fronts;
        std::map<int, std::vector<PrintedCell>> backs;
        for (const PrintedSide& side : _printed_sides(options.layout, signature.input_pages(), options.right_to_left, paper)) {
            for (const LaidCell& cell : side.cells) {
                (side.front ? fronts : backs)[side.sheet].push_back(
                    {offset + cell.page, cell.x, cell.y, cell.width, cell.height, cell.upside_down});
            }
        }
        std::vector<PaperPile> sheets;
        for (const auto& [sheet, front] : fronts) {
            EXPECT_EQ(backs.count(sheet) == 1, duplex.has_value()) << "sheet " << sheet;
            sheets.push_back(PaperPile::printed(sheet, paper.width, paper.height, front, backs[sheet],
                                                duplex.value_or(Turn::SHORT_EDGE)));
        }
        parts.push_back(finishing(PaperPile::stacked(sheets), options.right_to_left));
        offset += signature.padded_pages();
    }
    return {PaperPile::stacked(parts), offset};
}

std::vector<ReadPage> in_order(int pages)
{
    std::vector<ReadPage> read;
    for (int page = 1; page <= pages; ++page) {
        read.push_back({page, true});
    }
    return read;
}

struct LayoutCase {
    const char* name;
    BookletLayout layout;
    std::vector<int> page_counts;
    // Folded layouts are joined at the spine; leaves are not joined at all.
    bool bound;
    // Sheets per signature tried besides the undivided run; none where signatures are refused.
    std::vector<int> signature_sheets;
};

const LayoutCase LAYOUTS[] = {
    {"booklet", BookletLayout::BOOKLET, {1, 4, 5, 8, 9, 16, 30}, true, {1, 2, 3}},
    {"small", BookletLayout::SMALL, {1, 4, 5, 8, 9, 16, 30}, true, {1, 2}},
    {"cut_stack", BookletLayout::CUT_STACK, {1, 4, 5, 8, 9, 16, 30}, false, {}},
    {"zine", BookletLayout::ZINE, {1, 4, 5, 8}, true, {}},
};

void PrintTo(const LayoutCase& c, std::ostream* out)
{
    *out << c.name;
}

class LayoutOnPaper : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutOnPaper, ReadsInOrderUprightAndBoundOnTheReadingSide)
{
    const LayoutCase& c = GetParam();
    for (const bool right_to_left : {false, true}) {
        for (const int pages : c.page_counts) {
            std::vector<std::optional<int>> divisions = {std::nullopt};
            for (const int sheets : c.signature_sheets) {
                divisions.emplace_back(sheets);
            }
            for (const std::optional<int>& sheets : divisions) {
                SCOPED_TRACE(std::to_string(pages) + " pages" + (right_to_left ? ", right to left" : "") +
                             (sheets ? ", signatures of " + std::to_string(*sheets) : ""));
                const PaperRun run = paper_run({.layout = c.layout, .right_to_left = right_to_left}, pages, sheets);
                EXPECT_EQ(run.book.read(), in_order(run.pages));
                if (c.bound) {
                    EXPECT_EQ(run.book.bound_at_left(), !right_to_left);
                    EXPECT_EQ(run.book.bound_at_right(), right_to_left);
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, LayoutOnPaper, ::testing::ValuesIn(LAYOUTS),
                         [](const ::testing::TestParamInfo<LayoutCase>& param) { return param.param.name; });

// The paper itself refuses what paper cannot do, so that a wrong layout cannot read right by accident.
TEST(Paper, RefusesCutsThroughCellsTearsAndBacksBehindNothing)
{
    const std::vector<PrintedCell> halves = {{1, 0, 0, 100, 50}, {2, 100, 0, 100, 50}};
    EXPECT_THROW(PaperPile::printed(1, 200, 50, halves, {{3, 10, 0, 100, 50}}, Turn::SHORT_EDGE), testing::PaperError);
    PaperPile sheet = PaperPile::printed(1, 200, 50, halves, {}, Turn::SHORT_EDGE);
    EXPECT_THROW(sheet.cut(Axis::VERTICAL, 50), testing::PaperError);
    // Folding one half over a line other than the one it is joined along tears it off its neighbour.
    PaperPile strip = PaperPile::printed(1, 300, 50, {{1, 0, 0, 100, 50}, {2, 100, 0, 100, 50}, {3, 200, 0, 100, 50}},
                                         {}, Turn::SHORT_EDGE);
    EXPECT_THROW(strip.fold(Axis::VERTICAL, 100, Part::HIGH, Place::OVER, at_cell(2, 0)), testing::PaperError);
    strip.fold(Axis::VERTICAL, 200, Part::HIGH, Place::UNDER);
    EXPECT_THROW(strip.read(), testing::PaperError);  // page 1 still lies beside the others
}

TEST(Paper, ReadsAPrintedFoldedSheetAsAReaderLeafsThroughIt)
{
    // A sheet of four pages printed the wrong way round: the back turned over the long edge.
    const std::vector<PrintedCell> front = {{4, 0, 0, 100, 50}, {1, 100, 0, 100, 50}};
    const std::vector<PrintedCell> back = {{2, 0, 0, 100, 50}, {3, 100, 0, 100, 50}};
    PaperPile right = PaperPile::printed(1, 200, 50, front, back, Turn::SHORT_EDGE);
    right.fold(Axis::VERTICAL, 100, Part::LOW, Place::UNDER);
    EXPECT_EQ(right.read(), in_order(4));
    EXPECT_TRUE(right.bound_at_left());
    PaperPile wrong = PaperPile::printed(1, 200, 50, front, back, Turn::LONG_EDGE);
    wrong.fold(Axis::VERTICAL, 100, Part::LOW, Place::UNDER);
    EXPECT_EQ(wrong.read(), (std::vector<ReadPage>{{1, true}, {3, false}, {2, false}, {4, true}}));
}

}  // namespace
}  // namespace bindorel::pdf
