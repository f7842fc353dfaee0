#pragma once

// The window as the window tests use it: its dialogs and boxes replaced by hooks that answer at once
// and record what was opened, a job set up through its fields, a run waited for.

#include "bindorel/gui/cards/cards.hpp"
#include "bindorel/gui/main_window.hpp"
#include "bindorel/pdf/records.hpp"

#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace bindorel::testing {

// A dialog or box the window opened, as its hook received it.
struct Shown {
    QString kind;   // "open", "save", "folder", "message" or "question"
    QString title;
    QString start;  // where a dialog starts
    QString filter; // the filter of a file dialog
    QString text;   // the text of a box
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool parented = false;  // the window is the parent
    int progress = 0;       // a box: the progress bar when it was shown
    QStringList log;        // a box: the log lines when it was shown
};

// How long a test waits for a run to end: far beyond what the tests' small documents take.
inline constexpr int RUN_TIMEOUT_MS = 120000;

// What becomes of the window's boxes: recorded, or a failure of the test.
enum class Boxes { RECORD, FAIL };

// A window whose boxes are counted in *boxes (when given) and otherwise ignored.
std::unique_ptr<gui::MainWindow> quiet_window(int* boxes = nullptr);

// A window on which every box fails the test.
std::unique_ptr<gui::MainWindow> strict_window();

// A window whose dialogs (cancelled) and boxes are appended to *shown.
std::unique_ptr<gui::MainWindow> recording_window(QList<Shown>* shown);

// Replaces the window's dialogs and boxes: each dialog answers at once with *answer (cancelled when
// answer is absent or empty), each question with *yes (no when absent); dialogs and questions, and boxes
// unless they fail the test, are appended to *shown.
void record_dialogs(gui::MainWindow& window, QList<Shown>* shown, Boxes boxes = Boxes::RECORD,
                    const QString* answer = nullptr, const bool* yes = nullptr);

// A window whose dialogs answer with `answer` and are recorded in dialogs; its boxes are recorded in
// boxes or fail the test.
class WindowHarness {
public:
    explicit WindowHarness(Boxes box_handling = Boxes::RECORD);
    virtual ~WindowHarness() = default;
    WindowHarness(const WindowHarness&) = delete;
    WindowHarness& operator=(const WindowHarness&) = delete;

    // Sets mode, signatures, input and output through the window's fields.
    void set_job(const pdf::Path& input, const QString& output, bool order = false,
                 std::optional<int> sheets = std::nullopt);
    // Starts a run and waits until the window has handled its outcome (a box); false when no run
    // started or none ended in time.
    bool run(int timeout_ms = RUN_TIMEOUT_MS);
    // The output folder the window remembers in its settings.
    QString last_output_dir() const;

    std::unique_ptr<gui::MainWindow> window;
    QList<Shown> dialogs;
    QList<Shown> boxes;
    QString answer;
    // The answer to every question, recorded in dialogs.
    bool yes = false;
};

// The window's text for path, character for character.
QString text_of(const pdf::Path& path);

// The lines of the window's log.
QStringList lines_of(const QPlainTextEdit* log);

// The first push button below root with that text, or nullptr.
QPushButton* button_with_text(QWidget* root, const QString& text);

// A stand-in xdg-open first on PATH while it lives: it records the arguments it receives, one a line,
// and writes the record whole (through a rename), so that a reader never sees it half written.
class StandInLauncher {
public:
    StandInLauncher();
    ~StandInLauncher();
    StandInLauncher(const StandInLauncher&) = delete;
    StandInLauncher& operator=(const StandInLauncher&) = delete;

    // What the launcher received while action ran, or an empty text when it was not started
    // within timeout_ms.
    QString received(const std::function<void()>& action, int timeout_ms = 10000);

private:
    QTemporaryDir bin_;
    QString record_;
    QByteArray old_path_;
};

}  // namespace bindorel::testing
