#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QTemporaryDir;
struct sqlite3;

/// A private copy of a database file in a temporary folder of this computer, taken through the
/// engine and checked there (vuvIVUDataBase::QuickCheck tells why). The copy is read through
/// CountedReads, so that the check tells each page it reads, and can be stopped at any read.
///
/// The copy holds the company's data, so it is readable by this account alone, and its folder
/// is locked while the copy lives: a folder whose program was killed, or ended before its check
/// did, is known by its lock no longer being held, and is removed by clearLeftBehind().
class CheckCopy
{
public:
    /// The pattern of the folders the copies lie in, in the temporary folder.
    static constexpr const char *folderPattern = "tessivo-check-XXXXXX";

    /// Removes the folders of the copies that programs of this account that are gone left in the
    /// temporary folder (QDir::tempPath()). Those of a check that runs, and those made less than
    /// a minute ago (their lock may not be taken yet), stay. A folder that cannot be removed is
    /// written to the log: the next start tries again.
    static void clearLeftBehind();

    /// An empty copy in `folder` of the database at `database`. Refuses (DataError) a folder
    /// that could not be made (EngineError::PathFileAccess), or has no room for a file of the
    /// database's size (EngineError::DiskFull), naming it and TMPDIR.
    CheckCopy(const QString &database, const QTemporaryDir &folder);
    ~CheckCopy();
    CheckCopy(const CheckCopy &) = delete;
    CheckCopy &operator=(const CheckCopy &) = delete;

    /// Tells the pages done and the pages of the file; false asks to stop.
    using Progress = std::function<bool(qint64 done, qint64 pages)>;

    /// Copies the database's pages in their order, under one shared lock held throughout, so
    /// that the copy is one state of the file; `told` hears after each step of pages. The
    /// database is opened as Connection::open opens it and closed once copied, so that it is
    /// held no longer than the copy. Returns the file's pages, or nothing when `told` asked to
    /// stop. A file that cannot be read (a share that dropped or stopped answering, damage
    /// the engine meets) is refused as Statement::fail tells it; a copy the temporary folder
    /// has no room for, as the constructor refuses it.
    std::optional<qint64> take(const Progress &told);

    /// The engine's quick check of the copy (the first lines it found wrong, none for a sound
    /// copy); `told` hears at each page read. Nothing when `told` asked to stop, which stops the
    /// check at its next read. Damage that keeps the engine from checking on is raised
    /// (EngineError::Damaged).
    std::optional<QStringList> check(const Progress &told);

private:
    [[noreturn]] void refuseNoRoom() const;

    QString m_database;
    QString m_path;
    qint64 m_pages = 0;
    /// The folder's lock, held while the copy lives.
    int m_folderLock = -1;
    sqlite3 *m_db = nullptr;
};
