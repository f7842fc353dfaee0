/*
 * Lets the user choose between finished sheets and the bare page order, and explains the choice in
 * a hint. The checked radio button is the only record of the mode: its "mode" property holds the
 * text form, which mode() turns back into the enum. Sheet and layout are remembered only to word
 * the label and the hint, so every path that alters one of the three ends in update_hint().
 */
#include "bindorel/gui/cards/mode_card.hpp"

#include "bindorel/gui/cards/card_parts.hpp"
#include "bindorel/gui/settings_keys.hpp"
#include "bindorel/gui/sheet_texts.hpp"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QLabel>
#include <QRadioButton>
#include <QSettings>

namespace bindorel::gui {

ModeCard::ModeCard(QSettings& settings, QWidget* parent) : QFrame(parent), settings_(settings)
{
    QVBoxLayout* layout = card_layout(this, 9);
    layout->addWidget(labelled(QStringLiteral("Ausgabeart"), "sectionTitle"));

    sheets_radio_ = new QRadioButton(sheets_mode_label(sheet_));
    // The property must hold what to_text() gives, since mode() hands it to
    // output_mode_from_text().
    sheets_radio_->setProperty("mode", QString::fromStdString(pdf::to_text(pdf::OutputMode::SHEETS)));
    sheets_radio_->setChecked(true);
    order_radio_ = new QRadioButton(QStringLiteral("Nur Seitenreihenfolge"));
    order_radio_->setProperty("mode", QString::fromStdString(pdf::to_text(pdf::OutputMode::ORDER)));
    layout->addWidget(sheets_radio_);
    layout->addWidget(order_radio_);

    mode_group_ = new QButtonGroup(this);
    mode_group_->setExclusive(true);
    mode_group_->addButton(sheets_radio_);
    mode_group_->addButton(order_radio_);
    // buttonClicked, not toggled: a click on the selected button counts too, a programmatic
    // setChecked does not.
    connect(mode_group_, &QButtonGroup::buttonClicked, this, [this] {
        update_hint();
        emit changed();
    });

    mode_hint_ = labelled(QString(), "hint", true);
    layout->addWidget(mode_hint_);
    // This has to come last: the hint is worded from mode(), which needs the filled group, and is
    // written to the label made just above.
    update_hint();
}

pdf::OutputMode ModeCard::mode() const
{
    // The group is exclusive and starts with a selection, so a checked button always exists.
    const QAbstractButton* selected = mode_group_->checkedButton();
    if (selected == nullptr) {
        return pdf::OutputMode::SHEETS;
    }
    return pdf::output_mode_from_text(selected->property("mode").toString().toStdString());
}

void ModeCard::set_sheet(pdf::SheetSize sheet)
{
    sheet_ = sheet;
    sheets_radio_->setText(sheets_mode_label(sheet, layout_));
    update_hint();
}

void ModeCard::set_layout(pdf::BookletLayout layout)
{
    layout_ = layout;
    // Passing the unchanged sheet again rewrites both the label and the hint with the new layout.
    set_sheet(sheet_);
}

void ModeCard::restore()
{
    // Only the exact text "order" selects the page order; a missing or unknown value falls back to
    // sheets.
    if (settings_.value(settings_keys::MODE, QStringLiteral("sheets")).toString() == QLatin1String("order")) {
        order_radio_->setChecked(true);
    } else {
        sheets_radio_->setChecked(true);
    }
    // setChecked() does not raise buttonClicked, so the hint has to be refreshed by hand.
    update_hint();
}

void ModeCard::save() const
{
    settings_.setValue(settings_keys::MODE, QString::fromStdString(pdf::to_text(mode())));
}

void ModeCard::update_hint()
{
    mode_hint_->setText(mode_hint_text(mode(), sheet_, layout_));
}

}  // namespace bindorel::gui
