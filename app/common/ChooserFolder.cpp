#include "app/common/ChooserFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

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
    return QDir(DocumentsFolder()).filePath(QString(name).replace(u'/', u'-'));
}
