// "Set as Current Revision" of a 50 MB file for a document with 200 holders:
//   the revision window's command (copy beside the document's file, synced, renamed into
//     place inside the data server's transaction, holders told)
//   against `cp` of the same file over the document's file plus the data server's
//     SetAsCurrentRevision alone (the same change and notices).
// Two revisions take turns being made current, so every run does the whole work.
// Usage: bench_set_current [megabytes] [holders]   (runs offscreen)

#include "app/common/Program.h"
#include "app/documents/DocumentForm.h"
#include "app/documents/RevisionRecord.h"
#include "app/documents/SetCurrentRevision.h"
#include "app/program/DesktopServices.h"
#include "bench/Measure.h"
#include "dataserver/vuvIVU.h"
#include "dataserver/vuvIVURevision.h"
#include "dbadmin/vuvIVUDataBase.h"
#include "platform/data/Connection.h"
#include "platform/data/Recordset.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>
#include <cstdio>
#include <stdexcept>

namespace {

/// The document window the command reads the document's row from.
class BenchDocument : public QWidget, public DocumentForm
{
public:
    std::shared_ptr<Recordset> DocumentRows() const override { return docs; }
    QString DocumentTitle() const override { return QStringLiteral("Handbook"); }
    QString DocumentLocation() const override { return {}; }
    bool StoreEdits() override { return true; }
    void LoadRevisionsList() override {}
    void LoadDocInfo(const QString &) override {}
    std::shared_ptr<Recordset> docs;
};

void writeFile(const QString &path, qint64 megabytes, char fill)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + path.toStdString());
    const QByteArray block(1024 * 1024, fill);
    for (qint64 i = 0; i < megabytes; ++i)
        file.write(block);
}

/// A database with the document DOC1, its revisions 1 and 2 (files rev1.bin and rev2.bin, both
/// approved; no approvers) and `holders` users holding copies of it; actions are sent without
/// asking and both kinds of holders are told.
QString makeDatabase(const QString &folder, int holders)
{
    const QString path = folder + "/bench.tdb";
    vuvIVUDataBase().NewDatabase(path, "Admin", {}, true);
    const auto db = Connection::open(path);
    db->execute("UPDATE ZADConfig SET ProgramOptions = '00010101000'");
    db->execute("INSERT INTO Documents (DocumentID, DocumentTitle, Controlled, Location) VALUES "
                "('DOC1', 'Handbook', -1, ?)",
                {folder + "/doc.bin"});
    for (int id : {1, 2})
        db->execute("INSERT INTO Revisions (RevisionID, DocumentID, RevisionLevel, "
                    "RevisionStatus, RoutingStatus, Location) VALUES (?, 'DOC1', ?, 4, 0, ?)",
                    {id, QString::number(id), folder + QStringLiteral("/rev%1.bin").arg(id)});
    for (int i = 0; i < holders; ++i) {
        const QString userId = QStringLiteral("Holder%1").arg(i);
        db->execute("INSERT INTO Users (UserID, UserName) VALUES (?, ?)", {userId, userId});
        db->execute("INSERT INTO Personals (UserID, DocumentID, ManualID, RevisionID, HardCopy) "
                    "VALUES (?, 'DOC1', '0', 1, ?)",
                    {userId, i % 2 == 0 ? -1 : 0});
    }
    return path;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const qint64 megabytes = argc > 1 ? std::atoll(argv[1]) : 50;
    const int holders = argc > 2 ? std::atoi(argv[2]) : 200;

    QTemporaryDir dir;
    const QString folder = dir.path();
    writeFile(folder + "/rev1.bin", megabytes, '1');
    writeFile(folder + "/rev2.bin", megabytes, '2');
    writeFile(folder + "/doc.bin", megabytes, '0');
    const QString path = makeDatabase(folder, holders);

    auto settings = std::make_unique<QSettings>(folder + "/settings.ini", QSettings::IniFormat);
    DesktopServices desktop(folder, *settings);
    Program program(desktop.services(), folder, std::move(settings));
    program.oZAD = std::make_unique<vuvIVU>();
    program.oZAD->Login("Admin", {}, Connection::connectionString(path));

    BenchDocument document;
    int turn = 0;
    const auto command = [&] {
        document.docs = program.oZAD->GetRecordset("SELECT * FROM Documents");
        RevisionRecord revision(program, nullptr);
        revision.load(1 + turn++ % 2);
        if (SetCurrentRevision(program, nullptr, revision, &document).run() !=
            SetCurrentRevision::Outcome::Made)
            throw std::runtime_error("the revision was not made current");
    };
    const auto bare = [&] {
        const qint32 id = 1 + turn++ % 2;
        if (QProcess::execute(
                "cp", {folder + QStringLiteral("/rev%1.bin").arg(id), folder + "/doc.bin"}) != 0)
            throw std::runtime_error("cp failed");
        auto docs = program.oZAD->GetRecordset("SELECT * FROM Documents");
        const auto rs = program.oZAD->Revision()->GetRevRS(id);
        program.oZAD->Revision()->SetAsCurrentRevision(*rs, docs, true);
    };

    constexpr int runs = 7;
    const double window = Measure::bestOf(runs, command);
    const double reference = Measure::bestOf(runs, bare);
    std::printf("Set as Current Revision, %lld MB, %d holders\n", megabytes, holders);
    std::printf("  the command:                        %8.1f ms\n", window);
    std::printf("  cp + SetAsCurrentRevision alone:    %8.1f ms\n", reference);
    std::printf("  ratio: %.2f (target <= 1.2)\n", window / reference);
    return 0;
}
