// Printing from the window: the "Drucken…" button, the print dialog and the request it starts.

#include "bindorel/gui/main_window.hpp"

#include "bindorel/gui/print_session.hpp"
#include "bindorel/print/print_jobs.hpp"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>

namespace bindorel::gui {
namespace {

// Keeps a button enabled exactly when another one is, whoever changes that one.
class EnabledMirror : public QObject {
public:
    EnabledMirror(QWidget* source, QWidget* target) : QObject(target), source_(source), target_(target)
    {
        source->installEventFilter(this);
        target->setEnabled(source->isEnabled());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == source_ && event->type() == QEvent::EnabledChange) {
            target_->setEnabled(source_->isEnabled());
        }
        return false;
    }

private:
    QWidget* source_;
    QWidget* target_;
};

}  // namespace

QPushButton* MainWindow::_build_print_button()
{
    print_button = new QPushButton(QStringLiteral("Drucken…"));
    print_button->setObjectName(QStringLiteral("printButton"));
    // What a run leaves to print is what "Ausgabe öffnen" opens.
    new EnabledMirror(open_button, print_button);
    connect(print_button, &QPushButton::clicked, this, [this] { _print(); });
    return print_button;
}

void MainWindow::_print()
{
    // Disabled once the cards describe another output than the last run's.
    if (!worker || !worker->finished_result || !last_output || !print_button->isEnabled()) {
        return;
    }
    if (print_session && print_session->submitting()) {
        _show_message(QMessageBox::Information, QStringLiteral("Drucken"),
                      QStringLiteral("Die Druckaufträge werden noch übergeben."));
        return;
    }
    const pdf::BookletResult result = *worker->finished_result;
    PrintDialog dialog(this, result, *settings);
    if (print_hooks.run_dialog(dialog) != QDialog::Accepted) {
        return;
    }
    print_session.reset();
    print_session = std::make_unique<PrintSession>(
        this, dialog.request(), print::files_to_print(result), result.mode(), result.options().sheet,
        [this](const QString& file_name, const print::PaperPath& path) {
            return print_hooks.confirm_reinsert(this, file_name, path);
        },
        result.options().layout);
    connect(print_session.get(), &PrintSession::status_changed, status, &QLabel::setText);
    connect(print_session.get(), &PrintSession::log_line, this, &MainWindow::_append_log);
    connect(print_session.get(), &PrintSession::message, this, &MainWindow::_show_message);
    print_session->start();
}

}  // namespace bindorel::gui

namespace bindorel::gui {

bool MainWindow::_close_after_submission()
{
    if (!print_session || !print_session->submitting()) {
        return false;
    }
    if (print_session->ending_for_close()) {
        return true;
    }
    // As with a run: the window stays, says why, takes nothing new, and closes when the server has
    // taken the jobs or refused them.
    print_session->end_for_close();
    status->setText(QStringLiteral("Die Druckaufträge werden noch übergeben …"));
    centralWidget()->setEnabled(false);
    menuBar()->setEnabled(false);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    connect(print_session.get(), &PrintSession::submission_ended, this, [this] {
        QGuiApplication::restoreOverrideCursor();
        close();
    }, Qt::QueuedConnection);
    return true;
}

}  // namespace bindorel::gui
