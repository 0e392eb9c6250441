#pragma once

#include <QString>
#include <QStringList>

/// The private folder that exports for mail are written to: QStandardPaths'
/// AppLocalDataLocation followed by "/export", readable by its owner only.
///
/// The folder keeps a list of the files the engine wrote there; before an export only those
/// are deleted, and a file of another origin is never deleted or overwritten (the new export
/// takes another name). Each export reports exactly the files it wrote, which are what the
/// mail attaches.
class ExportFolder
{
public:
    explicit ExportFolder(QString path = defaultPath());

    static QString defaultPath();
    const QString &path() const { return m_path; }

    /// Makes the folder (owner-only permissions, also when it existed) and deletes the files
    /// that earlier exports wrote in it. Throws DataError (ReportError::WriteFailed) when the
    /// folder cannot be made private, a file of the engine cannot be deleted or the list of
    /// its files cannot be written.
    void prepare();

    /// The path of a new export file "Report.<extension>", or "Report-2.<extension>" and so on
    /// when a file the engine did not write has that name.
    QString newFilePath(const QString &extension) const;

    /// Records files as the engine's own (before they are written, so that a file left by a
    /// failed export is deleted by the next one).
    void recordWritten(const QStringList &paths);

    /// The files the engine wrote in the folder and has not deleted yet.
    QStringList writtenFiles() const;

private:
    QString listPath() const;
    void writeList(const QStringList &names) const;

    QString m_path;
};
