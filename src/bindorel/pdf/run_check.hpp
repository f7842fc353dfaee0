#pragma once

// The checks before a run, shared by the window and the command-line tool. Each layer words the
// refusals in its own way; the rules are here.

#include "bindorel/pdf/output_mode.hpp"
#include "bindorel/pdf/path_terms.hpp"
#include "bindorel/pdf/records.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace bindorel::pdf {

// Why a run cannot start with what was given, in the order the checks are made.
enum class RunRefusal {
    INPUT_NOT_FOUND,           // the input is no existing regular file (links followed)
    OUTPUT_MISSING,            // the output text is empty
    OUTPUT_NOT_A_FOLDER,       // with signatures: the output names something that exists and is no folder
    OUTPUT_WITHOUT_FILE_NAME,  // without signatures: the output has no last component to name the PDF
    OUTPUT_IS_INPUT,           // the output PDF or the signature folder is the input file itself (links and
                               // hard links followed); the job refuses a signature file that is, too
};

// What the checks found: a refusal, or the output the run writes.
struct RunCheck {
    std::optional<RunRefusal> refusal;  // absent: the run may start
    std::string output;                 // empty with a refusal
};

// Checks a run of input into output before any file is touched. output is the text as given (UTF-8);
// absent, the output suggested beside the input is taken (suggested_output_path). With signatures the
// output is the folder as given; without, the single output PDF as corrected_output_pdf makes it.
// Nothing is normalised or trimmed here: each layer passes its text as it takes it.
RunCheck check_run(const Path& input, std::optional<std::string_view> output, OutputMode mode, bool signatures,
                   PathFlavor flavor = host_path_flavor());

}  // namespace bindorel::pdf
