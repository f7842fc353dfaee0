// Measures the engine's operations against what QPDF itself needs for the same work, on realistic
// inputs of several kinds and sizes, and prints the figures with their ratios to a plain QPDF page copy
// and to the previous release's figures, then the goals.
//
//   bindorel_benchmark [--pages=100,1000,5000] [--tex=300,1200] [--office=400,2000] [--files=A.pdf,...]
//                      [--repeats=5] [--only=open,analyze,copy,sheets,order,split,options,preview] [--font=FILE]
//                      [--workdir=DIR] [--keep] [--reuse] [--previous=CSV] [--figures=CSV] [--once=OPERATION]
//
// --pages sizes the generated documents with a classic cross-reference table, an embedded font, a chart
// and an image per page. --tex and --office size documents as typesetting and office programs write them
// (object streams, a cross-reference stream, links on every page, named destinations in a name tree or
// the catalog's old /Dests, an outline, a structure tree). --files adds documents from elsewhere, for
// measuring only. --previous names the table of the previous release's figures (by default the one
// beside this source); --figures writes this run's figures in the same form. --once runs one operation
// once per input in this process, without children or figures, for a profiler: under callgrind
// (instructions) or perf the counts are then those of the operation and the process around it alone.
//
// Every operation runs in a fresh forked child; time is the child's own steady_clock span around the
// operation, memory the child's peak resident set from wait4. Of the repeats, the median time and the
// median peak memory are reported.

#include "child_process.hpp"
#include "realistic_pdf.hpp"
#include "structured_pdf.hpp"

#include "bindorel/pdf.hpp"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;
namespace pdf = bindorel::pdf;
using bindorel::bench::measure_in_child;
using bindorel::bench::Measurement;

namespace {

// The values index NAMES, LABELS and the per-operation arrays, so all of them must keep this
// order, with OPERATION_COUNT last to give their size. Operations from COPY onward write output;
// measure_operations relies on that (op >= COPY) to decide whether to print an output size, so one
// that writes nothing belongs before COPY.
enum Operation { OPEN_COUNT, ANALYZE, COPY, SHEETS, ORDER, SHEETS_SPLIT, SHEETS_OPTIONS, PREVIEW, OPERATION_COUNT };

// These spellings are what --only and --once accept and what the figures table stores in its
// second column. Renaming one means that rows saved under the old name no longer match, and the
// ratios to the previous release turn into "-".
constexpr std::array<const char*, OPERATION_COUNT> NAMES = {"open",  "analyze", "copy",    "sheets",
                                                            "order", "split",   "options", "preview"};

// The initial values are the defaults for switches that are not given. Each size list may also be
// empty, which leaves that kind of document out.
struct Options {
    std::vector<int> sizes{100, 1000, 5000};
    std::vector<int> tex_sizes{300, 1200};
    std::vector<int> office_sizes{400, 2000};
    std::vector<fs::path> files;
    // The path comes from a macro that must be defined when this source is compiled.
    fs::path previous = BINDOREL_BENCH_PREVIOUS;
    std::optional<fs::path> figures;
    int repeats = 5;
    fs::path font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::optional<fs::path> workdir;
    bool keep = false;
    bool reuse = false;  // take inputs already in the work folder, e.g. while profiling one operation
    // Holds one flag per Operation. Empty means that no --only was given, and parse_options then
    // sets every flag, so later code can index it without a check.
    std::vector<bool> selected;
    std::optional<Operation> once;  // run this operation once per input, in this process
};


// Printed in a column 44 characters wide, in the order of Operation. The signature size and the
// number of preview sheets are spelled out here, so they have to follow SHEETS_PER_SIGNATURE and
// FIRST_PREVIEW_PAGES.
constexpr std::array<const char*, OPERATION_COUNT> LABELS = {
    "QPDF open + count pages", "analyze_pdf", "QPDF plain copy of all pages",
    "create_booklet_pdf sheets", "create_booklet_pdf order", "create_booklet_pdf sheets, 5 per signature",
    "create_booklet_pdf sheets, all options", "create_preview_pdf, first 2 sheets"};

// What the window's preview builds first after a change: both sides of the first two sheets.
const std::vector<int> FIRST_PREVIEW_PAGES = {0, 1, 2, 3};
constexpr double PREVIEW_GOAL_SECONDS = 0.5;

// Every booklet option at once: A3 sheets, turned landscape pages, creep of 0.1 mm, right to left.
const pdf::BookletOptions ALL_OPTIONS{.sheet = pdf::SheetSize::A3,
                                      .turn_landscape = true,
                                      .paper_thickness_hundredths = 10,
                                      .right_to_left = true};

constexpr int SHEETS_PER_SIGNATURE = 5;
// Operations that have used less than this in total get runs beyond --repeats. With 5 repeats, one
// taking 0.3 s stops after 5 runs, while one taking 0.1 s goes on to about 10.
constexpr double MIN_SECONDS_PER_OPERATION = 1.0;
// Caps the extra runs only: an operation of 10 ms stops here after about 0.4 s, but --repeats=60
// still gives 60 runs.
constexpr std::size_t MAX_RUNS = 40;

// Adds up the regular files directly inside the folder and does not descend into subfolders. A
// missing folder throws, which makes the run count as failed.
std::uintmax_t folder_size(const fs::path& folder)
{
    std::uintmax_t total = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            total += entry.file_size();
        }
    }
    return total;
}

// wanted is 0 for a document from elsewhere run --once: its count is not read beforehand.
void expect_pages(const char* what, int got, int wanted)
{
    if (wanted > 0 && got != wanted) {
        throw std::runtime_error(std::string(what) + " saw " + std::to_string(got) + " pages, not " +
                                 std::to_string(wanted));
    }
}

// The baseline for the booklet: every page copied, unchanged and in order, into a new document, as
// `qpdf IN --pages IN 1-z -- OUT` does, and written with the writer settings of the engine's output.
std::uintmax_t plain_copy(const fs::path& input, const fs::path& output, int pages)
{
    QPDF source;
    source.setSuppressWarnings(true);
    source.processFile(input.string().c_str());
    QPDF copy;
    copy.emptyPDF();
    QPDFPageDocumentHelper target(copy);
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(source).getAllPages()) {
        target.addPage(page, false);
    }
    // The document information hangs from the trailer, not from a page, so adding the pages does
    // not bring it along. An input without it gets none in the copy either.
    QPDFObjectHandle info = source.getTrailer().getKey("/Info");
    if (info.isDictionary()) {
        QPDFObjectHandle copied = copy.copyForeignObject(info);
        copied.replaceKey("/Producer", QPDFObjectHandle::newUnicodeString("Bindorel"));
        copy.getTrailer().replaceKey("/Info", copied);
    }
    expect_pages("plain copy", static_cast<int>(target.getAllPages().size()), pages);

    const std::string output_name = output.string(); // QPDFWriter keeps the pointer
    QPDFWriter writer(copy, output_name.c_str());
    // The new document would otherwise carry QPDF's own default version; this raises it to at
    // least the source's.
    writer.setMinimumPDFVersion(source.getPDFVersion(), source.getExtensionLevel());
    writer.setObjectStreamMode(qpdf_o_generate);
    // The file identifier is then derived from the content instead of the time, so equal input
    // gives equal output.
    writer.setDeterministicID(true);
    writer.write();
    return fs::file_size(output);
}

// Carries out one operation and returns the bytes it wrote, or 0 for those that only read. A wrong
// page count throws, so that an operation which skipped work shows up as failed and not as fast.
// It is called inside a measured child, or directly with --once.
std::uintmax_t run(Operation operation, const fs::path& input, const fs::path& work, int pages)
{
    // The "out-" prefix is what remove_outputs looks for, here and in the folder name below. COPY,
    // for example, writes out-2.pdf.
    const fs::path output = work / ("out-" + std::to_string(static_cast<int>(operation)) + ".pdf");
    const fs::path folder = work / "out-lagen";
    switch (operation) {
    case OPEN_COUNT: {
        QPDF document;
        document.setSuppressWarnings(true);
        document.processFile(input.string().c_str());
        // Asking for the pages makes QPDF walk the page tree, so the figure covers more than
        // opening the file and reading its cross-reference data.
        expect_pages("open + count", static_cast<int>(document.getAllPages().size()), pages);
        return 0;
    }
    case ANALYZE:
        expect_pages("analyze_pdf", pdf::analyze_pdf(input).input_pages(), pages);
        return 0;
    case COPY:
        return plain_copy(input, output, pages);
    case SHEETS:
        expect_pages("sheets", pdf::create_booklet_pdf(input, output, pdf::OutputMode::SHEETS).input_pages(), pages);
        return fs::file_size(output);
    case ORDER:
        expect_pages("order", pdf::create_booklet_pdf(input, output, pdf::OutputMode::ORDER).input_pages(), pages);
        return fs::file_size(output);
    case SHEETS_SPLIT:
        // With a signature size the engine is handed a folder instead of a file, so the output
        // size is the sum of the files in it.
        expect_pages("sheets split",
                     pdf::create_booklet_pdf(input, folder, pdf::OutputMode::SHEETS, {}, {}, SHEETS_PER_SIGNATURE)
                         .input_pages(),
                     pages);
        return folder_size(folder);
    case SHEETS_OPTIONS:
        expect_pages("sheets with options",
                     pdf::create_booklet_pdf(input, output, pdf::OutputMode::SHEETS, {}, {}, std::nullopt, ALL_OPTIONS)
                         .input_pages(),
                     pages);
        return fs::file_size(output);
    case PREVIEW:
        // Only four page numbers are asked for, yet the count compared is that of the whole input
        // document.
        expect_pages("preview",
                     pdf::create_preview_pdf({.input = input, .output = {}}, FIRST_PREVIEW_PAGES, output).input_pages(), pages);
        return fs::file_size(output);
    // Not an operation; the case is listed so that the switch names every enumerator.
    case OPERATION_COUNT:
        break;
    }
    return 0;
}

// Summary of the runs of one operation on one input. The numbers mean something only when ok is
// true. An operation that was not selected keeps these defaults, and verdict turns it into "n/a".
struct Figure {
    bool ok = false;
    std::string error;
    double seconds = 0;
    double peak_mib = 0;
    double output_mib = 0;
};

// Takes its argument by value because it sorts it. The list must not be empty. For an even count
// it gives the upper of the two middle values: 1, 2, 3, 4 yields 3.
template <typename T>
T median(std::vector<T> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A single failed run makes the whole figure failed, with that run's message, instead of being
// left out of the median. Time and memory get separate medians, which may therefore come from
// different runs.
Figure summarise(const std::vector<Measurement>& runs)
{
    Figure figure;
    if (runs.empty()) {
        figure.error = "not run";
        return figure;
    }
    std::vector<double> seconds;
    std::vector<long> peaks;
    for (const Measurement& m : runs) {
        if (!m.ok) {
            figure.error = m.error;
            return figure;
        }
        seconds.push_back(m.seconds);
        peaks.push_back(m.peak_rss_kib);
        // Overwritten in each pass, so the size of the last run stands.
        figure.output_mib = static_cast<double>(m.output_bytes) / (1024.0 * 1024.0);
    }
    figure.ok = true;
    figure.seconds = median(seconds);
    figure.peak_mib = static_cast<double>(median(peaks)) / 1024.0;
    return figure;
}

// Deletes results by name prefix only. Generated inputs lie in the same folder and survive because
// their names start with input-, tex- or office-; a new kind of input must not start with "out-".
void remove_outputs(const fs::path& work)
{
    for (const auto& entry : fs::directory_iterator(work)) {
        if (entry.path().filename().string().rfind("out-", 0) == 0) {
            fs::remove_all(entry.path());
        }
    }
}

// Splits a comma-separated list: "100,1000" gives 100 and then 1000. An empty text gives an empty
// list, so "--tex=" switches that kind of document off. An empty item before a comma reads as 0
// and is refused, while a single trailing comma is harmless because nothing is left to read after
// it.
std::vector<int> parse_sizes(std::string_view text)
{
    std::vector<int> sizes;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string item(text.substr(0, comma));
        const int value = std::atoi(item.c_str());
        if (value < 1) {
            throw std::runtime_error("bad page count: " + item);
        }
        sizes.push_back(value);
        // Without a comma the item above was the whole rest, and the text is emptied to end the
        // loop.
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    }
    return sizes;
}

// Goes through the arguments from left to right. A repeated switch replaces its earlier value,
// except --files, which adds to the list. Anything unknown throws the usage text, which main
// prints before ending with status 1.
Options parse_options(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Gives what follows the prefix, or nothing if the argument starts differently. "--files="
        // therefore still matches, with an empty value.
        const auto value = [&arg](std::string_view name) -> std::optional<std::string_view> {
            if (arg.substr(0, name.size()) == name) {
                return arg.substr(name.size());
            }
            return std::nullopt;
        };
        if (auto v = value("--pages=")) {
            options.sizes = parse_sizes(*v);
        } else if (auto t = value("--tex=")) {
            options.tex_sizes = parse_sizes(*t);
        } else if (auto c = value("--office=")) {
            options.office_sizes = parse_sizes(*c);
        } else if (auto r = value("--repeats=")) {
            // Text that is not a number reads as 0 and is raised to 1, so a selected operation
            // runs at least once.
            options.repeats = std::max(1, std::atoi(std::string(*r).c_str()));
        } else if (auto list = value("--files=")) {
            for (std::string_view rest = *list; !rest.empty();) {
                const std::size_t comma = rest.find(',');
                options.files.emplace_back(std::string(rest.substr(0, comma)));
                rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
            }
        } else if (auto previous = value("--previous=")) {
            options.previous = std::string(*previous);
        } else if (auto figures = value("--figures=")) {
            options.figures = std::string(*figures);
        } else if (auto f = value("--font=")) {
            options.font = std::string(*f);
        } else if (auto w = value("--workdir=")) {
            options.workdir = std::string(*w);
        } else if (auto o = value("--only=")) {
            // Clears the flags first, so a second --only replaces the first. "--only=" with no
            // names leaves them all false and selects nothing, since the vector is then no longer
            // empty.
            options.selected.assign(OPERATION_COUNT, false);
            for (std::string_view rest = *o; !rest.empty();) {
                const std::string_view name = rest.substr(0, rest.find(','));
                const auto found = std::find(NAMES.begin(), NAMES.end(), name);
                if (found == NAMES.end()) {
                    throw std::runtime_error("unknown operation: " + std::string(name));
                }
                options.selected[static_cast<std::size_t>(found - NAMES.begin())] = true;
                // Steps over the name and its comma: from "copy,sheets" the name has 4 characters
                // and the rest starts at 5. When the name is all that is left, the rest becomes
                // empty and the loop ends.
                rest = name.size() < rest.size() ? rest.substr(name.size() + 1) : std::string_view();
            }
        } else if (auto one = value("--once=")) {
            const auto found = std::find(NAMES.begin(), NAMES.end(), *one);
            if (found == NAMES.end()) {
                throw std::runtime_error("unknown operation: " + std::string(*one));
            }
            options.once = static_cast<Operation>(found - NAMES.begin());
        } else if (arg == "--keep") {
            options.keep = true;
        } else if (arg == "--reuse") {
            options.reuse = true;
        } else {
            throw std::runtime_error("usage: bindorel_benchmark [--pages=100,1000,5000] [--tex=300,1200] "
                                     "[--office=400,2000] [--files=A.pdf,...] [--repeats=5] "
                                     "[--only=open,analyze,copy,sheets,order,split,options,preview] [--font=FILE] "
                                     "[--workdir=DIR] [--keep] [--reuse] [--previous=CSV] [--figures=CSV] "
                                     "[--once=OPERATION]");
        }
    }
    if (options.selected.empty()) {
        options.selected.assign(OPERATION_COUNT, true);
    }
    return options;
}

// Returns the folder for inputs and outputs. One named by --workdir is created if needed and stays
// after the run; otherwise a new temporary folder is made, which main removes at the end unless
// --keep is given.
fs::path make_workdir(const Options& options)
{
    if (options.workdir) {
        fs::create_directories(*options.workdir);
        return *options.workdir;
    }
    // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and the
    // string then holds the real folder name.
    std::string pattern = (fs::temp_directory_path() / "bindorel-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a work folder");
    }
    return pattern;
}

// Text for one table column: the value, "-" for an operation that was not run, or "failed". The
// format must take exactly one double.
std::string cell(const Figure& figure, double value, const char* format)
{
    if (!figure.ok) {
        return figure.error == "not run" ? "-" : "failed";
    }
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Comparisons are written as negations so that NaN is caught along with zero and negative values.
// A time stored as 0.000 in the previous table thus gives "-" instead of a division by zero.
std::string ratio_text(double numerator, double denominator)
{
    if (!(numerator > 0) || !(denominator > 0)) {
        return "-";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.2fx", numerator / denominator);
    return text;
}

// Compares one field, chosen through a pointer to member, of a against b. A ratio of 1.26 with a
// goal of 1.2 prints "1.26 MISSED +5%". The unrounded ratio decides, so 1.004 against 1.0 reads
// "1.00 MISSED +0%".
std::string verdict(const Figure& a, const Figure& b, double Figure::*field, double goal)
{
    if (!a.ok || !b.ok || !(b.*field > 0)) {
        return "n/a";
    }
    const double ratio = a.*field / b.*field;
    char text[48];
    if (ratio <= goal) {
        std::snprintf(text, sizeof text, "%.2f met", ratio);
    } else {
        std::snprintf(text, sizeof text, "%.2f MISSED +%.0f%%", ratio, (ratio / goal - 1) * 100);
    }
    return text;
}

// One input of the benchmark: its key in the figure tables ("tex-1200"), how it is made and its pages.
struct Input {
    std::string key;
    std::string description;
    fs::path path;
    std::function<void(const fs::path&)> write;  // empty for a file given from elsewhere
    // Zero stands for a count not known yet. For files given from elsewhere main fills it in
    // before measuring.
    int pages = 0;
};

// The previous release's figures by input key and operation name: seconds and peak MiB.
using FigureTable = std::map<std::pair<std::string, std::string>, std::pair<double, double>>;

// Reads lines such as "tex-1200,copy,0.512,48.3", passing over blank lines, comments and the
// header. A file that cannot be opened yields an empty table, so the benchmark still runs and
// merely prints "-" for those ratios. Lines with fewer than four fields are dropped, and the last
// of several rows with the same key wins.
FigureTable read_figures(const fs::path& path)
{
    FigureTable table;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#' || line.rfind("input,", 0) == 0) {
            continue;
        }
        std::istringstream fields(line);
        std::string input;
        std::string operation;
        std::string seconds;
        std::string peak;
        if (std::getline(fields, input, ',') && std::getline(fields, operation, ',') &&
            std::getline(fields, seconds, ',') && std::getline(fields, peak, ',')) {
            table[{input, operation}] = {std::atof(seconds.c_str()), std::atof(peak.c_str())};
        }
    }
    return table;
}

// Runs the selected operations on input, round-robin, and prints their table: each figure with its
// ratio to the plain page copy and to the previous release's figure for the same input and operation.
std::array<Figure, OPERATION_COUNT> measure_operations(const Options& options, const Input& input,
                                                       const fs::path& work, const FigureTable& previous)
{
    std::array<Figure, OPERATION_COUNT> figures;
    // Round-robin over the operations, so that a slow phase of the machine hits all of them alike.
    // Short operations get extra runs: a few milliseconds are easily lost to another process.
    std::array<std::vector<Measurement>, OPERATION_COUNT> runs;
    // The braces set all sums to zero; without them the array would start with undefined values.
    std::array<double, OPERATION_COUNT> spent{};
    // Decides whether an operation gets another run: never after a failed one, since summarise
    // would report the failure anyway; otherwise until --repeats is reached, and beyond that while
    // the operation is still short on total time and below MAX_RUNS.
    const auto wants_more = [&](int op) {
        const std::size_t done = runs[op].size();
        if (!options.selected[static_cast<std::size_t>(op)] || (done > 0 && !runs[op].back().ok)) {
            return false;
        }
        return done < static_cast<std::size_t>(options.repeats) ||
               (spent[op] < MIN_SECONDS_PER_OPERATION && done < MAX_RUNS);
    };
    // Each pass gives every operation that still wants it one run. The loop ends with the first
    // pass in which none did.
    for (bool any = true; any;) {
        any = false;
        for (int op = 0; op < OPERATION_COUNT; ++op) {
            if (!wants_more(op)) {
                continue;
            }
            any = true;
            // Clearing before each run means that no operation finds an older result to overwrite,
            // and that folder_size counts only the parts of the current split.
            remove_outputs(work);
            runs[op].push_back(
                measure_in_child([&] { return run(static_cast<Operation>(op), input.path, work, input.pages); }));
            spent[op] += runs[op].back().seconds;
        }
    }
    remove_outputs(work);
    for (int op = 0; op < OPERATION_COUNT; ++op) {
        if (options.selected[static_cast<std::size_t>(op)]) {
            figures[op] = summarise(runs[op]);
        }
    }
    std::printf("%-44s %8s %9s %8s %5s %9s %9s %9s %9s\n", "operation", "time s", "peak MiB", "out MiB", "runs",
                "t/copy", "mem/copy", "t/prev", "mem/prev");
    // Stays not ok when --only leaves the copy out or when it failed; the two copy columns then
    // show "-" for all operations.
    const Figure& copy = figures[COPY];
    for (int op = 0; op < OPERATION_COUNT; ++op) {
        if (!options.selected[static_cast<std::size_t>(op)]) {
            continue;
        }
        const Figure& figure = figures[op];
        const bool writes = op >= COPY;
        const auto found = previous.find({input.key, NAMES[op]});
        const bool compared = figure.ok && found != previous.end();
        // The strings behind these c_str() calls are temporaries that live until the whole printf
        // call has finished. Moving one into an earlier statement without storing the string would
        // leave a dangling pointer.
        std::printf("%-44s %8s %9s %8s %5zu %9s %9s %9s %9s%s%s\n", LABELS[op],
                    cell(figure, figure.seconds, "%.3f").c_str(), cell(figure, figure.peak_mib, "%.1f").c_str(),
                    writes ? cell(figure, figure.output_mib, "%.2f").c_str() : "-", runs[op].size(),
                    figure.ok && copy.ok && op != COPY ? ratio_text(figure.seconds, copy.seconds).c_str() : "-",
                    figure.ok && copy.ok && op != COPY ? ratio_text(figure.peak_mib, copy.peak_mib).c_str() : "-",
                    compared ? ratio_text(figure.seconds, found->second.first).c_str() : "-",
                    compared ? ratio_text(figure.peak_mib, found->second.second).c_str() : "-",
                    figure.ok || runs[op].empty() ? "" : "  ", figure.ok || runs[op].empty() ? "" : figure.error.c_str());
    }
    // Shows each finished table at once, even when the output goes to a pipe or a file and is
    // buffered in large blocks.
    std::fflush(stdout);
    return figures;
}

// Runs in the benchmark's own process and outside any timing, for inputs whose page count is not
// known from the way they were made.
int page_count_of(const fs::path& path)
{
    QPDF document;
    document.setSuppressWarnings(true);
    document.processFile(path.string().c_str());
    return static_cast<int>(document.getAllPages().size());
}

// Lists the inputs in the order in which they are measured and printed. No document is written
// here: each entry carries a function that writes it when called, so main can skip that for files
// already present.
std::vector<Input> inputs_of(const Options& options, const fs::path& work)
{
    std::vector<Input> inputs;
    for (const int pages : options.sizes) {
        // The function refers to options for the font path, so options must outlive the list, as
        // it does in main. The page count is a loop variable and is therefore captured by value.
        inputs.push_back({"pages-" + std::to_string(pages),
                          std::to_string(pages) + " pages of text in an embedded font, a chart and an image each",
                          work / ("input-" + std::to_string(pages) + ".pdf"),
                          [&options, pages](const fs::path& path) {
                              bindorel::bench::write_realistic_pdf(path, pages, options.font);
                          },
                          pages});
    }
    for (const int pages : options.tex_sizes) {
        inputs.push_back({"tex-" + std::to_string(pages),
                          "TeX-like, " + std::to_string(pages) +
                              " pages: 3 links per page to names of a name tree, an outline",
                          work / ("tex-" + std::to_string(pages) + ".pdf"),
                          [pages](const fs::path& path) { bindorel::bench::write_tex_like_pdf(path, pages); },
                          pages});
    }
    for (const int pages : options.office_sizes) {
        inputs.push_back({"office-" + std::to_string(pages),
                          "office-like, " + std::to_string(pages) +
                              " pages: tagged, 2 explicit links per page, bookmarks to old /Dests names",
                          work / ("office-" + std::to_string(pages) + ".pdf"),
                          [pages](const fs::path& path) { bindorel::bench::write_office_like_pdf(path, pages); },
                          pages});
    }
    for (const fs::path& file : options.files) {
        // The empty function marks a document that is never written, only read, under its own
        // path. /data/a.pdf gets the key "file-a.pdf".
        inputs.push_back({"file-" + file.filename().string(), file.string(), file, {}, 0});
    }
    return inputs;
}

}  // namespace

// Two ways through: --once runs one operation directly and returns early; otherwise each input is
// made, measured and printed in turn, and the goals follow from the collected results. A missed
// goal or a failed operation is only printed and leaves the exit status at 0; an exception that
// gets here gives 1.
int main(int argc, char** argv)
{
    // As the programs do, so that every operation, the plain copy too, runs with the allocator users get.
    pdf::prepare_process_memory();
    try {
        const Options options = parse_options(argc, argv);
        const fs::path work = make_workdir(options);
        // Nothing is forked on this path, so writing the inputs happens in the profiled process
        // too. To keep that out of a profile, create them beforehand in a --workdir folder and add
        // --reuse.
        if (options.once) {
            for (Input& input : inputs_of(options, work)) {
                if (input.write && !(options.reuse && fs::is_regular_file(input.path))) {
                    input.write(input.path);
                }
                std::printf("%s on %s: out %ju bytes\n", NAMES[*options.once], input.key.c_str(),
                            run(*options.once, input.path, work, input.pages));
                remove_outputs(work);
            }
            if (!options.keep && !options.workdir) {
                fs::remove_all(work);
            }
            return 0;
        }
        // The table is read completely before anything is measured, so --figures may name the same
        // file as --previous.
        const FigureTable previous = read_figures(options.previous);

        // Shows how much memory a child has before doing any work. The amount is only printed for
        // the reader and not subtracted from the peaks.
        const Measurement idle = measure_in_child([] { return std::uintmax_t{0}; });
        std::printf("Bindorel benchmark: at least %d runs of each operation (more for short ones, up to 1 s in all),\n"
                    "each in a fresh child: median time, median peak memory (ru_maxrss; an idle child already has\n"
                    "%.1f MiB). Ratios: to the plain QPDF page copy of the same input, and to the previous\n"
                    "release's figures in %s (%zu figures).\n",
                    options.repeats, static_cast<double>(idle.peak_rss_kib) / 1024.0, options.previous.string().c_str(),
                    previous.size());

        std::vector<Input> inputs = inputs_of(options, work);
        // Holds one entry per input in the same order, so index i refers to the same document in
        // both lists below.
        std::vector<std::array<Figure, OPERATION_COUNT>> results;
        for (Input& input : inputs) {
            // Also true for files from elsewhere, which have nothing to make, so their heading
            // says "reused" too.
            const bool reused = !input.write || (options.reuse && fs::is_regular_file(input.path));
            // Writing a large document takes memory, and in a child that memory is gone
            // afterwards. Done here in the parent, it could enlarge the process from which all
            // later children are forked. The child returns the file size, which the heading prints
            // as the input size.
            const Measurement made = measure_in_child([&] {
                if (!reused) {
                    input.write(input.path);
                }
                return fs::file_size(input.path);
            });
            // A failed operation only marks its own figure, but without its input nothing can be
            // measured, so this ends the whole run. A --files path that does not exist ends up
            // here as well, through file_size.
            if (!made.ok) {
                throw std::runtime_error("cannot make the input: " + made.error);
            }
            if (input.pages == 0) {
                input.pages = page_count_of(input.path);
            }
            std::printf("\n== %s (%s): %d pages, input %.2f MiB, %s in %.2f s ==\n", input.key.c_str(),
                        input.description.c_str(), input.pages,
                        static_cast<double>(made.output_bytes) / (1024.0 * 1024.0), reused ? "reused" : "made",
                        made.seconds);
            results.push_back(measure_operations(options, input, work, previous));
        }

        // The columns below must follow this heading, each as first operation over second with the
        // goal given here. A goal whose two operations were not both measured shows "n/a".
        std::printf("\n== Goals ==\n%-16s %18s %18s %18s %18s %18s\n", "input", "sheets/copy t<=1.0",
                    "sheets/copy m<=1.5", "split/sheets t<=1.2", "analyze/open <=1.2", "sheets/copy out<=1.1");
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            const auto& f = results[i];
            std::printf("%-16s %18s %18s %18s %18s %18s\n", inputs[i].key.c_str(),
                        verdict(f[SHEETS], f[COPY], &Figure::seconds, 1.0).c_str(),
                        verdict(f[SHEETS], f[COPY], &Figure::peak_mib, 1.5).c_str(),
                        verdict(f[SHEETS_SPLIT], f[SHEETS], &Figure::seconds, 1.2).c_str(),
                        verdict(f[ANALYZE], f[OPEN_COUNT], &Figure::seconds, 1.2).c_str(),
                        verdict(f[SHEETS], f[COPY], &Figure::output_mib, 1.1).c_str());
        }

        // Unlike the goals above, this one is an absolute time and so depends on the machine.
        std::printf("\n== The preview's first sheets after a change, time (goal <= %.1f s) ==\n", PREVIEW_GOAL_SECONDS);
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            const Figure& preview = results[i][PREVIEW];
            if (preview.ok) {
                std::printf("%-16s %6d pages %9.3f s  %s\n", inputs[i].key.c_str(), inputs[i].pages, preview.seconds,
                            preview.seconds <= PREVIEW_GOAL_SECONDS ? "ok" : "MISSED");
            } else {
                std::printf("%-16s %6d pages %12s\n", inputs[i].key.c_str(), inputs[i].pages, "n/a");
            }
        }

        if (options.figures) {
            std::ofstream out(*options.figures);
            out << "input,operation,seconds,peak_mib\n";
            for (std::size_t i = 0; i < inputs.size(); ++i) {
                for (int op = 0; op < OPERATION_COUNT; ++op) {
                    // Failed or unselected operations get no row, so a later run that reads this
                    // table shows "-" for them.
                    if (results[i][op].ok) {
                        char line[160];
                        // Three decimals lose very short times: 0.0004 s is stored as 0.000, which
                        // ratio_text later shows as "-".
                        std::snprintf(line, sizeof line, "%s,%s,%.3f,%.1f\n", inputs[i].key.c_str(), NAMES[op],
                                      results[i][op].seconds, results[i][op].peak_mib);
                        out << line;
                    }
                }
            }
            // A file that could not be opened leaves the stream in a failed state through all the
            // writes, so this one test covers that case too.
            if (!out) {
                throw std::runtime_error("cannot write " + options.figures->string());
            }
        }

        if (!options.keep && !options.workdir) {
            fs::remove_all(work);
        } else {
            std::printf("\nInputs kept in %s\n", work.string().c_str());
        }
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bindorel_benchmark: %s\n", error.what());
        return 1;
    }
}
