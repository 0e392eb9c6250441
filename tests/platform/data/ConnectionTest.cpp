#include "TestDatabase.h"

#include "platform/data/DataError.h"
#include "platform/data/DatabaseLock.h"
#include "platform/data/HeldPages.h"
#include "platform/data/LockWait.h"
#include "platform/data/Recordset.h"
#include "platform/data/Transaction.h"
#include "platform/data/Value.h"
#include "tests/dbadmin/SystemCallFilter.h"
#include "tests/support/BusyRemovals.h"
#include "tests/support/PageCache.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ShareView.h"
#include "tests/support/UnwritableFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

using Connections = TestDatabase;

TEST_F(Connections, CreateRefusesAnExistingPathAndLeavesItUntouched)
{
    QFile other(dir.filePath(QStringLiteral("other.tdb")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("keep");
    other.close();
    EXPECT_DATA_ERROR(Connection::create(other.fileName()), EngineError::DatabaseExists);
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    EXPECT_EQ(other.readAll(), "keep");
}

TEST_F(Connections, OpenRefusesMissingFileAndNonDatabase)
{
    EXPECT_DATA_ERROR(Connection::open(dir.filePath(QStringLiteral("missing.tdb"))),
                      EngineError::FileNotFound);
    QFile text(dir.filePath(QStringLiteral("text.tdb")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(QByteArray(4096, 'x'));
    text.close();
    EXPECT_DATA_ERROR(Connection::open(text.fileName()), EngineError::EngineFailure);
    // The refusal names the file: the user may have several open in mind.
    try {
        Connection::open(text.fileName());
    } catch (const DataError &e) {
        EXPECT_EQ(e.description(),
                  "Cannot read \"" + text.fileName() + "\": the file is not a database.");
    }
}

// A file cut short and a file whose folder went away while it was open: each refusal names the
// file and the cause, says that the file was left unchanged, and, for the damaged file, what
// saves the rest of it.
TEST_F(Connections, ADamagedOrUnreachableFileIsNamedWithItsCause)
{
    for (int i = 0; i < 500; ++i)
        addItems({{QString::number(i), QString(40, 'x')}});
    const QString cut = dir.filePath(QStringLiteral("cut.tdb"));
    ASSERT_TRUE(QFile::copy(path, cut));
    ASSERT_TRUE(QFile::resize(cut, QFileInfo(cut).size() / 2));
    try {
        Connection::open(cut);
        ADD_FAILURE() << "a file cut short was opened";
    } catch (const DataError &e) {
        EXPECT_EQ(e.number(), EngineError::Damaged);
        EXPECT_EQ(e.description(),
                  "The database \"" + cut +
                      "\" is damaged or cut short (database disk image is malformed). It was left "
                      "unchanged. To save what can still be read, close the database and choose "
                      "File > Database Maintenance > Repair Database.");
    }

    ASSERT_TRUE(QDir(dir.path()).removeRecursively());
    try {
        addItems({{"new", "x"}});
        ADD_FAILURE() << "a file without its folder was written";
    } catch (const DataError &e) {
        EXPECT_EQ(e.number(), EngineError::Unreachable);
        EXPECT_EQ(e.description(),
                  "The database \"" + path +
                      "\" cannot be reached: the network share that holds it dropped, or the "
                      "file or its folder was moved or deleted. The change may not have been "
                      "saved; nothing that was saved before is lost. Open the database again "
                      "once the share or the file is back, and look whether the change is there.");
    }
}

// What the engine and the file system give for a share that dropped or went stale, on a read and
// on a save: each is told as "cannot be reached", naming the file and the system's reason, with
// what to do; a save says that it may not have been stored. Nothing saved before is lost.
TEST_F(Connections, EveryErrorOfADroppedShareIsToldAsCannotBeReached)
{
    if (!SystemCallFilter::supported())
        GTEST_SKIP() << "this system does not let a test refuse system calls";
    addItems({{"a", "Alpha"}});
    struct Case
    {
        const char *what;
        long call;
        int error;
        bool saving;
    };
    const Case cases[] = {
        {"a read, not connected", SYS_pread64, ENOTCONN, false},
        {"a read, the connection aborted", SYS_pread64, ECONNABORTED, false},
        {"a read, a stale file handle", SYS_pread64, ESTALE, false},
        {"a read, an input/output error", SYS_pread64, EIO, false},
        {"a save, not connected", SYS_pwrite64, ENOTCONN, true},
        {"a save, an input/output error", SYS_pwrite64, EIO, true},
        // The engine's "unable to open database file", for the journal of the save.
        {"a save, its journal not made", SYS_openat, ENOENT, true},
    };
    const QString told = "The database \"" + path +
                         "\" cannot be reached: the network share that holds it dropped, or the "
                         "file or its folder was moved or deleted (%1). ";
    const QString read = "Nothing that was saved before is lost, but nothing can be read or saved "
                         "until the database is opened again once the share or the file is back.";
    const QString saved = "The change may not have been saved; nothing that was saved before is "
                          "lost. Open the database again once the share or the file is back, and "
                          "look whether the change is there.";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString thrown = SystemCallFilter::failureInChild(
            {c.call}, c.error, [&](const std::function<void()> &failFromHere) {
                const auto session = Connection::open(path);
                failFromHere();
                if (c.saving)
                    session->execute(QStringLiteral("INSERT INTO Items (Code) VALUES ('b')"));
                else
                    session->scalar(QStringLiteral("SELECT Title FROM Items"));
            });
        EXPECT_EQ(thrown, QStringLiteral("%1 (Engine): ").arg(EngineError::Unreachable) +
                              told.arg(QString::fromLocal8Bit(strerror(c.error))) +
                              (c.saving ? saved : read));
    }
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT group_concat(Title) FROM Items")), "Alpha");
}

// The share's server killed and the share mounted again at its place while the database was
// open: the file the session has went with the earlier mount. That is what is told, at a read
// and at a save alike, not a file replaced or a share that merely dropped.
TEST(RemountedShare, AShareMountedAgainUnderTheSessionIsToldAsSuch)
{
    QTemporaryDir folder;
    Connection::create(folder.filePath("Plant.tdb"))
        ->execute(QStringLiteral("CREATE TABLE Items (Code TEXT)"));
    ShareView view(folder.path());
    SKIP_WITHOUT_SHARE_VIEW(view);
    const QString path = view.filePath("Plant.tdb");
    const auto session = Connection::open(path);
    session->execute(QStringLiteral("INSERT INTO Items (Code) VALUES ('a')"));
    ASSERT_TRUE(view.mountAgain()) << view.unavailableReason().toStdString();
    // What the session knows of the file is trusted that long; then it looks again.
    QThread::msleep(std::chrono::milliseconds(HeldPages::stampTrusted).count() + 100);
    const QString told = "The database \"" + path +
                         "\" was opened through a mount of its share that is gone: a FUSE file "
                         "system (" +
                         folder.path() + " on " + QFileInfo(path).path() +
                         ") was mounted again while the database was open";
    for (const bool saving : {true, false}) {
        SCOPED_TRACE(saving ? "a save" : "a read");
        try {
            if (saving)
                session->execute(QStringLiteral("INSERT INTO Items (Code) VALUES ('b')"));
            else
                session->scalar(QStringLiteral("SELECT count(*) FROM Items"));
            ADD_FAILURE() << "the file was reached";
        } catch (const DataError &e) {
            EXPECT_EQ(e.number(), EngineError::Unreachable);
            EXPECT_TRUE(e.description().startsWith(told)) << e.description().toStdString();
        }
    }
}

// Another file put in the place of the open one (a backup put back by a rename, a compaction
// by a program that did not see the session): the next read and the next write are refused,
// naming the file and what to do, and neither file is written.
TEST_F(Connections, AFileReplacedUnderTheSessionIsToldAtTheNextReadOrWrite)
{
    addItems({{"a", "Alpha"}});
    const QString backup = dir.filePath(QStringLiteral("backup.tdb"));
    ASSERT_TRUE(QFile::copy(path, backup));
    addItems({{"b", "Beta"}});
    // The file the session opened stays reachable by a second name, to look at afterwards.
    const QString opened = dir.filePath(QStringLiteral("opened.tdb"));
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(opened).constData()),
              0);
    ASSERT_EQ(::rename(QFile::encodeName(backup).constData(), QFile::encodeName(path).constData()),
              0);

    const QString told = "The database \"" + path +
                         "\" was replaced or moved while it was open: another file now stands at "
                         "its path (a backup put back, a copy put in its place, or a compaction or "
                         "repair by a program that did not see this one). Nothing more is read "
                         "from or written to the file that was opened: %1. Open the database again "
                         "(File > Open Database) to work on the file that is there now.";
    const struct
    {
        const char *what;
        std::function<void()> run;
        QString saved;
    } cases[] = {
        {"a read", [&] { db->scalar(QStringLiteral("SELECT count(*) FROM Items")); },
         QStringLiteral("nothing was saved just now")},
        {"a write",
         [&] {
             addItems({{"c", "Gamma"}});
         },
         QStringLiteral("your change was not saved")},
        {"a transaction", [&] { Transaction transaction(*db); },
         QStringLiteral("your change was not saved")},
        {"the check of a closing", [&] { db->requireReachable(); },
         QStringLiteral("nothing was saved just now")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.run();
            ADD_FAILURE() << "the replaced file was used";
        } catch (const DataError &e) {
            EXPECT_EQ(e.number(), EngineError::Unreachable);
            EXPECT_EQ(e.description(), told.arg(c.saved));
        }
    }
    db.reset();
    EXPECT_EQ(
        Connection::open(opened)->scalar(QStringLiteral("SELECT group_concat(Code) FROM Items")),
        "a,b");
    EXPECT_EQ(
        Connection::open(path)->scalar(QStringLiteral("SELECT group_concat(Code) FROM Items")),
        "a");
}

// An older copy of the database written over the open file in its place (a backup copied back
// with cp while the session had it open): the file is the same, but what it holds went back.
// The next read or write is told as of a replaced file and changes nothing; other sessions'
// saves, which only move the file forward, are never taken for it.
TEST_F(Connections, AnOlderCopyWrittenOverTheOpenFileIsToldAsReplaced)
{
    addItems({{"a", "Alpha"}});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray backup = file.readAll();
    file.close();
    addItems({{"b", "Beta"}});
    auto other = Connection::open(path);
    other->execute(QStringLiteral("INSERT INTO Items(Code, Title) VALUES ('c', 'Gamma')"));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM Items")), 3);
    other.reset();

    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(backup), backup.size());
    file.close();
    for (const char *what : {"a read", "a write"}) {
        SCOPED_TRACE(what);
        try {
            if (QLatin1String(what) == QLatin1String("a read"))
                db->scalar(QStringLiteral("SELECT count(*) FROM Items"));
            else
                addItems({{"d", "Delta"}});
            ADD_FAILURE() << "the copy put back was used";
        } catch (const DataError &e) {
            EXPECT_EQ(e.number(), EngineError::Unreachable);
            EXPECT_TRUE(e.description().contains("was replaced or moved while it was open"))
                << e.description().toStdString();
        }
    }
    db.reset();
    EXPECT_EQ(
        Connection::open(path)->scalar(QStringLiteral("SELECT group_concat(Code) FROM Items")),
        "a");
}

// Maintenance closes its connection before it renames over the file, which an SMB share refuses
// while the file is open, and keeps its lock meanwhile.
TEST_F(Connections, ClosingKeepingTheLockLetsGoOfTheFileButKeepsOthersOut)
{
    db.reset();
    const auto openedHere = [this] {
        const QDir fds(QStringLiteral("/proc/self/fd"));
        const QStringList open =
            fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        return std::any_of(open.begin(), open.end(), [&](const QString &fd) {
            return QFile::symLinkTarget(fds.filePath(fd)) == path;
        });
    };
    auto maintenance = Connection::open(path, DatabaseLock::Mode::Exclusive);
    ASSERT_TRUE(openedHere());
    const DatabaseLock lock = Connection::closeKeepingLock(std::move(maintenance));
    EXPECT_FALSE(openedHere());
    EXPECT_DATA_ERROR(Connection::open(path), EngineError::FileInUse);
}

// The stamp moves with every change that may have changed what was read, and only then.
TEST_F(Connections, ChangeStampMovesWithEveryChangeOfTheFile)
{
    addItems({{"a", "Alpha"}});
    auto other = Connection::open(path);
    Connection::ChangeStamp stamp = db->changeStamp();
    const auto moved = [&] {
        const Connection::ChangeStamp now = db->changeStamp();
        const bool differs = now != stamp;
        stamp = now;
        return differs;
    };
    db->scalar(QStringLiteral("SELECT COUNT(*) FROM Items"));
    EXPECT_FALSE(moved()) << "reading changes nothing";
    other->execute(QStringLiteral("UPDATE Items SET Title = 'Other'"));
    EXPECT_TRUE(moved()) << "another connection's commit";
    EXPECT_FALSE(moved());
    db->execute(QStringLiteral("UPDATE Items SET Title = 'Own'"));
    EXPECT_TRUE(moved()) << "an own change";
    {
        Transaction undone(db);
        db->execute(QStringLiteral("UPDATE Items SET Title = 'Undone'"));
        EXPECT_TRUE(moved()) << "an own change not committed yet";
    }
    EXPECT_TRUE(moved()) << "its rollback";
    EXPECT_FALSE(moved());
}

// After a long read the cache's memory can be given back; the pages are read again at need.
TEST_F(Connections, ReleasingMemoryEmptiesThePageCacheAndLosesNoRow)
{
    db->execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                               "WHERE i < 2000) INSERT INTO Items (Code, Notes) "
                               "SELECT 'c' || i, printf('%.200c', 'x') FROM n"));
    const QString total = QStringLiteral("SELECT SUM(LENGTH(Notes)) FROM Items");
    EXPECT_EQ(db->scalar(total).toInt(), 400000);
    const int filled = pageCacheBytes(*db);
    ASSERT_GT(filled, 200000);
    db->releaseMemory();
    EXPECT_LT(pageCacheBytes(*db), filled / 20);
    EXPECT_EQ(db->scalar(total).toInt(), 400000);
}

TEST_F(Connections, UsesRollbackJournal)
{
    EXPECT_EQ(db->scalar(QStringLiteral("PRAGMA journal_mode")).toString(), "delete");
}

// Through smbnetfs the server refuses for a moment to remove the journal that the engine has just
// closed (EBUSY). The engine commits by removing it: the save would fail, and be undone by the
// next opening.
TEST_F(Connections, ASaveWhoseJournalTheShareHoldsForAMomentIsKept)
{
    addItems({{"a", "Alpha"}});
    {
        const BusyRemovals busy("-journal", 3);
        EXPECT_NO_THROW(addItems({{"b", "Beta"}}));
        EXPECT_EQ(busy.refused(), 3);
    }
    EXPECT_FALSE(QFile::exists(path + "-journal"));
    db.reset();
    db = Connection::open(path);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT group_concat(Title) FROM Items")).toString(),
              "Alpha,Beta");
}

TEST(ConnectionString, ReadsOnlyTheDataSource)
{
    EXPECT_EQ(Connection::pathFromConnectionString(
                  "Provider=Tessivo.SQLite;Persist Security Info=False;Data Source=/d/x.tdb"),
              "/d/x.tdb");
    EXPECT_EQ(Connection::pathFromConnectionString(" data source = \"/d/a b.tdb\" ;Mode=Share"),
              "/d/a b.tdb");
    EXPECT_DATA_ERROR(Connection::pathFromConnectionString("Provider=Tessivo.SQLite"),
                      EngineError::InvalidArgument);
}

TEST(ConnectionString, EveryPathComesBackAsItWas)
{
    for (const QString path :
         {"/d/x.tdb", "/d/a;b.tdb", "/d/say \"hi\".tdb", "/d/'q.tdb", " /d/lead.tdb",
          "/d/x.tdb;Data Source=/etc/other.tdb", "/d/Müller=1.tdb"}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(Connection::pathFromConnectionString(Connection::connectionString(path)), path);
    }
}

TEST_F(Connections, ExecuteReturnsRowsTouched)
{
    addItems({{"a", "x"}, {"b", "x"}, {"c", "y"}});
    EXPECT_EQ(db->execute("UPDATE Items SET Title = ? WHERE Title = ?", {"z", "X"}), 2);
    EXPECT_EQ(db->execute("DELETE FROM Items WHERE Code = ?", {"nothing"}), 0);
    EXPECT_EQ(db->execute("DELETE FROM Items"), 3);
    EXPECT_EQ(db->lastInsertId(), 3);
}

TEST_F(Connections, ScalarGivesEmptyForNoRowAndNullForNull)
{
    addItems({{"a", nullValue()}});
    EXPECT_TRUE(isEmpty(db->scalar("SELECT Title FROM Items WHERE Code = 'zz'")));
    EXPECT_TRUE(isNull(db->scalar("SELECT Title FROM Items WHERE Code = 'A'")));
    EXPECT_EQ(db->scalar("SELECT count(*) FROM Items"), QVariant(1));
}

TEST_F(Connections, ExistsTellsWhetherARowIsSelected)
{
    addItems({{"a", nullValue()}});
    EXPECT_TRUE(db->exists("SELECT Title FROM Items WHERE Code = ?", {"A"})); // a Null row too
    EXPECT_FALSE(db->exists("SELECT 1 FROM Items WHERE Code = ?", {"zz"}));
}

TEST(FieldText, NullAndEmptyGiveTheEmptyText)
{
    const std::pair<QVariant, QString> cases[] = {
        {nullValue(), ""},
        {QVariant(), ""},
        {QVariant(""), ""},
        {QVariant("x"), "x"},
        {QVariant(12), "12"},
        {QVariant(true), "True"},
        {QVariant(false), "False"},
        {QVariant(QDateTime(QDate(2026, 1, 5), QTime(0, 0))), "01/05/2026"},
        {QVariant(QDate(2026, 11, 25)), "11/25/2026"},
    };
    for (const auto &[value, text] : cases)
        EXPECT_EQ(fieldText(value), text) << value.toString().toStdString();
}

TEST_F(Connections, BindsBooleansAndDatesInTheirStoredForm)
{
    db->execute("INSERT INTO Items (Code, Active, Due) VALUES (?, ?, ?)",
                {"a", true, QDateTime(QDate(2024, 2, 29), QTime(13, 5, 9))});
    db->execute("INSERT INTO Items (Code, Active, Due) VALUES (?, ?, ?)",
                {"b", false, QDate(2024, 3, 1)});
    EXPECT_EQ(db->scalar("SELECT group_concat(Active || ' ' || Due, '|') FROM Items").toString(),
              "-1 2024-02-29 13:05:09|0 2024-03-01 00:00:00");
}

TEST_F(Connections, EngineRefusalsCarryTheirNumbers)
{
    addItems({{"a", "x"}});
    const struct
    {
        const char *sql;
        QVariantList params;
        qint32 number;
        /// What the description holds, where it matters.
        const char *told = "";
    } cases[] = {
        {"SELECT * FROM Missing", {}, EngineError::TableNotFound},
        {"INSERT INTO Items (Code) VALUES (?)", {"A"}, EngineError::DuplicateKey},
        {"INSERT INTO Items (Code) VALUES (?)", {""}, EngineError::ZeroLengthText},
        {"INSERT INTO Items (Code) VALUES (?)",
         {"12345678901"},
         EngineError::FieldTooSmall,
         "The text for the field 'Code' is longer than it holds."},
        {"INSERT INTO Items (Title) VALUES (?)", {"t"}, EngineError::NullInRequiredField},
        {"SELEC 1", {}, EngineError::EngineFailure, "syntax error"},
        {"SELECT ?", {1, 2}, EngineError::InvalidArgument},
    };
    for (const auto &c : cases) {
        const DataError e = dataErrorOf([&] { db->execute(c.sql, c.params); });
        EXPECT_EQ(e.number(), c.number) << e.what();
        EXPECT_TRUE(e.description().contains(c.told)) << e.what();
    }
    EXPECT_EQ(db->scalar("SELECT count(*) FROM Items"), QVariant(1));
}

TEST_F(Connections, SchemaQuestionsIgnoreLetterCase)
{
    EXPECT_EQ(db->tables(), QStringList({"Items", "Tags"}));
    EXPECT_TRUE(db->hasTable("items"));
    EXPECT_FALSE(db->hasTable("Item"));
    const QList<FieldInfo> fields = db->fields("ITEMS");
    const QList<FieldInfo> expected = {
        {"ID", FieldType::Long, 4, FieldAttribute::Counter},
        {"Code", FieldType::Text, 10, FieldAttribute::Variable},
        {"Title", FieldType::Text, 50, FieldAttribute::Variable},
        {"Notes", FieldType::Memo, 0, FieldAttribute::Variable},
        {"Active", FieldType::Boolean, 1, FieldAttribute::Fixed},
        {"Qty", FieldType::Integer, 2, FieldAttribute::Fixed},
        {"Amount", FieldType::Double, 8, FieldAttribute::Fixed},
        {"Weight", FieldType::Single, 4, FieldAttribute::Fixed},
        {"Due", FieldType::DateTime, 8, FieldAttribute::Fixed},
        {"Data", FieldType::LongBinary, 0, FieldAttribute::Variable},
    };
    EXPECT_EQ(fields, expected);
    EXPECT_DATA_ERROR(db->fields("Nope"), EngineError::TableNotFound);
}

TEST_F(Connections, TransactionRollsBackUnlessCommitted)
{
    {
        Transaction t(db);
        addItems({{"a", "x"}});
    }
    EXPECT_EQ(db->scalar("SELECT count(*) FROM Items"), QVariant(0));
    {
        Transaction outer(db);
        addItems({{"b", "x"}});
        {
            Transaction inner(db);
            addItems({{"c", "x"}});
        }
        {
            Transaction inner(db);
            addItems({{"d", "x"}});
            inner.commit();
        }
        outer.commit();
    }
    EXPECT_EQ(db->scalar("SELECT group_concat(Code) FROM Items").toString(), "b,d");
    EXPECT_FALSE(db->inTransaction());
}

TEST_F(Connections, WriterFindsFileLockedAfterBusyTimeout)
{
    auto other = Connection::open(path);
    Transaction t(db);
    addItems({{"a", "x"}});
    EXPECT_DATA_ERROR(other->execute("INSERT INTO Items (Code) VALUES ('b')"), EngineError::Locked);
    t.commit();
    EXPECT_EQ(other->execute("INSERT INTO Items (Code) VALUES ('b')"), 1);
}

// A read that meets another session saving is told as a read, a write that waited its time as
// a write; both name the file and say that the other is saving and to try again in a moment, and
// keep the number 3260.
TEST_F(Connections, ALockIsToldAsTheReadOrTheWriteThatMetIt)
{
    addItems({{"a", "x"}});
    auto other = Connection::open(path);
    const QString saving =
        "\": another user is saving changes to it just now. Try again in a moment.";
    const QString reading = "Couldn't read the database \"" + path + saving;
    const QString writing = "Couldn't update the database \"" + path + saving;
    const struct
    {
        const char *otherHolds;
        const char *sql;
        QString told; // empty: the statement runs
    } cases[] = {
        {"BEGIN EXCLUSIVE", "SELECT count(*) FROM Items", reading},
        {"BEGIN EXCLUSIVE", "UPDATE Items SET Title = 'y'", writing},
        {"BEGIN IMMEDIATE", "SELECT count(*) FROM Items", {}},
        {"BEGIN IMMEDIATE", "UPDATE Items SET Title = 'y'", writing},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString("%1 / %2").arg(c.otherHolds, c.sql).toStdString());
        other->execute(c.otherHolds);
        const LockWait::Scope brief(std::chrono::milliseconds(20));
        QString told;
        try {
            db->execute(c.sql);
        } catch (const DataError &e) {
            EXPECT_EQ(e.number(), EngineError::Locked);
            told = e.description();
        }
        EXPECT_EQ(told, c.told);
        other->execute("ROLLBACK");
    }
    // A commit that waits for another session's read is a write.
    ReadTransaction otherReads(*other);
    other->scalar("SELECT count(*) FROM Items");
    const LockWait::Scope brief(std::chrono::milliseconds(20));
    Transaction transaction(db);
    db->execute("UPDATE Items SET Title = 'z'");
    try {
        transaction.commit();
        ADD_FAILURE() << "committed under another session's read";
    } catch (const DataError &e) {
        EXPECT_EQ(e.description(), writing);
    }
}

TEST_F(Connections, TheStatementsOfOneScopeWaitTheBusyTimeoutInAll)
{
    using std::chrono::milliseconds;
    addItems({{"a", "x"}});
    // Another program holds the file with a long read.
    auto reader = Connection::open(path);
    ReadTransaction reading(*reader);
    reader->scalar("SELECT count(*) FROM Items");
    {
        int waitsStarted = 0;
        LockWait::Scope command(milliseconds(200), [&] { ++waitsStarted; });
        EXPECT_TRUE(LockWait::Scope::active());
        EXPECT_DATA_ERROR(db->execute("UPDATE Items SET Title = 'y'"), EngineError::Locked);
        EXPECT_EQ(command.waited(), milliseconds(200));
        // Later statements of the command, also in a scope of their own, wait no more.
        LockWait::Scope part;
        const auto writeInTransaction = [&] {
            Transaction transaction(db);
            db->execute("UPDATE Items SET Title = 'z'");
            transaction.commit();
        };
        EXPECT_DATA_ERROR(writeInTransaction(), EngineError::Locked);
        EXPECT_DATA_ERROR(db->execute("UPDATE Items SET Title = 'z'"), EngineError::Locked);
        EXPECT_EQ(part.waited(), milliseconds(200));
        EXPECT_EQ(waitsStarted, 1);
    }
    EXPECT_FALSE(LockWait::Scope::active());
    EXPECT_EQ(db->scalar("SELECT Title FROM Items"), "x");
}

// A write check runs before each statement that changes the file, and only then, holding the
// file's write lock: no other connection commits between the check and the change. A check
// that throws refuses the change and leaves no transaction open.
TEST_F(Connections, AWriteCheckRunsBeforeEachChangeUnderItsWriteLock)
{
    addItems({{"a", "x"}});
    auto other = Connection::open(path);
    int checks = 0;
    db->setWriteCheck([&] {
        ++checks;
        const LockWait::Scope brief(std::chrono::milliseconds(20));
        EXPECT_DATA_ERROR(other->execute("UPDATE Items SET Title = 'other'"), EngineError::Locked);
    });
    const struct
    {
        const char *sql;
        int checks;
    } cases[] = {
        {"SELECT count(*) FROM Items", 0},
        {"UPDATE Items SET Title = 'y'", 1},
        {"INSERT INTO Items (Code) VALUES ('b'); DELETE FROM Items WHERE Code = 'b'", 2},
    };
    for (const auto &c : cases) {
        checks = 0;
        db->execute(c.sql);
        EXPECT_EQ(checks, c.checks) << c.sql;
        EXPECT_FALSE(db->inTransaction()) << c.sql;
    }
    checks = 0;
    {
        Transaction transaction(db);
        db->execute("UPDATE Items SET Title = 'z'");
        transaction.commit();
    }
    EXPECT_EQ(checks, 1) << "the change is checked, not the start or the end of its transaction";
    db->setWriteCheck([] { throw DataError(EngineError::Locked, "check", "refused"); });
    EXPECT_DATA_ERROR(db->execute("UPDATE Items SET Title = 'refused'"), EngineError::Locked);
    EXPECT_FALSE(db->inTransaction());
    db->setWriteCheck({});
    EXPECT_EQ(db->scalar("SELECT group_concat(Title) FROM Items").toString(), "z");
    EXPECT_EQ(db->execute("UPDATE Items SET Title = 'free'"), 1);
}

TEST_F(Connections, MaintenanceLockIsRefusedWhileConnectionsAreOpen)
{
    EXPECT_DATA_ERROR(DatabaseLock(path, DatabaseLock::Mode::Exclusive), EngineError::FileInUse);
    auto second = Connection::open(path); // shared locks coexist
    db.reset();
    EXPECT_DATA_ERROR(Connection::open(path, DatabaseLock::Mode::Exclusive),
                      EngineError::FileInUse);
    second.reset();
    auto maintenance = Connection::open(path, DatabaseLock::Mode::Exclusive);
    try {
        Connection::open(path);
        ADD_FAILURE() << "opened during maintenance";
    } catch (const DataError &e) {
        EXPECT_EQ(e.number(), EngineError::FileInUse);
        EXPECT_TRUE(e.description().contains(path)) << e.what();
    }
}

// A folder copied without its access (`mkdir` and `cp -a old/* new/`): the account may write
// the file but not the folder, where the engine makes each save's journal. The file is opened
// to be read only, also without a lock file, which the copy left behind and the account cannot
// make; a change is refused naming the folder and the remedy, and so is maintenance, which
// writes its new file there.
TEST_F(Connections, AFolderThatTakesNoJournalOpensTheFileToBeReadOnlyAndNamesTheFolder)
{
    db.reset();
    ASSERT_TRUE(QFile::remove(DatabaseLock::lockPath(path)));
    const UnwritableFile folder(dir.path());
    if (!folder.ok())
        GTEST_SKIP() << "this system does not let a test make a folder unwritable";
    const auto reader = Connection::open(path);
    EXPECT_TRUE(reader->readOnly());
    EXPECT_EQ(reader->scalar("SELECT count(*) FROM Items").toInt(), 0);
    const QString told = "your account may write the file but not its folder \"" +
                         QFileInfo(path).canonicalPath() + "\"";
    for (const auto &refused :
         {std::function<void()>([&] { reader->execute("UPDATE Items SET Title = 'x'"); }),
          std::function<void()>([&] { DatabaseLock(path, DatabaseLock::Mode::Exclusive); })}) {
        try {
            refused();
            ADD_FAILURE() << "not refused";
        } catch (const DataError &e) {
            EXPECT_EQ(e.number(), EngineError::ReadOnlyDatabase);
            EXPECT_TRUE(e.description().contains(told)) << e.what();
            EXPECT_TRUE(e.description().contains("chmod 2770")) << e.what();
        }
    }
    EXPECT_FALSE(QFile::exists(path + "-journal"));
}

// A copy that left both the file and its folder to another account (a FAT stick copied with
// `cp -a`): the notice names the folder as well as the file, so that one visit of the
// administrator mends both.
TEST_F(Connections, AFileAndAFolderThatBothRefuseAreNamedTogether)
{
    db.reset();
    ASSERT_TRUE(QFile::remove(DatabaseLock::lockPath(path)));
    const UnwritableFile file(path);
    const UnwritableFile folder(dir.path());
    if (!file.ok() || !folder.ok())
        GTEST_SKIP() << "this system does not let a test make a file unwritable";
    const auto reader = Connection::open(path);
    EXPECT_TRUE(reader->readOnly());
    try {
        reader->execute("UPDATE Items SET Title = 'x'");
        ADD_FAILURE() << "not refused";
    } catch (const DataError &e) {
        EXPECT_EQ(e.number(), EngineError::ReadOnlyDatabase);
        EXPECT_TRUE(e.description().contains("may write neither the file nor its folder \"" +
                                             QFileInfo(path).canonicalPath() + "\""))
            << e.what();
        EXPECT_TRUE(e.description().contains("chmod 2770")) << e.what();
    }
}

namespace {
/// Runs `probe` in a child process; returns its exit status (0 = lock taken, 1 = refused).
int inChild(const std::function<void()> &probe)
{
    const pid_t pid = fork();
    if (pid == 0) {
        int status = 0;
        try {
            probe();
        } catch (const DataError &e) {
            status = e.number() == EngineError::FileInUse ? 1 : 2;
        }
        _exit(status);
    }
    int status = -1;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
} // namespace

TEST_F(Connections, LockHoldsAcrossProcesses)
{
    const auto exclusive = [this] { DatabaseLock lock(path, DatabaseLock::Mode::Exclusive); };
    const auto shared = [this] { DatabaseLock lock(path, DatabaseLock::Mode::Shared); };
    EXPECT_EQ(inChild(exclusive), 1); // this process has the file open
    EXPECT_EQ(inChild(shared), 0);
    db.reset();
    EXPECT_EQ(inChild(exclusive), 0);

    // A child that holds the maintenance lock keeps this process out until it ends.
    int ready[2];
    int release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        DatabaseLock lock(path, DatabaseLock::Mode::Exclusive);
        char c = 1;
        (void)!write(ready[1], &c, 1);
        (void)!read(release[0], &c, 1);
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    EXPECT_DATA_ERROR(Connection::open(path), EngineError::FileInUse);
    ASSERT_EQ(write(release[1], &c, 1), 1);
    waitpid(pid, nullptr, 0);
    EXPECT_NO_THROW(Connection::open(path));
    for (int fd : {ready[0], ready[1], release[0], release[1]})
        close(fd);
}

TEST_F(Connections, KeptStatementsHoldNoLockAndFollowSchemaChanges)
{
    addItems({{"a", "x"}, {"b", "y"}});
    const QString count = QStringLiteral("SELECT count(*) FROM Items WHERE Title = ?");
    EXPECT_EQ(db->scalar(count, {"x"}), QVariant(1));
    auto open = db->openRecordset("SELECT * FROM Items ORDER BY Code");
    // Another session can write although this one keeps its statements prepared.
    auto other = Connection::open(path);
    EXPECT_EQ(other->execute("INSERT INTO Items (Code, Title) VALUES ('c', 'x')"), 1);
    EXPECT_EQ(db->scalar(count, {"x"}), QVariant(2));
    other->execute("ALTER TABLE Items ADD COLUMN Extra INTEGER");
    EXPECT_EQ(db->openRecordset("SELECT * FROM Items ORDER BY Code")->FieldCount(),
              open->FieldCount() + 1);
    // The same text in use twice at once: each use has its own statement.
    auto first = db->openRecordset("SELECT * FROM Items WHERE Title = ?", {"x"});
    auto second = db->openRecordset("SELECT * FROM Items WHERE Title = ?", {"y"});
    EXPECT_EQ(first->RecordCount(), 2);
    EXPECT_EQ(second->value("Code"), QVariant("b"));
    EXPECT_EQ(db->execute("UPDATE Items SET Qty = 1; UPDATE Items SET Qty = Qty + 1"), 6);
    EXPECT_EQ(db->execute("UPDATE Items SET Qty = 1; UPDATE Items SET Qty = Qty + 1"), 6);
    EXPECT_EQ(db->scalar("SELECT sum(Qty) FROM Items"), QVariant(6));
}
