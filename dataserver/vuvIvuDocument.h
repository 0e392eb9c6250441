#pragma once

#include "dataserver/RecordObject.h"
#include "dataserver/Rights.h"
#include "outside/vavuvi/UserServer.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <memory>

class clsDocumentQuery;
class Connection;
class DataConnection;
class Recordset;

/// What a new document is made of (see vuvIvuDocument::AddWithRelations): the values Add
/// takes, and the users and manuals it is given at once.
struct NewDocumentData
{
    QString UserID, title, number, user1, user2, user3, user4, Notes, location, RevisionLevel,
        EffectiveDate;
    bool RevReady = true;
    bool Controlled = true;
    bool Secured = false;
    /// Users who receive a hard copy.
    QStringList copies;
    /// Manuals the document goes into.
    QStringList manuals;
    QStringList owners;
    /// The approval list, in order.
    QStringList approvers;
    /// Users who get the document on their personal lists.
    QStringList listUsers;
};

/// The documents of a session: the register `Documents`, the lists that hang on one document
/// and on one user's copies, the order of a document's approvers, and the stored document
/// queries.
///
/// The session creates one document object, sets `oZAD`, opens it on the session's database
/// and hands it out as its `Document`. `OpenConnection` must run before any other member.
///
/// Text fields are written through SetFieldValue (the empty text as Null) and read back with
/// Null as "". Dates are given and returned as short date texts ("MM/dd/yyyy").
///
/// Values are bound, never placed into SQL text; the field names that callers pass (`Fields`,
/// `SortFields`, `FieldName`) must be columns of `Documents`. Only the `cSQL` that a caller
/// hands to Records runs as it is given: it is the program's own selection text.
///
/// The members that take an optional recordset `rs` work on it and leave it open, positioned
/// on the row they found or added. Errors of the database and of the outside components reach
/// the caller unchanged; changes of several rows happen whole or not at all.
class vuvIvuDocument : public RecordObject
{
public:
    vuvIvuDocument();

    /// The list of documents.
    /// - A `cSQL` that is not blank is opened as it is (the program's own selection).
    /// - Otherwise, for a `filterid` other than 0, the stored query `filterid` selects
    ///   "Select <Fields> from Documents <criteria> Order By <SortFields>"; an empty
    ///   `SortFields` becomes "DocumentTitle" and an empty `Fields` "*". Users who are not
    ///   super users see no secured document. `cSQL` receives the criteria used, filter
    ///   included, and `SortFields` and `Fields` what was used. `filterid` -1 is no stored
    ///   query (every document); a stored query that does not exist (deleted while a list
    ///   offered it) is refused with 3167 (recordGone).
    /// - Otherwise there is no list (nullptr).
    /// `Fields` and `SortFields` name columns of `Documents` (a column may be followed by ASC
    /// or DESC in `SortFields`); any other text is refused with DataError 3265.
    std::shared_ptr<Recordset> Records(qint32 filterid, QString &SortFields, QString &cSQL,
                                       QString &Fields);
    /// Records without writing back into the caller's texts.
    std::shared_ptr<Recordset> Records(qint32 filterid = 0, const QString &SortFields = {},
                                       const QString &cSQL = {}, const QString &Fields = {});

    /// The row of the document `id`; the caller owns the recordset.
    std::shared_ptr<Recordset> Record(const QString &id);

    /// Reads the document `docid` into the parameters `title` .. `currentRevID` (which keeps
    /// its value when the stored one is Null). Without `rs` it reads the database (2603 when
    /// there is no such document); with `rs` it finds the row in `rs`, reads it again as it is
    /// stored now (Recordset::Resync, so `rs` shows it too) and leaves `rs` on it (2602 when
    /// `rs` has no rows, 2601 when the document is not among them, 3167 when another session
    /// deleted the row `rs` holds).
    void LoadData(const QString &docid, QString &title, QString &number, QString &RevisionLevel,
                  QString &EffectiveDate, QString &user1, QString &user2, QString &user3,
                  QString &user4, QString &Notes, bool &securitylevel, QString &location,
                  bool &Controlled, qint32 &currentRevID,
                  const std::shared_ptr<Recordset> &rs = nullptr);

    /// Creates a document with its first revision, in one transaction, and returns its
    /// DocumentID: `UserID` followed by the moment of creation as "MMDDYYhhmmss", moved on to
    /// the next free second when that identifier is taken. The first revision is current when
    /// `RevReady`; the document then carries its level, date (none for an empty
    /// `EffectiveDate`) and `CurrentRevID`. An
    /// uncontrolled document (`Controlled` false) has `CurrentRevID` 0, level "Uncontrolled" and
    /// no date. `Secured` sets `SecurityLevel`; `securitylevel` is not read. With `rs` the row
    /// is added to `rs`, which is left on it. Needs the user right to create documents
    /// (refused with LoginProfile::AccessDenied).
    QString Add(const QString &UserID, const QString &title, const QString &number,
                const QString &user1, const QString &user2, const QString &user3,
                const QString &user4, const QString &Notes, qint16 securitylevel,
                const QString &location, const QString &RevisionLevel, const QString &EffectiveDate,
                bool RevReady, bool Controlled = false, bool Secured = false,
                const std::shared_ptr<Recordset> &rs = nullptr);

    /// Creates a document as Add does and, in the same transaction, releases its hard copies,
    /// puts it into its manuals, adds its owners, its approvers and its personal-list entries,
    /// in that order, each through the member that decides it (ReleaseCopy, IntoManual,
    /// AddOwner, AddApprover, AddUser). A relation that its rules refuse is left out and its
    /// description listed in the result (RecordObject::tryRelation). When no owner went in, the
    /// creator becomes the owner (AddCreatorAsOwner). Any other error undoes the whole
    /// creation: the document is made whole or not at all.
    CreatedRecord AddWithRelations(const NewDocumentData &data,
                                   const std::shared_ptr<Recordset> &rs = nullptr);

    /// Writes the document's title, number, user fields, notes, `Secured`, `Controlled` and
    /// location; level, date and current revision stay. Finds the row as LoadData does, with
    /// the errors 2604 .. 2606, and 3167 when another session deleted the row `rs` holds. The
    /// result is always 0.
    /// `valuesRead` holds what the caller read of these fields, by column (`DocumentTitle`,
    /// ..., `Location`, `SecurityLevel`, `Controlled`), as LoadData gave them: a field is
    /// changed when its value differs from the one read (without one, from the row's), only
    /// changed fields are written, and a field that another session changed since it was read
    /// refuses the save with 3197 (see Recordset::Update); other sessions' changes to other
    /// fields stay.
    /// Each field whose value changes needs the right to edit it: its user right, or the
    /// document's ownership while owners hold its owner right (see vuvIVU::OwnerAccess).
    /// Without one the save is refused with LoginProfile::AccessDenied and writes nothing;
    /// unchanged fields need no right.
    qint16 SaveData(const QString &id, const QString &title, const QString &number,
                    const QString &user1, const QString &user2, const QString &user3,
                    const QString &user4, const QString &Notes, bool Secured, bool Controlled,
                    const QString &location, const std::shared_ptr<Recordset> &rs = nullptr,
                    const QVariantMap &valuesRead = {});

    /// The document's hard copies (with their manual and revision), or with `AllFields` the
    /// user records of their holders.
    std::shared_ptr<Recordset> Copies(const QString &docid, bool AllFields = false);
    /// The manuals that contain the document (`ManualID`, `ManualName`, or with `AllFields`
    /// every column of `Manuals`).
    std::shared_ptr<Recordset> Manuals(const QString &docid, bool AllFields = false);
    /// The document's owners in the order they were added (`UserID`, or with `AllFields` their
    /// user records). `IncludeDocID` is not read.
    std::shared_ptr<Recordset> Owners(const QString &docid, bool AllFields = false,
                                      bool IncludeDocID = false);
    /// The document's approvers in their order of approval, ascending `ListOrder` and those
    /// of equal order as they were added (its `Routing` rows; with `AllFields` their user
    /// records, in the same order).
    std::shared_ptr<Recordset> Approvers(const QString &docid, bool AllFields = false);
    /// The users who hold the document on their personal lists, or with `AllFields` their
    /// user records.
    std::shared_ptr<Recordset> Users(const QString &docid, bool AllFields = false);

    /// Takes the document out of every manual and removes its hard copies, its approvers and
    /// every revision but the current one (with their approval lists), in one transaction. The
    /// document row, its owners and the entries on personal lists stay. Needs the right to
    /// change the controlled setting (user right, or owner right for owners).
    void MakeUnControlled(const QString &docid);

    /// The document's revisions by effective date.
    std::shared_ptr<Recordset> DocRevisions(const QString &docid);

    // The document's relations and releases. Each forwards to the session's member that
    // decides them (DocumentManualRelation, OwnsRelation, ApprovesRelation,
    // DocumentUserRelation), with its rights rules and refusals, and returns its result.

    /// Releases a hard copy of the document to the user; `ReleaseID` receives the release.
    bool ReleaseCopy(const QString &docid, const QString &UserID, qint32 &ReleaseID);
    /// Puts the document on the user's personal list; `ReleaseID` receives the release.
    bool AddUser(const QString &docid, const QString &UserID, qint32 &ReleaseID);
    bool IntoManual(const QString &docid, const QString &ManualID);
    bool AddOwner(const QString &docid, const QString &UserID);
    /// Makes the logged-in user the first owner of a document the user has just created: the
    /// document's identifier must be the user's UserID followed by its creation stamp, and the
    /// document must have no owner yet. No further right is needed, as creating a document
    /// makes its creator its owner. Refused with LoginProfile::AccessDenied otherwise.
    void AddCreatorAsOwner(const QString &DocumentID);
    bool AddApprover(const QString &docid, const QString &UserID);
    /// Takes back the release `cReleaseID`, a hard copy.
    bool CollectCopy(qint32 cReleaseID);
    /// Takes back the release `cReleaseID`, an entry of a personal list.
    bool RemoveUser(qint32 cReleaseID);
    bool OutofManual(const QString &docid, const QString &ManualID);
    bool RemoveApprover(const QString &docid, const QString &UserID);
    bool RemoveOwner(const QString &docid, const QString &UserID);

    /// Moves the approver `OldPosition` to the place just before the approver `NewPosition` in
    /// the document's order of approval (Approvers()): it takes the order halfway between the
    /// target's and that of the approver before it (0 for none; an empty order counts 0). When
    /// that gap is used up (equal or empty orders) the list is numbered afresh in its new
    /// order, so the approver moves all the same; the order of the other approvers is kept.
    /// The result is always false. An `OldPosition` or `NewPosition` that is no approver of the
    /// document is refused with no current row (3021) and changes nothing. Needs the user right to
    /// assign approvers, or for owners the owner right to change the order of the approval list.
    bool ChangeListOrder(const QString &docid, const QString &OldPosition,
                         const QString &NewPosition);

    /// The stored query `QueryID`.
    std::unique_ptr<clsDocumentQuery> GetQuery(qint32 QueryID);
    /// Stores a new query called "<<New Query>>", the logged-in user's, and returns it (with
    /// the rights QueryStore asks).
    std::unique_ptr<clsDocumentQuery> AddQuery();
    /// Writes the criteria of `oquery` into its stored row.
    void SaveQuery(clsDocumentQuery &oquery);
    /// Deletes the stored query `id` (with the rights QueryStore asks).
    void DeleteQuery(qint32 id);

    /// Writes `Value` unchanged into the field `FieldName` of the document `docid`; nothing
    /// when there is no such document. Needs the right to edit the field, as SaveData; the
    /// current revision's level and date also the rights to edit them in a revision
    /// (urEditChangeDescription, urEditEffectiveDate), and the other fields that SaveData does
    /// not write are the owners' (vuvIvuUser::UserIsOwner).
    void SetValue(const QString &docid, const QString &FieldName, const QVariant &Value);

    /// Deletes what hangs on the document `id` (manual contents, revisions with their approval
    /// lists, owners, approvers, copies), and with `DeleteFromDocTable` its row too, in one
    /// transaction. Needs the user right to delete documents (refused with
    /// LoginProfile::AccessDenied).
    void Delete(const QString &id, bool DeleteFromDocTable = false);

    /// The documents that the user `id` holds, by manual and then by number or title.
    std::shared_ptr<Recordset> PersonalDocuments(const QString &id);
    /// The copies that the user `id` holds: both kinds, only the virtual ones (`HardCopies`
    /// false), or only the hard copies (`VirtualCopies` false).
    std::shared_ptr<Recordset> Personals(const QString &id, bool VirtualCopies = true,
                                         bool HardCopies = true);

    /// The field `FieldName` of the document `docid` (Null staying Null); Empty when there is
    /// no such document.
    QVariant Value(const QString &docid, const QString &FieldName);
    /// The same for the document whose counter `ID` is `id`.
    QVariant IDValue(qint32 id, const QString &FieldName);

    /// True when the document has a `CurrentRevID` greater than 0.
    bool HasCurrentRevision(const QString &DocumentID);

private:
    /// Which member finds a row, for its error numbers and texts.
    struct Lookup;

    /// Refuses `source` (LoginProfile::AccessDenied) unless the logged-in user may edit the field
    /// `FieldName` of the document `docid` (see SaveData).
    void requireEditRight(const QString &docid, const QString &FieldName,
                          const QString &source) const;
    /// Makes the document's row the working recordset's current row (see LoadData).
    void findRow(const QString &key, const std::shared_ptr<Recordset> &rs, const Lookup &lookup);
    /// Runs `statements`, each with `docid` bound, in one transaction.
    void executeForDocument(const QStringList &statements, const QString &docid);
    /// The field `FieldName` of the first row that `sql` selects with `key`; Empty for none.
    QVariant fieldOf(const QString &sql, const QVariant &key, const QString &FieldName);
    /// Numbers the approvers of the working recordset (Approvers()) afresh, with the row at
    /// `from` moved just before the row at `to`.
    void renumberApprovers(int from, int to);
    /// The user records of the UserIDs that `sql` selects for the document, in `order`.
    std::shared_ptr<Recordset> usersOf(const QString &sql, const QString &docid,
                                       UserServer::UsersOrder order = UserServer::UsersOrder::ById);
    /// The document column that lists of a user's copies are sorted by, as a sort term.
    QString documentSortColumn() const;
    /// `list` checked against the columns of `Documents` (see Records).
    QString checkedColumns(const QString &list, bool sortOrder) const;

    /// The selection that LoadData, Add, SaveData, ChangeListOrder, SetValue, Value, IDValue
    /// and HasCurrentRevision work on.
    std::shared_ptr<Recordset> m_working;
};
