#pragma once

#include "dataserver/RecordObject.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>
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
/// Revision status (`RevisionStatus`): eRevisionStatus. Routing position (`RoutingStatus`): 0 when
/// never routed, otherwise the 1-based place, in the approval list read in ascending `ListOrder`,
/// of the approver whose turn it is.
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
    /// Each field whose value changes needs the right to edit it: the change description and
    /// the level urEditChangeDescription, the date urEditEffectiveDate, the data fields
    /// urEditRevUser1 and urEditRevUser2; the owners of the document (vuvIvuUser::UserIsOwner)
    /// may change every field, the location only they. Without it the save is refused with
    /// LoginProfile::AccessDenied and writes nothing.
    void SaveData(qint32 RevisionID, const QString &RevisionLevel, const QString &user1,
                  const QString &user2, const QString &ChangeDescription, const QString &location,
                  const QString &EffectiveDate = {});

    /// Stores the revision row `rs` (a row of GetRevRS) with the edits its caller made to the
    /// fields that SaveData writes: each edit that changes a value read needs the right
    /// that SaveData asks for it. `valuesRead` holds what the caller read of those fields,
    /// by column, in the form the row reads them (Null, not ""): only the fields whose edits
    /// differ from them are written, and one that another session changed since it was read
    /// refuses the save with 3197 (see Recordset::Update). Without them the row's own values
    /// read count. Unlike SaveData the row is stored as edited: a location
    /// that names no file and an empty date of a current revision are kept, as the revision
    /// window's user chose them. A refusal drops the row's pending edit and stores nothing.
    void SaveRevisionRow(Recordset &rs, const QVariantMap &valuesRead = {});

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
    /// The revision's approval list in ascending `ListOrder`, rows of equal order as routing
    /// copied them; the caller owns the recordset.
    std::shared_ptr<Recordset> GetRevApprovalList(qint32 id);
    /// The same as GetRevApprovalList.
    std::shared_ptr<Recordset> approvals(qint32 RevisionID);
    /// The name of the approver of the current row of `approvals` (an approval list,
    /// GetRevApprovalList): the name the user data set has for the user, else the name the
    /// list kept when the user's account was deleted (keepApproverNames); empty without either.
    QString ApproverName(const Recordset &approvals) const;
    /// The revision's approval list as a report shows it, in its order, one row per approver:
    /// `RevID`, `UserID`, `UserName` (ApproverName), `Decision` ("Approved", "Rejected" or
    /// "Pending"), `DateApproved` (only for a decision, as the Approval tab shows it) and
    /// `Notes`. The caller owns the recordset, which is held in memory.
    std::shared_ptr<Recordset> ApprovalsForReport(qint32 RevisionID);
    /// Keeps the name `name` in every row of the approval lists that stands for the user
    /// `UserID`, so that the lists and the reports still name the approver once the user's
    /// account is deleted. A file made before the lists kept names gets the field first. For
    /// the deletion of a user, inside its transaction.
    void keepApproverNames(const QString &UserID, const QString &name);

    /// The revision's file location as text ("" when it has none); Empty when there is no
    /// such revision. `RevisionID` must be a whole number (DataError 13 otherwise).
    QVariant GetRevFileName(const QString &RevisionID);

    /// The document or revision whose file `path` is, as its users know it: the word for a
    /// document with the document's number and title in quotes for a document's file
    /// (`Document QP-006 "Calibration"`), the word for a revision and its level before it for
    /// a revision's (`Revision D of Document QP-006 "Calibration"`); "" when no document or
    /// revision names the file. Documents come first; the document `exceptDocumentID` is not
    /// looked at (its revisions are). A location names the file when it is the same file
    /// (files::isSameFile) as the one `path` leads to (files::followLinks), whatever the
    /// spelling and through links of any name. FileError when `path` is a loop of links.
    QString FileOwner(const QString &path, const QString &exceptDocumentID = {});

    /// Deletes the revision with its approval list, in one transaction. Returns false, deleting
    /// nothing, when the revision is current (status 1, or some document's `CurrentRevID`) or
    /// when the deletion fails.
    bool DeleteRevision(qint32 id);

    /// Points the released copy `ReleaseID` to the revision `RevisionID`. Both must be whole
    /// numbers (DataError 13 otherwise). The result is always false; an unknown release
    /// changes nothing. Needs the right to change the revision level of one's own released
    /// copies (for a copy the logged-in user holds) or of others' (any other copy), or
    /// ownership of the document with the owner right orChangeReleaseRevisionLevel
    /// (LoginProfile::AccessDenied otherwise). A revision of another document, or none, is
    /// refused with AccessDenied too.
    bool SetUsersRevisionTo(const QString &ReleaseID, const QString &RevisionID);

    // The revision road: approval routing and setting the current revision.
    //
    // The routing members work on the caller's open recordsets: the revision's row (GetRevRS)
    // and its approval list in ascending `ListOrder` (GetRevApprovalList). They change fields
    // of the caller's revision row and leave it unstored: the caller stores it. Approval
    // status (`ApprovalStatus`): eApprovalStatus. Notices are rows of the
    // action table handed to the session's action link; its errors reach the caller.

    /// Starts the routing of the revision on the current row of `rs`. At its first routing
    /// the document's approvers (`Routing`) become the revision's approval list; later
    /// routings set every row of that list back to pending and keep the rest. The row gets
    /// routing position 1 and status 3, or status 4 when the list is empty. With `sendaction`
    /// the first approver is notified. Always Empty.
    QVariant RouteForApproval(Recordset &rs, bool sendaction);

    /// Records that the logged-in user `CurrentUserID` approves for the approver
    /// `UserApproveForID`, then works out the next step (NotifyNextapprover, with
    /// `sendaction`). With aoApproveInOrder on only the approver at the routing position can
    /// be approved (false otherwise, nothing changed), and the row also records who acted and
    /// when; with it off only the row's status is written. Refused with
    /// LoginProfile::AccessDenied, before anything changes, unless `CurrentUserID` is the
    /// logged-in user, the row awaits approval (status 3), CanApprove allows it and the
    /// approver has not decided yet in this round (requireUndecided), and with
    /// EngineError::WriteConflict when the stored state is no longer the one the row read.
    bool ApproveRevision(Recordset &rsrevisions, const QString &CurrentUserID,
                         const QString &UserApproveForID, Recordset &rsApprovals,
                         bool sendaction = false);

    /// The same as ApproveRevision, recording a rejection for `UserRejectforID`.
    bool RejectRevision(Recordset &rsrevisions, const QString &CurrentUserID,
                        const QString &UserRejectforID, Recordset &rsApprovals,
                        bool sendaction = false);

    /// Works out what the approval list now means for the revision. A rejected row makes it
    /// rejected (status 5); with `sendaction` and aoNotifyApprovalReq its responsible user is
    /// told. Otherwise the first pending row becomes the routing position, and with
    /// `sendaction`, aoNotifyApprovalReq and aoSendActions that approver is told; the list is
    /// left on that row. With no row pending the revision is approved (status 4). Moving to
    /// the list's first row stores an approval row the caller has just changed.
    void NotifyNextapprover(Recordset &rsrevisions, Recordset &rsApprovals, bool sendaction);

    /// True when `UserID` may approve or reject the revision now for `ApprovingForID`: always
    /// for a logged-in super user; otherwise only while the revision awaits approval, for an
    /// owner of its document when the owner right oroverrideapproval is on, or for the
    /// approver at the routing position acting for themself.
    bool CanApprove(const QString &UserID, qint32 RevisionID, const QString &ApprovingForID);

    /// The UserID of the approver whose turn it is on the revision as stored now: the row of
    /// its approval list at its routing position. Empty when the revision does not await
    /// approval (status 3) or the position names no row.
    QString approverInTurn(qint32 RevisionID);

    /// Keeps `Notes` (the empty text as Null) in the row of `UserID` in the revision's
    /// approval list; nothing when the user is not on the list. Only the approver's own notes,
    /// or the notes of an approver the logged-in user may approve for now (CanApprove), are
    /// kept; others are refused with LoginProfile::AccessDenied.
    void SaveApprovalNotes(const QString &Notes, const QString &UserID, qint32 RevID);

    /// Refuses `source` (LoginProfile::AccessDenied) when the approver `approverId` has
    /// approved or rejected the revision `RevisionID` already in this round of routing, as
    /// stored now: an approver decides once in each round.
    void requireUndecided(qint32 RevisionID, const QString &approverId, const QString &source);

    /// Refuses a command of the revision road on `rs` (EngineError::WriteConflict) when the
    /// stored revision's status or routing position is no longer the one `rs` read: another
    /// session routed, decided or set it current since. A revision that is gone is refused with
    /// EngineError::RecordDeleted. Each command of the road checks it in its own transaction;
    /// a caller whose own test of a command fails asks it to tell why.
    void requireStateAsRead(Recordset &rs, const QString &source) const;

    /// Makes the revision on the current row of `rsRevision` the current revision of its
    /// document. `rsDocuments` must contain the document (else error 40, nothing changed);
    /// when it is null the document's row is opened into it. Every other current revision of
    /// the document becomes out of date (status 0), the revision becomes current (status 1,
    /// today's date), and the document row takes its level, today's date and its id: all in
    /// one transaction, both rows stored. `rsDocuments` is then back on the row it stood on,
    /// or on the document. Afterwards, with `SendActions` and aoSendActions, the holders of
    /// the document's copies are told, as aoNotifyHCUsers and aoNotifyVirtualUsers choose; a
    /// failure to tell them is raised with the change already in place. Needs a logged-in
    /// super user, the right urSetCurrentRevision, or an owner of the document
    /// (LoginProfile::AccessDenied otherwise, before anything changes). A revision whose stored
    /// state is no longer the one `rsRevision` read is refused (requireStateAsRead), before
    /// anything changes and nobody told.
    /// `beforeCommit`, when given, runs inside the transaction once both rows are stored: a
    /// caller that puts the revision's file in place does it there, so that an error it throws
    /// undoes the change, and a failed commit comes after the file was placed.
    /// `replacedFileKeptAt`, when given, is where the caller kept a copy of the document's file
    /// for the revision being replaced (the document's current one as stored, whose own file is
    /// none or the document's): that revision's location becomes it in the same transaction,
    /// as part of the change, which needs no right beyond setting the revision current. A
    /// document that has no such revision any more is refused with EngineError::WriteConflict.
    void SetAsCurrentRevision(Recordset &rsRevision, std::shared_ptr<Recordset> &rsDocuments,
                              bool SendActions, const std::function<void()> &beforeCommit = {},
                              const QString &replacedFileKeptAt = {});

    /// Refuses (LoginProfile::AccessDenied) a user who may not set a current revision of the
    /// document `documentId`: one who is neither a super user, nor holds the right
    /// urSetCurrentRevision, nor owns the document. Set as Current asks it before it writes
    /// any file.
    void requireSetCurrentRight(const QString &documentId);

private:
    QString userName(const QString &userId) const;
    /// Refuses, before anything is stored, an edit of `edited` that changes one of the values
    /// `stored` holds (in the order of the fields SaveData writes) without its right.
    void requireEditRights(Recordset &edited, const QVariantList &stored,
                           const QString &DocumentID) const;
    /// The name of the approver at the routing position of `list`, which is left on that row;
    /// empty when the list has no rows.
    QString approverAt(Recordset &list, int routingStatus) const;

    // The revision road.

    /// One notice: a row of the action table.
    struct Notice
    {
        QString assigneeId;
        QString subject;
        QString description;
        QString reference;
    };
    bool recordDecision(Recordset &rsrevisions, const QString &CurrentUserID,
                        const QString &approverId, Recordset &rsApprovals, bool sendaction,
                        int decision, bool approveInOrder, const QString &source);
    /// Refuses `source` with LoginProfile::refusal.
    [[noreturn]] void refuse(const QString &source, const QString &description) const;
    void requireDecisionRight(Recordset &rsrevisions, const QString &CurrentUserID,
                              const QString &approverId, const QString &source);
    /// Points the revision that `newCurrentId` replaces as the current one of `documentId` at
    /// `keptAt`, the copy of the document's file kept for it. Runs in the change's transaction.
    void pointReplacedAt(const QString &documentId, const QVariant &newCurrentId,
                         const QString &keptAt);
    /// The users' words for a revision and for a document.
    QString revisionWord() const;
    QString documentWord() const;
    /// The document of `row` (its DocumentNumber and DocumentTitle) as FileOwner tells it.
    QString documentNamed(Recordset &row) const;
    /// The title of the document of `revision` ("" when it has none).
    QString documentTitle(Recordset &revision) const;
    void notifyHolders(Recordset &rsRevision, const QString &title, const QString &reference);
    /// Sends `notice` to its assignee, or, with `users`, to each of them.
    void sendNotice(const Notice &notice, Recordset *users = nullptr);
    void writeOriginator(Recordset &action) const;
};
