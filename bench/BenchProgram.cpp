/*
 * Builds the shared start of the benchmarks. The constructor's initializer runs offscreen before
 * QApplication is made. It then makes the settings file in the temporary folder, desktop services
 * on those settings, and a Program that is handed the settings. login gives the program a fresh
 * vuvIVU session on a database file, and the two helpers only choose the user name.
 * chooseStoredQuery reads and writes through that session, so a login must come first.
 */
#include "bench/BenchProgram.h"

#include "app/program/DatabaseCommands.h"
#include "dataserver/vuvIVU.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/riRozaVaroze.h"
#include "platform/data/Connection.h"
#include "platform/data/Recordset.h"

#include <QFileInfo>

// offscreen sits in m_app's initializer so that the environment is set before QApplication's
// constructor runs; it returns argc itself, so the same reference reaches QApplication.
BenchProgram::BenchProgram(int &argc, char **argv) : m_app(offscreen(argc), argv)
{
    auto settings = std::make_unique<QSettings>(m_dir.filePath(QStringLiteral("settings.ini")),
                                                QSettings::IniFormat);
    m_desktop = std::make_unique<DesktopServices>(m_dir.path(), *settings);
    // DesktopServices was handed *settings before the move; moving the unique_ptr keeps the same
    // QSettings object, so what DesktopServices was given still names it.
    m_program = std::make_unique<Program>(m_desktop->services(), m_dir.path(), std::move(settings));
}

int &BenchProgram::offscreen(int &argc)
{
    // Before the QApplication is made, which reads the platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The zone file named once, as the program names it at its start: with TZ unset the C
    // library reads it again for every local time it makes.
    if (qEnvironmentVariableIsEmpty("TZ") && QFileInfo::exists(QStringLiteral("/etc/localtime")))
        qputenv("TZ", ":/etc/localtime");
    // The same reference comes back unchanged, so QApplication can still alter argc.
    return argc;
}

void BenchProgram::login(const QString &path, const QString &user)
{
    // A new vuvIVU replaces any session from an earlier login before this one logs in, with an
    // empty password.
    m_program->oZAD = std::make_unique<vuvIVU>();
    m_program->oZAD->Login(user, {}, ConnectionStringOf(path));
}

void BenchProgram::loginSampleUser(const QString &path)
{
    // The name is read through a Connection of its own, since there is no session yet to read it
    // through.
    login(path, Connection::open(path)
                    ->scalar(QStringLiteral("SELECT UserName FROM Users WHERE UserID = ?"),
                             {ScaleDatabase::sampleUserId()})
                    .toString());
}

void BenchProgram::loginAdministrator(const QString &path)
{
    login(path, ScaleDatabase::adminName());
}

qint32 BenchProgram::chooseStoredQuery(const QString &table, const QString &name,
                                       const QString &setting)
{
    // The table name goes into the SQL text because a name cannot be bound, while the query name
    // is bound; the QueryID is taken from the result's first column.
    const qint32 query =
        m_program->oZAD
            ->GetRecordset(QStringLiteral("SELECT QueryID FROM %1 WHERE QueryName = ?").arg(table),
                           {name})
            ->value(0)
            .toInt();
    m_program->oZAD->DataServer()->Profile()->setSetting(setting, query);
    return query;
}

QString BenchProgram::makeScaleDatabase(const QString &name, const ScaleSizes &sizes)
{
    const QString path = filePath(name);
    ScaleDatabase::generate(path, sizes);
    return path;
}
