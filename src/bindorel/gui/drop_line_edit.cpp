/*
 * Reduces drags and drops to the local PDF paths they carry. The helper functions all rest on
 * pdfs_in_event, which reads the event again at each call and keeps the order of its URLs, so
 * path, count and acceptance agree. The field's three handlers do not call QLineEdit's versions,
 * which would deal with dragged text.
 */
#include "bindorel/gui/drop_line_edit.hpp"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QStringList>
#include <QUrl>

namespace bindorel::gui {

namespace {

QStringList pdfs_in_event(const QDropEvent* event)
{
    QStringList pdfs;
    const QMimeData* data = event->mimeData();
    if (data == nullptr || !data->hasUrls()) {
        return pdfs;
    }
    for (const QUrl& url : data->urls()) {
        // toLocalFile() is empty for web addresses and other non-file URLs.
        const QString path = url.toLocalFile();
        // Empty paths fail this test too, so a web address ending in ".pdf" is neither returned
        // nor counted.
        if (path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
            pdfs << path;
        }
    }
    return pdfs;
}

}  // namespace

QString _first_pdf_from_event(const QDropEvent* event)
{
    return pdfs_in_event(event).value(0);
}

int _pdf_count_in_event(const QDropEvent* event)
{
    return int(pdfs_in_event(event).size());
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
        // Three dropped PDFs emit several_dropped(3) and then file_dropped with the first; a
        // single one emits file_dropped alone.
        if (const int count = _pdf_count_in_event(event); count > 1) {
            emit several_dropped(count);
        }
        emit file_dropped(path);
    }
}

}  // namespace bindorel::gui
