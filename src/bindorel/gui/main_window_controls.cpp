// The control panel: file fields, the four cards, action row, progress, status line and log.

#include "bindorel/gui/main_window.hpp"

#include "bindorel/gui/readable_geometry.hpp"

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

const QString PRINT_HINT = QStringList{
    QStringLiteral("Papier: A4"),
    QStringLiteral("Ausrichtung: Querformat"),
    QStringLiteral("Beidseitig: Ein"),
    QStringLiteral("Spiegelung: kurze Seite"),
    QStringLiteral("Danach die Blätter mittig falten."),
    QStringLiteral("Bei Bindelagen jede Lage einzeln drucken, falten und zusammenlegen."),
}.join(QLatin1Char('\n'));

namespace {

QLabel* labelled(const QString& text, const char* object_name, bool word_wrap = false)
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

}  // namespace

QScrollArea* MainWindow::_build_controls()
{
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("controlsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    scroll->setMinimumWidth(MIN_CONTROLS_WIDTH);

    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("panel"));
    panel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Without a horizontal scroll bar, a panel wider than the viewport would lose its right edge
    // under the vertical scroll bar; so it may shrink by that bar's width, and no further.
    const int bar_width =
        scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll->verticalScrollBar());
    panel->setMinimumWidth(MIN_CONTROLS_WIDTH - bar_width);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(20, 18, 20, 18);
    layout->setSpacing(14);

    layout->addLayout(_build_file_grid());
    layout->addWidget(_build_mode_card());
    layout->addWidget(_build_binding_card());
    layout->addWidget(_build_analysis_card());
    layout->addWidget(_build_print_card());

    auto* actions = new QHBoxLayout;
    actions->setSpacing(9);
    process_button = new QPushButton(QStringLiteral("PDF erzeugen"));
    process_button->setObjectName(QStringLiteral("primaryButton"));
    open_button = new QPushButton(QStringLiteral("Ausgabe öffnen"));
    open_button->setEnabled(false);
    actions->addWidget(process_button, 1);
    actions->addWidget(open_button, 1);
    layout->addLayout(actions);
    connect(process_button, &QPushButton::clicked, this, [this] { _process(); });
    connect(open_button, &QPushButton::clicked, this, [this] { _open_output(); });

    progress = new QProgressBar;
    progress->setRange(0, 100);
    progress->setValue(0);
    layout->addWidget(progress);

    status = labelled(QStringLiteral("Bereit."), "status", true);
    layout->addWidget(status);

    layout->addWidget(labelled(QStringLiteral("Protokoll"), "sectionTitle"));
    log = new QPlainTextEdit;
    log->setReadOnly(true);
    log->setMaximumHeight(132);
    log->setPlaceholderText(QStringLiteral("Verarbeitungsschritte und Hinweise."));
    layout->addWidget(log);

    scroll->setWidget(panel);
    return scroll;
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
    connect(choose_button, &QPushButton::clicked, this, [this] { _select_input(); });
    connect(output_button, &QPushButton::clicked, this, [this] { _select_output(); });
    return grid;
}

QFrame* MainWindow::_build_mode_card()
{
    auto* card = new QFrame;
    QVBoxLayout* layout = card_layout(card, 9);
    layout->addWidget(labelled(QStringLiteral("Ausgabeart"), "sectionTitle"));

    sheets_radio = new QRadioButton(QStringLiteral("Druckfertige A4-Bögen"));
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

    layout->addWidget(labelled(
        QStringLiteral("Für lange PDFs. Jede Lage wird als eigene PDF gespeichert; 5 Blätter ergeben 20 A5-Seiten."),
        "hint", true));

    connect(signature_check, &QCheckBox::toggled, this, [this] { _on_signature_changed(); });
    connect(signature_spin, &QSpinBox::valueChanged, this, [this] { _on_signature_changed(); });
    return card;
}

QFrame* MainWindow::_build_analysis_card()
{
    auto* card = new QFrame;
    QVBoxLayout* layout = card_layout(card, 8);
    layout->addWidget(labelled(QStringLiteral("Kontrolle"), "sectionTitle"));
    analysis_label = labelled(QStringLiteral("PDF auswählen, um Seitenzahl und Blätter zu prüfen."), "hint", true);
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

    layout->addWidget(labelled(
        QStringLiteral("A4 quer, beidseitig, an der kurzen Seite spiegeln. Danach mittig falten; "
                       "Bindelagen einzeln verarbeiten."),
        "guide", true));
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
    QGuiApplication::clipboard()->setText(PRINT_HINT);
    status->setText(QStringLiteral("Druckhinweis wurde in die Zwischenablage kopiert."));
}

}  // namespace bindorel::gui
