#pragma once

// Where the booklet options put pages on the sheets: the cells of every printed side for each layout,
// the order for right-to-left binding and the creep shift of each sheet. Pure arithmetic, internal to
// the engine.

#include "bindorel/pdf/booklet_options.hpp"
#include "bindorel/pdf/internal/input.hpp"
#include "bindorel/pdf/internal/sheet_geometry.hpp"

#include <optional>
#include <utility>
#include <vector>

namespace bindorel::pdf {

// The pairs of booklet_pairs as they are printed: for right-to-left binding each pair is mirrored, so
// the first sheet's front carries page 1 on the left half and the last page on the right.
std::vector<std::pair<int, int>> _printed_pairs(int page_count, bool right_to_left);

// _printed_pairs flattened, left before right: the page order of mode "order".
std::vector<int> _printed_order(int page_count, bool right_to_left);

// The printed sides of one sheet: 1 for the zine, 2 for the others.
int _sides_per_sheet(BookletLayout layout);

// The paper a layout is printed on, width first: the chosen sheet in landscape; for the small booklet
// in portrait, its halves being the booklet's landscape sheets.
SheetDimensions _paper_dimensions(const BookletOptions& options);

// One cell of a printed side, in points on that side as it is printed, and what it carries.
struct LaidCell {
    int page;  // 1-based; a number above the document's pages is a blank page
    double x;
    double y;
    double width;
    double height;
    // The page is turned 180 degrees in its cell (the zine's upper row).
    bool upside_down = false;
    // Which edge of the cell lies at the fold or the binding: there the gutter is kept free.
    bool binding_on_right = true;
    // The folded sheet the cell belongs to, 1 the outermost: creep moves it towards the fold by that;
    // 0 for a layout whose sheets are not nested.
    int nested_sheet = 0;
};

// A printed side: sheet (1-based) of the run, its front or its back, and its cells in the order the log
// names them (rows from the top, left to right).
struct PrintedSide {
    int sheet;
    bool front;
    std::vector<LaidCell> cells;
};

// Every printed side of a run of page_count pages (padded to pages_per_sheet) in print order, each
// sheet's front before its back, on paper of the given size. Backs are laid out for the turn the layout
// is printed with: over the short edge of the landscape sheet, over the long edge of the small booklet's
// portrait one, so that each cell's back lies behind it.
std::vector<PrintedSide> _printed_sides(BookletLayout layout, int page_count, bool right_to_left,
                                        const SheetDimensions& paper);

// The pages of _printed_sides in order, side after side and cell after cell: the page order of mode
// "order" for the layouts a printer's two pages per sheet can print.
std::vector<int> _printed_order(BookletLayout layout, int page_count, bool right_to_left);

// A straight line on a printed side, from (x0, y0) to (x1, y1): where the sheet is folded or cut.
struct SheetLine {
    double x0;
    double y0;
    double x1;
    double y1;
};

// The folds at whose ends fold marks go, on the front of every sheet.
std::vector<SheetLine> _fold_lines(BookletLayout layout, const SheetDimensions& paper);

// The cuts drawn on the front of every sheet: the small booklet's across the middle, the leaves' down
// the middle, the zine's slit along the middle between its two middle columns; none for the booklet.
std::vector<SheetLine> _cut_lines(BookletLayout layout, const SheetDimensions& paper);

// How far creep compensation moves both cells of sheet (1-based within its signature, 1 the
// outermost) towards the fold, in points: (sheet - 1) times the paper thickness.
double _creep_shift(int sheet, int paper_thickness_hundredths);

// The box each page is placed by when white margins are trimmed, from the ink boxes of all pages in
// order: the smallest box around the ink of all odd pages for each odd page with ink, the same for the
// even pages, so that pages of one size keep one scale; absent for a page without ink, which keeps its
// whole box.
std::vector<std::optional<Box>> _common_trims(const std::vector<std::optional<Box>>& ink);

// How long a fold mark is from the sheet's edge, in points; the cells keep that much free at their top
// and bottom when fold marks are printed.
inline constexpr double FOLD_MARK_LENGTH = 5 * MM_TO_PT;

// The 1-based sheet that carries pair (1-based within its signature): two pairs per sheet.
inline int _sheet_of_pair(int pair_number)
{
    return (pair_number + 1) / 2;
}

}  // namespace bindorel::pdf
