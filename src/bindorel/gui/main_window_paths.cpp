// Input and output paths: dialogs, drops and output suggestions.

#include "bindorel/gui/main_window.hpp"
#include "bindorel/gui/output_names.hpp"
#include "bindorel/gui/settings_keys.hpp"

#include <QCheckBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>

namespace bindorel::gui {
namespace {

const QString PDF_FILTER = QStringLiteral("PDF-Dateien (*.pdf)");

}  // namespace

void MainWindow::_select_input()
{
    const QString path = dialogs.open_file(this, QStringLiteral("PDF auswählen"), QString(), PDF_FILTER);
    if (!path.isEmpty()) {
        _set_input_path(path);
    }
}

void MainWindow::_select_output()
{
    const bool signatures = _uses_signatures();
    QString start = _suggested_output_path();
    if (start.isEmpty()) {
        QString folder = settings->value(settings_keys::LAST_OUTPUT_DIR).toString().trimmed();
        if (folder.isEmpty()) {
            folder = QDir::homePath();
        }
        start = _fallback_output_start(folder, signatures);
    }

    if (signatures) {
        const QString folder = dialogs.folder(this, QStringLiteral("Ausgabeordner wählen"), start);
        if (folder.isEmpty()) {
            return;
        }
        output_edit->setText(folder);
        settings->setValue(settings_keys::LAST_OUTPUT_DIR, folder);
        return;
    }

    QString path = dialogs.save_file(this, QStringLiteral("PDF speichern als"), start, PDF_FILTER);
    if (path.isEmpty()) {
        return;
    }
    // Appended rather than replaced: a name the user typed in the dialog keeps all its dots.
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
        path += QLatin1String(".pdf");
    }
    output_edit->setText(path);
    settings->setValue(settings_keys::LAST_OUTPUT_DIR, _output_folder_to_remember(path, false));
}

void MainWindow::_set_input_path(const QString& path)
{
    input_edit->setText(path);
    _suggest_output(true);
}

void MainWindow::_on_input_changed()
{
    // Each keystroke, paste or set counts: once the text names a file, an output that looks generated
    // belongs to some other input (or to a half-typed name) and gives way to this input's suggestion.
    _suggest_output(true);
    _load_input_preview();
    _update_analysis();
}

void MainWindow::_suggest_output(bool force_if_generated)
{
    // A text that names no file yet (half typed, mistyped) gets no suggestion: it would fill the output
    // with a name for that fragment and remember a folder the user never meant.
    if (!_input_names_file()) {
        return;
    }
    const QString suggestion = _suggested_output_path();
    if (suggestion.isEmpty()) {
        return;
    }
    const QString current = output_edit->text().trimmed();
    if (current.isEmpty() || (force_if_generated && _is_generated_output_name(current))) {
        output_edit->setText(suggestion);
        settings->setValue(settings_keys::LAST_OUTPUT_DIR, _output_folder_to_remember(suggestion, _uses_signatures()));
    }
}

bool MainWindow::_input_names_file() const
{
    const QString input = input_edit->text().trimmed();
    return !input.isEmpty() && QFileInfo(input).isFile();
}

QString MainWindow::_suggested_output_path() const
{
    return _output_suggestion(input_edit->text().trimmed(), _selected_mode(), _uses_signatures());
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    _accept_pdf_drag(event);
}

void MainWindow::dropEvent(QDropEvent* event)
{
    const QString path = _take_pdf_drop(event);
    if (!path.isEmpty()) {
        _set_input_path(path);
    }
}

}  // namespace bindorel::gui
