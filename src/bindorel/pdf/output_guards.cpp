#include "bindorel/pdf/internal/output_guards.hpp"

#include "bindorel/pdf/errors.hpp"
#include "bindorel/pdf/internal/messages.hpp"
#include "bindorel/pdf/internal/utf8_path.hpp"
#include "bindorel/pdf/path_terms.hpp"

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>

namespace bindorel::pdf {
namespace {

constexpr const char* SIGNATURE_INFIX = "-lage-";
constexpr const char* SIGNATURE_SUFFIX = ".pdf";

std::string index_text(int index)
{
    std::string text = std::to_string(index);
    return text.size() < 2 ? "0" + text : text;
}

Path signature_file(const Path& folder, const std::string& input_stem, int index)
{
    return path_from_utf8(join_path(utf8_text(folder), input_stem + SIGNATURE_INFIX + index_text(index) + SIGNATURE_SUFFIX));
}

}  // namespace

bool _is_same_file(const Path& input, const Path& candidate)
{
    std::error_code error;
    return std::filesystem::exists(candidate, error) && std::filesystem::equivalent(input, candidate, error) && !error;
}

void _refuse_output_that_is_input(const Path& input, const Path& output, const BookletResult& plan)
{
    bool refused = _is_same_file(input, output);
    if (plan.sheets_per_signature()) {
        const std::string input_stem = stem(utf8_text(input));
        refused = refused || _is_same_file(input, path_from_utf8(join_path(utf8_text(output), "druckplan.txt")));
        for (const SignatureInfo& signature : plan.signatures()) {
            refused = refused || _is_same_file(input, signature_file(output, input_stem, signature.index()));
        }
    }
    if (refused) {
        throw InvalidValueError(messages::OUTPUT_IS_INPUT);
    }
}

std::vector<std::string> _stale_signature_files(const Path& folder, const Path& input, int signature_count)
{
    const std::string prefix = stem(utf8_text(input)) + SIGNATURE_INFIX;
    const std::string suffix = SIGNATURE_SUFFIX;
    std::map<long long, std::string> stale;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = utf8_text(entry->path().filename());
        if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
            continue;
        }
        const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
        if (digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            continue;
        }
        const int index = std::stoi(digits);
        // Only names a run writes: "07", "10", "100", not "7" or "007".
        if (index > signature_count && digits == index_text(index)) {
            stale.emplace(index, name);
        }
    }
    std::vector<std::string> names;
    for (auto& [index, name] : stale) {
        names.push_back(std::move(name));
    }
    return names;
}

std::string _stale_files_line(const std::vector<std::string>& names)
{
    std::string line = "Achtung: ältere Dateien im Ordner, nicht Teil dieses Drucks: ";
    for (std::size_t i = 0; i < names.size(); ++i) {
        line += (i == 0 ? "" : ", ") + names[i];
    }
    return line;
}

CreatedFolders::CreatedFolders(const Path& folder)
{
    std::error_code error;
    for (Path current = folder; !current.empty() && !std::filesystem::exists(current, error) && !error;
         current = current.parent_path()) {
        missing_.push_back(current);
        if (current == current.parent_path()) {
            break;
        }
    }
}

CreatedFolders::~CreatedFolders()
{
    for (const Path& folder : missing_) {
        std::error_code error;
        // Removes nothing but an empty folder.
        if (std::filesystem::is_directory(folder, error) && std::filesystem::is_empty(folder, error) && !error) {
            std::filesystem::remove(folder, error);
        }
    }
}

}  // namespace bindorel::pdf
