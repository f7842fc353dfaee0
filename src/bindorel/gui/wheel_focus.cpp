#include "bindorel/gui/wheel_focus.hpp"

#include <QEvent>
#include <QWidget>

namespace bindorel::gui {
namespace {

class WheelFocusFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Wheel) {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget != nullptr && !widget->hasFocus()) {
                // Ignored and filtered: the box never sees it, and the application hands the
                // event on to the parents, up to the scroll area.
                event->ignore();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

void take_wheel_only_when_focused(QWidget* widget)
{
    widget->setFocusPolicy(Qt::StrongFocus);
    widget->installEventFilter(new WheelFocusFilter(widget));
}

}  // namespace bindorel::gui
