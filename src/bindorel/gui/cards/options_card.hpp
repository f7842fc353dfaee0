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

// The card "Erweitert": the kind of booklet ("Heftform"), sheet size, turned landscape pages, paper
// thickness, right-to-left binding, gutter, margin, page scale, trimmed white margins, fold marks and
// collation marks. Collapsed when built, its controls at the plain booklet's values; while collapsed, it
// names the options that are set. Keeps "booklet_layout", "sheet_size", "turn_landscape",
// "paper_thickness_hundredths", "right_to_left", "gutter_mm", "margin_mm", "page_scale", "trim_white",
// "fold_marks", "collation_marks" and "options_expanded"; missing or unreadable
// ones give the plain booklet.
class OptionsCard : public QFrame {
    Q_OBJECT
public:
    // mode tells the mode chosen now, however it was chosen.
    OptionsCard(QSettings& settings, std::function<pdf::OutputMode()> mode, QWidget* parent = nullptr);

    // The options of the controls; in mode "order" none of those that change pages (paper thickness,
    // gutter, margin, scale, trimming, fold marks), as they do not apply there, and for leaves or a
    // zine neither paper thickness nor fold marks, which are not folded.
    pdf::BookletOptions options() const;
    // Those options can be changed, and are named in the summary, only in mode "sheets": called when
    // the mode was chosen.
    void mode_changed();
    void set_expanded(bool expanded);

    void restore();
    void save() const;

    QPushButton* options_toggle() const { return options_toggle_; }
    QLabel* options_summary() const { return options_summary_; }
    QWidget* options_body() const { return options_body_; }
    QComboBox* layout_combo() const { return layout_combo_; }
    QComboBox* sheet_combo() const { return sheet_combo_; }
    QCheckBox* turn_check() const { return turn_check_; }
    QSpinBox* thickness_spin() const { return thickness_spin_; }
    QCheckBox* rtl_check() const { return rtl_check_; }
    QSpinBox* gutter_spin() const { return gutter_spin_; }
    QSpinBox* margin_spin() const { return margin_spin_; }
    QComboBox* scale_combo() const { return scale_combo_; }
    QCheckBox* trim_check() const { return trim_check_; }
    QCheckBox* fold_marks_check() const { return fold_marks_check_; }
    QCheckBox* collation_marks_check() const { return collation_marks_check_; }
    // Says, in mode "order", that the controls of the page layout do not apply.
    QLabel* sheets_only_hint() const { return sheets_only_hint_; }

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
    QComboBox* layout_combo_ = nullptr;
    QComboBox* sheet_combo_ = nullptr;
    QCheckBox* turn_check_ = nullptr;
    QSpinBox* thickness_spin_ = nullptr;
    QCheckBox* rtl_check_ = nullptr;
    QSpinBox* gutter_spin_ = nullptr;
    QSpinBox* margin_spin_ = nullptr;
    QComboBox* scale_combo_ = nullptr;
    QCheckBox* trim_check_ = nullptr;
    QCheckBox* fold_marks_check_ = nullptr;
    QCheckBox* collation_marks_check_ = nullptr;
    QLabel* sheets_only_hint_ = nullptr;
};

}  // namespace bindorel::gui
