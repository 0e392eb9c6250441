/*
 * Sets up a KeyedTreeWidget as one headerless, single-selection column.
 */
#include "platform/ui/TreeViewAdapter.h"

TreeViewAdapter::TreeViewAdapter(QWidget *parent) : KeyedTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
}
