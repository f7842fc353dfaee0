#include "bindorel/batch/batch.hpp"

#include "bindorel/batch/arguments.hpp"
#include "bindorel/batch/checked_output.hpp"
#include "bindorel/batch/result_json.hpp"
#include "bindorel/batch/terminal_progress.hpp"
#include "bindorel/pdf.hpp"
#include "bindorel/print/alignment_sheet.hpp"
#include "bindorel/print/guide_sheet.hpp"
#include "bindorel/print/manual_duplex.hpp"
#include "bindorel/print/print_jobs.hpp"
#include "bindorel/print/printable_area.hpp"
#include "bindorel/print/printers.hpp"
#include "bindorel/print/sheet_adjustment.hpp"
#include "bindorel/print/sheet_reprint.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <system_error>

namespace bindorel::batch {
namespace {

// "-" as input is stdin, as -o it is stdout.
constexpr std::string_view STANDARD_STREAM = "-";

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

// ---- The standard streams as input and output ----------------------------------------------------

// A private temporary folder, removed with everything in it when the object ends: where the PDF read
// from stdin and the PDF bound for stdout are kept, since the engine reads and writes files.
class StreamFolder {
public:
    StreamFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "bindorel-cli-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw Refusal("Kein Platz für eine Zwischendatei. (" + std::string(std::strerror(errno)) + ")");
        }
        path_ = pattern;
    }
    ~StreamFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    StreamFolder(const StreamFolder&) = delete;
    StreamFolder& operator=(const StreamFolder&) = delete;

    pdf::Path operator/(const std::string& name) const { return path_ / name; }
    const pdf::Path& path() const { return path_; }

private:
    pdf::Path path_;
};

// Copies all of stdin into streams; gives the copy's path.
pdf::Path copy_standard_input(const StreamFolder& streams)
{
    const pdf::Path file = streams / "stdin.pdf";
    std::ofstream copy(file, std::ios::binary);
    char buffer[1 << 16];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) {
        copy.write(buffer, static_cast<std::streamsize>(count));
    }
    if (std::ferror(stdin)) {
        throw Refusal("Die Standardeingabe ließ sich nicht lesen. (" + std::string(std::strerror(errno)) + ")");
    }
    copy.close();
    if (!copy) {
        throw Refusal("Die Standardeingabe ließ sich nicht zwischenspeichern.");
    }
    return file;
}

// Writes the booklet of input (never with signatures) into streams under the name it would get beside
// the input, then copies it to out, the standard output. The log names the standard output for the
// temporary file, which is gone once copied.
void write_to_standard_output(const BatchOptions& options, const pdf::Path& input, const StreamFolder& streams,
                              std::ostream& out, TerminalProgress& report)
{
    const std::string name = pdf::last_component(
        pdf::suggested_output_path(input.string(), options.job.mode, false).value_or("ausgabe.pdf"));
    const std::string temporary = (streams / name).string();
    pdf::JobRequest request = options.job;
    request.input = input;
    request.output = pdf::Path(temporary);
    pdf::create_booklet_pdf(
        request, [&](int percent) { report.progress(percent); },
        [&](std::string line) {
            for (std::size_t at = line.find(temporary); at != std::string::npos; at = line.find(temporary, at)) {
                line.replace(at, temporary.size(), "Standardausgabe");
            }
            report.log(line);
        });
    std::ifstream written(temporary, std::ios::binary);
    out << written.rdbuf();
    out.flush();
    if (!written || !out) {
        throw Refusal("Die PDF ließ sich nicht auf die Standardausgabe schreiben.");
    }
    report.finish();
}

// ---- Inputs of one call against each other -------------------------------------------------------

// Whether the file known as candidate (an identity) is one that this tool writes for input beside
// it, in any mode: the A4 sheets, the page order and the halves for printing them by hand, or a file
// in its signature folder.
bool is_output_of(const pdf::Path& candidate, const std::string& input)
{
    for (const pdf::OutputMode mode : {pdf::OutputMode::SHEETS, pdf::OutputMode::ORDER}) {
        if (const auto file = pdf::suggested_output_path(input, mode, false)) {
            const pdf::Path booklet = identity(*file);
            const print::DuplexHalves halves = print::duplex_half_names(booklet, booklet.parent_path());
            if (candidate == booklet || candidate == halves.fronts || candidate == halves.backs) {
                return true;
            }
        }
        if (const auto folder = pdf::suggested_output_path(input, mode, true)) {
            if (candidate.parent_path() == identity(*folder)) {
                return true;
            }
        }
    }
    return false;
}

// Why inputs[index] is left out, or nothing: a booklet that another input of this call gets, as a
// shell pattern such as *.pdf picks up the outputs of an earlier call.
std::optional<std::string> skip_note(const std::vector<std::string>& inputs, const std::vector<pdf::Path>& identities,
                                     std::size_t index)
{
    if (inputs[index] == STANDARD_STREAM) {
        return std::nullopt;
    }
    for (std::size_t other = 0; other < inputs.size(); ++other) {
        if (other != index && inputs[other] != STANDARD_STREAM && identities[other] != identities[index] &&
            is_output_of(identities[index], inputs[other])) {
            return "Übersprungen: eine Ausgabe von " + inputs[other] + " in diesem Aufruf.";
        }
    }
    return std::nullopt;
}

// Whether inputs[index] names a file that an earlier input of this call names already.
bool named_before(const std::vector<pdf::Path>& identities, std::size_t index)
{
    return std::find(identities.begin(), identities.begin() + static_cast<std::ptrdiff_t>(index),
                     identities[index]) != identities.begin() + static_cast<std::ptrdiff_t>(index);
}

// A folder is found, but is no PDF: said so rather than "not found".
void refuse_folder(const std::string& input)
{
    std::error_code error;
    if (input != STANDARD_STREAM && std::filesystem::is_directory(input, error)) {
        throw Refusal("Die Eingabe ist ein Ordner, keine PDF.");
    }
}

// The scale of --fit-printable for printer and result's sheet, said in the log: 1 when the printer
// prints to the edge or names no printable area.
double fit_scale_for(const std::string& printer, const pdf::BookletResult& result, TerminalProgress& report)
{
    const pdf::SheetSize sheet = result.options().sheet;
    const std::optional<print::PaperMargins> margins = print::printer_margins(printer, sheet, true);
    if (!margins) {
        report.log("Der Drucker „" + printer + "“ nennt keinen Druckbereich für " + pdf::sheet_name(sheet) +
                   "; die Bögen bleiben, wie sie sind.");
        return 1;
    }
    if (margins->borderless()) {
        report.log("Der Drucker „" + printer + "“ druckt bis an den Rand; die Bögen bleiben, wie sie sind.");
        return 1;
    }
    report.log("Druckbereich von „" + printer + "“: " + print::margins_text(*margins) + ".");
    return print::fit_scale(*margins, sheet);
}

// The log line for what the printed copies change.
void log_adjustment(const print::SheetAdjustment& adjustment, TerminalProgress& report)
{
    if (!adjustment.changes_nothing()) {
        report.log(print::adjustment_text(adjustment));
    }
}

// The --sheets of options checked against result: a sheet that is not there is refused before anything
// is printed or written.
void check_chosen_sheets(const BatchOptions& options, const pdf::BookletResult& result)
{
    try {
        print::check_sheet_choice(*options.sheets, print::sheet_counts(result));
    } catch (const std::exception& error) {
        throw Refusal(std::string("Diese Bögen gibt es nicht: ") + error.what());
    }
}

// The chosen sheets of result, written as one PDF into folder; the log names them.
pdf::Path write_chosen_sheets(const BatchOptions& options, const pdf::BookletResult& result,
                              const pdf::Path& folder, TerminalProgress& report)
{
    const pdf::Path reprint = folder / print::reprint_file_name(result);
    print::write_reprint(result, *options.sheets, reprint);
    report.log("Nachdruck: " + print::sheet_choice_text(*options.sheets) + ".");
    return reprint;
}

// Sends every file of result to the printer of options, after the guide if asked for, or with --sheets
// only those sheets as one job; returns the "printer" and "print_jobs" members of the JSON line. A
// printer that cannot print both sides is refused before anything is sent: a one-sided booklet cannot
// be folded. With --back-offset or --fit-printable a copy of each booklet file made for this printer is
// sent, under the file's own name; the written output stays as it is.
std::vector<std::pair<std::string, std::string>> print_result(const BatchOptions& options,
                                                              const pdf::BookletResult& result,
                                                              TerminalProgress& report)
{
    const print::Printer printer = print::find_printer(options.printer);
    if (!printer.short_edge_duplex && print::printed_on_both_sides(result.options().layout)) {
        throw Refusal("Der Drucker „" + printer.name +
                      "“ druckt nicht beidseitig. Mit --split-duplex entstehen Vorder- und Rückseiten zum "
                      "Drucken von Hand.");
    }
    if (options.sheets) {
        check_chosen_sheets(options, result);
    }
    print::SheetAdjustment adjustment{.back_offset = options.back_offset, .scale = 1};
    if (options.fit_printable) {
        adjustment.scale = fit_scale_for(printer.name, result, report);
    }
    log_adjustment(adjustment, report);
    // The guide and the chosen sheets are made for this job only, and so are the copies for this printer.
    std::optional<StreamFolder> made;
    const StreamFolder copies;
    // Each job beside the file the JSON line names for it.
    std::vector<std::pair<print::PrintJob, pdf::Path>> jobs;
    if (options.guide) {
        made.emplace();
        const pdf::Path guide = *made / print::guide_file_name(result);
        print::write_guide_sheet(guide, result);
        jobs.emplace_back(print::guide_sheet_job(guide, result.options().sheet), guide);
    }
    std::vector<print::PrintJob> booklet_jobs;
    if (options.sheets) {
        if (!made) {
            made.emplace();
        }
        booklet_jobs.push_back(print::job_for(write_chosen_sheets(options, result, made->path(), report), result,
                                              options.copies, true));
    } else {
        booklet_jobs = print::duplex_jobs(result, options.copies);
    }
    for (print::PrintJob& job : booklet_jobs) {
        const pdf::Path file = job.file;
        job.file = print::print_file(file, result.mode(), adjustment, copies.path());
        jobs.emplace_back(std::move(job), file);
    }
    std::vector<SubmittedJob> submitted;
    for (const auto& [job, file] : jobs) {
        const int id = print::submit(printer.name, job);
        report.log("Druckauftrag " + std::to_string(id) + " an " + printer.name + ": " + job.title);
        // A file made for the job only is gone afterwards: its name stands for it.
        const bool kept = !made || file.parent_path() != made->path();
        submitted.push_back(SubmittedJob{id, kept ? file : pdf::Path(job.title)});
    }
    return print_members(printer.name, submitted);
}

// The paper path of --stack and --feed; the stack goes back with the other edge first, so that the
// backs need no turning.
print::PaperPath paper_path(const BatchOptions& options)
{
    return print::PaperPath{.face = options.stack, .turn_backs = false, .feed = options.feed};
}

// Writes the fronts and the backs of every file of result beside it, all of them as one set: a failure
// leaves every earlier half as it was. Returns the "duplex_halves" member of the JSON line.
std::vector<std::pair<std::string, std::string>> split_result(const BatchOptions& options,
                                                              const pdf::BookletResult& result,
                                                              TerminalProgress& report)
{
    const print::PaperPath path = paper_path(options);
    const print::SheetAdjustment adjustment{.back_offset = options.back_offset, .scale = 1};
    log_adjustment(adjustment, report);
    const StreamFolder copies;
    std::vector<print::DuplexHalves> all_halves;
    pdf::StagedFiles staged;
    // With --sheets, the halves of the chosen sheets only, where the halves of the whole would lie.
    std::optional<StreamFolder> made;
    std::vector<pdf::Path> files = print::files_to_print(result);
    const pdf::Path beside = files.empty() ? pdf::Path() : files.front().parent_path();
    if (options.sheets) {
        check_chosen_sheets(options, result);
        made.emplace();
        files = {write_chosen_sheets(options, result, made->path(), report)};
    }
    for (const pdf::Path& file : files) {
        all_halves.push_back(print::duplex_half_names(file, beside));
        // The halves are made for printing: from the copy with the backs shifted, named after the file.
        const pdf::Path source = print::print_file(file, result.mode(), adjustment, copies.path());
        print::stage_duplex_halves(source, result.mode(), path, all_halves.back(), staged,
                                   print::turns_over_long_edge(result.options().layout));
    }
    print::commit_duplex_halves(staged);
    for (const print::DuplexHalves& halves : all_halves) {
        report.log("Vorderseiten: " + halves.fronts.string());
        report.log("Rückseiten: " + halves.backs.string());
    }
    report.log("Nach den Vorderseiten: " + print::refeed_instructions(path));
    return duplex_halves_members(all_halves);
}

// written: the outputs of the inputs before this one. Two inputs that would share an output
// (Heft.pdf and Heft.PDF, or one input named twice) must not silently replace each other's result.
void process(const BatchOptions& options, const std::string& input, std::ostream& out,
             TerminalProgress& report, std::set<pdf::Path>& written)
{
    refuse_folder(input);
    // Holds what stdin gave and what goes to stdout while this input is processed.
    std::optional<StreamFolder> streams;
    if (input == STANDARD_STREAM || options.output == STANDARD_STREAM) {
        streams.emplace();
    }
    const pdf::Path input_path = input == STANDARD_STREAM ? copy_standard_input(*streams) : pdf::Path(input);
    if (options.check) {
        const pdf::JobRequest& job = options.job;
        const pdf::BookletResult plan = pdf::analyze_pdf(input_path, job.mode, job.sheets_per_signature, job.options);
        if (options.json) {
            print_checked(out, result_to_json(input, plan) + '\n', Channel::RESULTS);
        } else if (options.inputs.size() > 1) {
            print_checked(out, input + ": " + pdf::live_check_text(plan) + '\n', Channel::RESULTS);
        } else {
            print_checked(out, pdf::live_check_text(plan) + '\n', Channel::RESULTS);
        }
        return;
    }

    if (options.output == STANDARD_STREAM) {
        write_to_standard_output(options, input_path, *streams, out, report);
        return;
    }
    pdf::JobRequest request = request_for(options, input_path.string());
    const pdf::Path output_identity = identity(request.output);
    if (written.contains(output_identity)) {
        throw Refusal("Die Ausgabe " + request.output.string() +
                      " wurde in diesem Aufruf schon aus einer anderen Eingabe erzeugt.");
    }
    if (options.split_duplex) {
        if (!print::printed_on_both_sides(request.options.layout)) {
            throw Refusal("Ein Zine wird einseitig gedruckt: Vorder- und Rückseiten von Hand braucht es nicht.");
        }
        request.print_hint = print::split_duplex_hint(paper_path(options));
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
        print_checked(out, result_to_json(input, result, extra) + '\n', Channel::RESULTS);
    }
}

// A refused input: its line on stderr, and with --json its object on stdout, so that the objects still
// match the inputs one by one.
void refuse(const BatchOptions& options, const std::string& input, const std::string& message,
            TerminalProgress& report, std::ostream& out, std::ostream& err)
{
    report.finish();
    print_checked(err, "bindorel-cli: " + input + ": " + message + '\n', Channel::LOG);
    if (options.json) {
        print_checked(out, refusal_to_json(input, message) + '\n', Channel::RESULTS);
    }
}

// An input left out: its note on stderr unless --quiet, and with --json its object on stdout. It is
// no refusal: the status stays.
void skip(const BatchOptions& options, const std::string& input, const std::string& note, std::ostream& out,
          std::ostream& err)
{
    if (!options.quiet) {
        err << "bindorel-cli: " << input << ": " << note << '\n';
    }
    if (options.json) {
        out << skip_to_json(input, note) << '\n';
        out.flush();
    }
}

// Every input in turn; a refused one does not stop those after it, output that cannot be printed does.
int process_all(const BatchOptions& options, std::ostream& out, std::ostream& err, bool err_is_terminal)
{
    int status = EXIT_DONE;
    std::set<pdf::Path> written;
    std::vector<pdf::Path> identities;
    for (const std::string& input : options.inputs) {
        identities.push_back(identity(input));
    }
    for (std::size_t index = 0; index < options.inputs.size(); ++index) {
        const std::string& input = options.inputs[index];
        if (const std::optional<std::string> note = skip_note(options.inputs, identities, index)) {
            skip(options, input, *note, out, err);
            continue;
        }
        TerminalProgress report(err, pdf::last_component(input), !options.quiet && !options.check,
                                err_is_terminal && !options.quiet && !options.check);
        try {
            if (named_before(identities, index)) {
                throw Refusal("Die Eingabe-PDF ist in diesem Aufruf schon einmal angegeben.");
            }
            process(options, input, out, report, written);
        } catch (const OutputLost&) {
            throw;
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

// --print-alignment-sheet: the sheet on the printer's two sides, and how to read it.
int print_alignment_sheet(const BatchOptions& options, std::ostream& out, std::ostream& err)
{
    try {
        const print::Printer printer = print::find_printer(options.printer);
        if (!printer.short_edge_duplex) {
            throw Refusal("Der Drucker „" + printer.name +
                          "“ druckt nicht beidseitig. Von Hand beidseitig druckt das Ausrichtungsblatt der "
                          "Druckdialog des Fensters.");
        }
        const pdf::SheetSize sheet = options.job.options.sheet;
        const StreamFolder folder;
        const pdf::Path file = folder / print::ALIGNMENT_SHEET_NAME;
        print::write_alignment_sheet(file, sheet);
        const int id = print::submit(printer.name, print::alignment_sheet_job(file, sheet));
        if (!options.quiet) {
            print_checked(err, "Druckauftrag " + std::to_string(id) + " an " + printer.name + ": " +
                                   print::ALIGNMENT_SHEET_NAME + "\n",
                          Channel::LOG);
        }
        print_checked(out,
                      std::string(print::ALIGNMENT_INSTRUCTIONS) +
                          "\nDann: bindorel-cli --print --printer " + printer.name + " --back-offset X,Y ...\n",
                      Channel::RESULTS);
        return EXIT_DONE;
    } catch (const OutputLost&) {
        throw;
    } catch (const std::exception& error) {
        print_checked(err, std::string("bindorel-cli: ") + error.what() + "\n", Channel::LOG);
        return EXIT_REFUSED;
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
    try {
        if (parsed.action == Action::HELP) {
            print_checked(out, help_text(), Channel::RESULTS);
            return EXIT_DONE;
        }
        if (parsed.action == Action::VERSION) {
            print_checked(out, version_text(), Channel::RESULTS);
            return EXIT_DONE;
        }
        if (parsed.action == Action::ALIGNMENT_SHEET) {
            return print_alignment_sheet(parsed.options, out, err);
        }
        return process_all(parsed.options, out, err, err_is_terminal);
    } catch (const OutputLost& lost) {
        // Most likely lost as well when stderr is what failed, but the status tells.
        err.clear();
        err << "bindorel-cli: " << lost.what() << '\n';
        err.flush();
        return EXIT_REFUSED;
    }
}

}  // namespace bindorel::batch
