#pragma once

// How a plan and a result are worded for the user, shared by the window and the command-line tool.

#include "bindorel/pdf/records.hpp"

#include <string>

namespace bindorel::pdf {

// The live check of a planned input, items separated by " · ", e.g.
// "10 Eingabeseite(n) · 3 Blatt/Blätter · 6 A4-Seiten · 2 leere Seite(n)"; the output pages of mode
// SHEETS are named by the plan's sheet ("A3-Seiten").
std::string live_check_text(const BookletResult& plan);

// How the printed signatures become the book block: the last step of the print plan and of the
// window's printing steps.
inline constexpr const char* SIGNATURE_FOLDING_STEP =
    "Jede Bindelage einzeln falten, sortieren und danach zum Buchblock zusammenlegen.";

// The summary of a finished run, e.g. "10 Eingabeseite(n), 3 Blatt/Blätter, 6 A4-Seite(n)."
std::string result_summary_text(const BookletResult& result);

}  // namespace bindorel::pdf
