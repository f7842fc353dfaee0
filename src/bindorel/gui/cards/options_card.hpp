#pragma once

#include "bindorel/pdf.hpp"

#include <QFrame>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSettings;
class QSpinBox;
class QWidget;

namespace bindorel::gui {

// The card "Erweitert": sheet size, turned landscape pages, paper thickness and right-to-left binding.
// Collapsed when built, its controls at the plain booklet's values; while collapsed, it names the
// options that are set. Keeps "sheet_size", "turn_landscape", "paper_thickness_hundredths",
// "right_to_left" and "options_expanded"; missing or unreadable ones give the plain booklet.
class OptionsCard : public QFrame {
    Q_OBJECT
public:
    // mode tells the mode chosen now, however it was chosen.
    OptionsCard(QSettings& settings, std::function<pdf::OutputMode()> mode, QWidget* parent = nullptr);

    // The options of the controls; no paper thickness in mode "order", where it does not apply.
    pdf::BookletOptions options() const;
    // The thickness can be changed, and is named in the summary, only in mode "sheets": called when
    // the mode was chosen.
    void mode_changed();
    void set_expanded(bool expanded);

    void restore();
    void save() const;

    QPushButton* options_toggle() const { return options_toggle_; }
    QLabel* options_summary() const { return options_summary_; }
    QWidget* options_body() const { return options_body_; }
    QComboBox* sheet_combo() const { return sheet_combo_; }
    QCheckBox* turn_check() const { return turn_check_; }
    QSpinBox* thickness_spin() const { return thickness_spin_; }
    QCheckBox* rtl_check() const { return rtl_check_; }

signals:
    // One of the options was changed (not the card opened or closed).
    void changed();

private:
    void update_controls();

    QSettings& settings_;
    std::function<pdf::OutputMode()> mode_;
    QPushButton* options_toggle_ = nullptr;
    QLabel* options_summary_ = nullptr;
    QWidget* options_body_ = nullptr;
    QComboBox* sheet_combo_ = nullptr;
    QCheckBox* turn_check_ = nullptr;
    QSpinBox* thickness_spin_ = nullptr;
    QCheckBox* rtl_check_ = nullptr;
};

}  // namespace bindorel::gui
