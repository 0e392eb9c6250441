#include "platform/files/DesktopShellOpener.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <iterator>
#include <sys/stat.h>
#include <utility>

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

/// Hands `url` to the desktop when it has a program for it.
bool openWithDesktop(const QUrl &url)
{
    if (url.isLocalFile() ? !desktopHasProgramFor(url.toLocalFile())
                          : !desktopHasBrowserFor(url.scheme()))
        return false;
    return QDesktopServices::openUrl(url);
}

} // namespace

DesktopShellOpener::DesktopShellOpener() : DesktopShellOpener(&openWithDesktop) {}

DesktopShellOpener::DesktopShellOpener(Launcher launcher) : m_launcher(std::move(launcher)) {}

ShellOpener::Result DesktopShellOpener::open(const QUrl &url)
{
    const Result checked = check(url);
    if (checked != Result::Opened)
        return checked;
    return m_launcher(url) ? Result::Opened : Result::NoAssociation;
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
