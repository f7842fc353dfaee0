/*
 * Supplies the labels, rows and margins the cards are built from, and tolerant readers for stored
 * settings. The readers turn missing or unreadable values into an empty result or false, so the
 * caller supplies any other default.
 */
#include "bindorel/gui/cards/card_parts.hpp"

#include <QBoxLayout>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QSettings>

#include <algorithm>
#include <limits>

namespace bindorel::gui {

QLabel* labelled(const QString& text, const char* object_name, bool word_wrap)
{
    auto* label = new QLabel(text);
    label->setObjectName(QLatin1String(object_name));
    label->setWordWrap(word_wrap);
    return label;
}

// The row has no parent widget yet; the caller must add it to a layout, which then takes it over.
QHBoxLayout* labelled_row(const QString& label, QWidget* field)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(labelled(label, "fieldLabel"));
    row->addWidget(field, 1);
    return row;
}

QVBoxLayout* card_layout(QFrame* card, int spacing)
{
    card->setObjectName(QStringLiteral("softPanel"));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(14, 13, 14, 13);
    layout->setSpacing(spacing);
    return layout;
}

std::optional<int> stored_whole_number(const QSettings& settings, const QString& key)
{
    const QVariant value = settings.value(key);
    if (!value.isValid()) {
        return std::nullopt;
    }
    bool ok = false;
    // Parsing in 64 bits lets 3000000000 be read and pinned to 2147483647 below; a number too long
    // even for 64 bits fails and counts as unreadable.
    const qlonglong number = value.toString().trimmed().toLongLong(&ok);
    if (!ok) {
        return std::nullopt;
    }
    return static_cast<int>(std::clamp<qlonglong>(number, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

bool stored_flag(const QSettings& settings, const QString& key)
{
    // Going through text accepts both a stored boolean and the word from a settings file.
    return settings.value(key, QStringLiteral("false")).toString().compare(QLatin1String("true"), Qt::CaseInsensitive) ==
           0;
}

void set_combo_value(QComboBox* combo, const QString& value)
{
    const int index = combo->findData(value);
    if (index >= 0) {
        combo->setCurrentIndex(index);
    }
}

}  // namespace bindorel::gui
