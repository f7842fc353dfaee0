// The guide printed before a booklet: its steps follow the booklet (sheets, signatures, collation
// marks), and the page is one upright sheet of the booklet's paper whose text reads back as written.

#include "bindorel/pdf.hpp"
#include "bindorel/print/guide_sheet.hpp"
#include "print/cups_test_server.hpp"
#include "support/files.hpp"
#include "support/reading.hpp"
#include "support/recipes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace bindorel::testing {
namespace {

using print::GuidePicture;

// The input of one case, written as a brace list in the order of its members: {45, 5} is 45 pages
// in signatures of 5 sheets, {10} is 10 pages without signatures.
struct Booklet {
    int pages;
    std::optional<int> sheets_per_signature = std::nullopt;
    pdf::BookletOptions options = {};
};

// The file name carries the page count, so cases of the same length within one folder share their
// input: the first 45-page case writes Heft-45.pdf and the later ones find it there.
pdf::BookletResult planned(const TempDir& dir, const Booklet& booklet)
{
    const pdf::Path input = dir / ("Heft-" + std::to_string(booklet.pages) + ".pdf");
    if (!std::filesystem::exists(input)) {
        write_numbered_pdf(input, booklet.pages);
    }
    return pdf::analyze_pdf(input, pdf::OutputMode::SHEETS, booklet.sheets_per_signature, booklet.options);
}

// Plans each booklet and compares facts, headings and pictures as a whole, so a step too many
// fails as well as one missing. The steps' text is only searched for phrases. The checks do not
// stop at a failure, and the trace tells which case it belongs to.
TEST(GuideSheet, StepsFollowTheBooklet)
{
    const TempDir dir;
    struct Case {
        const char* name;
        Booklet booklet;
        std::string facts;
        std::vector<std::string> headings;
        std::vector<GuidePicture> pictures;
        std::vector<std::string> said;  // in the steps' text, in this order
        // Must not occur in the steps' text; the headings are not part of that search.
        std::vector<std::string> unsaid;
    };
    // A folded sheet carries four pages, so the page count is filled up to a multiple of four: 10
    // pages take 3 sheets with 12 pages, 45 take 12 sheets with 48. In signatures of 5 sheets, 12
    // sheets split into 5, 5 and 2; balanced, they become three of 4. Eight pages in signatures of
    // 5 need only 2 sheets, which is a single signature and therefore stapled, not sewn.
    const std::vector<Case> cases = {
        {"one sheet: nothing to nest", {4}, "1 Bogen A4, 4 Seiten A5", {"1. Falten", "2. Heften"},
         {GuidePicture::FOLD, GuidePicture::STAPLE}, {"mit der Seite 1 nach außen", "zweimal in der Falz heften"},
         {"Lage"}},
        {"a booklet of three sheets", {10}, "3 Bögen A4, 12 Seiten A5",
         {"1. Falten", "2. Ineinanderlegen", "3. Heften"}, {GuidePicture::FOLD, GuidePicture::NEST, GuidePicture::STAPLE},
         {"Bogen 1 außen, Bogen 3 innen", "von 1 bis 12"}, {"Lage"}},
        {"one signature is a booklet", {8, 5}, "2 Bögen A4, 8 Seiten A5",
         {"1. Falten", "2. Ineinanderlegen", "3. Heften"}, {GuidePicture::FOLD, GuidePicture::NEST, GuidePicture::STAPLE},
         {"Bogen 2 innen"}, {"Zusammentragen"}},
        {"signatures are gathered and sewn", {45, 5}, "12 Bögen A4 in 3 Lagen: 2 zu 5 und 1 zu 2 Bögen, 48 Seiten A5",
         {"1. Falten", "2. Ineinanderlegen", "3. Zusammentragen", "4. Nähen"},
         {GuidePicture::FOLD, GuidePicture::NEST, GuidePicture::GATHER, GuidePicture::SEW},
         {"der ersten Seite der Lage", "jeder Lage für sich", "Die 3 Lagen", "Lage 1 oben, Lage 3 unten", "nähen"},
         {"Lagenmarken"}},
        {"collation marks are named where the signatures are gathered",
         {45, 5, pdf::BookletOptions{.collation_marks = true}},
         "12 Bögen A4 in 3 Lagen: 2 zu 5 und 1 zu 2 Bögen, 48 Seiten A5",
         {"1. Falten", "2. Ineinanderlegen", "3. Zusammentragen", "4. Nähen"},
         {GuidePicture::FOLD, GuidePicture::NEST, GuidePicture::GATHER, GuidePicture::SEW},
         {"Lage 3 unten", "Lagenmarken am Rücken bilden dann eine Treppe"}, {}},
        {"signatures of one sheet: nothing to nest", {16, 1}, "4 Bögen A4 in 4 Lagen zu je 1 Bogen, 16 Seiten A5",
         {"1. Falten", "2. Zusammentragen", "3. Nähen"},
         {GuidePicture::FOLD, GuidePicture::GATHER, GuidePicture::SEW}, {"Die 4 Lagen", "Lage 4 unten"},
         {"Ineinanderlegen"}},
        {"balanced signatures", {45, 5, pdf::BookletOptions{.balance_signatures = true}},
         "12 Bögen A4 in 3 Lagen zu je 4 Bögen, 48 Seiten A5",
         {"1. Falten", "2. Ineinanderlegen", "3. Zusammentragen", "4. Nähen"},
         {GuidePicture::FOLD, GuidePicture::NEST, GuidePicture::GATHER, GuidePicture::SEW}, {}, {}},
        {"the booklet's paper", {8, std::nullopt, pdf::BookletOptions{.sheet = pdf::SheetSize::A3}},
         "2 Bögen A3, 8 Seiten A4", {"1. Falten", "2. Ineinanderlegen", "3. Heften"},
         {GuidePicture::FOLD, GuidePicture::NEST, GuidePicture::STAPLE}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const pdf::BookletResult result = planned(dir, c.booklet);
        EXPECT_EQ(print::guide_facts(result), c.facts);
        std::vector<std::string> headings;
        std::vector<GuidePicture> pictures;
        std::string text;
        for (const print::GuideStep& step : print::guide_steps(result)) {
            headings.push_back(step.heading);
            pictures.push_back(step.picture);
            // The newline keeps the end of one step and the start of the next from forming a
            // phrase that neither contains.
            text += step.text + "\n";
        }
        EXPECT_EQ(headings, c.headings);
        EXPECT_EQ(pictures, c.pictures);
        std::size_t at = 0;
        for (const std::string& words : c.said) {
            // Each search starts where the previous phrase was found, which is what checks their
            // order. After a phrase that is missing, at is npos, so the rest of the case's phrases
            // fail too.
            at = text.find(words, at);
            EXPECT_NE(at, std::string::npos) << words << " in\n" << text;
        }
        for (const std::string& words : c.unsaid) {
            EXPECT_EQ(text.find(words), std::string::npos) << words << " in\n" << text;
        }
    }
}

// The line under the title names the page of the finished booklet, which the layout sets.
TEST(GuideSheet, FactsNameThePageOfTheLayout)
{
    const TempDir dir;
    struct Case {
        const char* name;
        Booklet booklet;
        std::string facts;
    };
    // The pages on a sheet depend on the layout. The small booklet has eight, so 16 pages take 2
    // sheets; the cut stack has four, so 10 pages are filled up to 12 on 3 sheets; the zine has
    // eight on its one sheet, so 5 pages become 8.
    const std::vector<Case> cases = {
        {"small booklet from A4", {16, std::nullopt, {.layout = pdf::BookletLayout::SMALL}}, "2 Bögen A4, 16 Seiten A6"},
        {"small booklet from A3", {8, std::nullopt, {.layout = pdf::BookletLayout::SMALL, .sheet = pdf::SheetSize::A3}},
         "1 Bogen A3, 8 Seiten A5"},
        {"leaves", {10, std::nullopt, {.layout = pdf::BookletLayout::CUT_STACK}}, "3 Bögen A4, 12 Seiten A5"},
        {"zine from Letter", {5, std::nullopt, {.layout = pdf::BookletLayout::ZINE, .sheet = pdf::SheetSize::LETTER}},
         "1 Bogen US-Letter, 8 Seiten Achtel-Letter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(print::guide_facts(planned(dir, c.booklet)), c.facts);
    }
}

// One upright page of the booklet's paper, its German text as written (WinAnsi letters read back as
// the letters they are) and its pictures drawn beside the text.
TEST(GuideSheet, OneUprightPageOfTheBookletsPaperThatReadsAsWritten)
{
    const TempDir dir;
    // The sizes are in the form printed_sizes() returns, with the shorter side first, so a guide
    // lying on its side would fail.
    const std::vector<std::pair<pdf::SheetSize, std::string>> papers = {
        {pdf::SheetSize::A4, "595x842"}, {pdf::SheetSize::A3, "842x1191"}, {pdf::SheetSize::LETTER, "612x792"}};
    for (const auto& [sheet, size] : papers) {
        SCOPED_TRACE(size);
        // 45 pages in signatures of 5 sheets lead to all four steps looked for below, and the
        // option adds the collation marks that the last check needs.
        const pdf::BookletResult result = planned(dir, {45, 5, pdf::BookletOptions{.sheet = sheet, .collation_marks = true}});
        const pdf::Path guide = dir / ("Anleitung-" + size + ".pdf");
        print::write_guide_sheet(guide, result);
        // Comparing with a list of one entry checks the number of pages along with the paper.
        EXPECT_EQ(printed_sizes(guide), std::vector<std::string>{size});
        std::string text;
        // The guide may break its lines anywhere between words, so line breaks become spaces
        // before whole phrases are searched.
        for (char c : page_text(guide, 1)) {
            text += c == '\n' ? ' ' : c;
        }
        for (const std::string& words :
             {std::string("Anleitung: das Heft binden"), print::guide_facts(result), std::string("1. Falten"),
              std::string("2. Ineinanderlegen"), std::string("3. Zusammentragen"), std::string("4. Nähen"),
              std::string("Diese Seite gehört nicht zum Heft.")}) {
            EXPECT_NE(text.find(words), std::string::npos) << words << " in\n" << text;
        }
        // The pictures: ink in the column left of the text, level with each step, the collation marks'
        // staircase drawn solid.
        const Image page = render_page(guide, 1);
        // Drawn for A4 and scaled to the paper, centred across it, its top at the paper's top.
        const double scale = std::min(page.width / 595.0, page.height / 842.0);
        // A page rendered at 612 by 792 has the scale 792 / 842 = 0.941; the drawing is then 559.7
        // wide and leaves 26.2 on the left.
        const double left = (page.width - 595 * scale) / 2;
        const auto x = [&](double design) { return static_cast<int>(left + design * scale); };
        // The design measures upwards from the foot of the page, the image downwards from its top:
        // 842 maps to row 0. The larger design value is therefore passed first, as the upper edge
        // of an area.
        const auto y = [&](double design) { return static_cast<int>((842 - design) * scale); };
        const auto column = [&](double top, double bottom) {
            // What is not pure white counts as ink, so the check does not depend on the colours of
            // the pictures.
            return 1 - page.share(x(50), y(top), x(240), y(bottom), {255, 255, 255});
        };
        for (int step = 0; step < 4; ++step) {
            // The steps stand 165 points apart and each area is 120 high: 720 to 600, then 555 to
            // 435, and so on. The areas do not overlap, so one step's picture cannot pass for that
            // of its neighbour.
            const double top = 730 - 165.0 * step;
            EXPECT_GT(column(top - 10, top - 130), 0.01) << "picture " << step + 1;
        }
        // The first spine of the gathered signatures lies at [84, 366, 234, 379], its mark at its left end.
        EXPECT_GT(page.share(x(88), y(377), x(104), y(368), {0, 0, 0}), 0.8)
            << "the first collation mark in the picture";
    }
}

TEST(GuideSheet, PrintedOnceOneSidedAndUpright)
{
    // Only the job's description is checked: no server is started, and the test does not create
    // the PDF. The title is the last part of the path.
    const print::PrintJob job = print::guide_sheet_job("/tmp/Heft-druckbogen-anleitung.pdf", pdf::SheetSize::LETTER);
    EXPECT_EQ(job.title, "Heft-druckbogen-anleitung.pdf");
    const auto value = [&job](const std::string& name) {
        for (const auto& [key, text] : job.options) {
            if (key == name) {
                return text;
            }
        }
        // A missing option shows up in the failure as "(none)". The explicit std::string is
        // needed, because both returns of the lambda must have the same type.
        return std::string("(none)");
    };
    EXPECT_EQ(value("media"), "na_letter_8.5x11in");
    EXPECT_EQ(value("sides"), "one-sided");
    EXPECT_EQ(value("copies"), "1");
    // What a job asks for itself outweighs the queue's defaults, so even an ordinary value has to
    // be sent: otherwise a queue with number-up-default=2 would shrink the guide.
    EXPECT_EQ(value("number-up"), "1");
    // In IPP, 3 stands for portrait.
    EXPECT_EQ(value("orientation-requested"), "3");
}

}  // namespace
}  // namespace bindorel::testing
