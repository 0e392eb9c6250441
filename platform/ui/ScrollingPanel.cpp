#include "platform/ui/ScrollingPanel.h"

ScrollingPanel::ScrollingPanel(QWidget *panel, QWidget *parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(true);
    setWidget(panel);
}

QSize ScrollingPanel::sizeHint() const
{
    const int frame = 2 * frameWidth();
    return widget()->sizeHint().expandedTo(widget()->minimumSizeHint()) + QSize(frame, frame);
}
