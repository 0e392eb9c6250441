#pragma once

#include <QString>
#include <functional>

class QUrl;

/// Hands a document or a web page to the desktop, which opens it with the program associated
/// with its type. Never runs a command line and never runs the file itself: only existing
/// regular files that are not programs, and http or https addresses, are handed on.
class ShellOpener
{
public:
    /// What came of an open.
    enum class Result {
        Opened,
        /// No such file; its folder exists.
        FileNotFound,
        /// The file's folder does not exist.
        PathNotFound,
        /// A folder or a device, not a regular file.
        NotAFile,
        /// A file the user may not read, or one in a folder he may not enter.
        NotReadable,
        /// A program, a script or a desktop launcher: refused.
        Program,
        /// Neither a local file nor an http or https address: refused.
        NotSupported,
        /// The desktop has no program for it (no web browser for a web address), or could not
        /// start one.
        NoAssociation,
    };

    /// Told on the program's thread when what open() handed on (it returned Opened) was not
    /// opened after all: the desktop's opener ended at once with a failure. `why` tells its
    /// exit status and what it wrote of the failure ("the desktop's opener xdg-open ended with
    /// status 4: x-terminal-emulator: not found").
    using Failed = std::function<void(const QString &why)>;

    virtual ~ShellOpener() = default;

    virtual Result open(const QUrl &url, Failed failed = {}) = 0;

    /// What open() would make of `url` before it hands it to the desktop: the refusal, or
    /// Opened when it would hand it on. Lets a caller refuse before it touches the file.
    virtual Result check(const QUrl &url) const = 0;
};
