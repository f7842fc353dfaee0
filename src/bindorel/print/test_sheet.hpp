#pragma once

// The test sheet that tells a printer's paper path for manual two-sided printing: one page on the
// booklet's paper that marks its front and the edge that went into the printer first (a page's top
// edge leads on the paper paths of office printers), and asks which side the tray printed.

#include "bindorel/pdf/records.hpp"
#include "bindorel/print/print_jobs.hpp"

namespace bindorel::print {

// Writes the test sheet for paper of sheet (upright) to path, complete under a temporary name before
// it takes its final name.
void write_test_sheet(const pdf::Path& path, pdf::SheetSize sheet = pdf::SheetSize::A4);

// The one-sided job that prints the test sheet at path on sheet.
PrintJob test_sheet_job(const pdf::Path& path, pdf::SheetSize sheet = pdf::SheetSize::A4);

// The file name the test sheet is printed under: "Testblatt.pdf".
inline constexpr const char* TEST_SHEET_NAME = "Testblatt.pdf";

}  // namespace bindorel::print
