#pragma once

// What a written PDF holds: its page count as QPDF reads it, and its pages as poppler renders them.

#include "support/recipes.hpp"

#include <string>
#include <utility>
#include <vector>

namespace bindorel::testing {

// The number of pages QPDF finds in the PDF at path (its warnings silenced).
int page_count(const pdf::Path& path);

// The fixture page numbers ("Seite N", see numbered_pages) placed in the left and right half of the
// sheet page (1-based) of the PDF at path; 0 for a half that holds no numbered page.
std::pair<int, int> sheet_cells(const pdf::Path& path, int page);
// The fixture page number that page (1-based) of the PDF at path shows itself; 0 for none.
int shown_page_number(const pdf::Path& path, int page);

// One page rendered by poppler's pdftoppm, as RGB pixels (row by row, top row first).
struct Image {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
    Rgb at(int x, int y) const;
    // The share of pixels in [x0, x1) x [y0, y1) (pixel coordinates, top left origin) close to colour.
    double share(int x0, int y0, int x1, int y1, const Rgb& colour, int tolerance = 40) const;
};
// page is 1-based; dpi 72 maps one point to one pixel.
Image render_page(const pdf::Path& pdf, int page, double dpi = 72);
// The page's CropBox as a viewer shows it, scaled to width x height pixels before /Rotate turns it.
Image render_page_scaled(const pdf::Path& pdf, int page, int width, int height);

// The text of a page (1-based) as poppler's pdftotext reads it, in UTF-8, laid out as on the page.
std::string page_text(const pdf::Path& pdf, int page);

}  // namespace bindorel::testing
