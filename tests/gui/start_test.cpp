// The window program's own command line: a PDF given to it opens as if dropped; --help and --version
// answer without a window.

#include "bindorel/gui/main_window.hpp"
#include "bindorel/gui/run_gui.hpp"
#include "support/files.hpp"
#include "support/gui_test_env.hpp"
#include "support/recipes.hpp"
#include "support/window_harness.hpp"

#include <QDir>
#include <QDirIterator>
#include <QLabel>
#include <QProcess>
#include <QUrl>

#include <array>
#include <csignal>

#include <signal.h>

using bindorel::gui::WindowStart;
using bindorel::testing::strict_window;
using bindorel::testing::TempDir;
using bindorel::testing::text_of;

// Makes the enum known to Qt's type system, which the "action" column and its QFETCH rely on. The
// macro has to stand at global scope, outside any namespace.
Q_DECLARE_METATYPE(WindowStart::Action)

namespace {

const QString WINDOW_PROGRAM = QStringLiteral(BINDOREL_WINDOW_PROGRAM);

}  // namespace

// Tests the start in three steps: the argument parser as a plain function, then a window inside
// this process that is given the parsed result, and last the built program as a process of its
// own, judged by its exit, its output and the files it leaves.
class StartTest : public QObject {
    Q_OBJECT

private slots:
    void arguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<WindowStart::Action>("action");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QStringList>("notes");
        // Relative arguments are resolved against the current folder, so the expected paths are
        // built from it and hold wherever the test is run.
        const QString here = QDir::currentPath();
        using A = WindowStart::Action;
        QTest::newRow("nothing") << QStringList{} << A::WINDOW << QString() << QStringList{};
        QTest::newRow("absolute path") << QStringList{"/tmp/Heft.pdf"} << A::WINDOW << "/tmp/Heft.pdf" << QStringList{};
        // The ".." is resolved in the text of the path; no folder "Hefte" has to exist.
        QTest::newRow("relative path, made absolute")
            << QStringList{"Hefte/../Heft.pdf"} << A::WINDOW << here + "/Heft.pdf" << QStringList{};
        QTest::newRow("file URL, escapes decoded")
            << QStringList{"file:///tmp/Mein%20Heft.pdf"} << A::WINDOW << "/tmp/Mein Heft.pdf" << QStringList{};
        // The part before the colon looks like the scheme of a URL, but the argument must still be
        // taken as a file name.
        QTest::newRow("a name with a colon is a path")
            << QStringList{"Kapitel:1.pdf"} << A::WINDOW << here + "/Kapitel:1.pdf" << QStringList{};
        // The "--" itself is dropped and ends the options, so a leading dash no longer makes an
        // unknown option.
        QTest::newRow("after --, a name with a dash is a path")
            << QStringList{"--", "-Heft.pdf"} << A::WINDOW << here + "/-Heft.pdf" << QStringList{};
        // The note repeats the argument as it was typed, as a URL here, not as the path it stands
        // for.
        QTest::newRow("several: the first, a note for the rest")
            << QStringList{"/tmp/a.pdf", "file:///tmp/b.pdf"} << A::WINDOW << "/tmp/a.pdf"
            << QStringList{"Das Fenster öffnet nur die erste PDF, nicht: file:///tmp/b.pdf"};
        // A web address gets its note but does not take the place of the first file: /tmp/a.pdf is
        // opened, with no note about several files.
        QTest::newRow("a web address is no file")
            << QStringList{"https://morvelan.example/Heft.pdf", "/tmp/a.pdf"} << A::WINDOW << "/tmp/a.pdf"
            << QStringList{"Nur lokale Dateien lassen sich öffnen, nicht: https://morvelan.example/Heft.pdf"};
        // Help counts even behind a file, and the file is then dropped: the input stays empty.
        QTest::newRow("--help") << QStringList{"/tmp/a.pdf", "--help"} << A::HELP << QString() << QStringList{};
        QTest::newRow("-h") << QStringList{"-h"} << A::HELP << QString() << QStringList{};
        // Of two such requests the first one decides.
        QTest::newRow("--version") << QStringList{"--version", "--help"} << A::VERSION << QString() << QStringList{};
        QTest::newRow("unknown option") << QStringList{"--drucken", "/tmp/a.pdf"} << A::USAGE_ERROR << QString()
                                        << QStringList{};
    }

    void arguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(WindowStart::Action, action);
        QFETCH(QString, input);
        QFETCH(QStringList, notes);
        const WindowStart start = bindorel::gui::parse_window_arguments(arguments);
        QCOMPARE(start.action, action);
        QCOMPARE(start.input, input);
        QCOMPARE(start.notes, notes);
        // Ties the two together in both directions: a usage error must bring a message, and no
        // other action may carry one.
        QCOMPARE(start.error.isEmpty(), action != WindowStart::Action::USAGE_ERROR);
    }

    // Looked at before Qt starts, among arguments Qt has not taken yet.
    void text_requests_before_qt()
    {
        // Builds an argument list as main() receives it, with the program's name in front. The
        // list is taken by value so that the name can be inserted, and the cast only meets
        // main()'s char** type.
        const auto asked = [](std::vector<const char*> arguments) {
            arguments.insert(arguments.begin(), "bindorel");
            return bindorel::gui::asked_for_text(static_cast<int>(arguments.size()),
                                                 const_cast<char**>(arguments.data()));
        };
        // Options meant for Qt, and their values, are still in the list at this point and must be
        // passed over, not reported as unknown.
        QCOMPARE(asked({"-platform", "offscreen", "--version"}), WindowStart::Action::VERSION);
        QCOMPARE(asked({"Heft.pdf", "-h", "--version"}), WindowStart::Action::HELP);
        QCOMPARE(asked({"Heft.pdf"}), std::nullopt);
        // Behind "--" even "--help" is a file name, so no text is asked for.
        QCOMPARE(asked({"--", "--help"}), std::nullopt);
    }

    // The way a file manager starts it: the field holds the file, the output is suggested and the check
    // card has run, as after a drop.
    void file_on_the_command_line_opens_as_if_dropped()
    {
        // Declared before the window, so it is destroyed after it and the folder outlives
        // everything that reads from it.
        TempDir dir;
        bindorel::testing::write_numbered_pdf(dir / "Mein Heft.pdf", 6);
        auto window = strict_window();
        const QString url = QUrl::fromLocalFile(text_of(dir / "Mein Heft.pdf")).toString(QUrl::FullyEncoded);
        // Makes sure the blank really is escaped; otherwise the test would pass without any
        // decoding.
        QVERIFY(url.contains(QStringLiteral("%20")));

        bindorel::gui::open_start_input(*window, bindorel::gui::parse_window_arguments({url}));

        QCOMPARE(window->paths_card()->input_edit()->text(), text_of(dir / "Mein Heft.pdf"));
        QCOMPARE(window->paths_card()->output_edit()->text(), text_of(dir / "Mein Heft-druckbogen.pdf"));
        // Polls while the event loop runs, because the analysis is not there as soon as the call
        // returns. The six pages are those written above.
        QTRY_VERIFY2(window->check_card()->analysis_label()->text().startsWith(QStringLiteral("6 Eingabeseite(n)")),
                     qPrintable(window->check_card()->analysis_label()->text()));
    }

    // The real program, with no display at all: it must answer before it would need one.
    void help_and_version_need_no_display()
    {
        struct Case {
            const char* argument;
            int status;
            const char* start;  // of stdout or, for a wrong command line, of stderr
        };
        const std::array cases{
            Case{"--help", 0, "Aufruf: bindorel [EINGABE.pdf | file://URL]\n\nÖffnet das Fenster"},
            Case{"--version", 0, "bindorel " BINDOREL_VERSION "\n"},
        };
        for (const Case& c : cases) {
            QProcess program;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            // QT_QPA_PLATFORM has to go as well: with "offscreen" inherited from the test run, Qt
            // could start without a display and the test would prove nothing.
            for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
                environment.remove(QString::fromLatin1(name));
            }
            program.setProcessEnvironment(environment);
            program.start(WINDOW_PROGRAM, {QString::fromLatin1(c.argument)});
            QVERIFY2(program.waitForFinished(60000), c.argument);
            QCOMPARE(program.exitStatus(), QProcess::NormalExit);
            QCOMPARE(program.exitCode(), c.status);
            QVERIFY2(QString::fromUtf8(program.readAllStandardOutput()).startsWith(QString::fromUtf8(c.start)),
                     c.argument);
            // Even a warning from Qt on stderr would fail here.
            QCOMPARE(program.readAllStandardError(), QByteArray());
        }
    }

    // A wrong command line ends with 2 and no window; offscreen, since Qt starts before it is read.
    // A window ended by a logout or a kill takes its previews along: the real program, offscreen, with
    // a temporary folder, a home and settings of its own, stopped once its preview is written.
    void a_window_stopped_by_a_signal_leaves_no_scratch_files()
    {
        // Each signal gets a new folder and a new process, so files left after the first cannot
        // affect the second.
        for (const int signal : {SIGTERM, SIGHUP}) {
            TempDir dir;
            const QString temporary = text_of(dir / "tmp");
            const QString home = text_of(dir / "home");
            QVERIFY(QDir().mkpath(temporary) && QDir().mkpath(home));
            bindorel::testing::write_numbered_pdf(dir / "Heft.pdf", 12);
            QProcess program;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            // Qt takes its temporary folder from TMPDIR, so whatever the program puts there lands
            // in a folder that starts out empty and can be checked as a whole.
            environment.insert(QStringLiteral("TMPDIR"), temporary);
            environment.insert(QStringLiteral("HOME"), home);
            // Keeps the program away from the settings of whoever runs the test, for reading as
            // well as for writing.
            environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
            program.setProcessEnvironment(environment);
            program.start(WINDOW_PROGRAM, {text_of(dir / "Heft.pdf")});
            QVERIFY(program.waitForStarted(60000));
            // Searches subfolders too, so it does not matter how deep the preview lies below the
            // temporary folder.
            const auto preview_written = [&] {
                QDirIterator files(temporary, {QStringLiteral("vorschau-*.pdf")}, QDir::Files,
                                   QDirIterator::Subdirectories);
                return files.hasNext();
            };
            // The signal may only be sent once a preview exists; an empty folder at the end would
            // otherwise say nothing about tidying up.
            QTRY_VERIFY_WITH_TIMEOUT(preview_written(), 60000);
            QVERIFY(::kill(static_cast<pid_t>(program.processId()), signal) == 0);
            QVERIFY(program.waitForFinished(60000));
            // QProcess reports CrashExit for a process ended by a signal. The program must
            // therefore clean up and still die from the signal, not turn it into a normal exit.
            QCOMPARE(program.exitStatus(), QProcess::CrashExit);
            // Lists folders and hidden entries as well, so an empty scratch folder left behind
            // also fails.
            QCOMPARE(QDir(temporary).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{});
        }
    }

    void unknown_option_ends_with_two()
    {
        QProcess program;
        program.start(WINDOW_PROGRAM, {QStringLiteral("--drucken")});
        QVERIFY(program.waitForFinished(60000));
        QCOMPARE(program.exitCode(), 2);
        // Compares the whole text, so any extra line on stderr, a Qt warning for instance, fails
        // too.
        QCOMPARE(QString::fromUtf8(program.readAllStandardError()),
                 QStringLiteral("bindorel: Unbekannte Option: --drucken\n"
                                "Aufruf: bindorel [EINGABE.pdf | file://URL]\n"
                                "Mehr dazu: bindorel --help\n"));
        // The error and its usage hint belong on stderr alone; stdout stays empty for anyone
        // reading it through a pipe.
        QCOMPARE(program.readAllStandardOutput(), QByteArray());
    }
};

BINDOREL_GUI_TEST_MAIN(StartTest)
#include "start_test.moc"
