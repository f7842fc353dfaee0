// The names of outputs on both platforms' path text: suggestions beside the input, generated-looking
// outputs, the correction of a single output's name, the folder remembered, where the dialog starts and
// the files of a signature folder.

#include "bindorel/pdf/output_names.hpp"

#include "support/files.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace bindorel::pdf {
namespace {

// The flavor is an argument of the functions under test, so Windows path text can be checked on
// any platform.
constexpr PathFlavor POSIX = PathFlavor::POSIX;
constexpr PathFlavor WINDOWS = PathFlavor::WINDOWS;

// One input with the outputs expected for it. The expected outputs also serve as input for the
// check of the remembered folder.
struct SuggestionCase {
    PathFlavor flavor;
    const char* input;
    const char* sheets;
    const char* order;
    const char* signatures;  // for both modes
    const char* folder;      // remembered for the single outputs; with signatures the folder itself
};

// A suggestion drops the last suffix of the file name, whatever its case, and adds the ending for
// the kind of output. Repeated separators and "." components vanish, ".." stays, and the Windows
// flavor turns slashes into backslashes.
TEST(OutputNames, SuggestionsBesideTheInputAndTheFolderRemembered)
{
    // "Heft.final.PDF" loses just ".PDF" and becomes "Heft.final-druckbogen.pdf". A file called
    // ".pdf" counts as a name without a suffix and is kept whole. An input that already ends in
    // "-druckbogen" gets the ending a second time.
    const std::vector<SuggestionCase> cases = {
        {POSIX, "/data/Heft.pdf", "/data/Heft-druckbogen.pdf", "/data/Heft-seitenfolge.pdf", "/data/Heft-bindelagen",
         "/data"},
        {POSIX, "/data//Sub/./Heft.pdf", "/data/Sub/Heft-druckbogen.pdf", "/data/Sub/Heft-seitenfolge.pdf",
         "/data/Sub/Heft-bindelagen", "/data/Sub"},
        {POSIX, "/data/Heft", "/data/Heft-druckbogen.pdf", "/data/Heft-seitenfolge.pdf", "/data/Heft-bindelagen",
         "/data"},
        {POSIX, "Heft.final.PDF", "Heft.final-druckbogen.pdf", "Heft.final-seitenfolge.pdf", "Heft.final-bindelagen",
         "."},
        {POSIX, "/data/.pdf", "/data/.pdf-druckbogen.pdf", "/data/.pdf-seitenfolge.pdf", "/data/.pdf-bindelagen",
         "/data"},
        {POSIX, "/data/Heft-druckbogen.pdf", "/data/Heft-druckbogen-druckbogen.pdf",
         "/data/Heft-druckbogen-seitenfolge.pdf", "/data/Heft-druckbogen-bindelagen", "/data"},
        {POSIX, "/data/../Heft.pdf", "/data/../Heft-druckbogen.pdf", "/data/../Heft-seitenfolge.pdf",
         "/data/../Heft-bindelagen", "/data/.."},
        {POSIX, "../Hefte/Ä ö.pdf", "../Hefte/Ä ö-druckbogen.pdf", "../Hefte/Ä ö-seitenfolge.pdf",
         "../Hefte/Ä ö-bindelagen", "../Hefte"},
        {WINDOWS, "C:/Docs/Heft.pdf", "C:\\Docs\\Heft-druckbogen.pdf", "C:\\Docs\\Heft-seitenfolge.pdf",
         "C:\\Docs\\Heft-bindelagen", "C:\\Docs"},
        {WINDOWS, "C:/Docs//Sub/./Heft.pdf", "C:\\Docs\\Sub\\Heft-druckbogen.pdf",
         "C:\\Docs\\Sub\\Heft-seitenfolge.pdf", "C:\\Docs\\Sub\\Heft-bindelagen", "C:\\Docs\\Sub"},
        {WINDOWS, "C:\\Docs\\Heft.final.PDF", "C:\\Docs\\Heft.final-druckbogen.pdf",
         "C:\\Docs\\Heft.final-seitenfolge.pdf", "C:\\Docs\\Heft.final-bindelagen", "C:\\Docs"},
    };
    for (const SuggestionCase& c : cases) {
        SCOPED_TRACE(c.input);
        // The functions return an optional, and comparing it with text also fails when it is
        // empty, so no separate check for a value is needed.
        EXPECT_EQ(suggested_output_path(c.input, OutputMode::SHEETS, false, c.flavor), c.sheets);
        EXPECT_EQ(suggested_output_path(c.input, OutputMode::ORDER, false, c.flavor), c.order);
        // With signatures the mode makes no difference: both give the same folder name without a
        // suffix.
        EXPECT_EQ(suggested_output_path(c.input, OutputMode::SHEETS, true, c.flavor), c.signatures);
        EXPECT_EQ(suggested_output_path(c.input, OutputMode::ORDER, true, c.flavor), c.signatures);
        // The folder is taken from the output path, not from the input. A bare file name such as
        // "Heft.final-druckbogen.pdf" gives ".", while a signature folder is remembered as it
        // stands.
        EXPECT_EQ(output_folder_to_remember(c.sheets, false, c.flavor), c.folder);
        EXPECT_EQ(output_folder_to_remember(c.order, false, c.flavor), c.folder);
        EXPECT_EQ(output_folder_to_remember(c.signatures, true, c.flavor), c.signatures);
    }
}

// Beside the input on this case-sensitive file system: PDFs whose names differ only in the case of ".pdf"
// never share one booklet; the one spelled ".pdf" keeps the usual name.
TEST(OutputNames, SuggestionsBesideTwinsThatDifferInTheCaseOfTheirSuffix)
{
    struct Case {
        const char* name;
        std::vector<std::string> folder;  // the files beside it, the input among them
        const char* sheets;
        const char* signatures;
    };
    // Twins share the exact stem and differ in the case of ".pdf" alone. Then a name not spelled
    // ".pdf" keeps its suffix: "Heft.PDF" gives "Heft.PDF-druckbogen.pdf". With "Heft.PDF" and
    // "Heft.Pdf" both do so, as neither has the usual spelling. "heft.pdf" is no twin of
    // "Heft.PDF", because the stems differ.
    const std::vector<Case> cases = {
        {"Heft.pdf", {"Heft.pdf", "Heft.PDF"}, "Heft-druckbogen.pdf", "Heft-bindelagen"},
        {"Heft.PDF", {"Heft.pdf", "Heft.PDF"}, "Heft.PDF-druckbogen.pdf", "Heft.PDF-bindelagen"},
        {"Heft.PDF", {"Heft.PDF", "Heft.Pdf"}, "Heft.PDF-druckbogen.pdf", "Heft.PDF-bindelagen"},
        {"Heft.Pdf", {"Heft.PDF", "Heft.Pdf"}, "Heft.Pdf-druckbogen.pdf", "Heft.Pdf-bindelagen"},
        // Alone, or beside files of other stems or suffixes, as suggested_output_path.
        {"Heft.PDF", {"Heft.PDF"}, "Heft-druckbogen.pdf", "Heft-bindelagen"},
        {"Heft.PDF", {"Heft.PDF", "heft.pdf", "Heft.txt"}, "Heft-druckbogen.pdf", "Heft-bindelagen"},
        {"Heft.txt", {"Heft.txt", "Heft.pdf"}, "Heft-druckbogen.pdf", "Heft-bindelagen"},
    };
    for (const Case& c : cases) {
        // Each case needs an empty folder of its own, since files left from an earlier case could
        // count as twins. On a file system that ignores case, "Heft.pdf" and "Heft.PDF" would be
        // one file and the twin would be lost.
        const testing::TempDir dir;
        for (const std::string& file : c.folder) {
            testing::write_bytes(dir / file, "%PDF-1.4\n");
        }
        const std::string input = (dir / c.name).string();
        // The two calls pair sheets with a single output and page order with signatures, so both
        // values of each argument occur once per case.
        EXPECT_EQ(suggested_output_path_beside(input, OutputMode::SHEETS, false, POSIX), (dir / c.sheets).string())
            << c.name << " beside " << c.folder.size() - 1 << " file(s)";
        EXPECT_EQ(suggested_output_path_beside(input, OutputMode::ORDER, true, POSIX), (dir / c.signatures).string())
            << c.name;
    }
}

TEST(OutputNames, NoSuggestionForTextsWithoutALastComponent)
{
    // Nothing here names a file: the texts are empty, a root, a bare drive, or end in ".". A final
    // "." is not skipped in favour of the folder before it, so "/data/." gives no suggestion based
    // on "data".
    const std::vector<std::pair<PathFlavor, const char*>> cases = {
        {POSIX, ""},          {POSIX, "/"},        {POSIX, "//"},         {POSIX, "."},
        {POSIX, "./"},        {POSIX, "/data/."},  {WINDOWS, "C:"},       {WINDOWS, "C:\\"},
        {WINDOWS, "C:."},     {WINDOWS, "\\"},
    };
    // The answer must not depend on mode or signatures, so each text runs through all four
    // combinations.
    for (const auto& [flavor, text] : cases) {
        for (const OutputMode mode : {OutputMode::SHEETS, OutputMode::ORDER}) {
            for (const bool signatures : {false, true}) {
                EXPECT_EQ(suggested_output_path(text, mode, signatures, flavor), std::nullopt) << text;
            }
        }
    }
}

TEST(OutputNames, GeneratedLookingOutputs)
{
    // The test looks at the last component without its suffix and ignores case and a trailing
    // separator. "Heft-bindelagen.old" leaves "Heft-bindelagen" and matches,
    // "Heft.final-bindelagen" leaves "Heft" and does not. The ending has to come last, so
    // "Heft-druckbogen-2" fails too.
    const std::vector<std::tuple<PathFlavor, const char*, bool>> cases = {
        {POSIX, "/data/Heft-druckbogen.pdf", true},
        {POSIX, "/data/HEFT-DRUCKBOGEN.PDF", true},
        {POSIX, "/data/x-bindelagen", true},
        {POSIX, "/data/x-bindelagen/", true},
        {POSIX, "/data/Heft-seitenfolge.txt", true},
        {POSIX, "/data/Heft-bindelagen.old", true},        // a suffix on a folder name
        {POSIX, "/data/Heft.final-bindelagen", false},     // the dot makes ".final-bindelagen" the suffix
        {POSIX, "/data/Heft-druckbogen-2.pdf", false},
        {POSIX, "/data/Heft.pdf", false},
        {POSIX, "/data-druckbogen/Heft.pdf", false},        // the ending only in the folder
        {POSIX, "", false},
        {WINDOWS, "C:\\Data\\Heft-Seitenfolge.pdf", true},
        {WINDOWS, "C:\\Data\\x-bindelagen\\", true},
        {WINDOWS, "C:\\x-bindelagen\\Heft.pdf", false},
        {POSIX, "/data/x-bindelagen\\", false},             // a backslash is an ordinary character here
    };
    for (const auto& [flavor, value, generated] : cases) {
        EXPECT_EQ(looks_generated_output(value, flavor), generated) << value;
    }
}

// A name that already ends in ".pdf" in any case comes back character for character, even with
// doubled separators. Other names get ".pdf" in place of their suffix, or added if they have none,
// and the path is put into native form.
TEST(OutputNames, ASingleOutputEndsInPdf)
{
    // A leading dot or a final dot does not start a suffix, so ".hidden" becomes ".hidden.pdf" and
    // "Heft." becomes "Heft..pdf". A trailing separator is dropped before the suffix is added:
    // "/out/" gives "/out.pdf". "C:Heft.txt" has no separator after the drive and must not gain
    // one.
    const std::vector<std::tuple<PathFlavor, const char*, std::optional<std::string>>> cases = {
        {POSIX, "/out/Heft", "/out/Heft.pdf"},
        {POSIX, "/out/Heft.txt", "/out/Heft.pdf"},
        {POSIX, "/out/Heft.final", "/out/Heft.pdf"},  // replaced, not kept
        {POSIX, "/out/.hidden", "/out/.hidden.pdf"},
        {POSIX, "/out/Heft.", "/out/Heft..pdf"},
        {POSIX, "/out", "/out.pdf"},
        {POSIX, "/out/", "/out.pdf"},
        {POSIX, "/out//x/./Heft", "/out/x/Heft.pdf"},  // native form
        {POSIX, "/out/../x/Heft", "/out/../x/Heft.pdf"},
        {POSIX, "Heft", "Heft.pdf"},
        {POSIX, "/out/Heft.PDF", "/out/Heft.PDF"},    // a PDF name is used as given
        {POSIX, "/out//./Heft.pdf", "/out//./Heft.pdf"},
        {POSIX, "/out/a\\Heft", "/out/a\\Heft.pdf"},  // a backslash is an ordinary character here
        {POSIX, "/", std::nullopt},
        {POSIX, ".", std::nullopt},
        {POSIX, "/out/.", std::nullopt},
        {WINDOWS, "C:/Out/Heft.final", "C:\\Out\\Heft.pdf"},
        {WINDOWS, "C:\\Out//Sub/.\\Heft", "C:\\Out\\Sub\\Heft.pdf"},
        {WINDOWS, "C:Heft.txt", "C:Heft.pdf"},
        {WINDOWS, "\\\\server\\share\\Heft", "\\\\server\\share\\Heft.pdf"},
        {WINDOWS, "C:/Out/Heft.PDF", "C:/Out/Heft.PDF"},
        {WINDOWS, "C:", std::nullopt},
        {WINDOWS, "C:\\", std::nullopt},
        {WINDOWS, "\\", std::nullopt},
    };
    // Expected values are optionals as well, so a text without a file name must give nullopt and
    // not an empty string.
    for (const auto& [flavor, output, expected] : cases) {
        EXPECT_EQ(corrected_output_pdf(output, flavor), expected) << output;
    }
}

// Takes up what output_folder_to_remember returns. The "." remembered for a bare file name adds
// nothing to the path, and a remembered signature folder becomes the parent of the new suggestion.
TEST(OutputNames, TheDialogStartsInTheRememberedFolder)
{
    const std::vector<std::tuple<PathFlavor, const char*, bool, const char*>> cases = {
        {POSIX, "/home/ana", false, "/home/ana/druckbogen.pdf"},
        {POSIX, "/data/Heft-bindelagen", true, "/data/Heft-bindelagen/bindelagen"},
        {POSIX, ".", false, "druckbogen.pdf"},
        {WINDOWS, "C:/Users/Ana", false, "C:\\Users\\Ana\\druckbogen.pdf"},
        {WINDOWS, "C:\\Docs\\Heft-bindelagen", true, "C:\\Docs\\Heft-bindelagen\\bindelagen"},
    };
    for (const auto& [flavor, folder, signatures, start] : cases) {
        EXPECT_EQ(fallback_output_start(folder, signatures, flavor), start) << folder;
    }
}

// The number is padded to at least two digits and grows beyond that when needed: 1 gives "01", 12
// stays "12" and 123 stays "123".
TEST(OutputNames, FilesOfASignatureFolder)
{
    const std::vector<std::tuple<PathFlavor, const char*, int, const char*>> cases = {
        {POSIX, "/data/Heft.pdf", 1, "Heft-lage-01.pdf"},
        {POSIX, "/data/Heft.pdf", 12, "Heft-lage-12.pdf"},
        {POSIX, "/data/Heft.pdf", 123, "Heft-lage-123.pdf"},
        {POSIX, "Heft.final.PDF", 2, "Heft.final-lage-02.pdf"},
        {POSIX, "/data/Heft", 3, "Heft-lage-03.pdf"},
        {WINDOWS, "C:\\Docs\\Heft.pdf", 4, "Heft-lage-04.pdf"},
    };
    // Each row runs in both directions, so writing and reading a name cannot drift apart. The
    // argument orders differ: signature_file_index takes the file name first and the input second.
    for (const auto& [flavor, input, index, name] : cases) {
        EXPECT_EQ(signature_file_name(input, index, flavor), name) << input << " " << index;
        EXPECT_EQ(signature_file_index(name, input, flavor), index) << name;
    }

    // Only the names a run writes are read back as a signature's file.
    const std::vector<std::pair<const char*, std::optional<int>>> names = {
        {"Heft-lage-07.pdf", 7},
        {"Heft-lage-100.pdf", 100},
        {"Heft-lage-7.pdf", std::nullopt},
        {"Heft-lage-007.pdf", std::nullopt},
        {"Heft-lage-.pdf", std::nullopt},
        {"Heft-lage-0a.pdf", std::nullopt},
        {"Heft-lage-01.PDF", std::nullopt},
        {"Heft-lage-01.pdf.bak", std::nullopt},
        {"Anders-lage-01.pdf", std::nullopt},
        {"Heft-lage-1234567890.pdf", std::nullopt},  // beyond what a run numbers
        {"druckplan.txt", std::nullopt},
    };
    // Reading back is strict about the form. Number 7 is written "07", so "7" and "007" are both
    // refused, as are an upper-case suffix, extra text after it and the stem of another input.
    for (const auto& [name, index] : names) {
        EXPECT_EQ(signature_file_index(name, "/data/Heft.pdf", POSIX), index) << name;
    }
}

}  // namespace
}  // namespace bindorel::pdf
