#pragma once

class QUrl;

/// Hands a file or a web address to the desktop, which opens it with the program associated
/// with its type. Never runs a command line.
class ShellOpener
{
public:
    virtual ~ShellOpener() = default;

    /// False when the desktop could not open it.
    virtual bool open(const QUrl &url) = 0;
};
