// The control panel: the cards, and beneath them the action row, progress, status line and log. The
// cards report their parts of the request; the window passes on what one card's choice means for
// another and checks the new request.

#include "bindorel/gui/main_window.hpp"

#include "bindorel/gui/cards/binding_card.hpp"
#include "bindorel/gui/cards/card_parts.hpp"
#include "bindorel/gui/cards/check_card.hpp"
#include "bindorel/gui/cards/mode_card.hpp"
#include "bindorel/gui/cards/options_card.hpp"
#include "bindorel/gui/cards/paths_card.hpp"
#include "bindorel/gui/cards/print_card.hpp"
#include "bindorel/gui/drop_line_edit.hpp"
#include "bindorel/gui/path_text.hpp"
#include "bindorel/gui/readable_geometry.hpp"
#include "bindorel/gui/sheet_texts.hpp"
#include "bindorel/gui/wrapping_label.hpp"

#include <QBoxLayout>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>

namespace bindorel::gui {

const QString PRINT_HINT = print_hint_text(pdf::SheetSize::A4);

QFrame* MainWindow::_build_controls()
{
    // One panel in two parts: the cards scroll, the action area under them stays in view, so that the
    // run, its progress and its outcome can be seen at any window height.
    auto* pane = new QFrame;
    pane->setObjectName(QStringLiteral("panel"));
    pane->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    pane->setMinimumWidth(MIN_CONTROLS_WIDTH);
    auto* pane_layout = new QVBoxLayout(pane);
    pane_layout->setContentsMargins(1, 1, 1, 1);  // inside the panel's border
    pane_layout->setSpacing(0);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("controlsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);

    auto* cards = new QWidget;
    cards->setObjectName(QStringLiteral("cards"));
    cards->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* layout = new QVBoxLayout(cards);
    layout->setContentsMargins(19, 17, 19, 14);
    layout->setSpacing(14);
    // The cards that depend on another's choice ask for it when they need it, so that they never act
    // on a choice made since (a mode set from code does not notify).
    paths_card_ = new PathsCard(*settings, dialogs, [this] {
        return OutputKind{mode_card_->mode(), binding_card_->sheets_per_signature().has_value()};
    });
    mode_card_ = new ModeCard(*settings);
    binding_card_ = new BindingCard(*settings);
    options_card_ = new OptionsCard(*settings, [this] { return mode_card_->mode(); });
    check_card_ = new CheckCard;
    print_card_ = new PrintCard;
    // The check right under the fields: what the chosen PDF makes is the first thing a user looks at,
    // and there it is in view without scrolling.
    layout->addWidget(paths_card_);
    layout->addWidget(check_card_);
    layout->addWidget(mode_card_);
    layout->addWidget(binding_card_);
    layout->addWidget(options_card_);
    layout->addWidget(print_card_);
    layout->addStretch(1);
    scroll->setWidget(cards);
    pane_layout->addWidget(scroll, 1);

    connect(paths_card_, &PathsCard::input_changed, this, &MainWindow::_on_input_changed);
    // Queued: the status names the input, which the field takes after this signal.
    connect(paths_card_, &PathsCard::several_dropped, this, &MainWindow::_report_several_dropped,
            Qt::QueuedConnection);
    connect(paths_card_->output_edit(), &QLineEdit::textChanged, this, [this] { _update_result_actions(); });
    connect(mode_card_, &ModeCard::changed, this, [this] { _on_cards_changed(CardChange::KIND); });
    connect(binding_card_, &BindingCard::changed, this, [this] { _on_cards_changed(CardChange::KIND); });
    connect(options_card_, &OptionsCard::changed, this, [this] { _on_cards_changed(CardChange::OPTIONS); });
    connect(print_card_, &PrintCard::reported, this, [this](const QString& text) { status->setText(text); });

    pane_layout->addWidget(_build_action_area());
    return pane;
}

QFrame* MainWindow::_build_action_area()
{
    auto* area = new QFrame;
    area->setObjectName(QStringLiteral("actionArea"));
    area->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(19, 13, 19, 17);
    layout->setSpacing(10);

    // Every button of the row gets stretch 1, so that they share its width equally.
    action_row = new QHBoxLayout;
    action_row->setSpacing(9);
    process_button = new QPushButton(QStringLiteral("PDF erzeugen"));
    process_button->setObjectName(QStringLiteral("primaryButton"));
    open_button = new QPushButton(QStringLiteral("Ausgabe öffnen"));
    open_button->setEnabled(false);
    action_row->addWidget(process_button, 1);
    action_row->addWidget(open_button, 1);
    action_row->addWidget(_build_print_button(), 1);
    layout->addLayout(action_row);
    connect(process_button, &QPushButton::clicked, this, [this] { _process(); });
    connect(open_button, &QPushButton::clicked, this, [this] { _open_output(); });

    progress = new QProgressBar;
    progress->setRange(0, 100);
    progress->setValue(0);
    layout->addWidget(progress);

    status = new WrappingLabel(QStringLiteral("Bereit."));
    status->setObjectName(QStringLiteral("status"));
    layout->addWidget(status);

    layout->addWidget(labelled(QStringLiteral("Protokoll"), "sectionTitle"));
    log = new QPlainTextEdit;
    log->setReadOnly(true);
    log->setPlaceholderText(QStringLiteral("Verarbeitungsschritte und Hinweise."));
    log->setMaximumHeight(132);  // its least height depends on the style's font: _fit_to_style
    log->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(log);
    return area;
}

pdf::JobRequest MainWindow::request() const
{
    pdf::BookletOptions options = options_card_->options();
    options.balance_signatures = binding_card_->balance_signatures();
    return pdf::JobRequest{
        .input = path_from_text(paths_card_->input_text()),
        .output = path_from_text(paths_card_->output_text()),
        .mode = mode_card_->mode(),
        .sheets_per_signature = binding_card_->sheets_per_signature(),
        .options = options,
    };
}

void MainWindow::_on_cards_changed(CardChange change)
{
    if (change != CardChange::OPTIONS) {
        options_card_->mode_changed();
        paths_card_->kind_changed();
    }
    if (change != CardChange::KIND) {
        const pdf::BookletOptions options = options_card_->options();
        mode_card_->set_layout(options.layout);
        mode_card_->set_sheet(options.sheet);
        binding_card_->set_sheet(options.sheet, options.layout);
        print_card_->set_layout(options.layout);
        print_card_->set_sheet(options.sheet);
    }
    check_card_->check(request());
    _refresh_output_preview();
    _update_result_actions();
}

void MainWindow::_set_input_path(const QString& path)
{
    paths_card_->set_input_path(path);
}

void MainWindow::_report_several_dropped(int count)
{
    status->setText(QStringLiteral("%1 PDFs abgelegt; nur die erste wird verwendet: %2. Mehrere Hefte auf einmal "
                                   "macht bindorel-cli.")
                        .arg(count)
                        .arg(QFileInfo(paths_card_->input_text()).fileName()));
}

void MainWindow::_on_input_changed()
{
    _load_input_preview();
    check_card_->check(request());
    _refresh_output_preview();
    _update_result_actions();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    _accept_pdf_drag(event);
}

void MainWindow::dropEvent(QDropEvent* event)
{
    const QString path = _take_pdf_drop(event);
    if (!path.isEmpty()) {
        _set_input_path(path);
        if (const int count = _pdf_count_in_event(event); count > 1) {
            _report_several_dropped(count);
        }
    }
}

}  // namespace bindorel::gui
