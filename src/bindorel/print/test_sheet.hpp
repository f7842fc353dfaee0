#pragma once

// The test sheet that tells a printer's paper path for manual two-sided printing: one A4 page that
// marks its front and the edge that went into the printer first (a page's top edge leads on the paper
// paths of office printers).

#include "bindorel/pdf/records.hpp"

namespace bindorel::print {

// Writes the test sheet to path, complete under a temporary name before it takes its final name.
void write_test_sheet(const pdf::Path& path);

// The file name the test sheet is printed under: "Testblatt.pdf".
inline constexpr const char* TEST_SHEET_NAME = "Testblatt.pdf";

}  // namespace bindorel::print
