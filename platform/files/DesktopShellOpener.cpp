#include "platform/files/DesktopShellOpener.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <iterator>
#include <mutex>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

extern char **environ;

namespace {

/// Types the desktop would run rather than show: programs (scripts inherit
/// application/x-executable), libraries, Windows programs and installers, and launchers.
bool isProgram(const QFileInfo &file)
{
    if (file.suffix().compare(QLatin1String("desktop"), Qt::CaseInsensitive) == 0)
        return true;
    static const char *const programTypes[] = {
        "application/x-executable", "application/x-sharedlib", "application/x-ms-dos-executable",
        "application/x-msdownload", "application/x-msi",       "application/x-desktop",
    };
    const QMimeType type = QMimeDatabase().mimeTypeForFile(file);
    return std::any_of(std::begin(programTypes), std::end(programTypes),
                       [&](const char *name) { return type.inherits(QLatin1String(name)); });
}

/// Whether the desktop names its program for `type` (a MIME type, or "x-scheme-handler/" and a
/// scheme); true when the desktop cannot be asked.
bool desktopNamesProgramFor(const QString &type)
{
    QProcess query;
    query.start(QStringLiteral("xdg-mime"),
                {QStringLiteral("query"), QStringLiteral("default"), type});
    if (!query.waitForFinished(10000) || query.exitStatus() != QProcess::NormalExit ||
        query.exitCode() != 0)
        return true;
    return !query.readAllStandardOutput().trimmed().isEmpty();
}

/// Whether the desktop names a program for files of `path`'s type, or of a type that type
/// belongs to (a C source is also plain text), as xdg-open looks it up. The desktop starts
/// xdg-open whether or not it finds one, so a file without a program would otherwise be
/// reported opened while nothing opens. True when the desktop cannot be asked.
bool desktopHasProgramFor(const QString &path)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    QStringList types = QStringList{type.name()} + type.allAncestors();
    // Any file is a stream of bytes: a program for those is not one for the file.
    types.removeAll(QStringLiteral("application/octet-stream"));
    return std::any_of(types.cbegin(), types.cend(), desktopNamesProgramFor);
}

/// Whether the desktop has a web browser for addresses of `scheme`, where xdg-open looks for
/// one: the browser the user chose ($BROWSER), the desktop's program for the scheme, or the
/// system's default browser. The desktop starts xdg-open whether or not it finds one, so an
/// address without a browser would otherwise be reported opened while nothing opens. True when
/// the desktop cannot be asked.
bool desktopHasBrowserFor(const QString &scheme)
{
    if (!qEnvironmentVariableIsEmpty("BROWSER") ||
        desktopNamesProgramFor(QStringLiteral("x-scheme-handler/") + scheme))
        return true;
    return !QStandardPaths::findExecutable(QStringLiteral("x-www-browser")).isEmpty() ||
           !QStandardPaths::findExecutable(QStringLiteral("www-browser")).isEmpty();
}

/// The desktop's opener of a file.
const char *const opener = "xdg-open";

/// How an opener run ended, written by the thread that waits for it.
struct OpenerEnd
{
    std::mutex mutex;
    bool ended = false;
    /// The exit status, or 128 and the number of the signal that ended it.
    int status = 0;
    /// What it wrote to its error output.
    QByteArray errors;
};

/// A file of no name for the opener's error output: the program it starts inherits it and may
/// write to it for as long as it runs, which a pipe nobody reads would make it wait for.
int errorFile()
{
    const int file = ::open(QFile::encodeName(QDir::tempPath()).constData(),
                            O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    return file >= 0 ? file : ::open("/dev/null", O_RDWR | O_CLOEXEC);
}

/// Why the opener that ended as `end` says did not open the file; empty when it did.
QString openerFailure(const OpenerEnd &end)
{
    if (end.status == 0)
        return {};
    QString errors = QString::fromLocal8Bit(end.errors).trimmed();
    errors.replace(QLatin1Char('\n'), QLatin1String("; "));
    const QString status = end.status > 128
                               ? QStringLiteral("ended on signal %1").arg(end.status - 128)
                               : QStringLiteral("ended with status %1").arg(end.status);
    return QStringLiteral("the desktop's opener %1 %2%3")
        .arg(QLatin1String(opener), status,
             errors.isEmpty() ? QString() : QStringLiteral(": ") + errors.left(500));
}

/// Tells `failed` on this thread when the opener's run `end` ends with a failure within
/// DesktopShellOpener::openerFollowed of `started`.
void followOpener(std::shared_ptr<OpenerEnd> end, std::chrono::steady_clock::time_point started,
                  ShellOpener::Failed failed)
{
    QTimer::singleShot(std::chrono::milliseconds(100), QCoreApplication::instance(),
                       [end = std::move(end), started, failed = std::move(failed)]() mutable {
                           QString why;
                           {
                               const std::lock_guard lock(end->mutex);
                               if (end->ended)
                                   why = openerFailure(*end);
                               else if (std::chrono::steady_clock::now() - started <
                                        DesktopShellOpener::openerFollowed)
                                   return followOpener(std::move(end), started, std::move(failed));
                           }
                           if (!why.isEmpty())
                               failed(why);
                       });
}

/// Starts the desktop's opener on `path` in a session of its own, so that what it opens
/// outlives the program, and follows it (followOpener); false when it cannot be started.
bool startOpener(const QString &path, ShellOpener::Failed failed)
{
    const int errors = errorFile();
    if (errors < 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, errors, 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    QByteArray file = QFile::encodeName(path);
    char *arguments[] = {const_cast<char *>(opener), file.data(), nullptr};
    pid_t pid = 0;
    const int refused = posix_spawnp(&pid, opener, &actions, &attributes, arguments, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (refused != 0) {
        ::close(errors);
        return false;
    }
    auto end = std::make_shared<OpenerEnd>();
    // Waits as long as the opener runs (the file's program, where the opener waits for it), so
    // that it leaves no process behind; the program may end meanwhile.
    std::thread([end, pid, errors] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        QByteArray written(4096, Qt::Uninitialized);
        const ssize_t read = ::pread(errors, written.data(), size_t(written.size()), 0);
        written.resize(std::max<ssize_t>(0, read));
        ::close(errors);
        const std::lock_guard lock(end->mutex);
        end->ended = true;
        end->status = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
        end->errors = written;
    }).detach();
    if (failed)
        followOpener(std::move(end), std::chrono::steady_clock::now(), std::move(failed));
    return true;
}

/// Hands `url` to the desktop when it has a program for it.
bool openWithDesktop(const QUrl &url, const ShellOpener::Failed &failed)
{
    if (url.isLocalFile() ? !desktopHasProgramFor(url.toLocalFile())
                          : !desktopHasBrowserFor(url.scheme()))
        return false;
    if (url.isLocalFile())
        return startOpener(url.toLocalFile(), failed);
    return QDesktopServices::openUrl(url);
}

} // namespace

DesktopShellOpener::DesktopShellOpener() : DesktopShellOpener(&openWithDesktop) {}

DesktopShellOpener::DesktopShellOpener(Launcher launcher) : m_launcher(std::move(launcher)) {}

ShellOpener::Result DesktopShellOpener::open(const QUrl &url, Failed failed)
{
    const Result checked = check(url);
    if (checked != Result::Opened)
        return checked;
    return m_launcher(url, failed) ? Result::Opened : Result::NoAssociation;
}

ShellOpener::Result DesktopShellOpener::check(const QUrl &url) const
{
    if (url.isLocalFile())
        return check(url.toLocalFile());
    if (!url.isValid() ||
        (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return Result::NotSupported;
    return Result::Opened;
}

ShellOpener::Result DesktopShellOpener::check(const QString &path)
{
    const QFileInfo file(path);
    struct stat status = {};
    // A file in a folder the user may not enter may well be there: he may not read it.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 && errno == EACCES)
        return Result::NotReadable;
    if (!file.exists())
        return file.absoluteDir().exists() ? Result::FileNotFound : Result::PathNotFound;
    if (!file.isFile())
        return Result::NotAFile;
    // The desktop's program would start and then fail on its own, or show nothing at all.
    if (!file.isReadable())
        return Result::NotReadable;
    if (isProgram(file))
        return Result::Program;
    return Result::Opened;
}
