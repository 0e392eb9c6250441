#pragma once

#include "dataserver/RecordObject.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <memory>

class clsManualQuery;
class Connection;
class DataConnection;
class QueryStore;
class Recordset;

/// The manuals of a session: the register `Manuals`, the order of each manual's contents
/// (`ManualContents.Position`), the lists around one manual and one user's manuals, the copy
/// numbers of its hard copies, and the stored manual queries (`ManualQuerys`).
///
/// The session creates one manual object, sets `oZAD`, opens it on the session's database and
/// hands it out as its `Manual`. `OpenConnection` must run before any other member.
///
/// Text fields are written through SetFieldValue (the empty text as Null) and read back with
/// Null as "". Values are bound, never placed into SQL text; the column names that callers
/// pass (`Fields`, `SortFields`, `FieldName`) must be columns of the tables selected, else
/// DataError 3265. Only a `cSQL` handed to Records or RecordsWithContents runs as it is
/// given: it is the program's own selection text.
///
/// The members that take an optional recordset `rs` work on it and leave it open, positioned
/// on the row they found or added; `rs` must be a recordset of the session's database.
/// Errors of the database and of the outside components reach the caller unchanged; changes
/// of several rows happen whole or not at all.
class vuvIVUManual : public RecordObject
{
public:
    vuvIVUManual();
    ~vuvIVUManual() override;

    // Lists of manuals.

    /// The list of manuals.
    /// - A `cSQL` that is not blank is opened as it is; the other arguments are not used.
    /// - Otherwise an empty `SortFields` becomes "ManualName" and an empty `Fields` "*", and
    ///   the selection is "Select <Fields> from Manuals <criteria> Order By <SortFields>",
    ///   the criteria being those of the stored query `filterid` (which `cSQL` receives), or
    ///   none for `filterid` -1. A stored query that does not exist (deleted while a list
    ///   offered it) is refused with 3167 (recordGone).
    /// `SortFields` may follow a column by ASC or DESC.
    std::shared_ptr<Recordset> Records(qint32 filterid, QString &SortFields, QString &cSQL,
                                       QString &Fields);
    /// Records without writing back into the caller's texts.
    std::shared_ptr<Recordset> Records(qint32 filterid = 0, const QString &SortFields = {},
                                       const QString &cSQL = {}, const QString &Fields = {});

    /// The stored query `QueryID`.
    std::unique_ptr<clsManualQuery> GetQuery(qint32 QueryID);
    /// Stores a new query called "<<New Query>>", the logged-in user's, and returns it (with
    /// the rights QueryStore asks).
    std::unique_ptr<clsManualQuery> NewQuery();
    /// Writes the criteria of `oquery` into its stored row.
    void SaveQuery(clsManualQuery &oquery);

    /// One row for each document of each manual, the manual's columns and the document's side
    /// by side, with the criteria of the stored query `filterid` (always loaded; `cSQL`
    /// receives them; 3167 when there is no such query). An empty `SortFields` sorts by manual
    /// name, position in the manual and then document number or title (application option
    /// `aoDocSortByNum`); an empty `Fields` becomes "Manuals.* , Documents.*". A `cSQL` that is not
    /// blank is opened as it is.
    std::shared_ptr<Recordset> RecordsWithContents(qint32 filterid, QString SortFields,
                                                   QString &cSQL, QString &Fields);
    /// RecordsWithContents without writing back into the caller's texts.
    std::shared_ptr<Recordset> RecordsWithContents(qint32 filterid = 0,
                                                   const QString &SortFields = {},
                                                   const QString &cSQL = {},
                                                   const QString &Fields = {});

    /// The row of the manual `ManualID`.
    std::shared_ptr<Recordset> Record(const QString &ManualID);

    // One manual.

    /// Reads the manual `ManualID` into the other parameters (Null as ""). Without `rs` it
    /// reads the database (2703 unless exactly one row has that ManualID); with `rs` it finds
    /// the row in `rs`, reads it again as it is stored now (Recordset::Resync, so `rs` shows
    /// it too) and leaves `rs` on it (2702 when `rs` has no rows, 2701 when the manual is not
    /// among them, 3167 when another session deleted the row `rs` holds). On an error the
    /// parameters keep their values.
    void LoadData(const QString &ManualID, QString &ManualName, QString &user1, QString &user2,
                  QString &user3, QString &user4, QString &Notes,
                  const std::shared_ptr<Recordset> &rs = nullptr);

    /// Writes the manual's name, user fields and notes; finds the row as LoadData does, with
    /// the errors 2704 .. 2706, and 3167 when another session deleted the row `rs` holds.
    /// `valuesRead` holds what the caller read of these fields, by column (`ManualName`,
    /// `ManUser1` .. `ManUser4`, `ManUserMemo`), as LoadData gave them: only the fields whose
    /// texts differ from the ones read (without them, from the row's) are written, and a field
    /// that another session changed since it was read refuses the save with 3197 (see
    /// Recordset::Update); other sessions' changes to other fields stay.
    /// Each field whose text changes needs its user right
    /// (urEditManualName, urEditManualUser1 .. urEditManualUser4, urEditManualNotes); without
    /// it the save is refused with LoginProfile::AccessDenied and writes nothing.
    void SaveData(const QString &ManualID, const QString &ManualName, const QString &user1,
                  const QString &user2, const QString &user3, const QString &user4,
                  const QString &Notes, const std::shared_ptr<Recordset> &rs = nullptr,
                  const QVariantMap &valuesRead = {});

    /// Creates a manual and returns its ManualID: the logged-in user's `UserID` followed by
    /// the moment of creation as "MMDDYYhhmmss", moved on to the next free second when that
    /// identifier is taken. With `rs` the row is added to `rs`, which is left on it. Needs the
    /// right `urCreateNewManual` (LoginProfile::AccessDenied).
    QString Add(const QString &ManualName, const QString &user1, const QString &user2,
                const QString &user3, const QString &user4, const QString &Notes,
                const std::shared_ptr<Recordset> &rs = nullptr);

    /// Creates a manual as Add does and, in the same transaction, puts the documents
    /// `documents` into it (AddDocument) and releases a hard copy to each of `holders` in turn
    /// (ReleaseNextCopy). A relation that its rules refuse is left out
    /// and its description listed in the result (RecordObject::tryRelation); any other error
    /// undoes the whole creation.
    CreatedRecord AddWithContents(const QString &ManualName, const QString &user1,
                                  const QString &user2, const QString &user3, const QString &user4,
                                  const QString &Notes, const QStringList &documents,
                                  const QStringList &holders,
                                  const std::shared_ptr<Recordset> &rs = nullptr);

    /// The field `FieldName` of the manual (Null staying Null); Empty when there is no such
    /// manual.
    QVariant Value(const QString &ManualID, const QString &FieldName);
    /// The same for the manual whose counter `ID` is `id`.
    QVariant IDValue(qint32 id, const QString &FieldName);
    /// Writes `Value` unchanged into the field `FieldName` of the manual; nothing when there is
    /// no such manual. The result is always Empty. Needs the field's right, as SaveData; a
    /// field that no right names (`ManualID`) needs a super user or administrator.
    QVariant SetValue(const QString &ManualID, const QString &FieldName, const QVariant &Value);

    /// Deletes the manual `id` with its contents, its hard copies and the entries of it on
    /// personal lists, in one transaction. When `rs` holds the manual its row is deleted
    /// through `rs`. Needs the right `urDeleteManual` (LoginProfile::AccessDenied).
    void Delete(const QString &id, const std::shared_ptr<Recordset> &rs = nullptr);

    /// True when the manual has contents.
    bool HasContents(const QString &ManualID);

    // Lists around one manual.

    /// The manual's documents in the manual's order (see RepositionContents): every column of
    /// `Documents`, through which the caller can store changes; with `AllFields` and
    /// `WithManID` also `ManualContents.ManualID`, read-only.
    std::shared_ptr<Recordset> Contents(const QString &Manid, bool AllFields,
                                        bool WithManID = false);

    // The manual's contents and copies. Each forwards to the session's member that decides
    // them (DocumentManualRelation, ManualUserRelation), with its rights rules and refusals.

    /// Puts the document into the manual.
    bool AddDocument(const QString &Manid, const QString &docid);
    /// Releases hard copy `CopyNumber` of the manual to the user.
    bool ReleaseCopy(const QString &Manid, const QString &UserID, const QString &CopyNumber);
    /// Releases a copy of the manual to the user (a hard copy, or with `HardCopy` false an
    /// entry of the personal list) under the number NextCopyNumber gives, and returns that
    /// number. The number is taken and the copy stored in one write transaction, so two
    /// releases never share a number, however many sessions release at once.
    QString ReleaseNextCopy(const QString &Manid, const QString &UserID, bool HardCopy = true);
    /// Puts the manual on the user's personal list, as copy "-1".
    bool AddUser(const QString &Manid, const QString &UserID);
    /// Takes the manual off the user's personal list, whatever copy number its entry carries
    /// (an entry made by vuvIvuUser::ReleaseMan has one).
    bool RemoveUser(const QString &Manid, const QString &UserID);
    /// Takes the document out of the manual.
    bool RemoveDocument(const QString &Manid, const QString &docid);
    /// Takes back the user's hard copy `CopyNumber` and no other: a blank number is that
    /// copy's number, and the empty text stands for a copy without a number.
    bool CollectCopy(const QString &Manid, const QString &UserID, const QString &CopyNumber);
    /// The manual's hard copies, one row per copy (`UserID`, `CopyNumber`) in the order they
    /// were released; with `AllFields` the user records of their holders.
    std::shared_ptr<Recordset> Copies(const QString &Manid, bool AllFields);
    /// The users who keep the manual on their personal lists (`UserID`); with `AllFields`
    /// their user records, or nullptr when there are none.
    std::shared_ptr<Recordset> Users(const QString &Manid, bool AllFields);

    /// Moves the document `docid` to place `position` (1 for the first) of the manual's order,
    /// which is by `Position`, and among equal positions by the documents' order of the lists
    /// (number or title, the option aoDocSortByNum); documents without a `Documents` row take
    /// no place. The document gets a `Position` halfway between the rows that now hold places
    /// `position` - 1 and `position`. When that leaves too little room, the manual is renumbered 0,
    /// S, 2S, ... with S = 99 / number of documents. 2730 when the manual has no contents, 3167
    /// when it no longer exists (recordGone); a place outside the contents fails with the data
    /// layer's error (NoCurrentRecord) and changes nothing.
    void RepositionContents(const QString &ManualID, const QString &docid, qint16 position);

    // Manuals held by one user.

    /// The manuals that the user `id` holds: one row per manual, copy number and kind
    /// (`ManualID`, `CopyNumber`, `ManualName`, `HardCopy`), by manual name. `HardCopies` and
    /// `VirtualCopies` choose the kinds; nullptr when both are false.
    std::shared_ptr<Recordset> PersonalManuals(const QString &id, bool VirtualCopies = true,
                                               bool HardCopies = true);
    /// The `Manuals` rows of the manuals that PersonalManuals lists, each once, by name: the
    /// browse list of the manual window, which stores its changes through it.
    std::shared_ptr<Recordset> PersonalManualsForView(const QString &id, bool VirtualCopies = true,
                                                      bool HardCopies = true);

    // Copy numbers of hard copies.

    /// True when a hard copy of the manual carries the copy number `CopyNum`.
    bool DuplicateCopyNumber(const QString &ManualID, const QString &CopyNum);
    /// A copy number that no hard copy of the manual carries: "0001" for the first copy,
    /// otherwise the one following the number of the copy released last (IncrementString),
    /// counted on past numbers that are taken. Nothing is reserved: ReleaseNextCopy takes a
    /// number and stores its copy in one transaction.
    QString NextCopyNumber(const QString &Manid);
    /// Gives the hard copy of the manual numbered `OldNumber` (the empty text for a copy without
    /// a number), held by `UserID` or, when it is empty, by anyone, the number `NewNumber`
    /// less its leading and trailing blanks; personal-list entries keep their numbers. A blank
    /// `NewNumber` is refused (5, invalid argument); otherwise the number is not tested
    /// (DuplicateCopyNumber serves for that). Needs the right
    /// `urEditManualCopyNumbersOfReleasedManuals` (LoginProfile::AccessDenied), and a manual
    /// that still exists (3167, recordGone).
    void ChangeCopyNumber(const QString &ManualID, const QString &OldNumber,
                          const QString &NewNumber, const QString &UserID = {});

private:
    /// Which member finds a row, for its error numbers and texts.
    struct Lookup;

    QueryStore &queries() const;
    std::unique_ptr<clsManualQuery> loadQuery(qint32 QueryID);
    /// The criteria of the stored query whose manuals `source` lists (recordGone when it is
    /// gone).
    QString listedCriteria(qint32 QueryID, const QString &source);
    /// The column of `Documents` that orders documents in lists, and documents of equal
    /// positions in a manual: DocumentNumber or DocumentTitle, as the option aoDocSortByNum says.
    QString documentOrder() const;
    /// The checked `Fields` or `SortFields` text: each item a column of `tables`, "*" or
    /// "Table.*"; with `sortOrder` a column may be followed by ASC or DESC.
    QString checkedColumns(const QString &list, const QStringList &tables, bool sortOrder,
                           const QString &source) const;
    /// A text field of a manual and the text given for it.
    struct FieldEdit
    {
        QString field;
        QString text;
    };
    /// The text fields that Add and SaveData write, with the texts given for them.
    static QList<FieldEdit> manualFields(const QString &ManualName, const QString &user1,
                                         const QString &user2, const QString &user3,
                                         const QString &user4, const QString &Notes);

    /// Makes the manual's row the working recordset's current row (see LoadData).
    void findManual(const QString &ManualID, const std::shared_ptr<Recordset> &rs,
                    const Lookup &lookup);
    /// Writes the texts into the working recordset's current row.
    void writeFields(const QList<FieldEdit> &edits);
    /// Refuses `source` (LoginProfile::AccessDenied) unless the logged-in user may edit the
    /// field `FieldName` (see SaveData).
    void requireEditRight(const QString &FieldName, const QString &source) const;
    QVariant fieldOf(const QString &sql, const QVariant &key, const QString &FieldName);

    /// The selection that LoadData, SaveData, Add, Value, SetValue and IDValue work on.
    std::shared_ptr<Recordset> m_working;
};
