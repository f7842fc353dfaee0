// The preview pane: the page view with its source, page and zoom controls.

#include "bindorel/gui/main_window.hpp"

#include "bindorel/gui/cards/paths_card.hpp"

#include <QBoxLayout>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QPushButton>
#include <QStandardItemModel>

namespace bindorel::gui {
namespace {

bool output_preview_available(const std::optional<QString>& preview_pdf)
{
    return preview_pdf && QFileInfo(*preview_pdf).isFile();
}

}  // namespace

QFrame* MainWindow::_build_preview()
{
    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("panel"));
    // 522 rather than 540: at the window's minimum width of 1080 its margins leave 1032 pixels, which must
    // hold the control panel (500), the splitter handle (10) and this pane without cutting it off.
    panel->setMinimumWidth(522);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(18, 16, 18, 18);
    layout->setSpacing(12);

    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    auto* title = new QLabel(QStringLiteral("Vorschau"));
    title->setObjectName(QStringLiteral("sectionTitle"));
    top->addWidget(title);
    top->addStretch(1);

    preview_source = new QComboBox;
    preview_source->addItem(QStringLiteral("Eingabe"), QStringLiteral("input"));
    preview_source->addItem(QStringLiteral("Ausgabe"), QStringLiteral("output"));
    top->addWidget(preview_source);

    zoom_combo = new QComboBox;
    zoom_combo->addItem(QStringLiteral("Einpassen"), QStringLiteral("fit"));
    zoom_combo->addItem(QStringLiteral("Breite"), QStringLiteral("width"));
    zoom_combo->addItem(QStringLiteral("100 %"), QStringLiteral("100"));
    zoom_combo->addItem(QStringLiteral("125 %"), QStringLiteral("125"));
    top->addWidget(zoom_combo);
    layout->addLayout(top);

    pdf_view = new QPdfView;
    pdf_view->setObjectName(QStringLiteral("pdfView"));
    pdf_view->setPageMode(QPdfView::PageMode::SinglePage);
    pdf_view->setDocument(input_document);
    layout->addWidget(pdf_view, 1);

    // Page navigation under the page, where its label may grow to "99999 / 99999" without taking
    // width from the source and zoom boxes above.
    auto* pages = new QHBoxLayout;
    pages->setSpacing(8);
    pages->addStretch(1);
    prev_page_button = new QPushButton(QStringLiteral("Zurück"));
    pages->addWidget(prev_page_button);
    page_label = new QLabel(QStringLiteral("0 / 0"));
    page_label->setObjectName(QStringLiteral("hint"));
    page_label->setAlignment(Qt::AlignCenter);
    pages->addWidget(page_label);
    next_page_button = new QPushButton(QStringLiteral("Weiter"));
    pages->addWidget(next_page_button);
    pages->addStretch(1);
    layout->addLayout(pages);

    connect(preview_source, &QComboBox::currentIndexChanged, this, [this] { _switch_preview_source(); });
    connect(prev_page_button, &QPushButton::clicked, this, [this] { _jump_relative(-1); });
    connect(next_page_button, &QPushButton::clicked, this, [this] { _jump_relative(+1); });
    connect(zoom_combo, &QComboBox::currentIndexChanged, this, [this] { _apply_zoom(); });
    connect(pdf_view->pageNavigator(), &QPdfPageNavigator::currentPageChanged, this,
            [this] { _update_preview_controls(); });
    connect(input_document, &QPdfDocument::pageCountChanged, this, [this] { _update_preview_controls(); });
    connect(output_document, &QPdfDocument::pageCountChanged, this, [this] { _update_preview_controls(); });
    return panel;
}

void MainWindow::_load_input_preview()
{
    const QString input = paths_card_->input_text();
    input_document->close();
    if (!input.isEmpty() && QFileInfo(input).isFile()) {
        input_document->load(input);
        preview_source->setCurrentIndex(0);
        _show_document(QStringLiteral("input"));
    }
    _update_preview_controls();
}

void MainWindow::_show_document(const QString& source)
{
    if (source == QLatin1String("output") && output_preview_available(last_preview_pdf)) {
        active_document = output_document;
    } else {
        active_document = input_document;
    }
    if (pdf_view->document() != active_document) {
        pdf_view->setDocument(active_document);
    }
    // The view keeps one page number for whatever it shows; a document that is (re)shown starts at
    // its first page instead of at a page of the other document, which may not even exist here.
    if (active_document->pageCount() > 0) {
        pdf_view->pageNavigator()->jump(0, QPointF(0, 0));
    }
    _apply_zoom();
    _update_preview_controls();
}

void MainWindow::_switch_preview_source()
{
    _show_document(preview_source->currentData().toString());
}

void MainWindow::_apply_zoom()
{
    const QString zoom = zoom_combo->currentData().toString();
    if (zoom == QLatin1String("width")) {
        pdf_view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    } else if (zoom == QLatin1String("100")) {
        pdf_view->setZoomMode(QPdfView::ZoomMode::Custom);
        pdf_view->setZoomFactor(1.0);
    } else if (zoom == QLatin1String("125")) {
        pdf_view->setZoomMode(QPdfView::ZoomMode::Custom);
        pdf_view->setZoomFactor(1.25);
    } else {
        pdf_view->setZoomMode(QPdfView::ZoomMode::FitInView);
    }
    _update_preview_controls();
}

void MainWindow::_jump_relative(int delta)
{
    const int count = active_document->pageCount();
    if (count <= 0) {
        return;
    }
    const int current = pdf_view->pageNavigator()->currentPage();
    const int target = std::clamp(current + delta, 0, count - 1);
    pdf_view->pageNavigator()->jump(target, QPointF(0, 0));
    _update_preview_controls();
}

void MainWindow::_update_preview_controls()
{
    const int count = active_document->pageCount();
    const int current = count > 0 ? std::clamp(pdf_view->pageNavigator()->currentPage(), 0, count - 1) : -1;
    page_label->setText(count > 0 ? QStringLiteral("%1 / %2").arg(current + 1).arg(count) : QStringLiteral("0 / 0"));
    prev_page_button->setEnabled(count > 0 && current > 0);
    next_page_button->setEnabled(count > 0 && current < count - 1);

    // The combo box's own model is a QStandardItemModel; a disabled item cannot be chosen by the user.
    if (auto* model = qobject_cast<QStandardItemModel*>(preview_source->model())) {
        const int output_index = preview_source->findData(QStringLiteral("output"));
        if (QStandardItem* item = model->item(output_index)) {
            item->setEnabled(output_preview_available(last_preview_pdf));
        }
    }
}

}  // namespace bindorel::gui
