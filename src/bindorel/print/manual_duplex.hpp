#pragma once

// Two-sided printing on a printer that prints one side: all fronts, the stack put back by hand, then
// all backs, sent so that each back lands behind its front and upright when the sheet is turned over
// its short edge, the way a booklet is read.

#include "bindorel/pdf/safe_file.hpp"
#include "bindorel/pdf/records.hpp"

namespace bindorel::print {

// How the sheets lie in the output tray.
enum class StackFace { FACE_DOWN, FACE_UP };

// A printer's paper path, as the user answers it with the test sheet. Paper is printed on the side
// that faces down in the paper tray and the top sheet is taken first. A stack that comes out face down
// is turned over to be put back, which brings the first sheet to the top again: the backs go in the
// fronts' order. A face-up stack goes back as it lies, last sheet on top: the backs go in reverse.
// turn_backs: the stack goes back in with the same edge first as before (turned over its long edge);
// printed as they are, the backs would then stand on their heads, so they are turned by 180 degrees.
// Turned over its short edge, the other edge leads and the backs come out upright as they are.
struct PaperPath {
    StackFace face = StackFace::FACE_DOWN;
    bool turn_backs = false;

    bool operator==(const PaperPath&) const = default;
};

// "face-down" or "face-up"; from_text throws InvalidValueError for any other text.
const char* to_text(StackFace face);
StackFace stack_face_from_text(const std::string& text);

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
HalfOrder half_order(int page_count, pdf::OutputMode mode, const PaperPath& path);

// Writes the fronts and the backs of file (a booklet of mode) as two PDFs for halves into staged, under
// temporary names that they leave only when staged is committed. The library's warnings are silenced;
// a file that cannot be read or written throws with a German message (LibraryError).
void stage_duplex_halves(const pdf::Path& file, pdf::OutputMode mode, const PaperPath& path,
                         const DuplexHalves& halves, pdf::StagedFiles& staged);

// Puts the staged halves in place (StagedFiles::commit); a failure throws with a German message.
void commit_duplex_halves(pdf::StagedFiles& staged);

// The same as a set of its own: both halves take their names together, or neither does.
void write_duplex_halves(const pdf::Path& file, pdf::OutputMode mode, const PaperPath& path,
                         const DuplexHalves& halves);

}  // namespace bindorel::print
