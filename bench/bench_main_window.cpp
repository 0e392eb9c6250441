// The main window as the program shows it after the login, on the database of a large company
// (50,000 documents), for a user with many documents on the personal list, against the data
// server's read of the same rows:
//   the main window made, set up for the session (its four views read, its tree in view 1, the
//     tools for the user's rights, the reports band, the labels), shown, painted and closed,
//     against reading the four views through the data server and every field of every row;
//   the same with no personal list, and from the two what the personal list's rows add to the
//     window against what they add to the reads (target: at most 1.5 times). The rest is what
//     making, painting and closing a main window costs whatever the database holds;
//   the program's peak resident memory.
// Usage: bench_main_window   (runs offscreen)

#include "app/program/PersonalTree.h"
#include "app/program/frmPersonal.h"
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

/// Puts `count` documents on the sample user's personal list.
void fillPersonalList(const QString &path, const ScaleSizes &sizes, int count)
{
    const auto db = Connection::open(path);
    Transaction transaction(*db);
    const QString user = ScaleDatabase::sampleUserId();
    db->execute(QStringLiteral("DELETE FROM Personals WHERE UserID = ? AND HardCopy = 0"), {user});
    for (int n = 0; n < count; ++n) {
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
    fillPersonalList(path, sizes, 0);
    bench.loginSampleUser(path);
    Program &program = bench.program();

    const int runs = 9;
    int rows = 0;
    int nodes = 0;
    // The window reads the four views at its set-up; the personal list is the first.
    const auto reads = [&] {
        rows = walk(*PersonalTree::viewRecordset(*program.oZAD, 1));
        for (int view = 2; view <= 4; ++view)
            walk(*PersonalTree::viewRecordset(*program.oZAD, view));
    };
    const auto window = [&] {
        frmPersonal window(program);
        window.Setup();
        window.show();
        // Paints what the set-up has left unpainted, as the event loop would next.
        QCoreApplication::processEvents();
        nodes = window.findChild<TreeViewAdapter *>(QStringLiteral("TreeViewPersonal"))
                    ->topLevelItemCount();
    };
    const std::vector<double> empty = bestOfAlternated(runs, {reads, window});
    fillPersonalList(path, sizes, listed);
    const std::vector<double> full = bestOfAlternated(runs, {reads, window});
    const double read = full[0];
    const double shown = full[1];
    const double rowsRatio = (full[1] - empty[1]) / (full[0] - empty[0]);

    std::printf("personal list: %d rows, %d nodes in the tree\n", rows, nodes);
    std::printf("data server read of the four views:    %8.1f ms (%.1f ms with no personal list)\n",
                read, empty[0]);
    std::printf("main window set up, shown and painted: %8.1f ms (%.1f ms with no personal list)\n",
                shown, empty[1]);
    std::printf("main window / read: %.2f\n", shown / read);
    std::printf("what the personal list adds, window / read: %.2f (target <= 1.5)\n", rowsRatio);
    printPeakResident();
    return rows >= listed ? 0 : 1;
}
