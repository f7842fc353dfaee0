// Settings kept between runs, odd stored values, and the readable window and splitter rules.

#include "bindorel/gui/main_window.hpp"
#include "bindorel/gui/cards/card_parts.hpp"
#include "bindorel/gui/readable_geometry.hpp"
#include "bindorel/gui/settings_keys.hpp"
#include "support/gui_test_env.hpp"
#include "support/window_harness.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPdfView>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSplitter>
#include <QTest>

#include <memory>

using bindorel::gui::MainWindow;
using bindorel::testing::quiet_window;

namespace {

// Writes values as a hand-edited or older store would hold them, through a store of its own.
void store(const QVariantMap& values)
{
    // Opened afresh for this call and gone at its end, so the value reaches the window through the
    // settings store alone, not through an object both of them hold.
    QSettings settings(bindorel::gui::settings_keys::ORGANIZATION, bindorel::gui::settings_keys::APPLICATION);
    for (auto it = values.begin(); it != values.end(); ++it) {
        settings.setValue(it.key(), it.value());
    }
    // Writes the pending changes out at once, so that they are in the store before a test builds
    // its window on the next line.
    settings.sync();
}

// Reads back what a window saved, again through a QSettings of its own. A missing key gives an
// invalid QVariant, whose text is empty, so a comparison with an expected text fails instead of
// passing unnoticed.
QVariant stored(const QString& key)
{
    QSettings settings(bindorel::gui::settings_keys::ORGANIZATION, bindorel::gui::settings_keys::APPLICATION);
    return settings.value(key);
}

// Gives the value behind the chosen zoom entry, "fit" or "125" for instance, not its visible
// label, so the tests don't depend on the wording of the list.
QString zoom_of(const MainWindow& window)
{
    return window.zoom_combo->currentData().toString();
}

}  // namespace

// Qt Test runs the private slots as tests; a slot ending in _data fills the table for the slot of
// the same name, which then runs once per row. The first tests call the window and splitter rules
// as plain functions. The later ones go through the real store: they put values in, build a window
// and look at its widgets, or close a window and look at what it left behind.
class SettingsTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test and before each row of a table, so every run begins with
    // an empty store. Without it a value stored by one row would still be there for the next, and
    // the first-start test would not see the defaults.
    void init() { bindorel::testing::clear_settings(); }

    // ---- The readable rules on their own ------------------------------------------------------------

    void readable_window_data()
    {
        // An invalid QSize stands for "no screen" because a column has one fixed type; the test
        // turns it into an empty optional.
        QTest::addColumn<QSize>("available");  // invalid: no screen
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QSize>("readable");
        QTest::addColumn<QSize>("result");

        // The results fit a margin of 80 taken off each side of the screen, then limits of 1080 to
        // 1280 in width and 720 to 820 in height. Here 1366 - 80 = 1286 is cut to 1280, and 728 -
        // 80 = 648 is raised to 720.
        QTest::newRow("low laptop") << QSize(1366, 728) << QSize(1080, 720) << QSize(1280, 720) << QSize(1280, 720);
        // Neither limit applies here: 1240 - 80 = 1160 and 850 - 80 = 770.
        QTest::newRow("in between") << QSize(1240, 850) << QSize(1080, 720) << QSize(1160, 770) << QSize(1160, 770);
        // The lower limit wins even over the screen: 1080 is wider than the 1024 available.
        QTest::newRow("small screen") << QSize(1024, 728) << QSize(1080, 720) << QSize(1080, 720) << QSize(1080, 720);
        // The readable size is a floor for the window, not a target, so 1200 x 760 is left alone
        // although it is wider than the screen.
        QTest::newRow("small screen, larger window")
            << QSize(1024, 728) << QSize(1200, 760) << QSize(1080, 720) << QSize(1200, 760);
        QTest::newRow("large window stays") << QSize(2560, 1400) << QSize(1500, 900) << QSize(1280, 820)
                                            << QSize(1500, 900);
        // Width and height are judged apart: 1400 already exceeds 1280 and stays, while 720 is
        // raised to 820.
        QTest::newRow("only one side grows") << QSize(1920, 1040) << QSize(1400, 720) << QSize(1280, 820)
                                             << QSize(1400, 820);
        // With no screen to measure, the upper limits are taken as they are.
        QTest::newRow("no screen") << QSize() << QSize(1080, 720) << QSize(1280, 820) << QSize(1280, 820);
    }

    void readable_window()
    {
        QFETCH(QSize, available);
        QFETCH(QSize, window);
        QFETCH(QSize, readable);
        QFETCH(QSize, result);
        const QSize computed =
            bindorel::gui::readable_window_size(available.isValid() ? std::optional<QSize>(available) : std::nullopt);
        QCOMPARE(computed, readable);
        // Feeds in the size just computed rather than the expected one, so the two rules are
        // tested together, one handing its result to the other.
        QCOMPARE(bindorel::gui::readable_window_resize(window, computed), result);
    }

    void readable_splitter_data()
    {
        QTest::addColumn<int>("controls");
        QTest::addColumn<int>("preview");
        QTest::addColumn<int>("new_controls");  // -1: left as it is
        QTest::addColumn<int>("new_preview");

        // Controls need at least 500 and the preview at least 540. The total of 1200 is kept:
        // controls rise to 500 and the preview gives up the 200, leaving 700.
        QTest::newRow("narrow controls") << 300 << 900 << 500 << 700;
        // The same in the other direction: the preview rises to 540 and the controls keep 1200 -
        // 540 = 660.
        QTest::newRow("narrow preview") << 800 << 400 << 660 << 540;
        QTest::newRow("both fine") << 600 << 600 << -1 << -1;
        // The minimums themselves count as wide enough, so the rule reports nothing to change.
        QTest::newRow("both at their minimum") << 500 << 540 << -1 << -1;
        // 450 + 450 = 900 is less than the 1040 both minimums need. Each pane gets its minimum and
        // the sum grows past the given total.
        QTest::newRow("too narrow for both") << 450 << 450 << 500 << 540;
        // Of 1100 in all the preview takes 540, and the 560 left over still suffices for the
        // controls.
        QTest::newRow("wide controls, tiny preview") << 1000 << 100 << 560 << 540;
        // Without any width there is nothing to share out, so a fixed pair comes back instead of
        // the bare minimums.
        QTest::newRow("no width") << 0 << 0 << 510 << 730;
    }

    void readable_splitter()
    {
        QFETCH(int, controls);
        QFETCH(int, preview);
        QFETCH(int, new_controls);
        QFETCH(int, new_preview);
        const auto sizes = bindorel::gui::readable_splitter_sizes(controls, preview);
        // A negative entry in the table means that the rule must return an empty optional, its
        // sign that the sizes can stay.
        if (new_controls < 0) {
            QVERIFY(!sizes);
        } else {
            // Has to come before the two comparisons: QVERIFY leaves the function on failure, so
            // an empty optional is never dereferenced below.
            QVERIFY(sizes);
            QCOMPARE(sizes->first, new_controls);
            QCOMPARE(sizes->second, new_preview);
        }
    }

    // ---- Restoring --------------------------------------------------------------------------------

    void first_start_uses_the_defaults()
    {
        auto window = quiet_window();
        QVERIFY(window->mode_card()->sheets_radio()->isChecked());
        QVERIFY(!window->binding_card()->signature_check()->isChecked());
        QCOMPARE(window->binding_card()->signature_spin()->value(), 5);
        // The number of sheets can be edited only while signatures are switched on, yet the field
        // already shows its default of 5.
        QVERIFY(!window->binding_card()->signature_spin()->isEnabled());
        QCOMPARE(zoom_of(*window), QStringLiteral("fit"));
        QCOMPARE(window->size(), QSize(1280, 820));
        const QList<int> sizes = window->splitter->sizes();
        // Uses value() rather than an index, so a missing pane reads as 0 and fails the check
        // instead of stopping the program. The message prints both widths.
        QVERIFY2(sizes.value(0) >= 500 && sizes.value(1) >= 540,
                 qPrintable(QStringLiteral("%1 %2").arg(sizes.value(0)).arg(sizes.value(1))));
    }

    void odd_stored_values_data()
    {
        // Each row stores one single key; the other columns describe the whole window afterwards.
        // Settings not named by the key must therefore show their defaults: mode "sheets",
        // signatures off, 5 sheets, zoom "fit".
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("signatures");
        QTest::addColumn<int>("sheets");
        QTest::addColumn<QString>("zoom");

        QTest::newRow("signatures TRUE") << "signature_enabled" << QVariant("TRUE") << "sheets" << true << 5 << "fit";
        QTest::newRow("signatures True") << "signature_enabled" << QVariant("True") << "sheets" << true << 5 << "fit";
        QTest::newRow("signatures as boolean")
            << "signature_enabled" << QVariant(true) << "sheets" << true << 5 << "fit";
        // Only the word "true", in any of the spellings above, or a real boolean switches
        // signatures on. Other common ways of saying yes, such as "1", count as off.
        QTest::newRow("signatures 1") << "signature_enabled" << QVariant("1") << "sheets" << false << 5 << "fit";
        QTest::newRow("signatures yes") << "signature_enabled" << QVariant("yes") << "sheets" << false << 5 << "fit";
        QTest::newRow("mode order") << "mode" << QVariant("order") << "order" << false << 5 << "fit";
        // Unlike the boolean, the mode is matched with its case, so "ORDER" falls back to the
        // default.
        QTest::newRow("mode ORDER") << "mode" << QVariant("ORDER") << "sheets" << false << 5 << "fit";
        QTest::newRow("mode empty") << "mode" << QVariant("") << "sheets" << false << 5 << "fit";
        QTest::newRow("zoom 125") << "zoom" << QVariant("125") << "sheets" << false << 5 << "125";
        // A number that is not among the offered zoom steps falls back to "fit"; it is not moved
        // to the nearest step.
        QTest::newRow("zoom 200") << "zoom" << QVariant("200") << "sheets" << false << 5 << "fit";
        QTest::newRow("sheets 7") << "sheets_per_signature" << QVariant(7) << "sheets" << false << 7 << "fit";
        // Blanks around a number are ignored.
        QTest::newRow("sheets as text") << "sheets_per_signature" << QVariant(" 12 ") << "sheets" << false << 12
                                        << "fit";
        // A whole number outside 1 to 25 is pulled to the nearer limit, so 0 and -3 become 1 and
        // 40 becomes 25. Text that is no whole number gives the default of 5 instead.
        QTest::newRow("sheets 0") << "sheets_per_signature" << QVariant(0) << "sheets" << false << 1 << "fit";
        QTest::newRow("sheets -3") << "sheets_per_signature" << QVariant("-3") << "sheets" << false << 1 << "fit";
        QTest::newRow("sheets 40") << "sheets_per_signature" << QVariant(40) << "sheets" << false << 25 << "fit";
        // Still a whole number, though too large for an int, so it must end at the upper limit of
        // 25 and neither wrap around nor fall back to 5.
        QTest::newRow("sheets beyond int")
            << "sheets_per_signature" << QVariant("99999999999") << "sheets" << false << 25 << "fit";
        // Neither cut to 7 nor rounded to 8: a fraction is not a whole number, so the default
        // applies.
        QTest::newRow("sheets fraction") << "sheets_per_signature" << QVariant("7.5") << "sheets" << false << 5
                                         << "fit";
        QTest::newRow("sheets empty") << "sheets_per_signature" << QVariant("") << "sheets" << false << 5 << "fit";
        QTest::newRow("sheets word") << "sheets_per_signature" << QVariant("fünf") << "sheets" << false << 5 << "fit";
        QTest::newRow("sheets list") << "sheets_per_signature" << QVariant(QStringList{"7", "8"}) << "sheets" << false
                                     << 5 << "fit";
        // From here on the values have the wrong type or unreadable content for a window or
        // splitter state. They must be passed over without disturbing the other settings.
        QTest::newRow("geometry as text") << "geometry" << QVariant("kein Fensterzustand") << "sheets" << false << 5
                                          << "fit";
        QTest::newRow("geometry bad bytes")
            << "geometry" << QVariant(QByteArray("\x01\x02\x03", 3)) << "sheets" << false << 5 << "fit";
        QTest::newRow("splitter as number") << "splitter" << QVariant(17) << "sheets" << false << 5 << "fit";
        QTest::newRow("splitter bad bytes") << "splitter" << QVariant(QByteArray("xyz")) << "sheets" << false << 5
                                            << "fit";
    }

    void odd_stored_values()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(QString, mode);
        QFETCH(bool, signatures);
        QFETCH(int, sheets);
        QFETCH(QString, zoom);

        // Must come before the window is built, since the test expects the stored value in a
        // window that has only just been made.
        store({{key, value}});
        auto window = quiet_window();
        // Asks the request the window would hand on, not the radio buttons, so the mode is checked
        // where it takes effect.
        QCOMPARE(QString::fromStdString(bindorel::pdf::to_text(window->request().mode)), mode);
        QCOMPARE(window->binding_card()->signature_check()->isChecked(), signatures);
        QCOMPARE(window->binding_card()->signature_spin()->isEnabled(), signatures);
        QCOMPARE(window->binding_card()->signature_spin()->value(), sheets);
        QCOMPARE(zoom_of(*window), zoom);
        // Whatever was stored, the window starts readable.
        QVERIFY(window->width() >= 1080 && window->height() >= 720);
        const QList<int> sizes = window->splitter->sizes();
        QVERIFY(sizes.value(0) >= 500 && sizes.value(1) >= 540);
    }

    void one_window_restores_what_the_last_saved()
    {
        QList<int> saved_sizes;
        {
            // Lives in a block of its own, so the first window is destroyed before the second is
            // built and only the store can link the two.
            auto first = quiet_window();
            first->mode_card()->order_radio()->setChecked(true);
            first->binding_card()->signature_check()->setChecked(true);
            first->binding_card()->signature_spin()->setValue(7);
            first->binding_card()->balance_check()->setChecked(true);
            first->zoom_combo->setCurrentIndex(first->zoom_combo->findData(QStringLiteral("125")));
            first->paths_card()->output_edit()->setText(QStringLiteral(" /daten/hefte//Lagen/ "));
            first->resize(1500, 900);
            first->show();
            // Waits until the window is really on screen: before that the splitter has not been
            // laid out at its final width, and the sizes read below could still change.
            QVERIFY(QTest::qWaitForWindowExposed(first.get()));
            first->splitter->setSizes({620, 880});
            // Reads the laid-out sizes back instead of assuming 880 for the preview: 620 + 880
            // already fills the window's 1500, with nothing left for the handle.
            saved_sizes = first->splitter->sizes();
            QCOMPARE(saved_sizes.value(0), 620);
            // Closing is the step that saves, as the stored values below show.
            QVERIFY(first->close());
        }
        QCOMPARE(stored(QStringLiteral("mode")).toString(), QStringLiteral("order"));
        QCOMPARE(stored(QStringLiteral("signature_enabled")).toString(), QStringLiteral("true"));
        QCOMPARE(stored(QStringLiteral("sheets_per_signature")).toString(), QStringLiteral("7"));
        QCOMPARE(stored(QStringLiteral("balance_signatures")).toString(), QStringLiteral("true"));
        QCOMPARE(stored(QStringLiteral("zoom")).toString(), QStringLiteral("125"));
        // With signatures on, the output field names a folder, so the folder itself is remembered,
        // without the blanks, the doubled slash and the closing one.
        QCOMPARE(stored(QStringLiteral("last_output_dir")).toString(), QStringLiteral("/daten/hefte/Lagen"));

        auto second = quiet_window();
        QVERIFY(second->mode_card()->order_radio()->isChecked());
        QVERIFY(second->binding_card()->signature_check()->isChecked());
        QVERIFY(second->binding_card()->signature_spin()->isEnabled());
        QCOMPARE(second->binding_card()->signature_spin()->value(), 7);
        QVERIFY(second->binding_card()->balance_check()->isChecked());
        QVERIFY(second->binding_card()->balance_signatures());
        QCOMPARE(zoom_of(*second), QStringLiteral("125"));
        // A fixed percentage needs the view's custom mode, so this shows that the restored entry
        // has reached the PDF view and not just the list.
        QCOMPARE(second->pdf_view->zoomMode(), QPdfView::ZoomMode::Custom);
        QCOMPARE(second->size(), QSize(1500, 900));
        QCOMPARE(second->splitter->sizes(), saved_sizes);
        // The folder is remembered, but the path typed last time must not return as the output of
        // a new job.
        QVERIFY(second->paths_card()->output_edit()->text().isEmpty());
    }

    void narrow_splitter_is_widened_on_restore_data()
    {
        QTest::addColumn<int>("controls");
        QTest::addColumn<int>("preview");
        QTest::newRow("narrow controls") << 300 << 900;
        QTest::newRow("narrow preview") << 900 << 200;
    }

    void narrow_splitter_is_widened_on_restore()
    {
        QFETCH(int, controls);
        QFETCH(int, preview);
        // A state saved by a splitter without the panes' minimums, as an older layout could have left.
        QSplitter plain;
        // The splitter takes ownership of its panes, so they need no delete.
        plain.addWidget(new QWidget);
        plain.addWidget(new QWidget);
        plain.setSizes({controls, preview});
        store({{QStringLiteral("splitter"), plain.saveState()}});

        auto window = quiet_window();
        const QList<int> sizes = window->splitter->sizes();
        QVERIFY2(sizes.value(0) >= 500 && sizes.value(1) >= 540,
                 qPrintable(QStringLiteral("%1 %2").arg(sizes.value(0)).arg(sizes.value(1))));
        // The pane that had room to give keeps the rest of the width.
        QCOMPARE(controls < 500 ? sizes.value(0) : sizes.value(1), controls < 500 ? 500 : 540);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Showing the window lays it out again; the corrected sizes must survive that.
        QCOMPARE(window->splitter->sizes(), sizes);
    }

    void damaged_splitter_states_data()
    {
        // Made as Qt writes them, then spoiled; Qt itself takes every one with the right marker.
        const auto state_of = [](Qt::Orientation orientation, QList<int> sizes, int handle, bool collapsible) {
            QSplitter plain(orientation);
            for (qsizetype i = 0; i < sizes.size(); ++i) {
                plain.addWidget(new QWidget);
            }
            plain.setSizes(sizes);
            plain.setHandleWidth(handle);
            plain.setChildrenCollapsible(collapsible);
            return plain.saveState();
        };
        QTest::addColumn<QByteArray>("state");
        QTest::addColumn<bool>("usable");
        const QByteArray good = state_of(Qt::Horizontal, {640, 600}, 10, false);
        QTest::newRow("as the window saves it") << good << true;
        // Usable because the sizes and the direction fit. The handle and the collapsing stored
        // with them must still not reach the window, which the test checks after restoring.
        QTest::newRow("thin handle, collapsible panes") << state_of(Qt::Horizontal, {640, 600}, 1, true) << true;
        QTest::newRow("vertical") << state_of(Qt::Vertical, {80, 1000}, 10, false) << false;
        QTest::newRow("three panes") << state_of(Qt::Horizontal, {400, 400, 400}, 10, false) << false;
        QTest::newRow("cut short") << good.left(good.size() - 6) << false;
        QTest::newRow("trailing bytes") << good + QByteArray("xyz") << false;
        // Swaps only the first four bytes; everything behind them stays as Qt wrote it.
        QTest::newRow("other marker") << QByteArray(4, '\x01') + good.mid(4) << false;
        // The length is given because the text starts with a zero byte; without it the array would
        // be empty.
        QTest::newRow("garbage") << QByteArray("\x00\x00\x00\xff\x00\x00\x00\x00garbage", 15) << false;
        QByteArray negative = good;
        // The first size follows marker, version and the list's length, four bytes each.
        negative.replace(12, 4, QByteArray("\xff\xff\xff\x00", 4));
        QTest::newRow("negative size") << negative << false;
    }

    void damaged_splitter_states()
    {
        QFETCH(QByteArray, state);
        QFETCH(bool, usable);
        // The 2 is the number of panes the window has, which is why a sound state for three is
        // refused.
        QCOMPARE(bindorel::gui::usable_splitter_state(state, 2), usable);

        // Taken while the store is still empty, so these are the sizes of a window that restores
        // nothing. Moved below the next line, it would measure the stored state itself.
        const QList<int> built = quiet_window()->splitter->sizes();
        store({{QStringLiteral("splitter"), state}});
        auto window = quiet_window();
        // Qt's own restore would take over direction, handle width and collapsing from the state.
        // The window must keep its own values for these, whichever state was stored.
        QCOMPARE(window->splitter->orientation(), Qt::Horizontal);
        QCOMPARE(window->splitter->handleWidth(), 10);
        QVERIFY(!window->splitter->childrenCollapsible());
        QVERIFY(!window->splitter->isCollapsible(0) && !window->splitter->isCollapsible(1));
        if (usable) {
            QCOMPARE(window->splitter->sizes().value(0), 640);
        } else {
            // A refused state must change nothing at all, so the sizes equal those of the window
            // built without one.
            QCOMPARE(window->splitter->sizes(), built);
        }

        // What the window saves on close is usable again.
        QVERIFY(window->close());
        QVERIFY(bindorel::gui::usable_splitter_state(stored(QStringLiteral("splitter")).toByteArray(), 2));
    }

    void last_output_folder_on_close_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("signatures");
        QTest::addColumn<QString>("folder");

        // With signatures off the output is a file and its parent folder is remembered; with
        // signatures on it is the folder itself.
        QTest::newRow("pdf in a folder") << "/daten/x//Heft.pdf" << false << "/daten/x";
        QTest::newRow("signature folder itself") << "/daten/Lagen/" << true << "/daten/Lagen";
        QTest::newRow("signature folder, native form") << "  /daten/./a//b " << true << "/daten/a/b";
        // A name without a folder gives ".", the current folder.
        QTest::newRow("bare file name") << "Heft.pdf" << false << ".";
        // Nothing but blanks counts as no output, so the folder stored earlier stays as it was.
        QTest::newRow("only blanks") << "   " << false << "/vorher";
        QTest::newRow("empty, signatures") << "" << true << "/vorher";
    }

    void last_output_folder_on_close()
    {
        QFETCH(QString, output);
        QFETCH(bool, signatures);
        QFETCH(QString, folder);

        // A known earlier value lets the test tell "left alone" from "written as empty".
        store({{QStringLiteral("last_output_dir"), QStringLiteral("/vorher")}});
        auto window = quiet_window();
        window->binding_card()->signature_check()->setChecked(signatures);
        window->paths_card()->output_edit()->setText(output);
        QVERIFY(window->close());
        QCOMPARE(stored(QStringLiteral("last_output_dir")).toString(), folder);
    }

    void set_combo_value_picks_the_first_match()
    {
        QComboBox combo;
        combo.addItem(QStringLiteral("A"), QStringLiteral("a"));
        combo.addItem(QStringLiteral("B"), QStringLiteral("b"));
        combo.addItem(QStringLiteral("B zwei"), QStringLiteral("b"));
        // Set up after the entries are added, because the first entry of an empty combo box
        // already changes the index from -1 to 0 and would be counted.
        QSignalSpy changed(&combo, &QComboBox::currentIndexChanged);

        bindorel::gui::set_combo_value(&combo, QStringLiteral("b"));
        // Two entries carry the value "b"; the one at index 1 must win over the one at index 2.
        QCOMPARE(combo.currentIndex(), 1);
        QCOMPARE(changed.count(), 1);
        // An unknown value leaves the choice where it is instead of clearing it.
        bindorel::gui::set_combo_value(&combo, QStringLiteral("zz"));
        QCOMPARE(combo.currentIndex(), 1);
        bindorel::gui::set_combo_value(&combo, QStringLiteral("b"));
        // The value is already chosen, so setting it again sends no signal and the count stays at
        // 1.
        QCOMPARE(changed.count(), 1);
    }
};

// The class has Q_OBJECT in a .cpp file, so its generated moc code is included right below, where
// the class is visible.
BINDOREL_GUI_TEST_MAIN(SettingsTest)
#include "settings_test.moc"
