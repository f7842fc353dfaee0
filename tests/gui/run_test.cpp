// The processing run from the window: the checks before a run, real runs on PDFs made in code, the
// window's state after success and failure, opening the output, and closing during a run.

#include "bindorel/gui/main_window.hpp"
#include "bindorel/gui/path_text.hpp"
#include "bindorel/gui/worker.hpp"
#include "support/gui_test_env.hpp"
#include "support/window_harness.hpp"
#include "support/files.hpp"
#include "support/reading.hpp"
#include "support/recipes.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPdfDocument>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <qpdf/QPDF.hh>

#include <filesystem>
#include <memory>
#include <set>

using bindorel::gui::MainWindow;
using bindorel::pdf::OutputMode;
using bindorel::testing::lines_of;
using bindorel::testing::page_count;
using bindorel::testing::RUN_TIMEOUT_MS;
using bindorel::testing::Shown;
using bindorel::testing::TempDir;
using bindorel::testing::text_of;
using Harness = bindorel::testing::WindowHarness;

// Drives a MainWindow through the harness and checks what the user sees before, during and after a
// booklet run. A typical case fills the cards with set_job, starts the work with run() or
// _process(), then compares the recorded message boxes, the widgets and the files on disk. Inputs
// are numbered PDFs made on the spot, so output sizes can be worked out: a sheet holds four pages
// and has two printed sides. Each slot ending in _data feeds rows to the test of the same name.
// Stored settings could carry over from one window to the next, so they are cleared first.
class RunTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again before each data row, so a mode or
    // path stored by one window cannot change the starting state of the next.
    void init() { bindorel::testing::clear_settings(); }

    // ---- The checks before a run ----------------------------------------------------------------

    void checks_refuse_and_change_nothing_data()
    {
        QTest::addColumn<QString>("input");     // "{pdf}" and "{dir}" stand for the fixture's paths
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("signatures");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");

        // Shared by three rows: an empty field, a field of blanks and a path without a file must
        // all end in the same message.
        const QString no_input = QStringLiteral("Bitte wähle eine vorhandene PDF-Datei aus.");
        QTest::newRow("empty input") << "" << "{dir}/x.pdf" << false << "Eingabe fehlt" << no_input;
        QTest::newRow("blank input") << "   " << "{dir}/x.pdf" << false << "Eingabe fehlt" << no_input;
        // The path is well formed, but the test never creates this file, so it is existence that
        // fails here, not the text.
        QTest::newRow("input missing") << "{dir}/fehlt.pdf" << "{dir}/x.pdf" << false << "Eingabe fehlt" << no_input;
        // From this row on the input exists, so the input check passes and the output check is the
        // one that answers.
        QTest::newRow("blank output") << "{pdf}" << "  " << false << "Ausgabe fehlt"
                                      << "Bitte wähle einen Speicherort für die Ausgabe-PDF.";
        QTest::newRow("blank output, signatures") << "{pdf}" << " " << true << "Ausgabe fehlt"
                                                  << "Bitte wähle einen Ausgabeordner für die Bindelagen.";
        // The test writes belegt.txt as an ordinary file, so the path is taken and cannot serve as
        // a folder.
        QTest::newRow("signature output is a file") << "{pdf}" << "{dir}/belegt.txt" << true << "Ausgabe ungültig"
                                                    << "Für Bindelagen muss die Ausgabe ein Ordner sein.";
        // The blanks around the dot matter: the text is not blank, yet without them it names just
        // the current folder and no file.
        QTest::newRow("output is a dot")
            << "{pdf}"
            << " . " << false << "Ausgabe ungültig"
            << "Bitte gib für die Ausgabe-PDF einen Dateinamen an, nicht nur einen Ordner.";
    }

    void checks_refuse_and_change_nothing()
    {
        QFETCH(QString, input);
        QFETCH(QString, output);
        QFETCH(bool, signatures);
        QFETCH(QString, title);
        QFETCH(QString, text);

        // Declared before the harness, so it is destroyed after it: the window is gone before the
        // directory object is.
        TempDir dir;
        const auto pdf = dir / "Heft.pdf";
        bindorel::testing::write_numbered_pdf(pdf, 3);
        bindorel::testing::write_bytes(dir / "belegt.txt", "Datei");
        // The value is taken by copy because QString::replace changes its string in place. Text
        // without a placeholder, such as the row of blanks, comes through unchanged.
        const auto fill = [&](QString value) {
            return value.replace(QStringLiteral("{pdf}"), text_of(pdf))
                .replace(QStringLiteral("{dir}"), text_of(dir.path()));
        };

        Harness h;
        // The output is filled last on purpose: changing the signature box or the input can make
        // the window suggest an output of its own, which would overwrite the row's value.
        h.window->binding_card()->signature_check()->setChecked(signatures);
        h.window->paths_card()->input_edit()->setText(fill(input));
        h.window->paths_card()->output_edit()->setText(fill(output));
        // This line and the 42 below are markers. A run that starts empties the log and sets
        // progress to 0, so finding both again proves that the refusal came before any reset.
        h.window->log->setPlainText(QStringLiteral("frühere Zeile"));
        h.window->progress->setValue(42);
        // Read after the fields are filled, since editing the cards can itself change the status
        // text.
        const QString status_before = h.window->status->text();

        // A refused check starts no worker, so the box must already be recorded when this call
        // returns and no waiting is needed.
        h.window->_process();

        QCOMPARE(h.boxes.size(), 1);
        QCOMPARE(h.boxes[0].icon, QMessageBox::Warning);
        QCOMPARE(h.boxes[0].title, title);
        QCOMPARE(h.boxes[0].text, text);
        QVERIFY(!h.window->worker);
        QVERIFY(h.window->process_button->isEnabled());
        // The field must keep exactly what was typed, blanks included; a refusal neither trims nor
        // corrects it.
        QCOMPARE(h.window->paths_card()->output_edit()->text(), fill(output));
        QCOMPARE(h.window->status->text(), status_before);
        QCOMPARE(h.window->log->toPlainText(), QStringLiteral("frühere Zeile"));
        QCOMPARE(h.window->progress->value(), 42);
    }

    // ---- Real runs ------------------------------------------------------------------------------

    void successful_run_data()
    {
        QTest::addColumn<int>("pages");
        QTest::addColumn<bool>("order");
        QTest::addColumn<int>("sheets");  // 0: no signatures
        QTest::addColumn<QString>("status");
        // Pages of the whole output, or of the first signature's PDF when the run writes several.
        QTest::addColumn<int>("first_pdf_pages");

        // 10 pages are filled up to 12, which is 3 sheets, and each sheet has a front and a back:
        // 6 output pages.
        QTest::newRow("sheets") << 10 << false << 0 << "Fertig. 10 Eingabeseite(n), 3 Blatt/Blätter, 6 A4-Seite(n)."
                                << 6;
        // The same 3 sheets, but this mode writes one output page per booklet page, blanks
        // included: 3 * 4 = 12.
        QTest::newRow("order") << 10 << true << 0 << "Fertig. 10 Eingabeseite(n), 3 Blatt/Blätter, 12 Ausgabeseite(n)."
                               << 12;
        // 50 pages fill up to 52, or 13 sheets, split as 5 + 5 + 3. The first signature therefore
        // holds 5 * 4 = 20 pages.
        QTest::newRow("order, signatures")
            << 50 << true << 5 << "Fertig. 50 Eingabeseite(n), 3 Bindelage(n), 13 Blatt/Blätter, 52 Ausgabeseite(n)."
            << 20;
        // The same split counted in sheet sides: 13 * 2 = 26 in total and 5 * 2 = 10 in the first
        // signature.
        QTest::newRow("sheets, signatures")
            << 50 << false << 5 << "Fertig. 50 Eingabeseite(n), 3 Bindelage(n), 13 Blatt/Blätter, 26 A4-Seite(n)."
            << 10;
    }

    void successful_run()
    {
        QFETCH(int, pages);
        QFETCH(bool, order);
        QFETCH(int, sheets);
        QFETCH(QString, status);
        QFETCH(int, first_pdf_pages);

        TempDir dir;
        const auto input = dir / "Heft.pdf";
        bindorel::testing::write_numbered_pdf(input, pages);
        const bool signatures = sheets > 0;
        // With signatures the output is a folder that receives several files; without them it is a
        // single PDF.
        const auto output = dir / (signatures ? "Lagen" : "Heft-ausgabe.pdf");
        // The 0 of the data row becomes an empty optional here, which is how both the job and
        // set_job are told that no signatures are wanted.
        const std::optional<int> per_signature = signatures ? std::optional<int>(sheets) : std::nullopt;

        // What the job itself reports, to hold the window's log against.
        QStringList job_lines;
        // The reference run writes beside the window's output, so it needs a name of its own. Its
        // log lines are adapted to the other name further down.
        const auto reference = dir / (signatures ? "Referenz" : "Referenz.pdf");
        // Runs the same job directly, without a window or worker, with the same mode and signature
        // size, and collects each reported line in order.
        bindorel::pdf::create_booklet_pdf(
            input, reference, order ? bindorel::pdf::OutputMode::ORDER : bindorel::pdf::OutputMode::SHEETS, {},
            [&](const std::string& line) { job_lines << QString::fromStdString(line); }, per_signature);
        // Guards the later comparison: two empty logs would match and prove nothing.
        QVERIFY(!job_lines.isEmpty());

        Harness h;
        h.set_job(input, text_of(output), order, per_signature);
        QVERIFY(h.run());

        QCOMPARE(h.boxes.size(), 1);
        // The entry holds the progress and the log as recorded with the box, so it shows the state
        // at that moment rather than the state after the run.
        const Shown& box = h.boxes[0];
        QCOMPARE(box.icon, QMessageBox::Information);
        QCOMPARE(box.title, QStringLiteral("PDF fertig"));
        const QString first_line =
            signatures ? QStringLiteral("Die Bindelagen wurden erstellt:") : QStringLiteral("Die PDF wurde erstellt:");
        QCOMPARE(box.text, first_line + QLatin1Char('\n') + text_of(output));
        // Every progress value and log line arrived before the outcome was handled.
        QCOMPARE(box.progress, 100);
        // Apart from the output's name the two logs must be equal, so "Referenz.pdf" is swapped
        // for "Heft-ausgabe.pdf", or "Referenz" for "Lagen", in every line.
        const QString reference_name = text_of(reference.filename());
        const QString output_name = text_of(output.filename());
        QStringList expected_lines;
        // Each line is copied because replace works in place; job_lines itself stays as reported.
        for (QString line : job_lines) {
            expected_lines << line.replace(reference_name, output_name);
        }
        QCOMPARE(box.log, expected_lines);

        QCOMPARE(h.window->status->text(), status);
        QVERIFY(h.window->process_button->isEnabled());
        QVERIFY(h.window->open_button->isEnabled());
        QCOMPARE(h.window->last_output, std::optional<QString>(text_of(output)));

        // In signature mode the two remembered paths differ: last_output is the folder, while
        // last_preview_pdf is the first PDF inside it. Without signatures both name the same file.
        const auto first_pdf = signatures ? output / "Heft-lage-01.pdf" : output;
        QCOMPARE(h.window->last_preview_pdf, std::optional<QString>(text_of(first_pdf)));
        QCOMPARE(page_count(first_pdf), first_pdf_pages);
        if (signatures) {
            // A signature run also leaves its plan as a text file next to the PDFs.
            QVERIFY(std::filesystem::is_regular_file(output / "druckplan.txt"));
        }

        // The preview shows the first output PDF.
        QCOMPARE(h.window->preview_source->currentData().toString(), QStringLiteral("output"));
        QCOMPARE(h.window->active_document, h.window->output_document);
        QCOMPARE(h.window->output_document->pageCount(), first_pdf_pages);
        QCOMPARE(h.window->page_label->text(), QStringLiteral("1 / %1").arg(first_pdf_pages));
    }

    void typed_output_is_corrected_and_reported_in_native_form()
    {
        TempDir dir;
        const auto input = dir / "Heft.pdf";
        bindorel::testing::write_numbered_pdf(input, 4);
        const QString folder = text_of(dir.path());

        Harness h;
        // A misspelt suffix is replaced; the corrected path is written back in native form.
        h.set_job(input, folder + QStringLiteral("//neu/./Heft.final"));
        // The folder "neu" does not exist yet, so this run also has to create it.
        QVERIFY(h.run());
        // Two corrections show here: ".final" is replaced, not extended to ".final.pdf", and
        // "//neu/./" shrinks to "/neu/".
        QCOMPARE(h.window->paths_card()->output_edit()->text(), folder + QStringLiteral("/neu/Heft.pdf"));
        QVERIFY(std::filesystem::is_regular_file(dir / "neu" / "Heft.pdf"));

        // A ".pdf" output is used as typed; the box names its native form.
        const QString typed = folder + QStringLiteral("//neu/./Zwei.PDF");
        h.window->paths_card()->output_edit()->setText(typed);
        QVERIFY(h.run());
        // Unlike the first run, the field keeps its doubled slash and dot: ".PDF" already counts
        // as the right suffix whatever its case, so nothing is written back.
        QCOMPARE(h.window->paths_card()->output_edit()->text(), typed);
        QCOMPARE(h.boxes.back().text,
                 QStringLiteral("Die PDF wurde erstellt:\n") + folder + QStringLiteral("/neu/Zwei.PDF"));
        QCOMPARE(h.window->last_output, std::optional<QString>(folder + QStringLiteral("/neu/Zwei.PDF")));
        // 4 pages fill exactly one sheet, which gives 2 sides.
        QCOMPARE(page_count(dir / "neu" / "Zwei.PDF"), 2);
    }

    void signature_folder_is_created_with_its_parents()
    {
        TempDir dir;
        const auto input = dir / "Heft.pdf";
        // 9 pages fill up to 12, which is 3 sheets. With one sheet per signature that makes the
        // three numbered files expected below.
        bindorel::testing::write_numbered_pdf(input, 9);
        // None of these three levels exists before the run.
        const auto output = dir / "a" / "b" / "Lagen";

        Harness h;
        h.set_job(input, text_of(output), false, 1);
        QVERIFY(h.run());
        QCOMPARE(h.boxes.back().title, QStringLiteral("PDF fertig"));
        for (const char* name : {"Heft-lage-01.pdf", "Heft-lage-02.pdf", "Heft-lage-03.pdf", "druckplan.txt"}) {
            // The file name is passed as the failure message, so a failing loop tells which file
            // was absent.
            QVERIFY2(std::filesystem::is_regular_file(output / name), name);
        }
    }

    void state_moves_through_running_to_the_outcome()
    {
        TempDir dir;
        const auto input = dir / "Heft.pdf";
        bindorel::testing::write_numbered_pdf(input, 200);

        Harness h;
        h.set_job(input, text_of(dir / "Heft-druckbogen.pdf"));
        h.window->log->setPlainText(QStringLiteral("alt"));
        // This returns once the worker is started. The checks that follow look at the running
        // state before the test waits in the event loop again.
        h.window->_process();
        QVERIFY(h.window->worker);
        // Running: both buttons off, a fresh log and progress, nothing to open.
        QVERIFY(!h.window->process_button->isEnabled());
        QVERIFY(!h.window->open_button->isEnabled());
        QCOMPARE(h.window->status->text(), QStringLiteral("PDF wird verarbeitet ..."));
        QCOMPARE(h.window->progress->value(), 0);
        QVERIFY(!h.window->log->toPlainText().contains(QStringLiteral("alt")));
        QVERIFY(!h.window->last_output && !h.window->last_preview_pdf);
        // The job works on the values copied at the start, not on later edits.
        h.window->mode_card()->order_radio()->setChecked(true);
        h.window->paths_card()->output_edit()->setText(text_of(dir / "anders.pdf"));
        // The button coming back on marks the end of the run, and QTRY keeps events flowing until
        // then.
        QTRY_VERIFY_WITH_TIMEOUT(h.window->process_button->isEnabled(), RUN_TIMEOUT_MS);
        QVERIFY(std::filesystem::exists(dir / "Heft-druckbogen.pdf"));
        QVERIFY(!std::filesystem::exists(dir / "anders.pdf"));
        // 200 pages make 50 sheets and 100 sides. The count also proves that the mode was copied
        // at the start: the order mode chosen during the run would have given 200.
        QCOMPARE(page_count(dir / "Heft-druckbogen.pdf"), 100);
    }

    void encrypted_input_after_a_success_fails_cleanly()
    {
        TempDir dir;
        const auto plain = dir / "Heft.pdf";
        bindorel::testing::write_numbered_pdf(plain, 8);
        // Built from the recipe rather than write_numbered_pdf, because the passwords have to be
        // set before the file is written.
        auto recipe = bindorel::testing::numbered_pages(8);
        recipe.user_password = "geheim";
        recipe.owner_password = "besitzer";
        const auto locked = dir / "Gesperrt.pdf";
        bindorel::testing::write_pdf(locked, recipe);

        Harness h;
        h.set_job(plain, text_of(dir / "Heft-druckbogen.pdf"));
        QVERIFY(h.run());
        QVERIFY(h.window->open_button->isEnabled());
        QCOMPARE(h.window->active_document, h.window->output_document);

        h.window->paths_card()->input_edit()->setText(text_of(locked));
        // Set after the input, so that a suggestion made for the new input cannot replace it.
        h.window->paths_card()->output_edit()->setText(text_of(dir / "Gesperrt-druckbogen.pdf"));
        // Puts the preview back on the old output in case the new input moved it. The entry is
        // looked up by its stored value, not by its visible label.
        h.window->preview_source->setCurrentIndex(h.window->preview_source->findData(QStringLiteral("output")));
        // Kept for an identity check at the end; the document must be the very same object, not an
        // equal one.
        const QPdfDocument* shown = h.window->active_document;
        // True here means that the outcome arrived, not that it was a success; the box below tells
        // which it was.
        QVERIFY(h.run());

        const QString message = QStringLiteral("Verschlüsselte PDFs werden nicht unterstützt.");
        const Shown& box = h.boxes.back();
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.title, QStringLiteral("Fehler"));
        QCOMPARE(box.text, message);
        QCOMPARE(h.window->status->text(), QStringLiteral("Fehler beim Erstellen der PDF."));
        // The log line carries the prefix, while the box shows the bare message under its own
        // title.
        QCOMPARE(lines_of(h.window->log).last(), QStringLiteral("Fehler: ") + message);
        QVERIFY(h.window->process_button->isEnabled());
        // The first run's file still exists, but a failed run drops it as the current result, so
        // there is nothing left to open.
        QVERIFY(!h.window->open_button->isEnabled());
        QVERIFY(!h.window->last_output && !h.window->last_preview_pdf);
        QVERIFY(!std::filesystem::exists(dir / "Gesperrt-druckbogen.pdf"));
        // The preview pane is left as it was.
        QCOMPARE(h.window->active_document, shown);
    }

    void output_that_is_the_input_is_refused_in_the_error_box()
    {
        TempDir dir;
        const auto input = dir / "Heft.pdf";
        bindorel::testing::write_numbered_pdf(input, 8);
        // The whole content is kept, since comparing page counts would miss a file rewritten with
        // the same number of pages.
        const std::string original = bindorel::testing::read_bytes(input);

        // Refused by the checks before a run, in the error box of a failed run.
        Harness h;
        h.set_job(input, text_of(input));
        h.window->_process();
        const QString message = QStringLiteral("Die Ausgabe darf nicht die Eingabe-PDF selbst sein.");
        QCOMPARE(h.boxes.size(), 1);
        QCOMPARE(h.boxes.back().icon, QMessageBox::Critical);
        QCOMPARE(h.boxes.back().title, QStringLiteral("Fehler"));
        QCOMPARE(h.boxes.back().text, message);
        // Comparing the whole log, not just its last line, shows that no job line came before the
        // error.
        QCOMPARE(lines_of(h.window->log), QStringList{QStringLiteral("Fehler: ") + message});
        QVERIFY(!h.window->worker);
        QVERIFY(h.window->process_button->isEnabled());
        QCOMPARE(bindorel::testing::read_bytes(input), original);
    }

    void error_without_text_shows_an_empty_box()
    {
        Harness h;
        // Calls the failure handler directly, so neither a PDF nor a worker is needed to reach
        // this case.
        h.window->_failed(QString());
        QCOMPARE(h.boxes.size(), 1);
        QCOMPARE(h.boxes[0].title, QStringLiteral("Fehler"));
        // Qt treats a null and an empty QString as equal, so either form passes.
        QCOMPARE(h.boxes[0].text, QString());
        // The prefix is logged even without a message, trailing blank included.
        QCOMPARE(h.window->log->toPlainText(), QStringLiteral("Fehler: "));
    }

    void failed_check_after_success_keeps_the_result()
    {
        TempDir dir;
        const auto input = dir / "Heft.pdf";
        bindorel::testing::write_numbered_pdf(input, 6);
        const QString output = text_of(dir / "Heft-druckbogen.pdf");

        Harness h;
        h.set_job(input, output);
        QVERIFY(h.run());
        const QString status = h.window->status->text();

        // Blanks make the very first check fail, so the run stops before it resets anything.
        h.window->paths_card()->input_edit()->setText(QStringLiteral("   "));
        h.window->_process();
        QCOMPARE(h.boxes.back().title, QStringLiteral("Eingabe fehlt"));
        // A run that really starts clears last_output at once; one stopped by a check must leave
        // it alone.
        QCOMPARE(h.window->last_output, std::optional<QString>(output));
        // The result stays, but the buttons wait until the choices describe it again.
        QVERIFY(!h.window->open_button->isEnabled());
        QVERIFY(!h.window->print_button->isEnabled());
        // Restoring the input is enough to turn the button on again, without a new run, because
        // the other choices never changed.
        h.window->paths_card()->input_edit()->setText(text_of(input));
        QVERIFY(h.window->open_button->isEnabled());
        QCOMPARE(h.window->status->text(), status);
    }

    void open_output_hands_the_result_to_the_desktop()
    {
        // Takes the desktop's place as receiver, so the test can read what would have been opened.
        bindorel::testing::StandInLauncher launcher;

        TempDir dir;
        const auto input = dir / "Heft mit Leerzeichen.pdf";
        bindorel::testing::write_numbered_pdf(input, 5);
        // The blanks, the dollar sign and the semicolon would be split or expanded if the path
        // ever went through a shell, so this name shows that it is handed over literally.
        const auto output = dir / "Lagen $HOME; x";

        Harness h;
        // Before any success there is nothing to open.
        QCOMPARE(launcher.received([&] { h.window->_open_output(); }, 500), QString());
        h.set_job(input, text_of(output), false, 1);
        QVERIFY(h.run());
        // With signatures the folder is opened, not one of its PDFs, and its path must arrive
        // whole.
        QCOMPARE(launcher.received([&] { h.window->_open_output(); }), text_of(output) + QLatin1Char('\n'));

        // Once the output is gone, the button does nothing.
        std::filesystem::remove_all(output);
        // The window still remembers the path here, so a remembered result alone must not be
        // enough to launch something.
        QCOMPARE(launcher.received([&] { h.window->_open_output(); }, 500), QString());
    }

    // ---- Responsiveness and the end of the window ------------------------------------------------

    void window_stays_responsive_during_a_long_run()
    {
        TempDir dir;
        const auto input = dir / "Lang.pdf";
        // Long enough to leave time for using the window while the job is under way.
        bindorel::testing::write_numbered_pdf(input, 1000);
        const auto other = dir / "Kurz.pdf";
        bindorel::testing::write_numbered_pdf(other, 5);

        Harness h;
        h.set_job(input, text_of(dir / "Lang-druckbogen.pdf"));
        std::set<int> progress_seen;
        // Collects the distinct values the bar announces. The ticker below samples the bar
        // separately, once per turn of the event loop.
        QObject::connect(h.window->progress, &QProgressBar::valueChanged, h.window.get(),
                         [&](int value) { progress_seen.insert(value); });
        int turns = 0;
        int turns_with_progress_between = 0;
        int last_value = -1;
        QTimer ticker;
        // A zero interval fires each time the event loop has dealt with its pending events, so the
        // number of ticks tells how often the loop got to run.
        ticker.setInterval(0);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            ++turns;
            const int value = h.window->progress->value();
            // 0 and 100 are left out because the start and end values alone show no movement.
            // Samples of 0, 7, 7, 12, 100 would count two turns: the first 7 and the 12.
            if (value != last_value && value > 0 && value < 100) {
                ++turns_with_progress_between;
            }
            last_value = value;
        });

        // Taken before the start, so the wait below recognises this run's box by the growing
        // count.
        const qsizetype before = h.boxes.size();
        h.window->_process();
        ticker.start();

        // While the job runs, the live check reads another PDF and the preview pages through it.
        QTRY_VERIFY_WITH_TIMEOUT(h.window->progress->value() > 15, RUN_TIMEOUT_MS);
        // Goes into the report only; nothing is asserted on it, as the job's speed depends on the
        // machine.
        const bool ran_meanwhile = h.window->worker->isRunning();
        h.window->paths_card()->input_edit()->setText(text_of(other));
        // The preview has the new document as soon as the text is set, hence a plain compare; the
        // analysis label follows later and has to be waited for.
        QCOMPARE(h.window->input_document->pageCount(), 5);
        h.window->_jump_relative(+1);
        h.window->_jump_relative(+1);
        // A new input starts at page 1, so two steps forward lead to page 3.
        QCOMPARE(h.window->page_label->text(), QStringLiteral("3 / 5"));
        QTRY_VERIFY2(h.window->check_card()->analysis_label()->text().startsWith(QStringLiteral("5 Eingabeseite(n)")),
                     qPrintable(h.window->check_card()->analysis_label()->text()));

        // Waits for the box rather than the button, so that the outcome is known to have been
        // handled.
        QVERIFY(QTest::qWaitFor([&] { return h.boxes.size() > before; }, RUN_TIMEOUT_MS));
        ticker.stop();
        qInfo("1000 pages: %d event-loop turns, %d distinct progress values, %d turns saw a new value "
              "between 0 and 100, still running after the edits: %s",
              turns, int(progress_seen.size()), turns_with_progress_between, ran_meanwhile ? "yes" : "no");
        QCOMPARE(h.boxes.back().title, QStringLiteral("PDF fertig"));
        // 1000 pages make 250 sheets and 500 sides, whereas the 5-page file chosen meanwhile would
        // have given 4.
        QCOMPARE(page_count(dir / "Lang-druckbogen.pdf"), 500);
        // Progress moved visibly: the event loop kept turning and met many intermediate values.
        QVERIFY2(progress_seen.size() >= 20, qPrintable(QString::number(progress_seen.size())));
        QVERIFY2(turns_with_progress_between >= 5, qPrintable(QString::number(turns_with_progress_between)));
        // The edits above did not reach the job: its result is the long document's, and the window says
        // that its buttons no longer fit the input now chosen.
        QCOMPARE(h.window->last_summary, QStringLiteral("1000 Eingabeseite(n), 250 Blatt/Blätter, 500 A4-Seite(n)."));
        // The summary and the visible status are kept apart: the hint replaces the text on
        // display, while last_summary still holds the result.
        QCOMPARE(h.window->status->text(),
                 QStringLiteral("Die Auswahl passt nicht mehr zur letzten Ausgabe (Lang-druckbogen.pdf). Für "
                                "„Ausgabe öffnen“ und „Drucken…“ bitte neu erzeugen."));
        QVERIFY(!h.window->open_button->isEnabled());
    }

    void closing_during_a_run_finishes_the_file_data()
    {
        QTest::addColumn<bool>("destroy_at_once");
        // The program ends while the window waits (the session ends, say): its end must wait for the job.
        QTest::newRow("window destroyed at once") << true;
        // The event loop goes on while the job ends: the window closes itself then, without its outcome.
        QTest::newRow("job ends while events run") << false;
    }

    void closing_during_a_run_finishes_the_file()
    {
        QFETCH(bool, destroy_at_once);
        TempDir dir;
        const auto input = dir / "Lang.pdf";
        bindorel::testing::write_numbered_pdf(input, 1200);
        const auto output = dir / "Lang-seitenfolge.pdf";

        // Held by pointer with the window inside it, so the window can be destroyed on its own
        // while the harness and its recorded boxes live on.
        auto h = std::make_unique<Harness>();
        h->set_job(input, text_of(output), true);
        // The window has to be visible first, or the isVisible checks below would have nothing to
        // show.
        h->window->show();
        h->window->_process();
        // A precondition for the rest: without a running job the window would have no reason to
        // refuse closing.
        QVERIFY(h->window->worker && h->window->worker->isRunning());

        // The window stays, says that it is finishing the file and shows a busy cursor; a second
        // attempt changes nothing.
        for (int attempt = 0; attempt < 2; ++attempt) {
            // QWidget::close returns false when the close event is ignored, so this is the refusal
            // itself.
            QVERIFY(!h->window->close());
            QVERIFY(h->window->isVisible());
            QCOMPARE(h->window->status->text(), QStringLiteral("Die PDF wird noch fertig geschrieben …"));
            // Override cursors belong to the whole application and are stacked. If the second
            // attempt pushed another one, restoring one would leave one behind, and the check
            // after the window's end would find it.
            QVERIFY(QGuiApplication::overrideCursor() != nullptr);
            QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
            // Disabling the central widget disables the cards inside it too, so nothing can be
            // edited while the file is finished.
            QVERIFY(!h->window->centralWidget()->isEnabled());
        }

        if (!destroy_at_once) {
            QTRY_VERIFY_WITH_TIMEOUT(!h->window->isVisible(), 120000);
            // The worker object is still held after the window closes; only its thread has ended.
            QVERIFY(!h->window->worker->isRunning());
            // The delayed close must store the settings just as an ordinary one does; "order" is
            // the mode given to set_job above.
            QCOMPARE(h->window->settings->value(QStringLiteral("mode")).toString(), QStringLiteral("order"));
            QVERIFY(h->window->settings->contains(QStringLiteral("geometry")));
            // The job has ended: whatever it could still have posted is handled here.
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            QCOMPARE(h->boxes.size(), 0);
        }
        // In the first row the job may still be running here. The file is inspected right after,
        // without waiting, so destroying the window must not return before the job is done.
        h->window.reset();
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
        // Someone who closed the window gets no result box, however the run ended.
        QCOMPARE(h->boxes.size(), 0);
        QVERIFY(std::filesystem::is_regular_file(output));
        // 1200 is a multiple of four, so the order output needs no blank pages and keeps its
        // length.
        QCOMPARE(page_count(output), 1200);
        // The job wrote under a temporary name and renamed it; nothing else is left behind.
        int files = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            ++files;
        }
        // The input and the finished output; a leftover temporary file would make it three.
        QCOMPARE(files, 2);
    }

    void result_buttons_follow_the_choices_data()
    {
        QTest::addColumn<QString>("change");
        // The row's name is also its value and selects the branch in the toggle below; anything
        // not matched there falls through to "output".
        for (const char* change : {"input", "mode", "signatures", "sheet", "output"}) {
            QTest::newRow(change) << change;
        }
    }

    // "Ausgabe öffnen" and "Drucken…" act on the last run's output only while the cards still describe it.
    void result_buttons_follow_the_choices()
    {
        QFETCH(QString, change);
        TempDir dir;
        const auto input = dir / "Heft.pdf";
        const auto other = dir / "Anders.pdf";
        bindorel::testing::write_numbered_pdf(input, 8);
        bindorel::testing::write_numbered_pdf(other, 4);
        Harness h;
        h.set_job(input, text_of(dir / "Heft-druckbogen.pdf"));
        QVERIFY(h.run());
        // Kept so that undoing the change can be shown to bring back the very same text.
        const QString done = h.window->status->text();
        QVERIFY(h.window->open_button->isEnabled());
        QVERIFY(h.window->print_button->isEnabled());

        // Moves one choice away from the last run with true and back with false. Each branch
        // leaves the other choices as they were, so a single difference has to be enough to turn
        // the buttons off.
        const auto toggle = [&](bool away) {
            if (change == QLatin1String("input")) {
                h.window->paths_card()->input_edit()->setText(text_of(away ? other : input));
                // A new input can bring its own suggested output. Writing the old one back leaves
                // the input as the only difference.
                h.window->paths_card()->output_edit()->setText(text_of(dir / "Heft-druckbogen.pdf"));
            } else if (change == QLatin1String("mode")) {
                (away ? h.window->mode_card()->order_radio() : h.window->mode_card()->sheets_radio())->click();
            } else if (change == QLatin1String("signatures")) {
                // A click flips the box, so the direction is not needed: the first call ticks it
                // and the second unticks it.
                h.window->binding_card()->signature_check()->click();
            } else if (change == QLatin1String("sheet")) {
                QComboBox* sheet = h.window->options_card()->sheet_combo();
                // The sheet size has no influence on the output path, so this covers a change that
                // no path comparison would notice.
                sheet->setCurrentIndex(away ? 1 : 0);
            } else {
                h.window->paths_card()->output_edit()->setText(text_of(dir / (away ? "Neu.pdf" : "Heft-druckbogen.pdf")));
            }
        };
        toggle(true);
        QVERIFY(!h.window->open_button->isEnabled());
        QVERIFY(!h.window->print_button->isEnabled());
        QCOMPARE(h.window->status->text(),
                 QStringLiteral("Die Auswahl passt nicht mehr zur letzten Ausgabe (Heft-druckbogen.pdf). Für "
                                "„Ausgabe öffnen“ und „Drucken…“ bitte neu erzeugen."));
        toggle(false);
        if (change == QLatin1String("mode") || change == QLatin1String("signatures")) {
            // The kind of output chosen back suggests the same output again.
            QCOMPARE(h.window->paths_card()->output_edit()->text(), text_of(dir / "Heft-druckbogen.pdf"));
        }
        QVERIFY(h.window->open_button->isEnabled());
        QVERIFY(h.window->print_button->isEnabled());
        // The hint must give way to the run's own summary, not to an empty or new text.
        QCOMPARE(h.window->status->text(), done);
    }

    // ---- Outputs of other documents --------------------------------------------------------------

    void replacing_another_documents_output_asks_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<bool>("yes");
        // Whether a question is expected at all; where it is false, the value of "yes" plays no
        // part.
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("after");  // what the output holds then: "p8", "p12" or "alt" (untouched)
        QTest::newRow("typed output of the previous input, kept") << "typed, next input" << false << true << "p8";
        QTest::newRow("typed output of the previous input, replaced") << "typed, next input" << true << true << "p12";
        // Chosen before it exists, the new input leaves the previous suggestion in the field, so
        // the run would hit the earlier document's output.
        QTest::newRow("suggestion kept for an input made later") << "input made later" << false << true << "p8";
        // No question here, because the file came from the same input during the same session.
        QTest::newRow("same input again to its typed output") << "same input again" << false << false << "p8";
        // Nothing has run in this window yet; the output's name alone, derived from the input's,
        // is enough to go ahead.
        QTest::newRow("own suggestion from an earlier session") << "own suggestion" << false << false << "p8";
        QTest::newRow("typed output from elsewhere, kept") << "foreign file" << false << true << "alt";
        QTest::newRow("typed output from elsewhere, replaced") << "foreign file" << true << true << "p8";
        // A plan already lying in the folder marks it as holding another result; the empty folder
        // of the next row has none and is used without asking.
        QTest::newRow("signature folder with another plan, kept") << "foreign plan" << false << true << "alt";
        QTest::newRow("empty signature folder") << "empty folder" << false << false << "p8";
    }

    void replacing_another_documents_output_asks()
    {
        QFETCH(QString, scenario);
        QFETCH(bool, yes);
        QFETCH(bool, asked);
        QFETCH(QString, after);
        TempDir dir;
        const auto p8 = dir / "p8.pdf";
        const auto p12 = dir / "p12.pdf";
        bindorel::testing::write_numbered_pdf(p8, 8);
        bindorel::testing::write_numbered_pdf(p12, 12);
        const auto typed = dir / "Vereinsheft.pdf";
        const auto folder = dir / "Druck";
        Harness h;
        // The answer the harness gives when the window asks a question.
        h.yes = yes;

        // What lies there before, and the run that may replace it; `output` is what that run writes.
        bindorel::pdf::Path output = typed;
        bindorel::pdf::Path input = p8;
        if (scenario == QLatin1String("typed, next input")) {
            h.set_job(p8, text_of(typed));
            QVERIFY(h.run());
            h.set_job(p12, text_of(typed));
            // Follows the input last chosen, since the question has to name that one.
            input = p12;
        } else if (scenario == QLatin1String("input made later")) {
            output = dir / "p8-druckbogen.pdf";
            h.set_job(p8, text_of(output));  // as the window suggests it
            QVERIFY(h.run());
            QCOMPARE(h.window->paths_card()->output_edit()->text(), text_of(output));
            // The path is entered while no such file exists and the file is written just
            // afterwards, so the input check of the run passes although the output was never
            // suggested anew.
            input = dir / "Heft2.pdf";
            h.window->paths_card()->input_edit()->setText(text_of(input));
            bindorel::testing::write_numbered_pdf(input, 12);
        } else if (scenario == QLatin1String("same input again")) {
            h.set_job(p8, text_of(typed));
            QVERIFY(h.run());
            // Overwrites the first result with a marker. Without it, a second run that wrote
            // nothing would look the same as one that worked.
            bindorel::testing::write_bytes(typed, "alt");
        } else if (scenario == QLatin1String("own suggestion")) {
            output = dir / "p8-druckbogen.pdf";
            bindorel::testing::write_bytes(output, "alt");
            h.set_job(p8, text_of(output));
        } else if (scenario == QLatin1String("foreign file")) {
            bindorel::testing::write_bytes(typed, "alt");
            h.set_job(p8, text_of(typed));
        } else {
            std::filesystem::create_directory(folder);
            if (scenario == QLatin1String("foreign plan")) {
                bindorel::testing::write_bytes(folder / "druckplan.txt", "alt");
            }
            // The run's target is the folder, but the plan inside it is the file whose content
            // shows whether anything was replaced.
            output = folder / "druckplan.txt";
            h.set_job(p8, text_of(folder), false, 5);
        }
        // Drops the dialogs of the preparing runs, so the first entry left belongs to the run
        // under test.
        h.dialogs.clear();

        const qsizetype boxes_before = h.boxes.size();
        const bindorel::gui::Worker* earlier = h.window->worker.get();
        h.window->_process();
        // A declined question starts no worker and brings no box, so waiting then would only run
        // into the timeout.
        if (h.window->worker.get() != earlier) {
            QVERIFY(QTest::qWaitFor([&] { return h.boxes.size() > boxes_before; }, RUN_TIMEOUT_MS));
        }
        // The question has to come first; a result box in front of it would mean the run went
        // ahead unasked.
        const bool was_asked = !h.dialogs.isEmpty() && h.dialogs.front().kind == QLatin1String("question");
        QCOMPARE(was_asked, asked);
        if (asked) {
            QCOMPARE(h.dialogs.front().title, QStringLiteral("Ausgabe ersetzen?"));
            // For signatures the user is asked about the folder as chosen, not about the plan file
            // inside it.
            const QString target = text_of(output.filename() == "druckplan.txt" ? folder : output);
            QVERIFY2(h.dialogs.front().text.contains(target), qPrintable(h.dialogs.front().text));
            QVERIFY2(h.dialogs.front().text.contains(text_of(input)), qPrintable(h.dialogs.front().text));
        }
        // Declined, nothing runs and nothing changes.
        QCOMPARE(h.boxes.size() > boxes_before, !asked || yes);
        if (after == QLatin1String("alt")) {
            QCOMPARE(bindorel::testing::read_bytes(output), std::string("alt"));
        } else if (output.filename() == "druckplan.txt") {
            // The plan is text and has no pages to count, so losing the marker is the sign that it
            // was rewritten.
            QVERIFY(bindorel::testing::read_bytes(output) != "alt");
        } else {
            // 8 pages give 2 sheets and 4 sides, 12 pages give 3 sheets and 6 sides, so the count
            // tells which input the file came from.
            QCOMPARE(page_count(output), after == QLatin1String("p8") ? 4 : 6);
        }
    }

    void a_run_carries_what_the_cards_chose_data()
    {
        QTest::addColumn<bool>("order");
        QTest::addColumn<int>("sheets");        // 0: no signatures
        QTest::addColumn<int>("thickness");     // set in the card, whatever the mode
        QTest::addColumn<QString>("typed");     // the output's name as typed, beside the input
        QTest::addColumn<QString>("written");   // the output the run writes
        QTest::addColumn<int>("counted");       // the thickness the run uses
        QTest::newRow("sheets") << false << 0 << 25 << "Heft-neu.pdf" << "Heft-neu.pdf" << 25;
        // The card still holds 25, but the request must carry 0: in this mode the thickness is not
        // used.
        QTest::newRow("order: no thickness") << true << 0 << 25 << "Reihe.pdf" << "Reihe.pdf" << 0;
        // ".txt" is replaced by ".pdf". The folder name in the next row has no suffix and must not
        // be given one.
        QTest::newRow("a name without .pdf gets it") << false << 0 << 0 << "Neu.txt" << "Neu.pdf" << 0;
        QTest::newRow("signatures into a folder") << false << 2 << 10 << "Lagen" << "Lagen" << 10;
    }

    void a_run_carries_what_the_cards_chose()
    {
        QFETCH(bool, order);
        QFETCH(int, sheets);
        QFETCH(int, thickness);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QFETCH(int, counted);
        TempDir dir;
        const auto input = dir / "Heft.pdf";
        bindorel::testing::write_numbered_pdf(input, 12);

        // Both paths typed with blanks around them; the mode set from code, as a restored setting is.
        Harness h;
        h.set_job(input, QStringLiteral(" ") + text_of(dir / typed.toStdString()) + QStringLiteral("  "), order,
                  sheets > 0 ? std::optional<int>(sheets) : std::nullopt);
        // The input is set again after the output, so this also shows that the typed output
        // outlasts a later edit of the input field.
        h.window->paths_card()->input_edit()->setText(QStringLiteral("  ") + text_of(input) + QStringLiteral(" "));
        h.window->options_card()->sheet_combo()->setCurrentIndex(
            h.window->options_card()->sheet_combo()->findData(QStringLiteral("letter")));
        h.window->options_card()->rtl_check()->setChecked(true);
        // Set in every row, including the order mode, where the request has to leave it out.
        h.window->options_card()->thickness_spin()->setValue(thickness);

        // Built from the row alone, without asking the window, so a mistake in reading the cards
        // cannot hide on both sides of the comparison.
        const bindorel::pdf::JobRequest expected{
            .input = input,
            .output = dir / written.toStdString(),
            .mode = order ? OutputMode::ORDER : OutputMode::SHEETS,
            .sheets_per_signature = sheets > 0 ? std::optional<int>(sheets) : std::nullopt,
            .options = {.sheet = bindorel::pdf::SheetSize::LETTER,
                        .paper_thickness_hundredths = counted,
                        .right_to_left = true},
        };
        QVERIFY(h.run());
        QVERIFY2(h.boxes.last().title == QStringLiteral("PDF fertig"), qPrintable(h.boxes.last().text));
        // The one request the run carried out, and the field showing the output it wrote.
        QVERIFY(h.window->worker->request == expected);
        // Trimmed before comparing because the blanks around a path may remain in the field; the
        // path itself must already be the corrected one.
        QCOMPARE(h.window->paths_card()->output_edit()->text().trimmed(), text_of(expected.output));
        // Reading the cards again must give the same request, although the field may have changed
        // from "Neu.txt" to "Neu.pdf" in the meantime.
        QVERIFY(h.window->request() == expected);
        // The options come back with the result as well, so they can be followed from the cards
        // through the request to the finished job.
        QCOMPARE(h.window->worker->finished_result->options(), expected.options);
    }

    void a_second_run_replaces_the_first_worker()
    {
        TempDir dir;
        const auto input = dir / "Heft.pdf";
        bindorel::testing::write_numbered_pdf(input, 12);

        Harness h;
        h.set_job(input, text_of(dir / "eins.pdf"));
        QVERIFY(h.run());
        QCOMPARE(h.window->status->text(),
                 QStringLiteral("Fertig. 12 Eingabeseite(n), 3 Blatt/Blätter, 6 A4-Seite(n)."));

        // The mode goes first, since switching it suggests a new output that would overwrite
        // "zwei.pdf".
        h.window->mode_card()->order_radio()->setChecked(true);
        h.window->paths_card()->output_edit()->setText(text_of(dir / "zwei.pdf"));
        QVERIFY(h.run());
        // The window must hold the second run's worker now; a kept first one would still name
        // "eins.pdf".
        QCOMPARE(h.window->worker->request.output, dir / "zwei.pdf");
        QCOMPARE(h.window->status->text(),
                 QStringLiteral("Fertig. 12 Eingabeseite(n), 3 Blatt/Blätter, 12 Ausgabeseite(n)."));
        // One box per run: the first worker must not report again once it has been replaced.
        QCOMPARE(h.boxes.size(), 2);
        QCOMPARE(page_count(dir / "zwei.pdf"), 12);
    }
};

// Supplies the program's entry point for this test class. The include after it is needed because a
// Q_OBJECT class defined in a .cpp file gets its meta-object code from moc, which has to follow
// the class.
BINDOREL_GUI_TEST_MAIN(RunTest)
#include "run_test.moc"
