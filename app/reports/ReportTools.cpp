/*
 * Fills a command bar's report band from the report table. LoadReportTools clears the band, adds
 * the wizard tool, and then adds one tool for each matching row of ZADReporting; reportToolId sets
 * the ids of those tools so that they step past the wizard's id.
 */
#include "app/reports/ReportTools.h"

#include "dataserver/vuvIVU.h"
#include "platform/data/Recordset.h"
#include "platform/ui/CommandBar.h"

namespace {

const QString reportsBand = QStringLiteral("bndReports");

/// The column of the report definitions that offers a report on `window`.
QString flagColumn(ReportWindow window)
{
    switch (window) {
    case ReportWindow::Personal:
        return QStringLiteral("AutoPersonal");
    case ReportWindow::DocumentList:
        return QStringLiteral("AutoDocumentList");
    case ReportWindow::Document:
        return QStringLiteral("AutoDocument");
    case ReportWindow::ManualList:
        return QStringLiteral("AutoManualList");
    case ReportWindow::Manual:
        return QStringLiteral("AutoManual");
    case ReportWindow::UserList:
        return QStringLiteral("AutoUserList");
    case ReportWindow::User:
        return QStringLiteral("AutoUser");
    case ReportWindow::Revision:
        return QStringLiteral("AutoRevision");
    }
    return {};
}

} // namespace

int reportToolId(int ReportID, int wizardId)
{
    // Example with the wizard at 500: report 3 gets 103, and report 400 gets 501 instead of 500,
    // as does every later report one above its base. With the wizard at 100, the second test fails
    // and no id is shifted.
    const int id = 100 + ReportID;
    return id >= wizardId && wizardId > 100 ? id + 1 : id;
}

void LoadReportTools(CommandBar &bar, vuvIVU &session, ReportWindow window)
{
    bar.clearBand(reportsBand);
    const bool mainWindow = window == ReportWindow::Personal;
    // The wizard's id depends on the window, and reportToolId uses it to decide how report ids are
    // shifted.
    const int wizardId = mainWindow ? 100 : 500;
    bar.addTool(
        reportsBand,
        {.name = mainWindow ? QStringLiteral("ReportWizard") : QStringLiteral("Report Wizard"),
         .caption = QStringLiteral("Report Wizard")},
        wizardId);

    // Reports meant for all windows are offered on every window but the user window.
    const QString allWindows =
        window == ReportWindow::User ? QString() : QStringLiteral("AutoAll <> 0 OR ");
    // On the document window this asks for "AutoAll <> 0 OR AutoDocument <> 0"; on the user window
    // it asks only for "AutoUser <> 0".
    const auto reports = session.GetRecordset(
        QStringLiteral("SELECT ReportID, ReportName FROM ZADReporting WHERE %1%2 <> 0 ORDER BY "
                       "ReportID")
            .arg(allWindows, flagColumn(window)));
    // `first` is true only on the first row, so the separator stands between the wizard tool and
    // the reports.
    for (bool first = true; !reports->Eof(); reports->MoveNext(), first = false) {
        const int id = reports->value(QStringLiteral("ReportID")).toInt();
        // The name is shown as it stands: an ampersand is no mnemonic.
        const QString name = reports->value(QStringLiteral("ReportName")).toString();
        bar.addTool(reportsBand,
                    {.name = QStringLiteral("AutoReport"),
                     .caption = QString(name).replace(QLatin1Char('&'), QLatin1String("&&")),
                     .beginsGroup = first,
                     .helpContext = id},
                    reportToolId(id, wizardId));
    }
}
