#pragma once

#include "app/common/DragState.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QDropEvent;
class QLabel;
class QTreeWidgetItem;
class QEvent;
class QTreeWidget;

/// Takes records dropped on the rows of a list: a drag of a kind that `accepts` takes is
/// offered the drop, any other shows the no-drop pointer. A drop calls `drop` with the record
/// and the row under it (-1 below the last row). A row dragged within a list of the same window
/// travels as `rowMimeType` (none when empty) with its row number, and is handed over as a
/// record of kind `rowKind` whose cDragID is that number.
class RecordDropTarget : public QObject
{
public:
    RecordDropTarget(QTreeWidget &view, std::function<bool(int kind)> accepts,
                     std::function<void(const DragState &record, int row)> drop,
                     const QString &rowMimeType = {}, qint16 rowKind = DragState::None);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    /// The record a drag carries; nothing for one this list cannot take.
    std::optional<DragState> carried(const QDropEvent &event) const;

    QTreeWidget &m_view;
    std::function<bool(int)> m_accepts;
    std::function<void(const DragState &, int)> m_drop;
    QString m_rowMimeType;
    qint16 m_rowKind;
};

/// Starts dragging the row `row` of `view` within its list: it travels as `rowMimeType` with its
/// row number (see RecordDropTarget), from the window of `view`, pictured by `carrier` (a
/// hidden label that takes the row's text). Returns when the drag has ended.
void StartRowDrag(QTreeWidget &view, QTreeWidgetItem *row, const QString &rowMimeType,
                  QLabel *carrier);
