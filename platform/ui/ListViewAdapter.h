#pragma once

#include "platform/ui/KeyedTreeWidget.h"

/// A list of rows in columns with headings: items at the top level only, the first column
/// their text, the other columns their sub-items; each row carries a key, a tag and an image
/// number (see KeyedTreeWidget). One row is selected at a time.
///
/// The columns fit what the list shows: after each change of its rows or headings (once the
/// changes made together are done) every column but the last takes the width of its widest
/// text and heading with some room beside, the last one the rest.
class ListViewAdapter : public KeyedTreeWidget
{
    Q_OBJECT
public:
    explicit ListViewAdapter(QWidget *parent = nullptr);

    /// Adds a row at `index` (-1 for the end).
    QTreeWidgetItem *addRow(const QString &key, const QString &text, int image = 0, int index = -1);

private:
    void fitColumnsLater();
    void fitColumns();

    bool m_fitPending = false;
};
