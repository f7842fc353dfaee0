// Input and output paths: dialogs, drops and output suggestions.

#include "bindorel/gui/main_window.hpp"

namespace bindorel::gui {

void MainWindow::_select_input() {}
void MainWindow::_select_output() {}
void MainWindow::_set_input_path(const QString&) {}
void MainWindow::_on_input_changed() {}
void MainWindow::_suggest_output(bool) {}
QString MainWindow::_suggested_output_path() const { return {}; }
bool MainWindow::_looks_generated_output(const QString&) { return false; }
void MainWindow::dragEnterEvent(QDragEnterEvent*) {}
void MainWindow::dropEvent(QDropEvent*) {}

}  // namespace bindorel::gui
