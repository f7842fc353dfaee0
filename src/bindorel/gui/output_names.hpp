#pragma once

// The window's adapter to the engine's output names and checks before a run: the same rules on the
// window's texts (QString). Kept apart from MainWindow so that the rules for another platform's paths
// can be checked on any host; the window passes the host's flavour.

#include "bindorel/pdf/job.hpp"
#include "bindorel/pdf/output_mode.hpp"
#include "bindorel/pdf/path_terms.hpp"
#include "bindorel/pdf/run_check.hpp"

#include <QString>

#include <optional>

namespace bindorel::gui {

// pdf::suggested_output_path for input_text (already trimmed); empty where it gives none.
QString _output_suggestion(const QString& input_text, pdf::OutputMode mode, bool signatures,
                           pdf::PathFlavor flavor = pdf::host_path_flavor());

// pdf::looks_generated_output for value, blanks around it ignored.
bool _is_generated_output_name(const QString& value, pdf::PathFlavor flavor = pdf::host_path_flavor());

// pdf::output_folder_to_remember.
QString _output_folder_to_remember(const QString& output, bool signatures,
                                   pdf::PathFlavor flavor = pdf::host_path_flavor());

// pdf::fallback_output_start.
QString _fallback_output_start(const QString& folder, bool signatures,
                               pdf::PathFlavor flavor = pdf::host_path_flavor());

// pdf::check_run for the window: an empty output text is a missing output.
struct RunCheck {
    std::optional<pdf::RunRefusal> refusal;
    QString output;            // the output the run writes, as the output field then shows it
    pdf::JobRequest request;   // the request the run carries out
};
RunCheck _check_run(const pdf::JobRequest& request);
// The same for the window's input and output texts (already trimmed); the checks look only at whether
// signatures are used, not at how many sheets they have.
RunCheck _check_run(const QString& input, const QString& output, pdf::OutputMode mode, bool signatures);

// The warning box for a refused run: the refusals that ask the user to choose an input or an output in
// the window's own words, the others in the engine's sentence.
struct RefusalBox {
    QString title;
    QString text;
};
RefusalBox _refusal_box(pdf::RunRefusal refusal, bool signatures);

}  // namespace bindorel::gui
