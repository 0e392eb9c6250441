// The document window, in a database the size of a large company (50,000 documents), on a
// document with 500 holders of hard copies, 50 approvers and 100
// revisions, against the data server's reads of the same document and lists (LoadData,
// DocRevisions, Copies with the holders' user records, Owners and Approvers with theirs, every
// field of their rows read):
//   the document loaded into an open window with its revisions, released copies, owners and
//     approvers listed (the target);
//   the window made, loaded, shown and its three list tabs shown, for information: making and
//     showing a window with its menus costs a few milliseconds of its own;
//   an ordinary document (a few holders, owners and approvers) loaded into the open window, and
//     the rights its load asks (the window's owner rights, a few user rights) asked alone, for
//     information, by the administrator and by an ordinary user: the rights are the file's at
//     every check, so this is what keeping that promise costs;
//   the program's peak resident memory.
// Usage: bench_document_window   (runs offscreen)

#include "app/common/Openers.h"
#include "app/documents/frmDocument.h"
#include "bench/BenchProgram.h"
#include "bench/Measure.h"
#include "bench/ScaleDatabase.h"
#include "bench/Walk.h"
#include "dataserver/vuvIVU.h"
#include "dataserver/vuvIvuDocument.h"
#include "platform/data/Connection.h"
#include "platform/data/Recordset.h"
#include "platform/data/Transaction.h"

#include <QTabWidget>
#include <cstdio>

namespace {

constexpr int holders = 500;
constexpr int approvers = 50;
constexpr int revisions = 100;

QString userId(int n)
{
    return QStringLiteral("User") + QString::number(n);
}

/// Gives the document `id` its holders, approvers and further revisions.
void enlarge(const QString &path, const QString &id, qint64 currentRevision)
{
    const auto db = Connection::open(path);
    Transaction transaction(*db);
    for (int n = 0; n < revisions; ++n) {
        db->execute(QStringLiteral("INSERT INTO Revisions (DocumentID, RevisionLevel, "
                                   "EffectiveDate, RevisionStatus) VALUES (?, ?, ?, 0)"),
                    {id, QStringLiteral("Old %1").arg(n), QStringLiteral("2001-01-01 00:00:00")});
    }
    db->execute(QStringLiteral("DELETE FROM Routing WHERE DocumentID = ?"), {id});
    for (int n = 0; n < approvers; ++n) {
        db->execute(QStringLiteral("INSERT INTO Routing (UserID, DocumentID, ListOrder) "
                                   "VALUES (?, ?, ?)"),
                    {userId(n + 2), id, n + 1});
    }
    for (int n = 0; n < holders; ++n) {
        db->execute(QStringLiteral("INSERT INTO Personals (UserID, DocumentID, ManualID, "
                                   "RevisionID, HardCopy) VALUES (?, ?, '0', ?, -1)"),
                    {userId(n + 2), id, currentRevision});
    }
    transaction.commit();
}

} // namespace

using namespace Measure;

int main(int argc, char **argv)
{
    BenchProgram bench(argc, argv);
    const ScaleSizes sizes;
    static_assert(ScaleSizes().users > holders + approvers + 2);
    const QString path = bench.makeScaleDatabase(QStringLiteral("document.tdb"), sizes);
    const QString id = ScaleDatabase::documentId(0, sizes);
    enlarge(path, id, ScaleDatabase::currentRevisionId(0, sizes));

    bench.loginAdministrator(path);
    Program &program = bench.program();
    vuvIvuDocument &document = *program.oZAD->Document();

    const auto reads = [&] {
        QString text;
        bool flag = false;
        qint32 current = 0;
        document.LoadData(id, text, text, text, text, text, text, text, text, text, flag, text,
                          flag, current);
        walk(*document.DocRevisions(id));
        walk(*document.Copies(id));
        walk(*document.Copies(id, true));
        walk(*document.Owners(id, true));
        walk(*document.Approvers(id, true));
    };
    const auto window = [&] {
        ShowDocument(program, id, nullptr, 0);
        auto *shown = qobject_cast<frmDocument *>(program.windows().find("frmDocument"));
        auto *tabs = shown->findChild<QTabWidget *>("SSTab1");
        for (int tab : {1, 3, 4})
            tabs->setCurrentIndex(tab);
        shown->repaint();
        program.windows().unload(shown);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    frmDocument loading(program);
    loading.show();
    const auto loadOf = [&](const QString &document) {
        return [&loading, document] {
            loading.LoadDocInfo(document);
            loading.LoadRevisionsList();
            loading.UpdateUsersStatus();
            loading.LoadAdminList();
        };
    };
    const auto load = loadOf(id);
    const auto loadOrdinary = loadOf(ScaleDatabase::documentId(1, sizes));
    // The same rights asked by an ordinary user, in a session of its own.
    vuvIVU ordinary;
    ordinary.Login(Connection::open(path)
                       ->scalar(QStringLiteral("SELECT UserName FROM Users WHERE UserID = ?"),
                                {ScaleDatabase::sampleUserId()})
                       .toString(),
                   {}, Connection::connectionString(path));
    const auto rightsOf = [](vuvIVU &session) {
        for (eOwnerRight right :
             {orChangeSecurityLevel, orchangecontrolledsetting, orChangeReleaseRevisionLevel,
              orReleaseToUsers, orCollectFromUsers, orAddToManuals, orRemoveFromManuals,
              orAddRemoveOwners, oraddremoveapprovers, orAddToUsersPersonal,
              orRemoveFromUserPersonal})
            session.OwnerAccess(right);
        for (eUserRight right : {urviewuserdetail, urViewManualdetail})
            session.UserAccess(right);
    };
    const auto rights = [&] { rightsOf(*program.oZAD); };
    const auto ordinaryRights = [&] { rightsOf(ordinary); };
    const int runs = 15;
    window(); // warm the engine's page cache and the window's first use
    const std::vector<double> best =
        bestOfAlternated(runs, {reads, load, window, loadOrdinary, rights, ordinaryRights});
    const double served = best[0];
    const double loaded = best[1];
    const double opened = best[2];

    std::printf("document with %d holders, %d approvers, %d revisions\n", holders, approvers,
                revisions + sizes.revisions);
    std::printf("data server's reads of the document and its lists: %8.1f ms\n", served);
    std::printf("document and its lists loaded into a window:       %8.1f ms\n", loaded);
    std::printf("window made, shown and its three list tabs shown:  %8.1f ms\n", opened);
    std::printf("loaded / reads: %.2f (target <= 1.5); opened / reads: %.2f\n", loaded / served,
                opened / served);
    std::printf("an ordinary document loaded into the window:        %8.3f ms\n", best[3]);
    std::printf("the 13 rights a load asks, asked alone:             %8.3f ms\n", best[4]);
    std::printf("the same asked by an ordinary user:                 %8.3f ms\n", best[5]);
    printPeakResident();
    return 0;
}
