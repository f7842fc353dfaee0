// The control panel: file fields, the four cards, action row, progress, status line and log.

#include "bindorel/gui/main_window.hpp"

#include <QFrame>
#include <QScrollArea>

namespace bindorel::gui {

const QString PRINT_HINT;

QScrollArea* MainWindow::_build_controls()
{
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("controlsScroll"));
    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("panel"));
    scroll->setWidget(panel);
    return scroll;
}

QGridLayout* MainWindow::_build_file_grid() { return nullptr; }
QFrame* MainWindow::_build_mode_card() { return nullptr; }
QFrame* MainWindow::_build_binding_card() { return nullptr; }
QFrame* MainWindow::_build_analysis_card() { return nullptr; }
QFrame* MainWindow::_build_print_card() { return nullptr; }
pdf::OutputMode MainWindow::_selected_mode() const { return pdf::OutputMode::SHEETS; }
bool MainWindow::_uses_signatures() const { return false; }
std::optional<int> MainWindow::_selected_sheets_per_signature() const { return std::nullopt; }
void MainWindow::_copy_print_hint() {}

}  // namespace bindorel::gui
