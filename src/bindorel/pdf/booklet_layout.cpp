#include "bindorel/pdf/internal/booklet_layout.hpp"

#include "bindorel/pdf/page_order.hpp"
#include "bindorel/pdf/internal/sheet_geometry.hpp"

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

}  // namespace bindorel::pdf
