#pragma once

// Pieces every card of the control panel is made of.

#include <QString>

class QFrame;
class QLabel;
class QVBoxLayout;

namespace bindorel::gui {

// A label with the object name the style sheet knows it by.
QLabel* labelled(const QString& text, const char* object_name, bool word_wrap = false);

// Makes card a "softPanel" with the cards' margins; returns its vertical layout.
QVBoxLayout* card_layout(QFrame* card, int spacing);

}  // namespace bindorel::gui
