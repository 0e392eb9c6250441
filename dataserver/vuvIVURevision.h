#pragma once

#include "dataserver/RecordObject.h"

#include <QString>
#include <QVariant>
#include <memory>

class Connection;
class DataConnection;
class Recordset;

/// The revisions of documents: one row of `Revisions` per revision, with its level, effective
/// date, two user-defined fields, change description, the location of its own file, its status
/// and its place in approval routing.
///
/// The session creates one revision object, sets `oZAD`, opens it on the session's database
/// and hands it out as its `Revision`. `OpenConnection` must run before any other member.
///
/// Revision status (`RevisionStatus`): 0 out of date, 1 current, 2 being revised, 3 awaiting
/// approval, 4 approved, 5 rejected. Routing position (`RoutingStatus`): 0 when never routed,
/// otherwise the 1-based place, in the approval list read in ascending `ListOrder`, of the
/// approver whose turn it is.
///
/// Text fields are written through SetFieldValue (the empty text as Null); date texts are
/// converted by the data layer (an empty one is stored as Null). Errors of the database and
/// of the outside components reach the caller unchanged.
class vuvIVURevision : public RecordObject
{
public:
    vuvIVURevision();

    /// Creates a revision of `DocumentID` with status 1 when `current`, else 2, routing
    /// position 0, and `EffectiveDate` from `dateEffective` (Null when empty). Returns its new
    /// `RevisionID`. The row is stored whole or not at all.
    qint32 Add(const QString &DocumentID, const QString &RevisionLevel, const QString &user1,
               const QString &user2, const QString &ChangeDescription, const QString &location,
               bool current, const QString &responsibleid, const QString &dateEffective = {});

    /// Writes a revision's level, date, user fields, change description and location. An empty
    /// `EffectiveDate` clears the stored date, except that a current revision (status 1) then
    /// gets today's date. A `location` that is not blank must name an existing file, else the
    /// plain error 55666 is raised before anything is written. An unknown `RevisionID` changes
    /// nothing.
    void SaveData(qint32 RevisionID, const QString &RevisionLevel, const QString &user1,
                  const QString &user2, const QString &ChangeDescription, const QString &location,
                  const QString &EffectiveDate = {});

    /// Reads a revision into the in/out parameters, with its approval list in `approvals` and
    /// its status text in `statusstring`. Returns false, changing no parameter, when the
    /// revision does not exist.
    bool LoadRevisionData(qint32 RevisionID, QString &DocumentID, qint16 &RoutingStatus,
                          qint16 &RevisionStatus, QString &RevisionLevel, QString &user1,
                          QString &user2, QString &EffectiveDate, QString &ChangeDescription,
                          QString &location, QString &statusstring,
                          std::shared_ptr<Recordset> &approvals);

    /// The status text of the current row of `rs` (a `Revisions` row); "" for an unknown code.
    QString RevStatusDescription(Recordset &rs);

    /// The revision's row; the caller owns the recordset.
    std::shared_ptr<Recordset> GetRevRS(qint32 RevID);
    /// The revision's approval list in ascending `ListOrder`; the caller owns the recordset.
    std::shared_ptr<Recordset> GetRevApprovalList(qint32 id);
    /// The same as GetRevApprovalList.
    std::shared_ptr<Recordset> approvals(qint32 RevisionID);

    /// The revision's file location as text ("" when it has none); Empty when there is no
    /// such revision. `RevisionID` must be a whole number (DataError 13 otherwise).
    QVariant GetRevFileName(const QString &RevisionID);

    /// Deletes the revision with its approval list, in one transaction. Returns false, deleting
    /// nothing, when the revision is current (status 1, or some document's `CurrentRevID`) or
    /// when the deletion fails.
    bool DeleteRevision(qint32 id);

    /// Points the released copy `ReleaseID` to the revision `RevisionID`. Both must be whole
    /// numbers (DataError 13 otherwise). The result is always false.
    bool SetUsersRevisionTo(const QString &ReleaseID, const QString &RevisionID);

private:
    std::shared_ptr<Recordset> open(const QString &sql, const QVariantList &params = {});
    Connection &database() const;
    DataConnection &connection() const;
    QString userName(const QString &userId) const;
    /// The name of the approver at the routing position of `list`, which is left on that row;
    /// empty when the list has no rows.
    QString approverAt(Recordset &list, int routingStatus) const;
};
