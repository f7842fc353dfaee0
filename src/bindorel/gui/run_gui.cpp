#include "bindorel/gui/run_gui.hpp"

#include "bindorel/gui/main_window.hpp"
#include "bindorel/gui/settings_keys.hpp"

#include <QApplication>

namespace bindorel::gui {

int run_gui(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(settings_keys::APPLICATION);
    QApplication::setOrganizationName(settings_keys::ORGANIZATION);
    MainWindow window;
    window.show();
    return QApplication::exec();
}

}  // namespace bindorel::gui
