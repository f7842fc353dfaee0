/*
 * Splits a duplex print into two one-sided runs, fronts and then backs, for a stack that is put
 * back by hand. A PaperPath describes how the printer drops and takes paper; from it come both the
 * German instructions and the page order of half_order, which have to agree, so both ask
 * turns_stack_over. The halves are staged first and take their final names only on commit.
 */
#include "bindorel/print/manual_duplex.hpp"

#include "bindorel/pdf/errors.hpp"
#include "bindorel/pdf/page_selection.hpp"
#include "bindorel/pdf/safe_file.hpp"

#include <algorithm>

namespace bindorel::print {

const char* to_text(StackFace face)
{
    return face == StackFace::FACE_DOWN ? "face-down" : "face-up";
}

// Accepts exactly the words to_text returns, case included; anything else, an empty text too,
// throws.
StackFace stack_face_from_text(const std::string& text)
{
    if (text == "face-down") {
        return StackFace::FACE_DOWN;
    }
    if (text == "face-up") {
        return StackFace::FACE_UP;
    }
    throw pdf::InvalidValueError("Unbekannte Ablage: „" + text + "“ (face-down oder face-up).");
}

const char* to_text(FeedFace face)
{
    return face == FeedFace::FACE_DOWN ? "face-down" : "face-up";
}

FeedFace feed_face_from_text(const std::string& text)
{
    if (text == "face-down") {
        return FeedFace::FACE_DOWN;
    }
    if (text == "face-up") {
        return FeedFace::FACE_UP;
    }
    throw pdf::InvalidValueError("Unbekannter Einzug: „" + text + "“ (face-down oder face-up).");
}

// Face-down output lies with the print below; a FACE_DOWN feed wants it on top, so the stack is
// turned. With one of the two face-up, the sheets already lie right.
bool turns_stack_over(const PaperPath& path)
{
    // The printed sides must face away from the side the tray prints.
    return (path.face == StackFace::FACE_DOWN) == (path.feed == FeedFace::FACE_DOWN);
}

std::string refeed_instructions(const PaperPath& path)
{
    const std::string take = turns_stack_over(path)
                                 ? "Nimm den Stapel aus der Ablage und dreh ihn um, ohne die Reihenfolge der Blätter "
                                   "zu ändern."
                                 : "Nimm den Stapel aus der Ablage, ohne die Reihenfolge der Blätter zu ändern.";
    // Has to match turns_stack_over: both take FACE_DOWN to mean that the tray prints the lower
    // side.
    const std::string printed_side = path.feed == FeedFace::FACE_DOWN ? "oben" : "unten";
    const std::string edge = path.turn_backs ? "zuerst" : "zuletzt";
    return take + " Leg ihn mit den bedruckten Seiten nach " + printed_side +
           " ins Papierfach, mit der Kante voran, die beim Drucken " + edge + " eingezogen wurde.";
}

std::string split_duplex_hint(const PaperPath& path)
{
    return "einseitig: je Lage zuerst die Vorderseiten (…-vorderseiten.pdf) drucken. " + refeed_instructions(path) +
           " Dann die Rückseiten (…-rueckseiten.pdf) drucken.";
}

DuplexHalves duplex_half_names(const pdf::Path& file, const pdf::Path& folder)
{
    // stem() drops the folder and the last extension, so "heft.pdf" gives names that start with
    // "heft" in folder.
    const std::string stem = file.stem().string();
    return DuplexHalves{.fronts = folder / (stem + FRONTS_NAME_ENDING), .backs = folder / (stem + BACKS_NAME_ENDING)};
}

int pages_per_side(pdf::OutputMode mode)
{
    return mode == pdf::OutputMode::SHEETS ? 1 : 2;
}

// Works through the file sheet by sheet, each taking 2 * side pages. With 8 pages and two to a
// side, the fronts are 1 2 5 6 and the backs 3 4 7 8; turned backs become -4 -3 -8 -7, and without
// turning the stack over the sheets swap to -8 -7 -4 -3.
HalfOrder half_order(int page_count, pdf::OutputMode mode, const PaperPath& path, bool over_long_edge)
{
    // Flipping over the other edge amounts to another half turn, so two reasons to turn cancel
    // out.
    const bool turned = path.turn_backs != over_long_edge;
    const int side = pages_per_side(mode);
    HalfOrder order;
    std::vector<std::vector<int>> backs;
    for (int first = 1; first <= page_count; first += 2 * side) {
        std::vector<int> back;
        for (int i = 0; i < side; ++i) {
            order.fronts.push_back(first + i);
            if (first + side + i <= page_count) {
                back.push_back(first + side + i);
            }
        }
        // A half turn swaps the left and right page of a side, hence the reversal; the minus sign
        // marks the page as turned.
        if (turned) {
            std::reverse(back.begin(), back.end());
            std::transform(back.begin(), back.end(), back.begin(), [](int number) { return -number; });
        }
        backs.push_back(std::move(back));
    }
    // The last printed sheet lies on top of the stack and stays there unless the stack is turned
    // over, so its back comes first. Whole sheets are reversed, not pages, to keep each side's own
    // order.
    if (!turns_stack_over(path)) {
        std::reverse(backs.begin(), backs.end());
    }
    for (const auto& back : backs) {
        order.backs.insert(order.backs.end(), back.begin(), back.end());
    }
    return order;
}

void stage_duplex_halves(const pdf::Path& file, pdf::OutputMode mode, const PaperPath& path,
                         const DuplexHalves& halves, pdf::StagedFiles& staged, bool over_long_edge)
{
    // The order depends on the page count, which is only known once the file is read, so it is
    // worked out in the callback.
    pdf::stage_page_selections(
        file,
        [&](int pages) {
            const HalfOrder order = half_order(pages, mode, path, over_long_edge);
            return std::vector<pdf::PageSelection>{{halves.fronts, order.fronts}, {halves.backs, order.backs}};
        },
        staged);
}

void write_duplex_halves(const pdf::Path& file, pdf::OutputMode mode, const PaperPath& path,
                         const DuplexHalves& halves, bool over_long_edge)
{
    // Both halves are staged before either is committed; if staging throws, the commit is not
    // reached.
    pdf::StagedFiles staged;
    stage_duplex_halves(file, mode, path, halves, staged, over_long_edge);
    commit_duplex_halves(staged);
}

void commit_duplex_halves(pdf::StagedFiles& staged)
{
    pdf::commit_staged(staged);
}

}  // namespace bindorel::print
