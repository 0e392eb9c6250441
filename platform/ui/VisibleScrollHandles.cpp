/*
 * Draws scroll bars with the base style, then paints over the handle: mid colour, dark edge, 15%
 * darker while dragged. useVisibleScrollHandles installs this proxy as the application's style.
 */
#include "platform/ui/VisibleScrollHandles.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOptionSlider>

VisibleScrollHandles::VisibleScrollHandles(QStyle *baseStyle) : QProxyStyle(baseStyle) {}

void VisibleScrollHandles::drawComplexControl(ComplexControl control,
                                              const QStyleOptionComplex *option, QPainter *painter,
                                              const QWidget *widget) const
{
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    // A bar with nothing to scroll keeps the base drawing.
    if (control != CC_ScrollBar || !bar || bar->minimum == bar->maximum)
        return;
    // proxy() lets a style layered above this one decide where the handle is.
    const QRect handle = proxy()->subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, widget);
    if (handle.isEmpty())
        return;
    const bool dragged =
        (bar->activeSubControls & SC_ScrollBarSlider) && (bar->state & State_Sunken);
    QColor fill = bar->palette.color(QPalette::Mid);
    if (dragged)
        fill = fill.darker(115);
    painter->save();
    painter->setPen(bar->palette.color(QPalette::Dark));
    painter->setBrush(fill);
    // Shrinking by one keeps the pen's right and bottom edges inside the handle.
    painter->drawRect(handle.adjusted(0, 0, -1, -1));
    painter->restore();
}

void useVisibleScrollHandles()
{
    // The application takes ownership of the new style.
    QApplication::setStyle(new VisibleScrollHandles(QApplication::style()));
}
