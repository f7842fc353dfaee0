#pragma once

#include "bindorel/pdf.hpp"

#include <QFrame>

class QLabel;
class QPushButton;

namespace bindorel::gui {

// The card "Drucken": the short printing guide for the chosen sheet, and "Hinweis kopieren", which puts
// the full instructions on the clipboard.
class PrintCard : public QFrame {
    Q_OBJECT
public:
    explicit PrintCard(QWidget* parent = nullptr);

    void set_sheet(pdf::SheetSize sheet);
    // The guide and the instructions follow the layout ("Heftform") too.
    void set_layout(pdf::BookletLayout layout);
    // Puts the instructions for the chosen sheet on the clipboard and reports that.
    void copy_hint();

    QLabel* print_guide() const { return print_guide_; }
    QPushButton* copy_button() const { return copy_button_; }

signals:
    // A line for the window's status.
    void reported(const QString& text);

private:
    pdf::SheetSize sheet_ = pdf::SheetSize::A4;
    pdf::BookletLayout layout_ = pdf::BookletLayout::BOOKLET;
    QLabel* print_guide_ = nullptr;
    QPushButton* copy_button_ = nullptr;
};

}  // namespace bindorel::gui
