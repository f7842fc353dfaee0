#include "bindorel/gui/run_gui.hpp"

// The window program takes no options of its own: its arguments go to QApplication.
int main(int argc, char** argv)
{
    return bindorel::gui::run_gui(argc, argv);
}
