// The main window's personal tree for a user who holds 2,000 hard copies (1,600 documents of
// their own and 20 copies of manuals of 20 documents each) in a database the size of a large
// company, against the data server's read of the same rows:
//   building the released-copies view's tree (the user's copies read through the data server,
//     the nodes made and put into the tree)  against reading the user's hard copies through
//     the data server and every field of every row (target: at most 1.5 times);
//   for comparison, the whole "Refresh" as the user waits for it: the tree built, the tools set
//     for the selection and the window painted;
//   the program's peak resident memory.
// Usage: bench_personal_tree   (runs offscreen)

#include "app/program/PersonalTree.h"
#include "app/program/frmPersonal.h"
#include "bench/BenchProgram.h"
#include "bench/Measure.h"
#include "bench/ScaleDatabase.h"
#include "bench/Walk.h"
#include "dataserver/vuvIVU.h"
#include "dataserver/vuvIvuDocument.h"
#include "platform/data/Connection.h"
#include "platform/data/Recordset.h"
#include "platform/data/Transaction.h"
#include "platform/ui/TreeViewAdapter.h"

#include <QComboBox>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int ownCopies = 1600;
constexpr int manualCopies = 20;

/// Gives the sample user exactly the hard copies the benchmark reads: `ownCopies` documents
/// released by themselves, every fifth at an out-of-date revision, and `manualCopies` copies
/// of manuals.
void giveCopies(Connection &db, const ScaleSizes &sizes)
{
    const QString user = ScaleDatabase::sampleUserId();
    Transaction transaction(db);
    db.execute(QStringLiteral("DELETE FROM Personals WHERE UserID = ?"), {user});
    for (int n = 0; n < ownCopies; ++n) {
        const int document = (n * 13) % sizes.documents;
        const qint64 current = ScaleDatabase::currentRevisionId(document, sizes);
        db.execute(
            QStringLiteral("INSERT INTO Personals (UserID, DocumentID, ManualID, "
                           "RevisionID, HardCopy) VALUES (?, ?, '0', ?, -1)"),
            {user, ScaleDatabase::documentId(document, sizes), n % 5 == 0 ? current - 1 : current});
    }
    db.execute(QStringLiteral("INSERT INTO Personals (UserID, DocumentID, ManualID, RevisionID, "
                              "HardCopy, CopyNumber) SELECT ?, c.DocumentID, c.ManualID, "
                              "d.CurrentRevID, -1, '0001' FROM ManualContents c JOIN Documents "
                              "d ON d.DocumentID = c.DocumentID WHERE c.ManualID IN (SELECT "
                              "ManualID FROM Manuals ORDER BY ManualID LIMIT ?)"),
               {user, manualCopies});
    transaction.commit();
}

} // namespace

using namespace Measure;

int main(int argc, char **argv)
{
    BenchProgram bench(argc, argv);
    const ScaleSizes sizes;
    const QString path = bench.makeScaleDatabase(QStringLiteral("company.tdb"), sizes);
    const QString user = ScaleDatabase::sampleUserId();
    giveCopies(*Connection::open(path), sizes);
    bench.loginSampleUser(path);
    Program &program = bench.program();
    vuvIvuDocument &documents = *program.oZAD->Document();

    auto *window = new frmPersonal(program);
    window->Setup();
    auto *chooser = window->findChild<QComboBox *>(QStringLiteral("SelectView"));
    chooser->setCurrentIndex(1);
    emit chooser->activated(1);
    const auto &tree = *window->findChild<TreeViewAdapter *>(QStringLiteral("TreeViewPersonal"));

    const int runs = 7;
    int rows = 0;
    const std::vector<double> best = bestOfAlternated(
        runs, {[&] { rows = walk(*documents.Personals(user, false, true)); },
               [&] { window->SetupTree(*PersonalTree::viewRecordset(*program.oZAD, 2)); },
               [&] { window->RefreshList(); }});
    const double reads = best[0];
    const double build = best[1];
    const double refresh = best[2];

    std::printf("hard copies: %d rows, %d nodes in the tree\n", rows, tree.topLevelItemCount());
    std::printf("data server read of the copies: %8.1f ms\n", reads);
    std::printf("tree built:                     %8.1f ms\n", build);
    std::printf("refresh, painted:               %8.1f ms\n", refresh);
    std::printf("tree built / read: %.2f (target <= 1.5); refresh / read: %.2f\n", build / reads,
                refresh / reads);
    printPeakResident();
    return rows == ownCopies + manualCopies * sizes.documentsPerManual ? 0 : 1;
}
