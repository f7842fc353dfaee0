// Fitting a job to one printer: the alignment sheet and what it shows, the back offset and the printable
// area applied to copies made for printing, and the margins a printer declares, from a PPD through the
// test's own CUPS server and from an IPP printer's attributes.

#include "print/cups_test_server.hpp"
#include "print/standin_ipp_server.hpp"

#include "bindorel/pdf.hpp"
#include "bindorel/pdf/print_copy.hpp"
#include "bindorel/print/alignment_sheet.hpp"
#include "bindorel/print/print_error.hpp"
#include "bindorel/print/print_jobs.hpp"
#include "bindorel/print/printable_area.hpp"
#include "bindorel/print/sheet_adjustment.hpp"
#include "support/files.hpp"
#include "support/reading.hpp"
#include "support/recipes.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>

namespace bindorel::testing {
namespace {

namespace fs = std::filesystem;
using pdf::OutputMode;

constexpr double MM = 72.0 / 25.4;
// Rendered at ten pixels to the millimetre: the half millimetres of the scales lie five pixels apart.
constexpr double DPI = 254;
constexpr double PX_PER_MM = DPI / 25.4;
const pdf::SheetDimensions A4 = pdf::sheet_dimensions(pdf::SheetSize::A4);

// ---- The back offset as the command line takes it -------------------------------------------------

TEST(BackOffset, ReadAsXCommaYInHalfMillimetres)
{
    const struct {
        const char* text;
        std::optional<print::BackOffset> offset;  // absent: refused
    } cases[] = {
        {"1.5,-0.5", print::BackOffset{1.5, -0.5}},
        {"0,0", print::BackOffset{0, 0}},
        {"-10,10", print::BackOffset{-10, 10}},
        {"+2.50,3.0", print::BackOffset{2.5, 3}},
        {"-0,-0.0", print::BackOffset{0, 0}},
        {"1,5", print::BackOffset{1, 5}},  // the comma parts the numbers: never a decimal comma
        {"1,5,-0,5", std::nullopt},
        {"1.25,0", std::nullopt},
        {"10.5,0", std::nullopt},
        {"0,-11", std::nullopt},
        {"1.5", std::nullopt},
        {"1.5;0.5", std::nullopt},
        {",", std::nullopt},
        {"a,b", std::nullopt},
        {"1.,2", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.offset) {
            const print::BackOffset read = print::back_offset_from_text(c.text);
            EXPECT_EQ(read, *c.offset);
            EXPECT_FALSE((read.x_mm == 0 && std::signbit(read.x_mm)) || (read.y_mm == 0 && std::signbit(read.y_mm)))
                << "no negative zero";
            continue;
        }
        try {
            print::back_offset_from_text(c.text);
            ADD_FAILURE() << "taken";
        } catch (const pdf::InvalidValueError& error) {
            EXPECT_EQ(std::string(error.what()),
                      std::string("Der Versatz der Rückseiten ist X,Y in Millimetern von -10 bis 10 in Schritten von "
                                  "0.5, mit Dezimalpunkt (etwa 1.5,-0.5), nicht „") +
                          c.text + "“.");
        }
    }
}

TEST(SheetAdjustment, TheLogLineSaysWhatTheCopyChanges)
{
    const struct {
        print::SheetAdjustment adjustment;
        std::string text;
    } cases[] = {
        {{}, ""},
        {{.back_offset = {1.5, -0.5}, .scale = 1},
         "Für den Drucker angepasst: Versatz der Rückseiten ausgeglichen (X 1,5 mm, Y -0,5 mm)."},
        {{.back_offset = {0, 2}, .scale = 0.9576}, "Für den Drucker angepasst: Versatz der Rückseiten ausgeglichen "
                                                    "(X 0 mm, Y 2 mm), Bögen auf 95 % verkleinert."},
        {{.back_offset = {}, .scale = 0.999}, "Für den Drucker angepasst: Bögen auf 99 % verkleinert."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(print::adjustment_text(c.adjustment), c.text);
        EXPECT_EQ(c.adjustment.changes_nothing(), c.text.empty());
    }
}

// ---- The alignment sheet ---------------------------------------------------------------------------

bool dark(const Image& image, int x, int y)
{
    const Rgb pixel = image.at(x, y);
    return pixel[0] < 128 && pixel[1] < 128 && pixel[2] < 128;
}

// The centres (in pixels along the line) of the runs of dark pixels on a row (horizontal) or a column,
// within a millimetre beyond the reach of a scale whose middle lies at middle.
std::vector<double> dark_runs(const Image& image, int at, bool horizontal, double middle)
{
    std::vector<double> centres;
    const double reach = (print::MAX_BACK_OFFSET_MM + 1) * PX_PER_MM;
    const int first = static_cast<int>(middle - reach);
    const int end = static_cast<int>(middle + reach);
    int start = -1;
    for (int i = first; i <= end; ++i) {
        const bool is_dark = i < end && (horizontal ? dark(image, i, at) : dark(image, at, i));
        if (is_dark && start < 0) {
            start = i;
        } else if (!is_dark && start >= 0) {
            centres.push_back((start + i - 1) / 2.0);
            start = -1;
        }
    }
    return centres;
}

// The four scales of the front, each as the line (row or column, in pixels) through its ticks at a
// depth inside its base line, and the middle of its edge along that line.
struct ScaleLine {
    const char* name;
    bool horizontal;  // a row: the scales at the top and the bottom, which show x
    int line;
    double middle;
    // Which way a reading grows along the line: right for x, up (fewer pixels) for y.
    double reading_direction;
};

std::vector<ScaleLine> scale_lines(const Image& image, double depth_mm)
{
    const int inside = static_cast<int>(std::lround((print::ALIGNMENT_SCALE_INSET_MM + depth_mm) * PX_PER_MM));
    const double mid_x = (image.width - 1) / 2.0;
    const double mid_y = (image.height - 1) / 2.0;
    return {{"top", true, inside, mid_x, 1},
            {"bottom", true, image.height - 1 - inside, mid_x, 1},
            {"left", false, inside, mid_y, -1},
            {"right", false, image.width - 1 - inside, mid_y, -1}};
}

// What the user reads on each scale held against the light: the back's mark, seen through the paper
// from the front (so mirrored about the vertical axis, as a sheet turned over its short edge), against
// the front's zero, in millimetres.
std::vector<double> readings(const Image& front, const Image& back)
{
    std::vector<double> read;
    const std::vector<ScaleLine> front_lines = scale_lines(front, 4);
    for (const ScaleLine& scale : front_lines) {
        SCOPED_TRACE(scale.name);
        // Four millimetres in, only the ticks of every fifth millimetre reach: -10, -5, 0, +5, +10.
        const std::vector<double> ticks = dark_runs(front, scale.line, scale.horizontal, scale.middle);
        EXPECT_EQ(ticks.size(), 5u);
        if (ticks.size() != 5u) {
            read.push_back(NAN);
            continue;
        }
        EXPECT_NEAR(ticks[2], scale.middle, 1.5) << "the zero in the middle of its edge";
        EXPECT_NEAR(ticks[4] - ticks[0], 20 * PX_PER_MM, 1.5);
        // Behind the front's column x lies the back's column width - 1 - x; rows stay.
        const int back_line = scale.horizontal ? scale.line : back.width - 1 - scale.line;
        std::vector<double> marks = dark_runs(back, back_line, scale.horizontal,
                                              scale.horizontal ? back.width - 1 - scale.middle : scale.middle);
        EXPECT_EQ(marks.size(), 1u) << "one mark behind each scale";
        if (marks.empty()) {
            read.push_back(NAN);
            continue;
        }
        const double mark = scale.horizontal ? back.width - 1 - marks[0] : marks[0];
        read.push_back((mark - ticks[2]) * scale.reading_direction / PX_PER_MM);
    }
    return read;
}

TEST(AlignmentSheet, FineScalesNearTheEdgesAndTheBacksMarksBehindTheirZero)
{
    const TempDir dir;
    for (const pdf::SheetSize sheet : {pdf::SheetSize::A4, pdf::SheetSize::LETTER}) {
        SCOPED_TRACE(pdf::sheet_name(sheet));
        const pdf::Path file = dir / "ausrichtung.pdf";
        print::write_alignment_sheet(file, sheet);
        ASSERT_EQ(page_count(file), 2) << "front and back, as a booklet file of sheets";
        const Image front = render_page(file, 1, DPI);
        const Image back = render_page(file, 2, DPI);
        const pdf::SheetDimensions size = pdf::sheet_dimensions(sheet);
        EXPECT_NEAR(front.width, size.width / 72 * DPI, 1) << "the landscape sheet";
        EXPECT_NEAR(front.height, size.height / 72 * DPI, 1);

        // One millimetre inside the base line every tick reaches: 41 of them, half a millimetre apart.
        for (const ScaleLine& scale : scale_lines(front, 1)) {
            SCOPED_TRACE(scale.name);
            const std::vector<double> ticks = dark_runs(front, scale.line, scale.horizontal, scale.middle);
            ASSERT_EQ(ticks.size(), 41u);
            for (std::size_t i = 1; i < ticks.size(); ++i) {
                EXPECT_NEAR(ticks[i] - ticks[i - 1], 0.5 * PX_PER_MM, 1.0);
            }
        }
        // Printed without any shift, every mark stands on its zero.
        for (const double reading : readings(front, back)) {
            EXPECT_NEAR(reading, 0, 0.15);
        }
        EXPECT_NE(page_text(file, 1).find("AUSRICHTUNGSBLATT – Vorderseite"), std::string::npos);
        EXPECT_NE(page_text(file, 1).find("--back-offset X,Y"), std::string::npos);
        EXPECT_NE(page_text(file, 2).find("AUSRICHTUNGSBLATT – Rückseite"), std::string::npos);
    }
}

// A printer that puts the backs off by what the sheet shows gets backs shifted by the opposite: the
// sheet's own back, so corrected, reads the opposite of the offset on every scale, and the front stays.
TEST(AlignmentSheet, TheCorrectionOfAnOffsetMovesTheMarksByItsOpposite)
{
    const TempDir dir;
    const pdf::Path file = dir / "ausrichtung.pdf";
    print::write_alignment_sheet(file);
    const std::string written = read_bytes(file);
    for (const print::BackOffset offset : {print::BackOffset{1.5, -0.5}, print::BackOffset{-3, 2}}) {
        SCOPED_TRACE(std::to_string(offset.x_mm) + "," + std::to_string(offset.y_mm));
        const pdf::Path copy = dir / "kopie.pdf";
        print::write_adjusted_copy(file, {.back_offset = offset, .scale = 1}, copy);
        const std::vector<double> read = readings(render_page(copy, 1, DPI), render_page(copy, 2, DPI));
        ASSERT_EQ(read.size(), 4u);
        EXPECT_NEAR(read[0], -offset.x_mm, 0.15) << "top";
        EXPECT_NEAR(read[1], -offset.x_mm, 0.15) << "bottom";
        EXPECT_NEAR(read[2], -offset.y_mm, 0.15) << "left";
        EXPECT_NEAR(read[3], -offset.y_mm, 0.15) << "right";
    }
    EXPECT_EQ(read_bytes(file), written) << "the file itself stays";
}

// ---- Copies made for printing -----------------------------------------------------------------------

TEST(SheetAdjustment, FrontsScaleAboutTheirCentreAndBacksMoveBesides)
{
    const TempDir dir;
    write_numbered_pdf(dir / "heft.pdf", 8);
    const pdf::BookletResult result = pdf::create_booklet_pdf(dir / "heft.pdf", dir / "heft-druckbogen.pdf");
    const pdf::Path booklet = result.output_paths().at(0);
    const std::string written = read_bytes(booklet);
    const struct {
        const char* name;
        print::SheetAdjustment adjustment;
    } cases[] = {
        {"offset", {.back_offset = {1.5, -0.5}, .scale = 1}},
        {"scale", {.back_offset = {}, .scale = 0.9}},
        {"both", {.back_offset = {-2, 3}, .scale = 0.95}},
    };
    const std::vector<std::vector<Point>> before = printed_number_centres(booklet);
    ASSERT_EQ(before.size(), 4u);
    const double centre_x = A4.width / 2;
    const double centre_y = A4.height / 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const pdf::Path copy = dir / "kopie" / "heft-druckbogen.pdf";
        fs::create_directories(copy.parent_path());
        print::write_adjusted_copy(booklet, c.adjustment, copy);
        const std::vector<std::vector<Point>> after = printed_number_centres(copy);
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t page = 0; page < after.size(); ++page) {
            const bool back = page % 2 == 1;
            ASSERT_EQ(after[page].size(), before[page].size());
            for (std::size_t i = 0; i < after[page].size(); ++i) {
                const double s = c.adjustment.scale;
                // Seen from the front the back is mirrored: a back read off to the right moves right on
                // itself; read off upwards, it moves down (pdftotext counts y downwards).
                const double x = centre_x + s * (before[page][i][0] - centre_x) +
                                 (back ? c.adjustment.back_offset.x_mm * MM : 0);
                const double y = centre_y + s * (before[page][i][1] - centre_y) +
                                 (back ? c.adjustment.back_offset.y_mm * MM : 0);
                EXPECT_NEAR(after[page][i][0], x, 0.3) << "page " << page + 1;
                EXPECT_NEAR(after[page][i][1], y, 0.3) << "page " << page + 1;
            }
        }
    }
    EXPECT_EQ(read_bytes(booklet), written) << "the booklet the user keeps stays as it was";
}

// With nothing chosen, and in mode order whatever is chosen, a job sends the output itself and no copy
// is made.
TEST(SheetAdjustment, NothingToChangeSendsTheOutputItself)
{
    const TempDir dir;
    const TempDir copies;
    write_numbered_pdf(dir / "heft.pdf", 8);
    const pdf::Path booklet = dir / "heft-druckbogen.pdf";
    pdf::create_booklet_pdf(dir / "heft.pdf", booklet);
    const print::SheetAdjustment shifted{.back_offset = {1, 0}, .scale = 0.9};
    EXPECT_EQ(print::print_file(booklet, OutputMode::SHEETS, {}, copies.path()), booklet);
    EXPECT_EQ(print::print_file(booklet, OutputMode::ORDER, shifted, copies.path()), booklet);
    EXPECT_TRUE(names_in(copies.path()).empty());
    EXPECT_EQ(print::print_file(booklet, OutputMode::SHEETS, shifted, copies.path()), copies / "heft-druckbogen.pdf");
    EXPECT_EQ(names_in(copies.path()), std::vector<std::string>{"heft-druckbogen.pdf"});
    const std::string written = read_bytes(booklet);
    EXPECT_THROW(print::print_file(booklet, OutputMode::SHEETS, shifted, dir.path()), pdf::InvalidValueError)
        << "never onto the output itself";
    EXPECT_EQ(read_bytes(booklet), written);
}

// ---- The printable area -------------------------------------------------------------------------------

TEST(PrintableArea, TheLandscapeSheetTakesTheWiderOfEachPairOfMargins)
{
    const struct {
        const char* name;
        print::PaperMargins margins;
        pdf::SheetSize sheet;
        double sides;           // points, at the sheet's short edges
        double top_and_bottom;  // points, at its long edges
        double scale;
    } cases[] = {
        {"borderless", {0, 0, 0, 0}, pdf::SheetSize::A4, 0, 0, 1},
        {"PPD of 12 and 18 points", {635, 423, 423, 635}, pdf::SheetSize::A4, 18.0, 11.99, (841.89 - 36) / 841.89},
        {"a wide bottom", {1270, 300, 300, 300}, pdf::SheetSize::A4, 36.0, 8.5, (841.89 - 72) / 841.89},
        {"a wide side on A3", {300, 300, 1000, 300}, pdf::SheetSize::A3, 8.5, 28.35, (841.89 - 56.69) / 841.89},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const print::SheetMargins edges = print::sheet_margins(c.margins);
        EXPECT_NEAR(edges.sides, c.sides, 0.05);
        EXPECT_NEAR(edges.top_and_bottom, c.top_and_bottom, 0.05);
        EXPECT_NEAR(print::fit_scale(c.margins, c.sheet), c.scale, 0.0005);
        EXPECT_EQ(c.margins.borderless(), c.scale == 1);
    }
    EXPECT_EQ(print::margins_text({635, 423, 423, 635}), "Rand bis 6,4 mm");
    EXPECT_EQ(print::margins_text({300, 300, 300, 300}), "Rand bis 3 mm");
}

TEST(PrintableArea, InkWithinTheMarginsIsFoundPerSide)
{
    const double w = A4.width;
    const double h = A4.height;
    const print::PaperMargins margins{635, 423, 423, 635};  // 18 points at the sides, 12 at top and bottom
    const std::vector<pdf::PageInk> pages = {
        {w, h, pdf::PageArea{40, 40, w - 40, h - 40}},  // well inside
        {w, h, std::nullopt},                            // blank
        {w, h, pdf::PageArea{10, 40, w - 40, h - 40}},  // into the left margin
        {w, h, pdf::PageArea{40, 40, w - 40, h - 5}},   // into the top margin
        {w, h, pdf::PageArea{18.5, 12.5, w - 18.5, h - 12.5}},  // just inside
        {w, h, pdf::PageArea{40, 40, w - 17, h - 40}},  // into the right margin
    };
    EXPECT_EQ(print::pages_inked_into_margins(pages, margins), (std::vector<int>{2, 3, 5}));
    EXPECT_TRUE(print::pages_inked_into_margins(pages, {}).empty()) << "a borderless printer prints it all";
}

// The ink of a written booklet's sheets, as the print dialog checks it.
TEST(PrintableArea, TheInkOfEachSheetIsFoundByRenderingIt)
{
    const TempDir dir;
    DocumentRecipe recipe = numbered_pages(4);
    // Page 1 framed right to its edges; the others keep their number near the foot.
    recipe.pages[0].content += fill({0, 0, 595, 4}, {0, 0, 0});
    write_pdf(dir / "heft.pdf", recipe);
    const pdf::BookletResult result = pdf::create_booklet_pdf(dir / "heft.pdf", dir / "heft-druckbogen.pdf");
    const std::vector<pdf::PageInk> ink = pdf::page_ink(result.output_paths().at(0));
    ASSERT_EQ(ink.size(), 2u);
    for (const pdf::PageInk& page : ink) {
        EXPECT_NEAR(page.width, A4.width, 0.01);
        EXPECT_NEAR(page.height, A4.height, 0.01);
        ASSERT_TRUE(page.ink.has_value());
    }
    // Page 1 sits on the right half of the front, its bottom edge on the sheet's.
    EXPECT_LT(ink[0].ink->bottom, 3.0);
    EXPECT_GT(ink[1].ink->bottom, 20.0);
    EXPECT_EQ(print::pages_inked_into_margins(ink, {635, 423, 423, 635}), std::vector<int>{0});
}

// ---- Margins as printers declare them -------------------------------------------------------------------

TEST(PrintableArea, MarginsFromAPpdsImageableArea)
{
    const CupsTestServer server;
    const std::string framed = "Bindorel-Rand";
    // A4 with 12 points at the left and right and 18 at the bottom and top, A3 to its edges.
    server.add_queue(framed, true, "", {{"*ImageableArea A4/A4:", "*ImageableArea A4/A4: \"12 18 583 824\""}});
    const struct {
        const char* name;
        std::string printer;
        pdf::SheetSize sheet;
        bool two_sided;
        std::optional<print::PaperMargins> margins;
    } cases[] = {
        {"declared margins", framed, pdf::SheetSize::A4, false, print::PaperMargins{635, 423, 423, 635}},
        {"the same for both sides", framed, pdf::SheetSize::A4, true, print::PaperMargins{635, 423, 423, 635}},
        {"another size to the edge", framed, pdf::SheetSize::A3, true, print::PaperMargins{0, 0, 0, 0}},
        {"cups-pdf prints to the edge", DUPLEX_PRINTER, pdf::SheetSize::A4, true, print::PaperMargins{0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(print::printer_margins(c.printer, c.sheet, c.two_sided), c.margins);
    }
    try {
        print::printer_margins("Nirgends", pdf::SheetSize::A4, true);
        ADD_FAILURE() << "an unknown printer";
    } catch (const print::PrintError& error) {
        EXPECT_EQ(std::string(error.what()), "Den Drucker „Nirgends“ gibt es nicht.");
    }
}

TEST(PrintableArea, MarginsFromAnIppPrintersAttributes)
{
    // A4 as an IPP printer lists it: borderless, with small margins, and with the larger margins its
    // duplex unit needs; Letter with margins of its own.
    const StandinIppServer server(Misbehaviour::HOLDS_JOBS, {{21000, 29700, 0, 0, 0, 0},
                                                              {21000, 29700, 300, 300, 300, 300},
                                                              {21000, 29700, 500, 400, 400, 500},
                                                              {21590, 27940, 1270, 635, 635, 1270}});
    const struct {
        const char* name;
        pdf::SheetSize sheet;
        bool two_sided;
        std::optional<print::PaperMargins> margins;
    } cases[] = {
        {"one-sided: the smallest margins that are not borderless", pdf::SheetSize::A4, false,
         print::PaperMargins{300, 300, 300, 300}},
        {"two-sided: the largest", pdf::SheetSize::A4, true, print::PaperMargins{500, 400, 400, 500}},
        {"letter", pdf::SheetSize::LETTER, true, print::PaperMargins{1270, 635, 635, 1270}},
        {"a size it does not list", pdf::SheetSize::A3, true, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(print::printer_margins(STANDIN_PRINTER, c.sheet, c.two_sided), c.margins);
    }
}

// ---- Through the printer --------------------------------------------------------------------------------

TEST(PrintRequests, AStoredOffsetShiftsTheBacksOfTheNextJob)
{
    const CupsTestServer server;
    const TempDir dir;
    const TempDir copies;
    const std::string stem = unique_stem("vs");
    write_numbered_pdf(dir / (stem + ".pdf"), 8);
    const pdf::BookletResult result =
        pdf::create_booklet_pdf(dir / (stem + ".pdf"), dir / (stem + "-druckbogen.pdf"));
    const print::BackOffset offset{2, -1.5};

    // Read as a viewer shows the printed pages: cups-pdf's /Rotate turns the paper back to the sheet.
    std::vector<std::vector<std::vector<Point>>> printed;
    for (const print::SheetAdjustment& adjustment :
         {print::SheetAdjustment{}, print::SheetAdjustment{.back_offset = offset, .scale = 1}}) {
        print::PrintJob job = print::duplex_jobs(result, 1).at(0);
        job.file = print::print_file(job.file, result.mode(), adjustment, copies.path());
        EXPECT_EQ(job.title, stem + "-druckbogen.pdf") << "named after the output, whichever file it sends";
        const int id = print::submit(DUPLEX_PRINTER, job);
        ASSERT_EQ(server.wait_for_job(id), "completed") << server.error_log();
        const pdf::Path taken = server.take_printed_pdf(job.title, id, dir / "printed.pdf");
        printed.push_back(printed_number_centres(taken));
    }
    ASSERT_EQ(printed[0].size(), 4u);
    ASSERT_EQ(printed[1].size(), 4u);
    for (std::size_t page = 0; page < 4; ++page) {
        SCOPED_TRACE("side " + std::to_string(page + 1));
        const bool back = page % 2 == 1;
        // As on the copy: a back read off to the right moves right on itself, read off upwards it moves
        // down (pdftotext counts y downwards).
        const Point shift = back ? Point{offset.x_mm * MM, offset.y_mm * MM} : Point{0, 0};
        ASSERT_EQ(printed[1][page].size(), printed[0][page].size());
        for (std::size_t i = 0; i < printed[0][page].size(); ++i) {
            EXPECT_NEAR(printed[1][page][i][0] - printed[0][page][i][0], shift[0], 0.3);
            EXPECT_NEAR(printed[1][page][i][1] - printed[0][page][i][1], shift[1], 0.3);
        }
    }
}

// With nothing chosen the server gets the written output itself, byte for byte; with an offset it gets
// the copy, and the output stays as it was.
TEST(PrintRequests, WithNothingChosenTheJobSendsTheOutputItself)
{
    const CupsTestServer server;
    const TempDir dir;
    const TempDir copies;
    const std::string stem = unique_stem("nc");
    write_numbered_pdf(dir / (stem + ".pdf"), 8);
    const pdf::BookletResult result =
        pdf::create_booklet_pdf(dir / (stem + ".pdf"), dir / (stem + "-druckbogen.pdf"));
    const std::string written = read_bytes(result.output_paths().at(0));
    for (const bool shifted : {false, true}) {
        SCOPED_TRACE(shifted ? "shifted" : "as it is");
        const print::SheetAdjustment adjustment{.back_offset = {shifted ? 1.0 : 0.0, 0}, .scale = 1};
        print::PrintJob job = print::duplex_jobs(result, 1).at(0);
        const print::JobOptions options = job.options;
        job.file = print::print_file(job.file, result.mode(), adjustment, copies.path());
        EXPECT_EQ(job.options, options) << "the same attributes";
        const int id = print::submit(DUPLEX_PRINTER, job);
        ASSERT_EQ(server.wait_for_job(id), "completed") << server.error_log();
        EXPECT_EQ(server.spooled_document(id) == written, !shifted);
        EXPECT_EQ(read_bytes(result.output_paths().at(0)), written);
    }
}

TEST(PrintRequests, FittedSheetsKeepTheirInkInsideThePrintableArea)
{
    const CupsTestServer server;
    const std::string framed = "Bindorel-Rand";
    server.add_queue(framed, true, "", {{"*ImageableArea A4/A4:", "*ImageableArea A4/A4: \"12 18 583 824\""}});
    const TempDir dir;
    const TempDir copies;
    const std::string stem = unique_stem("fit");
    DocumentRecipe recipe = numbered_pages(4);
    for (PageRecipe& page : recipe.pages) {
        // Ink on every edge of every page: the sheets are inked to their edges.
        page.content += fill({0, 0, 595, 842}, {200, 200, 200});
    }
    write_pdf(dir / (stem + ".pdf"), recipe);
    const pdf::BookletResult result = pdf::create_booklet_pdf(dir / (stem + ".pdf"), dir / (stem + "-druckbogen.pdf"));

    const std::optional<print::PaperMargins> margins = print::printer_margins(framed, pdf::SheetSize::A4, true);
    ASSERT_TRUE(margins.has_value());
    ASSERT_EQ(print::pages_inked_into_margins(pdf::page_ink(result.output_paths().at(0)), *margins),
              (std::vector<int>{0, 1}));
    const print::SheetAdjustment fit{.back_offset = {}, .scale = print::fit_scale(*margins, pdf::SheetSize::A4)};
    print::PrintJob job = print::duplex_jobs(result, 1).at(0);
    job.file = print::print_file(job.file, result.mode(), fit, copies.path());
    const int id = print::submit(framed, job);
    ASSERT_EQ(server.wait_for_job(id), "completed") << server.error_log();
    const pdf::Path taken = server.take_printed_pdf(job.title, id, dir / "printed.pdf");
    const TempDir unturned_dir;
    const pdf::Path unturned = unturned_dir / "unturned.pdf";
    ASSERT_EQ(std::system(("qpdf '" + taken.string() + "' --rotate=0 '" + unturned.string() + "'").c_str()), 0);
    ASSERT_EQ(page_count(unturned), 2);
    for (int side = 1; side <= 2; ++side) {
        SCOPED_TRACE("side " + std::to_string(side));
        // The paper upright, a point to the pixel: the grey of the pages, where it starts and ends.
        const Image paper = render_page(unturned, side, 72);
        ASSERT_NEAR(paper.width, 595, 1);
        int left = paper.width, right = -1, top = paper.height, bottom = -1;
        for (int y = 0; y < paper.height; ++y) {
            for (int x = 0; x < paper.width; ++x) {
                if (paper.at(x, y)[0] < 250) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        // 12 points free at the left and right of the paper and 18 at its foot and head, the fold's
        // middle on the paper's centre; scaled no more than the 18 points need.
        EXPECT_GE(left, 12);
        EXPECT_LE(right, paper.width - 1 - 12);
        EXPECT_GE(top, 18);
        EXPECT_LE(bottom, paper.height - 1 - 18);
        EXPECT_NEAR(top, 18, 1.5);
        EXPECT_NEAR((left + right) / 2.0, (paper.width - 1) / 2.0, 1.5);
        EXPECT_NEAR((top + bottom) / 2.0, (paper.height - 1) / 2.0, 1.5);
    }
}

}  // namespace
}  // namespace bindorel::testing
