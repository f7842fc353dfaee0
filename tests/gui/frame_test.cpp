// The window's frame: size, header, Help menu, About box, assets and the desktop launcher.

#include "bindorel/gui/main_window.hpp"
#include "bindorel/gui/open_path.hpp"
#include "bindorel/gui/run_gui.hpp"
#include "bindorel/resources.hpp"
#include "support/gui_test_env.hpp"
#include "support/window_harness.hpp"

#include <QAction>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QPushButton>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFile>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QRegularExpression>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using bindorel::gui::MainWindow;
using bindorel::testing::record_dialogs;
using bindorel::testing::Shown;
using bindorel::testing::strict_window;

namespace {

// Checks the window as a user meets it: whether everything fits at its minimum and initial size,
// whether keys and menu entries work, and what is shown or handed to the desktop. The tests reach
// the Help menu through this helper, which gives null unless the menu bar holds exactly one menu,
// so adding another menu breaks them. init() clears the settings and takes back the asset folder's
// override before every test, because both outlast a single window and would change what the next
// one shows.
QMenu* help_menu(MainWindow& window)
{
    const QList<QAction*> menus = window.menuBar()->actions();
    return menus.size() == 1 ? menus.front()->menu() : nullptr;
}

}  // namespace

class FrameTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        bindorel::testing::clear_settings();
        bindorel::set_app_root_override({});
    }

    void builds_hidden_with_title_and_sizes()
    {
        MainWindow window;
        QVERIFY(!window.isVisible());
        QCOMPARE(window.windowTitle(), QStringLiteral("Bindorel"));
        QCOMPARE(window.minimumSize(), QSize(1080, 720));
        QCOMPARE(window.size(), QSize(1280, 820));
        QVERIFY(window.acceptDrops());
        QVERIFY(window.splitter != nullptr);
        QCOMPARE(window.splitter->count(), 2);
        // With collapsible children a user could drag the splitter's handle until one pane is
        // gone.
        QVERIFY(!window.splitter->childrenCollapsible());
        // Before any run the preview works on the input's document, and the two members must name
        // the same object.
        QCOMPARE(window.active_document, window.input_document);
        QVERIFY(!window.worker && !window.last_output && !window.last_preview_pdf);

        auto* title = window.findChild<QLabel*>(QStringLiteral("title"));
        auto* subtitle = window.findChild<QLabel*>(QStringLiteral("subtitle"));
        auto* footer = window.findChild<QLabel*>(QStringLiteral("footer"));
        // Checked together before the texts are read. A renamed label ends the test here and not
        // in a null access.
        QVERIFY(title && subtitle && footer);
        QCOMPARE(title->text(), QStringLiteral("Bindorel"));
        QCOMPARE(subtitle->text(), QStringLiteral("PDFs für kleine A5-Hefte vorbereiten."));
        QCOMPARE(footer->text(), QStringLiteral("Von Morvelan / morvelan.example"));
    }

    // Crosses two window sizes with the check box for signatures, because the switch lengthens the
    // output button's text and the smaller size leaves the least room for it.
    void everything_is_in_view_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("signatures");
        QTest::newRow("minimum size") << QSize(1080, 720) << false;
        QTest::newRow("minimum size, signatures") << QSize(1080, 720) << true;
        QTest::newRow("initial size") << QSize(1280, 820) << false;
        QTest::newRow("initial size, signatures") << QSize(1280, 820) << true;
    }

    void everything_is_in_view()
    {
        QFETCH(QSize, size);
        QFETCH(bool, signatures);
        MainWindow window;
        window.resize(size);
        window.signature_check->setChecked(signatures);  // the longer output button text
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // A layout that needs more room than the window has would push it to a larger size. An
        // unchanged size shows that the content fits, even with the longer button text.
        QCOMPARE(window.size(), size);
        // The widest page label a document of up to 99,999 pages shows.
        window.page_label->setText(QStringLiteral("99999 / 99999"));
        // A long but consistent result: 99999 pages at four to a sheet make 24999.75, rounded up
        // to 25000 sheets, and two sides each give 50000 A4 pages.
        window.status->setText(QStringLiteral("Fertig. 99999 Eingabeseite(n), 25000 Blatt/Blätter, 50000 A4-Seite(n)."));
        // The new texts change the size hints. The layouts must have dealt with them before
        // positions are measured.
        QApplication::processEvents();

        // Both panes lie wholly inside the window's margins.
        const QRect inside =
            window.centralWidget()->rect().marginsRemoved(window.centralWidget()->layout()->contentsMargins());
        for (int i = 0; i < window.splitter->count(); ++i) {
            QWidget* pane = window.splitter->widget(i);
            // A pane's own geometry is relative to the splitter, so it is mapped into the central
            // widget, where the rectangle within the margins is measured.
            const QRect placed(pane->mapTo(window.centralWidget(), QPoint(0, 0)), pane->size());
            QVERIFY2(inside.contains(placed), qPrintable(pane->objectName()));
        }

        // The run's controls and the preview's are wholly visible without scrolling.
        const QList<QWidget*> always_in_view{window.process_button, window.open_button, window.progress,
                                             window.status, window.log, window.preview_source,
                                             window.zoom_combo, window.prev_page_button, window.page_label,
                                             window.next_page_button};
        for (QWidget* widget : always_in_view) {
            // Serves only the failure message. A class without a "text" property adds nothing
            // after its name.
            const QString name = QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') +
                                 widget->property("text").toString();
            QVERIFY2(widget->isVisible(), qPrintable(name));
            // isVisible() also holds for a widget that its parents cut off. The visible region
            // shrinks in that case, and its bounds no longer match the whole rectangle.
            QVERIFY2(widget->visibleRegion().boundingRect() == widget->rect(), qPrintable(name));
            const QRect in_window(widget->mapTo(&window, QPoint(0, 0)), widget->size());
            QVERIFY2(window.rect().contains(in_window), qPrintable(name));
        }
        // The log shows three lines at the least.
        QVERIFY(window.log->viewport()->height() >= 3 * window.log->fontMetrics().lineSpacing());

        // Every control has the width its whole text needs; for a one-line label, its text's width.
        for (QWidget* widget : window.findChildren<QWidget*>()) {
            // Widgets hidden inside the window are skipped, as they have no settled width. Those
            // merely scrolled out of view still count as visible here and are measured.
            if (!widget->isVisibleTo(&window)) {
                continue;
            }
            int needed = 0;
            if (qobject_cast<QPushButton*>(widget) || qobject_cast<QAbstractSpinBox*>(widget) ||
                qobject_cast<QCheckBox*>(widget) || qobject_cast<QRadioButton*>(widget)) {
                needed = widget->minimumSizeHint().width();
            } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
                needed = combo->sizeHint().width();  // the widest entry
            } else if (auto* label = qobject_cast<QLabel*>(widget); label && !label->wordWrap()) {
                // Labels that wrap are left out, since they answer a narrow width with more lines.
                // For the others the text's width and the label's margins must fit side by side.
                needed = label->fontMetrics().horizontalAdvance(label->text()) + label->contentsMargins().left() +
                         label->contentsMargins().right();
            } else {
                // Containers, editors and other widgets have no single text whose width they would
                // have to show.
                continue;
            }
            QVERIFY2(widget->width() >= needed,
                     qPrintable(QStringLiteral("%1 \"%2\": %3 < %4")
                                    .arg(QString::fromLatin1(widget->metaObject()->className()),
                                         widget->property("text").toString())
                                    .arg(widget->width())
                                    .arg(needed)));
        }
    }

    // Each row is a small script of keys, separated by a comma and a space, which the test splits
    // and plays in order. The texts of buttons named in it must therefore not contain that
    // separator.
    void keyboard_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("status");  // what the status line says afterwards
        const QString copied = QStringLiteral("Druckhinweis wurde in die Zwischenablage kopiert.");
        QTest::newRow("Return on a focused button") << "tab to Hinweis kopieren, Return" << copied;
        QTest::newRow("Enter on a focused button") << "tab to Hinweis kopieren, Enter" << copied;
        QTest::newRow("Alt+H, Return on the first entry") << "Alt+H, Return" << copied;
        // Starts on the first entry, goes down to "Support" and "Datenschutz", then back up by way
        // of "Support" to the first. Return there copies the hint, which it would not do if either
        // direction stopped on a separator.
        QTest::newRow("Alt+H, arrows down and back up") << "Alt+H, Down, Down, Up, Up, Return" << copied;
        // Closing the menu must trigger nothing, so the status line keeps its initial text.
        QTest::newRow("Alt+H, Escape") << "Alt+H, Escape" << "Bereit.";
    }

    void keyboard()
    {
        QFETCH(QString, keys);
        QFETCH(QString, status);
        const auto strict = strict_window();
        MainWindow& window = *strict;
        window.show();
        // Focus and mnemonics work only in the active window, so the test waits for activation
        // before it sends the first key.
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The input field has the focus from the start.
        QCOMPARE(QApplication::focusWidget(), window.input_edit);

        for (const QString& key : keys.split(QStringLiteral(", "))) {
            // QTest::keyClick() sends to the widget it is given, whatever is open. The target is
            // therefore chosen as the window system would choose it, an open menu before the
            // focused widget, and anew for each key, since the key before may have opened or
            // closed the menu.
            QWidget* target = QApplication::activePopupWidget() != nullptr ? QApplication::activePopupWidget()
                                                                           : QApplication::focusWidget();
            // The prefix has seven characters, so mid(7) below leaves just the button's text.
            if (key.startsWith(QLatin1String("tab to "))) {
                // Tab through the window until the button has the focus, as a keyboard user would.
                const QString text = key.mid(7);
                // Tab goes round the window in a circle. The limit ends the search when the button
                // cannot be reached by keyboard, where an open loop would never stop.
                for (int presses = 0; presses < 40; ++presses) {
                    auto* button = qobject_cast<QPushButton*>(QApplication::focusWidget());
                    if (button != nullptr && button->text() == text) {
                        break;
                    }
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                }
                // Looked up again because the loop also ends when its presses run out, with the
                // focus on some other widget.
                auto* button = qobject_cast<QPushButton*>(QApplication::focusWidget());
                QVERIFY2(button != nullptr && button->text() == text, qPrintable(text));
            } else if (key == QLatin1String("Alt+H")) {
                QTest::keyClick(target, Qt::Key_H, Qt::AltModifier);
                QTRY_VERIFY(QApplication::activePopupWidget() == help_menu(window));
                // A menu opened by its mnemonic has its first entry selected already. That is why
                // Return alone is enough in the table's third row.
                QCOMPARE(help_menu(window)->activeAction(), help_menu(window)->actions().first());
            } else {
                // Any name not listed here counts as Escape, so a new key in the table needs a
                // branch of its own, or the row would quietly test something else.
                const Qt::Key code = key == QLatin1String("Return") ? Qt::Key_Return
                                     : key == QLatin1String("Enter") ? Qt::Key_Enter
                                     : key == QLatin1String("Down")  ? Qt::Key_Down
                                     : key == QLatin1String("Up")    ? Qt::Key_Up
                                                                     : Qt::Key_Escape;
                QTest::keyClick(target, code);
                if (code == Qt::Key_Down) {
                    // Down from the first entry skips the separator to "Support".
                    QVERIFY(!help_menu(window)->activeAction()->isSeparator());
                }
            }
        }
        // Waited for, because the entry's action and the closing of the menu may need another
        // round of events.
        QTRY_COMPARE(window.status->text(), status);
        QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
    }

    void qt_texts_are_german()
    {
        // As the program starts, whatever the locale the test runs in (LANG=C here, say).
        QVERIFY(bindorel::gui::use_german_qt_texts(*qApp));
        MainWindow window;

        // Qt's own file dialog, as the window's dialogs show it where the desktop has none of its own.
        QFileDialog dialog(&window, QStringLiteral("PDF auswählen"));
        // Must come before the search for children: a native dialog is drawn by the desktop and
        // would have no Qt widgets to find.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        auto* buttons = dialog.findChild<QDialogButtonBox*>();
        QVERIFY(buttons);
        QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Abbrechen"));
        QStringList labels;
        for (const QLabel* label : dialog.findChildren<QLabel*>()) {
            labels << label->text();
        }
        QVERIFY2(labels.contains(QStringLiteral("Suchen in:")), qPrintable(labels.join(QStringLiteral(" | "))));
        // The dialog's own error box.
        QVERIFY(!QCoreApplication::translate("QFileDialog", "%1\nDirectory not found.\nPlease verify the "
                                                             "correct directory name was given.")
                     .contains(QStringLiteral("Directory")));

        // The fields' context menu.
        std::unique_ptr<QMenu> menu(window.input_edit->createStandardContextMenu());
        QStringList entries;
        for (const QAction* action : menu->actions()) {
            entries << action->text();
        }
        // The entry's text may go on with a tab and its shortcut, so only its beginning is
        // matched. The word boundary keeps out longer words that start alike, and the count of one
        // rules out a duplicate.
        QVERIFY2(entries.filter(QRegularExpression(QStringLiteral("^&Kopieren\\b"))).size() == 1,
                 qPrintable(entries.join(QStringLiteral(" | "))));
    }

    void help_menu_lists_its_six_entries_in_order()
    {
        MainWindow window;
        QMenu* menu = help_menu(window);
        QVERIFY(menu != nullptr);
        // Shown as "Hilfe"; the ampersand makes Alt+H its mnemonic.
        QCOMPARE(menu->title(), QStringLiteral("&Hilfe"));
        QCOMPARE(QKeySequence::mnemonic(menu->title()), QKeySequence(Qt::ALT | Qt::Key_H));
        QStringList entries;
        // Separators are actions too and are written as "|", so the comparison below covers the
        // grouping as well as the names. They also count in the positions by which other tests
        // pick an entry.
        for (QAction* action : menu->actions()) {
            entries << (action->isSeparator() ? QStringLiteral("|") : action->text());
            QVERIFY(action->shortcut().isEmpty());
            QVERIFY(action->icon().isNull());
        }
        QCOMPARE(entries, (QStringList{"Druckhinweis kopieren", "|", "Support", "Datenschutz", "|", "Über Bindorel"}));
    }

    void about_box_has_seven_lines()
    {
        MainWindow window;
        QList<Shown> shown;
        // Set up before the entry is triggered. A real message box would wait for an answer and
        // hold up the test.
        record_dialogs(window, &shown);
        help_menu(window)->actions().last()->trigger();
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown[0].parented);
        QCOMPARE(shown[0].icon, QMessageBox::Information);
        QCOMPARE(shown[0].title, QStringLiteral("Über Bindorel"));
        // split() keeps empty parts, so the two blank lines appear as empty strings and the list
        // has seven entries.
        QCOMPARE(shown[0].text.split(QLatin1Char('\n')),
                 (QStringList{"Bindorel", "", "PDFs für kleine A5-Hefte vorbereiten.",
                              "Lokale Verarbeitung ohne Cloud-Konto.", "", "Von Morvelan", "morvelan.example"}));
        // The build's version string must not appear anywhere in the box, not even inside another
        // line.
        QVERIFY(!shown[0].text.contains(QStringLiteral(BINDOREL_VERSION)));
    }

    void assets_are_used_when_present_and_skipped_silently_when_absent()
    {
        {
            MainWindow window;  // the source tree's own assets
            auto* logo = window.findChild<QLabel*>(QStringLiteral("logo"));
            QVERIFY(logo != nullptr);
            // The label keeps its size of 50 by 50 and the picture is scaled to fit 38 by 38
            // inside it, leaving 6 pixels on each side when centred.
            QCOMPARE(logo->size(), QSize(50, 50));
            QCOMPARE(logo->pixmap().size(), QSize(38, 38));
            QVERIFY(!window.windowIcon().isNull());
        }
        // Declared before the windows that read from it, so it is removed only after they are
        // gone. The override set next outlives this test, and init() takes it back before another
        // one begins.
        QTemporaryDir empty_root;
        bindorel::set_app_root_override(empty_root.path());
        MainWindow window;
        auto* logo = window.findChild<QLabel*>(QStringLiteral("logo"));
        // The label itself is still there, only without a picture: absent assets must change
        // neither the structure of the window nor stop it from opening.
        QVERIFY(logo->pixmap().isNull());
        QVERIFY(window.windowIcon().availableSizes().isEmpty());

        // A logo of 200 x 100 pixels keeps its proportions.
        QDir(empty_root.path()).mkpath(QStringLiteral("assets"));
        QPixmap wide(200, 100);
        wide.fill(Qt::white);
        QVERIFY(wide.save(empty_root.filePath(QStringLiteral("assets/bindorel.png"))));
        // A further window is built because the one above was made before the picture existed and
        // would still show none.
        MainWindow with_wide_logo;
        // The longer side decides the scale: 38 / 200 = 0.19, and 100 * 0.19 = 19. Scaling to a
        // square would distort the logo to 38 by 38.
        QCOMPARE(with_wide_logo.findChild<QLabel*>(QStringLiteral("logo"))->pixmap().size(), QSize(38, 19));
    }

    void web_pages_and_paths_reach_the_launcher_as_one_unchanged_argument()
    {
        bindorel::testing::StandInLauncher launcher;
        // Runs the given action and returns what the launcher got meanwhile, so each check below
        // sees only its own call.
        const auto received = [&](const std::function<void()>& action) { return launcher.received(action); };
        // Spaces, quotes, a command substitution, backquotes, an ampersand and a pipe all mean
        // something to a shell. If the path went through one, it would arrive changed or in
        // pieces.
        const QString tricky = QStringLiteral("/tmp/Mein Heft $(touch x); `id` & 'a' \"b\" | c.pdf");
        // Compared as a whole, with a single line break after the path, so that lost quotes, a
        // split at a space or a second argument would all show.
        QCOMPARE(received([&] { bindorel::gui::_open_path(tricky); }), tricky + QLatin1Char('\n'));

        MainWindow window;
        QMenu* menu = help_menu(window);
        // Positions count the separators: 0 is the print hint, 1 a separator, 2 "Support" and 3
        // "Datenschutz". An entry put in before them shifts both numbers.
        QCOMPARE(received([&] { menu->actions().at(2)->trigger(); }),
                 QStringLiteral("https://morvelan.example/support\n"));
        QCOMPARE(received([&] { menu->actions().at(3)->trigger(); }),
                 QStringLiteral("https://morvelan.example/datenschutz\n"));
    }
};

BINDOREL_GUI_TEST_MAIN(FrameTest)
#include "frame_test.moc"
