#include "bindorel/gui/booklet_reading.hpp"

namespace bindorel::gui {
namespace {

// Where page local (from 1) of a signature of sheets sheets lies: the sheet side (front of the outer
// sheet 0, its back 1, the next sheet's front 2, ...) and whether on its right half, bound on the left.
// The first half of the pages runs down the right halves of the fronts and the left halves of the
// backs; the second half comes back out over the other halves.
std::pair<int, bool> place_on_sheets(int local, int sheets)
{
    const int pages = 4 * sheets;
    if (local <= pages / 2) {
        const int sheet = (local - 1) / 2;
        const bool front = local % 2 == 1;
        return {2 * sheet + (front ? 0 : 1), front};
    }
    const int sheet = (pages - local) / 2;
    const bool front = local % 2 == 0;
    return {2 * sheet + (front ? 0 : 1), !front};
}

}  // namespace

std::vector<Spread> reading_spreads(const std::vector<int>& signature_sheets, bool right_to_left, bool order_mode)
{
    std::vector<ReadingPage> pages;
    int offset = 0;  // output pages of the signatures before
    for (std::size_t index = 0; index < signature_sheets.size(); ++index) {
        const int sheets = signature_sheets[index];
        for (int local = 1; local <= 4 * sheets; ++local) {
            auto [side, right_half] = place_on_sheets(local, sheets);
            // Bound on the right, every sheet side is the mirror image.
            right_half = right_half != right_to_left;
            ReadingPage page{.number = static_cast<int>(pages.size()) + 1, .signature = static_cast<int>(index) + 1};
            if (order_mode) {
                page.output_page = offset + 2 * side + (right_half ? 1 : 0);
                page.part = ReadingPage::Part::WHOLE;
            } else {
                page.output_page = offset + side;
                page.part = right_half ? ReadingPage::Part::RIGHT : ReadingPage::Part::LEFT;
            }
            pages.push_back(page);
        }
        offset += order_mode ? 4 * sheets : 2 * sheets;
    }

    std::vector<Spread> spreads;
    if (pages.empty()) {
        return spreads;
    }
    // Cover and back cover alone; between them the even page and the odd one after it face each other.
    const auto alone = [right_to_left](const ReadingPage& page, bool cover) {
        Spread spread;
        // The cover lies on the side away from the spine.
        (cover != right_to_left ? spread.right : spread.left) = page;
        return spread;
    };
    spreads.push_back(alone(pages.front(), true));
    for (std::size_t i = 1; i + 1 < pages.size(); i += 2) {
        Spread spread;
        const ReadingPage& even = pages[i];
        const ReadingPage& odd = pages[i + 1];
        spread.left = right_to_left ? odd : even;
        spread.right = right_to_left ? even : odd;
        spread.signature_boundary = even.signature != odd.signature;
        spreads.push_back(spread);
    }
    if (pages.size() > 1) {
        spreads.push_back(alone(pages.back(), false));
    }
    return spreads;
}

}  // namespace bindorel::gui
