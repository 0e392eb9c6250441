#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

/// A maintenance step on a database (compaction, repair, conversion, update) that was stopped
/// before it was done because the program ended: by a logout, which cut the step, or otherwise
/// (killed, a crash, the power gone), as what it left beside the database shows the next opening
/// or step, which clears it (vuvIVUDataBase). Either way the database is as it was before the
/// step. The person who started it may never have learnt that, so it is kept beside the database
/// in `<database>.stopped`, one line a step, until the next login of a super user tells it.
///
/// The file lies beside the file the database's path leads to; it is written whole
/// (files::AtomicFile), made with the database file's group and access whatever the umask, and
/// replaced with its own, so every account that may use the database may read and clear it.
struct StoppedStep
{
    enum class Cause {
        /// A logout or shutdown cut the step.
        Logout,
        /// The program ended before the step was done, and told nothing.
        ProgramEnded,
    };

    /// The step as messages name it: "compaction", "repair", "conversion" or "update".
    QString step;
    /// When it was stopped; for a program that ended, when the step last wrote its files.
    QDateTime when;
    Cause cause = Cause::ProgramEnded;

    bool operator==(const StoppedStep &) const = default;

    /// What a super user is told of it for the database at `path`: "The compaction of "…" was
    /// stopped by a logout at …: the database is as it was before it."
    QString told(const QString &path) const;

    /// The file that keeps the stopped steps of the database at `database`.
    static QString filePath(const QString &database);
    /// Keeps `stopped` for the database at `database`. Throws FileError.
    static void keep(const QString &database, const StoppedStep &stopped);
    /// The steps kept for the database at `database`, oldest first; none where none is kept. A
    /// line that cannot be read (written by a later version) is left out. Throws FileError.
    static QList<StoppedStep> kept(const QString &database);
    /// Deletes `told`, the steps kept that were told, leaving any kept meanwhile. Throws
    /// FileError.
    static void forget(const QString &database, const QList<StoppedStep> &told);
};
