#pragma once

// Fitting source pages into the cells of an A4 landscape sheet.

#include "bindorel/pdf/booklet_options.hpp"
#include "bindorel/pdf/internal/input.hpp"
#include "bindorel/pdf/internal/pdf_number.hpp"
#include "bindorel/pdf/internal/sheet_geometry.hpp"

#include <array>
#include <optional>
#include <string>

namespace bindorel::pdf {

// Makes what a printer would print of the form fields of pdf available as appearance streams: when
// the form asks viewers to build appearances themselves (/NeedAppearances), QPDF builds them here, in
// the in-memory document, with their data made final so that copies into other documents keep the
// field values. Without that flag only text fields that have no appearance get one, drawn from their
// values as viewers draw them. Page objects stay as they are.
void _prepare_printed_appearances(QPDF& pdf);

// Sets MediaBox, CropBox and TrimBox of page to [x, y, x + width, y + height]; other boxes stay.
void _set_page_box(QPDFPageObjectHelper page, double x, double y, double width, double height);
// The same with box, an array made by _box_array, which the three keys, and other pages, may share:
// nothing changes a page's boxes in place.
void _set_page_box(QPDFPageObjectHelper page, QPDFObjectHandle box);
QPDFObjectHandle _box_array(double x, double y, double width, double height);

// How a visible box is fitted into a cell: uniform scale, centring offsets and the PDF matrix
// [s 0 0 s (tx - s*left) (ty - s*bottom)].
struct Placement {
    double scale;
    double tx;
    double ty;
    std::array<double, 6> matrix;
};
Placement _fit_into_cell(const Box& visible, double x, double y, double width, double height);
// The same with the scale of a page scale mode: FIT as above, ACTUAL 1, FILL the larger of the two
// ratios; the box is centred in the cell either way.
Placement _scale_into_cell(const Box& visible, double x, double y, double width, double height, PageScale scale);

// Points kept free inside a cell: beside the fold, at the outer edge, at the top and at the bottom.
struct CellInsets {
    double fold = 0;
    double outer = 0;
    double top = 0;
    double bottom = 0;
    bool operator==(const CellInsets&) const = default;
};

// A cell of an output sheet, [x, y, x + width, y + height], and what the booklet options do to the page
// laid into it. With the defaults a page is fitted into the cell as it is shown.
struct Cell {
    double x;
    double y;
    double width;
    double height;
    // A page shown wider than high is turned 90 degrees counter-clockwise (its top to the left) first.
    bool turn_landscape = false;
    // The fitted page moves this many points to the right (to the left when negative) and is clipped to
    // the free part of the cell, so it never draws into the neighbouring cell.
    double shift = 0;
    // Which edge of the cell lies at the fold: the right one for the left cell of a sheet.
    bool fold_on_right = true;
    // What is kept free inside the cell; the page is scaled into the rest, the free part.
    CellInsets insets = {};
    PageScale scale = PageScale::FIT;
    // The part of the page, as shown (its /Rotate applied, before any turn), that is placed instead of
    // the whole page: fractions of its width and height from its lower left corner.
    std::optional<Box> trim = std::nullopt;
    // The page, after any turn above, is turned 180 degrees in the cell (a zine's upper row).
    bool upside_down = false;
};

// The part of the cell that pages are scaled into: the cell less its insets.
Box _free_area(const Cell& cell);

// How a source page lands in a cell, computed in one place for the drawing and for everything that
// has to follow the page into the cell. A point p of the source page goes to fit.matrix * (upright * p).
struct PagePlacement {
    Box visible;                    // the source's visible box
    int rotation;                   // clockwise degrees the page is shown turned by: /Rotate, plus 270 if turned, plus 180 upside down
    std::array<double, 6> upright;  // carries the visible box, turned by rotation, onto upright_box
    Box upright_box;                // [0 0 w h] (the visible box itself when not turned)
    Placement fit;                  // the fit of upright_box (trimmed) into the free area, moved by the shift
    bool clipped;                   // drawn clipped to the free area: moved, trimmed or larger than it
    double cut;                     // points of the rendered width the shift pushes beyond the fold side
    bool overflows;                 // larger than the free area before any shift: cut at its cell
    Box clip;                       // the free area of the cell
    Box placed;                     // what is fitted: upright_box, or its trimmed part
};

// The placement of source in cell. Throws InvalidValueError("Eine PDF-Seite hat kein gültiges
// Seitenformat.") when the source has no usable box.
PagePlacement _page_placement(QPDFPageObjectHelper source, const Cell& cell);
// The same for a page of that shape; throws InvalidValueError for a box no scale fits into the cell.
PagePlacement _page_placement(const PageShape& shape, const Cell& cell);

// Where _place_page puts source in the cell (x, y, width, height): the matrix from the source page's
// user space to the target page's, its /Rotate applied, and the part of the cell the page covers
// (within the free area when clipped).
// Throws what _place_page throws for a page without a usable box.
struct CellMapping {
    std::array<double, 6> matrix;
    Box shown;
};
CellMapping _cell_mapping(QPDFPageObjectHelper source, double x, double y, double width, double height);
// The same for a cell with options: the page turned and moved as _place_page draws it; a moved page
// covers only what lies inside the cell.
CellMapping _cell_mapping(QPDFPageObjectHelper source, const Cell& cell);
// The same for a placement already made.
CellMapping _cell_mapping(const PagePlacement& placed);

// Draws source (a page of an input document; absent for a blank slot) into the cell (x, y, width,
// height) of target, an indirect page of the output document: the source, with its /Rotate applied and
// its printable annotations baked in, becomes a form XObject clipped to its visible box and placed with
// the matrix of _fit_into_cell. The source page is not changed: the form is made in the target's
// document, which takes over the content's stored data and copies what the page uses, sharing fonts
// and images between the pages it receives; nothing is made in the source's document, except the
// appearances generated for printed annotations that have none.
// Throws InvalidValueError("Eine PDF-Seite hat kein gültiges Seitenformat.") before drawing anything
// when the source has no usable box, std::invalid_argument when a page belongs to no document.
void _place_page(QPDFPageObjectHelper target, const std::optional<QPDFPageObjectHelper>& source, double x,
                 double y, double width, double height);

// _place_page into a cell with options; returns the placement, absent for a blank slot.
std::optional<PagePlacement> _place_page(QPDFPageObjectHelper target,
                                         const std::optional<QPDFPageObjectHelper>& source, const Cell& cell);

// What _place_page does, except adding the content stream: the form is put into target's resources, and
// the content that draws it ("q ... cm /Fx1 Do Q\n") is handed back for the caller to add, so that a
// sheet draws all its cells and marks with one stream. Absent for a blank slot.
struct PageDrawing {
    PagePlacement placement;
    std::string content;
};
std::optional<PageDrawing> _draw_page(QPDFPageObjectHelper target, const std::optional<QPDFPageObjectHelper>& source,
                                      const Cell& cell);
// The same for a source whose placement is already made.
PageDrawing _draw_page(QPDFPageObjectHelper target, QPDFPageObjectHelper source, const PagePlacement& placement);

// Adds content (PDF content operators, each group within q/Q) to page as one more content stream;
// nothing for an empty content. A stream of a few hundred bytes gains nothing from compression, and each
// compressed stream costs a compressor of its own: such a stream is written as it is.
void _add_content(QPDFPageObjectHelper page, const std::string& content);

}  // namespace bindorel::pdf
