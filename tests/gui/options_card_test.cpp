// The card "Erweitert": collapsed by default, the texts that name the sheet, the paper thickness only
// in mode "sheets", the options in the live check and a run, and the settings that keep them.

#include "bindorel/gui/cards/options_card.hpp"
#include "bindorel/gui/main_window.hpp"
#include "bindorel/gui/sheet_texts.hpp"
#include "support/gui_test_env.hpp"
#include "support/files.hpp"
#include "support/recipes.hpp"
#include "support/window_harness.hpp"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSplitter>
#include <QSettings>
#include <QSpinBox>

#include <qpdf/QPDF.hh>

#include <memory>

using bindorel::gui::MainWindow;
using bindorel::pdf::BookletOptions;
using bindorel::pdf::OutputMode;
using bindorel::pdf::PageScale;
using bindorel::pdf::SheetSize;
using bindorel::testing::button_with_text;
using bindorel::testing::quiet_window;
using bindorel::testing::recording_window;
using bindorel::testing::Shown;
using bindorel::testing::text_of;

namespace {

// Selects the entry by its stored key, such as "small" or "cut-stack", so the tests depend neither
// on the order of the entries nor on their German text. A key the combo does not hold makes
// findData return -1, which leaves the combo without a selection instead of failing here.
void choose_layout(MainWindow& window, const QString& value)
{
    QComboBox* combo = window.options_card()->layout_combo();
    combo->setCurrentIndex(combo->findData(value));
}

void choose_sheet(MainWindow& window, const QString& value)
{
    window.options_card()->sheet_combo()->setCurrentIndex(window.options_card()->sheet_combo()->findData(value));
}

}  // namespace

// Each test builds a real MainWindow, works its cards the way a user would, and then compares
// request().options, the visible texts or the stored settings. QSettings is the state that
// outlives a window: several tests write it before building one, or build a second window to see
// what the first left behind. Windows that are never shown are tested with isHidden(), since
// isVisible() is false for every child of an unshown window.
class OptionsCardTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls this before each test function and again before each data row, so no row starts
    // with the sheet, layout or mode an earlier one left in the settings.
    void init() { bindorel::testing::clear_settings(); }

    void collapsed_by_default_and_names_what_is_set()
    {
        auto window = quiet_window();
        QVERIFY(window->options_card()->options_body()->isHidden());
        QCOMPARE(window->options_card()->options_toggle()->text(), QStringLiteral("Anzeigen"));
        QVERIFY(window->options_card()->options_summary()->isHidden());
        // Compares the whole struct with its defaults, so an option that a fresh window sets by
        // accident fails here even if no other line names it.
        QCOMPARE(window->request().options, BookletOptions{});
        QCOMPARE(window->options_card()->sheet_combo()->currentData().toString(), QStringLiteral("a4"));
        QCOMPARE(window->options_card()->thickness_spin()->text(), QStringLiteral("aus"));

        window->options_card()->options_toggle()->click();
        QVERIFY(!window->options_card()->options_body()->isHidden());
        QCOMPARE(window->options_card()->options_toggle()->text(), QStringLiteral("Ausblenden"));

        choose_sheet(*window, QStringLiteral("a3"));
        window->options_card()->rtl_check()->click();
        // The spin box counts in hundredths of a millimetre: 10 is shown as 0,10 mm, and 0 as
        // "aus", the text checked above for a fresh window.
        window->options_card()->thickness_spin()->setValue(10);
        QCOMPARE(window->options_card()->thickness_spin()->text(), QStringLiteral("0,10 mm"));
        QVERIFY(window->options_card()->options_summary()->isHidden());  // shown only while the card is collapsed
        window->options_card()->options_toggle()->click();
        QVERIFY(window->options_card()->options_body()->isHidden());
        QVERIFY(!window->options_card()->options_summary()->isHidden());
        // The summary has its own fixed order. The binding was switched before the thickness was
        // set, yet the thickness is named first.
        QCOMPARE(window->options_card()->options_summary()->text(),
                 QStringLiteral("Bogen A3, Papierstärke 0,10 mm, Bindung rechts"));
        QCOMPARE(window->request().options,
                 (BookletOptions{.sheet = SheetSize::A3, .paper_thickness_hundredths = 10, .right_to_left = true}));
    }

    // QtTest pairs this with the test of the same name without "_data" and runs that test once per
    // row. Two window sizes are crossed with three and four set options, because both a narrower
    // panel and a longer text can push the layout too wide.
    void collapsed_summary_wraps_inside_the_panel_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("right_to_left");  // the fourth option
        QTest::newRow("minimum size, three options") << QSize(1080, 720) << false;
        QTest::newRow("minimum size, four options") << QSize(1080, 720) << true;
        QTest::newRow("initial size, three options") << QSize(1280, 820) << false;
        QTest::newRow("initial size, four options") << QSize(1280, 820) << true;
    }

    void collapsed_summary_wraps_inside_the_panel()
    {
        // The options as a previous start left them: a window that starts like this must not look broken.
        QFETCH(QSize, size);
        QFETCH(bool, right_to_left);
        {
            // The inner block destroys this object before the window is built, so the values are
            // in the store when the window reads its settings.
            QSettings settings;
            settings.setValue(QStringLiteral("sheet_size"), QStringLiteral("letter"));
            settings.setValue(QStringLiteral("turn_landscape"), true);
            settings.setValue(QStringLiteral("paper_thickness_hundredths"), 25);
            settings.setValue(QStringLiteral("right_to_left"), right_to_left);
            // The summary is shown only while the card is collapsed, so this value is a
            // precondition of everything measured below.
            settings.setValue(QStringLiteral("options_expanded"), false);
        }
        auto window = quiet_window();
        window->resize(size);
        window->show();
        // Sizes and positions mean something only once the window is on screen and laid out. This
        // test therefore shows its window and can use isVisible() below.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QLabel* summary = window->options_card()->options_summary();
        QVERIFY(summary->isVisible());
        // Counts the separators between the options: Letter, landscape and thickness give 2, and
        // the binding adds a third. The decimal comma in "0,25 mm" is followed by a digit, not a
        // space, so it does not count.
        QCOMPARE(summary->text().count(QStringLiteral(", ")), right_to_left ? 3 : 2);

        auto* scroll = window->findChild<QScrollArea*>(QStringLiteral("controlsScroll"));
        QVERIFY(scroll);
        scroll->ensureWidgetVisible(window->options_card());
        // The layouts settle over more than one round of events.
        QTRY_COMPARE(scroll->widget()->width(), scroll->viewport()->width());
        // The wait above has made the content exactly as wide as the viewport, so nothing can be
        // scrolled sideways. Whatever passes this rectangle's right edge is cut off for the user.
        const QRect view = scroll->viewport()->rect();
        // The casts give the list a single element type; without them the loop could not deduce
        // one from the different widget pointers.
        for (QWidget* button : {static_cast<QWidget*>(window->options_card()->options_toggle()),
                                static_cast<QWidget*>(button_with_text(window.get(), QStringLiteral("Auswählen"))),
                                static_cast<QWidget*>(window->paths_card()->output_button())}) {
            // A button that was not found arrives here as a null pointer, so this has to come
            // before the calls on it below.
            QVERIFY(button);
            // Translates the button into viewport coordinates, so the position of the scroll area
            // is already included. QRect::right() is left + width - 1 for both rectangles, which
            // makes "<=" the exact test for a button that ends on the last visible pixel.
            const QRect shown(button->mapTo(scroll->viewport(), QPoint(0, 0)), button->size());
            QVERIFY2(shown.right() <= view.right(), qPrintable(QStringLiteral("%1 ends at %2 of %3")
                                                                   .arg(qobject_cast<QPushButton*>(button)->text())
                                                                   .arg(shown.right())
                                                                   .arg(view.right())));
        }
        // The summary takes more lines rather than more width, and shows all of them.
        QVERIFY(summary->mapTo(window->options_card(), QPoint(summary->width(), 0)).x() <=
                window->options_card()->contentsRect().right());
        // heightForWidth gives the height the wrapped text needs at its present width; a smaller
        // label would cut off its last lines. The check is repeated because the height may follow
        // the width only in a later round of events.
        QTRY_VERIFY(summary->height() >= summary->heightForWidth(summary->width()));
        QVERIFY(window->splitter->widget(0)->width() <= window->splitter->width());
    }

    // Each row holds the key stored in the combo, the sheet's name as the texts write it, and the
    // name of half that sheet, which is a page of the folded booklet: A4 folds to A5, Letter to
    // Halb-Letter.
    void every_text_names_the_sheet_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("name");      // the sheet
        QTest::addColumn<QString>("booklet");   // a page of the folded booklet
        QTest::newRow("A4") << "a4" << "A4" << "A5";
        QTest::newRow("A3") << "a3" << "A3" << "A4";
        QTest::newRow("US Letter") << "letter" << "US-Letter" << "Halb-Letter";
        QTest::newRow("US Legal") << "legal" << "US-Legal" << "Halb-Legal";
    }

    void every_text_names_the_sheet()
    {
        QFETCH(QString, sheet);
        QFETCH(QString, name);
        QFETCH(QString, booklet);
        bindorel::testing::TempDir dir;
        // A folded sheet carries 4 pages, so 10 pages need 3 sheets with 12 places, 2 of them
        // blank. Printed on both sides, the 3 sheets make 6 sheet pages. These are the numbers
        // expected in the analysis text below.
        bindorel::testing::write_numbered_pdf(dir / "Heft.pdf", 10);

        auto window = quiet_window();
        window->paths_card()->input_edit()->setText(text_of(dir / "Heft.pdf"));
        choose_sheet(*window, sheet);

        // With A4 each is the plain booklet's text, word for word.
        QCOMPARE(window->mode_card()->sheets_radio()->text(), QStringLiteral("Druckfertige %1-Bögen").arg(name));
        QCOMPARE(window->mode_card()->mode_hint()->text(),
                 QStringLiteral("Erzeugt fertige %1-Querformatseiten. Im Druckdialog nur "
                                "noch beidseitig und kurze Seite spiegeln.")
                     .arg(name));
        QCOMPARE(window->binding_card()->binding_hint()->text(),
                 QStringLiteral("Für lange PDFs. Jede Lage wird als eigene PDF gespeichert; 5 Blätter ergeben 20 "
                                "%1-Seiten.")
                     .arg(booklet));
        QCOMPARE(window->print_card()->print_guide()->text(),
                 QStringLiteral("%1 quer, beidseitig, an der kurzen Seite spiegeln. "
                                "Danach mittig falten; Bindelagen einzeln verarbeiten.")
                     .arg(name));
        // The check answers some time after the input and the sheet have changed, so the label is
        // polled until it holds the expected text. The fixed texts above change at once and are
        // compared directly.
        QTRY_COMPARE(window->check_card()->analysis_label()->text(),
                 QStringLiteral("10 Eingabeseite(n) · 3 Blatt/Blätter · 6 %1-Seiten · 2 leere Seite(n)").arg(name));
        window->print_card()->copy_hint();
        QCOMPARE(QGuiApplication::clipboard()->text(), bindorel::gui::print_hint_text(window->request().options.sheet));
        // The line before compares the clipboard with the function that builds the hint, which
        // would also agree if that function named the wrong sheet. Comparing the first line with a
        // literal rules that out.
        QCOMPARE(QGuiApplication::clipboard()->text().section(QLatin1Char('\n'), 0, 0),
                 QStringLiteral("Papier: ") + name);

        window->mode_card()->order_radio()->click();
        QCOMPARE(window->mode_card()->mode_hint()->text(),
                 QStringLiteral("Sortiert einzelne Seiten für den Druckdialog. Dort zwei Seiten pro Blatt auf %1 "
                                "quer wählen.")
                     .arg(name));
        // Mode "order" writes single pages instead of sheets: 10 pages and 2 blanks are 12 output
        // pages, and the text no longer names a sheet. The number of sheets stays at 3, because
        // two pages are still printed on each side.
        QTRY_COMPARE(window->check_card()->analysis_label()->text(),
                 QStringLiteral("10 Eingabeseite(n) · 3 Blatt/Blätter · 12 Ausgabeseiten · 2 leere Seite(n)"));
    }

    // Each row gives a layout, a sheet and the three texts expected for that pair. The templates
    // below keep the shared wording in one place, so a row adds only the names and numbers that
    // differ.
    void texts_name_the_page_of_the_layout_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("choice");   // the sheet combo's text
        QTest::addColumn<QString>("binding");  // the binding card's hint
        QTest::addColumn<QString>("mode");     // the mode card's hint
        const QString folded_hint = QStringLiteral("Erzeugt fertige %1-Querformatseiten. Im Druckdialog nur noch "
                                                   "beidseitig und kurze Seite spiegeln.");
        // The placeholder takes the number together with the page name, since both depend on the
        // layout: 5 sheets make 5 x 4 = 20 pages in the folded booklet and 5 x 8 = 40 in the small
        // one.
        const QString signatures = QStringLiteral("Für lange PDFs. Jede Lage wird als eigene PDF gespeichert; "
                                                  "5 Blätter ergeben %1.");
        // %1 is the printed sheet and %2 the page of the finished booklet. The rows fill both with
        // one call to arg().
        const QString small_hint = QStringLiteral("Erzeugt fertige %1-Hochformatseiten mit je zwei Bögen für ein "
                                                  "%2-Heft. Im Druckdialog beidseitig und lange Seite spiegeln.");
        const QString zine_hint = QStringLiteral("Erzeugt eine fertige %1-Querformatseite mit 8 %2-Seiten. "
                                                 "Einseitig drucken.");
        const QString no_leaf_signatures = QStringLiteral("Einzelblätter werden nicht in Bindelagen aufgeteilt: der "
                                                          "ganze Stapel wird geklebt oder gebunden.");
        const QString no_zine_signatures =
            QStringLiteral("Ein Zine ist ein einziges Blatt und wird nicht in Bindelagen aufgeteilt.");
        QTest::newRow("booklet, A4") << "booklet" << "a4" << "A4 (Heft in A5)"
                                     << signatures.arg(QStringLiteral("20 A5-Seiten")) << folded_hint.arg("A4");
        QTest::newRow("booklet, Legal") << "booklet" << "legal" << "US-Legal (Heft in Halb-Legal)"
                                        << signatures.arg(QStringLiteral("20 Halb-Legal-Seiten"))
                                        << folded_hint.arg("US-Legal");
        // The small booklet halves the page once more: a quarter of A4 is A6, and a quarter of
        // Letter is Viertel-Letter. With four pages on each side, a sheet carries 8.
        QTest::newRow("small, A4") << "small" << "a4" << "A4 (Heft in A6)"
                                   << signatures.arg(QStringLiteral("40 A6-Seiten")) << small_hint.arg("A4", "A6");
        QTest::newRow("small, A3") << "small" << "a3" << "A3 (Heft in A5)"
                                   << signatures.arg(QStringLiteral("40 A5-Seiten")) << small_hint.arg("A3", "A5");
        QTest::newRow("small, Letter") << "small" << "letter" << "US-Letter (Heft in Viertel-Letter)"
                                       << signatures.arg(QStringLiteral("40 Viertel-Letter-Seiten"))
                                       << small_hint.arg("US-Letter", "Viertel-Letter");
        QTest::newRow("small, Legal") << "small" << "legal" << "US-Legal (Heft in Viertel-Legal)"
                                      << signatures.arg(QStringLiteral("40 Viertel-Legal-Seiten"))
                                      << small_hint.arg("US-Legal", "Viertel-Legal");
        // Leaves have the page size and the mode hint of the folded booklet. Only the binding hint
        // differs, because a stack of leaves is not divided into signatures.
        QTest::newRow("leaves, A4") << "cut-stack" << "a4" << "A4 (Heft in A5)" << no_leaf_signatures
                                    << folded_hint.arg("A4");
        QTest::newRow("leaves, Letter") << "cut-stack" << "letter" << "US-Letter (Heft in Halb-Letter)"
                                        << no_leaf_signatures << folded_hint.arg("US-Letter");
        // The zine puts all 8 pages on one side of a single sheet, so a page is an eighth of it:
        // A4 gives A7, A3 gives A6.
        QTest::newRow("zine, A4") << "zine" << "a4" << "A4 (Heft in A7)" << no_zine_signatures
                                  << zine_hint.arg("A4", "A7");
        QTest::newRow("zine, A3") << "zine" << "a3" << "A3 (Heft in A6)" << no_zine_signatures
                                  << zine_hint.arg("A3", "A6");
        QTest::newRow("zine, Letter") << "zine" << "letter" << "US-Letter (Heft in Achtel-Letter)"
                                      << no_zine_signatures << zine_hint.arg("US-Letter", "Achtel-Letter");
        QTest::newRow("zine, Legal") << "zine" << "legal" << "US-Legal (Heft in Achtel-Legal)" << no_zine_signatures
                                     << zine_hint.arg("US-Legal", "Achtel-Legal");
    }

    // The booklet page and the pages a sheet carries follow the layout in every text that names them,
    // whichever of layout and sheet is chosen last, and the folded booklet's texts come back word for word.
    void texts_name_the_page_of_the_layout()
    {
        QFETCH(QString, layout);
        QFETCH(QString, sheet);
        QFETCH(QString, choice);
        QFETCH(QString, binding);
        QFETCH(QString, mode);
        auto window = quiet_window();
        // A failing QCOMPARE returns only from this lambda. The failure is recorded, but the steps
        // after the call still run.
        const auto check = [&] {
            QCOMPARE(window->options_card()->sheet_combo()->currentText(), choice);
            QCOMPARE(window->binding_card()->binding_hint()->text(), binding);
            QCOMPARE(window->mode_card()->mode_hint()->text(), mode);
        };
        // First order: the layout, then the sheet. The second half of the test goes back to the
        // plain booklet on A4 and makes the same choices the other way round, so a text that is
        // refreshed by only one of the two combos is caught.
        choose_layout(*window, layout);
        choose_sheet(*window, sheet);
        check();

        choose_layout(*window, QStringLiteral("booklet"));
        choose_sheet(*window, QStringLiteral("a4"));
        // Item 0 is the selected A4 and item 2 is Letter, which is not selected here. Together
        // they show that a change of layout renames the whole list and not just the current entry.
        QCOMPARE(window->options_card()->sheet_combo()->itemText(0), QStringLiteral("A4 (Heft in A5)"));
        QCOMPARE(window->options_card()->sheet_combo()->itemText(2), QStringLiteral("US-Letter (Heft in Halb-Letter)"));
        QCOMPARE(window->binding_card()->binding_hint()->text(),
                 QStringLiteral("Für lange PDFs. Jede Lage wird als eigene PDF gespeichert; 5 Blätter ergeben 20 "
                                "A5-Seiten."));

        choose_sheet(*window, sheet);
        choose_layout(*window, layout);
        check();
    }

    void thickness_counts_only_in_mode_sheets()
    {
        bindorel::testing::TempDir dir;
        bindorel::testing::write_numbered_pdf(dir / "Heft.pdf", 10);
        auto window = quiet_window();
        window->paths_card()->input_edit()->setText(text_of(dir / "Heft.pdf"));
        window->options_card()->thickness_spin()->setValue(25);
        QVERIFY(window->options_card()->thickness_spin()->isEnabled());
        QCOMPARE(window->request().options.paper_thickness_hundredths, 25);

        window->mode_card()->order_radio()->click();
        QVERIFY(!window->options_card()->thickness_spin()->isEnabled());
        // The control keeps 25 while the request carries 0. The value is left out when the request
        // is built and never erased, so going back to mode "sheets" below restores it without new
        // input.
        QCOMPARE(window->options_card()->thickness_spin()->value(), 25);
        QCOMPARE(window->request().options.paper_thickness_hundredths, 0);
        // The engine refuses a thickness in mode "order"; the live check never sees one. It answers beside
        // the window: wait for the last answer.
        QTRY_VERIFY(!window->check_card()->runner_if_made() || !window->check_card()->runner_if_made()->running());
        // "Ausgabeseiten" appears in the analysis only in mode "order"; in mode "sheets" the text
        // names the sheet's pages. Waiting for this word keeps an older answer from passing as the
        // new one.
        QTRY_VERIFY(window->check_card()->analysis_label()->text().contains(QStringLiteral("Ausgabeseiten")));
        QVERIFY(!window->check_card()->analysis_label()->text().startsWith(QStringLiteral("Analyse nicht möglich")));

        window->mode_card()->sheets_radio()->click();
        QVERIFY(window->options_card()->thickness_spin()->isEnabled());
        QCOMPARE(window->request().options.paper_thickness_hundredths, 25);
    }

    void page_layout_counts_only_in_mode_sheets()
    {
        auto window = quiet_window();
        bindorel::gui::OptionsCard* card = window->options_card();
        card->gutter_spin()->setValue(8);
        card->margin_spin()->setValue(20);
        // The value is already at the maximum, so the step must change nothing; the margin of 20
        // expected below proves it.
        card->margin_spin()->stepBy(1);  // the range ends at 20 mm
        card->scale_combo()->setCurrentIndex(card->scale_combo()->findData(QStringLiteral("fill")));
        card->trim_check()->click();
        card->fold_marks_check()->click();
        card->collation_marks_check()->click();
        // The expected options are kept in a constant because they are compared twice: now, and
        // again after a detour through mode "order".
        const BookletOptions set{.gutter_mm = 8, .margin_mm = 20, .scale = PageScale::FILL, .trim_white = true,
                                 .fold_marks = true, .collation_marks = true};
        QCOMPARE(window->request().options, set);
        QCOMPARE(card->scale_combo()->currentText(), QStringLiteral("Füllen"));
        QCOMPARE(card->options_summary()->text(),
                 QStringLiteral("Bundsteg 8 mm, Rand 20 mm, Füllen, Weiße Ränder entfernt, Falzmarken, Lagenmarken"));
        QVERIFY(card->sheets_only_hint()->isHidden());

        window->mode_card()->order_radio()->click();
        // The list type is spelled out because the controls are of different classes and share
        // only the base QWidget.
        for (QWidget* control : std::initializer_list<QWidget*>{card->gutter_spin(), card->margin_spin(),
                                                                card->scale_combo(), card->trim_check(),
                                                                card->fold_marks_check(),
                                                                card->collation_marks_check()}) {
            QVERIFY(!control->isEnabled());
        }
        QVERIFY(!card->sheets_only_hint()->isHidden());
        QCOMPARE(card->sheets_only_hint()->text(),
                 QStringLiteral("Nur für druckfertige Bögen: In der Seitenreihenfolge bleiben die Seiten, wie sie sind."));
        // All the options set above need finished sheets, so in mode "order" the request falls
        // back to the plain defaults. The summary follows the request and not the controls, which
        // still hold their values, and so it becomes empty.
        QCOMPARE(window->request().options, BookletOptions{});
        QVERIFY(card->options_summary()->text().isEmpty());

        window->mode_card()->sheets_radio()->click();
        QVERIFY(card->gutter_spin()->isEnabled());
        QCOMPARE(window->request().options, set);
    }

    // Each row is typed key by key into a box that holds 40. The expected value is in hundredths
    // of a millimetre, so 0,25 becomes 25 and 1 becomes 100, the upper end of the range.
    void thickness_reads_what_is_typed_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("hundredths");  // -1: nothing taken, the value stays
        QTest::newRow("comma") << "0,25" << 25;
        QTest::newRow("point") << "0.3" << 30;
        QTest::newRow("with unit") << "0,07 mm" << 7;
        QTest::newRow("whole") << "1" << 100;
        QTest::newRow("off") << "aus" << 0;
        // A key that would leave the range or the hundredths is refused; what came before it counts.
        QTest::newRow("too thick") << "1,5" << 100;
        // "0,12" is accepted and the final 5 would be a third decimal, so the value is 12. In the
        // row before, "1," stands and the 5 would lead to 150, beyond the limit of 100, so the
        // value is 100.
        QTest::newRow("too fine") << "0,125" << 12;
        QTest::newRow("no number") << "dick" << -1;
    }

    void thickness_reads_what_is_typed()
    {
        QFETCH(QString, typed);
        QFETCH(int, hundredths);
        auto window = quiet_window();
        // Opens the card first, so that the spin box is on screen when the keys are sent to it.
        window->options_card()->options_toggle()->click();
        window->show();
        window->options_card()->thickness_spin()->setValue(40);
        // A spin box edits its text in a child QLineEdit. Typing there sends every key through the
        // box's own validation, which setValue() would bypass.
        QLineEdit* editor = window->options_card()->thickness_spin()->findChild<QLineEdit*>();
        QVERIFY(editor);
        // Selects the whole text, so the first accepted key replaces the old value instead of
        // being added to it.
        editor->selectAll();
        QTest::keyClicks(editor, typed);
        // Makes the box turn its text into a value now, without waiting for Enter or for the focus
        // to leave.
        window->options_card()->thickness_spin()->interpretText();
        QCOMPARE(window->options_card()->thickness_spin()->value(), hundredths < 0 ? 40 : hundredths);
    }

    // "Heftform": the choice reaches the request, the texts and the check name it, the options that need
    // folded sheets wait while it makes leaves or a zine, the reading view is not offered for it, a
    // refused combination shows the engine's words, and the choice is kept.
    void the_layout_is_chosen_named_and_kept()
    {
        bindorel::testing::TempDir dir;
        bindorel::testing::write_numbered_pdf(dir / "Heft.pdf", 10);
        {
            auto window = quiet_window();
            window->paths_card()->input_edit()->setText(text_of(dir / "Heft.pdf"));
            QCOMPARE(window->options_card()->layout_combo()->currentText(),
                     QStringLiteral("Gefaltetes Heft (Bögen in der Mitte falten)"));
            window->options_card()->thickness_spin()->setValue(10);
            window->options_card()->fold_marks_check()->click();
            window->options_card()->collation_marks_check()->click();
            QVERIFY(window->request().options.collation_marks);

            // Collation marks wait for the folded booklet, whose signatures alone meet at a spine.
            choose_layout(*window, QStringLiteral("small"));
            QVERIFY(!window->options_card()->collation_marks_check()->isEnabled());
            // The collation marks were switched on above but drop out of the request, while the
            // thickness and the fold marks stay, because the small booklet is still folded.
            QCOMPARE(window->request().options,
                     (BookletOptions{.layout = bindorel::pdf::BookletLayout::SMALL, .paper_thickness_hundredths = 10,
                                     .fold_marks = true}));
            QCOMPARE(window->mode_card()->sheets_radio()->text(), QStringLiteral("Druckfertige A4-Bögen, Kleines Heft"));
            QVERIFY(window->print_card()->print_guide()->text().startsWith(
                QStringLiteral("A4 hoch, beidseitig drucken, an der langen Seite spiegeln.")));
            QTRY_VERIFY(window->check_card()->analysis_label()->text().endsWith(QStringLiteral(" · Kleines Heft")));

            choose_layout(*window, QStringLiteral("cut-stack"));
            QVERIFY(!window->options_card()->thickness_spin()->isEnabled());
            QVERIFY(!window->options_card()->fold_marks_check()->isEnabled());
            // Leaves are not folded, so the thickness and the fold marks drop out as well, and
            // only the layout differs from the defaults.
            QCOMPARE(window->request().options, (BookletOptions{.layout = bindorel::pdf::BookletLayout::CUT_STACK}));
            window->options_card()->options_toggle()->click();
            // Names only what takes effect: the thickness and the marks set earlier are missing,
            // just as they are in the request.
            QCOMPARE(window->options_card()->options_summary()->text(), QStringLiteral("Einzelblätter"));

            choose_layout(*window, QStringLiteral("zine"));
            // The input has 10 pages and a zine holds at most 8, so the check refuses the
            // combination. The label must then show the reason in the engine's words.
            QTRY_COMPARE(window->check_card()->analysis_label()->text().contains(QStringLiteral("Ein Zine hat höchstens 8 Seiten.")),
                         true);
            window->mode_card()->order_radio()->click();
            QCOMPARE(window->mode_card()->mode_hint()->text(),
                     QStringLiteral("Diese Heftform gibt es nur als druckfertige Bögen: zwei Seiten pro Blatt reichen "
                                    "dafür nicht."));
            window->mode_card()->sheets_radio()->click();
            window->close();
        }
        QCOMPARE(QSettings().value(QStringLiteral("booklet_layout")).toString(), QStringLiteral("zine"));
        // A second window starts from the settings alone. The first was closed and destroyed at
        // the end of the block, so the layout can have come only from the store.
        auto window = quiet_window();
        QCOMPARE(window->options_card()->layout_combo()->currentData().toString(), QStringLiteral("zine"));
        QCOMPARE(window->request().options.layout, bindorel::pdf::BookletLayout::ZINE);
    }

    void a_run_writes_with_the_options()
    {
        bindorel::testing::TempDir dir;
        bindorel::testing::write_numbered_pdf(dir / "Heft.pdf", 10);
        // Declared before the window, which receives its address, so that the list is destroyed
        // after the window and the pointer stays valid for the window's whole life.
        QList<Shown> boxes;
        auto window = recording_window(&boxes);
        window->paths_card()->input_edit()->setText(text_of(dir / "Heft.pdf"));
        window->paths_card()->output_edit()->setText(text_of(dir / "Heft-druckbogen.pdf"));
        choose_sheet(*window, QStringLiteral("letter"));
        window->options_card()->turn_check()->click();

        window->_process();
        // The run goes on after _process() returns. The enabled button marks its end, and the long
        // limit leaves room for a slow machine.
        QTRY_VERIFY_WITH_TIMEOUT(window->process_button->isEnabled(), 60000);
        // Exactly one box: the message that the PDF is finished, with no question or error besides
        // it.
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.front().title, QStringLiteral("PDF fertig"));
        QCOMPARE(window->status->text(),
                 QStringLiteral("Fertig. 10 Eingabeseite(n), 3 Blatt/Blätter, 6 US-Letter-Seite(n)."));
        QVERIFY(window->log->toPlainText().contains(QStringLiteral("Modus: Druckfertige US-Letter-Bögen erzeugen.")));

        QPDF written;
        written.processFile((dir / "Heft-druckbogen.pdf").string().c_str());
        QPDFObjectHandle first = written.getAllPages().at(0);
        const QPDFObjectHandle::Rectangle box = first.getKey("/MediaBox").getArrayAsRectangle();
        // Letter measures 8.5 x 11 inches, which is 612 x 792 points at 72 points per inch. A
        // landscape sheet has the long side as its width, so the upper right corner lies at 792,
        // 612.
        QCOMPARE(box.urx, 792.0);
        QCOMPARE(box.ury, 612.0);
    }

    void settings_keep_the_options_and_old_ones_still_load()
    {
        {
            // A store written before the options existed: the plain booklet, collapsed.
            QSettings settings;
            settings.setValue(QStringLiteral("mode"), QStringLiteral("sheets"));
            settings.setValue(QStringLiteral("signature_enabled"), true);
        }
        {
            auto window = quiet_window();
            QCOMPARE(window->request().options, BookletOptions{});
            QVERIFY(window->options_card()->options_body()->isHidden());
            QVERIFY(window->binding_card()->signature_check()->isChecked());

            choose_sheet(*window, QStringLiteral("legal"));
            window->options_card()->turn_check()->click();
            window->options_card()->thickness_spin()->setValue(12);
            window->options_card()->rtl_check()->click();
            window->options_card()->gutter_spin()->setValue(4);
            window->options_card()->margin_spin()->setValue(11);
            // Index 2 is the entry with the key "fill"; the stored page_scale checked below
            // confirms it.
            window->options_card()->scale_combo()->setCurrentIndex(2);
            window->options_card()->trim_check()->click();
            window->options_card()->fold_marks_check()->click();
            window->options_card()->collation_marks_check()->click();
            window->options_card()->options_toggle()->click();
            // Mode "order" is chosen last on purpose of the check: the request now leaves out the
            // thickness, the gutter, the margin, the scale and the marks. If the window saved the
            // request instead of the controls, these would be lost from the store.
            window->mode_card()->order_radio()->click();
            window->close();
        }
        {
            QSettings settings;
            QCOMPARE(settings.value(QStringLiteral("gutter_mm")).toInt(), 4);
            QCOMPARE(settings.value(QStringLiteral("margin_mm")).toInt(), 11);
            QCOMPARE(settings.value(QStringLiteral("page_scale")).toString(), QStringLiteral("fill"));
            QCOMPARE(settings.value(QStringLiteral("trim_white")).toString(), QStringLiteral("true"));
            QCOMPARE(settings.value(QStringLiteral("fold_marks")).toString(), QStringLiteral("true"));
            QCOMPARE(settings.value(QStringLiteral("collation_marks")).toString(), QStringLiteral("true"));
        }
        {
            auto window = quiet_window();
            QVERIFY(window->mode_card()->order_radio()->isChecked());
            QVERIFY(!window->options_card()->options_body()->isHidden());
            // The thickness is loaded into the control although mode "order" disables it, so that
            // it is there again as soon as the mode changes.
            QCOMPARE(window->options_card()->thickness_spin()->value(), 12);
            QVERIFY(!window->options_card()->thickness_spin()->isEnabled());
            QCOMPARE(window->options_card()->margin_spin()->value(), 11);
            QVERIFY(window->options_card()->fold_marks_check()->isChecked());
            window->mode_card()->sheets_radio()->click();
            QCOMPARE(window->request().options,
                     (BookletOptions{.sheet = SheetSize::LEGAL, .turn_landscape = true, .paper_thickness_hundredths = 12,
                                     .right_to_left = true, .gutter_mm = 4, .margin_mm = 11,
                                     .scale = PageScale::FILL, .trim_white = true, .fold_marks = true,
                                     .collation_marks = true}));
            window->mode_card()->order_radio()->click();
            // Of all the options, only the sheet, the turned landscape pages and the binding side
            // also apply to mode "order"; the others return to their defaults.
            QCOMPARE(window->request().options, (BookletOptions{.sheet = SheetSize::LEGAL, .turn_landscape = true,
                                                                  .right_to_left = true}));
            QCOMPARE(window->mode_card()->sheets_radio()->text(), QStringLiteral("Druckfertige US-Legal-Bögen"));
            QCOMPARE(window->mode_card()->mode_hint()->text(),
                     QStringLiteral("Sortiert einzelne Seiten für den Druckdialog. Dort "
                                    "zwei Seiten pro Blatt auf US-Legal quer wählen."));
        }
        {
            // Values a hand may have written: unknown sheet, thickness beyond the range, booleans in capitals.
            QSettings settings;
            settings.setValue(QStringLiteral("sheet_size"), QStringLiteral("a5"));
            // Numbers outside the range are moved to its nearest end: 500 becomes 100 here, and
            // the gutter of 99 becomes 20. Text that is no number, like the margin "breit", gives
            // the default.
            settings.setValue(QStringLiteral("paper_thickness_hundredths"), QStringLiteral("500"));
            settings.setValue(QStringLiteral("turn_landscape"), QStringLiteral("TRUE"));
            settings.setValue(QStringLiteral("right_to_left"), QStringLiteral("ja"));
            settings.setValue(QStringLiteral("gutter_mm"), QStringLiteral("99"));
            settings.setValue(QStringLiteral("margin_mm"), QStringLiteral("breit"));
            settings.setValue(QStringLiteral("page_scale"), QStringLiteral("huge"));
            // Only the word "true" switches an option on, in any mix of capitals: "TRUE" and
            // "True" count, while "1" and "ja" leave the option off.
            settings.setValue(QStringLiteral("trim_white"), QStringLiteral("1"));
            settings.setValue(QStringLiteral("fold_marks"), QStringLiteral("True"));
            settings.setValue(QStringLiteral("collation_marks"), QStringLiteral("nein"));
            // The window before the last one stored mode "order", in which the request would drop
            // the thickness, the gutter and the fold marks. They can be compared below only in
            // mode "sheets".
            settings.setValue(QStringLiteral("mode"), QStringLiteral("sheets"));
        }
        auto window = quiet_window();
        // Fields not listed here must have their defaults. That covers the unknown sheet "a5",
        // which becomes A4, and the unknown scale "huge".
        QCOMPARE(window->request().options,
                 (BookletOptions{.turn_landscape = true, .paper_thickness_hundredths = 100, .gutter_mm = 20,
                                 .fold_marks = true}));
    }
};

// The test class is declared in this .cpp and not in a header, so the code moc generates for
// Q_OBJECT has to be included after it. Without that include the class would have no meta-object,
// and QtTest finds the test functions through it.
BINDOREL_GUI_TEST_MAIN(OptionsCardTest)
#include "options_card_test.moc"
