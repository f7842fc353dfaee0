// The booklet job: log lines and progress in order, the files it writes, and how it fails.

#include "bindorel/pdf.hpp"
#include "bindorel/pdf/internal/composition.hpp"
#include "bindorel/pdf/internal/job.hpp"
#include "bindorel/pdf/internal/plan.hpp"
#include "bindorel/pdf/internal/print_plan.hpp"
#include "support/files.hpp"
#include "support/processes.hpp"
#include "support/reading.hpp"
#include "support/recipes.hpp"

#include <qpdf/QPDFAcroFormDocumentHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

namespace bindorel::pdf {

void PrintTo(const Box& box, std::ostream* out)
{
    *out << "[" << box.left << " " << box.bottom << " " << box.right << " " << box.top << "]";
}

namespace {

using testing::AnnotationRecipe;
using testing::DocumentRecipe;
using testing::FileSizeLimit;
using testing::numbered_pages;
using testing::PageRecipe;
using testing::read_bytes;
using testing::Rect;
using testing::render_page;
using testing::Rgb;
using testing::TempDir;
using testing::TextFieldRecipe;
using testing::write_numbered_pdf;
using testing::write_pdf;

constexpr double HALF = A4_LANDSCAPE_WIDTH / 2;

// Everything a job reports, in order: log lines as they are, progress values as "#value".
struct Reports {
    std::vector<std::string> events;
    ProgressCallback progress()
    {
        return [this](int value) { events.push_back("#" + std::to_string(value)); };
    }
    LogCallback log()
    {
        return [this](const std::string& line) { events.push_back(line); };
    }
    std::vector<int> progress_values() const
    {
        std::vector<int> values;
        for (const std::string& event : events) {
            if (event.starts_with("#")) {
                values.push_back(std::stoi(event.substr(1)));
            }
        }
        return values;
    }
    std::vector<std::string> lines() const
    {
        std::vector<std::string> result;
        for (const std::string& event : events) {
            if (!event.starts_with("#")) {
                result.push_back(event);
            }
        }
        return result;
    }
};

std::string stream_text(QPDFObjectHandle stream)
{
    const std::shared_ptr<Buffer> data = stream.getStreamData();
    return std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
}

// The page number a fixture page prints ("Seite N") in this text; 0 without one.
int printed_number(const std::string& text)
{
    std::smatch match;
    return std::regex_search(text, match, std::regex(R"(\(Seite (\d+)\))")) ? std::stoi(match[1]) : 0;
}

std::unique_ptr<QPDF> open(const Path& path)
{
    auto pdf = std::make_unique<QPDF>();
    pdf->processFile(path.string().c_str());
    return pdf;
}

std::vector<QPDFPageObjectHelper> pages_of(QPDF& pdf)
{
    return QPDFPageDocumentHelper(pdf).getAllPages();
}

// The fixture page numbers drawn in the left and right cell of a written sheet; 0 for an empty cell.
std::pair<int, int> cells(QPDFPageObjectHelper sheet)
{
    std::string content;
    for (QPDFObjectHandle& stream : sheet.getPageContents()) {
        content += stream_text(stream);
    }
    std::pair<int, int> numbers{0, 0};
    const std::regex placement(R"(q (\S+) (\S+) (\S+) (\S+) (\S+) (\S+) cm (/\w+) Do Q)");
    for (std::sregex_iterator it(content.begin(), content.end(), placement), end; it != end; ++it) {
        QPDFObjectHandle form = sheet.getObjectHandle().getKey("/Resources").getKey("/XObject").getKey((*it)[7]);
        const int number = printed_number(stream_text(form));
        (std::stod((*it)[5]) < HALF ? numbers.first : numbers.second) = number;
    }
    return numbers;
}

// The fixture page number a page of an order-mode output shows; 0 for a blank page.
int page_number(QPDFPageObjectHelper page)
{
    std::string content;
    for (QPDFObjectHandle& stream : page.getPageContents()) {
        content += stream_text(stream);
    }
    return printed_number(content);
}

class Job : public ::testing::Test {
protected:
    TempDir dir;

    Path numbered(const std::string& name, int count)
    {
        const Path path = dir / name;
        write_numbered_pdf(path, count);
        return path;
    }
};

TEST_F(Job, WorkedExampleOneSixPagesOnSheets)
{
    const Path input = numbered("Heft.pdf", 6);
    const Path output = dir / "Druck" / "Heft-druckbogen.pdf";
    Reports reports;
    const BookletResult result =
        create_booklet_pdf(input, output, OutputMode::SHEETS, reports.progress(), reports.log());

    const std::vector<std::string> expected = {
        "Eingabe: 6 Seite(n).",
        "2 leere Seite(n) werden ergänzt.",
        "#15",
        "Modus: Druckfertige A4-Bögen erzeugen.",
        "Vorderseite: Seiten leer und 1.",
        "#33",
        "Rückseite: Seiten 2 und leer.",
        "#52",
        "Vorderseite: Seiten 6 und 3.",
        "#71",
        "Rückseite: Seiten 4 und 5.",
        "#90",
        "#100",
        "Fertig: " + output.string(),
    };
    EXPECT_EQ(reports.events, expected);

    EXPECT_EQ(result.input_pages(), 6);
    EXPECT_EQ(result.padded_pages(), 8);
    EXPECT_EQ(result.blanks_added(), 2);
    EXPECT_EQ(result.sheets(), 2);
    EXPECT_EQ(result.output_pages(), 4);
    EXPECT_EQ(result.signature_count(), 1);
    EXPECT_FALSE(result.sheets_per_signature());
    ASSERT_EQ(result.signatures().size(), 1u);
    EXPECT_EQ(result.signatures()[0].first_page(), 1);
    EXPECT_EQ(result.signatures()[0].last_page(), 6);
    EXPECT_EQ(result.signatures()[0].output_path(), output);
    EXPECT_EQ(result.output_paths(), std::vector<Path>{output});
    EXPECT_FALSE(result.print_plan_path());

    std::unique_ptr<QPDF> written = open(output);
    std::vector<QPDFPageObjectHelper> sheets = pages_of(*written);
    const std::vector<std::pair<int, int>> expected_cells = {{0, 1}, {2, 0}, {6, 3}, {4, 5}};
    ASSERT_EQ(sheets.size(), expected_cells.size());
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        EXPECT_EQ(cells(sheets[i]), expected_cells[i]) << "output page " << i + 1;
        const QPDFObjectHandle::Rectangle box = sheets[i].getMediaBox().getArrayAsRectangle();
        EXPECT_EQ(box.urx, A4_LANDSCAPE_WIDTH);
        EXPECT_EQ(box.ury, A4_LANDSCAPE_HEIGHT);
    }
    EXPECT_FALSE(written->isEncrypted());
}

TEST_F(Job, WorkedExampleTwoFortyFivePagesInSignatures)
{
    const Path input = numbered("Heft.pdf", 45);
    const Path folder = dir / "Druck" / "Heft-bindelagen";
    Reports reports;
    const BookletResult result =
        create_booklet_pdf(input, folder, OutputMode::SHEETS, reports.progress(), reports.log(), 5);

    const std::string modus = "Modus: Druckfertige A4-Bögen erzeugen.";
    const std::vector<std::string> expected_lines = {
        "Eingabe: 45 Seite(n).",
        "Bindelagen: 3 Lage(n) mit maximal 5 Blatt/Blättern pro Lage.",
        "3 leere Seite(n) werden ergänzt.",
        "Lage 01: Seiten 1-20, 5 Blatt/Blätter.",
        modus,
        "Vorderseite: Seiten 20 und 1.",
        "Rückseite: Seiten 2 und 19.",
        "Vorderseite: Seiten 18 und 3.",
        "Rückseite: Seiten 4 und 17.",
        "Vorderseite: Seiten 16 und 5.",
        "Rückseite: Seiten 6 und 15.",
        "Vorderseite: Seiten 14 und 7.",
        "Rückseite: Seiten 8 und 13.",
        "Vorderseite: Seiten 12 und 9.",
        "Rückseite: Seiten 10 und 11.",
        "Lage 02: Seiten 21-40, 5 Blatt/Blätter.",
        modus,
        "Vorderseite: Seiten 40 und 21.",
        "Rückseite: Seiten 22 und 39.",
        "Vorderseite: Seiten 38 und 23.",
        "Rückseite: Seiten 24 und 37.",
        "Vorderseite: Seiten 36 und 25.",
        "Rückseite: Seiten 26 und 35.",
        "Vorderseite: Seiten 34 und 27.",
        "Rückseite: Seiten 28 und 33.",
        "Vorderseite: Seiten 32 und 29.",
        "Rückseite: Seiten 30 und 31.",
        "Lage 03: Seiten 41-45, 2 Blatt/Blätter.",
        modus,
        "Vorderseite: Seiten leer und 41.",
        "Rückseite: Seiten 42 und leer.",
        "Vorderseite: Seiten leer und 43.",
        "Rückseite: Seiten 44 und 45.",
        "Druckplan: " + (folder / "druckplan.txt").string(),
        "Fertig: " + folder.string(),
    };
    EXPECT_EQ(reports.lines(), expected_lines);
    const std::vector<int> expected_progress = {15, 18, 21, 24, 27, 30, 33, 36, 40, 43, 46, 49, 52,
                                                55, 58, 61, 65, 68, 71, 74, 77, 80, 83, 86, 90, 100};
    EXPECT_EQ(reports.progress_values(), expected_progress);
    // Progress 15 follows the blank-page line; each page's value follows its line.
    EXPECT_EQ(reports.events[2], "3 leere Seite(n) werden ergänzt.");
    EXPECT_EQ(reports.events[3], "#15");
    EXPECT_EQ(reports.events[6], "Vorderseite: Seiten 20 und 1.");
    EXPECT_EQ(reports.events[7], "#18");

    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Heft-lage-01.pdf", "Heft-lage-02.pdf", "Heft-lage-03.pdf",
                                               "druckplan.txt"}));

    const std::vector<Path> files = {folder / "Heft-lage-01.pdf", folder / "Heft-lage-02.pdf",
                                     folder / "Heft-lage-03.pdf"};
    EXPECT_EQ(result.output_paths(), files);
    EXPECT_EQ(result.print_plan_path(), folder / "druckplan.txt");
    EXPECT_EQ(result.sheets_per_signature(), 5);
    EXPECT_EQ(result.signature_count(), 3);
    ASSERT_EQ(result.signatures().size(), 3u);
    const std::size_t pages_per_file[] = {10, 10, 4};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(result.signatures()[i].output_path(), files[i]);
        std::unique_ptr<QPDF> written = open(files[i]);
        EXPECT_EQ(pages_of(*written).size(), pages_per_file[i]);
    }
    std::unique_ptr<QPDF> last = open(files[2]);
    EXPECT_EQ(cells(pages_of(*last)[0]), std::make_pair(0, 41));
    EXPECT_EQ(cells(pages_of(*last)[3]), std::make_pair(44, 45));
    EXPECT_EQ(read_bytes(folder / "druckplan.txt"), _print_plan_text(input, result));
}

TEST_F(Job, SixPagesInOrderWithBlanksOfTheFirstPagesSize)
{
    DocumentRecipe recipe = numbered_pages(6);
    recipe.pages[0].crop_box = Rect{10, 20, 410, 620};
    const Path input = dir / "Heft.pdf";
    write_pdf(input, recipe);
    const Path output = dir / "Heft-seitenfolge.pdf";
    Reports reports;
    create_booklet_pdf(input, output, std::string_view("order"), reports.progress(), reports.log());

    const std::vector<std::string> expected = {
        "Eingabe: 6 Seite(n).", "2 leere Seite(n) werden ergänzt.", "#15",
        "Modus: Nur Seitenreihenfolge umsortieren.", "#24", "#33", "#43", "#52", "#61", "#71", "#80", "#90",
        "#100", "Fertig: " + output.string(),
    };
    EXPECT_EQ(reports.events, expected);

    std::unique_ptr<QPDF> written = open(output);
    std::vector<QPDFPageObjectHelper> pages = pages_of(*written);
    const std::vector<int> order = {0, 1, 2, 0, 6, 3, 4, 5};
    ASSERT_EQ(pages.size(), order.size());
    for (std::size_t i = 0; i < pages.size(); ++i) {
        EXPECT_EQ(page_number(pages[i]), order[i]) << "output page " << i + 1;
        if (order[i] == 0) {
            EXPECT_EQ(_visible_box(pages[i]), (Box{0, 0, 400, 600}));
            EXPECT_EQ(pages[i].getMediaBox().unparse(), "[ 0 0 400 600 ]");
        }
    }
    EXPECT_EQ(pages[1].getCropBox().unparse(), "[ 10 20 410 620 ]");
}

TEST_F(Job, OrderKeepsWhatPagesInheritAndSizesBlanksUnrotated)
{
    DocumentRecipe recipe = numbered_pages(2);
    recipe.pages[0].media_box = {0, 0, 842, 595};
    recipe.inherit_media_box = true;
    recipe.rotate_on_tree = 90;
    const Path input = dir / "quer.pdf";
    write_pdf(input, recipe);
    const Path output = dir / "quer-seitenfolge.pdf";
    create_booklet_pdf(input, output, OutputMode::ORDER);

    std::unique_ptr<QPDF> written = open(output);
    std::vector<QPDFPageObjectHelper> pages = pages_of(*written);
    ASSERT_EQ(pages.size(), 4u);
    const std::vector<int> order = {0, 1, 2, 0};
    for (std::size_t i = 0; i < pages.size(); ++i) {
        EXPECT_EQ(page_number(pages[i]), order[i]);
        QPDFPageObjectHelper page = pages[i];
        EXPECT_EQ(page.getMediaBox().unparse(), "[ 0 0 842 595 ]");
        EXPECT_EQ(_page_rotation(page), order[i] == 0 ? 0 : 90);
    }
    // The written pages carry what they inherited themselves and draw with their resources.
    EXPECT_TRUE(pages[1].getObjectHandle().getKey("/Rotate").isInteger());
    EXPECT_TRUE(pages[1].getObjectHandle().getKey("/Resources").getKey("/Font").isDictionary());
}

TEST_F(Job, OrderLeavesTheInputPagesAlone)
{
    DocumentRecipe recipe = numbered_pages(3);
    recipe.inherit_media_box = true;
    recipe.rotate_on_tree = 180;
    const Path input = dir / "geerbt.pdf";
    write_pdf(input, recipe);
    std::unique_ptr<QPDF> document = _read_pdf(input);
    std::vector<QPDFPageObjectHelper> pages = pages_of(*document);
    std::vector<std::string> before;
    for (QPDFPageObjectHelper page : pages) {
        before.push_back(page.getObjectHandle().unparseResolved());
    }
    const std::string tree_before = document->getRoot().getKey("/Pages").unparseResolved();

    QPDF output;
    _silence(output);
    output.emptyPDF();
    const SignatureInfo signature = _build_signature_infos(3, OutputMode::ORDER, std::nullopt).front();
    InputNavigation navigation(*document);
    _write_signature_pages(output, pages, navigation, signature, OutputMode::ORDER, 0, [](const std::string&) {},
                           [] {});

    for (std::size_t i = 0; i < pages.size(); ++i) {
        EXPECT_EQ(QPDFPageObjectHelper(pages[i]).getObjectHandle().unparseResolved(), before[i]);
    }
    EXPECT_EQ(document->getRoot().getKey("/Pages").unparseResolved(), tree_before);
    EXPECT_EQ(pages_of(output).size(), 4u);
}

TEST_F(Job, EdgesOfSignatureRuns)
{
    // The last signature holds page 41 alone; its back side is an empty sheet.
    Reports single;
    const Path folder = dir / "Lagen";
    create_booklet_pdf(numbered("Lang.pdf", 41), folder, OutputMode::SHEETS, single.progress(), single.log(), 5);
    const std::vector<std::string> lines = single.lines();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[lines.size() - 4], "Vorderseite: Seiten leer und 41.");
    EXPECT_EQ(lines[lines.size() - 3], "Rückseite: Seiten leer und leer.");
    // S signatures and N output pages: N + 2S + 5 lines.
    EXPECT_EQ(lines.size(), 22u + 2 * 3 + 5);
    std::unique_ptr<QPDF> last = open(folder / "Lang-lage-03.pdf");
    std::vector<QPDFPageObjectHelper> sheets = pages_of(*last);
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_EQ(cells(sheets[1]), std::make_pair(0, 0));
    EXPECT_TRUE(sheets[1].getPageContents().empty());

    // A document smaller than one signature still makes a signature run.
    Reports small;
    const Path small_folder = dir / "Klein";
    const BookletResult result = create_booklet_pdf(numbered("Heft.final.pdf", 8), small_folder,
                                                    OutputMode::ORDER, small.progress(), small.log(), 5);
    const std::vector<std::string> expected = {
        "Eingabe: 8 Seite(n).",
        "Bindelagen: 1 Lage(n) mit maximal 5 Blatt/Blättern pro Lage.",
        "Keine leeren Seiten nötig.",
        "Lage 01: Seiten 1-8, 2 Blatt/Blätter.",
        "Modus: Nur Seitenreihenfolge umsortieren.",
        "Druckplan: " + (small_folder / "druckplan.txt").string(),
        "Fertig: " + small_folder.string(),
    };
    EXPECT_EQ(small.lines(), expected);
    EXPECT_EQ(result.output_paths(), std::vector<Path>{small_folder / "Heft.final-lage-01.pdf"});
    EXPECT_TRUE(std::filesystem::is_regular_file(small_folder / "druckplan.txt"));
}

TEST_F(Job, ASecondRunReplacesItsFilesAndLeavesOthersAlone)
{
    const Path folder = dir / "Lagen";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "notiz.txt") << "bleibt";
    std::ofstream(folder / "Heft-lage-02.pdf") << "veraltet";
    std::ofstream(folder / "druckplan.txt") << "veraltet";

    create_booklet_pdf(numbered("Heft.pdf", 12), folder, OutputMode::SHEETS, {}, {}, 2);
    EXPECT_EQ(read_bytes(folder / "notiz.txt"), "bleibt");
    std::unique_ptr<QPDF> second = open(folder / "Heft-lage-02.pdf");
    EXPECT_EQ(pages_of(*second).size(), 2u);
    EXPECT_NE(read_bytes(folder / "druckplan.txt"), "veraltet");
    EXPECT_EQ(read_bytes(folder / "druckplan.txt").rfind("Druckplan Bindorel\n", 0), 0u);
}

TEST(ProgressStepper, ReportsTruncatedSharesOfSeventyFive)
{
    std::vector<int> values;
    Advance advance = _progress_stepper(30, [&values](int value) { values.push_back(value); });
    for (int i = 0; i < 30; ++i) {
        advance();
    }
    ASSERT_EQ(values.size(), 30u);
    EXPECT_EQ(values[21], 69);
    EXPECT_EQ(values.back(), 90);
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));

    std::vector<int> empty_run;
    Advance once = _progress_stepper(0, [&empty_run](int value) { empty_run.push_back(value); });
    once();
    EXPECT_EQ(empty_run, std::vector<int>{90});

    // Two steppers count on their own.
    std::vector<int> a;
    std::vector<int> b;
    Advance first = _progress_stepper(4, [&a](int value) { a.push_back(value); });
    Advance second = _progress_stepper(4, [&b](int value) { b.push_back(value); });
    first();
    first();
    second();
    EXPECT_EQ(a, (std::vector<int>{33, 52}));
    EXPECT_EQ(b, std::vector<int>{33});
}

TEST(DisplayPageNumber, AddsTheOffsetOrSaysBlank)
{
    EXPECT_EQ(_display_page_number(1, 6, 0), "1");
    EXPECT_EQ(_display_page_number(6, 6, 0), "6");
    EXPECT_EQ(_display_page_number(7, 6, 0), "leer");
    EXPECT_EQ(_display_page_number(1, 5, 40), "41");
    EXPECT_EQ(_display_page_number(6, 5, 40), "leer");
}

TEST_F(Job, RefusalsComeBeforeAnyReportAndLeaveNoFile)
{
    DocumentRecipe locked = numbered_pages(2);
    locked.user_password = "geheim";
    write_pdf(dir / "geheim.pdf", locked);
    write_pdf(dir / "leer.pdf", numbered_pages(0));
    const Path output = dir / "aus.pdf";

    struct Case {
        const char* name;
        std::function<void(Reports&)> run;
        std::string message;
    };
    const Case cases[] = {
        {"bad sheets",
         [&](Reports& r) { create_booklet_pdf(dir / "fehlt.pdf", output, OutputMode::SHEETS, r.progress(), r.log(), 0); },
         "Blätter pro Bindelage müssen mindestens 1 sein."},
        {"missing input",
         [&](Reports& r) { create_booklet_pdf(dir / "fehlt.pdf", output, OutputMode::SHEETS, r.progress(), r.log()); },
         "Die Eingabe-PDF wurde nicht gefunden."},
        {"encrypted",
         [&](Reports& r) { create_booklet_pdf(dir / "geheim.pdf", output, OutputMode::ORDER, r.progress(), r.log()); },
         "Verschlüsselte PDFs werden nicht unterstützt."},
        {"no pages",
         [&](Reports& r) { create_booklet_pdf(dir / "leer.pdf", output, OutputMode::SHEETS, r.progress(), r.log(), 3); },
         "Die PDF enthält keine Seiten."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reports reports;
        try {
            c.run(reports);
            ADD_FAILURE() << "the job ran";
        } catch (const std::exception& error) {
            EXPECT_EQ(error.what(), c.message);
        }
        EXPECT_TRUE(reports.events.empty());
        EXPECT_FALSE(std::filesystem::exists(output));
    }
    EXPECT_THROW(create_booklet_pdf(numbered("Heft.pdf", 2), output, std::string_view("bogen")),
                 InvalidValueError);
}

TEST_F(Job, APageWithoutFormatIsRefusedByNumberBeforeAnythingIsWritten)
{
    DocumentRecipe recipe = numbered_pages(6);
    recipe.pages[2].media_box = {0, 0, 0, 0};
    const Path input = dir / "kaputt.pdf";
    write_pdf(input, recipe);
    const Path output = dir / "aus.pdf";
    std::ofstream(output) << "frueher";

    const struct {
        const char* name;
        OutputMode mode;
        std::optional<int> sheets_per_signature;
        Path output;
    } runs[] = {
        {"sheets", OutputMode::SHEETS, std::nullopt, output},
        {"order", OutputMode::ORDER, std::nullopt, output},
        {"signatures", OutputMode::ORDER, 1, dir / "Lagen"},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.name);
        Reports reports;
        try {
            create_booklet_pdf(input, run.output, run.mode, reports.progress(), reports.log(), run.sheets_per_signature);
            ADD_FAILURE() << "not refused";
        } catch (const InvalidValueError& error) {
            EXPECT_STREQ(error.what(), "Eine PDF-Seite hat kein gültiges Seitenformat. (Seite 3)");
        }
        EXPECT_TRUE(reports.events.empty());
    }
    EXPECT_EQ(read_bytes(output), "frueher");
    EXPECT_FALSE(std::filesystem::exists(dir / "Lagen"));
}

TEST_F(Job, ASignatureFolderThatIsAFileFailsAfterPlanning)
{
    const Path file = dir / "belegt";
    std::ofstream(file) << "Datei";
    Reports reports;
    EXPECT_THROW(create_booklet_pdf(numbered("Heft.pdf", 4), file, OutputMode::SHEETS, reports.progress(),
                                    reports.log(), 1),
                 LibraryError);
    EXPECT_EQ(reports.events, (std::vector<std::string>{"Eingabe: 4 Seite(n).",
                                                        "Bindelagen: 1 Lage(n) mit maximal 1 Blatt/Blättern pro Lage.",
                                                        "Keine leeren Seiten nötig.", "#15"}));
    EXPECT_EQ(read_bytes(file), "Datei");
}

TEST_F(Job, DocumentInformationIsCopiedWithBindorelAsProducer)
{
    DocumentRecipe recipe = numbered_pages(5);
    recipe.info = {{"/Title", "Gemeindebrief Mai"}, {"/Author", "Jörg Weiß"}, {"/Producer", "Alt"}};
    recipe.indirect_info_values = true;
    recipe.null_info_keys = {"/Subject"};
    const Path input = dir / "Brief.pdf";
    write_pdf(input, recipe);

    create_booklet_pdf(input, dir / "bogen.pdf", OutputMode::SHEETS);
    create_booklet_pdf(input, dir / "Lagen", OutputMode::ORDER, {}, {}, 1);
    for (const Path& path : {dir / "bogen.pdf", dir / "Lagen" / "Brief-lage-01.pdf", dir / "Lagen" / "Brief-lage-02.pdf"}) {
        SCOPED_TRACE(path.string());
        std::unique_ptr<QPDF> written = open(path);
        QPDFObjectHandle info = written->getTrailer().getKey("/Info");
        ASSERT_TRUE(info.isDictionary());
        EXPECT_EQ(info.getKeys(), (std::set<std::string>{"/Author", "/Producer", "/Title"}));
        EXPECT_EQ(info.getKey("/Title").getUTF8Value(), "Gemeindebrief Mai");
        EXPECT_EQ(info.getKey("/Author").getUTF8Value(), "Jörg Weiß");
        EXPECT_EQ(info.getKey("/Producer").getUTF8Value(), "Bindorel");
    }

    create_booklet_pdf(numbered("ohne.pdf", 1), dir / "ohne-bogen.pdf", OutputMode::SHEETS);
    std::unique_ptr<QPDF> bare = open(dir / "ohne-bogen.pdf");
    EXPECT_EQ(bare->getTrailer().getKey("/Info").getKeys(), std::set<std::string>{"/Producer"});
}

TEST_F(Job, SameInputGivesTheSameBytesWithOrWithoutCallbacks)
{
    DocumentRecipe recipe = numbered_pages(9);
    recipe.info = {{"/Title", "Heft"}};
    recipe.pdf_version = "1.7";
    recipe.pages[1].content_streams = {"0 0 1 rg 0 0 100", " 100 re f"};
    recipe.pages[2].annotations = {AnnotationRecipe{{10, 10, 50, 50}, testing::fill({0, 0, 40, 40}, {0, 160, 0})}};
    recipe.pages[3].text_fields = {TextFieldRecipe{{100, 300, 500, 360}, "feld", "Wert"}};
    const Path input = dir / "Heft.pdf";
    write_pdf(input, recipe);
    for (OutputMode mode : {OutputMode::SHEETS, OutputMode::ORDER}) {
        SCOPED_TRACE(to_text(mode));
        Reports reports;
        const BookletResult first =
            create_booklet_pdf(input, dir / "eins.pdf", mode, reports.progress(), reports.log());
        const BookletResult second = create_booklet_pdf(input, dir / "zwei.pdf", mode);
        EXPECT_EQ(read_bytes(dir / "eins.pdf"), read_bytes(dir / "zwei.pdf"));
        EXPECT_EQ(first.output_pages(), second.output_pages());
        EXPECT_EQ(read_bytes(dir / "eins.pdf").substr(0, 8), "%PDF-1.7");
    }
}

// A request is carried out exactly as the positional call with its fields in order: same result, same
// reports, same bytes in every file.
TEST_F(Job, ARequestRunsAsItsFieldsDo)
{
    const Path input = numbered("Heft.pdf", 11);
    struct RequestCase {
        const char* name;
        JobRequest request;
    };
    const std::vector<RequestCase> cases = {
        {"sheets", {.input = input, .output = dir / "heft.pdf"}},
        {"order", {.input = input, .output = dir / "heft.pdf", .mode = OutputMode::ORDER}},
        {"signatures", {.input = input, .output = dir / "lagen", .sheets_per_signature = 2}},
        {"options",
         {.input = input,
          .output = dir / "heft.pdf",
          .options = {.sheet = SheetSize::A3, .paper_thickness_hundredths = 20, .right_to_left = true}}},
        {"order in signatures with options",
         {.input = input,
          .output = dir / "lagen",
          .mode = OutputMode::ORDER,
          .sheets_per_signature = 1,
          .options = {.sheet = SheetSize::LETTER, .turn_landscape = true}}},
    };
    const auto written = [](const BookletResult& result) {
        std::vector<std::string> files;
        for (const Path& path : result.output_paths()) {
            files.push_back(read_bytes(path));
        }
        if (result.print_plan_path()) {
            files.push_back(read_bytes(*result.print_plan_path()));
        }
        return files;
    };
    for (const RequestCase& c : cases) {
        SCOPED_TRACE(c.name);
        const JobRequest& r = c.request;
        Reports positional_reports;
        const BookletResult positional =
            create_booklet_pdf(r.input, r.output, r.mode, positional_reports.progress(), positional_reports.log(),
                               r.sheets_per_signature, r.options);
        const std::vector<std::string> positional_files = written(positional);
        Reports request_reports;
        const BookletResult requested = create_booklet_pdf(r, request_reports.progress(), request_reports.log());
        EXPECT_EQ(requested, positional);
        EXPECT_EQ(request_reports.events, positional_reports.events);
        EXPECT_EQ(written(requested), positional_files);
        EXPECT_EQ(requested.options(), r.options);
        EXPECT_EQ(requested.sheets_per_signature(), r.sheets_per_signature);
    }
}

// A preview is a part of the run's output, page for page the same drawing of the same input pages.
TEST_F(Job, APreviewHoldsTheChosenOutputPagesAsTheRunWritesThem)
{
    const Path input = numbered("Heft.pdf", 19);
    struct PreviewCase {
        const char* name;
        JobRequest request;
        std::vector<int> pages;
        std::vector<int> expected;  // the run's output pages (from 0) the preview holds, in order
    };
    const std::vector<PreviewCase> cases = {
        {"first sheet", {.input = input, .output = dir / "heft.pdf"}, {0, 1}, {0, 1}},
        {"creep, right to left, A3",
         {.input = input,
          .output = dir / "heft.pdf",
          .options = {.sheet = SheetSize::A3, .paper_thickness_hundredths = 30, .right_to_left = true}},
         {3, 4, 9},
         {3, 4, 9}},
        {"across signatures",
         {.input = input, .output = dir / "lagen", .sheets_per_signature = 2},
         {2, 3, 4, 9},
         {2, 3, 4, 9}},
        {"order in signatures, beyond the end",
         {.input = input, .output = dir / "lagen", .mode = OutputMode::ORDER, .sheets_per_signature = 1},
         {0, 3, 4, 19, 20, 500},
         {0, 3, 4, 19}},
    };
    for (const PreviewCase& c : cases) {
        SCOPED_TRACE(c.name);
        const BookletResult run = create_booklet_pdf(c.request);
        std::vector<std::pair<Path, int>> run_pages;  // file, page from 1
        for (const Path& file : run.output_paths()) {
            for (int page = 1; page <= testing::page_count(file); ++page) {
                run_pages.emplace_back(file, page);
            }
        }
        ASSERT_EQ(static_cast<int>(run_pages.size()), run.output_pages());

        const Path preview = dir / "vorschau" / "teil.pdf";
        const BookletResult plan = create_preview_pdf(c.request, c.pages, preview);
        EXPECT_EQ(plan.output_pages(), run.output_pages());
        EXPECT_EQ(plan.signatures().size(), run.signatures().size());
        ASSERT_EQ(testing::page_count(preview), static_cast<int>(c.expected.size()));
        const auto open_page = [](QPDF& pdf, const Path& path, int page) {
            pdf.processFile(path.string().c_str());
            return pages_of(pdf).at(static_cast<std::size_t>(page - 1));
        };
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            SCOPED_TRACE("preview page " + std::to_string(i + 1));
            const auto& [file, page] = run_pages.at(static_cast<std::size_t>(c.expected[i]));
            QPDF run_pdf;
            QPDF preview_pdf;
            QPDFPageObjectHelper written = open_page(run_pdf, file, page);
            QPDFPageObjectHelper previewed = open_page(preview_pdf, preview, static_cast<int>(i) + 1);
            EXPECT_EQ(written.getMediaBox().unparse(), previewed.getMediaBox().unparse());
            if (c.request.mode == OutputMode::SHEETS) {
                EXPECT_EQ(testing::sheet_cells(preview, static_cast<int>(i) + 1), testing::sheet_cells(file, page));
                std::string written_content;
                std::string previewed_content;
                for (QPDFObjectHandle& stream : written.getPageContents()) {
                    written_content += stream_text(stream);
                }
                for (QPDFObjectHandle& stream : previewed.getPageContents()) {
                    previewed_content += stream_text(stream);
                }
                EXPECT_EQ(previewed_content, written_content);
            } else {
                EXPECT_EQ(testing::shown_page_number(preview, static_cast<int>(i) + 1),
                          testing::shown_page_number(file, page));
            }
        }
    }
}

// A preview refuses what a run refuses, in the same words, and leaves no file.
TEST_F(Job, APreviewRefusesAsTheRunDoes)
{
    write_pdf(dir / "leer.pdf", numbered_pages(0));
    const JobRequest request{.input = dir / "leer.pdf", .output = dir / "leer-druckbogen.pdf"};
    std::string run_message;
    try {
        create_booklet_pdf(request);
    } catch (const std::exception& error) {
        run_message = error.what();
    }
    ASSERT_FALSE(run_message.empty());
    try {
        create_preview_pdf(request, {0, 1}, dir / "vorschau.pdf");
        ADD_FAILURE() << "no refusal";
    } catch (const std::exception& error) {
        EXPECT_EQ(std::string(error.what()), run_message);
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "vorschau.pdf"));
}

TEST_F(Job, ADamagedInputIsRepairedWithoutAWord)
{
    const Path input = dir / "beschaedigt.pdf";
    testing::write_damaged_pdf(input, 5);
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    create_booklet_pdf(input, dir / "bogen.pdf", OutputMode::SHEETS);
    create_booklet_pdf(input, dir / "reihe.pdf", OutputMode::ORDER);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    std::unique_ptr<QPDF> written = open(dir / "bogen.pdf");
    std::vector<QPDFPageObjectHelper> sheets = pages_of(*written);
    ASSERT_EQ(sheets.size(), 4u);
    EXPECT_EQ(cells(sheets[3]), std::make_pair(4, 5));
    std::unique_ptr<QPDF> reordered = open(dir / "reihe.pdf");
    EXPECT_EQ(pages_of(*reordered).size(), 8u);
}

TEST_F(Job, AnOwnerPasswordOnlyInputGivesAnUnencryptedOutput)
{
    DocumentRecipe recipe = numbered_pages(3);
    recipe.owner_password = "besitzer";
    write_pdf(dir / "geschuetzt.pdf", recipe);
    create_booklet_pdf(dir / "geschuetzt.pdf", dir / "bogen.pdf", OutputMode::SHEETS);
    std::unique_ptr<QPDF> written = open(dir / "bogen.pdf");
    EXPECT_FALSE(written->isEncrypted());
    std::vector<QPDFPageObjectHelper> sheets = pages_of(*written);
    ASSERT_EQ(sheets.size(), 2u);
    // The content came over decrypted.
    EXPECT_EQ(cells(sheets[0]), std::make_pair(0, 1));
    EXPECT_EQ(cells(sheets[1]), std::make_pair(2, 3));
}

TEST_F(Job, AFailedWriteLeavesTheEarlierFileAndNoTemporaryFile)
{
    const Path input = numbered("Heft.pdf", 40);
    const Path output = dir / "Ausgabe" / "bogen.pdf";
    std::filesystem::create_directories(output.parent_path());
    std::ofstream(output) << "frueher";
    {
        const FileSizeLimit limit(4096);
        try {
            create_booklet_pdf(input, output, OutputMode::SHEETS);
            FAIL() << "the output fitted into the limit";
        } catch (const std::exception& error) {
            EXPECT_NE(std::string(error.what()).find("File too large"), std::string::npos) << error.what();
        }
    }
    EXPECT_EQ(read_bytes(output), "frueher");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(output.parent_path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(Job, AnOutputThatIsTheInputIsRefusedBeforeAnythingIsWritten)
{
    const Path input = numbered("Heft.pdf", 6);
    const std::string original = read_bytes(input);
    std::filesystem::create_symlink("Heft.pdf", dir / "verweis.pdf");
    std::filesystem::create_hard_link(input, dir / "zweitname.pdf");
    const Path linked_signature = dir / "Lagen-Verweis";
    std::filesystem::create_directory(linked_signature);
    std::filesystem::create_symlink("../Heft.pdf", linked_signature / "Heft-lage-02.pdf");
    const Path hard_signature = dir / "Lagen-Zweitname";
    std::filesystem::create_directory(hard_signature);
    std::filesystem::create_hard_link(input, hard_signature / "Heft-lage-01.pdf");
    const Path linked_plan = dir / "Lagen-Plan";
    std::filesystem::create_directory(linked_plan);
    std::filesystem::create_symlink("../Heft.pdf", linked_plan / "druckplan.txt");

    const struct {
        const char* name;
        Path output;
        std::optional<int> sheets;
    } cases[] = {
        {"the same path", input, std::nullopt},
        {"the same file written otherwise", dir / "." / "Heft.pdf", std::nullopt},
        {"a symbolic link to it", dir / "verweis.pdf", std::nullopt},
        {"a hard link to it", dir / "zweitname.pdf", std::nullopt},
        {"the input as the signature folder", input, 1},
        {"a signature file linked to it", linked_signature, 1},
        {"a signature file that is a hard link", hard_signature, 3},
        {"the print plan linked to it", linked_plan, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const OutputMode mode : {OutputMode::SHEETS, OutputMode::ORDER}) {
            Reports reports;
            try {
                create_booklet_pdf(input, c.output, mode, reports.progress(), reports.log(), c.sheets);
                ADD_FAILURE() << "the job ran";
            } catch (const InvalidValueError& error) {
                EXPECT_STREQ(error.what(), "Die Ausgabe darf nicht die Eingabe-PDF selbst sein.");
            }
            EXPECT_TRUE(reports.events.empty());
            EXPECT_EQ(read_bytes(input), original);
        }
    }
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "verweis.pdf"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(linked_signature), {}), 1);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(hard_signature), {}), 1);

    // A signature file of a run with fewer signatures is not written, so it may be the input.
    const BookletResult result = create_booklet_pdf(input, linked_signature, OutputMode::SHEETS, {}, {}, 5);
    EXPECT_EQ(result.signature_count(), 1);
    EXPECT_EQ(read_bytes(input), original);
}

TEST_F(Job, SignatureFilesOfAnEarlierLongerRunAreNamedInTheLogAndThePlan)
{
    const Path folder = dir / "Lagen";
    std::filesystem::create_directories(folder);
    for (const char* name : {"Heft-lage-01.pdf", "Heft-lage-03.pdf", "Heft-lage-04.pdf", "Heft-lage-10.pdf",
                             "Heft-lage-100.pdf", "Heft-lage-7.pdf", "Heft-lage-007.pdf", "Heft-lage-05.txt",
                             "Anders-lage-09.pdf", "Heft-lage-x1.pdf"}) {
        std::ofstream(folder / name) << "frueher";
    }
    Reports reports;
    const BookletResult result =
        create_booklet_pdf(numbered("Heft.pdf", 12), folder, OutputMode::SHEETS, reports.progress(), reports.log(), 2);
    ASSERT_EQ(result.signature_count(), 2);
    const std::string line =
        "Achtung: ältere Dateien im Ordner, nicht Teil dieses Drucks: Heft-lage-03.pdf, Heft-lage-04.pdf, "
        "Heft-lage-10.pdf, Heft-lage-100.pdf";
    const std::vector<std::string> lines = reports.lines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[lines.size() - 3], line);
    EXPECT_EQ(lines[lines.size() - 2], "Druckplan: " + (folder / "druckplan.txt").string());
    const std::string plan = read_bytes(folder / "druckplan.txt");
    EXPECT_EQ(plan, _print_plan_text(dir / "Heft.pdf", result) + line + "\n");
    EXPECT_EQ(read_bytes(folder / "Heft-lage-03.pdf"), "frueher");

    // Once the longer run's files are gone, plan and log are those of any run.
    for (const char* name : {"Heft-lage-03.pdf", "Heft-lage-04.pdf", "Heft-lage-10.pdf", "Heft-lage-100.pdf"}) {
        std::filesystem::remove(folder / name);
    }
    Reports again;
    const BookletResult second =
        create_booklet_pdf(dir / "Heft.pdf", folder, OutputMode::SHEETS, again.progress(), again.log(), 2);
    EXPECT_EQ(read_bytes(folder / "druckplan.txt"), _print_plan_text(dir / "Heft.pdf", second));
    for (const std::string& logged : again.lines()) {
        EXPECT_EQ(logged.find("Achtung"), std::string::npos) << logged;
    }
}

TEST_F(Job, AFailedRunRemovesTheEmptyFoldersItMade)
{
    DocumentRecipe recipe = numbered_pages(6);
    recipe.pages[0].media_box = {0, 0, 0, 0};
    const Path input = dir / "kaputt.pdf";
    write_pdf(input, recipe);
    std::filesystem::create_directory(dir / "da");

    EXPECT_THROW(create_booklet_pdf(input, dir / "neu" / "lagen", OutputMode::ORDER, {}, {}, 1), InvalidValueError);
    EXPECT_FALSE(std::filesystem::exists(dir / "neu"));
    EXPECT_THROW(create_booklet_pdf(input, dir / "neu" / "aus.pdf", OutputMode::SHEETS), InvalidValueError);
    EXPECT_FALSE(std::filesystem::exists(dir / "neu"));
    // A folder that was there before stays, empty or not.
    EXPECT_THROW(create_booklet_pdf(input, dir / "da", OutputMode::ORDER, {}, {}, 1), InvalidValueError);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "da"));

    // A page of a later signature is refused as the input is opened, before any signature is written.
    recipe.pages[0].media_box = {0, 0, 595, 842};
    recipe.pages[4].media_box = {0, 0, 0, 0};  // the first page of the second signature
    write_pdf(input, recipe);
    EXPECT_THROW(create_booklet_pdf(input, dir / "neu" / "lagen", OutputMode::ORDER, {}, {}, 1), InvalidValueError);
    EXPECT_FALSE(std::filesystem::exists(dir / "neu"));
}

// A page with a printed square annotation and a filled text field that asks for its appearance.
DocumentRecipe annotated_document()
{
    DocumentRecipe recipe = numbered_pages(2);
    recipe.pages[0].content = " ";
    recipe.pages[0].annotations = {
        AnnotationRecipe{{100, 600, 300, 800}, testing::fill({0, 0, 200, 200}, {0, 160, 0})},
        AnnotationRecipe{{300, 100, 500, 300}, testing::fill({0, 0, 200, 200}, {0, 0, 255}), 0}};
    recipe.pages[0].text_fields = {TextFieldRecipe{{100, 300, 500, 360}, "name", "WWWWWWWWWW", 36}};
    return recipe;
}

// The share of dark pixels, the text of the field, in the given rectangle of points.
double dark_share(const testing::Image& image, double left, double bottom, double right, double top)
{
    return image.share(static_cast<int>(left), static_cast<int>(image.height - top), static_cast<int>(right),
                       static_cast<int>(image.height - bottom), Rgb{0, 0, 0}, 90);
}

TEST_F(Job, PrintedAnnotationsAndFilledFieldsSurviveOnSheets)
{
    const Path input = dir / "Formular.pdf";
    write_pdf(input, annotated_document());
    create_booklet_pdf(input, dir / "bogen.pdf", OutputMode::SHEETS);

    // Page 1 lands in the right cell of the first sheet.
    const Placement p = _fit_into_cell({0, 0, 595, 842}, HALF, 0, HALF, A4_LANDSCAPE_HEIGHT);
    const auto at = [&p](double x) { return p.tx + x * p.scale; };
    const auto at_y = [&p](double y) { return p.ty + y * p.scale; };
    const testing::Image image = render_page(dir / "bogen.pdf", 1);
    EXPECT_GT(image.share(static_cast<int>(at(100)) + 2, static_cast<int>(image.height - at_y(800)) + 2,
                          static_cast<int>(at(300)) - 2, static_cast<int>(image.height - at_y(600)) - 2,
                          Rgb{0, 160, 0}),
              0.99);
    EXPECT_GT(dark_share(image, at(100), at_y(300), at(500), at_y(360)), 0.05);
    EXPECT_EQ(image.share(0, 0, image.width, image.height - 1, Rgb{0, 0, 255}, 100), 0);
    EXPECT_EQ(dark_share(image, 0, 0, HALF, A4_LANDSCAPE_HEIGHT), 0);
}

TEST_F(Job, PrintedAnnotationsAndFilledFieldsSurviveInOrder)
{
    const Path input = dir / "Formular.pdf";
    write_pdf(input, annotated_document());
    create_booklet_pdf(input, dir / "reihe.pdf", OutputMode::ORDER);

    // Page 1 is the second page of the order blank, 1, 2, blank.
    const testing::Image image = render_page(dir / "reihe.pdf", 2);
    EXPECT_GT(image.share(102, image.height - 798, 298, image.height - 602, Rgb{0, 160, 0}), 0.99);
    EXPECT_GT(dark_share(image, 100, 300, 500, 360), 0.05);

    std::unique_ptr<QPDF> written = open(dir / "reihe.pdf");
    QPDFAcroFormDocumentHelper form(*written);
    std::vector<QPDFFormFieldObjectHelper> fields = form.getFormFields();
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields[0].getValueAsString(), "WWWWWWWWWW");
    // Its appearance is stored with the value, for printers that draw only what is stored.
    std::vector<QPDFAnnotationObjectHelper> widgets = form.getAnnotationsForField(fields[0]);
    ASSERT_EQ(widgets.size(), 1u);
    QPDFObjectHandle appearance = widgets[0].getAppearanceStream("/N");
    ASSERT_TRUE(appearance.isStream());
    EXPECT_NE(stream_text(appearance).find("(WWWWWWWWWW)"), std::string::npos) << stream_text(appearance);
}

}  // namespace
}  // namespace bindorel::pdf
