// The window's frame: size, header, Help menu, About box, assets and the desktop launcher.

#include "bindorel/gui/main_window.hpp"
#include "bindorel/gui/open_path.hpp"
#include "bindorel/resources.hpp"
#include "support/gui_test_env.hpp"

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using bindorel::gui::MainWindow;

namespace {

struct Shown {
    QMessageBox::Icon icon;
    QString title;
    QString text;
};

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
        QVERIFY(!window.splitter->childrenCollapsible());
        QCOMPARE(window.active_document, window.input_document);
        QVERIFY(!window.worker && !window.last_output && !window.last_preview_pdf);

        auto* title = window.findChild<QLabel*>(QStringLiteral("title"));
        auto* subtitle = window.findChild<QLabel*>(QStringLiteral("subtitle"));
        auto* footer = window.findChild<QLabel*>(QStringLiteral("footer"));
        QVERIFY(title && subtitle && footer);
        QCOMPARE(title->text(), QStringLiteral("Bindorel"));
        QCOMPARE(subtitle->text(), QStringLiteral("PDFs für kleine A5-Hefte vorbereiten."));
        QCOMPARE(footer->text(), QStringLiteral("Von Morvelan / morvelan.example"));
    }

    void nothing_is_cut_off_at_the_minimum_size()
    {
        MainWindow window;
        window.resize(window.minimumSize());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.size(), QSize(1080, 720));

        // Both panes lie wholly inside the window's margins, and every button, box and field of the preview's top
        // row and of the panel has at least the width its text needs.
        const QRect inside =
            window.centralWidget()->rect().marginsRemoved(window.centralWidget()->layout()->contentsMargins());
        for (int i = 0; i < window.splitter->count(); ++i) {
            QWidget* pane = window.splitter->widget(i);
            const QRect placed(pane->mapTo(window.centralWidget(), QPoint(0, 0)), pane->size());
            QVERIFY2(inside.contains(placed), qPrintable(pane->objectName()));
        }
        for (QWidget* widget : window.findChildren<QWidget*>()) {
            if (!widget->isVisibleTo(&window) || !(qobject_cast<QPushButton*>(widget) || qobject_cast<QComboBox*>(widget))) {
                continue;
            }
            QVERIFY2(widget->width() >= widget->minimumSizeHint().width(),
                     qPrintable(widget->metaObject()->className() + QStringLiteral(" ") + widget->property("text").toString()));
        }
    }

    void help_menu_lists_its_six_entries_in_order()
    {
        MainWindow window;
        QMenu* menu = help_menu(window);
        QVERIFY(menu != nullptr);
        QCOMPARE(menu->title(), QStringLiteral("Hilfe"));
        QStringList entries;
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
        window.dialogs.message = [&](QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text) {
            QCOMPARE(parent, &window);
            shown.append({icon, title, text});
        };
        help_menu(window)->actions().last()->trigger();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].icon, QMessageBox::Information);
        QCOMPARE(shown[0].title, QStringLiteral("Über Bindorel"));
        QCOMPARE(shown[0].text.split(QLatin1Char('\n')),
                 (QStringList{"Bindorel", "", "PDFs für kleine A5-Hefte vorbereiten.",
                              "Lokale Verarbeitung ohne Cloud-Konto.", "", "Von Morvelan", "morvelan.example"}));
        QVERIFY(!shown[0].text.contains(QStringLiteral("1.1.0")));
    }

    void assets_are_used_when_present_and_skipped_silently_when_absent()
    {
        {
            MainWindow window;  // the source tree's own assets
            auto* logo = window.findChild<QLabel*>(QStringLiteral("logo"));
            QVERIFY(logo != nullptr);
            QCOMPARE(logo->size(), QSize(50, 50));
            QCOMPARE(logo->pixmap().size(), QSize(38, 38));
            QVERIFY(!window.windowIcon().isNull());
        }
        QTemporaryDir empty_root;
        bindorel::set_app_root_override(empty_root.path());
        MainWindow window;
        auto* logo = window.findChild<QLabel*>(QStringLiteral("logo"));
        QVERIFY(logo->pixmap().isNull());
        QVERIFY(window.windowIcon().availableSizes().isEmpty());

        // A logo of 200 x 100 pixels keeps its proportions.
        QDir(empty_root.path()).mkpath(QStringLiteral("assets"));
        QPixmap wide(200, 100);
        wide.fill(Qt::white);
        QVERIFY(wide.save(empty_root.filePath(QStringLiteral("assets/bindorel.png"))));
        MainWindow with_wide_logo;
        QCOMPARE(with_wide_logo.findChild<QLabel*>(QStringLiteral("logo"))->pixmap().size(), QSize(38, 19));
    }

    void web_pages_and_paths_reach_the_launcher_as_one_unchanged_argument()
    {
        // A stand-in xdg-open that writes each argument it receives on a line of its own.
        QTemporaryDir bin;
        const QString record = bin.filePath(QStringLiteral("arguments.txt"));
        QFile launcher(bin.filePath(QStringLiteral("xdg-open")));
        QVERIFY(launcher.open(QIODevice::WriteOnly));
        launcher.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1.tmp'\nmv '%1.tmp' '%1'\n")
                           .arg(record).toUtf8());
        launcher.close();
        launcher.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QByteArray old_path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin.path()) + ':' + old_path);

        // What the launcher received after action() ran, or an empty text when it never ran.
        const auto received = [&](const std::function<void()>& action) -> QString {
            QFile::remove(record);
            action();
            if (!QTest::qWaitFor([&] { return QFile::exists(record); }, 10000)) {
                return {};
            }
            QFile file(record);
            file.open(QIODevice::ReadOnly);
            return QString::fromUtf8(file.readAll());
        };
        const QString tricky = QStringLiteral("/tmp/Mein Heft $(touch x); `id` & 'a' \"b\" | c.pdf");
        QCOMPARE(received([&] { bindorel::gui::_open_path(tricky); }), tricky + QLatin1Char('\n'));

        MainWindow window;
        QMenu* menu = help_menu(window);
        QCOMPARE(received([&] { menu->actions().at(2)->trigger(); }),
                 QStringLiteral("https://morvelan.example/support\n"));
        QCOMPARE(received([&] { menu->actions().at(3)->trigger(); }),
                 QStringLiteral("https://morvelan.example/datenschutz\n"));

        qputenv("PATH", old_path);
    }
};

BINDOREL_GUI_TEST_MAIN(FrameTest)
#include "frame_test.moc"
