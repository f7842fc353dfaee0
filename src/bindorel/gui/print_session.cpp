#include "bindorel/gui/print_session.hpp"

#include "bindorel/gui/path_text.hpp"
#include "bindorel/print/print_error.hpp"
#include "bindorel/print/print_jobs.hpp"

#include <memory>

namespace bindorel::gui {
namespace {

// How often and how long the accepted jobs are watched for a cancellation or a failure.
constexpr int WATCH_INTERVAL_MS = 2000;
constexpr int WATCH_ROUNDS = 150;

QString file_name_of(const pdf::Path& file)
{
    return text_from_path(file.filename());
}

}  // namespace

PrintSession::PrintSession(QObject* parent, PrintRequest request, std::vector<pdf::Path> files,
                           pdf::OutputMode mode, pdf::SheetSize sheet, ConfirmReinsert confirm_reinsert,
                           pdf::BookletLayout layout)
    : QObject(parent)
    , confirm_reinsert_(std::move(confirm_reinsert))
    , request_(std::move(request))
    , files_(std::move(files))
    , mode_(mode)
    , sheet_(sheet)
    , layout_(layout)
{
    watch_timer_.setInterval(WATCH_INTERVAL_MS);
    connect(&watch_timer_, &QTimer::timeout, this, [this] { _watch(); });
}

PrintSession::~PrintSession()
{
    watch_timer_.stop();
}

void PrintSession::start()
{
    submitting_ = true;
    emit status_changed(QStringLiteral("Druckaufträge werden übergeben ..."));
    if (request_.way == print::DuplexWay::SHORT_EDGE) {
        _submit_duplex();
    } else {
        _submit_fronts();
    }
}

void PrintSession::_accepted(int id, const QString& file_name)
{
    job_ids_.push_back(id);
    watched_.push_back(id);
    emit log_line(QStringLiteral("Druckauftrag %1 an %2: %3")
                             .arg(id)
                             .arg(QString::fromStdString(request_.printer), file_name));
}

void PrintSession::_end_submission()
{
    submitting_ = false;
    emit submission_ended();
}

bool PrintSession::_ended_by_close()
{
    if (closing_) {
        _end_submission();
    }
    return closing_;
}

void PrintSession::_failed(const std::string& failure)
{
    if (_ended_by_close()) {
        return;
    }
    const QString text = QString::fromStdString(failure);
    emit status_changed(QStringLiteral("Fehler beim Drucken."));
    emit log_line(QStringLiteral("Fehler: ") + text);
    emit message(QMessageBox::Critical, QStringLiteral("Drucken fehlgeschlagen"),
                 text + QStringLiteral("\nDie geschriebene PDF bleibt erhalten."));
    _end_submission();
}

void PrintSession::_submit_duplex()
{
    std::vector<print::PrintJob> jobs;
    for (const pdf::Path& file : files_) {
        jobs.push_back(print::job_for(file, mode_, request_.copies, true, sheet_, layout_));
    }
    auto ids = std::make_shared<std::vector<int>>();
    const std::string printer = request_.printer;
    call_.run(
        this,
        [printer, jobs, ids] {
            for (const print::PrintJob& job : jobs) {
                ids->push_back(print::submit(printer, job));
            }
        },
        [this, jobs, ids](const std::optional<std::string>& error) {
            // Jobs accepted before a refusal still print: they are named.
            for (std::size_t i = 0; i < ids->size(); ++i) {
                _accepted((*ids)[i], QString::fromStdString(jobs[i].title));
            }
            if (error) {
                _failed(*error);
                return;
            }
            _all_submitted();
        });
}

void PrintSession::_submit_fronts()
{
    const pdf::Path file = files_.at(next_file_);
    const print::DuplexHalves halves =
        print::duplex_half_names(file, path_from_text(halves_dir_.path()));
    const print::PrintJob job = print::job_for(halves.fronts, mode_, request_.copies, false, sheet_, layout_);
    const std::string printer = request_.printer;
    const print::PaperPath path = request_.paper_path;
    const pdf::OutputMode mode = mode_;
    const bool long_edge = print::turns_over_long_edge(layout_);
    auto id = std::make_shared<int>(0);
    emit status_changed(QStringLiteral("Vorderseiten von %1 werden übergeben ...").arg(file_name_of(file)));
    call_.run(
        this,
        [file, halves, job, printer, path, mode, long_edge, id] {
            print::write_duplex_halves(file, mode, path, halves, long_edge);
            *id = print::submit(printer, job);
        },
        [this, job, id](const std::optional<std::string>& error) {
            if (error) {
                _failed(*error);
                return;
            }
            _accepted(*id, QString::fromStdString(job.title));
            if (!_ended_by_close()) {
                _ask_for_backs(*id);
            }
        });
}

void PrintSession::_ask_for_backs(int fronts_id)
{
    const QString name = file_name_of(files_.at(next_file_));
    emit status_changed(QStringLiteral("Vorderseiten von %1 werden gedruckt.").arg(name));
    if (!confirm_reinsert_(name, request_.paper_path)) {
        emit status_changed(QStringLiteral("Drucken abgebrochen."));
        emit log_line(QStringLiteral("Drucken abgebrochen: die Rückseiten von %1 wurden nicht gedruckt.").arg(name));
        _end_submission();
        return;
    }
    _submit_backs(fronts_id);
}

void PrintSession::_submit_backs(int fronts_id)
{
    const pdf::Path file = files_.at(next_file_);
    const print::DuplexHalves halves = print::duplex_half_names(file, path_from_text(halves_dir_.path()));
    const print::PrintJob job = print::job_for(halves.backs, mode_, request_.copies, false, sheet_, layout_);
    const std::string printer = request_.printer;
    auto id = std::make_shared<int>(0);
    call_.run(
        this,
        [printer, job, fronts_id, id] {
            // Backs on a stack whose fronts never printed would waste the paper.
            const std::string problem = print::outcome_problem(print::job_outcome(printer, fronts_id), fronts_id);
            if (!problem.empty()) {
                throw print::PrintError(problem);
            }
            *id = print::submit(printer, job);
        },
        [this, job, id](const std::optional<std::string>& error) {
            if (error) {
                _failed(*error);
                return;
            }
            _accepted(*id, QString::fromStdString(job.title));
            if (_ended_by_close()) {
                return;
            }
            if (++next_file_ < files_.size()) {
                _submit_fronts();
            } else {
                _all_submitted();
            }
        });
}

void PrintSession::_all_submitted()
{
    if (_ended_by_close()) {
        return;
    }
    QStringList ids;
    for (const int id : job_ids_) {
        ids << QString::number(id);
    }
    emit status_changed(QStringLiteral("An %1 übergeben: Auftrag %2.")
                                 .arg(QString::fromStdString(request_.printer), ids.join(QStringLiteral(", "))));
    watch_timer_.start();
    _end_submission();
}

void PrintSession::_watch()
{
    if (call_.busy() || watched_.empty()) {
        return;
    }
    if (++watch_rounds_ > WATCH_ROUNDS) {
        watch_timer_.stop();
        return;
    }
    const std::string printer = request_.printer;
    const std::vector<int> ids = watched_;
    auto outcomes = std::make_shared<std::vector<print::JobOutcome>>();
    call_.run(
        this,
        [printer, ids, outcomes] {
            for (const int id : ids) {
                outcomes->push_back(print::job_outcome(printer, id));
            }
        },
        [this, ids, outcomes](const std::optional<std::string>& error) {
            if (error) {
                // The server gone quiet after taking the jobs: nothing to report about them.
                watch_timer_.stop();
                return;
            }
            std::vector<int> open;
            std::vector<std::string> problems;
            for (std::size_t i = 0; i < ids.size(); ++i) {
                const std::string problem = print::outcome_problem((*outcomes)[i], ids[i]);
                if (!problem.empty()) {
                    problems.push_back(problem);
                } else if ((*outcomes)[i] != print::JobOutcome::DONE) {
                    open.push_back(ids[i]);
                }
            }
            // Settled before anything is shown: a box waits for the user while the watch goes on.
            watched_ = open;
            if (watched_.empty()) {
                watch_timer_.stop();
            }
            for (const std::string& problem : problems) {
                _report_end(problem);
            }
        });
}

void PrintSession::_report_end(const std::string& problem)
{
    const QString text = QString::fromStdString(problem);
    emit status_changed(text);
    emit log_line(text);
    emit message(QMessageBox::Warning, QStringLiteral("Druckauftrag nicht gedruckt"),
                 text + QStringLiteral("\nDie geschriebene PDF bleibt erhalten."));
}

}  // namespace bindorel::gui
