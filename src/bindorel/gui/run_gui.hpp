#pragma once

namespace bindorel::gui {

// Creates the QApplication from the process's arguments, shows the main window and runs the event loop.
int run_gui(int argc, char** argv);

}  // namespace bindorel::gui
