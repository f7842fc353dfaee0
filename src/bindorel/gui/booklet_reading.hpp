#pragma once

#include <optional>
#include <vector>

namespace bindorel::gui {

// One page of the folded booklet and where it lies on the written output.
struct ReadingPage {
    int number = 0;     // reading position in the whole booklet, from 1
    int signature = 0;  // from 1
    int output_page = 0;  // index of the output page that carries it, from 0
    // Sheets: the half of that output page (left or right); order mode: the whole output page.
    enum class Part { LEFT, RIGHT, WHOLE } part = Part::WHOLE;
    bool operator==(const ReadingPage&) const = default;
};

// What lies open before the reader: the page on the left and the one on the right, either absent for
// the cover and the back cover. signature_boundary: the two pages come from different signatures.
struct Spread {
    std::optional<ReadingPage> left;
    std::optional<ReadingPage> right;
    bool signature_boundary = false;
};

// The spreads of a booklet whose signatures have these sheet counts, read as the folded, nested
// sheets are read: from the outer sheet's front inwards and out again over the backs. The sheets'
// content does not come into it, so the view built on it shows whatever the sheets really carry.
// order_mode: the output holds single pages, two to a sheet side (left, right) as printed.
std::vector<Spread> reading_spreads(const std::vector<int>& signature_sheets, bool right_to_left, bool order_mode);

}  // namespace bindorel::gui
