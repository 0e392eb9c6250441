#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

/// The marks this process could not delete when their share dropped, deleted once it is back
/// (used inside WorkstationLock).
namespace LockMarks {

class LetGo;

/// A mount as the mount table names it. A share that drops leaves its mount point an empty
/// folder of the file system below, where "no such file" tells nothing of the share's files:
/// what this process left on a share is looked for only where the share is mounted again.
struct Mount
{
    QString point;
    QString type;
    QString source;

    bool operator==(const Mount &) const = default;
};

/// The mount that holds the canonical folder `folder`, by the mount table alone, which reads
/// nothing of the share and so never waits for one that stopped answering.
Mount mountOf(const QString &folder);

/// Deletes files of a step cut off with the share (a compaction's new file and its journal);
/// throws DataError, of EngineError::Unreachable while the share is gone.
using Clearing = std::function<void()>;

/// What this process left on a share when it let go of a database there, because the share had
/// dropped: its mark, and before it the files of a step cut off with the share, which nobody
/// else makes while the mark keeps them off the database.
struct LeftBehind
{
    /// The database's lock file, which names the database.
    QString lock;
    /// The mark and what it holds; no mark where this process made none.
    QString mark;
    QByteArray text;
    /// The mount the mark was made on, and the folder that holds the mark there.
    Mount mount;
    QString folder;
    QList<Clearing> clearings;
    /// Tells the programs of this computer that this process let go of the mark.
    std::shared_ptr<LetGo> letGo;
};

/// The marks this process could not delete when it let go of them, until removeMarksLeft() can.
struct MarksLeft
{
    std::mutex mutex;
    QList<LeftBehind> left;
    bool retrying = false;
};

/// The marks this process left, shared by all its threads.
MarksLeft &marksLeft();

/// Deletes what `left` holds where its share is mounted and answers: its clearings, then its
/// mark. Empty when all of it is gone; otherwise why the rest is not.
QString settle(LeftBehind &left);

/// Has removeMarksLeft() run again in a while, timed by the program's event loop whatever
/// thread lets go of a mark (a step that runs in a thread of its own), on a thread of its own;
/// called with the marks' mutex held.
void retryMarksLeft(MarksLeft &marks);

/// Deletes what `left` holds now, or, where its share has dropped, once the share is back: what
/// is left keeps others out while this program runs on without the database. It is logged.
void leave(LeftBehind left);

/// Keeps `left` to be deleted once its share is back (removeMarksLeft()), without looking for it
/// now: its share dropped, and may keep whoever looks waiting. Logged with the reason `why`.
void keepLeft(LeftBehind left, const QString &why);

/// Deletes the mark `mark` beside the lock file `lock` that this process has just made, while
/// it takes the database, unless it no longer holds `text`; one that cannot be deleted now is
/// left (leave()).
void removeOwnMark(const QString &lock, const QString &mark, const QByteArray &text);

/// Takes back the lock file `lock` that this process left, for a database it opens again, with
/// what was to go before it; nullopt when it is not one this process left.
std::optional<QList<Clearing>> takeBackLeft(const QString &lock);

} // namespace LockMarks
