// Print requests against a CUPS server of the test's own: the job attributes the server keeps and the
// pages that its cups-pdf virtual printer wrote.

#include "print/cups_test_server.hpp"
#include "print/standin_ipp_server.hpp"

#include "bindorel/pdf.hpp"
#include "bindorel/print/manual_duplex.hpp"
#include "bindorel/print/print_error.hpp"
#include "bindorel/print/print_jobs.hpp"
#include "bindorel/print/printers.hpp"
#include "bindorel/print/test_sheet.hpp"
#include "support/recipes.hpp"

#include <cups/cups.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <sstream>

namespace bindorel::testing {
namespace {

using pdf::OutputMode;
using print::PaperPath;
using print::StackFace;
using Sides = std::vector<std::string>;

// What the server and the virtual printer should show for one submitted job. The test matches
// these by position, so the order in a case's list is the order of submission.
struct ExpectedJob {
    std::string file_suffix;  // the job is named "{stem}{file_suffix}"
    // Compared word for word with the server's "sides" attribute, so this holds the IPP keyword.
    std::string sides;
    std::string number_up;    // "1": no imposition by the printer
    Sides printed;            // the numbers on each page cups-pdf wrote, sheet side by sheet side
    // Measured against the first printed page of the whole request, not of this job: if that page
    // stands at 90 degrees, a turned one must stand at 270.
    bool turned = false;      // the pages stand on their heads against the fronts
};

// One print request and the jobs it must lead to. Whether manual is set decides the route in send:
// absent, whole files go to DUPLEX_PRINTER; present, each file is split into fronts and backs for
// SIMPLEX_PRINTER.
struct PrintCase {
    std::string name;
    OutputMode mode;
    int pages;
    // Absent makes one booklet file. With 1, eight pages become two files of one sheet each, pages
    // 1 to 4 and 5 to 8, and so two jobs.
    std::optional<int> sheets_per_signature;
    // Left to the printer as a job attribute; the number of jobs does not grow with it, only the
    // pages within each job's output.
    int copies;
    std::optional<PaperPath> manual;  // absent: the printer prints both sides
    std::vector<ExpectedJob> jobs;
};

// Appends the whole list again and again, which is the order of collated copies: FRONTS twice
// gives "8 1", "6 3", "8 1", "6 3", not each side doubled in place.
Sides repeated(const Sides& sides, int times)
{
    Sides all;
    for (int i = 0; i < times; ++i) {
        all.insert(all.end(), sides.begin(), sides.end());
    }
    return all;
}

// An eight-page booklet: two sheets, fronts 8|1 and 6|3, backs 2|7 and 4|5.
const Sides FRONTS = {"8 1", "6 3"};
// Front and back alternate here because a two-sided printer finishes one sheet before the next. In
// each entry the left page comes first.
const Sides BOOKLET = {"8 1", "2 7", "6 3", "4 5"};

// Holds the output mode, copies, signatures and manual duplex against the exact pages. Sheets mode
// sends sides already imposed, hence number-up "1"; order mode sends the pages in reading order
// and has the printer put two on a side, hence "2". Both must give the same paper.
std::vector<PrintCase> print_cases()
{
    // Two pages side by side make a landscape sheet whose fold runs along the short edge. Flipped
    // over the long edge instead, the backs would stand upside down against the fronts.
    const std::string two = "two-sided-short-edge";
    // For manual duplex each pass covers one side of the paper, so neither half may ask for
    // two-sided printing.
    const std::string one = "one-sided";
    // In the manual cases the stack's face sets the order of the backs: face down keeps "2 7", "4
    // 5", face up reverses them to "4 5", "2 7". The second value of PaperPath sets whether the
    // backs are turned by 180 degrees. With two copies the reversal stays within each copy: "4 5",
    // "2 7", "4 5", "2 7".
    return {
        {"sheets", OutputMode::SHEETS, 8, std::nullopt, 1, std::nullopt,
         {{"-druckbogen.pdf", two, "1", BOOKLET}}},
        {"order", OutputMode::ORDER, 8, std::nullopt, 1, std::nullopt,
         {{"-seitenfolge.pdf", two, "2", BOOKLET}}},
        {"copies collated", OutputMode::SHEETS, 8, std::nullopt, 3, std::nullopt,
         {{"-druckbogen.pdf", two, "1", repeated(BOOKLET, 3)}}},
        {"signatures in order", OutputMode::SHEETS, 8, 1, 1, std::nullopt,
         {{"-lage-01.pdf", two, "1", {"4 1", "2 3"}}, {"-lage-02.pdf", two, "1", {"8 5", "6 7"}}}},
        {"manual, sheets, face down", OutputMode::SHEETS, 8, std::nullopt, 1, PaperPath{StackFace::FACE_DOWN, false},
         {{"-druckbogen-vorderseiten.pdf", one, "1", FRONTS}, {"-druckbogen-rueckseiten.pdf", one, "1", {"2 7", "4 5"}}}},
        {"manual, sheets, face up, turned", OutputMode::SHEETS, 8, std::nullopt, 1,
         PaperPath{StackFace::FACE_UP, true},
         {{"-druckbogen-vorderseiten.pdf", one, "1", FRONTS},
          {"-druckbogen-rueckseiten.pdf", one, "1", {"4 5", "2 7"}, true}}},
        {"manual, order, face down, turned", OutputMode::ORDER, 8, std::nullopt, 1,
         PaperPath{StackFace::FACE_DOWN, true},
         {{"-seitenfolge-vorderseiten.pdf", one, "2", FRONTS},
          {"-seitenfolge-rueckseiten.pdf", one, "2", {"2 7", "4 5"}, true}}},
        {"manual, order, face up, two copies", OutputMode::ORDER, 8, std::nullopt, 2,
         PaperPath{StackFace::FACE_UP, false},
         {{"-seitenfolge-vorderseiten.pdf", one, "2", repeated(FRONTS, 2)},
          {"-seitenfolge-rueckseiten.pdf", one, "2", repeated({"4 5", "2 7"}, 2)}}},
    };
}

// Both values are kept because fetching the printed PDF later takes the title as well as the id.
struct SentJob {
    std::string title;
    int id;
};

// Submits the request as the case describes and returns the jobs in the order they were sent,
// without waiting for them. The halves are written to halves_dir, which only the manual route
// uses.
std::vector<SentJob> send(const PrintCase& print_case, const pdf::BookletResult& result, const pdf::Path& halves_dir)
{
    std::vector<SentJob> sent;
    if (!print_case.manual) {
        // A result with signatures yields one job for each file, in signature order, which the
        // caller checks through the rising ids.
        for (const print::PrintJob& job : print::duplex_jobs(result, print_case.copies)) {
            sent.push_back({job.title, print::submit(DUPLEX_PRINTER, job)});
        }
        return sent;
    }
    // Each file contributes two neighbouring jobs, fronts then backs, so a result of one file
    // gives two entries.
    for (const pdf::Path& file : print::files_to_print(result)) {
        const print::DuplexHalves halves = print::duplex_half_names(file, halves_dir);
        // The names are only chosen above; this call writes the two files, so it has to come
        // before any job that sends them.
        print::write_duplex_halves(file, result.mode(), *print_case.manual, halves);
        // The fronts must go first: the expected jobs are listed that way, and the order of the
        // backs is worked out for a stack whose fronts are already printed.
        for (const pdf::Path& half : {halves.fronts, halves.backs}) {
            // The false asks for one-sided printing, even though the result describes a two-sided
            // booklet.
            const print::PrintJob job = print::job_for(half, result, print_case.copies, false);
            sent.push_back({job.title, print::submit(SIMPLEX_PRINTER, job)});
        }
    }
    return sent;
}

// Each case runs the full path: numbered input, booklet, submission, then the server's attributes
// and the printed pages. The numbers on the pages are what make order, pairing and rotation
// visible in the output.
TEST(PrintRequests, EachRequestReachesThePrinterWithItsAttributesAndPages)
{
    // Shared by all the cases, so job ids go on rising from case to case.
    const CupsTestServer server;
    const TempDir dir;
    for (const PrintCase& print_case : print_cases()) {
        SCOPED_TRACE(print_case.name);
        // All cases write into one directory and print on one server, so each needs names of its
        // own. The stem is also the start of every expected job name.
        const std::string stem = unique_stem("pr");
        const pdf::Path input = dir / (stem + ".pdf");
        write_numbered_pdf(input, print_case.pages);
        // Goes into the suggested file name, since signature files are named "-lage-01",
        // "-lage-02" and so on instead of "-druckbogen".
        const bool signatures = print_case.sheets_per_signature.has_value();
        const pdf::Path output =
            dir / *pdf::suggested_output_path(stem + ".pdf", print_case.mode, signatures);
        const pdf::BookletResult result =
            pdf::create_booklet_pdf(input, output, print_case.mode, {}, {}, print_case.sheets_per_signature);

        const std::vector<SentJob> sent = send(print_case, result, dir.path());
        // Fatal, because the loop below indexes the expected jobs by the position of the sent ones
        // and would run past their end if too many were sent.
        ASSERT_EQ(sent.size(), print_case.jobs.size());
        // Lives outside the loop over the jobs so that the backs are measured against the fronts,
        // which are a separate job. Reset for each job, it would let backs printed upside down
        // pass.
        std::optional<int> first_turn;
        for (std::size_t i = 0; i < sent.size(); ++i) {
            const ExpectedJob& expected = print_case.jobs[i];
            SCOPED_TRACE(expected.file_suffix);
            EXPECT_EQ(sent[i].title, stem + expected.file_suffix);
            // The first job has no predecessor, and with an unsigned index i - 1 would wrap round.
            if (i > 0) {
                EXPECT_GT(sent[i].id, sent[i - 1].id) << "sent in order";
            }
            // Must come before the pages are fetched, as the printer's output is complete only
            // once the job is.
            EXPECT_EQ(server.wait_for_job(sent[i].id), "completed") << server.error_log();
            // Held in a variable that can change because the lookups below use operator[], which
            // adds a missing name with an empty value. An attribute the server did not keep
            // therefore fails its comparison.
            auto attributes = server.job_attributes(sent[i].id);
            EXPECT_EQ(attributes["job-name"], stem + expected.file_suffix);
            EXPECT_EQ(attributes["sides"], expected.sides);
            // An absent number-up counts as one page per side. The test with contains has to come
            // first, since operator[] would create the entry.
            EXPECT_EQ(attributes.contains("number-up") ? attributes["number-up"] : "1", expected.number_up);
            EXPECT_EQ(attributes["copies"], std::to_string(print_case.copies));
            // Copies must come out as whole booklets one after the other, which is the order
            // repeated builds.
            EXPECT_EQ(attributes["multiple-document-handling"], "separate-documents-collated-copies");
            EXPECT_EQ(attributes["media"], "iso_a4_210x297mm");
            EXPECT_EQ(attributes["document-format-supplied"], "application/pdf");
            // Imposed sheets already have the paper's size and must not be scaled; in order mode
            // each page is fitted to its place on the side.
            EXPECT_EQ(attributes["print-scaling"], print_case.mode == OutputMode::SHEETS ? "none" : "fit");
            if (print_case.mode == OutputMode::ORDER) {
                EXPECT_EQ(attributes["orientation-requested"], "portrait");
            }

            // The target name is the same for every job, so each PDF has to be read before the
            // next one is fetched.
            const pdf::Path printed = server.take_printed_pdf(sent[i].title, sent[i].id, dir / "printed.pdf");
            const std::vector<PrintedPage> pages = printed_pages(printed);
            // Gathered first and compared as one list, so that a wrong order, a missing page and
            // an extra page all show in a single failure.
            Sides numbers;
            for (const PrintedPage& page : pages) {
                numbers.push_back(page.numbers);
                // A landscape sheet stands turned by a quarter on the portrait paper; the first page
                // of a request is the measure for the others.
                if (!first_turn) {
                    first_turn = page.turn;
                    EXPECT_TRUE(page.turn == 90 || page.turn == 270) << page.turn;
                }
                // The modulo keeps the sum within a full turn: with a first turn of 270, a turned
                // page is expected at (270 + 180) % 360 = 90, an unturned one at 270.
                EXPECT_EQ(page.turn, (*first_turn + (expected.turned ? 180 : 0)) % 360) << page.numbers;
            }
            EXPECT_EQ(numbers, expected.printed);
            // Round brackets build a list with one "595x842" for each expected page; these are the
            // points of A4, 210 by 297 mm, in portrait.
            EXPECT_EQ(printed_sizes(printed), Sides(expected.printed.size(), "595x842")) << "A4 paper";
        }
    }
}

// Eight numbered A5 pages: in both modes each lands on its half of the A4 sheet at its own size.
void write_a5_booklet_input(const pdf::Path& path)
{
    DocumentRecipe recipe = numbered_pages(8);
    for (PageRecipe& page : recipe.pages) {
        // A5 in points. Two of these side by side need 840 by 595, which fits a landscape A4 sheet
        // of 842 by 595 without any scaling.
        page.media_box = {0, 0, 420, 595};
    }
    write_pdf(path, recipe);
}

// One set of defaults that an explicit job attribute has to override.
struct QueueDefaultsCase {
    std::string name;
    std::vector<std::string> defaults;  // the queue's own, set by its administrator
};

// Whatever the queue's defaults, the booklet prints as it was made: every page at its own size on its
// half, two to a side, and the sides in reading order.
TEST(PrintRequests, TheQueueDefaultsLeaveTheBookletAsItWasMade)
{
    // Each default would spoil the booklet if it took hold: a second imposition on sheets already
    // imposed, another orientation, or pages enlarged to fill the paper.
    const std::vector<QueueDefaultsCase> cases = {
        {"no defaults", {}},
        {"two pages per side", {"number-up-default=2"}},
        {"landscape", {"orientation-requested-default=4"}},
        {"scaled to fill", {"print-scaling-default=fill"}},
    };
    const TempDir dir;
    const pdf::Path input = dir / "a5.pdf";
    write_a5_booklet_input(input);
    // Measured on the input itself, so the printed length is compared with the true one and not
    // with a fixed number.
    const double own_length = printed_pages(input).at(0).word_length;
    // Makes sure there is a real length to compare with; close to zero, the two per cent tolerance
    // below would mean nothing.
    ASSERT_GT(own_length, 50.0);
    for (const QueueDefaultsCase& defaults_case : cases) {
        SCOPED_TRACE(defaults_case.name);
        // A fresh server for each case, so that no defaults carry over from the one before.
        const CupsTestServer server;
        if (!defaults_case.defaults.empty()) {
            server.set_queue_defaults(DUPLEX_PRINTER, defaults_case.defaults);
        }
        // Both modes must end in the same paper, whether the program or the printer places the
        // pages.
        for (const OutputMode mode : {OutputMode::SHEETS, OutputMode::ORDER}) {
            SCOPED_TRACE(mode == OutputMode::SHEETS ? "sheets" : "order");
            const std::string stem = unique_stem("qd");
            const pdf::BookletResult result = pdf::create_booklet_pdf(input, dir / (stem + ".pdf"), mode);
            const std::vector<print::PrintJob> jobs = print::duplex_jobs(result, 1);
            ASSERT_EQ(jobs.size(), 1u);
            const int id = print::submit(DUPLEX_PRINTER, jobs[0]);
            // Fatal, since without a completed job there is no printed PDF to measure.
            ASSERT_EQ(server.wait_for_job(id), "completed") << server.error_log();
            const std::vector<PrintedPage> pages =
                printed_pages(server.take_printed_pdf(jobs[0].title, id, dir / "printed.pdf"));
            Sides numbers;
            for (const PrintedPage& page : pages) {
                numbers.push_back(page.numbers);
                // An own length of 100 allows 98 to 102. Shrinking a side to half its sheet scales
                // lengths by about 0.71, far outside that.
                EXPECT_NEAR(page.word_length, own_length, own_length * 0.02) << page.numbers;
            }
            EXPECT_EQ(numbers, BOOKLET);
        }
    }
}

// Needs no server: the jobs are built and their options looked at, but none is submitted.
TEST(PrintRequests, JobsAskForTheSheetOfTheBooklet)
{
    const std::vector<std::pair<pdf::SheetSize, std::string>> sheets = {
        {pdf::SheetSize::A4, "iso_a4_210x297mm"},
        {pdf::SheetSize::A3, "iso_a3_297x420mm"},
        {pdf::SheetSize::LETTER, "na_letter_8.5x11in"},
        {pdf::SheetSize::LEGAL, "na_legal_8.5x14in"},
    };
    for (const auto& [sheet, media] : sheets) {
        // Filled in by hand rather than made from a PDF: four pages fit one sheet, whose two sides
        // are the two output pages.
        const pdf::BookletResult result(pdf::BookletResult::Fields{.input_pages = 4,
                                                                   .padded_pages = 4,
                                                                   .blanks_added = 0,
                                                                   .sheets = 1,
                                                                   .output_pages = 2,
                                                                   .mode = OutputMode::SHEETS,
                                                                   .output_paths = {"/out/Heft-druckbogen.pdf"},
                                                                   .options = pdf::BookletOptions{.sheet = sheet}});
        const std::vector<print::PrintJob> jobs = print::duplex_jobs(result, 1);
        ASSERT_EQ(jobs.size(), 1u);
        // The medium is expected as the first option, so the position is checked along with the
        // value.
        EXPECT_EQ(jobs[0].options.front(), (std::pair<std::string, std::string>{"media", media}));
        EXPECT_EQ(print::job_for("/out/x.pdf", OutputMode::ORDER, 1, false, sheet).options.front().second, media);
        // A half printed by hand goes on the booklet's sheet too, one-sided.
        const print::PrintJob half = print::job_for("/out/Heft-druckbogen-vorderseiten.pdf", result, 2, false);
        // Ties the two ways of building options together: a job made from a result must carry just
        // what job_options gives for the same mode, copies, sides and sheet.
        EXPECT_EQ(half.options, print::job_options(OutputMode::SHEETS, 2, false, sheet));
        // The title is the file name without its directory.
        EXPECT_EQ(half.title, "Heft-druckbogen-vorderseiten.pdf");
    }
    // Without a sheet named, the plain booklet's A4.
    EXPECT_EQ(print::job_for("/out/x.pdf", OutputMode::SHEETS, 1, true).options.front().second, "iso_a4_210x297mm");
}

// Each layout reaches the printer with its own sides and orientation: the small booklet's portrait
// sheets over the long edge, the leaves' landscape sheets as the folded booklet's, the zine on one side,
// even of a printer without two-sided printing.
TEST(PrintRequests, EachLayoutIsSentWithItsSidesAndOrientation)
{
    struct LayoutCase {
        pdf::BookletLayout layout;
        std::string printer;
        std::string sides;
        // Absent means that the job must not carry the attribute at all.
        std::optional<std::string> orientation;
        // The numbers each printed page carries, in rising order.
        std::vector<std::string> numbers;
        // Lets the rotation be checked only for sheets made in landscape.
        bool landscape;
    };
    // For the cut stack, sheet one carries 1|5 and 2|6, sheet two 3|7 and 4|8. Cut through and
    // laid one pile on the other, the halves read 1 to 4 and then 5 to 8. The zine has all eight
    // pages on a single side.
    const std::vector<LayoutCase> cases = {
        {pdf::BookletLayout::SMALL, DUPLEX_PRINTER, "two-sided-long-edge", "portrait", {"1 3 6 8", "2 4 5 7"}, false},
        {pdf::BookletLayout::CUT_STACK, DUPLEX_PRINTER, "two-sided-short-edge", std::nullopt,
         {"1 5", "2 6", "3 7", "4 8"}, true},
        {pdf::BookletLayout::ZINE, SIMPLEX_PRINTER, "one-sided", std::nullopt, {"1 2 3 4 5 6 7 8"}, true},
    };
    const CupsTestServer server;
    const TempDir dir;
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(pdf::to_text(c.layout));
        const std::string stem = unique_stem("layout");
        const pdf::Path input = dir / (stem + ".pdf");
        write_numbered_pdf(input, 8);
        const pdf::BookletResult result =
            pdf::create_booklet_pdf(pdf::JobRequest{.input = input,
                                                    .output = dir / (stem + "-druckbogen.pdf"),
                                                    .options = {.layout = c.layout}});
        // The same call serves the zine, whose job must come out one-sided.
        const std::vector<print::PrintJob> jobs = print::duplex_jobs(result, 1);
        ASSERT_EQ(jobs.size(), 1u);
        const int id = print::submit(c.printer, jobs[0]);
        EXPECT_EQ(server.wait_for_job(id), "completed") << server.error_log();
        auto attributes = server.job_attributes(id);
        EXPECT_EQ(attributes["sides"], c.sides);
        EXPECT_EQ(attributes["print-scaling"], "none");
        // An optional keeps a missing attribute apart from an empty one; asking contains first
        // avoids creating the entry by looking it up.
        EXPECT_EQ(attributes.contains("orientation-requested") ? std::optional(attributes["orientation-requested"])
                                                                : std::nullopt,
                  c.orientation);
        const pdf::Path printed = server.take_printed_pdf(jobs[0].title, id, dir / "printed.pdf");
        const std::vector<PrintedPage> pages = printed_pages(printed);
        // Fatal, because the expected numbers are indexed by the printed page below.
        ASSERT_EQ(pages.size(), c.numbers.size());
        for (std::size_t i = 0; i < pages.size(); ++i) {
            std::vector<int> numbers;
            std::istringstream words(pages[i].numbers);
            for (int number = 0; words >> number;) {
                numbers.push_back(number);
            }
            // Only which pages share a side matters here, not the order their numbers are read in:
            // "8 1 6 3" becomes "1 3 6 8". Sorting as integers would also keep 10 after 9.
            std::sort(numbers.begin(), numbers.end());
            std::string sorted;
            for (const int number : numbers) {
                sorted += (sorted.empty() ? "" : " ") + std::to_string(number);
            }
            EXPECT_EQ(sorted, c.numbers[i]);
            // The zine's sheet is landscape too, but it carries eight numbers and so is left out
            // of this check.
            if (c.landscape && numbers.size() == 2) {
                // Two pages of a landscape sheet side by side stand turned by a quarter on the paper.
                EXPECT_TRUE(pages[i].turn == 90 || pages[i].turn == 270) << pages[i].turn;
            }
        }
        EXPECT_EQ(printed_sizes(printed), Sides(c.numbers.size(), "595x842")) << "A4 paper";
    }
}

// The test sheet goes through the printer on the booklet's own paper, upright.
TEST(PrintRequests, TheTestSheetPrintsAsOneUprightPageOfTheBookletsPaper)
{
    // Paper sizes in points, width first: Letter is 8.5 by 11 inches, at 72 points to the inch 612
    // by 792. The width being the smaller value is what shows the sheet upright.
    const std::vector<std::pair<pdf::SheetSize, std::string>> sheets = {
        {pdf::SheetSize::A4, "595x842"},
        {pdf::SheetSize::A3, "842x1191"},
        {pdf::SheetSize::LETTER, "612x792"},
        {pdf::SheetSize::LEGAL, "612x1008"},
    };
    const CupsTestServer server;
    const TempDir dir;
    for (const auto& [sheet_size, paper] : sheets) {
        SCOPED_TRACE(paper);
        const std::string stem = unique_stem("ts");
        const pdf::Path sheet = dir / (stem + ".pdf");
        print::write_test_sheet(sheet, sheet_size);
        print::PrintJob job = print::test_sheet_job(sheet, sheet_size);
        // The medium is the only option: no sides, copies or scaling are asked for.
        EXPECT_EQ(job.options, (print::JobOptions{{"media", print::media_name(sheet_size)}}));
        // Replaced after the options are checked, so that the printed PDF can be fetched under the
        // unique stem.
        job.title = stem;
        const int id = print::submit(SIMPLEX_PRINTER, job);
        ASSERT_EQ(server.wait_for_job(id), "completed") << server.error_log();
        const pdf::Path printed = server.take_printed_pdf(stem, id, dir / "printed.pdf");
        // Curly braces make a list of one entry, so a second page would fail as well as a wrong
        // size.
        EXPECT_EQ(printed_sizes(printed), Sides{paper});
        const std::string text = printed_text(printed);
        EXPECT_NE(text.find("TESTBLATT"), std::string::npos) << text;
        EXPECT_NE(text.find("Vorderseite"), std::string::npos);
        EXPECT_NE(text.find("Diese Kante lief zuerst in den Drucker."), std::string::npos);
        EXPECT_NE(text.find("Welche Seite bedruckt das Papierfach?"), std::string::npos);
        EXPECT_NE(text.find("Rückseiten"), std::string::npos) << "German letters survive the printer's font";
    }
}

// In each expected entry the first flag marks the default printer and the second two-sided
// printing. Swapping the default between two servers shows that the order follows it and not the
// name.
TEST(Printers, ListedDefaultFirstWithTheDuplexTheyDeclare)
{
    {
        // The inner block ends this server before the next one starts with another default.
        const CupsTestServer server(true, DUPLEX_PRINTER);
        EXPECT_EQ(print::list_printers(),
                  (std::vector<print::Printer>{{DUPLEX_PRINTER, true, true}, {SIMPLEX_PRINTER, false, false}}));
    }
    const CupsTestServer server(true, SIMPLEX_PRINTER);
    EXPECT_EQ(print::list_printers(),
              (std::vector<print::Printer>{{SIMPLEX_PRINTER, true, false}, {DUPLEX_PRINTER, false, true}}));
    // Without a name the default printer is found; the next line shows that a given name wins over
    // it.
    EXPECT_EQ(print::find_printer(std::nullopt).name, SIMPLEX_PRINTER);
    EXPECT_EQ(print::find_printer(DUPLEX_PRINTER).name, DUPLEX_PRINTER);
}

// Turns a refused call into its message, so that tests can compare the text. Only PrintError is
// caught; any other exception goes on to fail the test.
std::string refusal(const std::function<void()>& call)
{
    try {
        call();
    } catch (const print::PrintError& error) {
        return error.what();
    }
    // Differs from every expected message, so a call that wrongly succeeds shows up in the
    // comparison.
    return "no refusal";
}

// Goes from a server without printers through one that refuses jobs to one that is stopped. The
// steps build on each other, and the stop has to come last.
TEST(PrintRequests, RefusedInGermanWords)
{
    const TempDir dir;
    const pdf::Path file = dir / "heft.pdf";
    write_numbered_pdf(file, 4);
    const print::PrintJob job = print::job_for(file, OutputMode::SHEETS, 1, true);
    {
        // With false the server runs but has no queues, which must read differently from a server
        // that cannot be reached.
        const CupsTestServer empty(false);
        EXPECT_EQ(refusal([] { print::list_printers(); }), "Kein Drucker gefunden.");
        EXPECT_EQ(refusal([&] { print::submit("Nirgends", job); }),
                  "Der Druckauftrag wurde abgelehnt: Den Drucker „Nirgends“ gibt es nicht.");
    }
    // Not const, unlike the servers of the other tests, because it is stopped midway.
    CupsTestServer server;
    EXPECT_EQ(refusal([] { print::find_printer("Nirgends"); }), "Den Drucker „Nirgends“ gibt es nicht.");
    // The queue stays listed but takes no new jobs, so the refusal comes from the server at
    // submission and not from a failed search for the printer.
    ASSERT_EQ(std::system(("/usr/sbin/cupsreject " + DUPLEX_PRINTER).c_str()), 0);
    EXPECT_EQ(refusal([&] { print::submit(DUPLEX_PRINTER, job); }),
              "Der Druckauftrag wurde abgelehnt: Der Drucker nimmt zurzeit keine Aufträge an.");

    server.stop();
    EXPECT_EQ(refusal([] { print::list_printers(); }), "Der Druckdienst CUPS ist nicht erreichbar.");
    EXPECT_EQ(refusal([&] { print::submit(DUPLEX_PRINTER, job); }), "Der Druckdienst CUPS ist nicht erreichbar.");
}

// A job that ends without printing, cancelled by someone or stopped by a failing filter, is told apart
// from one that waits behind a stopped printer.
TEST(PrintRequests, AJobThatEndsWithoutPrintingIsReported)
{
    const CupsTestServer server;
    const std::string failing = "Bindorel-Filterfehler";
    // This queue's filter fails, which stops the job itself while the printer still accepts it.
    server.add_queue(failing, false, FAILING_FILTER);
    const TempDir dir;
    const pdf::Path file = dir / (unique_stem("end") + ".pdf");
    write_numbered_pdf(file, 4);
    const print::PrintJob job = print::job_for(file, OutputMode::SHEETS, 1, false);

    // A stopped printer keeps the job waiting, so that it can be cancelled before it prints.
    ASSERT_EQ(std::system(("/usr/sbin/cupsdisable " + SIMPLEX_PRINTER).c_str()), 0);
    const int waiting = print::submit(SIMPLEX_PRINTER, job);
    EXPECT_EQ(print::job_outcome(SIMPLEX_PRINTER, waiting), print::JobOutcome::WAITING);
    // Waiting is no problem to report, so the text is empty.
    EXPECT_EQ(print::outcome_problem(print::JobOutcome::WAITING, waiting), "");
    // cupsCancelJob returns 1 on success and 0 on failure, when cupsLastErrorString gives the
    // reason.
    ASSERT_EQ(cupsCancelJob(SIMPLEX_PRINTER.c_str(), waiting), 1) << cupsLastErrorString();
    EXPECT_EQ(print::job_outcome(SIMPLEX_PRINTER, waiting), print::JobOutcome::CANCELLED);
    EXPECT_EQ(print::outcome_problem(print::JobOutcome::CANCELLED, waiting),
              "Der Druckauftrag " + std::to_string(waiting) + " wurde abgebrochen.");
    EXPECT_TRUE(std::filesystem::is_regular_file(file)) << "the printed file stays";

    const int stopped = print::submit(failing, job);
    // A stopped job stays on the server instead of ending, so the wait is for this state and not
    // for completion.
    EXPECT_EQ(server.wait_for_state(stopped, "processing-stopped"), "processing-stopped") << server.error_log();
    EXPECT_EQ(print::job_outcome(failing, stopped), print::JobOutcome::STOPPED);
    EXPECT_EQ(print::outcome_problem(print::JobOutcome::STOPPED, stopped),
              "Der Druckauftrag " + std::to_string(stopped) + " wurde wegen eines Fehlers angehalten.");
    // Stopped, it would keep the server busy at its end.
    ASSERT_EQ(cupsCancelJob(failing.c_str(), stopped), 1) << cupsLastErrorString();
}

// One way a server can misbehave, the call made against it and the full message the user must get.
struct MisbehaviourCase {
    std::string name;
    Misbehaviour misbehaviour;
    // Every call is handed the job so that all cases share one signature; those that only ask the
    // server ignore it.
    std::function<void(const print::PrintJob& job)> call;
    std::string message;
};

// A server that stalls is given up on after one deadline in all, however libcups retries; a job the
// server keeps held without its document is no success.
TEST(PrintRequests, AServerThatStallsOrHoldsTheJobIsRefusedWithinTheDeadline)
{
    // The shared end of several messages. Each kind of request puts its own words in front, except
    // the listing of printers, which gives this sentence alone.
    const std::string no_answer = "Der Druckdienst CUPS hat nicht rechtzeitig geantwortet.";
    const std::vector<MisbehaviourCase> cases = {
        {"printers of a silent server", Misbehaviour::SILENT, [](const print::PrintJob&) { print::list_printers(); },
         no_answer},
        {"job to a silent server", Misbehaviour::SILENT,
         [](const print::PrintJob& job) { print::submit(STANDIN_PRINTER, job); },
         "Der Druckauftrag wurde abgelehnt: " + no_answer},
        {"the state of a job on a silent server", Misbehaviour::SILENT,
         [](const print::PrintJob&) { print::job_outcome(STANDIN_PRINTER, STANDIN_JOB_ID); },
         "Der Stand des Druckauftrags ist unbekannt: " + no_answer},
        {"document never read", Misbehaviour::STALLS_ON_DOCUMENT,
         [](const print::PrintJob& job) { print::submit(STANDIN_PRINTER, job); },
         "Der Druckauftrag wurde abgelehnt: " + no_answer},
        {"job held without its document", Misbehaviour::HOLDS_JOBS,
         [](const print::PrintJob& job) { print::submit(STANDIN_PRINTER, job); },
         "Die PDF kam nicht beim Druckdienst an: Der Druckauftrag 39 wird zurückgehalten."},
    };
    const TempDir dir;
    const pdf::Path file = dir / "heft.pdf";
    write_numbered_pdf(file, 4);
    const print::PrintJob job = print::job_for(file, OutputMode::SHEETS, 1, true);
    for (const MisbehaviourCase& misbehaviour_case : cases) {
        SCOPED_TRACE(misbehaviour_case.name);
        const StandinIppServer server(misbehaviour_case.misbehaviour);
        // Started once the server exists, so its start-up does not count. The steady clock is not
        // moved by changes to the system time.
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(refusal([&] { misbehaviour_case.call(job); }), misbehaviour_case.message);
        // The bound of the program's promise, not a measure of its speed.
        EXPECT_LT(std::chrono::steady_clock::now() - start, print::SERVER_TIME_LIMIT + std::chrono::seconds(3));
        // A silent server never lets a job get as far as its document. For the others this shows
        // that the refusal came at the intended stage and not earlier.
        if (misbehaviour_case.misbehaviour != Misbehaviour::SILENT) {
            EXPECT_TRUE(server.document_offered()) << "the job got as far as its document";
        }
    }
}

}  // namespace
}  // namespace bindorel::testing
