#pragma once

#include "bindorel/pdf.hpp"

#include <QFrame>

class QButtonGroup;
class QLabel;
class QRadioButton;
class QSettings;

namespace bindorel::gui {

// The card "Ausgabeart": A4 sheets or the page order alone, with a hint on the chosen kind. Keeps the
// choice under "mode".
class ModeCard : public QFrame {
    Q_OBJECT
public:
    explicit ModeCard(QSettings& settings, QWidget* parent = nullptr);

    pdf::OutputMode mode() const;
    // The label of mode "sheets" and the hint name the sheet.
    void set_sheet(pdf::SheetSize sheet);
    // ... and the layout ("Heftform") when it is not the folded booklet.
    void set_layout(pdf::BookletLayout layout);

    // Set without a signal, as a click would not be.
    void restore();
    void save() const;

    QRadioButton* sheets_radio() const { return sheets_radio_; }
    QRadioButton* order_radio() const { return order_radio_; }
    QButtonGroup* mode_group() const { return mode_group_; }
    QLabel* mode_hint() const { return mode_hint_; }

signals:
    // A click on a mode button, the selected one included.
    void changed();

private:
    void update_hint();

    QSettings& settings_;
    pdf::SheetSize sheet_ = pdf::SheetSize::A4;
    pdf::BookletLayout layout_ = pdf::BookletLayout::BOOKLET;
    QRadioButton* sheets_radio_ = nullptr;
    QRadioButton* order_radio_ = nullptr;
    QButtonGroup* mode_group_ = nullptr;
    QLabel* mode_hint_ = nullptr;
};

}  // namespace bindorel::gui
