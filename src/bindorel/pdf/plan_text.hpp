#pragma once

// How a plan and a result are worded for the user, shared by the window and the command-line tool.

#include "bindorel/pdf/records.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bindorel::pdf {

// The live check of a planned input, items separated by " · ", e.g.
// "10 Eingabeseite(n) · 3 Blatt/Blätter · 6 A4-Seiten · 2 leere Seite(n)"; the output pages of mode
// SHEETS are named by the plan's sheet ("A3-Seiten"); a layout other than the folded booklet is named
// last (" · Zine").
std::string live_check_text(const BookletResult& plan);

// How the printed signatures become the book block: the last step of the print plan and of the
// window's printing steps.
inline constexpr const char* SIGNATURE_FOLDING_STEP =
    "Jede Bindelage einzeln falten, sortieren und danach zum Buchblock zusammenlegen.";

// How the sheets of the options' layout are printed, after the sheet's name and orientation: the
// booklet's and the leaves' "beidseitig drucken, an der kurzen Seite spiegeln.", the small booklet's
// "beidseitig drucken, an der langen Seite spiegeln.", the zine's "einseitig drucken.".
std::string printing_sides_text(const BookletOptions& options);

// The printing line of the print plan: "A4 quer, " (the small booklet: "A4 hoch, ") and the sides, or
// print_hint in their place when the sheets are printed another way.
std::string printing_line(const BookletOptions& options, const std::optional<std::string>& print_hint = std::nullopt);

// What is done with the printed sheets to make the booklet: for a run with signatures the print plan's
// last step (SIGNATURE_FOLDING_STEP for the folded booklet), without them the window's and the command
// line's hint ("Danach die Blätter mittig falten." for the folded booklet).
std::string finishing_text(const BookletOptions& options, bool signatures);

// The summary of a finished run, e.g. "10 Eingabeseite(n), 3 Blatt/Blätter, 6 A4-Seite(n)."; a layout
// other than the folded booklet is named last (", Zine.").
std::string result_summary_text(const BookletResult& result);

// Numbers given in rising order with runs of neighbours joined by dash: "4-6, 9" for 4, 5, 6 and 9.
std::string number_ranges(const std::vector<int>& numbers, std::string_view dash = "-");

}  // namespace bindorel::pdf
