#include "bindorel/batch/terminal_progress.hpp"

#include "bindorel/batch/checked_output.hpp"

#include <algorithm>

namespace bindorel::batch {
namespace {

constexpr int BAR_WIDTH = 30;
constexpr std::size_t LABEL_WIDTH = 24;
// Carriage return, then erase to the end of the line.
constexpr const char* WIPE = "\r\x1b[K";

}  // namespace

TerminalProgress::TerminalProgress(std::ostream& err, std::string label, bool show_log, bool show_bar)
    : err_(err), label_(std::move(label)), show_log_(show_log), show_bar_(show_bar)
{
}

TerminalProgress::~TerminalProgress()
{
    try {
        finish();
    } catch (const OutputLost&) {
        // The run that stderr failed under reports it; a destructor must not throw.
    }
}

std::string TerminalProgress::bar_text(const std::string& label, int percent)
{
    percent = std::clamp(percent, 0, 100);
    std::string shown = label;
    if (shown.size() > LABEL_WIDTH) {
        // Keep the end of the name, where names usually differ; cut at a UTF-8 character boundary.
        std::size_t start = shown.size() - (LABEL_WIDTH - 3);
        while (start < shown.size() && (static_cast<unsigned char>(shown[start]) & 0xc0) == 0x80) {
            ++start;
        }
        shown = "..." + shown.substr(start);
    }
    const int filled = percent * BAR_WIDTH / 100;
    std::string text = shown.empty() ? std::string() : shown + " ";
    text += '[';
    text.append(static_cast<std::size_t>(filled), '#');
    text.append(static_cast<std::size_t>(BAR_WIDTH - filled), '-');
    text += "] ";
    const std::string number = std::to_string(percent);
    text.append(3 - number.size(), ' ');
    text += number + " %";
    return text;
}

void TerminalProgress::log(const std::string& line)
{
    if (!show_log_) {
        return;
    }
    // The bar comes back with the next progress value, which follows every output page; after the
    // last lines of a job there is none, so the terminal ends clean without a bar drawn for nothing.
    print_checked(err_, wipe() + line + "\n", Channel::LOG);
}

void TerminalProgress::progress(int percent)
{
    if (!show_bar_ || (bar_visible_ && percent == percent_)) {
        return;
    }
    percent_ = percent;
    bar_visible_ = true;
    print_checked(err_, "\r" + bar_text(label_, percent_), Channel::LOG);
}

void TerminalProgress::finish()
{
    if (bar_visible_) {
        print_checked(err_, wipe(), Channel::LOG);
    }
}

std::string TerminalProgress::wipe()
{
    if (!bar_visible_) {
        return {};
    }
    bar_visible_ = false;
    return WIPE;
}

}  // namespace bindorel::batch
