#include "platform/ui/KeyedTreeWidget.h"

#include <QTreeWidgetItemIterator>

namespace {

enum ItemData { KeyRole = Qt::UserRole, TagRole, ImageRole };

} // namespace

KeyedTreeWidget::KeyedTreeWidget(QWidget *parent) : QTreeWidget(parent) {}

void KeyedTreeWidget::setImages(const QList<QIcon> &images)
{
    m_images = images;
    for (QTreeWidgetItemIterator it(this); *it; ++it)
        setImageNumber(*it, imageNumber(*it));
}

QIcon KeyedTreeWidget::image(int number) const
{
    return m_images.value(number - 1);
}

QTreeWidgetItem *KeyedTreeWidget::addItem(QTreeWidgetItem *parent, const QString &key,
                                          const QString &text, int image, int index)
{
    QTreeWidgetItem *item = newItem(key, text, image);
    const int siblings = parent ? parent->childCount() : topLevelItemCount();
    const int at = index < 0 || index > siblings ? siblings : index;
    if (parent)
        parent->insertChild(at, item);
    else
        insertTopLevelItem(at, item);
    return item;
}

QTreeWidgetItem *KeyedTreeWidget::newItem(const QString &key, const QString &text, int image) const
{
    auto *item = new QTreeWidgetItem;
    item->setText(0, text);
    setKey(item, key);
    setImageNumber(item, image);
    return item;
}

QTreeWidgetItem *KeyedTreeWidget::findKey(const QString &key) const
{
    for (QTreeWidgetItemIterator it(const_cast<KeyedTreeWidget *>(this)); *it; ++it) {
        if (this->key(*it) == key)
            return *it;
    }
    return nullptr;
}

QTreeWidgetItem *KeyedTreeWidget::selectedItem() const
{
    const QList<QTreeWidgetItem *> selected = selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

QString KeyedTreeWidget::key(const QTreeWidgetItem *item)
{
    return item->data(0, KeyRole).toString();
}

void KeyedTreeWidget::setKey(QTreeWidgetItem *item, const QString &key)
{
    item->setData(0, KeyRole, key);
}

QVariant KeyedTreeWidget::tag(const QTreeWidgetItem *item)
{
    return item->data(0, TagRole);
}

void KeyedTreeWidget::setTag(QTreeWidgetItem *item, const QVariant &tag)
{
    item->setData(0, TagRole, tag);
}

int KeyedTreeWidget::imageNumber(const QTreeWidgetItem *item)
{
    return item->data(0, ImageRole).toInt();
}

void KeyedTreeWidget::setImageNumber(QTreeWidgetItem *item, int number) const
{
    item->setData(0, ImageRole, number);
    item->setIcon(0, image(number));
}
