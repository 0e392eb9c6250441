/*
 * Wires the scripted and recording services into a real Program whose settings live in a temporary
 * folder. The constructor builds the settings first, then the shell opener and the report windows,
 * then the Program, which takes the settings over.
 */
#include "tests/support/ui/TestProgram.h"

#include "dataserver/vuvIVU.h"

#include <QSettings>
#include <QTimer>

TestProgram::TestProgram(const QString &programFolder)
    : m_settings(std::make_unique<QSettings>(settingsFile(), QSettings::IniFormat)),
      shell([this](const QUrl &url, const ShellOpener::Failed &failed) {
          launched.append(url);
          // A failure is told only when the desktop accepted the address, a reason is set and a
          // callback was given; the zero-delay timer tells it after open has returned.
          if (desktopOpens && !openerFails.isEmpty() && failed)
              QTimer::singleShot(0, [failed, why = openerFails] { failed(why); });
          return desktopOpens;
      }),
      reports(messages, dialogs, files, help, *m_settings)
{
    // The program owns its settings from here on; the report windows go on using them.
    m_program = std::make_unique<Program>(
        ProgramServices{messages, dialogs, files, help, shell, mail, trash, reports}, programFolder,
        std::move(m_settings));
    m_lossTelling = std::make_unique<LossTelling>(*m_program);
}

TestProgram::~TestProgram() = default;

void TestProgram::login(const QString &connectionString, const QString &user,
                        const QString &password)
{
    auto session = std::make_unique<vuvIVU>();
    session->Login(user, password, connectionString);
    m_program->oZAD = std::move(session);
}

QString TestProgram::settingsFile() const
{
    return m_dir.filePath(QStringLiteral("settings.ini"));
}
