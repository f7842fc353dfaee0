/*
 * Carries a print request through as a chain of steps, where the answer to one call starts the
 * next. Each step copies what it needs out of the members, works on the copies in the first
 * function given to call_.run, and changes the session only in the second, which gets the error
 * text if the work threw. From start() the chain goes through _prepare() when files must be made
 * first, then either sends two-sided jobs in one call or loops fronts, question, backs per file.
 * These paths end in _end_submission(); after a full success the timer goes on asking for the
 * outcomes of the accepted jobs.
 */
#include "bindorel/gui/print_session.hpp"

#include "bindorel/gui/path_text.hpp"
#include "bindorel/print/guide_sheet.hpp"
#include "bindorel/print/print_error.hpp"
#include "bindorel/print/print_jobs.hpp"
#include "bindorel/print/sheet_adjustment.hpp"
#include "bindorel/print/sheet_reprint.hpp"

#include <memory>
#include <utility>

namespace bindorel::gui {
namespace {

// How often and how long the accepted jobs are watched for a cancellation or a failure.
constexpr int WATCH_INTERVAL_MS = 2000;
// With 2000 ms between ticks, 150 rounds make about five minutes. Ticks skipped because a call is
// still running do not count, so a slow server stretches this.
constexpr int WATCH_ROUNDS = 150;

QString file_name_of(const pdf::Path& file)
{
    return text_from_path(file.filename());
}

}  // namespace

// The request is moved in and the result copied, so neither has to outlive the caller. Nothing is
// sent until start().
PrintSession::PrintSession(QObject* parent, PrintRequest request, const pdf::BookletResult& result,
                           ConfirmReinsert confirm_reinsert)
    : QObject(parent)
    , confirm_reinsert_(std::move(confirm_reinsert))
    , request_(std::move(request))
    , result_(result)
    , files_(print::files_to_print(result))
    , mode_(result.mode())
    , sheet_(result.options().sheet)
    , layout_(result.options().layout)
{
    watch_timer_.setInterval(WATCH_INTERVAL_MS);
    connect(&watch_timer_, &QTimer::timeout, this, [this] { _watch(); });
}

PrintSession::~PrintSession()
{
    watch_timer_.stop();
}

// To be called once. The flag is set before the first signal, so a receiver asking submitting()
// already gets true.
void PrintSession::start()
{
    submitting_ = true;
    emit status_changed(QStringLiteral("Druckaufträge werden übergeben ..."));
    if (print::adjusts(request_.adjustment, mode_)) {
        emit log_line(QString::fromStdString(print::adjustment_text(request_.adjustment)));
    }
    // Both need files that do not exist yet, so submitting waits for the answer of _prepare(); a
    // plain request goes straight on.
    if (request_.guide || request_.sheets) {
        _prepare();
    } else {
        _submit();
    }
}

void PrintSession::_submit()
{
    // Any way other than SHORT_EDGE takes the manual route.
    if (request_.way == print::DuplexWay::SHORT_EDGE) {
        _submit_duplex();
    } else {
        _submit_fronts();
    }
}

void PrintSession::_prepare()
{
    // Copies for the work, which may still be running when the session is destroyed and therefore
    // must not touch a member.
    const pdf::BookletResult result = result_;
    const std::optional<print::SheetChoice> sheets = request_.sheets;
    const bool guide = request_.guide;
    const pdf::Path folder = path_from_text(made_dir_.path());
    const pdf::Path guide_file = folder / print::guide_file_name(result);
    const pdf::Path reprint = folder / print::reprint_file_name(result);
    call_.run(
        this,
        [result, sheets, guide, guide_file, reprint] {
            if (guide) {
                print::write_guide_sheet(guide_file, result);
            }
            if (sheets) {
                print::write_reprint(result, *sheets, reprint);
            }
        },
        [this, sheets, guide, guide_file, reprint](const std::optional<std::string>& error) {
            if (error) {
                _failed(*error);
                return;
            }
            if (_ended_by_close()) {
                return;
            }
            if (guide) {
                guide_job_ = print::guide_sheet_job(guide_file, sheet_);
            }
            if (sheets) {
                // Replaces the whole output: from here on the reprint is the only file, so a
                // booklet of three signatures gives one booklet job, or one round of fronts and
                // backs, instead of three.
                files_ = {reprint};
                emit log_line(QStringLiteral("Nachdruck: %1.")
                                  .arg(QString::fromStdString(print::sheet_choice_text(*sheets))));
            }
            _submit();
        });
}

// Keeps the id twice: job_ids_ keeps them all for the closing status line, while watched_ shrinks
// as jobs end.
void PrintSession::_accepted(int id, const QString& file_name)
{
    job_ids_.push_back(id);
    watched_.push_back(id);
    // Printer and file name go into one arg() call, so a "%3" inside a printer name is not taken
    // for a placeholder.
    emit log_line(QStringLiteral("Druckauftrag %1 an %2: %3")
                             .arg(id)
                             .arg(QString::fromStdString(request_.printer), file_name));
}

// The flag falls before the signal, so that a receiver of submission_ended finds submitting()
// false.
void PrintSession::_end_submission()
{
    submitting_ = false;
    emit submission_ended();
}

// Not a mere query: when closing it also ends the submission. The caller must return on true
// without ending it again, or submission_ended would be emitted twice.
bool PrintSession::_ended_by_close()
{
    if (closing_) {
        _end_submission();
    }
    return closing_;
}

// While closing, the failure is dropped without log or box. Otherwise the submission ends last,
// after directly connected receivers of the message have returned.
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
    if (guide_job_) {
        jobs.push_back(*std::exchange(guide_job_, std::nullopt));
    }
    for (const pdf::Path& file : files_) {
        jobs.push_back(print::job_for(file, mode_, request_.copies, true, sheet_, layout_));
    }
    // Shared by the work, which fills it, and the answer, which reads it; it lives as long as
    // either of them.
    auto ids = std::make_shared<std::vector<int>>();
    const std::string printer = request_.printer;
    const print::SheetAdjustment adjustment = request_.adjustment;
    const pdf::OutputMode mode = mode_;
    const pdf::Path copies = path_from_text(copies_dir_.path());
    // The guide, when it goes first, is printed as it is.
    const std::size_t first_booklet_job = jobs.size() - files_.size();
    call_.run(
        this,
        [printer, jobs, ids, adjustment, mode, copies, first_booklet_job] {
            for (std::size_t index = 0; index < jobs.size(); ++index) {
                print::PrintJob job = jobs[index];
                // A copy made for this printer where it shifts the backs or cannot print to the edge; the
                // output itself otherwise.
                if (index >= first_booklet_job) {
                    // With a guide and two files there are 3 jobs and first_booklet_job is 3 - 2 =
                    // 1: index 0 goes out untouched, 1 and 2 pass through here. Only the file
                    // changes; the job keeps its title for the log.
                    job.file = print::print_file(job.file, mode, adjustment, copies);
                }
                ids->push_back(print::submit(printer, job));
            }
        },
        [this, jobs, ids](const std::optional<std::string>& error) {
            // Jobs accepted before a refusal still print: they are named.
            for (std::size_t i = 0; i < ids->size(); ++i) {
                // Ids are pushed in job order and the work stops at the first throw, so id i
                // belongs to job i. If the third of three jobs is refused, ids holds two and just
                // those are named.
                _accepted((*ids)[i], QString::fromStdString(jobs[i].title));
            }
            if (error) {
                _failed(*error);
                return;
            }
            _all_submitted();
        });
}

// Starts the round for files_[next_file_], which must exist. The halves for both sides are written
// here, before the fronts are sent; _submit_backs() relies on that.
void PrintSession::_submit_fronts()
{
    const pdf::Path file = files_.at(next_file_);
    const print::DuplexHalves halves =
        print::duplex_half_names(file, path_from_text(made_dir_.path()));
    const print::PrintJob job = print::job_for(halves.fronts, mode_, request_.copies, false, sheet_, layout_);
    const std::string printer = request_.printer;
    const print::PaperPath path = request_.paper_path;
    const pdf::OutputMode mode = mode_;
    const bool long_edge = print::turns_over_long_edge(layout_);
    const print::SheetAdjustment adjustment = request_.adjustment;
    const pdf::Path copies = path_from_text(copies_dir_.path());
    // The guide goes before the first fronts.
    const std::optional<print::PrintJob> guide = std::exchange(guide_job_, std::nullopt);
    // Zero stands for "not submitted" until the work stores the server's id.
    auto id = std::make_shared<int>(0);
    auto guide_id = std::make_shared<int>(0);
    emit status_changed(QStringLiteral("Vorderseiten von %1 werden übergeben ...").arg(file_name_of(file)));
    call_.run(
        this,
        [file, halves, job, printer, path, mode, long_edge, adjustment, copies, guide, id, guide_id] {
            if (guide) {
                *guide_id = print::submit(printer, *guide);
            }
            // The halves come from the copy made for this printer, when it needs one.
            print::write_duplex_halves(print::print_file(file, mode, adjustment, copies), mode, path, halves,
                                       long_edge);
            *id = print::submit(printer, job);
        },
        [this, job, guide, id, guide_id](const std::optional<std::string>& error) {
            // Looked at before the error: the guide may have been accepted although the fronts
            // then failed. A nonzero id also means that guide holds a job.
            if (*guide_id != 0) {
                _accepted(*guide_id, QString::fromStdString(guide->title));
            }
            if (error) {
                _failed(*error);
                return;
            }
            // Recorded even when the window is closing, since the server already has the job.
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
    // Blocks until the answer is there. A no ends the whole submission, so the files after this
    // one are not printed either.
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
    // The same file and folder as in _submit_fronts(), so the names lead to the backs written
    // there.
    const print::DuplexHalves halves = print::duplex_half_names(file, path_from_text(made_dir_.path()));
    const print::PrintJob job = print::job_for(halves.backs, mode_, request_.copies, false, sheet_, layout_);
    const std::string printer = request_.printer;
    auto id = std::make_shared<int>(0);
    call_.run(
        this,
        [printer, job, fronts_id, id] {
            // Backs on a stack whose fronts never printed would waste the paper.
            const std::string problem = print::outcome_problem(print::job_outcome(printer, fronts_id), fronts_id);
            // Only a reported problem stops the backs. An outcome without one passes, even if the
            // fronts are not DONE yet.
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
            // With two files, next_file_ goes from 0 to 1 and the second file's fronts follow;
            // then it reaches 2 and the submission is complete.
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
    // Started only now, so that the watch does not compete with the submission for call_, and
    // before the signal, so that its receivers find watching() true.
    watch_timer_.start();
    _end_submission();
}

void PrintSession::_watch()
{
    // A tick during an unanswered call is dropped; the next one tries again.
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
                // Each job goes one of three ways: a problem is reported, an open job is asked
                // about again, a DONE one is dropped. If 41 is done, 42 open and 43 cancelled,
                // watched_ becomes just 42, and 43 is reported this once.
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
