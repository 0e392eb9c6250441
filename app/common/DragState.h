#pragma once

#include <QString>
#include <optional>

class QMimeData;

/// What is being dragged between the program's windows: the kind of record, its identifier
/// and its display name. The window a drag starts in makes it the program's drag state and
/// hands it to Qt as MIME data of a private type per kind, so that a drop target accepts
/// only the kinds it takes and nothing from other programs.
struct DragState
{
    /// The kinds of record dragged; the numbers are those the windows compare with. An
    /// approver is only dragged within a document window's approvers list, to reorder it; it
    /// has no MIME type.
    enum Kind : qint16 { None = 0, Document = 1, Manual = 2, User = 3, Approver = 5 };

    qint16 nDragType = None;
    QString cDragID;
    QString cDragName;

    /// The MIME type of a kind ("application/x-tessivo-document" for documents); empty for
    /// None and unknown kinds.
    static QString mimeType(qint16 kind);

    /// The state as MIME data of its kind's type; null for a state of no known kind.
    QMimeData *toMimeData() const;

    /// The state carried by `data`, or nothing when it carries no record of a known kind or
    /// its content cannot be read.
    static std::optional<DragState> fromMimeData(const QMimeData &data);
};
