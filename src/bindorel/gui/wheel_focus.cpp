#include "bindorel/gui/wheel_focus.hpp"

#include <QEvent>
#include <QPoint>
#include <QWidget>

#include <optional>

namespace bindorel::gui {
namespace {

// A box takes the wheel only where the user last pointed at it: focused by click or Tab, or reached
// by moving the pointer onto it. Where it stood then is kept; once the panel has scrolled it away from
// there, a box that now passes under a still pointer is no target, and the wheel goes on scrolling.
class WheelFocusFilter : public QObject {
public:
    explicit WheelFocusFilter(QWidget* box) : QObject(box), box_(box) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::HoverMove:
            pointed_at_ = _place();
            break;
        case QEvent::Leave:
        case QEvent::FocusOut:
            pointed_at_.reset();
            break;
        case QEvent::Wheel:
            if (!box_->hasFocus() || pointed_at_ != _place()) {
                pointed_at_.reset();
                // Ignored and filtered: the box never sees it, and the application hands the
                // event on to the parents, up to the scroll area.
                event->ignore();
                return true;
            }
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPoint _place() const { return box_->mapToGlobal(QPoint(0, 0)); }

    QWidget* box_;
    std::optional<QPoint> pointed_at_;
};

}  // namespace

void take_wheel_only_when_focused(QWidget* widget)
{
    widget->setFocusPolicy(Qt::StrongFocus);
    widget->setAttribute(Qt::WA_Hover);
    widget->installEventFilter(new WheelFocusFilter(widget));
}

}  // namespace bindorel::gui
