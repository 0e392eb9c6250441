/*
 * Builds the desktop's window services once and hands them out as one ProgramServices bundle. All
 * of them live in a heap-held Parts, and services() returns references into it, so nothing is
 * built again on each call.
 */
#include "app/program/DesktopServices.h"

#include "app/reports/StandardReportWindows.h"
#include "platform/files/DesktopShellOpener.h"
#include "platform/files/DesktopTrash.h"
#include "platform/help/LocalHelp.h"
#include "platform/mail/XdgMailSender.h"
#include "platform/ui/QtDialogRunner.h"
#include "platform/ui/QtFileDialogs.h"
#include "platform/ui/QtMessageService.h"

#include <QSettings>

struct DesktopServices::Parts
{
    // Members are built in their declaration order, not this list's. messages comes first because
    // files, mail's failure notice and reports use it. reports is built last because it takes four
    // of the others.
    Parts(const QString &programFolder, QSettings &settings)
        : messages(Program::title()), files(messages),
          help(programFolder + QStringLiteral("/help"), Program::title() + QStringLiteral(" Help")),
          mail(settings.value(QStringLiteral("Settings/MailCommand"), QStringLiteral("xdg-email"))
                   .toString(),
               [this](const QString &text) { messages.inform(text, MsgIcon::Exclamation); }),
          reports(messages, dialogs, files, help, settings)
    {
    }

    QtMessageService messages;
    QtDialogRunner dialogs;
    QtFileDialogs files;
    LocalHelp help;
    DesktopShellOpener shell;
    XdgMailSender mail;
    DesktopTrash trash;
    StandardReportWindows reports;
};

DesktopServices::DesktopServices(const QString &programFolder, QSettings &settings)
    : d(std::make_unique<Parts>(programFolder, settings))
{
}

DesktopServices::~DesktopServices() = default;

ProgramServices DesktopServices::services() const
{
    // These references point into Parts, so they stay valid only while this object lives.
    return {d->messages, d->dialogs, d->files, d->help, d->shell, d->mail, d->trash, d->reports};
}
