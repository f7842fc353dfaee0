/*
 * Checks the text file that accompanies a split booklet, from single lines up to the exact bytes
 * on disk. A helper computes a plan and gives its signatures output paths, which yields the result
 * handed to the writer. The file tests write it into a temporary folder and compare the bytes read
 * back with a literal text, in both output modes and in the Windows form. The line tests skip the
 * disk and pick one line out of the generated text by its index.
 */
#include "bindorel/pdf/internal/plan.hpp"
#include "bindorel/pdf/internal/print_plan.hpp"
#include "support/files.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace bindorel::pdf {
namespace {

using testing::lines_of;
using testing::read_bytes;
using testing::TempDir;

// The plan for a document of `pages` pages, as a job returns it: every signature carries the path
// "{folder}{separator}{stem}-lage-{index:02}.pdf".
BookletResult written_plan(int pages, int sheets_per_signature, OutputMode mode, const std::string& folder,
                           const std::string& stem, char separator = '/')
{
    std::vector<SignatureInfo> signatures;
    std::vector<Path> paths;
    for (const SignatureInfo& signature : _build_signature_infos(pages, mode, sheets_per_signature)) {
        // Numbers are padded to at least two digits: 3 becomes 03, 10 stays as it is and 100 keeps
        // its three digits.
        std::string number = std::to_string(signature.index());
        if (number.size() < 2) {
            number.insert(0, "0");
        }
        // The path is joined as text with the given separator, so that a test can build backslash
        // paths on a system whose own separator is a slash.
        const Path path = folder + separator + stem + "-lage-" + number + ".pdf";
        signatures.push_back(signature.with_output_path(path));
        paths.push_back(path);
    }
    const BookletResult plan = _summarize_result(mode, sheets_per_signature,
                                                 _build_signature_infos(pages, mode, sheets_per_signature));
    return plan.with_outputs(signatures, paths);
}

// Ten lines of head, one line per signature and four closing lines make 17 here. 45 pages at five
// sheets per signature split into 20, 20 and 5, the last padded to 8 on 2 sheets. Lines end in a
// bare line feed, which the Windows test builds on.
const std::string HEFT_SHEETS =
    "Druckplan Bindorel\n"
    "\n"
    "Eingabe: Heft.pdf\n"
    "Modus: Druckfertige A4-Bögen\n"
    "Blätter pro Bindelage: 5\n"
    "Bindelagen: 3\n"
    "Eingabeseiten: 45\n"
    "Blätter gesamt: 12\n"
    "Leere Ergänzungsseiten gesamt: 3\n"
    "\n"
    "Lage 01: Seiten 1-20, 5 Blatt/Blätter, 10 Ausgabeseite(n), 0 leere Ergänzungsseite(n), Datei: Heft-lage-01.pdf\n"
    "Lage 02: Seiten 21-40, 5 Blatt/Blätter, 10 Ausgabeseite(n), 0 leere Ergänzungsseite(n), Datei: Heft-lage-02.pdf\n"
    "Lage 03: Seiten 41-45, 2 Blatt/Blätter, 4 Ausgabeseite(n), 3 leere Ergänzungsseite(n), Datei: Heft-lage-03.pdf\n"
    "\n"
    "Druckhinweis:\n"
    "A4 quer, beidseitig drucken, an der kurzen Seite spiegeln.\n"
    "Jede Bindelage einzeln falten, sortieren und danach zum Buchblock zusammenlegen.\n";

// Differs from the text above in four lines: the mode, and the output pages of the three
// signatures, which are now 20, 20 and 8 because the output holds single booklet pages.
const std::string HEFT_ORDER =
    "Druckplan Bindorel\n"
    "\n"
    "Eingabe: Heft.pdf\n"
    "Modus: Nur Seitenreihenfolge\n"
    "Blätter pro Bindelage: 5\n"
    "Bindelagen: 3\n"
    "Eingabeseiten: 45\n"
    "Blätter gesamt: 12\n"
    "Leere Ergänzungsseiten gesamt: 3\n"
    "\n"
    "Lage 01: Seiten 1-20, 5 Blatt/Blätter, 20 Ausgabeseite(n), 0 leere Ergänzungsseite(n), Datei: Heft-lage-01.pdf\n"
    "Lage 02: Seiten 21-40, 5 Blatt/Blätter, 20 Ausgabeseite(n), 0 leere Ergänzungsseite(n), Datei: Heft-lage-02.pdf\n"
    "Lage 03: Seiten 41-45, 2 Blatt/Blätter, 8 Ausgabeseite(n), 3 leere Ergänzungsseite(n), Datei: Heft-lage-03.pdf\n"
    "\n"
    "Druckhinweis:\n"
    "A4 quer, beidseitig drucken, an der kurzen Seite spiegeln.\n"
    "Jede Bindelage einzeln falten, sortieren und danach zum Buchblock zusammenlegen.\n";

TEST(PrintPlanFile, WorkedExampleIsWrittenByteForByte)
{
    TempDir dir;
    const std::string folder = dir.path().string();
    const BookletResult result = written_plan(45, 5, OutputMode::SHEETS, folder, "Heft");

    const Path written = _write_print_plan(dir.path(), dir / "Heft.pdf", result, PathFlavor::POSIX);

    EXPECT_EQ(written, dir / "druckplan.txt");
    const std::string bytes = read_bytes(written);
    EXPECT_EQ(bytes, HEFT_SHEETS);
    // The size counts bytes and not characters; an umlaut takes two bytes in UTF-8.
    EXPECT_EQ(bytes.size(), 676u);
    EXPECT_EQ(lines_of(bytes).size(), 17u);
    // The file must not start with a UTF-8 byte order mark.
    EXPECT_NE(bytes.substr(0, 3), "\xEF\xBB\xBF");
}

TEST(PrintPlanFile, OrderModeChangesOnlyTheModeAndOutputPageCounts)
{
    TempDir dir;
    const BookletResult result = written_plan(45, 5, OutputMode::ORDER, dir.path().string(), "Heft");

    const Path written = _write_print_plan(dir.path(), dir / "Heft.pdf", result, PathFlavor::POSIX);

    EXPECT_EQ(read_bytes(written), HEFT_ORDER);
}

TEST(PrintPlanFile, WindowsFormHasCarriageReturnLineFeedsAndBackslashNames)
{
    TempDir dir;
    // Windows paths as the job on Windows passes them: the names are split off at the backslash.
    const BookletResult result =
        written_plan(45, 5, OutputMode::SHEETS, "C:\\Druck\\Heft-bindelagen", "Heft", '\\');

    // The file itself goes into the temporary folder, while the input and signature paths are
    // Windows text. The flavor is passed explicitly, so the test does not depend on the system it
    // runs on.
    const Path written = _write_print_plan(dir.path(), "C:\\Druck\\Heft.pdf", result, PathFlavor::WINDOWS);

    std::string expected;
    // Only the line ends differ from the POSIX text: a carriage return goes before each line feed,
    // so 17 lines add 17 bytes and 676 becomes 693.
    for (char c : HEFT_SHEETS) {
        if (c == '\n') {
            expected += '\r';
        }
        expected += c;
    }
    const std::string bytes = read_bytes(written);
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(bytes.size(), 693u);
}

TEST(PrintPlanFile, ReplacesAnExistingPlanWholeAndLeavesOtherFilesAlone)
{
    TempDir dir;
    {
        // The inner block closes both streams before the plan is written, so their contents are
        // flushed by then.
        std::ofstream old(dir / "druckplan.txt", std::ios::binary);
        // 5000 bytes are far more than the 676 of the new text, so a write without truncation
        // would leave a visible tail.
        old << std::string(5000, 'x');
        std::ofstream other(dir / "notiz.txt", std::ios::binary);
        other << "bleibt";
    }
    const BookletResult result = written_plan(45, 5, OutputMode::SHEETS, dir.path().string(), "Heft");

    _write_print_plan(dir.path(), dir / "Heft.pdf", result, PathFlavor::POSIX);
    _write_print_plan(dir.path(), dir / "Heft.pdf", result, PathFlavor::POSIX);

    EXPECT_EQ(read_bytes(dir / "druckplan.txt"), HEFT_SHEETS);
    EXPECT_EQ(read_bytes(dir / "notiz.txt"), "bleibt");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        names.push_back(entry.path().filename().string());
    }
    // directory_iterator gives its entries in no specified order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"druckplan.txt", "notiz.txt"}));  // no temporary left over
}

TEST(PrintPlanFile, MissingFolderFailsWithoutCreatingIt)
{
    TempDir dir;
    const Path missing = dir / "gibt-es-nicht";
    const BookletResult result = written_plan(45, 5, OutputMode::SHEETS, missing.string(), "Heft");

    // Naming only the base class leaves the kind of error open.
    EXPECT_THROW(_write_print_plan(missing, dir / "Heft.pdf", result, PathFlavor::POSIX), std::exception);
    EXPECT_FALSE(std::filesystem::exists(missing));
}

// Single lines of the text for plans that the worked example does not reach.
struct LineCase {
    const char* name;
    std::string input_path;
    int pages;
    int sheets_per_signature;
    PathFlavor flavor;
    bool with_output_paths;
    std::size_t line_index;  // 0-based
    std::string expected_line;
};

void PrintTo(const LineCase& c, std::ostream* out)
{
    *out << c.name;
}

class PrintPlanLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(PrintPlanLine, ReadsAsExpected)
{
    const LineCase& c = GetParam();
    BookletResult result = written_plan(c.pages, c.sheets_per_signature, OutputMode::SHEETS, "/druck/lagen", "Heft");
    // Without paths the bare summary replaces the result, so the text has to be made from
    // signatures that name no file.
    if (!c.with_output_paths) {
        result = _summarize_result(OutputMode::SHEETS, c.sheets_per_signature,
                                   _build_signature_infos(c.pages, OutputMode::SHEETS, c.sheets_per_signature));
    }

    const std::vector<std::string> lines = lines_of(_print_plan_text(c.input_path, result, c.flavor));

    // Fourteen lines are fixed and each signature adds one. The ASSERT also guards the index on
    // the next line.
    ASSERT_EQ(lines.size(), 14u + static_cast<std::size_t>(result.signature_count()));
    EXPECT_EQ(lines[c.line_index], c.expected_line);
}

// Signature n stands at index 9 + n, so the tenth is at 19 and the hundredth at 109. With one
// sheet per signature, 397 pages fill 99 signatures with 396 pages, and page 397 stays alone with
// 3 blanks. Without a path the line ends in a blank after its last colon.
INSTANTIATE_TEST_SUITE_P(
    Edges, PrintPlanLine,
    ::testing::Values(
        LineCase{"TenthSignature", "Heft.pdf", 40, 1, PathFlavor::POSIX, true, 19,
                 "Lage 10: Seiten 37-40, 1 Blatt/Blätter, 2 Ausgabeseite(n), 0 leere Ergänzungsseite(n), "
                 "Datei: Heft-lage-10.pdf"},
        LineCase{"HundredthSignature", "Heft.pdf", 397, 1, PathFlavor::POSIX, true, 109,
                 "Lage 100: Seiten 397-397, 1 Blatt/Blätter, 2 Ausgabeseite(n), 3 leere Ergänzungsseite(n), "
                 "Datei: Heft-lage-100.pdf"},
        LineCase{"SeveralDotsKeptWhole", "/home/anna/Heft.final.pdf", 45, 5, PathFlavor::POSIX, true, 2,
                 "Eingabe: Heft.final.pdf"},
        LineCase{"UmlautsStayUtf8", "/home/anna/Übungsheft für Jörg.pdf", 45, 5, PathFlavor::POSIX, true, 2,
                 "Eingabe: Übungsheft für Jörg.pdf"},
        LineCase{"WindowsInputName", "D:\\Schule\\Heft.pdf", 45, 5, PathFlavor::WINDOWS, true, 2,
                 "Eingabe: Heft.pdf"},
        LineCase{"SmallerThanOneSignatureCount", "Heft.pdf", 6, 5, PathFlavor::POSIX, true, 5, "Bindelagen: 1"},
        LineCase{"SmallerThanOneSignatureKeepsItsSetting", "Heft.pdf", 6, 5, PathFlavor::POSIX, true, 4,
                 "Blätter pro Bindelage: 5"},
        LineCase{"SmallerThanOneSignatureLine", "Heft.pdf", 6, 5, PathFlavor::POSIX, true, 10,
                 "Lage 01: Seiten 1-6, 2 Blatt/Blätter, 4 Ausgabeseite(n), 2 leere Ergänzungsseite(n), "
                 "Datei: Heft-lage-01.pdf"},
        LineCase{"NoOutputPathLeavesTheNameEmpty", "Heft.pdf", 45, 5, PathFlavor::POSIX, false, 12,
                 "Lage 03: Seiten 41-45, 2 Blatt/Blätter, 4 Ausgabeseite(n), 3 leere Ergänzungsseite(n), Datei: "}),
    [](const ::testing::TestParamInfo<LineCase>& row) { return std::string(row.param.name); });

TEST(PrintPlanText, UnsplitResultStatesItsLargestSignature)
{
    // The job only passes split results; an unsplit one must still give a sensible line, not a crash.
    const BookletResult result =
        _summarize_result(OutputMode::SHEETS, std::nullopt, _build_signature_infos(45, OutputMode::SHEETS, std::nullopt));

    const std::vector<std::string> lines = lines_of(_print_plan_text("Heft.pdf", result));

    // With no setting to show, the largest signature stands in: 45 pages pad to 48, which is 12
    // sheets.
    EXPECT_EQ(lines[4], "Blätter pro Bindelage: 12");
    EXPECT_EQ(lines[5], "Bindelagen: 1");
}

}  // namespace
}  // namespace bindorel::pdf
