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
class CheckCopy
{
public:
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
    sqlite3 *m_db = nullptr;
};
