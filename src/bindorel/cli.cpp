#include "bindorel/gui/run_gui.hpp"

// The window program: a PDF to open, --help and --version; Qt takes its own options.
int main(int argc, char** argv)
{
    return bindorel::gui::run_gui(argc, argv);
}
