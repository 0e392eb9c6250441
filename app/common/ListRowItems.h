#pragma once

#include "app/common/ListRows.h"

#include <QIcon>
#include <QList>

class KeyedTreeWidget;
class QColor;
class QTreeWidgetItem;

// The record windows' lists and trees show ListRows: these make their items and pictures.

/// A small picture of a list: a page (or, `round`, a disc) in `colour` with `letter` on it.
QIcon ListPicture(const QColor &colour, const QString &letter, bool round);

/// An item made from `row`, for `list` (whose image list gives its picture), in no list yet.
QTreeWidgetItem *makeListItem(const KeyedTreeWidget &list, const ListRow &row);

/// Adds `row` at the end of the top level of `list`; returns its item.
QTreeWidgetItem *addListRow(KeyedTreeWidget &list, const ListRow &row);

/// Empties `list` and shows `rows`, handed over at once so that the view lays itself out once.
/// The row the user stood on (the same key, or for rows without keys the same tag) stays the
/// current one when it is still there: a list read again, as when a window opened from it
/// closes, does not send the user back to its first row.
void showListRows(KeyedTreeWidget &list, const QList<ListRow> &rows);
