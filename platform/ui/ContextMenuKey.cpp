/*
 * Installs one application-wide event filter that turns each Shift+F10 key press sent to a widget
 * into a keyboard context-menu event for that widget's top-level window. The key press itself is
 * swallowed; every other event passes on untouched.
 */
#include "platform/ui/ContextMenuKey.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

namespace {

/// Turns Shift+F10, pressed in any window of the application, into a keyboard context-menu
/// event of that window.
class ContextMenuKeyFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        auto *widget = qobject_cast<QWidget *>(receiver);
        // Modifiers must equal Shift alone, so Ctrl+Shift+F10 passes through.
        if (key->key() != Qt::Key_F10 || key->modifiers() != Qt::ShiftModifier || !widget)
            return false;
        QWindow *window = widget->window()->windowHandle();
        if (!window)
            return false;
        // Positions stay empty because a keyboard request carries no pointer place.
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(), QPoint(), Qt::NoModifier);
        QCoreApplication::sendEvent(window, &menu);
        return true;
    }
};

} // namespace

void installContextMenuKey(QApplication &application)
{
    application.installEventFilter(new ContextMenuKeyFilter(&application));
}
