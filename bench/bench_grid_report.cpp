// The document list's own report (File > Print and Export of the list) of 20,000 documents,
// against the report wizard's Document List of the same rows:
//   the list's report made from its grid and written to PDF (what printing draws) and to HTML,
//     against the Document List report file over the data server's Records of the same query
//     written to the same outputs;
//   making the list's report alone (reading the grid's rows into its copy and measuring them).
// Usage: bench_grid_report [documents]   (runs offscreen)

#include "app/common/Openers.h"
#include "app/documents/frmMasterList.h"
#include "app/reports/GridReport.h"
#include "bench/BenchProgram.h"
#include "bench/Measure.h"
#include "bench/ScaleDatabase.h"
#include "dataserver/vuvIVU.h"
#include "dataserver/vuvIvuDocument.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/riRozaVaroze.h"
#include "platform/data/Recordset.h"
#include "platform/report/Report.h"
#include "platform/ui/RecordsetGrid.h"

#include <QApplication>
#include <cstdio>

using namespace Measure;

int main(int argc, char **argv)
{
    BenchProgram bench(argc, argv);
    const QStringList args = QApplication::arguments();
    const ScaleSizes sizes = ScaleDatabase::listSizes(args.size() > 1 ? args[1].toInt() : 20000);
    const QString path = bench.makeScaleDatabase(QStringLiteral("list.tdb"), sizes);
    bench.loginAdministrator(path);
    Program &program = bench.program();
    const qint32 query =
        bench.chooseStoredQuery(QStringLiteral("DocumentQuerys"), QStringLiteral("All Documents"),
                                QStringLiteral("DocQueryID"));
    program.oZAD->DataServer()->Profile()->setSetting("DocSettings", "||DocumentNumber");
    ShowMasterList(program, nullptr, {});
    const auto *list = qobject_cast<frmMasterList *>(program.windows().find("frmMasterList"));
    const auto &grid = *list->findChild<RecordsetGrid *>("TDBGrid1");

    const auto listReport = [&] {
        return GridReport(
            grid, QStringLiteral("Documents"),
            GridReportTitle(QStringLiteral("Master List"), QStringLiteral("All Documents")));
    };
    const auto wizardReport = [&] {
        auto report = Report::open(QStringLiteral(TESSIVO_REPORTING_DIR "/Document List.rpt"));
        report->setFormula(QStringLiteral("Company Name"), QStringLiteral("Scale Company"));
        report->setFormula(QStringLiteral("QueryName"), QStringLiteral("All Documents"));
        report->setTableData(
            QStringLiteral("Documents"),
            program.oZAD->Document()->Records(query, QStringLiteral("DocumentNumber")));
        return report;
    };
    const QString pdf = bench.filePath(QStringLiteral("list.pdf"));
    const QString html = bench.filePath(QStringLiteral("list.htm"));
    const int runs = 5;
    const std::vector<double> times = bestOfAlternated(
        runs, {[&] { listReport()->writePdf(pdf); }, [&] { wizardReport()->writePdf(pdf); },
               [&] { listReport()->exportTo(ExportKind::Html, html); },
               [&] { wizardReport()->exportTo(ExportKind::Html, html); }});

    const double making = bestOf(runs, [&] { listReport(); });
    std::printf("making the list's report (reading its rows): %8.1f ms\n", making);
    std::printf("documents: %d (%d rows in the list)\n", sizes.documents,
                grid.recordset()->RecordCount());
    std::printf("PDF:  list's report %8.1f ms, wizard's Document List %8.1f ms: %.2f "
                "(target <= 1.5)\n",
                times[0], times[1], times[0] / times[1]);
    std::printf("HTML: list's report %8.1f ms, wizard's Document List %8.1f ms: %.2f "
                "(target <= 1.5)\n",
                times[2], times[3], times[2] / times[3]);
    printPeakResident();
    return 0;
}
