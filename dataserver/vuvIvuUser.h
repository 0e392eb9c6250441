#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>

class Connection;
class KeywordList;
class LoginProfile;
class QObject;
class Recordset;
class clsUserQuery;
class vuvIVU;

/// A user's record as the user window saves it (vuvIvuUser::SaveUserRecord): the texts of
/// SaveUser(), the user fields of SaveUserFields() and the workgroup of ChangeWorkGroup().
struct UserRecordValues
{
    QString UserName, Alias, Password, title, email;
    /// The user fields by column ("User00" .. "User11").
    QMap<QString, QString> fields;
    /// The workgroup to put the user into; none leaves it as it is.
    std::optional<qint32> WorkgroupID;
    /// Of a record read: vuvIvuUser::passwordStamp() of the user as it was read.
    QString passwordStamp = {};
};

/// The session's user object (`vuvIVU::User`): lists and finds users, reads, writes and
/// creates a user's record with its profile row, runs the stored user queries, lists what a
/// user holds, answers whether a user owns or approves a document, names workgroups and
/// deletes users.
///
/// It has no data server of its own. The user and action data set (the `Users`,
/// `UserConfig`, `UserKeywords` and `UserQueries` tables) is reached through the session's
/// `MainUser`; it is the session's own database, or a second file when the external action
/// system is on. Profiles, workgroups, releases, owners and approvers live in the session's
/// own database. The members that take a recordset work on the caller's rows of `Users`.
///
/// Every value a caller passes is bound as a statement parameter, and column names that come
/// from callers are checked against the table first. Errors of the database and of the
/// outside components reach the caller unchanged. Operations that the system ties to a user
/// right (creating and deleting users, changing a user's fields, workgroup or password, adding
/// keywords) are refused with LoginProfile::AccessDenied unless the logged-in user holds it;
/// the data set's settings (labels) and the removal of keywords are the administrators'.
///
/// Passwords never leave the database: LoadUser() gives PasswordUnchanged for a user who has
/// a password and an empty text for one who has none; SaveUser() and NewUser() store only
/// salted hashes, and PasswordUnchanged handed back leaves the stored password as it is.
class vuvIvuUser
{
public:
    /// The session, set by the session when it creates this object.
    vuvIVU *oZAD = nullptr;

    /// The text LoadUser() gives in place of a stored password. SaveUser() takes it as "leave
    /// the password unchanged"; it holds characters that nobody types into a password box.
    static const QString PasswordUnchanged;

    /// The refusal of a change that would leave the database without a super user (see
    /// lastSuperUserRefusal()).
    static const qint32 NoSuperUserLeft;
    /// The refusal to delete a user who must still approve or reject a revision (see
    /// requireNoPendingApprovals()).
    static const qint32 ApprovalPending;

    /// The users of the user data set.
    /// A `cSQL` of more than blanks is opened as it stands (trusted SQL text of the program).
    /// Otherwise `filterid` 0 gives no recordset, -1 every user, and any other number the
    /// users that the stored user query with that `QueryID` selects; the query's selection
    /// text (" Where ...", or empty) is then written into `cSQL`. `Fields` (a list of `Users`
    /// columns, "*" when empty) and `SortFields` (columns each optionally followed by ASC or
    /// DESC, "UserName" when empty) are checked against the table.
    std::shared_ptr<Recordset> Records(qint32 filterid, const QString &SortFields, QString &cSQL,
                                       const QString &Fields = {});
    /// Records() for a caller that does not want the selection text back.
    std::shared_ptr<Recordset> Records(qint32 filterid = 0, const QString &SortFields = {},
                                       const QString &cSQL = {}, const QString &Fields = {});

    /// The `Users` row of `id` (no row when there is none).
    std::shared_ptr<Recordset> Record(const QString &id);
    /// Does nothing and gives no recordset.
    std::shared_ptr<Recordset> GetRecordset(const QString &cSQL);
    /// The `UserID` of the user whose counter `ID` is `id`; empty when there is none.
    QString UserIDFromID(qint32 id);

    /// The stored user query `QueryID`, loaded from its row.
    std::unique_ptr<clsUserQuery> GetQuery(qint32 QueryID);
    /// A new stored user query named "<<New Query>>", the logged-in user's, loaded from its new
    /// row (with the rights QueryStore asks).
    std::unique_ptr<clsUserQuery> NewQuery();
    /// Writes the criteria of `oquery` into its stored row.
    void SaveQuery(clsUserQuery &oquery);

    /// Searches `rs` forward from its current row (included) for the user `UserID`. When it is
    /// found, its row is read again as it is stored now (Recordset::Resync, so `rs` shows it
    /// too; a user another session deleted counts as not found), `rs` stays on that row, the
    /// texts receive its fields (Null as ""), `Password`
    /// receives PasswordUnchanged or "" (no password stored), `WorkgroupID` the user's
    /// `ZADProfiles.GroupID` ("0" without a profile row or workgroup), and the result is true.
    /// Otherwise `rs` stands past its end, nothing changes and the result is false.
    bool LoadUser(Recordset &rs, const QString &UserID, QString &UserName, QString &Alias,
                  QString &Password, QString &title, QString &email, QString &WorkgroupID);

    /// The `UserID` of the profile row whose `UserName` is `UserName`; empty when none.
    QString UserID(const QString &UserName);

    /// A text that tells whether the user's stored password changed between two reads: empty
    /// while the user has none, and another text each time a password is stored. It tells
    /// nothing of the password itself.
    QString passwordStamp(const QString &UserID);

    /// Searches `rs` as LoadUser() does and writes the texts into the row (an empty text as
    /// Null), then stores it; false when the user is not found. `Password` PasswordUnchanged
    /// leaves the password as it is, and so does "" for a user who has none; any other text
    /// replaces it (by its hash; "" removes it) and needs the right urEditUserPassword, or
    /// urEditOwnUserPassword for one's own. Each text that changes needs the right to edit its
    /// field (urEditUserName, urEditUserAlais, urEditUserTitle, uredituseremail); without it
    /// the save is refused and writes nothing, and so is a new name that another user has,
    /// letter case aside (EngineError::DuplicateKey, UserServer::userNameRefusal).
    bool SaveUser(Recordset &rs, const QString &UserID, const QString &UserName,
                  const QString &Alias, const QString &Password, const QString &title,
                  const QString &email);

    /// Searches `rs` as LoadUser() does and writes the user fields `fields` (column "User00" ..
    /// "User11" to text; an empty text as Null) into the row, then stores it; false when the
    /// user is not found. A column that is no user field is refused with DataError 5; a value
    /// that changes needs the right urEditCustomizableFields, without which nothing is written.
    bool SaveUserFields(Recordset &rs, const QString &UserID, const QMap<QString, QString> &fields);

    /// Saves what SaveUser(), SaveUserFields() and ChangeWorkGroup() save, all or nothing:
    /// every right and rule of the three is checked before anything is written, and the
    /// writes run in one transaction. `read` is the record as the caller read it (LoadUser(),
    /// the row's user fields and passwordStamp()): a text, the password or the workgroup is
    /// changed when it differs from the one read (without `read`, from the stored one), only
    /// changed ones are written and need their rights and rules (a new name one that no other
    /// user has, as SaveUser()), and one that another session
    /// changed since it was read refuses the save with 3197 (see Recordset::Update; the
    /// password by its stamp); other sessions' changes to other fields stay. With the user
    /// data set in a file of its own, both files commit in one step (UserSaveTransaction).
    /// `stampAfter`, when given, receives the password's stamp as the save leaves it.
    /// False, with nothing written, when the user is not found (searched in `rs` as
    /// LoadUser() does). A refusal or failure leaves the database and the row of `rs` as they
    /// were.
    bool SaveUserRecord(Recordset &rs, const QString &UserID, const UserRecordValues &values,
                        const std::optional<UserRecordValues> &read = std::nullopt,
                        QString *stampAfter = nullptr);

    /// Adds a user to `rs` (a selection of `Users`) and a profile row with only its `UserID`
    /// and returns the new `UserID`, "User" followed by the new row's counter. Needs the right
    /// urCreateNewUser and a name that no user has (UserServer::NewUser). `Password` is stored by
    /// its hash ("" or PasswordUnchanged: none). `WorkgroupID` is not used: the caller puts the
    /// user into a workgroup afterwards.
    QString NewUser(Recordset &rs, const QString &UserName, const QString &Alias,
                    const QString &Password, const QString &title, const QString &email,
                    const QString &WorkgroupID);

    // What a user holds. Documents are sorted by number when the application option
    // aoDocSortByNum is on and by title otherwise. The lists "ForView" are the browse lists of
    // the document and manual windows: each names every document or manual once, and the
    // windows store their changes through them.

    /// Hard copies: the `Personals` rows with `ManualName`, `RevisionLevel`, `DocumentNumber`,
    /// `DocumentTitle` and `CurrentRevID`, by manual, copy number and document.
    std::shared_ptr<Recordset> HardCopies(const QString &UserID);
    /// The `Documents` rows of the user's hard copies.
    std::shared_ptr<Recordset> HardCopiesForViewDoc(const QString &UserID);
    /// The `Manuals` rows of the user's hard copies, by name.
    std::shared_ptr<Recordset> HardCopiesForViewMan(const QString &UserID);
    /// Personal-list entries, as HardCopies() without `RevisionLevel`.
    std::shared_ptr<Recordset> VirtualCopies(const QString &UserID);
    /// The `Documents` rows of the user's personal list.
    std::shared_ptr<Recordset> VirtualCopiesForViewDoc(const QString &UserID);
    /// The `Manuals` rows of the user's personal list, by name.
    std::shared_ptr<Recordset> VirtualCopiesForViewMan(const QString &UserID);
    /// `DocumentTitle`, `DocumentNumber` and `DocumentID` of the documents the user owns.
    std::shared_ptr<Recordset> Owns(const QString &UserID);
    /// As Owns(), for the documents that the user owns alone: deleted, the user would leave
    /// them without an owner.
    std::shared_ptr<Recordset> OwnedAlone(const QString &UserID);
    /// The `Documents` rows of the documents the user owns.
    std::shared_ptr<Recordset> OwnsForView(const QString &UserID);
    /// As Owns(), for the documents on whose approval list the user stands.
    std::shared_ptr<Recordset> Approves(const QString &UserID);
    /// The `Documents` rows of the documents on whose approval list the user stands.
    std::shared_ptr<Recordset> ApprovesForView(const QString &UserID);
    /// `DocumentTitle`, `DocumentNumber`, `DocumentID` and `RevisionLevel` of each revision
    /// whose approval list holds the user's decision (approved or rejected), by document and
    /// revision level.
    std::shared_ptr<Recordset> Decisions(const QString &UserID);

    // The user's releases and relations. Each forwards to the session's member that decides
    // them (DocumentUserRelation, ManualUserRelation, OwnsRelation, ApprovesRelation), with
    // its rights rules and refusals.

    /// Releases the document to the user (a hard copy, or an entry of the personal list);
    /// returns the new `ReleaseID`.
    qint32 ReleaseDoc(const QString &UserID, const QString &DocumentID, bool HardCopy);
    /// Releases a copy of the manual to the user under the manual's next copy number, for
    /// either kind (vuvIVUManual::ReleaseNextCopy); returns that number.
    QString ReleaseMan(const QString &UserID, const QString &ManualID, bool HardCopy);
    /// Takes back the release whose number `ReleaseID` begins with (leadingWholeNumber).
    bool ReturnDoc(const QString &ReleaseID);
    /// Takes back the user's copies of the manual of that kind; only those of copy
    /// `CopyNumber` unless it is blank.
    bool ReturnMan(const QString &UserID, const QString &ManualID, bool HardCopy,
                   const QString &CopyNumber = {});
    /// Makes the user an owner of the document: a variant holding true.
    QVariant SetOwner(const QString &UserID, const QString &DocumentID);
    bool UnSetOwner(const QString &UserID, const QString &DocumentID);
    /// Puts the user on the document's approval list: a variant holding true.
    QVariant SetApprover(const QString &UserID, const QString &DocumentID);
    bool UnSetApprover(const QString &UserID, const QString &DocumentID);

    /// Puts the user into the workgroup `WorkgroupID` (a number as text), adding the user's
    /// profile row (with its `UserName`) when it has none. A user or workgroup that no longer
    /// exists (another session deleted it) is refused with 3167 (recordGone). Needs the right
    /// urChangeUsersWorkGroup, and a super user or administrator to put a user into the super
    /// users' workgroup -1 or take one out of it; the only super user stays in it
    /// (NoSuperUserLeft). The result is always Empty.
    QVariant ChangeWorkGroup(const QString &UserID, const QString &WorkgroupID);

    /// Deletes the user with the profile row, ownerships, approver entries and releases, all
    /// or nothing; the `Users` row goes from the user data set. The revisions' approval lists
    /// keep the user's rows, with the user's name (vuvIVURevision::keepApproverNames). Needs the
    /// right urDeleteUser; the only super user is not deleted (NoSuperUserLeft), nor a user who
    /// must still decide on a revision (requireNoPendingApprovals), both refused in the transaction
    /// of the deletion. True when done; a failure undoes what was done and raises its error.
    bool DeleteUser(const QString &id);

    /// The users, by name (by identifier where the user data set names none), whose profile
    /// names a workgroup that the database lacks, as a repair that lost workgroups leaves them:
    /// they hold none of its rights. Sorted by name; empty when every workgroup named exists.
    QStringList UsersInLostWorkgroups() const;

    /// True when the profile of the user `UserID` names a workgroup that the database lacks
    /// (see UsersInLostWorkgroups): the user holds none of its rights.
    bool InLostWorkgroup(const QString &UserID) const;

    /// The users of the super users' workgroup, named as UsersInLostWorkgroups() names them:
    /// whom a user without rights is sent to.
    QStringList SuperUserNames() const;

    /// Why the user `UserID` may neither leave the super users' workgroup nor be deleted: the
    /// user is the database's only super user, without whom nobody could maintain users,
    /// workgroups or settings again. Empty when another super user remains, or the user is
    /// none. The windows ask it before they offer such a change; the members that make one
    /// refuse it again, in their transaction, with NoSuperUserLeft and this text.
    QString lastSuperUserRefusal(const QString &UserID) const;

    /// Refuses (ApprovalPending) while a revision awaiting approval holds a pending row of the
    /// user `id` in its approval list: deleted, the user would leave the revision waiting for
    /// nobody. The refusal names those revisions, so that they are approved, rejected or acted
    /// for first.
    void requireNoPendingApprovals(const QString &id);

    /// True when `id` owns the document, or when the logged-in user (whoever `id` is) holds
    /// urActAsDocumentOwner or is a super user.
    bool UserIsOwner(const QString &id, const QString &DocumentID);
    /// True when `id` stands on the document's approval list.
    bool UserIsApprover(const QString &id, const QString &DocumentID);

    /// The `Users` rows of the users in the `UserID` column of `rs`, which is read from its
    /// first row to its end, in the general order of their names; no recordset when `rs` has
    /// no rows.
    std::shared_ptr<Recordset> GetTheseUsers(Recordset &rs);

    /// The workgroup's name: "Super Users" for -1, "View Only Users" for 0, else its
    /// `ZADGroups.GroupName` (empty when there is none).
    QString WorkGroup(qint32 WorkgroupID);
    /// The `GroupID`, as text, of the `ZADGroups` row named `WorkGroup`; empty when none.
    /// The built-in workgroups have no row and are not found.
    QString WorkgroupID(const QString &WorkGroup);
    /// Every `ZADGroups` row.
    std::shared_ptr<Recordset> Workgroups();

    /// The user's `UserName` from the user data set; empty when unknown or Null.
    QString getUserName(const QString &id) const;

    /// Does nothing.
    void NewAction(const QString &Subject, const QVariant &Description, const QString &Orig,
                   const QString &Assignee);

    /// The `UserConfig` row (captions and type codes of the user fields). `ouser` is not used.
    std::shared_ptr<Recordset> Labels(QObject *ouser);
    /// Sets the `UserConfig` column `FieldName` (checked against the table) to `FieldLabel`.
    /// Only a field's caption can be set (`UserName`, `Alias`, `Title`, `UserNotes`,
    /// `Password`, `Email`, `User00` .. `User11`; any other column is refused with DataError
    /// 5), and only by a super user or administrator (LoginProfile::AccessDenied). `ouser` and
    /// `FieldType` are not used.
    void SaveLabel(QObject *ouser, const QString &FieldName, const QString &FieldLabel,
                   qint16 FieldType = 0);
    /// The keywords (`UserKeywords`) of the user field `FieldName`. `ouser` is not used.
    std::shared_ptr<Recordset> Keywords(QObject *ouser, const QString &FieldName);
    /// Adds `Keyword` to the keywords of `FieldName` (KeywordList::AddKeyword, with its right).
    /// `ouser` is not used.
    void AddKeyword(QObject *ouser, const QString &FieldName, const QString &Keyword);
    /// Removes `Keyword` from the keywords of `FieldName` (KeywordList::DeleteKeyword, an
    /// administrator's). `ouser` is not used.
    void DeleteKeyword(QObject *ouser, const QString &FieldName, const QString &Keyword);

    /// The stored user queries (`FilterID`, `FilterName`) available to `UserID`: the user's
    /// own, those for everyone, and those for the workgroup `GroupID`.
    std::shared_ptr<Recordset> ActionUserQueries(const QString &UserID, const QString &GroupID);

private:
    /// The session's own database.
    std::shared_ptr<Connection> sessionDatabase() const;
    /// The database of the user and action data set (the session's own, or a second file).
    std::shared_ptr<Connection> userDatabase() const;
    /// The keyword lists of the user data set.
    KeywordList &keywords() const;

    /// True when the user has a stored password.
    bool hasPassword(const QString &UserID) const;
    /// The logged-in user's profile; null while the session has no data server.
    std::shared_ptr<LoginProfile> profile() const;
    /// Refuses the operation `source` unless the logged-in user holds `right`.
    void requireRight(int right, const QString &source, const QString &description) const;

    /// Whether SaveUser() given `Password` replaces the stored password (see there).
    bool changesPassword(const QString &UserID, const QString &Password) const;
    /// Stores `Password` as SaveUser() takes it.
    void storePassword(const QString &UserID, const QString &Password);
    /// The name to store for `UserName`: the name read (`valuesRead`, else the current row of
    /// `rs`) when `UserName` is that name, with or without blanks at its ends, so that a user
    /// keeps a name stored before; else `UserName` without those blanks.
    static QString nameToStore(Recordset &rs, const QString &UserName,
                               const QVariantMap &valuesRead);
    /// Refuses `source` (UserServer::requireFreeUserName) when `UserName` renames the user,
    /// compared with the name read (`valuesRead`, else the current row of `rs`), to a name
    /// another user has: a user keeps a name stored before.
    void requireFreeName(Recordset &rs, const QString &UserID, const QString &UserName,
                         const QVariantMap &valuesRead, const QString &source);

    /// The `ZADProfiles.GroupID` of `UserID`; Empty without a profile row.
    QVariant profileGroup(const QString &UserID) const;
    /// Refuses `source` unless the logged-in user may move `UserID`, whose stored workgroup is
    /// `current`, into `group`: into or out of the super users' workgroup only a super user
    /// or administrator may, and the only super user stays in it. `profiles` (a table of
    /// `writer`) holds the workgroups.
    void requireSuperUsersRule(Connection &writer, const QString &profiles, const QString &UserID,
                               const QVariant &current, qint32 group, const QString &source) const;
    /// The users that `sql` (a selection of `UserID` and `UserName` of the profiles, with one
    /// `parameter`) finds, by name as the user data set names them, by the profile's name or
    /// identifier where it names none; sorted.
    QStringList profileNames(const QString &sql, const QVariant &parameter) const;
    /// Whether `UserID` is the only super user in `profiles`, a table of `reader`.
    bool onlySuperUser(Connection &reader, const QString &profiles, const QString &UserID) const;
    /// The text of the refusal NoSuperUserLeft for the only super user `UserID`.
    QString lastSuperUserText(const QString &UserID) const;
    /// Refuses `source` with NoSuperUserLeft when `UserID` is the only super user in
    /// `profiles`, a table of `writer`.
    void requireOtherSuperUser(Connection &writer, const QString &profiles, const QString &UserID,
                               const QString &source) const;
    /// Refuses `source` with 3167 (recordGone) when the user data set no longer holds the user
    /// `UserID`, or `groups` (a table of `writer`) the workgroup `group`: nobody is put into
    /// a workgroup, or given one, that another session deleted. The built-in workgroups
    /// always exist.
    void requireMembership(Connection &writer, const QString &groups, const QString &UserID,
                           qint32 group, const QString &source) const;
    /// Writes `group` into the profile row of `UserID`, whose stored workgroup is `current`,
    /// adding the row when there is none: through `writer`, into the table it names
    /// `profiles`.
    void writeWorkgroup(Connection &writer, const QString &profiles, const QString &UserID,
                        const QVariant &current, qint32 group);

    /// The rows of `first` + ? + `second` on the session database, `UserID` bound to the
    /// parameter, sorted by the text columns `order` followed, when `sorted`, by the document
    /// sort column.
    std::shared_ptr<Recordset> holdings(const char *first, const QString &UserID,
                                        const char *second, QStringList order, bool sorted);
    /// A stored user query loaded from its row.
    std::unique_ptr<clsUserQuery> loadQuery(qint32 QueryID);
};
