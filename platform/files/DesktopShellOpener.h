#pragma once

#include "platform/ui/ShellOpener.h"

#include <QString>
#include <functional>

/// Opens documents and web pages through the desktop (QDesktopServices::openUrl).
///
/// A local file is handed on only when it exists, is a regular file and is not a program:
/// executables, shared libraries, scripts, Windows programs and installers, and desktop
/// launchers (".desktop" files) are refused, whatever their permission bits say (files on
/// network shares often have every execute bit set). Web addresses pass when they are http
/// or https; anything else is refused.
class DesktopShellOpener : public ShellOpener
{
public:
    /// Hands a checked address to the desktop; false when the desktop could not open it.
    using Launcher = std::function<bool(const QUrl &)>;

    /// Opens through QDesktopServices::openUrl; a local file only when the desktop names a
    /// program for its type (xdg-mime), a web address only when it has a web browser, else the
    /// result is NoAssociation.
    DesktopShellOpener();
    /// Opens through `launcher` (tests record what would be opened).
    explicit DesktopShellOpener(Launcher launcher);

    Result open(const QUrl &url) override;
    Result check(const QUrl &url) const override;

    /// Whether the local file `path` may be handed to the desktop: Opened when it may,
    /// otherwise the reason it may not.
    static Result check(const QString &path);

private:
    Launcher m_launcher;
};
