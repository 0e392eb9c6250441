/*
 * Generates a database of a chosen size for the benchmarks. generate checks the sizes, makes the
 * database with its administrator, and fills it in one transaction: users, then documents with
 * their revisions, owners and routing, then manuals, then releases. Every id is derived from a
 * row's index, so the public documentId and currentRevisionId give the ids the fill used without a
 * query. The only random choice is each title's subject, drawn from a generator with a fixed seed.
 * Every row goes through Insert, a prepared statement rebound for each row, which throws DataError
 * on any SQLite failure.
 */
#include "bench/ScaleDatabase.h"

#include "dbadmin/vuvIVUDataBase.h"
#include "platform/data/Connection.h"
#include "platform/data/DataError.h"
#include "platform/data/Transaction.h"
#include "platform/runtime/Runtime.h"

#include <QDateTime>
#include <QStringList>
#include <random>
#include <sqlite3.h>
#include <variant>

namespace {

// Made once, on first use; every stamp, document id and manual id counts seconds from it.
const QDateTime &firstDay()
{
    static const QDateTime day(QDate(2019, 1, 7), QTime(8, 0));
    return day;
}

/// One prepared INSERT, run once per row with freshly bound values.
class Insert
{
public:
    using Value = std::variant<std::monostate, qint64, QString>;

    Insert(Connection &db, const char *sql) : m_db(db.handle())
    {
        check(sqlite3_prepare_v2(m_db, sql, -1, &m_stmt, nullptr));
    }
    ~Insert() { sqlite3_finalize(m_stmt); }
    Insert(const Insert &) = delete;
    Insert &operator=(const Insert &) = delete;

    // Values bind by position from 1 in the order given, and std::monostate binds NULL.
    void run(std::initializer_list<Value> values)
    {
        int index = 1;
        for (const Value &value : values) {
            if (const auto *number = std::get_if<qint64>(&value)) {
                check(sqlite3_bind_int64(m_stmt, index, *number));
            } else if (const auto *text = std::get_if<QString>(&value)) {
                const QByteArray utf8 = text->toUtf8();
                // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because utf8 is
                // destroyed when this iteration ends.
                check(sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()),
                                        SQLITE_TRANSIENT));
            } else {
                check(sqlite3_bind_null(m_stmt, index));
            }
            ++index;
        }
        // An INSERT that worked ends with SQLITE_DONE; any other result, such as a constraint
        // failure, is turned into a DataError through the connection's error code.
        if (sqlite3_step(m_stmt) != SQLITE_DONE)
            check(sqlite3_errcode(m_db));
        // Reset lets the same statement run for the next row; each run binds all of its values
        // again.
        check(sqlite3_reset(m_stmt));
    }

private:
    void check(int rc) const
    {
        if (rc != SQLITE_OK && rc != SQLITE_DONE)
            throw DataError(rc, QStringLiteral("ScaleDatabase"),
                            QString::fromUtf8(sqlite3_errmsg(m_db)));
    }

    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

const QStringList givenNames = {"Avery",  "Blake",  "Carmen", "Dana",   "Elliot",  "Frances",
                                "Glenn",  "Harper", "Imani",  "Jordan", "Kendall", "Lena",
                                "Morgan", "Noor",   "Owen",   "Priya",  "Quinn",   "Rafael"};
const QStringList familyNames = {"Abbott",  "Brennan",   "Castillo", "Dorsey", "Eklund",
                                 "Fairley", "Grant",     "Holloway", "Ito",    "Jansen",
                                 "Keller",  "Lindqvist", "Marsh",    "Novak",  "Okafor"};
const QStringList subjects = {"Calibration",
                              "Receiving Inspection",
                              "Corrective Action",
                              "Supplier Audit",
                              "Document Control",
                              "Training Records",
                              "Nonconforming Material",
                              "Shipping",
                              "Welding",
                              "Packaging",
                              "Preventive Maintenance",
                              "Customer Complaints",
                              "Management Review",
                              "Internal Audit",
                              "Purchasing"};
const QStringList kinds = {"Procedure", "Work Instruction", "Form", "Specification"};
const QStringList departments = {"Quality",    "Production", "Engineering",
                                 "Purchasing", "Shipping",   "Human Resources"};

QString userId(int id)
{
    return QStringLiteral("User") + QString::number(id);
}

/// The user of a spread of `count` users (2 .. users) for the n-th choice.
int spreadUser(qint64 n, const ScaleDatabase::Sizes &sizes)
{
    // n % (users - 1) runs from 0 to users - 2, so the result is always a generated user from 2 to
    // users; for example, with users 10 and n 20 the result is 2 + 2 = 4. generate refuses fewer
    // than two users, which would make this a modulo by zero.
    return 2 + int(n % (sizes.users - 1));
}

QString stamp(int secondsAfterStart)
{
    return rt::toStoredDate(firstDay().addSecs(secondsAfterStart));
}

void addUsers(Connection &db, const ScaleDatabase::Sizes &sizes)
{
    // All generated users join this one workgroup 'Staff', whose Access string is 255 '1'
    // characters; its id comes from lastInsertId.
    db.execute(QStringLiteral("INSERT INTO ZADGroups (GroupName, Access) VALUES ('Staff', ?)"),
               {QString(255, QLatin1Char('1'))});
    const qint64 staff = db.lastInsertId();
    Insert user(db, "INSERT INTO Users (ID, UserID, UserName, Alias, Title, Email) "
                    "VALUES (?, ?, ?, ?, ?, ?)");
    Insert profile(db, "INSERT INTO ZADProfiles (UserID, UserName, GroupID, UserOptions) "
                       "VALUES (?, ?, ?, '1111110')");
    // Ids start at 2, the same range spreadUser picks from.
    for (int id = 2; id <= sizes.users; ++id) {
        const QString given = givenNames[id % givenNames.size()];
        const QString family = familyNames[(id / givenNames.size()) % familyNames.size()];
        const QString name =
            QStringLiteral("%1 %2 %3").arg(given, family).arg(id, 4, 10, QLatin1Char('0'));
        user.run({qint64(id), userId(id), name, given, departments[id % departments.size()],
                  given.toLower() + QLatin1Char('.') + QString::number(id) +
                      QStringLiteral("@example.com")});
        profile.run({userId(id), name, staff});
    }
}

/// The `RevisionID` of the first revision of document number `n`.
qint64 firstRevisionId(int n, const ScaleDatabase::Sizes &sizes)
{
    // Each document owns a block of `revisions` consecutive ids starting from 1: with 4 revisions,
    // document 0 takes 1 to 4 and document 3 takes 13 to 16.
    return qint64(n) * sizes.revisions + 1;
}

void addDocuments(Connection &db, const ScaleDatabase::Sizes &sizes, std::mt19937 &random)
{
    Insert document(db, "INSERT INTO Documents (DocumentID, DocumentNumber, DocumentTitle, "
                        "RevisionLevel, EffectiveDate, DocUser1, DocUser2, SecurityLevel, "
                        "CurrentRevID, OwnerID, Controlled) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, -1)");
    Insert revision(db, "INSERT INTO Revisions (RevisionID, DocumentID, RevisionLevel, "
                        "EffectiveDate, ChangeDescription, RevisionStatus, RoutingStatus, "
                        "ResponsibleID) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    Insert owner(db, "INSERT INTO Owners (DocumentID, UserID) VALUES (?, ?)");
    Insert approver(db, "INSERT INTO Routing (UserID, DocumentID, ListOrder) VALUES (?, ?, ?)");
    Insert approval(db, "INSERT INTO ApprovalRouting (RevID, UserID, ListOrder, "
                        "ApprovalStatus) VALUES (?, ?, ?, ?)");
    std::uniform_int_distribution<int> subject(0, int(subjects.size()) - 1);
    // The second-to-last revision is the current one and the last is the revision under way;
    // currentRevisionId repeats this rule.
    const int current = sizes.revisions - 2; // the revision's place among the document's
    // The levels are the letters from 'A', which is why generate allows at most 26 revisions.
    const auto level = [](int r) { return QString(QChar(u'A' + r)); };
    // A day apart, the first at the document's own minute.
    const auto effective = [](int n, int r) { return stamp(n * 60 + r * 86400); };
    for (int n = 0; n < sizes.documents; ++n) {
        const QString id = ScaleDatabase::documentId(n, sizes);
        const int creator = spreadUser(n, sizes);
        const qint64 firstRevision = firstRevisionId(n, sizes);
        const QString kind = kinds[n % kinds.size()];
        // The document carries its current revision's level, date and id.
        document.run(
            {id,
             QStringLiteral("%1-%2").arg(kind.left(2).toUpper()).arg(n, 5, 10, QLatin1Char('0')),
             QStringLiteral("%1 %2 %3").arg(subjects[subject(random)], kind).arg(n), level(current),
             effective(n, current), departments[n % departments.size()], kind,
             qint64(n % 20 == 0 ? -1 : 0), firstRevision + current, userId(creator)});
        // Out of date, current, and the next one somewhere on its way (2 .. 5).
        const qint64 laterStatus = 2 + n % 4;
        for (int r = 0; r < sizes.revisions; ++r) {
            // With 4 revisions, revisions 0 and 1 get status 0, revision 2 gets 1, and revision 3
            // gets laterStatus, which is 2, 3, 4 or 5 as n % 4 is 0 to 3.
            const qint64 status = r < current ? 0 : r == current ? 1 : laterStatus;
            const bool routed = status >= 3;
            revision.run({firstRevision + r, id, level(r), effective(n, r),
                          QStringLiteral("Revised for the %1 review.").arg(2019 + r), status,
                          qint64(routed ? 1 : 0), userId(creator)});
        }
        owner.run({id, userId(creator)});
        // The second owner comes from another point of the user spread than the creator.
        owner.run({id, userId(spreadUser(n + 500, sizes))});
        // Three approvers are taken from spread points 97 apart with ListOrder 1 to 3. Approval
        // rows are written only for the last revision and only when its status is 3 or more, and
        // only status 4 marks them approved.
        for (int a = 0; a < 3; ++a) {
            const QString who = userId(spreadUser(n + 1000 + a * 97, sizes));
            approver.run({who, id, qint64(a + 1)});
            if (laterStatus >= 3)
                approval.run({firstRevision + current + 1, who, qint64(a + 1),
                              qint64(laterStatus == 4 ? 1 : 0)});
        }
    }
}

void addManuals(Connection &db, const ScaleDatabase::Sizes &sizes)
{
    Insert manual(db, "INSERT INTO Manuals (ManualID, ManualName, ManUser1) VALUES (?, ?, ?)");
    Insert content(db, "INSERT INTO ManualContents (ManualID, DocumentID, Position) "
                       "VALUES (?, ?, ?)");
    for (int m = 0; m < sizes.manuals; ++m) {
        // The ManualID is "User1" followed by the stamp m seconds after the first day; addReleases
        // builds the same string to point at the manual.
        manual.run(
            {QStringLiteral("User1") + rt::formatStamp(firstDay().addSecs(m)),
             QStringLiteral("%1 Manual %2").arg(departments[m % departments.size()]).arg(m + 1),
             departments[m % departments.size()]});
        // Manual m holds documents m * documentsPerManual up to the next manual's first; generate
        // makes sure these documents exist.
        for (int d = 0; d < sizes.documentsPerManual; ++d) {
            content.run({QStringLiteral("User1") + rt::formatStamp(firstDay().addSecs(m)),
                         ScaleDatabase::documentId(m * sizes.documentsPerManual + d, sizes),
                         qint64(d + 1)});
        }
    }
}

/// A fifth of the releases are manual copies (a row per document of the manual), half
/// are document hard copies and the rest are personal-list entries.
void addReleases(Connection &db, const ScaleDatabase::Sizes &sizes)
{
    Insert release(db, "INSERT INTO Personals (UserID, DocumentID, ManualID, RevisionID, "
                       "HardCopy, CopyNumber) VALUES (?, ?, ?, ?, ?, ?)");
    const auto currentRevision = [&sizes](int n) {
        return ScaleDatabase::currentRevisionId(n, sizes);
    };
    qint64 made = 0;
    // With no manuals there are no manual rows, and the modulo by sizes.manuals below is never
    // reached.
    const qint64 manualRows = sizes.manuals > 0 ? sizes.releases / 5 : 0;
    for (int copy = 0; made < manualRows; ++copy) {
        const int m = copy % sizes.manuals;
        const QString holder = userId(spreadUser(qint64(copy) * 7, sizes));
        const QString copyNumber =
            QString::number(copy / sizes.manuals + 1).rightJustified(4, QLatin1Char('0'));
        for (int d = 0; d < sizes.documentsPerManual && made < manualRows; ++d, ++made) {
            const int n = m * sizes.documentsPerManual + d;
            release.run({holder, ScaleDatabase::documentId(n, sizes),
                         QStringLiteral("User1") + rt::formatStamp(firstDay().addSecs(m)),
                         currentRevision(n), qint64(-1), copyNumber});
        }
    }
    // Rows continue from where the manual rows stopped. With 1000 releases: 200 are manual rows,
    // rows 200 to 699 are hard copies, and rows 700 to 999 are personal-list entries with ManualID
    // "0" and no copy number.
    for (qint64 r = 0; made < sizes.releases; ++r, ++made) {
        // Multiplying by 7919 scatters consecutive releases over the documents instead of filling
        // them in order.
        const int n = int((r * 7919) % sizes.documents);
        const bool hardCopy = made < sizes.releases * 7 / 10;
        release.run({userId(spreadUser(r, sizes)), ScaleDatabase::documentId(n, sizes),
                     QStringLiteral("0"), currentRevision(n), qint64(hardCopy ? -1 : 0),
                     std::monostate()});
    }
}

} // namespace

QString ScaleDatabase::documentId(int n, const Sizes &sizes)
{
    // The creator's user id followed by the stamp n seconds after the first day; addDocuments
    // makes its rows with this same id.
    return userId(spreadUser(n, sizes)) + rt::formatStamp(firstDay().addSecs(n));
}

qint64 ScaleDatabase::currentRevisionId(int n, const Sizes &sizes)
{
    return firstRevisionId(n, sizes) + sizes.revisions - 2;
}

void ScaleDatabase::generate(const QString &path, const Sizes &sizes)
{
    const auto refuse = [](const QString &what) {
        throw DataError(EngineError::InvalidArgument, QStringLiteral("ScaleDatabase"), what);
    };
    // These refusals throw before any file is made. Each lower bound keeps a later modulo or index
    // defined, 26 is the last level letter, and the manual check keeps every manual's documents
    // among those generated.
    if (sizes.documents < 1)
        refuse(QStringLiteral("A scale database needs at least one document."));
    if (sizes.users < 2)
        refuse(QStringLiteral("A scale database needs at least two users."));
    if (sizes.revisions < 2 || sizes.revisions > 26)
        refuse(QStringLiteral("A document of a scale database has 2 to 26 revisions."));
    if (qint64(sizes.manuals) * sizes.documentsPerManual > sizes.documents)
        refuse(QStringLiteral("The manuals hold more documents than there are."));
    // The database is made under adminName, and the rows then go in through a Connection of their
    // own.
    vuvIVUDataBase().NewDatabase(path, adminName(), QString(), true);
    const auto db = Connection::open(path);
    // A fixed seed gives the same titles every time the same sizes are generated.
    std::mt19937 random(20190107);
    // Every row of all four fills goes in under this one transaction, committed only after the
    // last fill returns; an exception from any Insert skips the commit.
    Transaction transaction(*db);
    addUsers(*db, sizes);
    addDocuments(*db, sizes, random);
    addManuals(*db, sizes);
    addReleases(*db, sizes);
    transaction.commit();
}
