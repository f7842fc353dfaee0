#pragma once

class QCoreApplication;

namespace bindorel::gui {

// Creates the QApplication from the process's arguments, shows the main window and runs the event loop.
int run_gui(int argc, char** argv);

// Makes Qt's own texts (file dialogs and their messages, the fields' context menu, standard buttons)
// German whatever the system's locale, from the translations Qt ships; the program's own texts are
// German already. Without those translations installed, Qt's English texts remain. Gives whether
// they were found.
bool use_german_qt_texts(QCoreApplication& app);

}  // namespace bindorel::gui
