#include "bindorel/pdf/internal/booklet_layout.hpp"

#include "bindorel/pdf/page_order.hpp"
#include "bindorel/pdf/internal/sheet_geometry.hpp"

#include <algorithm>

namespace bindorel::pdf {

std::vector<std::pair<int, int>> _printed_pairs(int page_count, bool right_to_left)
{
    std::vector<std::pair<int, int>> pairs = booklet_pairs(page_count);
    if (right_to_left) {
        for (auto& [left, right] : pairs) {
            std::swap(left, right);
        }
    }
    return pairs;
}

std::vector<int> _printed_order(int page_count, bool right_to_left)
{
    std::vector<int> order;
    for (const auto& [left, right] : _printed_pairs(page_count, right_to_left)) {
        order.push_back(left);
        order.push_back(right);
    }
    return order;
}

double _creep_shift(int sheet, int paper_thickness_hundredths)
{
    return static_cast<double>(sheet - 1) * paper_thickness_hundredths * MM_TO_PT / 100;
}

std::vector<std::optional<Box>> _common_trims(const std::vector<std::optional<Box>>& ink)
{
    std::optional<Box> common[2];
    for (std::size_t i = 0; i < ink.size(); ++i) {
        if (!ink[i]) {
            continue;
        }
        std::optional<Box>& box = common[i % 2];
        box = box ? Box{std::min(box->left, ink[i]->left), std::min(box->bottom, ink[i]->bottom),
                        std::max(box->right, ink[i]->right), std::max(box->top, ink[i]->top)}
                  : ink[i];
    }
    std::vector<std::optional<Box>> trims;
    trims.reserve(ink.size());
    for (std::size_t i = 0; i < ink.size(); ++i) {
        trims.push_back(ink[i] ? common[i % 2] : std::nullopt);
    }
    return trims;
}

}  // namespace bindorel::pdf
