#include "bindorel/pdf/internal/pdf_number.hpp"

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace bindorel::pdf {

std::string _pdf_number(double value)
{
    if (!std::isfinite(value)) {
        throw std::invalid_argument("a PDF number must be finite");
    }
    if (value == 0) {
        return "0";
    }
    // Enough for the longest fixed-notation double, the smallest subnormal.
    char buffer[400];
    const std::to_chars_result written =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return std::string(buffer, written.ptr);
}

}  // namespace bindorel::pdf
