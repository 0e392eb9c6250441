/*
 * Lets a QTreeWidget take dropped records. The target filters its viewport's drag events, decides
 * through carried() what a drag brings, and hands an accepted drop to the caller's callback with
 * the top-level row under the pointer. StartRowDrag is the other end for rows dragged within a
 * list: it sends the row number under the row MIME type, which carried() turns back into a record.
 */
#include "app/common/RecordDropTarget.h"

#include <QDrag>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QTreeWidget>

RecordDropTarget::RecordDropTarget(QTreeWidget &view, std::function<bool(int)> accepts,
                                   std::function<void(const DragState &, int)> drop,
                                   const QString &rowMimeType, qint16 rowKind)
    : QObject(&view), m_view(view), m_accepts(std::move(accepts)), m_drop(std::move(drop)),
      m_rowMimeType(rowMimeType), m_rowKind(rowKind)
{
    // Both the view and its viewport must accept drops; an item view receives its drag events on
    // the viewport, so the filter is installed there.
    view.setAcceptDrops(true);
    view.viewport()->setAcceptDrops(true);
    view.viewport()->installEventFilter(this);
}

std::optional<DragState> RecordDropTarget::carried(const QDropEvent &event) const
{
    const QMimeData &data = *event.mimeData();
    const auto *source = qobject_cast<const QWidget *>(event.source());
    std::optional<DragState> record;
    // A drag carrying the row type is judged only as a row: from another window it yields nothing,
    // rather than falling back to DragState::fromMimeData.
    if (!m_rowMimeType.isEmpty() && data.hasFormat(m_rowMimeType)) {
        // Rows move only within the window they were dragged from.
        if (source && source->window() == m_view.window())
            record = DragState{m_rowKind, QString::fromLatin1(data.data(m_rowMimeType)), {}};
    } else {
        record = DragState::fromMimeData(data);
    }
    // The kind check applies to rows as well, so a list whose `accepts` refuses `rowKind` takes
    // none of its own rows.
    if (record && !m_accepts(record->nDragType))
        record.reset();
    return record;
}

bool RecordDropTarget::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDragMoveEvent *>(event);
        if (carried(*drag))
            drag->acceptProposedAction();
        else
            drag->ignore(); // the no-drop pointer
        // The event is consumed either way, so the view's own drag handling never runs.
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const std::optional<DragState> record = carried(*drop);
        if (!record)
            return true;
        // Below the last row there is no item, and the callback gets -1; indexOfTopLevelItem also
        // gives -1 for an item that is not top-level.
        QTreeWidgetItem *under = m_view.itemAt(drop->position().toPoint());
        drop->acceptProposedAction();
        m_drop(*record, under ? m_view.indexOfTopLevelItem(under) : -1);
        return true;
    }
    default:
        return false;
    }
}

void StartRowDrag(QTreeWidget &view, QTreeWidgetItem *row, const QString &rowMimeType,
                  QLabel *carrier)
{
    carrier->setText(row->text(0));
    carrier->adjustSize();
    auto *mime = new QMimeData;
    // The row number travels as decimal text: row 3 becomes "3", which carried() passes on as
    // cDragID.
    mime->setData(rowMimeType, QByteArray::number(view.indexOfTopLevelItem(row)));
    auto *drag = new QDrag(view.window());
    drag->setMimeData(mime);
    drag->setPixmap(carrier->grab());
    // exec returns only when the drag ends in a drop or is cancelled.
    drag->exec(Qt::MoveAction);
}
