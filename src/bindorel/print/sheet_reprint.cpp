/*
 * Turns a typed choice of sheets into the pages of the finished files and joins those pages into
 * one PDF. The text goes through read_sheet_choice, which knows only its form, then through
 * check_sheet_choice, which holds it against the counts from sheet_counts. The resulting
 * SheetChoice feeds both the wording for texts and write_reprint, where sheet_pages converts sheet
 * numbers to page numbers. Signature 0 stands for a booklet without signatures throughout and
 * shares index 0 with signature 1 in the counts and the files.
 */
#include "bindorel/print/sheet_reprint.hpp"

#include "bindorel/pdf/errors.hpp"
#include "bindorel/pdf/page_selection.hpp"
#include "bindorel/pdf/plan_text.hpp"
#include "bindorel/print/manual_duplex.hpp"
#include "bindorel/print/print_jobs.hpp"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

namespace bindorel::print {
namespace {

constexpr std::string_view EN_DASH = "\u2013";
// More digits than any booklet has sheets; keeps the conversion from overflowing.
constexpr std::size_t MAX_DIGITS = 6;

std::string_view trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Accepts digits only, with blanks around them: a sign, an inner blank or an empty text gives
// nullopt. The length is checked before std::stoi, so the largest value is 999999 and it cannot
// throw.
std::optional<int> whole_number(std::string_view text)
{
    text = trimmed(text);
    if (text.empty() || text.size() > MAX_DIGITS || text.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    return std::stoi(std::string(text));
}

std::string quoted(std::string_view text)
{
    return "„" + std::string(text) + "“";
}

std::string sheets_word(int count)
{
    return count == 1 ? "1 Bogen" : std::to_string(count) + " Bögen";
}

// "3", "3-4" or "3–4": the first and the last sheet.
std::pair<int, int> sheet_range(std::string_view item, std::string_view entry)
{
    // Without a dash both ends stay the whole item, so "3" becomes {3, 3}. An open range such as
    // "3-" leaves one end empty and is refused as malformed.
    std::string_view first = item;
    std::string_view last = item;
    if (const auto dash = item.find(EN_DASH); dash != std::string_view::npos) {
        first = item.substr(0, dash);
        // The en dash takes three bytes in UTF-8, so its full size is skipped, not one character.
        last = item.substr(dash + EN_DASH.size());
    } else if (const auto hyphen = item.find('-'); hyphen != std::string_view::npos) {
        first = item.substr(0, hyphen);
        last = item.substr(hyphen + 1);
    }
    const std::optional<int> from = whole_number(first);
    const std::optional<int> to = whole_number(last);
    if (!from || !to) {
        throw pdf::InvalidValueError(quoted(trimmed(entry)) +
                                     " ist weder ein Bogen noch ein Bereich von Bögen (etwa „3-4, 7“).");
    }
    if (*from > *to) {
        throw pdf::InvalidValueError(quoted(trimmed(entry)) + ": Ein Bereich beginnt mit dem kleineren Bogen.");
    }
    // The range is known to rise here, so testing its lower end is enough to keep 0 out of both.
    if (*from == 0) {
        throw pdf::InvalidValueError("Die Bögen zählen ab 1; Bogen 0 gibt es nicht.");
    }
    return {*from, *to};
}

}  // namespace

std::vector<int> sheet_counts(const pdf::BookletResult& result)
{
    if (!result.sheets_per_signature()) {
        return {result.sheets()};
    }
    std::vector<int> counts;
    for (const pdf::SignatureInfo& signature : result.signatures()) {
        counts.push_back(signature.sheets());
    }
    return counts;
}

// The map and its sets put signatures and sheets in ascending order and drop repeats, whatever the
// order typed: "2:4, 1-2; 1:3, 3" gives signature 1 with sheet 3, then signature 2 with sheets 1,
// 2 and 4. check_sheet_choice relies on that order.
SheetChoice read_sheet_choice(std::string_view text, bool with_signatures)
{
    std::map<int, std::set<int>> chosen;
    std::optional<int> signature;
    // With signatures this stays empty until the first colon, which is how a sheet without a
    // signature is noticed.
    if (!with_signatures) {
        signature = 0;
    }
    std::size_t start = 0;
    // When no separator is left, end is text.size() and start moves one past it, which ends the
    // loop. An empty text still makes one pass, with an empty entry that is skipped.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find_first_of(",;", start), text.size());
        const std::string_view entry = text.substr(start, end - start);
        start = end + 1;
        std::string_view item = trimmed(entry);
        if (item.empty()) {
            // "3," while the entry is being typed, or "3,,4": nothing to choose there.
            continue;
        }
        if (const auto colon = item.find(':'); colon != std::string_view::npos) {
            if (!with_signatures) {
                throw pdf::InvalidValueError("Ohne Bindelagen gibt es keine Lagen: " + quoted(item) +
                                             " passt nicht, die Bögen zählen durch das ganze Heft.");
            }
            const std::optional<int> number = whole_number(item.substr(0, colon));
            if (!number) {
                throw pdf::InvalidValueError(quoted(item) + ": Vor dem Doppelpunkt steht die Nummer der Lage.");
            }
            if (*number == 0) {
                throw pdf::InvalidValueError("Die Lagen zählen ab 1; Lage 0 gibt es nicht.");
            }
            // Kept for the entries that follow, until another colon replaces it.
            signature = *number;
            item = item.substr(colon + 1);
        } else if (!signature) {
            throw pdf::InvalidValueError("Mit Bindelagen steht vor den Bögen ihre Lage, etwa „2:1-3“ für Lage 2, "
                                         "Bögen 1 bis 3.");
        }
        // Only the part after the colon is parsed, but the whole entry is passed along so that an
        // error quotes what was typed, "2:x" and not "x".
        const auto [from, to] = sheet_range(item, entry);
        for (int sheet = from; sheet <= to; ++sheet) {
            chosen[*signature].insert(sheet);
        }
    }
    // Reached with nothing chosen when the text is blank or holds only separators.
    if (chosen.empty()) {
        throw pdf::InvalidValueError(with_signatures ? "Keine Bögen angegeben, etwa „2:1-3“ für Lage 2, Bögen 1 bis 3."
                                                     : "Keine Bögen angegeben, etwa „3-4, 7“.");
    }
    SheetChoice choice;
    for (const auto& [number, sheets] : chosen) {
        choice.push_back(ChosenSheets{.signature = number, .sheets = std::vector<int>(sheets.begin(), sheets.end())});
    }
    return choice;
}

void check_sheet_choice(const SheetChoice& choice, const std::vector<int>& counts)
{
    for (const ChosenSheets& part : choice) {
        if (part.signature > static_cast<int>(counts.size())) {
            throw pdf::InvalidValueError("Es gibt nur " + std::to_string(counts.size()) + " Lage(n); Lage " +
                                         std::to_string(part.signature) + " gibt es nicht.");
        }
        // Signatures 0 and 1 both map to index 0. counts must not be empty: for signature 0 the
        // check above lets an empty list through, and at() would then throw std::out_of_range.
        const int count = counts.at(static_cast<std::size_t>(std::max(part.signature - 1, 0)));
        // The sheets ascend, so the last one is the largest and stands for them all.
        if (!part.sheets.empty() && part.sheets.back() > count) {
            const std::string holder = part.signature == 0 ? "Das Heft" : "Lage " + std::to_string(part.signature);
            throw pdf::InvalidValueError(holder + " hat nur " + sheets_word(count) + "; Bogen " +
                                         std::to_string(part.sheets.back()) + " gibt es nicht.");
        }
    }
}

SheetChoice parse_sheet_choice(std::string_view text, const std::vector<int>& counts, bool with_signatures)
{
    SheetChoice choice = read_sheet_choice(text, with_signatures);
    check_sheet_choice(choice, counts);
    return choice;
}

std::string sheet_choice_text(const SheetChoice& choice)
{
    std::string text;
    for (const ChosenSheets& part : choice) {
        std::string sheets = (part.sheets.size() == 1 ? "Bogen " : "Bögen ") + pdf::number_ranges(part.sheets, EN_DASH);
        if (part.signature > 0) {
            sheets = "Lage " + std::to_string(part.signature) + ": " + sheets;
        }
        text += (text.empty() ? "" : "; ") + sheets;
    }
    return text;
}

std::vector<int> sheet_pages(const std::vector<int>& sheets, pdf::OutputMode mode, pdf::BookletLayout layout)
{
    // A zine's sheet is printed on its front only.
    const int sides = printed_on_both_sides(layout) ? 2 : 1;
    // With four pages to a sheet, sheet 3 covers pages (3 - 1) * 4 + 1 = 9 to 3 * 4 = 12; with two
    // it covers 5 and 6.
    const int per_sheet = sides * pages_per_side(mode);
    std::vector<int> pages;
    for (const int sheet : sheets) {
        for (int page = (sheet - 1) * per_sheet + 1; page <= sheet * per_sheet; ++page) {
            pages.push_back(page);
        }
    }
    return pages;
}

std::string reprint_file_name(const pdf::BookletResult& result)
{
    return output_stem(result) + "-nachdruck.pdf";
}

// Expects a choice already checked against this result: sheet numbers are not compared with the
// counts here, and a signature beyond the files makes at() throw std::out_of_range instead of an
// error with a German message.
void write_reprint(const pdf::BookletResult& result, const SheetChoice& choice, const pdf::Path& target)
{
    const std::vector<pdf::Path> files = files_to_print(result);
    std::vector<pdf::SourcePages> parts;
    for (const ChosenSheets& part : choice) {
        const auto index = static_cast<std::size_t>(std::max(part.signature - 1, 0));
        parts.push_back(pdf::SourcePages{.source = files.at(index), .pages = sheet_pages(part.sheets, result.mode(), result.options().layout)});
    }
    pdf::StagedFiles staged;
    pdf::stage_joined_pages(parts, target, staged);
    // Reached only when staging did not throw, so a failed join is never committed to target.
    pdf::commit_staged(staged);
}

}  // namespace bindorel::print
