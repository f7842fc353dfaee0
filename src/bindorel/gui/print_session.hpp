#pragma once

#include "bindorel/gui/print_dialog.hpp"
#include "bindorel/gui/scratch_folder.hpp"
#include "bindorel/gui/server_call.hpp"
#include "bindorel/pdf/records.hpp"

#include <QMessageBox>
#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>
#include <vector>

namespace bindorel::gui {

// One print request, from the first submission to the last job's end: every call to the print server
// off the GUI thread; the guide first when asked for; for manual two-sided printing per file the
// fronts, the stack put back (confirmed through confirm_reinsert), then the backs. Chosen sheets are
// printed as one file of their own. It reports through its signals and knows no window.
// Destroying it never waits for a call still running: its answer is dropped.
class PrintSession : public QObject {
    Q_OBJECT
public:
    // Asks whether the stack of fronts of file_name is back in the tray; true when the backs shall print.
    using ConfirmReinsert = std::function<bool(const QString& file_name, const print::PaperPath& path)>;

    // Prints the files of result (print::files_to_print) as request asks.
    PrintSession(QObject* parent, PrintRequest request, const pdf::BookletResult& result,
                 ConfirmReinsert confirm_reinsert);
    ~PrintSession() override;

    void start();
    // Whether a submission is still under way (the jobs' later watch does not count).
    bool submitting() const { return submitting_; }
    // The ids of the jobs the server has accepted, in order.
    const std::vector<int>& job_ids() const { return job_ids_; }
    // Whether accepted jobs are still watched for their end.
    bool watching() const { return watch_timer_.isActive(); }
    // The window is closing: the call under way ends the submission, without a box or a further step.
    void end_for_close() { closing_ = true; }
    bool ending_for_close() const { return closing_; }

signals:
    // The submission has ended: every job accepted, one refused, or stopped by the user.
    void submission_ended();
    // Where the request stands, for the status line.
    void status_changed(const QString& text);
    // A line for the log.
    void log_line(const QString& line);
    // Something the user must see now: a failure, or a job that ended without printing.
    void message(QMessageBox::Icon icon, const QString& title, const QString& text);

private:
    // Writes the guide and the chosen sheets, then submits.
    void _prepare();
    void _submit();
    void _submit_duplex();
    void _submit_fronts();
    void _ask_for_backs(int fronts_id);
    void _submit_backs(int fronts_id);
    void _accepted(int id, const QString& file_name);
    void _failed(const std::string& failure);
    void _all_submitted();
    void _watch();
    void _end_submission();
    // True when the window is closing; the submission then ends here.
    bool _ended_by_close();

    // Reports a job's end (cancelled or failed) once: in the log, the status line and a box.
    void _report_end(const std::string& problem);

    ConfirmReinsert confirm_reinsert_;
    PrintRequest request_;
    pdf::BookletResult result_;
    std::vector<pdf::Path> files_;
    // The guide's job, until it is sent before the first file.
    std::optional<print::PrintJob> guide_job_;
    pdf::OutputMode mode_;
    pdf::SheetSize sheet_;
    pdf::BookletLayout layout_;
    std::size_t next_file_ = 0;
    std::vector<int> job_ids_;
    std::vector<int> watched_;
    bool submitting_ = false;
    bool closing_ = false;
    int watch_rounds_ = 0;
    // The halves, the guide and the chosen sheets: made for this request only.
    ScratchFolder made_dir_;
    // The copies adjusted for this printer, under their files' own names: a folder apart, so that a copy
    // never lands on the file it is made from.
    ScratchFolder copies_dir_;
    QTimer watch_timer_;
    ServerCall call_;
};

}  // namespace bindorel::gui
