#pragma once

// The part of the print dialog that fits the job to one printer: the shift of its backs, read off the
// alignment sheet and entered here, and the sheets fitted into the area it can print. Both are kept per
// printer beside the paper path and change only the copies sent to it, never the written output.

#include "bindorel/gui/scratch_folder.hpp"
#include "bindorel/gui/server_call.hpp"
#include "bindorel/pdf/print_copy.hpp"
#include "bindorel/pdf/records.hpp"
#include "bindorel/print/manual_duplex.hpp"
#include "bindorel/print/printable_area.hpp"
#include "bindorel/print/sheet_adjustment.hpp"

#include <QSettings>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;

namespace bindorel::gui {

// What is kept for printer: its back offset and whether its sheets are fitted; none kept: no offset, no
// fitting.
print::BackOffset remembered_back_offset(QSettings& settings, const QString& printer);
bool remembered_fit_printable(QSettings& settings, const QString& printer);
void remember_calibration(QSettings& settings, const QString& printer, const print::BackOffset& offset,
                          bool fit_printable);

class PrintCalibration : public QWidget {
    Q_OBJECT
public:
    // How the alignment sheet's two sides get printed: absent for the printer's own two-sided printing,
    // else the paper path of printing them by hand.
    using ManualPath = std::function<std::optional<print::PaperPath>()>;
    // Asks to put the alignment sheet back for its back; true when it shall be printed.
    using ConfirmReinsert = std::function<bool(QWidget* parent, const QString& file_name, const print::PaperPath& path)>;

    // Starts finding the ink of result's files off the GUI thread, for the printable area.
    PrintCalibration(const pdf::BookletResult& result, QSettings& settings, ManualPath manual_path,
                     ConfirmReinsert confirm_reinsert, QWidget* parent = nullptr);
    ~PrintCalibration() override;

    QDoubleSpinBox* offset_x_spin = nullptr;
    QDoubleSpinBox* offset_y_spin = nullptr;
    QPushButton* alignment_sheet_button = nullptr;
    QLabel* alignment_message = nullptr;
    QCheckBox* fit_check = nullptr;
    QLabel* area_label = nullptr;

    // The printer chosen now (its name; two_sided when the printer prints both sides itself): its kept
    // values are shown, its printable area is asked for.
    void set_printer(const std::string& printer, bool two_sided);
    // What the job to the chosen printer changes on the sheets.
    print::SheetAdjustment adjustment() const;
    // Keeps the values shown for the chosen printer.
    void remember();
    // Whether the alignment sheet is still being handed over.
    bool busy() const { return alignment_call_.busy(); }
    // Whether the ink of the files and the chosen printer's margins are known (or cannot be).
    bool area_known() const;

    // The replaceable step of printing the alignment sheet's back by hand; tests set their own.
    ConfirmReinsert confirm_reinsert;

signals:
    void area_checked();
    void alignment_sheet_submitted();

private:
    void _ask_margins(const std::string& printer, bool two_sided);
    void _show_area();
    void _print_alignment_sheet();
    void _submit_alignment_back();

    QSettings& settings_;
    pdf::SheetSize sheet_;
    // The back offset and the fit apply: sheets laid out here that turn over the short edge.
    bool sheets_ = true;
    ManualPath manual_path_;
    std::string printer_;
    bool two_sided_ = true;
    // Every side of every file, in order; absent until found, or when it cannot be.
    std::optional<std::vector<pdf::PageInk>> ink_;
    bool ink_failed_ = false;
    // The margins asked for each printer: absent when it declares none; a printer missing is not asked yet.
    std::map<std::string, std::optional<print::PaperMargins>> margins_;
    std::optional<std::pair<std::string, bool>> pending_margins_;
    ScratchFolder folder_;
    ServerCall ink_call_;
    ServerCall margins_call_;
    ServerCall alignment_call_;
};

}  // namespace bindorel::gui
