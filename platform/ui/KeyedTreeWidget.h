#pragma once

#include <QIcon>
#include <QList>
#include <QTreeWidget>

/// A QTreeWidget whose items carry, as item data, a key (a text that names the item), a tag
/// (any value, usually the record's identifier) and an image number: the number of the item's
/// picture in the widget's image list, counted from 1 (0 for none). Base of ListViewAdapter
/// and TreeViewAdapter.
///
/// Sorting by a column (sortItems) orders the items' texts in the general order (GeneralOrder.h).
///
/// Enter on the current item answers as a double click on it does (itemDoubleClicked) where
/// the window answers a double click; elsewhere Enter goes on to the window (a dialog's default
/// button).
class KeyedTreeWidget : public QTreeWidget
{
    Q_OBJECT
public:
    explicit KeyedTreeWidget(QWidget *parent = nullptr);

    /// The pictures of the image list; image number n shows images[n - 1]. Items already
    /// there take their new pictures.
    void setImages(const QList<QIcon> &images);
    /// Picture `number` of the image list; a null icon when there is none.
    QIcon image(int number) const;

    /// Adds an item with `key`, `text` (column 0) and the picture `image` under `parent` (null
    /// for the top level), at `index` among its siblings (-1 for the end).
    QTreeWidgetItem *addItem(QTreeWidgetItem *parent, const QString &key, const QString &text,
                             int image = 0, int index = -1);
    /// An item with `key`, `text` and the picture `image` that is in no tree yet, for adding
    /// many at once (addTopLevelItems, QTreeWidgetItem::addChildren), which is much faster
    /// than adding them one by one.
    QTreeWidgetItem *newItem(const QString &key, const QString &text, int image = 0) const;
    /// The first item, at any depth, whose key is `key`; null when none has it.
    QTreeWidgetItem *findKey(const QString &key) const;
    /// The selected item; null when none is selected.
    QTreeWidgetItem *selectedItem() const;

    static QString key(const QTreeWidgetItem *item);
    static void setKey(QTreeWidgetItem *item, const QString &key);
    static QVariant tag(const QTreeWidgetItem *item);
    static void setTag(QTreeWidgetItem *item, const QVariant &tag);
    static int imageNumber(const QTreeWidgetItem *item);
    /// Gives an item the picture `number` of the image list.
    void setImageNumber(QTreeWidgetItem *item, int number) const;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QList<QIcon> m_images;
};
