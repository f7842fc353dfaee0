#pragma once

#include "bindorel/gui/booklet_reading.hpp"
#include "bindorel/gui/dialog_hooks.hpp"
#include "bindorel/gui/preview_builder.hpp"
#include "bindorel/gui/print_dialog.hpp"
#include "bindorel/gui/print_session.hpp"
#include "bindorel/gui/scratch_folder.hpp"
#include "bindorel/gui/worker.hpp"
#include "bindorel/pdf.hpp"

#include <QHash>
#include <QMainWindow>
#include <QMessageBox>
#include <QSettings>

#include <memory>
#include <optional>

class QComboBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QPdfDocument;
class QPdfView;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSplitter;
class QStackedWidget;

namespace bindorel::gui {

class BindingCard;
class CheckCard;
class ModeCard;
class OptionsCard;
class PathsCard;
class PrintCard;
class RecentInputs;

// The six printing instructions that "Hinweis kopieren" puts on the clipboard for A4 sheets (other
// sheets: print_hint_text).
extern const QString PRINT_HINT;

// The one window of the program: the cards of the control panel (gui/cards/, each owning its controls,
// texts and stored settings), the action area beneath them and the preview. The window fills the one
// request a run carries out from the cards' parts, and tells the cards what the others chose. Its
// parts are public so that tests can drive the window as a user would and read what it shows.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow();
    ~MainWindow() override;

    // What a run of the cards' present choices would do (the output as typed).
    pdf::JobRequest request() const;

    // ---- Cards --------------------------------------------------------------------------------------
    PathsCard* paths_card() const { return paths_card_; }
    ModeCard* mode_card() const { return mode_card_; }
    BindingCard* binding_card() const { return binding_card_; }
    OptionsCard* options_card() const { return options_card_; }
    CheckCard* check_card() const { return check_card_; }
    PrintCard* print_card() const { return print_card_; }

    // ---- State --------------------------------------------------------------------------------------
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<Worker> worker;
    std::optional<QString> last_output;
    std::optional<QString> last_preview_pdf;
    // What the last successful run was asked to do: "Ausgabe öffnen" and "Drucken…" act on its output
    // only while the cards still describe it.
    std::optional<pdf::JobRequest> last_request;
    QString last_summary;
    // The output this window last wrote for each input (absolute paths): a run may replace it again
    // without asking.
    QHash<QString, QString> written_for;
    QPdfDocument* input_document = nullptr;
    QPdfDocument* output_document = nullptr;
    QPdfDocument* active_document = nullptr;
    DialogHooks dialogs = DialogHooks::standard();
    // Set while a close waits for the running job to finish its file.
    bool closing_after_run = false;
    PrintHooks print_hooks = PrintHooks::standard();
    // The menu "Datei", "Zuletzt verwendet": the inputs of the last runs.
    RecentInputs* recent_inputs = nullptr;
    std::unique_ptr<PrintSession> print_session;

    // ---- Action area and preview --------------------------------------------------------------------
    QSplitter* splitter = nullptr;
    QHBoxLayout* action_row = nullptr;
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
    // What a run of the present choices would write, built beside the GUI thread as far as it is
    // looked at: a few output pages in sheets_document ("Ausgabe") and the pages of one spread in
    // heft_document (the folded reading view "Heft"), in files of a private temporary folder.
    QPdfDocument* sheets_document = nullptr;
    QPdfDocument* heft_document = nullptr;
    QLabel* preview_marker = nullptr;
    QStackedWidget* preview_stack = nullptr;
    QLabel* heft_view = nullptr;
    PreviewBuilder* sheets_builder = nullptr;
    PreviewBuilder* heft_builder = nullptr;
    // The booklet as the newest built preview describes it; absent while the choices give none.
    std::optional<PreviewFacts> preview_facts;
    std::vector<Spread> spreads;
    // The output pages (indices into the whole output) that sheets_document holds, and the one shown.
    std::vector<int> sheets_pages;
    int sheets_page = 0;
    int heft_spread = 0;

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
    // The control panel: the cards in a scroll area, the action area fixed beneath them.
    QFrame* _build_controls();
    // Action row (the run's buttons, sharing its width), progress bar, status line and log.
    QFrame* _build_action_area();
    // What a card's change means for the others: the kind of output (mode, signatures) decides the
    // output's suggestion and whether the thickness counts; the options name the sheet the texts use.
    enum class CardChange { KIND, OPTIONS, ALL };
    // Tells the cards what the others chose, then checks the new request.
    void _on_cards_changed(CardChange change);
    void _set_input_path(const QString& path);
    void _on_input_changed();
    // Says in the status line that of count dropped PDFs only the first became the input.
    void _report_several_dropped(int count);

    // ---- Processing run (main_window_run.cpp) -------------------------------------------------------
    void _process();
    void _append_log(const QString& message);
    void _finished(const QString& output_path, const QString& preview_path, const QString& summary);
    void _failed(const QString& message);
    void _open_output();
    // Whether the run of job may write its output: yes when nothing is there yet, or what is there is
    // this input's own booklet (its suggestion, or what this window last wrote for it); otherwise the
    // user is asked.
    bool _may_replace_output(const pdf::JobRequest& job);
    // "Ausgabe öffnen" and "Drucken…" enabled while the cards describe the last run, and the status
    // line saying so when they no longer do.
    void _update_result_actions();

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
    // The choices or the input changed: builds their preview afresh, or drops it for no input.
    void _refresh_output_preview();
    void _request_sheets(int page);
    void _request_spread();
    void _on_sheets_built(quint64 number, const QString& path, const PreviewFacts& facts);
    void _on_spread_built(quint64 number, const QString& path);
    void _on_preview_refused(quint64 number);
    void _clear_output_preview();
    void _draw_spread();
    // "Ausgabe" shows the written file while the cards still describe the run that wrote it.
    bool _written_output_current() const;
    QString _preview_file(const QString& stem);
    // Removes a preview file made by _preview_file, and the signal handlers forget it.
    void _remove_preview_file(const QString& path);

signals:
    // A preview of the present choices is built and can be shown.
    void output_preview_ready();
    void spread_drawn();

public:

    // ---- Settings and readable geometry (main_window_settings.cpp) ----------------------------------
    void _restore_settings();
    void _ensure_readable_window();
    void _ensure_readable_splitter();
    // Closing during a run: says that the file is being finished, shows a busy cursor and closes the
    // window once the job has ended.
    void _close_after_run();

    // ---- Style (main_window_style.cpp) --------------------------------------------------------------
    void _apply_style();
    // Least sizes that depend on the sheet's font: the log's three lines, the page label's widest text.
    void _fit_to_style();

protected:
    void closeEvent(QCloseEvent* event) override;          // main_window_settings.cpp
    void dragEnterEvent(QDragEnterEvent* event) override;  // main_window_controls.cpp
    void dropEvent(QDropEvent* event) override;            // main_window_controls.cpp

private:
    std::shared_ptr<ScratchFolder> preview_folder_;
    quint64 preview_files_ = 0;
    quint64 sheets_number_ = 0;
    quint64 heft_number_ = 0;
    std::vector<int> requested_sheets_pages_;
    QString sheets_path_;
    // The request of the preview that is shown, and of the newest build of "Ausgabe".
    std::optional<pdf::JobRequest> preview_request_;
    pdf::JobRequest requested_sheets_request_;
    QString heft_path_;
    // The output pages of the newest spread asked for, and of the one heft_document holds.
    std::vector<int> requested_heft_pages_;
    std::vector<int> heft_document_pages_;
    PathsCard* paths_card_ = nullptr;
    ModeCard* mode_card_ = nullptr;
    BindingCard* binding_card_ = nullptr;
    OptionsCard* options_card_ = nullptr;
    CheckCard* check_card_ = nullptr;
    PrintCard* print_card_ = nullptr;
};

}  // namespace bindorel::gui
