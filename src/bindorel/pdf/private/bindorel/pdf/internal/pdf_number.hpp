#pragma once

#include <qpdf/QPDFObjectHandle.hh>

#include <string>

namespace bindorel::pdf {

// A number as PDF content and objects may hold it: fixed notation (PDF has no exponents), the shortest
// text that reads back as the same double, "0" for negative zero. Throws std::invalid_argument for
// infinities and NaN.
std::string _pdf_number(double value);

// A number as links and destinations hold it: fixed notation rounded to six decimals, a millionth of a
// point for lengths, without trailing zeros and "0" for what rounds to zero; values too large for that
// are written as _pdf_number writes them. Full precision there would make most of the bytes of a long
// document's links. Throws std::invalid_argument for infinities and NaN.
std::string _pdf_number_rounded(double value);

// The value of a number object, the same double QPDF's getNumericValue gives, read without the C
// library's strtod for the texts of reals that plainly are decimals: a long document's links carry four
// in each rectangle. Anything else is left to getNumericValue.
double _number_value(QPDFObjectHandle number);

}  // namespace bindorel::pdf
