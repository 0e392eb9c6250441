#include "app/reports/OpenPreview.h"

#include "app/common/Program.h"
#include "app/reports/ReportWindows.h"
#include "dataserver/vuvIVU.h"
#include "outside/redoda/DataConnection.h"
#include "outside/redoda/riRozaVaroze.h"
#include "platform/data/Connection.h"

#include <QObject>

namespace {

/// The session's database; empty while no database is open.
std::weak_ptr<Connection> sessionDatabase(const Program &program)
{
    if (!program.oZAD || !program.oZAD->DataServer() || !program.oZAD->DataServer()->Connection())
        return {};
    return program.oZAD->DataServer()->Connection()->database();
}

} // namespace

QObject *OpenPreview(Program &program, std::shared_ptr<Report> report,
                     const PreviewOptions &options)
{
    QObject *window = program.services().reports.preview(std::move(report), options);
    if (!window)
        return nullptr;
    // The window may outlive the session (Close Database closes it later): a database that
    // is closed by then has given its memory back already.
    QObject::connect(window, &QObject::destroyed, [database = sessionDatabase(program)] {
        if (const std::shared_ptr<Connection> open = database.lock())
            open->releaseMemory();
    });
    return window;
}
