#include "bindorel/print/sheet_adjustment.hpp"

#include "bindorel/pdf/errors.hpp"
#include "bindorel/pdf/print_copy.hpp"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace bindorel::print {
namespace {

constexpr double POINTS_PER_MM = 72.0 / 25.4;

// One number of "X,Y": an optional sign, digits, and at most one decimal, 0 or 5.
std::optional<double> offset_part(std::string_view text)
{
    std::string_view digits = text;
    const bool negative = !digits.empty() && digits.front() == '-';
    if (negative || (!digits.empty() && digits.front() == '+')) {
        digits.remove_prefix(1);
    }
    const std::size_t point = digits.find('.');
    const std::string_view whole = digits.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : digits.substr(point + 1);
    const auto all_digits = [](std::string_view part) {
        return !part.empty() && part.find_first_not_of("0123456789") == std::string_view::npos;
    };
    if (!all_digits(whole) || whole.size() > 2 || (point != std::string_view::npos && !all_digits(fraction))) {
        return std::nullopt;
    }
    // Any number of zeros after the decimal point, as long as it names a half millimetre.
    const std::size_t significant = fraction.find_last_not_of('0');
    const std::string_view tenths = significant == std::string_view::npos ? std::string_view() : fraction.substr(0, significant + 1);
    if (!tenths.empty() && tenths != "5") {
        return std::nullopt;
    }
    const double value = std::stoi(std::string(whole)) + (tenths.empty() ? 0.0 : 0.5);
    if (value > MAX_BACK_OFFSET_MM) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

}  // namespace

BackOffset back_offset_from_text(std::string_view text)
{
    const std::size_t comma = text.find(',');
    std::optional<double> x;
    std::optional<double> y;
    if (comma != std::string_view::npos && text.find(',', comma + 1) == std::string_view::npos) {
        x = offset_part(text.substr(0, comma));
        y = offset_part(text.substr(comma + 1));
    }
    if (!x || !y) {
        throw pdf::InvalidValueError(
            "Der Versatz der Rückseiten ist X,Y in Millimetern von -10 bis 10 in Schritten von 0.5, mit "
            "Dezimalpunkt (etwa 1.5,-0.5), nicht „" +
            std::string(text) + "“.");
    }
    // No negative zero: "-0" is no shift at all.
    return BackOffset{.x_mm = *x == 0 ? 0 : *x, .y_mm = *y == 0 ? 0 : *y};
}

std::string millimetres_text(double mm)
{
    const long tenths = std::lround(mm * 10);
    std::string text = tenths < 0 ? "-" : "";
    text += std::to_string(std::labs(tenths) / 10);
    if (tenths % 10 != 0) {
        text += ',';
        text += std::to_string(std::labs(tenths) % 10);
    }
    return text + " mm";
}

std::string adjustment_text(const SheetAdjustment& adjustment)
{
    std::string changes;
    if (!adjustment.back_offset.is_zero()) {
        changes = "Versatz der Rückseiten ausgeglichen (X " + millimetres_text(adjustment.back_offset.x_mm) + ", Y " +
                  millimetres_text(adjustment.back_offset.y_mm) + ")";
    }
    if (adjustment.scale != 1) {
        // Rounded down: the text never claims more room than the sheets keep.
        changes += (changes.empty() ? "" : ", ") + std::string("Bögen auf ") +
                   std::to_string(static_cast<int>(std::floor(adjustment.scale * 100))) + " % verkleinert";
    }
    return changes.empty() ? changes : "Für den Drucker angepasst: " + changes + ".";
}

bool adjusts(const SheetAdjustment& adjustment, pdf::OutputMode mode)
{
    return mode == pdf::OutputMode::SHEETS && !adjustment.changes_nothing();
}

void write_adjusted_copy(const pdf::Path& file, const SheetAdjustment& adjustment, const pdf::Path& copy)
{
    const double s = adjustment.scale;
    // Seen from the front, a back is mirrored about the fold's direction: the shift the user reads to the
    // right lies to the left on the back itself, so the back moves right to make up for it; upwards is the
    // same on both sides.
    const double shift_x = adjustment.back_offset.x_mm * POINTS_PER_MM;
    const double shift_y = -adjustment.back_offset.y_mm * POINTS_PER_MM;
    pdf::write_transformed_copy(file, copy, [&](int page, const pdf::PageArea& box) {
        const bool back = page % 2 == 0;
        const double centre_x = (box.left + box.right) / 2;
        const double centre_y = (box.bottom + box.top) / 2;
        return std::optional<pdf::PageTransform>(pdf::PageTransform{.a = s,
                                                                    .d = s,
                                                                    .e = (1 - s) * centre_x + (back ? shift_x : 0),
                                                                    .f = (1 - s) * centre_y + (back ? shift_y : 0)});
    });
}

pdf::Path print_file(const pdf::Path& file, pdf::OutputMode mode, const SheetAdjustment& adjustment,
                     const pdf::Path& folder)
{
    if (!adjusts(adjustment, mode)) {
        return file;
    }
    const pdf::Path copy = folder / file.filename();
    std::error_code error;
    if (std::filesystem::equivalent(copy, file, error)) {
        throw pdf::InvalidValueError("Die Druckkopie darf die Ausgabe " + file.string() + " nicht ersetzen.");
    }
    write_adjusted_copy(file, adjustment, copy);
    return copy;
}

}  // namespace bindorel::print
