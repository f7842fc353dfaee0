// The processing run: checks, the worker thread, and the window's reaction to its outcome.

#include "bindorel/gui/main_window.hpp"

#include "bindorel/gui/open_path.hpp"
#include "bindorel/gui/output_names.hpp"
#include "bindorel/gui/path_text.hpp"

#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

namespace bindorel::gui {

MainWindow::~MainWindow()
{
    // Handlers must not run on a window that is half torn down: the documents and the view are
    // destroyed with the child widgets after this body.
    if (input_document != nullptr) {
        input_document->disconnect(this);
    }
    if (output_document != nullptr) {
        output_document->disconnect(this);
    }
    if (pdf_view != nullptr) {
        pdf_view->pageNavigator()->disconnect(this);
    }
    // A job still running finishes its file before the program goes on: stopping the thread halfway
    // would leave a half-written output behind. It reports to nobody any more.
    if (worker) {
        worker->disconnect();
        worker->wait();
    }
    if (closing_after_run) {
        QGuiApplication::restoreOverrideCursor();
    }
}

void MainWindow::_process()
{
    const QString input = input_edit->text().trimmed();
    const bool signatures = _uses_signatures();
    const RunCheck check = _check_run(input, output_edit->text().trimmed(), _selected_mode(), signatures);
    if (check.refusal) {
        const RefusalBox box = _refusal_box(*check.refusal, signatures);
        // The engine's own refusal, shown as a failed run is, in the error box.
        if (*check.refusal == pdf::RunRefusal::OUTPUT_IS_INPUT) {
            _failed(box.text);
            return;
        }
        _show_message(QMessageBox::Warning, box.title, box.text);
        return;
    }
    const QString output = check.output;
    if (output != output_edit->text().trimmed()) {
        output_edit->setText(output);
    }

    process_button->setEnabled(false);
    open_button->setEnabled(false);
    last_output.reset();
    last_preview_pdf.reset();
    progress->setValue(0);
    log->clear();
    status->setText(QStringLiteral("PDF wird verarbeitet ..."));

    if (worker) {
        // The previous thread has reported its end but may still be returning from run();
        // a QThread must never be destroyed while it runs.
        worker->disconnect();
        worker->wait();
    }
    worker = std::make_unique<Worker>(path_from_text(input), path_from_text(output), _selected_mode(),
                                      _selected_sheets_per_signature(), _selected_options());

    // Queued explicitly: the signals come from the worker thread and must be handled on this one in
    // the order they were emitted, so the last progress value and log line precede the outcome.
    connect(worker.get(), &Worker::progress, progress, &QProgressBar::setValue, Qt::QueuedConnection);
    connect(worker.get(), &Worker::log, this, &MainWindow::_append_log, Qt::QueuedConnection);
    connect(worker.get(), &Worker::finished_ok, this, &MainWindow::_finished, Qt::QueuedConnection);
    connect(worker.get(), &Worker::failed, this, &MainWindow::_failed, Qt::QueuedConnection);
    worker->start();
}

void MainWindow::_append_log(const QString& message)
{
    log->appendPlainText(message);
}

void MainWindow::_finished(const QString& output_path, const QString& preview_path, const QString& summary)
{
    process_button->setEnabled(true);
    open_button->setEnabled(true);
    last_output = output_path;
    last_preview_pdf = preview_path;

    output_document->close();
    if (QFileInfo(*last_preview_pdf).isFile()) {
        output_document->load(*last_preview_pdf);
    }
    const int output_index = preview_source->findData(QStringLiteral("output"));
    if (output_index >= 0) {
        preview_source->setCurrentIndex(output_index);
    }
    _show_document(QStringLiteral("output"));
    status->setText(QStringLiteral("Fertig. ") + summary);
    _update_preview_controls();

    const QString first_line = QFileInfo(*last_output).isDir() ? QStringLiteral("Die Bindelagen wurden erstellt:")
                                                               : QStringLiteral("Die PDF wurde erstellt:");
    _show_message(QMessageBox::Information, QStringLiteral("PDF fertig"), first_line + QLatin1Char('\n') + output_path);
}

void MainWindow::_failed(const QString& message)
{
    process_button->setEnabled(true);
    open_button->setEnabled(false);
    last_output.reset();
    last_preview_pdf.reset();
    status->setText(QStringLiteral("Fehler beim Erstellen der PDF."));
    _append_log(QStringLiteral("Fehler: ") + message);
    _show_message(QMessageBox::Critical, QStringLiteral("Fehler"), message);
}

void MainWindow::_open_output()
{
    if (last_output && QFileInfo::exists(*last_output)) {
        _open_path(*last_output);
    }
}

}  // namespace bindorel::gui
