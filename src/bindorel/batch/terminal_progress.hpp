#pragma once

#include <ostream>
#include <string>

namespace bindorel::batch {

// What a job reports on stderr: its log lines and, on a terminal, a progress bar on the last line.
// The bar is redrawn in place with a carriage return; a log line first wipes it and takes a line of
// its own, and the next progress value draws the bar again below it, so the two never run together.
class TerminalProgress {
public:
    // label names the job on the bar (the input's file name); show_log and show_bar switch the two on.
    TerminalProgress(std::ostream& err, std::string label, bool show_log, bool show_bar);
    ~TerminalProgress();
    TerminalProgress(const TerminalProgress&) = delete;
    TerminalProgress& operator=(const TerminalProgress&) = delete;

    // Each throws OutputLost when stderr fails.
    void log(const std::string& line);
    void progress(int percent);
    // Wipes the bar; later reports draw it again.
    void finish();

    // The bar for a percentage, e.g. "Heft.pdf [#########---------------------]  30 %".
    static std::string bar_text(const std::string& label, int percent);

private:
    // The text that wipes a visible bar, or nothing.
    std::string wipe();

    std::ostream& err_;
    std::string label_;
    bool show_log_;
    bool show_bar_;
    bool bar_visible_ = false;
    int percent_ = 0;
};

}  // namespace bindorel::batch
