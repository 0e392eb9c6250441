/*
 * Gives every settings page its load and apply behaviour. loadPage records the stored values as
 * the baseline and shows them. storePage merges the shown values with that baseline and with what
 * is stored now. pageApplied moves the baseline to what is stored after the apply. A page's
 * buttons run through command, one at a time.
 */
#include "app/settings/SettingsPage.h"

#include "app/common/Program.h"
#include "app/common/StoredChanges.h"
#include "platform/data/DataError.h"
#include "platform/ui/AccessKeys.h"
#include "platform/ui/CommandScope.h"

#include <QLabel>

SettingsPage::SettingsPage(Program &program, DatabaseSettings &settings, QWidget *parent)
    : QWidget(parent), m_program(program), m_settings(settings)
{
}

void SettingsPage::loadPage()
{
    m_loaded = storedValues();
    showValues(m_loaded);
}

void SettingsPage::storePage()
{
    SettingValues shown = shownValues();
    const SettingValues stored = storedValues();
    // shown is updated in place, so the showValues after it displays the merge even when the apply
    // is refused.
    const QStringList conflicts = takeStoredValues(m_loaded, shown, stored, stored.keys());
    showValues(shown);
    if (!conflicts.isEmpty())
        throw changedSettingsRefusal(conflicts, stored,
                                     [this](const QString &key) { return settingCaption(key); });
    storeValues(shown);
}

void SettingsPage::pageApplied()
{
    m_loaded = storedValues();
}

QString SettingsPage::captionText(const QString &text)
{
    QString caption = captionOf(text).trimmed();
    // The trailing marks are taken off one at a time: "Filename :." becomes "Filename :", then
    // "Filename".
    while (caption.endsWith(QLatin1Char(':')) || caption.endsWith(QLatin1Char('.')))
        caption = caption.chopped(1).trimmed();
    return caption;
}

QLabel *SettingsPage::heading(const QString &name, const QString &text)
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}

bool SettingsPage::command(const std::function<void()> &run)
{
    // m_commandBusy is shared by all of the page's commands, so a second command is refused while
    // one runs.
    CommandScope scope(*this, m_commandBusy, m_program.messages());
    return scope.run(run);
}
