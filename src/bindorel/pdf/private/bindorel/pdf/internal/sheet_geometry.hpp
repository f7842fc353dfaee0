#pragma once

namespace bindorel::pdf {

// Lengths on PDF pages are points (1/72 inch).
inline constexpr double MM_TO_PT = 72.0 / 25.4;
// The output page of mode "sheets": A4 in landscape orientation, split into two cells at the fold.
inline constexpr double A4_LANDSCAPE_WIDTH = 297 * MM_TO_PT;
inline constexpr double A4_LANDSCAPE_HEIGHT = 210 * MM_TO_PT;

}  // namespace bindorel::pdf
