#pragma once

#include <string>

namespace bindorel::pdf {

// A number as PDF content and objects may hold it: fixed notation (PDF has no exponents), the shortest
// text that reads back as the same double, "0" for negative zero. Throws std::invalid_argument for
// infinities and NaN.
std::string _pdf_number(double value);

}  // namespace bindorel::pdf
