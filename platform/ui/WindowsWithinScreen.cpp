#include "platform/ui/WindowsWithinScreen.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QScreen>
#include <QStyle>
#include <QWidget>

namespace {

/// True for the windows the user moves and sizes, not the menus, lists and tips that drop
/// down from a control (Qt keeps those on the screen itself).
bool isMainOrDialog(const QWidget &widget)
{
    return widget.isWindow() &&
           (widget.windowType() == Qt::Window || widget.windowType() == Qt::Dialog);
}

/// The frame the desktop draws around `window`; none when it has not told it yet.
QMargins frameOf(const QWidget &window)
{
    const QRect frame = window.frameGeometry();
    const QRect inner = window.geometry();
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}

/// The frame a desktop draws around `window`, as far as the style tells: a title bar and thin
/// borders. It stands in for the frame before the desktop has told any.
QMargins likelyFrame(const QWidget &window)
{
    const QStyle &style = *window.style();
    const int border = style.pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &window);
    return {border, style.pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window), border, border};
}

} // namespace

QRect frameWithin(const QRect &frame, const QSize &least, const QRect &area)
{
    QRect within(frame.topLeft(), frame.size().boundedTo(area.size()).expandedTo(least));
    if (within.right() > area.right())
        within.moveRight(area.right());
    if (within.bottom() > area.bottom())
        within.moveBottom(area.bottom());
    if (within.left() < area.left())
        within.moveLeft(area.left());
    if (within.top() < area.top())
        within.moveTop(area.top());
    return within;
}

WindowsWithinScreen::WindowsWithinScreen(QApplication &application)
{
    application.installEventFilter(this);
}

bool WindowsWithinScreen::eventFilter(QObject *receiver, QEvent *event)
{
    if (event->type() != QEvent::Show && event->type() != QEvent::Move)
        return false;
    auto *window = qobject_cast<QWidget *>(receiver);
    if (!window || !isMainOrDialog(*window))
        return false;
    if (event->type() == QEvent::Move) {
        // The desktop tells a window's frame once it has put the window on the screen.
        const QMargins frame = frameOf(*window);
        if (!frame.isNull())
            m_frame = frame;
    } else if (!event->spontaneous()) {
        placeWithinScreen(*window);
    }
    return false;
}

QRect innerWithin(const QRect &placed, bool frameTold, const QMargins &frame,
                  const QSize &leastInner, const QRect &area)
{
    const QRect now = frameTold ? placed.marginsAdded(frame)
                                : QRect(placed.topLeft(), placed.marginsAdded(frame).size());
    const QSize frameSize = now.size() - placed.size();
    return frameWithin(now, leastInner + frameSize, area).marginsRemoved(frame);
}

void WindowsWithinScreen::placeWithinScreen(QWidget &window)
{
    const QScreen *screen = window.screen();
    // A maximised or full-screen window is the desktop's to place.
    if (!screen || (window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    const QMargins known = frameOf(window);
    const bool told = !known.isNull();
    // Before the desktop has told any frame (the program's first window), one must be assumed:
    // without it the title bar of a window as tall as the screen lies above it.
    const QMargins frame = told ? known : m_frame.isNull() ? likelyFrame(window) : m_frame;
    const QRect placed = window.geometry();
    const QRect within =
        innerWithin(placed, told, frame, window.minimumSize().expandedTo(window.minimumSizeHint()),
                    screen->availableGeometry());
    const QRect meant = told ? placed : placed.translated(frame.left(), frame.top());
    if (within == meant)
        return;
    // A window the program did not place is placed within the screen by Qt (a dialog, centred
    // over its window once its size is set, also one as wide as the screen: a message with a
    // long path in large fonts) or by the desktop; moving it here would keep a dialog from
    // centring, and leave it in the screen's corner. Another window shrunk to the area has but
    // one place, which the desktop may miss (cascading new windows down from the top). The inner
    // rectangle is set, so that the frame lands where it is meant to whether or not the desktop
    // has told it yet.
    const bool centred = qobject_cast<QDialog *>(&window) && !window.testAttribute(Qt::WA_Moved);
    if (!centred && (window.testAttribute(Qt::WA_Moved) || within.size() != placed.size()))
        window.setGeometry(within);
    else
        window.resize(within.size());
}

void GrowWithinScreen(QWidget &window)
{
    const QScreen *screen = window.screen();
    if (!screen)
        return;
    const QMargins frame = frameOf(window);
    const QRect placed = window.geometry();
    const QSize wanted = window.sizeHint().expandedTo(placed.size());
    const QRect within = innerWithin(QRect(placed.topLeft(), wanted), true, frame,
                                     window.minimumSize().expandedTo(window.minimumSizeHint()),
                                     screen->availableGeometry());
    if (within != placed)
        window.setGeometry(within);
}
