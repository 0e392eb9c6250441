#include "platform/ui/ListViewAdapter.h"

ListViewAdapter::ListViewAdapter(QWidget *parent) : KeyedTreeWidget(parent)
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

QTreeWidgetItem *ListViewAdapter::addRow(const QString &key, const QString &text, int image,
                                         int index)
{
    return addItem(nullptr, key, text, image, index);
}
