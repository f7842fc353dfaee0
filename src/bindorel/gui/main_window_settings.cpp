// Settings kept between runs, and the rules that keep a restored window readable.

#include "bindorel/gui/main_window.hpp"

#include <QCloseEvent>

namespace bindorel::gui {

void MainWindow::_restore_settings() {}
void MainWindow::_ensure_readable_window() {}
void MainWindow::_ensure_readable_splitter() {}
void MainWindow::_set_combo_value(QComboBox*, const QString&) {}
void MainWindow::closeEvent(QCloseEvent* event) { QMainWindow::closeEvent(event); }

}  // namespace bindorel::gui
