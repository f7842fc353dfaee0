#pragma once

// Collation marks: a short black bar across the spine fold on the outside of each signature (the front
// of its outer sheet), one bar height lower for each later signature. Gathered in order, the bars make a
// staircase down the spine; a missing or swapped signature breaks it. Internal to the engine.

#include "bindorel/pdf/booklet_options.hpp"
#include "bindorel/pdf/internal/input.hpp"
#include "bindorel/pdf/internal/sheet_geometry.hpp"

#include <string>

namespace bindorel::pdf {

// Across the fold, half on each side of it, so that the folded spine shows the bar: the cells keep
// half of it free at the fold.
inline constexpr double COLLATION_MARK_WIDTH = 3 * MM_TO_PT;
// Along the fold; also the step from one signature to the next, so the bars of neighbours touch.
inline constexpr double COLLATION_MARK_HEIGHT = 6 * MM_TO_PT;
// Between the sheet's top and bottom edges and the bars: clear of the fold marks and of the printer's
// unprintable border.
inline constexpr double COLLATION_MARK_EDGE = 10 * MM_TO_PT;

// How many signatures step down before the staircase starts again at the top.
int _collation_mark_steps(const SheetDimensions& sheet);

// The bar of signature (1-based) on a sheet of that size, in the sheet's coordinates.
Box _collation_mark(int signature, const SheetDimensions& sheet);

// The content stream that draws it.
std::string _collation_mark_content(int signature, const SheetDimensions& sheet);

}  // namespace bindorel::pdf
