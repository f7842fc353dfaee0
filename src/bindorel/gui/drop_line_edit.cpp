#include "bindorel/gui/drop_line_edit.hpp"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace bindorel::gui {

QString _first_pdf_from_event(const QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (data == nullptr || !data->hasUrls()) {
        return {};
    }
    for (const QUrl& url : data->urls()) {
        // toLocalFile() is empty for web addresses and other non-file URLs.
        const QString path = url.toLocalFile();
        if (path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
            return path;
        }
    }
    return {};
}

bool _event_has_pdf(const QDropEvent* event)
{
    return !_first_pdf_from_event(event).isEmpty();
}

void _accept_pdf_drag(QDropEvent* event)
{
    if (_event_has_pdf(event)) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

QString _take_pdf_drop(QDropEvent* event)
{
    const QString path = _first_pdf_from_event(event);
    if (path.isEmpty()) {
        event->ignore();
    } else {
        event->acceptProposedAction();
    }
    return path;
}

DropLineEdit::DropLineEdit(const QString& placeholder, QWidget* parent) : QLineEdit(parent)
{
    setPlaceholderText(placeholder);
    setAcceptDrops(true);
}

void DropLineEdit::dragEnterEvent(QDragEnterEvent* event)
{
    _accept_pdf_drag(event);
}

void DropLineEdit::dragMoveEvent(QDragMoveEvent* event)
{
    _accept_pdf_drag(event);
}

void DropLineEdit::dropEvent(QDropEvent* event)
{
    const QString path = _take_pdf_drop(event);
    if (!path.isEmpty()) {
        emit file_dropped(path);
    }
}

}  // namespace bindorel::gui
