// bindorel-cli as a user runs it: the real program on PDFs made in code.

#include "run_program.hpp"
#include "support/files.hpp"
#include "support/processes.hpp"
#include "support/reading.hpp"
#include "support/recipes.hpp"

#include <qpdf/JSON.hh>
#include <qpdf/QPDF.hh>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <optional>
#include <set>

#include <unistd.h>

namespace bindorel::testing {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

// The path of the built program comes from the build. It is kept as a string because one test
// needs its characters for exec.
const std::string CLI = BINDOREL_CLI;

// Runs the program to its end and gives back its status and what it wrote to the two output
// streams. A test that passes its own folder as working_dir can use bare file names, and messages
// then repeat those names exactly.
ProgramRun cli(const Args& args, const fs::path& working_dir = {})
{
    return run_program(CLI, args, working_dir);
}

// Lists a folder with all levels below it, as paths relative to it. Folders are entries too, so a
// signature run shows up as "Heft-bindelagen" and "Heft-bindelagen/druckplan.txt". Comparing two
// such sets reveals files that were left behind as well as files that are missing.
std::set<std::string> entries(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        names.insert(fs::relative(entry.path(), folder).string());
    }
    return names;
}

// A missing key is recorded as a failure and then answered with a JSON null. Without that failure,
// a test for null could not tell an absent member from one that is really null.
JSON member(const JSON& object, const std::string& key)
{
    std::optional<JSON> found;
    // qpdf offers the members through a callback that cannot end the walk early, so the wanted one
    // is remembered in found.
    object.forEachDictItem([&](const std::string& name, JSON value) {
        if (name == key) {
            found = value;
        }
    });
    EXPECT_TRUE(found.has_value()) << key;
    return found.value_or(JSON::makeNull());
}

// If the member is no number, the text stays empty and stoll throws after the failure is recorded,
// which ends the test at that point.
long long json_int(const JSON& object, const std::string& key)
{
    std::string text;
    EXPECT_TRUE(member(object, key).getNumber(text)) << key;
    return std::stoll(text);
}

// Gives the decoded text, without quotation marks and escapes. A member of another type records a
// failure and yields an empty text, so the caller can go on.
std::string json_text(const JSON& object, const std::string& key)
{
    std::string text;
    EXPECT_TRUE(member(object, key).getString(text)) << key;
    return text;
}

bool json_is_null(const JSON& object, const std::string& key)
{
    return member(object, key).isNull();
}

// Collects the elements so that they can be counted and indexed. A value that is not an array
// gives an empty list without any failure, which is why the callers that expect elements also
// check the size.
std::vector<JSON> json_items(const JSON& array)
{
    std::vector<JSON> items;
    array.forEachArrayItem([&](JSON item) { items.push_back(item); });
    return items;
}

// Both answers go to stdout with status 0 and leave stderr empty, since they were asked for; the
// usage text after a mistake goes to stderr instead.
TEST(BatchProgram, VersionAndHelp)
{
    const ProgramRun version = cli({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "bindorel-cli " BINDOREL_VERSION "\n");
    EXPECT_EQ(version.err, "");

    const ProgramRun help = cli({"--help"});
    EXPECT_EQ(help.status, 0);
    // Searching backwards from position 0 can match only at the very start, so this tests that the
    // help begins with the usage line.
    EXPECT_EQ(help.out.rfind("Aufruf: bindorel-cli [--order] [--signatures BLÄTTER] [-o AUSGABE]", 0), 0u);
    for (const char* option : {"--order", "--signatures", "--output", "--check", "--json", "--quiet", "--version",
                               "--sheet", "--rotate-landscape", "--creep", "--rtl", "--gutter", "--margin", "--scale",
                               "--trim-white", "--fold-marks"}) {
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
    EXPECT_EQ(help.err, "");
}

// Mistakes in the command line give status 2, apart from the status 1 of an input that cannot be
// processed. They must be found before any file is written, even when the inputs named are good.
TEST(BatchProgram, UsageErrorsExitWithTwoAndTouchNothing)
{
    // The folder holds two good PDFs, so that a row is refused for its options and not because an
    // input is missing.
    const TempDir dir;
    write_numbered_pdf(dir / "a.pdf", 4);
    write_numbered_pdf(dir / "b.pdf", 4);
    // The rows with "-" cover limits of the standard streams: stdin has no name to derive an
    // output from and so needs -o, while stdout can take a single PDF and nothing else, which
    // rules out signatures, --json and printing.
    const std::vector<std::pair<Args, std::string>> cases = {
        {{}, "bindorel-cli: Keine Eingabe-PDF angegeben."},
        {{"--bogus", "a.pdf"}, "bindorel-cli: Unbekannte Option: --bogus"},
        {{"-o", "x.pdf", "a.pdf", "b.pdf"}, "bindorel-cli: -o/--output geht nur mit einer einzigen Eingabe-PDF."},
        {{"--signatures", "0", "a.pdf"},
         "bindorel-cli: --signatures erwartet eine ganze Zahl von 1 bis 25, nicht „0“."},
        {{"a.pdf", "--check", "-o", "x.pdf"}, "bindorel-cli: --check schreibt nichts; -o/--output passt nicht dazu."},
        {{"--order", "--creep", "0.1", "a.pdf"},
         "bindorel-cli: --creep gilt nur für druckfertige Bögen; --order passt nicht dazu."},
        {{"--fold-marks", "--order", "a.pdf"},
         "bindorel-cli: --fold-marks gilt nur für druckfertige Bögen; --order passt nicht dazu."},
        {{"--gutter", "30", "a.pdf"}, "bindorel-cli: --gutter erwartet ganze Millimeter von 0 bis 20, nicht „30“."},
        {{"-"}, "bindorel-cli: Die Eingabe - (Standardeingabe) braucht -o/--output."},
        {{"a.pdf", "-"}, "bindorel-cli: Die Eingabe - (Standardeingabe) braucht -o/--output."},
        {{"--signatures", "2", "-o", "-", "a.pdf"},
         "bindorel-cli: -o - schreibt eine einzige PDF auf die Standardausgabe; mit --signatures entstehen "
         "mehrere Dateien."},
        {{"--json", "-o", "-", "a.pdf"},
         "bindorel-cli: -o - schreibt die PDF auf die Standardausgabe; --json passt nicht dazu."},
        {{"--split-duplex", "-o", "-", "a.pdf"},
         "bindorel-cli: -o - schreibt die PDF auf die Standardausgabe; --print und --split-duplex brauchen "
         "eine Datei."},
    };
    for (const auto& [args, first_line] : cases) {
        SCOPED_TRACE(first_line);
        const ProgramRun run = cli(args, dir.path());
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        const std::vector<std::string> err = lines_of(run.err);
        // Three lines are expected: the reason, the usage line and the pointer to the help. The
        // count is asserted first because the checks below read by index.
        ASSERT_EQ(err.size(), 3u);
        EXPECT_EQ(err[0], first_line);
        EXPECT_EQ(err[2], "Mehr dazu: bindorel-cli --help");
        // Compared after each row, so the row that wrote something is the one that fails.
        EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"a.pdf", "b.pdf"}));
    }
}

// Sends one set of options through the whole program and looks for it in the places a user sees:
// the check line, the log, the print plan and the size of the written page.
TEST(BatchProgram, BookletOptionsReachCheckOutputAndPrintPlan)
{
    const TempDir dir;
    write_numbered_pdf(dir / "Heft.pdf", 10);
    const Args options = {"--sheet", "a3", "--rotate-landscape", "--creep", "0,1", "--rtl"};
    // The arguments come in by value, so the shared options can be put in front without changing
    // the caller's list or the options themselves.
    const auto with = [&options](Args args) {
        args.insert(args.begin(), options.begin(), options.end());
        return args;
    };

    const ProgramRun check = cli(with({"--check", "Heft.pdf"}), dir.path());
    EXPECT_EQ(check.status, 0) << check.err;
    // Ten pages are padded to 12, which makes 2 blanks. At 4 pages a sheet that is 3 sheets with 6
    // printed sides.
    EXPECT_EQ(check.out, "10 Eingabeseite(n) · 3 Blatt/Blätter · 6 A3-Seiten · 2 leere Seite(n)\n");

    const ProgramRun run = cli(with({"--signatures", "5", "Heft.pdf"}), dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> log = lines_of(run.err);
    // The log is read by index below, so its length is asserted first.
    ASSERT_GT(log.size(), 5u);
    EXPECT_EQ(log[4], "Modus: Druckfertige A3-Bögen erzeugen.");
    // With --rtl the two halves of a side change places. Read from left to right, the first front
    // would be blank and 1; here page 1 comes first.
    EXPECT_EQ(log[5], "Vorderseite: Seiten 1 und leer.");

    std::ifstream plan_file(dir / "Heft-bindelagen" / "druckplan.txt");
    std::vector<std::string> plan;
    for (std::string line; std::getline(plan_file, line);) {
        plan.push_back(line);
    }
    // The fixed number of lines guards the indexes used below and also notices a line added to or
    // lost from the plan.
    ASSERT_EQ(plan.size(), 16u);
    EXPECT_EQ(plan[3], "Modus: Druckfertige A3-Bögen");
    // Only settings that differ from their defaults are listed here, and the thickness is shown
    // with a decimal comma, as the text is German.
    EXPECT_EQ(plan[4], "Optionen: Bogen A3, Querformat gedreht, Papierstärke 0,10 mm, Bindung rechts");
    EXPECT_EQ(plan[14], "A3 quer, beidseitig drucken, an der kurzen Seite spiegeln.");

    QPDF written;
    // Ten pages need 3 sheets, fewer than the 5 allowed, so the whole booklet is in the first
    // signature file.
    written.processFile((dir / "Heft-bindelagen" / "Heft-lage-01.pdf").string().c_str());
    QPDFObjectHandle first = written.getAllPages().at(0);
    const QPDFObjectHandle::Rectangle box = first.getKey("/MediaBox").getArrayAsRectangle();
    // A3 in landscape is 420 by 297 mm. PDF measures in points of 1/72 inch, so the width is 420 *
    // 72 / 25.4, about 1190.55. The tolerance allows for rounding when the number is written and
    // read back.
    EXPECT_NEAR(box.urx, 420 * 72 / 25.4, 1e-9);
    EXPECT_NEAR(box.ury, 297 * 72 / 25.4, 1e-9);
}

// Follows the options that place a page in its half of the sheet. Their effect on the drawing is
// not looked at here, only that the log, the JSON and the print plan tell of them.
TEST(BatchProgram, PageLayoutOptionsReachLogJsonAndPrintPlan)
{
    const TempDir dir;
    write_numbered_pdf(dir / "Heft.pdf", 10);
    const ProgramRun run = cli({"--gutter", "5", "--margin=3", "--scale", "actual", "--fold-marks", "--signatures",
                                "5", "--json", "Heft.pdf"},
                               dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    // A4 pages at actual size are larger than an A5 cell: every page is named as cut.
    const std::vector<std::string> log = lines_of(run.err);
    // The line is searched for in the whole log, so other lines may come before it without
    // breaking the test.
    EXPECT_NE(std::find(log.begin(), log.end(),
                        "Originalgröße: Seite(n) 1-10 passen nicht in ihre Zelle und werden dort abgeschnitten."),
              log.end());
    // Searched as a piece of text rather than parsed, because the two decimals of creep_mm would
    // be lost in a comparison of numbers.
    EXPECT_NE(run.out.find(R"("options":{"sheet":"a4","rotate_landscape":false,"creep_mm":0.00,"rtl":false,)"
                           R"("gutter_mm":5,"margin_mm":3,"scale":"actual","trim_white":false,"fold_marks":true,)"
                           R"("balance_signatures":false})"),
              std::string::npos)
        << run.out;

    std::ifstream plan_file(dir / "Heft-bindelagen" / "druckplan.txt");
    std::vector<std::string> plan;
    for (std::string line; std::getline(plan_file, line);) {
        plan.push_back(line);
    }
    ASSERT_GT(plan.size(), 4u);
    // The options are on the fifth line of the plan, and the settings the call did not change,
    // such as the paper size, are missing from it.
    EXPECT_EQ(plan[4], "Optionen: Bundsteg 5 mm, Rand 3 mm, Originalgröße, Falzmarken");
}

// Twenty-two pages are padded to 24, which is 6 sheets. Filling signatures up to the limit of 4
// would give 4 and 2 sheets; balanced, both get 3. The first then holds pages 1 to 12, the second
// pages 13 to 22 and 2 blanks.
TEST(BatchProgram, BalancedSignaturesReachLogJsonAndPrintPlan)
{
    const TempDir dir;
    write_numbered_pdf(dir / "Heft.pdf", 22);
    const ProgramRun run = cli({"--signatures", "4", "--balance-signatures", "--json", "Heft.pdf"}, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> log = lines_of(run.err);
    for (const std::string& line : {std::string("Bindelagen: 2 Lage(n) mit maximal 4 Blatt/Blättern pro Lage, ausgeglichen."),
                                    std::string("Lage 01: Seiten 1-12, 3 Blatt/Blätter."),
                                    std::string("Lage 02: Seiten 13-22, 3 Blatt/Blätter.")}) {
        EXPECT_NE(std::find(log.begin(), log.end(), line), log.end()) << line;
    }
    // The second signature shows the balance best: 10 input pages padded to 12, where filling to
    // the limit would have started it at page 17.
    EXPECT_NE(run.out.find(R"({"index":2,"first_page":13,"last_page":22,"input_pages":10,"padded_pages":12,)"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find(R"("fold_marks":false,"balance_signatures":true})"), std::string::npos) << run.out;

    std::ifstream plan_file(dir / "Heft-bindelagen" / "druckplan.txt");
    std::vector<std::string> plan;
    for (std::string line; std::getline(plan_file, line);) {
        plan.push_back(line);
    }
    ASSERT_GT(plan.size(), 4u);
    EXPECT_EQ(plan[4], "Optionen: Lagen ausgeglichen");
}

// Without -o the outputs belong next to the input, wherever the program was started. The input
// therefore lies in one folder while the program runs in another, which must stay empty.
TEST(BatchProgram, WritesBesideTheInputUnderTheWindowsNames)
{
    const TempDir work;
    const TempDir elsewhere;
    write_numbered_pdf(elsewhere / "Heft.pdf", 6);

    // One row: the options, the complete set of entries they must create beside the input, and one
    // of the PDFs with its number of pages.
    struct Case {
        Args options;
        std::set<std::string> written;
        std::string pdf;
        int pages;
    };
    // Six pages are padded to 8, or 2 sheets. As sheets that is 4 sides, in page order all 8
    // pages. With one sheet per signature each file has half of it: 2 sides or 4 pages.
    const std::vector<Case> cases = {
        {{}, {"Heft-druckbogen.pdf"}, "Heft-druckbogen.pdf", 4},
        {{"--order"}, {"Heft-seitenfolge.pdf"}, "Heft-seitenfolge.pdf", 8},
        {{"--signatures", "1"},
         {"Heft-bindelagen", "Heft-bindelagen/Heft-lage-01.pdf", "Heft-bindelagen/Heft-lage-02.pdf",
          "Heft-bindelagen/druckplan.txt"},
         "Heft-bindelagen/Heft-lage-01.pdf",
         2},
        {{"--order", "--signatures", "1"},
         {"Heft-bindelagen", "Heft-bindelagen/Heft-lage-01.pdf", "Heft-bindelagen/Heft-lage-02.pdf",
          "Heft-bindelagen/druckplan.txt"},
         "Heft-bindelagen/Heft-lage-02.pdf",
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pdf);
        // Clears what the row before wrote, so that each row is judged alone. The names are a
        // finished set, so deleting does not disturb the loop. A folder sorts before its contents
        // and goes first; remove_all then finds the contents gone, which is no error.
        for (const std::string& name : entries(elsewhere.path())) {
            if (name != "Heft.pdf") {
                fs::remove_all(elsewhere / name);
            }
        }
        Args args = c.options;
        args.push_back((elsewhere / "Heft.pdf").string());
        const ProgramRun run = cli(args, work.path());
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "");

        // The input is added here rather than in the rows, and its presence in the comparison also
        // shows that the run did not remove it.
        std::set<std::string> expected = c.written;
        expected.insert("Heft.pdf");
        EXPECT_EQ(entries(elsewhere.path()), expected);
        EXPECT_TRUE(entries(work.path()).empty()) << "nothing lands in the current folder";
        EXPECT_EQ(page_count(elsewhere / c.pdf), c.pages);
    }
}

// The log is fixed line by line for a small booklet. It goes to stderr, leaving stdout free for
// results.
TEST(BatchProgram, PassesTheEnginesLogToStderr)
{
    const TempDir dir;
    write_numbered_pdf(dir / "Heft.pdf", 6);

    const ProgramRun run = cli({"Heft.pdf"}, dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    // Six pages and 2 blanks make 8, with the blanks as pages 7 and 8. The outer sheet carries 8
    // and 1 on its front and 2 and 7 on its back, hence the two halves shown as blank; the inner
    // sheet carries 6 and 3, then 4 and 5.
    EXPECT_EQ(lines_of(run.err), (std::vector<std::string>{
                                  "Eingabe: 6 Seite(n).",
                                  "2 leere Seite(n) werden ergänzt.",
                                  "Modus: Druckfertige A4-Bögen erzeugen.",
                                  "Vorderseite: Seiten leer und 1.",
                                  "Rückseite: Seiten 2 und leer.",
                                  "Vorderseite: Seiten 6 und 3.",
                                  "Rückseite: Seiten 4 und 5.",
                                  "Fertig: Heft-druckbogen.pdf",
                              }));
    // Not a terminal: no progress bar, no control characters.
    EXPECT_EQ(run.err.find_first_of("\r\x1b"), std::string::npos);

    // --quiet silences the log but must not stop the work, so the written file is counted as well.
    const ProgramRun quiet = cli({"--quiet", "--order", "Heft.pdf"}, dir.path());
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(page_count(dir / "Heft-seitenfolge.pdf"), 8);
}

// Covers what -o may name: a file, a folder for signatures, a folder for a single output, and
// paths that have to be refused. The steps build on each other in one folder, so their order
// matters.
TEST(BatchProgram, ExplicitOutputs)
{
    const TempDir dir;
    write_numbered_pdf(dir / "Heft.pdf", 5);

    // A single output gets ".pdf" in place of another suffix; missing folders are created.
    ProgramRun run = cli({"-q", "Heft.pdf", "-o", "neu/Mein Heft.final"}, dir.path());
    EXPECT_EQ(run.status, 0) << run.err;
    // The five pages are padded to 8 and printed on 4 sides. The name keeps its inner blank and
    // loses only ".final".
    EXPECT_EQ(page_count(dir / "neu" / "Mein Heft.pdf"), 4);
    EXPECT_FALSE(fs::exists(dir / "neu" / "Mein Heft.final"));

    run = cli({"-q", "--signatures", "1", "--output=lagen", "Heft.pdf"}, dir.path());
    EXPECT_EQ(run.status, 0) << run.err;
    // With signatures the name given by -o is the folder itself, and the plan is put in it beside
    // the signatures.
    EXPECT_EQ(entries(dir / "lagen"),
              (std::set<std::string>{"Heft-lage-01.pdf", "Heft-lage-02.pdf", "druckplan.txt"}));

    // Signatures need a folder: an existing file is refused and stays as it was.
    std::ofstream(dir / "belegt.txt") << "bleibt";
    run = cli({"--signatures", "1", "-o", "belegt.txt", "Heft.pdf"}, dir.path());
    EXPECT_EQ(run.status, 1);
    // The whole of stderr is compared, which also shows that no log line came before the refusal.
    EXPECT_EQ(run.err, "bindorel-cli: Heft.pdf: Für Bindelagen muss die Ausgabe ein Ordner sein.\n");
    std::ifstream kept(dir / "belegt.txt");
    // Read back to its end, so both a replaced and a merely emptied file would be noticed.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "bleibt");

    // Without signatures, a folder takes the output under the name it would get beside the input: an
    // existing folder, one named with a trailing slash (created), and the working folder itself.
    fs::create_directory(dir / "Ziel");
    // Each row has its own output name or folder, so a file from an earlier row cannot make a
    // later one pass.
    const struct {
        Args args;
        const char* written;
        int pages;  // 4 A4 sheets, or the 8 reordered pages
    } into_folders[] = {
        {{"-o", "Ziel", "Heft.pdf"}, "Ziel/Heft-druckbogen.pdf", 4},
        {{"--order", "-o", "Ziel/", "Heft.pdf"}, "Ziel/Heft-seitenfolge.pdf", 8},
        {{"-o", "Neu/", "Heft.pdf"}, "Neu/Heft-druckbogen.pdf", 4},
        {{"--order", "-o", ".", "Heft.pdf"}, "Heft-seitenfolge.pdf", 8},
    };
    for (const auto& [args, written, pages] : into_folders) {
        SCOPED_TRACE(written);
        // The row is const, so -q is put in front of a copy.
        Args quiet = args;
        quiet.insert(quiet.begin(), "-q");
        run = cli(quiet, dir.path());
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(page_count(dir / written), pages);
    }
    // A folder must win over the rule that gives an output the suffix ".pdf"; otherwise the name
    // "Ziel" would have become this file.
    EXPECT_FALSE(fs::exists(dir / "Ziel.pdf"));
    EXPECT_FALSE(fs::exists(dir / "Neu.pdf"));
    // The input is never replaced by its own booklet.
    const std::string before = read_bytes(dir / "Heft.pdf");
    run = cli({"-o", "Heft.pdf", "Heft.pdf"}, dir.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "bindorel-cli: Heft.pdf: Die Ausgabe darf nicht die Eingabe-PDF selbst sein.\n");
    // Comparing the bytes is stricter than counting pages, as the input and its booklet could have
    // the same number of pages.
    EXPECT_EQ(read_bytes(dir / "Heft.pdf"), before);

    // With signatures an existing folder is the signature folder itself, as before.
    run = cli({"-q", "--signatures", "1", "-o", "Ziel", "Heft.pdf"}, dir.path());
    EXPECT_EQ(run.status, 0) << run.err;
    // The folder still holds the single outputs from above, so this asks only for the new file and
    // does not list the contents.
    EXPECT_TRUE(fs::exists(dir / "Ziel" / "Heft-lage-02.pdf"));
}

// Reads the JSON through a parser rather than as text, and compares it with the files on disk, so
// the numbers reported must be the numbers written.
TEST(BatchProgram, JsonResultHoldsEveryFieldAndParses)
{
    const TempDir dir;
    write_numbered_pdf(dir / "Heft.pdf", 45);
    write_numbered_pdf(dir / "Kurz.pdf", 6);

    ProgramRun run = cli({"--json", "--quiet", "--signatures", "5", "Heft.pdf"}, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    // One input gives one line, which lets a reader take stdout line by line.
    ASSERT_EQ(lines_of(run.out).size(), 1u);
    const JSON split = JSON::parse(run.out);
    EXPECT_EQ(json_text(split, "input"), "Heft.pdf");
    EXPECT_EQ(json_int(split, "input_pages"), 45);
    EXPECT_EQ(json_int(split, "padded_pages"), 48);
    EXPECT_EQ(json_int(split, "blanks_added"), 3);
    // Forty-five pages are padded to 48, giving 12 sheets and 24 sides. Five sheets hold 20 pages,
    // so the signatures take 20, 20 and the last 5 pages.
    EXPECT_EQ(json_int(split, "sheets"), 12);
    EXPECT_EQ(json_int(split, "output_pages"), 24);
    EXPECT_EQ(json_text(split, "mode"), "sheets");
    EXPECT_EQ(json_int(split, "signature_count"), 3);
    EXPECT_EQ(json_int(split, "sheets_per_signature"), 5);
    EXPECT_EQ(json_text(split, "print_plan_path"), "Heft-bindelagen/druckplan.txt");
    // The path in the JSON is relative, like the input was, and is joined to the working folder of
    // the run to find the file.
    EXPECT_TRUE(fs::exists(dir / json_text(split, "print_plan_path")));

    const std::vector<JSON> signatures = json_items(member(split, "signatures"));
    const std::vector<JSON> outputs = json_items(member(split, "output_paths"));
    ASSERT_EQ(signatures.size(), 3u);
    ASSERT_EQ(outputs.size(), 3u);
    // The last signature is padded on its own, from 5 pages to 8 with 3 blanks on 2 sheets; the
    // full ones need no blanks.
    const std::vector<std::array<int, 7>> expected = {
        // index, first, last, input, padded, blanks, sheets
        {1, 1, 20, 20, 20, 0, 5},
        {2, 21, 40, 20, 20, 0, 5},
        {3, 41, 45, 5, 8, 3, 2},
    };
    // The counts were asserted above, so the three lists can share one index.
    for (std::size_t i = 0; i < signatures.size(); ++i) {
        SCOPED_TRACE(i);
        const JSON& signature = signatures[i];
        EXPECT_EQ(json_int(signature, "index"), expected[i][0]);
        EXPECT_EQ(json_int(signature, "first_page"), expected[i][1]);
        EXPECT_EQ(json_int(signature, "last_page"), expected[i][2]);
        EXPECT_EQ(json_int(signature, "input_pages"), expected[i][3]);
        EXPECT_EQ(json_int(signature, "padded_pages"), expected[i][4]);
        EXPECT_EQ(json_int(signature, "blanks_added"), expected[i][5]);
        EXPECT_EQ(json_int(signature, "sheets"), expected[i][6]);
        // In sheets mode a side carries two pages, so there are half as many output pages as
        // padded pages.
        EXPECT_EQ(json_int(signature, "output_pages"), expected[i][4] / 2);
        const std::string path = json_text(signature, "output_path");
        EXPECT_EQ(path, "Heft-bindelagen/Heft-lage-0" + std::to_string(i + 1) + ".pdf");
        std::string listed;
        // The same path must be in the list of outputs at the same position, so readers may use
        // either place.
        EXPECT_TRUE(outputs[i].getString(listed));
        EXPECT_EQ(listed, path);
        EXPECT_EQ(page_count(dir / path), expected[i][4] / 2);
    }

    // One line per input, in input order; the log stays on stderr.
    run = cli({"--json", "--order", "Kurz.pdf", (dir / "Heft.pdf").string()}, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> results = lines_of(run.out);
    ASSERT_EQ(results.size(), 2u);
    const JSON first = JSON::parse(results[0]);
    const JSON second = JSON::parse(results[1]);
    EXPECT_EQ(json_text(first, "input"), "Kurz.pdf");
    EXPECT_EQ(json_text(first, "mode"), "order");
    // In a run without signatures these two members are present and null, rather than left out.
    EXPECT_TRUE(json_is_null(first, "sheets_per_signature"));
    EXPECT_TRUE(json_is_null(first, "print_plan_path"));
    EXPECT_EQ(json_int(first, "output_pages"), 8);
    EXPECT_EQ(json_int(second, "input_pages"), 45);
    const std::vector<JSON> second_outputs = json_items(member(second, "output_paths"));
    ASSERT_EQ(second_outputs.size(), 1u);
    std::string second_output;
    EXPECT_TRUE(second_outputs[0].getString(second_output));
    // The second input was given with its full path, and its output is reported in the same form,
    // while the first stays relative.
    EXPECT_EQ(second_output, (dir / "Heft-seitenfolge.pdf").string());
    EXPECT_NE(run.err.find("Eingabe: 45 Seite(n)."), std::string::npos);
}

// The check works out the numbers of a run without making it. A listing of the folder from before
// and after shows that nothing was written.
TEST(BatchProgram, CheckPrintsTheLiveCheckAndWritesNothing)
{
    const TempDir dir;
    write_numbered_pdf(dir / "Zehn.pdf", 10);
    write_numbered_pdf(dir / "Fuenfzig.pdf", 50);
    const std::set<std::string> before = entries(dir.path());

    ProgramRun run = cli({"--check", "Zehn.pdf"}, dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "10 Eingabeseite(n) · 3 Blatt/Blätter · 6 A4-Seiten · 2 leere Seite(n)\n");
    EXPECT_EQ(run.err, "");

    run = cli({"--check", "--signatures", "5", "Fuenfzig.pdf"}, dir.path());
    EXPECT_EQ(run.status, 0);
    // Fifty pages are padded to 52, which is 13 sheets or 26 sides. At no more than 5 sheets a
    // signature they need three: 5, 5 and 3.
    EXPECT_EQ(run.out,
              "50 Eingabeseite(n) · 3 Bindelage(n) · max. 5 Blatt pro Lage · 13 Blatt/Blätter gesamt · "
              "26 A4-Seiten · 2 leere Seite(n)\n");

    // Several inputs: each line names its input.
    run = cli({"--check", "--order", "Zehn.pdf", "Fuenfzig.pdf"}, dir.path());
    EXPECT_EQ(run.status, 0);
    // In order mode the pages are not put on sides, so the padded count itself is reported: 12 and
    // 52. The name comes first only because there are two inputs.
    EXPECT_EQ(run.out,
              "Zehn.pdf: 10 Eingabeseite(n) · 3 Blatt/Blätter · 12 Ausgabeseiten · 2 leere Seite(n)\n"
              "Fuenfzig.pdf: 50 Eingabeseite(n) · 13 Blatt/Blätter · 52 Ausgabeseiten · 2 leere Seite(n)\n");

    run = cli({"--check", "--json", "Zehn.pdf"}, dir.path());
    EXPECT_EQ(run.status, 0);
    const JSON plan = JSON::parse(run.out);
    EXPECT_EQ(json_int(plan, "output_pages"), 6);
    // A plan has signatures but no files, so the list of outputs is empty and each signature's
    // path is null.
    EXPECT_TRUE(json_items(member(plan, "output_paths")).empty());
    EXPECT_TRUE(json_is_null(json_items(member(plan, "signatures")).at(0), "output_path"));

    EXPECT_EQ(entries(dir.path()), before);
}

// One bad input must not cost the user the others. Each kind of refusal is first tried alone, then
// in a batch, and finally the clashes between inputs of one call are tried.
TEST(BatchProgram, RefusedInputsExitWithOneAndTheOthersStillRun)
{
    const TempDir dir;
    write_numbered_pdf(dir / "gut.pdf", 4);
    write_numbered_pdf(dir / "auch-gut.pdf", 3);
    write_pdf(dir / "leer.pdf", DocumentRecipe{});
    // A password that has to be typed to open the file makes it unreadable for the program,
    // whatever its pages hold.
    DocumentRecipe locked = numbered_pages(2);
    locked.user_password = "geheim";
    write_pdf(dir / "gesperrt.pdf", locked);
    // A folder with a PDF's name, so the name alone would not give it away.
    fs::create_directory(dir / "ordner.pdf");

    const std::vector<std::pair<std::string, std::string>> refusals = {
        {"fehlt.pdf", "Die Eingabe-PDF wurde nicht gefunden."},
        {"ordner.pdf", "Die Eingabe ist ein Ordner, keine PDF."},
        {"leer.pdf", "Die PDF enthält keine Seiten."},
        {"gesperrt.pdf", "Verschlüsselte PDFs werden nicht unterstützt."},
    };
    // The check has to refuse the same inputs in the same words, or a user could rely on a check
    // that passes and then see the run fail.
    for (const bool check : {false, true}) {
        for (const auto& [input, message] : refusals) {
            SCOPED_TRACE(input + (check ? " --check" : ""));
            const ProgramRun run = check ? cli({"--check", input}, dir.path()) : cli({"-q", input}, dir.path());
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.out, "");
            // With -q, or with --check, no log is expected, so the refusal must be the whole of
            // stderr.
            EXPECT_EQ(run.err, "bindorel-cli: " + input + ": " + message + "\n");
        }
    }
    // The refusal must leave no file behind, not even an empty one.
    EXPECT_FALSE(fs::exists(dir / "leer-druckbogen.pdf"));
    EXPECT_FALSE(fs::exists(dir / "gesperrt-druckbogen.pdf"));

    // A file that is no PDF at all: a German sentence with the PDF library's text, the path named once.
    std::ofstream(dir / "text.pdf") << "Das ist keine PDF.\n";
    ProgramRun run = cli({"-q", "text.pdf"}, dir.path());
    EXPECT_EQ(run.status, 1);
    // The text in brackets is worded by the PDF library, so this line depends on that library's
    // message.
    EXPECT_EQ(run.err, "bindorel-cli: text.pdf: Die Datei ist keine PDF. (unable to find trailer dictionary while "
                       "recovering damaged file)\n");

    // A batch goes on after a refusal, and the status still tells of it.
    // With --json every input has its line, a refused one its message, with and without --check.
    for (const bool check : {false, true}) {
        SCOPED_TRACE(check ? "--check" : "run");
        // The missing input stands between two good ones, which shows both that the work goes on
        // after it and that the lines keep the order of the inputs.
        Args args = {"-q", "--json", "gut.pdf", "fehlt.pdf", "auch-gut.pdf"};
        if (check) {
            args.insert(args.begin(), "--check");
        }
        run = cli(args, dir.path());
        EXPECT_EQ(run.status, 1);
        // --quiet silences the log, not the errors.
        EXPECT_EQ(run.err, "bindorel-cli: fehlt.pdf: Die Eingabe-PDF wurde nicht gefunden.\n");
        const std::vector<std::string> results = lines_of(run.out);
        ASSERT_EQ(results.size(), 3u);
        EXPECT_EQ(json_text(JSON::parse(results[0]), "input"), "gut.pdf");
        EXPECT_EQ(json_int(JSON::parse(results[0]), "input_pages"), 4);
        // A refused input has just its name and the reason, the same reason as on stderr.
        EXPECT_EQ(results[1], R"({"input":"fehlt.pdf","error":"Die Eingabe-PDF wurde nicht gefunden."})");
        EXPECT_EQ(json_text(JSON::parse(results[2]), "input"), "auch-gut.pdf");
    }
    // Three pages are padded to 4, so both booklets are one sheet with 2 sides.
    EXPECT_EQ(page_count(dir / "gut-druckbogen.pdf"), 2);
    EXPECT_EQ(page_count(dir / "auch-gut-druckbogen.pdf"), 2);

    // Two inputs that would share an output: the first result is kept, the second input refused.
    write_numbered_pdf(dir / "Heft.pdf", 4);
    write_numbered_pdf(dir / "Heft", 8);
    // "Heft" and "Heft.pdf" lead to the same output name although they are different files. The
    // third argument is the first file again, by its full path, and must be reported as a
    // repetition rather than as a clash of outputs.
    run = cli({"-q", "Heft.pdf", "Heft", (dir / "Heft.pdf").string()}, dir.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "bindorel-cli: Heft: Die Ausgabe Heft-druckbogen.pdf wurde in diesem Aufruf schon aus einer "
              "anderen Eingabe erzeugt.\n"
              "bindorel-cli: " + (dir / "Heft.pdf").string() +
                  ": Die Eingabe-PDF ist in diesem Aufruf schon einmal angegeben.\n");
    // Two pages come from the input with 4 pages; the one with 8 would have made 4. The count
    // therefore tells whose booklet was kept.
    EXPECT_EQ(page_count(dir / "Heft-druckbogen.pdf"), 2);

    // Names that differ only in the case of ".pdf" are two inputs with two booklets.
    write_numbered_pdf(dir / "Zwilling.pdf", 4);
    // Needs a file system that tells upper from lower case; on another one this would overwrite
    // the file just made.
    write_numbered_pdf(dir / "Zwilling.PDF", 8);
    run = cli({"-q", "Zwilling.pdf", "Zwilling.PDF"}, dir.path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(page_count(dir / "Zwilling-druckbogen.pdf"), 2);
    // The suffix in capitals stays part of the name, which keeps the two outputs apart. Eight
    // pages give 4 sides.
    EXPECT_EQ(page_count(dir / "Zwilling.PDF-druckbogen.pdf"), 4);
}

// One file named twice, however it is written, is processed once; the repetitions are refused as such.
TEST(BatchProgram, TheSameInputTwiceIsRefusedAsSuch)
{
    const TempDir dir;
    write_numbered_pdf(dir / "Heft.pdf", 4);
    // Exists only so that "./sub/../Heft.pdf" can be resolved by the system.
    fs::create_directory(dir / "sub");
    fs::create_symlink(dir / "Heft.pdf", dir / "Verweis.pdf");
    const std::string again = ": Die Eingabe-PDF ist in diesem Aufruf schon einmal angegeben.";
    // Each row lists the arguments and those of them that must be refused, spelled as they were
    // typed.
    const struct {
        const char* name;
        Args args;
        std::vector<std::string> refused;
    } cases[] = {
        {"twice as written", {"Heft.pdf", "Heft.pdf"}, {"Heft.pdf"}},
        {"relative, dotted and absolute",
         {"Heft.pdf", "./sub/../Heft.pdf", (dir / "Heft.pdf").string()},
         {"./sub/../Heft.pdf", (dir / "Heft.pdf").string()}},
        {"through a link", {"Verweis.pdf", "Heft.pdf"}, {"Heft.pdf"}},
    };
    for (const bool check : {false, true}) {
        for (const auto& [name, args, refused] : cases) {
            SCOPED_TRACE(std::string(name) + (check ? " --check" : ""));
            Args call = args;
            // The flag goes in front, and both keep log lines away, so stderr can be compared
            // whole.
            call.insert(call.begin(), check ? "--check" : "-q");
            const ProgramRun run = cli(call, dir.path());
            EXPECT_EQ(run.status, 1);
            std::string expected;
            for (const std::string& input : refused) {
                // Each repetition is reported under the spelling it was given, in the order of the
                // arguments, so a third naming is refused like the second.
                expected += "bindorel-cli: " + input + again + "\n";
            }
            EXPECT_EQ(run.err, expected);
            // The first naming is processed, once.
            if (check) {
                // One line of output means one input was checked.
                EXPECT_EQ(lines_of(run.out).size(), 1u);
            } else {
                // The output takes its name from the argument, not from the file a link leads to:
                // "Verweis.pdf" gives "Verweis-druckbogen.pdf".
                EXPECT_EQ(page_count(dir / (fs::path(args[0]).stem().string() + "-druckbogen.pdf")), 2);
            }
        }
    }
}

// A shell pattern picks up the outputs of an earlier call: those of another input of the same call are
// left out with a note, whatever mode made them, and the status stays 0.
TEST(BatchProgram, OutputsOfAnotherInputAreSkipped)
{
    const TempDir dir;
    write_numbered_pdf(dir / "Heft.pdf", 6);
    write_numbered_pdf(dir / "Notiz.pdf", 3);
    // Besides plain outputs this holds an output made from another output, and halves for manual
    // duplex printing of a booklet and of a signature, so recognition by name has to work through
    // several suffixes and into the signature folder.
    const std::vector<std::string> earlier_outputs = {
        "Heft-druckbogen.pdf",
        "Heft-seitenfolge.pdf",
        "Heft-druckbogen-seitenfolge.pdf",      // of Heft-druckbogen.pdf, itself an output
        "Heft-druckbogen-vorderseiten.pdf",     // printing by hand
        "Heft-bindelagen/Heft-lage-01.pdf",     // a signature
        "Heft-bindelagen/Heft-lage-01-rueckseiten.pdf",
    };
    // Made by hand, because the outputs are stand-alone PDFs written here and not the result of a
    // run.
    fs::create_directory(dir / "Heft-bindelagen");
    for (const std::string& name : earlier_outputs) {
        write_numbered_pdf(dir / name, 4);
    }
    // Looks like an output, but its input is not in the call: it is an input like any other.
    write_numbered_pdf(dir / "Fremd-druckbogen.pdf", 2);

    Args inputs = {"Heft.pdf", "Notiz.pdf", "Fremd-druckbogen.pdf"};
    // The outputs go in directly after Heft.pdf, so their notes are expected between its log and
    // that of Notiz.pdf.
    inputs.insert(inputs.begin() + 1, earlier_outputs.begin(), earlier_outputs.end());
    std::string notes;
    for (const std::string& name : earlier_outputs) {
        // The note names the nearest source that is in the call, so this output belongs to
        // Heft-druckbogen.pdf and not to Heft.pdf.
        const std::string of = name == "Heft-druckbogen-seitenfolge.pdf" ? "Heft-druckbogen.pdf" : "Heft.pdf";
        notes += "bindorel-cli: " + name + ": Übersprungen: eine Ausgabe von " + of + " in diesem Aufruf.\n";
    }

    Args call = inputs;
    call.insert(call.begin(), "--order");
    ProgramRun run = cli(call, dir.path());
    EXPECT_EQ(run.status, 0) << run.err;
    // In the order of the inputs, after the log of Heft.pdf.
    EXPECT_NE(run.err.find("Fertig: Heft-seitenfolge.pdf\n" + notes), std::string::npos) << run.err;
    // The file had 4 pages and now has 8, six padded by two. It was skipped as an input but
    // replaced as the output of Heft.pdf.
    EXPECT_EQ(page_count(dir / "Heft-seitenfolge.pdf"), 8);
    EXPECT_EQ(page_count(dir / "Notiz-seitenfolge.pdf"), 4);
    // Two pages padded to 4. The name looks like an output, but no input named Fremd is in the
    // call, so it is processed.
    EXPECT_EQ(page_count(dir / "Fremd-druckbogen-seitenfolge.pdf"), 4);
    EXPECT_EQ(page_count(dir / "Heft-druckbogen-seitenfolge.pdf"), 4);  // untouched
    // Would exist if the order output had been taken as an input.
    EXPECT_FALSE(fs::exists(dir / "Heft-seitenfolge-seitenfolge.pdf"));

    // --quiet silences the notes; --json gives each skipped input its line, in the order of the inputs.
    call = inputs;
    call.insert(call.begin(), {"--quiet", "--json"});
    run = cli(call, dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    const std::vector<std::string> results = lines_of(run.out);
    // As many lines as inputs: a skipped one is counted too, so a reader can match results to
    // arguments by position.
    ASSERT_EQ(results.size(), inputs.size());
    EXPECT_EQ(json_text(JSON::parse(results[0]), "input"), "Heft.pdf");
    EXPECT_EQ(results[1], R"({"input":"Heft-druckbogen.pdf","skipped":"Übersprungen: eine Ausgabe von Heft.pdf in )"
                          R"(diesem Aufruf."})");
    EXPECT_EQ(json_text(JSON::parse(results.back()), "input"), "Fremd-druckbogen.pdf");
    // Two input pages, read from the last line, show that this input was processed and not
    // skipped.
    EXPECT_EQ(json_int(JSON::parse(results.back()), "input_pages"), 2);
}

// "-" as input is stdin, "-o -" writes the one PDF to stdout; the copies in between leave nothing behind.
TEST(BatchProgram, StandardInputAndOutput)
{
    const TempDir dir;
    // A temporary folder of its own, so that whatever the program leaves there can be seen.
    const TempDir temporary;
    write_numbered_pdf(dir / "Heft.pdf", 6);
    write_bytes(dir / "kaputt.pdf", "Das ist keine PDF.\n");
    // A row names the stream or file the PDF comes from and where it must arrive, with the number
    // of pages expected there.
    const struct {
        const char* name;
        Args args;
        const char* stdin_file;     // in dir; nullptr: none
        int status;
        const char* written;        // the output in dir; "-": stdout
        int pages;
    } cases[] = {
        {"stdin to a file", {"-q", "-o", "aus.pdf", "-"}, "Heft.pdf", 0, "aus.pdf", 4},
        {"stdin to a folder", {"-q", "--order", "-o", "Ziel/", "-"}, "Heft.pdf", 0, "Ziel/stdin-seitenfolge.pdf", 8},
        {"stdin to stdout", {"-q", "-o", "-", "-"}, "Heft.pdf", 0, "-", 4},
        {"a file to stdout, order", {"-q", "--order", "-o", "-", "Heft.pdf"}, nullptr, 0, "-", 8},
    };
    // Programs started from here inherit the variable and put their temporary files into the
    // watched folder. It stays set in this process until it is removed at the end of the test.
    ASSERT_EQ(setenv("TMPDIR", temporary.path().c_str(), 1), 0);
    for (const auto& [name, args, stdin_file, status, written, pages] : cases) {
        SCOPED_TRACE(name);
        const ProgramRun run =
            run_program(CLI, args, dir.path(), stdin_file ? dir / stdin_file : fs::path());
        EXPECT_EQ(run.status, status) << run.err;
        if (std::string(written) == "-") {
            // The bytes from stdout are saved to a file so that they can be opened as a PDF; a log
            // line mixed into them could go unnoticed in a plain text comparison.
            write_bytes(dir / "stdout.pdf", run.out);
            EXPECT_EQ(page_count(dir / "stdout.pdf"), pages);
        } else {
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(page_count(dir / written), pages);
        }
        // Checked after each row, so the way of copying that leaves a file behind is the one that
        // fails.
        EXPECT_EQ(entries(temporary.path()), std::set<std::string>{});
        // The log names where the booklet went, not the temporary file it was copied from.
        EXPECT_EQ(run.err.find(temporary.path().string()), std::string::npos) << run.err;
    }
    ProgramRun logged = run_program(CLI, {"-o", "-", "Heft.pdf"}, dir.path());
    // With the output on stdout there is no file to name, so the last log line names the stream.
    EXPECT_EQ(lines_of(logged.err).back(), "Fertig: Standardausgabe");

    // The check reads stdin as it reads a file.
    ProgramRun run = run_program(CLI, {"--check", "-"}, dir.path(), dir / "Heft.pdf");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "6 Eingabeseite(n) · 2 Blatt/Blätter · 4 A4-Seiten · 2 leere Seite(n)\n");

    // A refusal names the input "-"; stdout gets no half a PDF.
    run = run_program(CLI, {"-q", "-o", "-", "-"}, dir.path(), dir / "kaputt.pdf");
    EXPECT_EQ(run.status, 1);
    // The PDF has to be complete before its first byte is sent, since bytes already written to a
    // pipe cannot be taken back.
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("bindorel-cli: -: Die Datei ist keine PDF.", 0), 0u) << run.err;
    EXPECT_EQ(entries(temporary.path()), std::set<std::string>{});
    // Keeps later tests in this process from using a folder that is removed with this test.
    unsetenv("TMPDIR");
}

// Ctrl+C, a closed terminal, a logout in the middle of a signature run: the program removes its
// temporary files, those of the finished signatures too, and the folders it made, and ends by the
// signal, so that a shell sees 128 + its number (130 for SIGINT). The folder holds what it held before.
TEST(BatchProgram, AStopSignalLeavesTheFolderAsItWas)
{
    const TempDir dir;
    // Long enough for a signal to arrive in the middle of the run: 25 sheets take 100 pages, so
    // 8000 pages make 80 signatures.
    write_many_pages_pdf(dir / "Lang.pdf", 8000);
    const fs::path lagen = dir / "lagen";
    fs::create_directory(lagen);
    // Files of an earlier run, under names this run would replace. They hold plain words, so any
    // replacement is easy to see.
    write_bytes(lagen / "Lang-lage-02.pdf", "frueher 2");
    write_bytes(lagen / "druckplan.txt", "alter Plan");
    const std::set<std::string> before = entries(dir.path());
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        // The first folder exists and has contents; the second and its parent do not exist, so the
        // program has to make them and take both away again.
        for (const std::string output : {"lagen", "neu/lagen"}) {
            SCOPED_TRACE(std::to_string(signal) + " " + output);
            // The function runs in the child. A successful exec never returns, so the text it
            // gives back always means that the start failed.
            ChildProcess child([&]() -> std::string {
                if (::chdir(dir.path().c_str()) != 0) {
                    return "no working folder";
                }
                // exec needs the program's name as the first argument and a null pointer after the
                // last.
                const char* args[] = {CLI.c_str(), "-q", "--signatures", "25", "-o", output.c_str(), "Lang.pdf",
                                      nullptr};
                ::execv(CLI.c_str(), const_cast<char* const*>(args));
                return "exec failed";
            });
            // Waiting for the second signature means the first is already finished, so the
            // clean-up has to cover finished files as well as the one being written.
            ASSERT_TRUE(signal_while_writing(child, dir / output / "Lang-lage-02.pdf", signal)) << "never seen writing";
            const ChildProcess::Ending ending = child.wait();
            // The child must have been ended by the signal itself. A program that caught it and
            // left with a number of its own would look like an ordinary failure to a shell.
            EXPECT_FALSE(ending.exited) << ending.text;
            EXPECT_EQ(ending.code, signal);
            // Compared with the listing from before the loop, so leftovers of one signal would
            // also show up in the rounds after it.
            EXPECT_EQ(entries(dir.path()), before);
            EXPECT_EQ(read_bytes(lagen / "Lang-lage-02.pdf"), "frueher 2");
            EXPECT_EQ(read_bytes(lagen / "druckplan.txt"), "alter Plan");
        }
    }
}

// Results and log lines that vanish in a full disk are no success: the run stops with status 1 and says
// so on stderr. /dev/full fails every write, as a full disk does.
TEST(BatchProgram, OutputThatCannotBeWrittenEndsTheRunWithOne)
{
    const TempDir dir;
    write_numbered_pdf(dir / "heft.pdf", 4);
    // The part in brackets is the system's text for a full device, so the message gives the cause
    // and not merely that writing failed.
    const std::string results_lost =
        "bindorel-cli: Die Ergebnisse können nicht ausgegeben werden. (No space left on device)\n";
    // The rows go through each kind of output that belongs on stdout. The refusal shows the order:
    // its own message first, then the loss of the result line. The last row prints nothing on
    // stdout, so the full device does not matter to it.
    const struct {
        const char* name;
        Args args;
        int status;
        std::string err;
    } cases[] = {
        {"the JSON of a run", {"-q", "--json", "heft.pdf"}, 1, results_lost},
        {"the check line", {"--check", "heft.pdf"}, 1, results_lost},
        // The first failed line ends the run: the second input is not read.
        {"the check lines of two inputs", {"--check", "heft.pdf", "fehlt.pdf"}, 1, results_lost},
        {"the JSON of a check", {"--check", "--json", "heft.pdf"}, 1, results_lost},
        {"the JSON of a refusal", {"-q", "--json", "fehlt.pdf"}, 1,
         "bindorel-cli: fehlt.pdf: Die Eingabe-PDF wurde nicht gefunden.\n" + results_lost},
        {"the help", {"--help"}, 1, results_lost},
        {"the version", {"--version"}, 1, results_lost},
        {"nothing printed", {"-q", "heft.pdf"}, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only stdout leads to the full device; stderr is still collected, so the message can be
        // read.
        const ProgramRun run = run_program_into(CLI, c.args, dir.path(), "/dev/full");
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err, c.err);
    }

    // A log that cannot be written ends the run before the first file; its message is lost with it.
    fs::remove(dir / "heft-druckbogen.pdf");
    const ProgramRun unlogged = run_program_into(CLI, {"heft.pdf"}, dir.path(), {}, "/dev/full");
    // Here stderr is the full device, so the status is all that tells of the failure.
    EXPECT_EQ(unlogged.status, 1);
    EXPECT_EQ(unlogged.out, "");
    // The booklet of the rows above was removed first, so the lone input shows that this run wrote
    // none.
    EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"heft.pdf"}));
}

TEST(BatchProgram, ProgressBarOnlyOnATerminal)
{
    const TempDir dir;
    write_numbered_pdf(dir / "Heft.pdf", 12);

    // Runs the program on a terminal, where the log and the bar arrive together in one text. TERM
    // is set so that the result does not depend on where the tests are started.
    const ProgramRun shown = run_in_terminal(CLI, {"Heft.pdf"}, dir.path(), {{"TERM", "xterm"}});
    EXPECT_EQ(shown.status, 0) << shown.out;
    // The bar starts with a carriage return and the input's name; four filled cells mean it was
    // seen on the way and not just empty.
    EXPECT_NE(shown.out.find("\rHeft.pdf [####"), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("] 100 %"), std::string::npos);
    // Log lines start on a wiped line, and the bar is gone at the end.
    EXPECT_NE(shown.out.find("\r\x1b[KRückseite: Seiten 2 und 11."), std::string::npos);
    // Finds the last time the bar was drawn. If there were none, the position would be the largest
    // possible number and the comparison below would fail.
    const std::size_t last_bar = shown.out.rfind("\rHeft.pdf [");
    const std::size_t finished = shown.out.find("Fertig: Heft-druckbogen.pdf");
    // Asserted because the position is used in a subtraction and as the start of a piece of text.
    ASSERT_NE(finished, std::string::npos);
    EXPECT_LT(last_bar, finished);
    // The wipe is four bytes long: carriage return, escape, "[" and "K". It must stand directly
    // before the last log line.
    EXPECT_EQ(shown.out.substr(finished - 4, 4), "\r\x1b[K");

    const ProgramRun quiet = run_in_terminal(CLI, {"--quiet", "Heft.pdf"}, dir.path(), {{"TERM", "xterm"}});
    EXPECT_EQ(quiet.status, 0);
    // --quiet turns off the bar as well as the log, even on a terminal.
    EXPECT_EQ(quiet.out, "");

    // A terminal that cannot erase a line gets the plain log.
    const ProgramRun dumb = run_in_terminal(CLI, {"Heft.pdf"}, dir.path(), {{"TERM", "dumb"}});
    EXPECT_EQ(dumb.status, 0);
    EXPECT_NE(dumb.out.find("Fertig: Heft-druckbogen.pdf"), std::string::npos);
    // Neither an escape character nor a percentage may appear, so the bar is left out completely
    // and not drawn in a simpler form.
    EXPECT_EQ(dumb.out.find('\x1b'), std::string::npos);
    EXPECT_EQ(dumb.out.find(" %"), std::string::npos);
}

}  // namespace
}  // namespace bindorel::testing
