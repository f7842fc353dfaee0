#pragma once

// Where the booklet options put pages on the sheets: the order for right-to-left binding and the creep
// shift of each sheet. Pure arithmetic, internal to the engine.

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

// The 1-based sheet that carries pair (1-based within its signature): two pairs per sheet.
inline int _sheet_of_pair(int pair_number)
{
    return (pair_number + 1) / 2;
}

}  // namespace bindorel::pdf
