#include "bindorel/gui/run_gui.hpp"

#include "bindorel/gui/main_window.hpp"
#include "bindorel/pdf/temporary_files.hpp"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace bindorel::gui {

bool use_german_qt_texts(QCoreApplication& app)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    QLocale::setDefault(german);
    auto* translator = new QTranslator(&app);
    // qtbase holds the texts of the widgets and dialogs the window uses.
    if (!translator->load(german, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

int run_gui(int argc, char** argv)
{
    // Ctrl+C in the terminal that started the window, or a logout, must not leave a half-written file.
    pdf::remove_temporary_files_on_signals();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Bindorel"));
    QApplication::setOrganizationName(QStringLiteral("Morvelan"));
    use_german_qt_texts(app);
    MainWindow window;
    window.show();
    return QApplication::exec();
}

}  // namespace bindorel::gui
