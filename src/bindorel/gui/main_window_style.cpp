// The window's look: one style sheet, set on the window once. Nothing else in the program sets a
// style sheet, palette or font, so that this sheet alone decides, message boxes and menus included.

#include "bindorel/gui/main_window.hpp"

namespace bindorel::gui {
namespace {

// Specificity decides between the rules (object name > class with state > class), then order.
// The primary button therefore stays green while it is disabled: rule #primaryButton outranks
// QPushButton:disabled.
const char* const STYLE_SHEET = R"css(
QMainWindow, QWidget {
    background: #f3f0ea;
    color: #12221d;
    font-family: "Segoe UI";
    font-size: 12px;
}
QMenuBar, QMenu {
    background: #fffdf8;
    color: #12221d;
}
QLabel {
    background: transparent;
}
#title {
    font-size: 24px;
    font-weight: 700;
}
#subtitle, #footer, #hint, #guide, #status {
    color: #6b6258;
}
#footer {
    font-size: 11px;
}
#logo {
    border-radius: 13px;
    background: #17352b;
    border: 1px solid rgba(18, 34, 29, 0.12);
}
#panel {
    background: #fffdf8;
    border: 1px solid #d8cec0;
    border-radius: 14px;
}
#controlsScroll {
    background: transparent;
    border: none;
}
#softPanel {
    background: #f6f1e8;
    border: 1px solid #dfd4c4;
    border-radius: 12px;
}
#fieldLabel, #sectionTitle {
    font-weight: 700;
    color: #101b18;
}
QLineEdit, QPlainTextEdit, QComboBox, QSpinBox {
    background: #fffdf8;
    border: 1px solid #d7ccbe;
    border-radius: 9px;
    padding: 8px 10px;
    selection-background-color: #1f7a64;
}
QLineEdit:focus, QPlainTextEdit:focus, QComboBox:focus, QSpinBox:focus {
    border-color: #1f7a64;
}
QComboBox::drop-down {
    width: 24px;
    border: none;
}
QPushButton {
    min-height: 32px;
    padding: 0 13px;
    border-radius: 9px;
    border: 1px solid #d4c8ba;
    background: #fffdf8;
    color: #101b18;
    font-weight: 650;
}
QPushButton:hover {
    border-color: #1f7a64;
    background: #f7f4ed;
}
QPushButton:disabled {
    color: #a79e94;
    background: #eee8dd;
}
#primaryButton {
    background: #1f7a64;
    border-color: #1f7a64;
    color: #ffffff;
}
#primaryButton:hover {
    background: #186a56;
}
QRadioButton, QCheckBox {
    spacing: 9px;
    color: #18241f;
}
QRadioButton::indicator, QCheckBox::indicator {
    width: 15px;
    height: 15px;
}
QProgressBar {
    height: 11px;
    border: 1px solid #d8cec0;
    border-radius: 6px;
    background: #f6f1e8;
    text-align: center;
    color: transparent;
}
QProgressBar::chunk {
    border-radius: 6px;
    background: #1f7a64;
}
QSplitter::handle {
    background: #ded6cc;
    width: 10px;
    border-radius: 5px;
}
#pdfView {
    background: #ece6dc;
    border: 1px solid #d8cec0;
    border-radius: 10px;
}
QMessageBox {
    background: #fffdf8;
}
)css";

}  // namespace

void MainWindow::_apply_style()
{
    setStyleSheet(QString::fromUtf8(STYLE_SHEET));
}

}  // namespace bindorel::gui
