#pragma once

// Optional content (layers): what an output shows and prints of it is what its input shows and prints.

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <string>

namespace bindorel::pdf {

// Gives output the optional content configuration of input (/OCProperties: its default configuration
// and the alternative ones, with their print and view usage), narrowed to the groups that the pages
// copied into output use; the groups themselves came along with the pages. Without such groups, or
// when input has no optional content, output is left as it is. Call it once all pages are copied,
// while output's record of copies lives (foreign_copy.hpp).
void _carry_optional_content(QPDF& input, QPDF& output);

// The drawing of an annotation baked into page content, shown and printed only when the annotation's
// optional content membership (/OC: a group or a membership dictionary) is on, as viewers honour it
// for the annotation itself: the drawing inside a marked-content sequence whose property is given a
// name in resources (/Properties). Without /OC the drawing is returned unchanged.
std::string _within_membership(QPDFObjectHandle annotation, QPDFObjectHandle resources, const std::string& drawing);

}  // namespace bindorel::pdf
