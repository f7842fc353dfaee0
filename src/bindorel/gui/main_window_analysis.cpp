// Reactions to mode and signature choices, and the live check of the chosen PDF.

#include "bindorel/gui/main_window.hpp"

namespace bindorel::gui {

void MainWindow::_on_mode_changed() {}
void MainWindow::_on_signature_changed() {}
void MainWindow::_update_signature_controls() {}
void MainWindow::_update_mode_hint() {}
void MainWindow::_update_analysis() {}

}  // namespace bindorel::gui
