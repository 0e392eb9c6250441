/*
 * Small desktop services. ShowSystemInformation looks up the listed system information programs on
 * the search path, in order, and starts the first one found as a detached process; if none is
 * installed, it falls back to SystemInfoDialog. SendToRecycleBin moves files through the program's
 * trash service, reporting and counting each failure, and AssociateBmpFiles only shows a message.
 */
#include "app/common/SystemUtilities.h"

#include "app/common/ErrorText.h"
#include "app/common/Program.h"
#include "app/common/SystemInfoDialog.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/Trash.h"

#include <QProcess>
#include <QStandardPaths>

namespace {

struct SystemInfoProgram
{
    // The executable's name, looked up on the search path; arguments are passed to it unchanged.
    const char *name;
    QStringList arguments;
};

/// The desktops' system information programs, by preference.
const SystemInfoProgram systemInfoPrograms[] = {
    {"kinfocenter", {}}, {"gnome-control-center", {QStringLiteral("info-overview")}},
    {"xfce4-about", {}}, {"hardinfo2", {}},
    {"hardinfo", {}},
};

} // namespace

void ShowSystemInformation(Program &program, QWidget *parent)
{
    // Order matters: the first entry found wins, even if a later one is also installed.
    for (const SystemInfoProgram &candidate : systemInfoPrograms) {
        const QString path = QStandardPaths::findExecutable(QLatin1String(candidate.name));
        if (path.isEmpty())
            continue;
        if (!QProcess::startDetached(path, candidate.arguments)) {
            program.messages().inform(QStringLiteral("System Information Is Unavailable At This "
                                                     "Time"),
                                      MsgIcon::Exclamation, parent);
        }
        // Returns after the first installed program whether or not it started, so a failed start
        // tries neither the next program nor the dialog.
        return;
    }
    SystemInfoDialog dialog(parent);
    program.services().dialogs.exec(dialog);
}

void AssociateBmpFiles(Program &program, QWidget *parent)
{
    program.messages().inform(QStringLiteral("Tessivo's reports hold no linked bitmaps, so "
                                             "there is no file association to change."),
                              MsgIcon::Information, parent);
}

int SendToRecycleBin(Program &program, const QStringList &files)
{
    int left = 0;
    // Each file is tried on its own; a failure is reported and counted, and the loop goes on with
    // the rest.
    for (const QString &file : files) {
        try {
            program.services().trash.moveToTrash(file);
        } catch (const std::exception &e) {
            program.messages().inform(ErrorDescription(e), MsgIcon::Information);
            ++left;
        }
    }
    return left;
}
