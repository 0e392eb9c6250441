// The document list's grid over 50,000 documents, against the bare recordset:
//   open the grid (recordset, model, first screen painted)  against opening the recordset;
//   page the grid through to the last row, painting each page  against walking the recordset
//     and reading every field of every row;
//   the memory the grid adds after paging to the end  against the recordset's after its walk.
// Usage: bench_grid [documents]   (runs offscreen)

#include "bench/Measure.h"
#include "bench/ScaleDatabase.h"
#include "bench/Walk.h"
#include "platform/data/Connection.h"
#include "platform/data/Recordset.h"
#include "platform/ui/RecordsetGrid.h"

#include <QApplication>
#include <QScrollBar>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

const QString documentList = QStringLiteral("SELECT * FROM Documents ORDER BY DocumentTitle");

/// Shows `recordset` in `grid` and paints the first screen.
void openGrid(RecordsetGrid &grid, std::shared_ptr<Recordset> recordset)
{
    grid.setRecordset(std::move(recordset));
    grid.repaint();
}

/// Pages the grid down to its last row, painting each page; returns the pages shown.
int pageToEnd(RecordsetGrid &grid)
{
    QScrollBar &bar = *grid.verticalScrollBar();
    int pages = 1;
    for (bar.setValue(0); bar.value() < bar.maximum(); ++pages) {
        bar.setValue(bar.value() + bar.pageStep());
        grid.repaint();
    }
    return pages;
}

} // namespace

using namespace Measure;

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const ScaleSizes sizes = ScaleDatabase::listSizes(argc > 1 ? std::atoi(argv[1]) : 50000);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("grid.tdb"));
    ScaleDatabase::generate(path, sizes);
    auto db = Connection::open(path);

    RecordsetGrid grid;
    grid.resize(1000, 700);
    grid.show();
    QApplication::processEvents();

    const int runs = 5;
    walk(*db->openRecordset(documentList)); // warm the engine's page cache
    const double open = bestOf(runs, [&] {
        if (db->openRecordset(documentList)->RecordCount() != sizes.documents)
            std::abort();
    });
    const double gridOpen = bestOf(runs, [&] {
        openGrid(grid, db->openRecordset(documentList));
        grid.setRecordset(nullptr);
    });
    const double walkAll = bestOf(runs, [&] {
        if (walk(*db->openRecordset(documentList)) != sizes.documents)
            std::abort();
    });
    int pages = 0;
    const double gridPaging = bestOf(1, [&] { // painting thousands of pages takes a while
        openGrid(grid, db->openRecordset(documentList));
        pages = pageToEnd(grid);
        grid.setRecordset(nullptr);
    });
    const double jumpToEnd = bestOf(runs, [&] {
        openGrid(grid, db->openRecordset(documentList));
        grid.scrollToBottom();
        grid.repaint();
        grid.setRecordset(nullptr);
    });

    // The memory each adds: the recordset after its walk (its keys and the pages it keeps),
    // the grid after paging to the end (the recordset, the model and the rows' sections).
    malloc_trim(0);
    double heapBefore = heapInUse();
    auto walked = db->openRecordset(documentList);
    walk(*walked);
    const double recordsetMemory = (heapInUse() - heapBefore) / (1024.0 * 1024.0);
    walked.reset();
    malloc_trim(0);
    heapBefore = heapInUse();
    openGrid(grid, db->openRecordset(documentList));
    pageToEnd(grid);
    const double gridMemory = (heapInUse() - heapBefore) / (1024.0 * 1024.0);

    std::printf("documents: %d, %d fields, %d pages of %d rows\n", sizes.documents,
                grid.recordset()->FieldCount(), pages, grid.verticalScrollBar()->pageStep());
    std::printf("recordset open:          %8.1f ms\n", open);
    std::printf("grid open:               %8.1f ms\n", gridOpen);
    std::printf("recordset walk:          %8.1f ms\n", walkAll);
    std::printf("grid paged to the end:   %8.1f ms\n", gridPaging);
    std::printf("grid jump to the end:    %8.1f ms\n", jumpToEnd);
    std::printf("grid open / recordset open:  %.2f (target <= 1.5)\n", gridOpen / open);
    std::printf("grid paging / recordset walk: %.2f\n", gridPaging / walkAll);
    std::printf("memory: recordset %.1f MB, grid %.1f MB heap; grid / recordset %.2f "
                "(target <= 2.0)\n",
                recordsetMemory, gridMemory, gridMemory / recordsetMemory);
    return 0;
}
