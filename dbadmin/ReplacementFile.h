#pragma once

#include "platform/data/DataError.h"

#include <QString>

class Connection;

/// The engine's path/file access error (75) for a file operation that failed.
DataError fileAccessError(const QString &source, const QString &description);

/// A new database file built beside `target` that takes the target's place only when it is
/// complete and sound, so that an operation cut short at any moment leaves the target as it
/// was.
///
/// The file is named `target` followed by a suffix (".temp.compact" for compaction). A file of
/// that name left by an earlier operation that was cut short is deleted first; the new file is
/// deleted again when the object goes away without commit(). File failures throw
/// fileAccessError().
class ReplacementFile
{
public:
    ReplacementFile(QString target, const QString &suffix);
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile &) = delete;
    ReplacementFile &operator=(const ReplacementFile &) = delete;

    const QString &path() const { return m_path; }

    /// Checks the new file with `PRAGMA integrity_check` through `connection`, on which it is
    /// attached as `schema`, detaches it, writes it to disk and renames it over the target in
    /// one step. Throws DataError when the check fails; the target is then left as it was.
    void commit(Connection &connection, const QString &schema);

    /// Throws DataError unless `PRAGMA integrity_check` of the database attached as `schema`
    /// on `connection` says "ok"; `source` names the operation in the error.
    static void checkIntegrity(Connection &connection, const QString &schema,
                               const QString &source);

private:
    void remove() const;

    QString m_target;
    QString m_path;
    bool m_committed = false;
};
