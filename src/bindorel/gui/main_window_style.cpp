// The window's look: one style sheet, set on the window once.

#include "bindorel/gui/main_window.hpp"

namespace bindorel::gui {

void MainWindow::_apply_style() {}

}  // namespace bindorel::gui
