#include "bindorel/pdf/internal/booklet_layout.hpp"

#include "bindorel/pdf/page_order.hpp"
#include "bindorel/pdf/internal/sheet_geometry.hpp"

#include <algorithm>

namespace bindorel::pdf {

std::vector<std::pair<int, int>> _printed_pairs(int page_count, bool right_to_left)
{
    std::vector<std::pair<int, int>> pairs = booklet_pairs(page_count);
    if (right_to_left) {
        for (auto& [left, right] : pairs) {
            std::swap(left, right);
        }
    }
    return pairs;
}

std::vector<int> _printed_order(int page_count, bool right_to_left)
{
    std::vector<int> order;
    for (const auto& [left, right] : _printed_pairs(page_count, right_to_left)) {
        order.push_back(left);
        order.push_back(right);
    }
    return order;
}

int _sides_per_sheet(BookletLayout layout)
{
    return layout == BookletLayout::ZINE ? 1 : 2;
}

SheetDimensions _paper_dimensions(const BookletOptions& options)
{
    const SheetDimensions sheet = sheet_dimensions(options.sheet);
    if (options.layout == BookletLayout::SMALL) {
        return {sheet.height, sheet.width};
    }
    return sheet;
}

namespace {

// The number of pages raised to a multiple of the layout's pages per sheet.
int padded_for(BookletLayout layout, int page_count)
{
    const int per_sheet = pages_per_sheet(layout);
    const int padded = padded_page_count(page_count);  // refuses a count below 1 or near the limit
    return (padded + per_sheet - 1) / per_sheet * per_sheet;
}

// The two cells of a folded booklet sheet in the band [y, y + height] of the paper: its left and right
// half, each with its fold towards the middle.
std::vector<LaidCell> folded_sheet_cells(std::pair<int, int> pages, int nested_sheet, double width, double y,
                                         double height)
{
    const double half = width / 2;
    return {LaidCell{pages.first, 0, y, half, height, false, true, nested_sheet},
            LaidCell{pages.second, half, y, half, height, false, false, nested_sheet}};
}

std::vector<PrintedSide> booklet_sides(int padded, bool right_to_left, const SheetDimensions& paper)
{
    std::vector<PrintedSide> sides;
    const std::vector<std::pair<int, int>> pairs = _printed_pairs(padded, right_to_left);
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const int sheet = _sheet_of_pair(static_cast<int>(i) + 1);
        sides.push_back({sheet, i % 2 == 0, folded_sheet_cells(pairs[i], sheet, paper.width, 0, paper.height)});
    }
    return sides;
}

// Paper sheet j of J carries booklet sheet j on its upper half and booklet sheet J + j on its lower
// half: cut across, the upper halves' pile laid on the lower halves' is the booklet's stack in order.
std::vector<PrintedSide> small_sides(int padded, bool right_to_left, const SheetDimensions& paper)
{
    const std::vector<std::pair<int, int>> pairs = _printed_pairs(padded, right_to_left);
    const int booklet_sheets = padded / 4;
    const int paper_sheets = booklet_sheets / 2;
    const double half = paper.height / 2;
    std::vector<PrintedSide> sides;
    for (int j = 1; j <= paper_sheets; ++j) {
        for (const int back : {0, 1}) {
            const int upper = j;
            const int lower = paper_sheets + j;
            std::vector<LaidCell> cells =
                folded_sheet_cells(pairs[static_cast<std::size_t>(2 * (upper - 1) + back)], upper, paper.width, half, half);
            for (const LaidCell& cell :
                 folded_sheet_cells(pairs[static_cast<std::size_t>(2 * (lower - 1) + back)], lower, paper.width, 0, half)) {
                cells.push_back(cell);
            }
            sides.push_back({j, back == 0, std::move(cells)});
        }
    }
    return sides;
}

// Sheet s of S carries leaf s on its left half and leaf S + s on its right: cut down the middle, the
// right pile laid under the left one gives the leaves in order. Each leaf's back lies behind it after
// the turn over the short edge; the binding is at the leaf's left edge (its right with right-to-left).
std::vector<PrintedSide> cut_stack_sides(int padded, bool right_to_left, const SheetDimensions& paper)
{
    const int sheets = padded / 4;
    const double half = paper.width / 2;
    std::vector<PrintedSide> sides;
    for (int s = 1; s <= sheets; ++s) {
        const bool front_binding_right = right_to_left;
        sides.push_back({s, true,
                         {LaidCell{2 * s - 1, 0, 0, half, paper.height, false, front_binding_right},
                          LaidCell{2 * (sheets + s) - 1, half, 0, half, paper.height, false, front_binding_right}}});
        sides.push_back({s, false,
                         {LaidCell{2 * (sheets + s), 0, 0, half, paper.height, false, !front_binding_right},
                          LaidCell{2 * s, half, 0, half, paper.height, false, !front_binding_right}}});
    }
    return sides;
}

// Four columns and two rows of cells on one side: the upper row turned, pages 5, 4, 3, 2; the lower row
// upright, pages 6, 7, 8, 1 (mirrored for right-to-left). Each cell's binding is at the column line that
// becomes the spine once the slit sheet is pushed together: between the first two and the last two
// columns.
std::vector<PrintedSide> zine_sides(bool right_to_left, const SheetDimensions& paper)
{
    constexpr int UPPER[4] = {5, 4, 3, 2};
    constexpr int LOWER[4] = {6, 7, 8, 1};
    const double width = paper.width / 4;
    const double height = paper.height / 2;
    std::vector<LaidCell> upper;
    std::vector<LaidCell> lower;
    for (int column = 0; column < 4; ++column) {
        const int source = right_to_left ? 3 - column : column;
        const bool binding_on_right = (source % 2 == 0) != right_to_left;
        upper.push_back(LaidCell{UPPER[source], column * width, height, width, height, true, binding_on_right});
        lower.push_back(LaidCell{LOWER[source], column * width, 0, width, height, false, binding_on_right});
    }
    upper.insert(upper.end(), lower.begin(), lower.end());
    return {PrintedSide{1, true, std::move(upper)}};
}

}  // namespace

std::vector<PrintedSide> _printed_sides(BookletLayout layout, int page_count, bool right_to_left,
                                        const SheetDimensions& paper)
{
    const int padded = padded_for(layout, page_count);
    switch (layout) {
    case BookletLayout::SMALL:
        return small_sides(padded, right_to_left, paper);
    case BookletLayout::CUT_STACK:
        return cut_stack_sides(padded, right_to_left, paper);
    case BookletLayout::ZINE:
        return zine_sides(right_to_left, paper);
    case BookletLayout::BOOKLET:
        break;
    }
    return booklet_sides(padded, right_to_left, paper);
}

std::vector<int> _printed_order(BookletLayout layout, int page_count, bool right_to_left)
{
    std::vector<int> order;
    for (const PrintedSide& side : _printed_sides(layout, page_count, right_to_left, sheet_dimensions(SheetSize::A4))) {
        for (const LaidCell& cell : side.cells) {
            order.push_back(cell.page);
        }
    }
    return order;
}

std::vector<SheetLine> _fold_lines(BookletLayout layout, const SheetDimensions& paper)
{
    const double middle = paper.width / 2;
    switch (layout) {
    case BookletLayout::BOOKLET:
        return {SheetLine{middle, 0, middle, paper.height}};
    case BookletLayout::SMALL:
        return {SheetLine{middle, 0, middle, paper.height / 2}, SheetLine{middle, paper.height / 2, middle, paper.height}};
    case BookletLayout::CUT_STACK:
    case BookletLayout::ZINE:
        break;
    }
    return {};
}

std::vector<SheetLine> _cut_lines(BookletLayout layout, const SheetDimensions& paper)
{
    switch (layout) {
    case BookletLayout::SMALL:
        return {SheetLine{0, paper.height / 2, paper.width, paper.height / 2}};
    case BookletLayout::CUT_STACK:
        return {SheetLine{paper.width / 2, 0, paper.width / 2, paper.height}};
    case BookletLayout::ZINE:
        return {SheetLine{paper.width / 4, paper.height / 2, paper.width * 3 / 4, paper.height / 2}};
    case BookletLayout::BOOKLET:
        break;
    }
    return {};
}

double _creep_shift(int sheet, int paper_thickness_hundredths)
{
    return static_cast<double>(sheet - 1) * paper_thickness_hundredths * MM_TO_PT / 100;
}

std::vector<std::optional<Box>> _common_trims(const std::vector<std::optional<Box>>& ink)
{
    std::optional<Box> common[2];
    for (std::size_t i = 0; i < ink.size(); ++i) {
        if (!ink[i]) {
            continue;
        }
        std::optional<Box>& box = common[i % 2];
        box = box ? Box{std::min(box->left, ink[i]->left), std::min(box->bottom, ink[i]->bottom),
                        std::max(box->right, ink[i]->right), std::max(box->top, ink[i]->top)}
                  : ink[i];
    }
    std::vector<std::optional<Box>> trims;
    trims.reserve(ink.size());
    for (std::size_t i = 0; i < ink.size(); ++i) {
        trims.push_back(ink[i] ? common[i % 2] : std::nullopt);
    }
    return trims;
}

}  // namespace bindorel::pdf
