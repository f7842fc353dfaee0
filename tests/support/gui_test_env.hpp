#pragma once

// Headless set-up for the window tests: a private runtime folder and a settings store in a temporary
// folder, never the user's own.

#include <QApplication>
#include <QString>
#include <QTest>

namespace bindorel::testing {

// Sets XDG_RUNTIME_DIR and redirects QSettings (native format, user scope) to a temporary folder.
// Call before the QApplication exists.
void prepare_gui_test_environment();

// Removes everything stored under organisation "Morvelan", application "Bindorel".
void clear_settings();

}  // namespace bindorel::testing

// Like QTEST_MAIN, with the headless set-up and the application's names.
#define BINDOREL_GUI_TEST_MAIN(TestObject)                                    \
    int main(int argc, char** argv)                                           \
    {                                                                         \
        bindorel::testing::prepare_gui_test_environment();                    \
        QApplication app(argc, argv);                                         \
        QApplication::setApplicationName(QStringLiteral("Bindorel"));         \
        QApplication::setOrganizationName(QStringLiteral("Morvelan"));        \
        TestObject test_object;                                               \
        return QTest::qExec(&test_object, argc, argv);                        \
    }
