// The window's look: one style sheet, set on the window once. Nothing else in the program sets a
// style sheet or font, and no palette but the page view's one colour, so that this sheet alone decides,
// message boxes and menus included.

#include "bindorel/gui/main_window.hpp"

#include <QLabel>
#include <QPalette>
#include <QPdfView>
#include <QPlainTextEdit>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace bindorel::gui {
namespace {

// Specificity decides between the rules (object name with state > object name > class with state >
// class), then order. The primary button therefore needs a disabled rule of its own: #primaryButton
// outranks QPushButton:disabled, and a disabled "PDF erzeugen" must not look clickable.
const char* const STYLE_SHEET = R"css(
QMainWindow, QWidget {
    background: #f3f0ea;
    color: #12221d;
    font-family: "Segoe UI";
    font-size: 12px;
    selection-background-color: #1f7a64;
    selection-color: #ffffff;
}
QMenuBar, QMenu {
    background: #fffdf8;
    color: #12221d;
}
QMenuBar::item {
    padding: 4px 10px;
    border-radius: 6px;
    background: transparent;
}
QMenuBar::item:selected, QMenuBar::item:pressed {
    background: #1f7a64;
    color: #ffffff;
}
QMenu {
    border: 1px solid #d8cec0;
    padding: 4px;
}
QMenu::item {
    padding: 6px 22px 6px 14px;
    border-radius: 6px;
}
QMenu::item:selected {
    background: #1f7a64;
    color: #ffffff;
}
QMenu::separator {
    height: 1px;
    background: #dfd4c4;
    margin: 4px 8px;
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
#controlsScroll, #cards {
    background: transparent;
    border: none;
}
#actionArea {
    background: transparent;
    border: none;
    border-top: 1px solid #e6ddd0;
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
QComboBox::down-arrow {
    image: url(:/bindorel/arrow-down.png);
    width: 10px;
    height: 6px;
}
QComboBox::down-arrow:disabled {
    image: url(:/bindorel/arrow-down-disabled.png);
}
QComboBox QAbstractItemView {
    background: #fffdf8;
    border: 1px solid #d8cec0;
    selection-background-color: #1f7a64;
    selection-color: #ffffff;
}
QSpinBox {
    padding-right: 28px;
}
QSpinBox::up-button, QSpinBox::down-button {
    subcontrol-origin: border;
    width: 24px;
    border: none;
    background: transparent;
}
QSpinBox::up-button {
    subcontrol-position: top right;
}
QSpinBox::down-button {
    subcontrol-position: bottom right;
}
QSpinBox::up-arrow {
    image: url(:/bindorel/arrow-up.png);
    width: 10px;
    height: 6px;
}
QSpinBox::down-arrow {
    image: url(:/bindorel/arrow-down.png);
    width: 10px;
    height: 6px;
}
QSpinBox::up-arrow:disabled, QSpinBox::up-arrow:off {
    image: url(:/bindorel/arrow-up-disabled.png);
}
QSpinBox::down-arrow:disabled, QSpinBox::down-arrow:off {
    image: url(:/bindorel/arrow-down-disabled.png);
}
QSpinBox:disabled, QComboBox:disabled {
    color: #a79e94;
    background: #eee8dd;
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
QPushButton:focus {
    border-color: #1f7a64;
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
#primaryButton:focus {
    border-color: #12221d;
}
#primaryButton:disabled {
    background: #a9c9bf;
    border-color: #a9c9bf;
    color: #f3f7f5;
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
    padding: 4px;
}
#pdfView:focus {
    border-color: #1f7a64;
}
QMessageBox {
    background: #fffdf8;
}
)css";

}  // namespace

void MainWindow::_apply_style()
{
    setStyleSheet(QString::fromUtf8(STYLE_SHEET));
    // The one palette of the program. The page view fills the area around its pages itself, with the
    // palette's Dark role, where no style sheet reaches; given this role alone, it matches the
    // view's background from the sheet (the padding there keeps the fill inside the rounded border).
    QPalette view = pdf_view->palette();
    view.setColor(QPalette::Dark, QColor(QStringLiteral("#ece6dc")));
    pdf_view->setPalette(view);
}

void MainWindow::_fit_to_style()
{
    // The sheet's font and padding apply once the widgets are polished.
    ensurePolished();
    for (QWidget* widget : {static_cast<QWidget*>(log), static_cast<QWidget*>(page_label)}) {
        widget->ensurePolished();
    }
    // The log shows three lines at the least, so that the latest steps are in view; at most 132 pixels.
    const QMargins frame = log->contentsMargins();
    const int three_lines = 3 * log->fontMetrics().lineSpacing() +
                            2 * static_cast<int>(std::ceil(log->document()->documentMargin())) + frame.top() +
                            frame.bottom();
    log->setMinimumHeight(std::min(three_lines, 132));
    // Room for the longest page label of a document of up to 99,999 pages, so the row never shifts.
    page_label->setMinimumWidth(page_label->fontMetrics().horizontalAdvance(QStringLiteral("99999 / 99999")) +
                                page_label->contentsMargins().left() + page_label->contentsMargins().right());
}

}  // namespace bindorel::gui
