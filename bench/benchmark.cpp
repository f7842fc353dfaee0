// Measures the engine's two operations against what QPDF itself needs for the same work, on realistic
// inputs of several sizes, and prints the figures, the ratios against the goals and the per-page costs.
//
//   bindorel_benchmark [--pages=100,1000,5000] [--tex=300,1200,3000] [--office=400,2000] [--repeats=5]
//                      [--only=open,analyze,copy,sheets,order,split,options,preview] [--font=FILE] [--workdir=DIR]
//                      [--keep]
//                      [--reuse]
//
// --pages sizes the generated documents with a classic cross-reference table, on which every operation
// runs. --tex and --office size documents as typesetting and office programs write them (object streams,
// a cross-reference stream, many more objects than pages); on those the analysis is measured against
// QPDF's own open + page count. "preview" builds the first pages of the window's preview of a change
// (create_preview_pdf of the output pages 0-3, two sheets), measured against 0.5 s.
//
// Every operation runs in a fresh forked child; time is the child's own steady_clock span around the
// operation, memory the child's peak resident set from wait4. Of the repeats, the best time (the run
// least disturbed by other work on the machine) and the median peak memory are reported.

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

struct Options {
    std::vector<int> sizes{100, 1000, 5000};
    std::vector<int> tex_sizes{300, 1200, 3000};
    std::vector<int> office_sizes{400, 2000};
    int repeats = 5;
    fs::path font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::optional<fs::path> workdir;
    bool keep = false;
    bool reuse = false;  // take inputs already in the work folder, e.g. while profiling one operation
    std::vector<bool> selected;
};

enum Operation { OPEN_COUNT, ANALYZE, COPY, SHEETS, ORDER, SHEETS_SPLIT, SHEETS_OPTIONS, PREVIEW, OPERATION_COUNT };

constexpr std::array<const char*, OPERATION_COUNT> NAMES = {"open",  "analyze", "copy",    "sheets",
                                                            "order", "split",   "options", "preview"};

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
constexpr double MIN_SECONDS_PER_OPERATION = 1.0;
constexpr std::size_t MAX_RUNS = 40;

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

void expect_pages(const char* what, int got, int wanted)
{
    if (got != wanted) {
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
    QPDFObjectHandle info = source.getTrailer().getKey("/Info");
    if (info.isDictionary()) {
        QPDFObjectHandle copied = copy.copyForeignObject(info);
        copied.replaceKey("/Producer", QPDFObjectHandle::newUnicodeString("Bindorel"));
        copy.getTrailer().replaceKey("/Info", copied);
    }
    expect_pages("plain copy", static_cast<int>(target.getAllPages().size()), pages);

    const std::string output_name = output.string(); // QPDFWriter keeps the pointer
    QPDFWriter writer(copy, output_name.c_str());
    writer.setMinimumPDFVersion(source.getPDFVersion(), source.getExtensionLevel());
    writer.setObjectStreamMode(qpdf_o_generate);
    writer.setDeterministicID(true);
    writer.write();
    return fs::file_size(output);
}

std::uintmax_t run(Operation operation, const fs::path& input, const fs::path& work, int pages)
{
    const fs::path output = work / ("out-" + std::to_string(static_cast<int>(operation)) + ".pdf");
    const fs::path folder = work / "out-lagen";
    switch (operation) {
    case OPEN_COUNT: {
        QPDF document;
        document.setSuppressWarnings(true);
        document.processFile(input.string().c_str());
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
        expect_pages("preview",
                     pdf::create_preview_pdf({.input = input}, FIRST_PREVIEW_PAGES, output).input_pages(), pages);
        return fs::file_size(output);
    case OPERATION_COUNT:
        break;
    }
    return 0;
}

struct Figure {
    bool ok = false;
    std::string error;
    double seconds = 0;
    double peak_mib = 0;
    double output_mib = 0;
};

template <typename T>
T median(std::vector<T> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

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
        figure.output_mib = static_cast<double>(m.output_bytes) / (1024.0 * 1024.0);
    }
    figure.ok = true;
    figure.seconds = *std::min_element(seconds.begin(), seconds.end());
    figure.peak_mib = static_cast<double>(median(peaks)) / 1024.0;
    return figure;
}

void remove_outputs(const fs::path& work)
{
    for (const auto& entry : fs::directory_iterator(work)) {
        if (entry.path().filename().string().rfind("out-", 0) == 0) {
            fs::remove_all(entry.path());
        }
    }
}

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
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    }
    return sizes;
}

Options parse_options(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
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
            options.repeats = std::max(1, std::atoi(std::string(*r).c_str()));
        } else if (auto f = value("--font=")) {
            options.font = std::string(*f);
        } else if (auto w = value("--workdir=")) {
            options.workdir = std::string(*w);
        } else if (auto o = value("--only=")) {
            options.selected.assign(OPERATION_COUNT, false);
            for (std::string_view rest = *o; !rest.empty();) {
                const std::string_view name = rest.substr(0, rest.find(','));
                const auto found = std::find(NAMES.begin(), NAMES.end(), name);
                if (found == NAMES.end()) {
                    throw std::runtime_error("unknown operation: " + std::string(name));
                }
                options.selected[static_cast<std::size_t>(found - NAMES.begin())] = true;
                rest = name.size() < rest.size() ? rest.substr(name.size() + 1) : std::string_view();
            }
        } else if (arg == "--keep") {
            options.keep = true;
        } else if (arg == "--reuse") {
            options.reuse = true;
        } else {
            throw std::runtime_error("usage: bindorel_benchmark [--pages=100,1000,5000] [--tex=300,1200,3000] "
                                     "[--office=400,2000] [--repeats=5] "
                                     "[--only=open,analyze,copy,sheets,order,split,options,preview] [--font=FILE] "
                                     "[--workdir=DIR] [--keep] [--reuse]");
        }
    }
    if (options.selected.empty()) {
        options.selected.assign(OPERATION_COUNT, true);
    }
    return options;
}

fs::path make_workdir(const Options& options)
{
    if (options.workdir) {
        fs::create_directories(*options.workdir);
        return *options.workdir;
    }
    std::string pattern = (fs::temp_directory_path() / "bindorel-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a work folder");
    }
    return pattern;
}

std::string cell(const Figure& figure, double value, const char* format)
{
    if (!figure.ok) {
        return figure.error == "not run" ? "-" : "failed";
    }
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string verdict(double ratio, double goal)
{
    char text[48];
    if (ratio <= goal) {
        std::snprintf(text, sizeof text, "%.2f met", ratio);
    } else {
        std::snprintf(text, sizeof text, "%.2f MISSED +%.0f%%", ratio, (ratio / goal - 1) * 100);
    }
    return text;
}

// Runs the selected operations on input, round-robin, prints their table and returns their figures.
std::array<Figure, OPERATION_COUNT> measure_operations(const Options& options, const std::vector<bool>& selected,
                                                       const fs::path& input, const fs::path& work, int pages)
{
    std::array<Figure, OPERATION_COUNT> figures;
    std::printf("%-44s %9s %10s %11s %5s\n", "operation", "time s", "peak MiB", "output MiB", "runs");
    // Round-robin over the operations, so that a slow phase of the machine hits all of them alike.
    // Short operations get extra runs: a few milliseconds are easily lost to another process.
    std::array<std::vector<Measurement>, OPERATION_COUNT> runs;
    std::array<double, OPERATION_COUNT> spent{};
    const auto wants_more = [&](int op) {
        const std::size_t done = runs[op].size();
        if (!selected[static_cast<std::size_t>(op)] || (done > 0 && !runs[op].back().ok)) {
            return false;
        }
        return done < static_cast<std::size_t>(options.repeats) ||
               (spent[op] < MIN_SECONDS_PER_OPERATION && done < MAX_RUNS);
    };
    for (bool any = true; any;) {
        any = false;
        for (int op = 0; op < OPERATION_COUNT; ++op) {
            if (!wants_more(op)) {
                continue;
            }
            any = true;
            remove_outputs(work);
            runs[op].push_back(measure_in_child([&] { return run(static_cast<Operation>(op), input, work, pages); }));
            spent[op] += runs[op].back().seconds;
        }
    }
    remove_outputs(work);
    for (int op = 0; op < OPERATION_COUNT; ++op) {
        if (!selected[static_cast<std::size_t>(op)]) {
            continue;
        }
        const Figure figure = summarise(runs[op]);
        figures[op] = figure;
        const bool writes = op >= COPY;
        std::printf("%-44s %9s %10s %11s %5zu%s%s\n", LABELS[op], cell(figure, figure.seconds, "%.3f").c_str(),
                    cell(figure, figure.peak_mib, "%.1f").c_str(),
                    writes ? cell(figure, figure.output_mib, "%.2f").c_str() : "-", runs[op].size(),
                    figure.ok || runs[op].empty() ? "" : "  ", figure.ok || runs[op].empty() ? "" : figure.error.c_str());
    }
    std::fflush(stdout);
    return figures;
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        const Options options = parse_options(argc, argv);
        const fs::path work = make_workdir(options);
        std::map<int, std::array<Figure, OPERATION_COUNT>> results;

        const Measurement idle = measure_in_child([] { return std::uintmax_t{0}; });
        std::printf("Bindorel benchmark: A4 pages of text in embedded DejaVu Sans (one shared /FontFile2),\n"
                    "a vector chart and a 64x48 Flate image each. At least %d runs of each operation (more for short\n"
                    "ones, up to 1 s in all), each in a fresh child: "
                    "best time, median peak memory\n(ru_maxrss; an idle child already has %.1f MiB).\n",
                    options.repeats, static_cast<double>(idle.peak_rss_kib) / 1024.0);

        for (const int pages : options.sizes) {
            const fs::path input = work / ("input-" + std::to_string(pages) + ".pdf");
            const bool reused = options.reuse && fs::is_regular_file(input);
            const Measurement made = measure_in_child([&] {
                if (!reused) {
                    bindorel::bench::write_realistic_pdf(input, pages, options.font);
                }
                return fs::file_size(input);
            });
            if (!made.ok) {
                throw std::runtime_error("cannot make the input: " + made.error);
            }
            std::printf("\n== %d pages: input %.2f MiB, %s in %.2f s ==\n", pages,
                        static_cast<double>(made.output_bytes) / (1024.0 * 1024.0), reused ? "reused" : "made",
                        made.seconds);
            std::printf("%-44s %9s %10s %11s %5s\n", "operation", "time s", "peak MiB", "output MiB", "runs");

            results[pages] = measure_operations(options, options.selected, input, work, pages);
            std::fflush(stdout);
        }

        std::printf("\n== Ratios against the goals ==\n%-44s", "pages");
        for (const int pages : options.sizes) {
            std::printf(" %18d", pages);
        }
        std::printf("\n");
        struct Row {
            const char* label;
            Operation numerator;
            Operation denominator;
            double Figure::*field;
            std::optional<double> goal;
        };
        const Row rows[] = {
            {"analyze_pdf / open+count, time", ANALYZE, OPEN_COUNT, &Figure::seconds, 1.2},
            {"sheets / copy, time", SHEETS, COPY, &Figure::seconds, 1.5},
            {"sheets / copy, output size", SHEETS, COPY, &Figure::output_mib, 1.1},
            {"sheets / copy, peak memory", SHEETS, COPY, &Figure::peak_mib, 2.0},
            {"order / copy, time", ORDER, COPY, &Figure::seconds, std::nullopt},
            {"order / copy, output size", ORDER, COPY, &Figure::output_mib, std::nullopt},
            {"order / copy, peak memory", ORDER, COPY, &Figure::peak_mib, std::nullopt},
            {"sheets 5/sig / copy, time", SHEETS_SPLIT, COPY, &Figure::seconds, std::nullopt},
            {"sheets 5/sig / copy, output size", SHEETS_SPLIT, COPY, &Figure::output_mib, std::nullopt},
            {"sheets 5/sig / copy, peak memory", SHEETS_SPLIT, COPY, &Figure::peak_mib, std::nullopt},
            {"sheets all options / sheets, time", SHEETS_OPTIONS, SHEETS, &Figure::seconds, std::nullopt},
            {"sheets all options / sheets, peak memory", SHEETS_OPTIONS, SHEETS, &Figure::peak_mib, std::nullopt},
        };
        for (const Row& row : rows) {
            char label[64];
            if (row.goal) {
                std::snprintf(label, sizeof label, "%s (goal <= %.1f)", row.label, *row.goal);
            } else {
                std::snprintf(label, sizeof label, "%s", row.label);
            }
            std::printf("%-44s", label);
            for (const int pages : options.sizes) {
                const Figure& a = results[pages][row.numerator];
                const Figure& b = results[pages][row.denominator];
                if (!a.ok || !b.ok || b.*row.field <= 0) {
                    std::printf(" %18s", "n/a");
                    continue;
                }
                const double ratio = a.*row.field / b.*row.field;
                std::printf(" %18s", row.goal ? verdict(ratio, *row.goal).c_str() : cell(a, ratio, "%.2f").c_str());
            }
            std::printf("\n");
        }

        std::printf("\n== The preview's first sheets after a change, time (goal <= %.1f s) ==\n", PREVIEW_GOAL_SECONDS);
        for (const int pages : options.sizes) {
            const Figure& preview = results[pages][PREVIEW];
            if (preview.ok) {
                std::printf("%6d pages %9.3f s  %s\n", pages, preview.seconds,
                            verdict(preview.seconds / PREVIEW_GOAL_SECONDS, 1.0).c_str());
            } else {
                std::printf("%6d pages %12s\n", pages, "n/a");
            }
        }

        if (options.sizes.size() >= 2) {
            const int small = options.sizes[options.sizes.size() - 2];
            const int large = options.sizes.back();
            std::printf("\n== Growth: cost per page at %d and %d pages (ratio 1.00 = linear) ==\n", small, large);
            std::printf("%-44s %12s %12s %7s %16s\n", "operation", "ms/page", "ms/page", "ratio", "KiB/extra page");
            for (int op = 0; op < OPERATION_COUNT; ++op) {
                const Figure& a = results[small][op];
                const Figure& b = results[large][op];
                if (!a.ok || !b.ok) {
                    std::printf("%-44s %12s\n", LABELS[op], "n/a");
                    continue;
                }
                const double per_small = a.seconds * 1000 / small;
                const double per_large = b.seconds * 1000 / large;
                const double memory_slope = (b.peak_mib - a.peak_mib) * 1024 / (large - small);
                std::printf("%-44s %12.3f %12.3f %7.2f %16.1f\n", LABELS[op], per_small, per_large,
                            per_large / per_small, memory_slope);
            }
        }

        // Documents as typesetting and office programs write them: only the live check is measured here.
        struct Structured {
            const char* kind;
            void (*write)(const fs::path&, int);
            int pages;
            std::array<Figure, OPERATION_COUNT> figures;
        };
        std::vector<Structured> structured;
        for (const int pages : options.tex_sizes) {
            structured.push_back({"tex", &bindorel::bench::write_tex_like_pdf, pages, {}});
        }
        for (const int pages : options.office_sizes) {
            structured.push_back({"office", &bindorel::bench::write_office_like_pdf, pages, {}});
        }
        std::vector<bool> live_check(OPERATION_COUNT, false);
        live_check[OPEN_COUNT] = options.selected[OPEN_COUNT];
        live_check[ANALYZE] = options.selected[ANALYZE];
        for (Structured& item : structured) {
            const fs::path input = work / (std::string(item.kind) + "-" + std::to_string(item.pages) + ".pdf");
            const bool reused = options.reuse && fs::is_regular_file(input);
            const Measurement made = measure_in_child([&] {
                if (!reused) {
                    item.write(input, item.pages);
                }
                return fs::file_size(input);
            });
            if (!made.ok) {
                throw std::runtime_error("cannot make the input: " + made.error);
            }
            std::printf("\n== %s-like, %d pages, object and cross-reference streams: input %.2f MiB, %s in %.2f s ==\n",
                        item.kind, item.pages, static_cast<double>(made.output_bytes) / (1024.0 * 1024.0),
                        reused ? "reused" : "made", made.seconds);
            item.figures = measure_operations(options, live_check, input, work, item.pages);
        }
        if (!structured.empty()) {
            std::printf("\n== Live check on real-world-like inputs: analyze_pdf / open+count, time (goal <= 1.2) ==\n");
            for (const Structured& item : structured) {
                const Figure& a = item.figures[ANALYZE];
                const Figure& b = item.figures[OPEN_COUNT];
                std::printf("%-12s %6d pages %18s\n", item.kind, item.pages,
                            a.ok && b.ok && b.seconds > 0 ? verdict(a.seconds / b.seconds, 1.2).c_str() : "n/a");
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
