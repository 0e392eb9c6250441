#include "platform/ui/TreeViewAdapter.h"

#include <QFocusEvent>
#include <QKeyEvent>

TreeViewAdapter::TreeViewAdapter(QWidget *parent) : KeyedTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void TreeViewAdapter::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && currentItem()) {
        emit itemDoubleClicked(currentItem(), currentColumn());
        return;
    }
    KeyedTreeWidget::keyPressEvent(event);
}

void TreeViewAdapter::focusInEvent(QFocusEvent *event)
{
    KeyedTreeWidget::focusInEvent(event); // makes the first node current when none is
    if (event->reason() != Qt::MouseFocusReason && currentItem() && selectedItems().isEmpty())
        currentItem()->setSelected(true);
}
