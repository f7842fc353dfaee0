// The look: what the one style sheet makes the widgets show, measured on their rendered pixels.

#include "bindorel/gui/main_window.hpp"
#include "support/gui_test_env.hpp"
#include "support/window_harness.hpp"

#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPdfView>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>

#include <memory>

using bindorel::gui::MainWindow;
using bindorel::testing::button_with_text;
using bindorel::testing::strict_window;

namespace {

// The grab renders the widget and its children off screen, and the opaque RGB32 format leaves
// plain colours to compare. Points are given in widget coordinates, so they index the image
// directly only at a device pixel ratio of 1.
QImage picture_of(QWidget* widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The colour at a point, allowing for a little rounding in the raster engine.
bool looks_like(const QImage& image, QPoint at, const QString& expected)
{
    const QColor seen = image.pixelColor(at);
    const QColor want(expected);
    // The tolerance holds for each channel separately. It must stay below 3: the window background
    // #f3f0ea and the card #f6f1e8 differ by 3 in red, 1 in green and 2 in blue, so a tolerance of
    // 3 could no longer tell them apart.
    return qAbs(seen.red() - want.red()) <= 2 && qAbs(seen.green() - want.green()) <= 2 &&
           qAbs(seen.blue() - want.blue()) <= 2;
}

// The name has the form #rrggbb, the same as the expected colours, so a failure message can be
// held against the table directly.
QString describe(const QImage& image, QPoint at)
{
    return image.pixelColor(at).name();
}

}  // namespace

// Qt Test runs init() and cleanup() around each test function and each data row, so each of them
// gets a window of its own. The tests rely on this: they enable widgets, move the focus and set
// progress values without putting anything back. A slot whose name ends in _data supplies the rows
// for the slot of the same name without that ending.
class StyleTest : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindow> window;

private slots:
    // The order matters: the warning filter has to be in place before the window is built, or a
    // complaint about its sheet would pass unnoticed. The tests take their sample points from
    // widget sizes, so the window gets a fixed size and is exposed before any of them measures.
    void init()
    {
        // A sheet Qt cannot parse is only reported as a warning.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("style ?sheet"),
                                                QRegularExpression::CaseInsensitiveOption));
        bindorel::testing::clear_settings();
        window = strict_window();
        window->resize(1280, 820);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    void cleanup() { window.reset(); }

    void the_sheet_is_set_on_the_window_only()
    {
        QVERIFY(!window->styleSheet().isEmpty());
        QVERIFY(qApp->styleSheet().isEmpty());
        const QList<QWidget*> widgets = window->findChildren<QWidget*>();
        // Guards the loop below, which would pass without checking anything if the search found no
        // widgets.
        QVERIFY(widgets.size() > 30);
        for (const QWidget* widget : widgets) {
            // styleSheet() returns only what was set on the widget itself, not what it inherits,
            // so the window's own sheet does not show up here.
            QVERIFY2(widget->styleSheet().isEmpty(), qPrintable(widget->objectName()));
        }
    }

    // The first column is a key that surfaces() takes apart: beginnings such as "panel",
    // "primary", "progress" and "pdf view" choose the widget, endings such as "actions",
    // "disabled", "100" and "focused" choose the place or state. A new key needs a matching branch
    // there, otherwise the widget stays null and the row fails.
    void surfaces_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("colour");
        QTest::newRow("window background") << "central" << "#f3f0ea";
        QTest::newRow("control panel") << "panel" << "#fffdf8";
        QTest::newRow("control panel under the actions") << "panel actions" << "#fffdf8";
        QTest::newRow("around the page") << "page surroundings" << "#ece6dc";
        QTest::newRow("disabled spin box") << "spin disabled" << "#eee8dd";
        QTest::newRow("card") << "card" << "#f6f1e8";
        QTest::newRow("logo square") << "logo" << "#17352b";
        QTest::newRow("input field") << "field" << "#fffdf8";
        QTest::newRow("ordinary button") << "button" << "#fffdf8";
        QTest::newRow("primary button") << "primary" << "#1f7a64";
        QTest::newRow("primary button while disabled") << "primary disabled" << "#a9c9bf";
        QTest::newRow("other button while disabled") << "open disabled" << "#eee8dd";
        QTest::newRow("empty progress bar") << "progress 0" << "#f6f1e8";
        QTest::newRow("full progress bar") << "progress 100" << "#1f7a64";
        QTest::newRow("splitter handle") << "handle" << "#ded6cc";
        QTest::newRow("page view border") << "pdf view" << "#d8cec0";
        QTest::newRow("page view border with the focus") << "pdf view focused" << "#1f7a64";
        QTest::newRow("menu bar") << "menu bar" << "#fffdf8";
    }

    // Each branch finds a widget, brings it into the wanted state and picks a sample point; the
    // rendering and the comparison are shared at the end.
    void surfaces()
    {
        QFETCH(QString, what);
        QFETCH(QString, colour);
        QWidget* widget = nullptr;
        // A point on the widget's own background: inside its border and rounding, away from any text.
        auto at = [](QWidget* w) { return QPoint(6, w->height() / 2); };
        QPoint point;
        if (what == QLatin1String("central")) {
            widget = window->centralWidget();
            point = QPoint(3, 3);
        } else if (what.startsWith(QLatin1String("panel"))) {
            // Behind the scrolled cards and behind the action area alike.
            widget = window->splitter->widget(0);
            // At a panel height of 600 this samples y 592 for the action area and y 200 for the
            // cards.
            point = QPoint(8, what.endsWith(QLatin1String("actions")) ? widget->height() - 8 : widget->height() / 3);
        } else if (what == QLatin1String("card")) {
            widget = window->findChild<QFrame*>(QStringLiteral("softPanel"));
            point = at(widget);
        } else if (what == QLatin1String("logo")) {
            widget = window->findChild<QLabel*>(QStringLiteral("logo"));
            point = QPoint(4, 25);
        } else if (what == QLatin1String("field")) {
            widget = window->paths_card()->output_edit();
            // Sampled near the right end, since text in a line edit normally starts at the left,
            // where at() would look.
            point = QPoint(widget->width() - 6, widget->height() / 2);
        } else if (what == QLatin1String("button")) {
            widget = window->paths_card()->output_button();
            point = at(widget);
        } else if (what.startsWith(QLatin1String("primary"))) {
            widget = window->process_button;
            // Set for both rows, so the enabled one does not depend on the state the button starts
            // in.
            widget->setEnabled(!what.endsWith(QLatin1String("disabled")));
            point = at(widget);
        } else if (what == QLatin1String("open disabled")) {
            // Relies on the button being disabled in a fresh window; this branch does not switch
            // it.
            widget = window->open_button;
            point = at(widget);
        } else if (what.startsWith(QLatin1String("progress"))) {
            // With the bar either empty or full, its centre shows purely the background or purely
            // the chunk.
            window->progress->setValue(what.endsWith(QLatin1String("100")) ? 100 : 0);
            widget = window->progress;
            point = widget->rect().center();
        } else if (what == QLatin1String("handle")) {
            // Handle 0 of a QSplitter is always hidden; handle 1 is the one between the first two
            // widgets.
            widget = window->splitter->handle(1);
            point = widget->rect().center();
        } else if (what.startsWith(QLatin1String("pdf view"))) {
            widget = window->pdf_view;
            if (what.endsWith(QLatin1String("focused"))) {
                // A widget has the keyboard focus only while its window is active, so the
                // activation has to be waited for first.
                window->activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(window.get()));
                widget->setFocus(Qt::TabFocusReason);
                QTRY_VERIFY(widget->hasFocus());
            }
            QVERIFY(widget);
            QCOMPARE(widget->objectName(), QStringLiteral("pdfView"));
            // The top row of pixels is the border itself, and its middle is clear of the rounded
            // corners.
            point = QPoint(widget->width() / 2, 0);
        } else if (what == QLatin1String("page surroundings")) {
            // The page view's own fill, in its viewport's corner: the palette's colour, inside the rounding.
            widget = window->pdf_view;
            const QPoint corner = window->pdf_view->viewport()->geometry().topLeft();
            // The viewport's geometry is relative to the view, so its corner already accounts for
            // the border: with a viewport starting at (1, 1) the sample is taken at (2, 2).
            point = corner + QPoint(1, 1);
        } else if (what == QLatin1String("spin disabled")) {
            widget = window->binding_card()->signature_spin();
            // The expected colour is that of the disabled state, so an enabled box should fail
            // here rather than as a puzzling colour mismatch.
            QVERIFY(!widget->isEnabled());
            point = at(widget);
        } else if (what == QLatin1String("menu bar")) {
            widget = window->menuBar();
            // The right end of the bar, away from the entries, which are laid out from the left.
            point = QPoint(widget->width() - 4, widget->height() / 2);
        }
        QVERIFY(widget);
        // Lets pending events from the state changes above be handled before the picture is taken.
        QApplication::processEvents();
        const QImage image = picture_of(widget);
        QVERIFY2(looks_like(image, point, colour), qPrintable(describe(image, point)));
    }

    void boxes_draw_their_arrows_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::newRow("enabled") << true;
        QTest::newRow("disabled") << false;
    }

    void boxes_draw_their_arrows()
    {
        // The arrow images sit at the right end of each box: text colour when enabled, greyed when not.
        QFETCH(bool, enabled);
        // The spin box is switched through its check box, so the test depends on that connection
        // too; the zoom box is switched directly.
        window->binding_card()->signature_check()->setChecked(enabled);
        window->zoom_combo->setEnabled(enabled);
        const QColor ink(enabled ? QStringLiteral("#12221d") : QStringLiteral("#a79e94"));
        // The casts give both elements one type, without which the braced list could not be
        // deduced.
        for (QWidget* box : {static_cast<QWidget*>(window->binding_card()->signature_spin()),
                             static_cast<QWidget*>(window->zoom_combo)}) {
            QCOMPARE(box->isEnabled(), enabled);
            QApplication::processEvents();
            const QImage image = picture_of(box);
            int inked = 0;
            // In a box 100 pixels wide this covers columns 74 to 97. The outermost two pixels are
            // left out so that the border is not counted as part of an arrow.
            for (int x = image.width() - 26; x < image.width() - 2; ++x) {
                for (int y = 2; y < image.height() - 2; ++y) {
                    const QColor seen = image.pixelColor(x, y);
                    // The comparison applies to the whole sum and adds 0 or 1. For enabled ink
                    // #12221d, a pixel #1a2a25 differs by 8 + 8 + 8 = 24 and counts, which lets
                    // softened arrow edges through.
                    inked += qAbs(seen.red() - ink.red()) + qAbs(seen.green() - ink.green()) +
                                 qAbs(seen.blue() - ink.blue()) < 40;
                }
            }
            QVERIFY2(inked >= 6,
                     qPrintable(QStringLiteral("%1: %2 pixels").arg(box->metaObject()->className()).arg(inked)));
        }
    }

    void menu_entries_highlight_green()
    {
        QMenu* menu = window->menuBar()->actions().value(1)->menu();  // "Hilfe", after "Datei"
        QVERIFY(menu);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        // Making the entry active also opens its menu, which may take a moment to appear.
        window->menuBar()->setActiveAction(menu->menuAction());
        QTRY_VERIFY(menu->isVisible());
        // Entries are picked by position, so inserting one before them changes what is measured.
        // Entry 2 is highlighted, entry 3 serves as its plain neighbour.
        QAction* support = menu->actions().value(2);
        menu->setActiveAction(support);
        QApplication::processEvents();
        const QImage image = picture_of(menu);
        // The geometry is in the menu's own coordinates, the same as those of the grabbed picture.
        const QRect entry = menu->actionGeometry(support);
        const QPoint inside(entry.left() + 4, entry.center().y());
        QVERIFY2(looks_like(image, inside, QStringLiteral("#1f7a64")), qPrintable(describe(image, inside)));
        const QRect other = menu->actionGeometry(menu->actions().value(3));
        const QPoint beside(other.left() + 4, other.center().y());
        QVERIFY2(looks_like(image, beside, QStringLiteral("#fffdf8")), qPrintable(describe(image, beside)));
        menu->close();
    }

    void progress_bar_shows_no_percentage()
    {
        window->progress->setValue(100);
        QApplication::processEvents();
        const QImage image = picture_of(window->progress);
        const int y = image.height() / 2;
        // Away from the rounded ends, the whole middle row is the chunk colour: no text is drawn.
        for (int x = 8; x < image.width() - 8; ++x) {
            QVERIFY2(looks_like(image, QPoint(x, y), QStringLiteral("#1f7a64")), qPrintable(describe(image, {x, y})));
        }
    }

    void focused_field_gets_a_green_border()
    {
        QLineEdit* field = window->paths_card()->output_edit();  // the input field has the focus from the start
        const QPoint top_edge(field->width() / 2, 0);
        QImage image = picture_of(field);
        // Checked before the focus moves, so that a border that is green all the time cannot pass.
        QVERIFY2(looks_like(image, top_edge, QStringLiteral("#d7ccbe")), qPrintable(describe(image, top_edge)));

        window->activateWindow();
        field->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(field->hasFocus());
        image = picture_of(field);
        QVERIFY2(looks_like(image, top_edge, QStringLiteral("#1f7a64")), qPrintable(describe(image, top_edge)));
    }

    void selected_text_has_a_green_background()
    {
        QLineEdit* field = window->paths_card()->output_edit();
        field->setText(QStringLiteral("MMMMMMMMMMMM"));
        window->activateWindow();
        // Focus by tab would make a line edit select its whole text; this reason does not, and the
        // first picture needs the text unselected.
        field->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(field->hasFocus());
        field->deselect();
        const QImage before = picture_of(field);
        field->selectAll();
        const QImage after = picture_of(field);
        auto green_pixels = [](const QImage& image) {
            int count = 0;
            // Starts past the left border and stops at half the width: in a field 300 pixels wide,
            // columns 12 to 149. The letters cover part of that row in another colour, so the test
            // asks for more than 20 green pixels, not for all of them.
            for (int x = 12; x < image.width() / 2; ++x) {
                count += looks_like(image, QPoint(x, image.height() / 2), QStringLiteral("#1f7a64")) ? 1 : 0;
            }
            return count;
        };
        QCOMPARE(green_pixels(before), 0);
        QVERIFY(green_pixels(after) > 20);
    }

    void hovered_button_turns_green_edged()
    {
        QPushButton* button = window->paths_card()->output_button();
        QTest::mouseMove(button, button->rect().center());
        // The hover look applies only once the button has noticed the pointer, so this is waited
        // for.
        QTRY_VERIFY(button->underMouse());
        const QImage image = picture_of(button);
        // The resting fill is #fffdf8, at least 8 away in every channel, so the tolerance cannot
        // mistake one for the other.
        QVERIFY2(looks_like(image, QPoint(6, button->height() / 2), QStringLiteral("#f7f4ed")),
                 qPrintable(describe(image, QPoint(6, button->height() / 2))));
        QVERIFY2(looks_like(image, QPoint(button->width() / 2, 0), QStringLiteral("#1f7a64")),
                 qPrintable(describe(image, QPoint(button->width() / 2, 0))));
    }

    void message_boxes_are_near_white()
    {
        // The window is passed as the parent because a dialog takes over its parent's style sheet.
        // The box is shown rather than executed, so the test keeps running while it is open.
        QMessageBox box(QMessageBox::Information, QStringLiteral("PDF fertig"),
                        QStringLiteral("Die PDF wurde erstellt:"), QMessageBox::Ok, window.get());
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        const QImage image = picture_of(&box);
        QVERIFY2(looks_like(image, QPoint(3, 3), QStringLiteral("#fffdf8")), qPrintable(describe(image, {3, 3})));
        box.close();
    }

    // Apart from "button", "radio" and "menu bar", the keys are object names that fonts() hands
    // straight to findChild(), so they must match the labels' names exactly.
    void fonts_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("pixel_size");
        QTest::addColumn<int>("weight");
        QTest::newRow("title") << "title" << 24 << 700;
        QTest::newRow("footer") << "footer" << 11 << int(QFont::Normal);
        QTest::newRow("subtitle") << "subtitle" << 12 << int(QFont::Normal);
        QTest::newRow("section title") << "sectionTitle" << 12 << 700;
        QTest::newRow("field label") << "fieldLabel" << 12 << 700;
        // Qt 6 takes any weight from 1 to 1000, so 650 needs no named constant.
        QTest::newRow("button") << "button" << 12 << 650;
        QTest::newRow("radio button") << "radio" << 12 << int(QFont::Normal);
        QTest::newRow("menu bar") << "menu bar" << 12 << int(QFont::Normal);
    }

    void fonts()
    {
        QFETCH(QString, what);
        QFETCH(int, pixel_size);
        QFETCH(int, weight);
        QWidget* widget = nullptr;
        if (what == QLatin1String("button")) {
            widget = button_with_text(window.get(), QStringLiteral("Auswählen"));
        } else if (what == QLatin1String("radio")) {
            widget = window->mode_card()->sheets_radio();
        } else if (what == QLatin1String("menu bar")) {
            widget = window->menuBar();
        } else {
            widget = window->findChild<QLabel*>(what);
        }
        QVERIFY(widget);
        // pixelSize() is -1 for a font sized in points, so this also demands that the size is
        // given in pixels.
        QCOMPARE(widget->font().pixelSize(), pixel_size);
        QCOMPARE(widget->font().weight(), weight);
        // family() gives the requested family, not the one drawn with, so this holds even where
        // Segoe UI is not installed.
        QCOMPARE(widget->font().family(), QStringLiteral("Segoe UI"));
    }
};

BINDOREL_GUI_TEST_MAIN(StyleTest)
#include "style_test.moc"
