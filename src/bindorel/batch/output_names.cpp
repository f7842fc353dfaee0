/*
 * Works out output paths from the text of a path: one function builds a suggestion from the
 * input's stem, the other settles the suffix of a given output.
 */
#include "bindorel/batch/output_names.hpp"

#include "bindorel/pdf/path_terms.hpp"

#include <algorithm>
#include <cctype>

namespace bindorel::batch {

std::optional<std::string> default_output_path(std::string_view input, pdf::OutputMode mode, bool signatures)
{
    std::string name = pdf::stem(input);
    // With signatures the name gets no suffix, and mode plays no part.
    if (signatures) {
        name += "-bindelagen";
    } else {
        name += mode == pdf::OutputMode::ORDER ? "-seitenfolge.pdf" : "-druckbogen.pdf";
    }
    return pdf::replace_last_component(input, name);
}

std::optional<std::string> single_output_path(std::string_view output)
{
    if (pdf::last_component(output).empty()) {
        return std::nullopt;
    }
    std::string suffix = pdf::suffix(output);
    // Only this copy is lowercased for the comparison, so Heft.PDF is returned with its capitals.
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // bytes of a UTF-8 name can be.
    std::transform(suffix.begin(), suffix.end(), suffix.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (suffix == ".pdf") {
        return std::string(output);
    }
    return pdf::replace_suffix(output, ".pdf");
}

}  // namespace bindorel::batch
