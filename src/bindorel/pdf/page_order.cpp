/*
 * Computes which pages share each side of a folded sheet. The count is first padded to a multiple
 * of four, the pairs are built from that total, and the flat order is read off the pairs, so the
 * range checks in padded_page_count cover all three functions.
 */
#include "bindorel/pdf/page_order.hpp"

#include "bindorel/pdf/errors.hpp"
#include "bindorel/pdf/internal/messages.hpp"

#include <limits>

namespace bindorel::pdf {

int padded_page_count(int page_count)
{
    if (page_count < 1) {
        throw InvalidValueError(messages::NO_PAGES);
    }
    // Padding adds up to 3, so larger counts could overflow int.
    if (page_count > std::numeric_limits<int>::max() - 3) {
        throw InvalidValueError(messages::TOO_MANY_PAGES);
    }
    const int remainder = page_count % 4;
    return remainder == 0 ? page_count : page_count + (4 - remainder);
}

std::vector<std::pair<int, int>> booklet_pairs(int page_count)
{
    const int total = padded_page_count(page_count);
    std::vector<std::pair<int, int>> pairs;
    pairs.reserve(static_cast<std::size_t>(total / 2));
    // For 6 pages total is 8: sheet 0 gives (8, 1) and (2, 7), sheet 1 gives (6, 3) and (4, 5).
    // Each pair adds up to total + 1.
    for (int sheet = 0; sheet < total / 4; ++sheet) {
        pairs.emplace_back(total - 2 * sheet, 1 + 2 * sheet);      // front side
        pairs.emplace_back(2 + 2 * sheet, total - 1 - 2 * sheet);  // back side
    }
    return pairs;
}

std::vector<int> booklet_order(int page_count)
{
    std::vector<int> order;
    for (const auto& [left, right] : booklet_pairs(page_count)) {
        order.push_back(left);
        order.push_back(right);
    }
    return order;
}

}  // namespace bindorel::pdf
