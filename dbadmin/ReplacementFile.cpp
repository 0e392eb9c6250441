#include "dbadmin/ReplacementFile.h"

#include "platform/data/Connection.h"
#include "platform/data/DataError.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QString source = QStringLiteral("ReplacementFile");

/// Writes a file (or a folder's entries) to disk, so that a rename that follows is not
/// seen before the data it names.
void syncToDisk(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        const QString reason = QString::fromLocal8Bit(strerror(errno));
        if (fd >= 0)
            ::close(fd);
        throw fileAccessError(source,
                              QStringLiteral("Cannot write \"%1\" to disk: %2").arg(path, reason));
    }
    ::close(fd);
}

} // namespace

DataError fileAccessError(const QString &source, const QString &description)
{
    return DataError(75, source, description);
}

ReplacementFile::ReplacementFile(QString target, const QString &suffix)
    : m_target(std::move(target)), m_path(m_target + suffix)
{
    remove();
}

ReplacementFile::~ReplacementFile()
{
    if (m_committed)
        return;
    try {
        remove();
    } catch (const DataError &) {
        // A leftover is deleted by the next operation on the same file; the error that
        // abandoned this file is the one the caller needs to see.
    }
}

void ReplacementFile::remove() const
{
    for (const QString &file : {m_path, m_path + QStringLiteral("-journal")}) {
        QFile f(file);
        if (f.exists() && !f.remove())
            throw fileAccessError(
                source, QStringLiteral("Cannot delete \"%1\": %2").arg(file, f.errorString()));
    }
}

void ReplacementFile::checkIntegrity(Connection &connection, const QString &schema,
                                     const QString &source)
{
    const QString result =
        connection.scalar(QStringLiteral("PRAGMA %1.integrity_check").arg(schema)).toString();
    if (result != QLatin1String("ok")) {
        throw DataError(EngineError::EngineFailure, source,
                        QStringLiteral("The database check failed: %1").arg(result));
    }
}

void ReplacementFile::commit(Connection &connection, const QString &schema)
{
    checkIntegrity(connection, schema, source);
    connection.execute(QStringLiteral("DETACH DATABASE %1").arg(schema));
    syncToDisk(m_path);
    if (::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(m_target).constData()) !=
        0) {
        throw fileAccessError(source, QStringLiteral("Cannot replace \"%1\": %2")
                                          .arg(m_target, QString::fromLocal8Bit(strerror(errno))));
    }
    m_committed = true;
    syncToDisk(QFileInfo(m_target).absolutePath());
}
