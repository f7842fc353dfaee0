// The processing run: checks, the worker thread, and the window's reaction to its outcome.

#include "bindorel/gui/main_window.hpp"

namespace bindorel::gui {

MainWindow::~MainWindow() = default;

void MainWindow::_process() {}
void MainWindow::_append_log(const QString&) {}
void MainWindow::_finished(const QString&, const QString&, const QString&) {}
void MainWindow::_failed(const QString&) {}
void MainWindow::_open_output() {}

}  // namespace bindorel::gui
