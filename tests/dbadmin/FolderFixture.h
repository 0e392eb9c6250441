#pragma once

#include "dbadmin/vuvIVUDataBase.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

/// A test with a private folder for its database files and the Vantry object that works on
/// them.
class FolderFixture : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return dir.filePath(name); }

    /// The files in the folder by name, lock files aside.
    QStringList filesInDir() const
    {
        QStringList names = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
        names.removeIf([](const QString &n) { return n.endsWith(".lock"); });
        return names;
    }

    static QByteArray contentOf(const QString &file)
    {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

    QTemporaryDir dir;
    vuvIVUDataBase db;
};
