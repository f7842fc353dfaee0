// Reactions to mode and signature choices, and the live check of the chosen PDF.

#include "bindorel/gui/main_window.hpp"

#include "bindorel/gui/sheet_texts.hpp"

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <exception>

namespace bindorel::gui {
namespace {

const QString NO_INPUT_TEXT = QStringLiteral("PDF auswählen, um Seitenzahl und Blätter zu prüfen.");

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
    const QString input = input_edit->text().trimmed();
    const QFileInfo info(input);
    if (input.isEmpty() || !info.isFile()) {
        analysis_label->setText(NO_INPUT_TEXT);
        return;
    }
    // Whatever the analysis throws ends up in the label: the live check must never take the window down.
    try {
        const pdf::BookletResult result =
            pdf::analyze_pdf(info.filesystemFilePath(), _selected_mode(), _selected_sheets_per_signature(),
                             _selected_options());
        analysis_label->setText(QString::fromStdString(pdf::live_check_text(result)));
    } catch (const std::exception& error) {
        analysis_label->setText(QStringLiteral("Analyse nicht möglich: ") + QString::fromUtf8(error.what()));
    } catch (...) {
        analysis_label->setText(QStringLiteral("Analyse nicht möglich: unbekannter Fehler."));
    }
}

}  // namespace bindorel::gui
