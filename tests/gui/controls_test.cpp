// The control panel as built: widgets, initial states, the reading operations, the copied print hint
// and the wiring of its buttons.

#include "bindorel/gui/main_window.hpp"
#include "support/gui_test_env.hpp"
#include "support/window_harness.hpp"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSplitter>
#include <QSpontaneKeyEvent>
#include <QWheelEvent>
#include <QTemporaryDir>

#include <functional>
#include <memory>

using bindorel::gui::MainWindow;
using bindorel::pdf::OutputMode;
using bindorel::testing::button_with_text;
using bindorel::testing::recording_window;
using bindorel::testing::Shown;

namespace {

// Drives windows built by recording_window and checks what their widgets show, what request()
// reads from them and what their signals set off. Every test starts after init() has cleared the
// settings and builds its own window, so no choice carries over from one test to the next. Dialogs
// land in the list named seen instead of waiting for a user, and the tests on buttons read that
// list. Tests on focus, the wheel or the layout show the window and wait until it is exposed or
// active, because focus and geometry cannot be relied on before that.
QStringList texts_of(const QList<QLabel*>& labels)
{
    QStringList texts;
    for (const QLabel* label : labels) {
        texts << label->text();
    }
    return texts;
}

// One notch down of a mouse wheel over widget at local, as the window system delivers it: spontaneous,
// so that a turn the widget ignores goes on to its parents (sendEvent would mark it synthesized, and Qt
// does not pass those on).
void turn_wheel(QWidget* widget, const QPointF& local)
{
    // The angle is counted in eighths of a degree: 120 / 8 = 15 degrees, one notch of a common
    // mouse wheel, and the minus sign turns it towards the user. The pixel delta stays empty and
    // there is no scroll phase, as with a plain wheel rather than a touchpad.
    QWheelEvent turn(local, widget->mapToGlobal(local), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    // QEvent has no public setter for this flag. The Qt Test helper reaches it for events of other
    // types too, despite its name.
    QSpontaneKeyEvent::setSpontaneous(&turn);
    qApp->notify(widget, &turn);
}

}  // namespace

// Qt Test runs each private slot as a test, apart from init(), which it calls before every test
// and every data row, and the slots ending in _data, which fill the table for the test of the same
// name. A failed QVERIFY or QCOMPARE returns from the slot at once, so later lines may use
// pointers checked earlier.
class ControlsTest : public QObject {
    Q_OBJECT

private slots:
    void init() { bindorel::testing::clear_settings(); }

    void builds_the_panel_with_its_names_and_texts()
    {
        // Declared before the window and so destroyed after it: the window's recorder is given a
        // pointer to this list, which must not outlive it.
        QList<Shown> seen;
        auto window = recording_window(&seen);

        // The splitter's first pane is the panel. The cast gives null if a widget of another class
        // stands there, and the next check then ends the test.
        auto* panel = qobject_cast<QFrame*>(window->splitter->widget(0));
        QVERIFY(panel);
        QCOMPARE(panel->objectName(), QStringLiteral("panel"));
        QCOMPARE(panel->minimumWidth(), 500);
        auto* scroll = panel->findChild<QScrollArea*>(QStringLiteral("controlsScroll"));
        QVERIFY(scroll);
        // The content has to follow the viewport's width. With the horizontal bar switched off,
        // content that kept a larger width of its own would be cut off with no way to reach the
        // rest.
        QVERIFY(scroll->widgetResizable());
        QCOMPARE(scroll->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(scroll->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        QCOMPARE(scroll->frameShape(), QFrame::NoFrame);

        // The fields and cards scroll; the run's controls stay beneath them, outside the scroll area.
        for (QWidget* scrolled : std::initializer_list<QWidget*>{
                 window->paths_card()->input_edit(), window->paths_card()->output_edit(),
                 window->paths_card()->output_button(), window->mode_card()->sheets_radio(),
                 window->mode_card()->order_radio(), window->mode_card()->mode_hint(),
                 window->binding_card()->signature_check(), window->binding_card()->signature_spin(),
                 window->check_card()->analysis_label()}) {
            // isAncestorOf() looks through all levels below the scrolled widget, so a control may
            // move into another card or a nested layout without failing here, but not out of the
            // scroll area.
            QVERIFY(scroll->widget()->isAncestorOf(scrolled));
        }
        for (QWidget* fixed : std::initializer_list<QWidget*>{window->process_button, window->open_button,
                                                              window->progress, window->status, window->log}) {
            QVERIFY(!scroll->isAncestorOf(fixed));
        }
        // The four cards, and the booklet options' card "Erweitert" after "Bindung".
        QCOMPARE(
            scroll->widget()->findChildren<QFrame*>(QStringLiteral("softPanel"), Qt::FindDirectChildrenOnly).size(), 5);

        // Every widget the other parts touch lives inside the panel.
        for (QWidget* member : std::initializer_list<QWidget*>{
                 window->paths_card()->input_edit(), window->paths_card()->output_edit(),
                 window->paths_card()->output_button(), window->mode_card()->sheets_radio(),
                 window->mode_card()->order_radio(), window->mode_card()->mode_hint(),
                 window->binding_card()->signature_check(), window->binding_card()->signature_spin(),
                 window->check_card()->analysis_label(), window->process_button, window->open_button, window->progress,
                 window->status, window->log}) {
            // Checked before the pointer is used as an argument, so that a member left null is
            // reported as such and not as a widget in the wrong place.
            QVERIFY(member);
            QVERIFY(panel->isAncestorOf(member));
        }

        // findChildren() returns the labels in the order of the object tree, so the comparison
        // fixes their order as well as their wording. A field added, removed or built at another
        // place changes this list.
        QCOMPARE(texts_of(panel->findChildren<QLabel*>(QStringLiteral("fieldLabel"))),
                 (QStringList{QStringLiteral("Eingabe"), QStringLiteral("Ausgabe"), QStringLiteral("Blätter pro Lage"),
                              QStringLiteral("Heftform"), QStringLiteral("Bogenformat"), QStringLiteral("Papierstärke"),
                              QStringLiteral("Seiten auf den Bögen"), QStringLiteral("Bundsteg"),
                              QStringLiteral("Rand"), QStringLiteral("Skalierung")}));
        // The check card right under the fields.
        QCOMPARE(texts_of(panel->findChildren<QLabel*>(QStringLiteral("sectionTitle"))),
                 (QStringList{QStringLiteral("Kontrolle"), QStringLiteral("Ausgabeart"), QStringLiteral("Bindung"),
                              QStringLiteral("Erweitert"), QStringLiteral("Drucken"), QStringLiteral("Protokoll")}));
        // A list of one: a second label named "guide" would fail here even if the text of the
        // first stayed the same.
        QCOMPARE(texts_of(panel->findChildren<QLabel*>(QStringLiteral("guide"))),
                 QStringList{QStringLiteral("A4 quer, beidseitig, an der kurzen Seite spiegeln. Danach mittig "
                                            "falten; Bindelagen einzeln verarbeiten.")});
        // Searched with contains() because several labels bear the name "hint", the mode hint and
        // the analysis label among them. The number in the text follows from folding: each sheet
        // has two sides with two A5 pages each, so 5 sheets give 5 * 2 * 2 = 20 pages.
        QVERIFY(texts_of(panel->findChildren<QLabel*>(QStringLiteral("hint")))
                    .contains(QStringLiteral("Für lange PDFs. Jede Lage wird als eigene PDF gespeichert; "
                                             "5 Blätter ergeben 20 A5-Seiten.")));
        QCOMPARE(window->process_button->objectName(), QStringLiteral("primaryButton"));
        QCOMPARE(window->status->objectName(), QStringLiteral("status"));
        QCOMPARE(window->mode_card()->mode_hint()->objectName(), QStringLiteral("hint"));
        QCOMPARE(window->check_card()->analysis_label()->objectName(), QStringLiteral("hint"));
        QVERIFY(window->mode_card()->mode_hint()->wordWrap());
        QVERIFY(window->check_card()->analysis_label()->wordWrap());
        QVERIFY(window->status->wordWrap());

        QCOMPARE(window->paths_card()->input_edit()->placeholderText(),
                 QStringLiteral("PDF hier ablegen oder auswählen"));
        QCOMPARE(window->paths_card()->output_edit()->placeholderText(), QStringLiteral("Speicherort der neuen PDF"));
        QCOMPARE(window->paths_card()->output_button()->text(), QStringLiteral("Speichern als"));
        QCOMPARE(window->mode_card()->sheets_radio()->text(), QStringLiteral("Druckfertige A4-Bögen"));
        QCOMPARE(window->mode_card()->order_radio()->text(), QStringLiteral("Nur Seitenreihenfolge"));
        // "mode" is a property looked up by name at run time. A radio button without it would give
        // an invalid QVariant and so an empty string, which fails the comparison rather than
        // passing unnoticed.
        QCOMPARE(window->mode_card()->sheets_radio()->property("mode").toString(), QStringLiteral("sheets"));
        QCOMPARE(window->mode_card()->order_radio()->property("mode").toString(), QStringLiteral("order"));
        QCOMPARE(window->binding_card()->signature_check()->text(), QStringLiteral("In Bindelagen aufteilen"));
        QCOMPARE(window->process_button->text(), QStringLiteral("PDF erzeugen"));
        QCOMPARE(window->open_button->text(), QStringLiteral("Ausgabe öffnen"));
        QCOMPARE(window->log->placeholderText(), QStringLiteral("Verarbeitungsschritte und Hinweise."));
        QVERIFY(button_with_text(panel, QStringLiteral("Auswählen")));
        QVERIFY(button_with_text(panel, QStringLiteral("Hinweis kopieren")));
        // Building the window must not open a dialog by itself; one that did would have left an
        // entry here.
        QVERIFY(seen.isEmpty());
    }

    void starts_in_the_idle_state()
    {
        QList<Shown> seen;
        auto window = recording_window(&seen);

        QVERIFY(window->mode_card()->sheets_radio()->isChecked());
        QVERIFY(!window->mode_card()->order_radio()->isChecked());
        // An exclusive group unchecks one radio button when the other is checked, so one mode is
        // always chosen and request() has a definite answer.
        QVERIFY(window->mode_card()->mode_group()->exclusive());
        QCOMPARE(window->mode_card()->mode_group()->buttons().size(), 2);
        QVERIFY(!window->binding_card()->signature_check()->isChecked());
        QCOMPARE(window->binding_card()->signature_spin()->value(), 5);
        // value() is the bare number, while text() includes the suffix the user sees.
        QCOMPARE(window->binding_card()->signature_spin()->text(), QStringLiteral("5 Blatt"));
        QVERIFY(window->process_button->isEnabled());
        QVERIFY(!window->open_button->isEnabled());
        QCOMPARE(window->progress->minimum(), 0);
        QCOMPARE(window->progress->maximum(), 100);
        QCOMPARE(window->progress->value(), 0);
        QCOMPARE(window->status->text(), QStringLiteral("Bereit."));
        QVERIFY(window->log->toPlainText().isEmpty());
        QCOMPARE(window->check_card()->analysis_label()->text(),
                 QStringLiteral("PDF auswählen, um Seitenzahl und Blätter zu prüfen."));
        QCOMPARE(window->request().mode, OutputMode::SHEETS);
        // The spin box already shows 5, yet the request holds no sheet count: the unchecked box
        // decides, and std::nullopt stands for "not split", not for a count of zero.
        QVERIFY(!window->request().uses_signatures());
        QCOMPARE(window->request().sheets_per_signature, std::nullopt);
    }

    void reads_the_choices_made_by_clicks()
    {
        QList<Shown> seen;
        auto window = recording_window(&seen);

        // click() takes the path of a user's click, including the group's buttonClicked signal,
        // which setChecked() would not send.
        window->mode_card()->order_radio()->click();
        QCOMPARE(window->request().mode, OutputMode::ORDER);
        QVERIFY(!window->mode_card()->sheets_radio()->isChecked());
        window->mode_card()->sheets_radio()->click();
        QCOMPARE(window->request().mode, OutputMode::SHEETS);

        // The spin box value counts only while the check box is on.
        window->binding_card()->signature_spin()->setValue(9);
        QCOMPARE(window->request().sheets_per_signature, std::nullopt);
        window->binding_card()->signature_check()->click();
        QVERIFY(window->request().uses_signatures());
        QCOMPARE(window->request().sheets_per_signature, std::optional<int>(9));
        // Switching the check box off hides the number from the request but does not reset it. The
        // spin box keeps 9, so switching it on again finds the earlier choice.
        window->binding_card()->signature_check()->click();
        QCOMPARE(window->request().sheets_per_signature, std::nullopt);
        QCOMPARE(window->binding_card()->signature_spin()->value(), 9);
    }

    // The table for the test below. The column names must match the names it fetches, and each row
    // runs as a test of its own with a new window.
    void spin_box_keeps_to_its_range_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("expected");
        QTest::newRow("step up") << 5 << 1 << 6;
        QTest::newRow("step down") << 5 << -1 << 4;
        // 24 + 3 would be 27, beyond the upper limit, so the box stops at 25. In the next row 2 -
        // 4 would be -2, and it stops at 1. Both rows also show that the box does not wrap round
        // to its other end.
        QTest::newRow("stops at 25") << 24 << 3 << 25;
        QTest::newRow("stops at 1") << 2 << -4 << 1;
    }

    void spin_box_keeps_to_its_range()
    {
        QFETCH(int, start);
        QFETCH(int, steps);
        QFETCH(int, expected);
        QList<Shown> seen;
        auto window = recording_window(&seen);
        // Without the check mark request() would give std::nullopt whatever the spin box holds,
        // and the last comparison with the expected count would fail.
        window->binding_card()->signature_check()->setChecked(true);
        window->binding_card()->signature_spin()->setValue(start);

        // stepBy() is what the arrow keys and the arrow buttons of a spin box end in, so the
        // limits are tested on the path a user takes.
        window->binding_card()->signature_spin()->stepBy(steps);
        QCOMPARE(window->binding_card()->signature_spin()->value(), expected);
        QCOMPARE(window->binding_card()->signature_spin()->text(), QStringLiteral("%1 Blatt").arg(expected));
        QCOMPARE(window->request().sheets_per_signature, std::optional<int>(expected));

        // Values set from outside the range are brought into it.
        window->binding_card()->signature_spin()->setValue(0);
        QCOMPARE(window->binding_card()->signature_spin()->value(), 1);
        window->binding_card()->signature_spin()->setValue(40);
        QCOMPARE(window->binding_card()->signature_spin()->value(), 25);
    }

    // Tells a click from a change of state. Clicking the mode already chosen changes nothing in
    // the radio buttons, so only a handler tied to the click can refresh the hint and the
    // suggested output path.
    void clicking_the_selected_mode_still_notifies()
    {
        QList<Shown> seen;
        auto window = recording_window(&seen);
        QTemporaryDir dir;
        QFile input(dir.filePath(QStringLiteral("Heft.pdf")));
        // Opening for writing creates the file, so both paths name files that exist. The temporary
        // folder and its files go when the test ends.
        QVERIFY(input.open(QIODevice::WriteOnly));
        QFile other(dir.filePath(QStringLiteral("Alt.pdf")));
        QVERIFY(other.open(QIODevice::WriteOnly));
        // The output the window suggested for another input, the input changed behind its back.
        window->paths_card()->input_edit()->setText(other.fileName());
        // The suggestion lies in the input's folder and puts "-druckbogen" after the base name, so
        // Alt.pdf becomes Alt-druckbogen.pdf. It is checked here to make sure that there is an old
        // suggestion to replace.
        QCOMPARE(window->paths_card()->output_edit()->text(), dir.filePath(QStringLiteral("Alt-druckbogen.pdf")));
        {
            // While the blocker lives, the field sends no textChanged, so the output still belongs
            // to Alt.pdf although the input now names Heft.pdf. The block ends its life before the
            // click, after which the field signals again.
            const QSignalBlocker quiet(window->paths_card()->input_edit());
            window->paths_card()->input_edit()->setText(input.fileName());
        }
        window->mode_card()->mode_hint()->setText(QStringLiteral("stale"));
        // A spy records only what is sent after its creation, so it has to stand before the click.
        QSignalSpy clicks(window->mode_card()->mode_group(), &QButtonGroup::buttonClicked);

        window->mode_card()->sheets_radio()->click();

        QCOMPARE(clicks.size(), 1);
        QVERIFY(window->mode_card()->sheets_radio()->isChecked());
        QCOMPARE(window->mode_card()->mode_hint()->text(),
                 QStringLiteral("Erzeugt fertige A4-Querformatseiten. Im Druckdialog nur noch beidseitig und kurze "
                                "Seite spiegeln."));
        // The click handler worked out the suggestion anew from the input as it stands now. An
        // output path counted as the user's own choice would have stayed as it was.
        QCOMPARE(window->paths_card()->output_edit()->text(), dir.filePath(QStringLiteral("Heft-druckbogen.pdf")));
    }

    void setting_a_mode_from_code_does_not_notify()
    {
        QList<Shown> seen;
        auto window = recording_window(&seen);
        window->mode_card()->mode_hint()->setText(QStringLiteral("stale"));
        // setChecked() sends toggled but not clicked, so the handler of the group's buttonClicked
        // does not run and the hint keeps its marker text. request() reads the buttons themselves
        // and sees the new mode all the same.
        window->mode_card()->order_radio()->setChecked(true);
        QCOMPARE(window->request().mode, OutputMode::ORDER);
        QCOMPARE(window->mode_card()->mode_hint()->text(), QStringLiteral("stale"));
    }

    void copies_the_print_hint_from_button_and_menu()
    {
        QList<Shown> seen;
        auto window = recording_window(&seen);
        const QString expected = QStringLiteral(
            "Papier: A4\nAusrichtung: Querformat\nBeidseitig: Ein\nSpiegelung: kurze Seite\n"
            "Danach die Blätter mittig falten.\nBei Bindelagen jede Lage einzeln drucken, falten und zusammenlegen.");
        QCOMPARE(bindorel::gui::PRINT_HINT, expected);
        const QString copied = QStringLiteral("Druckhinweis wurde in die Zwischenablage kopiert.");

        // Some other text goes in first, so that the hint can only be found there if the click has
        // put it there. The same is done again before the menu entry is tried.
        QGuiApplication::clipboard()->setText(QStringLiteral("something else"));
        QPushButton* copy = button_with_text(window.get(), QStringLiteral("Hinweis kopieren"));
        QVERIFY(copy);
        copy->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), expected);
        QCOMPARE(window->status->text(), copied);
        copy->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), expected);
        // Six lines have five line breaks. A second click that appended the hint instead of
        // replacing it would give more.
        QCOMPARE(QGuiApplication::clipboard()->text().count(QLatin1Char('\n')), 5);
        QCOMPARE(window->status->text(), copied);

        QGuiApplication::clipboard()->setText(QStringLiteral("something else"));
        // The status line still says that the hint was copied, from the button's click. It is set
        // back so that the later comparison proves the menu entry's own work.
        window->status->setText(QStringLiteral("Bereit."));
        QAction* menu_entry = nullptr;
        // The search goes down from the menu bar through its menus, so the entry is found by its
        // text wherever it stands, and the order of the menu does not matter here.
        for (QAction* action : window->menuBar()->findChildren<QAction*>()) {
            if (action->text() == QStringLiteral("Druckhinweis kopieren")) {
                menu_entry = action;
            }
        }
        QVERIFY(menu_entry);
        menu_entry->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), expected);
        QCOMPARE(window->status->text(), copied);
    }

    void log_is_read_only_and_low()
    {
        QList<Shown> seen;
        auto window = recording_window(&seen);
        window->resize(1280, 820);
        // A window that was never shown has no settled layout, so the height and the scroll range
        // below would mean nothing.
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));

        QVERIFY(window->log->isReadOnly());
        window->log->setFocus();
        // The keys go straight to the log, which has the focus. A read-only editor drops them,
        // while appendPlainText() below still works, since read-only binds the user and not the
        // program.
        QTest::keyClicks(window->log, QStringLiteral("getippt"));
        QVERIFY(window->log->toPlainText().isEmpty());

        // Enough lines to overflow: within 132 pixels, 60 lines would have to be no more than 2.2
        // pixels high each. The log therefore has to scroll and not grow.
        for (int line = 0; line < 60; ++line) {
            window->log->appendPlainText(QStringLiteral("Zeile %1").arg(line));
        }
        // Lets the layout react to the new text, so that the height measured next is the one the
        // log keeps.
        QApplication::processEvents();
        QVERIFY(window->log->height() <= 132);
        QVERIFY(window->log->verticalScrollBar()->maximum() > 0);
    }

    void wheel_turns_only_focused_boxes_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("focused");
        // The preview source is left out: its second entry is disabled until a run succeeds.
        for (const char* box : {"sheets per signature", "zoom"}) {
            // addRow() builds the row's name from a format string. With two boxes and two states
            // each the loop makes four rows.
            QTest::addRow("%s, focused", box) << box << true;
            QTest::addRow("%s, not focused", box) << box << false;
        }
    }

    void wheel_turns_only_focused_boxes()
    {
        QFETCH(QString, box);
        QFETCH(bool, focused);
        QList<Shown> seen;
        auto window = recording_window(&seen);
        window->resize(1080, 720);
        window->binding_card()->signature_check()->setChecked(true);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Only the active window has a widget with the keyboard focus, so being exposed is not
        // enough for hasFocus() to hold.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));

        QWidget* widget = nullptr;
        // Gives both kinds of box one way to be read, the number of a spin box or the index of a
        // combo box, so that the steps below need no further case.
        std::function<int()> value;
        if (box == QLatin1String("sheets per signature")) {
            widget = window->binding_card()->signature_spin();
            value = [&] { return window->binding_card()->signature_spin()->value(); };
        } else {
            widget = window->zoom_combo;
            value = [&] { return window->zoom_combo->currentIndex(); };
        }
        // Taken by click or Tab, never by the wheel.
        QCOMPARE(widget->focusPolicy(), Qt::StrongFocus);
        if (focused) {
            widget->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(widget->hasFocus());
        } else {
            // The focus is put on another widget on purpose. Left alone it might have fallen on
            // the box under test, and the row would test the wrong state.
            window->paths_card()->input_edit()->setFocus();
        }
        auto* scroll = window->findChild<QScrollArea*>(QStringLiteral("controlsScroll"));
        QVERIFY(scroll);
        const int before = value();
        // Read before the first notch, since a box without focus passes the turn on and the panel
        // may move.
        const int scrolled_before = scroll->verticalScrollBar()->value();

        const QPointF at = QRectF(widget->rect()).center();
        for (int notch = 0; notch < 3; ++notch) {
            turn_wheel(widget, at);
        }
        // The value must change exactly when the box has the focus. The spin box starts at 5 and
        // steps by one, so three notches down lead to 2, above its minimum of 1; the limit cannot
        // hide the change.
        QCOMPARE(value() != before, focused);
        // The turns must leave the focus where it was. A box that took it at the first notch would
        // change its value at the next.
        QCOMPARE(widget->hasFocus(), focused);
        // Only the spin box sits in the scroll area. The zoom box belongs to the preview, where an
        // ignored turn has no panel to scroll.
        if (!focused && widget == window->binding_card()->signature_spin()) {
            // Over the panel the wheel scrolls it instead.
            QVERIFY(scroll->verticalScrollBar()->value() > scrolled_before);
        }
    }

    void wheel_keeps_scrolling_over_a_box_the_panel_carries_under_the_pointer()
    {
        QList<Shown> seen;
        auto window = recording_window(&seen);
        window->resize(1080, 720);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        // A hidden widget cannot take the focus, so the options are opened before the sheet box is
        // used.
        window->options_card()->options_toggle()->click();
        auto* scroll = window->findChild<QScrollArea*>(QStringLiteral("controlsScroll"));
        QVERIFY(scroll);
        QComboBox* sheet = window->options_card()->sheet_combo();
        sheet->setCurrentIndex(1);  // A3, chosen by hand
        sheet->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(sheet->hasFocus());
        QVERIFY(scroll->verticalScrollBar()->maximum() > 0);

        // The box moves with the panel, so its local position is worked out from the global one at
        // each call. A fixed local point would travel along with the box and no longer stand for a
        // pointer at rest.
        const auto turn_at = [&](const QPoint& global) { turn_wheel(sheet, sheet->mapFromGlobal(QPointF(global))); };
        // The panel scrolls under a pointer that stays put; the box it carries there keeps its value.
        const QPoint pointer = sheet->mapToGlobal(sheet->rect().center());
        // Raising the scroll value by 8 moves the box up by 8 pixels. The pointer, which stays,
        // then lies 8 pixels below the box's centre.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->value() + 8);
        QApplication::processEvents();
        // Taken after the shift made by hand, so that only the wheel can account for a larger
        // value later.
        const int scrolled = scroll->verticalScrollBar()->value();
        turn_at(pointer);
        // The box still has the focus here. Focus alone is therefore not enough to take the wheel:
        // the pointer must have come to the box by its own movement.
        QCOMPARE(sheet->currentIndex(), 1);
        QVERIFY(scroll->verticalScrollBar()->value() > scrolled);

        // Pointed at anew, the focused box takes the wheel again.
        const QPoint over = sheet->mapToGlobal(sheet->rect().center());
        // The last turn moved the box again, so the point is computed anew. The move has no button
        // pressed and is marked as coming from the window system, just as the wheel turns are.
        QMouseEvent move(QEvent::MouseMove, QPointF(sheet->rect().center()), QPointF(over), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QSpontaneKeyEvent::setSpontaneous(&move);
        qApp->notify(sheet, &move);
        turn_at(over);
        // Any other index will do. What counts is that the box took the turn, not which way it
        // went.
        QVERIFY(sheet->currentIndex() != 1);
    }

    void long_paths_show_whole()
    {
        QList<Shown> seen;
        auto window = recording_window(&seen);
        window->resize(1080, 720);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // The 180 equal letters offer no space or hyphen to break at, so wrapping between words
        // alone could not fit this path into the panel.
        const QString path = QStringLiteral("/home/anna/Dokumente/") + QString(180, QLatin1Char('x')) +
                             QStringLiteral("/Vereinsheft-mit-einem-sehr-langen-Namen.pdf");

        // The fields' tooltips hold the whole path, the input's and the output's alike.
        window->paths_card()->input_edit()->setText(path);
        window->paths_card()->output_edit()->setText(path + QStringLiteral(".neu"));
        QCOMPARE(window->paths_card()->input_edit()->toolTip(), path);
        QCOMPARE(window->paths_card()->output_edit()->toolTip(), path + QStringLiteral(".neu"));

        // An error naming the path wraps inside it, within the card, its text unchanged.
        const QString message = QStringLiteral("Analyse nicht möglich: ") + path;
        for (QLabel* label : {window->check_card()->analysis_label(), window->status}) {
            label->setText(message);
            // The layouts settle over more than one round of events.
            const int line = label->fontMetrics().lineSpacing();
            // The message has well over 200 characters and needs at least three lines at the
            // panel's width. The check is repeated until it holds or times out, and a failure
            // prints the height reached.
            QTRY_VERIFY2(label->height() >= 3 * line, qPrintable(QString::number(label->height())));
            // The extra break points must not show in text(), or a message read back from the
            // label would hold a path that differs from the real one.
            QCOMPARE(label->text(), message);
            const QRect room = label->parentWidget()->contentsRect();
            // Both rectangles are in the parent's coordinates, so their right edges can be
            // compared directly.
            QVERIFY(label->geometry().right() <= room.right());
            // High enough for every line: the label's own layout fits into it, once the layouts settled.
            QTRY_VERIFY(label->height() >= label->heightForWidth(label->width()));
        }
    }

    void panel_scrolls_only_vertically_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("minimum size") << QSize(1080, 720);
        QTest::newRow("initial size") << QSize(1280, 820);
    }

    void panel_scrolls_only_vertically()
    {
        QFETCH(QSize, size);
        QList<Shown> seen;
        auto window = recording_window(&seen);
        window->resize(size);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QApplication::processEvents();

        auto* scroll = window->findChild<QScrollArea*>(QStringLiteral("controlsScroll"));
        QVERIFY(scroll);
        QVERIFY(!scroll->horizontalScrollBar()->isVisible());
        // The panel is taller than the space it gets at both sizes, so it scrolls vertically...
        QVERIFY(scroll->widget()->minimumSizeHint().height() > scroll->viewport()->height());
        // The bar takes its width from the viewport, not from the window. That is why the
        // content's width is compared with the viewport's below.
        QVERIFY(scroll->verticalScrollBar()->isVisible());
        QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
        // ...and loses nothing at the right under the scroll bar.
        QCOMPARE(scroll->widget()->width(), scroll->viewport()->width());
        // At the smallest window too, the splitter must not squeeze the panel below its own
        // minimum width of 500.
        QVERIFY(window->splitter->widget(0)->width() >= 500);
    }

    // Takes over the sizes of the test above. The called function adds its columns and rows to the
    // test being prepared, so a size added there is tested here as well.
    void check_card_in_view_without_scrolling_data() { panel_scrolls_only_vertically_data(); }

    void check_card_in_view_without_scrolling()
    {
        QFETCH(QSize, size);
        QList<Shown> seen;
        auto window = recording_window(&seen);
        window->resize(size);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        auto* scroll = window->findChild<QScrollArea*>(QStringLiteral("controlsScroll"));
        QVERIFY(scroll);
        QCOMPARE(scroll->verticalScrollBar()->value(), 0);
        // What the chosen PDF makes, the first thing a user looks at, is wholly in view at the start.
        QWidget* card = window->check_card();
        // The card's corner is mapped into the viewport's coordinates, so contains() fails as soon
        // as one edge lies outside. It is asked repeatedly because the layouts may still be
        // settling just after the window is exposed.
        QTRY_VERIFY(
            scroll->viewport()->rect().contains(QRect(card->mapTo(scroll->viewport(), QPoint(0, 0)), card->size())));
    }

    void buttons_reach_their_handlers()
    {
        QList<Shown> seen;
        auto window = recording_window(&seen);

        button_with_text(window.get(), QStringLiteral("Auswählen"))->click();
        window->paths_card()->output_button()->click();
        // Changes what the output button asks for: a single file before, a folder now, since each
        // signature becomes a PDF of its own. The two clicks on the same button around this line
        // show both cases.
        window->binding_card()->signature_check()->setChecked(true);
        window->paths_card()->output_button()->click();
        // The count comes first, because the lines below index three entries and a shorter list
        // would be read past its end.
        QCOMPARE(seen.size(), 3);
        QCOMPARE(seen[0].kind, QStringLiteral("open"));
        QCOMPARE(seen[0].title, QStringLiteral("PDF auswählen"));
        QCOMPARE(seen[1].kind, QStringLiteral("save"));
        QCOMPARE(seen[1].title, QStringLiteral("PDF speichern als"));
        QCOMPARE(seen[2].kind, QStringLiteral("folder"));
        QCOMPARE(seen[2].title, QStringLiteral("Ausgabeordner wählen"));

        // With an empty input a run is refused with a warning box, which shows that the click arrived.
        seen.clear();
        window->process_button->click();
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].kind, QStringLiteral("message"));
        QCOMPARE(seen[0].title, QStringLiteral("Eingabe fehlt"));
    }
};

// Q_OBJECT in a source file needs the moc output included in that same file, after the class,
// since the generated code refers to its full definition.
BINDOREL_GUI_TEST_MAIN(ControlsTest)
#include "controls_test.moc"
