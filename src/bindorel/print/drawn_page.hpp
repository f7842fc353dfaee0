#pragma once

// PDFs drawn by hand for the printer: the test sheet, the alignment sheet and the guide. Text is set in the
// standard Helvetica (/F1) and Helvetica-Bold (/F2), which every PDF reader has, so nothing is embedded.

#include "bindorel/pdf/records.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace bindorel::print {

// UTF-8 text as a PDF string in WinAnsiEncoding: the German letters, the en dash, the ellipsis and the
// German quotation marks map to their WinAnsi codes, any other character outside ASCII to "?".
std::string pdf_text(std::string_view text);

// A line of text at (x, y) in size points, bold in /F2.
std::string text_line(double x, double y, double size, std::string_view text, bool bold = false);

// A number as content streams take it.
std::string number_text(double value);

// Writes pages of width x height points, each drawing its content, with /F1 and /F2 in their resources,
// to path, complete under a temporary name before it takes its own.
void write_drawn_pages(const pdf::Path& path, double width, double height, const std::vector<std::string>& contents);

// write_drawn_pages for a single page.
void write_drawn_page(const pdf::Path& path, double width, double height, const std::string& content);

}  // namespace bindorel::print
