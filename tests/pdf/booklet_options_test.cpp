// Booklet options: sheet sizes, turned landscape pages, creep compensation and right-to-left binding,
// and that leaving them at their defaults changes nothing.

#include "bindorel/pdf.hpp"
#include "bindorel/pdf/internal/booklet_layout.hpp"
#include "bindorel/pdf/internal/composition.hpp"
#include "bindorel/pdf/internal/input.hpp"
#include "bindorel/pdf/internal/plan.hpp"
#include "bindorel/pdf/internal/print_plan.hpp"
#include "support/files.hpp"
#include "support/reading.hpp"
#include "support/recipes.hpp"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <regex>
#include <sstream>
#include <tuple>

namespace bindorel::pdf {
namespace {

using testing::DocumentRecipe;
using testing::fill;
using testing::Image;
using testing::lines_of;
using testing::numbered_pages;
using testing::PageRecipe;
using testing::read_bytes;
using testing::render_page;
using testing::Rgb;
using testing::TempDir;
using testing::write_numbered_pdf;
using testing::write_pdf;

constexpr Rgb WHITE = {255, 255, 255};
constexpr Rgb RED = {255, 0, 0};
constexpr Rgb GREEN = {0, 160, 0};
constexpr Rgb BLUE = {0, 0, 255};

struct JobRun {
    std::vector<std::string> log;
    BookletResult result;
};

JobRun run_job(const Path& input, const Path& output, OutputMode mode, std::optional<int> sheets,
            const std::optional<BookletOptions>& options)
{
    std::vector<std::string> log;
    const LogCallback collect = [&log](const std::string& line) { log.push_back(line); };
    // Without options the call is the one of the plain booklet, with its own signature.
    BookletResult result = options ? create_booklet_pdf(input, output, mode, {}, collect, sheets, *options)
                                   : create_booklet_pdf(input, output, mode, {}, collect, sheets);
    return {std::move(log), std::move(result)};
}

// The log with the lines that name output paths left out.
std::vector<std::string> without_paths(const std::vector<std::string>& log)
{
    std::vector<std::string> kept;
    for (const std::string& line : log) {
        if (line.rfind("Fertig: ", 0) != 0 && line.rfind("Druckplan: ", 0) != 0) {
            kept.push_back(line);
        }
    }
    return kept;
}

std::unique_ptr<QPDF> open(const Path& path)
{
    auto pdf = std::make_unique<QPDF>();
    pdf->processFile(path.string().c_str());
    return pdf;
}

std::string content_of(QPDFPageObjectHelper page)
{
    std::string content;
    for (QPDFObjectHandle& stream : page.getPageContents()) {
        const std::shared_ptr<Buffer> data = stream.getStreamData();
        content.append(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
    }
    return content;
}

// One drawing of a page into a cell as a sheet's content holds it.
struct Drawn {
    bool clipped;
    std::array<double, 6> matrix;
    int number;  // the fixture page number the drawn form prints ("Seite N")
};

std::vector<Drawn> drawings(QPDFPageObjectHelper sheet)
{
    const std::string content = content_of(sheet);
    const std::regex placement(R"(q ((?:\S+ ){4}re W n )?(\S+) (\S+) (\S+) (\S+) (\S+) (\S+) cm (/\w+) Do Q)");
    std::vector<Drawn> found;
    for (std::sregex_iterator it(content.begin(), content.end(), placement), end; it != end; ++it) {
        Drawn drawn{(*it)[1].matched, {}, 0};
        for (std::size_t i = 0; i < 6; ++i) {
            drawn.matrix[i] = std::stod((*it)[static_cast<int>(i) + 2]);
        }
        QPDFObjectHandle form = sheet.getObjectHandle().getKey("/Resources").getKey("/XObject").getKey((*it)[8]);
        const std::shared_ptr<Buffer> data = form.getStreamData();
        const std::string text(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
        std::smatch number;
        drawn.number = std::regex_search(text, number, std::regex(R"(\(Seite (\d+)\))")) ? std::stoi(number[1]) : 0;
        found.push_back(drawn);
    }
    return found;
}

class Options : public ::testing::Test {
protected:
    TempDir dir;

    Path numbered(const std::string& name, int count)
    {
        const Path path = dir / name;
        write_numbered_pdf(path, count);
        return path;
    }
};

// The plain booklet must stay what it was: the same files, byte for byte, the same log and the same
// texts, whether no options are passed, default ones, or ones that have nothing to do for the input
// (turning on an all-portrait input, creep where every sheet is the outermost of its signature).
TEST_F(Options, DefaultsAndOptionsWithNothingToDoChangeNoByte)
{
    const Path six = numbered("Heft.pdf", 6);
    const Path many = numbered("Lang.pdf", 45);
    struct Case {
        Path input;
        OutputMode mode;
        std::optional<int> sheets;
        BookletOptions idle;
    };
    const std::vector<Case> cases = {
        {six, OutputMode::SHEETS, std::nullopt, BookletOptions{.turn_landscape = true}},
        {six, OutputMode::ORDER, std::nullopt, BookletOptions{.turn_landscape = true}},
        {many, OutputMode::SHEETS, 5, BookletOptions{.turn_landscape = true}},
        {many, OutputMode::SHEETS, 1, BookletOptions{.paper_thickness_hundredths = 100}},
        {many, OutputMode::ORDER, 2, BookletOptions{.turn_landscape = true}},
        {six, OutputMode::SHEETS, std::nullopt, BookletOptions{.balance_signatures = true}},
    };
    for (const Case& c : cases) {
        const Path output = dir / (c.sheets ? "out" : "out.pdf");
        const Path pdf = c.sheets ? output / "Lang-lage-01.pdf" : output;
        const auto plan = [&] { return c.sheets ? read_bytes(output / "druckplan.txt") : std::string(); };
        const JobRun plain = run_job(c.input, output, c.mode, c.sheets, std::nullopt);
        const std::string plain_pdf = read_bytes(pdf);
        const std::string plain_plan = plan();
        for (const BookletOptions& options : {BookletOptions{}, c.idle}) {
            const JobRun with = run_job(c.input, output, c.mode, c.sheets, options);
            EXPECT_EQ(with.log, plain.log);
            EXPECT_EQ(read_bytes(pdf), plain_pdf);
            EXPECT_EQ(live_check_text(with.result), live_check_text(plain.result));
            EXPECT_EQ(result_summary_text(with.result), result_summary_text(plain.result));
            // The plan names options that are set, even those without an effect on this input.
            std::string with_plan = plan();
            if (options != BookletOptions{} && c.sheets) {
                const std::size_t line = with_plan.find("\nOptionen: ");
                ASSERT_NE(line, std::string::npos);
                with_plan.erase(line, with_plan.find('\n', line + 1) - line);
            }
            EXPECT_EQ(with_plan, plain_plan);
        }
    }

    // And the A4 texts are those of the plain booklet, word for word.
    const JobRun sheets = run_job(many, dir / "fresh", OutputMode::SHEETS, 5, BookletOptions{});
    EXPECT_EQ(sheets.log[4], "Modus: Druckfertige A4-Bögen erzeugen.");
    EXPECT_EQ(live_check_text(sheets.result), "45 Eingabeseite(n) · 3 Bindelage(n) · max. 5 Blatt pro Lage · "
                                              "12 Blatt/Blätter gesamt · 24 A4-Seiten · 3 leere Seite(n)");
    EXPECT_EQ(result_summary_text(sheets.result), "45 Eingabeseite(n), 3 Bindelage(n), 12 Blatt/Blätter, 24 A4-Seite(n).");
    const std::string plan = read_bytes(dir / "fresh" / "druckplan.txt");
    EXPECT_EQ(plan.size(), 676u);
    const std::vector<std::string> lines = lines_of(plan);
    EXPECT_EQ(lines[3], "Modus: Druckfertige A4-Bögen");
    EXPECT_EQ(lines[4], "Blätter pro Bindelage: 5");
    EXPECT_EQ(lines[15], "A4 quer, beidseitig drucken, an der kurzen Seite spiegeln.");
}

// Balanced signatures: the files, the log and the print plan follow the even split, page for page.
TEST_F(Options, BalancedSignaturesAreWrittenAsPlanned)
{
    const Path input = numbered("Lang.pdf", 50);
    const Path output = dir / "out";
    const JobRun run = run_job(input, output, OutputMode::SHEETS, 3, BookletOptions{.balance_signatures = true});

    const std::vector<int> sheets = {3, 3, 3, 2, 2};
    ASSERT_EQ(run.result.signatures().size(), sheets.size());
    int first = 1;
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        const SignatureInfo& signature = run.result.signatures()[i];
        const int count = i + 1 < sheets.size() ? 4 * sheets[i] : 50 - first + 1;
        const std::string lage = "Lage 0" + std::to_string(i + 1);
        EXPECT_EQ(signature.sheets(), sheets[i]) << lage;
        EXPECT_EQ(signature.first_page(), first) << lage;
        EXPECT_NE(std::find(run.log.begin(), run.log.end(),
                            lage + ": Seiten " + std::to_string(first) + "-" + std::to_string(first + count - 1) +
                                ", " + std::to_string(sheets[i]) + " Blatt/Blätter."),
                  run.log.end())
            << lage;

        // Each file holds its signature's pages in booklet order: the outer front carries its last and
        // first page.
        const std::unique_ptr<QPDF> written = open(output / ("Lang-lage-0" + std::to_string(i + 1) + ".pdf"));
        const std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(*written).getAllPages();
        ASSERT_EQ(pages.size(), static_cast<std::size_t>(2 * sheets[i])) << lage;
        std::vector<int> numbers;
        for (const Drawn& drawn : drawings(pages.front())) {
            numbers.push_back(drawn.number);
        }
        const int last_drawn = first + 4 * sheets[i] - 1 <= 50 ? first + 4 * sheets[i] - 1 : 0;
        EXPECT_EQ(numbers, last_drawn ? std::vector<int>({last_drawn, first}) : std::vector<int>({first})) << lage;
        first += count;
    }
    EXPECT_EQ(first, 51);
    EXPECT_EQ(run.log[1], "Bindelagen: 5 Lage(n) mit maximal 3 Blatt/Blättern pro Lage, ausgeglichen.");

    const std::string plan = read_bytes(output / "druckplan.txt");
    EXPECT_EQ(plan, _print_plan_text(input, run.result));
    const std::vector<std::string> lines = lines_of(plan);
    EXPECT_EQ(lines[4], "Optionen: Lagen ausgeglichen");
    EXPECT_EQ(lines[5], "Blätter pro Bindelage: 3");
    EXPECT_EQ(lines[6], "Bindelagen: 5");
    EXPECT_EQ(lines[14], "Lage 04: Seiten 37-44, 2 Blatt/Blätter, 4 Ausgabeseite(n), 0 leere Ergänzungsseite(n), "
                         "Datei: Lang-lage-04.pdf");
    EXPECT_EQ(lines[15], "Lage 05: Seiten 45-50, 2 Blatt/Blätter, 4 Ausgabeseite(n), 2 leere Ergänzungsseite(n), "
                         "Datei: Lang-lage-05.pdf");
    EXPECT_EQ(live_check_text(run.result), "50 Eingabeseite(n) · 5 Bindelage(n) · max. 3 Blatt pro Lage, ausgeglichen · "
                                           "13 Blatt/Blätter gesamt · 26 A4-Seiten · 2 leere Seite(n)");

    // The check plans what the run writes.
    EXPECT_EQ(analyze_pdf(input, OutputMode::SHEETS, 3, BookletOptions{.balance_signatures = true}).signatures().size(),
              sheets.size());
}

// Each sheet size: the size of every output page, where the cells are, and every engine text that names
// the sheet.
TEST_F(Options, SheetSizeSetsTheOutputPagesAndTheTexts)
{
    const double mm = MM_TO_PT;
    struct Case {
        SheetSize sheet;
        double width;
        double height;
        std::string mode_line;
        std::string output_kind;
        std::string plan_mode;
        std::string plan_options;  // empty: no line
        std::string plan_hint;
    };
    const std::vector<Case> cases = {
        {SheetSize::A4, 297 * mm, 210 * mm, "Modus: Druckfertige A4-Bögen erzeugen.", "6 A4-Seiten",
         "Modus: Druckfertige A4-Bögen", "", "A4 quer, beidseitig drucken, an der kurzen Seite spiegeln."},
        {SheetSize::A3, 420 * mm, 297 * mm, "Modus: Druckfertige A3-Bögen erzeugen.", "6 A3-Seiten",
         "Modus: Druckfertige A3-Bögen", "Optionen: Bogen A3",
         "A3 quer, beidseitig drucken, an der kurzen Seite spiegeln."},
        {SheetSize::LETTER, 792, 612, "Modus: Druckfertige US-Letter-Bögen erzeugen.", "6 US-Letter-Seiten",
         "Modus: Druckfertige US-Letter-Bögen", "Optionen: Bogen US-Letter",
         "US-Letter quer, beidseitig drucken, an der kurzen Seite spiegeln."},
        {SheetSize::LEGAL, 1008, 612, "Modus: Druckfertige US-Legal-Bögen erzeugen.", "6 US-Legal-Seiten",
         "Modus: Druckfertige US-Legal-Bögen", "Optionen: Bogen US-Legal",
         "US-Legal quer, beidseitig drucken, an der kurzen Seite spiegeln."},
    };
    const Path input = numbered("Heft.pdf", 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(to_text(c.sheet));
        const Path output = dir / ("out-" + to_text(c.sheet));
        const JobRun run = run_job(input, output, OutputMode::SHEETS, 5, BookletOptions{.sheet = c.sheet});

        EXPECT_EQ(run.log[4], c.mode_line);
        EXPECT_NE(live_check_text(run.result).find(" · " + c.output_kind + " · "), std::string::npos);
        EXPECT_NE(result_summary_text(run.result).find(c.output_kind.substr(0, c.output_kind.size() - 1) + "(n)."),
                  std::string::npos);
        const std::vector<std::string> plan = lines_of(read_bytes(output / "druckplan.txt"));
        EXPECT_EQ(plan[3], c.plan_mode);
        EXPECT_EQ(plan[4], c.plan_options.empty() ? "Blätter pro Bindelage: 5" : c.plan_options);
        EXPECT_EQ(plan.back(), "Jede Bindelage einzeln falten, sortieren und danach zum Buchblock zusammenlegen.");
        EXPECT_EQ(plan[plan.size() - 2], c.plan_hint);

        std::unique_ptr<QPDF> written = open(output / "Heft-lage-01.pdf");
        const std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(*written).getAllPages();
        ASSERT_EQ(pages.size(), 6u);
        for (QPDFPageObjectHelper page : pages) {
            const QPDFObjectHandle::Rectangle box = page.getMediaBox().getArrayAsRectangle();
            EXPECT_EQ(box.llx, 0);
            EXPECT_EQ(box.lly, 0);
            EXPECT_NEAR(box.urx, c.width, 1e-9);
            EXPECT_NEAR(box.ury, c.height, 1e-9);
        }
        // The front of the first sheet: blank on the left, page 1 fitted to the full height of the right
        // half and centred in it.
        const std::vector<Drawn> front = drawings(pages[0]);
        ASSERT_EQ(front.size(), 1u);
        EXPECT_EQ(front[0].number, 1);
        const double scale = std::min(c.width / 2 / 595, c.height / 842);
        EXPECT_NEAR(front[0].matrix[0], scale, 1e-9);
        EXPECT_NEAR(front[0].matrix[4], c.width / 2 + (c.width / 2 - 595 * scale) / 2, 1e-6);
        EXPECT_NEAR(front[0].matrix[5], (c.height - 842 * scale) / 2, 1e-6);
    }
    // A4 is the plain sheet, with the constants' exact numbers.
    EXPECT_EQ(sheet_dimensions(SheetSize::A4).width, A4_LANDSCAPE_WIDTH);
    EXPECT_EQ(sheet_dimensions(SheetSize::A4).height, A4_LANDSCAPE_HEIGHT);
}

// Where a page lands in the left A4 cell, with and without turning: scale, offsets, the rotation it is
// shown with, and where the middle of its top edge goes (to the left edge when turned).
TEST_F(Options, TurningFitsLandscapePagesToThePortraitCell)
{
    const double half = A4_LANDSCAPE_WIDTH / 2;
    struct Case {
        std::string name;
        testing::Rect media;
        std::optional<int> rotate;
        bool turn;
        int rotation;
        double scale;
        double tx;
        double ty;
        char top_goes_to;  // 't' top edge of the rendered page, 'l' its left edge
    };
    const std::vector<Case> cases = {
        {"A4 landscape", {0, 0, 842, 595}, std::nullopt, false, 0, 0.4999345390614773, 0, 148.9072699048011, 't'},
        {"A4 landscape turned", {0, 0, 842, 595}, std::nullopt, true, 270, 0.7069781360465335, 0.14644547103821992, 0,
         'l'},
        {"Letter card", {0, 0, 792, 612}, std::nullopt, false, 0, 0.531496062992126, 0, 135, 't'},
        {"Letter card turned", {0, 0, 792, 612}, std::nullopt, true, 270, 0.6878184344603985, 0, 25.26169522927279,
         'l'},
        {"portrait stays", {0, 0, 595, 842}, std::nullopt, true, 0, 0.7069781360465335, 0.14644547103821992, 0, 't'},
        {"portrait shown landscape by /Rotate 90", {0, 0, 595, 842}, 90, true, 0, 0.7069781360465335,
         0.14644547103821992, 0, 'l'},
        {"landscape shown portrait by /Rotate 90", {0, 0, 842, 595}, 90, true, 90, 0.7069781360465335,
         0.14644547103821992, 0, 't'},
        {"square stays", {0, 0, 500, 500}, std::nullopt, true, 0, half / 500, 0, (A4_LANDSCAPE_HEIGHT - half) / 2, 't'},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        PageRecipe page;
        page.media_box = c.media;
        page.rotate = c.rotate;
        DocumentRecipe recipe;
        recipe.pages = {page};
        const Path path = dir / ("page-" + std::to_string(i) + ".pdf");
        write_pdf(path, recipe);
        const std::unique_ptr<QPDF> document = _read_pdf(path);
        const QPDFPageObjectHelper source = QPDFPageDocumentHelper(*document).getAllPages().at(0);

        const PagePlacement placed = _page_placement(source, Cell{0, 0, half, A4_LANDSCAPE_HEIGHT, c.turn});
        EXPECT_EQ(placed.rotation, c.rotation);
        EXPECT_NEAR(placed.fit.scale, c.scale, 1e-12);
        EXPECT_NEAR(placed.fit.tx, c.tx, 1e-9);
        EXPECT_NEAR(placed.fit.ty, c.ty, 1e-9);
        EXPECT_FALSE(placed.clipped);

        // The middle of the page's top edge as a viewer shows it: of the stored box, the edge that /Rotate
        // turns to the top.
        const double w = c.media[2];
        const double h = c.media[3];
        const std::pair<double, double> top = c.rotate == 90 ? std::pair{0.0, h / 2} : std::pair{w / 2, h};
        const auto apply = [](const std::array<double, 6>& m, std::pair<double, double> p) {
            return std::pair{m[0] * p.first + m[2] * p.second + m[4], m[1] * p.first + m[3] * p.second + m[5]};
        };
        const auto [x, y] = apply(placed.fit.matrix, apply(placed.upright, top));
        const double rendered_w = placed.upright_box.width() * placed.fit.scale;
        const double rendered_h = placed.upright_box.height() * placed.fit.scale;
        if (c.top_goes_to == 'l') {
            EXPECT_NEAR(x, placed.fit.tx, 1e-9);
            EXPECT_NEAR(y, placed.fit.ty + rendered_h / 2, 1e-9);
        } else {
            EXPECT_NEAR(x, placed.fit.tx + rendered_w / 2, 1e-9);
            EXPECT_NEAR(y, placed.fit.ty + rendered_h, 1e-9);
        }
    }
}

TEST_F(Options, OrderModeTurnsByRotateAndSizesBlanksAsPageOneIsShown)
{
    struct Row {
        testing::Rect media;
        std::optional<int> rotate;
        std::optional<int> turned;  // the output's /Rotate; absent: as the input
    };
    const std::vector<Row> rows = {
        {{0, 0, 842, 595}, std::nullopt, 270},  // landscape: a quarter turn counter-clockwise
        {{0, 0, 595, 842}, std::nullopt, std::nullopt},
        {{0, 0, 595, 842}, 90, 0},              // shown landscape by its /Rotate
        {{0, 0, 842, 595}, 90, std::nullopt},   // shown portrait by its /Rotate
        {{0, 0, 842, 595}, 180, 90},
    };
    DocumentRecipe recipe;
    for (const Row& row : rows) {
        PageRecipe page;
        page.media_box = row.media;
        page.rotate = row.rotate;
        recipe.pages.push_back(page);
    }
    const Path input = dir / "gemischt.pdf";
    write_pdf(input, recipe);

    for (bool turn : {false, true}) {
        SCOPED_TRACE(turn ? "turned" : "plain");
        const Path output = dir / "out.pdf";
        run_job(input, output, OutputMode::ORDER, std::nullopt, BookletOptions{.turn_landscape = turn});
        std::unique_ptr<QPDF> written = open(output);
        std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(*written).getAllPages();
        // 5 pages: 8, 1, 2, 7, 6, 3, 4, 5 with 6, 7 and 8 blank.
        const std::vector<int> order = {8, 1, 2, 7, 6, 3, 4, 5};
        ASSERT_EQ(pages.size(), order.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            QPDFObjectHandle rotate = pages[i].getObjectHandle().getKey("/Rotate");
            if (order[i] > 5) {
                // Page 1 is shown 595 x 842 once it is turned, 842 x 595 as stored.
                const QPDFObjectHandle::Rectangle box = pages[i].getMediaBox().getArrayAsRectangle();
                EXPECT_EQ(box.urx, turn ? 595 : 842);
                EXPECT_EQ(box.ury, turn ? 842 : 595);
                EXPECT_TRUE(rotate.isNull());
                continue;
            }
            const Row& row = rows[static_cast<std::size_t>(order[i] - 1)];
            const std::optional<int> expected = turn && row.turned ? row.turned : row.rotate;
            EXPECT_EQ(rotate.isInteger() ? std::optional<int>(rotate.getIntValueAsInt()) : std::nullopt, expected)
                << "page " << order[i];
        }
    }
}

// Creep moves both cells of sheet i by (i - 1) times the paper thickness towards the fold, each
// signature on its own; a moved page is clipped to its cell.
TEST_F(Options, CreepMovesTheCellsOfInnerSheetsTowardsTheFold)
{
    // (sheet, hundredths of a mm) -> mm
    const std::vector<std::tuple<int, int, double>> shifts = {
        {1, 10, 0}, {2, 10, 0.1}, {13, 10, 1.2}, {25, 10, 2.4}, {1, 100, 0}, {25, 100, 24}, {25, 1, 0.24}};
    for (const auto& [sheet, hundredths, millimetres] : shifts) {
        EXPECT_NEAR(_creep_shift(sheet, hundredths), millimetres * MM_TO_PT, 1e-12) << sheet << " " << hundredths;
    }

    // 104 pages in signatures of 25 sheets: 100 pages in the first signature, 4 (one sheet) in the second.
    const Path input = numbered("Heft.pdf", 104);
    const JobRun plain = run_job(input, dir / "plain", OutputMode::SHEETS, 25, BookletOptions{});
    const JobRun creep =
        run_job(input, dir / "creep", OutputMode::SHEETS, 25, BookletOptions{.paper_thickness_hundredths = 10});

    for (const char* file : {"Heft-lage-01.pdf", "Heft-lage-02.pdf"}) {
        std::unique_ptr<QPDF> plain_pdf = open(dir / "plain" / file);
        std::unique_ptr<QPDF> creep_pdf = open(dir / "creep" / file);
        const std::vector<QPDFPageObjectHelper> plain_pages = QPDFPageDocumentHelper(*plain_pdf).getAllPages();
        const std::vector<QPDFPageObjectHelper> creep_pages = QPDFPageDocumentHelper(*creep_pdf).getAllPages();
        ASSERT_EQ(plain_pages.size(), creep_pages.size());
        // First, middle and last sheet of the signature, front and back.
        for (int sheet : {1, 13, 25}) {
            if (2 * sheet > static_cast<int>(plain_pages.size())) {
                continue;
            }
            for (int side = 0; side < 2; ++side) {
                SCOPED_TRACE(std::string(file) + " sheet " + std::to_string(sheet) + " side " + std::to_string(side));
                const std::size_t page = static_cast<std::size_t>(2 * (sheet - 1) + side);
                const std::vector<Drawn> before = drawings(plain_pages[page]);
                const std::vector<Drawn> after = drawings(creep_pages[page]);
                ASSERT_EQ(before.size(), 2u);
                ASSERT_EQ(after.size(), 2u);
                const double shift = (sheet - 1) * 0.1 * MM_TO_PT;
                EXPECT_NEAR(after[0].matrix[4] - before[0].matrix[4], shift, 1e-9);   // left cell to the right
                EXPECT_NEAR(before[1].matrix[4] - after[1].matrix[4], shift, 1e-9);   // right cell to the left
                EXPECT_EQ(after[0].matrix[0], before[0].matrix[0]);                   // same scale
                EXPECT_EQ(after[0].clipped, sheet > 1);
                EXPECT_EQ(after[1].clipped, sheet > 1);
                EXPECT_FALSE(before[0].clipped);
            }
        }
    }

    // A4 portrait pages keep 0.05 mm at the fold: from sheet 12 on more than 1 mm is cut, at most
    // 2.4 mm - 0.05 mm on sheet 25. The second signature has one sheet and loses nothing.
    std::vector<std::string> expected = without_paths(plain.log);
    // After "Eingabe", "Bindelagen", "Keine leeren Seiten nötig.", "Lage 01", "Modus" and 50 sheet sides.
    expected.insert(expected.begin() + 5 + 50,
                    "Papierstärke: Auf Blatt 12-25 gehen an der Falz mehr als 1 mm verloren (bis zu 2,35 mm).");
    EXPECT_EQ(without_paths(creep.log), expected);
}

TEST_F(Options, RightToLeftMirrorsEveryPair)
{
    const std::vector<std::pair<int, std::vector<int>>> orders = {
        {1, {1, 4, 3, 2}},
        {4, {1, 4, 3, 2}},
        {5, {1, 8, 7, 2, 3, 6, 5, 4}},
        {8, {1, 8, 7, 2, 3, 6, 5, 4}},
        {12, {1, 12, 11, 2, 3, 10, 9, 4, 5, 8, 7, 6}},
    };
    for (const auto& [count, order] : orders) {
        EXPECT_EQ(_printed_order(count, true), order) << count;
        EXPECT_EQ(_printed_order(count, false), booklet_order(count)) << count;
    }

    // With signatures each signature is a right-to-left booklet of its own: 45 pages in signatures of 5.
    const Path input = numbered("Heft.pdf", 45);
    const JobRun sheets = run_job(input, dir / "sheets", OutputMode::SHEETS, 5, BookletOptions{.right_to_left = true});
    EXPECT_EQ(sheets.log[5], "Vorderseite: Seiten 1 und 20.");
    EXPECT_EQ(sheets.log[6], "Rückseite: Seiten 19 und 2.");
    EXPECT_EQ(sheets.log[14], "Rückseite: Seiten 11 und 10.");
    EXPECT_EQ(sheets.log[17], "Vorderseite: Seiten 21 und 40.");
    const std::vector<std::string> last(sheets.log.begin() + 29, sheets.log.begin() + 33);
    EXPECT_EQ(last, (std::vector<std::string>{"Vorderseite: Seiten 41 und leer.", "Rückseite: Seiten leer und 42.",
                                              "Vorderseite: Seiten 43 und leer.", "Rückseite: Seiten 45 und 44."}));
    std::unique_ptr<QPDF> third = open(dir / "sheets" / "Heft-lage-03.pdf");
    std::vector<int> drawn;
    for (QPDFPageObjectHelper page : QPDFPageDocumentHelper(*third).getAllPages()) {
        for (const Drawn& d : drawings(page)) {
            drawn.push_back(d.number);
        }
    }
    EXPECT_EQ(drawn, (std::vector<int>{41, 42, 43, 45, 44}));

    const JobRun order = run_job(input, dir / "order", OutputMode::ORDER, 5, BookletOptions{.right_to_left = true});
    std::unique_ptr<QPDF> ordered = open(dir / "order" / "Heft-lage-03.pdf");
    std::vector<int> numbers;
    for (QPDFPageObjectHelper page : QPDFPageDocumentHelper(*ordered).getAllPages()) {
        std::smatch match;
        const std::string content = content_of(page);
        numbers.push_back(std::regex_search(content, match, std::regex(R"(\(Seite (\d+)\))")) ? std::stoi(match[1]) : 0);
    }
    EXPECT_EQ(numbers, (std::vector<int>{41, 0, 0, 42, 43, 0, 45, 44}));
}

// Rendered as a viewer shows it: a turned landscape page fills its cell with its top at the left, and
// the innermost pages of a thick signature are moved to the fold and cut there, not drawn across it.
TEST_F(Options, RenderedPagesLandInTheirCells)
{
    const double half = A4_LANDSCAPE_WIDTH / 2;
    {
        PageRecipe landscape;
        landscape.media_box = {0, 0, 842, 595};
        landscape.content = fill({0, 0, 842, 595}, GREEN) + fill({0, 555, 842, 595}, RED);
        DocumentRecipe recipe;
        recipe.pages = {landscape};
        const Path input = dir / "quer.pdf";
        write_pdf(input, recipe);
        const Path output = dir / "quer-druckbogen.pdf";
        run_job(input, output, OutputMode::SHEETS, std::nullopt, BookletOptions{.turn_landscape = true});

        const Image image = render_page(output, 1);
        // Page 1 in the right cell, 420.65 x 595.28 points from x = 421.09; its top band, 40 points
        // high, is now a strip of 28.3 points at the cell's left edge.
        EXPECT_GT(image.share(static_cast<int>(half) + 3, 3, static_cast<int>(half) + 25, image.height - 3, RED), 0.95);
        EXPECT_GT(image.share(static_cast<int>(half) + 33, 3, image.width - 3, image.height - 3, GREEN), 0.95);
        EXPECT_GT(image.share(3, 3, static_cast<int>(half) - 3, image.height - 3, WHITE), 0.99);
    }
    {
        // 100 pages, one signature of 25 sheets, paper 1 mm: the middle spread (50 red, 51 blue) on the
        // back of sheet 25 moves 24 mm towards the fold.
        DocumentRecipe recipe;
        for (int number = 1; number <= 100; ++number) {
            PageRecipe page;
            page.content = fill({0, 0, 595, 842}, number % 2 == 0 ? RED : BLUE);
            recipe.pages.push_back(page);
        }
        const Path input = dir / "dick.pdf";
        write_pdf(input, recipe);
        const Path output = dir / "dick-druckbogen.pdf";
        const JobRun run =
            run_job(input, output, OutputMode::SHEETS, std::nullopt, BookletOptions{.paper_thickness_hundredths = 100});
        EXPECT_EQ(run.log[3 + 50], "Papierstärke: Auf Blatt 3-25 gehen an der Falz mehr als 1 mm verloren (bis zu 23,95 mm).");

        const Image image = render_page(output, 50);
        const int shift = static_cast<int>(24 * MM_TO_PT);  // 68 points
        const int fold = static_cast<int>(half);
        EXPECT_GT(image.share(3, 3, shift - 3, image.height - 3, WHITE), 0.99);
        EXPECT_GT(image.share(shift + 3, 3, fold - 2, image.height - 3, RED), 0.99);
        EXPECT_GT(image.share(fold + 2, 3, image.width - shift - 3, image.height - 3, BLUE), 0.99);
        EXPECT_GT(image.share(image.width - shift + 3, 3, image.width - 3, image.height - 3, WHITE), 0.99);
    }
}

// A link on page from_page (1-based) of the PDF at path, over rect, that goes to page to_page.
void add_link(const Path& path, int from_page, const testing::Rect& rect, int to_page)
{
    QPDF pdf;
    pdf.processFile(path.string().c_str());
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
    QPDFObjectHandle link = pdf.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Type /Annot /Subtype /Link /Border [0 0 0] /Rect [" + std::to_string(rect[0]) + " " +
        std::to_string(rect[1]) + " " + std::to_string(rect[2]) + " " + std::to_string(rect[3]) + "] >>"));
    link.replaceKey("/Dest", QPDFObjectHandle::newArray({pages.at(static_cast<std::size_t>(to_page - 1)).getObjectHandle(),
                                                         QPDFObjectHandle::newName("/Fit")}));
    pages.at(static_cast<std::size_t>(from_page - 1)).getObjectHandle().replaceKey("/Annots",
                                                                                  QPDFObjectHandle::newArray({link}));
    const Path changed = path.string() + ".tmp";
    // QPDFWriter keeps the name's pointer until it has written: the text must outlive the writer.
    const std::string changed_name = changed.string();
    QPDFWriter writer(pdf, changed_name.c_str());
    writer.write();
    std::filesystem::rename(changed, path);
}

// The rectangle of the one link on page (0-based) of the PDF at path.
QPDFObjectHandle::Rectangle link_rect(const Path& path, std::size_t page)
{
    QPDF pdf;
    pdf.processFile(path.string().c_str());
    QPDFObjectHandle annots = QPDFPageDocumentHelper(pdf).getAllPages().at(page).getObjectHandle().getKey("/Annots");
    EXPECT_TRUE(annots.isArray() && annots.getArrayNItems() == 1);
    return annots.isArray() && annots.getArrayNItems() == 1 ? annots.getArrayItem(0).getKey("/Rect").getArrayAsRectangle()
                                                            : QPDFObjectHandle::Rectangle();
}

// Links carried into the cells follow the page when it is turned and when creep moves it.
TEST_F(Options, LinksFollowTurnedAndMovedPages)
{
    const double half = A4_LANDSCAPE_WIDTH / 2;
    {
        // A landscape page 1 with a link over its top left corner, in the right cell of the first sheet.
        PageRecipe landscape;
        landscape.media_box = {0, 0, 842, 595};
        DocumentRecipe recipe;
        recipe.pages = {landscape, PageRecipe{}};
        const Path input = dir / "quer.pdf";
        write_pdf(input, recipe);
        add_link(input, 1, {0, 555, 100, 595}, 2);
        const Path output = dir / "quer-druckbogen.pdf";
        run_job(input, output, OutputMode::SHEETS, std::nullopt, BookletOptions{.turn_landscape = true});

        // Turned counter-clockwise, the top left corner is the bottom left one: 40 x 100 points at
        // scale 0.70698, from the page's left edge at x = 421.0913.
        const double s = 0.7069781360465335;
        const double left = half + 0.14644547103821992;
        const QPDFObjectHandle::Rectangle rect = link_rect(output, 0);
        EXPECT_NEAR(rect.llx, left, 1e-3);
        EXPECT_NEAR(rect.lly, 0, 1e-3);
        EXPECT_NEAR(rect.urx, left + 40 * s, 1e-3);
        EXPECT_NEAR(rect.ury, 100 * s, 1e-3);
    }
    {
        // 8 pages, paper 1 mm: page 3 lies in the right cell of sheet 2, moved 1 mm to the left. A link
        // across its whole width is cut at the fold.
        const Path input = numbered("Heft.pdf", 8);
        add_link(input, 3, {0, 100, 595, 200}, 1);
        const Path plain = dir / "plain.pdf";
        const Path moved = dir / "moved.pdf";
        run_job(input, plain, OutputMode::SHEETS, std::nullopt, BookletOptions{});
        run_job(input, moved, OutputMode::SHEETS, std::nullopt, BookletOptions{.paper_thickness_hundredths = 100});
        const QPDFObjectHandle::Rectangle before = link_rect(plain, 2);
        const QPDFObjectHandle::Rectangle after = link_rect(moved, 2);
        EXPECT_NEAR(before.llx, half + 0.14644547103821992, 1e-3);
        EXPECT_NEAR(after.llx, half, 1e-3);
        EXPECT_NEAR(after.urx, before.urx - MM_TO_PT, 1e-3);
        EXPECT_NEAR(after.lly, before.lly, 1e-9);
        EXPECT_NEAR(after.ury, before.ury, 1e-9);
    }
}

TEST_F(Options, RefusedBeforeAnythingIsRead)
{
    struct Case {
        OutputMode mode;
        int hundredths;
        std::string message;
    };
    const std::vector<Case> cases = {
        {OutputMode::SHEETS, 101, "Die Papierstärke muss zwischen 0 und 1 mm liegen."},
        {OutputMode::SHEETS, -1, "Die Papierstärke muss zwischen 0 und 1 mm liegen."},
        {OutputMode::ORDER, 10, "Die Papierstärke gilt nur für druckfertige Bögen."},
    };
    const Path missing = dir / "fehlt.pdf";
    const Path input = numbered("Heft.pdf", 6);
    for (const Case& c : cases) {
        const BookletOptions options{.paper_thickness_hundredths = c.hundredths};
        // Reported even when the file is missing, as bad modes and sheet counts are.
        try {
            analyze_pdf(missing, c.mode, std::nullopt, options);
            ADD_FAILURE() << c.message;
        } catch (const InvalidValueError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
        std::vector<std::string> log;
        const Path output = dir / "out.pdf";
        try {
            create_booklet_pdf(input, output, c.mode, {}, [&log](const std::string& line) { log.push_back(line); },
                               std::nullopt, options);
            ADD_FAILURE() << c.message;
        } catch (const InvalidValueError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
        EXPECT_TRUE(log.empty());
        EXPECT_FALSE(std::filesystem::exists(output));
    }
    EXPECT_NO_THROW(analyze_pdf(input, OutputMode::ORDER, std::nullopt, BookletOptions{.turn_landscape = true}));
    EXPECT_NO_THROW(analyze_pdf(input, OutputMode::SHEETS, std::nullopt,
                                BookletOptions{.paper_thickness_hundredths = MAX_PAPER_THICKNESS_HUNDREDTHS}));
}

// The print plan's line after "Modus: ..." names the options that are set, in a fixed order.
TEST(OptionsPrintPlan, OptionsLineNamesWhatIsSetInOrder)
{
    const std::vector<std::pair<BookletOptions, std::string>> cases = {
        {BookletOptions{.sheet = SheetSize::A3, .turn_landscape = true, .paper_thickness_hundredths = 10,
                        .right_to_left = true},
         "Optionen: Bogen A3, Querformat gedreht, Papierstärke 0,10 mm, Bindung rechts"},
        {BookletOptions{.right_to_left = true}, "Optionen: Bindung rechts"},
        {BookletOptions{.turn_landscape = true, .paper_thickness_hundredths = 5}, "Optionen: Querformat gedreht, Papierstärke 0,05 mm"},
        {BookletOptions{.sheet = SheetSize::LEGAL, .paper_thickness_hundredths = 100}, "Optionen: Bogen US-Legal, Papierstärke 1,00 mm"},
        {BookletOptions{.paper_thickness_hundredths = 10, .gutter_mm = 6, .margin_mm = 12, .scale = PageScale::FILL,
                        .trim_white = true, .fold_marks = true},
         "Optionen: Papierstärke 0,10 mm, Bundsteg 6 mm, Rand 12 mm, Füllen, Weiße Ränder entfernt, Falzmarken"},
        {BookletOptions{.fold_marks = true, .balance_signatures = true}, "Optionen: Falzmarken, Lagen ausgeglichen"},
        {BookletOptions{.fold_marks = true, .collation_marks = true, .balance_signatures = true},
         "Optionen: Falzmarken, Lagenmarken, Lagen ausgeglichen"},
        {BookletOptions{.collation_marks = true}, "Optionen: Lagenmarken"},
        {BookletOptions{.scale = PageScale::ACTUAL}, "Optionen: Originalgröße"},
    };
    const BookletResult plain =
        _summarize_result(OutputMode::SHEETS, 5, _build_signature_infos(45, OutputMode::SHEETS, 5));
    const std::vector<std::string> plain_lines = lines_of(_print_plan_text("Heft.pdf", plain));
    for (const auto& [options, line] : cases) {
        const std::vector<std::string> lines = lines_of(_print_plan_text("Heft.pdf", plain.with_options(options)));
        ASSERT_EQ(lines.size(), plain_lines.size() + 1);
        EXPECT_EQ(lines[4], line);
        std::vector<std::string> without = lines;
        without.erase(without.begin() + 4);
        // Only the sheet's name may differ elsewhere (lines 4 and 16 of the plain plan).
        for (std::size_t i = 0; i < plain_lines.size(); ++i) {
            if (options.sheet == SheetSize::A4 || (i != 3 && i != 15)) {
                EXPECT_EQ(without[i], plain_lines[i]) << line;
            }
        }
    }
}

}  // namespace
}  // namespace bindorel::pdf
