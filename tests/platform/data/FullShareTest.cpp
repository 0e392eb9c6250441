// A share whose server's disk is full: sshfs tells each refused write as an input/output error,
// which alone reads as a share that dropped. The free space of the share tells the cause: a save,
// a copy, an export and a compaction say that the share is full, how much is free and how much
// the step needs, and leave nothing behind.
#include "dbadmin/vuvIVUDataBase.h"
#include "platform/data/Connection.h"
#include "platform/data/DataError.h"
#include "platform/data/Transaction.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/FileError.h"
#include "platform/files/FileOps.h"
#include "tests/support/FullFileSystem.h"
#include "tests/support/SftpView.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <sys/statvfs.h>

namespace {

class FullShareTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!disk.ok())
            GTEST_SKIP() << disk.skipReason().toStdString();
        view = std::make_unique<SftpView>(disk.filePath({}));
        SKIP_WITHOUT_SFTP_VIEW(*view);
    }

    /// The files on the server's disk, the filler aside.
    QStringList onDisk() const
    {
        QStringList files = QDir(disk.filePath({})).entryList(QDir::Files | QDir::Hidden);
        files.removeAll(QStringLiteral(".filler"));
        // The file of the lock that keeps maintenance and sessions apart stays by design.
        files.removeAll(QStringLiteral("Plant.tdb.lock"));
        return files;
    }

    /// `text` told a full share for `path`: "The share that holds "<path>" is full: ... free
    /// where ... are needed. Make room on the share and <again>."
    static void expectFull(const QString &text, const QString &path, const QString &again)
    {
        EXPECT_TRUE(
            text.startsWith(QStringLiteral("The share that holds \"%1\" is full: ").arg(path)))
            << text.toStdString();
        EXPECT_TRUE(
            text.contains(QStringLiteral(" are needed. Make room on the share and %1.").arg(again)))
            << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("reached"))) << text.toStdString();
    }

    /// The free room of the share as the program tells it, less `taken` bytes.
    QString shareFree(qint64 taken = 0) const
    {
        struct statvfs space = {};
        if (::statvfs(QFile::encodeName(view->filePath({})).constData(), &space) != 0)
            return QStringLiteral("(unknown)");
        return sizeText(qint64(space.f_bavail) * qint64(space.f_frsize) - taken);
    }

    FullFileSystem disk{2 * 1024 * 1024};
    std::unique_ptr<SftpView> view;
};

TEST_F(FullShareTest, ASaveIsToldAsAFullShareAndLeavesNoJournal)
{
    // Over a slow link sshfs hands the engine's writes on before the server refuses them, so the
    // refusal is met only at the sync, when the engine has changed its own copy of the pages.
    view = std::make_unique<SftpView>(disk.filePath({}), 20);
    SKIP_WITHOUT_SFTP_VIEW(*view);
    const QString path = view->filePath(QStringLiteral("Plant.tdb"));
    const QString onServer = disk.filePath(QStringLiteral("Plant.tdb"));
    for (const bool inTransaction : {false, true}) {
        SCOPED_TRACE(inTransaction ? "in a transaction" : "a statement of its own");
        QFile::remove(onServer);
        QFile::remove(disk.filePath(QStringLiteral(".filler")));
        {
            const auto made = Connection::create(onServer);
            made->execute(QStringLiteral("CREATE TABLE Documents (ID INTEGER PRIMARY KEY, Notes)"));
            made->execute(QStringLiteral("INSERT INTO Documents (Notes) VALUES ('saved before')"));
        }
        auto connection = Connection::open(path);
        disk.fill();
        DataError refused(0, {}, {});
        try {
            std::optional<Transaction> transaction;
            if (inTransaction)
                transaction.emplace(*connection);
            connection->execute(QStringLiteral("INSERT INTO Documents (Notes) VALUES (?)"),
                                {QByteArray(256 * 1024, 'n')});
            if (transaction)
                transaction->commit();
        } catch (const DataError &e) {
            refused = e;
        }
        EXPECT_EQ(refused.number(), EngineError::DiskFull);
        expectFull(refused.description(), path, QStringLiteral("save again"));
        // The database goes on: what was saved before is read, and nothing of the save is left.
        EXPECT_EQ(connection->scalar(QStringLiteral("SELECT count(*) FROM Documents")).toInt(), 1);
        EXPECT_FALSE(onDisk().contains(QStringLiteral("Plant.tdb-journal")))
            << onDisk().join(' ').toStdString();
        // Once there is room, the next save lands on a sound file.
        QFile::remove(disk.filePath(QStringLiteral(".filler")));
        connection->execute(QStringLiteral("INSERT INTO Documents (Notes) VALUES ('saved after')"));
        connection.reset();
        const auto server = Connection::open(onServer);
        EXPECT_EQ(server->scalar(QStringLiteral("PRAGMA integrity_check")).toString(), "ok");
        EXPECT_EQ(server->scalar(QStringLiteral("SELECT group_concat(Notes, '; ') FROM Documents"))
                      .toString(),
                  "saved before; saved after");
    }
}

TEST_F(FullShareTest, ACopyAndAnExportAreToldAsAFullShareAndLeaveNothing)
{
    QTemporaryDir local;
    const QString source = local.filePath(QStringLiteral("WI-102.bin"));
    {
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(3 * 1024 * 1024, 'd'));
    }
    const QString copy = view->filePath(QStringLiteral("WI-102.bin"));
    // Each step's partial file has gone when the free room is told: it is the room the share
    // has once the step failed, not the nothing the partial file left.
    const QString freeRoom = QStringLiteral(": %1 free where ").arg(shareFree());
    try {
        files::copyFile(source, copy, true, {});
        ADD_FAILURE() << "the copy was made";
    } catch (const FileError &e) {
        EXPECT_EQ(e.osError(), ENOSPC);
        expectFull(e.description(), copy, QStringLiteral("try again"));
        EXPECT_TRUE(e.description().contains(freeRoom + QStringLiteral("3.0 MB are needed")))
            << e.description().toStdString();
    }

    const QString exported = view->filePath(QStringLiteral("Document List.csv"));
    try {
        files::AtomicFile file(exported);
        file.write(QByteArray(3 * 1024 * 1024, 'e'));
        file.commit();
        ADD_FAILURE() << "the export was written";
    } catch (const FileError &e) {
        expectFull(e.description(), exported, QStringLiteral("try again"));
        EXPECT_TRUE(e.description().contains(freeRoom)) << e.description().toStdString();
        EXPECT_TRUE(e.description().endsWith(QStringLiteral(" Nothing was written.")))
            << e.description().toStdString();
    }
    EXPECT_EQ(onDisk(), QStringList());

    // A file replaced is first kept aside as a copy; where that copy finds no room, it goes too.
    const QString replaced = view->filePath(QStringLiteral("QM-001.bin"));
    {
        QFile file(disk.filePath(QStringLiteral("QM-001.bin")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(1024 * 1024, 'r'));
    }
    const QString small = local.filePath(QStringLiteral("QM-001 F.bin"));
    {
        QFile file(small);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(64 * 1024, 'f'));
    }
    disk.fill(512 * 1024);
    try {
        files::copyFile(small, replaced, true, {});
        ADD_FAILURE() << "the file was replaced";
    } catch (const FileError &e) {
        expectFull(e.description(), replaced, QStringLiteral("try again"));
        EXPECT_TRUE(e.description().contains(
            QStringLiteral(": %1 free where 1.0 MB are needed").arg(shareFree(64 * 1024))))
            << e.description().toStdString();
    }
    EXPECT_EQ(onDisk(), QStringList{QStringLiteral("QM-001.bin")});
}

TEST_F(FullShareTest, ACompactionIsToldAsAFullShareAndLeavesTheDatabaseAsItWas)
{
    const TestDatabase database;
    database.execute(QStringLiteral("CREATE TABLE Attachments (Data)"));
    database.execute(QStringLiteral("INSERT INTO Attachments (Data) VALUES (?)"),
                     {QByteArray(512 * 1024, 'a')});
    const QString onShare = disk.filePath(QStringLiteral("Plant.tdb"));
    ASSERT_TRUE(QFile::copy(database.path(), onShare));
    const QByteArray before = [&] {
        QFile file(onShare);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    // Room for the marks of the compaction, not for the new file.
    disk.fill(32 * 1024);
    const QString path = view->filePath(QStringLiteral("Plant.tdb"));
    try {
        vuvIVUDataBase().Compact(path);
        ADD_FAILURE() << "the database was compacted";
    } catch (const DataError &e) {
        EXPECT_EQ(e.number(), EngineError::DiskFull) << e.description().toStdString();
        // The room asked for is what the compacted copy takes, about the database's size, not
        // the piece whose write failed: making that much room lets the compaction through.
        expectFull(e.description(), path, QStringLiteral("try again"));
        EXPECT_TRUE(e.description().contains(
            QStringLiteral(" where %1 are needed").arg(sizeText(before.size()))))
            << e.description().toStdString();
        EXPECT_TRUE(e.description().contains(QStringLiteral("was left unchanged")))
            << e.description().toStdString();
    }
    QFile after(onShare);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);
    EXPECT_EQ(onDisk(), QStringList{QStringLiteral("Plant.tdb")})
        << onDisk().join(' ').toStdString();
}

} // namespace
