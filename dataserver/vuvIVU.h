#pragma once

#include "dataserver/Rights.h"
#include "platform/data/DataError.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

class ActionServer;
class Connection;
class LoginProfile;
class Recordset;
class riRozaVaroze;
class UserServer;
class vuvIVUManual;
class vuvIVURevision;
class vuvIvuDocument;
class vuvIvuUser;

/// A session of the data server: one per login attempt.
///
/// Creating it makes its data server, its record objects and its user server; `Login` opens
/// the database (`OpenConnection`), checks the versions of its tables, and logs the user in.
/// The session owns everything it hands out: the objects stay valid until `CloseSession` or
/// the session's end, and are null once the session has dropped them (after `CloseSession`,
/// and after a failed version check, which leaves the session broken: the caller makes a new
/// one for the next attempt).
///
/// Errors are DataError: the session's own are DataError::appError(2501 .. 2506); those of
/// the database and of the outside components reach the caller unchanged.
class vuvIVU
{
public:
    vuvIVU();
    ~vuvIVU();
    vuvIVU(const vuvIVU &) = delete;
    vuvIVU &operator=(const vuvIVU &) = delete;

    vuvIvuDocument *Document() const { return m_document.get(); }
    vuvIVUManual *Manual() const { return m_manual.get(); }
    /// The user server of the user and action data set.
    UserServer *MainUser() const { return m_mainUser.get(); }
    vuvIvuUser *User() const { return m_user.get(); }
    /// The data server of the session's database.
    riRozaVaroze *DataServer() const { return m_dataServer.get(); }
    vuvIVURevision *Revision() const { return m_revision.get(); }

    /// The library's version: "major.minor", with ".revision" when `bIncludeRevisionLevel`.
    QString Version(bool bIncludeRevisionLevel) const;

    /// Logs the user out and drops every object of the session.
    void CloseSession();

    /// Opens the database of `ConnectionString` (or of `oProfile` when the string is empty),
    /// checks the database version (2501 too old, closed; 2502 too new), opens the user and
    /// action data set (the session's database, or the external one when the configuration
    /// says so), checks its version (2503) and opens the record objects. Always false: success
    /// is told by the absence of an error.
    bool OpenConnection(const QString &ConnectionString = {},
                        const std::shared_ptr<LoginProfile> &oProfile = nullptr);

    /// Logs `UserName` in with `Password`, opening the database first when the session is not
    /// connected (2505 without a connection string or profile). A wrong name or password
    /// gives 2506; the session then keeps its objects and may try again. On success every
    /// data server of the session has the user's profile, and every change of the session
    /// is refused (LoginProfile::UserDeleted) once another session deleted the user
    /// (LoginProfile::guardWrites). Always Empty.
    QVariant Login(const QString &UserName, const QString &Password,
                   const QString &ConnectionString = {},
                   const std::shared_ptr<LoginProfile> &oProfile = nullptr);

    /// The rows of `cSQL` on the session's database; single-table rows can be changed.
    /// For the program's own, trusted SQL only: never put text from users or files into
    /// `cSQL`, bind such values as `params`.
    std::shared_ptr<Recordset> GetRecordset(const QString &cSQL, const QVariantList &params = {});

    /// Runs the statement `cSQL` on the session's database and returns the number of rows it
    /// touched. For the program's own, trusted SQL only, like GetRecordset.
    qint32 Execute(const QString &cSQL, const QVariantList &params = {});

    // Rights and options. Each test takes the flag's number from its second argument when
    // that is not 0, otherwise from its first. Position 0 is refused (DataError 5).

    /// The text listed for user right n; "End" past the last right; empty for no right.
    QString urDescription(qint16 UserRight) const;
    /// Always empty: user options have no listed texts.
    QString uoDescription(qint16 UserRight) const;
    /// Always empty: application options have no listed texts.
    QString aoDescription(qint16 UserRight) const;
    /// The text listed for owner right n; empty for no owner right.
    QString orDescription(qint16 UserRight) const;

    /// True when the database was opened for reading only, because this account may not write
    /// its file: every change is refused (EngineError::ReadOnlyDatabase), and UserAccess and
    /// OwnerAccess grant only the rights to look. False while not connected.
    bool ReadOnly() const;

    /// True when the logged-in user's workgroup grants the user right; in a session that may
    /// only read the database, only a right to look (Rights::viewsOnly).
    bool UserAccess(eUserRight Access = eUserRight(0), qint16 naccess = 0) const;

    /// True when the owner right is on in `OwnerRights`; always true for a super user unless
    /// `naccess` is ConfiguredOwnerRight, which asks for the setting as configured. Otherwise
    /// false in a session that may only read the database (every owner right changes it). The
    /// stored setting is read again when the database has changed since it was last read, so an
    /// administrator's change holds at once; changes held and not stored yet count.
    bool OwnerAccess(eOwnerRight Access = eOwnerRight(0), qint16 naccess = 0) const;
    static constexpr qint16 ConfiguredOwnerRight = 2000;

    /// True when the logged-in user's option is on (the profile setting "UserOptions"; for a
    /// user without one, Rights::userOptionsOrDefault).
    bool UserOption(eUserOption opt = eUserOption(0), qint16 nOpt = 0) const;

    /// True when the application option is on (`ProgramOptions`).
    bool AppOption(eApplicationOption opt = eApplicationOption(0), qint16 nOpt = 0) const;

    /// Sets owner right `Access` in the held configuration row (stored by its `Update`).
    /// Needs a super user or administrator; the position must lie inside `OwnerRights`.
    void SetOwnerAccess(qint16 Access, bool Setting);

    /// Sets the logged-in user's option `opt`; stored at once, the other options kept as they
    /// are in effect. The position must lie inside the user's "UserOptions".
    void SetUserOption(qint16 opt, bool Setting);

    /// Sets application option `opt` in the held configuration row (stored by its `Update`),
    /// first filling `ProgramOptions` with "0" to 11 characters. Needs a super user or
    /// administrator; the position must lie inside the filled string.
    void SetAppOption(qint16 opt, bool Setting);

    // Relations of a document (manual contents, owners, approvers) and releases of copies. A
    // release is one row of `Personals`: one copy of one document held by one user, a hard
    // copy or an entry of the user's personal list, released by itself (`ManualID` "0") or as
    // part of a copy of a manual. Each member that changes them first tests the logged-in
    // user's rights, then the state of the document, then whether the relation exists, and
    // refuses with a DataError (2506 .. 2532) before it changes anything; a change happens
    // whole or not at all, with the copies it adds or removes. Their result is always true.
    // Nothing is related to a document, manual or user that no longer exists (another session
    // deleted it): the member refuses with 3167 (recordGone), checked in the transaction of
    // the change, for the manual and the user of every change and for the document of every
    // addition.

    /// Puts the document into the manual at position 100, or takes it out with `Remove`. The
    /// document must be controlled (2513) and have a current revision (2514), both ways; 2506
    /// when it is in the manual already, 2507 when it is not in it. Adding gives every copy of
    /// the manual that a user holds a copy of the document at its current revision; removing
    /// takes back every copy of the document held through the manual (its copies released by
    /// themselves stay). `recordsaffected` receives the number of copies added or taken back.
    /// Needs the right to add to (remove from) manual contents, or ownership of the document
    /// with the owner right to do so (2529, 2528).
    bool DocumentManualRelation(const QString &ManualID, const QString &DocumentID, bool Remove,
                                qint32 &recordsaffected);
    bool DocumentManualRelation(const QString &ManualID, const QString &DocumentID,
                                bool Remove = false);

    /// Makes the user an owner of the document, or no longer one with `Remove` (2508 already an
    /// owner, 2509 not an owner). Needs the right to assign owners, or ownership of the document
    /// with the owner right to add and remove owners (2530).
    bool OwnsRelation(const QString &DocumentID, const QString &UserID, bool Remove = false);

    /// Puts the user last on the document's approval list (a `ListOrder` above every other),
    /// or takes the user off with `Remove` (2510 already on it, 2512 not on it). Only controlled
    /// documents have approval lists (2511). Needs the right to assign approvers, or ownership
    /// of the document with the owner right to add and remove approvers (2532).
    bool ApprovesRelation(const QString &DocumentID, const QString &UserID, bool Remove = false);

    /// Releases the document to the user: a hard copy at the document's current revision
    /// (`HardCopy`), or an entry of the user's personal list (once per document, 2519).
    /// `ReleaseID` receives the new release. A hard copy needs a controlled document (2515)
    /// with a current revision (2516).
    /// With `Remove` it takes back the release `ReleaseID` (2518 for 0, 2517 when there is no
    /// such release). The release read from the database decides the rights and the tests of
    /// the document: its own document, holder and kind, whatever was passed; `DocumentID`
    /// receives its document when it was empty.
    /// Rights (refusals 2531): the user right of the case, or ownership of the document with
    /// the owner right of the case; a personal-list entry of the user's own list (`UserID`
    /// equal to the logged-in user's, letter case included) also with the own-list right.
    bool DocumentUserRelation(QString &DocumentID, const QString &UserID, bool HardCopy,
                              bool Remove, qint32 &ReleaseID);

    /// Releases a copy of the manual to the user: one row for each document of its contents
    /// (that has a document row) at that document's current revision, as a hard copy or a
    /// personal-list entry (2523 when the user has it on the list already), numbered
    /// `CopyNumber`; 2522 when no row went in. With `Remove` it takes back the user's rows of
    /// the manual and kind, only those of copy `CopyNumber` unless it is blank (2521 when there
    /// are none); with `ExactCopy` only those of copy `CopyNumber` even when it is blank or
    /// empty (a copy without a number), so that taking back one copy never takes another. The
    /// manual must have contents (2520). Rights (2531): the user right of the case, or for the
    /// user's own personal list the own-list right.
    bool ManualUserRelation(const QString &ManualID, const QString &UserID, bool HardCopy,
                            const QString &CopyNumber, bool Remove, bool ExactCopy = false);

    /// The releases with their manual, document and held revision: personal-list entries, or
    /// hard copies with `HardCopies`, narrowed by holder, manual and document (when not empty)
    /// and by the stored manual, document and user queries (when not 0); a user query narrows
    /// the list to the holders it selects in the user and action data set; a stored query
    /// that does not exist is refused with 3167 (recordGone). No order.
    std::shared_ptr<Recordset> Releases(const QString &UserID = {}, const QString &ManualID = {},
                                        const QString &DocumentID = {}, qint32 manualqueryid = 0,
                                        qint32 documentqueryid = 0, qint32 userqueryid = 0,
                                        bool HardCopies = false);

    /// The field `FieldName` of the release `ReleaseID`; Empty when there is no such release.
    /// A name that is no field of `Personals` fails with DataError 3265.
    QVariant ReleaseValue(qint32 ReleaseID, const QString &FieldName);

    // The action system. Each member that talks to it connects a new action component for the
    // logged-in user and lets it go before it returns; when the component cannot connect it
    // refuses with its own error (2524 .. 2527), and nothing is sent, listed or changed.

    /// Switches the external user and action data set on, in the database file at
    /// `ConnectionString` (a path), or off; the change takes effect when the database is
    /// opened next. Needs a super user or administrator, and, to switch on, a file with usable
    /// user and action tables. Never raises: on any failure the result is false, nothing is
    /// written, and `error` (when given) receives the failure; its description begins with
    /// "Unable to connect to external Database :" when the file is not usable.
    /// The held `ZADConfig` row reads the new setting afterwards. It leaves the user profiles
    /// alone: SwitchUserDataSet switches with them.
    bool SetExternalActionSystem(bool TurnOn, const QString &ConnectionString = {},
                                 std::optional<DataError> *error = nullptr);

    /// Why the database file at `path` cannot be the external user and action data set, told
    /// before anything is asked or written: it is this database itself (under any spelling), whose
    /// users would only lose every workgroup, or its path is longer than the setting
    /// `UserDBLocation` holds. Empty when neither; whether the file holds usable user and action
    /// tables is checked by the switch.
    QString userDataSetRefusal(const QString &path) const;

    /// Switches the user and action data set, in one transaction: to the external one in the
    /// database file at `path` (a path and nothing else) with `External`, or back to the
    /// database's own users. Every user profile of the database is removed and `SuperUserID`,
    /// a user of the new data set, gets the one profile left, in the super users' workgroup,
    /// so that somebody can still change the settings. Needs a super user or administrator
    /// (LoginProfile::AccessDenied). Refused, with nothing changed: a blank `SuperUserID`
    /// (2551), one that is no user of the new data set (2552), a file that userDataSetRefusal()
    /// refuses (2553, with its text), a file that is not a usable data set (as
    /// SetExternalActionSystem); any other failure leaves the database as it was
    /// too. Inside a caller's transaction it is part of that one. The held `ZADConfig` row
    /// reads the new setting afterwards; the session keeps its users until the database is
    /// opened next.
    void SwitchUserDataSet(bool External, const QString &path, const QString &SuperUserID);

    /// Sends the current, unstored row of `rsActions` (made from ActionRecord) once, to the
    /// assignee it names; or, with `rsUsers` (columns `UserID` and `UserName`), once to each
    /// of its users in turn, writing each into `AssigneeID` and `Assignee`, so that the row
    /// holds the last one afterwards. `rsUsers` is left at its end. Always Empty.
    QVariant SendActions(Recordset &rsActions, Recordset *rsUsers = nullptr);

    /// The actions of this database assigned to `UserID`, only the open ones unless
    /// `IncludeClosed`. A blank `UserID` stands for the logged-in user and receives that
    /// user's id. Only a super user may list another user's actions (LoginProfile::AccessDenied).
    std::shared_ptr<Recordset> GetActions(QString &UserID, bool IncludeClosed = false);
    std::shared_ptr<Recordset> GetActions(const QString &UserID = {}, bool IncludeClosed = false);

    /// True when `UserID` (the logged-in user when blank, written back) has an open action of
    /// this database.
    bool HasActions(QString &UserID);
    bool HasActions(const QString &UserID = {});

    /// Marks the action whose number `id` begins with (see leadingWholeNumber) completed and
    /// closed now; the dates passed are not used. Only the action's assignee or a super user
    /// may. Always Empty.
    QVariant CompleteCloseAction(const QString &id, const QDateTime &datecompleted,
                                 const QDateTime &dateclosed = {});

    /// An empty action row to fill: a recordset with the fields of `Actions` and no row, tied
    /// to no database.
    std::shared_ptr<Recordset> ActionRecord() const;

private:
    void requireOpenSession(const QString &source) const;
    riRozaVaroze &connectedServer(const QString &source) const;
    std::shared_ptr<LoginProfile> profile(const QString &source) const;
    void openUserDataSet();
    void dropObjects();

    // Relations and releases.
    ::Connection &database(const QString &source) const;
    /// Refuses `source` (recordGone) when the user data set holds no user `UserID`.
    void requireUser(const QString &UserID, const QString &source) const;
    QString loginUser(const QString &source) const;
    qint32 releaseDocument(const QString &DocumentID, const QString &UserID, bool HardCopy);
    void returnRelease(QString &DocumentID, const QString &UserID, bool HardCopy, qint32 ReleaseID);
    std::shared_ptr<Recordset> releaseRow(qint32 ReleaseID);

    // The action system.
    /// A new action component, connected and logged in for the logged-in user; null when it
    /// cannot connect.
    std::unique_ptr<ActionServer> ConnectActionSystem();
    std::unique_ptr<ActionServer> connectedActions(int refusal, const QString &source);
    QString actionUser(const QString &UserID, const QString &source) const;
    std::shared_ptr<Recordset> openActions(ActionServer &actions, const QString &UserID,
                                           bool IncludeClosed, const QString &source) const;
    void checkUserDataSet(const QString &path, const QString &source) const;

    std::unique_ptr<riRozaVaroze> m_dataServer;
    std::unique_ptr<vuvIvuDocument> m_document;
    std::unique_ptr<vuvIVUManual> m_manual;
    std::unique_ptr<UserServer> m_mainUser;
    std::unique_ptr<vuvIvuUser> m_user;
    std::unique_ptr<vuvIVURevision> m_revision;
    /// The profile's read of the file's rights (LoginProfile::rightsRead) that the held
    /// configuration row is as new as: OwnerAccess reads the row again when the profile did.
    mutable quint64 m_ownerRightsRead = 0;
};

/// The whole number that `text` begins with (0 when it begins with none; see rt::Val), halves
/// rounded to the even neighbour: how release and action numbers given as text are read.
/// Throws DataError 6 (Overflow) from `source` when it does not fit 32 bits.
qint32 leadingWholeNumber(const QString &text, const QString &source);
