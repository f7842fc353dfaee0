#include "bindorel/batch/batch.hpp"

#include "bindorel/batch/arguments.hpp"
#include "bindorel/batch/result_json.hpp"
#include "bindorel/batch/terminal_progress.hpp"
#include "bindorel/pdf.hpp"
#include "bindorel/print/manual_duplex.hpp"
#include "bindorel/print/print_jobs.hpp"
#include "bindorel/print/printers.hpp"

#include <filesystem>
#include <set>
#include <system_error>

namespace bindorel::batch {
namespace {

// An input that cannot be processed as asked; what() is the German sentence for the user.
class Refusal : public std::runtime_error {
public:
    explicit Refusal(const std::string& message) : std::runtime_error(message) {}
};

// Whether -o names a folder to write into: one that exists, or any text ending in a separator.
bool names_folder(const std::string& output)
{
    const bool trailing_separator =
        !output.empty() && (output.back() == '/' || (pdf::host_path_flavor() == pdf::PathFlavor::WINDOWS &&
                                                     (output.back() == '\\' || output.back() == ':')));
    std::error_code error;
    return trailing_separator || std::filesystem::is_directory(output, error);
}

// The request for input: -o if given, else beside the input, as the window suggests. Without
// signatures, an -o that names a folder receives the output under the name it would get beside the
// input. Checked as the window's is, and then as the run carries it out.
pdf::JobRequest request_for(const BatchOptions& options, const std::string& input)
{
    pdf::JobRequest request = options.job;
    request.input = pdf::Path(input);
    const bool signatures = request.uses_signatures();
    const std::optional<std::string> suggested = pdf::suggested_output_path_beside(input, request.mode, signatures);
    if (!options.output) {
        // Only a text without a last component gets no suggestion, and it names no file: the check
        // refuses the input first.
        request.output = pdf::Path(suggested.value_or(""));
    } else if (!signatures && names_folder(*options.output) && suggested) {
        request.output = pdf::Path(pdf::join_path(*options.output, pdf::last_component(*suggested)));
    } else {
        request.output = pdf::Path(*options.output);
    }
    const pdf::RunCheck check = pdf::check_run(request);
    if (check.refusal) {
        throw Refusal(pdf::refusal_sentence(*check.refusal));
    }
    return check.request;
}

// The same file, however it is written: relative or absolute, through links or not.
pdf::Path identity(const pdf::Path& path)
{
    std::error_code error;
    pdf::Path resolved = std::filesystem::weakly_canonical(std::filesystem::absolute(path), error);
    return error ? path.lexically_normal() : resolved;
}

// Sends every file of result to the printer of options; returns the "printer" and "print_jobs"
// members of the JSON line. A printer that cannot print both sides is refused before anything is sent:
// a one-sided booklet cannot be folded.
std::vector<std::pair<std::string, std::string>> print_result(const BatchOptions& options,
                                                              const pdf::BookletResult& result,
                                                              TerminalProgress& report)
{
    const print::Printer printer = print::find_printer(options.printer);
    if (!printer.short_edge_duplex) {
        throw Refusal("Der Drucker „" + printer.name +
                      "“ druckt nicht beidseitig. Mit --split-duplex entstehen Vorder- und Rückseiten zum "
                      "Drucken von Hand.");
    }
    std::vector<SubmittedJob> submitted;
    for (const print::PrintJob& job : print::duplex_jobs(result, options.copies)) {
        const int id = print::submit(printer.name, job);
        report.log("Druckauftrag " + std::to_string(id) + " an " + printer.name + ": " + job.title);
        submitted.push_back(SubmittedJob{id, job.file});
    }
    return print_members(printer.name, submitted);
}

// Writes the fronts and the backs of every file of result beside it; returns the "duplex_halves"
// member of the JSON line.
std::vector<std::pair<std::string, std::string>> split_result(const BatchOptions& options,
                                                              const pdf::BookletResult& result,
                                                              TerminalProgress& report)
{
    const print::PaperPath path{.face = options.stack, .turn_backs = false};
    std::vector<print::DuplexHalves> written;
    for (const pdf::Path& file : print::files_to_print(result)) {
        const print::DuplexHalves halves = print::duplex_half_names(file, file.parent_path());
        print::write_duplex_halves(file, result.mode(), path, halves);
        report.log("Vorderseiten: " + halves.fronts.string());
        report.log("Rückseiten: " + halves.backs.string());
        written.push_back(halves);
    }
    return duplex_halves_members(written);
}

// written: the outputs of the inputs before this one. Two inputs that would share an output
// (Heft.pdf and Heft.PDF, or one input named twice) must not silently replace each other's result.
void process(const BatchOptions& options, const std::string& input, std::ostream& out,
             TerminalProgress& report, std::set<pdf::Path>& written)
{
    if (options.check) {
        const pdf::JobRequest& job = options.job;
        const pdf::BookletResult plan = pdf::analyze_pdf(pdf::Path(input), job.mode, job.sheets_per_signature, job.options);
        if (options.json) {
            out << result_to_json(input, plan) << '\n';
        } else if (options.inputs.size() > 1) {
            out << input << ": " << pdf::live_check_text(plan) << '\n';
        } else {
            out << pdf::live_check_text(plan) << '\n';
        }
        out.flush();
        return;
    }

    const pdf::JobRequest request = request_for(options, input);
    const pdf::Path output_identity = identity(request.output);
    if (written.contains(output_identity)) {
        throw Refusal("Die Ausgabe " + request.output.string() +
                      " wurde in diesem Aufruf schon aus einer anderen Eingabe erzeugt.");
    }
    const pdf::BookletResult result = pdf::create_booklet_pdf(
        request, [&](int percent) { report.progress(percent); }, [&](const std::string& line) { report.log(line); });
    written.insert(output_identity);
    std::vector<std::pair<std::string, std::string>> extra;
    if (options.split_duplex) {
        extra = split_result(options, result, report);
    }
    if (options.print) {
        // The written output stays whatever the print server answers.
        extra = print_result(options, result, report);
    }
    report.finish();
    if (options.json) {
        out << result_to_json(input, result, extra) << '\n';
        out.flush();
    }
}

// A refused input: its line on stderr, and with --json its object on stdout, so that the objects still
// match the inputs one by one.
void refuse(const BatchOptions& options, const std::string& input, const std::string& message,
            TerminalProgress& report, std::ostream& out, std::ostream& err)
{
    report.finish();
    err << "bindorel-cli: " << input << ": " << message << '\n';
    if (options.json) {
        out << refusal_to_json(input, message) << '\n';
        out.flush();
    }
}

}  // namespace

int run_batch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool err_is_terminal)
{
    ParsedArguments parsed;
    try {
        parsed = parse_arguments(args);
    } catch (const UsageError& error) {
        err << usage_error_text(error);
        return EXIT_USAGE;
    }
    if (parsed.action == Action::HELP) {
        out << help_text();
        return EXIT_DONE;
    }
    if (parsed.action == Action::VERSION) {
        out << version_text();
        return EXIT_DONE;
    }

    const BatchOptions& options = parsed.options;
    int status = EXIT_DONE;
    std::set<pdf::Path> written;
    for (const std::string& input : options.inputs) {
        TerminalProgress report(err, pdf::last_component(input), !options.quiet && !options.check,
                                err_is_terminal && !options.quiet && !options.check);
        try {
            process(options, input, out, report, written);
        } catch (const std::exception& error) {
            // Every refusal, the engine's own German ones and those of the PDF library or the file
            // system alike, ends this input only.
            refuse(options, input, error.what(), report, out, err);
            status = EXIT_REFUSED;
        } catch (...) {
            refuse(options, input, "Unbekannter Fehler.", report, out, err);
            status = EXIT_REFUSED;
        }
    }
    return status;
}

}  // namespace bindorel::batch
