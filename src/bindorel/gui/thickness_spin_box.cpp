/*
 * Lets a spin box that counts whole hundredths show and read millimetres. Qt calls the three
 * overrides: textFromValue writes a value, validate judges the text while it is typed, and
 * valueFromText turns it back into a number. The last two share hundredths_of, so they read a
 * number alike.
 */
#include "bindorel/gui/thickness_spin_box.hpp"

#include "bindorel/pdf.hpp"

#include <QRegularExpression>

#include <optional>

namespace bindorel::gui {
namespace {

const QString OFF = QStringLiteral("aus");

// "0,1", "0.10 mm", "1" as hundredths; absent for anything else.
std::optional<int> hundredths_of(const QString& text)
{
    static const QRegularExpression number(QStringLiteral(R"(^\s*(\d{1,3})(?:[.,](\d{1,2}))?\s*(?:mm)?\s*$)"));
    const QRegularExpressionMatch match = number.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    // "0,1" gives 0 * 100 + 1 * 10 = 10, "0,05" gives 0 + 5 * 1 = 5 and "1" gives 100. Three
    // digits at most keep toInt from overflowing.
    int value = match.captured(1).toInt() * 100;
    const QString fraction = match.captured(2);
    if (!fraction.isEmpty()) {
        value += fraction.toInt() * (fraction.size() == 1 ? 10 : 1);
    }
    return value;
}

}  // namespace

ThicknessSpinBox::ThicknessSpinBox()
{
    setRange(0, pdf::MAX_PAPER_THICKNESS_HUNDREDTHS);
    setSingleStep(1);
    setValue(0);
    // Qt shows this text at the minimum, so "aus" means 0 only while the range starts at 0.
    setSpecialValueText(OFF);
}

QString ThicknessSpinBox::textFromValue(int value) const
{
    return QString::fromStdString(pdf::paper_thickness_text(value));
}

int ThicknessSpinBox::valueFromText(const QString& text) const
{
    if (text.trimmed() == OFF) {
        return minimum();
    }
    // Unreadable text leaves the current value as it is.
    return hundredths_of(text).value_or(value());
}

QValidator::State ThicknessSpinBox::validate(QString& text, int& /*position*/) const
{
    if (text.trimmed() == OFF) {
        return QValidator::Acceptable;
    }
    if (const std::optional<int> value = hundredths_of(text)) {
        // "2" is 200 hundredths and refused at once, since further typing could not bring it back
        // into range.
        return *value >= minimum() && *value <= maximum() ? QValidator::Acceptable : QValidator::Invalid;
    }
    // Half typed: digits with a separator but no decimals yet, or a unit on its way.
    static const QRegularExpression partial(QStringLiteral(R"(^\s*\d{0,3}(?:[.,]\d{0,2})?\s*m?\s*$)"));
    // Covers an emptied field, "0,", "0,1 m" and "au".
    return partial.match(text).hasMatch() || OFF.startsWith(text.trimmed()) ? QValidator::Intermediate
                                                                              : QValidator::Invalid;
}

}  // namespace bindorel::gui
