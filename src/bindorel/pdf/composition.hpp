#pragma once

// Fitting source pages into the cells of an A4 landscape sheet. Internal to the engine.

#include "bindorel/pdf/document.hpp"
#include "bindorel/pdf/sheet_geometry.hpp"

#include <array>
#include <optional>

namespace bindorel::pdf {

// Sets MediaBox, CropBox and TrimBox of page to [x, y, x + width, y + height]; other boxes stay.
void _set_page_box(QPDFPageObjectHelper page, double x, double y, double width, double height);

// How a visible box is fitted into a cell: uniform scale, centring offsets and the PDF matrix
// [s 0 0 s (tx - s*left) (ty - s*bottom)].
struct Placement {
    double scale;
    double tx;
    double ty;
    std::array<double, 6> matrix;
};
Placement _fit_into_cell(const Box& visible, double x, double y, double width, double height);

// Draws source (a page of an input document; absent for a blank slot) into the cell (x, y, width,
// height) of target, a page of the output document: the source, with its /Rotate applied and its
// printable annotations baked in, becomes a form XObject clipped to its visible box and placed with the
// matrix of _fit_into_cell. The source page is not changed.
void _place_page(QPDFPageObjectHelper target, const std::optional<QPDFPageObjectHelper>& source, double x,
                 double y, double width, double height);

}  // namespace bindorel::pdf
