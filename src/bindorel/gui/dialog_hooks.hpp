#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace bindorel::gui {

// The window's modal dialogs and boxes. The defaults show the real Qt dialogs; tests replace them
// with answers of their own, so that no modal loop waits for a person.
struct DialogHooks {
    std::function<QString(QWidget* parent, const QString& title, const QString& start, const QString& filter)>
        open_file;
    std::function<QString(QWidget* parent, const QString& title, const QString& start, const QString& filter)>
        save_file;
    std::function<QString(QWidget* parent, const QString& title, const QString& start)> folder;
    std::function<void(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text)> message;
    // A yes-or-no question; true for yes. "Nein" is the default and the answer of Escape.
    std::function<bool(QWidget* parent, const QString& title, const QString& text)> question;

    static DialogHooks standard();
};

// text with a chance to break the line after each path separator, hyphen, underscore and dot, and
// within any longer run without one, so that a box wraps a long file name instead of cutting it off.
// The chances are zero-width spaces: the text reads as before.
QString with_break_chances(const QString& text);

// The box the standard message hook shows.
std::unique_ptr<QMessageBox> message_box(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                         const QString& text);

}  // namespace bindorel::gui
