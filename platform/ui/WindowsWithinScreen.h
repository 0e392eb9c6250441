#pragma once

#include <QMargins>
#include <QObject>
#include <QRect>

class QApplication;
class QWidget;

/// The place of a window's frame `frame` within the screen's available area `area`: as large
/// as before but no larger than the area, moved in as far as it lies outside. A frame that
/// cannot shrink to the area (`least`, its smallest size, is larger) keeps its top left corner,
/// with the title bar, within the area.
QRect frameWithin(const QRect &frame, const QSize &least, const QRect &area);

/// The inner rectangle (without the frame `frame`) that puts a window's frame within `area`
/// (frameWithin; `leastInner` its smallest inner size). `placed` is its inner rectangle once
/// the desktop has told the window its frame (`frameTold`); before that, where the program
/// moved a window is where its frame goes, so `placed` then has the frame's top left corner.
QRect innerWithin(const QRect &placed, bool frameTold, const QMargins &frame,
                  const QSize &leastInner, const QRect &area);

/// Makes a shown `window` as large as it now asks for (a dialog that showed more of itself)
/// but no larger than the available area of its screen, and moves it in as far as that puts it
/// outside: a window grows where the program lets it, not past the screen.
void GrowWithinScreen(QWidget &window);

/// Keeps every window of the application within the available area of its screen (the screen
/// less the desktop's panels) when it is shown, as small screens (1024 by 768, or 1366 by 768
/// at 125% scale) need: a window larger than the area, by its own size or by the placement
/// stored for it, is made as small as the area, and one the program placed partly outside is
/// moved in (Qt places a dialog it centres within the screen, and the desktop the windows it
/// places, except one made as large as the area, which is placed in it). Its content must allow
/// that: a window whose content cannot shrink scrolls it.
///
/// The desktop's frame around a window (its title bar) counts; before a window is first shown
/// the desktop has not told it, so the frame of the last window shown stands in for it, and
/// before any was told, a title bar and borders as the style draws them.
class WindowsWithinScreen : public QObject
{
    Q_OBJECT
public:
    /// Watches the windows of `application` until the object is deleted.
    explicit WindowsWithinScreen(QApplication &application);

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override;

private:
    void placeWithinScreen(QWidget &window);

    /// The frame the desktop gave the last window whose frame it told.
    QMargins m_frame;
};
