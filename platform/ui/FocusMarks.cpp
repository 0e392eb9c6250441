/*
 * Draws the desktop style's output first and then adds focus marks on top of it, only for the
 * element and focus state each override checks; useFocusMarks installs it as the application's
 * style, wrapping the style in use.
 */
#include "platform/ui/FocusMarks.h"

#include <QApplication>
#include <QFrame>
#include <QPainter>
#include <QStyleOption>

FocusMarks::FocusMarks(QStyle *baseStyle) : QProxyStyle(baseStyle) {}

void FocusMarks::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                             const QWidget *widget) const
{
    QProxyStyle::drawControl(element, option, painter, widget);
    // Both flags are needed: State_HasFocus alone also holds after a mouse click, so the dotted
    // frame appears only when focus arrived by the keyboard.
    const State keyboardFocus = State_HasFocus | State_KeyboardFocusChange;
    if (element != CE_PushButton || (option->state & keyboardFocus) != keyboardFocus)
        return;
    // The dotted frame sits two pixels inside the style's frame width, clear of the button's own
    // border.
    const int inset = proxy()->pixelMetric(PM_DefaultFrameWidth, option, widget) + 2;
    painter->save();
    painter->setPen(QPen(option->palette.color(QPalette::ButtonText), 1, Qt::DotLine));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(option->rect.adjusted(inset, inset, -inset - 1, -inset - 1));
    painter->restore();
}

void FocusMarks::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
                               QPainter *painter, const QWidget *widget) const
{
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    // Only frames drawn for QFrame widgets that hold the focus get the highlight outline.
    if (element != PE_Frame || !(option->state & State_HasFocus) ||
        !qobject_cast<const QFrame *>(widget))
        return;
    painter->save();
    painter->setPen(option->palette.color(QPalette::Highlight));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
    painter->restore();
}

void useFocusMarks()
{
    QApplication::setStyle(new FocusMarks(QApplication::style()));
}
