#pragma once

#include "bindorel/gui/print_dialog.hpp"
#include "bindorel/gui/server_call.hpp"
#include "bindorel/pdf/records.hpp"

#include <QObject>
#include <QTemporaryDir>
#include <QTimer>

#include <vector>

namespace bindorel::gui {

class MainWindow;

// One print request of the window, from the first submission to the last job's end: every call to the
// print server off the GUI thread; for manual two-sided printing per file the fronts, the stack put back
// (confirmed through the window's print hooks), then the backs. Reports go to the window's status line,
// log and message boxes. Destroying it waits for a call still running.
class PrintSession : public QObject {
    Q_OBJECT
public:
    PrintSession(MainWindow* window, PrintRequest request, std::vector<pdf::Path> files, pdf::OutputMode mode,
                 pdf::SheetSize sheet = pdf::SheetSize::A4);
    ~PrintSession() override;

    void start();
    // Whether a submission is still under way (the jobs' later watch does not count).
    bool submitting() const { return submitting_; }
    // The ids of the jobs the server has accepted, in order.
    const std::vector<int>& job_ids() const { return job_ids_; }
    // The window is closing: the call under way ends the submission, without a box or a further step.
    void end_for_close() { closing_ = true; }
    bool ending_for_close() const { return closing_; }

signals:
    // The submission has ended: every job accepted, one refused, or stopped by the user.
    void submission_ended();

private:
    void _submit_duplex();
    void _submit_fronts();
    void _ask_for_backs(int fronts_id);
    void _submit_backs(int fronts_id);
    void _accepted(int id, const QString& file_name);
    void _failed(const std::string& message);
    void _all_submitted();
    void _watch();
    void _end_submission();
    // True when the window is closing; the submission then ends here.
    bool _ended_by_close();

    MainWindow* window_;
    PrintRequest request_;
    std::vector<pdf::Path> files_;
    pdf::OutputMode mode_;
    pdf::SheetSize sheet_;
    std::size_t next_file_ = 0;
    std::vector<int> job_ids_;
    std::vector<int> watched_;
    bool submitting_ = false;
    bool closing_ = false;
    int watch_rounds_ = 0;
    QTemporaryDir halves_dir_;
    QTimer watch_timer_;
    ServerCall call_;
};

}  // namespace bindorel::gui
