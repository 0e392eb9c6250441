/*
 * Runs a test's callback in a forked child that drops to another account, and sends the callback's
 * text back through a pipe, which the parent reads to the end before it reaps the child. The exit
 * code tells success (0), an exception (1) or a failure to take the account (2). The static
 * helpers give a folder to a group, add access-list entries by running setfacl, and tell when
 * either cannot be done.
 */
#include "tests/support/OtherAccount.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <exception>
#include <grp.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Retries after EINTR and after short writes; any other error or a zero-byte write ends it without
// a report, since the child has nowhere else to send one.
void writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += n;
    }
}

} // namespace

OtherAccount::OtherAccount(uid_t uid, gid_t gid, std::vector<gid_t> groups, mode_t umask)
    : m_uid(uid), m_gid(gid), m_groups(std::move(groups)), m_umask(umask)
{
}

OtherAccount::Outcome OtherAccount::run(const std::function<QString()> &work) const
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    const pid_t child = ::fork();
    if (child < 0)
        throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    // The child sets its groups and its group before its user, because once it is no longer root
    // the other two calls are refused.
    if (child == 0) {
        ::close(pipeEnds[0]);
        // _exit: the child must not run the parent's exit handlers (test framework, leak check).
        if (::setgroups(m_groups.size(), m_groups.data()) != 0 || ::setgid(m_gid) != 0 ||
            ::setuid(m_uid) != 0) {
            writeAll(pipeEnds[1], QByteArray("cannot take the account: ") + std::strerror(errno));
            ::_exit(2);
        }
        ::umask(m_umask);
        // The code and text stay 0 and the returned text unless the callback throws, so a normal
        // return always exits with 0.
        int code = 0;
        QByteArray text;
        try {
            text = work().toUtf8();
        } catch (const std::exception &e) {
            text = e.what();
            code = 1;
        } catch (...) {
            text = "an unknown exception";
            code = 1;
        }
        writeAll(pipeEnds[1], text);
        ::_exit(code);
    }
    ::close(pipeEnds[1]);
    // Reading to the end works only because the parent closed its own write end first; otherwise
    // readAll() would never see end of file, even after the child exits.
    Outcome outcome;
    QFile fromChild;
    if (fromChild.open(pipeEnds[0], QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        outcome.text = QString::fromUtf8(fromChild.readAll());
    else
        ::close(pipeEnds[0]);
    int status = 0;
    // Retries waitpid() when a signal interrupts it, so the status is always the child's real one.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by signal 9 gives 137.
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return outcome;
}

QString OtherAccount::unavailableReason()
{
    return ::geteuid() == 0 ? QString() : QStringLiteral("switching unix accounts needs root");
}

void OtherAccount::shareFolder(const QString &folder, gid_t gid, mode_t mode)
{
    const QByteArray path = QFile::encodeName(folder);
    // uid_t(-1) leaves the owner as it is; only the group and the mode change.
    if (::chown(path.constData(), uid_t(-1), gid) != 0 || ::chmod(path.constData(), mode) != 0)
        throw std::runtime_error("cannot share " + path.toStdString() + ": " +
                                 std::strerror(errno));
}

void OtherAccount::grant(const QString &path, const QString &entries)
{
    QProcess setfacl;
    // Runs "setfacl -m <entries> <path>"; the entries pass as one argument, without a shell.
    setfacl.start(QStringLiteral("setfacl"), {QStringLiteral("-m"), entries, path});
    // A setfacl that cannot be started, or that does not finish within waitForFinished()'s default
    // timeout, counts as a failure too, with whatever it wrote to standard error.
    if (!setfacl.waitForFinished() || setfacl.exitStatus() != QProcess::NormalExit ||
        setfacl.exitCode() != 0)
        throw std::runtime_error("setfacl -m " + entries.toStdString() + " " + path.toStdString() +
                                 ": " + setfacl.readAllStandardError().toStdString());
}

QString OtherAccount::accessListsUnavailableReason()
{
    return QStandardPaths::findExecutable(QStringLiteral("setfacl")).isEmpty()
               ? QStringLiteral("setfacl is missing (Debian package acl)")
               : QString();
}
