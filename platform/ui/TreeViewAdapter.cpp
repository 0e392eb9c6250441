#include "platform/ui/TreeViewAdapter.h"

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
