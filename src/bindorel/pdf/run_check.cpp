#include "bindorel/pdf/run_check.hpp"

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
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

// Whether path names something that exists and is no folder (links followed).
bool names_existing_non_folder(const Path& path)
{
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    return !error && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

RunCheck refused(RunRefusal refusal)
{
    return RunCheck{refusal, {}};
}

}  // namespace

RunCheck check_run(const Path& input, std::optional<std::string_view> output, OutputMode mode, bool signatures,
                   PathFlavor flavor)
{
    if (!is_existing_file(input)) {
        return refused(RunRefusal::INPUT_NOT_FOUND);
    }
    std::string target;
    if (output) {
        target = std::string(*output);
    } else if (const auto suggested = suggested_output_path_beside(utf8_text(input), mode, signatures, flavor)) {
        target = *suggested;
    } else {
        // Only a root, a drive or "." lacks a last component, and none of them is a file.
        return refused(RunRefusal::INPUT_NOT_FOUND);
    }
    if (target.empty()) {
        return refused(RunRefusal::OUTPUT_MISSING);
    }
    if (signatures) {
        if (_is_same_file(input, path_from_utf8(target))) {
            return refused(RunRefusal::OUTPUT_IS_INPUT);
        }
        if (names_existing_non_folder(path_from_utf8(target))) {
            return refused(RunRefusal::OUTPUT_NOT_A_FOLDER);
        }
        return RunCheck{std::nullopt, target};
    }
    if (auto corrected = corrected_output_pdf(target, flavor)) {
        if (_is_same_file(input, path_from_utf8(*corrected))) {
            return refused(RunRefusal::OUTPUT_IS_INPUT);
        }
        return RunCheck{std::nullopt, std::move(*corrected)};
    }
    return refused(RunRefusal::OUTPUT_WITHOUT_FILE_NAME);
}

}  // namespace bindorel::pdf
