// The card "Erweitert": sheet size, turned landscape pages, paper thickness and right-to-left binding.

#include "bindorel/gui/main_window.hpp"

#include "bindorel/gui/card_parts.hpp"
#include "bindorel/gui/sheet_texts.hpp"
#include "bindorel/gui/thickness_spin_box.hpp"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace bindorel::gui {
namespace {

const QString SHOW = QStringLiteral("Anzeigen");
const QString HIDE = QStringLiteral("Ausblenden");

// The field gets stretch 1 and so takes the width the label leaves over. The row has no parent
// yet; it gets one when the caller adds it to another layout.
QHBoxLayout* labelled_row(const QString& label, QWidget* field)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(labelled(label, "fieldLabel"));
    row->addWidget(field, 1);
    return row;
}

}  // namespace

// Builds the card collapsed and returns it without a parent, so the caller has to place it. The
// controls made here are kept in members, because _selected_options, _update_option_controls and
// _set_options_expanded read or change them later and need this to have run first.
QFrame* MainWindow::_build_options_card()
{
    auto* card = new QFrame;
    QVBoxLayout* layout = card_layout(card, 9);

    auto* heading = new QHBoxLayout;
    heading->addWidget(labelled(QStringLiteral("Erweitert"), "sectionTitle"));
    // While collapsed, the options that are set are named here, so that none goes unnoticed.
    options_summary = labelled(QString(), "hint");
    options_summary->setVisible(false);
    heading->addWidget(options_summary, 1);
    heading->addStretch(0);
    options_toggle = new QPushButton(SHOW);
    options_toggle->setCheckable(true);
    heading->addWidget(options_toggle);
    layout->addLayout(heading);

    options_body = new QWidget;
    auto* body = new QVBoxLayout(options_body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(9);

    sheet_combo = new QComboBox;
    // The first entry is the initial choice, since an empty combo box selects the first item it is
    // given.
    const std::pair<pdf::SheetSize, const char*> sheets[] = {
        {pdf::SheetSize::A4, "A4 (Heft in A5)"},
        {pdf::SheetSize::A3, "A3 (Heft in A4)"},
        {pdf::SheetSize::LETTER, "US-Letter (Heft in Halb-Letter)"},
        {pdf::SheetSize::LEGAL, "US-Legal (Heft in Halb-Legal)"},
    };
    for (const auto& [sheet, text] : sheets) {
        // The item's data, not its visible label, carries the sheet size: _selected_options turns
        // that text back into the enum, so labels can be reworded freely.
        sheet_combo->addItem(QString::fromUtf8(text), QString::fromStdString(pdf::to_text(sheet)));
    }
    body->addLayout(labelled_row(QStringLiteral("Bogenformat"), sheet_combo));

    turn_check = new QCheckBox(QStringLiteral("Querformatige Seiten drehen"));
    body->addWidget(turn_check);
    body->addWidget(labelled(
        QStringLiteral("Querformatige Seiten werden gegen den Uhrzeigersinn gedreht und füllen so die Heftseite."),
        "hint", true));

    thickness_spin = new ThicknessSpinBox;
    body->addLayout(labelled_row(QStringLiteral("Papierstärke"), thickness_spin));
    body->addWidget(labelled(QStringLiteral("Gefaltete Blätter stehen innen vor; ihre Seiten rücken dafür zur Falz. "
                                            "Nur für druckfertige Bögen."),
                             "hint", true));

    rtl_check = new QCheckBox(QStringLiteral("Bindung rechts"));
    body->addWidget(rtl_check);
    body->addWidget(labelled(
        QStringLiteral("Für Arabisch, Hebräisch oder Japanisch: Das Heft wird von rechts nach links gelesen."),
        "hint", true));

    // Matches the unchecked toggle and its SHOW text, as _set_options_expanded does not run while
    // the card is built.
    options_body->setVisible(false);
    layout->addWidget(options_body);

    connect(options_toggle, &QPushButton::toggled, this, [this](bool expanded) { _set_options_expanded(expanded); });
    // Connected only after the combo box is filled: its first item moves the index from -1 to 0,
    // which would otherwise run _on_options_changed before the controls below it exist.
    connect(sheet_combo, &QComboBox::currentIndexChanged, this, [this] { _on_options_changed(); });
    connect(turn_check, &QCheckBox::toggled, this, [this] { _on_options_changed(); });
    connect(thickness_spin, &QSpinBox::valueChanged, this, [this] { _on_options_changed(); });
    connect(rtl_check, &QCheckBox::toggled, this, [this] { _on_options_changed(); });
    return card;
}

// Reads the options as they count now, not just as the controls show them.
pdf::BookletOptions MainWindow::_selected_options() const
{
    pdf::BookletOptions options;
    // A4 stands in when the current item's text yields no sheet size.
    options.sheet = pdf::sheet_size_from_text(sheet_combo->currentData().toString().toStdString())
                        .value_or(pdf::SheetSize::A4);
    options.turn_landscape = turn_check->isChecked();
    // The thickness counts only in mode SHEETS. With 12 in the spin box, any other mode gives 0
    // here while the box still shows 12.
    options.paper_thickness_hundredths = _selected_mode() == pdf::OutputMode::SHEETS ? thickness_spin->value() : 0;
    options.right_to_left = rtl_check->isChecked();
    return options;
}

// Shared by all four option controls. Each step reads the controls afresh through
// _selected_options, so the texts, the summary and the analysis request agree on the new values.
void MainWindow::_on_options_changed()
{
    _update_sheet_texts();
    _update_mode_hint();
    _update_option_controls();
    _update_analysis();
}

// Works for a click and for a call from code. Called with true while the toggle is unchecked, it
// only checks the toggle; the toggled signal calls it again with true, the states now agree, and
// the body is shown once.
void MainWindow::_set_options_expanded(bool expanded)
{
    if (options_toggle->isChecked() != expanded) {
        options_toggle->setChecked(expanded);  // comes back here through toggled
        return;
    }
    options_body->setVisible(expanded);
    options_toggle->setText(expanded ? HIDE : SHOW);
    // The summary's visibility depends on the toggle, so it has to be worked out again after each
    // change.
    _update_option_controls();
}

void MainWindow::_update_option_controls()
{
    // The spin box keeps its value in mode "order"; it counts again when mode "sheets" returns.
    thickness_spin->setEnabled(_selected_mode() == pdf::OutputMode::SHEETS);
    // Built from the options that count, so a thickness left in the disabled spin box is passed on
    // as 0.
    const QString summary = QString::fromStdString(pdf::options_summary(_selected_options()));
    options_summary->setText(summary);
    options_summary->setVisible(!options_toggle->isChecked() && !summary.isEmpty());
}

// Carries the chosen sheet size into texts outside this card; their widgets must exist before an
// option changes.
void MainWindow::_update_sheet_texts()
{
    const pdf::SheetSize sheet = _selected_options().sheet;
    sheets_radio->setText(sheets_mode_label(sheet));
    binding_hint->setText(binding_hint_text(sheet));
    print_guide->setText(print_guide_text(sheet));
}

}  // namespace bindorel::gui
