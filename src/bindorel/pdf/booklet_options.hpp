#pragma once

// Choices beyond the plain A5 booklet: the kind of booklet, the sheet it is printed on, turned landscape
// pages, creep compensation, right-to-left binding, the free space in the cells, the page scale, trimmed
// white margins, fold marks and collation marks. Default-constructed options give the plain booklet,
// and every output, log line and text is then exactly what it is without them.

#include <optional>
#include <string>
#include <string_view>

namespace bindorel::pdf {

// The paper of one printed sheet; the layout sets how it lies and how large the booklet page on it is
// (see booklet_page_name).
enum class SheetSize { A4, A3, LETTER, LEGAL };

// "a4", "a3", "letter" or "legal": the value the command line and the settings store use.
std::string to_text(SheetSize size);

// Accepts exactly the four values of to_text; absent for any other text.
std::optional<SheetSize> sheet_size_from_text(std::string_view text);

// The thickest paper creep compensation accepts: 1 mm, in hundredths of a millimetre.
inline constexpr int MAX_PAPER_THICKNESS_HUNDREDTHS = 100;

// The widest gutter and margin, in millimetres.
inline constexpr int MAX_CELL_SPACE_MM = 20;

// How a page is scaled into the free part of its cell: FIT shows it whole, as large as it fits;
// ACTUAL keeps it at 100 %, centred, cut at its cell when larger; FILL covers the cell, the overflow
// cut evenly from both sides.
enum class PageScale { FIT, ACTUAL, FILL };

// "fit", "actual" or "fill": the value the command line and the settings store use.
std::string to_text(PageScale scale);

// Accepts exactly the three values of to_text; absent for any other text.
std::optional<PageScale> page_scale_from_text(std::string_view text);

// How texts name the scale: "Einpassen", "Originalgröße", "Füllen".
std::string page_scale_name(PageScale scale);

// How the pages become a booklet ("Heftform"): BOOKLET folds the sheets in the middle, two pages a side;
// SMALL prints two of those sheets on one sheet of paper, one above the other, cut apart before folding;
// CUT_STACK prints leaves for glue or spiral binding, two a side, cut apart and stacked; ZINE puts eight
// pages on one side of one sheet, slit and folded into a little booklet.
enum class BookletLayout { BOOKLET, SMALL, CUT_STACK, ZINE };

// "booklet", "small", "cut-stack" or "zine": the value the command line and the settings store use.
std::string to_text(BookletLayout layout);

// Accepts exactly the four values of to_text; absent for any other text.
std::optional<BookletLayout> booklet_layout_from_text(std::string_view text);

// How the window names the layout: "Gefaltetes Heft (Bögen in der Mitte falten)", "Kleines Heft (zwei
// Bögen je Blatt, schneiden)", "Einzelblätter zum Schneiden und Stapeln", "Zine (8 Seiten auf einem Blatt)".
std::string booklet_layout_name(BookletLayout layout);

// The short name of a layout other than BOOKLET in mode labels and summaries: "Kleines Heft",
// "Einzelblätter", "Zine"; empty for BOOKLET.
std::string booklet_layout_short_name(BookletLayout layout);

// The pages a zine holds; a longer document is refused.
inline constexpr int ZINE_PAGES = 8;

struct BookletOptions {
    BookletLayout layout = BookletLayout::BOOKLET;
    SheetSize sheet = SheetSize::A4;
    // "Querformatige Seiten drehen": a page shown wider than high is turned 90° counter-clockwise
    // (its top to the left) to fill the portrait booklet page.
    bool turn_landscape = false;
    // "Papierstärke" in hundredths of a millimetre, 0 (no creep compensation) to 100; mode SHEETS only.
    int paper_thickness_hundredths = 0;
    // "Bindung rechts": the booklet reads from right to left.
    bool right_to_left = false;
    // "Bundsteg": millimetres kept free beside the fold in every cell, 0 to 20; mode SHEETS only.
    int gutter_mm = 0;
    // "Rand": millimetres kept free at the other three edges of every cell, 0 to 20; mode SHEETS only.
    int margin_mm = 0;
    // "Skalierung"; mode SHEETS only.
    PageScale scale = PageScale::FIT;
    // "Weiße Ränder entfernen": pages are placed by the box of their ink, one box common to the odd and
    // one to the even pages; mode SHEETS only.
    bool trim_white = false;
    // "Falzmarken": two short lines at the fold on the front of each sheet; mode SHEETS only.
    bool fold_marks = false;
    // "Lagenmarken": a short black bar on the spine fold of each signature's outer sheet, lower for each
    // later signature, so that gathered signatures show a staircase; mode SHEETS only.
    bool collation_marks = false;
    // "Lagen ausgleichen": the sheets are spread over the signatures as evenly as the maximum allows
    // (13 sheets, at most 3: 3, 3, 3, 2, 2); without signatures it changes nothing.
    bool balance_signatures = false;

    bool operator==(const BookletOptions&) const = default;
};

// Refuses options that cannot be carried out, with InvalidValueError: a paper thickness outside 0 to
// 1 mm ("Die Papierstärke muss zwischen 0 und 1 mm liegen."), a thickness in mode ORDER, which keeps
// the pages as they are ("Die Papierstärke gilt nur für druckfertige Bögen."), a gutter or margin
// outside 0 to 20 mm, and gutter, margin, scale, trimming, fold marks or collation marks in mode ORDER;
// a small booklet or a zine in mode ORDER, which a printer's two pages per sheet cannot lay out, a paper
// thickness for leaves or a zine, which are not nested, and collation marks for any layout but the
// folded booklet, whose signatures alone are gathered at a spine.
void check_booklet_options(const BookletOptions& options, bool sheets_mode);

// The size of the landscape sheet in points, width first; A4 is A4_LANDSCAPE_WIDTH by
// A4_LANDSCAPE_HEIGHT exactly.
struct SheetDimensions {
    double width;
    double height;
};
SheetDimensions sheet_dimensions(SheetSize size);

// How texts name the sheet: "A4", "A3", "US-Letter", "US-Legal" ("Papier: A4", "A4 quer").
std::string sheet_name(SheetSize size);

// The pages one sheet of paper carries in a layout: 4 for the folded booklet and the leaves, two a
// side; 8 for the small booklet (two booklet sheets) and for the zine (all on one side).
int pages_per_sheet(BookletLayout layout);

// How texts name a page of the finished booklet printed on that sheet. The folded booklet's page and
// the leaf are half the sheet ("A5", "A4", "Halb-Letter", "Halb-Legal"), the small booklet's page a
// quarter ("A6", "A5", "Viertel-Letter", "Viertel-Legal"), the zine's an eighth ("A7", "A6",
// "Achtel-Letter", "Achtel-Legal").
std::string booklet_page_name(SheetSize size, BookletLayout layout = BookletLayout::BOOKLET);

// The name of mode SHEETS: "Druckfertige A4-Bögen", "Druckfertige A3-Bögen", ...
std::string sheets_mode_name(SheetSize size);

// The mode as the texts name it for these options: sheets_mode_name or "Nur Seitenreihenfolge", followed
// for a layout other than BOOKLET by its short name: "Druckfertige A4-Bögen, Zine".
std::string mode_label(bool sheets_mode, const BookletOptions& options);

// A thickness in hundredths of a millimetre as the texts write it: "0,10 mm".
std::string paper_thickness_text(int hundredths);

// The options that are set, named for the print plan, in this order: the layout's short name, "Bogen A3", "Querformat gedreht",
// "Papierstärke 0,10 mm", "Bindung rechts", "Bundsteg 5 mm", "Rand 10 mm", "Originalgröße" or
// "Füllen", "Weiße Ränder entfernt", "Falzmarken", "Lagenmarken", "Lagen ausgeglichen", joined by ", "; empty for the default options.
std::string options_summary(const BookletOptions& options);

}  // namespace bindorel::pdf
