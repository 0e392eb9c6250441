// The data server's main reads on a database the size of a large company, each measured
// against the same rows read with hand-written SQL through SQLite's C API in the same run.
// After the runs it prints, for each read, how many times the hand-written time the data
// server takes, the worst last. Target: at most 1.5.
//
// The hand-written reads prepare their statement, step through every row and read every
// column of the rows the data server's caller reads; they are what a careful programmer
// would write without the data server.

#include "bench/ScaleDatabase.h"

#include "dataserver/vuvIVU.h"
#include "dataserver/vuvIVURevision.h"
#include "dataserver/vuvIvuDocument.h"
#include "platform/data/Connection.h"
#include "platform/data/Recordset.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <sqlite3.h>
#include <stdexcept>

namespace {

/// The generated file, a session logged in on it, and a raw SQLite handle for the
/// hand-written reads. Made once for all benchmarks.
struct Company
{
    QTemporaryDir folder;
    QString path;
    vuvIVU session;
    sqlite3 *raw = nullptr;
    sqlite3 *writer = nullptr;
    qint32 allDocumentsQuery = 0;
    QString document;
    /// A document whose hard copies 200 users hold, for setting revisions current.
    QString heldDocument = ScaleDatabase::documentId(1);
    QString holder = ScaleDatabase::sampleUserId();

    Company()
    {
        path = folder.filePath(QStringLiteral("company.tdb"));
        ScaleDatabase::generate(path);
        session.Login(ScaleDatabase::adminName(), QString(), Connection::connectionString(path));
        allDocumentsQuery =
            session
                .GetRecordset(
                    QStringLiteral("SELECT QueryID FROM DocumentQuerys WHERE QueryName = ?"),
                    {QStringLiteral("All Documents")})
                ->value(0)
                .toInt();
        // The first document is in a manual, has hard copies and approvers.
        document = ScaleDatabase::documentId(0);
        if (sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr) !=
                SQLITE_OK ||
            sqlite3_open_v2(path.toUtf8().constData(), &writer, SQLITE_OPEN_READWRITE, nullptr) !=
                SQLITE_OK)
            throw std::runtime_error("cannot open the generated file");
        sqlite3_busy_timeout(writer, 5000);
        session.Execute(QStringLiteral("DELETE FROM Personals WHERE DocumentID = ?"),
                        {heldDocument});
        for (int user = 2; user < 202; ++user) {
            session.Execute(QStringLiteral("INSERT INTO Personals (UserID, DocumentID, ManualID, "
                                           "HardCopy) VALUES (?, ?, '0', -1)"),
                            {QStringLiteral("User") + QString::number(user), heldDocument});
        }
    }
    ~Company()
    {
        sqlite3_close(writer);
        sqlite3_close(raw);
    }

    /// Runs a statement with text parameters on the writing handle; returns the new rowid.
    qint64 write(const char *sql, const QStringList &params = {})
    {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(writer, sql, -1, &stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(writer));
        QList<QByteArray> texts;
        for (const QString &param : params)
            texts.append(param.toUtf8());
        for (int i = 0; i < texts.size(); ++i)
            sqlite3_bind_text(stmt, i + 1, texts.at(i).constData(), int(texts.at(i).size()),
                              SQLITE_STATIC);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
        }
        if (sqlite3_finalize(stmt) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(writer));
        return sqlite3_last_insert_rowid(writer);
    }

    /// A new approved revision of the held document, ready to be set current.
    QString newRevision()
    {
        return QString::number(write("INSERT INTO Revisions (DocumentID, RevisionLevel, "
                                     "RevisionStatus, RoutingStatus, ResponsibleID) "
                                     "VALUES (?, 'N', 4, 0, 'User1')",
                                     {heldDocument}));
    }
};

Company *company = nullptr;

/// Reads every column of the current row of `stmt` the way a caller would use it.
void readColumns(sqlite3_stmt *stmt)
{
    for (int c = 0, n = sqlite3_column_count(stmt); c < n; ++c) {
        switch (sqlite3_column_type(stmt, c)) {
        case SQLITE_INTEGER:
            benchmark::DoNotOptimize(sqlite3_column_int64(stmt, c));
            break;
        case SQLITE_FLOAT:
            benchmark::DoNotOptimize(sqlite3_column_double(stmt, c));
            break;
        case SQLITE_NULL:
            break;
        default:
            benchmark::DoNotOptimize(
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, c)),
                                  sqlite3_column_bytes(stmt, c)));
        }
    }
}

/// Runs `sql` with one text parameter (none when `param` is null), counts every row and
/// reads the columns of the first `readRows` rows (all when negative).
int handWritten(const char *sql, const QString &param = QString(), int readRows = -1)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(company->raw, sql, -1, &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(company->raw));
    const QByteArray utf8 = param.toUtf8();
    if (!param.isNull())
        sqlite3_bind_text(stmt, 1, utf8.constData(), int(utf8.size()), SQLITE_STATIC);
    int rows = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        if (readRows < 0 || rows < readRows)
            readColumns(stmt);
        ++rows;
    }
    sqlite3_finalize(stmt);
    return rows;
}

/// Reads every field of `count` rows of the data server's recordset (all when negative).
int readRecordset(Recordset &rs, int count = -1)
{
    const int rows = rs.RecordCount();
    int read = 0;
    for (; !rs.Eof() && (count < 0 || read < count); rs.MoveNext(), ++read) {
        for (int c = 0; c < rs.FieldCount(); ++c)
            benchmark::DoNotOptimize(rs.value(c));
    }
    return rows;
}

constexpr int listPage = 50;

// The document list of the stored query "All Documents": opened, its row count known, the
// first rows read.

void DocumentList_Lumbra(benchmark::State &state)
{
    for (auto _ : state) {
        auto rs = company->session.Document()->Records(company->allDocumentsQuery);
        benchmark::DoNotOptimize(readRecordset(*rs, listPage));
    }
}

void DocumentList_SQL(benchmark::State &state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            handWritten("SELECT * FROM Documents ORDER BY DocumentTitle", QString(), listPage));
    }
}

// One user's released copies and personal list: the lists behind the main window's tree.

const char *const userCopiesSql =
    "SELECT Revisions.RevisionLevel, Personals.RevisionID, Documents.CurrentRevID, "
    "Documents.DocumentID, Documents.DocumentNumber, Documents.DocumentTitle, "
    "Manuals.ManualID, Manuals.ManualName, Personals.UserID, Personals.ReleaseID, "
    "Personals.HardCopy, Personals.CopyNumber FROM ((Personals LEFT JOIN Revisions ON "
    "Personals.RevisionID = Revisions.RevisionID) LEFT JOIN Manuals ON Personals.ManualID = "
    "Manuals.ManualID) INNER JOIN Documents ON Personals.DocumentID = Documents.DocumentID "
    "WHERE Personals.UserID = ? AND Personals.HardCopy %1 0 "
    "ORDER BY ManualName, CopyNumber, DocumentTitle";

void UserLists_Lumbra(benchmark::State &state)
{
    vuvIvuDocument &documents = *company->session.Document();
    for (auto _ : state) {
        benchmark::DoNotOptimize(readRecordset(*documents.Personals(company->holder, false, true)));
        benchmark::DoNotOptimize(readRecordset(*documents.Personals(company->holder, true, false)));
    }
}

void UserLists_SQL(benchmark::State &state)
{
    const QByteArray hard = QString::fromLatin1(userCopiesSql).arg(QStringLiteral("<>")).toUtf8();
    const QByteArray listed = QString::fromLatin1(userCopiesSql).arg(QStringLiteral("=")).toUtf8();
    for (auto _ : state) {
        benchmark::DoNotOptimize(handWritten(hard.constData(), company->holder));
        benchmark::DoNotOptimize(handWritten(listed.constData(), company->holder));
    }
}

// A document's copies, owners, approvers and revisions: the lists behind the document window.

void DocumentLists_Lumbra(benchmark::State &state)
{
    vuvIvuDocument &documents = *company->session.Document();
    for (auto _ : state) {
        benchmark::DoNotOptimize(readRecordset(*documents.Copies(company->document)));
        benchmark::DoNotOptimize(readRecordset(*documents.Owners(company->document)));
        benchmark::DoNotOptimize(readRecordset(*documents.Approvers(company->document)));
        benchmark::DoNotOptimize(readRecordset(*documents.DocRevisions(company->document)));
    }
}

void DocumentLists_SQL(benchmark::State &state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(handWritten(
            "SELECT Personals.*, Manuals.*, Revisions.* FROM (Personals LEFT JOIN Manuals ON "
            "Personals.ManualID = Manuals.ManualID) LEFT JOIN Revisions ON Personals.RevisionID "
            "= Revisions.RevisionID WHERE Personals.HardCopy <> 0 AND Personals.DocumentID = ?",
            company->document));
        benchmark::DoNotOptimize(
            handWritten("SELECT UserID FROM Owners WHERE DocumentID = ?", company->document));
        benchmark::DoNotOptimize(handWritten(
            "SELECT * FROM Routing WHERE DocumentID = ? ORDER BY ListOrder", company->document));
        benchmark::DoNotOptimize(
            handWritten("SELECT * FROM Revisions WHERE DocumentID = ? ORDER BY EffectiveDate",
                        company->document));
    }
}

// Setting a revision current on a document whose copies 200 users hold: the old revision
// out of date, the new one current, the document updated, and a notice to every holder.

void SetCurrent_Lumbra(benchmark::State &state)
{
    vuvIVURevision &revisions = *company->session.Revision();
    for (auto _ : state) {
        state.PauseTiming();
        const qint32 revision = company->newRevision().toInt();
        state.ResumeTiming();
        const auto rs = revisions.GetRevRS(revision);
        std::shared_ptr<Recordset> documents;
        revisions.SetAsCurrentRevision(*rs, documents, true);
    }
}

void SetCurrent_SQL(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QString revision = company->newRevision();
        state.ResumeTiming();
        const QString today =
            QDate::currentDate().toString(Qt::ISODate) + QStringLiteral(" 00:00:00");
        const QString due =
            QDate::currentDate().addDays(5).toString(Qt::ISODate) + QStringLiteral(" 00:00:00");
        company->write("BEGIN IMMEDIATE");
        company->write("UPDATE Revisions SET RevisionStatus = 0 WHERE DocumentID = ? AND "
                       "RevisionStatus = 1",
                       {company->heldDocument});
        company->write("UPDATE Revisions SET RevisionStatus = 1, EffectiveDate = ? "
                       "WHERE RevisionID = ?",
                       {today, revision});
        company->write("UPDATE Documents SET RevisionLevel = 'N', EffectiveDate = ?, "
                       "CurrentRevID = ? WHERE DocumentID = ?",
                       {today, revision, company->heldDocument});
        company->write(
            "INSERT INTO Actions (ActionNumber, AssigneeID, Assignee, Subject, Description, "
            "DateOpened, DateDue, ReferenceID, Reference, ActionType) "
            "SELECT (SELECT coalesce(max(ActionNumber), 0) FROM Actions) + row_number() OVER (), "
            "Users.UserID, Users.UserName, 'Document updated', 'Revision N has been released.', "
            "?, ?, (SELECT DBID FROM ZADConfig), ?, 1 FROM (SELECT DISTINCT UserID FROM Personals "
            "WHERE DocumentID = ?) AS Holders INNER JOIN Users ON Users.UserID = Holders.UserID",
            {today, due, company->heldDocument, company->heldDocument});
        company->write("COMMIT");
    }
}

/// Collects the times of the runs and prints, after the console report, the ratio of each
/// "<Read>_Lumbra" to its "<Read>_SQL".
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs)
            m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
    }

    /// Prints one line per read, the worst last; returns the worst ratio.
    double printRatios() const
    {
        std::vector<std::pair<double, std::string>> ratios;
        const std::string lumbra = "_Lumbra";
        for (const auto &[name, time] : m_times) {
            if (!name.ends_with(lumbra))
                continue;
            const std::string read = name.substr(0, name.size() - lumbra.size());
            const auto sql = m_times.find(read + "_SQL");
            if (sql != m_times.end() && sql->second > 0)
                ratios.emplace_back(time / sql->second, read);
        }
        std::sort(ratios.begin(), ratios.end());
        for (const auto &[ratio, read] : ratios)
            std::printf("%s: %.2f times the hand-written read\n", read.c_str(), ratio);
        return ratios.empty() ? 0 : ratios.back().first;
    }

private:
    std::map<std::string, double> m_times;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Company made;
    company = &made;
    for (auto [name, function] :
         std::initializer_list<std::pair<const char *, void (*)(benchmark::State &)>>{
             {"DocumentList_Lumbra", DocumentList_Lumbra},
             {"DocumentList_SQL", DocumentList_SQL},
             {"UserLists_Lumbra", UserLists_Lumbra},
             {"UserLists_SQL", UserLists_SQL},
             {"DocumentLists_Lumbra", DocumentLists_Lumbra},
             {"DocumentLists_SQL", DocumentLists_SQL},
             {"SetCurrent_Lumbra", SetCurrent_Lumbra},
             {"SetCurrent_SQL", SetCurrent_SQL},
         })
        benchmark::RegisterBenchmark(name, function)->Unit(benchmark::kMicrosecond);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
