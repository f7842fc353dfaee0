// Input and output paths: suggestions, generated-looking outputs, the three dialogs and drops.

#include "bindorel/gui/folder_dialog.hpp"
#include "bindorel/gui/main_window.hpp"
#include "bindorel/gui/output_names.hpp"
#include "bindorel/gui/recent_inputs.hpp"
#include "support/files.hpp"
#include "support/gui_test_env.hpp"
#include "support/reading.hpp"
#include "support/recipes.hpp"
#include "support/window_harness.hpp"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

using bindorel::gui::MainWindow;
using bindorel::testing::TempDir;
using bindorel::testing::text_of;
using bindorel::pdf::OutputMode;
using bindorel::pdf::PathFlavor;

namespace {

// An empty file at path, its folders made first: an input that exists.
QString touch(const QString& path)
{
    // QFile does not create folders, so they have to be there before the file is opened. The
    // result of mkpath() is not looked at here, because a folder that could not be made shows up
    // as a failed open below.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // WriteOnly truncates, so touching a path that already holds a file leaves it empty. On
    // failure qFatal() ends the whole test program; QVERIFY could not be used here, as it returns
    // without a value.
    if (!file.open(QIODevice::WriteOnly)) {
        qFatal("cannot create %s", qPrintable(path));
    }
    return path;
}

// A window whose dialogs answer with `answer` (empty: cancelled) and record how they were opened; any
// box fails the test.
struct Harness : bindorel::testing::WindowHarness {
    Harness() : WindowHarness(bindorel::testing::Boxes::FAIL) {}

    // Inputs are only suggested for once they name a file: the tests' inputs live here.
    QTemporaryDir root;

    // The path of name inside root, and the same with an empty file created there.
    QString at(const QString& name) const { return root.path() + QLatin1Char('/') + name; }
    // Const only towards the harness: the call writes to disk. It returns the same string as at(),
    // so the result can be set as input and compared later without building the path again.
    QString file(const QString& name) const { return touch(at(name)); }

    // Any mode other than "order" selects sheets. The radio button is clicked as a user would,
    // while the check box is set to a state, so passing false to a fresh window does not toggle
    // signatures on by accident.
    void choose(const QString& mode, bool signatures)
    {
        (mode == QLatin1String("order") ? window->mode_card()->order_radio() : window->mode_card()->sheets_radio())
            ->click();
        window->binding_card()->signature_check()->setChecked(signatures);
    }
};

QMimeData* urls_data(const QStringList& urls, const QString& text = QString())
{
    auto* data = new QMimeData;
    QList<QUrl> list;
    for (const QString& url : urls) {
        list << QUrl(url);
    }
    // Without entries the URL format is left out altogether, so that the data looks like a drag of
    // plain text and not like an empty list of files.
    if (!list.isEmpty()) {
        data->setUrls(list);
    }
    if (!text.isEmpty()) {
        data->setText(text);
    }
    return data;
}

// Sends a drag entering target and, when it is accepted, the drop; gives whether the drag was accepted.
bool drag_and_drop(QWidget* target, const QMimeData* data)
{
    // One point in the middle of the target serves for both events, so they always fall inside the
    // widget, whatever its size in the layout.
    const QPoint at = target->rect().center();
    // The event only points to data and does not own it, so data has to outlive both events.
    // sendEvent() delivers synchronously, which is why events on the stack are enough.
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    // Qt sends no drop to a widget that refused the drag, so the drop is left out here too.
    // Whether the drop itself was accepted is not reported; callers see its effect in the fields.
    if (!enter.isAccepted()) {
        return false;
    }
    QDropEvent drop(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    return true;
}

}  // namespace

// Each private slot is a test, and a slot ending in _data fills the rows for the test of the same
// name. Most tests build a fresh Harness, act on its window through clicks, keys, drops or
// setters, and compare the fields with "last_output_dir" in the settings. Because Q_OBJECT stands
// in a .cpp file, the generated .moc has to be included at the end.
class PathsTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test and before each data row. The remembered folder and the
    // recent inputs live in the settings, so without it one row would decide where the next one's
    // dialogs start.
    void init() { bindorel::testing::clear_settings(); }

    // ---- Suggestions --------------------------------------------------------------------------------

    void suggestions_on_this_platform_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("sheets");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("signatures");
        QTest::addColumn<QString>("folder");  // "last_output_dir" without signatures
        // The simple case: the suffix goes, an ending for the mode or for signatures is added, and
        // the folder stays. "/data/Heft.pdf" gives "/data/Heft-druckbogen.pdf" for sheets, while
        // the signature result is a folder name without ".pdf".
        QTest::newRow("plain") << "/data/Heft.pdf" << "/data/Heft-druckbogen.pdf" << "/data/Heft-seitenfolge.pdf"
                               << "/data/Heft-bindelagen" << "/data";
        // The doubled slash and the "." component vanish from the suggestion and from the
        // remembered folder: "/data//Sub/./Heft.pdf" leads to "/data/Sub".
        QTest::newRow("untidy separators") << "/data//Sub/./Heft.pdf" << "/data/Sub/Heft-druckbogen.pdf"
                                           << "/data/Sub/Heft-seitenfolge.pdf" << "/data/Sub/Heft-bindelagen"
                                           << "/data/Sub";
        // Only ".PDF" is cut off, in whatever case it is written, so "Heft.final" remains as the
        // stem. A name without a folder gives a suggestion without one, and "." is remembered as
        // its folder.
        QTest::newRow("bare name, last suffix only") << "Heft.final.PDF" << "Heft.final-druckbogen.pdf"
                                                     << "Heft.final-seitenfolge.pdf" << "Heft.final-bindelagen"
                                                     << ".";
        QTest::newRow("blanks around") << "  /data/Heft.pdf\t" << "/data/Heft-druckbogen.pdf"
                                       << "/data/Heft-seitenfolge.pdf" << "/data/Heft-bindelagen" << "/data";
    }

    void suggestions_on_this_platform()
    {
        // On Windows the same inputs would come back with backslashes. Those rules are checked by
        // suggestions_for_windows_paths(), which passes the flavour in and so runs on every
        // platform.
        if (bindorel::pdf::host_path_flavor() != PathFlavor::POSIX) {
            QSKIP("rows written for slash-only paths");
        }
        QFETCH(QString, input);
        QFETCH(QString, sheets);
        QFETCH(QString, order);
        QFETCH(QString, signatures);
        QFETCH(QString, folder);

        // Each tuple holds the mode, whether signatures are on, the expected output and the
        // expected remembered folder. With signatures on the mode makes no difference, and the
        // output folder itself is remembered, not its parent.
        const QList<std::tuple<QString, bool, QString, QString>> columns{
            {QStringLiteral("sheets"), false, sheets, folder},
            {QStringLiteral("order"), false, order, folder},
            {QStringLiteral("sheets"), true, signatures, signatures},
            {QStringLiteral("order"), true, signatures, signatures},
        };
        for (const auto& [mode, with_signatures, expected, remembered] : columns) {
            // "/data" stands for a folder data inside the harness's root, where the input exists; a bare
            // name lies in the current folder, which is the root meanwhile.
            Harness h;
            // The lambda takes its text by value, so the fetched row stays unchanged for the next
            // round. Texts without "/data", such as "Heft.final.PDF" or ".", pass through as they
            // are.
            const auto rooted = [&](QString text) {
                return text.replace(QStringLiteral("/data"), h.at(QStringLiteral("data")));
            };
            const QString previous_folder = QDir::currentPath();
            // The current folder belongs to the whole process, so it is changed only for creating
            // the file and setting the input. It is put back before the comparisons, because a
            // failing QCOMPARE returns at once and would leave later tests in a deleted folder.
            QDir::setCurrent(h.root.path());
            QDir().mkpath(h.at(QStringLiteral("data")));
            // The file on disk has no blanks in its name, while the field below gets the text with
            // them. The window has to trim the text itself to find the file.
            touch(rooted(input).trimmed());
            // Mode and signatures are set before the input, so the one suggestion made by
            // setText() is already for them and does not come from a later switch.
            h.choose(mode, with_signatures);
            QVERIFY(h.window->paths_card()->output_edit()->text().isEmpty());
            h.window->paths_card()->input_edit()->setText(rooted(input));
            QDir::setCurrent(previous_folder);
            // For the bare name the current folder is no longer the one holding the file, so the
            // suggested path has to follow from the text alone and not from finding the file
            // again.
            QCOMPARE(h.window->paths_card()->suggested_output_path(), rooted(expected));
            QCOMPARE(h.window->paths_card()->output_edit()->text(), rooted(expected));
            QCOMPARE(h.last_output_dir(), rooted(remembered));
        }
    }

    void a_mode_set_from_code_counts_for_the_next_suggestion()
    {
        // Setting a mode from code does not notify, but what is suggested afterwards is for that mode.
        Harness h;
        const QString input = h.at(QStringLiteral("Heft.pdf"));
        touch(input);
        h.window->mode_card()->order_radio()->setChecked(true);
        h.window->paths_card()->input_edit()->setText(input);
        QCOMPARE(h.window->paths_card()->output_edit()->text(), h.at(QStringLiteral("Heft-seitenfolge.pdf")));
        QCOMPARE(h.window->request().mode, OutputMode::ORDER);
    }

    void suggestions_for_windows_paths_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("sheets");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("signatures");
        QTest::addColumn<QString>("folder");
        // Backslashes separate the components and are kept in the result. As in the POSIX rows
        // only the last suffix goes, so "Heft.final.PDF" keeps "Heft.final".
        QTest::newRow("backslashes") << "C:\\Docs\\Heft.final.PDF" << "C:\\Docs\\Heft.final-druckbogen.pdf"
                                     << "C:\\Docs\\Heft.final-seitenfolge.pdf" << "C:\\Docs\\Heft.final-bindelagen"
                                     << "C:\\Docs";
    }

    void suggestions_for_windows_paths()
    {
        QFETCH(QString, input);
        QFETCH(QString, sheets);
        QFETCH(QString, order);
        QFETCH(QString, signatures);
        QFETCH(QString, folder);
        using bindorel::gui::_output_folder_to_remember;
        using bindorel::gui::_output_suggestion;
        // These functions work on text and take the flavour as an argument, so neither a window
        // nor an existing file is needed.
        const auto win = PathFlavor::WINDOWS;

        QCOMPARE(_output_suggestion(input, OutputMode::SHEETS, false, win), sheets);
        QCOMPARE(_output_suggestion(input, OutputMode::ORDER, false, win), order);
        QCOMPARE(_output_suggestion(input, OutputMode::SHEETS, true, win), signatures);
        QCOMPARE(_output_suggestion(input, OutputMode::ORDER, true, win), signatures);
        // This one is given the output, not the input. Without signatures it returns the parent,
        // so "C:\Docs\Heft.final-druckbogen.pdf" gives "C:\Docs"; with signatures the output is
        // the folder to remember and comes back unchanged.
        QCOMPARE(_output_folder_to_remember(sheets, false, win), folder);
        QCOMPARE(_output_folder_to_remember(signatures, true, win), signatures);
    }

    void window_stays_usable_without_a_last_component_data()
    {
        QTest::addColumn<QString>("input");
        // The rows have no file name from which a suggestion could be built: a root, the current
        // folder itself and a text that is empty once trimmed.
        QTest::newRow("root") << "/";
        QTest::newRow("dot") << ".";
        QTest::newRow("blanks") << "   ";
    }

    void window_stays_usable_without_a_last_component()
    {
        QFETCH(QString, input);
        // Both an empty output and one with a generated ending have to survive. The second would
        // be lost if the window cleared or rebuilt such outputs whenever it had no usable input.
        for (const QString& output : {QString(), QStringLiteral("/data/Heft-druckbogen.pdf")}) {
            Harness h;
            h.window->paths_card()->output_edit()->setText(output);
            h.window->paths_card()->input_edit()->setText(input);
            // The clicks go through each control that can bring a new suggestion and end where
            // they began, with sheets chosen and signatures off. The dialog check further down
            // needs that state: with signatures on, a folder dialog would open instead.
            h.window->mode_card()->order_radio()->click();
            h.window->binding_card()->signature_check()->click();
            h.window->binding_card()->signature_spin()->stepBy(2);
            h.window->binding_card()->signature_check()->click();
            h.window->mode_card()->sheets_radio()->click();
            QCOMPARE(h.window->paths_card()->output_edit()->text(), output);
            // A key that was never written reads as a null QVariant, which also rules out that an
            // empty folder was stored.
            QVERIFY(h.window->settings->value(QStringLiteral("last_output_dir")).isNull());
            QCOMPARE(h.window->check_card()->analysis_label()->text(),
                     QStringLiteral("PDF auswählen, um Seitenzahl und Blätter zu prüfen."));

            // The output dialog falls back to the home folder, as with an empty input.
            h.window->paths_card()->output_button()->click();
            QCOMPARE(h.dialogs.size(), 1);
            QCOMPARE(h.dialogs[0].start, QDir::homePath() + QStringLiteral("/druckbogen.pdf"));
            QCOMPARE(h.window->paths_card()->output_edit()->text(), output);
        }
    }

    // ---- Generated-looking outputs -----------------------------------------------------------------

    void generated_looking_outputs_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("flavor");
        QTest::addColumn<bool>("generated");
        // The flavour is kept in an int column and cast back to PathFlavor in the test, so the
        // column type and the QFETCH there have to stay the same.
        const int posix = int(PathFlavor::POSIX);
        const int win = int(PathFlavor::WINDOWS);
        QTest::newRow("sheets output") << "/data/Heft-druckbogen.pdf" << posix << true;
        // Blanks around the text and a slash at the end are ignored; the last component still
        // counts as "x-bindelagen".
        QTest::newRow("blanks around") << "  /data/x-bindelagen/ " << posix << true;
        QTest::newRow("plain") << "/data/Heft.pdf" << posix << false;
        // The ending is matched without regard to case, here "-Seitenfolge". The windows flavour
        // is needed for the backslashes to separate components.
        QTest::newRow("windows backslashes") << "C:\\Data\\Heft-Seitenfolge.pdf" << win << true;
    }

    void generated_looking_outputs()
    {
        QFETCH(QString, value);
        QFETCH(int, flavor);
        QFETCH(bool, generated);
        QCOMPARE(bindorel::gui::_is_generated_output_name(value, PathFlavor(flavor)), generated);
    }

    // ---- Forced and unforced suggestions ------------------------------------------------------------

    void inputs_replace_generated_outputs_data()
    {
        QTest::addColumn<QString>("how");     // typed, pasted, picked or dropped
        QTest::addColumn<QString>("output");  // before; "@" stands for the root folder
        QTest::addColumn<QString>("after");
        // Four ways of entering the input times four outputs give sixteen rows, so every way has
        // to follow the same rule. An empty output or the window's own suggestion is replaced;
        // anything else stays.
        for (const char* how : {"typed", "pasted", "picked", "dropped"}) {
            // The test sets p8.pdf as the input first, so this output is exactly the suggestion
            // for the previous input and may be replaced.
            QTest::addRow("%s over another input's booklet", how) << how << "@/p8-druckbogen.pdf"
                                                                  << "@/p1-druckbogen.pdf";
            QTest::addRow("%s over an empty output", how) << how << "" << "@/p1-druckbogen.pdf";
            QTest::addRow("%s over the user's own choice", how) << how << "@/Mein Heft.pdf" << "@/Mein Heft.pdf";
            // The ending looks generated, but the name is not the one suggested for p8.pdf, so it
            // counts as the user's own.
            QTest::addRow("%s over an own folder", how) << how << "@/Heft.final-bindelagen"
                                                        << "@/Heft.final-bindelagen";
        }
    }

    void inputs_replace_generated_outputs()
    {
        QFETCH(QString, how);
        QFETCH(QString, output);
        QFETCH(QString, after);
        Harness h;
        output.replace(QLatin1Char('@'), h.root.path());
        after.replace(QLatin1Char('@'), h.root.path());
        // This makes the window suggest an output for p8.pdf. The next line then puts the row's
        // output in its place, which changes nothing in the row where both are the same.
        h.window->_set_input_path(h.file(QStringLiteral("p8.pdf")));
        h.window->paths_card()->output_edit()->setText(output);
        // Picking p8.pdf has stored a folder already. With the key removed, the last comparison
        // can tell whether the new input led to another suggestion.
        h.window->settings->remove(QStringLiteral("last_output_dir"));
        const QString input = h.file(QStringLiteral("p1.pdf"));

        if (how == QLatin1String("typed")) {
            // The field is cleared first, since keys would otherwise be added to the old path. The
            // new path then arrives one character at a time and names the file only with the last
            // one.
            h.window->paths_card()->input_edit()->clear();
            QTest::keyClicks(h.window->paths_card()->input_edit(), input);
        } else if (how == QLatin1String("pasted")) {
            QGuiApplication::clipboard()->setText(input);
            // With everything selected, the paste replaces the old path in a single change instead
            // of being inserted into it.
            h.window->paths_card()->input_edit()->selectAll();
            h.window->paths_card()->input_edit()->paste();
        } else if (how == QLatin1String("picked")) {
            h.answer = input;
            h.window->paths_card()->select_input();
        } else {
            // The data carries the file both as a URL and as text, and the comparison below
            // demands that the field holds just the path, not the old text with the dropped text
            // inserted. The pointer keeps ownership, because the events do not take it.
            std::unique_ptr<QMimeData> data(urls_data({QUrl::fromLocalFile(input).toString()}, input));
            QVERIFY(drag_and_drop(h.window->paths_card()->input_edit(), data.get()));
        }
        QCOMPARE(h.window->paths_card()->input_edit()->text(), input);
        QCOMPARE(h.window->paths_card()->output_edit()->text(), after);
        // The folder is stored only together with a new suggestion. Where the output stayed as it
        // was, the key removed above has to be still missing.
        QCOMPARE(h.last_output_dir(), after == output ? QString() : h.root.path());
    }

    void half_typed_inputs_suggest_nothing()
    {
        // Every keystroke before the last leaves a text that names no file: no output, nothing stored.
        Harness h;
        const QString input = h.file(QStringLiteral("in/p10.pdf"));
        // A neighbour whose name begins the same way: on the way to "p10.pdf" the field holds
        // "in/p1", which must not be taken for "p1.pdf".
        h.file(QStringLiteral("in/p1.pdf"));
        // The checks come before each key, so they cover the empty field and every proper
        // beginning of the path, including those that name existing folders. The complete path is
        // checked after the loop.
        for (const QChar character : input) {
            QVERIFY(h.window->paths_card()->output_edit()->text().isEmpty());
            QVERIFY(h.window->settings->value(QStringLiteral("last_output_dir")).isNull());
            QTest::keyClick(h.window->paths_card()->input_edit(), character.toLatin1());
        }
        QCOMPARE(h.window->paths_card()->output_edit()->text(), h.at(QStringLiteral("in/p10-druckbogen.pdf")));
        QCOMPARE(h.last_output_dir(), h.at(QStringLiteral("in")));

        // Nor do mode and signature changes while the input names no file.
        h.window->paths_card()->input_edit()->setText(h.at(QStringLiteral("in/fehlt.pdf")));
        h.window->mode_card()->order_radio()->click();
        h.window->binding_card()->signature_check()->click();
        QCOMPARE(h.window->paths_card()->output_edit()->text(), h.at(QStringLiteral("in/p10-druckbogen.pdf")));

        // Typing into the output field triggers nothing.
        h.window->paths_card()->output_edit()->clear();
        // The typed folder "/mein" must not be remembered either: the stored folder is still the
        // one from the last suggestion.
        QTest::keyClicks(h.window->paths_card()->output_edit(), QStringLiteral("/mein/Ziel.pdf"));
        QCOMPARE(h.window->paths_card()->output_edit()->text(), QStringLiteral("/mein/Ziel.pdf"));
        QCOMPARE(h.last_output_dir(), h.at(QStringLiteral("in")));
    }

    void new_input_replaces_only_generated_outputs_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("after");
        // "suggested": the window's own suggestion for another input, picked before; every other output
        // was typed or chosen, and stays whatever it ends in: it may be another document's booklet.
        QTest::newRow("suggestion for the previous input") << "suggested" << "@/Heft-druckbogen.pdf";
        QTest::newRow("chosen elsewhere, generated ending") << "/other/Mein-druckbogen.pdf"
                                                            << "/other/Mein-druckbogen.pdf";
        // Capitals make no difference: even where the ending counts as generated, a text the
        // window did not suggest itself is kept.
        QTest::newRow("signature folder ending") << "/other/X-BINDELAGEN" << "/other/X-BINDELAGEN";
        QTest::newRow("user's own choice") << "/other/Mein Heft.pdf" << "/other/Mein Heft.pdf";
        QTest::newRow("dotted folder suggestion") << "/alt/Heft.final-bindelagen" << "/alt/Heft.final-bindelagen";
    }

    void new_input_replaces_only_generated_outputs()
    {
        QFETCH(QString, output);
        QFETCH(QString, after);
        Harness h;
        after.replace(QLatin1Char('@'), h.root.path());
        const QString input = h.file(QStringLiteral("Heft.pdf"));
        const QString previous = h.file(QStringLiteral("alt/Alt.pdf"));
        // Called once before the pick and once before the drop, so both start from the same
        // output. In the "suggested" row it has to go through a real pick, as setting the same
        // text would not show that the window replaces its own suggestion.
        const auto set_output = [&] {
            if (output == QLatin1String("suggested")) {
                h.window->_set_input_path(previous);
                QCOMPARE(h.window->paths_card()->output_edit()->text(), h.at(QStringLiteral("alt/Alt-druckbogen.pdf")));
                // Without this, the folder "alt" would still be stored and the check for an empty
                // value after the pick would mean nothing.
                h.window->settings->remove(QStringLiteral("last_output_dir"));
            } else {
                // Set while the input field is still empty, so that only the pick below can replace it.
                h.window->paths_card()->output_edit()->setText(output);
            }
        };
        set_output();

        h.window->_set_input_path(input);
        QCOMPARE(h.window->paths_card()->output_edit()->text(), after);
        // Both sides have to agree: nothing is remembered exactly when the output was left alone.
        QCOMPARE(h.last_output_dir().isEmpty(), after == output);

        // A dropped PDF takes the same way.
        h.window->paths_card()->input_edit()->clear();
        set_output();
        // In the "suggested" row set_output() has filled the input again, so it is cleared a
        // second time and the drop meets an empty field in every row. Clearing the input must not
        // turn the suggestion into a choice of the user's.
        h.window->paths_card()->input_edit()->clear();
        std::unique_ptr<QMimeData> data(urls_data({QUrl::fromLocalFile(input).toString()}));
        QVERIFY(drag_and_drop(h.window->paths_card()->input_edit(), data.get()));
        QCOMPARE(h.window->paths_card()->output_edit()->text(), after);
    }

    void signature_switch_round_trip()
    {
        Harness h;
        h.window->_set_input_path(h.file(QStringLiteral("Heft.pdf")));
        QCOMPARE(h.window->paths_card()->output_edit()->text(), h.at(QStringLiteral("Heft-druckbogen.pdf")));
        h.window->binding_card()->signature_check()->click();
        QCOMPARE(h.window->paths_card()->output_edit()->text(), h.at(QStringLiteral("Heft-bindelagen")));
        // With signatures on, the folder that will hold the files is remembered, not the one that
        // holds the input.
        QCOMPARE(h.last_output_dir(), h.at(QStringLiteral("Heft-bindelagen")));
        // The number in the spin box is not part of the folder name, so changing it must leave the
        // output alone.
        h.window->binding_card()->signature_spin()->stepBy(1);
        QCOMPARE(h.window->paths_card()->output_edit()->text(), h.at(QStringLiteral("Heft-bindelagen")));
        h.window->binding_card()->signature_check()->click();
        QCOMPARE(h.window->paths_card()->output_edit()->text(), h.at(QStringLiteral("Heft-druckbogen.pdf")));
        // Switching back also takes back the remembered folder: it is again the parent of the
        // suggested file.
        QCOMPARE(h.last_output_dir(), h.root.path());
    }

    void dotted_stem_folder_survives_later_changes()
    {
        Harness h;
        h.window->binding_card()->signature_check()->click();
        h.window->_set_input_path(h.file(QStringLiteral("Heft.final.PDF")));
        QCOMPARE(h.window->paths_card()->output_edit()->text(), h.at(QStringLiteral("Heft.final-bindelagen")));
        h.window->mode_card()->order_radio()->click();
        // The second click switches signatures off again. Unlike the plain stem in
        // signature_switch_round_trip(), the folder with the dot in its name is expected to stay
        // through this, the change of mode and the new input.
        h.window->binding_card()->signature_check()->click();
        h.window->_set_input_path(h.file(QStringLiteral("Anderes.pdf")));
        QCOMPARE(h.window->paths_card()->output_edit()->text(), h.at(QStringLiteral("Heft.final-bindelagen")));
    }

    // ---- Dialogs ------------------------------------------------------------------------------------

    void open_dialog_sets_the_input()
    {
        Harness h;
        h.answer = h.file(QStringLiteral("Heft.pdf"));
        h.window->paths_card()->select_input();
        QCOMPARE(h.dialogs.size(), 1);
        QCOMPARE(h.dialogs[0].kind, QStringLiteral("open"));
        QCOMPARE(h.dialogs[0].title, QStringLiteral("PDF auswählen"));
        // On a first pick nothing is passed as the starting place, so the dialog itself decides
        // where it opens.
        QCOMPARE(h.dialogs[0].start, QString());
        QCOMPARE(h.dialogs[0].filter, QStringLiteral("PDF-Dateien (*.pdf)"));
        QVERIFY(h.dialogs[0].parented);
        QCOMPARE(h.window->paths_card()->input_edit()->text(), h.at(QStringLiteral("Heft.pdf")));
        QCOMPARE(h.window->paths_card()->output_edit()->text(), h.at(QStringLiteral("Heft-druckbogen.pdf")));

        // An empty answer stands for a cancelled dialog. It must not be taken as an empty path,
        // which would clear the input.
        h.answer.clear();
        h.window->paths_card()->select_input();
        QCOMPARE(h.dialogs.size(), 2);
        QCOMPARE(h.window->paths_card()->input_edit()->text(), h.at(QStringLiteral("Heft.pdf")));
    }

    void save_dialog_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("start");  // "~" stands for the home folder
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("folder");
        // The start comes from the input and the mode, although no such input file exists: unlike
        // the output field, the dialog is offered the suggestion without a check for the file.
        QTest::newRow("from the suggestion") << "/data/Heft.pdf" << "order" << "/out/Neu.pdf"
                                             << "/data/Heft-seitenfolge.pdf" << "/out/Neu.pdf" << "/out";
        QTest::newRow("suffix appended") << "/data/Heft.pdf" << "sheets" << "/out/Heft"
                                         << "/data/Heft-druckbogen.pdf" << "/out/Heft.pdf" << "/out";
        // ".final" is not a PDF suffix, so ".pdf" is added behind it and nothing is replaced. With
        // an empty input the dialog starts at "druckbogen.pdf" in the home folder.
        QTest::newRow("other suffix kept in front") << "" << "sheets" << "/out/Heft.final" << "~/druckbogen.pdf"
                                                    << "/out/Heft.final.pdf" << "/out";
        // The suffix is recognised in capitals too, so the name does not become "Heft.PDF.pdf".
        // The fallback name is "druckbogen.pdf" in the order mode as well.
        QTest::newRow("capital suffix stays") << "" << "order" << "/out/Heft.PDF" << "~/druckbogen.pdf"
                                              << "/out/Heft.PDF" << "/out";
        // The field shows the answer as the dialog gave it, while the remembered folder is tidied:
        // "/out//x/./Heft.pdf" is stored as "/out/x".
        QTest::newRow("untidy answer") << "" << "sheets" << "/out//x/./Heft.pdf" << "~/druckbogen.pdf"
                                       << "/out//x/./Heft.pdf" << "/out/x";
    }

    void save_dialog()
    {
        QFETCH(QString, input);
        QFETCH(QString, mode);
        QFETCH(QString, answer);
        QFETCH(QString, start);
        QFETCH(QString, output);
        QFETCH(QString, folder);
        start.replace(QLatin1Char('~'), QDir::homePath());
        Harness h;
        h.choose(mode, false);
        h.window->paths_card()->input_edit()->setText(input);
        // An output different from every expected start shows that the dialog does not open at the
        // current output.
        h.window->paths_card()->output_edit()->setText(QStringLiteral("/somewhere/else.pdf"));
        h.answer = answer;

        h.window->paths_card()->output_button()->click();
        QCOMPARE(h.dialogs.size(), 1);
        QCOMPARE(h.dialogs[0].kind, QStringLiteral("save"));
        QCOMPARE(h.dialogs[0].title, QStringLiteral("PDF speichern als"));
        QCOMPARE(h.dialogs[0].start, start);
        QCOMPARE(h.dialogs[0].filter, QStringLiteral("PDF-Dateien (*.pdf)"));
        QVERIFY(h.dialogs[0].parented);
        QCOMPARE(h.window->paths_card()->output_edit()->text(), output);
        QCOMPARE(h.last_output_dir(), folder);
    }

    void folder_dialog()
    {
        Harness h;
        // Signatures write several files, so the output button now has to open a folder dialog
        // instead of the save dialog.
        h.window->binding_card()->signature_check()->click();
        h.window->paths_card()->input_edit()->setText(QStringLiteral("/data/Heft.pdf"));
        h.answer = QStringLiteral("/ziel//Lagen/");
        h.window->paths_card()->output_button()->click();
        QCOMPARE(h.dialogs.size(), 1);
        QCOMPARE(h.dialogs[0].kind, QStringLiteral("folder"));
        QCOMPARE(h.dialogs[0].title, QStringLiteral("Ausgabeordner wählen"));
        QCOMPARE(h.dialogs[0].start, QStringLiteral("/data/Heft-bindelagen"));
        QVERIFY(h.dialogs[0].parented);
        // Taken as the dialog returns it.
        QCOMPARE(h.window->paths_card()->output_edit()->text(), QStringLiteral("/ziel//Lagen/"));
        // Here the answer is the folder to remember, so the doubled slash and the one at the end
        // stay. The save dialog differs, as it has to work out a parent first.
        QCOMPARE(h.last_output_dir(), QStringLiteral("/ziel//Lagen/"));
    }

    void folder_dialog_takes_new_and_existing_folders_data()
    {
        QTest::addColumn<QString>("start");  // below the root folder
        QTest::addColumn<QString>("typed");  // typed into the name field afterwards; empty: nothing
        QTest::addColumn<QString>("chosen");
        QTest::newRow("suggested folder, not there yet") << "Heft-bindelagen" << "" << "Heft-bindelagen";
        QTest::newRow("another new name typed") << "Heft-bindelagen" << "Lagen neu" << "Lagen neu";
        QTest::newRow("existing folder chosen, not opened") << "Heft-bindelagen" << "vorhanden" << "vorhanden";
    }

    void folder_dialog_takes_new_and_existing_folders()
    {
        QFETCH(QString, start);
        QFETCH(QString, typed);
        QFETCH(QString, chosen);
        QTemporaryDir root;
        // The only folder that exists. The other names in the rows are new, and the listing at the
        // end uses this one to show that nothing was added.
        QVERIFY(QDir(root.path()).mkdir(QStringLiteral("vorhanden")));
        bindorel::gui::FolderDialog dialog(nullptr, QStringLiteral("Ausgabeordner wählen"),
                                           root.filePath(start));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The object name is the one Qt's own widget-based file dialog gives its name field. A
        // native dialog has no such child, and the test would stop at the check below.
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        // The last component of the start is offered as the name even when no such folder exists,
        // so the suggestion can be accepted without typing.
        QCOMPARE(name->text(), start);
        if (!typed.isEmpty()) {
            name->clear();
            QTest::keyClicks(name, typed);
        }
        auto* buttons = dialog.findChild<QDialogButtonBox*>();
        QVERIFY(buttons);
        QPushButton* accept = buttons->button(QDialogButtonBox::Open);
        QVERIFY(accept);
        // The button may be enabled only after the dialog has dealt with the name, so the state is
        // polled for a while instead of being read once.
        QTRY_VERIFY(accept->isEnabled());
        accept->click();
        // The dialog was opened with show() and not with exec(), so there is no return value;
        // result() is read after the click has closed it.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.chosen_folder(), root.filePath(chosen));
        // Choosing creates nothing; the job does.
        QCOMPARE(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"vorhanden"});
    }

    void cancelled_dialogs_change_nothing()
    {
        Harness h;
        h.window->paths_card()->input_edit()->setText(QStringLiteral("/data/Heft.pdf"));
        h.window->paths_card()->output_edit()->setText(QStringLiteral("/mein/Ziel.pdf"));
        // Stored after both fields are set, so that only the dialogs or the signature click below
        // could overwrite it.
        h.window->settings->setValue(QStringLiteral("last_output_dir"), QStringLiteral("/vorher"));
        h.window->paths_card()->output_button()->click();
        // The first click on the output button opened the save dialog; with signatures on the
        // second one opens the folder dialog, so both kinds are cancelled. The input names no
        // file, so the switch itself suggests nothing.
        h.window->binding_card()->signature_check()->click();
        h.window->paths_card()->output_button()->click();
        QCOMPARE(h.dialogs.size(), 2);
        QCOMPARE(h.window->paths_card()->output_edit()->text(), QStringLiteral("/mein/Ziel.pdf"));
        QCOMPARE(h.last_output_dir(), QStringLiteral("/vorher"));
    }

    void fallback_start_follows_the_remembered_folder()
    {
        Harness h;
        h.window->binding_card()->signature_check()->click();
        h.window->paths_card()->output_button()->click();
        // With neither an input nor a remembered folder the home folder is used, and the fixed
        // name matches the kind of output: "bindelagen" for a folder.
        QCOMPARE(h.dialogs.last().start, QDir::homePath() + QStringLiteral("/bindelagen"));

        h.window->_set_input_path(h.file(QStringLiteral("Heft.pdf")));
        QCOMPARE(h.last_output_dir(), h.at(QStringLiteral("Heft-bindelagen")));
        // Clearing the input makes the suggestion impossible but does not forget the stored
        // folder, which now takes the place of the home folder.
        h.window->paths_card()->input_edit()->clear();
        h.window->paths_card()->output_button()->click();
        QCOMPARE(h.dialogs.last().kind, QStringLiteral("folder"));
        // The fixed name is appended to the remembered folder even when that folder is itself a
        // signature folder, hence the two components ending alike.
        QCOMPARE(h.dialogs.last().start, h.at(QStringLiteral("Heft-bindelagen/bindelagen")));

        // With an empty input the switch changes only the kind of dialog: the remembered folder
        // stays, and the next start ends in "druckbogen.pdf" below it.
        h.window->binding_card()->signature_check()->click();
        QCOMPARE(h.last_output_dir(), h.at(QStringLiteral("Heft-bindelagen")));
        h.window->paths_card()->output_button()->click();
        QCOMPARE(h.dialogs.last().kind, QStringLiteral("save"));
        QCOMPARE(h.dialogs.last().start, h.at(QStringLiteral("Heft-bindelagen/druckbogen.pdf")));
    }

    void fallback_start_for_windows_folders()
    {
        // Qt reports paths such as the home folder with forward slashes on Windows too. The result
        // has to use backslashes throughout, not only in front of the added name.
        QCOMPARE(bindorel::gui::_fallback_output_start(QStringLiteral("C:/Users/Ana"), false, PathFlavor::WINDOWS),
                 QStringLiteral("C:\\Users\\Ana\\druckbogen.pdf"));
    }

    // ---- Drops --------------------------------------------------------------------------------------

    void drops_data()
    {
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("taken");  // empty: the drag is refused
        // URLs without a PDF suffix are skipped, not refused: the first PDF counts, wherever it
        // stands in the list.
        QTest::newRow("text file, then PDF") << QStringList{"file:///data/notiz.txt", "file:///data/Heft.pdf"}
                                             << QString() << "/data/Heft.pdf";
        QTest::newRow("several PDFs") << QStringList{"file:///data/Erstes.PDF", "file:///data/Zweites.pdf"}
                                      << QString() << "/data/Erstes.PDF";
        // The path is taken from the URL decoded: "%20" becomes a blank and the two bytes "%C3%BC"
        // become one "ü".
        QTest::newRow("spaces and umlauts") << QStringList{"file:///data/Mein%20Heft%20f%C3%BCr%20Anna.pdf"}
                                            << QString() << "/data/Mein Heft für Anna.pdf";
        // Text alone is refused even when it reads like the path of a PDF; only URLs count.
        QTest::newRow("plain text") << QStringList{} << "/data/Heft.pdf" << QString();
        // The suffix is right but the URL names no local file, so the drag is refused.
        QTest::newRow("web address") << QStringList{"https://example.org/Heft.pdf"} << QString() << QString();
        QTest::newRow("only a text file") << QStringList{"file:///data/notiz.txt"} << QString() << QString();
    }

    void drops()
    {
        QFETCH(QStringList, urls);
        QFETCH(QString, text);
        QFETCH(QString, taken);
        std::unique_ptr<QMimeData> data(urls_data(urls, text));

        // Never sent to a widget: it only carries the data to the two helper functions. They have
        // to agree, as an empty path and "has no PDF" mean the same drag.
        QDragEnterEvent probe(QPoint(1, 1), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCOMPARE(bindorel::gui::_first_pdf_from_event(&probe), taken);
        QCOMPARE(bindorel::gui::_event_has_pdf(&probe), !taken.isEmpty());

        // On the field, on the window itself, and on a card that takes no drops of its own.
        Harness h;
        QWidget* card = h.window->findChild<QFrame*>(QStringLiteral("softPanel"));
        QVERIFY(card);
        // The drop has to have the same effect on each target. The plain card shows that a drag it
        // does not handle still reaches the window around it.
        for (QWidget* target : {static_cast<QWidget*>(h.window->paths_card()->input_edit()),
                                static_cast<QWidget*>(h.window.get()), card}) {
            // Set anew for each target, otherwise the path taken by the previous one would make
            // the next comparison pass without a drop. None of these files exists: a drop is
            // judged by its name.
            h.window->paths_card()->input_edit()->setText(QStringLiteral("/vorher/Alt.pdf"));
            h.window->paths_card()->output_edit()->clear();
            // A message left by the previous target would otherwise be mistaken for one from this
            // drop.
            h.window->status->clear();
            const bool accepted = drag_and_drop(target, data.get());
            QCOMPARE(accepted, !taken.isEmpty());
            QCOMPARE(h.window->paths_card()->input_edit()->text(),
                     taken.isEmpty() ? QStringLiteral("/vorher/Alt.pdf") : taken);
            // Of several PDFs only the first is taken, and the status line says so.
            QCoreApplication::processEvents();
            QCOMPARE(h.window->status->text(),
                     QTest::currentDataTag() == QByteArray("several PDFs")
                         ? QStringLiteral("2 PDFs abgelegt; nur die erste wird verwendet: Erstes.PDF. Mehrere Hefte "
                                          "auf einmal macht bindorel-cli.")
                         : QString());
        }
    }

    void recent_inputs_in_the_file_menu()
    {
        Harness h;
        QMenu* file = h.window->menuBar()->actions().value(0)->menu();
        QVERIFY(file);
        QCOMPARE(file->title(), QStringLiteral("&Datei"));
        QCOMPARE(file->actions().value(0)->text(), QStringLiteral("PDF auswählen…"));
        QCOMPARE(file->actions().value(0)->shortcut(), QKeySequence(QKeySequence::Open));
        QMenu* recent = file->actions().value(1)->menu();
        QVERIFY(recent);
        QCOMPARE(recent->title(), QStringLiteral("Zuletzt verwendet"));
        // Gives the menu as a list of texts, with "|" for a separator and " (aus)" after disabled
        // entries. It emits aboutToShow() first, as opening the menu would, so the entries are up
        // to date when read.
        const auto entries = [&] {
            emit recent->aboutToShow();
            QStringList texts;
            for (const QAction* action : recent->actions()) {
                texts << (action->isSeparator() ? QStringLiteral("|")
                                                : action->text() + (action->isEnabled() ? "" : " (aus)"));
            }
            return texts;
        };
        QCOMPARE(entries(), QStringList{"Noch keine PDF verwendet (aus)"});

        // A run keeps its input, newest first and once; a file gone since is shown but cannot be chosen.
        TempDir dir;
        const auto heft = dir / "Heft.pdf";
        bindorel::testing::write_numbered_pdf(heft, 4);
        h.set_job(heft, text_of(dir / "Heft-druckbogen.pdf"));
        // The harness fails the test on any message box, so the callback is replaced before the
        // run, which may report its result in one.
        h.window->dialogs.message = [](QWidget*, QMessageBox::Icon, const QString&, const QString&) {};
        h.window->_process();
        QVERIFY(h.window->worker);
        // The run goes on in the background while qWaitFor() keeps the event loop going. A set
        // last_output marks its end, and only then is the list of recent inputs looked at.
        QVERIFY(QTest::qWaitFor([&] { return h.window->last_output.has_value(); }, bindorel::testing::RUN_TIMEOUT_MS));
        QCOMPARE(h.window->recent_inputs->paths(), QStringList{text_of(heft)});
        const QString a = h.file(QStringLiteral("a&b.pdf"));
        const QString gone = h.file(QStringLiteral("weg.pdf"));
        // Added in the order weg.pdf, a&b.pdf, Heft.pdf, which gives the reverse in the list.
        // Heft.pdf is there already from the run and has to move to the front instead of appearing
        // twice.
        h.window->recent_inputs->add(gone);
        h.window->recent_inputs->add(a);
        h.window->recent_inputs->add(text_of(heft));
        h.window->recent_inputs->add(h.at(QStringLiteral("fehlt.pdf")));  // names no file: not kept
        // Removed only after it was added, because add() keeps nothing that names no file.
        QFile::remove(gone);
        // In a menu text a single "&" marks the access key, so the name "a&b.pdf" has to appear as
        // "a&&b.pdf". The input field further down gets the path with the single one.
        QCOMPARE(entries(), (QStringList{text_of(heft), QString(a).replace("&", "&&"), gone + " (aus)", "|",
                                         "Liste leeren"}));

        // Chosen, an entry becomes the input; kept in the settings, the next window lists them too.
        recent->actions().value(1)->trigger();
        QCOMPARE(h.window->paths_card()->input_edit()->text(), a);
        // A second window is built just for this comparison and has to read the list from the
        // settings. The deleted file is still in it, since entries are not dropped when their file
        // goes.
        QCOMPARE(MainWindow().recent_inputs->paths(), (QStringList{text_of(heft), a, gone}));

        // At most eight, the oldest left out; "Liste leeren" empties the list.
        for (int i = 0; i < 9; ++i) {
            h.window->recent_inputs->add(h.file(QStringLiteral("n%1.pdf").arg(i)));
        }
        QCOMPARE(h.window->recent_inputs->paths().size(), 8);
        QCOMPARE(h.window->recent_inputs->paths().front(), h.at(QStringLiteral("n8.pdf")));
        QCOMPARE(h.window->recent_inputs->paths().back(), h.at(QStringLiteral("n1.pdf")));
        // Refreshes the menu after the additions, so that the action triggered next is the last
        // one of the current list, "Liste leeren".
        entries();
        recent->actions().last()->trigger();
        QCOMPARE(entries(), QStringList{"Noch keine PDF verwendet (aus)"});
    }

    void folder_named_like_a_pdf_is_taken_by_name()
    {
        // Taken as the input by its name, but it names no file: no suggestion, and the check says so.
        Harness h;
        const QString folder = h.at(QStringLiteral("Ordner.pdf"));
        // A folder on disk with a PDF's name separates the two checks: the drop looks at the name
        // only, while the suggestion needs a real file.
        QVERIFY(QDir().mkdir(folder));
        std::unique_ptr<QMimeData> data(urls_data({QUrl::fromLocalFile(folder).toString()}));
        QVERIFY(drag_and_drop(h.window->paths_card()->input_edit(), data.get()));
        QCOMPARE(h.window->paths_card()->input_edit()->text(), folder);
        QVERIFY(h.window->paths_card()->output_edit()->text().isEmpty());
        QCOMPARE(h.window->check_card()->analysis_label()->text(),
                 QStringLiteral("PDF auswählen, um Seitenzahl und Blätter zu prüfen."));
    }

    void drops_on_the_output_field_data()
    {
        // A file manager's drag carries the file as a URL list and as text.
        QTest::addColumn<bool>("with_pdf");
        QTest::addColumn<QString>("output");  // before; "@" stands for the root folder
        QTest::addColumn<QString>("after");
        // A PDF dropped on the output field becomes the input, and the old suggestion for p7.pdf
        // then gives way to the one for p50.pdf.
        QTest::newRow("PDF over a suggestion") << true << "@/p7-druckbogen.pdf" << "@/p50-druckbogen.pdf";
        QTest::newRow("PDF over an own choice") << true << "/mein/Ziel.pdf" << "/mein/Ziel.pdf";
        QTest::newRow("PDF over an empty field") << true << "" << "@/p50-druckbogen.pdf";
        // Text alone is refused, so even an output with a generated ending stays and the input
        // does not change.
        QTest::newRow("text alone") << false << "@/p7-seitenfolge.pdf" << "@/p7-seitenfolge.pdf";
    }

    void drops_on_the_output_field()
    {
        QFETCH(bool, with_pdf);
        QFETCH(QString, output);
        QFETCH(QString, after);
        Harness h;
        output.replace(QLatin1Char('@'), h.root.path());
        after.replace(QLatin1Char('@'), h.root.path());
        const QString previous = h.file(QStringLiteral("p7.pdf"));
        const QString dropped = h.file(QStringLiteral("p50.pdf"));
        // Setting the input makes the window suggest "p7-druckbogen.pdf" first; the row's output
        // has to be set after it or it would be overwritten.
        h.window->paths_card()->input_edit()->setText(previous);
        h.window->paths_card()->output_edit()->setText(output);
        // A line edit inserts dropped text by itself. With the cursor in the middle, for
        // "/mein/Ziel.pdf" after 7 of its 14 characters, such text would split the path and show
        // up in the last comparison.
        h.window->paths_card()->output_edit()->setCursorPosition(int(output.size() / 2));

        const QString url = QUrl::fromLocalFile(dropped).toString();
        std::unique_ptr<QMimeData> data(with_pdf ? urls_data({url}, url) : urls_data({}, url));
        // Whether the drag is accepted depends on the URL list alone, as the text is the same in
        // both cases.
        QCOMPARE(drag_and_drop(h.window->paths_card()->output_edit(), data.get()), with_pdf);
        QCOMPARE(h.window->paths_card()->input_edit()->text(), with_pdf ? dropped : previous);
        QCOMPARE(h.window->paths_card()->output_edit()->text(), after);
    }
};

BINDOREL_GUI_TEST_MAIN(PathsTest)
#include "paths_test.moc"
