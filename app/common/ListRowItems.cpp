/*
 * Turns ListRows into QTreeWidgetItems of a KeyedTreeWidget, and draws the 16-pixel pictures the
 * lists use. makeListItem is the one place an item is built: addListRow appends a single item, and
 * showListRows rebuilds a whole list. showListRows remembers the current row's key or tag before
 * clearing the list and makes the matching new item current again.
 */
#include "app/common/ListRowItems.h"

#include "platform/ui/KeyedTreeWidget.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <QTreeWidgetItem>

QIcon ListPicture(const QColor &colour, const QString &letter, bool round)
{
    // The pixmap starts transparent so that only the shape and the letter show. The outline is the
    // colour made darker, and the letter is white, bold, 10 pixels and centred.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(colour.darker(140));
    painter.setBrush(colour);
    // The half-pixel origins put the one-pixel outline on pixel centres, so antialiasing keeps it
    // sharp.
    if (round)
        painter.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    else
        painter.drawRoundedRect(QRectF(2.5, 1.5, 11, 13), 2, 2);
    QFont font = painter.font();
    font.setPixelSize(10);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, letter);
    return QIcon(pixmap);
}

QTreeWidgetItem *makeListItem(const KeyedTreeWidget &list, const ListRow &row)
{
    auto *item = new QTreeWidgetItem;
    item->setText(0, row.text);
    // Column 0 holds row.text, so a row with two further columns fills columns 1 and 2.
    for (int column = 0; column < row.columns.size(); ++column)
        item->setText(column + 1, row.columns.at(column));
    KeyedTreeWidget::setKey(item, row.key);
    KeyedTreeWidget::setTag(item, row.tag);
    list.setImageNumber(item, row.image);
    return item;
}

QTreeWidgetItem *addListRow(KeyedTreeWidget &list, const ListRow &row)
{
    QTreeWidgetItem *item = makeListItem(list, row);
    list.addTopLevelItem(item);
    return item;
}

void showListRows(KeyedTreeWidget &list, const QList<ListRow> &rows)
{
    // Key and tag are copied before clear(), which deletes the current item.
    const QTreeWidgetItem *current = list.currentItem();
    const QString key = current ? KeyedTreeWidget::key(current) : QString();
    const QVariant tag = current ? KeyedTreeWidget::tag(current) : QVariant();
    list.clear();
    QList<QTreeWidgetItem *> items;
    items.reserve(rows.size());
    QTreeWidgetItem *stays = nullptr;
    for (const ListRow &row : rows) {
        items << makeListItem(list, row);
        // A row is matched by key, or by tag when the old current row had an empty key. Only the
        // first match is kept. Old key "" and tag 42 select the first new row whose tag is 42.
        if (current && !stays && (key.isEmpty() ? row.tag == tag : row.key == key))
            stays = items.last();
    }
    // The current item is set after the items are in the list.
    list.addTopLevelItems(items);
    if (stays)
        list.setCurrentItem(stays);
}
