#pragma once

class QWidget;

namespace bindorel::gui {

// Makes widget (a spin or combo box) take wheel turns only while it has the keyboard focus, and take
// that focus by click or Tab, never by the wheel. An unfocused box passes the wheel on to its parents,
// so turning the wheel over it scrolls the panel instead of changing its value; so does a focused box
// that the scrolling panel carries under a pointer that has not moved.
void take_wheel_only_when_focused(QWidget* widget);

}  // namespace bindorel::gui
