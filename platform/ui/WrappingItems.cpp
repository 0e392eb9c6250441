#include "platform/ui/WrappingItems.h"

#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTreeView>

namespace {

/// Gives each item the width of its column when its size is asked for. A tree view asks
/// without a width, for speed, so that the style lays a text out on one line however long.
class WrappingItemDelegate : public QStyledItemDelegate
{
public:
    explicit WrappingItemDelegate(QTreeView &view) : QStyledItemDelegate(&view), m_view(view) {}

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem within = option;
        // The style wraps only within a valid rectangle; the height is what is asked for.
        within.rect = QRect(0, 0, std::max(1, columnWidth(index)), QWIDGETSIZE_MAX);
        return QStyledItemDelegate::sizeHint(within, index);
    }

private:
    /// The width of `index`'s column less the indentation of its level.
    int columnWidth(const QModelIndex &index) const
    {
        int width = m_view.columnWidth(index.column());
        if (index.column() == 0) {
            int depth = m_view.rootIsDecorated() ? 1 : 0;
            for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
                ++depth;
            width -= depth * m_view.indentation();
        }
        return width;
    }

    QTreeView &m_view;
};

} // namespace

void wrapItemTexts(QTreeView &view)
{
    view.setItemDelegate(new WrappingItemDelegate(view));
    view.setWordWrap(true);
    view.setUniformRowHeights(false);
    view.setTextElideMode(Qt::ElideNone);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.header()->setStretchLastSection(true);
    QObject::connect(view.header(), &QHeaderView::sectionResized, &view,
                     [&view] { view.doItemsLayout(); });
}
