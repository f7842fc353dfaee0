#pragma once

// The print dialog: printer, copies, the sheets to print (all, or some again), the guide, the way to
// print both sides, and for manual two-sided printing the printer's paper path, told once with the
// test sheet and kept per printer.

#include "bindorel/gui/print_calibration.hpp"
#include "bindorel/gui/scratch_folder.hpp"
#include "bindorel/gui/server_call.hpp"
#include "bindorel/pdf/records.hpp"
#include "bindorel/print/manual_duplex.hpp"
#include "bindorel/print/print_jobs.hpp"
#include "bindorel/print/printers.hpp"
#include "bindorel/print/sheet_reprint.hpp"

#include <QDialog>
#include <QSettings>
#include <QWidget>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSpinBox;

namespace bindorel::gui {

struct PrintRequest {
    std::string printer;
    int copies = 1;
    print::DuplexWay way = print::DuplexWay::SHORT_EDGE;
    print::PaperPath paper_path;
    // What the copies sent to this printer change on the sheets; nothing by default.
    print::SheetAdjustment adjustment;
    // "Nur Bögen …": only these sheets, front and back, as one job; absent: the whole output.
    std::optional<print::SheetChoice> sheets;
    // "Anleitung mitdrucken": the guide first, a job of its own.
    bool guide = false;
};

// The paper path kept for printer, face down and not turned when none is kept.
print::PaperPath remembered_paper_path(QSettings& settings, const QString& printer);
void remember_paper_path(QSettings& settings, const QString& printer, const print::PaperPath& path);

// The print plan as the dialog lists it: for signatures one line per signature and a closing line
// on folding; for a single booklet its file.
QStringList print_plan_steps(const pdf::BookletResult& result);

// What to do with the stack of fronts before the backs are printed, for path.
QString reinsert_instructions(const print::PaperPath& path);

// A small picture of the stack going back into the paper tray: printed side up or down, the arrow into the
// printer, the marked edge (the test sheet's leading edge) in front or behind.
class ReinsertPicture : public QWidget {
public:
    explicit ReinsertPicture(QWidget* parent = nullptr);
    void set_paper_path(const print::PaperPath& path);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    print::PaperPath path_;
};

class PrintDialog : public QDialog {
    Q_OBJECT
public:
    // Lists the printers off the GUI thread as soon as it is made.
    PrintDialog(QWidget* parent, const pdf::BookletResult& result, QSettings& settings);
    ~PrintDialog() override;

    QComboBox* printer_combo = nullptr;
    QSpinBox* copies_spin = nullptr;
    QCheckBox* sheets_check = nullptr;
    QLineEdit* sheets_edit = nullptr;
    // What the entry chooses, or why it cannot be printed.
    QLabel* sheets_message = nullptr;
    QCheckBox* guide_check = nullptr;
    QRadioButton* short_edge_radio = nullptr;
    QRadioButton* manual_radio = nullptr;
    QComboBox* stack_combo = nullptr;
    QComboBox* feed_combo = nullptr;
    QCheckBox* same_edge_check = nullptr;
    QPushButton* test_sheet_button = nullptr;
    QWidget* manual_box = nullptr;
    QLabel* instructions = nullptr;
    ReinsertPicture* picture = nullptr;
    QLabel* message = nullptr;
    QLabel* plan = nullptr;
    QPushButton* print_button = nullptr;
    // The back offset and the printable area of the chosen printer.
    PrintCalibration* calibration = nullptr;

    std::vector<print::Printer> printers;
    // Whether the list of printers has come back (or failed; message then tells why).
    bool printers_answered() const { return printers_answered_; }
    bool server_call_running() const { return call_.busy(); }

    PrintRequest request() const;
    // Keeps the paper path of a manual request and the calibration for its printer, then closes.
    void accept() override;

    void _on_printer_changed();
    void _on_paper_path_changed();
    void _on_sheets_changed();
    void _print_test_sheet();

signals:
    void printers_listed();

private:
    print::PaperPath _selected_paper_path() const;
    // The sheets entered, read and checked against the output; the German reason when they cannot be.
    struct SheetsEntry {
        std::optional<print::SheetChoice> choice;
        QString problem;
    };
    SheetsEntry _sheets_entry() const;
    // Sizes the dialog to its contents as far as the screen allows.
    void _fit_to_contents();
    QWidget* body_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    // "Drucken" is offered for a printer of the list and an entry of sheets that can be printed.
    void _update_print_button();
    QSettings& settings_;
    std::vector<int> sheet_counts_;
    bool signatures_ = false;
    // The booklet's paper: the test sheet goes through the printer on the same.
    pdf::SheetSize sheet_;
    // The booklet's layout: whether its sheets have backs, and over which edge they turn.
    pdf::BookletLayout layout_;
    ServerCall call_;
    ScratchFolder test_sheet_dir_;
    bool printers_answered_ = false;
};

// Asks to put the stack of fronts of file_name back; true when the backs shall be printed.
bool confirm_reinsert(QWidget* parent, const QString& file_name, const print::PaperPath& path);

// The modal steps of printing. The defaults show the real dialogs; tests replace them.
struct PrintHooks {
    std::function<int(PrintDialog& dialog)> run_dialog;
    std::function<bool(QWidget* parent, const QString& file_name, const print::PaperPath& path)> confirm_reinsert;

    static PrintHooks standard();
};

}  // namespace bindorel::gui
