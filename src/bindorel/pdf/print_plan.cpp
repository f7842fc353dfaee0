/*
 * Produces the text file that tells the user how to print and bind a split result.
 * _print_plan_text composes the whole text with bare "\n", with_platform_line_ends adapts it, and
 * _stage_print_plan hands the bytes to a StagedFiles without committing, so a caller can commit
 * the plan together with other files. _write_print_plan is the route for the plan alone: it stages
 * into a StagedFiles of its own and commits at once.
 */
#include "bindorel/pdf/internal/print_plan.hpp"

#include "bindorel/pdf/internal/numbering.hpp"
#include "bindorel/pdf/internal/output_guards.hpp"
#include "bindorel/pdf/internal/utf8_path.hpp"
#include "bindorel/pdf/output_names.hpp"
#include "bindorel/pdf/plan_text.hpp"
#include "bindorel/pdf/safe_file.hpp"

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace bindorel::pdf {
namespace {

// Gives 0 when there are no signatures.
int largest_signature(const BookletResult& result)
{
    int largest = 0;
    for (const SignatureInfo& signature : result.signatures()) {
        largest = std::max(largest, signature.sheets());
    }
    return largest;
}

// The flavor argument decides, not the system the program runs on. The text must not hold "\r\n"
// yet, since a second "\r" would be put before each such line end.
std::string with_platform_line_ends(const std::string& text, PathFlavor flavor)
{
    if (flavor != PathFlavor::WINDOWS) {
        return text;
    }
    std::string converted;
    // One extra byte for each line end, which is the exact final size, so the string need not grow
    // in the loop.
    converted.reserve(text.size() + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')));
    for (char c : text) {
        if (c == '\n') {
            converted += '\r';
        }
        converted += c;
    }
    return converted;
}

}  // namespace

std::string _print_plan_text(const Path& input_path, const BookletResult& result, PathFlavor flavor,
                             const std::vector<std::string>& stale_files, const std::optional<std::string>& print_hint)
{
    // Without a set maximum, the largest signature gives the figure: signatures of 4, 3 and 3
    // sheets are reported as 4.
    const int sheets_per_signature = result.sheets_per_signature().value_or(largest_signature(result));

    std::string text;
    const auto line = [&text](const std::string& content) {
        text += content;
        text += '\n';
    };

    line("Druckplan Bindorel");
    line("");
    line("Eingabe: " + last_component(utf8_text(input_path), flavor));
    line("Modus: " + mode_label(result.mode() == OutputMode::SHEETS, result.options()));
    if (const std::string options = options_summary(result.options()); !options.empty()) {
        line("Optionen: " + options);
    }
    line("Blätter pro Bindelage: " + std::to_string(sheets_per_signature));
    line("Bindelagen: " + std::to_string(result.signature_count()));
    line("Eingabeseiten: " + std::to_string(result.input_pages()));
    line("Blätter gesamt: " + std::to_string(result.sheets()));
    line("Leere Ergänzungsseiten gesamt: " + std::to_string(result.blanks_added()));
    line("");
    for (const SignatureInfo& signature : result.signatures()) {
        // Just the file's name is printed, without its folder. A signature that has no output path
        // leaves the line ending after "Datei: ".
        const std::string output_name =
            signature.output_path() ? last_component(utf8_text(*signature.output_path()), flavor) : std::string();
        line("Lage " + two_digits(signature.index()) + ": Seiten " + std::to_string(signature.first_page()) + "-" +
             std::to_string(signature.last_page()) + ", " + std::to_string(signature.sheets()) +
             " Blatt/Blätter, " + std::to_string(signature.output_pages()) + " Ausgabeseite(n), " +
             std::to_string(signature.blanks_added()) + " leere Ergänzungsseite(n), Datei: " + output_name);
    }
    line("");
    line("Druckhinweis:");
    line(printing_line(result.options(), print_hint));
    // The wording for signatures is asked for even when the result has a single one.
    line(finishing_text(result.options(), true));
    // Added last and only when there are such files, so an ordinary plan ends with the finishing
    // step.
    if (!stale_files.empty()) {
        line(_stale_files_line(stale_files));
    }
    return text;
}

Path _stage_print_plan(StagedFiles& staged, const Path& output_dir, const Path& input_path,
                       const BookletResult& result, PathFlavor flavor, const std::vector<std::string>& stale_files,
                       const std::optional<std::string>& print_hint)
{
    // Joined by the host's path rules, as the file is made on this host; flavor shapes the text
    // inside it.
    const Path target = path_from_utf8(join_path(utf8_text(output_dir), PRINT_PLAN_FILE_NAME));
    // Built completely before the file is touched; the stream is binary, so the line ends are ours.
    const std::string bytes = with_platform_line_ends(_print_plan_text(input_path, result, flavor, stale_files, print_hint), flavor);
    // The callback refers to local variables of this function, so it has to run before write
    // returns.
    staged.write(target, [&bytes, &target](std::FILE* stream) {
        // fwrite need not set errno when it fails. Clearing it first keeps an older error from
        // being reported, and EIO is used if it is still 0 afterwards.
        errno = 0;
        if (std::fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size()) {
            throw PathError(std::error_code(errno != 0 ? errno : EIO, std::generic_category()), native_form(utf8_text(target)));
        }
    });
    // This is the final name, where the new plan is to be found after the caller's commit.
    return target;
}

Path _write_print_plan(const Path& output_dir, const Path& input_path, const BookletResult& result,
                       PathFlavor flavor, const std::vector<std::string>& stale_files,
                       const std::optional<std::string>& print_hint)
{
    StagedFiles staged;
    const Path target = _stage_print_plan(staged, output_dir, input_path, result, flavor, stale_files, print_hint);
    // Reached only if staging succeeded, as an exception from it leaves the function before the
    // commit.
    staged.commit();
    return target;
}

}  // namespace bindorel::pdf
