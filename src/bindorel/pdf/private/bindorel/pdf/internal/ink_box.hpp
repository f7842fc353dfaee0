#pragma once

// Where each page of a document carries ink, found by rendering it at low resolution. The only part
// of the engine that renders, and the only one that needs poppler.

#include "bindorel/pdf/internal/input.hpp"

#include <optional>
#include <vector>

namespace bindorel::pdf {

// For each page of pdf, in order, the box around everything it draws, as fractions of the page as a
// viewer shows it (its visible box with /Rotate applied) from the lower left corner, rounded outwards
// to whole pixels of the rendering; absent for a page that draws nothing but white. Throws
// InvalidValueError when the document cannot be rendered.
std::vector<std::optional<Box>> _ink_boxes(QPDF& pdf);

}  // namespace bindorel::pdf
