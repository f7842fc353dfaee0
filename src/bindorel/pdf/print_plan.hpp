#pragma once

#include "bindorel/pdf/path_terms.hpp"
#include "bindorel/pdf/records.hpp"

#include <string>

namespace bindorel::pdf {

// The text of druckplan.txt for a split result, lines joined with "\n" and one after the last.
std::string _print_plan_text(const Path& input_path, const BookletResult& result);

// Writes druckplan.txt (UTF-8, no byte-order mark, CRLF line ends on Windows only) into output_dir,
// which must exist, and returns its path. Written under a temporary name first, then moved into place.
Path _write_print_plan(const Path& output_dir, const Path& input_path, const BookletResult& result,
                       PathFlavor flavor = host_path_flavor());

}  // namespace bindorel::pdf
