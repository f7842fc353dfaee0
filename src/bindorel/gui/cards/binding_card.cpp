/*
 * Builds the panel that decides whether a booklet is split into signatures and how many sheets
 * each one gets. One check box governs the other two controls: while it is off they are disabled,
 * and the getters answer as if nothing were set, whatever the controls still show. A change to a
 * control first refreshes that enabling and then emits changed(). restore() and save() move the
 * raw control values from and to the settings.
 */
#include "bindorel/gui/cards/binding_card.hpp"

#include "bindorel/gui/cards/card_parts.hpp"
#include "bindorel/gui/settings_keys.hpp"
#include "bindorel/gui/sheet_texts.hpp"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QSettings>
#include <QSpinBox>

namespace bindorel::gui {

BindingCard::BindingCard(QSettings& settings, QWidget* parent) : QFrame(parent), settings_(settings)
{
    QVBoxLayout* layout = card_layout(this, 9);
    layout->addWidget(labelled(QStringLiteral("Bindung"), "sectionTitle"));

    signature_check_ = new QCheckBox(QStringLiteral("In Bindelagen aufteilen"));
    signature_check_->setChecked(false);
    layout->addWidget(signature_check_);

    signature_spin_ = new QSpinBox;
    signature_spin_->setRange(1, 25);
    signature_spin_->setValue(5);
    signature_spin_->setSuffix(QStringLiteral(" Blatt"));
    layout->addLayout(labelled_row(QStringLiteral("Blätter pro Lage"), signature_spin_));

    balance_check_ = new QCheckBox(QStringLiteral("Lagen ausgleichen"));
    balance_check_->setToolTip(QStringLiteral("Die Blätter so gleichmäßig wie möglich auf die Lagen verteilen, "
                                              "etwa 3, 3, 3, 2, 2 statt 3, 3, 3, 3, 1."));
    layout->addWidget(balance_check_);

    binding_hint_ = labelled(binding_hint_text(pdf::SheetSize::A4), "hint", true);
    layout->addWidget(binding_hint_);

    // The enabling is brought up to date before changed() goes out, so a listener finds the
    // controls in their final state.
    const auto react = [this] {
        update_controls();
        emit changed();
    };
    connect(signature_check_, &QCheckBox::toggled, this, react);
    connect(signature_spin_, &QSpinBox::valueChanged, this, react);
    connect(balance_check_, &QCheckBox::toggled, this, react);
    // No signal has run yet, so this call is what disables the count and the balancing box at the
    // start.
    update_controls();
}

std::optional<int> BindingCard::sheets_per_signature() const
{
    if (!signature_check_->isChecked()) {
        return std::nullopt;
    }
    return signature_spin_->value();
}

bool BindingCard::balance_signatures() const
{
    return signature_check_->isChecked() && balance_check_->isChecked();
}

void BindingCard::set_sheet(pdf::SheetSize sheet, pdf::BookletLayout layout)
{
    binding_hint_->setText(binding_hint_text(sheet, layout));
}

void BindingCard::restore()
{
    // The setters fire the connected signals whenever a value really changes, so changed() may go
    // out several times, the first time before the later controls are restored.
    signature_check_->setChecked(stored_flag(settings_, settings_keys::SIGNATURE_ENABLED));
    // Text that is no number gives 5; a stored 40 is pinned to 25 by the spin box's range, a 0 to
    // 1.
    signature_spin_->setValue(stored_whole_number(settings_, settings_keys::SHEETS_PER_SIGNATURE).value_or(5));
    balance_check_->setChecked(stored_flag(settings_, settings_keys::BALANCE_SIGNATURES));
    update_controls();
}

void BindingCard::save() const
{
    // The raw values are stored, not the getters' answers, so a count of 8 survives a session in
    // which signatures are switched off.
    settings_.setValue(settings_keys::SIGNATURE_ENABLED, signature_check_->isChecked());
    settings_.setValue(settings_keys::SHEETS_PER_SIGNATURE, signature_spin_->value());
    settings_.setValue(settings_keys::BALANCE_SIGNATURES, balance_check_->isChecked());
}

void BindingCard::update_controls()
{
    signature_spin_->setEnabled(signature_check_->isChecked());
    balance_check_->setEnabled(signature_check_->isChecked());
}

}  // namespace bindorel::gui
