/*
 * Guards the file system around a booklet run: it stops outputs from replacing the input, finds
 * signature files numbered beyond the current run, and tidies up folders left empty. The first two
 * checks rely on the naming rules of signature_file_name and signature_file_index, so they follow
 * any change made there. The folder bookkeeping works by object lifetime: construction records
 * what is missing, destruction removes what is still empty.
 */
#include "bindorel/pdf/internal/output_guards.hpp"

#include "bindorel/pdf/errors.hpp"
#include "bindorel/pdf/internal/messages.hpp"
#include "bindorel/pdf/internal/utf8_path.hpp"
#include "bindorel/pdf/output_names.hpp"
#include "bindorel/pdf/path_terms.hpp"

#include <filesystem>
#include <map>
#include <optional>
#include <system_error>

namespace bindorel::pdf {
namespace {

Path signature_file(const Path& folder, const Path& input, int index)
{
    return path_from_utf8(join_path(utf8_text(folder), signature_file_name(utf8_text(input), index)));
}

}  // namespace

bool _is_same_file(const Path& input, const Path& candidate)
{
    std::error_code error;
    // The existence check comes first because equivalent reports an error for a missing file. Any
    // file-system error makes the answer false.
    return std::filesystem::exists(candidate, error) && std::filesystem::equivalent(input, candidate, error) && !error;
}

void _refuse_output_that_is_input(const Path& input, const Path& output, const BookletResult& plan)
{
    bool refused = _is_same_file(input, output);
    // With signatures the output is a folder, so the files to be written inside it are compared as
    // well.
    if (plan.sheets_per_signature()) {
        refused = refused || _is_same_file(input, path_from_utf8(join_path(utf8_text(output), PRINT_PLAN_FILE_NAME)));
        for (const SignatureInfo& signature : plan.signatures()) {
            refused = refused || _is_same_file(input, signature_file(output, input, signature.index()));
        }
    }
    if (refused) {
        throw InvalidValueError(messages::OUTPUT_IS_INPUT);
    }
}

std::vector<std::string> _stale_signature_files(const Path& folder, const Path& input, int signature_count)
{
    const std::string input_text = utf8_text(input);
    // Directory order is unspecified; the map sorts by number, so 100 follows 99 instead of coming
    // before it as text.
    std::map<int, std::string> stale;
    std::error_code error;
    // An unreadable or missing folder ends the loop through error, and the names found so far are
    // returned.
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        std::string name = utf8_text(entry->path().filename());
        if (const std::optional<int> index = signature_file_index(name, input_text); index && *index > signature_count) {
            stale.emplace(*index, std::move(name));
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
    // Walks upwards to the first existing folder: for a/b/c with only a present, missing_ becomes
    // a/b/c, then a/b.
    for (Path current = folder; !current.empty() && !std::filesystem::exists(current, error) && !error;
         current = current.parent_path()) {
        missing_.push_back(current);
        registrations_.push_back(std::make_unique<TemporaryName>(current, TemporaryName::Kind::FOLDER));
        // A root is its own parent, so without this the walk would not end.
        if (current == current.parent_path()) {
            break;
        }
    }
}

CreatedFolders::~CreatedFolders()
{
    // Deepest first, so a parent is already free of its removed child when it is tested for
    // emptiness.
    for (const Path& folder : missing_) {
        std::error_code error;
        // Removes nothing but an empty folder.
        if (std::filesystem::is_directory(folder, error) && std::filesystem::is_empty(folder, error) && !error) {
            std::filesystem::remove(folder, error);
        }
    }
}

}  // namespace bindorel::pdf
