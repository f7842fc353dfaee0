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
// Keeps "signature_enabled", "sheets_per_signature" and "balance_signatures".
class BindingCard : public QFrame {
    Q_OBJECT
public:
    explicit BindingCard(QSettings& settings, QWidget* parent = nullptr);

    // Absent without signatures.
    std::optional<int> sheets_per_signature() const;
    // "Lagen ausgleichen"; false without signatures, whatever the box shows.
    bool balance_signatures() const;
    // The hint names the booklet page and the pages a sheet carries in the layout.
    void set_sheet(pdf::SheetSize sheet, pdf::BookletLayout layout = pdf::BookletLayout::BOOKLET);

    void restore();
    void save() const;

    QCheckBox* signature_check() const { return signature_check_; }
    QSpinBox* signature_spin() const { return signature_spin_; }
    QCheckBox* balance_check() const { return balance_check_; }
    QLabel* binding_hint() const { return binding_hint_; }

signals:
    void changed();

private:
    void update_controls();

    QSettings& settings_;
    QCheckBox* signature_check_ = nullptr;
    QSpinBox* signature_spin_ = nullptr;
    QCheckBox* balance_check_ = nullptr;
    QLabel* binding_hint_ = nullptr;
};

}  // namespace bindorel::gui
