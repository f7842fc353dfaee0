#pragma once

// The output names of the window, on path text. Kept apart from MainWindow so that the rules for
// another platform's paths can be checked on any host; the window passes the host's flavour.

#include "bindorel/pdf/output_mode.hpp"
#include "bindorel/pdf/path_terms.hpp"

#include <QString>

namespace bindorel::gui {

// The output suggested beside input_text (already trimmed), in native form: "{stem}-bindelagen" with
// signatures, else "{stem}-druckbogen.pdf" (SHEETS) or "{stem}-seitenfolge.pdf" (ORDER). Empty for an
// empty text and for a text without a last component (only a root, a drive or a single dot).
QString _output_suggestion(const QString& input_text, pdf::OutputMode mode, bool signatures,
                           pdf::PathFlavor flavor = pdf::host_path_flavor());

// Whether the lower-cased stem of value's last component ends with "-druckbogen", "-seitenfolge" or
// "-bindelagen". The suffix and the folder part play no part.
bool _is_generated_output_name(const QString& value, pdf::PathFlavor flavor = pdf::host_path_flavor());

// The folder remembered for an output: the output itself with signatures (a folder), else its parent;
// in native form, "." for a bare name.
QString _output_folder_to_remember(const QString& output, bool signatures,
                                   pdf::PathFlavor flavor = pdf::host_path_flavor());

// Where the output dialog starts when no suggestion can be made: "bindelagen" (signatures) or
// "druckbogen.pdf" inside folder, in native form.
QString _fallback_output_start(const QString& folder, bool signatures,
                               pdf::PathFlavor flavor = pdf::host_path_flavor());

}  // namespace bindorel::gui
