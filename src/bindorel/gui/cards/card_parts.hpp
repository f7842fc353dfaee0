#pragma once

// Pieces every card of the control panel is made of, and the reading of the values cards keep in the
// settings store.

#include <QString>

#include <optional>

class QComboBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QSettings;
class QVBoxLayout;
class QWidget;

namespace bindorel::gui {

// A label with the object name the style sheet knows it by.
QLabel* labelled(const QString& text, const char* object_name, bool word_wrap = false);

// A field label and its field in one row, the field taking the rest of the width.
QHBoxLayout* labelled_row(const QString& label, QWidget* field);

// Makes card a "softPanel" with the cards' margins; returns its vertical layout.
QVBoxLayout* card_layout(QFrame* card, int spacing);

// A stored whole number, or nothing when the value does not read as one ("", "7.5", "fünf").
// Numbers beyond int are pinned to its ends so that a spin box's own range still applies.
std::optional<int> stored_whole_number(const QSettings& settings, const QString& key);

// A stored yes/no: true only for "true" in any letter case; missing or anything else is false.
bool stored_flag(const QSettings& settings, const QString& key);

// Selects the item whose data is value; an unknown value leaves the selection as it is.
void set_combo_value(QComboBox* combo, const QString& value);

}  // namespace bindorel::gui
