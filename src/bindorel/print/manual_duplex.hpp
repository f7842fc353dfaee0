#pragma once

// Two-sided printing on a printer that prints one side: all fronts, the stack put back by hand, then
// all backs, sent so that each back lands behind its front and upright when the sheet is turned over
// its short edge, the way a booklet is read.

#include "bindorel/pdf/safe_file.hpp"
#include "bindorel/pdf/records.hpp"

#include <string>
#include <vector>

namespace bindorel::print {

// How the sheets lie in the output tray.
enum class StackFace { FACE_DOWN, FACE_UP };

// Which side of a sheet lying in the paper tray gets printed: the side facing down (the cassettes of
// office printers) or the side facing up (many rear and manual feeds).
enum class FeedFace { FACE_DOWN, FACE_UP };

// A printer's paper path, as the user answers it with the test sheet. The top sheet of the paper tray
// is taken first, and every sheet lands on top of the stack in the output tray, so the fronts come out
// last sheet on top. For the backs the stack goes back in with the printed sides away from the side
// the tray prints: turned over when it came out lying the way the tray prints (which brings the first
// sheet to the top again: the backs go in the fronts' order), as it lies otherwise (last sheet on top:
// the backs go in reverse).
// turn_backs: the stack goes back in with the same edge first as before; printed as they are, the
// backs would then stand on their heads, so they are turned by 180 degrees. With the other edge first
// the backs come out upright as they are.
struct PaperPath {
    StackFace face = StackFace::FACE_DOWN;
    bool turn_backs = false;
    FeedFace feed = FeedFace::FACE_DOWN;

    bool operator==(const PaperPath&) const = default;
};

// "face-down" or "face-up"; from_text throws InvalidValueError for any other text.
const char* to_text(StackFace face);
StackFace stack_face_from_text(const std::string& text);
const char* to_text(FeedFace face);
FeedFace feed_face_from_text(const std::string& text);

// Whether the stack of fronts is turned over to go back into the paper tray.
bool turns_stack_over(const PaperPath& path);

// What to do with the stack of fronts before the backs are printed, in German, e.g. "Nimm den Stapel
// aus der Ablage und dreh ihn um, ohne die Reihenfolge der Blätter zu ändern. Leg ihn mit den
// bedruckten Seiten nach oben ins Papierfach, mit der Kante voran, die beim Drucken zuletzt eingezogen
// wurde."
std::string refeed_instructions(const PaperPath& path);

// The print plan's printing line for fronts and backs printed by hand (pdf::JobRequest::print_hint).
std::string split_duplex_hint(const PaperPath& path);

// The two halves of one booklet file.
struct DuplexHalves {
    pdf::Path fronts;
    pdf::Path backs;
};

// What the halves' names add to the stem of their booklet file.
inline constexpr const char* FRONTS_NAME_ENDING = "-vorderseiten.pdf";
inline constexpr const char* BACKS_NAME_ENDING = "-rueckseiten.pdf";

// "{stem}-vorderseiten.pdf" and "{stem}-rueckseiten.pdf" in folder, for booklet file.
DuplexHalves duplex_half_names(const pdf::Path& file, const pdf::Path& folder);

// The pages of one side of a sheet: one landscape sheet (SHEETS), or two pages that the printer puts
// side by side (ORDER).
int pages_per_side(pdf::OutputMode mode);

// The page numbers (1-based) of the fronts and of the backs of a booklet file of page_count pages, in
// the order they are sent; a negative number is a page turned by 180 degrees. For ORDER, a turned back
// also swaps its two pages: the printer puts the first on the left, and turned, it belongs on the right.
struct HalfOrder {
    std::vector<int> fronts;
    std::vector<int> backs;
};
// Sheets that turn over their long edge (the small booklet's) keep their leading edge when turned, so
// their backs are turned by 180 degrees exactly when those of the other sheets are not.
HalfOrder half_order(int page_count, pdf::OutputMode mode, const PaperPath& path, bool over_long_edge = false);

// Writes the fronts and the backs of file (a booklet of mode) as two PDFs for halves into staged, under
// temporary names that they leave only when staged is committed. The library's warnings are silenced;
// a file that cannot be read or written throws with a German message (LibraryError).
void stage_duplex_halves(const pdf::Path& file, pdf::OutputMode mode, const PaperPath& path,
                         const DuplexHalves& halves, pdf::StagedFiles& staged, bool over_long_edge = false);

// Puts the staged halves in place (StagedFiles::commit); a failure throws with a German message.
void commit_duplex_halves(pdf::StagedFiles& staged);

// The same as a set of its own: both halves take their names together, or neither does.
void write_duplex_halves(const pdf::Path& file, pdf::OutputMode mode, const PaperPath& path,
                         const DuplexHalves& halves, bool over_long_edge = false);

}  // namespace bindorel::print
