#pragma once

// Headless set-up for the window tests: a private runtime folder and a settings store in a temporary
// folder, never the user's own.

#include "bindorel/gui/settings_keys.hpp"

#include <QApplication>
#include <QString>
#include <QTest>

namespace bindorel::testing {

// Sets XDG_RUNTIME_DIR and redirects QSettings (native format, user scope) to a temporary folder.
// Call before the QApplication exists.
void prepare_gui_test_environment();

// Removes everything stored in the window's settings store.
void clear_settings();

}  // namespace bindorel::testing

// Like QTEST_MAIN, with the headless set-up and the application's names.
#define BINDOREL_GUI_TEST_MAIN(TestObject)                                              \
    int main(int argc, char** argv)                                                     \
    {                                                                                   \
        bindorel::testing::prepare_gui_test_environment();                              \
        QApplication app(argc, argv);                                                   \
        QApplication::setApplicationName(bindorel::gui::settings_keys::APPLICATION);    \
        QApplication::setOrganizationName(bindorel::gui::settings_keys::ORGANIZATION);  \
        TestObject test_object;                                                         \
        return QTest::qExec(&test_object, argc, argv);                                  \
    }
