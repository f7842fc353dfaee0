/*
 * Shows a short printing guide for the current sheet size and layout, and copies the longer
 * instructions for the same pair to the clipboard. Both setters end in the same rewrite of the
 * guide, while the instructions are put together from sheet_ and layout_ only when copied.
 */
#include "bindorel/gui/cards/print_card.hpp"

#include "bindorel/gui/cards/card_parts.hpp"
#include "bindorel/gui/sheet_texts.hpp"

#include <QBoxLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>

namespace bindorel::gui {

PrintCard::PrintCard(QWidget* parent) : QFrame(parent)
{
    QVBoxLayout* layout = card_layout(this, 8);

    auto* heading = new QHBoxLayout;
    heading->addWidget(labelled(QStringLiteral("Drucken"), "sectionTitle"));
    heading->addStretch(1);
    copy_button_ = new QPushButton(QStringLiteral("Hinweis kopieren"));
    heading->addWidget(copy_button_);
    layout->addLayout(heading);
    connect(copy_button_, &QPushButton::clicked, this, &PrintCard::copy_hint);

    print_guide_ = labelled(print_guide_text(sheet_), "guide", true);
    layout->addWidget(print_guide_);
}

void PrintCard::set_sheet(pdf::SheetSize sheet)
{
    sheet_ = sheet;
    print_guide_->setText(print_guide_text(sheet, layout_));
}

void PrintCard::set_layout(pdf::BookletLayout layout)
{
    // Stored before set_sheet runs, because the guide is rewritten there from layout_; passing the
    // unchanged sheet_ serves only to trigger that.
    layout_ = layout;
    set_sheet(sheet_);
}

void PrintCard::copy_hint()
{
    QGuiApplication::clipboard()->setText(print_hint_text(sheet_, layout_));
    emit reported(QStringLiteral("Druckhinweis wurde in die Zwischenablage kopiert."));
}

}  // namespace bindorel::gui
