#pragma once

#include "bindorel/pdf/records.hpp"
#include "bindorel/print/manual_duplex.hpp"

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

// A job the print server took, as --print reports it.
struct SubmittedJob {
    int id;
    pdf::Path file;
};

// The members --print adds to the result: "printer" (its name) and "print_jobs", one
// {"id": ..., "file": ...} per job in the order they were sent.
std::vector<std::pair<std::string, std::string>> print_members(std::string_view printer,
                                                               const std::vector<SubmittedJob>& jobs);

// The member --split-duplex adds to the result: "duplex_halves", one {"fronts": ..., "backs": ...} per
// booklet file.
std::vector<std::pair<std::string, std::string>> duplex_halves_members(const std::vector<print::DuplexHalves>& halves);

// A refused input as one line of JSON (no line end): {"input": ..., "error": message}.
std::string refusal_to_json(std::string_view input, std::string_view message);

// An input left out as one line of JSON (no line end): {"input": ..., "skipped": note}.
std::string skip_to_json(std::string_view input, std::string_view note);

// text as a JSON string literal, quotes included. Bytes that are not UTF-8 become U+FFFD, so that the
// output stays valid JSON whatever a file name holds.
std::string json_string(std::string_view text);

}  // namespace bindorel::batch
