/*
 * Implements the keyed tree. Items made here are KeyedItem objects that answer the custom roles
 * from members. The static accessors go through data and setData, so they also work on plain
 * QTreeWidgetItem objects, which keep these values in their own data list. Image numbers index the
 * widget's icon list, and a plain Enter is turned into itemDoubleClicked.
 */
#include "platform/ui/KeyedTreeWidget.h"

#include "platform/runtime/GeneralOrder.h"

#include <QKeyEvent>
#include <QMetaMethod>
#include <QTreeWidgetItemIterator>

namespace {

// These roles start at Qt::UserRole, so they never meet the toolkit's own roles, and every
// accessor below reads or writes them on column 0 only.
enum ItemData { KeyRole = Qt::UserRole, TagRole, ImageRole };

/// An item the widget makes. It keeps its key, tag, image number and picture in members: in
/// the item's own list of data each would cost a search and an allocation, and trees are
/// filled with thousands of items at a time. The data roles read and write them as usual.
class KeyedItem : public QTreeWidgetItem
{
public:
    KeyedItem(const QString &key, const QString &text, int image, const QIcon &picture)
        : QTreeWidgetItem(UserType), m_key(key), m_image(image), m_picture(picture)
    {
        setText(0, text);
    }

    QVariant data(int column, int role) const override
    {
        // Only column 0 keeps the members; other columns, and column 0's other roles such as its
        // text, come from the base item's list.
        if (column == 0) {
            switch (role) {
            case KeyRole:
                return m_key;
            case TagRole:
                return m_tag;
            case ImageRole:
                return m_image;
            case Qt::DecorationRole:
                return m_picture;
            }
        }
        return QTreeWidgetItem::data(column, role);
    }

    /// Sorting by a column orders its texts in the general order.
    bool operator<(const QTreeWidgetItem &other) const override
    {
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        return GeneralOrder::compare(text(column), other.text(column)) < 0;
    }

    void setData(int column, int role, const QVariant &value) override
    {
        if (column != 0 || !setMember(role, value)) {
            QTreeWidgetItem::setData(column, role, value);
            return;
        }
        // Storing in a member bypasses the base's change notice, so the view is told here; an item
        // in no tree has no view to tell.
        if (treeWidget())
            emitDataChanged();
    }

private:
    /// Stores `value` in the member of `role`; false for a role without one.
    bool setMember(int role, const QVariant &value)
    {
        switch (role) {
        case KeyRole:
            m_key = value.toString();
            return true;
        case TagRole:
            m_tag = value;
            return true;
        case ImageRole:
            m_image = value.toInt();
            return true;
        case Qt::DecorationRole:
            m_picture = value.value<QIcon>();
            return true;
        }
        return false;
    }

    QString m_key;
    QVariant m_tag;
    int m_image;
    QIcon m_picture;
};

} // namespace

KeyedTreeWidget::KeyedTreeWidget(QWidget *parent) : QTreeWidget(parent) {}

void KeyedTreeWidget::setImages(const QList<QIcon> &images)
{
    m_images = images;
    // Setting each item's own number again refreshes its icon from the new list; a number past the
    // list's end gets a null icon.
    for (QTreeWidgetItemIterator it(this); *it; ++it)
        setImageNumber(*it, imageNumber(*it));
}

QIcon KeyedTreeWidget::image(int number) const
{
    // Numbers count from 1, and QList::value gives a null icon for any index outside the list, so
    // 0 (no picture) gives index -1 and a null icon.
    return m_images.value(number - 1);
}

QTreeWidgetItem *KeyedTreeWidget::addItem(QTreeWidgetItem *parent, const QString &key,
                                          const QString &text, int image, int index)
{
    QTreeWidgetItem *item = newItem(key, text, image);
    const int siblings = parent ? parent->childCount() : topLevelItemCount();
    // With 3 siblings, index 1 inserts the item second, while -1 or 7 both append it as the
    // fourth.
    const int at = index < 0 || index > siblings ? siblings : index;
    if (parent)
        parent->insertChild(at, item);
    else
        insertTopLevelItem(at, item);
    return item;
}

QTreeWidgetItem *KeyedTreeWidget::newItem(const QString &key, const QString &text, int image) const
{
    return new KeyedItem(key, text, image, this->image(image));
}

QTreeWidgetItem *KeyedTreeWidget::findKey(const QString &key) const
{
    // The iterator needs a non-const tree but only reads it; it walks parents before children, so
    // the first match in that order is returned.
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
    // A plain item without a key set gives an empty string here.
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
    // For a KeyedItem, setIcon stores into the DecorationRole member, so the number and the
    // picture stay in step.
    item->setData(0, ImageRole, number);
    item->setIcon(0, image(number));
}

void KeyedTreeWidget::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Only a bare Enter, from the main keys or the keypad, with a current item is taken, and only
    // while something is connected to itemDoubleClicked; otherwise the base handles the key and it
    // reaches the window.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && currentItem() &&
        isSignalConnected(QMetaMethod::fromSignal(&QTreeWidget::itemDoubleClicked))) {
        emit itemDoubleClicked(currentItem(), currentColumn());
        return;
    }
    QTreeWidget::keyPressEvent(event);
}
