// Mode hint, signature controls and the live check, driven through the widgets.

#include "bindorel/gui/main_window.hpp"
#include "support/gui_test_env.hpp"
#include "support/window_harness.hpp"
#include "support/files.hpp"
#include "support/recipes.hpp"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>

#include <QThreadPool>
#include <QTimer>

#include <condition_variable>
#include <memory>
#include <mutex>

using bindorel::gui::MainWindow;
using bindorel::testing::strict_window;
using bindorel::testing::TempDir;
using bindorel::testing::text_of;

namespace {

// The label shows this one text for an empty field, a folder and a missing file alike; the tests
// compare it whole.
const QString NO_INPUT = QStringLiteral("PDF auswählen, um Seitenzahl und Blätter zu prüfen.");
const QString SHEETS_HINT = QStringLiteral(
    "Erzeugt fertige A4-Querformatseiten. Im Druckdialog nur noch beidseitig und kurze Seite spiegeln.");
const QString ORDER_HINT = QStringLiteral(
    "Sortiert einzelne Seiten für den Druckdialog. Dort zwei Seiten pro Blatt auf A4 quer wählen.");

// An analysis that waits for a file named "langsam.pdf" until it is let go, and notes every input it
// was asked about, in order. It outlives the window: the window does not wait for it.
struct SlowAnalysis {
    // Guards the three fields below: the analysis writes them on a worker thread while the test
    // reads them from the GUI thread.
    std::mutex mutex;
    std::condition_variable changed;
    // Never goes back to false, so after release() a further request for the slow file would pass
    // straight through.
    bool released = false;
    // True only while an analysis hangs in the wait; the tests poll it through is_waiting().
    bool waiting = false;
    std::vector<std::string> asked;

    // The caller passes the shared pointer that owns this object. The returned function keeps a
    // copy, so the mutex and the condition stay alive as long as an analysis may still use them,
    // even when the test or the window is done.
    bindorel::gui::AnalysisRunner::Analyze function(const std::shared_ptr<SlowAnalysis>& self)
    {
        return [self](const bindorel::gui::AnalysisRequest& request) {
            const bindorel::pdf::Path& input = request.input;
            {
                // The lock covers the bookkeeping and the wait, but not the real analysis below,
                // so the test can go on asking while a PDF is being read.
                std::unique_lock<std::mutex> lock(self->mutex);
                // Noted before the wait, so a hanging request already counts as asked.
                self->asked.push_back(input.filename().string());
                if (input.filename() == "langsam.pdf") {
                    self->waiting = true;
                    self->changed.notify_all();
                    // The wait gives up the mutex while it sleeps, otherwise is_waiting() and
                    // release() would block the test. The condition also covers a release that
                    // came before the wait and a wake-up without cause.
                    self->changed.wait(lock, [&] { return self->released; });
                    self->waiting = false;
                }
            }
            // The real analysis still runs after the delay, so even a late answer carries true
            // page counts and would be recognised in the label.
            return bindorel::pdf::analyze_pdf(input, request.mode, request.sheets_per_signature, request.options);
        };
    }
    void release()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        released = true;
        changed.notify_all();
    }
    bool is_waiting()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return waiting;
    }
    std::vector<std::string> inputs_asked()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return asked;
    }
};

const QString WAITING = QStringLiteral("PDF wird geprüft …");

}  // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// one of the same name. Each test builds its own window and PDFs, works the widgets, and reads the
// outcome from the check card's label or from request(). The label is filled by an analysis on
// another thread, so most comparisons of it have to retry.
class AnalysisTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and before each data row, so settings do not
    // carry over from one to the next.
    void init() { bindorel::testing::clear_settings(); }

    void live_check_texts_data()
    {
        QTest::addColumn<int>("pages");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("sheets");  // 0: signatures off
        QTest::addColumn<QString>("expected");
        // A sheet holds four pages, so 10 pages need 3 sheets with 12 places, 2 of them blank.
        // Printed on both sides, 3 sheets make 6 A4 pages.
        QTest::newRow("10 sheets") << 10 << "sheets" << 0
                                   << QStringLiteral(
                                          "10 Eingabeseite(n) · 3 Blatt/Blätter · 6 A4-Seiten · 2 leere Seite(n)");
        // The same 3 sheets, but page order writes single pages, blanks included: 3 * 4 = 12.
        QTest::newRow("10 order") << 10 << "order" << 0
                                  << QStringLiteral(
                                         "10 Eingabeseite(n) · 3 Blatt/Blätter · 12 Ausgabeseiten · 2 leere Seite(n)");
        // Five sheets hold 20 pages, so 50 pages split into 20, 20 and 10. That takes 5 + 5 + 3 =
        // 13 sheets, 26 A4 sides and 52 places, 2 of them blank.
        QTest::newRow("50 sheets by 5")
            << 50 << "sheets" << 5
            << QStringLiteral(
                   "50 Eingabeseite(n) · 3 Bindelage(n) · max. 5 Blatt pro Lage · 13 Blatt/Blätter gesamt · "
                   "26 A4-Seiten · 2 leere Seite(n)");
        // One sheet holds 4 pages, so 7 pages split into 4 and 3: two signatures of one sheet
        // each, 8 places, 1 blank.
        QTest::newRow("7 order by 1")
            << 7 << "order" << 1
            << QStringLiteral(
                   "7 Eingabeseite(n) · 2 Bindelage(n) · max. 1 Blatt pro Lage · 2 Blatt/Blätter gesamt · "
                   "8 Ausgabeseiten · 1 leere Seite(n)");
    }

    void live_check_texts()
    {
        QFETCH(int, pages);
        QFETCH(QString, mode);
        QFETCH(int, sheets);
        QFETCH(QString, expected);
        TempDir dir;
        bindorel::testing::write_numbered_pdf(dir / "Heft.pdf", pages);
        auto window = strict_window();

        // The blanks around the path are deliberate: the check must find the file in spite of
        // them.
        window->paths_card()->input_edit()->setText(QStringLiteral("  ") + text_of(dir / "Heft.pdf") +
                                                    QStringLiteral(" "));
        (mode == QLatin1String("order") ? window->mode_card()->order_radio() : window->mode_card()->sheets_radio())
            ->click();
        // With 0 the switch is never clicked, so the row runs with signatures off as the window
        // starts.
        if (sheets > 0) {
            window->binding_card()->signature_check()->click();
            window->binding_card()->signature_spin()->setValue(sheets);
        }

        // The answer comes from another thread, so the comparison is repeated until the text
        // matches or the time runs out.
        QTRY_COMPARE(window->check_card()->analysis_label()->text(), expected);
        // This looks at the test's own literals: their separator must be the middle dot U+00B7,
        // and through the comparison above so must the label's.
        QVERIFY(expected.contains(QStringLiteral(" \u00B7 ")));
    }

    // "Lagen ausgleichen" counts only with signatures; the check and the request follow it.
    void balancing_follows_the_signatures()
    {
        TempDir dir;
        bindorel::testing::write_numbered_pdf(dir / "Heft.pdf", 50);
        auto window = strict_window();
        bindorel::gui::BindingCard* card = window->binding_card();
        QCOMPARE(card->balance_check()->text(), QStringLiteral("Lagen ausgleichen"));
        QVERIFY(!card->balance_check()->isChecked());
        // The box can be ticked only while signatures are on, and in a new window they are off.
        QVERIFY(!card->balance_check()->isEnabled());
        QVERIFY(!window->request().options.balance_signatures);

        window->paths_card()->input_edit()->setText(text_of(dir / "Heft.pdf"));
        card->signature_check()->click();
        // Three sheets hold 12 pages: 50 pages fill four signatures and leave 2 for a fifth, which
        // gives 4 * 3 + 1 = 13 sheets.
        card->signature_spin()->setValue(3);
        QVERIFY(card->balance_check()->isEnabled());
        QTRY_COMPARE(window->check_card()->analysis_label()->text(),
                     QStringLiteral("50 Eingabeseite(n) · 5 Bindelage(n) · max. 3 Blatt pro Lage · 13 Blatt/Blätter "
                                    "gesamt · 26 A4-Seiten · 2 leere Seite(n)"));
        card->balance_check()->click();
        QVERIFY(window->request().options.balance_signatures);
        // Balancing spreads the same 13 sheets over the same 5 signatures, so the totals stay and
        // only the word "ausgeglichen" is added.
        QTRY_COMPARE(window->check_card()->analysis_label()->text(),
                     QStringLiteral("50 Eingabeseite(n) · 5 Bindelage(n) · max. 3 Blatt pro Lage, ausgeglichen · "
                                    "13 Blatt/Blätter gesamt · 26 A4-Seiten · 2 leere Seite(n)"));

        // Without signatures the box keeps its tick but asks for nothing.
        card->signature_check()->click();
        QVERIFY(!card->balance_check()->isEnabled());
        QVERIFY(card->balance_check()->isChecked());
        QVERIFY(!window->request().options.balance_signatures);
        // Without signatures the 50 pages form one booklet of 13 sheets, and the balancing remark
        // must be gone although the box is still ticked.
        QTRY_COMPARE(window->check_card()->analysis_label()->text(),
                     QStringLiteral("50 Eingabeseite(n) · 13 Blatt/Blätter · 26 A4-Seiten · 2 leere Seite(n)"));
    }

    // Changes one control after another in a single window and waits for the matching text each
    // time. Each expected text differs from the one before it, so a change that did not start a
    // new check would leave the old text and fail.
    void every_change_refreshes_the_check()
    {
        TempDir dir;
        bindorel::testing::write_numbered_pdf(dir / "Heft.pdf", 50);
        auto window = strict_window();
        QTRY_COMPARE(window->check_card()->analysis_label()->text(), NO_INPUT);

        // Typing: the text names a file only once it is complete.
        const QString path = text_of(dir / "Heft.pdf");
        // Without its last letter the path ends in ".pd" and names no file.
        window->paths_card()->input_edit()->setText(path.chopped(1));
        QTRY_COMPARE(window->check_card()->analysis_label()->text(), NO_INPUT);
        // A real key press adds the missing "f" at the cursor, which setText left at the end, and
        // so completes the path.
        QTest::keyClick(window->paths_card()->input_edit(), Qt::Key_F);
        QTRY_COMPARE(window->check_card()->analysis_label()->text(),
                 QStringLiteral("50 Eingabeseite(n) · 13 Blatt/Blätter · 26 A4-Seiten · 2 leere Seite(n)"));

        // The spin box starts at 5 sheets, so 50 pages make signatures of 20, 20 and 10 pages.
        window->binding_card()->signature_check()->click();
        QTRY_COMPARE(
            window->check_card()->analysis_label()->text(),
            QStringLiteral("50 Eingabeseite(n) · 3 Bindelage(n) · max. 5 Blatt pro Lage · 13 Blatt/Blätter gesamt "
                           "· 26 A4-Seiten · 2 leere Seite(n)"));
        // Now 4 sheets or 16 pages per signature: 3 * 16 = 48 leaves 2 pages for a fourth, and 3 *
        // 4 + 1 is again 13 sheets.
        window->binding_card()->signature_spin()->stepBy(-1);
        QTRY_COMPARE(
            window->check_card()->analysis_label()->text(),
            QStringLiteral("50 Eingabeseite(n) · 4 Bindelage(n) · max. 4 Blatt pro Lage · 13 Blatt/Blätter gesamt "
                           "· 26 A4-Seiten · 2 leere Seite(n)"));
        // The split stays the same; only the output count changes, from 26 A4 sides to 13 * 4 = 52
        // single pages.
        window->mode_card()->order_radio()->click();
        QTRY_COMPARE(
            window->check_card()->analysis_label()->text(),
            QStringLiteral("50 Eingabeseite(n) · 4 Bindelage(n) · max. 4 Blatt pro Lage · 13 Blatt/Blätter gesamt "
                           "· 52 Ausgabeseiten · 2 leere Seite(n)"));

        // Off again: the spin box keeps its value but no longer counts, until signatures return.
        window->binding_card()->signature_check()->click();
        QCOMPARE(window->binding_card()->signature_spin()->value(), 4);
        QTRY_COMPARE(window->check_card()->analysis_label()->text(),
                 QStringLiteral("50 Eingabeseite(n) · 13 Blatt/Blätter · 52 Ausgabeseiten · 2 leere Seite(n)"));
        window->binding_card()->signature_check()->click();
        QTRY_VERIFY(window->check_card()->analysis_label()->text().contains(QStringLiteral("max. 4 Blatt pro Lage")));

        // An emptied field must bring back the starting text and not leave the last result
        // standing.
        window->paths_card()->input_edit()->clear();
        QTRY_COMPARE(window->check_card()->analysis_label()->text(), NO_INPUT);
    }

    void unusable_inputs_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected");  // empty: starts with "Analyse nicht möglich: " and more
        // The rows up to "root only" name no regular file and get the neutral text. The later ones
        // name a file that exists but cannot be used, so they get an error with its reason.
        QTest::newRow("empty field") << "empty" << NO_INPUT;
        QTest::newRow("only blanks") << "blanks" << NO_INPUT;
        QTest::newRow("folder") << "folder" << NO_INPUT;
        QTest::newRow("folder named like a PDF") << "folder.pdf" << NO_INPUT;
        QTest::newRow("missing file") << "missing" << NO_INPUT;
        QTest::newRow("root only") << "root" << NO_INPUT;
        QTest::newRow("no pages") << "no pages"
                                  << QStringLiteral("Analyse nicht möglich: Die PDF enthält keine Seiten.");
        QTest::newRow("user password")
            << "encrypted" << QStringLiteral("Analyse nicht möglich: Verschlüsselte PDFs werden nicht unterstützt.");
        // The wording of the reason is left open here, so the empty string makes the test check
        // only the beginning and that something follows.
        QTest::newRow("not a PDF") << "garbage" << QString();
    }

    void unusable_inputs()
    {
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        TempDir dir;
        QString input;
        // The kind "empty" has no branch of its own: input simply stays an empty string.
        if (kind == QLatin1String("blanks")) {
            input = QStringLiteral("   ");
        } else if (kind == QLatin1String("folder")) {
            input = text_of(dir.path());
        } else if (kind == QLatin1String("folder.pdf")) {
            // A name ending in .pdf is not enough, the path must also lead to a file.
            std::filesystem::create_directory(dir / "Ordner.pdf");
            input = text_of(dir / "Ordner.pdf");
        } else if (kind == QLatin1String("missing")) {
            input = text_of(dir / "fehlt.pdf");
        } else if (kind == QLatin1String("root")) {
            input = QStringLiteral("/");
        } else if (kind == QLatin1String("no pages")) {
            // This file can be opened but has no pages, so it gets past the file check and fails
            // in the analysis.
            bindorel::testing::write_numbered_pdf(dir / "leer.pdf", 0);
            input = text_of(dir / "leer.pdf");
        } else if (kind == QLatin1String("encrypted")) {
            bindorel::testing::DocumentRecipe recipe = bindorel::testing::numbered_pages(4);
            // With a user password the file cannot be read without entering it.
            recipe.user_password = "geheim";
            bindorel::testing::write_pdf(dir / "geheim.pdf", recipe);
            input = text_of(dir / "geheim.pdf");
        } else if (kind == QLatin1String("garbage")) {
            QFile file(text_of(dir / "kaputt.pdf"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("Das ist keine PDF, nur ein Text.\n");
            // Closing writes out the buffered text before the window gets to read the file.
            file.close();
            input = file.fileName();
        }
        auto window = strict_window();
        // A marker no check would produce: if the label were never written again, the comparison
        // below would fail and not pass on the starting text.
        window->check_card()->analysis_label()->setText(QStringLiteral("stale"));

        window->paths_card()->input_edit()->setText(input);
        // Every mode and signature setting reports the same way; none of them raises a box.
        window->mode_card()->order_radio()->click();
        window->binding_card()->signature_check()->click();

        // The analysis answers beside the window; wait until the last request is answered.
        QTRY_VERIFY(!window->check_card()->runner_if_made() || !window->check_card()->runner_if_made()->running());
        // Read only now that the runner is idle or was never made, so no answer can still change
        // it.
        const QString shown = window->check_card()->analysis_label()->text();
        if (expected.isEmpty()) {
            QVERIFY2(shown.startsWith(QStringLiteral("Analyse nicht möglich: ")), qPrintable(shown));
            // At least four more characters must follow the prefix, so a message without a reason
            // fails.
            QVERIFY2(shown.size() > QStringLiteral("Analyse nicht möglich: ").size() + 3, qPrintable(shown));
        } else {
            QCOMPARE(shown, expected);
        }
        // An unusable input does not lock the button; the check only informs.
        QVERIFY(window->process_button->isEnabled());
    }

    // Holds the first analysis back, works the window meanwhile, then lets go and compares what
    // was shown, answered and asked. The order matters: what is checked before release() proves
    // that the window stays usable, what comes after proves which answer wins.
    void a_slow_analysis_leaves_the_window_free_and_only_the_newest_answer_shows()
    {
        TempDir dir;
        // The three files differ in page count, so the number at the start of a label tells which
        // file an answer belongs to.
        bindorel::testing::write_numbered_pdf(dir / "langsam.pdf", 10);
        bindorel::testing::write_numbered_pdf(dir / "mittel.pdf", 6);
        bindorel::testing::write_numbered_pdf(dir / "schnell.pdf", 4);
        auto window = strict_window();
        auto slow = std::make_shared<SlowAnalysis>();
        // Must be in place before a path is entered, or the first request would run the normal
        // analysis and never hang.
        window->check_card()->runner().analyze = slow->function(slow);

        // Every label text the window shows: as the event loop turns, and right after each answer
        // (connected after the card, so the card has handled it), so that no answer passes unseen.
        QStringList shown;
        const auto note_label = [&] {
            // A text is added only when it differs from the last one; otherwise the timer would
            // fill the list with repeats.
            if (shown.isEmpty() || shown.last() != window->check_card()->analysis_label()->text()) {
                shown.append(window->check_card()->analysis_label()->text());
            }
        };
        int turns = 0;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            ++turns;
            note_label();
        });
        // The timer fires only while the event loop runs, so its count also shows whether the
        // window is still alive.
        watch.start(5);
        QSignalSpy answers(&window->check_card()->runner(), &bindorel::gui::AnalysisRunner::answered);
        QObject::connect(&window->check_card()->runner(), &bindorel::gui::AnalysisRunner::answered, note_label);

        window->paths_card()->input_edit()->setText(text_of(dir / "langsam.pdf"));
        QTRY_VERIFY(slow->is_waiting());
        // The analysis hangs, but the window goes on: it handles events, takes input and says it is checking.
        const int turns_before = turns;
        QTRY_COMPARE(window->check_card()->analysis_label()->text(), WAITING);
        window->mode_card()->order_radio()->click();
        QCOMPARE(window->mode_card()->mode_hint()->text(), ORDER_HINT);
        window->binding_card()->signature_check()->click();
        QVERIFY(window->binding_card()->signature_spin()->isEnabled());
        // Two more requests while it hangs: only the newest waits behind it.
        window->paths_card()->input_edit()->setText(text_of(dir / "mittel.pdf"));
        window->paths_card()->input_edit()->setText(text_of(dir / "schnell.pdf"));
        // More than 10 further ticks of 5 ms must arrive, which could not happen if the GUI thread
        // were waiting for the analysis.
        QTRY_VERIFY2(turns > turns_before + 10, qPrintable(QString::number(turns - turns_before)));
        QCOMPARE(window->check_card()->analysis_label()->text(), WAITING);
        // The analysis still hangs, so everything above really took place during it.
        QVERIFY(slow->is_waiting());

        slow->release();
        // The text reflects the clicks made during the wait: page order, and signatures with the
        // starting value of 5 sheets. Four pages fill one sheet exactly, so nothing is blank.
        const QString newest = QStringLiteral("4 Eingabeseite(n) · 1 Bindelage(n) · max. 5 Blatt pro Lage · "
                                              "1 Blatt/Blätter gesamt · 4 Ausgabeseiten · keine leeren Seiten");
        QTRY_COMPARE(window->check_card()->analysis_label()->text(), newest);
        // Two answers: the stale one about the slow file, then the newest.
        QTRY_COMPARE(answers.size(), 2);
        // Nothing is left to run, so no later answer can change the label after this point.
        QVERIFY(!window->check_card()->runner_if_made()->running());
        // The stale answer about the slow file never reached the card, and the middle request never ran.
        for (const QString& text : shown) {
            QVERIFY2(!text.startsWith(QStringLiteral("10 Eingabeseite(n)")), qPrintable(text));
            QVERIFY2(!text.startsWith(QStringLiteral("6 Eingabeseite(n)")), qPrintable(text));
        }
        QCOMPARE(shown.last(), newest);
        // The two entries show that the request for the middle file was replaced while it waited
        // and never reached the analysis.
        QCOMPARE(slow->inputs_asked(), (std::vector<std::string>{"langsam.pdf", "schnell.pdf"}));
        QCOMPARE(window->check_card()->analysis_label()->text(), newest);
    }

    // Here no newer request follows the slow one, so no fresh answer would cover up a stale text;
    // the card itself has to ignore it.
    void a_stale_answer_does_not_replace_a_later_no_input_text()
    {
        TempDir dir;
        bindorel::testing::write_numbered_pdf(dir / "langsam.pdf", 10);
        auto window = strict_window();
        auto slow = std::make_shared<SlowAnalysis>();
        window->check_card()->runner().analyze = slow->function(slow);

        QSignalSpy answers(&window->check_card()->runner(), &bindorel::gui::AnalysisRunner::answered);
        window->paths_card()->input_edit()->setText(text_of(dir / "langsam.pdf"));
        QTRY_VERIFY(slow->is_waiting());
        window->paths_card()->input_edit()->clear();
        // Compared without retrying: clearing the field must set the text at once, while the
        // analysis still hangs.
        QCOMPARE(window->check_card()->analysis_label()->text(), NO_INPUT);
        slow->release();
        // The runner reports the stale answer all the same. Waiting for it matters, since the
        // label check below would otherwise pass before the answer had even arrived.
        QTRY_COMPARE(answers.size(), 1);
        QVERIFY(!window->check_card()->runner_if_made()->running());
        QCOMPARE(window->check_card()->analysis_label()->text(), NO_INPUT);
    }

    void closing_does_not_wait_for_an_analysis()
    {
        TempDir dir;
        bindorel::testing::write_numbered_pdf(dir / "langsam.pdf", 10);
        // Made outside the inner block so that the test can still ask and release it when the
        // window is gone.
        auto slow = std::make_shared<SlowAnalysis>();
        {
            auto window = strict_window();
            window->check_card()->runner().analyze = slow->function(slow);
            window->show();
            window->paths_card()->input_edit()->setText(text_of(dir / "langsam.pdf"));
            QTRY_VERIFY(slow->is_waiting());
            window->close();
            // The window goes while its analysis still hangs: it cannot have waited for it.
        }
        // The window is already destroyed here; had its destructor waited, this line would not be
        // reached with the analysis still hanging.
        QVERIFY(slow->is_waiting());
        slow->release();
        // The release must come first, or this would run into its limit of 10 seconds. The wait
        // also keeps the temporary folder in place until the worker has finished reading from it.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
        // Its answer, which has no window to go to any more, is dropped: nothing is posted for it.
        QCoreApplication::sendPostedEvents();
        // Whatever might still be queued for the destroyed window is delivered here, inside this
        // test, and not during a later one.
        QCoreApplication::processEvents();
    }

    void mode_hint_follows_the_clicks()
    {
        auto window = strict_window();
        QCOMPARE(window->mode_card()->mode_hint()->text(), SHEETS_HINT);
        window->mode_card()->order_radio()->click();
        QCOMPARE(window->mode_card()->mode_hint()->text(), ORDER_HINT);
        // A second click on the chosen radio button must change nothing: it stays chosen and the
        // hint stays.
        window->mode_card()->order_radio()->click();
        QCOMPARE(window->mode_card()->mode_hint()->text(), ORDER_HINT);
        window->mode_card()->sheets_radio()->click();
        QCOMPARE(window->mode_card()->mode_hint()->text(), SHEETS_HINT);
    }

    void signature_switch_changes_wording_spin_box_and_suggestion()
    {
        TempDir dir;
        // Twenty pages fill exactly one signature of 5 sheets, so the counts below need no blank
        // pages.
        bindorel::testing::write_numbered_pdf(dir / "Heft.pdf", 20);
        auto window = strict_window();
        QVERIFY(!window->binding_card()->signature_spin()->isEnabled());
        // Setting the input this way also fills in the suggested output, which the next line
        // relies on.
        window->_set_input_path(text_of(dir / "Heft.pdf"));
        QCOMPARE(window->paths_card()->output_edit()->text(), text_of(dir / "Heft-druckbogen.pdf"));

        window->binding_card()->signature_check()->click();
        QVERIFY(window->binding_card()->signature_spin()->isEnabled());
        QCOMPARE(window->paths_card()->output_edit()->placeholderText(),
                 QStringLiteral("Ausgabeordner für Bindelagen"));
        QCOMPARE(window->paths_card()->output_button()->text(), QStringLiteral("Ordner wählen"));
        // Signatures are written as several files, so the suggestion turns from a file into a
        // folder.
        QCOMPARE(window->paths_card()->output_edit()->text(), text_of(dir / "Heft-bindelagen"));
        QTRY_VERIFY(window->check_card()->analysis_label()->text().contains(QStringLiteral("1 Bindelage(n)")));

        // The folder does not depend on the mode, the check does.
        window->mode_card()->order_radio()->click();
        QCOMPARE(window->paths_card()->output_edit()->text(), text_of(dir / "Heft-bindelagen"));
        QTRY_VERIFY(window->check_card()->analysis_label()->text().contains(QStringLiteral("20 Ausgabeseiten")));

        window->binding_card()->signature_check()->click();
        QVERIFY(!window->binding_card()->signature_spin()->isEnabled());
        QCOMPARE(window->binding_card()->signature_spin()->value(), 5);
        QCOMPARE(window->paths_card()->output_edit()->placeholderText(), QStringLiteral("Speicherort der neuen PDF"));
        QCOMPARE(window->paths_card()->output_button()->text(), QStringLiteral("Speichern als"));
        // Back to a single file, and its suffix follows the mode chosen in between: page order, no
        // longer the sheets of the first suggestion.
        QCOMPARE(window->paths_card()->output_edit()->text(), text_of(dir / "Heft-seitenfolge.pdf"));
        QTRY_COMPARE(window->check_card()->analysis_label()->text(),
                 QStringLiteral("20 Eingabeseite(n) · 5 Blatt/Blätter · 20 Ausgabeseiten · keine leeren Seiten"));
    }
};

// Supplies main() for the test class. The moc file is included below because a Q_OBJECT class
// declared in a .cpp file needs its generated code in the same file.
BINDOREL_GUI_TEST_MAIN(AnalysisTest)
#include "analysis_test.moc"
