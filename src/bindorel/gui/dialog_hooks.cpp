/*
 * Supplies the real modal dialogs behind DialogHooks. standard() fills every hook with a lambda
 * that builds its dialog, blocks in exec() and turns a cancelled choice into an empty text or a
 * "no". The two file hooks share chosen_file, and the message and question hooks share
 * message_box, which first sends the text through with_break_chances.
 */
#include "bindorel/gui/dialog_hooks.hpp"

#include "bindorel/gui/file_dialog_locale.hpp"
#include "bindorel/gui/folder_dialog.hpp"

#include <QFileDialog>

namespace bindorel::gui {
namespace {

constexpr QChar ZERO_WIDTH_SPACE(0x200B);
// The longest run of characters that stays on one line.
constexpr int LONGEST_RUN = 24;

bool breaks_after(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char('-') || c == QLatin1Char('_') ||
           c == QLatin1Char('.');
}

// The file chosen in dialog, or an empty text when it was cancelled.
QString chosen_file(QFileDialog& dialog)
{
    // Done before exec(), so that the file list has its formatting when it first appears.
    use_default_locale_for_sizes_and_dates(dialog);
    if (dialog.exec() != QDialog::Accepted) {
        return {};
    }
    // value(0) yields an empty text for an empty list, so callers have one case to test.
    return dialog.selectedFiles().value(0);
}

}  // namespace

QString with_break_chances(const QString& text)
{
    QString result;
    result.reserve(text.size() + text.size() / 8);
    int run = 0;
    for (const QChar c : text) {
        result += c;
        if (c.isSpace()) {
            // ++run is reached only when c is not itself a break character. In 30 letters without
            // one, the 24th brings run to 24 and gets a space after it, and the last six leave run
            // at 6.
            run = 0;
        } else if (breaks_after(c) || ++run >= LONGEST_RUN) {
            result += ZERO_WIDTH_SPACE;
            run = 0;
        }
    }
    return result;
}

std::unique_ptr<QMessageBox> message_box(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                         const QString& text)
{
    return std::make_unique<QMessageBox>(icon, title, with_break_chances(text), QMessageBox::Ok, parent);
}

DialogHooks DialogHooks::standard()
{
    DialogHooks hooks;
    hooks.open_file = [](QWidget* parent, const QString& title, const QString& start, const QString& filter) {
        QFileDialog dialog(parent, title, start, filter);
        dialog.setFileMode(QFileDialog::ExistingFile);
        return chosen_file(dialog);
    };
    hooks.save_file = [](QWidget* parent, const QString& title, const QString& start, const QString& filter) {
        QFileDialog dialog(parent, title, start, filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        return chosen_file(dialog);
    };
    hooks.folder = [](QWidget* parent, const QString& title, const QString& start) {
        FolderDialog dialog(parent, title, start);
        return dialog.exec() == QDialog::Accepted ? dialog.chosen_folder() : QString();
    };
    hooks.message = [](QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text) {
        // The temporary unique_ptr lives until the end of this statement, so the box outlasts
        // exec() and is then destroyed.
        message_box(parent, icon, title, text)->exec();
    };
    hooks.question = [](QWidget* parent, const QString& title, const QString& text) {
        const auto box = message_box(parent, QMessageBox::Question, title, text);
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box->setDefaultButton(QMessageBox::No);
        box->setEscapeButton(QMessageBox::No);
        return box->exec() == QMessageBox::Yes;
    };
    return hooks;
}

}  // namespace bindorel::gui
