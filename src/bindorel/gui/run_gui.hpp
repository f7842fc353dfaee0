#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QCoreApplication;

namespace bindorel::gui {

class MainWindow;

// What the window program's own command line asks for, once Qt has taken its options from it.
struct WindowStart {
    enum class Action { WINDOW, HELP, VERSION, USAGE_ERROR };
    Action action = Action::WINDOW;
    QString input;        // the local path to open as if dropped; empty: none
    QStringList notes;    // German lines for stderr; the window still opens
    QString error;        // USAGE_ERROR: the German reason
};

// Reads the arguments after the program name: --help (-h) and --version answer at once; a path or a
// file:// URL is the input; "--" ends the options. Only the first input is opened (a desktop may hand
// over several), the others and URLs of other schemes get a note.
WindowStart parse_window_arguments(const QStringList& arguments);

// The first --help or --version among the raw arguments (before any "--"), whatever stands before
// it: looked at before Qt starts, so that both answer without a display.
std::optional<WindowStart::Action> asked_for_text(int argc, char** argv);

// The texts of --help and --version, each ending with a line feed.
QString window_help_text();
QString window_version_text();

// Opens the start's input in the window, as a drop of that file would.
void open_start_input(MainWindow& window, const WindowStart& start);

// Creates the QApplication from the process's arguments, shows the main window and runs the event loop;
// --help and --version print their text and end without a window, a wrong command line ends with 2.
int run_gui(int argc, char** argv);

// Makes Qt's own texts (file dialogs and their messages, the fields' context menu, standard buttons)
// German whatever the system's locale, from the translations Qt ships; the program's own texts are
// German already. Without those translations installed, Qt's English texts remain. Gives whether
// they were found.
bool use_german_qt_texts(QCoreApplication& app);

}  // namespace bindorel::gui
