#pragma once

// The checks before a run, shared by the window and the command-line tool, and the engine's words for
// their refusals.

#include "bindorel/pdf/job.hpp"
#include "bindorel/pdf/path_terms.hpp"

#include <optional>
#include <string>

namespace bindorel::pdf {

// Why a run cannot start with what was given, in the order the checks are made.
enum class RunRefusal {
    INPUT_NOT_FOUND,           // the input is no existing regular file (links followed)
    OUTPUT_MISSING,            // the output is empty
    OUTPUT_NOT_A_FOLDER,       // with signatures: the output names something that exists and is no folder
    OUTPUT_WITHOUT_FILE_NAME,  // without signatures: the output has no last component to name the PDF
    OUTPUT_IS_INPUT,           // the output PDF or the signature folder is the input file itself (links and
                               // hard links followed); the job refuses a signature file that is, too
};

// What the checks found: a refusal, or the request as the run carries it out.
struct RunCheck {
    std::optional<RunRefusal> refusal;  // absent: the run may start
    // With signatures the output folder as given; without, the single output PDF as corrected_output_pdf
    // makes it. With a refusal, the request as it was checked.
    JobRequest request;
};

// Checks request before any file is touched. Its output is taken as given: an empty one is missing,
// whoever fills the request decides beforehand whether an absent output means the suggestion beside
// the input (suggested_output_path). Nothing is normalised or trimmed here.
RunCheck check_run(const JobRequest& request, PathFlavor flavor = host_path_flavor());

// The engine's sentence for a refusal, e.g. "Die Ausgabe darf nicht die Eingabe-PDF selbst sein.", as
// the command line shows it and the job itself refuses; the window words the refusals that ask the user
// to choose in its own way.
std::string refusal_sentence(RunRefusal refusal);

}  // namespace bindorel::pdf
