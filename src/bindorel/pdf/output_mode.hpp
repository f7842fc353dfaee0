#pragma once

#include <string>
#include <string_view>

namespace bindorel::pdf {

// The two output kinds. SHEETS (print-ready A4 landscape sheets, two pages side by side) is the
// default wherever a kind may be left out; ORDER only reorders and pads the pages.
enum class OutputMode { SHEETS, ORDER };

// "sheets" or "order".
std::string to_text(OutputMode mode);

// Accepts exactly "sheets" and "order" (case counts); throws InvalidValueError for any other text.
OutputMode output_mode_from_text(std::string_view text);

// An OutputMode given where a text may stand passes unchanged.
inline OutputMode output_mode_from_text(OutputMode mode) { return mode; }

}  // namespace bindorel::pdf
