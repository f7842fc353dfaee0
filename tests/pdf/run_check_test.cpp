// The checks before a run: the kind of refusal, in the order the checks are made, or the output the
// run writes.

#include "bindorel/pdf/run_check.hpp"
#include "bindorel/pdf/errors.hpp"
#include "support/files.hpp"
#include "support/recipes.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace bindorel::pdf {
namespace {

namespace fs = std::filesystem;

struct CheckCase {
    const char* name;
    std::string input;                  // "{dir}" stands for the fixture's folder
    std::string output;
    OutputMode mode;
    bool signatures;
    std::optional<RunRefusal> refusal;
    std::string written;  // the output the run writes, without a refusal
};

std::string filled(std::string text, const std::string& dir)
{
    if (const std::size_t at = text.find("{dir}"); at != std::string::npos) {
        text.replace(at, 5, dir);
    }
    return text;
}

TEST(RunCheck, RefusalsInTheirOrderAndTheOutputARunWrites)
{
    const testing::TempDir dir;
    testing::write_numbered_pdf(dir / "Heft.pdf", 2);
    fs::create_directory(dir / "ordner");
    fs::create_directory(dir / "ordner.pdf");
    std::ofstream(dir / "belegt.txt") << "bleibt";
    fs::create_symlink(dir / "Heft.pdf", dir / "link.pdf");
    fs::create_symlink(dir / "ordner", dir / "ordner-link");
    fs::create_symlink(dir / "fehlt", dir / "kaputt");
    fs::create_hard_link(dir / "Heft.pdf", dir / "zweitname.pdf");

    constexpr auto INPUT_NOT_FOUND = RunRefusal::INPUT_NOT_FOUND;
    constexpr auto OUTPUT_MISSING = RunRefusal::OUTPUT_MISSING;
    constexpr auto OUTPUT_NOT_A_FOLDER = RunRefusal::OUTPUT_NOT_A_FOLDER;
    constexpr auto OUTPUT_WITHOUT_FILE_NAME = RunRefusal::OUTPUT_WITHOUT_FILE_NAME;
    constexpr auto OUTPUT_IS_INPUT = RunRefusal::OUTPUT_IS_INPUT;
    const auto SHEETS = OutputMode::SHEETS;
    const auto ORDER = OutputMode::ORDER;
    const std::vector<CheckCase> cases = {
        // The input: an existing regular file, links followed.
        {"empty input", "", "{dir}/x.pdf", SHEETS, false, INPUT_NOT_FOUND, ""},
        {"missing input", "{dir}/fehlt.pdf", "{dir}/x.pdf", SHEETS, false, INPUT_NOT_FOUND, ""},
        {"folder as input", "{dir}/ordner.pdf", "{dir}/x.pdf", SHEETS, false, INPUT_NOT_FOUND, ""},
        {"root as input", "/", "", SHEETS, false, INPUT_NOT_FOUND, ""},
        {"dangling link as input", "{dir}/kaputt", "{dir}/x.pdf", SHEETS, false, INPUT_NOT_FOUND, ""},
        {"link to a file", "{dir}/link.pdf", "{dir}/x.pdf", SHEETS, false, std::nullopt, "{dir}/x.pdf"},
        // The input is checked first, whatever is wrong with the output.
        {"missing input and output", "{dir}/fehlt.pdf", "", SHEETS, false, INPUT_NOT_FOUND, ""},
        {"missing input, output a file", "{dir}/fehlt.pdf", "{dir}/belegt.txt", SHEETS, true, INPUT_NOT_FOUND, ""},
        // An output given empty.
        {"empty output", "{dir}/Heft.pdf", "", SHEETS, false, OUTPUT_MISSING, ""},
        {"empty output, signatures", "{dir}/Heft.pdf", "", SHEETS, true, OUTPUT_MISSING, ""},
        // Signatures: a folder, or nothing yet, as given.
        {"signature folder", "{dir}/Heft.pdf", "{dir}/ordner", SHEETS, true, std::nullopt, "{dir}/ordner"},
        {"signature folder to be made", "{dir}/Heft.pdf", "{dir}/neu//lagen/", SHEETS, true, std::nullopt,
         "{dir}/neu//lagen/"},
        {"link to a folder", "{dir}/Heft.pdf", "{dir}/ordner-link", SHEETS, true, std::nullopt, "{dir}/ordner-link"},
        {"signature output a file", "{dir}/Heft.pdf", "{dir}/belegt.txt", SHEETS, true, OUTPUT_NOT_A_FOLDER, ""},
        {"dangling link as signature output", "{dir}/Heft.pdf", "{dir}/kaputt", SHEETS, true, std::nullopt,
         "{dir}/kaputt"},
        // A single output: corrected to end in ".pdf"; a folder name alone names no file.
        {"single output kept", "{dir}/Heft.pdf", "{dir}/x.PDF", SHEETS, false, std::nullopt, "{dir}/x.PDF"},
        {"single output corrected", "{dir}/Heft.pdf", "{dir}//neu/Heft.final", ORDER, false, std::nullopt,
         "{dir}/neu/Heft.pdf"},
        {"single output a root", "{dir}/Heft.pdf", "/", SHEETS, false, OUTPUT_WITHOUT_FILE_NAME, ""},
        {"single output a dot", "{dir}/Heft.pdf", ".", SHEETS, false, OUTPUT_WITHOUT_FILE_NAME, ""},
        {"single output folder and dot", "{dir}/Heft.pdf", "{dir}/.", ORDER, false, OUTPUT_WITHOUT_FILE_NAME, ""},
        // The input itself as the output, however it is named.
        {"output the input", "{dir}/Heft.pdf", "{dir}/Heft.pdf", SHEETS, false, OUTPUT_IS_INPUT, ""},
        {"output the input, other case of .pdf", "{dir}/link.pdf", "{dir}/Heft.final", ORDER, false, OUTPUT_IS_INPUT,
         ""},
        {"output a link to the input", "{dir}/Heft.pdf", "{dir}/link.pdf", SHEETS, false, OUTPUT_IS_INPUT, ""},
        {"output a hard link to the input", "{dir}/Heft.pdf", "{dir}/zweitname.pdf", SHEETS, false, OUTPUT_IS_INPUT,
         ""},
        {"signature folder the input", "{dir}/Heft.pdf", "{dir}/link.pdf", SHEETS, true, OUTPUT_IS_INPUT, ""},
    };
    const std::string folder = dir.path().string();
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        const JobRequest request{.input = Path(filled(c.input, folder)),
                                 .output = Path(filled(c.output, folder)),
                                 .mode = c.mode,
                                 .sheets_per_signature = c.signatures ? std::optional<int>(3) : std::nullopt,
                                 .options = BookletOptions{.right_to_left = true}};
        const RunCheck check = check_run(request, PathFlavor::POSIX);
        EXPECT_EQ(check.refusal, c.refusal);
        if (c.refusal) {
            EXPECT_EQ(check.request, request);
        } else {
            // Only the output may change: a single output PDF gets its suffix.
            JobRequest expected = request;
            expected.output = Path(filled(c.written, folder));
            EXPECT_EQ(check.request, expected);
        }
    }
    // Nothing was made or changed by the checks.
    EXPECT_FALSE(fs::exists(dir / "neu"));
    EXPECT_FALSE(fs::exists(dir / "x.pdf"));
    std::ifstream kept(dir / "belegt.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "bleibt");
}

// The command line shows these sentences as they stand, and the job refuses an output that is its input
// with the same words as the check.
TEST(RunCheck, RefusalSentences)
{
    const std::vector<std::pair<RunRefusal, std::string>> sentences = {
        {RunRefusal::INPUT_NOT_FOUND, "Die Eingabe-PDF wurde nicht gefunden."},
        {RunRefusal::OUTPUT_MISSING, "Die Ausgabe braucht einen Dateinamen."},
        {RunRefusal::OUTPUT_NOT_A_FOLDER, "Für Bindelagen muss die Ausgabe ein Ordner sein."},
        {RunRefusal::OUTPUT_WITHOUT_FILE_NAME, "Die Ausgabe braucht einen Dateinamen."},
        {RunRefusal::OUTPUT_IS_INPUT, "Die Ausgabe darf nicht die Eingabe-PDF selbst sein."},
    };
    for (const auto& [refusal, sentence] : sentences) {
        EXPECT_EQ(refusal_sentence(refusal), sentence);
    }

    const testing::TempDir dir;
    testing::write_numbered_pdf(dir / "Heft.pdf", 2);
    const JobRequest request{.input = dir / "Heft.pdf", .output = dir / "Heft.pdf"};
    ASSERT_EQ(check_run(request).refusal, RunRefusal::OUTPUT_IS_INPUT);
    try {
        create_booklet_pdf(request);
        ADD_FAILURE() << "the job wrote over its input";
    } catch (const InvalidValueError& error) {
        EXPECT_EQ(error.what(), refusal_sentence(RunRefusal::OUTPUT_IS_INPUT));
    }
}

}  // namespace
}  // namespace bindorel::pdf
