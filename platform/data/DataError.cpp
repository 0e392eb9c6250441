#include "platform/data/DataError.h"

#include "platform/data/DatabaseLock.h"
#include "platform/data/FileShare.h"
#include "platform/data/SharedJournal.h"
#include "platform/data/WorkstationLock.h"
#include "platform/files/FileError.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

/// True when this account may not make files in `folder`. A read-only file system refuses the
/// file as well; a folder that cannot be reached is told by the opening itself.
bool folderRefusesWriting(const QString &folder)
{
    return ::access(QFile::encodeName(folder).constData(), W_OK) != 0 &&
           (errno == EACCES || errno == EPERM);
}

} // namespace

DataError::DataError(qint32 number, QString source, QString description)
    : m_number(number), m_source(std::move(source)), m_description(std::move(description)),
      m_what(QStringLiteral("%1 (%2): %3").arg(m_number).arg(m_source, m_description).toUtf8())
{
}

DataError DataError::withDetails(QString details) const
{
    DataError error = *this;
    error.m_details = std::move(details);
    return error;
}

DataError fileSystemError(int osError, const QString &source, const QString &action,
                          const QString &path, const QString &detail)
{
    qint32 number = EngineError::PathFileAccess;
    QString cause;
    QString remedy;
    switch (osError) {
    case ENOSPC:
    case EDQUOT:
        number = EngineError::DiskFull;
        cause = QStringLiteral("the disk is full");
        remedy = QStringLiteral("Make room on the disk, then try again.");
        break;
    case EACCES:
    case EPERM:
        number = EngineError::PermissionDenied;
        cause = QStringLiteral("permission denied");
        remedy = QStringLiteral("Ask the administrator to give your account access to the file "
                                "and its folder.");
        break;
    case EROFS:
        number = EngineError::ReadOnlyDatabase;
        cause = QStringLiteral("the file system is read-only");
        remedy = QStringLiteral("Ask the administrator to make the disk or share writable.");
        break;
    default:
        if (isUnreachableCause(osError)) {
            number = EngineError::Unreachable;
            cause = unreachableReason(osError);
            remedy = QStringLiteral("Try again once the share or disk is back.");
        } else {
            cause = QString::fromLocal8Bit(std::strerror(osError));
        }
        break;
    }
    QString description = QStringLiteral("%1 \"%2\": %3").arg(action, path, cause);
    if (!detail.isEmpty())
        description += QStringLiteral(" (%1)").arg(detail);
    description += QLatin1Char('.');
    if (!remedy.isEmpty())
        description += QLatin1Char(' ') + remedy;
    return DataError(number, source, description);
}

DataError roomShortError(const QString &path, const Room &room, const QString &source,
                         const QString &again)
{
    return DataError(EngineError::DiskFull, source,
                     QStringLiteral("The share that holds \"%1\" is full: %2 free where %3 are "
                                    "needed. Make room on the share and %4.")
                         .arg(path, sizeText(room.free), sizeText(room.needed), again));
}

namespace {

/// The refusal of the database at `path` whose share stopped answering while the person waited
/// for it, and who stopped waiting. A change cut off before its journal was deleted was not
/// saved: the journal undoes what reached the file at the next opening, and the call left
/// behind writes nothing more. The deletion itself completes the change, so one cut off there
/// may have been done.
DataError notAnswered(const QString &path, const QString &source, bool changing)
{
    QString saved = QStringLiteral("Nothing that was saved before is lost.");
    if (changing && SharedJournal::changeUncertain(path))
        saved = QStringLiteral("The change was being completed just then: it may have been saved "
                               "or not. Nothing that was saved before is lost. Open the database "
                               "again once the share answers, and look whether the change is "
                               "there.");
    else if (changing)
        saved = QStringLiteral("What was being saved was not saved; nothing that was saved "
                               "before is lost. Open the database again once the share answers, "
                               "and make the change again.");
    else
        saved += QStringLiteral(" Open the database again once the share answers.");
    return DataError(EngineError::Unreachable, source,
                     QStringLiteral("The database \"%1\" did not answer: the network share that "
                                    "holds it stopped answering, and the wait for it was stopped. "
                                    "%2")
                         .arg(path, saved));
}

} // namespace

DataError unreachableDatabase(const QString &path, int osError, const QString &source,
                              bool changing)
{
    if (osError == ECANCELED)
        return notAnswered(path, source, changing);
    const QString reason =
        osError != 0 ? QStringLiteral(" (%1)").arg(QString::fromLocal8Bit(std::strerror(osError)))
                     : QString();
    const QString saved =
        changing ? QStringLiteral("The change may not have been saved; nothing that was "
                                  "saved before is lost. Open the database again once the "
                                  "share or the file is back, and look whether the change "
                                  "is there.")
                 : QStringLiteral("Nothing that was saved before is lost, but nothing can be "
                                  "read or saved until the database is opened again once the "
                                  "share or the file is back.");
    return DataError(EngineError::Unreachable, source,
                     QStringLiteral("The database \"%1\" cannot be reached: the network share "
                                    "that holds it dropped, or the file or its folder was moved "
                                    "or deleted%2. %3")
                         .arg(path, reason, saved));
}

namespace {

/// What a refusal of a file that the session can no longer reach says was not saved.
QString notSavedNow(bool changing)
{
    return changing ? QStringLiteral("your change was not saved")
                    : QStringLiteral("nothing was saved just now");
}

} // namespace

DataError replacedDatabase(const QString &path, const QString &source, bool changing)
{
    return DataError(
        EngineError::Unreachable, source,
        QStringLiteral("The database \"%1\" was replaced or moved while it was open: another "
                       "file now stands at its path (a backup put back, a copy put in its place, "
                       "or a compaction or repair by a program that did not see this one). "
                       "Nothing more is read from or written to the file that was opened: %2. "
                       "Open the database again (File > Open Database) to work on the file that "
                       "is there now.")
            .arg(path, notSavedNow(changing)));
}

DataError remountedDatabase(const QString &path, const QString &source, bool changing)
{
    return DataError(
        EngineError::Unreachable, source,
        QStringLiteral("The database \"%1\" was opened through a mount of its share that is "
                       "gone: %2 was mounted again while the database was open, and the file "
                       "opened through the earlier mount went with it. Nothing more is read from "
                       "or written to that file: %3; nothing that was saved before is lost. Open "
                       "the database again (File > Open Database) to go on through the share as "
                       "it is mounted now.")
            .arg(path, FileShare::holding(path).description(), notSavedNow(changing)));
}

namespace {

/// Permissions as `ls -l` shows them: "-rw-r--r--".
QString permissionsText(mode_t mode)
{
    QString text = QStringLiteral("-rwxrwxrwx");
    for (int bit = 0; bit < 9; ++bit) {
        if (!(mode & (0400 >> bit)))
            text[bit + 1] = QLatin1Char('-');
    }
    return text;
}

/// Why the file at `path` opened only to read though this computer lets the account write it.
/// A share that shows every file as this account's (smbnetfs) tells nothing of the server's
/// owner and permissions; one that shows another owner does.
QString refusedByServer(const QString &path)
{
    struct stat file = {};
    QString shown;
    if (::stat(QFile::encodeName(path).constData(), &file) == 0 && file.st_uid != ::geteuid() &&
        !(file.st_mode & S_IWGRP)) {
        const passwd *owner = ::getpwuid(file.st_uid);
        shown =
            QStringLiteral(" This computer shows its permissions as %1, owner \"%2\": only "
                           "its owner may write it.")
                .arg(permissionsText(file.st_mode),
                     owner ? QString::fromLocal8Bit(owner->pw_name) : QString::number(file.st_uid));
    }
    // The commands are the server's to run, on the file as the server names it: this
    // computer's path to it means nothing there.
    const FileShare share = FileShare::holding(path);
    const QString onServer = share.serverPath(path);
    const QString there =
        onServer.isEmpty()
            ? QStringLiteral("where %1 holds it").arg(share.description())
            : QStringLiteral("where %1 holds it as \"%2\"").arg(share.description(), onServer);
    return QStringLiteral("You may only read \"%1\" here: this computer lets your account write "
                          "the file, but the server that holds it refused to open it for "
                          "writing. The file's own permissions on the server are the likely "
                          "cause: a file put back or copied in by another account keeps that "
                          "account's, which often let only their owner write it.%2 To make "
                          "changes, ask the administrator to let the company's group write the "
                          "file on the server, %3 (there: chgrp <group> and chmod 660 on the "
                          "file), with the account this share logs in as in that group, then "
                          "open the database again.")
        .arg(path, shown, there);
}

} // namespace

DataError readOnlyDatabase(const QString &path, const QString &source)
{
    // Where the share, not the account, keeps the file from being written, that is what is told.
    if (const std::optional<DataError> refusal = WorkstationLock::writeRefusal(path))
        return DataError(refusal->number(), source, refusal->description());
    if (folderRefusesJournal(path)) {
        const QString folder = QFileInfo(DatabaseLock::fileLedTo(path)).absolutePath();
        return DataError(
            EngineError::ReadOnlyDatabase, source,
            QStringLiteral("You may only read \"%1\": your account may write the file but not "
                           "its folder \"%2\", where every save first makes a journal beside the "
                           "file so that a save cut short can be undone. To make changes, ask the "
                           "administrator to let your account write the folder as it writes the "
                           "file (for the company's group: chgrp <group> \"%2\" and chmod 2770 "
                           "\"%2\"), then open the database again.")
                .arg(path, folder));
    }
    // The account may write the file as this computer sees it, yet the engine could open it
    // only to read: the server behind the share refused, as it does for a file whose own
    // permissions there let only another account write it (sshfs and smbnetfs leave the check
    // to the server).
    if (::access(QFile::encodeName(path).constData(), W_OK) == 0)
        return DataError(EngineError::ReadOnlyDatabase, source, refusedByServer(path));
    // A copy that left the folder to another account as well is named whole, so that one
    // visit of the administrator mends both.
    const QString folder = QFileInfo(DatabaseLock::fileLedTo(path)).absolutePath();
    if (folderRefusesWriting(folder))
        return DataError(
            EngineError::ReadOnlyDatabase, source,
            QStringLiteral("You may only read \"%1\": your account may write neither the file "
                           "nor its folder \"%2\", where every save first makes a journal "
                           "beside the file. To make changes, ask the administrator to give "
                           "your account write access to both (for the company's group: chgrp "
                           "<group> \"%2\" \"%1\", chmod 2770 \"%2\" and chmod 660 \"%1\"), "
                           "then open the database again.")
                .arg(path, folder));
    return DataError(EngineError::ReadOnlyDatabase, source,
                     QStringLiteral("You may only read \"%1\": your account may not write the "
                                    "file, so you can look at everything in it but change "
                                    "nothing. To make changes, ask "
                                    "the administrator to give you write access to the file, "
                                    "then open the database again.")
                         .arg(path));
}

bool folderRefusesJournal(const QString &path)
{
    const QString file = DatabaseLock::fileLedTo(path);
    if (::access(QFile::encodeName(file).constData(), W_OK) != 0)
        return false;
    return folderRefusesWriting(QFileInfo(file).absolutePath());
}

DataError recordGone(const QString &what, const QString &source)
{
    return DataError(EngineError::RecordDeleted, source,
                     QStringLiteral("This %1 no longer exists: it was deleted.").arg(what));
}
