#include "platform/files/JournaledReplacement.h"

#include "platform/files/FileError.h"
#include "platform/files/FileOps.h"
#include "platform/files/ShareWait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QtDebug>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

namespace {

const QString journalSuffix = QStringLiteral(".replacing");

/// Takes the write lock of the whole journal open at `fd` without waiting; false when another
/// holds it. The lock belongs to the open file, so it also keeps two objects of one process
/// apart, and it ends with the process.
bool lockJournal(int fd)
{
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

void syncFolderOf(const QByteArray &path)
{
    const int folder =
        ::open(QFile::encodeName(QFileInfo(QFile::decodeName(path)).absolutePath()).constData(),
               O_RDONLY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

bool writeAll(int fd, const QByteArray &data)
{
    for (qsizetype done = 0; done < data.size();) {
        const ssize_t written = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return false;
        done += written;
    }
    return true;
}

QByteArray readAll(int fd)
{
    QByteArray data;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return data;
        data.append(buffer, n);
    }
}

/// True when `error` refuses a step for want of a permission to a file of another user that
/// `journal` names: the step is left to those who may take it.
bool leftToOthers(const FileError &error, const QByteArray &journal)
{
    struct stat status = {};
    const bool refused = error.osError() == EACCES || error.osError() == EPERM;
    return refused && ::stat(journal.constData(), &status) == 0 && status.st_uid != ::geteuid();
}

/// True when `error` is a file held open elsewhere that a network share (SMB) will not let go
/// of just now: the step is tried again by the next settle, and nobody is told.
bool heldElsewhere(const FileError &error)
{
    return error.osError() == EBUSY || error.osError() == ETXTBSY;
}

/// Empties the journal open at `fd`, so that it settles nothing more, closes it and removes it.
/// It is closed first: an SMB share does not remove a file that is open. One that stays (held
/// open elsewhere) is an empty journal, which the next settle removes without a word.
void dropJournal(const QByteArray &name, int fd)
{
    const bool emptied = ::ftruncate(fd, 0) == 0 && ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    if (!emptied)
        throw FileError::failed(QStringLiteral("Cannot write"), QFile::decodeName(name), error);
    if (::unlink(name.constData()) != 0 && errno != ENOENT && errno != EBUSY)
        throw FileError::failed(QStringLiteral("Cannot remove"), QFile::decodeName(name), errno);
}

/// One journal of settleInterrupted(): settles its replacement unless a living process holds
/// it or it is gone, then removes it. A journal cut short before it was complete was written
/// before any other file of its replacement: removing it is all there is to do.
void settleJournal(const QString &path, const JournaledReplacement::Committed &committed)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return;
        throw FileError::failed(QStringLiteral("Cannot open"), path, errno);
    }
    struct stat status = {};
    const bool ours = lockJournal(fd) && ::fstat(fd, &status) == 0 && status.st_nlink > 0;
    if (!ours) {
        ::close(fd);
        return;
    }
    try {
        const QJsonObject journal = QJsonDocument::fromJson(readAll(fd)).object();
        if (!journal.isEmpty()) {
            QStringList key;
            for (const QJsonValue &part : journal.value("key").toArray())
                key << part.toString();
            FileReplacement::settleInterrupted(
                journal.value("target").toString(), journal.value("tag").toString().toLatin1(),
                journal.value("targetExisted").toBool(), committed(key));
        }
    } catch (const FileError &error) {
        ::close(fd);
        // The journal stays whole, for the next settle to end its replacement.
        if (heldElsewhere(error))
            return;
        throw;
    } catch (...) {
        ::close(fd);
        throw;
    }
    dropJournal(name, fd);
}

} // namespace

JournaledReplacement::Step::Step(const QString &journalBeside, const QStringList &key,
                                 const QString &src, const QString &dst,
                                 FileReplacement::Permissions permissions, const QString &newLike)
{
    // The journal names the file that is replaced, which a link at `dst` leads to. Each piece
    // of the step that answers is told: over a slow link the whole takes several round trips.
    const QString replaced = followLinks(dst);
    ShareWait::answered();
    QByteArray tag;
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        tag = QByteArray::number(QRandomGenerator::global()->generate(), 16);
        m_journal = QFile::encodeName(journalBeside + journalSuffix) + tag;
        m_fd = ::open(m_journal.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (m_fd < 0 && errno != EEXIST)
            break;
        // Locked at once: a settle of another program takes only journals nobody holds, and
        // removes an empty one. One that got in first has removed this one: another is made.
        struct stat status = {};
        if (m_fd >= 0 &&
            !(lockJournal(m_fd) && ::fstat(m_fd, &status) == 0 && status.st_nlink > 0)) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    // A folder that refuses the journal is named as the database's, not by the journal's name.
    if (m_fd < 0)
        throw FileError::cannotMakeBeside(journalBeside, errno);
    ShareWait::answered();
    try {
        giveAccessOf(journalBeside);
    } catch (...) {
        removeJournal();
        throw;
    }
    ShareWait::answered();
    QJsonObject journal;
    journal.insert("target", replaced);
    journal.insert("tag", QString::fromLatin1(tag));
    journal.insert("targetExisted", QFileInfo::exists(replaced));
    journal.insert("key", QJsonArray::fromStringList(key));
    const QByteArray written = QJsonDocument(journal).toJson();
    if (!writeAll(m_fd, written) || ::fsync(m_fd) != 0) {
        // The step needs room for the journal and the copy it puts in place.
        const int cause = errno;
        const std::optional<Room> room =
            roomShort(cause, replaced, written.size() + QFileInfo(src).size());
        const FileError error = room ? FileError::full(replaced, *room)
                                     : FileError::failed(QStringLiteral("Cannot write"),
                                                         QFile::decodeName(m_journal), cause);
        removeJournal();
        throw error;
    }
    syncFolderOf(m_journal);
    ShareWait::answered();
    try {
        m_replacement = std::make_unique<FileReplacement>(src, replaced, permissions, newLike, tag);
    } catch (...) {
        removeJournal();
        throw;
    }
}

JournaledReplacement::Step::~Step()
{
    if (m_replacement) {
        try {
            undo();
        } catch (const FileError &) {
            // The journal stays: the next settleInterrupted() puts the replaced file back.
            m_replacement.reset();
        }
    }
    if (m_fd >= 0)
        ::close(m_fd);
}

void JournaledReplacement::Step::putInPlace()
{
    m_replacement->putInPlace();
}

void JournaledReplacement::Step::finish()
{
    const bool ended = m_replacement->finish();
    m_replacement.reset(); // removes the temporary file when the copy was never put in place
    ShareWait::answered();
    if (ended) {
        removeJournal();
        return;
    }
    // The kept file is still there: the journal stays whole, for the next settle to remove it.
    ::close(m_fd);
    m_fd = -1;
}

void JournaledReplacement::Step::undo()
{
    m_replacement->undo();
    m_replacement.reset();
    removeJournal();
}

void JournaledReplacement::Step::giveAccessOf(const QString &file) const
{
    struct stat access = {};
    if (::stat(QFile::encodeName(file).constData(), &access) != 0)
        throw FileError::failed(QStringLiteral("Cannot read the attributes of"), file, errno);
    access.st_mode &= 0666;
    keepAccess(m_fd, access, file, QFile::decodeName(m_journal));
}

void JournaledReplacement::Step::removeJournal()
{
    // A journal left over settles nothing more: its replacement has ended either way.
    try {
        dropJournal(m_journal, m_fd);
    } catch (const FileError &error) {
        qWarning().noquote() << "A journal of a file replacement was left behind:"
                             << error.description();
    }
    m_fd = -1;
}

JournaledReplacement::JournaledReplacement(const QString &journalBeside, const QStringList &key,
                                           const QString &src, const QString &dst,
                                           FileReplacement::Permissions permissions,
                                           const QString &newLike)
    : m_target(dst)
{
    std::optional<std::shared_ptr<Step>> step = ShareWait::run<std::shared_ptr<Step>>(dst, [=] {
        return std::make_shared<Step>(journalBeside, key, src, dst, permissions, newLike);
    });
    if (!step)
        throw FileError::failed(QStringLiteral("Cannot reach"), dst, ECANCELED);
    m_step = std::move(*step);
}

JournaledReplacement::~JournaledReplacement()
{
    // The step undoes itself as it goes, once no call given up holds it any more.
    if (m_step)
        ShareWait::runCall(m_target, [step = std::move(m_step)]() mutable { step.reset(); });
}

void JournaledReplacement::putInPlace()
{
    ShareWait::runOnFile(m_target, [step = m_step] { step->putInPlace(); });
}

void JournaledReplacement::finish()
{
    ShareWait::runOnFile(m_target, [step = m_step] { step->finish(); });
}

void JournaledReplacement::undo()
{
    ShareWait::runOnFile(m_target, [step = m_step] { step->undo(); });
}

QString JournaledReplacement::temporary() const
{
    return m_step ? m_step->temporary() : QString();
}

void JournaledReplacement::settleInterrupted(const QString &journalBeside,
                                             const Committed &committed)
{
    const QFileInfo beside(journalBeside);
    const QString prefix = beside.fileName() + journalSuffix;
    const QDir folder = beside.absoluteDir();
    // Listed away from the window's thread: on a share a listing takes round trips, and a share
    // that stops answering would keep the window from painting.
    const auto names = std::make_shared<QStringList>();
    ShareWait::runOnFile(folder.path(), [names, folder] {
        *names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    });
    for (const QString &name : std::as_const(*names)) {
        if (!name.startsWith(prefix))
            continue;
        const QString journal = folder.filePath(name);
        try {
            settleJournal(journal, committed);
        } catch (const FileError &error) {
            if (!leftToOthers(error, QFile::encodeName(journal)))
                throw;
        }
    }
}

} // namespace files
