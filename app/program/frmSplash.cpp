/*
 * Paints the program's splash window, a fixed 440 by 260 frameless window centred on the screen: a
 * white face with a dark red border, the program picture on the left and, to its right, the title
 * in large bold text above a smaller grey line with the version.
 */
#include "app/program/frmSplash.h"

#include "app/common/Program.h"
#include "app/common/ProgramPicture.h"
#include "outside/utilities/Utilities.h"

#include <QPainter>

frmSplash::frmSplash(QWidget *parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    setFixedSize(440, 260);
    Utilities::CenterForm(this, 0, 0, 0, 0);
}

void frmSplash::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setPen(QColor(0x80, 0, 0));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));

    const int pictureSize = 120;
    painter.drawPixmap(32, (height() - pictureSize) / 2, ProgramPicture(pictureSize));

    // The text column starts past the picture at x = 32 + 120 + 28 = 180 and is 440 - 120 - 88 =
    // 232 wide, so it ends at 412 and leaves the same 28 margin on the right.
    const QRect text(32 + pictureSize + 28, 0, width() - pictureSize - 88, height());
    QFont title = font();
    title.setPointSizeF(title.pointSizeF() * 3);
    title.setBold(true);
    painter.setFont(title);
    // The title's box loses the bottom quarter (65 of 260) and the subtitle's box loses the top
    // quarter, so the title is centred higher and the subtitle lower.
    painter.drawText(text.adjusted(0, 0, 0, -height() / 4), Qt::AlignLeft | Qt::AlignVCenter,
                     Program::title());
    QFont subtitle = font();
    subtitle.setPointSizeF(subtitle.pointSizeF() * 1.2);
    painter.setFont(subtitle);
    painter.setPen(Qt::darkGray);
    painter.drawText(text.adjusted(0, height() / 4, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     tr("Document Control\nVersion %1").arg(Program::version()));
}
