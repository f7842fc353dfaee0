#pragma once

#include "bindorel/pdf/records.hpp"

#include <optional>
#include <vector>

namespace bindorel::pdf {

// Absent stays absent (no splitting); otherwise the value must be at least 1, else
// InvalidValueError("Blätter pro Bindelage müssen mindestens 1 sein.").
std::optional<int> _normalize_sheets_per_signature(std::optional<int> value);

// The signatures of a document of input_pages pages; one signature without sheets_per_signature.
// Unbalanced, every signature but the last is full; balanced, the same number of signatures share the
// sheets evenly, larger ones first, none above the maximum. Blank pages are added to the last only.
// Throws InvalidValueError("Die PDF enthält keine Seiten.") for a count below 1. The layout sets the
// pages a sheet takes (see pages_per_sheet) and the printed sides; a zine of more than 8 pages, and
// signatures of leaves or of a zine, are refused.
std::vector<SignatureInfo> _build_signature_infos(int input_pages, OutputMode mode,
                                                  std::optional<int> sheets_per_signature, bool balanced = false,
                                                  BookletLayout layout = BookletLayout::BOOKLET);

// Sums the signatures into a plan; output paths and print plan path stay empty.
BookletResult _summarize_result(OutputMode mode, std::optional<int> sheets_per_signature,
                                std::vector<SignatureInfo> signatures);

// The plan for a document of page_count pages: the signatures and their sums. Throws
// InvalidValueError("Die PDF enthält keine Seiten.") for a count below 1.
BookletResult _plan_for_page_count(int page_count, OutputMode mode, std::optional<int> sheets_per_signature,
                                   bool balanced = false, BookletLayout layout = BookletLayout::BOOKLET);

}  // namespace bindorel::pdf
