#pragma once

#include <QLineEdit>
#include <QString>

class QDropEvent;

namespace bindorel::gui {

// The local path of the first URL of the event's data whose path ends with ".pdf" (letter case
// ignored), or an empty text. URLs that name no local file count as empty paths. Neither existence
// nor kind of the path is tested: the name alone decides.
QString _first_pdf_from_event(const QDropEvent* event);

// How many PDFs the event carries, as _first_pdf_from_event recognises them.
int _pdf_count_in_event(const QDropEvent* event);

// True when _first_pdf_from_event yields a path.
bool _event_has_pdf(const QDropEvent* event);

// Accepts a drag that carries a PDF and refuses any other, for the drag handlers of the field and the window.
void _accept_pdf_drag(QDropEvent* event);

// The PDF a drop carries, with the drop accepted; empty (and the drop ignored) when it carries none.
QString _take_pdf_drop(QDropEvent* event);

// A line edit that takes dropped PDF files and no dropped text.
class DropLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DropLineEdit(const QString& placeholder, QWidget* parent = nullptr);

signals:
    void file_dropped(const QString& path);
    // Several PDFs were dropped at once; file_dropped follows with the first, the others are left out.
    void several_dropped(int count);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    // Replaces QLineEdit's text handling, which would show an insertion cursor for dragged text.
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

}  // namespace bindorel::gui
