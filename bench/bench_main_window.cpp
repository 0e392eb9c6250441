// The main window as the program shows it after the login, on the database of a large company
// (50,000 documents), for a user with many documents on the personal list, against the data
// server's read of the same rows:
//   the main window made, set up for the session (its four views read, its tree in view 1, the
//     tools for the user's rights, the reports band, the labels), shown and painted  against
//     reading the four views through the data server and every field of every row (target: at
//     most 1.5 times);
//   the program's peak resident memory.
// Usage: bench_main_window   (runs offscreen)

#include "app/shell/PersonalTree.h"
#include "app/shell/frmPersonal.h"
#include "bench/BenchProgram.h"
#include "bench/Measure.h"
#include "bench/ScaleDatabase.h"
#include "bench/Walk.h"
#include "dataserver/vuvIVU.h"
#include "platform/data/Connection.h"
#include "platform/data/Recordset.h"
#include "platform/data/Transaction.h"
#include "platform/ui/TreeViewAdapter.h"

#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int listed = 2000;

/// Puts `listed` documents on the sample user's personal list.
void fillPersonalList(const QString &path, const ScaleSizes &sizes)
{
    const auto db = Connection::open(path);
    Transaction transaction(*db);
    const QString user = ScaleDatabase::sampleUserId();
    db->execute(QStringLiteral("DELETE FROM Personals WHERE UserID = ? AND HardCopy = 0"), {user});
    for (int n = 0; n < listed; ++n) {
        db->execute(QStringLiteral("INSERT INTO Personals (UserID, DocumentID, ManualID, HardCopy) "
                                   "VALUES (?, ?, '0', 0)"),
                    {user, ScaleDatabase::documentId((n * 17) % sizes.documents, sizes)});
    }
    transaction.commit();
}

} // namespace

using namespace Measure;

int main(int argc, char **argv)
{
    BenchProgram bench(argc, argv);
    const ScaleSizes sizes;
    const QString path = bench.makeScaleDatabase(QStringLiteral("company.tdb"), sizes);
    fillPersonalList(path, sizes);
    bench.loginSampleUser(path);
    Program &program = bench.program();

    const int runs = 7;
    int rows = 0;
    int nodes = 0;
    // The window reads the four views at its set-up; the personal list is the first.
    const double reads = bestOf(runs, [&] {
        rows = walk(*PersonalTree::viewRecordset(*program.oZAD, 1));
        for (int view = 2; view <= 4; ++view)
            walk(*PersonalTree::viewRecordset(*program.oZAD, view));
    });
    const double shown = bestOf(runs, [&] {
        frmPersonal window(program);
        window.Setup();
        window.show();
        window.repaint();
        nodes = window.findChild<TreeViewAdapter *>(QStringLiteral("TreeViewPersonal"))
                    ->topLevelItemCount();
    });

    std::printf("personal list: %d rows, %d nodes in the tree\n", rows, nodes);
    std::printf("data server read of the four views:    %8.1f ms\n", reads);
    std::printf("main window set up, shown and painted: %8.1f ms\n", shown);
    std::printf("main window / read: %.2f (target <= 1.5)\n", shown / reads);
    printPeakResident();
    return rows >= listed ? 0 : 1;
}
