#pragma once

#include <QProxyStyle>

/// Scroll bars whose handle stands out from their track. The desktop's style draws the handle
/// lighter than the track, in nearly the white of the list beside it: with most of a list in
/// view the handle filled nearly the whole track, and the short uncovered piece of track looked
/// like the handle, at the wrong end. Here the handle is drawn darker than the track, with a
/// dark edge, a shade darker still while it is dragged.
class VisibleScrollHandles : public QProxyStyle
{
    Q_OBJECT
public:
    /// Handles over `baseStyle`, which the object takes over.
    explicit VisibleScrollHandles(QStyle *baseStyle);

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                            QPainter *painter, const QWidget *widget = nullptr) const override;
};

/// Makes VisibleScrollHandles over the application's style the application's style. Called
/// once when the program starts, after the style is chosen.
void useVisibleScrollHandles();
