// The processing run: checks, the worker thread, and the window's reaction to its outcome.

#include "bindorel/gui/main_window.hpp"

#include "bindorel/gui/cards/paths_card.hpp"

#include "bindorel/gui/open_path.hpp"
#include "bindorel/gui/output_names.hpp"
#include "bindorel/gui/path_text.hpp"
#include "bindorel/gui/recent_inputs.hpp"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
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
namespace {

// One text per file however it is written: the file's canonical path where it exists, else its
// absolute path; empty for an empty text.
QString file_key(const QString& path)
{
    if (path.isEmpty()) {
        return {};
    }
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

}  // namespace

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
    for (QObject* preview : {static_cast<QObject*>(sheets_document), static_cast<QObject*>(heft_document),
                             static_cast<QObject*>(sheets_builder), static_cast<QObject*>(heft_builder)}) {
        if (preview != nullptr) {
            preview->disconnect(this);
        }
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
    pdf::JobRequest job = request();
    const bool signatures = job.uses_signatures();
    const QString typed_output = text_from_path(job.output);
    const RunCheck check = _check_run(job);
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
    if (check.output != typed_output) {
        paths_card_->set_output_text(check.output);
    }
    job = check.request;
    if (!_may_replace_output(job)) {
        return;
    }
    recent_inputs->add(text_from_path(job.input));

    process_button->setEnabled(false);
    open_button->setEnabled(false);
    last_output.reset();
    last_preview_pdf.reset();
    last_request.reset();
    progress->setValue(0);
    log->clear();
    status->setText(QStringLiteral("PDF wird verarbeitet ..."));

    if (worker) {
        // The previous thread has reported its end but may still be returning from run();
        // a QThread must never be destroyed while it runs.
        worker->disconnect();
        worker->wait();
    }
    worker = std::make_unique<Worker>(std::move(job));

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
    if (worker) {
        last_request = worker->request;
        written_for.insert(file_key(text_from_path(worker->request.input)), file_key(output_path));
    }
    last_summary = summary;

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
    // Choices changed while the job ran describe another output.
    _update_result_actions();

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
    last_request.reset();
    status->setText(QStringLiteral("Fehler beim Erstellen der PDF."));
    _append_log(QStringLiteral("Fehler: ") + message);
    _show_message(QMessageBox::Critical, QStringLiteral("Fehler"), message);
}

bool MainWindow::_may_replace_output(const pdf::JobRequest& job)
{
    const QString target = text_from_path(job.output);
    const QString input = text_from_path(job.input);
    if (!QFileInfo::exists(target)) {
        return true;
    }
    if (job.uses_signatures()) {
        // A folder is written into: what a run replaces there is a print plan and signature files.
        const QDir folder(target);
        const QString first =
            QString::fromStdString(pdf::signature_file_name(input.toStdString(), 1));
        if (!folder.exists(QString::fromLatin1(pdf::PRINT_PLAN_FILE_NAME)) && !folder.exists(first)) {
            return true;
        }
    }
    const QString key = file_key(target);
    if (key == file_key(paths_card_->suggested_output_path()) || key == written_for.value(file_key(input))) {
        return true;
    }
    const QString text =
        job.uses_signatures()
            ? QStringLiteral("Im Ordner %1 liegen schon Bindelagen oder ein Druckplan. Der Ordner ist nicht die "
                             "Ausgabe dieser Eingabe (%2), vielleicht die einer anderen PDF.\n\n"
                             "Die Dateien darin ersetzen?")
            : QStringLiteral("Die Datei %1 gibt es schon. Sie ist nicht die Ausgabe dieser Eingabe (%2), "
                             "vielleicht das Heft einer anderen PDF.\n\nDie Datei ersetzen?");
    return dialogs.question(this, QStringLiteral("Ausgabe ersetzen?"),
                            text.arg(native_text(target), native_text(input)));
}

void MainWindow::_update_result_actions()
{
    if (!last_output || !last_request || (worker && worker->isRunning())) {
        return;
    }
    const bool describes_last_run = request() == *last_request;
    if (open_button->isEnabled() == describes_last_run) {
        return;
    }
    open_button->setEnabled(describes_last_run);
    status->setText(describes_last_run
                        ? QStringLiteral("Fertig. ") + last_summary
                        : QStringLiteral("Die Auswahl passt nicht mehr zur letzten Ausgabe (%1). Für „Ausgabe "
                                         "öffnen“ und „Drucken…“ bitte neu erzeugen.")
                              .arg(QFileInfo(*last_output).fileName()));
}

void MainWindow::_open_output()
{
    if (last_output && open_button->isEnabled() && QFileInfo::exists(*last_output)) {
        _open_path(*last_output);
    }
}

}  // namespace bindorel::gui
