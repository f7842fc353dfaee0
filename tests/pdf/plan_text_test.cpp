// How a plan and a result are worded: the live check and the summary of a finished run.

#include "bindorel/pdf/internal/plan.hpp"
#include "bindorel/pdf/plan_text.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace bindorel::pdf {
namespace {

// One plan and its expected wording; an empty sheets means that the document is not split into
// signatures.
struct WordingCase {
    int pages;
    OutputMode mode;
    std::optional<int> sheets;
    const char* text;
};

TEST(PlanText, TheLiveCheckWordForWord)
{
    // The sheets setting picks the longer wording, not the number of signatures: 20 pages with a
    // limit of 5 make a single signature and still get it. 7 pages with a limit of 1 split into 4
    // and 3 and pad to 8, so the text names 2 sheets and one blank page.
    const std::vector<WordingCase> cases = {
        {10, OutputMode::SHEETS, {}, "10 Eingabeseite(n) · 3 Blatt/Blätter · 6 A4-Seiten · 2 leere Seite(n)"},
        {10, OutputMode::ORDER, {}, "10 Eingabeseite(n) · 3 Blatt/Blätter · 12 Ausgabeseiten · 2 leere Seite(n)"},
        {8, OutputMode::SHEETS, {}, "8 Eingabeseite(n) · 2 Blatt/Blätter · 4 A4-Seiten · keine leeren Seiten"},
        {1, OutputMode::SHEETS, {}, "1 Eingabeseite(n) · 1 Blatt/Blätter · 2 A4-Seiten · 3 leere Seite(n)"},
        {50, OutputMode::SHEETS, 5,
         "50 Eingabeseite(n) · 3 Bindelage(n) · max. 5 Blatt pro Lage · 13 Blatt/Blätter gesamt · 26 A4-Seiten · "
         "2 leere Seite(n)"},
        {20, OutputMode::SHEETS, 5,
         "20 Eingabeseite(n) · 1 Bindelage(n) · max. 5 Blatt pro Lage · 5 Blatt/Blätter gesamt · 10 A4-Seiten · "
         "keine leeren Seiten"},
        {7, OutputMode::ORDER, 1,
         "7 Eingabeseite(n) · 2 Bindelage(n) · max. 1 Blatt pro Lage · 2 Blatt/Blätter gesamt · 8 Ausgabeseiten · "
         "1 leere Seite(n)"},
    };
    for (const WordingCase& c : cases) {
        SCOPED_TRACE(c.text);
        // The plan comes from the page count alone, so these texts need no PDF.
        EXPECT_EQ(live_check_text(_plan_for_page_count(c.pages, c.mode, c.sheets)), c.text);
    }
    // The separator is a middle dot U+00B7 (UTF-8 C2 B7) with one blank on each side.
    EXPECT_NE(live_check_text(_plan_for_page_count(8, OutputMode::SHEETS, {})).find(" \xC2\xB7 "),
              std::string::npos);
}

TEST(PlanText, TheSummaryOfARunWordForWord)
{
    // The summary uses commas and a full stop, and leaves out the blanks and the limit per
    // signature. It still names the signature count as soon as a limit is set, as the case with 20
    // pages shows.
    const std::vector<WordingCase> cases = {
        {10, OutputMode::SHEETS, {}, "10 Eingabeseite(n), 3 Blatt/Blätter, 6 A4-Seite(n)."},
        {10, OutputMode::ORDER, {}, "10 Eingabeseite(n), 3 Blatt/Blätter, 12 Ausgabeseite(n)."},
        {50, OutputMode::ORDER, 5, "50 Eingabeseite(n), 3 Bindelage(n), 13 Blatt/Blätter, 52 Ausgabeseite(n)."},
        {50, OutputMode::SHEETS, 5, "50 Eingabeseite(n), 3 Bindelage(n), 13 Blatt/Blätter, 26 A4-Seite(n)."},
        {20, OutputMode::SHEETS, 5, "20 Eingabeseite(n), 1 Bindelage(n), 5 Blatt/Blätter, 10 A4-Seite(n)."},
    };
    for (const WordingCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(result_summary_text(_plan_for_page_count(c.pages, c.mode, c.sheets)), c.text);
    }
}

}  // namespace
}  // namespace bindorel::pdf
