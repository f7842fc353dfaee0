#pragma once

#include "bindorel/pdf/records.hpp"

#include <optional>
#include <string_view>

namespace bindorel::pdf {

// The plan for the PDF at input_pdf, without writing anything: opens the file, counts its pages and
// plans the signatures. Refuses, in this order: a mode text that is no OutputMode, sheets per signature
// below 1, a path that is no existing regular file (NotFoundError), a file the PDF library cannot read
// (its own error), an encrypted file (InvalidValueError), a document without pages (InvalidValueError).
// Page boxes and contents are not read. options (default: none) are checked with check_booklet_options
// right after the sheets per signature, and the plan carries them.
BookletResult analyze_pdf(const Path& input_pdf, OutputMode mode = OutputMode::SHEETS,
                          std::optional<int> sheets_per_signature = std::nullopt,
                          const BookletOptions& options = {});
BookletResult analyze_pdf(const Path& input_pdf, std::string_view mode,
                          std::optional<int> sheets_per_signature = std::nullopt,
                          const BookletOptions& options = {});

}  // namespace bindorel::pdf
