#pragma once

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

}  // namespace bindorel::pdf
