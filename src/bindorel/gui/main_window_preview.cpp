// The preview pane: the page view with its source, page and zoom controls.

#include "bindorel/gui/main_window.hpp"

#include <QFrame>

namespace bindorel::gui {

QFrame* MainWindow::_build_preview()
{
    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("panel"));
    return panel;
}

void MainWindow::_load_input_preview() {}
void MainWindow::_show_document(const QString&) {}
void MainWindow::_switch_preview_source() {}
void MainWindow::_apply_zoom() {}
void MainWindow::_jump_relative(int) {}
void MainWindow::_update_preview_controls() {}

}  // namespace bindorel::gui
