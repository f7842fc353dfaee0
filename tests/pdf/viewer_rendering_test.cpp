// Each output page shows what a viewer shows for its source page: poppler's rendering of the source,
// scaled to the cell, against poppler's rendering of the output.

#include "bindorel/pdf.hpp"
#include "bindorel/pdf/internal/composition.hpp"
#include "support/files.hpp"
#include "support/raw_pdf.hpp"
#include "support/reading.hpp"
#include "support/recipes.hpp"

#include <qpdf/QPDFPageDocumentHelper.hh>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace bindorel::pdf {
namespace {

using testing::fill;
using testing::Image;
using testing::raw_pdf;
using testing::raw_stream;
using testing::Rect;
using testing::render_page;
using testing::render_page_scaled;
using testing::Rgb;
using testing::TempDir;
using testing::write_bytes;

constexpr double HALF = A4_LANDSCAPE_WIDTH / 2;
constexpr int DPI = 144;
constexpr double PIXELS_PER_POINT = DPI / 72.0;

constexpr Rgb RED = {255, 0, 0};
constexpr Rgb GREEN = {0, 160, 0};
constexpr Rgb BLUE = {0, 0, 255};
constexpr Rgb YELLOW = {230, 200, 0};

// A one-page PDF: catalog (1), page tree (2), page (3), its content (4), Helvetica (5), then extra objects
// from 6 on. page_entries and catalog_entries go into those dictionaries as they are.
std::string one_page_pdf(const std::string& page_entries, const std::string& content,
                         const std::vector<std::string>& extra_objects = {}, const std::string& catalog_entries = "",
                         const std::string& resource_entries = "")
{
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R " + catalog_entries + " >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> " + resource_entries +
            " >> " + page_entries + " >>",
        raw_stream("", content),
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
    };
    objects.insert(objects.end(), extra_objects.begin(), extra_objects.end());
    return raw_pdf(objects);
}

// Quarters of distinct colours over the rectangle, with a word in the middle: a shift, a turn or a
// wrong crop changes what lands where.
std::string quarters(const Rect& r)
{
    const double mx = (r[0] + r[2]) / 2;
    const double my = (r[1] + r[3]) / 2;
    return fill({r[0], my, mx, r[3]}, RED) + fill({mx, my, r[2], r[3]}, GREEN) + fill({mx, r[1], r[2], my}, BLUE) +
           fill({r[0], r[1], mx, my}, YELLOW) + "0 g BT /F1 40 Tf " + _pdf_number(mx - 60) + " " +
           _pdf_number(my - 14) + " Td (Seite) Tj ET\n";
}

// The page as a viewer shows it (its CropBox, turned by its /Rotate), scaled to width x height pixels.
Image render_scaled(const Path& pdf, int page, int width, int height, int rotation)
{
    // pdftoppm scales the page before it turns it.
    if (rotation % 180 != 0) {
        std::swap(width, height);
    }
    return render_page_scaled(pdf, page, width, height);
}

bool is_ink(const Rgb& c)
{
    return c[0] < 225 || c[1] < 225 || c[2] < 225;
}

bool close(const Rgb& a, const Rgb& b)
{
    for (int i = 0; i < 3; ++i) {
        if (std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i])) > 70) {
            return false;
        }
    }
    return true;
}

// Pixels of the region of a, at (ax, ay), of the given size: how many are ink, and how many of those
// find no pixel of a close colour within shift pixels of the same place in b's region at (bx, by).
struct InkMatch {
    long ink = 0;
    long unmatched = 0;
    double unmatched_share() const { return ink == 0 ? 0 : static_cast<double>(unmatched) / static_cast<double>(ink); }
};
InkMatch match_ink(const Image& a, int ax, int ay, const Image& b, int bx, int by, int width, int height,
                   int shift = 2)
{
    InkMatch result;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (ax + x >= a.width || ay + y >= a.height || ax + x < 0 || ay + y < 0) {
                continue;
            }
            const Rgb colour = a.at(ax + x, ay + y);
            if (!is_ink(colour)) {
                continue;
            }
            ++result.ink;
            bool found = false;
            for (int dy = -shift; dy <= shift && !found; ++dy) {
                for (int dx = -shift; dx <= shift && !found; ++dx) {
                    const int px = bx + x + dx;
                    const int py = by + y + dy;
                    found = px >= 0 && py >= 0 && px < b.width && py < b.height && close(colour, b.at(px, py));
                }
            }
            result.unmatched += found ? 0 : 1;
        }
    }
    return result;
}

// What a viewer shows of one source page: its box (the CropBox clipped to the MediaBox, as poppler
// takes it) and its rotation.
struct ViewerCase {
    const char* name;
    std::string pdf;
    Box viewer_box;
    int rotation = 0;
};

// The source page of a one-page input lands in the right cell of the first sheet, and as the second page
// of the reordered output; both must show what the source shows.
void expect_shown_as_viewers_show_it(const ViewerCase& c, const TempDir& dir)
{
    SCOPED_TRACE(c.name);
    const Path input = dir / "quelle.pdf";
    write_bytes(input, c.pdf);

    // On a sheet: the cell region against the source rendered at the cell's scale.
    const Path sheets = dir / "bogen.pdf";
    create_booklet_pdf(input, sheets, OutputMode::SHEETS);
    const bool turned = c.rotation % 180 != 0;
    const Box upright = turned ? Box{0, 0, c.viewer_box.height(), c.viewer_box.width()}
                               : Box{0, 0, c.viewer_box.width(), c.viewer_box.height()};
    const Placement p = _fit_into_cell(upright, HALF, 0, HALF, A4_LANDSCAPE_HEIGHT);
    const int width = static_cast<int>(std::lround(upright.width() * p.scale * PIXELS_PER_POINT));
    const int height = static_cast<int>(std::lround(upright.height() * p.scale * PIXELS_PER_POINT));
    const Image source = render_scaled(input, 1, width, height, c.rotation);
    const Image sheet = render_page(sheets, 1, DPI);
    const int cell_x = static_cast<int>(std::lround(p.tx * PIXELS_PER_POINT));
    const int cell_y =
        static_cast<int>(std::lround((A4_LANDSCAPE_HEIGHT - p.ty - upright.height() * p.scale) * PIXELS_PER_POINT));
    const InkMatch shown = match_ink(source, 0, 0, sheet, cell_x, cell_y, width, height);
    const InkMatch drawn = match_ink(sheet, cell_x, cell_y, source, 0, 0, width, height);
    EXPECT_GT(shown.ink, width * height / 20) << "the source shows too little to compare";
    EXPECT_LT(shown.unmatched_share(), 0.01) << "ink of the source missing on the sheet";
    EXPECT_LT(drawn.unmatched_share(), 0.01) << "ink on the sheet that the source does not show";
    // Nothing spills out of the cell: the rest of the sheet stays white.
    const InkMatch outside = match_ink(sheet, 0, 0, sheet, -10000, 0, cell_x - 2, sheet.height);
    EXPECT_EQ(outside.ink, 0) << "ink left of the cell";

    // In order: the page itself, shown as the source is.
    const Path order = dir / "folge.pdf";
    create_booklet_pdf(input, order, OutputMode::ORDER);
    const int page_width = static_cast<int>(std::lround(upright.width()));
    const int page_height = static_cast<int>(std::lround(upright.height()));
    const Image original = render_scaled(input, 1, page_width, page_height, c.rotation);
    const Image copied = render_scaled(order, 2, page_width, page_height, c.rotation);
    ASSERT_EQ(copied.width, original.width);
    ASSERT_EQ(copied.height, original.height);
    EXPECT_LT(match_ink(original, 0, 0, copied, 0, 0, original.width, original.height, 0).unmatched_share(), 0.001);
    EXPECT_LT(match_ink(copied, 0, 0, original, 0, 0, original.width, original.height, 0).unmatched_share(), 0.001);
    // The blank pages that pad it have the size a viewer shows for it, unturned.
    QPDF written;
    written.processFile(order.string().c_str());
    const QPDFObjectHandle::Rectangle blank =
        QPDFPageDocumentHelper(written).getAllPages().at(0).getMediaBox().getArrayAsRectangle();
    EXPECT_EQ(blank.urx - blank.llx, c.viewer_box.width());
    EXPECT_EQ(blank.ury - blank.lly, c.viewer_box.height());
}

TEST(ViewerRendering, EveryCellShowsWhatAViewerShowsForItsPage)
{
    const Rect a4 = {0, 0, 595, 842};
    // Content far beyond the MediaBox, in blue under the quarters: a viewer never shows it.
    const std::string beyond = fill({-400, -400, 1000, 1250}, BLUE) + quarters(a4);
    const std::vector<ViewerCase> cases = {
        {"crop box beyond the media box on every side",
         one_page_pdf("/MediaBox [0 0 595 842] /CropBox [-300 -300 900 1200]", beyond), {0, 0, 595, 842}},
        // Narrower and lower than the MediaBox: poppler replaces a side of a CropBox that is longer than
        // the MediaBox's by the MediaBox's own, where the standard takes the intersection.
        {"crop box beyond the media box on two sides",
         one_page_pdf("/MediaBox [0 0 595 842] /CropBox [100 200 650 900]", beyond), {100, 200, 595, 842}},
        {"oversized crop box of a turned page",
         one_page_pdf("/MediaBox [0 0 595 842] /CropBox [-300 -300 900 1200] /Rotate 90", beyond),
         {0, 0, 595, 842}, 90},
        {"media box away from the origin, crop box beyond it",
         one_page_pdf("/MediaBox [50 60 545 782] /CropBox [0 0 595 842]", quarters({50, 60, 545, 782})),
         {50, 60, 545, 782}},
    };
    TempDir dir;
    for (const ViewerCase& c : cases) {
        expect_shown_as_viewers_show_it(c, dir);
    }
}

// Content in a marked-content sequence of optional content named in the page's /Properties.
std::string in_layer(const std::string& name, const std::string& content)
{
    return "/OC /" + name + " BDC\n" + content + "EMC\n";
}

// A page with two layers, "Antworten" (6, on) and "Entwurf" (7, off by default), membership
// dictionaries over them (8 visible: Antworten and not Entwurf; 9 hidden: all of both on), forms
// in each layer (10 in Entwurf, 11 in Antworten) and annotations in each (12 in Entwurf, 13 through 8).
std::string layered_page(const std::string& content, const std::string& default_config, bool annotations = false,
                         const std::string& page_entries = "")
{
    const std::string square = fill({0, 0, 100, 100}, GREEN);
    const std::vector<std::string> objects = {
        "<< /Type /OCG /Name (Antworten) >>",
        "<< /Type /OCG /Name (Entwurf) >>",
        "<< /Type /OCMD /OCGs [6 0 R 7 0 R] /VE [/And 6 0 R [/Not 7 0 R]] >>",
        "<< /Type /OCMD /OCGs [6 0 R 7 0 R] /P /AllOn >>",
        raw_stream("/Type /XObject /Subtype /Form /BBox [0 0 100 100] /OC 7 0 R", fill({0, 0, 100, 100}, RED)),
        raw_stream("/Type /XObject /Subtype /Form /BBox [0 0 100 100] /OC 6 0 R", fill({0, 0, 100, 100}, GREEN)),
        "<< /Type /Annot /Subtype /Square /F 4 /Rect [400 150 500 250] /OC 7 0 R /AP << /N 14 0 R >> >>",
        "<< /Type /Annot /Subtype /Square /F 4 /Rect [400 300 500 400] /OC 8 0 R /AP << /N 15 0 R >> >>",
        raw_stream("/Type /XObject /Subtype /Form /BBox [0 0 100 100]", fill({0, 0, 100, 100}, RED)),
        raw_stream("/Type /XObject /Subtype /Form /BBox [0 0 100 100]", square),
    };
    return one_page_pdf("/MediaBox [0 0 595 842] " + page_entries + (annotations ? " /Annots [12 0 R 13 0 R]" : ""),
                        quarters({0, 0, 595, 842}) + content, objects,
                        "/OCProperties << /OCGs [6 0 R 7 0 R] /D " + default_config + " >>",
                        "/Properties << /An 6 0 R /Ent 7 0 R /Seen 8 0 R /Unseen 9 0 R >> "
                        "/XObject << /Hidden 10 0 R /Shown 11 0 R >>");
}

TEST(ViewerRendering, LayersShowAsTheInputShowsThemByDefault)
{
    const std::string off = "<< /ON [6 0 R] /OFF [7 0 R] /Order [6 0 R 7 0 R] >>";
    const std::string shown_and_hidden =
        in_layer("An", fill({100, 100, 250, 250}, GREEN)) + in_layer("Ent", fill({300, 500, 450, 650}, RED));
    const std::vector<ViewerCase> cases = {
        {"content in a layer that is on and one that is off", layered_page(shown_and_hidden, off), {0, 0, 595, 842}},
        {"every layer off by its base state",
         layered_page(shown_and_hidden, "<< /BaseState /OFF >>"), {0, 0, 595, 842}},
        {"membership dictionaries: a visibility expression and all-on",
         layered_page(in_layer("Seen", fill({100, 100, 250, 250}, BLUE)) +
                          in_layer("Unseen", fill({300, 500, 450, 650}, RED)),
                      off),
         {0, 0, 595, 842}},
        {"forms in layers",
         layered_page("q 1 0 0 1 100 100 cm /Hidden Do Q q 1 0 0 1 300 500 cm /Shown Do Q\n", off), {0, 0, 595, 842}},
        {"annotations in layers", layered_page("", off, true), {0, 0, 595, 842}},
        {"layers and annotations of a turned page",
         layered_page(shown_and_hidden, off, true, "/Rotate 270"), {0, 0, 595, 842}, 270},
    };
    TempDir dir;
    for (const ViewerCase& c : cases) {
        expect_shown_as_viewers_show_it(c, dir);
    }
}

}  // namespace
}  // namespace bindorel::pdf
