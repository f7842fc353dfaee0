#pragma once

// The alignment sheet: one sheet printed on both sides the way the booklet's sheets print, that shows how
// far the printer puts the backs off the fronts. The front carries a millimetre scale near each edge,
// the back a mark behind each scale's zero; held against the light, the marks show through and the user
// reads the back's shift in x (the scales at the top and the bottom) and in y (those at the sides) in
// steps of 0.5 mm.

#include "bindorel/pdf/booklet_options.hpp"
#include "bindorel/pdf/records.hpp"
#include "bindorel/print/print_jobs.hpp"

namespace bindorel::print {

// Where the scales lie: their base line this far inside each edge of the sheet (in millimetres), inside
// the margins of common printers; the scales reach MAX_BACK_OFFSET_MM either way of their zero, which
// lies on the middle of their edge.
inline constexpr double ALIGNMENT_SCALE_INSET_MM = 15;

// Writes the alignment sheet for the landscape sheet of size sheet to path: two pages, the front and the
// back, in the order of a booklet file of sheets. Complete under a temporary name before it takes its
// final name.
void write_alignment_sheet(const pdf::Path& path, pdf::SheetSize sheet = pdf::SheetSize::A4);

// The job that prints the alignment sheet at path as the printer prints a booklet's sheets: on both
// sides over the short edge, unscaled, on sheet; named ALIGNMENT_SHEET_NAME.
PrintJob alignment_sheet_job(const pdf::Path& path, pdf::SheetSize sheet = pdf::SheetSize::A4);

// The file name the alignment sheet is printed under: "Ausrichtungsblatt.pdf".
inline constexpr const char* ALIGNMENT_SHEET_NAME = "Ausrichtungsblatt.pdf";

// The explanation the window and the command line give with it.
inline constexpr const char* ALIGNMENT_INSTRUCTIONS =
    "Halte das Ausrichtungsblatt mit der Vorderseite zu dir gegen das Licht. Die kräftigen Striche der "
    "Rückseite scheinen durch: Lies oben oder unten ab, bei welchem Millimeter der Skala der Strich steht "
    "(X, nach rechts positiv), und links oder rechts ebenso (Y, nach oben positiv). Bindorel verschiebt die "
    "Rückseiten bei diesem Drucker dann um das Gegenteil.";

}  // namespace bindorel::print
