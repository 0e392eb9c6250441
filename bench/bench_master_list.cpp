// The document list over 50,000 documents, against the data server's Records of the same query:
//   open the list (stored sort by number), sort it by title and scroll to its last row, painted
//     against Records of the query by number, Records by title, and reading every field of the
//     rows the list shows at its end;
//   the memory the open list adds  against the recordset's after a walk over every field of
//     every row;
//   the program's peak resident memory.
// Usage: bench_master_list [documents]   (runs offscreen)

#include "app/common/Openers.h"
#include "app/documents/frmMasterList.h"
#include "bench/BenchProgram.h"
#include "bench/Measure.h"
#include "bench/ScaleDatabase.h"
#include "dataserver/vuvIVU.h"
#include "dataserver/vuvIvuDocument.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/riRozaVaroze.h"
#include "platform/data/Recordset.h"
#include "platform/ui/RecordsetGrid.h"
#include "platform/ui/RecordsetTableModel.h"

#include <QAction>
#include <QApplication>
#include <QToolBar>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

/// Reads every field of `rows` rows of `rs` from `first` on.
void readRows(Recordset &rs, int first, int rows)
{
    for (int row = first; row < first + rows && row < rs.RecordCount(); ++row) {
        for (int field = 0; field < rs.FieldCount(); ++field)
            benchmark::DoNotOptimize(rs.valueAt(row, field));
    }
}

/// Opens the list, sorts it by title and scrolls to its end; returns the list.
frmMasterList *openSortAndScroll(Program &program)
{
    ShowMasterList(program, nullptr, {});
    auto *list = qobject_cast<frmMasterList *>(program.windows().find("frmMasterList"));
    auto *grid = list->findChild<RecordsetGrid *>("TDBGrid1");
    grid->selectColumn(grid->column("DocumentTitle"));
    for (QAction *tool : list->findChild<QToolBar *>("Band2")->actions()) {
        if (tool->objectName() == QLatin1String("SortA"))
            tool->trigger();
    }
    grid->scrollToBottom();
    grid->repaint();
    return list;
}

/// Closes the list, and with it its recordset, without storing its layout for the next run.
void closeList(Program &program, frmMasterList *list)
{
    delete list;
    program.oZAD->DataServer()->Profile()->setSetting("DocSettings", "||DocumentNumber");
}

} // namespace

using namespace Measure;

int main(int argc, char **argv)
{
    BenchProgram bench(argc, argv);
    const QStringList args = QApplication::arguments();
    const ScaleSizes sizes = ScaleDatabase::listSizes(args.size() > 1 ? args[1].toInt() : 50000);
    const QString path = bench.makeScaleDatabase(QStringLiteral("list.tdb"), sizes);

    bench.loginAdministrator(path);
    Program &program = bench.program();
    vuvIvuDocument &documents = *program.oZAD->Document();
    const qint32 query =
        bench.chooseStoredQuery(QStringLiteral("DocumentQuerys"), QStringLiteral("All Documents"),
                                QStringLiteral("DocQueryID"));
    program.oZAD->DataServer()->Profile()->setSetting("DocSettings", "||DocumentNumber");

    const int runs = 15;
    closeList(program, openSortAndScroll(program)); // warm the engine's page cache
    const int shownRows = 40;
    const double records = bestOf(runs, [&] {
        documents.Records(query, QStringLiteral("DocumentNumber"));
        auto byTitle = documents.Records(query, QStringLiteral("DocumentTitle "));
        readRows(*byTitle, byTitle->RecordCount() - shownRows, shownRows);
    });
    double list = 1e300;
    for (int run = 0; run < runs; ++run) {
        const auto start = Clock::now();
        frmMasterList *shown = openSortAndScroll(program);
        list = std::min(list, millisecondsSince(start));
        closeList(program, shown);
    }

    malloc_trim(0);
    double heapBefore = heapInUse();
    auto walked = documents.Records(query, QStringLiteral("DocumentTitle"));
    readRows(*walked, 0, walked->RecordCount());
    const double recordsetMemory = (heapInUse() - heapBefore) / (1024.0 * 1024.0);
    walked.reset();
    malloc_trim(0);
    heapBefore = heapInUse();
    frmMasterList *shown = openSortAndScroll(program);
    const double listMemory = (heapInUse() - heapBefore) / (1024.0 * 1024.0);
    closeList(program, shown);

    std::printf("documents: %d\n", sizes.documents);
    std::printf("Records by number and by title, last rows read: %8.1f ms\n", records);
    std::printf("list opened, sorted by title, scrolled to end:  %8.1f ms\n", list);
    std::printf("list / Records: %.2f (target <= 1.5)\n", list / records);
    std::printf("memory: recordset %.1f MB, list %.1f MB heap; list / recordset %.2f "
                "(target <= 2.0)\n",
                recordsetMemory, listMemory, listMemory / recordsetMemory);
    printPeakResident();
    return 0;
}
