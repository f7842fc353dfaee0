/*
 * Places a black bar across the sheet's middle fold, one bar height lower for each later
 * signature, and writes it as PDF drawing operators; the number of steps that fit between the top
 * and bottom edges decides when the staircase starts again at the top.
 */
#include "bindorel/pdf/internal/collation_marks.hpp"

#include "bindorel/pdf/internal/pdf_number.hpp"

#include <algorithm>
#include <cmath>

namespace bindorel::pdf {

int _collation_mark_steps(const SheetDimensions& sheet)
{
    // At least one step is returned even for a tiny sheet, as _collation_mark divides by it.
    const double run = sheet.height - 2 * COLLATION_MARK_EDGE;
    // A thousandth of a point of rounding must not cost a step.
    return std::max(1, static_cast<int>(std::floor(run / COLLATION_MARK_HEIGHT + 1e-6)));
}

Box _collation_mark(int signature, const SheetDimensions& sheet)
{
    // With 10 steps, signature 11 returns to step 0; numbers below 1 count as 1.
    const int step = (std::max(signature, 1) - 1) % _collation_mark_steps(sheet);
    const double top = sheet.height - COLLATION_MARK_EDGE - step * COLLATION_MARK_HEIGHT;
    const double fold = sheet.width / 2;
    return {fold - COLLATION_MARK_WIDTH / 2, top - COLLATION_MARK_HEIGHT, fold + COLLATION_MARK_WIDTH / 2, top};
}

std::string _collation_mark_content(int signature, const SheetDimensions& sheet)
{
    const Box bar = _collation_mark(signature, sheet);
    return "q 0 g " + _pdf_number(bar.left) + " " + _pdf_number(bar.bottom) + " " + _pdf_number(bar.width()) + " " +
           _pdf_number(bar.height()) + " re f Q\n";
}

}  // namespace bindorel::pdf
