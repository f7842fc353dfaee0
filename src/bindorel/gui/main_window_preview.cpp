// The preview pane: the page view with its source, page and zoom controls.

#include "bindorel/gui/main_window.hpp"

#include "bindorel/gui/cards/paths_card.hpp"

#include <QBoxLayout>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>

#include <algorithm>
#include <functional>

namespace bindorel::gui {
namespace {

// Builds the preview pane and decides which of four documents it shows: the input, the written
// output, freshly built sheets or the reading view. Sheets and spreads are requested from two
// builders under rising numbers, and a built answer without the newest number is dropped along
// with its file. An accepted sheets answer brings the facts from which the spreads are derived, so
// the reading view depends on a sheets build having come first. Paging, page counts and zoom all
// go by active_document, which _show_document sets.
bool output_preview_available(const std::optional<QString>& preview_pdf)
{
    // Looked up on disk at each call, so a file deleted since the run, or a folder at that path,
    // does not count.
    return preview_pdf && QFileInfo(*preview_pdf).isFile();
}

// Output pages built per request of "Ausgabe": two sheets, both sides. Paging beyond builds the next.
constexpr int SHEETS_CHUNK = 4;

const QString PREVIEW_MARKER = QStringLiteral("Vorschau – noch nicht gespeichert");

// The caption under a page of the reading view: its input page, or that it stays blank.
QString page_caption(const ReadingPage& page, const PreviewFacts& facts)
{
    // Signatures are numbered from 1, the fact vectors from 0.
    const auto index = static_cast<std::size_t>(page.signature - 1);
    int local = page.number;
    for (std::size_t i = 0; i < index; ++i) {
        // Each sheet carries four pages, so taking off the earlier signatures' pages leaves the
        // 1-based place within this one. With signature_sheets {2, 2}, page 10 of signature 2
        // becomes 10 - 8 = 2.
        local -= 4 * facts.signature_sheets[i];
    }
    // Places past the signature's input pages are padding. With 5 input pages in a signature of 8
    // places, places 6 to 8 are blank.
    if (local > facts.signature_input_pages[index]) {
        return QStringLiteral("leere Seite");
    }
    // Both numbers count from 1, hence the - 1: a signature starting at input page 9 shows "Seite
    // 10" at its second place.
    return QStringLiteral("Seite %1").arg(facts.signature_first_pages[index] + local - 1);
}

// Calls back when the watched widget changes its size: the reading view is drawn for its room.
class ResizeWatch : public QObject {
public:
    // The watched widget becomes the parent and deletes the watch with itself, so the creator need
    // not keep a pointer. The callback must not outlive what it captures.
    ResizeWatch(QWidget* watched, std::function<void()> resized) : QObject(watched), resized_(std::move(resized))
    {
        watched->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize) {
            // Qt sends the event after the geometry has changed, so the callback already reads the
            // new width and height.
            resized_();
        }
        // The base class returns false, which lets the widget receive the event as well.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> resized_;
};

}  // namespace

// Creates the pane's widgets, the two preview documents and their builders, then wires them up.
// input_document and output_document must exist by now, since the view and the connections below
// use them. The panel is returned without a parent, so the caller has to place it.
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
    // The data strings, not the visible texts, are what _show_document and findData compare.
    // "input" has to stay at index 0, because loading an input and clearing the preview select it
    // by that index.
    preview_source->addItem(QStringLiteral("Eingabe"), QStringLiteral("input"));
    preview_source->addItem(QStringLiteral("Ausgabe"), QStringLiteral("output"));
    preview_source->addItem(QStringLiteral("Heft"), QStringLiteral("heft"));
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
    heft_view = new QLabel;
    heft_view->setObjectName(QStringLiteral("heftView"));
    heft_view->setAlignment(Qt::AlignCenter);
    // A label holding a pixmap asks for at least the pixmap's size. Without this explicit minimum
    // the pane could not shrink below the spread drawn last.
    heft_view->setMinimumSize(1, 1);
    new ResizeWatch(heft_view, [this] {
        // A resize redraws from the document already loaded and starts no build; while another
        // document is active there is nothing to redraw.
        if (active_document == heft_document) {
            _draw_spread();
        }
    });
    preview_stack = new QStackedWidget;
    preview_stack->addWidget(pdf_view);
    preview_stack->addWidget(heft_view);
    layout->addWidget(preview_stack, 1);

    sheets_document = new QPdfDocument(this);
    heft_document = new QPdfDocument(this);
    // Separate builders with separate counters: turning to another spread does not outdate a
    // sheets answer still on its way, nor the other way round.
    sheets_builder = new PreviewBuilder(this);
    heft_builder = new PreviewBuilder(this);
    connect(sheets_builder, &PreviewBuilder::built, this,
            [this](quint64 number, const QString& path, const PreviewFacts& facts) {
                _on_sheets_built(number, path, facts);
            });
    connect(sheets_builder, &PreviewBuilder::refused, this,
            [this](quint64 number, const QString&) { _on_preview_refused(number); });
    // The facts are dropped here on purpose: preview_facts describes the sheets build, from which
    // the spreads were computed.
    connect(heft_builder, &PreviewBuilder::built, this,
            [this](quint64 number, const QString& path, const PreviewFacts&) { _on_spread_built(number, path); });
    connect(heft_builder, &PreviewBuilder::refused, this, [this](quint64 number, const QString&) {
        // A refusal of an older spread must not wipe the view while a newer one is awaited.
        if (number == heft_number_) {
            heft_view->clear();
        }
    });

    // Page navigation under the page, where its label may grow to "99999 / 99999" without taking
    // width from the source and zoom boxes above.
    auto* pages = new QHBoxLayout;
    pages->setSpacing(8);
    // Beneath the page rather than beside the title, where the boxes leave it no room at the least width.
    preview_marker = new QLabel(PREVIEW_MARKER);
    preview_marker->setObjectName(QStringLiteral("hint"));
    preview_marker->setVisible(false);
    pages->addWidget(preview_marker);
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

    // Connected after the boxes were filled: the first addItem moves the current index from -1 to
    // 0 and would otherwise run the handlers before the widgets they touch exist.
    connect(preview_source, &QComboBox::currentIndexChanged, this, [this] { _switch_preview_source(); });
    connect(prev_page_button, &QPushButton::clicked, this, [this] { _jump_relative(-1); });
    connect(next_page_button, &QPushButton::clicked, this, [this] { _jump_relative(+1); });
    connect(zoom_combo, &QComboBox::currentIndexChanged, this, [this] { _apply_zoom(); });
    // The view can also change its page without the buttons, so label and buttons follow the
    // navigator rather than the clicks.
    connect(pdf_view->pageNavigator(), &QPdfPageNavigator::currentPageChanged, this,
            [this] { _update_preview_controls(); });
    connect(input_document, &QPdfDocument::pageCountChanged, this, [this] { _update_preview_controls(); });
    connect(output_document, &QPdfDocument::pageCountChanged, this, [this] { _update_preview_controls(); });
    return panel;
}

void MainWindow::_load_input_preview()
{
    const QString input = paths_card_->input_text();
    // Closed before the check, so that an empty or missing path leaves no pages of the previous
    // input behind.
    input_document->close();
    if (!input.isEmpty() && QFileInfo(input).isFile()) {
        input_document->load(input);
        preview_source->setCurrentIndex(0);
        // Needed besides setCurrentIndex, which emits nothing when the input was already selected.
        _show_document(QStringLiteral("input"));
    }
    _update_preview_controls();
}

// The reading view follows the folded booklet's sheets: for the other layouts, whose sheets are cut
// apart first, it is not offered.
namespace {

bool heft_applies(const std::optional<pdf::JobRequest>& request)
{
    return request && request->options.layout == pdf::BookletLayout::BOOKLET;
}

}  // namespace

// Picks the document for a source and falls back to the input when that source has nothing to
// show. For "output" the file written by the last run comes first as long as it matches the cards,
// then the built sheets.
void MainWindow::_show_document(const QString& source)
{
    // Reached when the layout changed while "Heft" was selected. Moving the box to "output" runs
    // this method again through its signal, so this call has to stop here.
    if (source == QLatin1String("heft") && preview_facts && !heft_applies(preview_request_)) {
        preview_source->setCurrentIndex(preview_source->findData(QStringLiteral("output")));  // back here
        return;
    }
    const bool heft = source == QLatin1String("heft") && preview_facts.has_value();
    int page = 0;
    if (source == QLatin1String("output") && _written_output_current()) {
        active_document = output_document;
    } else if (source == QLatin1String("output") && preview_facts) {
        active_document = sheets_document;
        // The document holds just the built chunk, so the page of the whole output is turned into
        // its place there: with sheets_pages {4, 5, 6, 7}, page 6 is page 2 of the document.
        const auto found = std::find(sheets_pages.begin(), sheets_pages.end(), sheets_page);
        page = found != sheets_pages.end() ? static_cast<int>(found - sheets_pages.begin()) : 0;
    } else if (heft) {
        active_document = heft_document;
    } else {
        active_document = input_document;
    }
    preview_stack->setCurrentWidget(heft ? static_cast<QWidget*>(heft_view) : pdf_view);
    // The reading view is marked even when the written output is current, since its pages come
    // from a preview build too.
    preview_marker->setVisible(active_document == sheets_document || heft);
    if (heft) {
        // The spread appears once its build is answered; until then the label keeps what was drawn
        // before.
        _request_spread();
    } else {
        if (pdf_view->document() != active_document) {
            pdf_view->setDocument(active_document);
        }
        // The view keeps one page number for whatever it shows; a document that is (re)shown starts at
        // its first page instead of at a page of the other document, which may not even exist here.
        if (active_document->pageCount() > 0) {
            pdf_view->pageNavigator()->jump(std::min(page, active_document->pageCount() - 1), QPointF(0, 0));
        }
    }
    _apply_zoom();
    _update_preview_controls();
}

void MainWindow::_switch_preview_source()
{
    _show_document(preview_source->currentData().toString());
}

// Affects the PDF view alone; the reading view computes its own scale. A zoom factor takes effect
// in Custom mode, hence the pairs below, and an unknown value means fitting the page.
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

// Moves by delta in the units of the active document: spreads, pages of the whole output, or pages
// of the loaded file. Moves past either end stop there.
void MainWindow::_jump_relative(int delta)
{
    if (active_document == heft_document) {
        // The inner max keeps the upper bound at 0 when there are no spreads, as std::clamp needs
        // a lower bound not above the upper one.
        heft_spread = std::clamp(heft_spread + delta, 0, std::max(static_cast<int>(spreads.size()) - 1, 0));
        _request_spread();
        _update_preview_controls();
        return;
    }
    if (active_document == sheets_document && preview_facts) {
        // Counts through the whole output, not the chunk. With pages 0 to 3 built, going on from 3
        // gives 4, which is not found below and so requests 4 to 7; the old page stays visible
        // until the answer comes.
        sheets_page = std::clamp(sheets_page + delta, 0, std::max(preview_facts->output_pages - 1, 0));
        const auto found = std::find(sheets_pages.begin(), sheets_pages.end(), sheets_page);
        if (found != sheets_pages.end()) {
            pdf_view->pageNavigator()->jump(static_cast<int>(found - sheets_pages.begin()), QPointF(0, 0));
        } else {
            _request_sheets(sheets_page);
        }
        _update_preview_controls();
        return;
    }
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
    int count = active_document->pageCount();
    // The navigator may still hold a page of the document shown before, hence the clamp. -1 stands
    // for no page.
    int current = count > 0 ? std::clamp(pdf_view->pageNavigator()->currentPage(), 0, count - 1) : -1;
    // The preview's documents hold only what was looked at: their numbers are those of the whole.
    if (active_document == heft_document) {
        count = static_cast<int>(spreads.size());
        current = heft_spread;
    } else if (active_document == sheets_document && preview_facts) {
        count = preview_facts->output_pages;
        current = sheets_page;
    }
    zoom_combo->setEnabled(active_document != heft_document);
    // Positions count from 0 inside and from 1 in the label.
    page_label->setText(count > 0 ? QStringLiteral("%1 / %2").arg(current + 1).arg(count) : QStringLiteral("0 / 0"));
    prev_page_button->setEnabled(count > 0 && current > 0);
    next_page_button->setEnabled(count > 0 && current < count - 1);

    // The combo box's own model is a QStandardItemModel; a disabled item cannot be chosen by the user.
    if (auto* model = qobject_cast<QStandardItemModel*>(preview_source->model())) {
        const int output_index = preview_source->findData(QStringLiteral("output"));
        if (QStandardItem* item = model->item(output_index)) {
            // Either source will do for "Ausgabe": the file of the last run or a built preview.
            item->setEnabled(output_preview_available(last_preview_pdf) || preview_facts.has_value());
        }
        if (QStandardItem* item = model->item(preview_source->findData(QStringLiteral("heft")))) {
            item->setEnabled(preview_facts.has_value() && heft_applies(preview_request_));
        }
    }
}

// True while the written file exists and the cards still describe the run that made it. Without a
// recorded request there is nothing to compare, and the file counts as current.
bool MainWindow::_written_output_current() const
{
    return output_preview_available(last_preview_pdf) && (!last_request || *last_request == request());
}

// Gives a new path on each call, creating the folder on first use or when it has become invalid.
// Both kinds share one counter, as in vorschau-1.pdf, heft-2.pdf, so a build does not write over a
// file that is still loaded.
QString MainWindow::_preview_file(const QString& stem)
{
    if (!preview_folder_ || !preview_folder_->isValid()) {
        preview_folder_ = std::make_shared<ScratchFolder>();
    }
    return preview_folder_->filePath(QStringLiteral("%1-%2.pdf").arg(stem).arg(++preview_files_));
}

void MainWindow::_remove_preview_file(const QString& path)
{
    if (preview_folder_) {
        preview_folder_->remove(path);
    } else {
        QFile::remove(path);
    }
}

void MainWindow::_refresh_output_preview()
{
    const QString input = paths_card_->input_text();
    if (input.isEmpty() || !QFileInfo(input).isFile()) {
        // Nothing to build; an answer still on its way no longer counts.
        ++sheets_number_;
        ++heft_number_;
        _clear_output_preview();
        return;
    }
    // Another document's pages are never shown as this one's, not even until its own are built.
    if (preview_request_ && preview_request_->input != request().input) {
        _clear_output_preview();
    }
    // Keeps the page looked at when only options changed. If the output has become shorter,
    // _on_sheets_built moves back to its last page.
    _request_sheets(sheets_page);
}

void MainWindow::_request_sheets(int page)
{
    // Integer division rounds down to the chunk's start: page 6 gives 6 / 4 * 4 = 4, so pages 4 to
    // 7 are built.
    const int first = page / SHEETS_CHUNK * SHEETS_CHUNK;
    std::vector<int> pages;
    for (int index = first; index < first + SHEETS_CHUNK; ++index) {
        // May run past the end, because the page count is known only from the answer;
        // _on_sheets_built leaves the surplus out.
        pages.push_back(index);
    }
    // The fields are initialised in this order, and it matters: _preview_file may create the
    // folder that .folder then passes on.
    PreviewJob job{.number = ++sheets_number_, .request = request(), .pages = pages,
                   .path = _preview_file(QStringLiteral("vorschau")), .folder = preview_folder_};
    requested_sheets_pages_ = pages;
    // Copied before the job is moved away, and kept apart from preview_request_, which goes on
    // describing the pages shown until the answer arrives.
    requested_sheets_request_ = job.request;
    sheets_builder->build(std::move(job));
}

// Takes over a sheets build: replaces document, facts and request together, derives the spreads
// anew and shows the result if the pane is waiting for it.
void MainWindow::_on_sheets_built(quint64 number, const QString& path, const PreviewFacts& facts)
{
    if (number != sheets_number_) {
        _remove_preview_file(path);
        return;
    }
    // A change that shortened the booklet: the last page instead of one beyond it.
    if (facts.output_pages > 0 && sheets_page >= facts.output_pages) {
        // Example: at page 9 with 8 pages left, this file, built for pages 8 to 11, is dropped,
        // sheets_page becomes 7 and pages 4 to 7 are requested.
        _remove_preview_file(path);
        sheets_page = facts.output_pages - 1;
        _request_sheets(sheets_page);
        return;
    }
    const bool shown = active_document == sheets_document;
    // Closed first, so that the old file is not removed while its document still has it open.
    sheets_document->close();
    if (!sheets_path_.isEmpty()) {
        _remove_preview_file(sheets_path_);
    }
    sheets_path_ = path;
    sheets_document->load(path);
    sheets_pages.clear();
    for (int page : requested_sheets_pages_) {
        // With 10 output pages, a request for 8 to 11 leaves {8, 9}. The place in this list serves
        // as the page index in the document.
        if (page < facts.output_pages) {
            sheets_pages.push_back(page);
        }
    }
    // Has to be compared before preview_facts is overwritten on the next line.
    const bool shape_changed = !preview_facts || preview_facts->signature_sheets != facts.signature_sheets;
    preview_facts = facts;
    preview_request_ = requested_sheets_request_;
    spreads = reading_spreads(facts.signature_sheets, preview_request_->options.right_to_left,
                              preview_request_->mode == pdf::OutputMode::ORDER);
    if (shape_changed) {
        // Keeps the reader's place where possible: spread 7 of what are now 5 spreads becomes 4,
        // the last one.
        heft_spread = std::min(heft_spread, std::max(static_cast<int>(spreads.size()) - 1, 0));
    }
    const QString source = preview_source->currentData().toString();
    // An input or a current written output on display is left alone. The reading view, in
    // contrast, asks for its spread again, as the options may have changed its pages.
    if (shown || (source == QLatin1String("output") && !_written_output_current())) {
        _show_document(QStringLiteral("output"));
    } else if (source == QLatin1String("heft")) {
        _show_document(source);
    }
    _update_preview_controls();
    emit output_preview_ready();
}

void MainWindow::_on_preview_refused(quint64 number)
{
    // Only the newest request's refusal empties the preview; an older one says nothing about the
    // present choices.
    if (number == sheets_number_) {
        _clear_output_preview();
    }
}

// Forgets everything derived from a build and returns to the input if a preview document was on
// display. Facts and request go first, so that the controls updated at the end disable what no
// longer exists.
void MainWindow::_clear_output_preview()
{
    preview_facts.reset();
    preview_request_.reset();
    spreads.clear();
    sheets_pages.clear();
    sheets_page = 0;
    heft_spread = 0;
    const bool shown = active_document == sheets_document || active_document == heft_document;
    // The files stay on disk for now: sheets_path_ and heft_path_ still name them, and the next
    // accepted build removes them.
    sheets_document->close();
    heft_document->close();
    heft_document_pages_.clear();
    heft_view->clear();
    if (shown) {
        preview_source->setCurrentIndex(0);
        _show_document(QStringLiteral("input"));
    }
    _update_preview_controls();
}

void MainWindow::_request_spread()
{
    // Spreads and request both come from an accepted sheets build; without them no page can be
    // named.
    if (spreads.empty() || !preview_request_) {
        return;
    }
    const Spread& spread = spreads.at(static_cast<std::size_t>(heft_spread));
    std::vector<int> pages;
    for (const std::optional<ReadingPage>& page : {spread.left, spread.right}) {
        if (page) {
            pages.push_back(page->output_page);
        }
    }
    std::sort(pages.begin(), pages.end());
    // Both halves of a spread can lie on one output page: {3, 3} becomes {3}, so that page is
    // built once.
    pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
    requested_heft_pages_ = pages;
    // Uses the request the spreads were computed from, not the cards' present one, whose sheets
    // may carry other pages at these numbers.
    heft_builder->build({.number = ++heft_number_, .request = *preview_request_, .pages = pages,
                         .path = _preview_file(QStringLiteral("heft")), .folder = preview_folder_});
}

void MainWindow::_on_spread_built(quint64 number, const QString& path)
{
    if (number != heft_number_) {
        _remove_preview_file(path);
        return;
    }
    heft_document->close();
    if (!heft_path_.isEmpty()) {
        _remove_preview_file(heft_path_);
    }
    heft_path_ = path;
    heft_document->load(path);
    // Changes together with the loaded document, never at the request, so that _draw_spread can
    // find a page's index in the document actually loaded.
    heft_document_pages_ = requested_heft_pages_;
    _draw_spread();
}

// Renders the current spread into one image for the label. Runs after a spread build and on
// resizing, and leaves the label untouched when the needed pages are not loaded.
void MainWindow::_draw_spread()
{
    if (spreads.empty() || !preview_facts || heft_document->pageCount() <= 0) {
        return;
    }
    const Spread& spread = spreads.at(static_cast<std::size_t>(heft_spread));
    const std::vector<int>& pages = heft_document_pages_;
    // Until the spread's own pages are built, the one drawn before stays.
    for (const std::optional<ReadingPage>& page : {spread.left, spread.right}) {
        if (page && std::find(pages.begin(), pages.end(), page->output_page) == pages.end()) {
            return;
        }
    }

    // Each page cut from its sheet at the one scale at which two page widths and a page height fit the view.
    const qreal ratio = devicePixelRatioF();
    const int caption = 28;
    // The check above has found both pages in the list, so the search cannot run off its end.
    const auto local_of = [&](const ReadingPage& page) {
        return static_cast<int>(std::find(pages.begin(), pages.end(), page.output_page) - pages.begin());
    };
    const auto page_points = [&](const ReadingPage& page) {
        QSizeF points = heft_document->pagePointSize(local_of(page));
        if (page.part != ReadingPage::Part::WHOLE) {
            // A page that is half of a sheet side has half its width.
            points.setWidth(points.width() / 2);
        }
        return points;
    };
    // The left page sets the measure, or the right one where there is no left; a spread must
    // therefore have at least one page. Both sides are drawn at this page's size.
    const QSizeF largest = page_points(spread.left ? *spread.left : *spread.right);
    const qreal room_height = std::max(heft_view->height() - caption - 38, 120);
    const qreal room_width = std::max(heft_view->width() - 24, 240) / 2.0;
    // The smaller factor wins. In a view of 824 by 666 each page has 400 by 600; a page of 420 by
    // 595 points gives min(600 / 595, 400 / 420), about 0.95, so the width decides. The lower
    // limits above keep the scale positive in a tiny view.
    const qreal scale = std::min(room_height / largest.height(), room_width / largest.width());
    const auto cut = [&](const ReadingPage& page) {
        const int local = local_of(page);
        const QSizeF points = heft_document->pagePointSize(local);
        // Rendered in device pixels to stay sharp: at a ratio of 2 the image has twice the logical
        // width and height.
        const QImage sheet = heft_document->render(local, (points * scale * ratio).toSize());
        if (page.part == ReadingPage::Part::WHOLE) {
            return sheet;
        }
        const int width = sheet.width() / 2;
        // The right half is measured from the right edge, so both halves are equally wide: of 801
        // pixels they take 0 to 399 and 401 to 800, leaving out the middle column.
        return sheet.copy(page.part == ReadingPage::Part::LEFT ? 0 : sheet.width() - width, 0, width, sheet.height());
    };
    std::optional<QImage> left = spread.left ? std::optional(cut(*spread.left)) : std::nullopt;
    std::optional<QImage> right = spread.right ? std::optional(cut(*spread.right)) : std::nullopt;
    const QImage& any = left ? *left : *right;
    // Back to logical pixels, in which everything below is laid out.
    const int page_width = static_cast<int>(any.width() / ratio);
    const int page_height = static_cast<int>(any.height() / ratio);

    QImage canvas(QSize(2 * page_width + 24, page_height + caption + 38) * ratio, QImage::Format_ARGB32_Premultiplied);
    // Set before the painter starts, so that it takes logical coordinates on the larger image.
    canvas.setDevicePixelRatio(ratio);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    // The room above the page holds the line naming two meeting signatures.
    const int top = 26;
    // The left page starts at 12 and ends here, where the right one begins, so the two touch at
    // the fold.
    const int spine = 12 + page_width;
    const auto draw = [&](const std::optional<QImage>& image, const std::optional<ReadingPage>& page, int x) {
        // A spread with one page leaves its other side transparent.
        if (!image || !page) {
            return;
        }
        const QRect area(x, top, page_width, page_height);
        painter.drawImage(area, *image);
        painter.setPen(QPen(QColor(0x9a, 0xa3, 0xad), 1));
        painter.drawRect(area.adjusted(0, 0, -1, -1));
        const QString text = page_caption(*page, *preview_facts);
        // Compares with the exact text page_caption returns for a blank page; changing it there
        // alone would lose the hatching.
        if (text == QLatin1String("leere Seite")) {
            // A blank page is shown as one, not as a gap in the booklet.
            painter.fillRect(area.adjusted(1, 1, -1, -1), QBrush(QColor(0xd8, 0xdd, 0xe3), Qt::BDiagPattern));
        }
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(QRect(x, top + page_height + 4, page_width, caption), Qt::AlignHCenter | Qt::AlignTop, text);
    };
    draw(left, spread.left, 12);
    draw(right, spread.right, spine);
    // A single page has no fold, and the label below reads the signatures of both sides.
    if (spread.left && spread.right) {
        // The fold; where two signatures meet, a marked line and both their numbers.
        const QColor colour = spread.signature_boundary ? QColor(0xd9, 0x4f, 0x2b) : QColor(0x6b, 0x74, 0x7e);
        painter.setPen(QPen(colour, spread.signature_boundary ? 3 : 1));
        painter.drawLine(spine, top - 2, spine, top + page_height + 8);
        if (spread.signature_boundary) {
            painter.drawText(QRect(spine - page_width, 0, 2 * page_width, top - 1), Qt::AlignHCenter | Qt::AlignBottom,
                             QStringLiteral("Lage %1 | Lage %2").arg(spread.left->signature).arg(spread.right->signature));
        }
    }
    // The painter has to finish with the canvas before it is turned into a pixmap.
    painter.end();
    heft_view->setPixmap(QPixmap::fromImage(canvas));
    emit spread_drawn();
}

}  // namespace bindorel::gui
