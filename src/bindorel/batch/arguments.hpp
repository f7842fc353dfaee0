#pragma once

#include "bindorel/pdf/job.hpp"
#include "bindorel/print/manual_duplex.hpp"
#include "bindorel/print/sheet_adjustment.hpp"
#include "bindorel/print/sheet_reprint.hpp"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace bindorel::batch {

// Exit statuses of bindorel-cli.
inline constexpr int EXIT_DONE = 0;     // every input was processed
inline constexpr int EXIT_REFUSED = 1;  // an input was refused (the others were still processed), or stdout or
                                        // stderr failed (the run stopped there)
inline constexpr int EXIT_USAGE = 2;    // the command line itself is wrong; nothing was read or written

// The window's spin box offers 1 to 25 sheets per signature; the tool keeps to the same range.
inline constexpr int MIN_SHEETS_PER_SIGNATURE = 1;
inline constexpr int MAX_SHEETS_PER_SIGNATURE = 25;

// Copies of a print job that --copies takes.
inline constexpr int MIN_COPIES = 1;
inline constexpr int MAX_COPIES = 999;

struct BatchOptions {
    // The run every input gets: --order, --signatures and --sheet, --rotate-landscape, --creep, --rtl.
    // Its input and output stay empty here; they are filled per input.
    pdf::JobRequest job;
    std::optional<std::string> output;        // absent: beside each input, as the window suggests
    bool check = false;                       // analyse only, write nothing
    bool json = false;                        // results as JSON on stdout
    bool quiet = false;                       // no log lines and no progress bar
    bool print = false;                       // submit the output to a printer once written
    std::optional<std::string> printer;       // absent: the default printer
    int copies = 1;
    bool split_duplex = false;                // write fronts and backs for printing them by hand
    print::StackFace stack = print::StackFace::FACE_DOWN;
    print::FeedFace feed = print::FeedFace::FACE_DOWN;
    // What the printed copies change on the sheets: --back-offset and --fit-printable.
    print::BackOffset back_offset;
    bool fit_printable = false;
    // --sheets: only these sheets are printed or split, checked against the result once it is written.
    std::optional<print::SheetChoice> sheets;
    bool guide = false;                       // print the guide first
    std::vector<std::string> inputs;          // at least one
};

// ALIGNMENT_SHEET: --print-alignment-sheet, on the printer and the sheet of options, no input.
enum class Action { RUN, HELP, VERSION, ALIGNMENT_SHEET };

struct ParsedArguments {
    Action action = Action::RUN;
    BatchOptions options;  // meaningful only for Action::RUN
};

// A command line that cannot be run; what() is the German reason, without the program name.
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const std::string& message) : std::runtime_error(message) {}
};

// Parses the arguments after the program name. Options and inputs may be mixed; "--" ends the options.
// --help and --version answer at once, ignoring what follows them. Throws UsageError for an unknown
// option, a missing or bad value, a repeated -o, --signatures, --sheet or --creep, no input, -o with
// several inputs, -o together with --check, --print or --split-duplex with --check, both of them
// together, --printer, --copies, --guide without --print, --stack, --feed without --split-duplex,
// --sheets without either or with a malformed list, --creep together with --order, --back-offset
// without --print or --split-duplex, --fit-printable without --print, both of them with --order, and
// --print-alignment-sheet with an input or any option but --printer, --sheet and --quiet.
ParsedArguments parse_arguments(const std::vector<std::string>& args);

// The text of --help, ending with a line feed.
std::string help_text();

// The text of --version, ending with a line feed.
std::string version_text();

// What stderr shows for a UsageError: the reason, the short synopsis and where to read more.
std::string usage_error_text(const UsageError& error);

}  // namespace bindorel::batch
