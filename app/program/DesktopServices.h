#pragma once

#include "app/common/Program.h"

#include <QString>
#include <memory>

class QSettings;

/// The desktop's implementation of every window service, for the running program: message
/// boxes, modal dialogs and file choosers on the screen, the help window over the program's
/// help folder, documents and web pages opened by the desktop, e-mail through the mail
/// command, the user's trash, and the print dialog and preview window of reports. Make it after the
/// QApplication and keep it for the whole run, beyond the Program it serves.
class DesktopServices
{
public:
    /// Help comes from `programFolder` + "/help"; e-mail goes through the command of the
    /// setting "MailCommand" of section "Settings" in `settings` ("xdg-email" when not set; an
    /// empty value means no mail program is configured). The reports' windows keep the folder
    /// of the last export in `settings`, which must outlive the services' use.
    DesktopServices(const QString &programFolder, QSettings &settings);
    ~DesktopServices();
    DesktopServices(const DesktopServices &) = delete;
    DesktopServices &operator=(const DesktopServices &) = delete;

    ProgramServices services() const;

private:
    struct Parts;
    std::unique_ptr<Parts> d;
};
