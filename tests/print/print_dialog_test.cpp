// Printing from the window, offscreen, against a CUPS server of the test's own: the button beside
// "Ausgabe öffnen", the dialog's printers and preselection, the remembered paper path, manual two-sided
// printing step by step, refusals, a cancelled job and closing during a submission.

#include "bindorel/gui/cards/cards.hpp"
#include "bindorel/gui/cards/options_card.hpp"
#include "bindorel/gui/main_window.hpp"
#include "bindorel/gui/path_text.hpp"
#include "print/cups_test_server.hpp"
#include "print/standin_ipp_server.hpp"
#include "bindorel/print/print_error.hpp"
#include "support/gui_test_env.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include <cups/cups.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>

using bindorel::gui::MainWindow;
using bindorel::gui::PrintDialog;
using namespace bindorel::testing;

namespace {

// Upper bound for one processing run. The wait ends as soon as a message box has arrived, so the
// full two minutes pass only when no box comes.
constexpr int RUN_TIMEOUT_MS = 120000;
// Every server call is bounded by ten seconds; a busy machine gets a generous margin on top.
constexpr int SERVER_TIMEOUT_MS = 60000;

// One message the window wanted to show, kept instead of a real box so that a test can compare its
// title and text afterwards.
struct Box {
    QMessageBox::Icon icon;
    QString title;
    QString text;
};

// Collects the visible texts in index order, so a comparison covers the order of the printers and
// the " (Standard)" suffix as well as the names. Lookups by bare printer name go through findData
// instead.
QStringList combo_items(const QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) {
        items << combo->itemText(i);
    }
    return items;
}

// Drives one window without a user. run() writes a PDF and processes it, print() then opens the
// dialog on the result, and submitted() waits for the jobs to be handed over. The message callback
// captures this, so a harness has to stay at the place where it was built.
class Harness {
public:
    Harness() : window(std::make_unique<MainWindow>())
    {
        // Replaces the window's message boxes. By default it records the box and returns at once,
        // as if the user had closed it immediately, so a test can go on without a nested dialog
        // loop.
        window->dialogs.message = [this](QWidget*, QMessageBox::Icon icon, const QString& title, const QString& text) {
            // Recorded before the wait below, so titled(title) already counts this box as 1. A
            // count above 1 therefore means that a second box with the same title came while this
            // one was open.
            boxes.push_back({icon, title, text});
            // Without a print session there is no watch to wait for, so a box that comes before
            // printing returns at once even with modal_boxes set. The wait's result is discarded
            // because the test's own checks afterwards decide.
            if (modal_boxes && window->print_session) {
                // Open until the watch has ended, as long as no second box came meanwhile.
                static_cast<void>(QTest::qWaitFor([&] { return !window->print_session->watching() || titled(title) > 1; },
                                                  SERVER_TIMEOUT_MS));
            }
        };
    }

    // A run of an eight-page PDF in folder, as sheets, with one sheet per signature when asked; its
    // pages grey to their edges when inked_to_edges.
    bool run(const TempDir& folder, const std::string& stem, bool signatures, bool inked_to_edges = false)
    {
        // Eight pages make two sheets of four pages, the smallest booklet in which a test can tell
        // one sheet, or one signature, from the other. Page numbers and sheet counts expected
        // further down rest on this.
        DocumentRecipe recipe = numbered_pages(8);
        for (PageRecipe& page : recipe.pages) {
            if (inked_to_edges) {
                // A4 measures 595 x 842 points, so this rectangle fills the page and its ink
                // reaches the page's four edges. The printable-area test needs that to have
                // content inside a printer's margins.
                page.content += fill({0, 0, 595, 842}, {200, 200, 200});
            }
        }
        write_pdf(folder / (stem + ".pdf"), recipe);
        window->mode_card()->sheets_radio()->setChecked(true);
        window->binding_card()->signature_check()->setChecked(signatures);
        // One sheet per signature turns the eight pages into two signatures: pages 1-4 and pages
        // 5-8. Without the signature check set the whole booklet is one file of two sheets.
        window->binding_card()->signature_spin()->setValue(1);
        window->paths_card()->input_edit()->setText(bindorel::gui::text_from_path(folder / (stem + ".pdf")));
        // Without signatures the output is a single PDF and its path ends in .pdf. With them the
        // path has no suffix, and the files carry names of their own such as stem-lage-01.pdf.
        window->paths_card()->output_edit()->setText(bindorel::gui::text_from_path(
            folder / (stem + (signatures ? "-bindelagen" : "-druckbogen.pdf"))));
        // Counted before _process() so that a box raised during that very call is noticed too, and
        // compared by growth so that boxes from earlier steps do not end the wait.
        const qsizetype before = boxes.size();
        window->_process();
        // A failed run ends with a box as well, so the box says only that the run is over. Whether
        // it succeeded shows in the "Ausgabe öffnen" button. If no box comes in time the result is
        // false without looking at the button.
        return QTest::qWaitFor([&] { return boxes.size() > before; }, RUN_TIMEOUT_MS) &&
               window->open_button->isEnabled();
    }

    // Opens the print dialog; answer runs on it once the printers are listed (or failed) and decides:
    // Accepted stands for a click on "Drucken".
    void print(const std::function<int(PrintDialog&)>& answer)
    {
        // Takes the place of running the dialog modally and returns the result the window acts on.
        // answer is captured by value because the hook stays in the window after print() has
        // returned. A later print() replaces it.
        window->print_hooks.run_dialog = [answer](PrintDialog& dialog) {
            // Choosing a printer makes sense only once the list has been answered. After a timeout
            // answer does not run and the test's variables keep their first values, which is why
            // many of them start with the opposite of what is expected.
            if (!QTest::qWaitFor([&] { return dialog.printers_answered(); }, SERVER_TIMEOUT_MS)) {
                return int(QDialog::Rejected);
            }
            if (answer(dialog) != QDialog::Accepted) {
                return int(QDialog::Rejected);
            }
            // A click goes the user's way: a disabled button ignores it, the dialog is not
            // accepted and result() reports that. Calling accept() here would bypass the button's
            // state.
            dialog.print_button->click();
            return dialog.result();
        };
        window->_print();
    }

    // Counts over the harness's whole life, not since the last step, and compares the full title.
    qsizetype titled(const QString& title) const
    {
        return std::count_if(boxes.begin(), boxes.end(), [&](const Box& box) { return box.title == title; });
    }

    // True once a session exists and has nothing left to hand over. That says nothing about
    // success: a refused job passes this too, and the test then looks at the box, the status text
    // or job_ids().
    bool submitted() const
    {
        return QTest::qWaitFor(
            [&] { return window->print_session && !window->print_session->submitting(); }, SERVER_TIMEOUT_MS);
    }

    // Held by pointer so that a test can destroy the window early, as the closing test does before
    // it asks the server what arrived.
    std::unique_ptr<MainWindow> window;
    // In order of arrival, so back() is the latest message.
    QList<Box> boxes;
    // Boxes wait for the user as real ones do, while the window's timers go on.
    bool modal_boxes = false;
};

}  // namespace

// The tests share one print server, with its queues and jobs, while each builds its own window. A
// test that adds a queue or changes a printer's state has to undo that at its end: others pick
// printers by index, 0 for the default two-sided one and 1 for the one-sided one, and extra queues
// could shift these positions.
class PrintDialogTest : public QObject {
    Q_OBJECT

private slots:
    // Started once for the class rather than per test. Jobs of earlier tests therefore remain on
    // the server, and the unique stems in the file names keep them from being taken for the
    // current test's jobs.
    void initTestCase() { server = std::make_unique<CupsTestServer>(); }
    void cleanupTestCase() { server.reset(); }
    // Runs before each test, so a paper path, offset or fit remembered in one test does not reach
    // the next. Within a test the settings last, which the tests of remembered values rely on.
    void init() { clear_settings(); }

    void button_follows_open_output_and_prints_both_sides_on_the_default()
    {
        Harness harness;
        // Nothing has been written yet, so there is nothing to print.
        QVERIFY(!harness.window->print_button->isEnabled());
        QCOMPARE(harness.window->print_button->text(), QStringLiteral("Drucken…"));
        QCOMPARE(harness.window->print_button->parentWidget(), harness.window->open_button->parentWidget());

        const TempDir folder;
        const std::string stem = unique_stem("gd");
        QVERIFY(harness.run(folder, stem, false));
        QVERIFY(harness.window->print_button->isEnabled());

        QStringList listed;
        // These flags start with the value that fails the checks below, so they prove that the
        // callback really ran.
        bool short_edge_for_default = false;
        bool manual_for_simplex = false;
        harness.print([&](PrintDialog& dialog) {
            listed = combo_items(dialog.printer_combo);
            short_edge_for_default = dialog.short_edge_radio->isChecked() && dialog.short_edge_radio->isEnabled();
            dialog.printer_combo->setCurrentIndex(1);
            // Index 1 is the one-sided printer, so the dialog has to switch to printing by hand
            // and take the short-edge choice away. isVisibleTo() answers as if the dialog were
            // shown, which lets the test check visibility without showing it.
            manual_for_simplex = dialog.manual_radio->isChecked() && !dialog.short_edge_radio->isEnabled() &&
                                 dialog.manual_box->isVisibleTo(&dialog);
            // Back to the default printer, because print() clicks "Drucken" with whatever is
            // selected when this callback returns.
            dialog.printer_combo->setCurrentIndex(0);
            dialog.copies_spin->setValue(2);
            return int(QDialog::Accepted);
        });
        // The default printer comes first and is the one marked. The index choices in these tests
        // depend on this order.
        QCOMPARE(listed, (QStringList{QString::fromStdString(DUPLEX_PRINTER) + QStringLiteral(" (Standard)"),
                                      QString::fromStdString(SIMPLEX_PRINTER)}));
        QVERIFY(short_edge_for_default);
        QVERIFY(manual_for_simplex);

        QVERIFY(harness.submitted());
        const std::vector<int> ids = harness.window->print_session->job_ids();
        // Two copies are still one job: the number travels as the job's copies attribute instead
        // of the file being sent twice.
        QCOMPARE(ids.size(), std::size_t(1));
        auto attributes = server->job_attributes(ids[0]);
        QCOMPARE(attributes["job-name"], stem + "-druckbogen.pdf");
        QCOMPARE(attributes["sides"], std::string("two-sided-short-edge"));
        QCOMPARE(attributes["copies"], std::string("2"));
        // The first arg() fills %1, the lowest marker. The call with two strings then fills %2 and
        // %3 in a single pass, so text inserted for one is not searched for the other's marker.
        QVERIFY(harness.window->log->toPlainText().contains(
            QStringLiteral("Druckauftrag %1 an %2: %3-druckbogen.pdf")
                .arg(ids[0])
                .arg(QString::fromStdString(DUPLEX_PRINTER), QString::fromStdString(stem))));
        QVERIFY(harness.window->status->text().startsWith(QStringLiteral("An ")));

        // A failed run leaves nothing to print: the button goes off with "Ausgabe öffnen".
        harness.window->paths_card()->input_edit()->setText(bindorel::gui::text_from_path(folder / "fehlt.pdf"));
        // The file exists but does not hold a PDF, so the run itself fails. harness.run() cannot
        // be used here because it would write a valid PDF first and expects success.
        write_bytes(folder / "kaputt.pdf", "kein PDF");
        harness.window->paths_card()->input_edit()->setText(bindorel::gui::text_from_path(folder / "kaputt.pdf"));
        const qsizetype before = harness.boxes.size();
        harness.window->_process();
        QVERIFY(QTest::qWaitFor([&] { return harness.boxes.size() > before; }, RUN_TIMEOUT_MS));
        QVERIFY(!harness.window->open_button->isEnabled());
        QVERIFY(!harness.window->print_button->isEnabled());
    }

    // The guide draws the folded booklet only; the back offset and the fit, measured on sheets that turn
    // over the short edge, wait while the small booklet turns over the long one.
    void the_layout_decides_what_the_dialog_offers()
    {
        // layout is the key stored as item data in the layout combo box, not its visible text.
        // guide and offset say whether the dialog should offer the guide and the back offset for
        // it.
        struct Case {
            const char* layout;
            bool guide;
            bool offset;
        };
        for (const Case& c : {Case{"booklet", true, true}, Case{"cut-stack", false, true}, Case{"small", false, false},
                              Case{"zine", false, true}}) {
            Harness harness;
            QComboBox* layouts = harness.window->options_card()->layout_combo();
            layouts->setCurrentIndex(layouts->findData(QString::fromLatin1(c.layout)));
            const TempDir folder;
            QVERIFY(harness.run(folder, unique_stem("gf"), false));
            // Both start as the opposite of the expected value. For "booklet" guide starts as
            // false and must become true, so a dialog that was not reached fails the comparison.
            bool guide = !c.guide;
            bool offset = !c.offset;
            harness.print([&](PrintDialog& dialog) {
                // setChecked() also works on a disabled box, so being checked proves nothing. The
                // guide counts as offered only if the box is enabled and the request built from
                // the dialog carries it.
                dialog.guide_check->setChecked(true);
                guide = dialog.guide_check->isEnabled() && dialog.request().guide;
                offset = dialog.calibration->offset_x_spin->isEnabled();
                // Rejecting keeps this test to what is offered: no job is sent for the four
                // layouts.
                return int(QDialog::Rejected);
            });
            QCOMPARE(guide, c.guide);
            QCOMPARE(offset, c.offset);
        }
    }

    // On a low screen the dialog keeps every row whole and scrolls, instead of drawing rows into each
    // other: the paper path's picture, its instructions and the test sheet's button stay apart.
    void rows_stay_apart_on_a_low_screen()
    {
        Harness harness;
        const TempDir folder;
        QVERIFY(harness.run(folder, unique_stem("gl"), true));
        QRect picture;
        QRect instructions;
        QRect button;
        QSize dialog_size;
        harness.print([&](PrintDialog& dialog) {
            // The one-sided printer brings up the controls for printing by hand, with the picture
            // and instructions whose positions are compared. Signatures add their lines to the
            // print plan.
            dialog.printer_combo->setCurrentIndex(1);
            // Final positions exist only after the dialog is shown and laid out. Waiting for
            // exposure and then processing the pending events lets the layout settle before it is
            // measured.
            dialog.show();
            if (!QTest::qWaitForWindowExposed(&dialog)) {
                return int(QDialog::Rejected);
            }
            QApplication::processEvents();
            const auto in_dialog = [&](QWidget* widget) {
                // The widgets may have different parents, so their own coordinates are not
                // comparable. mapTo() brings each position into the dialog's coordinates.
                return QRect(widget->mapTo(&dialog, QPoint(0, 0)), widget->size());
            };
            picture = in_dialog(dialog.picture);
            instructions = in_dialog(dialog.instructions);
            button = in_dialog(dialog.test_sheet_button);
            dialog_size = dialog.size();
            return int(QDialog::Rejected);
        });
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY2(dialog_size.height() <= screen.height(), qPrintable(QString::number(dialog_size.height())));
        // The picture must keep a useful size instead of being squeezed to make room: in a dialog
        // 800 pixels high it needs at least 100.
        QVERIFY(picture.height() >= dialog_size.height() / 8);
        // QRect::bottom() is the last pixel row inside the rectangle. A picture starting at 100
        // with a height of 50 has bottom 149, and the button has to start at 149 or lower.
        QVERIFY2(button.top() >= picture.bottom(), qPrintable(QStringLiteral("%1 %2").arg(button.top()).arg(picture.bottom())));
        QVERIFY(button.top() >= instructions.bottom());
        // Tested as an intersection because picture and instructions may lie side by side as well
        // as one above the other.
        QVERIFY(!picture.intersects(instructions));
    }

    // Follows printing by hand through three dialogs: a full print with a chosen paper path, a
    // look at what was remembered, and a print stopped when the stack should go back in.
    void manual_duplex_prints_fronts_then_backs_and_remembers_the_paper_path()
    {
        Harness harness;
        const TempDir folder;
        const std::string stem = unique_stem("gm");
        QVERIFY(harness.run(folder, stem, true));

        QStringList asked;
        std::vector<int> ids_when_asked;
        // Answers in place of the user who is asked to put the printed stack back. Returning true
        // lets the backs be sent, returning false ends the printing after the fronts.
        harness.window->print_hooks.confirm_reinsert = [&](QWidget*, const QString& file,
                                                           const bindorel::print::PaperPath& path) {
            // The braces give only the first two members, so the third, the feed, has its default.
            // The comparison thus also checks that the dialog did not change the feed.
            asked << file + (path == bindorel::print::PaperPath{bindorel::print::StackFace::FACE_UP, true}
                                 ? QStringLiteral(" face-up turned")
                                 : QStringLiteral(" other path"));
            // The fronts just printed are already in the list. For signature 1 that makes 1 job,
            // for signature 2 it makes 3: fronts and backs of the first, then the fronts of the
            // second.
            ids_when_asked.push_back(static_cast<int>(harness.window->print_session->job_ids().size()));
            return true;
        };
        QString plan;
        harness.print([&](PrintDialog& dialog) {
            plan = dialog.plan->text();
            dialog.printer_combo->setCurrentIndex(1);
            // Index 1 of the stack choice is expected to arrive as FACE_UP, and the check box as
            // the true in the second member.
            dialog.stack_combo->setCurrentIndex(1);
            dialog.same_edge_check->setChecked(true);
            return int(QDialog::Accepted);
        });
        const QString name = QString::fromStdString(stem);
        QCOMPARE(plan, QStringLiteral("Druckplan:\nLage 01: Seiten 1-4, 1 Blatt/Blätter, Datei: %1-lage-01.pdf\n"
                                      "Lage 02: Seiten 5-8, 1 Blatt/Blätter, Datei: %1-lage-02.pdf\n"
                                      "Mehrere Exemplare kommen Lage für Lage: alle von Lage 01, dann alle von "
                                      "Lage 02 und so weiter.\n"
                                      "Jede Bindelage einzeln falten, sortieren und danach zum Buchblock "
                                      "zusammenlegen.")
                           .arg(name));

        // Two signatures with fronts and backs make four jobs. Waiting for the full count as well
        // as for the end of the submission keeps the checks below from reading a partial list.
        QVERIFY(QTest::qWaitFor([&] { return harness.window->print_session->job_ids().size() == 4 &&
                                             !harness.window->print_session->submitting(); },
                                SERVER_TIMEOUT_MS));
        QCOMPARE(asked, (QStringList{name + "-lage-01.pdf face-up turned", name + "-lage-02.pdf face-up turned"}));
        // Each signature's backs wait for its stack.
        QCOMPARE(ids_when_asked, (std::vector<int>{1, 3}));
        const std::vector<int> ids = harness.window->print_session->job_ids();
        // Listed in the order of sending, because the loop compares the job at position i with the
        // name at position i.
        const std::vector<std::string> names = {"-lage-01-vorderseiten.pdf", "-lage-01-rueckseiten.pdf",
                                                "-lage-02-vorderseiten.pdf", "-lage-02-rueckseiten.pdf"};
        for (std::size_t i = 0; i < ids.size(); ++i) {
            auto attributes = server->job_attributes(ids[i]);
            QCOMPARE(attributes["job-name"], stem + names[i]);
            // The printer is told to print one side per job. The second side comes from the user
            // turning the stack, not from the job's attributes.
            QCOMPARE(attributes["sides"], std::string("one-sided"));
        }

        // The paper path stays with the printer, for the next dialog.
        bool remembered = false;
        harness.print([&](PrintDialog& dialog) {
            dialog.printer_combo->setCurrentIndex(1);
            remembered = dialog.stack_combo->currentIndex() == 1 && dialog.same_edge_check->isChecked();
            // Switching printers has to load that printer's own values. The default printer has
            // none stored, so index 0 and an unchecked box show that the choice made for the other
            // one does not stick to the dialog.
            dialog.printer_combo->setCurrentIndex(0);
            remembered = remembered && dialog.stack_combo->currentIndex() == 0 && !dialog.same_edge_check->isChecked();
            return int(QDialog::Rejected);
        });
        QVERIFY(remembered);

        // Stopping at the stack: the backs are not sent.
        harness.window->print_hooks.confirm_reinsert = [](QWidget*, const QString&, const bindorel::print::PaperPath&) {
            return false;
        };
        // No paper path is entered this time: the remembered one applies, and the question is
        // answered with false.
        harness.print([&](PrintDialog& dialog) {
            dialog.printer_combo->setCurrentIndex(1);
            return int(QDialog::Accepted);
        });
        QVERIFY(harness.submitted());
        // The new print has a session of its own, so its list holds just the fronts of signature
        // 1, not the four earlier jobs plus one.
        QCOMPARE(harness.window->print_session->job_ids().size(), std::size_t(1));
        QCOMPARE(harness.window->status->text(), QStringLiteral("Drucken abgebrochen."));
    }

    // "Nur Bögen …" is checked as it is typed, and only sheets that are there can be printed; printed by
    // hand with the guide, the guide goes first, then the fronts and backs of the chosen sheets only.
    void chosen_sheets_are_checked_as_typed_and_printed_after_the_guide()
    {
        Harness harness;
        const TempDir folder;
        const std::string stem = unique_stem("gs");
        QVERIFY(harness.run(folder, stem, false));
        QStringList asked;
        harness.window->print_hooks.confirm_reinsert = [&](QWidget*, const QString& file,
                                                           const bindorel::print::PaperPath&) {
            asked << file;
            return true;
        };
        QStringList told;
        bool offered_before = false;
        bool closed_before = false;
        bool refused = false;
        std::vector<bool> offered;
        harness.print([&](PrintDialog& dialog) {
            offered_before = dialog.print_button->isEnabled();
            // isHidden() tells whether the widget itself was hidden, which also works while the
            // dialog is not on the screen.
            closed_before = !dialog.sheets_edit->isEnabled() && dialog.sheets_message->isHidden();
            // click() toggles the box as a user would and also emits clicked(), which setChecked()
            // does not.
            dialog.sheets_check->click();
            // Eight pages: two sheets.
            for (const QString& entry : {QString(), QStringLiteral("1-x"), QStringLiteral("3"), QStringLiteral("2")}) {
                // The entries run from empty through malformed and out of range to a valid one.
                // The valid one has to come last, because print() clicks "Drucken" with the text
                // that is left in the field.
                dialog.sheets_edit->setText(entry);
                told << dialog.sheets_message->text();
                offered.push_back(dialog.print_button->isEnabled());
                if (entry == QLatin1String("3")) {
                    // Accepted another way than by the button, it still sends nothing.
                    dialog.accept();
                    // accept() must leave the dialog open and repeat the complaint in the dialog's
                    // general message. told.back() is the text just read for this entry.
                    refused = dialog.result() != QDialog::Accepted && dialog.message->text() == told.back();
                }
            }
            // The one-sided printer makes the sheets print by hand, so the order of guide, fronts
            // and backs shows in the jobs.
            dialog.printer_combo->setCurrentIndex(1);
            dialog.guide_check->setChecked(true);
            return int(QDialog::Accepted);
        });
        QVERIFY(offered_before);
        QVERIFY(closed_before);
        QVERIFY(refused);
        QCOMPARE(told, (QStringList{QStringLiteral("Keine Bögen angegeben, etwa „3-4, 7“."),
                                    QStringLiteral("„1-x“ ist weder ein Bogen noch ein Bereich von Bögen (etwa „3-4, 7“)."),
                                    QStringLiteral("Das Heft hat nur 2 Bögen; Bogen 3 gibt es nicht."),
                                    QStringLiteral("Gedruckt werden: Bogen 2, Vorder- und Rückseite.")}));
        QCOMPARE(offered, (std::vector<bool>{false, false, false, true}));

        // Three jobs are due: the guide, the fronts and the backs of sheet 2.
        QVERIFY(QTest::qWaitFor([&] { return harness.window->print_session->job_ids().size() == 3 &&
                                             !harness.window->print_session->submitting(); },
                                SERVER_TIMEOUT_MS));
        // One question for the whole job: the guide needs no stack put back. The name is that of
        // the reprint, not of the written booklet.
        QCOMPARE(asked, QStringList{QString::fromStdString(stem) + QStringLiteral("-druckbogen-nachdruck.pdf")});
        QVERIFY(harness.window->log->toPlainText().contains(QStringLiteral("Nachdruck: Bogen 2.")));
        const std::vector<int> ids = harness.window->print_session->job_ids();
        // Sheet 2 of 8 pages: front 6|3, back 4|5.
        const std::vector<std::pair<std::string, std::string>> expected = {
            {"-druckbogen-anleitung.pdf", ""},
            {"-druckbogen-nachdruck-vorderseiten.pdf", "6 3"},
            {"-druckbogen-nachdruck-rueckseiten.pdf", "4 5"}};
        for (std::size_t i = 0; i < ids.size(); ++i) {
            auto attributes = server->job_attributes(ids[i]);
            QCOMPARE(attributes["job-name"], stem + expected[i].first);
            QCOMPARE(attributes["sides"], std::string("one-sided"));
            // The printed file is fetched only after the job has completed. Both the job's name
            // and its id are needed to find it.
            QCOMPARE(server->wait_for_job(ids[i]), std::string("completed"));
            const bindorel::pdf::Path printed = server->take_printed_pdf(stem + expected[i].first, ids[i], folder / "printed.pdf");
            if (expected[i].second.empty()) {
                // One list entry means one page: the guide is a single A4 page of 595 x 842
                // points.
                QCOMPARE(printed_sizes(printed), std::vector<std::string>{"595x842"});
                QVERIFY(printed_text(printed).find("Anleitung: das Heft binden") != std::string::npos);
                continue;
            }
            const std::vector<PrintedPage> pages = printed_pages(printed);
            QCOMPARE(pages.size(), std::size_t(1));
            // The two numbers on a side add up to 9 in an eight-page booklet: 6 + 3 on the front,
            // 4 + 5 on the back. Pages 1, 2, 7 and 8 belong to sheet 1 and must not appear.
            QCOMPARE(pages[0].numbers, expected[i].second);
        }
    }

    // With signatures the sheets are entered per signature and printed in one two-sided job.
    void chosen_sheets_of_a_signature_print_as_one_job()
    {
        Harness harness;
        const TempDir folder;
        const std::string stem = unique_stem("gl");
        QVERIFY(harness.run(folder, stem, true));
        QString placeholder;
        QStringList told;
        harness.print([&](PrintDialog& dialog) {
            placeholder = dialog.sheets_edit->placeholderText();
            dialog.sheets_check->click();
            for (const QString& entry : {QStringLiteral("1"), QStringLiteral("3:1"), QStringLiteral("2:1")}) {
                // The first entry lacks its signature, the second names one that does not exist,
                // the third is valid. It comes last so that "Drucken" can be clicked with it.
                dialog.sheets_edit->setText(entry);
                told << dialog.sheets_message->text();
            }
            // The printer stays the default one, which prints both sides itself, so no question
            // about the stack arises and one job is enough.
            return int(QDialog::Accepted);
        });
        QCOMPARE(placeholder, QStringLiteral("Lage:Bögen, etwa 2:1-2, 4"));
        QCOMPARE(told, (QStringList{QStringLiteral("Mit Bindelagen steht vor den Bögen ihre Lage, etwa „2:1-3“ für "
                                                   "Lage 2, Bögen 1 bis 3."),
                                    QStringLiteral("Es gibt nur 2 Lage(n); Lage 3 gibt es nicht."),
                                    QStringLiteral("Gedruckt werden: Lage 2: Bogen 1, Vorder- und Rückseite.")}));
        QVERIFY(harness.submitted());
        const std::vector<int> ids = harness.window->print_session->job_ids();
        QCOMPARE(ids.size(), std::size_t(1));
        const std::string title = stem + "-bindelagen-nachdruck.pdf";
        auto attributes = server->job_attributes(ids[0]);
        QCOMPARE(attributes["job-name"], title);
        QCOMPARE(attributes["sides"], std::string("two-sided-short-edge"));
        QCOMPARE(server->wait_for_job(ids[0]), std::string("completed"));
        // Signature 2 holds pages 5 to 8: front 8|5, back 6|7.
        QStringList pages;
        for (const PrintedPage& page : printed_pages(server->take_printed_pdf(title, ids[0], folder / "printed.pdf"))) {
            pages << QString::fromStdString(page.numbers);
        }
        // Two pages are the two sides of the one chosen sheet. Within pages 5 to 8 the numbers on
        // a side add up to 13: 8 + 5 and 6 + 7.
        QCOMPARE(pages, (QStringList{QStringLiteral("8 5"), QStringLiteral("6 7")}));
    }

    void no_printer_and_no_server_are_told_in_german()
    {
        Harness harness;
        const TempDir folder;
        QVERIFY(harness.run(folder, unique_stem("gn"), false));
        QString shown;
        bool can_print = true;
        // Shared by both calls. It reads the message once the listing has succeeded or failed, and
        // rejects because there is nothing to print on.
        const auto look = [&](PrintDialog& dialog) {
            shown = dialog.message->text();
            can_print = dialog.print_button->isEnabled();
            return int(QDialog::Rejected);
        };
        {
            // A second server without printers, limited to this block so that it is gone again
            // before the next test uses the shared one.
            CupsTestServer empty(false);
            harness.print(look);
            QCOMPARE(shown, QStringLiteral("Kein Drucker gefunden."));
            QVERIFY(!can_print);
            // Stopping it turns "no printers" into "no server". The dialog has to keep the two
            // apart, since one is an answer and the other the lack of one.
            empty.stop();
            harness.print(look);
            QCOMPARE(shown, QStringLiteral("Der Druckdienst CUPS ist nicht erreichbar."));
            QVERIFY(!can_print);
        }
    }

    void refused_and_cancelled_jobs_are_reported_and_the_pdf_stays()
    {
        Harness harness;
        const TempDir folder;
        const std::string stem = unique_stem("gr");
        QVERIFY(harness.run(folder, stem, false));
        const auto accept = [](PrintDialog&) { return int(QDialog::Accepted); };

        // cupsreject makes the queue turn down new jobs, so the error comes during the submission.
        // The cupsdisable used later is different: the queue still takes jobs but does not print
        // them.
        QCOMPARE(std::system(("/usr/sbin/cupsreject " + DUPLEX_PRINTER).c_str()), 0);
        const qsizetype before = harness.boxes.size();
        harness.print(accept);
        QVERIFY(harness.submitted());
        // One refusal gives exactly one box.
        QCOMPARE(harness.boxes.size(), before + 1);
        QCOMPARE(harness.boxes.back().title, QStringLiteral("Drucken fehlgeschlagen"));
        QCOMPARE(harness.boxes.back().text,
                 QStringLiteral("Der Druckauftrag wurde abgelehnt: Der Drucker nimmt zurzeit keine Aufträge an.\n"
                                "Die geschriebene PDF bleibt erhalten."));
        QCOMPARE(harness.window->status->text(), QStringLiteral("Fehler beim Drucken."));
        QVERIFY(std::filesystem::is_regular_file(folder / (stem + "-druckbogen.pdf")));
        // Reopens the queue. The second half of the test needs a job that is accepted and then
        // held.
        QCOMPARE(std::system(("/usr/sbin/cupsaccept " + DUPLEX_PRINTER).c_str()), 0);

        // A stopped printer holds the job until it is cancelled; the window's watch reports it.
        QCOMPARE(std::system(("/usr/sbin/cupsdisable " + DUPLEX_PRINTER).c_str()), 0);
        harness.print(accept);
        QVERIFY(harness.submitted());
        const int id = harness.window->print_session->job_ids().at(0);
        // Cancelled directly on the server, past the window, so that only its watch can find out.
        // cupsCancelJob() returns 1 on success.
        QCOMPARE(cupsCancelJob(DUPLEX_PRINTER.c_str(), id), 1);
        const QString cancelled = QStringLiteral("Der Druckauftrag %1 wurde abgebrochen.").arg(id);
        QVERIFY(QTest::qWaitFor([&] { return harness.window->status->text() == cancelled; }, SERVER_TIMEOUT_MS));
        QCOMPARE(harness.boxes.back().title, QStringLiteral("Druckauftrag nicht gedruckt"));
        QVERIFY(harness.window->log->toPlainText().contains(cancelled));
        // The queue belongs to the shared server, and later tests wait for their jobs on it to
        // complete.
        QCOMPARE(std::system(("/usr/sbin/cupsenable " + DUPLEX_PRINTER).c_str()), 0);
    }

    void a_job_stopped_by_a_filter_is_reported_once()
    {
        const std::string failing = "Bindorel-Filterfehler";
        // A queue whose filter fails: the job is accepted and then stopped during processing,
        // after the submission has ended well. The window can learn of it only by watching.
        server->add_queue(failing, true, FAILING_FILTER);
        Harness harness;
        // With boxes that stay open the window's timers keep running beneath them. If the watch
        // reported the same job again in that time, a second box would be counted.
        harness.modal_boxes = true;
        const TempDir folder;
        const std::string stem = unique_stem("gf");
        QVERIFY(harness.run(folder, stem, false));
        harness.print([&](PrintDialog& dialog) {
            // Found by name, because an additional queue may change the positions in the list.
            dialog.printer_combo->setCurrentIndex(dialog.printer_combo->findData(QString::fromStdString(failing)));
            return int(QDialog::Accepted);
        });
        QVERIFY(harness.submitted());
        QCOMPARE(harness.window->print_session->job_ids().size(), std::size_t(1));
        const int id = harness.window->print_session->job_ids().at(0);
        // Counting starts only after the watch has ended, so no later report can be missed.
        QVERIFY(QTest::qWaitFor([&] { return !harness.window->print_session->watching(); }, SERVER_TIMEOUT_MS));
        const QString stopped = QStringLiteral("Der Druckauftrag %1 wurde wegen eines Fehlers angehalten.").arg(id);
        QCOMPARE(harness.titled(QStringLiteral("Druckauftrag nicht gedruckt")), qsizetype(1));
        QCOMPARE(harness.boxes.back().title, QStringLiteral("Druckauftrag nicht gedruckt"));
        QCOMPARE(harness.boxes.back().text, stopped + QStringLiteral("\nDie geschriebene PDF bleibt erhalten."));
        QCOMPARE(harness.window->log->toPlainText().count(stopped), qsizetype(1));
        QCOMPARE(harness.window->status->text(), stopped);
        // The stopped job still sits in its queue. It is cancelled first and the queue then
        // removed, so that the following tests find the two usual printers at index 0 and 1.
        QCOMPARE(cupsCancelJob(failing.c_str(), id), 1);
        server->remove_queue(failing);
    }

    void closing_during_a_submission_waits_for_it()
    {
        Harness harness;
        const TempDir folder;
        const std::string stem = unique_stem("gc");
        QVERIFY(harness.run(folder, stem, false));
        // The test tells an open window from a closed one by isVisible(), so the window has to be
        // on the screen first.
        harness.window->show();
        harness.print([](PrintDialog&) { return int(QDialog::Accepted); });
        // Checked straight after print(), before the event loop runs again: _print() returns while
        // the job is still being handed over.
        QVERIFY(harness.window->print_session->submitting());
        // As with a run, the window stays and says why, then closes by itself.
        harness.window->close();
        QVERIFY(harness.window->isVisible());
        QCOMPARE(harness.window->status->text(), QStringLiteral("Die Druckaufträge werden noch übergeben …"));
        // While it waits the window takes no further input, so no new run or print can be started
        // from its cards.
        QVERIFY(!harness.window->centralWidget()->isEnabled());
        QVERIFY(QTest::qWaitFor([&] { return !harness.window->isVisible(); }, SERVER_TIMEOUT_MS));
        QVERIFY(harness.boxes.isEmpty() || harness.boxes.back().title != QStringLiteral("Drucken fehlgeschlagen"));
        // The window and what it holds are gone before the server is asked, so nothing in it can
        // still complete the transfer.
        harness.window.reset();
        // It closed only after the server had the whole document.
        cups_job_t* jobs = nullptr;
        // The 0 asks for the jobs of all users, and CUPS_WHICHJOBS_ALL includes completed ones,
        // since the job may have been printed by now. A failure gives -1, the loop then does not
        // run and found stays false.
        const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, DUPLEX_PRINTER.c_str(), 0, CUPS_WHICHJOBS_ALL);
        bool found = false;
        for (int i = 0; i < count; ++i) {
            found = found || std::string(jobs[i].title) == stem + "-druckbogen.pdf";
        }
        // The job array is allocated by the library and has to be released with this call, after
        // the last use of the titles.
        cupsFreeJobs(count, jobs);
        QVERIFY(found);
    }

    void closing_during_a_stalled_submission_waits_no_longer_than_the_deadline()
    {
        Harness harness;
        const TempDir folder;
        QVERIFY(harness.run(folder, unique_stem("gs"), false));
        // This server takes the job but stalls when the document is offered, so the submission
        // cannot finish by itself and must run into its time limit.
        StandinIppServer stalling(Misbehaviour::STALLS_ON_DOCUMENT);
        harness.window->show();
        harness.print([](PrintDialog&) { return int(QDialog::Accepted); });
        QVERIFY(harness.window->print_session && harness.window->print_session->submitting());
        // Closing before this point would test something else. Only once the document is offered
        // does the submission hang where the deadline matters.
        QVERIFY(QTest::qWaitFor([&] { return stalling.document_offered(); }, SERVER_TIMEOUT_MS));
        // A steady clock, so a change of the system time cannot distort the measured span.
        const auto start = std::chrono::steady_clock::now();
        harness.window->close();
        QVERIFY(harness.window->isVisible());
        // The bound of the program's promise, not a measure of its speed.
        const int limit_ms = static_cast<int>(
            std::chrono::milliseconds(bindorel::print::SERVER_TIME_LIMIT + std::chrono::seconds(3)).count());
        // The loop wait is bounded by the limit plus three seconds, with a limit of ten seconds
        // 13000 ms. The elapsed time is checked again afterwards, because a blocked event loop
        // could hold up the wait itself.
        QVERIFY(QTest::qWaitFor([&] { return !harness.window->isVisible(); }, limit_ms));
        QVERIFY(std::chrono::steady_clock::now() - start < bindorel::print::SERVER_TIME_LIMIT + std::chrono::seconds(3));
    }

    // The offset entered stays with its printer and shifts the backs of the copy sent to it; before, the
    // server gets the written output itself.
    void the_back_offset_is_kept_per_printer_and_shifts_the_backs_sent()
    {
        Harness harness;
        const TempDir folder;
        const std::string stem = unique_stem("go");
        QVERIFY(harness.run(folder, stem, false));
        const bindorel::pdf::Path booklet = folder / (stem + "-druckbogen.pdf");
        // Kept as the reference for two checks: the first job must carry exactly these bytes, and
        // the file must still hold them after the second.
        const std::string written = read_bytes(booklet);

        harness.print([](PrintDialog&) { return int(QDialog::Accepted); });
        QVERIFY(harness.submitted());
        int id = harness.window->print_session->job_ids().at(0);
        QVERIFY(server->wait_for_job(id) == "completed");
        // Without an offset or fit the written output itself goes out, byte for byte, rather than
        // a new copy of it.
        QVERIFY(server->spooled_document(id) == written);
        QVERIFY(!harness.window->log->toPlainText().contains(QStringLiteral("Für den Drucker angepasst")));

        harness.print([&](PrintDialog& dialog) {
            dialog.calibration->offset_x_spin->setValue(1.5);
            dialog.calibration->offset_y_spin->setValue(-0.5);
            return int(QDialog::Accepted);
        });
        QVERIFY(harness.submitted());
        id = harness.window->print_session->job_ids().at(0);
        QVERIFY(server->wait_for_job(id) == "completed");
        // The log uses the German decimal comma, while the settings below are read back as
        // numbers.
        QVERIFY(harness.window->log->toPlainText().contains(
            QStringLiteral("Für den Drucker angepasst: Versatz der Rückseiten ausgeglichen (X 1,5 mm, Y -0,5 mm).")));
        // The spooled bytes are what the printer received. Saved as a file, they can be measured
        // with the same function as the booklet.
        write_bytes(folder / "gesendet.pdf", server->spooled_document(id));
        const auto sent = printed_number_centres(folder / "gesendet.pdf");
        const auto own = printed_number_centres(booklet);
        // Two sheets give four sides in the order front, back, front, back, so odd indices are
        // backs.
        QCOMPARE(sent.size(), std::size_t(4));
        QCOMPARE(own.size(), sent.size());
        // Millimetres to points: 1.5 mm is about 4.25 points and -0.5 mm about -1.42. The
        // tolerance of 0.3 points is about a tenth of a millimetre. As y grows upwards in a PDF,
        // the negative value moves the number down.
        const double mm = 72.0 / 25.4;
        for (std::size_t side = 0; side < own.size(); ++side) {
            // The sizes must match before the positions are compared by index.
            QCOMPARE(sent[side].size(), own[side].size());
            // The fronts as they are; the backs moved, seen on themselves, right and down.
            const bool back = side % 2 == 1;
            for (std::size_t i = 0; i < own[side].size(); ++i) {
                QVERIFY(std::abs(sent[side][i][0] - own[side][i][0] - (back ? 1.5 * mm : 0)) < 0.3);
                QVERIFY(std::abs(sent[side][i][1] - own[side][i][1] - (back ? -0.5 * mm : 0)) < 0.3);
            }
        }
        QVERIFY(read_bytes(booklet) == written);

        QSettings stored;
        const QString key = QStringLiteral("paper_path/%1/").arg(QString::fromStdString(DUPLEX_PRINTER));
        // The stored keys are part of what is tested: values saved under these names have to be
        // found again by a later dialog.
        QCOMPARE(stored.value(key + QStringLiteral("back_offset_x_mm")).toDouble(), 1.5);
        QCOMPARE(stored.value(key + QStringLiteral("back_offset_y_mm")).toDouble(), -0.5);
        double x_there = 0;
        // Starts at 1 so that the expected 0 can only come from the other printer's spin box.
        double x_elsewhere = 1;
        harness.print([&](PrintDialog& dialog) {
            x_there = dialog.calibration->offset_x_spin->value();
            dialog.printer_combo->setCurrentIndex(1);
            x_elsewhere = dialog.calibration->offset_x_spin->value();
            return int(QDialog::Rejected);
        });
        QCOMPARE(x_there, 1.5);
        QCOMPARE(x_elsewhere, 0.0);
    }

    // Where the sheets' ink reaches into a printer's margins, the dialog says so and offers the fit,
    // which is kept for that printer; a printer that prints to the edge is told as such.
    void the_printable_area_is_told_and_the_fit_kept_per_printer()
    {
        const std::string framed = "Bindorel-Rand";
        // On A4 of 595 x 842 points this area leaves 12 points at the left (595 - 583 = 12 at the
        // right) and 18 at the bottom (842 - 824 = 18 at the top). The largest margin, 18 points
        // or 6.35 mm, is shown as 6,4 mm.
        server->add_queue(framed, true, "", {{"*ImageableArea A4/A4:", "*ImageableArea A4/A4: \"12 18 583 824\""}});
        Harness harness;
        const TempDir folder;
        const std::string stem = unique_stem("ga");
        // Ink up to the edges is needed here. With numbers alone the content might stay clear of
        // the margins and the dialog would have nothing to warn about.
        QVERIFY(harness.run(folder, stem, false, true));
        const std::string written = read_bytes(folder / (stem + "-druckbogen.pdf"));

        QString borderless;
        bool offered_for_borderless = true;
        QString framed_text;
        bool offered_for_framed = false;
        harness.print([&](PrintDialog& dialog) {
            const int framed_index = dialog.printer_combo->findData(QString::fromStdString(framed));
            // The printer without margins comes first and the framed one last, because the job
            // goes to the printer selected at the end.
            dialog.printer_combo->setCurrentIndex(dialog.printer_combo->findData(QString::fromStdString(DUPLEX_PRINTER)));
            // The printable area may still be on its way after a printer has been chosen, so the
            // label is read only once the area is known.
            if (!QTest::qWaitFor([&] { return dialog.calibration->area_known(); }, SERVER_TIMEOUT_MS)) {
                return int(QDialog::Rejected);
            }
            borderless = dialog.calibration->area_label->text();
            offered_for_borderless = dialog.calibration->fit_check->isVisibleTo(&dialog);
            dialog.printer_combo->setCurrentIndex(framed_index);
            if (!QTest::qWaitFor([&] { return dialog.calibration->area_known(); }, SERVER_TIMEOUT_MS)) {
                return int(QDialog::Rejected);
            }
            framed_text = dialog.calibration->area_label->text();
            offered_for_framed = dialog.calibration->fit_check->isVisibleTo(&dialog);
            dialog.calibration->fit_check->setChecked(true);
            return int(QDialog::Accepted);
        });
        QCOMPARE(borderless, QStringLiteral("Der Drucker druckt A4 bis an den Rand."));
        QVERIFY(!offered_for_borderless);
        // Two sheets have four sides, and the grey fill touches the margins on each of them.
        QCOMPARE(framed_text, QStringLiteral("Auf 4 von 4 Bogenseiten reicht der Inhalt in den Rand, den dieser Drucker "
                                             "nicht bedruckt (Rand bis 6,4 mm): Dort fehlt er im Druck."));
        QVERIFY(offered_for_framed);
        QVERIFY(harness.submitted());
        const int id = harness.window->print_session->job_ids().at(0);
        QVERIFY(server->wait_for_job(id) == "completed");
        QVERIFY(server->spooled_document(id) != written);
        // The area is 571 x 806 points. 571 / 595 is 0.960 and 806 / 842 is 0.957, so the height
        // decides, and 95 % is the largest whole per cent that fits.
        QVERIFY(harness.window->log->toPlainText().contains(
            QStringLiteral("Für den Drucker angepasst: Bögen auf 95 % verkleinert.")));
        // The reduction applies to the copy sent to the printer, not to the file the user keeps.
        QVERIFY(read_bytes(folder / (stem + "-druckbogen.pdf")) == written);

        bool kept = false;
        harness.print([&](PrintDialog& dialog) {
            dialog.printer_combo->setCurrentIndex(dialog.printer_combo->findData(QString::fromStdString(framed)));
            kept = dialog.calibration->fit_check->isChecked();
            return int(QDialog::Rejected);
        });
        QVERIFY(kept);
        server->remove_queue(framed);
    }

    // The alignment sheet goes through the printer as the booklet's sheets do: both sides by the printer,
    // or by hand, the back once its stack is back.
    void the_alignment_sheet_prints_as_the_sheets_do()
    {
        Harness harness;
        const TempDir folder;
        QVERIFY(harness.run(folder, unique_stem("gs"), false));
        QStringList messages;
        QStringList asked;
        harness.print([&](PrintDialog& dialog) {
            // The alignment sheet asks through the calibration's own callback, not through the
            // window's print hooks that serve the booklet.
            dialog.calibration->confirm_reinsert = [&](QWidget*, const QString& name, const bindorel::print::PaperPath&) {
                asked << name;
                return true;
            };
            for (const std::string& printer : {DUPLEX_PRINTER, SIMPLEX_PRINTER}) {
                dialog.printer_combo->setCurrentIndex(dialog.printer_combo->findData(QString::fromStdString(printer)));
                // The spy has to exist before the click, otherwise a signal sent in between would
                // be lost.
                QSignalSpy submitted(dialog.calibration, &bindorel::gui::PrintCalibration::alignment_sheet_submitted);
                dialog.calibration->alignment_sheet_button->click();
                if (!submitted.wait(SERVER_TIMEOUT_MS)) {
                    // Leaving early makes the list shorter, and the size check after the dialog
                    // then fails before messages[0] or messages[1] is read.
                    break;
                }
                messages << dialog.calibration->alignment_message->text();
            }
            return int(QDialog::Rejected);
        });
        QCOMPARE(messages.size(), 2);
        // One question for two prints: the two-sided printer does both sides itself, the other
        // needs the stack back once.
        QCOMPARE(asked, QStringList{QStringLiteral("Ausrichtungsblatt.pdf")});
        const QString both = QStringLiteral("Ausrichtungsblatt an %1 übergeben (Auftrag ").arg(QString::fromStdString(DUPLEX_PRINTER));
        QVERIFY2(messages[0].startsWith(both), qPrintable(messages[0]));
        // What follows the prefix is the job number and a closing ").": for "12)." chopped(2)
        // leaves "12".
        const int both_id = messages[0].mid(both.size()).chopped(2).toInt();
        auto attributes = server->job_attributes(both_id);
        QCOMPARE(attributes["job-name"], std::string("Ausrichtungsblatt.pdf"));
        QCOMPARE(attributes["sides"], std::string("two-sided-short-edge"));
        const QString back = QStringLiteral("Ausrichtungsblatt an %1 übergeben (Rückseite: Auftrag ").arg(QString::fromStdString(SIMPLEX_PRINTER));
        QVERIFY2(messages[1].startsWith(back), qPrintable(messages[1]));
        const int back_id = messages[1].mid(back.size()).chopped(2).toInt();
        QCOMPARE(server->job_attributes(back_id)["job-name"], std::string("Ausrichtungsblatt-rueckseiten.pdf"));
        // The message names only the job for the back. The fronts were sent directly before it
        // with nothing in between, so their number is one lower.
        QCOMPARE(server->job_attributes(back_id - 1)["job-name"], std::string("Ausrichtungsblatt-vorderseiten.pdf"));
        QCOMPARE(server->job_attributes(back_id)["sides"], std::string("one-sided"));
    }

    // In mode order the printer puts the pages on the sheet itself: no offset is made up for and no fit
    // offered, whatever is kept for the printer, and the dialog says why.
    void the_page_order_is_sent_as_it_is()
    {
        Harness harness;
        const TempDir folder;
        const std::string stem = unique_stem("gr");
        // Set up by hand because harness.run() would switch the mode back to sheets.
        harness.window->mode_card()->order_radio()->setChecked(true);
        write_numbered_pdf(folder / (stem + ".pdf"), 8);
        harness.window->paths_card()->input_edit()->setText(bindorel::gui::text_from_path(folder / (stem + ".pdf")));
        harness.window->paths_card()->output_edit()->setText(
            bindorel::gui::text_from_path(folder / (stem + "-seitenfolge.pdf")));
        const qsizetype before = harness.boxes.size();
        harness.window->_process();
        QVERIFY(QTest::qWaitFor([&] { return harness.boxes.size() > before; }, RUN_TIMEOUT_MS));
        const QString printer = QString::fromStdString(DUPLEX_PRINTER);
        QSettings stored;
        // Stored before the dialog opens, so an offset and a fit are really waiting for this
        // printer. Otherwise the test could not tell ignoring them from having none.
        bindorel::gui::remember_calibration(stored, printer, {2, 1}, true);

        bool offset_enabled = true;
        bool fit_offered = true;
        bool told = false;
        harness.print([&](PrintDialog& dialog) {
            offset_enabled = dialog.calibration->offset_x_spin->isEnabled();
            fit_offered = dialog.calibration->fit_check->isVisibleTo(&dialog);
            const QList<QLabel*> labels = dialog.calibration->findChildren<QLabel*>();
            // Searches the labels of the calibration part by their text, so the test depends on
            // the notice being there and not on its position.
            told = std::any_of(labels.begin(), labels.end(), [](const QLabel* label) {
                return label->text().contains(QStringLiteral("nur bei druckfertigen Bögen"));
            });
            return int(QDialog::Accepted);
        });
        QVERIFY(!offset_enabled);
        QVERIFY(!fit_offered);
        QVERIFY(told);
        QVERIFY(harness.submitted());
        const int id = harness.window->print_session->job_ids().at(0);
        QVERIFY(server->wait_for_job(id) == "completed");
        // Although an offset and a fit are stored, the job carries the output file byte for byte.
        QVERIFY(server->spooled_document(id) == read_bytes(folder / (stem + "-seitenfolge.pdf")));
        QVERIFY(!harness.window->log->toPlainText().contains(QStringLiteral("Für den Drucker angepasst")));
        // Printing in this mode must leave the kept offset alone, so that it is still there for
        // the next booklet of sheets.
        QCOMPARE(bindorel::gui::remembered_back_offset(stored, printer), (bindorel::print::BackOffset{2, 1}));
    }

    void the_whole_paper_path_is_remembered_per_printer()
    {
        using bindorel::print::FeedFace;
        using bindorel::print::PaperPath;
        using bindorel::print::StackFace;
        const TempDir folder;
        // A settings file in the temporary folder keeps this test apart from the settings that the
        // window uses.
        QSettings settings(bindorel::gui::text_from_path(folder / "settings.ini"), QSettings::IniFormat);
        // Sets all three members, so a member lost while saving or loading would show in the
        // comparison.
        const PaperPath rear_feed{.face = StackFace::FACE_UP, .turn_backs = true, .feed = FeedFace::FACE_UP};
        bindorel::gui::remember_paper_path(settings, QStringLiteral("Hinten"), rear_feed);
        QVERIFY(bindorel::gui::remembered_paper_path(settings, QStringLiteral("Hinten")) == rear_feed);
        // A printer for which nothing was stored gets the default paper path, not the one last
        // saved.
        QVERIFY(bindorel::gui::remembered_paper_path(settings, QStringLiteral("Kassette")) == PaperPath{});
    }

    void a_cancelled_dialog_does_not_wait_for_a_silent_server()
    {
        StandinIppServer silent(Misbehaviour::SILENT);
        const TempDir folder;
        QSettings settings(bindorel::gui::text_from_path(folder / "settings.ini"), QSettings::IniFormat);
        // Built by hand because no run is needed: four pages fit on one sheet, whose two sides are
        // the two output pages.
        const bindorel::pdf::BookletResult result(
            bindorel::pdf::BookletResult::Fields{.input_pages = 4,
                                                 .padded_pages = 4,
                                                 .blanks_added = 0,
                                                 .sheets = 1,
                                                 .output_pages = 2,
                                                 .mode = bindorel::pdf::OutputMode::SHEETS,
                                                 .output_paths = {"/out/Heft-druckbogen.pdf"}});
        auto dialog = std::make_unique<PrintDialog>(nullptr, result, settings);
        // The listing must have reached the server before the dialog is rejected, otherwise there
        // would be no pending request to walk away from.
        silent.wait_for_connection();
        dialog->reject();
        // Destroying the dialog is the step under test: it has to return although the answer to
        // its request is still outstanding.
        dialog.reset();
        // Gone while the listing of printers still waits on the server: the window was not held up.
        QCOMPARE(silent.open_connections(), 1);
    }

private:
    // A pointer, so that the server starts in initTestCase() and stops in cleanupTestCase()
    // instead of living as long as the test object.
    std::unique_ptr<CupsTestServer> server;
};

BINDOREL_GUI_TEST_MAIN(PrintDialogTest)
#include "print_dialog_test.moc"
