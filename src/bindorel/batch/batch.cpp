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

// The command line's words for a check that refuses the run.
std::string refusal_text(pdf::RunRefusal refusal)
{
    switch (refusal) {
    case pdf::RunRefusal::INPUT_NOT_FOUND:
        return "Die Eingabe-PDF wurde nicht gefunden.";
    case pdf::RunRefusal::OUTPUT_NOT_A_FOLDER:
        return "Für Bindelagen muss die Ausgabe ein Ordner sein.";
    case pdf::RunRefusal::OUTPUT_MISSING:  // not met: -o takes no empty path
    case pdf::RunRefusal::OUTPUT_WITHOUT_FILE_NAME:
        return "Die Ausgabe braucht einen Dateinamen.";
    case pdf::RunRefusal::OUTPUT_IS_INPUT:
        return "Die Ausgabe darf nicht die Eingabe-PDF selbst sein.";
    }
    return "Unbekannter Fehler.";
}

// Whether -o names a folder to write into: one that exists, or any text ending in a separator.
bool names_folder(const std::string& output)
{
    const bool trailing_separator =
        !output.empty() && (output.back() == '/' || (pdf::host_path_flavor() == pdf::PathFlavor::WINDOWS &&
                                                     (output.back() == '\\' || output.back() == ':')));
    std::error_code error;
    return trailing_separator || std::filesystem::is_directory(output, error);
}

// Where the booklet of input goes: -o if given, else beside the input, as the checks before a run
// make it. Without signatures, an -o that names a folder receives it under the name it would get
// beside the input.
std::string output_for(const BatchOptions& options, const std::string& input)
{
    const bool signatures = options.sheets_per_signature.has_value();
    std::optional<std::string> output = options.output;
    if (output && !signatures && names_folder(*output)) {
        if (const auto suggested = pdf::suggested_output_path(input, options.mode, signatures)) {
            output = pdf::join_path(*output, pdf::last_component(*suggested));
        }
    }
    const pdf::RunCheck check = pdf::check_run(pdf::Path(input), output, options.mode, signatures);
    if (check.refusal) {
        throw Refusal(refusal_text(*check.refusal));
    }
    return check.output;
}

// The same file, however it is written: relative or absolute, through links or not.
pdf::Path identity(const std::string& path)
{
    std::error_code error;
    pdf::Path resolved = std::filesystem::weakly_canonical(std::filesystem::absolute(path), error);
    return error ? pdf::Path(path).lexically_normal() : resolved;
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
    std::string jobs = "[";
    for (const print::PrintJob& job : print::duplex_jobs(result, options.copies)) {
        const int id = print::submit(printer.name, job);
        report.log("Druckauftrag " + std::to_string(id) + " an " + printer.name + ": " + job.title);
        if (jobs.size() > 1) {
            jobs += ',';
        }
        jobs += "{\"id\":" + std::to_string(id) + ",\"file\":" + json_string(job.file.string()) + "}";
    }
    jobs += ']';
    return {{"printer", json_string(printer.name)}, {"print_jobs", jobs}};
}

// The paper path of --stack and --feed; the stack goes back with the other edge first, so that the
// backs need no turning.
print::PaperPath paper_path(const BatchOptions& options)
{
    return print::PaperPath{.face = options.stack, .turn_backs = false, .feed = options.feed};
}

// Writes the fronts and the backs of every file of result beside it; returns the "duplex_halves"
// member of the JSON line.
std::vector<std::pair<std::string, std::string>> split_result(const BatchOptions& options,
                                                              const pdf::BookletResult& result,
                                                              TerminalProgress& report)
{
    const print::PaperPath path = paper_path(options);
    std::string halves_json = "[";
    for (const pdf::Path& file : print::files_to_print(result)) {
        const print::DuplexHalves halves = print::duplex_half_names(file, file.parent_path());
        print::write_duplex_halves(file, result.mode(), path, halves);
        report.log("Vorderseiten: " + halves.fronts.string());
        report.log("Rückseiten: " + halves.backs.string());
        if (halves_json.size() > 1) {
            halves_json += ',';
        }
        halves_json += "{\"fronts\":" + json_string(halves.fronts.string()) +
                       ",\"backs\":" + json_string(halves.backs.string()) + "}";
    }
    halves_json += ']';
    report.log("Nach den Vorderseiten: " + print::refeed_instructions(path));
    return {{"duplex_halves", halves_json}};
}

// written: the outputs of the inputs before this one. Two inputs that would share an output
// (Heft.pdf and Heft.PDF, or one input named twice) must not silently replace each other's result.
void process(const BatchOptions& options, const std::string& input, std::ostream& out,
             TerminalProgress& report, std::set<pdf::Path>& written)
{
    const pdf::Path input_path(input);
    if (options.check) {
        const pdf::BookletResult plan = pdf::analyze_pdf(input_path, options.mode, options.sheets_per_signature, options.booklet);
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

    const std::string output = output_for(options, input);
    const pdf::Path output_identity = identity(output);
    if (written.contains(output_identity)) {
        throw Refusal("Die Ausgabe " + output + " wurde in diesem Aufruf schon aus einer anderen Eingabe erzeugt.");
    }
    const pdf::JobRequest request{
        .input = input_path,
        .output = pdf::Path(output),
        .mode = options.mode,
        .sheets_per_signature = options.sheets_per_signature,
        .options = options.booklet,
        .print_hint = options.split_duplex ? std::optional(print::split_duplex_hint(paper_path(options))) : std::nullopt};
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
