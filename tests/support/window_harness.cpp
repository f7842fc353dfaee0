/*
 * Replaces a main window's dialog hooks with lambdas that answer at once, so a test drives the
 * real widgets without a modal loop. Hooks append what they were asked to lists owned by the
 * caller or the harness, through raw pointers that must stay valid whenever a hook can fire. A
 * harness run fills the cards, starts the job and then treats a newly recorded box as its end.
 * Separately, a shell script placed first on PATH captures launches of external programs through a
 * file.
 */
#include "support/window_harness.hpp"

#include "bindorel/gui/path_text.hpp"
#include "bindorel/gui/settings_keys.hpp"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

namespace bindorel::testing {
namespace {

// A box hook that appends the box to *shown, with what the window displayed at that moment.
auto box_recorder(gui::MainWindow* window, QList<Shown>* shown)
{
    return [window, shown](QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text) {
        shown->append({QStringLiteral("message"), title, {}, {}, text, icon, parent == window,
                       window->progress->value(), lines_of(window->log)});
    };
}

}  // namespace

std::unique_ptr<gui::MainWindow> quiet_window(int* boxes)
{
    auto window = std::make_unique<gui::MainWindow>();
    window->dialogs.message = [boxes](QWidget*, QMessageBox::Icon, const QString&, const QString&) {
        if (boxes != nullptr) {
            ++*boxes;
        }
    };
    return window;
}

std::unique_ptr<gui::MainWindow> strict_window()
{
    auto window = std::make_unique<gui::MainWindow>();
    window->dialogs.message = [](QWidget*, QMessageBox::Icon, const QString& title, const QString& text) {
        // QFAIL marks the test failed but returns only from this lambda, so the window code that
        // raised the box carries on.
        QFAIL(qPrintable(QStringLiteral("unexpected box %1: %2").arg(title, text)));
    };
    return window;
}

void record_dialogs(gui::MainWindow& window, QList<Shown>* shown, Boxes boxes, const QString* answer,
                    const bool* yes)
{
    // The hooks copy this pointer; capturing the reference with [=] would mean copying the window
    // itself.
    gui::MainWindow* const parent_window = &window;
    // Reads *answer at each call, so a test can change the reply after the hooks are installed.
    const auto reply = [answer] { return answer != nullptr ? *answer : QString(); };
    window.dialogs.open_file = [=](QWidget* parent, const QString& title, const QString& start,
                                   const QString& filter) {
        shown->append({QStringLiteral("open"), title, start, filter, {}, {}, parent == parent_window, 0, {}});
        return reply();
    };
    window.dialogs.save_file = [=](QWidget* parent, const QString& title, const QString& start,
                                   const QString& filter) {
        shown->append({QStringLiteral("save"), title, start, filter, {}, {}, parent == parent_window, 0, {}});
        return reply();
    };
    window.dialogs.folder = [=](QWidget* parent, const QString& title, const QString& start) {
        shown->append({QStringLiteral("folder"), title, start, {}, {}, {}, parent == parent_window, 0, {}});
        return reply();
    };
    window.dialogs.question = [=](QWidget* parent, const QString& title, const QString& text) {
        shown->append({QStringLiteral("question"), title, {}, {}, text, QMessageBox::Question,
                       parent == parent_window, 0, {}});
        return yes != nullptr && *yes;
    };
    if (boxes == Boxes::FAIL) {
        window.dialogs.message = [](QWidget*, QMessageBox::Icon, const QString& title, const QString& text) {
            QFAIL(qPrintable(QStringLiteral("unexpected box %1: %2").arg(title, text)));
        };
        return;
    }
    window.dialogs.message = box_recorder(parent_window, shown);
}

std::unique_ptr<gui::MainWindow> recording_window(QList<Shown>* shown)
{
    auto window = std::make_unique<gui::MainWindow>();
    record_dialogs(*window, shown);
    return window;
}

WindowHarness::WindowHarness(Boxes box_handling) : window(std::make_unique<gui::MainWindow>())
{
    // Taken in the body, where every member already exists. The failing box hook set here stays
    // for Boxes::FAIL; for RECORD it is replaced below, which keeps boxes apart from dialogs.
    record_dialogs(*window, &dialogs, Boxes::FAIL, &answer, &yes);
    if (box_handling == Boxes::RECORD) {
        window->dialogs.message = box_recorder(window.get(), &boxes);
    }
}

void WindowHarness::set_job(const pdf::Path& input, const QString& output, bool order, std::optional<int> sheets)
{
    (order ? window->mode_card()->order_radio() : window->mode_card()->sheets_radio())->setChecked(true);
    window->binding_card()->signature_check()->setChecked(sheets.has_value());
    if (sheets) {
        window->binding_card()->signature_spin()->setValue(*sheets);
    }
    // Input goes before output, so the caller's output text stands even if a change of input
    // alters that field.
    window->paths_card()->input_edit()->setText(text_of(input));
    window->paths_card()->output_edit()->setText(output);
}

bool WindowHarness::run(int timeout_ms)
{
    // Counted before the start, so a box raised during _process() counts too: with 2 recorded, the
    // wait ends at 3. Under Boxes::FAIL the list never grows and the wait lasts until the timeout.
    const qsizetype before = boxes.size();
    window->_process();
    if (!window->worker) {
        return false;
    }
    return QTest::qWaitFor([&] { return boxes.size() > before; }, timeout_ms);
}

QString WindowHarness::last_output_dir() const
{
    return window->settings->value(gui::settings_keys::LAST_OUTPUT_DIR).toString();
}

QString text_of(const pdf::Path& path)
{
    return gui::text_from_path(path);
}

QStringList lines_of(const QPlainTextEdit* log)
{
    // Blank lines are dropped: "a\n\nb" gives two entries.
    return log->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QPushButton* button_with_text(QWidget* root, const QString& text)
{
    for (QPushButton* button : root->findChildren<QPushButton*>()) {
        // Compares the raw text, including any & that marks a mnemonic.
        if (button->text() == text) {
            return button;
        }
    }
    return nullptr;
}

StandInLauncher::StandInLauncher()
    : record_(bin_.filePath(QStringLiteral("received.txt"))), old_path_(qgetenv("PATH"))
{
    QFile launcher(bin_.filePath(QStringLiteral("xdg-open")));
    if (!launcher.open(QIODevice::WriteOnly)) {
        qFatal("cannot write the stand-in launcher");
    }
    // The rename stays within one folder, so the record appears under its final name only once
    // complete.
    launcher.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1.tmp'\n"
                                  "mv '%1.tmp' '%1'\n")
                       .arg(record_)
                       .toUtf8());
    launcher.close();
    launcher.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The old PATH stays behind the folder because the script itself needs to find mv.
    qputenv("PATH", QFile::encodeName(bin_.path()) + ':' + old_path_);
}

StandInLauncher::~StandInLauncher()
{
    // Runs before bin_ is destroyed, so PATH stops naming the folder before it is removed.
    qputenv("PATH", old_path_);
}

QString StandInLauncher::received(const std::function<void()>& action, int timeout_ms)
{
    // Clears the record of an earlier launch, which would otherwise end the wait at once. A launch
    // without arguments also yields an empty text.
    QFile::remove(record_);
    action();
    if (!QTest::qWaitFor([&] { return QFile::exists(record_); }, timeout_ms)) {
        return {};
    }
    QFile file(record_);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

}  // namespace bindorel::testing
