// Reprinting chosen sheets: the entry as the dialog and --sheets read it, against the sheets there
// are, and the one PDF made of the chosen sheets of a written booklet, read back page by page.

#include "bindorel/pdf.hpp"
#include "bindorel/pdf/errors.hpp"
#include "bindorel/print/sheet_reprint.hpp"
#include "print/cups_test_server.hpp"
#include "support/files.hpp"
#include "support/recipes.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bindorel::testing {
namespace {

using print::ChosenSheets;
using print::SheetChoice;

// Flattens the printed pages into their number texts in file order, so a test compares a whole PDF
// with one vector. An element such as "14 3" is one PDF page carrying both numbers.
std::vector<std::string> numbers(const pdf::Path& pdf)
{
    std::vector<std::string> result;
    for (const PrintedPage& page : printed_pages(pdf)) {
        result.push_back(page.numbers);
    }
    return result;
}

TEST(SheetChoiceEntry, ReadAndNamedAsTheUserMeansThem)
{
    struct Case {
        const char* name;
        std::string entry;
        std::vector<int> counts;  // one count: a booklet without signatures
        // Pairs of a signature number and its sheets. Key 0 holds the sheets of a booklet without
        // signatures, as real signatures count from 1.
        SheetChoice choice;
        std::string text;
    };
    // The expected choices are sorted and free of duplicates, whatever the order typed. In "3:1,
    // 1:3,2" the last 2 has no colon and so joins signature 1, which gives sheets 2 and 3 there,
    // and signature 1 comes before 3.
    const std::vector<Case> cases = {
        {"numbers and a range", "3-4, 7", {8}, {{0, {3, 4, 7}}}, "Bögen 3–4, 7"},
        {"any order, en dash, spaces, a trailing comma", " 7 ,3–4,", {8}, {{0, {3, 4, 7}}}, "Bögen 3–4, 7"},
        {"overlaps once", "1-3,2,3", {8}, {{0, {1, 2, 3}}}, "Bögen 1–3"},
        {"one sheet", "2", {8}, {{0, {2}}}, "Bogen 2"},
        {"the last sheet", "8", {8}, {{0, {8}}}, "Bogen 8"},
        {"two runs", "1-2,4-5", {8}, {{0, {1, 2, 4, 5}}}, "Bögen 1–2, 4–5"},
        {"per signature", "2:1-2;3:2", {3, 3, 2}, {{2, {1, 2}}, {3, {2}}}, "Lage 2: Bögen 1–2; Lage 3: Bogen 2"},
        {"numbers after a comma belong to the signature named last", "3:1, 1:3,2", {3, 3, 2},
         {{1, {2, 3}}, {3, {1}}}, "Lage 1: Bögen 2–3; Lage 3: Bogen 1"},
        {"one signature named twice", "2:1, 2:3", {3, 3}, {{2, {1, 3}}}, "Lage 2: Bögen 1, 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Derived from the counts, so this table cannot express a booklet bound as a single
        // signature; such a case would need its own flag, as the table of refusals has.
        const bool signatures = c.counts.size() > 1;
        const SheetChoice choice = print::parse_sheet_choice(c.entry, c.counts, signatures);
        EXPECT_EQ(choice, c.choice);
        EXPECT_EQ(print::sheet_choice_text(choice), c.text);
    }
}

TEST(SheetChoiceEntry, RefusedInGermanWords)
{
    struct Case {
        const char* name;
        std::string entry;
        std::vector<int> counts;
        bool signatures;
        std::string message;
    };
    // Some entries fail on their form alone, others only against the counts. A range is refused as
    // soon as its end is missing: "1-9" with eight sheets names sheet 9, although 1 to 8 exist.
    const std::vector<Case> cases = {
        {"empty", "  ", {8}, false, "Keine Bögen angegeben, etwa „3-4, 7“."},
        {"only commas", ",,", {3, 3}, true, "Keine Bögen angegeben, etwa „2:1-3“ für Lage 2, Bögen 1 bis 3."},
        {"a letter", "3-x", {8}, false, "„3-x“ ist weder ein Bogen noch ein Bereich von Bögen (etwa „3-4, 7“)."},
        {"a sign", "-3", {8}, false, "„-3“ ist weder ein Bogen noch ein Bereich von Bögen (etwa „3-4, 7“)."},
        {"too long a number", "12345678", {8}, false,
         "„12345678“ ist weder ein Bogen noch ein Bereich von Bögen (etwa „3-4, 7“)."},
        {"a falling range", "5-3", {8}, false, "„5-3“: Ein Bereich beginnt mit dem kleineren Bogen."},
        {"sheet zero", "0-2", {8}, false, "Die Bögen zählen ab 1; Bogen 0 gibt es nicht."},
        {"beyond the last sheet", "7, 9", {8}, false, "Das Heft hat nur 8 Bögen; Bogen 9 gibt es nicht."},
        {"a range beyond the last sheet", "1-9", {8}, false, "Das Heft hat nur 8 Bögen; Bogen 9 gibt es nicht."},
        {"beyond a single sheet", "2", {1}, false, "Das Heft hat nur 1 Bogen; Bogen 2 gibt es nicht."},
        {"a signature without signatures", "2:1", {8}, false,
         "Ohne Bindelagen gibt es keine Lagen: „2:1“ passt nicht, die Bögen zählen durch das ganze Heft."},
        {"sheets without their signature", "1", {3, 3}, true,
         "Mit Bindelagen steht vor den Bögen ihre Lage, etwa „2:1-3“ für Lage 2, Bögen 1 bis 3."},
        {"no number before the colon", "x:1", {3, 3}, true, "„x:1“: Vor dem Doppelpunkt steht die Nummer der Lage."},
        {"signature zero", "0:1", {3, 3}, true, "Die Lagen zählen ab 1; Lage 0 gibt es nicht."},
        {"beyond the last signature", "1:1, 3:1", {3, 3}, true, "Es gibt nur 2 Lage(n); Lage 3 gibt es nicht."},
        {"beyond the sheets of its signature", "1:3, 2:3", {3, 2}, true,
         "Lage 2 hat nur 2 Bögen; Bogen 3 gibt es nicht."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            print::parse_sheet_choice(c.entry, c.counts, c.signatures);
            // Reached only when nothing was thrown. It records the failure without leaving the
            // loop, so the remaining cases still run; an exception of an unrelated type would end
            // the test here.
            ADD_FAILURE() << "accepted";
        } catch (const pdf::InvalidValueError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
    // The form alone, as the command line reads it before the booklet is written.
    EXPECT_EQ(print::read_sheet_choice("40-41", false), (SheetChoice{{0, {40, 41}}}));
    // The form of 40-41 is fine, but with 40 sheets only the first of the two exists, and one
    // missing sheet refuses the whole choice.
    EXPECT_THROW(print::check_sheet_choice({{0, {40, 41}}}, {40}), pdf::InvalidValueError);
}

TEST(SheetChoicePages, TwoPagesASheetOrFourInThePageOrder)
{
    // Sheet n takes pages 2n-1 and 2n of the file: sheet 2 gives 3 and 4, sheet 4 gives 7 and 8.
    EXPECT_EQ(print::sheet_pages({2, 4}, pdf::OutputMode::SHEETS), (std::vector<int>{3, 4, 7, 8}));
    // In page order sheet n takes the four pages from 4n-3 to 4n, so sheet 3 gives 9 to 12.
    EXPECT_EQ(print::sheet_pages({1, 3}, pdf::OutputMode::ORDER), (std::vector<int>{1, 2, 3, 4, 9, 10, 11, 12}));
    // Leaves and the small booklet print both sides of a sheet as the folded booklet does; a zine one.
    EXPECT_EQ(print::sheet_pages({2}, pdf::OutputMode::SHEETS, pdf::BookletLayout::CUT_STACK), (std::vector<int>{3, 4}));
    EXPECT_EQ(print::sheet_pages({2}, pdf::OutputMode::SHEETS, pdf::BookletLayout::SMALL), (std::vector<int>{3, 4}));
    EXPECT_EQ(print::sheet_pages({1}, pdf::OutputMode::SHEETS, pdf::BookletLayout::ZINE), (std::vector<int>{1}));
}

// The chosen sheets of a written booklet, front and back, in the choice's order, across signatures.
TEST(Reprint, TheChosenSheetsOfTheWrittenFilesInOnePdf)
{
    const TempDir dir;
    write_numbered_pdf(dir / "Heft.pdf", 16);
    struct Case {
        const char* name;
        pdf::OutputMode mode;
        std::optional<int> sheets_per_signature;
        std::string entry;
        std::vector<std::string> pages;
        std::string file;
    };
    // Sixteen pages on four sheets: fronts 16|1, 14|3, 12|5, 10|7, backs 2|15, 4|13, 6|11, 8|9; in two
    // signatures of two sheets: 8|1, 2|7, 6|3, 4|5 and 16|9, 10|15, 14|11, 12|13.
    const std::vector<Case> cases = {
        {"sheets", pdf::OutputMode::SHEETS, std::nullopt, "4, 2", {"14 3", "4 13", "10 7", "8 9"},
         "Heft-druckbogen-nachdruck.pdf"},
        {"per signature, in their order", pdf::OutputMode::SHEETS, 2, "2:2, 1:1", {"8 1", "2 7", "14 11", "12 13"},
         "Heft-bindelagen-nachdruck.pdf"},
        // Four pages of the file to a sheet, two to each side.
        {"page order", pdf::OutputMode::ORDER, std::nullopt, "2", {"14", "3", "4", "13"},
         "Heft-seitenfolge-nachdruck.pdf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The optional sets both the parser's form and the output name, so an entry with colons
        // needs a case that has a value here.
        const bool signatures = c.sheets_per_signature.has_value();
        // The cases share one directory, and each writes its booklet under a name of its own, so
        // none reads the output of another.
        const pdf::Path output =
            dir / (c.mode == pdf::OutputMode::ORDER ? "Heft-seitenfolge.pdf"
                                                    : signatures ? "Heft-bindelagen" : "Heft-druckbogen.pdf");
        const pdf::BookletResult result =
            pdf::create_booklet_pdf(dir / "Heft.pdf", output, c.mode, {}, {}, c.sheets_per_signature);
        // The counts come from the booklet just written, so the entry is checked against its real
        // sheets: sixteen pages make four sheets, or two in each of two signatures.
        const SheetChoice choice = print::parse_sheet_choice(c.entry, print::sheet_counts(result), signatures);
        EXPECT_EQ(print::reprint_file_name(result), c.file);
        const pdf::Path reprint = dir / "nachdruck" / c.file;
        // The target lies in a folder that does not exist yet, so it is made before the reprint is
        // written.
        std::filesystem::create_directories(reprint.parent_path());
        print::write_reprint(result, choice, reprint);
        // "4, 2" comes back as sheet 2, then sheet 4, which are pages 3, 4, 7 and 8 of the
        // booklet. "2:2, 1:1" starts with signature 1 in the same way. In page order, sheet 2 is
        // pages 5 to 8 of the file, holding 14, 3, 4 and 13.
        EXPECT_EQ(numbers(reprint), c.pages);
        EXPECT_TRUE(temporary_files_of(reprint).empty());
    }
}

TEST(Reprint, AFileThatIsGoneIsRefusedInGermanWords)
{
    const TempDir dir;
    write_numbered_pdf(dir / "Heft.pdf", 8);
    const pdf::BookletResult result = pdf::create_booklet_pdf(dir / "Heft.pdf", dir / "Heft-druckbogen.pdf");
    // The result still describes the booklet after its file is gone. Sheet 1 is a valid choice for
    // it, so the refusal below comes from the missing file and not from the choice.
    std::filesystem::remove(dir / "Heft-druckbogen.pdf");
    try {
        print::write_reprint(result, {{0, {1}}}, dir / "nachdruck.pdf");
        ADD_FAILURE() << "written";
    } catch (const pdf::LibraryError& error) {
        // Only the opening parenthesis is pinned, not the wording around it; the full message is
        // printed if the check fails.
        EXPECT_NE(std::string(error.what()).find(" ("), std::string::npos) << error.what();
    }
    // A refused reprint must leave nothing at the target, not even an incomplete PDF.
    EXPECT_FALSE(std::filesystem::exists(dir / "nachdruck.pdf"));
}

}  // namespace
}  // namespace bindorel::testing
