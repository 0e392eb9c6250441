#pragma once

#include <QProxyStyle>

/// The program's style: the style chosen for the desktop, with a mark on every control that
/// has the focus, so that a user who goes through a window by Tab always sees where the keys
/// go. The desktop's style marks most controls itself; this adds what it leaves out:
///
/// - a push button reached by the keyboard gets a dotted frame inside it (the style draws the
///   default button as it draws a focused one, so a focused default button looked like any
///   other default button);
/// - a list, tree, text or picture area in a frame, or a framed panel that takes the focus,
///   draws its frame in the selection colour, as a line edit does (an empty list or a text
///   without links showed nothing).
class FocusMarks : public QProxyStyle
{
    Q_OBJECT
public:
    /// Marks over `baseStyle`, which the object takes over.
    explicit FocusMarks(QStyle *baseStyle);

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
};

/// Makes FocusMarks over the application's style the application's style. Called once when the
/// program starts, after the style is chosen and before its palette is made readable.
void useFocusMarks();
