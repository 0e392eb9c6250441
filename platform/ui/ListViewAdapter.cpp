/*
 * Sets the tree up as a flat, single-selection list and keeps its column widths fitted. Any change
 * of rows, data or headings asks for a fit, and the fit runs once from the event loop after the
 * changes.
 */
#include "platform/ui/ListViewAdapter.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <algorithm>

ListViewAdapter::ListViewAdapter(QWidget *parent) : KeyedTreeWidget(parent)
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    const QAbstractItemModel *rows = model();
    connect(rows, &QAbstractItemModel::rowsInserted, this, &ListViewAdapter::fitColumnsLater);
    connect(rows, &QAbstractItemModel::rowsRemoved, this, &ListViewAdapter::fitColumnsLater);
    connect(rows, &QAbstractItemModel::dataChanged, this, &ListViewAdapter::fitColumnsLater);
    connect(rows, &QAbstractItemModel::headerDataChanged, this, &ListViewAdapter::fitColumnsLater);
}

QTreeWidgetItem *ListViewAdapter::addRow(const QString &key, const QString &text, int image,
                                         int index)
{
    return addItem(nullptr, key, text, image, index);
}

void ListViewAdapter::fitColumnsLater()
{
    // Rows are often added one by one: the columns are measured once, after the last.
    if (m_fitPending)
        return;
    m_fitPending = true;
    // Queued, the fit runs after the current code returns; until then the flag drops any further
    // requests.
    QMetaObject::invokeMethod(this, &ListViewAdapter::fitColumns, Qt::QueuedConnection);
}

void ListViewAdapter::fitColumns()
{
    // Cleared first, so that any change after this point asks for a new fit.
    m_fitPending = false;
    // Two characters' room keeps one column's text from running into the next one's.
    const int room = 2 * fontMetrics().averageCharWidth();
    // The last column is not resized and keeps whatever width the header gives it.
    for (int column = 0; column < columnCount() - 1; ++column)
        header()->resizeSection(
            column, std::max(sizeHintForColumn(column), header()->sectionSizeHint(column)) + room);
}
