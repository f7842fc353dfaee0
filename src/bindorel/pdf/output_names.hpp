#pragma once

// The names of outputs, shared by the window, the command-line tool and the job: suggestions beside
// the input, the correction of a single output's name, the names inside a signature folder. On path
// text (UTF-8), with the platform's flavour as a parameter, like the path terms they are built on.

#include "bindorel/pdf/output_mode.hpp"
#include "bindorel/pdf/path_terms.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace bindorel::pdf {

// The output suggested beside input, in native form: "{stem}-bindelagen" (a folder) with signatures,
// otherwise "{stem}-druckbogen.pdf" (SHEETS) or "{stem}-seitenfolge.pdf" (ORDER); the input's own suffix
// is dropped. Absent for an empty text and a text without a last component (a root, a drive, a dot).
std::optional<std::string> suggested_output_path(std::string_view input, OutputMode mode, bool signatures,
                                                 PathFlavor flavor = host_path_flavor());

// suggested_output_path for an input as it lies in its folder. Where the folder also holds a PDF of the same
// stem whose suffix differs only in letter case (Heft.pdf beside Heft.PDF, on a file system that tells them
// apart), an input whose suffix is not exactly ".pdf" keeps it in the name ("Heft.PDF-druckbogen.pdf"), so
// that the two never share one booklet. Elsewhere the same as suggested_output_path.
std::optional<std::string> suggested_output_path_beside(std::string_view input, OutputMode mode, bool signatures,
                                                        PathFlavor flavor = host_path_flavor());

// Whether the stem of value's last component, in lower case, ends with "-druckbogen", "-seitenfolge" or
// "-bindelagen"; the suffix and the folder part play no part.
bool looks_generated_output(std::string_view value, PathFlavor flavor = host_path_flavor());

// A single output PDF as a run takes it: a suffix ".pdf" in any letter case stays as given; any other
// suffix is replaced by ".pdf" and a missing one added (Heft.final becomes Heft.pdf), in native form.
// Absent for a text without a last component.
std::optional<std::string> corrected_output_pdf(std::string_view output, PathFlavor flavor = host_path_flavor());

// The folder remembered for an output: with signatures the output folder itself, else the folder that
// holds the output PDF ("." for a bare name); in native form.
std::string output_folder_to_remember(std::string_view output, bool signatures,
                                      PathFlavor flavor = host_path_flavor());

// Where the output dialog starts when no suggestion can be made: "bindelagen" (signatures) or
// "druckbogen.pdf" inside folder, in native form.
std::string fallback_output_start(std::string_view folder, bool signatures, PathFlavor flavor = host_path_flavor());

// The print plan in a signature folder.
inline constexpr const char* PRINT_PLAN_FILE_NAME = "druckplan.txt";

// The file of a signature in its output folder: "{stem}-lage-{index:02}.pdf", stem that of input's last
// component.
std::string signature_file_name(std::string_view input, int index, PathFlavor flavor = host_path_flavor());

// The index of name when it is a name signature_file_name gives for input ("Heft-lage-07.pdf",
// "Heft-lage-100.pdf"); absent for any other name, "Heft-lage-7.pdf" and "Heft-lage-007.pdf" among them.
std::optional<int> signature_file_index(std::string_view name, std::string_view input,
                                        PathFlavor flavor = host_path_flavor());

}  // namespace bindorel::pdf
