#include "platform/files/DesktopShellOpener.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QUrl>
#include <algorithm>
#include <iterator>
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

} // namespace

DesktopShellOpener::DesktopShellOpener() : DesktopShellOpener(&QDesktopServices::openUrl) {}

DesktopShellOpener::DesktopShellOpener(Launcher launcher) : m_launcher(std::move(launcher)) {}

ShellOpener::Result DesktopShellOpener::open(const QUrl &url)
{
    if (url.isLocalFile()) {
        const Result checked = check(url.toLocalFile());
        if (checked != Result::Opened)
            return checked;
    } else if (!url.isValid() ||
               (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
        return Result::NotSupported;
    }
    return m_launcher(url) ? Result::Opened : Result::NoAssociation;
}

ShellOpener::Result DesktopShellOpener::check(const QString &path)
{
    const QFileInfo file(path);
    if (!file.exists())
        return file.absoluteDir().exists() ? Result::FileNotFound : Result::PathNotFound;
    if (!file.isFile())
        return Result::NotAFile;
    if (isProgram(file))
        return Result::Program;
    return Result::Opened;
}
