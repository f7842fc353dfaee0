#pragma once

#include "bindorel/gui/dialog_hooks.hpp"
#include "bindorel/gui/drop_line_edit.hpp"
#include "bindorel/pdf.hpp"

#include <QWidget>

#include <functional>

class QLineEdit;
class QPushButton;
class QSettings;

namespace bindorel::gui {


// The kind of output the other cards chose: it decides the suggested name, and whether the output is a
// folder.
struct OutputKind {
    pdf::OutputMode mode = pdf::OutputMode::SHEETS;
    bool signatures = false;
};

// The fields "Eingabe" and "Ausgabe" with their dialogs. Suggests the output beside an input that names
// a file, for the chosen kind of output, and keeps the folder of the output in "last_output_dir".
class PathsCard : public QWidget {
    Q_OBJECT
public:
    // dialogs are the window's, read when a dialog opens; kind tells the kind chosen now, however it
    // was chosen.
    PathsCard(QSettings& settings, const DialogHooks& dialogs, std::function<OutputKind()> kind,
              QWidget* parent = nullptr);

    // The texts of the fields, blanks around them removed.
    QString input_text() const;
    QString output_text() const;
    // Called when a kind was chosen (even the same again): the texts follow it, and an output that
    // looks suggested gives way to the suggestion for it.
    void kind_changed();

    void set_input_path(const QString& path);
    void set_output_text(const QString& text);
    void select_input();
    void select_output();
    // The output the window suggests for the input and kind; empty without one.
    QString suggested_output_path() const;
    // Whether the output field holds the window's own suggestion, not a name the user typed or chose.
    bool output_is_suggested() const;
    // Remembers the folder of the output as the place where the next dialog starts.
    void remember_output_folder() const;

    DropLineEdit* input_edit() const { return input_edit_; }
    QLineEdit* output_edit() const { return output_edit_; }
    QPushButton* output_button() const { return output_button_; }

signals:
    // The input's text changed: typed, pasted, dropped or chosen.
    void input_changed();
    // Several PDFs were dropped on the input field; the first became the input.
    void several_dropped(int count);

private:
    void suggest_output(bool force_if_generated);
    // Whether the trimmed input text names an existing regular file; only then is an output suggested.
    bool input_names_file() const;

    QSettings& settings_;
    const DialogHooks& dialogs_;
    std::function<OutputKind()> kind_;
    // The suggestion the card last filled in (or the user took from a dialog as offered): only while the
    // field still holds it does it give way to a later suggestion.
    QString suggested_text_;
    DropLineEdit* input_edit_ = nullptr;
    QLineEdit* output_edit_ = nullptr;
    QPushButton* output_button_ = nullptr;
};

}  // namespace bindorel::gui
