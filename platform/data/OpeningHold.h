#pragma once

#include <QString>
#include <memory>

class WorkstationLock;

/// Holds the marks of a database (WorkstationLock) across the steps of its opening, each of which
/// opens the file on its own: what maintenance cut short left beside it, the version test, the
/// check at a new place and the login. Those steps then share this hold instead of each making
/// and deleting the marks, which over a slow link costs several round trips every time, and no
/// other program can take the file between them. The marks are taken and let go away from the
/// window's thread (ShareWait).
///
/// A hold that cannot be taken (the file is in use, the share does not answer, the person stopped
/// waiting) holds nothing: the first step that opens the file meets the same cause and tells it.
class OpeningHold
{
public:
    explicit OpeningHold(const QString &databasePath);
    ~OpeningHold();
    OpeningHold(const OpeningHold &) = delete;
    OpeningHold &operator=(const OpeningHold &) = delete;

    /// True while the marks are held.
    bool held() const { return m_lock != nullptr; }

    /// Lets go of the marks once they keep nobody out any more (WorkstationLock::lost()): found
    /// gone or another's, as after the computer slept while a person waited at the login and
    /// another program was let in, or let go when the share dropped or stopped answering under a
    /// try. The next step takes them anew and meets whoever holds the file now, instead of a hold
    /// through which nothing can be saved. For a step that comes after the person may have been
    /// away or a try failed.
    void renew();

private:
    void letGo();

    QString m_path;
    std::shared_ptr<WorkstationLock> m_lock;
};
