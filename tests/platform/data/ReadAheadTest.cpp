// A database read through a share: the file layer fetches what a walk of a table will read in
// large pieces, several at once, asks the share nothing when a read is repeated on a file held
// alone, and never serves a page that another program changed since it was fetched.
#include "platform/data/ReadAhead.h"
#include "platform/data/Connection.h"
#include "platform/data/FileCalls.h"
#include "platform/data/SharedJournal.h"
#include "tests/support/ShareView.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <algorithm>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

constexpr int rows = 3000;
/// A text every row holds, of a fixed length, that a raw write can find in the file.
const QByteArray oldMark = "QQ-OLD-QQ";
const QByteArray newMark = "QQ-NEW-QQ";
const QByteArray rawMark = "QQ-RAW-QQ";

class ReadAheadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_SHARE_VIEW(view);
        const auto db = Connection::create(folder.filePath("Plant.tdb"));
        db->execute("CREATE TABLE Items (ID INTEGER PRIMARY KEY, Mark TEXT, Body TEXT)");
        db->execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                    "INSERT INTO Items SELECT i, ?, printf('%0200d', i) FROM n",
                    {rows, QString::fromLatin1(oldMark)});
        pages = db->scalar("PRAGMA page_count").toLongLong();
    }

    /// The rows whose mark is `mark`, read by a walk of the whole table through `db`.
    static int marked(sqlite3 *db, const QByteArray &mark)
    {
        sqlite3_stmt *statement = nullptr;
        EXPECT_EQ(
            sqlite3_prepare_v2(db, "SELECT Mark, length(Body) FROM Items", -1, &statement, nullptr),
            SQLITE_OK);
        int found = 0;
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
            found += QByteArray(
                         reinterpret_cast<const char *>(sqlite3_column_text(statement, 0))) == mark;
        EXPECT_EQ(rc, SQLITE_DONE) << sqlite3_errmsg(db);
        sqlite3_finalize(statement);
        return found;
    }

    /// Opens the database through the view with the program's file layer, where nothing holds it
    /// alone, with an engine cache too small for the table: each walk asks the layer again.
    sqlite3 *openThroughLayer()
    {
        sqlite3 *db = nullptr;
        EXPECT_EQ(sqlite3_open_v2(QFile::encodeName(view.filePath("Plant.tdb")).constData(), &db,
                                  SQLITE_OPEN_READWRITE, SharedJournal::fileLayer()),
                  SQLITE_OK);
        sqlite3_exec(db, "PRAGMA cache_size = 10", nullptr, nullptr, nullptr);
        return db;
    }

    /// Writes the file from outside the engine, as another program may: every `from` in it
    /// becomes `to`, and its change counter is raised, as a save raises it.
    void writeRaw(const QByteArray &from, const QByteArray &to)
    {
        QFile file(view.filePath("Plant.tdb"));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        bytes.replace(from, to);
        qToBigEndian(qFromBigEndian<quint32>(bytes.constData() + 24) + 1, bytes.data() + 24);
        ASSERT_TRUE(file.seek(0));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QTemporaryDir folder;
    ShareView view{folder.path()};
    qint64 pages = 0;
};

TEST_F(ReadAheadTest, AWalkOfATableIsFetchedInPiecesAndReadAgainOnAFileHeldAloneAsksAtMostTwice)
{
    const auto db = Connection::open(view.filePath("Plant.tdb"));
    const auto walk = [&] {
        return db
            ->scalar("SELECT count(*) FROM Items WHERE Mark = ? AND length(Body) = 200",
                     {QString::fromLatin1(oldMark)})
            .toInt();
    };
    const FileCalls::Counts before = FileCalls::counts();
    EXPECT_EQ(walk(), rows);
    const FileCalls::Counts first = FileCalls::counts().since(before);
    EXPECT_LT(first.reads, pages / 4) << "of " << pages << " pages";
    EXPECT_GE(first.bytesRead, pages * 4096 * 3 / 4);

    sqlite3_db_release_memory(db->handle()); // the engine's own cache goes: the layer answers
    const FileCalls::Counts again = FileCalls::counts();
    EXPECT_EQ(walk(), rows);
    EXPECT_LE(FileCalls::counts().since(again).calls(), 2);
}

TEST_F(ReadAheadTest, APageChangedByAnotherProgramBetweenTwoReadsIsReadAnew)
{
    sqlite3 *reader = openThroughLayer();
    const FileCalls::Counts before = FileCalls::counts();
    EXPECT_EQ(marked(reader, oldMark), rows);
    EXPECT_LT(FileCalls::counts().since(before).reads, pages / 4);
    // Read again with nothing changed: the pieces fetched stand, asked for by the header alone.
    const FileCalls::Counts unchanged = FileCalls::counts();
    EXPECT_EQ(marked(reader, oldMark), rows);
    EXPECT_LE(FileCalls::counts().since(unchanged).reads, 1);

    // Another connection, through the engine's own layer, saves.
    sqlite3 *writer = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(view.filePath("Plant.tdb")).constData(), &writer),
              SQLITE_OK);
    const QByteArray update = "UPDATE Items SET Mark = '" + newMark + "'";
    ASSERT_EQ(sqlite3_exec(writer, update.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(writer);
    EXPECT_EQ(marked(reader, newMark), rows);

    // A program writes the file's bytes itself.
    writeRaw(newMark, rawMark);
    EXPECT_EQ(marked(reader, rawMark), rows);
    sqlite3_close(reader);
}

} // namespace

namespace {

constexpr qint64 pageSize = 4096;

/// A table's interior page leading to `children`: each but the last holds the rowids up to its
/// key in `keys` (keys of two varint bytes), the last those above them all.
QByteArray interiorTablePage(const std::vector<quint32> &children, const std::vector<int> &keys)
{
    QByteArray page(pageSize, '\0');
    auto *bytes = reinterpret_cast<uchar *>(page.data());
    bytes[0] = 0x05;
    qToBigEndian<quint16>(quint16(keys.size()), bytes + 3);
    qToBigEndian<quint32>(children.back(), bytes + 8);
    int content = pageSize;
    for (std::size_t cell = 0; cell < keys.size(); ++cell) {
        content -= 8;
        qToBigEndian<quint16>(quint16(content), bytes + 12 + 2 * cell);
        qToBigEndian<quint32>(children[cell], bytes + content);
        // A two-byte varint: seven bits in each.
        bytes[content + 4] = uchar(0x80 | (keys[cell] >> 7));
        bytes[content + 5] = uchar(keys[cell] & 0x7f);
    }
    return page;
}

/// `ahead` under the engine's lock, having read the header of a file of `pages` pages, then
/// page 2 (the head of the file fetched with it), an interior table page leading to `children`
/// parted by `keys`.
void readParent(ReadAhead &ahead, qint64 pages, const std::vector<quint32> &children,
                const std::vector<int> &keys)
{
    QByteArray header(100, '\0');
    qToBigEndian<quint16>(quint16(pageSize), header.data() + 16);
    ahead.read(header.constData(), header.size(), 0);
    ahead.lockTaken();
    ahead.headerRead(1, pages);
    EXPECT_FALSE(ahead.plan(pageSize, ahead.offsetOf(2)).empty()) << "the head of the file";
    const QByteArray parent = interiorTablePage(children, keys);
    ahead.read(parent.constData(), pageSize, ahead.offsetOf(2));
}

/// `count` children of an interior table page, every 20th page from page 10, and their keys:
/// child i holds the rowids up to `keyStep` * (i + 1), the last child those above.
std::pair<std::vector<quint32>, std::vector<int>> spreadChildren(int count, int keyStep)
{
    std::vector<quint32> children;
    std::vector<int> keys;
    for (int child = 0; child < count; ++child) {
        children.push_back(quint32(10 + 20 * child));
        if (child < count - 1)
            keys.push_back(keyStep * (child + 1));
    }
    return {children, keys};
}

/// The pages of single-page runs: the one the engine reads first, then the others in order.
std::vector<qint64> pagesOf(const std::vector<ReadAhead::Run> &runs)
{
    std::vector<qint64> pages;
    for (const ReadAhead::Run &run : runs) {
        EXPECT_EQ(run.pages, 1);
        pages.push_back(run.first);
    }
    if (!pages.empty())
        std::sort(pages.begin() + 1, pages.end());
    return pages;
}

} // namespace

TEST(ReadAheadRows, TheRowsExpectedFetchTheChildrenThatHoldThemAndNoOthers)
{
    // Children 10, 30, ... 190; child 0 holds the rows up to 100, child 1 101 to 200, ...
    const auto [children, keys] = spreadChildren(10, 100);
    ReadAhead ahead;
    readParent(ahead, 400, children, keys);

    // A page of a list: rows in children 1, 4 and 9 (above every key).
    ahead.expectRows({950, 150, 420, 160});
    EXPECT_EQ(pagesOf(ahead.plan(pageSize, ahead.offsetOf(30))),
              (std::vector<qint64>{30, 90, 190}));
    EXPECT_TRUE(ahead.plan(pageSize, ahead.offsetOf(90)).empty()) << "fetched once";

    // Without rows expected, two children read make those ahead come: a walk of the table.
    ahead.expectRows({});
    EXPECT_TRUE(ahead.plan(pageSize, ahead.offsetOf(10)).empty());
    EXPECT_EQ(pagesOf(ahead.plan(pageSize, ahead.offsetOf(50))),
              (std::vector<qint64>{50, 70, 90, 110, 130, 150, 170, 190}));
}

TEST(ReadAheadWalk, ChildrenReadInTurnBringAllAheadAndChildrenApartAWindowThatGrows)
{
    const auto [children, keys] = spreadChildren(300, 10);
    ReadAhead ahead;
    readParent(ahead, 9000, children, keys);
    // The children from `first` to `last`, the way from one to the other, after `read`.
    const auto between = [&](qint64 read, int first, int last) {
        std::vector<qint64> pages{read};
        for (int child = std::min(first, last); child <= std::max(first, last); ++child)
            pages.push_back(children[size_t(child)]);
        return pages;
    };
    const auto plan = [&](int child) {
        return pagesOf(ahead.plan(pageSize, ahead.offsetOf(children[size_t(child)])));
    };

    // Keys looked up in children apart: a window ahead, twice as large each time it is passed.
    EXPECT_TRUE(plan(0).empty()) << "a key looked up";
    EXPECT_EQ(plan(2), between(children[2], 3, 2 + ReadAhead::piecesAtOnce));
    EXPECT_EQ(plan(40), between(children[40], 41, 40 + 2 * ReadAhead::piecesAtOnce))
        << "past the window: twice as many";
    // Backwards from a child, the children before it come.
    EXPECT_EQ(plan(20), between(children[20], 19, 0));

    // Two children of another interior page in turn: it is read in order, and all the rest comes.
    std::vector<quint32> inOrder;
    for (int child = 0; child < 100; ++child)
        inOrder.push_back(quint32(6100 + 20 * child));
    const QByteArray other =
        interiorTablePage(inOrder, std::vector<int>(keys.begin(), keys.begin() + 99));
    ahead.read(other.constData(), pageSize, ahead.offsetOf(3));
    EXPECT_TRUE(pagesOf(ahead.plan(pageSize, ahead.offsetOf(inOrder[0]))).empty());
    std::vector<qint64> rest{inOrder[1]};
    rest.insert(rest.end(), inOrder.begin() + 2, inOrder.end());
    EXPECT_EQ(pagesOf(ahead.plan(pageSize, ahead.offsetOf(inOrder[1]))), rest);
}
