// Reactions to mode and signature choices, and the live check of the chosen PDF.

#include "bindorel/gui/main_window.hpp"

#include "bindorel/gui/analysis_runner.hpp"
#include "bindorel/gui/sheet_texts.hpp"

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

namespace bindorel::gui {
namespace {

const QString NO_INPUT_TEXT = QStringLiteral("PDF auswählen, um Seitenzahl und Blätter zu prüfen.");
const QString ANALYSIS_WAITING_TEXT = QStringLiteral("PDF wird geprüft …");
// How long an analysis may take before the card says that it is under way.
constexpr int ANALYSIS_WAIT_MS = 200;

}  // namespace

void MainWindow::_on_mode_changed()
{
    _update_mode_hint();
    _update_option_controls();
    _suggest_output(true);
    _update_analysis();
}

void MainWindow::_on_signature_changed()
{
    _update_signature_controls();
    _suggest_output(true);
    _update_analysis();
}

void MainWindow::_update_signature_controls()
{
    const bool signatures = _uses_signatures();
    signature_spin->setEnabled(signatures);
    output_edit->setPlaceholderText(signatures ? QStringLiteral("Ausgabeordner für Bindelagen")
                                               : QStringLiteral("Speicherort der neuen PDF"));
    output_button->setText(signatures ? QStringLiteral("Ordner wählen") : QStringLiteral("Speichern als"));
}

void MainWindow::_update_mode_hint()
{
    mode_hint->setText(mode_hint_text(_selected_mode(), _selected_options().sheet));
}

void MainWindow::_update_analysis()
{
    if (!analysis_wait) {
        analysis_wait = new QTimer(this);
        analysis_wait->setSingleShot(true);
        analysis_wait->setInterval(ANALYSIS_WAIT_MS);
        connect(analysis_wait, &QTimer::timeout, this, &MainWindow::_show_analysis_waiting);
    }
    // Every change makes the answers of earlier requests stale, also when no file is named any more.
    const quint64 number = ++analysis_number;
    const QString input = input_edit->text().trimmed();
    const QFileInfo info(input);
    if (input.isEmpty() || !info.isFile()) {
        if (analysis_runner) {
            analysis_runner->drop_waiting();
        }
        analysis_wait->stop();
        analysis_label->setText(NO_INPUT_TEXT);
        return;
    }
    _analysis_runner().request({number, info.filesystemFilePath(), _selected_mode(), _selected_sheets_per_signature(),
                                _selected_options()});
    // A quick answer replaces the card's text at once; a slow one shows that it is on its way.
    if (!analysis_wait->isActive()) {
        analysis_wait->start();
    }
}

AnalysisRunner& MainWindow::_analysis_runner()
{
    if (!analysis_runner) {
        analysis_runner = new AnalysisRunner(this);
        connect(analysis_runner, &AnalysisRunner::answered, this, &MainWindow::_show_analysis);
    }
    return *analysis_runner;
}

void MainWindow::_show_analysis(quint64 number, const QString& text)
{
    if (number != analysis_number) {
        return;
    }
    analysis_wait->stop();
    analysis_label->setText(text);
}

void MainWindow::_show_analysis_waiting()
{
    analysis_label->setText(ANALYSIS_WAITING_TEXT);
}

}  // namespace bindorel::gui
