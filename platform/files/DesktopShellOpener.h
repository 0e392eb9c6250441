#pragma once

#include "platform/ui/ShellOpener.h"

#include <QString>
#include <chrono>
#include <functional>

/// Opens documents and web pages through the desktop: a file through the desktop's opener,
/// xdg-open, which the program follows for a moment, since it may find no way to show the file
/// only once it ran (a program of the file's type that needs a terminal the desktop lacks); a
/// web address through QDesktopServices::openUrl.
///
/// A local file is handed on only when it exists, is a regular file and is not a program:
/// executables, shared libraries, scripts, Windows programs and installers, and desktop
/// launchers (".desktop" files) are refused, whatever their permission bits say (files on
/// network shares often have every execute bit set). Web addresses pass when they are http
/// or https; anything else is refused.
class DesktopShellOpener : public ShellOpener
{
public:
    /// Hands a checked address to the desktop; false when the desktop could not open it. It
    /// tells `failed` when it learns later that the address was not opened.
    using Launcher = std::function<bool(const QUrl &, const Failed &failed)>;

    /// Opens a local file only when the desktop names a program for its type (xdg-mime), a web
    /// address only when it has a web browser, else the result is NoAssociation. The opener of
    /// a file is started on its own, so that it outlives the program, and followed for
    /// openerFollowed(): when it ends with a failure meanwhile, open()'s `failed` is told its
    /// exit status and error output.
    DesktopShellOpener();
    /// Opens through `launcher` (tests record what would be opened).
    explicit DesktopShellOpener(Launcher launcher);

    Result open(const QUrl &url, Failed failed = {}) override;
    Result check(const QUrl &url) const override;

    /// Whether the local file `path` may be handed to the desktop: Opened when it may,
    /// otherwise the reason it may not.
    static Result check(const QString &path);

    /// How long the opener of a file is followed: one that fails later ran the file's program,
    /// which ended with its own failure.
    static constexpr std::chrono::seconds openerFollowed{10};

private:
    Launcher m_launcher;
};
