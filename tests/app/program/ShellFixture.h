#pragma once

#include "app/common/Program.h"
#include "app/program/DatabaseCommands.h"
#include "app/program/frmPersonal.h"
#include "dataserver/vuvIVU.h"
#include "dbadmin/vuvIVUDataBase.h"
#include "platform/ui/StatusPanels.h"
#include "tests/dbadmin/LegacyFixtures.h"
#include "tests/dbadmin/SqliteFile.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ui/TestProgram.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

/// Calls `shown` with the window of file work (RunFileWork) as it shows, while the object lives.
class FileWorkShown : public QObject
{
public:
    explicit FileWorkShown(std::function<void(QDialog &)> shown) : m_shown(std::move(shown))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->objectName() == "FileWorkDialog")
            m_shown(*static_cast<QDialog *>(watched));
        return false;
    }

private:
    std::function<void(QDialog &)> m_shown;
};

/// A program folder for the tests of the program's start and its database files: Reporting/
/// with the shipped report files, Demo/ with a small demonstration database in which
/// "Pat Sample" logs in without a password, and a folder of its own for the test's databases.
class ShellFixture : public ::testing::Test
{
public:
    ShellFixture() : t(makeProgramFolder(programDir)) {}

    Program &program() { return t.program(); }

    /// A path in the test's own data folder.
    QString dataPath(const QString &name) const { return dataDir.filePath(name); }

    /// A new database in the data folder with `user` (and `password`) as its first user.
    QString newDatabase(const QString &name, const QString &user = "Ann",
                        const QString &password = "")
    {
        const QString path = dataPath(name);
        vuvIVUDataBase().NewDatabase(path, user, password, true);
        return path;
    }

    /// A database `name` in the data folder of thousands of documents for the maintenance step
    /// `step` to take a while on: one of the first version for "conversion", one damaged in the
    /// middle of its documents for "repair", a sound one for any other step.
    QString maintenanceFixture(const QString &name, const QString &step)
    {
        const QString path = dataPath(name);
        if (step == "conversion") {
            LegacyFixtures::Version1Data data;
            for (int i = 0; i < 3000; ++i)
                data.documents.append(QVariantList{QString("D%1").arg(i), QString("D%1").arg(i),
                                                   "Title", "A", "2001-03-05 00:00:00", "/d", "n"});
            LegacyFixtures::writeVersion1File(path, data);
            return path;
        }
        newDatabase(name);
        LegacyFixtures::addDocuments(path, 4000);
        if (step == "repair")
            damageMiddlePage(path, "Documents");
        return path;
    }

    /// The login window's answer: `user` and `password` typed, then "Login".
    static ScriptedDialogs::Handler logIn(const QString &user, const QString &password = "")
    {
        return [user, password](QDialog &dialog) {
            dialog.show();
            dialog.findChild<QLineEdit *>("Text1")->setText(user);
            dialog.findChild<QLineEdit *>("Text2")->setText(password);
            dialog.findChild<QPushButton *>("cmdLogin")->click();
            return dialog.result();
        };
    }
    /// The login window's answer: "Login" with what the program filled in.
    static ScriptedDialogs::Handler logInAsFilled()
    {
        return [](QDialog &dialog) {
            dialog.show();
            dialog.findChild<QPushButton *>("cmdLogin")->click();
            return dialog.result();
        };
    }
    /// A dialog's answer: its Cancel button (`button`) or, without one, its close box.
    static ScriptedDialogs::Handler cancel(const char *button = "cmdCancel")
    {
        return [button](QDialog &dialog) {
            dialog.show();
            if (auto *cancelButton = dialog.findChild<QPushButton *>(button))
                cancelButton->click();
            else
                dialog.close();
            return dialog.result();
        };
    }
    static ScriptedDialogs::Handler closeBox()
    {
        return [](QDialog &dialog) {
            dialog.show();
            dialog.close();
            return dialog.result();
        };
    }

    frmPersonal *mainWindow() { return frmPersonal::loaded(program()); }
    QString statusText(int panel) { return mainWindow()->statusPanels()->text(panel); }
    QString setting(const QString &key) { return program().getSetting("Settings", key); }

    /// The rows of the report table of the database at `path`.
    static int reportRows(const QString &path)
    {
        return SqliteFile(path).value("SELECT COUNT(*) FROM ZADReporting").toInt();
    }

    static QByteArray contentOf(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    /// The database files of the data folder (lock files aside).
    QStringList databaseFiles() const
    {
        QStringList names = QDir(dataDir.path()).entryList(QDir::Files, QDir::Name);
        // Lock files, and the marks of the programs that have a database open, aside.
        static const QRegularExpression mark("\\.shared\\.[0-9a-f]+$");
        names.removeIf([](const QString &n) {
            return n.endsWith(".lock") || n.endsWith(".rpt") || mark.match(n).hasMatch();
        });
        return names;
    }

    /// The number of report files shipped with the program.
    int shippedReports() const
    {
        return QDir(programDir.filePath("Reporting")).entryList({"*.rpt"}, QDir::Files).size();
    }

    QTemporaryDir programDir;
    QTemporaryDir dataDir;
    TestProgram t;

private:
    static QString makeProgramFolder(const QTemporaryDir &dir)
    {
        const QDir source(TESSIVO_REPORTING_DIR);
        QDir(dir.path()).mkpath("Reporting");
        for (const QString &name : source.entryList({"*.rpt"}, QDir::Files))
            QFile::copy(source.filePath(name), dir.filePath("Reporting/" + name));
        QDir(dir.path()).mkpath("Demo");
        vuvIVUDataBase().NewDatabase(dir.filePath("Demo/Tessivo Demo.tdb"), "Pat Sample", "", true);
        return dir.path();
    }
};
