// Printed annotations without an appearance stream, drawn on the sheets as a viewer draws them.

#include "bindorel/pdf.hpp"
#include "bindorel/pdf/internal/annotation_appearance.hpp"
#include "bindorel/pdf/internal/composition.hpp"
#include "bindorel/pdf/internal/input.hpp"
#include "support/files.hpp"
#include "support/reading.hpp"
#include "support/recipes.hpp"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bindorel::pdf {
namespace {

using testing::AnnotationRecipe;
using testing::DocumentRecipe;
using testing::Image;
using testing::PageRecipe;
using testing::render_page;
using testing::TempDir;
using testing::write_pdf;

constexpr double HALF = A4_LANDSCAPE_WIDTH / 2;
// Sheets are rendered at four pixels a point, sources at the cell's scale of that: fine enough that
// even a line one point wide has pixels of its full colour.
constexpr double SHEET_DPI = 288;

// A pixel clearly coloured, not a faint anti-aliased edge.
bool ink(const Image& image, int x, int y)
{
    const testing::Rgb pixel = image.at(x, y);
    return std::min({pixel[0], pixel[1], pixel[2]}) < 160;
}

// The share of the ink pixels of a that have a pixel of like colour in b within two pixels, b read
// shifted by (dx, dy); -1 when a has no ink at all.
double matched_share(const Image& a, const Image& b, int dx, int dy)
{
    long inked = 0;
    long matched = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            if (!ink(a, x, y)) {
                continue;
            }
            ++inked;
            const testing::Rgb want = a.at(x, y);
            bool found = false;
            for (int v = -2; v <= 2 && !found; ++v) {
                for (int u = -2; u <= 2 && !found; ++u) {
                    const int bx = x + dx + u;
                    const int by = y + dy + v;
                    if (bx < 0 || by < 0 || bx >= b.width || by >= b.height) {
                        continue;
                    }
                    const testing::Rgb got = b.at(bx, by);
                    int difference = 0;
                    for (int c = 0; c < 3; ++c) {
                        difference = std::max(difference, std::abs(int(want[c]) - int(got[c])));
                    }
                    found = difference <= 110;
                }
            }
            matched += found ? 1 : 0;
        }
    }
    return inked == 0 ? -1 : static_cast<double>(matched) / static_cast<double>(inked);
}

// Where a page that a viewer shows upright as width x height points lands in the right cell.
Placement right_cell(double width, double height)
{
    return _fit_into_cell({0, 0, width, height}, HALF, 0, HALF, A4_LANDSCAPE_HEIGHT);
}

// The part of a rendered sheet that carries such a page, as an image of its own.
Image cell_of(const Image& sheet, double width, double height)
{
    const Placement p = right_cell(width, height);
    const double pixels = SHEET_DPI / 72;
    const int x0 = static_cast<int>(std::lround(p.tx * pixels));
    const int y0 = static_cast<int>(std::lround((A4_LANDSCAPE_HEIGHT - p.ty - height * p.scale) * pixels));
    Image cell;
    cell.width = static_cast<int>(std::lround(width * p.scale * pixels));
    cell.height = static_cast<int>(std::lround(height * p.scale * pixels));
    for (int y = 0; y < cell.height; ++y) {
        for (int x = 0; x < cell.width; ++x) {
            const testing::Rgb pixel = sheet.at(std::min(x0 + x, sheet.width - 1), std::min(y0 + y, sheet.height - 1));
            cell.rgb.insert(cell.rgb.end(), pixel.begin(), pixel.end());
        }
    }
    return cell;
}

struct Ink {
    double source_in_cell;  // of what poppler draws for the source page, the share found in the cell
    double cell_in_source;  // and the other way round
};

// Makes a booklet of a one-page document (A4 portrait, turned by its /Rotate), whose page lands in the
// right cell of the first sheet, and compares that cell with the source page rendered at the cell's
// scale.
Ink compare_cell(const TempDir& dir, const PageRecipe& page, bool need_appearances = true)
{
    DocumentRecipe recipe;
    recipe.pages = {page};
    recipe.need_appearances = need_appearances;
    const Path input = dir / "quelle.pdf";
    write_pdf(input, recipe);
    create_booklet_pdf(input, dir / "bogen.pdf", OutputMode::SHEETS);
    const bool turned = page.rotate.value_or(0) % 180 != 0;
    const double width = turned ? 842 : 595;
    const double height = turned ? 595 : 842;
    const Image source = render_page(input, 1, SHEET_DPI * right_cell(width, height).scale);
    const Image cell = cell_of(render_page(dir / "bogen.pdf", 1, SHEET_DPI), width, height);
    return {matched_share(source, cell, 0, 0), matched_share(cell, source, 0, 0)};
}

struct Case {
    const char* name;
    AnnotationRecipe annotation;
    double at_least;  // the share of ink both ways
};

PageRecipe blank_page_with(const AnnotationRecipe& annotation)
{
    PageRecipe page;
    page.content = " ";
    page.annotations = {annotation};
    return page;
}

AnnotationRecipe without_appearance(const std::string& subtype, const testing::Rect& rect, const std::string& entries)
{
    AnnotationRecipe annotation{rect, "", 4, subtype, entries};
    return annotation;
}

const std::string QUAD = "/QuadPoints [100 640 300 640 100 600 300 600 120 560 260 560 120 530 260 530]";

class GeneratedAppearance : public ::testing::Test {
protected:
    TempDir dir;
};

TEST_F(GeneratedAppearance, TextMarkupLooksAsInAViewer)
{
    const std::vector<Case> cases = {
        {"highlight", without_appearance("/Highlight", {100, 530, 300, 640}, QUAD + " /C [1 1 0]"), 0.97},
        {"highlight half opaque", without_appearance("/Highlight", {100, 530, 300, 640}, QUAD + " /C [1 0 0] /CA 0.5"),
         0.97},
        {"underline", without_appearance("/Underline", {100, 530, 300, 640}, QUAD + " /C [0 0 1]"), 0.95},
        {"strike-out", without_appearance("/StrikeOut", {100, 530, 300, 640}, QUAD + " /C [1 0 0]"), 0.95},
        {"squiggly", without_appearance("/Squiggly", {100, 530, 300, 640}, QUAD + " /C [0 0.6 0]"), 0.95},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Ink ink = compare_cell(dir, blank_page_with(c.annotation));
        EXPECT_GE(ink.source_in_cell, c.at_least);
        EXPECT_GE(ink.cell_in_source, c.at_least);
    }
}

TEST_F(GeneratedAppearance, ShapesLinesAndInkLookAsInAViewer)
{
    const std::vector<Case> cases = {
        {"ink", without_appearance("/Ink", {100, 500, 300, 700},
                                   "/InkList [[110 510 200 690 290 520] [120 600 280 600]] /C [0 0 1] /BS << /W 4 >>"),
         0.95},
        {"square", without_appearance("/Square", {100, 500, 300, 700}, "/C [1 0 0] /IC [0 0 1] /BS << /W 6 >>"), 0.97},
        {"circle dashed",
         without_appearance("/Circle", {100, 500, 300, 700}, "/C [1 0 0] /IC [1 1 0] /Border [0 0 5 [6 3]]"), 0.95},
        {"square without fill", without_appearance("/Square", {100, 500, 300, 650}, "/C [0 0.5 0] /Border [0 0 3]"),
         0.95},
        {"line with arrows",
         without_appearance("/Line", {60, 460, 340, 740},
                            "/L [100 500 300 700] /C [0 0 1] /BS << /W 3 >> /LE [/OpenArrow /ClosedArrow] /IC [1 0 0]"),
         0.93},
        {"line with other endings",
         without_appearance("/Line", {60, 560, 340, 640},
                            "/L [100 600 300 600] /C [0 0 0] /BS << /W 2 >> /LE [/Circle /Square] /IC [0 0 1]"),
         0.93},
        {"line with diamond and butt",
         without_appearance("/Line", {60, 560, 340, 640},
                            "/L [100 600 300 600] /C [0 0 0] /BS << /W 2 >> /LE [/Diamond /Butt] /IC [1 0 0]"),
         0.93},
        {"polygon", without_appearance("/Polygon", {90, 490, 310, 710},
                                       "/Vertices [100 500 300 500 200 700] /C [0 0 1] /IC [0 1 0] /BS << /W 3 >>"),
         0.97},
        {"polyline dashed",
         without_appearance("/PolyLine", {90, 490, 310, 710},
                            "/Vertices [100 500 300 500 200 700] /C [0 0 1] /BS << /W 3 /S /D /D [5 2] >>"),
         0.93},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Ink ink = compare_cell(dir, blank_page_with(c.annotation));
        EXPECT_GE(ink.source_in_cell, c.at_least);
        EXPECT_GE(ink.cell_in_source, c.at_least);
    }
}

TEST_F(GeneratedAppearance, FreeTextNotesAndStampsLookAsInAViewer)
{
    const std::vector<Case> cases = {
        {"free text", without_appearance("/FreeText", {100, 600, 400, 660},
                                         "/Contents (Hallo Welt) /DA (/Helv 20 Tf 1 0 0 rg) /C [1 1 0.8]"),
         0.97},
        {"free text wrapped and centred",
         without_appearance("/FreeText", {100, 560, 300, 660},
                            "/Contents (Ein Gruss an alle, die dieses Heft lesen) /DA (0 0 1 rg /Helv 14 Tf) /Q 1 "
                            "/BS << /W 2 >>"),
         0.97},
        {"note", without_appearance("/Text", {100, 600, 124, 624}, "/Contents (Notiz) /C [1 1 0]"), 0.9},
        {"comment", without_appearance("/Text", {100, 600, 124, 624}, "/Name /Comment /C [0 1 1]"), 0.9},
        // The symbols and labels are drawn in shapes and a font of their own, so less of them coincides.
        {"stamp", without_appearance("/Stamp", {100, 600, 300, 660}, "/Name /Approved"), 0.85},
        {"draft stamp", without_appearance("/Stamp", {100, 600, 300, 660}, ""), 0.7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Ink ink = compare_cell(dir, blank_page_with(c.annotation));
        EXPECT_GE(ink.source_in_cell, c.at_least);
        EXPECT_GE(ink.cell_in_source, c.at_least);
    }
}


TEST_F(GeneratedAppearance, OnATurnedPageTheyTurnWithIt)
{
    const std::vector<Case> cases = {
        {"highlight", without_appearance("/Highlight", {100, 530, 300, 640}, QUAD + " /C [1 1 0]"), 0.97},
        {"line with arrows",
         without_appearance("/Line", {60, 460, 340, 740},
                            "/L [100 500 300 700] /C [0 0 1] /BS << /W 3 >> /LE [/OpenArrow /ClosedArrow] /IC [1 0 0]"),
         0.97},
        // A note that keeps its orientation stays upright at its upper left corner.
        {"upright note", AnnotationRecipe{{100, 600, 124, 624}, "", 4 | 8 | 16, "/Text", "/C [1 1 0]"}, 0.9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageRecipe page = blank_page_with(c.annotation);
        page.rotate = 90;
        const Ink ink = compare_cell(dir, page);
        EXPECT_GE(ink.source_in_cell, c.at_least);
        EXPECT_GE(ink.cell_in_source, c.at_least);
    }
}

TEST_F(GeneratedAppearance, TextFieldsThatAskForAppearancesLookAsInAViewer)
{
    struct FieldCase {
        const char* name;
        testing::TextFieldRecipe field;
    };
    const testing::Rect box = {100, 300, 500, 360};
    const std::string comb = "/Ff 16777216 ";
    const std::vector<FieldCase> cases = {
        {"comb", {box, "code", "12345678", 24, comb + "/MaxLen 8"}},
        {"comb with background", {box, "code", "12345678", 24, comb + "/MaxLen 8 /MK << /BG [0.8 0.8 1] >>"}},
        {"comb of automatic size, partly filled",
         {box, "code", "ABC", 0, comb + "/MaxLen 10 /DA (/Helv 0 Tf 0 0 1 rg)"}},
        {"centred, automatic size", {box, "ort", "Mitte", 0, "/Q 1"}},
        {"right, wide border", {box, "ort", "Rechts", 12, "/Q 2 /BS << /W 3 >>"}},
        {"too long for its field", {box, "ort", "Ein sehr langer Feldinhalt, der nicht passt", 0, ""}},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.name);
        PageRecipe page;
        page.content = " ";
        page.text_fields = {c.field};
        const Ink ink = compare_cell(dir, page);
        EXPECT_GE(ink.source_in_cell, 0.97);
        EXPECT_GE(ink.cell_in_source, 0.97);
    }
}

TEST_F(GeneratedAppearance, FreeTextSitsWhereViewersPutIt)
{
    const std::vector<Case> cases = {
        {"without border", without_appearance("/FreeText", {100, 600, 400, 660},
                                              "/Contents (Oben links) /DA (/Helv 20 Tf 0 0 1 rg) /BS << /W 0 >>"),
         0.97},
        {"large, wide border", without_appearance("/FreeText", {100, 560, 500, 700},
                                                  "/Contents (Gross) /DA (/Helv 40 Tf 0 g) /BS << /W 3 >>"),
         0.97},
        {"small, wrapped", without_appearance("/FreeText", {100, 600, 160, 700},
                                              "/Contents (ein zwei drei vier) /DA (/Helv 10 Tf 0 g) /BS << /W 0 >>"),
         0.97},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Ink ink = compare_cell(dir, blank_page_with(c.annotation));
        EXPECT_GE(ink.source_in_cell, c.at_least);
        EXPECT_GE(ink.cell_in_source, c.at_least);
    }
}

// The widest stretch of columns without ink between the first and the last inked column of the band
// [x0, x1) x [y0, y1) of image (pixels from the top left).
int widest_gap(const Image& image, int x0, int y0, int x1, int y1)
{
    int widest = 0;
    int gap = 0;
    bool started = false;
    for (int x = x0; x < x1; ++x) {
        bool inked = false;
        for (int y = y0; y < y1 && !inked; ++y) {
            inked = ink(image, x, y);
        }
        if (inked) {
            widest = started ? std::max(widest, gap) : widest;
            started = true;
            gap = 0;
        } else {
            ++gap;
        }
    }
    return widest;
}

// A stamp's label is set in its font's own spacing, as viewers set it, however short it is.
TEST_F(GeneratedAppearance, StampLabelsKeepTheirNaturalSpacing)
{
    for (const char* name : {"/Draft", "/Final", "/Sold"}) {
        SCOPED_TRACE(name);
        DocumentRecipe recipe;
        recipe.pages = {blank_page_with(without_appearance("/Stamp", {100, 600, 300, 660}, std::string("/Name ") + name))};
        write_pdf(dir / "quelle.pdf", recipe);
        create_booklet_pdf(dir / "quelle.pdf", dir / "bogen.pdf", OutputMode::SHEETS);
        const double scale = right_cell(595, 842).scale;
        const Image source = render_page(dir / "quelle.pdf", 1, SHEET_DPI * scale);
        const Image cell = cell_of(render_page(dir / "bogen.pdf", 1, SHEET_DPI), 595, 842);
        // The label's middle band, inside the frame: page points 115 to 285 across, 620 to 635 up.
        const double pixels = SHEET_DPI * scale / 72;
        const auto px = [pixels](double points) { return static_cast<int>(std::lround(points * pixels)); };
        const int viewer = widest_gap(source, px(115), px(842 - 635), px(285), px(842 - 620));
        const int sheet = widest_gap(cell, px(115), px(842 - 635), px(285), px(842 - 620));
        EXPECT_GT(viewer, 0);
        // Letters as close as a viewer sets them, give or take two points.
        EXPECT_LE(sheet, viewer + px(2));
    }
}

// A stored appearance is shown as viewers show it: a single stream whatever /AS names.
TEST_F(GeneratedAppearance, StoredStreamsShowWhateverTheStateSays)
{
    const std::string square = "0 0 1 rg 10 10 180 80 re f";
    const std::vector<Case> cases = {
        {"stream with a state", AnnotationRecipe{{100, 600, 300, 700}, square, 4, "/Square", "/AS /On"}, 0.97},
        {"signature widget with a state",
         AnnotationRecipe{{100, 600, 300, 700}, square, 4 | 128 | 16, "/Widget", "/FT /Sig /AS /Off"}, 0.97},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Ink ink = compare_cell(dir, blank_page_with(c.annotation));
        EXPECT_GE(ink.source_in_cell, c.at_least);
        EXPECT_GE(ink.cell_in_source, c.at_least);
    }
}

TEST_F(GeneratedAppearance, TextFieldsWithoutAnyAppearanceLookAsInAViewer)
{
    struct FieldCase {
        const char* name;
        testing::TextFieldRecipe field;
    };
    const testing::Rect box = {100, 300, 500, 360};
    const std::vector<FieldCase> cases = {
        {"one line", {box, "name", "Hagoogamagoogle", 24, ""}},
        {"centred, automatic size", {box, "ort", "Mitte", 0, "/Q 1"}},
        {"comb", {box, "code", "12345678", 24, "/Ff 16777216 /MaxLen 8"}},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.name);
        PageRecipe page;
        page.content = " ";
        page.text_fields = {c.field};
        const Ink ink = compare_cell(dir, page, false);
        EXPECT_GE(ink.source_in_cell, 0.97);
        EXPECT_GE(ink.cell_in_source, 0.97);
    }
}

TEST_F(GeneratedAppearance, LinkBordersShrinkWithTheCell)
{
    const std::string uri = "/A << /S /URI /URI (https://example.org/) >> /C [1 0 0] ";
    const std::vector<Case> cases = {
        {"wide border", without_appearance("/Link", {100, 500, 400, 700}, uri + "/Border [0 0 12]"), 0.97},
        {"border style, dashed",
         without_appearance("/Link", {100, 500, 400, 700}, uri + "/BS << /W 10 /S /D /D [30 10] >>"), 0.95},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Ink ink = compare_cell(dir, blank_page_with(c.annotation));
        EXPECT_GE(ink.source_in_cell, c.at_least);
        EXPECT_GE(ink.cell_in_source, c.at_least);
    }
}

// A border wider than its link, near the page's edge, would reach across the fold; on the sheet it
// stays within the page's part of the cell.
TEST_F(GeneratedAppearance, LinkBordersNeverReachBeyondTheirCell)
{
    DocumentRecipe recipe;
    recipe.pages = {blank_page_with(without_appearance(
        "/Link", {5, 400, 105, 420}, "/A << /S /URI /URI (https://example.org/) >> /C [1 0 0] /Border [0 0 112]"))};
    write_pdf(dir / "quelle.pdf", recipe);
    create_booklet_pdf(dir / "quelle.pdf", dir / "bogen.pdf", OutputMode::SHEETS);
    const Image sheet = render_page(dir / "bogen.pdf", 1, 72);
    const Placement p = right_cell(595, 842);
    // The page in the cell, in pixels from the top left, with a pixel for anti-aliasing.
    const double left = p.tx - 1;
    const double right = p.tx + 595 * p.scale + 1;
    const double top = A4_LANDSCAPE_HEIGHT - (p.ty + 842 * p.scale) - 1;
    const double bottom = A4_LANDSCAPE_HEIGHT - p.ty + 1;
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < sheet.height; ++y) {
        for (int x = 0; x < sheet.width; ++x) {
            if (ink(sheet, x, y)) {
                (x >= left && x <= right && y >= top && y <= bottom ? inside : outside) += 1;
            }
        }
    }
    EXPECT_GT(inside, 0);
    EXPECT_EQ(outside, 0);
}

// Text as a PDF string: UTF-16 with its byte order mark where PDFDocEncoding lacks a character.
std::string pdf_text(const std::string& utf8)
{
    return QPDFObjectHandle::newUnicodeString(utf8).unparse();
}

// The words pdftotext reads, one space between them, the marks it puts around right-to-left text
// left out.
std::string words_of(const std::string& text)
{
    std::string words;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // U+202A to U+202E in UTF-8: E2 80 AA to E2 80 AE.
        if (text.compare(i, 2, "\xE2\x80") == 0 && i + 2 < text.size() &&
            static_cast<unsigned char>(text[i + 2]) >= 0xAA && static_cast<unsigned char>(text[i + 2]) <= 0xAE) {
            i += 2;
            continue;
        }
        const char c = text[i];
        const bool space = c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f';
        if (!space) {
            words += c;
        } else if (!words.empty() && words.back() != ' ') {
            words += ' ';
        }
    }
    while (!words.empty() && words.back() == ' ') {
        words.pop_back();
    }
    return words;
}

struct ScriptCase {
    const char* name;
    std::string text;
};

const std::vector<ScriptCase> SCRIPTS = {
    {"Polish", "Załącznik dla Łukasza"},
    {"Greek", "Ξανθή καλημέρα"},
    {"Arabic", "مرحبا بالعالم"},
    {"Hebrew", "שלום עולם"},
    {"Turkish, Greek and Polish", "Çelik, Ξανθή und Łukasz"},
    {"beyond the Basic Multilingual Plane", "Note 𝄞 G"},
};

// The source with the appearance each annotation of its first page gets, stored in it: what the
// sheet must show, drawn by poppler at the source's own place.
void write_with_generated_appearances(const Path& source, const Path& reference)
{
    std::unique_ptr<QPDF> pdf = _read_pdf(source);
    QPDFPageObjectHelper page = QPDFPageDocumentHelper(*pdf).getAllPages().front();
    QPDFObjectHandle annotations = page.getObjectHandle().getKey("/Annots");
    for (int i = 0; i < annotations.getArrayNItems(); ++i) {
        std::optional<QPDFAnnotationObjectHelper> generated =
            _with_generated_appearance(*pdf, QPDFAnnotationObjectHelper(annotations.getArrayItem(i)));
        ASSERT_TRUE(generated);
        annotations.setArrayItem(i, pdf->makeIndirectObject(generated->getObjectHandle()));
    }
    const std::string file = reference.string();
    QPDFWriter writer(*pdf, file.c_str());
    writer.write();
}

// Compares the right cell of the sheet with the reference rendered at the cell's scale.
Ink compare_with_reference(const Path& reference, int page, const Path& sheet)
{
    const Image source = render_page(reference, page, SHEET_DPI * right_cell(595, 842).scale);
    const Image cell = cell_of(render_page(sheet, 1, SHEET_DPI), 595, 842);
    return {matched_share(source, cell, 0, 0), matched_share(cell, source, 0, 0)};
}

// The sheet carries the text in glyphs that have it, and a viewer reads the source's text from it.
void expect_text_of_source(const Path& sheet, const std::string& text)
{
    const std::string read = words_of(testing::page_text(sheet, 1));
    EXPECT_NE(read.find(text), std::string::npos) << read;
    EXPECT_EQ(read.find('?'), std::string::npos) << read;
}

TEST_F(GeneratedAppearance, FreeTextInAnyScriptPrintsAndCopies)
{
    for (const ScriptCase& c : SCRIPTS) {
        SCOPED_TRACE(c.name);
        DocumentRecipe recipe;
        recipe.pages = {blank_page_with(without_appearance(
            "/FreeText", {100, 600, 400, 660}, "/Contents " + pdf_text(c.text) + " /DA (/Helv 20 Tf 0 0 1 rg)"))};
        write_pdf(dir / "quelle.pdf", recipe);
        create_booklet_pdf(dir / "quelle.pdf", dir / "bogen.pdf", OutputMode::SHEETS);
        write_with_generated_appearances(dir / "quelle.pdf", dir / "vorlage.pdf");

        const Ink ink = compare_with_reference(dir / "vorlage.pdf", 1, dir / "bogen.pdf");
        EXPECT_GE(ink.source_in_cell, 0.97);
        EXPECT_GE(ink.cell_in_source, 0.97);
        expect_text_of_source(dir / "bogen.pdf", c.text);
        expect_text_of_source(dir / "vorlage.pdf", c.text);
    }
}

// Fields are drawn from their values whether or not the form asks for it; the order of pages keeps
// the appearance drawn, the sheet shows it at the cell's scale.
TEST_F(GeneratedAppearance, TextFieldsInAnyScriptPrintAndCopy)
{
    for (bool need_appearances : {true, false}) {
        for (const ScriptCase& c : SCRIPTS) {
            SCOPED_TRACE(std::string(c.name) + (need_appearances ? ", form asks for appearances" : ", form does not"));
            DocumentRecipe recipe;
            PageRecipe page;
            page.content = " ";
            page.text_fields = {{{100, 300, 500, 360}, "name", c.text, 24, ""}};
            recipe.pages = {page};
            recipe.need_appearances = need_appearances;
            write_pdf(dir / "quelle.pdf", recipe);
            create_booklet_pdf(dir / "quelle.pdf", dir / "bogen.pdf", OutputMode::SHEETS);
            create_booklet_pdf(dir / "quelle.pdf", dir / "folge.pdf", OutputMode::ORDER);

            // A one-page booklet in order: blank, the page, blank, blank.
            const Ink ink = compare_with_reference(dir / "folge.pdf", 2, dir / "bogen.pdf");
            EXPECT_GE(ink.source_in_cell, 0.97);
            EXPECT_GE(ink.cell_in_source, 0.97);
            expect_text_of_source(dir / "bogen.pdf", c.text);
        }
    }
}

// Words are never broken: a line ends before a word that does not fit, one too long for any line
// stands alone.
TEST_F(GeneratedAppearance, LinesBreakBetweenWords)
{
    const std::vector<ScriptCase> cases = {
        {"Latin", "Ein Anhang Zalacznik"},
        {"Polish", "Ein Anhang Załącznik"},
        {"Arabic", "مرحبا بالعالم الجميل"},
    };
    for (const ScriptCase& c : cases) {
        SCOPED_TRACE(c.name);
        DocumentRecipe recipe;
        recipe.pages = {blank_page_with(without_appearance(
            "/FreeText", {100, 500, 190, 700}, "/Contents " + pdf_text(c.text) + " /DA (/Helv 20 Tf 0 g)"))};
        write_pdf(dir / "quelle.pdf", recipe);
        create_booklet_pdf(dir / "quelle.pdf", dir / "bogen.pdf", OutputMode::SHEETS);
        std::string read = testing::page_text(dir / "bogen.pdf", 1);
        std::vector<std::string> lines;
        std::string line;
        for (char ch : read + "\n") {
            if (ch == '\n' || ch == '\f') {
                if (!words_of(line).empty()) {
                    lines.push_back(words_of(line));
                }
                line.clear();
            } else {
                line += ch;
            }
        }
        std::vector<std::string> words;
        std::string word;
        for (char ch : c.text + " ") {
            if (ch == ' ') {
                words.push_back(word);
                word.clear();
            } else {
                word += ch;
            }
        }
        // Each word on a line of its own, whole.
        EXPECT_EQ(lines, words) << read;
    }
}

// The names of the Type0 fonts of a document, their subset tags left out.
std::vector<std::string> composite_font_names(QPDF& pdf)
{
    std::vector<std::string> names;
    for (QPDFObjectHandle object : pdf.getAllObjects()) {
        if (object.isDictionary() && object.getKey("/Subtype").isNameAndEquals("/Type0")) {
            const std::string name = object.getKey("/BaseFont").getName();
            names.push_back(name.substr(name.find('+') + 1));
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A field's own embedded font gives the glyphs it has; the system's fonts give the others.
TEST_F(GeneratedAppearance, GlyphsComeFromTheFieldsOwnFontWhereItHasThem)
{
    const Path mono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
    if (!std::filesystem::exists(mono)) {
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    }
    DocumentRecipe recipe;
    PageRecipe page;
    page.content = " ";
    // DejaVu Sans Mono has Polish letters, but no Hebrew ones.
    page.text_fields = {{{100, 300, 500, 360}, "name", "Łukasz שלום", 24, "/DA (/Mono 24 Tf 0 g)"}};
    recipe.pages = {page};
    write_pdf(dir / "ohne.pdf", recipe);
    {
        std::unique_ptr<QPDF> pdf = _read_pdf(dir / "ohne.pdf");
        std::ifstream in(mono.string(), std::ios::binary);
        const std::string program((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        QPDFObjectHandle file = QPDFObjectHandle::newStream(pdf.get(), program);
        QPDFObjectHandle descriptor = QPDFObjectHandle::parse(
            "<< /Type /FontDescriptor /FontName /DejaVuSansMono /Flags 32 /FontBBox [0 -200 600 900] /ItalicAngle 0 "
            "/Ascent 900 /Descent -200 /CapHeight 700 /StemV 80 >>");
        descriptor.replaceKey("/FontFile2", file);
        QPDFObjectHandle font = QPDFObjectHandle::parse(
            "<< /Type /Font /Subtype /TrueType /BaseFont /DejaVuSansMono /Encoding /WinAnsiEncoding >>");
        font.replaceKey("/FontDescriptor", pdf->makeIndirectObject(descriptor));
        pdf->getRoot().getKey("/AcroForm").getKey("/DR").getKey("/Font").replaceKey("/Mono", pdf->makeIndirectObject(font));
        const std::string written_file = (dir / "quelle.pdf").string();
        QPDFWriter writer(*pdf, written_file.c_str());
        writer.write();
    }
    create_booklet_pdf(dir / "quelle.pdf", dir / "bogen.pdf", OutputMode::SHEETS);
    expect_text_of_source(dir / "bogen.pdf", "Łukasz שלום");
    std::unique_ptr<QPDF> written = _read_pdf(dir / "bogen.pdf");
    const std::vector<std::string> names = composite_font_names(*written);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(std::count(names.begin(), names.end(), "DejaVuSansMono"), 1);
}

TEST_F(GeneratedAppearance, CharactersNoFontHasAreNamedOnceInTheLog)
{
    PageRecipe page = blank_page_with(without_appearance(
        "/FreeText", {100, 600, 400, 660}, "/Contents " + pdf_text("Zeichen \xEE\x80\x80 und Ł") + " /DA (/Helv 20 Tf 0 g)"));
    page.text_fields = {{{100, 300, 500, 360}, "feld", "\xEE\x80\x80\xEE\x80\x80", 24, ""}};
    DocumentRecipe recipe;
    recipe.pages = {page, page};
    write_pdf(dir / "quelle.pdf", recipe);
    std::vector<std::string> log;
    create_booklet_pdf(dir / "quelle.pdf", dir / "bogen.pdf", OutputMode::SHEETS, {},
                       [&log](const std::string& line) { log.push_back(line); });
    const std::string expected =
        "Schrift: Keine Schrift enthält „\xEE\x80\x80“ (U+E000); diese Zeichen erscheinen als leere Kästchen.";
    EXPECT_EQ(std::count(log.begin(), log.end(), expected), 1);

    // A run whose text every font has says nothing of fonts.
    write_pdf(dir / "latein.pdf", [] {
        DocumentRecipe latin;
        latin.pages = {blank_page_with(without_appearance("/FreeText", {100, 600, 400, 660},
                                                          "/Contents " + pdf_text("Łukasz") + " /DA (/Helv 20 Tf 0 g)"))};
        return latin;
    }());
    log.clear();
    create_booklet_pdf(dir / "latein.pdf", dir / "bogen.pdf", OutputMode::SHEETS, {},
                       [&log](const std::string& line) { log.push_back(line); });
    for (const std::string& line : log) {
        EXPECT_EQ(line.rfind("Schrift:", 0), std::string::npos) << line;
    }
}

// Dictionaries no real annotation has: the run still succeeds, quickly and with a small output.
TEST_F(GeneratedAppearance, HostileDictionariesStayBounded)
{
    std::string many_quads = "/QuadPoints [";
    for (int i = 0; i < 2000; ++i) {
        many_quads += "-5000000 700 5000000 700 -5000000 600 5000000 600 ";
    }
    many_quads += "] /C [0 0 0]";
    PageRecipe page;
    page.content = " ";
    page.annotations = {
        without_appearance("/Squiggly", {0, 600, 595, 700}, many_quads),
        without_appearance("/FreeText", {100, 100, 110, 400},
                           "/Contents (" + std::string(300000, 'W') + ") /DA (/Helv 12 Tf 0 g)"),
        without_appearance("/FreeText", {100, 100, 500, 400},
                           "/Contents (" + std::string(300000, ' ') + ") /DA (/Helv 1000000 Tf 0 g)"),
        without_appearance("/Ink", {0, 0, 595, 842}, "/InkList [[1 2 (drei) 4] 5 [[6 7]]] /C [1 0 0]"),
        without_appearance("/Line", {0, 0, 595, 842},
                           "/L [100 100 99999999999999999999999.5 100] /C [1 0 0] /LE [/ClosedArrow]"),
        without_appearance("/Polygon", {0, 0, 595, 842}, "/Vertices [100 100] /C [1 0 0 0 0] /IC (rot)"),
        AnnotationRecipe{{0, 0, 0, 0}, "", 4, "/Stamp", "/Rect (nirgends)"},
        without_appearance("/Text", {100, 100, 100, 100}, "/Name 42 /C [2 -1 0.5]"),
    };
    DocumentRecipe recipe;
    recipe.pages = {page};
    write_pdf(dir / "feindlich.pdf", recipe);
    create_booklet_pdf(dir / "feindlich.pdf", dir / "bogen.pdf", OutputMode::SHEETS);
    EXPECT_LT(std::filesystem::file_size(dir / "bogen.pdf"), std::uintmax_t{2} << 20);
}

// The text of every form XObject of a document.
std::vector<std::string> form_texts(QPDF& pdf)
{
    std::vector<std::string> texts;
    for (QPDFObjectHandle object : pdf.getAllObjects()) {
        if (object.isStream() && object.getDict().getKey("/Subtype").isNameAndEquals("/Form")) {
            std::shared_ptr<Buffer> data = object.getStreamData();
            texts.emplace_back(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
        }
    }
    return texts;
}

TEST_F(GeneratedAppearance, OnlyPrintedAnnotationsAreDrawn)
{
    PageRecipe page;
    page.content = " ";
    page.annotations = {
        without_appearance("/Square", {100, 600, 300, 800}, "/C [1 0 0]"),                        // printed
        AnnotationRecipe{{100, 100, 300, 300}, "", 0, "/Square", "/C [0 0 1]"},                     // screen only
        AnnotationRecipe{{300, 100, 500, 300}, "", 4 | 2, "/Square", "/C [0 1 0]"},                 // hidden
        AnnotationRecipe{{300, 400, 500, 500}, "", 0, "/Highlight", "/C [0 1 0]"},                  // screen only
    };
    DocumentRecipe recipe;
    recipe.pages = {page};
    write_pdf(dir / "notizen.pdf", recipe);
    create_booklet_pdf(dir / "notizen.pdf", dir / "bogen.pdf", OutputMode::SHEETS);

    std::unique_ptr<QPDF> written = _read_pdf(dir / "bogen.pdf");
    int red = 0;
    for (const std::string& text : form_texts(*written)) {
        red += text.find("1 0 0 RG") != std::string::npos ? 1 : 0;
        EXPECT_EQ(text.find("0 0 1 RG"), std::string::npos) << text;
        EXPECT_EQ(text.find("0 1 0 RG"), std::string::npos) << text;
        EXPECT_EQ(text.find("0 1 0 rg"), std::string::npos) << text;
    }
    EXPECT_EQ(red, 1);
}

}  // namespace
}  // namespace bindorel::pdf
