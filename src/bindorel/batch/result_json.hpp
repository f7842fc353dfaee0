#pragma once

#include "bindorel/pdf/records.hpp"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bindorel::batch {

// The result of one input as one line of JSON (no line end): "input" first, then every field of
// BookletResult under its own name, the signatures with all their fields. "mode" is "sheets" or "order";
// absent values (sheets_per_signature, output_path, print_plan_path) are null; paths are strings. Options
// other than the defaults follow, as "options": {"sheet": "a3", "rotate_landscape": true,
// "creep_mm": 0.10, "rtl": false}; without them the member is left out.
// extra: further members after those, each a name and its value as JSON text.
std::string result_to_json(std::string_view input, const pdf::BookletResult& result,
                           const std::vector<std::pair<std::string, std::string>>& extra = {});

// A refused input as one line of JSON (no line end): {"input": ..., "error": message}.
std::string refusal_to_json(std::string_view input, std::string_view message);

// An input left out as one line of JSON (no line end): {"input": ..., "skipped": note}.
std::string skip_to_json(std::string_view input, std::string_view note);

// text as a JSON string literal, quotes included. Bytes that are not UTF-8 become U+FFFD, so that the
// output stays valid JSON whatever a file name holds.
std::string json_string(std::string_view text);

}  // namespace bindorel::batch
