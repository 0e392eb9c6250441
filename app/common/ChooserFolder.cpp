#include "app/common/ChooserFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {
/// The user's setting that holds the folder of the last export.
const QString exportFolderKey = QStringLiteral("Settings/ExportFolder");

/// The file `name` in `folder`, the folder separators in the name replaced by "-".
QString fileIn(const QString &folder, const QString &name)
{
    return QDir(folder).filePath(QString(name).replace(u'/', u'-'));
}
} // namespace

QString ChooserFolder(const QString &programFolder)
{
    const QFileInfo folder(programFolder);
    if (folder.isDir() && folder.isWritable())
        return programFolder;
    const QString own = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(own); // a chooser over a missing folder would open elsewhere
    return own;
}

QString DocumentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

QString DocumentsFile(const QString &name)
{
    return fileIn(DocumentsFolder(), name);
}

QString ExportFile(const QSettings &settings, const QString &name)
{
    const QString last = settings.value(exportFolderKey).toString();
    return fileIn(!last.isEmpty() && QFileInfo(last).isDir() ? last : DocumentsFolder(), name);
}

void RememberExportFolder(QSettings &settings, const QString &file)
{
    settings.setValue(exportFolderKey, QFileInfo(file).absolutePath());
    settings.sync();
}
