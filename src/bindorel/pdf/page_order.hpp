#pragma once

#include <utility>
#include <vector>

namespace bindorel::pdf {

// Page-order arithmetic of a saddle-stitched booklet. Page numbers are 1-based within the run being
// laid out; numbers above the real page count stand for blank pages. All three functions throw
// InvalidValueError("Die PDF enthält keine Seiten.") for a count below 1.

// The page count raised to the next multiple of four.
int padded_page_count(int page_count);

// (left, right) for each side of each sheet, outermost sheet first, its front side before its back side.
std::vector<std::pair<int, int>> booklet_pairs(int page_count);

// booklet_pairs() flattened: left then right of each pair.
std::vector<int> booklet_order(int page_count);

}  // namespace bindorel::pdf
