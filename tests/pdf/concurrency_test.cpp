// The live check opens and reads the input on the GUI thread while a job reads the same file on the
// worker thread. The two share no objects; these tests run them side by side and check that neither
// result suffers. Built with -fsanitize=thread they also let ThreadSanitizer watch the pair.

#include "bindorel/pdf.hpp"
#include "bindorel/pdf/internal/plan.hpp"
#include "support/files.hpp"
#include "support/recipes.hpp"

#include <qpdf/Pl_String.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <gtest/gtest.h>

#include <atomic>
#include <exception>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace bindorel::pdf {
namespace {

using testing::read_bytes;
using testing::TempDir;

constexpr int INPUT_PAGES = 203;  // 10 full signatures of 5 sheets and one of 3 pages

// What a reader sees of each page: its MediaBox, its content and the data of the XObjects it draws.
// Equal fingerprints mean equal pages in equal order, whatever the document IDs and object numbers.
std::vector<std::string> page_fingerprints(const Path& path)
{
    QPDF document;
    document.processFile(path.string().c_str());
    std::vector<std::string> fingerprints;
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(document).getAllPages()) {
        std::string text = page.getMediaBox(false).unparse() + "\n";
        Pl_String sink("contents", nullptr, text);
        page.pipeContents(&sink);
        for (auto& [name, form] : page.getFormXObjects()) {
            text += name + "\n";
            std::shared_ptr<Buffer> data = form.getStreamData(qpdf_dl_all);
            text.append(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
        }
        fingerprints.push_back(text);
    }
    return fingerprints;
}

// All files a job wrote, in the order of its output_paths.
std::vector<std::vector<std::string>> written_pages(const BookletResult& result)
{
    std::vector<std::vector<std::string>> files;
    for (const Path& path : result.output_paths()) {
        files.push_back(page_fingerprints(path));
    }
    return files;
}

struct JobCase {
    const char* name;
    OutputMode mode;
    std::optional<int> sheets_per_signature;
};

void PrintTo(const JobCase& c, std::ostream* out)
{
    *out << c.name;
}

class AnalysisBesideJob : public ::testing::TestWithParam<JobCase> {};

TEST_P(AnalysisBesideJob, BothGiveTheirSingleThreadedResults)
{
    const JobCase& c = GetParam();
    TempDir dir;
    const Path input = dir / "Heft.pdf";
    testing::write_numbered_pdf(input, INPUT_PAGES);
    const std::string input_bytes = read_bytes(input);
    const std::string output_name = c.sheets_per_signature ? "lagen" : "heft.pdf";

    // The plan follows from the page count alone; the job run alone gives the reference files and log.
    const BookletResult expected_plan = _summarize_result(
        c.mode, c.sheets_per_signature, _build_signature_infos(INPUT_PAGES, c.mode, c.sheets_per_signature));
    std::vector<std::string> reference_log;
    const BookletResult reference = create_booklet_pdf(
        input, dir / ("allein-" + output_name), c.mode, {},
        [&](const std::string& line) { reference_log.push_back(line); }, c.sheets_per_signature);
    const std::vector<std::vector<std::string>> reference_pages = written_pages(reference);

    std::atomic<bool> job_done{false};
    std::atomic<bool> analysis_started{false};
    int analyses = 0;
    std::vector<int> wrong_analyses;
    std::exception_ptr analysis_error;
    std::thread analysis([&] {
        try {
            // Keeps reading until the job has ended, so the whole job runs beside an analysis.
            do {
                analysis_started = true;
                const BookletResult plan = analyze_pdf(input, c.mode, c.sheets_per_signature);
                if (!(plan == expected_plan)) {
                    wrong_analyses.push_back(analyses);
                }
                ++analyses;
            } while (!job_done);
        } catch (...) {
            analysis_error = std::current_exception();
        }
    });
    while (!analysis_started) {
        std::this_thread::yield();
    }

    std::vector<std::string> log;
    std::vector<int> progress;
    const Path output = dir / ("parallel-" + output_name);
    std::exception_ptr job_error;
    std::optional<BookletResult> result;
    try {
        result = create_booklet_pdf(
            input, output, c.mode, [&](int value) { progress.push_back(value); },
            [&](const std::string& line) { log.push_back(line); }, c.sheets_per_signature);
    } catch (...) {
        job_error = std::current_exception();
    }
    job_done = true;
    analysis.join();

    if (analysis_error) {
        std::rethrow_exception(analysis_error);
    }
    if (job_error) {
        std::rethrow_exception(job_error);
    }
    RecordProperty("analyses_beside_job", analyses);
    EXPECT_GE(analyses, 1);
    EXPECT_TRUE(wrong_analyses.empty()) << wrong_analyses.size() << " of " << analyses << " analyses differ";

    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->input_pages(), INPUT_PAGES);
    EXPECT_EQ(result->signature_count(), expected_plan.signature_count());
    EXPECT_EQ(result->output_pages(), expected_plan.output_pages());
    ASSERT_EQ(result->output_paths().size(), reference.output_paths().size());
    EXPECT_EQ(written_pages(*result), reference_pages);
    EXPECT_EQ(progress.back(), 100);
    // The log differs from the lone run only in the output's name.
    ASSERT_EQ(log.size(), reference_log.size());
    for (std::size_t i = 0; i < log.size(); ++i) {
        std::string wanted = reference_log[i];
        if (const std::size_t at = wanted.find("allein-"); at != std::string::npos) {
            wanted.replace(at, 7, "parallel-");
        }
        EXPECT_EQ(log[i], wanted) << "line " << i + 1;
    }
    EXPECT_EQ(read_bytes(input), input_bytes);  // the input is only read
}

INSTANTIATE_TEST_SUITE_P(Jobs, AnalysisBesideJob,
                         ::testing::Values(JobCase{"Sheets", OutputMode::SHEETS, std::nullopt},
                                           JobCase{"Order", OutputMode::ORDER, std::nullopt},
                                           JobCase{"SheetsInSignatures", OutputMode::SHEETS, 5}),
                         [](const ::testing::TestParamInfo<JobCase>& row) { return std::string(row.param.name); });

// Inputs that take QPDF's other paths while the two threads read them: a cross-reference table that has
// to be rebuilt, object streams and a cross-reference stream to decode, form fields whose appearances
// the job fills in.
struct InputCase {
    const char* name;
    std::function<void(const Path&)> write;
    int pages;
};

void PrintTo(const InputCase& c, std::ostream* out)
{
    *out << c.name;
}

class AnalysisBesideJobOnInput : public ::testing::TestWithParam<InputCase> {};

TEST_P(AnalysisBesideJobOnInput, BothGiveTheirSingleThreadedResults)
{
    const InputCase& c = GetParam();
    TempDir dir;
    const Path input = dir / "Heft.pdf";
    c.write(input);
    const BookletResult expected_plan = analyze_pdf(input);
    const BookletResult reference = create_booklet_pdf(input, dir / "allein.pdf", OutputMode::SHEETS);
    const std::vector<std::string> reference_pages = page_fingerprints(dir / "allein.pdf");

    std::atomic<bool> job_done{false};
    std::atomic<bool> analysis_started{false};
    int analyses = 0;
    int wrong_analyses = 0;
    std::exception_ptr analysis_error;
    std::thread analysis([&] {
        try {
            do {
                analysis_started = true;
                wrong_analyses += analyze_pdf(input) == expected_plan ? 0 : 1;
                ++analyses;
            } while (!job_done);
        } catch (...) {
            analysis_error = std::current_exception();
        }
    });
    while (!analysis_started) {
        std::this_thread::yield();
    }
    std::exception_ptr job_error;
    try {
        create_booklet_pdf(input, dir / "parallel.pdf", OutputMode::SHEETS);
    } catch (...) {
        job_error = std::current_exception();
    }
    job_done = true;
    analysis.join();
    if (analysis_error) {
        std::rethrow_exception(analysis_error);
    }
    if (job_error) {
        std::rethrow_exception(job_error);
    }
    RecordProperty("analyses_beside_job", analyses);
    EXPECT_EQ(expected_plan.input_pages(), c.pages);
    EXPECT_EQ(wrong_analyses, 0) << "of " << analyses;
    EXPECT_EQ(page_fingerprints(dir / "parallel.pdf"), reference_pages);
    EXPECT_EQ(reference.output_pages(), expected_plan.output_pages());
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, AnalysisBesideJobOnInput,
    ::testing::Values(InputCase{"RepairedCrossReferences",
                                [](const Path& p) { testing::write_damaged_pdf(p, 41); }, 41},
                      InputCase{"ObjectStreams", [](const Path& p) { testing::write_many_pages_pdf(p, 403); }, 403},
                      InputCase{"FilledFormFields",
                                [](const Path& p) {
                                    testing::DocumentRecipe recipe = testing::numbered_pages(21);
                                    for (int i = 0; i < 21; i += 2) {
                                        recipe.pages[static_cast<std::size_t>(i)].text_fields = {
                                            {{100, 300, 500, 360}, "feld" + std::to_string(i), "Wert"}};
                                    }
                                    testing::write_pdf(p, recipe);
                                },
                                21}),
    [](const ::testing::TestParamInfo<InputCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace bindorel::pdf
