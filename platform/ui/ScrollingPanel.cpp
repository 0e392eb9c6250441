#include "platform/ui/ScrollingPanel.h"

#include <QBoxLayout>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QResizeEvent>
#include <QScrollBar>

ScrollingPanel::ScrollingPanel(QWidget *panel, QWidget *parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(true);
    setWidget(panel);
}

bool ScrollingPanel::eventFilter(QObject *watched, QEvent *event)
{
    // The panel's layout changed (controls shown or hidden): the area asks for the panel's new
    // size, which a scroll area would not pass on to its window.
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

QSize ScrollingPanel::sizeHint() const
{
    const int frame = 2 * frameWidth();
    QSize hint = widget()->sizeHint().expandedTo(widget()->minimumSizeHint()) + QSize(frame, frame);
    // Made narrower than the panel (a small screen), the area scrolls sideways, and the scroll
    // bar takes height of its own.
    if (isVisible() && width() < hint.width())
        hint.rheight() += horizontalScrollBar()->sizeHint().height();
    return hint;
}

void ScrollingPanel::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    if (event->oldSize().width() != width())
        updateGeometry(); // whether it scrolls sideways may have changed
}

void ScrollAboveButtons(QDialog &dialog)
{
    auto *column = qobject_cast<QBoxLayout *>(dialog.layout());
    if (!column || column->direction() != QBoxLayout::TopToBottom)
        return;
    // Made in the dialog, so that the controls moved into it keep their places in its tab
    // order (a control moved in from another window would come after the buttons).
    auto *panel = new QWidget(&dialog);
    auto *panelColumn = new QVBoxLayout(panel);
    panelColumn->setContentsMargins(0, 0, 0, 0);
    panelColumn->setSpacing(column->spacing());
    for (int i = 0; i < column->count();) {
        QLayoutItem *item = column->itemAt(i);
        if (qobject_cast<QDialogButtonBox *>(item->widget())) {
            ++i;
            continue;
        }
        column->takeAt(i);
        if (QLayout *row = item->layout()) {
            // A row of controls: added as a layout, its controls move into the panel with it.
            panelColumn->addLayout(row);
            continue;
        }
        if (QWidget *widget = item->widget())
            widget->setParent(panel);
        panelColumn->addItem(item);
    }
    column->insertWidget(0, new ScrollingPanel(panel, &dialog), 1);
    // Opened at its whole size: Qt would open it at two thirds of the screen at most, now that
    // it can be that small, and scroll where the screen has room. The rule that keeps windows
    // within the screen bounds it where the screen has not.
    dialog.resize(dialog.sizeHint());
}
