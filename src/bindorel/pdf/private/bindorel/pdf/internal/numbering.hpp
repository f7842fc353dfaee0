#pragma once

#include <string>

namespace bindorel::pdf {

// A signature's number as file names, log lines and the print plan show it: two digits at least
// ("01", "12", "123").
inline std::string two_digits(int number)
{
    std::string text = std::to_string(number);
    if (text.size() < 2) {
        text.insert(0, 2 - text.size(), '0');
    }
    return text;
}

}  // namespace bindorel::pdf
