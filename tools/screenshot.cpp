// Builds the real main window, fills it as a user would, and saves a picture of it.
//
//   bindorel_screenshot --output shot.png [--input file.pdf] [--mode sheets|order]
//                       [--signatures SHEETS] [--size 1280x820] [--settle 1500]
//                       [--expand-options] [--layout booklet|small|cut-stack|zine]
//                       [--sheet a4|a3|letter|legal] [--thickness HUNDREDTHS_OF_MM]
//                       [--turn-landscape] [--right-to-left] [--scroll-to-options] [--scroll-to-layout]
//                       [--run [--run-output PATH]] [--scene menu|folder-dialog|closing|output|heft]
//                       [--page-steps N]
//                       [--run --print-dialog dialog.png [--printer NAME]]
//
// --scene shows a state beyond the plain window: the Help menu open with its entry "Support" highlighted (picture of
// the screen around the window, since the menu is a window of its own), the folder dialog for the signatures at its
// suggested start, the window just after it was closed while a run goes on, or the preview's "Ausgabe" or "Heft"
// entry once the preview of the choices is built (--page-steps clicks "Weiter" that often first).
//
// --print-dialog (after --run) also opens "Drucken…" and saves a picture of the print dialog once the
// printers are listed (NAME chosen when given), and closes it without printing.
//
// With --run the picture shows the finished state: "PDF erzeugen" is clicked, the job runs to its
// end, and the status line and the result box's text are printed before the picture is taken.
//
// The window reads and writes its settings in a temporary folder, never the user's own, so that
// every picture starts from the first-start state.

#include "bindorel/gui/folder_dialog.hpp"
#include "bindorel/gui/cards/cards.hpp"
#include "bindorel/gui/cards/options_card.hpp"
#include "bindorel/gui/main_window.hpp"
#include "bindorel/gui/run_gui.hpp"
#include "bindorel/gui/settings_keys.hpp"

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QMenu>
#include <QMenuBar>
#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QCommandLineParser>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QElapsedTimer>
#include <QPixmap>
#include <QRadioButton>
#include <QSettings>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <optional>

namespace {

struct Options {
    QString output;
    QString input;
    QString mode = QStringLiteral("sheets");
    std::optional<int> signatures;
    QSize size{1280, 820};
    int settle_ms = 1500;
    // --run: produce the booklet first, into run_output or else the output the window suggests.
    bool run = false;
    QString run_output;
    QString scene;
    int page_steps = 0;
    QString print_dialog;
    QString printer;
    // The card "Erweitert": shown open, and some of its choices made.
    bool expand_options = false;
    QString layout;
    QString sheet;
    int thickness = 0;
    bool turn_landscape = false;
    bool right_to_left = false;
    // The control panel scrolled so that the card "Erweitert" is in view.
    bool scroll_to_options = false;
    // The control panel scrolled to the end of the card "Erweitert", the page layout on the sheets.
    bool scroll_to_layout = false;
};

[[noreturn]] void fail(const QString& message)
{
    std::fprintf(stderr, "bindorel_screenshot: %s\n", qPrintable(message));
    std::exit(2);
}

Options parse(const QApplication& app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Saves a picture of the Bindorel main window."));
    parser.addHelpOption();
    const QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")},
                                    QStringLiteral("PNG file to write."), QStringLiteral("file"));
    const QCommandLineOption input({QStringLiteral("i"), QStringLiteral("input")},
                                   QStringLiteral("Input PDF, set as if it had been dropped."), QStringLiteral("pdf"));
    const QCommandLineOption mode(QStringLiteral("mode"), QStringLiteral("Output mode: sheets or order."),
                                  QStringLiteral("mode"), QStringLiteral("sheets"));
    const QCommandLineOption signatures(QStringLiteral("signatures"),
                                        QStringLiteral("Split into signatures of this many sheets."),
                                        QStringLiteral("sheets"));
    const QCommandLineOption size(QStringLiteral("size"), QStringLiteral("Window size, WIDTHxHEIGHT."),
                                  QStringLiteral("size"), QStringLiteral("1280x820"));
    const QCommandLineOption settle(QStringLiteral("settle"),
                                    QStringLiteral("Milliseconds to let layout and page rendering finish."),
                                    QStringLiteral("ms"), QStringLiteral("1500"));
    parser.addOptions({output, input, mode, signatures, size, settle});
    const QCommandLineOption run(
        QStringLiteral("run"), QStringLiteral("Click \"PDF erzeugen\" and wait for the job's end before the picture."));
    const QCommandLineOption run_output(QStringLiteral("run-output"),
                                        QStringLiteral("Output of the run instead of the suggested one."),
                                        QStringLiteral("path"));
    parser.addOptions({run, run_output});
    const QCommandLineOption scene(QStringLiteral("scene"),
                                   QStringLiteral("menu, folder-dialog, closing, output or heft."),
                                   QStringLiteral("scene"));
    parser.addOption(scene);
    const QCommandLineOption page_steps(QStringLiteral("page-steps"),
                                        QStringLiteral("Clicks on \"Weiter\" in the preview scenes."),
                                        QStringLiteral("count"), QStringLiteral("0"));
    parser.addOption(page_steps);
    const QCommandLineOption print_dialog(QStringLiteral("print-dialog"),
                                          QStringLiteral("After --run, a picture of the print dialog."),
                                          QStringLiteral("file"));
    const QCommandLineOption printer(QStringLiteral("printer"), QStringLiteral("Printer to choose in the dialog."),
                                     QStringLiteral("name"));
    parser.addOptions({print_dialog, printer});
    const QCommandLineOption expand_options(QStringLiteral("expand-options"),
                                            QStringLiteral("Open the card \"Erweitert\"."));
    const QCommandLineOption layout(QStringLiteral("layout"),
                                    QStringLiteral("\"Heftform\": booklet, small, cut-stack or zine."),
                                    QStringLiteral("layout"));
    const QCommandLineOption sheet(QStringLiteral("sheet"), QStringLiteral("Sheet size: a4, a3, letter or legal."),
                                   QStringLiteral("size"));
    const QCommandLineOption thickness(QStringLiteral("thickness"),
                                       QStringLiteral("Paper thickness in hundredths of a millimetre."),
                                       QStringLiteral("hundredths"));
    const QCommandLineOption turn_landscape(QStringLiteral("turn-landscape"),
                                            QStringLiteral("Tick \"Querformatige Seiten drehen\"."));
    const QCommandLineOption right_to_left(QStringLiteral("right-to-left"), QStringLiteral("Tick \"Bindung rechts\"."));
    const QCommandLineOption scroll_to_options(QStringLiteral("scroll-to-options"),
                                               QStringLiteral("Scroll the control panel to the card \"Erweitert\"."));
    const QCommandLineOption scroll_to_layout(QStringLiteral("scroll-to-layout"),
                                              QStringLiteral("Scroll the controls to the end of \"Erweitert\"."));
    parser.addOptions({expand_options, layout, sheet, thickness, turn_landscape, right_to_left, scroll_to_options,
                       scroll_to_layout});
    parser.process(app);
    const bool wants_run = parser.isSet(run);
    const QString run_output_value = parser.value(run_output);

    Options options;
    options.output = parser.value(output);
    if (options.output.isEmpty()) {
        fail(QStringLiteral("--output is required"));
    }
    options.input = parser.value(input);
    options.mode = parser.value(mode);
    if (options.mode != QLatin1String("sheets") && options.mode != QLatin1String("order")) {
        fail(QStringLiteral("--mode must be sheets or order"));
    }
    if (parser.isSet(signatures)) {
        bool ok = false;
        const int sheets = parser.value(signatures).toInt(&ok);
        if (!ok || sheets < 1 || sheets > 25) {
            fail(QStringLiteral("--signatures must be a number from 1 to 25"));
        }
        options.signatures = sheets;
    }
    const QStringList dimensions = parser.value(size).split(QLatin1Char('x'));
    bool width_ok = false;
    bool height_ok = false;
    if (dimensions.size() == 2) {
        options.size = QSize(dimensions[0].toInt(&width_ok), dimensions[1].toInt(&height_ok));
    }
    if (!width_ok || !height_ok || options.size.isEmpty()) {
        fail(QStringLiteral("--size must look like 1280x820"));
    }
    bool settle_ok = false;
    options.settle_ms = parser.value(settle).toInt(&settle_ok);
    if (!settle_ok || options.settle_ms < 0) {
        fail(QStringLiteral("--settle must be a number of milliseconds"));
    }
    options.scene = parser.value(scene);
    options.page_steps = parser.value(page_steps).toInt();
    const QStringList scenes = {QStringLiteral("menu"), QStringLiteral("folder-dialog"), QStringLiteral("closing"),
                                QStringLiteral("output"), QStringLiteral("heft")};
    if (!options.scene.isEmpty() && !scenes.contains(options.scene)) {
        fail(QStringLiteral("--scene must be menu, folder-dialog, closing, output or heft"));
    }
    if ((options.scene == QLatin1String("output") || options.scene == QLatin1String("heft")) &&
        options.input.isEmpty()) {
        fail(QStringLiteral("--scene %1 needs --input").arg(options.scene));
    }
    if (options.scene == QLatin1String("closing") && options.input.isEmpty()) {
        fail(QStringLiteral("--scene closing needs --input"));
    }
    options.expand_options = parser.isSet(expand_options);
    options.layout = parser.value(layout);
    if (!options.layout.isEmpty() && !bindorel::pdf::booklet_layout_from_text(options.layout.toStdString())) {
        fail(QStringLiteral("--layout must be booklet, small, cut-stack or zine"));
    }
    options.sheet = parser.value(sheet);
    if (!options.sheet.isEmpty() && !bindorel::pdf::sheet_size_from_text(options.sheet.toStdString())) {
        fail(QStringLiteral("--sheet must be a4, a3, letter or legal"));
    }
    options.thickness = parser.value(thickness).toInt();
    options.turn_landscape = parser.isSet(turn_landscape);
    options.right_to_left = parser.isSet(right_to_left);
    options.scroll_to_options = parser.isSet(scroll_to_options);
    options.scroll_to_layout = parser.isSet(scroll_to_layout);
    options.run = wants_run;
    options.run_output = run_output_value;
    options.print_dialog = parser.value(print_dialog);
    options.printer = parser.value(printer);
    if (!options.print_dialog.isEmpty() && !options.run) {
        fail(QStringLiteral("--print-dialog needs --run"));
    }
    if (options.run && options.input.isEmpty()) {
        fail(QStringLiteral("--run needs --input"));
    }
    return options;
}

// The choices go through the widgets' own signals, exactly as clicks and drops would.
void fill_window(bindorel::gui::MainWindow& window, const Options& options)
{
    if (options.mode == QLatin1String("order")) {
        window.mode_card()->order_radio()->click();
    } else {
        window.mode_card()->sheets_radio()->click();
    }
    if (options.signatures) {
        window.binding_card()->signature_spin()->setValue(*options.signatures);
        window.binding_card()->signature_check()->setChecked(true);
    }
    if (options.expand_options) {
        window.options_card()->options_toggle()->click();
    }
    if (!options.layout.isEmpty()) {
        window.options_card()->layout_combo()->setCurrentIndex(
            window.options_card()->layout_combo()->findData(options.layout));
    }
    if (!options.sheet.isEmpty()) {
        window.options_card()->sheet_combo()->setCurrentIndex(
            window.options_card()->sheet_combo()->findData(options.sheet));
    }
    window.options_card()->thickness_spin()->setValue(options.thickness);
    window.options_card()->turn_check()->setChecked(options.turn_landscape);
    window.options_card()->rtl_check()->setChecked(options.right_to_left);
    if (!options.input.isEmpty()) {
        window._set_input_path(options.input);
    }
}

// The page view renders in the background, so the picture waits a while for it.
void settle(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
    QApplication::processEvents();
}

// Runs the job as a click on "PDF erzeugen" would and keeps the event loop going until the window
// has handled its end. The result box is answered by printing it, so no modal loop waits.
void run_job(bindorel::gui::MainWindow& window, const Options& options)
{
    if (!options.run_output.isEmpty()) {
        window.paths_card()->output_edit()->setText(options.run_output);
    }
    int boxes = 0;
    window.dialogs.message = [&boxes](QWidget*, QMessageBox::Icon, const QString& title, const QString& text) {
        ++boxes;
        std::printf("box \"%s\": %s\n", qPrintable(title), qPrintable(QString(text).replace(QLatin1Char('\n'), " | ")));
    };
    QElapsedTimer timer;
    timer.start();
    window.process_button->click();
    while (boxes == 0 && timer.elapsed() < 600000) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(5);
    }
    if (boxes == 0) {
        fail(QStringLiteral("the run did not end within ten minutes"));
    }
    std::printf("status after %lld ms: %s\n", static_cast<long long>(timer.elapsed()),
                qPrintable(window.status->text()));
}

// Opens the print dialog as "Drucken…" does, and saves its picture instead of printing.
void grab_print_dialog(bindorel::gui::MainWindow& window, const Options& options)
{
    window.print_hooks.run_dialog = [&options](bindorel::gui::PrintDialog& dialog) {
        dialog.show();
        QElapsedTimer timer;
        timer.start();
        while (!dialog.printers_answered() && timer.elapsed() < 30000) {
            QApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(5);
        }
        const int index = dialog.printer_combo->findData(options.printer);
        if (index >= 0) {
            dialog.printer_combo->setCurrentIndex(index);
        }
        settle(options.settle_ms);
        const QPixmap picture = dialog.grab();
        if (!picture.save(options.print_dialog, "PNG")) {
            fail(QStringLiteral("cannot write %1").arg(options.print_dialog));
        }
        std::printf("%s: %dx%d, %s\n", qPrintable(options.print_dialog), picture.width(), picture.height(),
                    qPrintable(dialog.message->text()));
        return int(QDialog::Rejected);
    };
    window.print_button->click();
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(bindorel::gui::settings_keys::APPLICATION);
    QApplication::setOrganizationName(bindorel::gui::settings_keys::ORGANIZATION);
    bindorel::gui::use_german_qt_texts(app);
    const Options options = parse(app);

    QTemporaryDir settings_dir;
    if (!settings_dir.isValid()) {
        fail(QStringLiteral("cannot create a temporary folder for the settings"));
    }
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings_dir.path());

    bindorel::gui::MainWindow window;
    window.resize(options.size);
    fill_window(window, options);
    window.show();
    settle(options.settle_ms);
    if (options.scroll_to_options) {
        if (auto* scroll = window.findChild<QScrollArea*>(QStringLiteral("controlsScroll"))) {
            scroll->ensureWidgetVisible(window.options_card());
        }
        settle(300);
    }
    if (options.scroll_to_layout) {
        if (auto* scroll = window.findChild<QScrollArea*>(QStringLiteral("controlsScroll"))) {
            scroll->ensureWidgetVisible(window.options_card()->fold_marks_check());
        }
        settle(300);
    }
    if (options.run) {
        run_job(window, options);
        settle(options.settle_ms);
        if (!options.print_dialog.isEmpty()) {
            grab_print_dialog(window, options);
        }
    }

    QPixmap picture;
    if (options.scene == QLatin1String("menu")) {
        QAction* help = window.menuBar()->actions().value(1);  // "Hilfe", after "Datei"
        window.menuBar()->setActiveAction(help);
        settle(300);
        if (help != nullptr && help->menu() != nullptr) {
            help->menu()->setActiveAction(help->menu()->actions().value(2));
        }
        settle(300);
        const QRect around = window.frameGeometry();
        picture = window.screen()->grabWindow(0, around.x(), around.y(), around.width(), around.height() / 2);
    } else if (options.scene == QLatin1String("folder-dialog")) {
        window.binding_card()->signature_check()->setChecked(true);
        bindorel::gui::FolderDialog dialog(&window, QStringLiteral("Ausgabeordner wählen"),
                                           window.paths_card()->suggested_output_path());
        dialog.show();
        settle(options.settle_ms);
        picture = dialog.grab();
    } else if (options.scene == QLatin1String("output") || options.scene == QLatin1String("heft")) {
        // The preview is built beside the GUI thread; its signal says when it is there.
        QEventLoop built;
        QObject::connect(&window, &bindorel::gui::MainWindow::output_preview_ready, &built, &QEventLoop::quit);
        QTimer::singleShot(60000, &built, &QEventLoop::quit);
        if (!window.preview_facts) {
            built.exec();
        }
        if (!window.preview_facts) {
            fail(QStringLiteral("no preview of the choices was built"));
        }
        window.preview_source->setCurrentIndex(window.preview_source->findData(options.scene));
        for (int step = 0; step < options.page_steps; ++step) {
            window.next_page_button->click();
        }
        settle(options.settle_ms);
        std::printf("preview %s: %s\n", qPrintable(options.scene), qPrintable(window.page_label->text()));
        picture = window.grab();
    } else if (options.scene == QLatin1String("closing")) {
        // The job is short; the picture is taken before the window has handled its end.
        window.process_button->click();
        window.close();
        picture = window.grab();
    } else {
        picture = window.grab();
    }
    if (!picture.save(options.output, "PNG")) {
        fail(QStringLiteral("cannot write %1").arg(options.output));
    }
    std::printf("%s: %dx%d\n", qPrintable(options.output), picture.width(), picture.height());
    return 0;
}
