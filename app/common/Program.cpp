/*
 * Holds the program-wide state: the constructor takes ownership of the settings store, settings
 * are read and written under one "section/key" path, and the spelling checker is made lazily.
 */
#include "app/common/Program.h"

#include "dataserver/vuvIVU.h"
#include "platform/spell/SpellChecker.h"

#include <QSettings>
#include <utility>

Program::Program(ProgramServices services, QString programFolder,
                 std::unique_ptr<QSettings> settings)
    : m_services(services), m_programFolder(std::move(programFolder)),
      m_settings(std::move(settings))
{
}

Program::~Program() = default;

QString Program::title()
{
    return QStringLiteral("Tessivo");
}

QString Program::version()
{
    return QStringLiteral(TESSIVO_VERSION);
}

QString Program::getSetting(const QString &section, const QString &key,
                            const QString &defaultValue) const
{
    // Section "Settings" with key "MRUFile" becomes the path "Settings/MRUFile".
    return m_settings->value(section + QLatin1Char('/') + key, defaultValue).toString();
}

void Program::saveSetting(const QString &section, const QString &key, const QString &value)
{
    m_settings->setValue(section + QLatin1Char('/') + key, value);
    // Syncing writes the value out at once rather than later.
    m_settings->sync();
}

SpellChecker &Program::spellChecker()
{
    // Made on the first call; later calls return that same checker.
    if (!m_spellChecker)
        m_spellChecker = std::make_unique<SpellChecker>();
    return *m_spellChecker;
}
