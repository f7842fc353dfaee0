#include "bindorel/gui/cards/paths_card.hpp"

#include "bindorel/gui/cards/card_parts.hpp"
#include "bindorel/gui/drop_line_edit.hpp"
#include "bindorel/gui/output_names.hpp"
#include "bindorel/gui/settings_keys.hpp"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>

namespace bindorel::gui {
namespace {

const QString PDF_FILTER = QStringLiteral("PDF-Dateien (*.pdf)");

}  // namespace

PathsCard::PathsCard(QSettings& settings, const DialogHooks& dialogs, std::function<OutputKind()> kind,
                     QWidget* parent)
    : QWidget(parent), settings_(settings), dialogs_(dialogs), kind_(std::move(kind))
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    grid->setColumnStretch(1, 1);

    input_edit_ = new DropLineEdit(QStringLiteral("PDF hier ablegen oder auswählen"));
    auto* choose_button = new QPushButton(QStringLiteral("Auswählen"));
    grid->addWidget(labelled(QStringLiteral("Eingabe"), "fieldLabel"), 0, 0);
    grid->addWidget(input_edit_, 0, 1);
    grid->addWidget(choose_button, 0, 2);

    output_edit_ = new QLineEdit;
    output_edit_->setPlaceholderText(QStringLiteral("Speicherort der neuen PDF"));
    // A file manager's drag carries the file as text too; the field would insert that text into the
    // path. Refusing drops here passes them on to the window, which takes a PDF as the new input.
    output_edit_->setAcceptDrops(false);
    output_button_ = new QPushButton(QStringLiteral("Speichern als"));
    grid->addWidget(labelled(QStringLiteral("Ausgabe"), "fieldLabel"), 1, 0);
    grid->addWidget(output_edit_, 1, 1);
    grid->addWidget(output_button_, 1, 2);

    connect(input_edit_, &DropLineEdit::file_dropped, this, &PathsCard::set_input_path);
    connect(input_edit_, &DropLineEdit::several_dropped, this, &PathsCard::several_dropped);
    connect(input_edit_, &QLineEdit::textChanged, this, [this] {
        // Each keystroke, paste or set counts: once the text names a file, an output the window
        // suggested for some other input (or for a half-typed name) gives way to this input's.
        suggest_output(true);
        emit input_changed();
    });
    // A long path shows only in part; the tooltip holds all of it.
    for (QLineEdit* field : {static_cast<QLineEdit*>(input_edit_), output_edit_}) {
        connect(field, &QLineEdit::textChanged, field, [field](const QString& text) { field->setToolTip(text); });
    }
    connect(choose_button, &QPushButton::clicked, this, &PathsCard::select_input);
    connect(output_button_, &QPushButton::clicked, this, &PathsCard::select_output);
}

QString PathsCard::input_text() const
{
    return input_edit_->text().trimmed();
}

QString PathsCard::output_text() const
{
    return output_edit_->text().trimmed();
}

void PathsCard::kind_changed()
{
    const bool signatures = kind_().signatures;
    output_edit_->setPlaceholderText(signatures ? QStringLiteral("Ausgabeordner für Bindelagen")
                                                : QStringLiteral("Speicherort der neuen PDF"));
    output_button_->setText(signatures ? QStringLiteral("Ordner wählen") : QStringLiteral("Speichern als"));
    suggest_output(true);
}

void PathsCard::set_input_path(const QString& path)
{
    input_edit_->setText(path);
    suggest_output(true);
}

void PathsCard::set_output_text(const QString& text)
{
    output_edit_->setText(text);
}

void PathsCard::select_input()
{
    const QString path = dialogs_.open_file(this->window(), QStringLiteral("PDF auswählen"), QString(), PDF_FILTER);
    if (!path.isEmpty()) {
        set_input_path(path);
    }
}

void PathsCard::select_output()
{
    const bool signatures = kind_().signatures;
    QString start = suggested_output_path();
    if (start.isEmpty()) {
        QString folder = settings_.value(settings_keys::LAST_OUTPUT_DIR).toString().trimmed();
        if (folder.isEmpty()) {
            folder = QDir::homePath();
        }
        start = _fallback_output_start(folder, signatures);
    }

    if (signatures) {
        const QString folder = dialogs_.folder(this->window(), QStringLiteral("Ausgabeordner wählen"), start);
        if (folder.isEmpty()) {
            return;
        }
        suggested_text_ = folder == suggested_output_path() ? folder : QString();
        output_edit_->setText(folder);
        settings_.setValue(settings_keys::LAST_OUTPUT_DIR, folder);
        return;
    }

    QString path = dialogs_.save_file(this->window(), QStringLiteral("PDF speichern als"), start, PDF_FILTER);
    if (path.isEmpty()) {
        return;
    }
    // Appended rather than replaced: a name the user typed in the dialog keeps all its dots.
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
        path += QLatin1String(".pdf");
    }
    // Taking the suggestion as it was offered keeps it the window's own.
    suggested_text_ = path == suggested_output_path() ? path : QString();
    output_edit_->setText(path);
    settings_.setValue(settings_keys::LAST_OUTPUT_DIR, _output_folder_to_remember(path, false));
}

bool PathsCard::output_is_suggested() const
{
    return !suggested_text_.isEmpty() && output_text() == suggested_text_;
}

QString PathsCard::suggested_output_path() const
{
    const OutputKind kind = kind_();
    return _output_suggestion(input_text(), kind.mode, kind.signatures);
}

void PathsCard::remember_output_folder() const
{
    const QString output = output_text();
    if (!output.isEmpty()) {
        settings_.setValue(settings_keys::LAST_OUTPUT_DIR, _output_folder_to_remember(output, kind_().signatures));
    }
}

void PathsCard::suggest_output(bool force_if_generated)
{
    // A text that names no file yet (half typed, mistyped) gets no suggestion: it would fill the output
    // with a name for that fragment and remember a folder the user never meant.
    if (!input_names_file()) {
        return;
    }
    const QString suggestion = suggested_output_path();
    if (suggestion.isEmpty()) {
        return;
    }
    // A name the user typed or chose stays, whatever it ends in: it may be another document's booklet.
    const QString current = output_text();
    if (current.isEmpty() || (force_if_generated && output_is_suggested() && _is_generated_output_name(current))) {
        suggested_text_ = suggestion;
        output_edit_->setText(suggestion);
        settings_.setValue(settings_keys::LAST_OUTPUT_DIR, _output_folder_to_remember(suggestion, kind_().signatures));
    }
}

bool PathsCard::input_names_file() const
{
    const QString input = input_text();
    return !input.isEmpty() && QFileInfo(input).isFile();
}

}  // namespace bindorel::gui
