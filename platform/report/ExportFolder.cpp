/*
 * Keeps the private export folder and the list file ".export-files" inside it, which names the
 * files the engine wrote there. prepare deletes the listed files, newFilePath picks a name that
 * avoids files of any other origin, and recordWritten adds names before the files are written. The
 * list is rewritten whole through writeWholeFile on every change. Each name read from it passes
 * isOwnName, so a line naming a path, ".", "..", or the list itself is dropped and never deleted.
 */
#include "platform/report/ExportFolder.h"

#include "platform/files/AtomicFile.h"
#include "platform/report/ReportError.h"
#include "platform/report/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString listName = QStringLiteral(".export-files");

DataError writeFailed(const QString &message)
{
    return ReportError::error(ReportError::WriteFailed, message);
}

/// True for a plain file name of the folder (the list names no path and not itself).
bool isOwnName(const QString &name)
{
    // An empty name comes from a blank line or a trailing line end; '/', "." and ".." would reach
    // outside the folder or the folder itself.
    return !name.isEmpty() && name != listName && !name.contains(QLatin1Char('/')) &&
           name != QLatin1String(".") && name != QLatin1String("..");
}

} // namespace

ExportFolder::ExportFolder(QString path) : m_path(std::move(path)) {}

QString ExportFolder::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
           QStringLiteral("/export");
}

QString ExportFolder::listPath() const
{
    return m_path + QLatin1Char('/') + listName;
}

QStringList ExportFolder::writtenFiles() const
{
    QFile list(listPath());
    // When there is no list yet, as on first use, the engine owns no file here.
    if (!list.open(QIODevice::ReadOnly))
        return {};
    QStringList names;
    for (const QByteArray &line : list.readAll().split('\n')) {
        const QString name = QString::fromUtf8(line);
        if (isOwnName(name))
            names << name;
    }
    return names;
}

void ExportFolder::writeList(const QStringList &names) const
{
    writeWholeFile(listPath(), [&](files::AtomicFile &list) {
        ReportError::writeAll(list, names.join(QLatin1Char('\n')).toUtf8());
    });
}

void ExportFolder::prepare()
{
    const QFileInfo folder(m_path);
    // A symbolic link is refused even when it points to a folder, so that nothing is written to or
    // deleted from another place.
    if (folder.isSymLink() || (folder.exists() && !folder.isDir()))
        throw writeFailed(QStringLiteral("%1 is not a folder of its own.").arg(m_path));
    // The owner-only permissions are set on every prepare, also on a folder that already existed.
    if (!QDir().mkpath(m_path) ||
        !QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        throw writeFailed(QStringLiteral("The export folder %1 cannot be made.").arg(m_path));
    QStringList remaining = writtenFiles();
    while (!remaining.isEmpty()) {
        const QString path = m_path + QLatin1Char('/') + remaining.first();
        const QFileInfo file(path);
        // isSymLink is checked too because QFileInfo::exists follows the link and is false for a
        // dangling one, which must still be removed.
        if ((file.exists() || file.isSymLink()) && !QFile::remove(path)) {
            // The names not yet deleted, this one first, are written back, so the next prepare
            // tries them again.
            writeList(remaining);
            throw writeFailed(QStringLiteral("The earlier export %1 cannot be deleted.").arg(path));
        }
        remaining.removeFirst();
    }
    writeList({});
}

QString ExportFolder::newFilePath(const QString &extension) const
{
    const QStringList own = writtenFiles();
    // Example: "Report.htm" exists and is not on the list, and "Report-2.htm" does not exist, so
    // ".../Report-2.htm" is returned. A name on the list is reused, because it is the engine's
    // own.
    for (int n = 1;; ++n) {
        const QString name = n == 1 ? QStringLiteral("Report.%1").arg(extension)
                                    : QStringLiteral("Report-%1.%2").arg(n).arg(extension);
        const QString path = m_path + QLatin1Char('/') + name;
        if (own.contains(name) || !QFileInfo::exists(path))
            return path;
    }
}

void ExportFolder::recordWritten(const QStringList &paths)
{
    QStringList names = writtenFiles();
    for (const QString &path : paths) {
        const QFileInfo file(path);
        // The parent folders are compared as QDir objects rather than as strings, so another
        // spelling of the same folder path is accepted.
        if (QDir(file.absolutePath()) != QDir(m_path) || !isOwnName(file.fileName()))
            throw writeFailed(QStringLiteral("%1 is not in the export folder.").arg(path));
        if (!names.contains(file.fileName()))
            names << file.fileName();
    }
    writeList(names);
}
