#pragma once

// The edges of the paper that a printer cannot print on, as it declares them for a medium (from IPP's
// media-col-database, or from a PPD's ImageableArea through the print server), and what follows for the
// booklet's landscape sheets.

#include "bindorel/pdf/booklet_options.hpp"
#include "bindorel/pdf/print_copy.hpp"

#include <optional>
#include <string>
#include <vector>

namespace bindorel::print {

// The margins of the paper standing upright, in hundredths of a millimetre, as libcups gives them.
struct PaperMargins {
    int bottom = 0;
    int left = 0;
    int right = 0;
    int top = 0;

    bool operator==(const PaperMargins&) const = default;
    bool borderless() const { return bottom == 0 && left == 0 && right == 0 && top == 0; }
};

// The margins printer declares for the booklet's sheet; for two_sided printing by the printer those of
// its two-sided printing where it declares them apart. Absent when the printer declares no such medium.
// Throws PrintError when the server cannot be asked or does not know the printer, after
// SERVER_TIME_LIMIT at the latest.
std::optional<PaperMargins> printer_margins(const std::string& printer, pdf::SheetSize sheet, bool two_sided);

// The margins of the landscape sheet that goes through the printer turned by a quarter: the paper's top
// and bottom become the sheet's short edges, left and right its long ones. The larger of each pair
// counts for both sides, since a sheet is scaled about its centre and may go in either way round.
// In points: {along the short edges (left and right of the sheet), along the long edges}.
struct SheetMargins {
    double sides = 0;
    double top_and_bottom = 0;
};
SheetMargins sheet_margins(const PaperMargins& margins);

// The scale about the sheet's centre that brings the whole sheet (and so both its cells) inside the
// printable area; 1 for a printer that prints to the edge.
double fit_scale(const PaperMargins& margins, pdf::SheetSize sheet);

// The widest margin, as the texts name it: "Rand bis 6,4 mm".
std::string margins_text(const PaperMargins& margins);

// Which sides of the sheets (0-based page indices of the booklet file) carry ink within the margins.
std::vector<int> pages_inked_into_margins(const std::vector<pdf::PageInk>& pages, const PaperMargins& margins);

}  // namespace bindorel::print
