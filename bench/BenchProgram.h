#pragma once

#include "app/common/Program.h"
#include "app/program/DesktopServices.h"
#include "bench/ScaleDatabase.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <memory>

/// The start every benchmark of the program's windows shares: a QApplication offscreen (unless
/// another platform is asked for) with the time zone named as the program names it, a temporary
/// folder for the benchmark's files and settings,
/// and a Program on the desktop services logged in to a database file.
class BenchProgram
{
public:
    BenchProgram(int &argc, char **argv);

    /// Makes the scale database `name` of `sizes` in the benchmark's folder; its path.
    QString makeScaleDatabase(const QString &name, const ScaleSizes &sizes = {});
    /// A path in the benchmark's temporary folder.
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    /// Logs `user` (no password) in to the database file `path`; the program's session.
    void login(const QString &path, const QString &user);
    /// Logs in the scale database's sample user (ScaleDatabase::sampleUserId).
    void loginSampleUser(const QString &path);
    /// Logs in the scale database's administrator (ScaleDatabase::adminName).
    void loginAdministrator(const QString &path);
    /// Makes the stored query `name` of `table` (as "DocumentQuerys") the one the list opens
    /// with, through the profile's `setting` (as "DocQueryID"); the query's QueryID.
    qint32 chooseStoredQuery(const QString &table, const QString &name, const QString &setting);

    Program &program() { return *m_program; }

private:
    static int &offscreen(int &argc);

    QApplication m_app;
    QTemporaryDir m_dir;
    std::unique_ptr<DesktopServices> m_desktop;
    std::unique_ptr<Program> m_program;
};
