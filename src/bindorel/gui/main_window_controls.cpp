// The control panel: file fields, the four cards, action row, progress, status line and log.

#include "bindorel/gui/main_window.hpp"
#include "bindorel/gui/wrapping_label.hpp"

#include "bindorel/gui/card_parts.hpp"
#include "bindorel/gui/readable_geometry.hpp"
#include "bindorel/gui/sheet_texts.hpp"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>

namespace bindorel::gui {

const QString PRINT_HINT = print_hint_text(pdf::SheetSize::A4);

QLabel* labelled(const QString& text, const char* object_name, bool word_wrap)
{
    auto* label = new QLabel(text);
    label->setObjectName(QLatin1String(object_name));
    label->setWordWrap(word_wrap);
    return label;
}

// The frame and layout shared by the four cards.
QVBoxLayout* card_layout(QFrame* card, int spacing)
{
    card->setObjectName(QStringLiteral("softPanel"));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(14, 13, 14, 13);
    layout->setSpacing(spacing);
    return layout;
}

QFrame* MainWindow::_build_controls()
{
    // One panel in two parts: the fields and cards scroll, the action area under them stays in view,
    // so that the run, its progress and its outcome can be seen at any window height.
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
    layout->addLayout(_build_file_grid());
    layout->addWidget(_build_mode_card());
    layout->addWidget(_build_binding_card());
    layout->addWidget(_build_options_card());
    layout->addWidget(_build_analysis_card());
    layout->addWidget(_build_print_card());
    layout->addStretch(1);
    scroll->setWidget(cards);
    pane_layout->addWidget(scroll, 1);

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

QGridLayout* MainWindow::_build_file_grid()
{
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    grid->setColumnStretch(1, 1);

    input_edit = new DropLineEdit(QStringLiteral("PDF hier ablegen oder auswählen"));
    auto* choose_button = new QPushButton(QStringLiteral("Auswählen"));
    grid->addWidget(labelled(QStringLiteral("Eingabe"), "fieldLabel"), 0, 0);
    grid->addWidget(input_edit, 0, 1);
    grid->addWidget(choose_button, 0, 2);

    output_edit = new QLineEdit;
    output_edit->setPlaceholderText(QStringLiteral("Speicherort der neuen PDF"));
    // A file manager's drag carries the file as text too; the field would insert that text into the
    // path. Refusing drops here passes them on to the window, which takes a PDF as the new input.
    output_edit->setAcceptDrops(false);
    output_button = new QPushButton(QStringLiteral("Speichern als"));
    grid->addWidget(labelled(QStringLiteral("Ausgabe"), "fieldLabel"), 1, 0);
    grid->addWidget(output_edit, 1, 1);
    grid->addWidget(output_button, 1, 2);

    connect(input_edit, &DropLineEdit::file_dropped, this, &MainWindow::_set_input_path);
    connect(input_edit, &QLineEdit::textChanged, this, [this] { _on_input_changed(); });
    // A long path shows only in part; the tooltip holds all of it.
    for (QLineEdit* field : {static_cast<QLineEdit*>(input_edit), output_edit}) {
        connect(field, &QLineEdit::textChanged, field, [field](const QString& text) { field->setToolTip(text); });
    }
    connect(choose_button, &QPushButton::clicked, this, [this] { _select_input(); });
    connect(output_button, &QPushButton::clicked, this, [this] { _select_output(); });
    return grid;
}

QFrame* MainWindow::_build_mode_card()
{
    auto* card = new QFrame;
    QVBoxLayout* layout = card_layout(card, 9);
    layout->addWidget(labelled(QStringLiteral("Ausgabeart"), "sectionTitle"));

    sheets_radio = new QRadioButton(sheets_mode_label(pdf::SheetSize::A4));
    sheets_radio->setProperty("mode", QString::fromStdString(pdf::to_text(pdf::OutputMode::SHEETS)));
    sheets_radio->setChecked(true);
    order_radio = new QRadioButton(QStringLiteral("Nur Seitenreihenfolge"));
    order_radio->setProperty("mode", QString::fromStdString(pdf::to_text(pdf::OutputMode::ORDER)));
    layout->addWidget(sheets_radio);
    layout->addWidget(order_radio);

    mode_group = new QButtonGroup(this);
    mode_group->setExclusive(true);
    mode_group->addButton(sheets_radio);
    mode_group->addButton(order_radio);
    // buttonClicked, not toggled: a click on the selected button counts too, a programmatic
    // setChecked does not.
    connect(mode_group, &QButtonGroup::buttonClicked, this, [this] { _on_mode_changed(); });

    mode_hint = labelled(QString(), "hint", true);
    layout->addWidget(mode_hint);
    return card;
}

QFrame* MainWindow::_build_binding_card()
{
    auto* card = new QFrame;
    QVBoxLayout* layout = card_layout(card, 9);
    layout->addWidget(labelled(QStringLiteral("Bindung"), "sectionTitle"));

    signature_check = new QCheckBox(QStringLiteral("In Bindelagen aufteilen"));
    signature_check->setChecked(false);
    layout->addWidget(signature_check);

    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(labelled(QStringLiteral("Blätter pro Lage"), "fieldLabel"));
    signature_spin = new QSpinBox;
    signature_spin->setRange(1, 25);
    signature_spin->setValue(5);
    signature_spin->setSuffix(QStringLiteral(" Blatt"));
    row->addWidget(signature_spin, 1);
    layout->addLayout(row);

    binding_hint = labelled(binding_hint_text(pdf::SheetSize::A4), "hint", true);
    layout->addWidget(binding_hint);

    connect(signature_check, &QCheckBox::toggled, this, [this] { _on_signature_changed(); });
    connect(signature_spin, &QSpinBox::valueChanged, this, [this] { _on_signature_changed(); });
    return card;
}

QFrame* MainWindow::_build_analysis_card()
{
    auto* card = new QFrame;
    QVBoxLayout* layout = card_layout(card, 8);
    layout->addWidget(labelled(QStringLiteral("Kontrolle"), "sectionTitle"));
    analysis_label = new WrappingLabel(QStringLiteral("PDF auswählen, um Seitenzahl und Blätter zu prüfen."));
    analysis_label->setObjectName(QStringLiteral("hint"));
    layout->addWidget(analysis_label);
    return card;
}

QFrame* MainWindow::_build_print_card()
{
    auto* card = new QFrame;
    QVBoxLayout* layout = card_layout(card, 8);

    auto* heading = new QHBoxLayout;
    heading->addWidget(labelled(QStringLiteral("Drucken"), "sectionTitle"));
    heading->addStretch(1);
    auto* copy_button = new QPushButton(QStringLiteral("Hinweis kopieren"));
    heading->addWidget(copy_button);
    layout->addLayout(heading);
    connect(copy_button, &QPushButton::clicked, this, [this] { _copy_print_hint(); });

    print_guide = labelled(print_guide_text(pdf::SheetSize::A4), "guide", true);
    layout->addWidget(print_guide);
    return card;
}

pdf::OutputMode MainWindow::_selected_mode() const
{
    // The group is exclusive and starts with a selection, so a checked button always exists.
    const QAbstractButton* selected = mode_group->checkedButton();
    if (selected == nullptr) {
        return pdf::OutputMode::SHEETS;
    }
    return pdf::output_mode_from_text(selected->property("mode").toString().toStdString());
}

bool MainWindow::_uses_signatures() const
{
    return signature_check->isChecked();
}

std::optional<int> MainWindow::_selected_sheets_per_signature() const
{
    if (!_uses_signatures()) {
        return std::nullopt;
    }
    return signature_spin->value();
}

void MainWindow::_copy_print_hint()
{
    QGuiApplication::clipboard()->setText(print_hint_text(_selected_options().sheet));
    status->setText(QStringLiteral("Druckhinweis wurde in die Zwischenablage kopiert."));
}

}  // namespace bindorel::gui
