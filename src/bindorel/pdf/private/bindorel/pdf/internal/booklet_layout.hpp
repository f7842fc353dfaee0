#pragma once

// Where the booklet options put pages on the sheets: the order for right-to-left binding and the creep
// shift of each sheet. Pure arithmetic, internal to the engine.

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
