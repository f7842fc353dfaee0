/*
 * Turns booklet options into text and back, refuses combinations that cannot be printed, and
 * derives the sheet's size, page count and page name from them. Each parser tries the enumerators
 * against the matching to_text, so a written word and a read word cannot drift apart. The switches
 * handle the default enumerator by breaking out to the return below them, which also answers a
 * value outside the enumeration. Nothing here keeps state; the label and summary functions do not
 * check their options, so check_booklet_options has to run before their texts can be relied on.
 */
#include "bindorel/pdf/booklet_options.hpp"

#include "bindorel/pdf/errors.hpp"
#include "bindorel/pdf/internal/messages.hpp"
#include "bindorel/pdf/internal/sheet_geometry.hpp"

namespace bindorel::pdf {
namespace {

// PDF points in an inch. The US sizes are whole or half inches, so they convert exactly: 8.5 * 72
// = 612.
constexpr double INCH = 72;

}  // namespace

std::string to_text(BookletLayout layout)
{
    switch (layout) {
    case BookletLayout::SMALL:
        return "small";
    case BookletLayout::CUT_STACK:
        return "cut-stack";
    case BookletLayout::ZINE:
        return "zine";
    case BookletLayout::BOOKLET:
        break;
    }
    return "booklet";
}

// The comparison is exact, so "Zine" or "zine " with a trailing space gives nullopt. A new
// enumerator must be added to this list as well as to to_text; left out here, its word could be
// written but not read back.
std::optional<BookletLayout> booklet_layout_from_text(std::string_view text)
{
    for (BookletLayout layout :
         {BookletLayout::BOOKLET, BookletLayout::SMALL, BookletLayout::CUT_STACK, BookletLayout::ZINE}) {
        if (text == to_text(layout)) {
            return layout;
        }
    }
    return std::nullopt;
}

std::string booklet_layout_name(BookletLayout layout)
{
    switch (layout) {
    case BookletLayout::SMALL:
        return "Kleines Heft (zwei Bögen je Blatt, schneiden)";
    case BookletLayout::CUT_STACK:
        return "Einzelblätter zum Schneiden und Stapeln";
    case BookletLayout::ZINE:
        return "Zine (8 Seiten auf einem Blatt)";
    case BookletLayout::BOOKLET:
        break;
    }
    return "Gefaltetes Heft (Bögen in der Mitte falten)";
}

// The empty result for BOOKLET is a signal: mode_label and options_summary test for it and leave
// out the item together with its comma.
std::string booklet_layout_short_name(BookletLayout layout)
{
    switch (layout) {
    case BookletLayout::SMALL:
        return "Kleines Heft";
    case BookletLayout::CUT_STACK:
        return "Einzelblätter";
    case BookletLayout::ZINE:
        return "Zine";
    case BookletLayout::BOOKLET:
        break;
    }
    return "";
}

std::string to_text(SheetSize size)
{
    switch (size) {
    case SheetSize::A3:
        return "a3";
    case SheetSize::LETTER:
        return "letter";
    case SheetSize::LEGAL:
        return "legal";
    case SheetSize::A4:
        break;
    }
    return "a4";
}

std::optional<SheetSize> sheet_size_from_text(std::string_view text)
{
    for (SheetSize size : {SheetSize::A4, SheetSize::A3, SheetSize::LETTER, SheetSize::LEGAL}) {
        if (text == to_text(size)) {
            return size;
        }
    }
    return std::nullopt;
}

std::string to_text(PageScale scale)
{
    switch (scale) {
    case PageScale::ACTUAL:
        return "actual";
    case PageScale::FILL:
        return "fill";
    case PageScale::FIT:
        break;
    }
    return "fit";
}

std::optional<PageScale> page_scale_from_text(std::string_view text)
{
    for (PageScale scale : {PageScale::FIT, PageScale::ACTUAL, PageScale::FILL}) {
        if (text == to_text(scale)) {
            return scale;
        }
    }
    return std::nullopt;
}

std::string page_scale_name(PageScale scale)
{
    switch (scale) {
    case PageScale::ACTUAL:
        return "Originalgröße";
    case PageScale::FILL:
        return "Füllen";
    case PageScale::FIT:
        break;
    }
    return "Einpassen";
}

// The first broken rule decides the message, so the order matters: ranges and layout conflicts
// come before the rules of mode ORDER. A gutter of 25 without sheets_mode reports the range, not
// the mode. The sheet, turned landscape pages, right-to-left binding and balanced signatures pass
// in either mode.
void check_booklet_options(const BookletOptions& options, bool sheets_mode)
{
    if (options.paper_thickness_hundredths < 0 || options.paper_thickness_hundredths > MAX_PAPER_THICKNESS_HUNDREDTHS) {
        throw InvalidValueError(messages::PAPER_THICKNESS_RANGE);
    }
    if (options.paper_thickness_hundredths > 0 && !sheets_mode) {
        throw InvalidValueError(messages::PAPER_THICKNESS_IN_ORDER);
    }
    if (options.gutter_mm < 0 || options.gutter_mm > MAX_CELL_SPACE_MM) {
        throw InvalidValueError(messages::GUTTER_RANGE);
    }
    if (options.margin_mm < 0 || options.margin_mm > MAX_CELL_SPACE_MM) {
        throw InvalidValueError(messages::MARGIN_RANGE);
    }
    // Only these two layouts put folded sheets inside one another, which is what both creep
    // compensation and fold marks depend on.
    const bool nested = options.layout == BookletLayout::BOOKLET || options.layout == BookletLayout::SMALL;
    if (options.paper_thickness_hundredths > 0 && !nested) {
        throw InvalidValueError(messages::PAPER_THICKNESS_NOT_NESTED);
    }
    if (options.fold_marks && !nested) {
        throw InvalidValueError(messages::FOLD_MARKS_NOT_FOLDED);
    }
    if (options.collation_marks && options.layout != BookletLayout::BOOKLET) {
        throw InvalidValueError(messages::COLLATION_MARKS_NOT_BOOKLET);
    }
    // Of the layouts, BOOKLET and CUT_STACK pass here. Fold marks on leaves or a zine were already
    // refused above for their layout, so the check below meets them only with BOOKLET.
    if (!sheets_mode) {
        if (options.layout == BookletLayout::SMALL) {
            throw InvalidValueError(messages::SMALL_IN_ORDER);
        }
        if (options.layout == BookletLayout::ZINE) {
            throw InvalidValueError(messages::ZINE_IN_ORDER);
        }
        if (options.gutter_mm > 0) {
            throw InvalidValueError(messages::GUTTER_IN_ORDER);
        }
        if (options.margin_mm > 0) {
            throw InvalidValueError(messages::MARGIN_IN_ORDER);
        }
        if (options.scale != PageScale::FIT) {
            throw InvalidValueError(messages::SCALE_IN_ORDER);
        }
        if (options.trim_white) {
            throw InvalidValueError(messages::TRIM_WHITE_IN_ORDER);
        }
        if (options.fold_marks) {
            throw InvalidValueError(messages::FOLD_MARKS_IN_ORDER);
        }
        if (options.collation_marks) {
            throw InvalidValueError(messages::COLLATION_MARKS_IN_ORDER);
        }
    }
}

// The longer side comes first for each size, since sheets lie landscape: Letter gives 792 by 612
// points, Legal 1008 by 612.
SheetDimensions sheet_dimensions(SheetSize size)
{
    switch (size) {
    case SheetSize::A3:
        return {420 * MM_TO_PT, 297 * MM_TO_PT};
    case SheetSize::LETTER:
        return {11 * INCH, 8.5 * INCH};
    case SheetSize::LEGAL:
        return {14 * INCH, 8.5 * INCH};
    case SheetSize::A4:
        break;
    }
    return {A4_LANDSCAPE_WIDTH, A4_LANDSCAPE_HEIGHT};
}

std::string sheet_name(SheetSize size)
{
    switch (size) {
    case SheetSize::A3:
        return "A3";
    case SheetSize::LETTER:
        return "US-Letter";
    case SheetSize::LEGAL:
        return "US-Legal";
    case SheetSize::A4:
        break;
    }
    return "A4";
}

int pages_per_sheet(BookletLayout layout)
{
    return layout == BookletLayout::SMALL || layout == BookletLayout::ZINE ? 8 : 4;
}

// A3 with SMALL is halved twice and gives 3 + 2, "A5"; A4 with ZINE gives 4 + 3, "A7".
std::string booklet_page_name(SheetSize size, BookletLayout layout)
{
    // The page is the sheet halved once, twice or three times; each halving takes an A size one up.
    int halvings = 1;
    // US sizes have no numbered series to step through, so their pages are named by the fraction
    // of the sheet instead.
    std::string fraction = "Halb-";
    if (layout == BookletLayout::SMALL) {
        halvings = 2;
        fraction = "Viertel-";
    } else if (layout == BookletLayout::ZINE) {
        halvings = 3;
        fraction = "Achtel-";
    }
    switch (size) {
    case SheetSize::A3:
        return "A" + std::to_string(3 + halvings);
    case SheetSize::LETTER:
        return fraction + "Letter";
    case SheetSize::LEGAL:
        return fraction + "Legal";
    case SheetSize::A4:
        break;
    }
    return "A" + std::to_string(4 + halvings);
}

std::string sheets_mode_name(SheetSize size)
{
    return "Druckfertige " + sheet_name(size) + "-Bögen";
}

// CUT_STACK without sheets_mode gives "Nur Seitenreihenfolge, Einzelblätter"; BOOKLET gives the
// mode alone.
std::string mode_label(bool sheets_mode, const BookletOptions& options)
{
    const std::string mode = sheets_mode ? sheets_mode_name(options.sheet) : std::string("Nur Seitenreihenfolge");
    const std::string layout = booklet_layout_short_name(options.layout);
    return layout.empty() ? mode : mode + ", " + layout;
}

// Works on integers, so no rounding or locale affects the digits. The value must not be negative,
// because the remainder would then carry its own minus sign into the fraction.
std::string paper_thickness_text(int hundredths)
{
    std::string fraction = std::to_string(hundredths % 100);
    // Pads the fraction to two digits: 5 becomes "0,05 mm" rather than "0,5 mm", and 100 leaves
    // the remainder 0 and becomes "1,00 mm".
    if (fraction.size() < 2) {
        fraction.insert(0, 1, '0');
    }
    return std::to_string(hundredths / 100) + "," + fraction + " mm";
}

// Every condition tests for a departure from the default in BookletOptions; if a default changes
// there, its test must change here too. A zine on A3 with a 5 mm gutter gives "Zine, Bogen A3,
// Bundsteg 5 mm".
std::string options_summary(const BookletOptions& options)
{
    std::string summary;
    // The separator goes before an item and only when something is already there, so any item can
    // be the first.
    const auto add = [&summary](const std::string& item) {
        summary += summary.empty() ? item : ", " + item;
    };
    if (const std::string layout = booklet_layout_short_name(options.layout); !layout.empty()) {
        add(layout);
    }
    if (options.sheet != SheetSize::A4) {
        add("Bogen " + sheet_name(options.sheet));
    }
    if (options.turn_landscape) {
        add("Querformat gedreht");
    }
    if (options.paper_thickness_hundredths > 0) {
        add("Papierstärke " + paper_thickness_text(options.paper_thickness_hundredths));
    }
    if (options.right_to_left) {
        add("Bindung rechts");
    }
    if (options.gutter_mm > 0) {
        add("Bundsteg " + std::to_string(options.gutter_mm) + " mm");
    }
    if (options.margin_mm > 0) {
        add("Rand " + std::to_string(options.margin_mm) + " mm");
    }
    if (options.scale != PageScale::FIT) {
        add(page_scale_name(options.scale));
    }
    if (options.trim_white) {
        add("Weiße Ränder entfernt");
    }
    if (options.fold_marks) {
        add("Falzmarken");
    }
    if (options.collation_marks) {
        add("Lagenmarken");
    }
    if (options.balance_signatures) {
        add("Lagen ausgeglichen");
    }
    return summary;
}

}  // namespace bindorel::pdf
