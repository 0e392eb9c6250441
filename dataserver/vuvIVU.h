#pragma once

#include "dataserver/Rights.h"

#include <QString>
#include <QVariant>
#include <memory>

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
    /// data server of the session has the user's profile. Always Empty.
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

    /// True when the logged-in user's workgroup grants the user right.
    bool UserAccess(eUserRight Access = eUserRight(0), qint16 naccess = 0) const;

    /// True when the owner right is on in `OwnerRights`; always true for a super user unless
    /// `naccess` is ConfiguredOwnerRight, which asks for the setting as configured.
    bool OwnerAccess(eOwnerRight Access = eOwnerRight(0), qint16 naccess = 0) const;
    static constexpr qint16 ConfiguredOwnerRight = 2000;

    /// True when the logged-in user's option is on (the profile setting "UserOptions").
    bool UserOption(eUserOption opt = eUserOption(0), qint16 nOpt = 0) const;

    /// True when the application option is on (`ProgramOptions`).
    bool AppOption(eApplicationOption opt = eApplicationOption(0), qint16 nOpt = 0) const;

    /// Sets owner right `Access` in the held configuration row (stored by its `Update`).
    /// Needs a super user or administrator; the position must lie inside `OwnerRights`.
    void SetOwnerAccess(qint16 Access, bool Setting);

    /// Sets the logged-in user's option `opt`; stored at once. The position must lie inside
    /// the user's "UserOptions".
    void SetUserOption(qint16 opt, bool Setting);

    /// Sets application option `opt` in the held configuration row (stored by its `Update`),
    /// first filling `ProgramOptions` with "0" to 11 characters. Needs a super user or
    /// administrator; the position must lie inside the filled string.
    void SetAppOption(qint16 opt, bool Setting);

private:
    void requireOpenSession(const QString &source) const;
    riRozaVaroze &connectedServer(const QString &source) const;
    std::shared_ptr<LoginProfile> profile(const QString &source) const;
    void openUserDataSet();
    void dropObjects();

    std::unique_ptr<riRozaVaroze> m_dataServer;
    std::unique_ptr<vuvIvuDocument> m_document;
    std::unique_ptr<vuvIVUManual> m_manual;
    std::unique_ptr<UserServer> m_mainUser;
    std::unique_ptr<vuvIvuUser> m_user;
    std::unique_ptr<vuvIVURevision> m_revision;
};
