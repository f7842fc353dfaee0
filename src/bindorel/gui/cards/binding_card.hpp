#pragma once

#include "bindorel/pdf.hpp"

#include <QFrame>

#include <optional>

class QCheckBox;
class QLabel;
class QSettings;
class QSpinBox;

namespace bindorel::gui {

// The card "Bindung": whether the booklet is split into signatures, and how many sheets each holds.
// Keeps "signature_enabled" and "sheets_per_signature".
class BindingCard : public QFrame {
    Q_OBJECT
public:
    explicit BindingCard(QSettings& settings, QWidget* parent = nullptr);

    // Absent without signatures.
    std::optional<int> sheets_per_signature() const;
    // The hint names the sheet and the booklet page.
    void set_sheet(pdf::SheetSize sheet);

    void restore();
    void save() const;

    QCheckBox* signature_check() const { return signature_check_; }
    QSpinBox* signature_spin() const { return signature_spin_; }
    QLabel* binding_hint() const { return binding_hint_; }

signals:
    void changed();

private:
    void update_controls();

    QSettings& settings_;
    QCheckBox* signature_check_ = nullptr;
    QSpinBox* signature_spin_ = nullptr;
    QLabel* binding_hint_ = nullptr;
};

}  // namespace bindorel::gui
