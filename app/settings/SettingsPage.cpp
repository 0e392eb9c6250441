#include "app/settings/SettingsPage.h"

#include "app/common/Program.h"
#include "platform/ui/CommandScope.h"

#include <QLabel>

SettingsPage::SettingsPage(Program &program, DatabaseSettings &settings, QWidget *parent)
    : QWidget(parent), m_program(program), m_settings(settings)
{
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
    CommandScope scope(*this, m_commandBusy, m_program.messages());
    return scope.run(run);
}
