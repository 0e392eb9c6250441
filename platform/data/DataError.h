#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

struct Room;

/// The one error type of the data layer and of the libraries above it.
///
/// `number` is what callers test: the system's own errors use appError(n)
/// (0x80040000 + n, negative as a 32-bit number), engine errors keep the
/// numbers listed in EngineError, and a few plain numbers (55666, 40) are
/// the system's own. Any non-zero number means failure.
class DataError : public std::exception
{
public:
    DataError(qint32 number, QString source, QString description);

    qint32 number() const { return m_number; }
    const QString &source() const { return m_source; }
    const QString &description() const { return m_description; }
    const char *what() const noexcept override { return m_what.constData(); }
    /// What stands behind the description for whoever wants to look further (the engine's own
    /// words, a long list), shown only on request (Message::details); empty for none.
    const QString &details() const { return m_details; }
    /// This error with `details` (see details()).
    DataError withDetails(QString details) const;

    /// The number of the system's own error n: 0x80040000 + n as a signed 32-bit value.
    static constexpr qint32 appError(int n) { return qint32(0x80040000u + quint32(n)); }

private:
    qint32 m_number;
    QString m_source;
    QString m_description;
    QByteArray m_what;
    QString m_details;
};

/// Engine error numbers that callers test for.
namespace EngineError {
constexpr qint32 InvalidArgument = 5;
constexpr qint32 Overflow = 6;
/// A file refused for want of room on its disk.
constexpr qint32 DiskFull = 61;
/// A file the user may not open or write, or a folder the user may not write in.
constexpr qint32 PermissionDenied = 70;
/// Any other file the operating system refused.
constexpr qint32 PathFileAccess = 75;
constexpr qint32 TypeMismatch = 13;
/// An object that was never made or opened was used.
constexpr qint32 ObjectNotSet = 91;
constexpr qint32 InvalidUseOfNull = 94;
constexpr qint32 KeyAlreadyInCollection = 457;
constexpr qint32 NoCurrentRecord = 3021;
constexpr qint32 DuplicateKey = 3022;
/// A database that cannot be written: its file system is mounted read-only, or this account may
/// only read the file.
constexpr qint32 ReadOnlyDatabase = 3027;
constexpr qint32 FileNotFound = 3024;
/// A database that cannot be reached: the file or its folder was moved or deleted, or the disk
/// or network share that holds it is gone.
constexpr qint32 Unreachable = 3043;
constexpr qint32 FileInUse = 3045;
/// A database file that is damaged or cut short.
constexpr qint32 Damaged = 3049;
constexpr qint32 TableNotFound = 3078;
constexpr qint32 FieldTooSmall = 3163;
constexpr qint32 FieldNotUpdatable = 3164;
constexpr qint32 RecordDeleted = 3167;
/// A row that another session changed since it was read is not stored over.
constexpr qint32 WriteConflict = 3197;
constexpr qint32 DatabaseExists = 3204;
constexpr qint32 NotUpdatable = 3251;
constexpr qint32 Locked = 3260;
constexpr qint32 ItemNotFound = 3265;
constexpr qint32 NullInRequiredField = 3314;
constexpr qint32 ZeroLengthText = 3315;
constexpr qint32 ObjectClosed = 3704;
/// Any other statement the engine refuses; the description carries the engine's text.
constexpr qint32 EngineFailure = qint32(0x80004005u);
} // namespace EngineError

/// The error for the file operation `action` ("Cannot write") on `path` that the operating
/// system refused with `osError` (an errno value), with the number that fits the cause:
/// EngineError::DiskFull, PermissionDenied, ReadOnlyDatabase for a read-only file system,
/// Unreachable for a network share or disk that dropped (isUnreachableCause(), told as
/// "cannot be reached"), and PathFileAccess for any other. The description names the action,
/// the file and the cause, with `detail` in parentheses when one is given, and what to do
/// about the cause:
/// `Cannot write "/data/Plant.tdb": the disk is full. Make room on the disk, then try again.`
DataError fileSystemError(int osError, const QString &source, const QString &action,
                          const QString &path, const QString &detail = {});

/// The refusal of a write into the database file at `path`, or a file the engine writes beside
/// it, for want of room on the file system that holds it (`room`, roomShort()):
/// EngineError::DiskFull from `source`, `The share that holds "/mnt/qms/Plant.tdb" is full: 12.0
/// KB free where 1.0 MB are needed. Make room on the share and save again.`, `again` being the
/// step to take then.
DataError roomShortError(const QString &path, const Room &room, const QString &source,
                         const QString &again = QStringLiteral("save again"));

/// The refusal of the database file at `path`, which cannot be reached
/// (EngineError::Unreachable from `source`): the network share that holds it dropped, or the
/// file or its folder was moved or deleted; `osError` is the operating system's reason (an errno
/// value), 0 when there is none. It says that nothing saved before is lost, and what to do: open
/// the database again once the share or the file is back; until then nothing can be read or
/// saved. With `changing` (the statement that failed would have changed the file) it says
/// instead that the change may not have been saved, and to look for it then. For ECANCELED, a
/// share that stopped answering and whose wait the person stopped (ShareWait), it says so, and
/// that a change was not saved, or, where the call cut off would have completed it
/// (SharedJournal::changeUncertain), that it may have been.
DataError unreachableDatabase(const QString &path, int osError, const QString &source,
                              bool changing = false);

/// The refusal of the database file at `path` when another file has taken its place since the
/// session opened it (a backup put back, a copy renamed into place, maintenance by a program
/// that could not see the session): EngineError::Unreachable from `source`, since the file the
/// session has can no longer be reached by its path. It names the file, says that nothing is
/// read from or written to the file the session opened (with `changing`, that the change was
/// not saved), and what to do: close the database and open it again.
DataError replacedDatabase(const QString &path, const QString &source, bool changing = false);

/// The refusal of the database file at `path` when the share that holds it was mounted again
/// since the session opened it (its connection was lost, and it was mounted anew at its place):
/// EngineError::Unreachable from `source`, since the file the session has went with the earlier
/// mount. It names the share, says that nothing is read from or written to that file (with
/// `changing`, that the change was not saved) and that nothing saved before is lost, and what
/// to do: open the database again.
DataError remountedDatabase(const QString &path, const QString &source, bool changing = false);

/// The refusal of a change to the database file at `path` that this account may only read
/// (EngineError::ReadOnlyDatabase from `source`): it says so in plain words, with the remedy.
/// Where the share, not the account, lets the program only read the file
/// (WorkstationLock::writeRefusal), that is what it tells instead; where the account may write
/// the file yet the share let it be opened only to read, the text says so, and how to reach the
/// folder so that the database can be written; where the account may write the file but not
/// its folder (folderRefusesJournal()), it names the folder and what the administrator changes;
/// where the account may write neither the file nor its folder, it names both.
DataError readOnlyDatabase(const QString &path, const QString &source);

/// True when this account may write the database file at `path` but may not make files in its
/// folder (the folder of the file the path leads to): the engine cannot make the journal that
/// each change writes beside the file first, so the file can only be read. A folder copied
/// without its access (`mkdir` and `cp -a old/* new/`, or an unzip whose files alone were given
/// the group's access) is such a case.
bool folderRefusesJournal(const QString &path);

/// The refusal of a change to a record that another session deleted: EngineError::RecordDeleted
/// from `source`, its description naming the record's kind `what` ("document", "manual"):
/// `This manual no longer exists: it was deleted.`
DataError recordGone(const QString &what, const QString &source);
