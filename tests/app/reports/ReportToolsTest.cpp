// The report band of a window: the report wizard and the reports meant for the window.
#include "app/reports/ReportTools.h"

#include "dataserver/vuvIVU.h"
#include "platform/ui/CommandBar.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ui/DemoProgram.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <gtest/gtest.h>

namespace {

/// A tool as the band shows it: "-" for a separator, else "name|caption|id|help context".
QStringList bandTools(QMenu &band)
{
    QStringList tools;
    for (const QAction *action : band.actions())
        tools << (action->isSeparator() ? QString("-")
                                        : QString("%1|%2|%3|%4")
                                              .arg(action->objectName(), action->text())
                                              .arg(CommandBar::toolId(action))
                                              .arg(CommandBar::helpContext(action)));
    return tools;
}

TEST(ReportTools, TheBandOffersTheReportsMeantForTheWindow)
{
    DemoProgram demo;
    vuvIVU &session = *demo.program().oZAD;
    // Only this test's reports, not those the demonstration database ships with.
    session.Execute("DELETE FROM ZADReporting");
    const qint32 all = demo.addReport("Everywhere", "User List.rpt", 5);
    const qint32 document = demo.addReport("Health & Safety", "User List.rpt", 5);
    const qint32 main = demo.addReport("Mine", "User List.rpt", 5);
    const qint32 user = demo.addReport("Copies", "User List.rpt", 4);
    demo.addReport("Nowhere", "User List.rpt", 5);
    session.Execute("UPDATE ZADReporting SET AutoAll = -1 WHERE ReportID = ?", {all});
    session.Execute("UPDATE ZADReporting SET AutoDocument = -1 WHERE ReportID = ?", {document});
    session.Execute("UPDATE ZADReporting SET AutoPersonal = -1 WHERE ReportID = ?", {main});
    session.Execute("UPDATE ZADReporting SET AutoUser = -1 WHERE ReportID = ?", {user});

    QMainWindow window;
    CommandBar bar(window, {{"bndReports", BandKind::Popup, {}}});
    const auto tool = [](const char *name, const QString &caption, int report) {
        return QString("%1|%2|%3|%4").arg(name, caption).arg(100 + report).arg(report);
    };
    // Built twice, as a window that reloads: the band holds each tool once, each with a letter of
    // its own; an ampersand of a report's name shows as it stands.
    for (int pass = 0; pass < 2; ++pass) {
        LoadReportTools(bar, session, ReportWindow::Document);
        EXPECT_EQ(bandTools(*bar.menu("bndReports")),
                  (QStringList{"Report Wizard|Report &Wizard|500|0", "-",
                               tool("AutoReport", "&Everywhere", all),
                               tool("AutoReport", "Health && &Safety", document)}));
    }
    LoadReportTools(bar, session, ReportWindow::Personal);
    EXPECT_EQ(
        bandTools(*bar.menu("bndReports")),
        (QStringList{"ReportWizard|Report &Wizard|100|0", "-",
                     tool("AutoReport", "&Everywhere", all), tool("AutoReport", "&Mine", main)}));
    // The user window leaves out the reports meant for all windows.
    LoadReportTools(bar, session, ReportWindow::User);
    EXPECT_EQ(bandTools(*bar.menu("bndReports")),
              (QStringList{"Report Wizard|Report &Wizard|500|0", "-",
                           tool("AutoReport", "&Copies", user)}));

    // No report for the window: the wizard alone.
    session.Execute("UPDATE ZADReporting SET AutoAll = 0");
    LoadReportTools(bar, session, ReportWindow::UserList);
    EXPECT_EQ(bandTools(*bar.menu("bndReports")),
              QStringList{"Report Wizard|Report &Wizard|500|0"});
}

TEST(ReportTools, NoReportSharesTheWizardsId)
{
    const struct
    {
        int report, wizard, id;
    } cases[] = {
        {1, 500, 101}, {399, 500, 499}, {400, 500, 501}, {401, 500, 502},
        {1, 100, 101}, {400, 100, 500}, // the main window's wizard stands before them all
    };
    for (const auto &c : cases)
        EXPECT_EQ(reportToolId(c.report, c.wizard), c.id) << c.report << " " << c.wizard;
}

} // namespace
