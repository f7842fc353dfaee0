#pragma once

// Copies of a written PDF made for one printer: each page drawn through a transform of its own, so that
// what a printer does to the paper (backs shifted against the fronts, edges it cannot print) is made up
// for on the paper, while the file the user keeps stays as it was.

#include "bindorel/pdf/records.hpp"

#include <functional>
#include <optional>
#include <vector>

namespace bindorel::pdf {

// A rectangle on a page in points: the corners' coordinates.
struct PageArea {
    double left;
    double bottom;
    double right;
    double top;

    bool operator==(const PageArea&) const = default;
};

// A PDF transformation matrix [a b c d e f] in points, as the operator cm takes it; the default
// changes nothing.
struct PageTransform {
    double a = 1;
    double b = 0;
    double c = 0;
    double d = 1;
    double e = 0;
    double f = 0;

    bool operator==(const PageTransform&) const = default;
};

// Writes to target a copy of source in which each page is drawn through transform(number, media box),
// number counted from 1 and the box in the page's own space: its content and the rectangles of its
// annotations alike. A page given no transform is copied as it is. The copy is complete under a temporary name before it takes its final name; failures throw
// LibraryError with a German sentence.
void write_transformed_copy(
    const Path& source, const Path& target,
    const std::function<std::optional<PageTransform>(int page, const PageArea& media_box)>& transform);

// What one page of a PDF shows: its size in points (its visible box, /Rotate applied) and the area
// around everything it draws, found by rendering it at low resolution (rounded outwards by about a
// millimetre); ink is absent for a page that draws nothing but white.
struct PageInk {
    double width = 0;
    double height = 0;
    std::optional<PageArea> ink;
};

// The ink of every page of the PDF at file, in order. Throws InvalidValueError or LibraryError with a
// German sentence when it cannot be read or rendered.
std::vector<PageInk> page_ink(const Path& file);

}  // namespace bindorel::pdf
