// Compares the recordset with SQLite's C API on 100,000 rows of `Documents`,
// opened sorted by DocumentTitle:
//   open (row count known)          against reading the same rows' keys;
//   open + MoveNext over every row,
//   reading every field by name     against reading every field;
// and the resident memory that the open recordset adds. Beside them the cost of the order text
// is sorted in for people: the keys sorted by the title in the general order against the same
// by the case folding alone, in SQL and in C++.
// Usage: bench_recordset [rows]

#include "bench/Measure.h"
#include "platform/data/CaseFolding.h"
#include "platform/data/Connection.h"
#include "platform/data/Recordset.h"
#include "platform/data/Transaction.h"
#include "platform/runtime/GeneralOrder.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <malloc.h>
#include <sqlite3.h>
#include <vector>

namespace {

// Only ID, DocumentID and CurrentRevID are indexed, so every read ordered by DocumentTitle sorts
// all rows again, inside each timed run. The CHECKs reject empty text but pass NULL, which lets
// fill leave OwnerID and OwnerName unset.
const char *const createDocuments = R"(
CREATE TABLE Documents (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    DocumentID VARCHAR(50) NOT NULL COLLATE NOCASE CHECK (DocumentID <> '') CHECK (length(DocumentID) <= 50),
    DocumentNumber VARCHAR(50) COLLATE NOCASE CHECK (DocumentNumber <> '') CHECK (length(DocumentNumber) <= 50),
    DocumentTitle VARCHAR(255) COLLATE NOCASE CHECK (DocumentTitle <> '') CHECK (length(DocumentTitle) <= 255),
    RevisionLevel VARCHAR(50) COLLATE NOCASE CHECK (RevisionLevel <> '') CHECK (length(RevisionLevel) <= 50),
    EffectiveDate DATETIME,
    DocUser1 VARCHAR(50) COLLATE NOCASE CHECK (DocUser1 <> '') CHECK (length(DocUser1) <= 50),
    DocUser2 VARCHAR(50) COLLATE NOCASE CHECK (DocUser2 <> '') CHECK (length(DocUser2) <= 50),
    DocUser3 VARCHAR(50) COLLATE NOCASE CHECK (DocUser3 <> '') CHECK (length(DocUser3) <= 50),
    DocUser4 VARCHAR(50) COLLATE NOCASE CHECK (DocUser4 <> '') CHECK (length(DocUser4) <= 50),
    DocumentNotes LONGTEXT COLLATE NOCASE CHECK (DocumentNotes <> ''),
    SecurityLevel BOOLEAN,
    CurrentRevID INTEGER,
    OwnerID VARCHAR(50) COLLATE NOCASE CHECK (OwnerID <> '') CHECK (length(OwnerID) <= 50),
    OwnerName VARCHAR(50) COLLATE NOCASE CHECK (OwnerName <> '') CHECK (length(OwnerName) <= 50),
    Controlled BOOLEAN,
    Location VARCHAR(255) COLLATE NOCASE CHECK (Location <> '') CHECK (length(Location) <= 255));
CREATE INDEX Documents_CurrentRevID ON Documents (CurrentRevID);
CREATE INDEX Documents_DocumentID ON Documents (DocumentID);
CREATE INDEX Documents_ID ON Documents (ID);
CREATE UNIQUE INDEX Documents_PrimaryKey ON Documents (DocumentID);
)";

// Shared by readAll, walk, the timed open and the memory walk, so the C API and the recordset read
// the same rows in the same order.
const char *const sortedSelection = "SELECT * FROM Documents ORDER BY DocumentTitle";

// Draws `count` words from the vocabulary and joins them with single spaces; fill always passes at
// least 1, so no empty text reaches the non-empty CHECKs.
QString words(QRandomGenerator &random, int count)
{
    // Exactly 20 entries, matching random.bounded(20), which yields 0 to 19; a word added here
    // stays unused unless that bound grows with it.
    static const char *const vocabulary[] = {
        "safety",      "procedure", "quality",  "manual",  "inspection", "control", "process",
        "maintenance", "report",    "training", "review",  "standard",   "audit",   "design",
        "calibration", "supplier",  "handling", "storage", "record",     "policy"};
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << QString::fromLatin1(vocabulary[random.bounded(20)]);
    return list.join(u' ');
}

void fill(Connection &db, int rows)
{
    // The schema is made before the transaction, which holds only the inserts.
    db.execute(QString::fromLatin1(createDocuments));
    // The fixed seed makes every run produce the same titles, and so the same sorting work, which
    // keeps timings comparable from run to run.
    QRandomGenerator random(42);
    // All inserts share one transaction and are committed together at the end.
    Transaction transaction(db);
    for (int i = 1; i <= rows; ++i) {
        // Zero-padded to six digits: row 7 becomes DOC000007. Deriving it from i keeps DocumentID
        // unique, which its unique index requires.
        const QString id = QStringLiteral("DOC%1").arg(i, 6, 10, QLatin1Char('0'));
        // Numbers may repeat (QP-0 to QP-9999) and revision levels run from 1 to 19. Notes are
        // NULL on even rows and 12 words on odd ones. CurrentRevID is the row number.
        db.execute(
            QStringLiteral("INSERT INTO Documents (DocumentID, DocumentNumber, DocumentTitle, "
                           "RevisionLevel, EffectiveDate, DocUser1, DocUser2, DocUser3, DocUser4, "
                           "DocumentNotes, SecurityLevel, CurrentRevID, Controlled, Location) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {id, QStringLiteral("QP-%1").arg(random.bounded(10000)),
             words(random, 3 + random.bounded(5)), QString::number(random.bounded(1, 20)),
             QDateTime(QDate(2000, 1, 1).addDays(random.bounded(9000)), QTime(0, 0)),
             words(random, 1), words(random, 1), QStringLiteral("REF-%1").arg(i), words(random, 2),
             i % 2 ? QVariant(words(random, 12)) : QVariant::fromValue(nullptr),
             random.bounded(2) == 0, i, random.bounded(2) == 0,
             QStringLiteral("/srv/documents/%1/%2.pdf").arg(words(random, 1), id)});
    }
    transaction.commit();
}

// The C API counterpart of the timed open: only each row's rowid, sorted by the same title order
// as sortedSelection.
std::vector<qint64> readKeys(sqlite3 *db)
{
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT rowid FROM Documents ORDER BY DocumentTitle", -1, &statement,
                       nullptr);
    std::vector<qint64> keys;
    while (sqlite3_step(statement) == SQLITE_ROW)
        keys.push_back(sqlite3_column_int64(statement, 0));
    sqlite3_finalize(statement);
    return keys;
}

/// The keys of every row sorted by the title under `collation`.
std::vector<qint64> readKeysBy(sqlite3 *db, const QString &collation)
{
    sqlite3_stmt *statement = nullptr;
    // The collation name goes straight into the SQL text, so it must name a collation this
    // connection knows.
    const QByteArray sql =
        QStringLiteral("SELECT rowid FROM Documents ORDER BY DocumentTitle COLLATE %1")
            .arg(collation)
            .toUtf8();
    sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr);
    std::vector<qint64> keys;
    while (sqlite3_step(statement) == SQLITE_ROW)
        keys.push_back(sqlite3_column_int64(statement, 0));
    sqlite3_finalize(statement);
    return keys;
}

/// Every title, in the order of the rows.
QStringList readTitles(Connection &db)
{
    // No ORDER BY: the titles come in whatever order the engine returns, which is the unsorted
    // input the C++ sorts copy.
    auto rs = db.openRecordset(QStringLiteral("SELECT DocumentTitle FROM Documents"));
    QStringList titles;
    for (; !rs->Eof(); rs->MoveNext())
        titles << rs->Fields(QStringLiteral("DocumentTitle")).Value().toString();
    return titles;
}

/// Reads every field of every row with the C API; returns a checksum.
qint64 readAll(sqlite3 *db)
{
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db, sortedSelection, -1, &statement, nullptr);
    // Every column of Documents, as SELECT * yields them.
    const int columns = sqlite3_column_count(statement);
    qint64 sum = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            // NULL and blob values add nothing. Integers add their value and text its byte count,
            // so the result depends on every value read.
            switch (sqlite3_column_type(statement, c)) {
            case SQLITE_INTEGER:
                sum += sqlite3_column_int64(statement, c);
                break;
            case SQLITE_FLOAT:
                sum += qint64(sqlite3_column_double(statement, c));
                break;
            case SQLITE_TEXT:
                // Text is fetched before its byte count, so the count is that of the UTF-8 text
                // just read.
                benchmark::DoNotOptimize(sqlite3_column_text(statement, c));
                sum += sqlite3_column_bytes(statement, c);
                break;
            default:
                break;
            }
        }
    }
    sqlite3_finalize(statement);
    return sum;
}

/// Opens the recordset and reads every field of every row by name; returns the row count.
int walk(const std::shared_ptr<Connection> &db, const QStringList &names)
{
    auto rs = db->openRecordset(QString::fromLatin1(sortedSelection));
    int rows = 0;
    // Rows are counted as the cursor moves, so the caller can check that the walk reached every
    // row.
    for (; !rs->Eof(); rs->MoveNext(), ++rows) {
        for (const QString &name : names)
            benchmark::DoNotOptimize(rs->Fields(name).Value());
    }
    return rows;
}

} // namespace

using namespace Measure;

int main(int argc, char **argv)
{
    // Rows default to 100,000. Any argument is read with atoi, so text that is not a number gives
    // 0 rows.
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    // The database lives in the temporary folder, which is removed when `dir` goes out of scope at
    // the end of main.
    auto db = Connection::create(dir.filePath(QStringLiteral("bench.tdb")));
    fill(*db, rows);
    // The raw handle of the same connection, so the C API reads and the recordset share one engine
    // and one page cache.
    sqlite3 *handle = db->handle();
    QStringList names;
    // One name per column of Documents, so the walk reads the same fields by name that readAll
    // reads by index.
    for (const FieldInfo &f : db->fields(QStringLiteral("Documents")))
        names << f.name;

    const int runs = 5;
    readAll(handle); // warm the engine's page cache (the connection's, shared by all readers)
    const double keyRead = bestOf(runs, [&] { benchmark::DoNotOptimize(readKeys(handle)); });
    // A wrong row count aborts, so no timing is printed for a result that differs from the C
    // API's.
    const double open = bestOf(runs, [&] {
        auto rs = db->openRecordset(QString::fromLatin1(sortedSelection));
        if (rs->RecordCount() != rows)
            std::abort();
    });
    const double fullRead = bestOf(runs, [&] { benchmark::DoNotOptimize(readAll(handle)); });
    const double walkAll = bestOf(runs, [&] {
        if (walk(db, names) != rows)
            std::abort();
    });

    // Alternating the two collations gives each the same cache state, rather than letting one
    // always run after the other.
    const std::vector<double> sqlSorts = bestOfAlternated(
        runs, {[&] { benchmark::DoNotOptimize(readKeysBy(handle, CaseFolding::collationName)); },
               [&] { benchmark::DoNotOptimize(readKeysBy(handle, GeneralOrder::collationName)); }});
    const QStringList titles = readTitles(*db);
    const std::vector<double> sorts = bestOfAlternated(
        runs, {[&] {
                   // Each run sorts a fresh copy; sorting `titles` in place would hand later runs
                   // input that is already sorted.
                   QStringList sorted = titles;
                   std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
                       return a.compare(b, Qt::CaseInsensitive) < 0;
                   });
               },
               [&] {
                   QStringList sorted = titles;
                   // The same copy-and-sort as the case-folding lambda above, so the two sorts
                   // differ only in their comparison.
                   std::sort(sorted.begin(), sorted.end(), GeneralOrder::Less());
               }});

    // The memory the open recordset adds, after a walk over every row (its
    // keys, its cached pages, the decoded dates it keeps). The engine's page
    // cache belongs to the connection and is already warm from the reads above.
    malloc_trim(0);
    const long residentBefore = residentKiB();
    const double heapBefore = heapInUse();
    // `rs` stays open until main returns, so its keys and decoded values are still held when
    // memory is read again below.
    auto rs = db->openRecordset(QString::fromLatin1(sortedSelection));
    for (; !rs->Eof(); rs->MoveNext()) {
        for (const QString &name : names)
            benchmark::DoNotOptimize(rs->Fields(name).Value());
    }
    // KiB over 1024 gives MiB. The resident size can shrink between the two readings, which is why
    // it is floored at zero when printed.
    const double residentAdded = double(residentKiB() - residentBefore) / 1024.0;
    // Bytes over 1024 squared gives MiB, the same unit as the resident figure.
    const double heapAdded = (heapInUse() - heapBefore) / (1024.0 * 1024.0);

    // The field count is cast to long long to match %lld.
    std::printf("rows: %d, %lld fields each\n", rows, static_cast<long long>(names.size()));
    std::printf("key read (C API):  %8.1f ms\n", keyRead);
    std::printf("open:              %8.1f ms\n", open);
    std::printf("full read (C API): %8.1f ms\n", fullRead);
    std::printf("open + walk:       %8.1f ms\n", walkAll);
    // Each ratio divides the recordset's time by its C API baseline: 60 ms to open against 40 ms
    // of key reads prints 1.50, just at the target.
    std::printf("open / key read:   %.2f (target <= 1.5)\n", open / keyRead);
    std::printf("walk / full read:  %.2f (target <= 2.0)\n", walkAll / fullRead);
    std::printf("key read sorted for people (C API), by the case folding: %8.1f ms\n", sqlSorts[0]);
    std::printf("                                    in the general order: %8.1f ms\n",
                sqlSorts[1]);
    std::printf("titles sorted in C++, by the case folding:   %8.1f ms\n", sorts[0]);
    std::printf("                      in the general order:  %8.1f ms\n", sorts[1]);
    std::printf("memory of the open recordset: %.1f MB resident, %.1f MB heap (target <= 32 MB)\n",
                std::max(residentAdded, 0.0), heapAdded);
    return 0;
}
