// bindorel-cli --print and --split-duplex, the real program against a CUPS server of the test's own.

#include "print/cups_test_server.hpp"
#include "print/standin_ipp_server.hpp"

#include "bindorel/print/print_error.hpp"
#include "cli/run_program.hpp"
#include "support/files.hpp"
#include "support/raw_pdf.hpp"
#include "support/reading.hpp"
#include "support/recipes.hpp"

#include <qpdf/JSON.hh>

#include <cups/cups.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

namespace bindorel::testing {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

// The tests start this program as a process and judge it from outside: by its exit status, what it
// writes to standard output and standard error, the files it leaves, and the jobs that reach the
// server.
const std::string CLI = BINDOREL_CLI;

// A missing key, or a value that is not an array, gives an empty vector instead of an error.
// Callers therefore assert the size before they index into the result.
std::vector<JSON> items(const JSON& object, const std::string& key)
{
    std::vector<JSON> found;
    object.forEachDictItem([&](const std::string& name, JSON value) {
        if (name == key) {
            value.forEachArrayItem([&](JSON item) { found.push_back(item); });
        }
    });
    return found;
}

// Tries the value as a string first and then as a number, whose digits come back as text, so one
// helper reads both file names and job ids. A missing key or a value of another kind leaves the
// text empty; std::stoi on that throws and fails the test.
std::string text_of(const JSON& object, const std::string& key)
{
    std::string text;
    object.forEachDictItem([&](const std::string& name, JSON value) {
        if (name == key && !value.getString(text)) {
            value.getNumber(text);
        }
    });
    return text;
}

// One entry per page of the PDF, in page order. A turned page gets a suffix, such as "14 3 @90",
// so an expectation of plain "14 3" also demands that the page is not turned.
std::vector<std::string> numbers(const fs::path& pdf)
{
    std::vector<std::string> result;
    for (const PrintedPage& page : printed_pages(pdf)) {
        result.push_back(page.numbers + (page.turn == 0 ? "" : " @" + std::to_string(page.turn)));
    }
    return result;
}

// With one sheet per signature a signature holds four pages, so eight pages make two signatures,
// two files and two jobs.
TEST(PrintCommandLine, SubmitsEveryFileAndReportsTheJobIds)
{
    // No argument tells the program where the server is. The object has to exist before the
    // program runs and must live until the last job has been queried.
    const CupsTestServer server;
    const TempDir dir;
    const std::string stem = unique_stem("cli");
    write_numbered_pdf(dir / (stem + ".pdf"), 8);

    const ProgramRun run =
        run_program(CLI, {"--print", "--copies", "2", "--order", "--signatures", "1", "--json", "-q", stem + ".pdf"},
                    dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const JSON result = JSON::parse(run.out);
    EXPECT_EQ(text_of(result, "printer"), DUPLEX_PRINTER) << "the default printer";
    const std::vector<JSON> jobs = items(result, "print_jobs");
    ASSERT_EQ(jobs.size(), 2U) << run.out;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        // The result names the file with its folder, relative to the working directory, while the
        // job carries the bare file name. The fixed "0" before the number holds for up to nine
        // signatures.
        const std::string name = stem + "-lage-0" + std::to_string(i + 1) + ".pdf";
        EXPECT_EQ(text_of(jobs[i], "file"), (fs::path(stem + "-bindelagen") / name).string());
        auto attributes = server.job_attributes(std::stoi(text_of(jobs[i], "id")));
        EXPECT_EQ(attributes["job-name"], name);
        EXPECT_EQ(attributes["sides"], "two-sided-short-edge");
        // With --order the file holds single pages in printing order, so the printer has to put
        // two on a side. The short-edge turn above and this attribute belong together: without
        // either, the sheets would not fold into a booklet.
        EXPECT_EQ(attributes["number-up"], "2");
        EXPECT_EQ(attributes["copies"], "2");
    }
    // The log names each job.
    const ProgramRun logged = run_program(CLI, {"--print", "--printer", SIMPLEX_PRINTER, stem + ".pdf"}, dir.path());
    EXPECT_EQ(logged.status, 1);
    // This run has no -q, so the log may hold other lines too; the message is searched for instead
    // of compared with the whole text.
    EXPECT_NE(logged.err.find("bindorel-cli: " + stem + ".pdf: Der Drucker „" + SIMPLEX_PRINTER +
                              "“ druckt nicht beidseitig. Mit --split-duplex entstehen Vorder- und Rückseiten zum "
                              "Drucken von Hand.\n"),
              std::string::npos)
        << logged.err;
    EXPECT_TRUE(fs::is_regular_file(dir / (stem + "-druckbogen.pdf"))) << "the output stays";

    // Same input again, with the output of the refused run still in the folder: an existing output
    // must not stop the next run.
    const ProgramRun named = run_program(CLI, {"--print", "--printer", DUPLEX_PRINTER, stem + ".pdf"}, dir.path());
    EXPECT_EQ(named.status, 0) << named.err;
    EXPECT_NE(named.err.find("Druckauftrag "), std::string::npos);
    EXPECT_NE(named.err.find(" an " + DUPLEX_PRINTER + ": " + stem + "-druckbogen.pdf\n"), std::string::npos)
        << named.err;
}

TEST(PrintCommandLine, WithoutPrintOptionsTheResultLineIsAsBefore)
{
    const TempDir dir;
    write_numbered_pdf(dir / "heft.pdf", 4);
    const ProgramRun run = run_program(CLI, {"--json", "-q", "heft.pdf"}, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    // The line has to end with this member and one newline, so a new member appended after it
    // would show up here.
    EXPECT_TRUE(run.out.ends_with(",\"print_plan_path\":null}\n")) << run.out;
    // The printing members have to be absent altogether, not present with a null or an empty list;
    // that is why the raw text is searched for the quoted names.
    for (const char* member : {"printer", "print_jobs", "duplex_halves"}) {
        EXPECT_EQ(run.out.find(std::string("\"") + member + "\""), std::string::npos) << member;
    }
    EXPECT_FALSE(fs::exists(dir / "heft-druckbogen-vorderseiten.pdf"));
}

TEST(PrintCommandLine, RefusedSubmissionsEndWithStatusOne)
{
    const TempDir dir;
    write_numbered_pdf(dir / "heft.pdf", 4);
    CupsTestServer server;
    const ProgramRun unknown = run_program(CLI, {"--print", "--printer", "Nirgends", "-q", "heft.pdf"}, dir.path());
    EXPECT_EQ(unknown.status, 1);
    // With -q the error is the whole of standard error, so equality also rules out extra lines
    // from the program or the CUPS library.
    EXPECT_EQ(unknown.err, "bindorel-cli: heft.pdf: Den Drucker „Nirgends“ gibt es nicht.\n");

    server.stop();
    // The first run has already written this file. Unless it is removed, the check at the end
    // would pass even if the second run wrote nothing.
    fs::remove(dir / "heft-druckbogen.pdf");
    const ProgramRun down = run_program(CLI, {"--print", "-q", "heft.pdf"}, dir.path());
    EXPECT_EQ(down.status, 1);
    EXPECT_EQ(down.err, "bindorel-cli: heft.pdf: Der Druckdienst CUPS ist nicht erreichbar.\n");
    EXPECT_TRUE(fs::is_regular_file(dir / "heft-druckbogen.pdf")) << "written before the submission";
}

// Against a server that never answers or keeps the job held, the program ends with status 1 and says
// so, within the one deadline of a call.
TEST(PrintCommandLine, AServerThatStallsOrHoldsTheJobEndsWithStatusOne)
{
    const TempDir dir;
    write_numbered_pdf(dir / "heft.pdf", 4);
    const std::vector<std::pair<Misbehaviour, std::string>> cases = {
        {Misbehaviour::SILENT, "Der Druckdienst CUPS hat nicht rechtzeitig geantwortet."},
        {Misbehaviour::HOLDS_JOBS, "Die PDF kam nicht beim Druckdienst an: Der Druckauftrag 39 wird zurückgehalten."},
    };
    for (const auto& [misbehaviour, message] : cases) {
        SCOPED_TRACE(message);
        const StandinIppServer server(misbehaviour);
        const auto start = std::chrono::steady_clock::now();
        const ProgramRun run = run_program(CLI, {"--print", "-q", "heft.pdf"}, dir.path());
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "bindorel-cli: heft.pdf: " + message + "\n");
        // The bound of the program's promise, not a measure of its speed: the whole run, one call.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 2 * bindorel::print::SERVER_TIME_LIMIT);
    }
}

TEST(PrintCommandLine, SplitDuplexWritesFrontsAndBacksForTheStack)
{
    const TempDir dir;
    write_numbered_pdf(dir / "heft.pdf", 12);
    struct Case {
        // Options that describe the paper path. Both spellings occur, "--stack face-up" and
        // "--stack=face-up", and have to mean the same.
        Args extra;
        // The pages of the backs file in the order they are printed, one string per side.
        std::vector<std::string> backs;
    };
    // Twelve pages on three sheets: fronts 12|1, 10|3, 8|5; backs 2|11, 4|9, 6|7. A stack that came out
    // lying the way the tray prints is turned over to go back in, first sheet on top; any other goes
    // back as it lies, last sheet on top.
    const std::vector<Case> cases = {{{}, {"2 11", "4 9", "6 7"}},
                                     {{"--stack", "face-down"}, {"2 11", "4 9", "6 7"}},
                                     {{"--stack=face-up"}, {"6 7", "4 9", "2 11"}},
                                     {{"--feed", "face-up"}, {"6 7", "4 9", "2 11"}},
                                     {{"--stack=face-up", "--feed=face-up"}, {"2 11", "4 9", "6 7"}}};
    for (const Case& split_case : cases) {
        Args args = {"--split-duplex", "--json", "-q", "heft.pdf"};
        // Placed in front of the fixed arguments, so the input file stays last.
        args.insert(args.begin(), split_case.extra.begin(), split_case.extra.end());
        const ProgramRun run = run_program(CLI, args, dir.path());
        // An ASSERT leaves the whole test, not just this round of the loop: the checks below would
        // otherwise read files that a failed run did not write.
        ASSERT_EQ(run.status, 0) << run.err;
        // The fronts are the same for all paper paths, because the stack is handled only after
        // they are printed. The path shows in the backs alone: with three sheets their order is
        // either 1, 2, 3 or 3, 2, 1.
        EXPECT_EQ(numbers(dir / "heft-druckbogen-vorderseiten.pdf"),
                  (std::vector<std::string>{"12 1", "10 3", "8 5"}));
        EXPECT_EQ(numbers(dir / "heft-druckbogen-rueckseiten.pdf"), split_case.backs);
        const std::vector<JSON> halves = items(JSON::parse(run.out), "duplex_halves");
        ASSERT_EQ(halves.size(), 1U);
        EXPECT_EQ(text_of(halves[0], "fronts"), "heft-druckbogen-vorderseiten.pdf");
        EXPECT_EQ(text_of(halves[0], "backs"), "heft-druckbogen-rueckseiten.pdf");
    }

    // The log says how the stack goes back; the default's words are those the window has always used.
    const std::vector<std::pair<Args, std::string>> told = {
        {{},
         "Nach den Vorderseiten: Nimm den Stapel aus der Ablage und dreh ihn um, ohne die Reihenfolge der Blätter "
         "zu ändern. Leg ihn mit den bedruckten Seiten nach oben ins Papierfach, mit der Kante voran, die beim "
         "Drucken zuletzt eingezogen wurde.\n"},
        {{"--feed", "face-up"},
         "Nach den Vorderseiten: Nimm den Stapel aus der Ablage, ohne die Reihenfolge der Blätter zu ändern. Leg "
         "ihn mit den bedruckten Seiten nach unten ins Papierfach, mit der Kante voran, die beim Drucken zuletzt "
         "eingezogen wurde.\n"}};
    // The instruction goes to the log, so these runs leave out -q.
    for (const auto& [extra, line] : told) {
        Args args = {"--split-duplex", "heft.pdf"};
        args.insert(args.begin(), extra.begin(), extra.end());
        const ProgramRun run = run_program(CLI, args, dir.path());
        ASSERT_EQ(run.status, 0) << run.err;
        // The expected text joins the line naming the backs file with the instruction, so the
        // instruction has to follow directly after it.
        EXPECT_NE(run.err.find("Rückseiten: heft-druckbogen-rueckseiten.pdf\n" + line), std::string::npos) << run.err;
    }

    // Per signature, beside each signature's file; in mode ORDER two pages to a side.
    const ProgramRun signatures =
        run_program(CLI, {"--split-duplex", "--order", "--signatures", "2", "-q", "heft.pdf"}, dir.path());
    ASSERT_EQ(signatures.status, 0) << signatures.err;
    const fs::path folder = dir / "heft-bindelagen";
    // Two sheets per signature take eight pages, so twelve pages give one full signature and one
    // of a single sheet. The first is ordered 8, 1, 2, 7, 6, 3, 4, 5; taken two at a time, 8, 1
    // and 6, 3 go to the fronts, 2, 7 and 4, 5 to the backs. Each number stands alone because the
    // pages are not yet joined into sheets.
    EXPECT_EQ(numbers(folder / "heft-lage-01-vorderseiten.pdf"), (std::vector<std::string>{"8", "1", "6", "3"}));
    EXPECT_EQ(numbers(folder / "heft-lage-01-rueckseiten.pdf"), (std::vector<std::string>{"2", "7", "4", "5"}));
    // The remaining pages 9 to 12 are ordered 12, 9, 10, 11: the first two are the front of the
    // single sheet, the last two its back.
    EXPECT_EQ(numbers(folder / "heft-lage-02-vorderseiten.pdf"), (std::vector<std::string>{"12", "9"}));
    EXPECT_EQ(numbers(folder / "heft-lage-02-rueckseiten.pdf"), (std::vector<std::string>{"10", "11"}));
}

// Pages whose content streams claim /LZWDecode but hold no LZW data: the library warns about every
// stream it tries to decode.
std::string pages_with_broken_streams(int count)
{
    // The element at index i is object i + 1 of the PDF, so the order of the pushes has to match
    // the references in the texts. The second slot is held free for the page tree, whose list of
    // kids is known only after the loop.
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", ""};
    std::string kids;
    for (int page = 0; page < count; ++page) {
        // Pages take the odd object numbers from 3 on and their content streams the even number
        // after it: page index 1 becomes object 5 with its content in object 6.
        const int number = 3 + 2 * page;
        kids += std::to_string(number) + " 0 R ";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents " +
                          std::to_string(number + 1) + " 0 R >>");
        objects.push_back(raw_stream("/Filter /LZWDecode", "keine LZW-Daten auf Seite " + std::to_string(page + 1)));
    }
    // Fills the slot held free above. It has to stay at index 1, because the catalog and the pages
    // refer to the tree as object 2.
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) + " >>";
    return raw_pdf(objects);
}

// Runs the plain mode and both kinds of splitting on the same damaged file. The damage lies in the
// page contents, not in the structure, so the input is still accepted with status 0.
TEST(PrintCommandLine, SplitDuplexIsQuietOnADamagedInputAsEveryOtherMode)
{
    const TempDir dir;
    write_bytes(dir / "kaputt.pdf", pages_with_broken_streams(4));
    for (const Args& args : {Args{"-q", "kaputt.pdf"}, Args{"--split-duplex", "-q", "kaputt.pdf"},
                             Args{"--split-duplex", "--order", "-q", "kaputt.pdf"}}) {
        // Both elements exist because the shortest list has two.
        SCOPED_TRACE(args[0] + " " + args[1]);
        const ProgramRun run = run_program(CLI, args, dir.path());
        EXPECT_EQ(run.status, 0);
        // A warning of the PDF library that got through would appear here, since -q silences the
        // program's own log.
        EXPECT_EQ(run.err, "");
    }
    // These names come from the last run, the one with --order. Four pages fill one sheet, two to
    // a side, so both halves have two pages.
    EXPECT_EQ(page_count(dir / "kaputt-seitenfolge-vorderseiten.pdf"), 2);
    EXPECT_EQ(page_count(dir / "kaputt-seitenfolge-rueckseiten.pdf"), 2);
}

// A half that cannot be written (a folder holds its name) refuses the input in German and puts no half
// in place: the halves of an earlier run, of every signature, stay as they were.
TEST(PrintCommandLine, SplitDuplexWritesItsHalvesAsOneSet)
{
    // The second case is the harder one: the first signature could be written without trouble, yet
    // its halves must not be replaced when the second signature fails.
    const TempDir dir;
    write_numbered_pdf(dir / "heft.pdf", 12);
    const struct {
        const char* name;
        Args args;
        fs::path folder;
        std::vector<std::string> earlier;  // halves of an earlier run
        std::string blocked;               // the half whose name a folder holds
    } cases[] = {
        {"the backs of one booklet", {}, dir.path(), {"heft-druckbogen-vorderseiten.pdf"},
         "heft-druckbogen-rueckseiten.pdf"},
        {"the second signature's fronts", {"--signatures", "2"}, dir / "heft-bindelagen",
         {"heft-lage-01-vorderseiten.pdf", "heft-lage-01-rueckseiten.pdf", "heft-lage-02-rueckseiten.pdf"},
         "heft-lage-02-vorderseiten.pdf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A file cannot take the place of a folder, so putting this half in place fails even for a
        // user whom missing write permissions would not stop. The call also creates the
        // signatures' folder, which the earlier halves need next.
        fs::create_directories(c.folder / c.blocked);
        for (const std::string& name : c.earlier) {
            write_bytes(c.folder / name, "frueher");
        }
        Args args = c.args;
        // Here the case's options come first and the fixed ones are appended; the input file is
        // last again.
        args.insert(args.end(), {"--split-duplex", "-q", "heft.pdf"});
        const ProgramRun run = run_program(CLI, args, dir.path());
        EXPECT_EQ(run.status, 1);
        // The message names the half as seen from the working directory, in the second case with
        // the folder "heft-bindelagen" in front, and ends with the system's reason.
        EXPECT_EQ(run.err, "bindorel-cli: heft.pdf: Die Ausgabe " +
                               fs::relative(c.folder / c.blocked, dir.path()).string() +
                               " kann nicht geschrieben werden. (Is a directory)\n");
        for (const std::string& name : c.earlier) {
            // The marker text is no PDF, so a half that had been replaced, even by one with the
            // same pages, would be noticed.
            EXPECT_EQ(read_bytes(c.folder / name), "frueher") << name;
        }
        // Looks at what is really in the folder instead of asking for expected names, so unknown
        // leftovers are found too.
        for (const auto& entry : fs::directory_iterator(c.folder)) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name.find(".tmp") == std::string::npos) << name;
            // "seiten.pdf" ends the names of fronts and backs alike but does not occur in the
            // whole output, which may lie here. A half is allowed if the earlier run left it or if
            // it is the blocked name.
            EXPECT_TRUE(name.find("seiten.pdf") == std::string::npos || std::count(c.earlier.begin(), c.earlier.end(), name) ||
                        name == c.blocked)
                << name << " was put in place";
        }
        // Removes an empty folder only; it throws if something was put inside, which would fail
        // the test.
        fs::remove(c.folder / c.blocked);
    }
}

// Reads the bytes without translating line ends. A file that cannot be opened gives an empty
// string, so the caller's search fails and reports it.
std::string read_text(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The print plan of a split run tells how to print fronts and backs; that of any other run keeps its
// line on printing both sides.
TEST(PrintCommandLine, ThePrintPlanOfASplitRunTellsHowToRefeed)
{
    const TempDir dir;
    write_numbered_pdf(dir / "heft.pdf", 12);
    // The second case has to carry the same refeeding words as the log: with --stack face-up and
    // the usual tray the stack goes back without being turned over.
    const std::vector<std::pair<Args, std::string>> cases = {
        {{}, "A4 quer, beidseitig drucken, an der kurzen Seite spiegeln.\n"},
        {{"--split-duplex", "--stack", "face-up"},
         "A4 quer, einseitig: je Lage zuerst die Vorderseiten (…-vorderseiten.pdf) drucken. Nimm den Stapel aus "
         "der Ablage, ohne die Reihenfolge der Blätter zu ändern. Leg ihn mit den bedruckten Seiten nach oben ins "
         "Papierfach, mit der Kante voran, die beim Drucken zuletzt eingezogen wurde. Dann die Rückseiten "
         "(…-rueckseiten.pdf) drucken.\n"},
    };
    for (const auto& [extra, line] : cases) {
        Args args = {"--signatures", "2", "-q", "heft.pdf"};
        args.insert(args.begin(), extra.begin(), extra.end());
        const ProgramRun run = run_program(CLI, args, dir.path());
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string plan = read_text(dir / "heft-bindelagen" / "druckplan.txt");
        // The expected text runs from the heading through the hint to the line that follows it, so
        // nothing may stand between them, such as the hint of the other mode.
        EXPECT_NE(plan.find("Druckhinweis:\n" + line +
                            "Jede Bindelage einzeln falten, sortieren und danach zum Buchblock zusammenlegen.\n"),
                  std::string::npos)
            << plan;
    }
}

// No --printer is given in the first run, so the sheet goes to the default printer, and the
// command suggested for the next step has to name that printer.
TEST(PrintCommandLine, TheAlignmentSheetPrintsOnBothSidesAndSaysHowToReadIt)
{
    const CupsTestServer server;
    const ProgramRun run = run_program(CLI, {"--print-alignment-sheet", "--sheet", "a3"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Compares the first line of the output as a whole; the suggested command comes later and is
    // looked for separately.
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')), "Halte das Ausrichtungsblatt mit der Vorderseite zu dir gegen das Licht. "
              "Die kräftigen Striche der Rückseite scheinen durch: Lies oben oder unten ab, bei welchem Millimeter der "
              "Skala der Strich steht (X, nach rechts positiv), und links oder rechts ebenso (Y, nach oben positiv). "
              "Bindorel verschiebt die Rückseiten bei diesem Drucker dann um das Gegenteil.");
    EXPECT_NE(run.out.find("Dann: bindorel-cli --print --printer " + DUPLEX_PRINTER + " --back-offset X,Y ...\n"),
              std::string::npos);
    const std::string prefix = "Druckauftrag ";
    // An ASSERT, because the next line cuts off the prefix and reads a number behind it. std::stoi
    // stops at the first character that is not a digit, here the space after the id.
    ASSERT_TRUE(run.err.starts_with(prefix)) << run.err;
    const int id = std::stoi(run.err.substr(prefix.size()));
    // Rebuilt with the id just read, so the log must consist of this one line.
    EXPECT_EQ(run.err, prefix + std::to_string(id) + " an " + DUPLEX_PRINTER + ": Ausrichtungsblatt.pdf\n");
    // The printed file is fetched further down, so the job has to be finished first.
    ASSERT_EQ(server.wait_for_job(id), "completed") << server.error_log();
    auto attributes = server.job_attributes(id);
    EXPECT_EQ(attributes["job-name"], "Ausrichtungsblatt.pdf");
    EXPECT_EQ(attributes["sides"], "two-sided-short-edge") << "as the booklet's sheets";
    // The marks are read against a millimetre scale, so a printer that scaled the page would
    // falsify the reading.
    EXPECT_EQ(attributes["print-scaling"], "none");
    EXPECT_EQ(attributes["media"], "iso_a3_297x420mm");
    const TempDir dir;
    // Two pages in one job: the front with the scale and the back whose strokes shine through.
    EXPECT_EQ(page_count(server.take_printed_pdf("Ausrichtungsblatt.pdf", id, dir / "printed.pdf")), 2);

    const ProgramRun simplex = run_program(CLI, {"--print-alignment-sheet", "--printer", SIMPLEX_PRINTER});
    EXPECT_EQ(simplex.status, 1);
    EXPECT_EQ(simplex.err, "bindorel-cli: Der Drucker „" + SIMPLEX_PRINTER +
                               "“ druckt nicht beidseitig. Von Hand beidseitig druckt das Ausrichtungsblatt der "
                               "Druckdialog des Fensters.\n");
}

// --back-offset shifts the backs of what is printed, here the halves written for printing by hand; the
// output itself stays byte for byte as without it.
TEST(PrintCommandLine, TheBackOffsetShiftsTheBacksOfTheHalves)
{
    const TempDir dir;
    write_numbered_pdf(dir / "heft.pdf", 8);
    // Indexed by run, then by page, then by number on the page; a point holds X at 0 and Y at 1.
    // Run 0 is without the offset, run 1 with it.
    std::vector<std::vector<std::vector<Point>>> fronts;
    std::vector<std::vector<std::vector<Point>>> backs;
    std::vector<std::string> booklets;
    for (const Args& extra : {Args{}, Args{"--back-offset", "-2,1.5"}}) {
        Args args = {"--split-duplex", "heft.pdf"};
        args.insert(args.begin(), extra.begin(), extra.end());
        const ProgramRun run = run_program(CLI, args, dir.path());
        ASSERT_EQ(run.status, 0) << run.err;
        // Both sides are truth values: the line has to be in the log exactly when an offset was
        // given. The option takes a decimal point, 1.5, while the German log writes 1,5.
        EXPECT_EQ(run.err.find("Für den Drucker angepasst: Versatz der Rückseiten ausgeglichen (X -2 mm, Y 1,5 mm).\n") !=
                      std::string::npos,
                  !extra.empty())
            << run.err;
        // Read inside the loop, because the next run writes to the same file names.
        fronts.push_back(printed_number_centres(dir / "heft-druckbogen-vorderseiten.pdf"));
        backs.push_back(printed_number_centres(dir / "heft-druckbogen-rueckseiten.pdf"));
        booklets.push_back(read_bytes(dir / "heft-druckbogen.pdf"));
    }
    // Byte equality shows that the shift goes into the halves alone; the booklet and, below, the
    // centres on the fronts do not move.
    EXPECT_EQ(booklets[0], booklets[1]);
    EXPECT_EQ(fronts[0], fronts[1]);
    // PDF lengths are in points, 72 to an inch of 25.4 mm, about 2.83 per millimetre. The offset
    // -2,1.5 thus moves the numbers by about -5.67 points in X and 4.25 in Y; the tolerance of 0.3
    // points is about a tenth of a millimetre.
    const double mm = 72.0 / 25.4;
    // Eight pages make two sheets, hence two backs. Asserted for both runs, because the loop
    // indexes both lists.
    ASSERT_EQ(backs[0].size(), 2u);
    ASSERT_EQ(backs[1].size(), 2u);
    for (std::size_t page = 0; page < 2; ++page) {
        for (std::size_t i = 0; i < backs[0][page].size(); ++i) {
            EXPECT_NEAR(backs[1][page][i][0] - backs[0][page][i][0], -2 * mm, 0.3);
            EXPECT_NEAR(backs[1][page][i][1] - backs[0][page][i][1], 1.5 * mm, 0.3);
        }
    }
}

TEST(PrintCommandLine, FitPrintableFitsTheSheetsOfAPrinterWithMargins)
{
    const CupsTestServer server;
    const std::string framed = "Bindorel-Rand";
    // The area is given in points as left, bottom, right, top. On A4, 595 by 842 points, it leaves
    // margins of 12 points at the sides and 18 at top and bottom; 18 points are 6.35 mm, the 6,4
    // mm of the log. The height keeps 806 of 842 points, 95.7 %, so a scale of 95 % fits while 96
    // % would not.
    server.add_queue(framed, true, "", {{"*ImageableArea A4/A4:", "*ImageableArea A4/A4: \"12 18 583 824\""}});
    const TempDir dir;
    const std::string stem = unique_stem("cfit");
    write_numbered_pdf(dir / (stem + ".pdf"), 8);
    const struct {
        std::string printer;
        std::vector<std::string> lines;  // what the log says about the printable area
        // Whether the printer receives the very bytes of the output file.
        bool same_document;
    } cases[] = {
        {DUPLEX_PRINTER, {"Der Drucker „" + DUPLEX_PRINTER + "“ druckt bis an den Rand; die Bögen bleiben, wie sie sind."}, true},
        {framed, {"Druckbereich von „" + framed + "“: Rand bis 6,4 mm.", "Für den Drucker angepasst: Bögen auf 95 % verkleinert."}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.printer);
        const ProgramRun run =
            run_program(CLI, {"--print", "--fit-printable", "--printer", c.printer, "--json", stem + ".pdf"}, dir.path());
        ASSERT_EQ(run.status, 0) << run.err;
        // Searched for with the line end, so a line that goes on with further words does not
        // count.
        for (const std::string& line : c.lines) {
            EXPECT_NE(run.err.find(line + "\n"), std::string::npos) << run.err;
        }
        const std::vector<JSON> jobs = items(JSON::parse(run.out), "print_jobs");
        ASSERT_EQ(jobs.size(), 1u);
        EXPECT_EQ(text_of(jobs[0], "file"), stem + "-druckbogen.pdf") << "the output, whichever file was sent";
        const int id = std::stoi(text_of(jobs[0], "id"));
        // Waits for the end of the job before the spooled document is compared.
        ASSERT_EQ(server.wait_for_job(id), "completed") << server.error_log();
        // Compares a comparison with the expectation: the printer without margins gets the output
        // itself, the framed one an adapted document. In both cases the result and the job name
        // still speak of the output file.
        EXPECT_EQ(server.spooled_document(id) == read_bytes(dir / (stem + "-druckbogen.pdf")), c.same_document);
        EXPECT_EQ(server.job_attributes(id)["job-name"], stem + "-druckbogen.pdf");
    }
    // Without the new options the printer gets the output itself.
    const ProgramRun plain = run_program(CLI, {"--print", "--printer", framed, "--json", "-q", stem + ".pdf"}, dir.path());
    ASSERT_EQ(plain.status, 0) << plain.err;
    const int id = std::stoi(text_of(items(JSON::parse(plain.out), "print_jobs").at(0), "id"));
    ASSERT_EQ(server.wait_for_job(id), "completed") << server.error_log();
    // The framed queue again, now without --fit-printable: its margins alone must not change what
    // is sent.
    EXPECT_EQ(server.spooled_document(id), read_bytes(dir / (stem + "-druckbogen.pdf")));
}

// The jobs the server holds, done or not.
int jobs_on_server()
{
    // The zero asks for the jobs of all users, and the last argument includes finished ones, so a
    // job that was printed quickly is still counted. The list is allocated by CUPS and has to be
    // freed. A failed query gives -1, so a comparison with 0 does not pass just because no answer
    // came.
    cups_job_t* jobs = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
    cupsFreeJobs(count, jobs);
    return count;
}

// Sixteen pages on four sheets: fronts 16|1, 14|3, 12|5, 10|7, backs 2|15, 4|13, 6|11, 8|9; in two
// signatures of two sheets: 8|1, 2|7, 6|3, 4|5 and 16|9, 10|15, 14|11, 12|13.
constexpr int CHOSEN_PAGES = 16;

// --sheets prints only the chosen sheets, front and back, as one two-sided job, read back from what the
// virtual printer wrote; with signatures per signature, in their order.
TEST(PrintCommandLine, SheetsPrintOnlyTheChosenSheetsAsOneJob)
{
    const CupsTestServer server;
    const TempDir dir;
    const std::string stem = unique_stem("bogen");
    write_numbered_pdf(dir / (stem + ".pdf"), CHOSEN_PAGES);
    struct Case {
        const char* name;
        Args args;
        // Used three times: as the file in the result, as the job's name and to find the printed
        // PDF.
        std::string title;
        std::vector<std::string> pages;
        std::string logged;
    };
    // The sheets are asked for out of order on purpose. "4,2" prints sheet 2 and then sheet 4,
    // front before back: 14|3, 4|13, 10|7, 8|9. "2:2, 1:1" means signature and sheet; it prints
    // 8|1, 2|7 of signature 1 before 14|11, 12|13 of signature 2.
    const std::vector<Case> cases = {
        {"sheets", {"--sheets", "4,2"}, stem + "-druckbogen-nachdruck.pdf", {"14 3", "4 13", "10 7", "8 9"},
         "Nachdruck: Bögen 2, 4.\n"},
        {"per signature", {"--signatures", "2", "--sheets", "2:2, 1:1"}, stem + "-bindelagen-nachdruck.pdf",
         {"8 1", "2 7", "14 11", "12 13"}, "Nachdruck: Lage 1: Bogen 1; Lage 2: Bogen 2.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Args args = {"--print", "--json", stem + ".pdf"};
        args.insert(args.begin(), c.args.begin(), c.args.end());
        const ProgramRun run = run_program(CLI, args, dir.path());
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.err.find(c.logged), std::string::npos) << run.err;
        // Takes the first line of the output alone as the JSON result.
        const std::vector<JSON> jobs = items(JSON::parse(run.out.substr(0, run.out.find('\n'))), "print_jobs");
        ASSERT_EQ(jobs.size(), 1U) << run.out;
        EXPECT_EQ(text_of(jobs[0], "file"), c.title);
        const int id = std::stoi(text_of(jobs[0], "id"));
        auto attributes = server.job_attributes(id);
        EXPECT_EQ(attributes["job-name"], c.title);
        EXPECT_EQ(attributes["sides"], "two-sided-short-edge");
        ASSERT_EQ(server.wait_for_job(id), "completed");
        // Each landscape sheet stands turned by a quarter on the portrait paper, all the same way.
        std::vector<std::string> pages;
        const std::vector<PrintedPage> printed = printed_pages(server.take_printed_pdf(c.title, id, dir / "printed.pdf"));
        for (const PrintedPage& page : printed) {
            pages.push_back(page.numbers);
            EXPECT_TRUE(page.turn == 90 || page.turn == 270) << page.numbers;
            // 90 and 270 degrees are both fine by themselves, but mixed in one job they would put
            // some sides on their heads against the others.
            EXPECT_EQ(page.turn, printed.front().turn) << page.numbers;
        }
        EXPECT_EQ(pages, c.pages);
        // The argument count tells the cases apart: the one with signatures has four arguments and
        // writes a folder, the other has two and writes a single file.
        EXPECT_TRUE(fs::exists(dir / (stem + (c.args.size() > 2 ? "-bindelagen" : "-druckbogen.pdf"))))
            << "the whole output is written as always";
    }
}

// A sheet or signature that is not there: refused, with the reason, before anything is sent or split.
TEST(PrintCommandLine, SheetsThatAreNotThereAreRefusedBeforeAnythingIsSent)
{
    const CupsTestServer server;
    const TempDir dir;
    write_numbered_pdf(dir / "heft.pdf", CHOSEN_PAGES);
    // Sixteen pages make four sheets, or two signatures of two. Every choice but the last mixes
    // sheets that exist with one that does not, and the valid part must not be printed either. In
    // the first case even the guide, which would go out first, has to wait for the check.
    const std::vector<std::pair<Args, std::string>> cases = {
        {{"--print", "--guide", "--sheets", "3-5"}, "Das Heft hat nur 4 Bögen; Bogen 5 gibt es nicht."},
        {{"--print", "--signatures", "2", "--sheets", "2:1, 3:1"}, "Es gibt nur 2 Lage(n); Lage 3 gibt es nicht."},
        {{"--split-duplex", "--sheets", "9"}, "Das Heft hat nur 4 Bögen; Bogen 9 gibt es nicht."},
    };
    for (const auto& [extra, reason] : cases) {
        SCOPED_TRACE(reason);
        Args args = {"-q", "heft.pdf"};
        args.insert(args.begin(), extra.begin(), extra.end());
        const ProgramRun run = run_program(CLI, args, dir.path());
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "bindorel-cli: heft.pdf: Diese Bögen gibt es nicht: " + reason + "\n");
    }
    // The server was started for this test, so one job from any of the runs above would show in
    // the count.
    EXPECT_EQ(jobs_on_server(), 0);
    // The name the fronts of the last case would have had.
    EXPECT_FALSE(fs::exists(dir / "heft-druckbogen-nachdruck-vorderseiten.pdf"));
}

// --split-duplex --sheets: the fronts and backs of the chosen sheets only, for the stack as it comes out.
TEST(PrintCommandLine, SplitDuplexOfChosenSheets)
{
    const TempDir dir;
    write_numbered_pdf(dir / "heft.pdf", CHOSEN_PAGES);
    struct Case {
        Args args;
        fs::path fronts;
        std::vector<std::string> front_pages;
        std::vector<std::string> back_pages;
    };
    // The chosen sheets form one pair of halves, even when they come from two signatures: 1:2
    // gives 6|3 with 4|5, and 2:1 gives 16|9 with 10|15. With --stack face-up the stack goes back
    // last sheet on top, so the backs run 8|9, 4|13.
    const std::vector<Case> cases = {
        {{"--sheets", "2,4"}, "heft-druckbogen-nachdruck-vorderseiten.pdf", {"14 3", "10 7"}, {"4 13", "8 9"}},
        {{"--sheets", "2,4", "--stack", "face-up"}, "heft-druckbogen-nachdruck-vorderseiten.pdf", {"14 3", "10 7"},
         {"8 9", "4 13"}},
        {{"--signatures", "2", "--sheets", "1:2,2:1"},
         fs::path("heft-bindelagen") / "heft-bindelagen-nachdruck-vorderseiten.pdf", {"6 3", "16 9"},
         {"4 5", "10 15"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fronts.string());
        Args args = {"--split-duplex", "--json", "-q", "heft.pdf"};
        args.insert(args.begin(), c.args.begin(), c.args.end());
        const ProgramRun run = run_program(CLI, args, dir.path());
        ASSERT_EQ(run.status, 0) << run.err;
        const std::vector<JSON> halves = items(JSON::parse(run.out), "duplex_halves");
        ASSERT_EQ(halves.size(), 1U) << run.out;
        EXPECT_EQ(text_of(halves[0], "fronts"), c.fronts.string());
        std::string backs = c.fronts.string();
        // The 12 is the length of "vorderseiten". The folder's name does not contain the word, so
        // the search finds it in the file name.
        backs.replace(backs.find("vorderseiten"), 12, "rueckseiten");
        EXPECT_EQ(text_of(halves[0], "backs"), backs);
        EXPECT_EQ(numbers(dir / c.fronts), c.front_pages);
        EXPECT_EQ(numbers(dir / backs), c.back_pages);
    }
}

// --guide: one upright, one-sided page before the booklet's jobs, named after the booklet, once.
TEST(PrintCommandLine, TheGuideIsPrintedFirst)
{
    const CupsTestServer server;
    const TempDir dir;
    const std::string stem = unique_stem("guide");
    write_numbered_pdf(dir / (stem + ".pdf"), CHOSEN_PAGES);
    struct Case {
        Args args;
        std::string guide;
        // The files expected after the guide, in the order of their jobs.
        std::vector<std::string> then;
        // Describes the whole booklet, even if --sheets prints just one of its sheets: the second
        // case still counts four.
        std::string facts;
    };
    const std::vector<Case> cases = {
        {{"--signatures", "2"},
         stem + "-bindelagen-anleitung.pdf",
         {(fs::path(stem + "-bindelagen") / (stem + "-lage-01.pdf")).string(),
          (fs::path(stem + "-bindelagen") / (stem + "-lage-02.pdf")).string()},
         "4 Bögen A4 in 2 Lagen zu je 2 Bögen, 16 Seiten A5"},
        {{"--sheets", "1"}, stem + "-druckbogen-anleitung.pdf", {stem + "-druckbogen-nachdruck.pdf"},
         "4 Bögen A4, 16 Seiten A5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guide);
        Args args = {"--print", "--guide", "--copies", "3", "--json", "-q", stem + ".pdf"};
        args.insert(args.begin(), c.args.begin(), c.args.end());
        const ProgramRun run = run_program(CLI, args, dir.path());
        ASSERT_EQ(run.status, 0) << run.err;
        const std::vector<JSON> jobs = items(JSON::parse(run.out), "print_jobs");
        ASSERT_EQ(jobs.size(), 1 + c.then.size()) << run.out;
        EXPECT_EQ(text_of(jobs[0], "file"), c.guide);
        for (std::size_t i = 0; i < c.then.size(); ++i) {
            EXPECT_EQ(text_of(jobs[i + 1], "file"), c.then[i]);
            // The server numbers jobs as they arrive, so rising ids prove that the guide was
            // submitted first and the signatures in order.
            EXPECT_LT(std::stoi(text_of(jobs[i], "id")), std::stoi(text_of(jobs[i + 1], "id")));
        }
        const int id = std::stoi(text_of(jobs[0], "id"));
        auto attributes = server.job_attributes(id);
        EXPECT_EQ(attributes["job-name"], c.guide);
        EXPECT_EQ(attributes["sides"], "one-sided");
        // --copies 3 applies to the booklet, as checked at the end of the loop; the guide is
        // needed once.
        EXPECT_EQ(attributes["copies"], "1");
        ASSERT_EQ(server.wait_for_job(id), "completed");
        const pdf::Path printed = server.take_printed_pdf(c.guide, id, dir / "guide.pdf");
        // One entry means one page, and 595 by 842 points is A4 upright.
        EXPECT_EQ(printed_sizes(printed), std::vector<std::string>{"595x842"});
        const std::string text = printed_text(printed);
        EXPECT_NE(text.find("Anleitung: das Heft binden"), std::string::npos) << text;
        EXPECT_NE(text.find(c.facts), std::string::npos) << text;
        EXPECT_EQ(server.job_attributes(std::stoi(text_of(jobs[1], "id")))["copies"], "3");
    }
}

TEST(PrintCommandLine, PrintOptionsOutOfPlaceAreUsageErrors)
{
    // Neither the input file nor a server is set up here: the arguments alone have to decide,
    // before anything is opened or contacted. The cases cover options without their mode, modes
    // that exclude each other, values out of range and options given twice, which are refused even
    // when both values agree. "1,5,0,5" shows why the offset needs decimal points: with commas the
    // two numbers cannot be told apart.
    const std::vector<std::pair<Args, std::string>> cases = {
        {{"--printer", "X", "a.pdf"}, "--printer und --copies gehen nur mit --print."},
        {{"--copies", "2", "a.pdf"}, "--printer und --copies gehen nur mit --print."},
        {{"--print", "--copies", "0", "a.pdf"}, "--copies erwartet eine ganze Zahl von 1 bis 999, nicht „0“."},
        {{"--print", "--split-duplex", "a.pdf"},
         "--print und --split-duplex passen nicht zusammen: Vorder- und Rückseiten werden von Hand gedruckt."},
        {{"--print", "--check", "a.pdf"}, "--check schreibt nichts; --print und --split-duplex passen nicht dazu."},
        {{"--stack", "face-up", "a.pdf"}, "--stack geht nur mit --split-duplex."},
        {{"--split-duplex", "--stack", "seitlich", "a.pdf"},
         "--stack erwartet face-down oder face-up, nicht „seitlich“."},
        {{"--feed", "face-up", "a.pdf"}, "--feed geht nur mit --split-duplex."},
        {{"--split-duplex", "--feed", "oben", "a.pdf"}, "--feed erwartet face-down oder face-up, nicht „oben“."},
        {{"--split-duplex", "--feed", "face-up", "--feed", "face-up", "a.pdf"}, "Option --feed ist mehrfach angegeben."},
        {{"--back-offset", "1.5,0", "a.pdf"}, "--back-offset geht nur mit --print oder --split-duplex."},
        {{"--print", "--order", "--back-offset", "1,0", "a.pdf"},
         "--back-offset gilt nur für druckfertige Bögen; --order passt nicht dazu."},
        {{"--print", "--back-offset", "1,5,0,5", "a.pdf"},
         "--back-offset: Der Versatz der Rückseiten ist X,Y in Millimetern von -10 bis 10 in Schritten von 0.5, "
         "mit Dezimalpunkt (etwa 1.5,-0.5), nicht „1,5,0,5“."},
        {{"--print", "--back-offset=1,0", "--back-offset=1,0", "a.pdf"}, "Option --back-offset ist mehrfach angegeben."},
        {{"--split-duplex", "--fit-printable", "a.pdf"},
         "--fit-printable geht nur mit --print: erst der Drucker nennt seinen Druckbereich."},
        {{"--print", "--order", "--fit-printable", "a.pdf"},
         "--fit-printable gilt nur für druckfertige Bögen; --order passt nicht dazu."},
        {{"--print-alignment-sheet", "a.pdf"},
         "--print-alignment-sheet druckt nur das Ausrichtungsblatt und nimmt keine Eingabe-PDF."},
        {{"--print-alignment-sheet", "--copies", "2"},
         "--print-alignment-sheet geht nur mit --printer und --sheet; --copies passt nicht dazu."},
    };
    for (const auto& [args, message] : cases) {
        const ProgramRun run = run_program(CLI, args);
        // Status 2 sets wrong usage apart from status 1, with which a run ends when the input or
        // the printing is refused.
        EXPECT_EQ(run.status, 2) << args[0];
        // The message has to be the first line; what follows it is not checked.
        EXPECT_EQ(run.err.substr(0, run.err.find('\n')), "bindorel-cli: " + message);
    }
}

}  // namespace
}  // namespace bindorel::testing
