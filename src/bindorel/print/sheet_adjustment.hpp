#pragma once

// What a print job changes on the sheets for one printer, on a copy made for printing: the backs shifted
// against the printer's own shift, read off the alignment sheet, and the sheets scaled into the area the
// printer can print. The booklet file the user keeps is never changed, and a job that changes nothing
// sends that file itself.

#include "bindorel/pdf/booklet_options.hpp"
#include "bindorel/pdf/output_mode.hpp"
#include "bindorel/pdf/records.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace bindorel::print {

// How far a printer puts the backs off the fronts, in millimetres, as the user reads it off the alignment
// sheet held against the light with its front towards them: x to the right, y upwards.
struct BackOffset {
    double x_mm = 0;
    double y_mm = 0;

    bool operator==(const BackOffset&) const = default;
    bool is_zero() const { return x_mm == 0 && y_mm == 0; }
};

// The alignment sheet's scales reach this far either way, in steps of BACK_OFFSET_STEP_MM.
inline constexpr double MAX_BACK_OFFSET_MM = 10;
inline constexpr double BACK_OFFSET_STEP_MM = 0.5;

// "X,Y" in millimetres with a decimal point ("1.5,-0.5"; the comma parts the two numbers), each from
// -10 to 10 in steps of 0.5. Throws pdf::InvalidValueError with the German reason for any other text.
BackOffset back_offset_from_text(std::string_view text);

// A length in millimetres as German texts write it: "1,5 mm", "-0,5 mm", "0 mm".
std::string millimetres_text(double mm);

struct SheetAdjustment {
    BackOffset back_offset;
    // Each sheet scaled about its centre by this much (1: as it is), so that the fold stays where it is.
    double scale = 1;

    bool operator==(const SheetAdjustment&) const = default;
    bool changes_nothing() const { return back_offset.is_zero() && scale == 1; }
};

// The log line for what adjustment changes, e.g. "Für den Drucker angepasst: Versatz der Rückseiten
// ausgeglichen (X 1,5 mm, Y -0,5 mm), Bögen auf 95 % verkleinert."; empty when it changes nothing.
std::string adjustment_text(const SheetAdjustment& adjustment);

// Whether adjustment changes anything on a booklet file of mode: only sheets are adjusted; in mode ORDER
// the printer itself puts two pages on each side and fits them into the area it prints.
bool adjusts(const SheetAdjustment& adjustment, pdf::OutputMode mode);

// Writes to copy the sheets of file (mode SHEETS: fronts on the odd pages, backs on the even ones) with
// adjustment applied: every sheet scaled about its centre, every back shifted by the opposite of the
// offset. Failures throw with a German message.
void write_adjusted_copy(const pdf::Path& file, const SheetAdjustment& adjustment, const pdf::Path& copy);

// The file a job prints for file: file itself when adjustment changes nothing on mode, otherwise the
// adjusted copy written into folder, a private folder of the job's own, under file's own name (so that
// the job keeps its title). A folder that would put the copy on file itself is refused.
pdf::Path print_file(const pdf::Path& file, pdf::OutputMode mode, const SheetAdjustment& adjustment,
                     const pdf::Path& folder);

}  // namespace bindorel::print
