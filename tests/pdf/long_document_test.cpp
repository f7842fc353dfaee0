// A long document in a small file, read and written in full: the one test of the engine that takes
// most of a run's time, in a program of its own so that an everyday run can leave it out
// (ctest -LE slow).

#include "bindorel/pdf.hpp"
#include "support/files.hpp"
#include "support/processes.hpp"
#include "support/reading.hpp"
#include "support/recipes.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <string>

namespace bindorel::pdf {
namespace {

using testing::ChildProcess;
using testing::TempDir;
using testing::UNDER_ASAN;

// "pages N" of an analysis, "pages N, output M" of a job (M the pages of the file written), or the
// message of what it threw.
std::string outcome_of(const std::function<std::string()>& run)
{
    try {
        return run();
    } catch (const std::exception& error) {
        return std::string("error: ") + error.what();
    }
}

std::string analysis(const Path& input)
{
    return outcome_of([&] { return "pages " + std::to_string(analyze_pdf(input).input_pages()); });
}

std::string job(const Path& input, OutputMode mode, const Path& out_dir)
{
    std::filesystem::create_directory(out_dir);
    const Path output = out_dir / "aus.pdf";
    return outcome_of([&] {
        const BookletResult result = create_booklet_pdf(input, output, mode);
        return "pages " + std::to_string(result.input_pages()) + ", output " +
               std::to_string(testing::page_count(output));
    });
}

// A long document in a small file: every page object read, none of their contents. Run in a child for
// its own peak memory; the time bound only stops a hang.
TEST(LongDocument, HundredThousandPagesStayWithinSecondsAndBoundedMemory)
{
    // AddressSanitizer looks for memory errors, which a fifth of the pages show as well, at a fifth of
    // its several times slower pace.
    constexpr int PAGES = UNDER_ASAN ? 20000 : 100000;
    const std::string pages = std::to_string(PAGES);
    TempDir dir;
    const Path input = dir / "lang.pdf";
    testing::write_many_pages_pdf(input, PAGES);
    std::cout << "[ figures  ] " << PAGES << " pages in " << std::filesystem::file_size(input) / 1024 << " KB\n";
    const struct {
        const char* what;
        std::function<std::string()> run;
        std::string expected;
    } operations[] = {
        {"analysis", [&] { return analysis(input); }, "pages " + pages},
        {"sheets", [&] { return job(input, OutputMode::SHEETS, dir / "bogen"); },
         "pages " + pages + ", output " + std::to_string(PAGES / 2)},
        {"order", [&] { return job(input, OutputMode::ORDER, dir / "reihe"); }, "pages " + pages + ", output " + pages},
    };
    for (const auto& operation : operations) {
        SCOPED_TRACE(operation.what);
        ChildProcess child(operation.run);
        const ChildProcess::Ending ending = child.wait();
        ASSERT_TRUE(ending.exited) << "ended by signal " << ending.code;
        EXPECT_EQ(ending.text, operation.expected);
        EXPECT_LT(ending.seconds, 300);
        EXPECT_LT(ending.peak_rss_kb, UNDER_ASAN ? 6 * 1024 * 1024 : 2 * 1024 * 1024);
        std::cout << "[ figures  ] " << PAGES << " pages, " << operation.what << ": peak " << ending.peak_rss_kb / 1024
                  << " MB, " << ending.seconds << " s\n";
        RecordProperty(std::string(operation.what) + "_peak_kb", std::to_string(ending.peak_rss_kb));
        RecordProperty(std::string(operation.what) + "_ms", std::to_string(static_cast<long>(ending.seconds * 1000)));
    }
}

}  // namespace
}  // namespace bindorel::pdf
