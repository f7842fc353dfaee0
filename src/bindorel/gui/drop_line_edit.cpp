#include "bindorel/gui/drop_line_edit.hpp"

#include <QDropEvent>

namespace bindorel::gui {

QString _first_pdf_from_event(const QDropEvent*) { return {}; }
bool _event_has_pdf(const QDropEvent*) { return false; }

DropLineEdit::DropLineEdit(const QString& placeholder, QWidget* parent) : QLineEdit(parent)
{
    setPlaceholderText(placeholder);
    setAcceptDrops(true);
}

void DropLineEdit::dragEnterEvent(QDragEnterEvent*) {}
void DropLineEdit::dropEvent(QDropEvent*) {}

}  // namespace bindorel::gui
