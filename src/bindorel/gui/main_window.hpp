#pragma once

#include "bindorel/gui/analysis_runner.hpp"
#include "bindorel/gui/drop_line_edit.hpp"
#include "bindorel/gui/print_dialog.hpp"
#include "bindorel/gui/print_session.hpp"
#include "bindorel/gui/worker.hpp"
#include "bindorel/pdf.hpp"

#include <QMainWindow>
#include <QMessageBox>
#include <QSettings>

#include <functional>
#include <memory>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPdfDocument;
class QPdfView;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSpinBox;
class QSplitter;
class QTimer;

namespace bindorel::gui {

// The six printing instructions that "Hinweis kopieren" puts on the clipboard for A4 sheets (other
// sheets: print_hint_text).
extern const QString PRINT_HINT;

// The window's modal dialogs and boxes. The defaults show the real Qt dialogs; tests replace them
// with answers of their own, so that no modal loop waits for a person.
struct DialogHooks {
    std::function<QString(QWidget* parent, const QString& title, const QString& start, const QString& filter)>
        open_file;
    std::function<QString(QWidget* parent, const QString& title, const QString& start, const QString& filter)>
        save_file;
    std::function<QString(QWidget* parent, const QString& title, const QString& start)> folder;
    std::function<void(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text)> message;

    static DialogHooks standard();
};

// The one window of the program. One class, split into files by concern: frame (main_window.cpp),
// controls, analysis, paths, run, preview, settings and style. Members and operations are public so
// that tests can drive the window as a user would and read what it shows.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow();
    ~MainWindow() override;

    // ---- State --------------------------------------------------------------------------------------
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<Worker> worker;
    std::optional<QString> last_output;
    std::optional<QString> last_preview_pdf;
    QPdfDocument* input_document = nullptr;
    QPdfDocument* output_document = nullptr;
    QPdfDocument* active_document = nullptr;
    DialogHooks dialogs = DialogHooks::standard();
    // Set while a close waits for the running job to finish its file.
    bool closing_after_run = false;
    PrintHooks print_hooks = PrintHooks::standard();
    std::unique_ptr<PrintSession> print_session;

    // ---- Widgets ------------------------------------------------------------------------------------
    QSplitter* splitter = nullptr;
    DropLineEdit* input_edit = nullptr;
    QLineEdit* output_edit = nullptr;
    QPushButton* output_button = nullptr;
    QButtonGroup* mode_group = nullptr;
    QRadioButton* sheets_radio = nullptr;
    QRadioButton* order_radio = nullptr;
    QLabel* mode_hint = nullptr;
    QCheckBox* signature_check = nullptr;
    QSpinBox* signature_spin = nullptr;
    QLabel* analysis_label = nullptr;
    // The live check runs beside the GUI thread; the card shows the answer to the newest request only.
    AnalysisRunner* analysis_runner = nullptr;
    QTimer* analysis_wait = nullptr;
    quint64 analysis_number = 0;
    QHBoxLayout* action_row = nullptr;
    QLabel* binding_hint = nullptr;
    QLabel* print_guide = nullptr;
    QPushButton* options_toggle = nullptr;
    QLabel* options_summary = nullptr;
    QWidget* options_body = nullptr;
    QComboBox* sheet_combo = nullptr;
    QCheckBox* turn_check = nullptr;
    QSpinBox* thickness_spin = nullptr;
    QCheckBox* rtl_check = nullptr;
    QPushButton* process_button = nullptr;
    QPushButton* open_button = nullptr;
    QPushButton* print_button = nullptr;
    QProgressBar* progress = nullptr;
    QLabel* status = nullptr;
    QPlainTextEdit* log = nullptr;
    QComboBox* preview_source = nullptr;
    QPushButton* prev_page_button = nullptr;
    QPushButton* next_page_button = nullptr;
    QLabel* page_label = nullptr;
    QComboBox* zoom_combo = nullptr;
    QPdfView* pdf_view = nullptr;

    // ---- Frame (main_window.cpp) --------------------------------------------------------------------
    void _build_ui();
    QHBoxLayout* _build_header();
    // Horizontal, a 10-pixel handle, neither pane collapsible: set when built and after a restore.
    void _shape_splitter();
    void _build_menu();
    void _show_about();
    void _open_url(const QString& url);
    // Shows a modal box with the window as parent, through dialogs.message.
    void _show_message(QMessageBox::Icon icon, const QString& title, const QString& text);

    // ---- Control panel (main_window_controls.cpp) ---------------------------------------------------
    // The control panel: the fields and cards in a scroll area, the action area fixed beneath them.
    QFrame* _build_controls();
    // Action row (the run's buttons, sharing its width), progress bar, status line and log.
    QFrame* _build_action_area();
    QGridLayout* _build_file_grid();
    QFrame* _build_mode_card();
    QFrame* _build_binding_card();
    QFrame* _build_analysis_card();
    QFrame* _build_print_card();
    pdf::OutputMode _selected_mode() const;
    bool _uses_signatures() const;
    std::optional<int> _selected_sheets_per_signature() const;
    void _copy_print_hint();

    // ---- Booklet options, the card "Erweitert" (main_window_options.cpp) -----------------------------
    // Collapsed when built; its controls start at the plain booklet's values.
    QFrame* _build_options_card();
    // The options of the controls; no paper thickness in mode "order", where it does not apply.
    pdf::BookletOptions _selected_options() const;
    void _on_options_changed();
    void _set_options_expanded(bool expanded);
    // The thickness only in mode "sheets"; the summary of the set options only while collapsed.
    void _update_option_controls();
    // The mode label, the binding hint and the printing guide name the chosen sheet.
    void _update_sheet_texts();
    // New keys "sheet_size", "turn_landscape", "paper_thickness_hundredths", "right_to_left" and
    // "options_expanded"; missing or unreadable ones give the plain booklet.
    void _restore_option_settings();
    void _save_option_settings();

    // ---- Mode, binding and live check (main_window_analysis.cpp) ------------------------------------
    void _on_mode_changed();
    void _on_signature_changed();
    void _update_signature_controls();
    void _update_mode_hint();
    void _update_analysis();
    AnalysisRunner& _analysis_runner();  // made on first use
    void _show_analysis(quint64 number, const QString& text);
    void _show_analysis_waiting();

    // ---- Input and output paths (main_window_paths.cpp) ---------------------------------------------
    void _select_input();
    void _select_output();
    void _set_input_path(const QString& path);
    void _on_input_changed();
    void _suggest_output(bool force_if_generated = false);
    // Whether the trimmed input text names an existing regular file; only then is an output suggested.
    bool _input_names_file() const;
    QString _suggested_output_path() const;

    // ---- Processing run (main_window_run.cpp) -------------------------------------------------------
    void _process();
    void _append_log(const QString& message);
    void _finished(const QString& output_path, const QString& preview_path, const QString& summary);
    void _failed(const QString& message);
    void _open_output();

    // ---- Printing (main_window_print.cpp) -----------------------------------------------------------
    QPushButton* _build_print_button();
    void _print();
    // A close while print jobs are being handed over waits for that; true when the close is put off.
    bool _close_after_submission();

    // ---- Preview pane (main_window_preview.cpp) -----------------------------------------------------
    QFrame* _build_preview();
    void _load_input_preview();
    void _show_document(const QString& source);
    void _switch_preview_source();
    void _apply_zoom();
    void _jump_relative(int delta);
    void _update_preview_controls();

    // ---- Settings and readable geometry (main_window_settings.cpp) ----------------------------------
    void _restore_settings();
    void _ensure_readable_window();
    void _ensure_readable_splitter();
    static void _set_combo_value(QComboBox* combo, const QString& value);
    // Closing during a run: says that the file is being finished, shows a busy cursor and closes the
    // window once the job has ended.
    void _close_after_run();

    // ---- Style (main_window_style.cpp) --------------------------------------------------------------
    void _apply_style();
    // Least sizes that depend on the sheet's font: the log's three lines, the page label's widest text.
    void _fit_to_style();

protected:
    void closeEvent(QCloseEvent* event) override;        // main_window_settings.cpp
    void dragEnterEvent(QDragEnterEvent* event) override;  // main_window_paths.cpp
    void dropEvent(QDropEvent* event) override;          // main_window_paths.cpp
};

}  // namespace bindorel::gui
