#include "bindorel/gui/run_gui.hpp"

#include "bindorel/gui/main_window.hpp"

#include <QApplication>

namespace bindorel::gui {

int run_gui(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Bindorel"));
    QApplication::setOrganizationName(QStringLiteral("Morvelan"));
    MainWindow window;
    window.show();
    return QApplication::exec();
}

}  // namespace bindorel::gui
