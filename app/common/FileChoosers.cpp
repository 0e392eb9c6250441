#include "app/common/FileChoosers.h"

#include "app/common/ChooserFolder.h"
#include "app/common/Program.h"
#include "platform/ui/FileDialogs.h"

#include <QWidget>

namespace {

/// The main window when it is loaded: the choosers' parent.
QWidget *mainWindow(const Program &program)
{
    return qobject_cast<QWidget *>(program.windows().find(QStringLiteral("frmPersonal")));
}

} // namespace

QString DatabaseFilter()
{
    return QStringLiteral("Tessivo Database (*.tdb)");
}

QString BrowseOpenFile(Program &program, const QString &filter)
{
    return program.services().files.openFileName(mainWindow(program), QString(),
                                                 ChooserFolder(program.programFolder()), filter);
}

QString BrowseSaveFile(Program &program, const QString &filter)
{
    // CreateNewDatabase asks itself before it moves an existing file to the trash.
    return program.services().files.saveFileName(mainWindow(program), QString(), DocumentsFolder(),
                                                 filter, nullptr,
                                                 FileDialogs::Replacing::CallerAsks);
}
