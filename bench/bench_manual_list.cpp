// The manual list opened in its tree over 500 manuals of 20 documents each, against the data
// server's reads that the tree needs:
//   open the list (the manuals of the stored query as a tree, their documents read) and open
//     every manual's node  against Records and RecordsWithContents of the same query, reading
//     the fields the tree shows of every row;
//   the program's peak resident memory.
// Usage: bench_manual_list   (runs offscreen)

#include "app/common/Openers.h"
#include "app/manuals/frmManualList.h"
#include "bench/BenchProgram.h"
#include "bench/Measure.h"
#include "bench/ScaleDatabase.h"
#include "dataserver/vuvIVU.h"
#include "dataserver/vuvIVUManual.h"
#include "platform/data/Recordset.h"
#include "platform/ui/TreeViewAdapter.h"

#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

/// Reads the fields `fields` of every row of `rs`.
void readRows(Recordset &rs, const QStringList &fields)
{
    for (int row = 0; row < rs.RecordCount(); ++row) {
        for (const QString &field : fields)
            benchmark::DoNotOptimize(rs.valueAt(row, field));
    }
}

/// Opens the list in its tree and clicks every manual; returns the list.
frmManualList *openTree(Program &program)
{
    ShowManualList(program, nullptr, {});
    auto *list = qobject_cast<frmManualList *>(program.windows().find("frmManualList"));
    auto *tree = list->findChild<TreeViewAdapter *>("TreeViewManualsAndDocuments");
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        list->ExpandNode(tree->topLevelItem(i));
    tree->repaint();
    return list;
}

} // namespace

using namespace Measure;

int main(int argc, char **argv)
{
    BenchProgram bench(argc, argv);
    ScaleSizes sizes = ScaleDatabase::listSizes(10000);
    sizes.manuals = 500;
    sizes.documentsPerManual = 20;
    const QString path = bench.makeScaleDatabase(QStringLiteral("manuals.tdb"), sizes);

    bench.loginAdministrator(path);
    Program &program = bench.program();
    vuvIVUManual &manuals = *program.oZAD->Manual();
    const qint32 query =
        bench.chooseStoredQuery(QStringLiteral("ManualQuerys"), QStringLiteral("All Manuals"),
                                QStringLiteral("ManQueryID"));

    const int runs = 15;
    delete openTree(program); // warm the engine's page cache
    const double reads = bestOf(runs, [&] {
        auto rows = manuals.Records(query);
        readRows(*rows, {QStringLiteral("ManualID"), QStringLiteral("ManualName")});
        auto contents = manuals.RecordsWithContents(query);
        readRows(*contents, {QStringLiteral("ManualID"), QStringLiteral("DocumentID"),
                             QStringLiteral("DocumentNumber"), QStringLiteral("DocumentTitle")});
    });
    // Each side lets go of what it read: the list of its window, the reads of their recordsets.
    const double list = bestOf(runs, [&] { delete openTree(program); });

    std::printf("manuals: %d of %d documents\n", sizes.manuals, sizes.documentsPerManual);
    std::printf("Records and RecordsWithContents, fields read: %8.1f ms\n", reads);
    std::printf("list opened as a tree, every manual opened:   %8.1f ms\n", list);
    std::printf("list / reads: %.2f (target <= 1.5)\n", list / reads);
    printPeakResident();
    return 0;
}
