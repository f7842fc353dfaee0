#pragma once

// Reprinting chosen sheets of a finished booklet, front and back, as one job: a sheet jammed or smudged
// need not cost the whole run. Sheets are counted per file to print: the booklet's sheets 1 to n, or
// with signatures each signature's own, the outer sheet first.

#include "bindorel/pdf/records.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace bindorel::print {

// The sheets chosen of one file to print: signature is 1-based, 0 for a booklet without signatures;
// sheets ascending, each once.
struct ChosenSheets {
    int signature = 0;
    std::vector<int> sheets;

    bool operator==(const ChosenSheets&) const = default;
};
using SheetChoice = std::vector<ChosenSheets>;

// How many sheets each file to print has, in order: one count without signatures, one per signature
// with them. In mode ORDER a sheet is four pages of the file, two to each side.
std::vector<int> sheet_counts(const pdf::BookletResult& result);

// Reads an entry of sheets (with_signatures: counted per signature), its form only.
// Without signatures: numbers and ranges, "3-4, 7" (an en dash may stand for the hyphen, spaces are
// free). With signatures each entry names its signature before a colon, and the numbers after a comma
// belong to the signature named last: "2:1-2, 4; 3:1" is sheets 1, 2 and 4 of signature 2 and sheet 1
// of signature 3 (";" separates as "," does). Throws pdf::InvalidValueError with a German sentence for
// an empty or malformed entry, a falling range, a sheet or signature 0.
SheetChoice read_sheet_choice(std::string_view text, bool with_signatures);

// Refuses, with pdf::InvalidValueError and a German sentence, a choice that names a signature or a
// sheet beyond the last of counts (sheet_counts).
void check_sheet_choice(const SheetChoice& choice, const std::vector<int>& counts);

// Both: the entry read and checked against the counts.
SheetChoice parse_sheet_choice(std::string_view text, const std::vector<int>& counts, bool with_signatures);

// The choice as texts name it: "Bögen 3–4, 7", "Bogen 7"; with signatures "Lage 2: Bögen 1–2, 4;
// Lage 3: Bogen 1".
std::string sheet_choice_text(const SheetChoice& choice);

// The pages (1-based, in order) of a file of mode and layout that carry sheets: two per sheet in mode
// SHEETS (one for the zine, printed on its front only), four in mode ORDER.
std::vector<int> sheet_pages(const std::vector<int>& sheets, pdf::OutputMode mode,
                             pdf::BookletLayout layout = pdf::BookletLayout::BOOKLET);

// The name of the reprint's file, after the result's output: "{stem}-nachdruck.pdf".
std::string reprint_file_name(const pdf::BookletResult& result);

// Writes the chosen sheets of result's files, in the choice's order, as one PDF to target, complete
// under a temporary name before it takes its own. Throws with a German message (pdf::LibraryError)
// when a file cannot be read or target cannot be written.
void write_reprint(const pdf::BookletResult& result, const SheetChoice& choice, const pdf::Path& target);

}  // namespace bindorel::print
