/*
 * Draws the program's picture on a transparent square pixmap with QPainter, every measure a
 * fraction of `size` so that the picture scales: a rounded square filled with a diagonal gradient,
 * a white sheet with a shaded folded corner, and five bars as lines of text. useProgramIcon sets
 * the window icon for the whole application from a compiled-in resource, and sets the desktop file
 * name.
 */
#include "app/common/ProgramPicture.h"

#include <QGuiApplication>
#include <QIcon>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

QPixmap ProgramPicture(int size)
{
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;

    QLinearGradient background(0, 0, s, s);
    background.setColorAt(0, QColor(0x9c, 0x1c, 0x1c));
    background.setColorAt(1, QColor(0x5a, 0x0a, 0x0a));
    painter.setPen(Qt::NoPen);
    painter.setBrush(background);
    // The corner radius is 16% of the side: for size 100, 16 pixels.
    painter.drawRoundedRect(QRectF(0, 0, s, s), s * 0.16, s * 0.16);

    // A sheet with a folded corner and lines of text.
    const QRectF sheet(s * 0.26, s * 0.16, s * 0.48, s * 0.68);
    const qreal fold = s * 0.14;
    QPainterPath page;
    page.moveTo(sheet.topLeft());
    page.lineTo(sheet.right() - fold, sheet.top());
    page.lineTo(sheet.right(), sheet.top() + fold);
    page.lineTo(sheet.bottomRight());
    page.lineTo(sheet.bottomLeft());
    page.closeSubpath();
    painter.setBrush(Qt::white);
    painter.drawPath(page);
    painter.setBrush(QColor(0xd8, 0xd8, 0xd8));
    painter.drawPolygon(QPolygonF({QPointF(sheet.right() - fold, sheet.top()),
                                   QPointF(sheet.right() - fold, sheet.top() + fold),
                                   QPointF(sheet.right(), sheet.top() + fold)}));
    painter.setBrush(QColor(0x7a, 0x12, 0x12));
    // The bars are 3.5% of the side high but never under one pixel, so they stay visible when
    // small: size 20 gives 0.7, raised to 1.
    const qreal line = qMax<qreal>(1, s * 0.035);
    for (int i = 0; i < 5; ++i) {
        // The bars start below the fold and lie 9% of the side apart. For size 100 the sheet is 48
        // wide, each bar is 32 wide from x = 34, and the first bar sits at y = 16 + 14 + 6 = 36.
        const qreal y = sheet.top() + fold + s * 0.06 + i * s * 0.09;
        // The fifth bar is half as wide (16 for size 100), as a paragraph's last line.
        const qreal width = (i == 4 ? 0.5 : 1.0) * (sheet.width() - s * 0.16);
        painter.drawRect(QRectF(sheet.left() + s * 0.08, y, width, line));
    }
    return picture;
}

void useProgramIcon()
{
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/tessivo-48.png")));
    QGuiApplication::setDesktopFileName(QStringLiteral("tessivo"));
}
