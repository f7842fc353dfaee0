/*
 * Turns doubles into the plain decimal text that PDF syntax takes, and reads PDF number objects
 * back into doubles. Text comes either exact or rounded to a millionth, and the rounded form hands
 * values too large for that over to the exact one. No state is kept between calls.
 */
#include "bindorel/pdf/internal/pdf_number.hpp"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <system_error>

namespace bindorel::pdf {

std::string _pdf_number(double value)
{
    if (!std::isfinite(value)) {
        throw std::invalid_argument("a PDF number must be finite");
    }
    // Negative zero compares equal to 0 as well, so it is written "0" and not "-0".
    if (value == 0) {
        return "0";
    }
    // Enough for the longest fixed-notation double, the smallest subnormal.
    char buffer[400];
    const std::to_chars_result written =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return std::string(buffer, written.ptr);
}

std::string _pdf_number_rounded(double value)
{
    if (!std::isfinite(value)) {
        throw std::invalid_argument("a PDF number must be finite");
    }
    constexpr long long MILLION = 1'000'000;
    // Rounding to whole millionths lets the digits be made with integers: 12.3456789 becomes
    // 12345679, split below into 12 and 345679, which gives "12.345679".
    const double scaled = std::round(value * MILLION);
    // Within this bound every millionth of a point is a whole number a double holds exactly.
    if (std::abs(scaled) >= 1e15) {
        return _pdf_number(value);
    }
    const long long millionths = static_cast<long long>(scaled);
    if (millionths == 0) {
        return "0";
    }
    const unsigned long long magnitude = static_cast<unsigned long long>(millionths < 0 ? -millionths : millionths);
    std::string text(millionths < 0 ? "-" : "");
    text += std::to_string(magnitude / MILLION);
    if (unsigned long long fraction = magnitude % MILLION; fraction != 0) {
        char digits[7] = "000000";
        // Filled from the right so that zeros after the point survive: 1.05 leaves a fraction of
        // 50000, giving "050000", trimmed to "05". The trimming stops in time because the fraction
        // is not zero.
        for (int i = 5; i >= 0; --i, fraction /= 10) {
            digits[i] = static_cast<char>('0' + fraction % 10);
        }
        int length = 6;
        while (digits[length - 1] == '0') {
            --length;
        }
        text += '.';
        text.append(digits, static_cast<std::size_t>(length));
    }
    return text;
}

double _number_value(QPDFObjectHandle number)
{
    if (number.isInteger()) {
        return static_cast<double>(number.getIntValue());
    }
    if (number.isReal()) {
        const std::string text = number.getRealValue();
        const char* begin = text.data();
        const char* end = begin + text.size();
        if (begin != end && *begin == '+') {
            ++begin;
        }
        double value = 0;
        // Both round to the nearest double; from_chars takes no sign of plus, exponent or space.
        const std::from_chars_result read = std::from_chars(begin, end, value, std::chars_format::fixed);
        if (read.ec == std::errc() && read.ptr == end && begin != end) {
            return value;
        }
    }
    // Also reached by a real whose text from_chars did not read to its end.
    return number.getNumericValue();
}

}  // namespace bindorel::pdf
