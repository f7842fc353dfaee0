#pragma once

#include "bindorel/pdf/safe_file.hpp"
#include "bindorel/pdf/path_terms.hpp"
#include "bindorel/pdf/records.hpp"

#include <optional>
#include <string>
#include <vector>

namespace bindorel::pdf {

// The text of druckplan.txt for a split result, lines joined with "\n" and one after the last.
// File names are the last components of input_path and of each signature's output path, split by the
// separators of flavor; a signature without an output path gets an empty name. A result without
// sheets_per_signature (never passed by the job) states the largest sheet count of its signatures.
// stale_files, signature files of an earlier run left in the folder, are named in one line at the end.
// print_hint, when present, takes the place of the printing line's "beidseitig drucken, an der kurzen
// Seite spiegeln." after the sheet's name.
std::string _print_plan_text(const Path& input_path, const BookletResult& result,
                             PathFlavor flavor = host_path_flavor(), const std::vector<std::string>& stale_files = {},
                             const std::optional<std::string>& print_hint = std::nullopt);

// Writes druckplan.txt (UTF-8, no byte-order mark, CRLF line ends for the WINDOWS flavor, LF otherwise)
// into output_dir, which must exist, and returns its path in native form. Written under a temporary name
// first, then moved into place, so an existing plan is replaced whole or not at all. Errors of the file
// system propagate with their own message.
Path _write_print_plan(const Path& output_dir, const Path& input_path, const BookletResult& result,
                       PathFlavor flavor = host_path_flavor(), const std::vector<std::string>& stale_files = {},
                       const std::optional<std::string>& print_hint = std::nullopt);

// The same as one file of a set: written under a temporary name into staged, put in place with it.
Path _stage_print_plan(StagedFiles& staged, const Path& output_dir, const Path& input_path,
                       const BookletResult& result, PathFlavor flavor = host_path_flavor(),
                       const std::vector<std::string>& stale_files = {},
                       const std::optional<std::string>& print_hint = std::nullopt);

}  // namespace bindorel::pdf
