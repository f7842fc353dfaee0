#pragma once

#include "bindorel/pdf/output_mode.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace bindorel::batch {

// The output the window suggests beside an input, in native form: "{stem}-bindelagen" with signatures,
// otherwise "{stem}-druckbogen.pdf" (SHEETS) or "{stem}-seitenfolge.pdf" (ORDER). The input's own suffix
// is dropped. Absent for a text without a last component (a root, a drive, a single dot).
std::optional<std::string> default_output_path(std::string_view input, pdf::OutputMode mode, bool signatures);

// A single output PDF as a run takes it: an output whose suffix is ".pdf" in any letter case stays as
// given; any other suffix is replaced by ".pdf", and a missing one added (Heft.final becomes Heft.pdf).
// Absent for a text without a last component.
std::optional<std::string> single_output_path(std::string_view output);

}  // namespace bindorel::batch
