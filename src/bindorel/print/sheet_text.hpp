#pragma once

// Text on the sheets that printing draws itself (the test sheet, the alignment sheet): lines in the
// standard Helvetica, which every PDF reader has, so the sheets embed no font. Internal to printing.

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <string>
#include <string_view>

namespace bindorel::print {

// UTF-8 text as a PDF string in WinAnsiEncoding, for the standard Helvetica: the German letters, the
// en dash and the German quotation marks map to their WinAnsi codes.
std::string pdf_text(std::string_view text);

// A line of text with its lower left at x, y (points), size points high; /F1 is Helvetica, /F2
// Helvetica-Bold.
std::string text_line(double x, double y, double size, std::string_view text, bool bold = false);

// A page's resources that name the two fonts of text_line.
QPDFObjectHandle text_resources(QPDF& pdf);

}  // namespace bindorel::print
