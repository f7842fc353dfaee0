// The preview pane: page label and navigation, the source box and its "Ausgabe" entry, zoom, and
// what the view really draws.

#include "bindorel/gui/main_window.hpp"
#include "bindorel/gui/path_text.hpp"
#include "support/gui_test_env.hpp"
#include "support/window_harness.hpp"
#include "support/files.hpp"
#include "support/recipes.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QStackedWidget>

#include <filesystem>
#include <memory>

using bindorel::gui::MainWindow;
using bindorel::testing::quiet_window;
using bindorel::testing::TempDir;
using bindorel::testing::text_of;

namespace {

bool entry_enabled(const MainWindow& window, const QString& data)
{
    const auto* model = qobject_cast<const QStandardItemModel*>(window.preview_source->model());
    const int index = window.preview_source->findData(data);
    return model != nullptr && index >= 0 && (model->item(index)->flags() & Qt::ItemIsEnabled);
}

bool output_entry_enabled(const MainWindow& window)
{
    return entry_enabled(window, QStringLiteral("output"));
}

void choose(MainWindow& window, const QString& data)
{
    window.preview_source->setCurrentIndex(window.preview_source->findData(data));
}

// Sets the input and waits for the preview of the present choices.
bool preview_of(MainWindow& window, const bindorel::pdf::Path& input)
{
    QSignalSpy ready(&window, &MainWindow::output_preview_ready);
    window.paths_card()->input_edit()->setText(text_of(input));
    return ready.wait(30000);
}

QString source(const MainWindow& window)
{
    return window.preview_source->currentData().toString();
}

// Runs a job from the window and waits for its outcome box.
bool run(MainWindow& window, int& boxes)
{
    const int before = boxes;
    window._process();
    return window.worker && QTest::qWaitFor([&] { return boxes > before; }, 60000);
}

// Share of pure white pixels in the view's visible area.
double white_share(QPdfView* view)
{
    const QImage image = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (image.isNull()) {
        return 0;
    }
    qint64 white = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            white += (line[x] & 0xffffff) == 0xffffff ? 1 : 0;
        }
    }
    return double(white) / double(image.width() * image.height());
}

}  // namespace

class PreviewTest : public QObject {
    Q_OBJECT

private slots:
    void init() { bindorel::testing::clear_settings(); }

    void builds_the_pane()
    {
        auto window = quiet_window();
        QStringList sources, source_data, zooms, zoom_data;
        for (int i = 0; i < window->preview_source->count(); ++i) {
            sources << window->preview_source->itemText(i);
            source_data << window->preview_source->itemData(i).toString();
        }
        for (int i = 0; i < window->zoom_combo->count(); ++i) {
            zooms << window->zoom_combo->itemText(i);
            zoom_data << window->zoom_combo->itemData(i).toString();
        }
        QCOMPARE(sources, QStringList({"Eingabe", "Ausgabe", "Heft"}));
        QCOMPARE(source_data, QStringList({"input", "output", "heft"}));
        QCOMPARE(zooms, QStringList({"Einpassen", "Breite", "100 %", "125 %"}));
        QCOMPARE(zoom_data, QStringList({"fit", "width", "100", "125"}));
        QCOMPARE(window->prev_page_button->text(), QStringLiteral("Zurück"));
        QCOMPARE(window->next_page_button->text(), QStringLiteral("Weiter"));
        QCOMPARE(window->pdf_view->pageMode(), QPdfView::PageMode::SinglePage);
        QCOMPARE(window->pdf_view->objectName(), QStringLiteral("pdfView"));
        QCOMPARE(window->page_label->objectName(), QStringLiteral("hint"));
        QCOMPARE(window->pdf_view->document(), window->input_document);
        // Without an input there is nothing to preview.
        QVERIFY(!output_entry_enabled(*window));
        QVERIFY(!entry_enabled(*window, QStringLiteral("heft")));
        QVERIFY(!window->preview_marker->isVisible());
        QCOMPARE(source(*window), QStringLiteral("input"));
    }

    void page_label_and_buttons_data()
    {
        QTest::addColumn<int>("pages");  // 0: no document
        QTest::newRow("no document") << 0;
        QTest::newRow("one page") << 1;
        QTest::newRow("five pages") << 5;
    }

    void page_label_and_buttons()
    {
        QFETCH(int, pages);
        TempDir dir;
        auto window = quiet_window();
        if (pages > 0) {
            bindorel::testing::write_numbered_pdf(dir / "Heft.pdf", pages);
            window->paths_card()->input_edit()->setText(text_of(dir / "Heft.pdf"));
        }
        const auto label = [&](int page) {
            return pages > 0 ? QStringLiteral("%1 / %2").arg(page).arg(pages) : QStringLiteral("0 / 0");
        };
        QCOMPARE(window->input_document->pageCount(), pages);
        QCOMPARE(window->page_label->text(), label(1));
        QVERIFY(!window->prev_page_button->isEnabled());
        QCOMPARE(window->next_page_button->isEnabled(), pages > 1);

        // Forward through every page and one further: the last page holds.
        for (int step = 2; step <= pages + 1; ++step) {
            window->_jump_relative(+1);
            QCOMPARE(window->page_label->text(), label(std::min(step, std::max(pages, 1))));
        }
        QCOMPARE(window->pdf_view->pageNavigator()->currentPage(), std::max(pages - 1, 0));
        QVERIFY(!window->next_page_button->isEnabled());
        QCOMPARE(window->prev_page_button->isEnabled(), pages > 1);

        // Back below the first page: the first page holds.
        for (int step = 0; step <= pages; ++step) {
            window->_jump_relative(-1);
        }
        QCOMPARE(window->page_label->text(), label(1));
        QVERIFY(!window->prev_page_button->isEnabled());
    }

    void buttons_page_through_the_document()
    {
        TempDir dir;
        bindorel::testing::write_numbered_pdf(dir / "Heft.pdf", 5);
        auto window = quiet_window();
        window->paths_card()->input_edit()->setText(text_of(dir / "Heft.pdf"));
        for (int click = 0; click < 4; ++click) {
            QTest::mouseClick(window->next_page_button, Qt::LeftButton);
        }
        QCOMPARE(window->page_label->text(), QStringLiteral("5 / 5"));
        QVERIFY(!window->next_page_button->isEnabled());
        QTest::mouseClick(window->prev_page_button, Qt::LeftButton);
        QCOMPARE(window->page_label->text(), QStringLiteral("4 / 5"));
        QVERIFY(window->next_page_button->isEnabled());
    }

    void output_entry_follows_the_last_result()
    {
        TempDir dir;
        bindorel::testing::write_numbered_pdf(dir / "Heft.pdf", 30);
        int boxes = 0;
        auto window = quiet_window(&boxes);
        window->binding_card()->signature_check()->setChecked(true);
        window->binding_card()->signature_spin()->setValue(2);
        window->paths_card()->input_edit()->setText(text_of(dir / "Heft.pdf"));
        window->paths_card()->output_edit()->setText(text_of(dir / "Lagen"));
        window->_jump_relative(+1);
        window->_jump_relative(+1);

        QVERIFY(run(*window, boxes));
        // With signatures the first signature's PDF is shown, from its first page.
        QVERIFY(output_entry_enabled(*window));
        QCOMPARE(source(*window), QStringLiteral("output"));
        QCOMPARE(window->active_document, window->output_document);
        QCOMPARE(window->pdf_view->document(), window->output_document);
        QCOMPARE(window->output_document->pageCount(), 4);  // 8 pages on 2 sheets, as A4 sheets
        QCOMPARE(window->page_label->text(), QStringLiteral("1 / 4"));

        // Back to the input and forth again through the box.
        window->preview_source->setCurrentIndex(0);
        QCOMPARE(window->pdf_view->document(), window->input_document);
        QCOMPARE(window->page_label->text().section(QLatin1Char('/'), 1).trimmed(), QStringLiteral("30"));
        window->preview_source->setCurrentIndex(1);
        QCOMPARE(window->pdf_view->document(), window->output_document);

        // Once the output is gone, "Ausgabe" shows the preview of the choices again.
        std::filesystem::remove_all(dir / "Lagen");
        if (!window->preview_facts) {
            QSignalSpy ready(window.get(), &MainWindow::output_preview_ready);
            QVERIFY(ready.wait(30000));
        }
        window->_show_document(QStringLiteral("output"));
        QCOMPARE(window->active_document, window->sheets_document);
        QVERIFY(window->preview_marker->isVisibleTo(window.get()));
        // Of the 16 output pages of 4 signatures, only the pages looked at are built.
        QCOMPARE(window->page_label->text(), QStringLiteral("1 / 16"));
        QVERIFY(window->sheets_document->pageCount() < 16);
    }

    // The first sheet of a long input appears while the window goes on handling events; paging on
    // builds the pages it reaches, and the output's numbers are those of the whole booklet.
    void preview_of_a_long_input_is_built_beside_the_window()
    {
        TempDir dir;
        bindorel::testing::write_many_pages_pdf(dir / "Lang.pdf", 5000);
        auto window = quiet_window();
        QSignalSpy ready(window.get(), &MainWindow::output_preview_ready);
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start(0);
        window->paths_card()->input_edit()->setText(text_of(dir / "Lang.pdf"));
        // Not built on the GUI thread: the change returns before the preview exists.
        QCOMPARE(ready.count(), 0);
        QVERIFY(ready.wait(60000));
        QVERIFY(ticks > 0);
        QVERIFY(output_entry_enabled(*window));
        QVERIFY(entry_enabled(*window, QStringLiteral("heft")));

        choose(*window, QStringLiteral("output"));
        QCOMPARE(window->active_document, window->sheets_document);
        QCOMPARE(window->pdf_view->document(), window->sheets_document);
        QVERIFY(window->preview_marker->isVisibleTo(window.get()));
        QCOMPARE(window->preview_marker->text(), QStringLiteral("Vorschau – noch nicht gespeichert"));
        QCOMPARE(window->page_label->text(), QStringLiteral("1 / 2500"));
        QVERIFY(window->sheets_document->pageCount() <= 4);

        // Within the built pages paging is at once; beyond them the next pages are built.
        for (int step = 0; step < 3; ++step) {
            window->_jump_relative(+1);
        }
        QCOMPARE(window->page_label->text(), QStringLiteral("4 / 2500"));
        QCOMPARE(ready.count(), 1);
        window->_jump_relative(+1);
        QCOMPARE(window->page_label->text(), QStringLiteral("5 / 2500"));
        QVERIFY(ready.wait(60000));
        QCOMPARE(window->sheets_pages.front(), 4);
        QCOMPARE(window->pdf_view->pageNavigator()->currentPage(), 0);
        QVERIFY(window->prev_page_button->isEnabled());
    }

    // A change of the choices replaces the preview: its pages, its count, the file behind it.
    void a_change_of_choices_replaces_the_preview()
    {
        TempDir dir;
        bindorel::testing::write_numbered_pdf(dir / "Heft.pdf", 5);
        auto window = quiet_window();
        QVERIFY(preview_of(*window, dir / "Heft.pdf"));
        choose(*window, QStringLiteral("output"));
        QCOMPARE(window->page_label->text(), QStringLiteral("1 / 4"));
        const QSizeF sheet = window->sheets_document->pagePointSize(0);
        QVERIFY(sheet.width() > sheet.height());

        QSignalSpy ready(window.get(), &MainWindow::output_preview_ready);
        window->mode_card()->order_radio()->click();
        QVERIFY(ready.wait(30000));
        QCOMPARE(window->active_document, window->sheets_document);
        QCOMPARE(window->page_label->text(), QStringLiteral("1 / 8"));
        const QSizeF page = window->sheets_document->pagePointSize(0);
        QVERIFY(page.width() < page.height());

        window->mode_card()->sheets_radio()->click();
        window->binding_card()->signature_spin()->setValue(1);
        window->binding_card()->signature_check()->setChecked(true);
        QVERIFY(ready.wait(30000));
        while (window->sheets_builder->running()) {
            QVERIFY(ready.wait(30000));
        }
        QCOMPARE(window->page_label->text(), QStringLiteral("1 / 4"));  // two signatures of one sheet
        QCOMPARE(window->spreads.size(), std::size_t(5));
        QVERIFY(window->spreads[2].signature_boundary);

        // Nothing of a preview lies beside the input; the window's own folder holds only the shown files.
        QCOMPARE(bindorel::testing::names_in(dir.path()), std::vector<std::string>({"Heft.pdf"}));
    }

    // An input the check refuses gives no preview; one that is replaced by it takes its preview along.
    void a_refused_input_shows_no_preview()
    {
        TempDir dir;
        bindorel::testing::write_numbered_pdf(dir / "Heft.pdf", 6);
        bindorel::testing::write_bytes(dir / "Kaputt.pdf", "kein PDF");
        auto window = quiet_window();
        QVERIFY(preview_of(*window, dir / "Heft.pdf"));
        choose(*window, QStringLiteral("output"));
        QCOMPARE(window->active_document, window->sheets_document);

        QSignalSpy refused(window->sheets_builder, &bindorel::gui::PreviewBuilder::refused);
        window->paths_card()->input_edit()->setText(text_of(dir / "Kaputt.pdf"));
        // At once: the other document's preview is not shown for this one.
        QVERIFY(!output_entry_enabled(*window));
        QVERIFY(!entry_enabled(*window, QStringLiteral("heft")));
        QVERIFY(refused.wait(30000));
        QVERIFY(!window->preview_facts);
        QVERIFY(!output_entry_enabled(*window));
        QVERIFY(!entry_enabled(*window, QStringLiteral("heft")));
        QVERIFY(!window->preview_marker->isVisibleTo(window.get()));
        QCOMPARE(window->active_document, window->input_document);
        window->_show_document(QStringLiteral("heft"));
        QCOMPARE(window->preview_stack->currentWidget(), window->pdf_view);
    }

    // "Heft" shows one spread at a time, the cover first, and pages through the spreads.
    void reading_view_pages_through_the_spreads()
    {
        TempDir dir;
        bindorel::testing::write_numbered_pdf(dir / "Heft.pdf", 5);
        auto window = quiet_window();
        window->resize(1280, 820);
        QVERIFY(preview_of(*window, dir / "Heft.pdf"));
        QSignalSpy drawn(window.get(), &MainWindow::spread_drawn);
        choose(*window, QStringLiteral("heft"));
        QCOMPARE(window->preview_stack->currentWidget(), window->heft_view);
        QVERIFY(!window->zoom_combo->isEnabled());
        QVERIFY(window->preview_marker->isVisibleTo(window.get()));
        QVERIFY(drawn.wait(30000));
        QCOMPARE(window->page_label->text(), QStringLiteral("1 / 5"));  // 1, 2-3, 4-5, 6-7, 8
        const QPixmap cover = window->heft_view->pixmap();
        QVERIFY(!cover.isNull());
        QVERIFY(!window->prev_page_button->isEnabled());

        QTest::mouseClick(window->next_page_button, Qt::LeftButton);
        QCOMPARE(window->page_label->text(), QStringLiteral("2 / 5"));
        QVERIFY(drawn.wait(30000));
        QVERIFY(window->heft_view->pixmap().toImage() != cover.toImage());

        choose(*window, QStringLiteral("input"));
        QCOMPARE(window->preview_stack->currentWidget(), window->pdf_view);
        QVERIFY(window->zoom_combo->isEnabled());
        QVERIFY(!window->preview_marker->isVisibleTo(window.get()));
    }

    void new_input_switches_back_to_the_input()
    {
        TempDir dir;
        bindorel::testing::write_numbered_pdf(dir / "Heft.pdf", 6);
        bindorel::testing::write_numbered_pdf(dir / "Neu.pdf", 3);
        int boxes = 0;
        auto window = quiet_window(&boxes);
        window->paths_card()->input_edit()->setText(text_of(dir / "Heft.pdf"));
        window->paths_card()->output_edit()->setText(text_of(dir / "Heft-druckbogen.pdf"));
        QVERIFY(run(*window, boxes));
        QCOMPARE(window->active_document, window->output_document);
        QCOMPARE(window->page_label->text(), QStringLiteral("1 / 4"));

        // Typing: a text that names no file empties the input document but keeps the output in view.
        window->paths_card()->input_edit()->setText(text_of(dir / "Ne"));
        QCOMPARE(window->input_document->pageCount(), 0);
        QCOMPARE(window->active_document, window->output_document);
        QCOMPARE(source(*window), QStringLiteral("output"));

        // As soon as the text names a file, the pane switches to it.
        window->paths_card()->input_edit()->setText(text_of(dir / "Neu.pdf"));
        QCOMPARE(source(*window), QStringLiteral("input"));
        QCOMPARE(window->active_document, window->input_document);
        QCOMPARE(window->pdf_view->document(), window->input_document);
        QCOMPARE(window->page_label->text(), QStringLiteral("1 / 3"));
        QVERIFY(output_entry_enabled(*window));

        // With the input in view, a text naming no file leaves an empty view.
        window->paths_card()->input_edit()->setText(text_of(dir / "fehlt.pdf"));
        QCOMPARE(window->active_document, window->input_document);
        QCOMPARE(window->page_label->text(), QStringLiteral("0 / 0"));
        QVERIFY(!window->next_page_button->isEnabled());
    }

    void zoom_settings_data()
    {
        QTest::addColumn<QString>("zoom");
        QTest::addColumn<int>("mode");
        QTest::addColumn<double>("factor");  // 0: not set
        QTest::newRow("Einpassen") << "fit" << int(QPdfView::ZoomMode::FitInView) << 0.0;
        QTest::newRow("Breite") << "width" << int(QPdfView::ZoomMode::FitToWidth) << 0.0;
        QTest::newRow("100 %") << "100" << int(QPdfView::ZoomMode::Custom) << 1.0;
        QTest::newRow("125 %") << "125" << int(QPdfView::ZoomMode::Custom) << 1.25;
    }

    void zoom_settings()
    {
        QFETCH(QString, zoom);
        QFETCH(int, mode);
        QFETCH(double, factor);
        auto window = quiet_window();
        // Start from a different entry so that every row changes the selection.
        window->zoom_combo->setCurrentIndex(zoom == QLatin1String("125") ? 2 : 3);
        window->zoom_combo->setCurrentIndex(window->zoom_combo->findData(zoom));
        QCOMPARE(int(window->pdf_view->zoomMode()), mode);
        if (factor > 0) {
            QCOMPARE(window->pdf_view->zoomFactor(), factor);
        }
    }

    void view_draws_the_page()
    {
        TempDir dir;
        bindorel::testing::write_numbered_pdf(dir / "Heft.pdf", 2);
        auto window = quiet_window();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const double empty = white_share(window->pdf_view);

        window->paths_card()->input_edit()->setText(text_of(dir / "Heft.pdf"));
        // The view renders asynchronously; a white A4 page appears in the view.
        QTRY_VERIFY_WITH_TIMEOUT(white_share(window->pdf_view) > empty + 0.2, 10000);
    }
};

BINDOREL_GUI_TEST_MAIN(PreviewTest)
#include "preview_test.moc"
