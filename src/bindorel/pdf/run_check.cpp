/*
 * Decides whether a request can run and words the refusal if not. The input is checked first, then
 * the output, along one of two paths: with signatures it is a folder and passes unchanged, without
 * them it is a PDF whose name is corrected first. The first check that fails ends the sequence.
 */
#include "bindorel/pdf/run_check.hpp"

#include "bindorel/pdf/internal/messages.hpp"
#include "bindorel/pdf/internal/output_guards.hpp"
#include "bindorel/pdf/internal/utf8_path.hpp"
#include "bindorel/pdf/output_names.hpp"

#include <filesystem>
#include <system_error>

namespace bindorel::pdf {
namespace {

bool is_existing_file(const Path& path)
{
    std::error_code error;
    // With the error code, a path that cannot be queried counts as no file instead of throwing.
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

// Whether path names something that exists and is no folder (links followed).
bool names_existing_non_folder(const Path& path)
{
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    return !error && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

}  // namespace

RunCheck check_run(const JobRequest& request, PathFlavor flavor)
{
    const auto refused = [&request](RunRefusal refusal) { return RunCheck{refusal, request}; };
    if (!is_existing_file(request.input)) {
        return refused(RunRefusal::INPUT_NOT_FOUND);
    }
    if (request.output.empty()) {
        return refused(RunRefusal::OUTPUT_MISSING);
    }
    if (request.uses_signatures()) {
        // Comes before the folder check: the input is a regular file, so the same path would
        // otherwise be refused as no folder.
        if (_is_same_file(request.input, request.output)) {
            return refused(RunRefusal::OUTPUT_IS_INPUT);
        }
        if (names_existing_non_folder(request.output)) {
            return refused(RunRefusal::OUTPUT_NOT_A_FOLDER);
        }
        return RunCheck{std::nullopt, request};
    }
    const std::optional<std::string> corrected = corrected_output_pdf(utf8_text(request.output), flavor);
    if (!corrected) {
        return refused(RunRefusal::OUTPUT_WITHOUT_FILE_NAME);
    }
    JobRequest checked = request;
    checked.output = path_from_utf8(*corrected);
    // Compares the corrected path, since the correction can turn a different name into that of the
    // input.
    if (_is_same_file(checked.input, checked.output)) {
        return refused(RunRefusal::OUTPUT_IS_INPUT);
    }
    return RunCheck{std::nullopt, std::move(checked)};
}

std::string refusal_sentence(RunRefusal refusal)
{
    switch (refusal) {
    case RunRefusal::INPUT_NOT_FOUND:
        return messages::INPUT_NOT_FOUND;
    case RunRefusal::OUTPUT_NOT_A_FOLDER:
        return messages::OUTPUT_NOT_A_FOLDER;
    case RunRefusal::OUTPUT_MISSING:
    case RunRefusal::OUTPUT_WITHOUT_FILE_NAME:
        return messages::OUTPUT_WITHOUT_FILE_NAME;
    case RunRefusal::OUTPUT_IS_INPUT:
        return messages::OUTPUT_IS_INPUT;
    }
    // Reached only by a value outside the enumeration; each named refusal returns above.
    return messages::OUTPUT_WITHOUT_FILE_NAME;
}

}  // namespace bindorel::pdf
