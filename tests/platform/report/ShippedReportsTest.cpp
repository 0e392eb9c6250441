// Every shipped report file, rendered to text and PDF with the rows its filter code selects
// from a small company's database, read through the data server's members as printing does.
#include "tests/platform/report/ReportTestSupport.h"
#include "tests/support/QtPrinters.h"

#include "dataserver/vuvIVU.h"
#include "dataserver/vuvIVUManual.h"
#include "dataserver/vuvIVURevision.h"
#include "dataserver/vuvIvuDocument.h"
#include "dataserver/vuvIvuUser.h"
#include "outside/vavuvi/UserServer.h"
#include "platform/data/Recordset.h"
#include "platform/report/Report.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <numeric>
#include <set>

using namespace reporttest;

namespace {

// Holds quotes, braces, a backslash path, non-ASCII letters and the euro sign. Each test expects
// this value verbatim in both the text and the PDF output, so any escaping or formula substitution
// that alters one of these characters fails the test.
const QString companyName = QStringLiteral("Acme \"Tools\" {Ltd} C:\\plant Zürich €");
/// A title with the characters a value may hold, printed as it stands.
const QString hostileTitle = QStringLiteral("Safety \"Rules\" {v2} C:\\docs Ünï");

/// The tables of one report run: table name to recordset, and the stored query's name.
struct RunData
{
    // std::map keeps tables sorted by name, so setTableData is called in alphabetical table order
    // on every run.
    std::map<QString, std::shared_ptr<Recordset>> tables;
    // Empty when the run uses no stored query. The test passes it to the QueryName formula either
    // way.
    QString queryName;
};

/// A small company: four users, three documents with revisions, two manuals, copies, owners
/// and approvers.
class Company
{
public:
    // Fills the database in a fixed order. Users come first because later statements bind their
    // IDs, documents come before their revisions, and CurrentRevID is set only after all revisions
    // exist because release copies it into each Personals row. The session logs in last.
    Company()
    {
        ann = db.addUser("Ann Lee", {}, 0);
        bob = db.addUser("Bob Stone", {}, 0);
        cy = db.addUser("Cy Ng", {}, 0);
        // Emails are built from the user name, lower-cased with spaces turned into dots, so only
        // ann and bob get one here, and bob's is replaced just below.
        db.execute("UPDATE Users SET Title = 'Engineer', Email = lower(replace(UserName, ' ', '.'))"
                   " || '@acme.example' WHERE UserID IN (?, ?)",
                   {ann, bob});
        db.execute("UPDATE Users SET Title = 'Manager' WHERE UserID = ?", {cy});
        db.execute("UPDATE Users SET Email = 'bob.stone@qualitaetssicherungs.example' WHERE "
                   "UserID = ?",
                   {bob});
        // Long words, as a company's own language has them.
        addDocument("D1", "QP-001", "Quality Policy", "B", "2021-03-01", "Qualitätssicherung",
                    "Ann Lee");
        // An empty owner is stored as NULL by addDocument, so D2 and D3 have no OwnerName.
        addDocument("D2", "WI-002", "Welding Instruction Prüfung der Spannbaken", "Uncontrolled",
                    "2022-05-10", "Production", "");
        addDocument("D3", "SOP-003", hostileTitle, "C", "2019-06-30", "Safety", "");
        addRevision("D1", "A", "2020-01-15", "First issue");
        d1b = addRevision("D1", "B", "2021-03-01", "Updated scope");
        addRevision("D2", "A", "2022-05-10", "New");
        // D3 gets three revisions, A, B and C, all on the same date.
        for (const char *level : {"A", "B", "C"})
            addRevision("D3", level, "2019-06-30", "Überarbeitung nach Prüfung");
        // Each document's current revision is its highest RevisionID, which is the last one
        // inserted: B (d1b) for D1, A for D2 and C for D3.
        db.execute("UPDATE Documents SET CurrentRevID = (SELECT max(RevisionID) FROM Revisions r "
                   "WHERE r.DocumentID = Documents.DocumentID)");
        db.execute("INSERT INTO Manuals (ManualID, ManualName, ManUser1) VALUES "
                   "('M1', 'Quality Manual', 'Quality'), ('M2', 'Production Manual', 'Production'),"
                   " ('M3', 'Safety Manual', 'Quality')");
        db.execute("INSERT INTO ManualContents (ManualID, DocumentID, Position) VALUES "
                   "('M1', 'D1', 1), ('M1', 'D3', 2), ('M2', 'D2', 1)");
        // Hard copies: Ann and Bob hold D1, Ann holds copy 1 of M1; electronic: Cy has D1 on
        // his list and Bob has M1.
        release(ann, "D1", "0", true, "");
        release(bob, "D1", "0", true, "");
        release(ann, "D1", "M1", true, "1");
        release(ann, "D3", "M1", true, "1");
        // cy's D1 entry is electronic (hard is false) and has a NULL copy number.
        release(cy, "D1", "0", false, "");
        // A manual on a personal list carries the copy number "-1".
        release(bob, "D1", "M1", false, "-1");
        release(bob, "D3", "M1", false, "-1");
        // ann and bob both own D1; no other document has an owner row.
        db.execute("INSERT INTO Owners (DocumentID, UserID) VALUES ('D1', ?), ('D1', ?)",
                   {ann, bob});
        // D1's approval route sends it first to cy, then to bob.
        db.execute("INSERT INTO Routing (UserID, DocumentID, ListOrder) VALUES (?, 'D1', 1), "
                   "(?, 'D1', 2)",
                   {cy, bob});
        // Revision B of D1 was approved by Cy, rejected by Bob in an earlier round, and waits
        // for him again.
        db.execute("INSERT INTO ApprovalRouting (RevID, UserID, ListOrder, ApprovalStatus, "
                   "DateApproved, Notes) VALUES (?, ?, 1, 1, '2021-02-26', 'Fine'), (?, ?, 2, 0, "
                   "'2021-02-20', NULL)",
                   {d1b, cy, d1b, bob});
        // The login comes after all the data is in place, and every member call in the cases goes
        // through this session.
        session.Login("Admin", {}, db.connectionString());
    }

    // The table name is placed into the statement text, while the query name is bound as a
    // parameter.
    qint32 queryId(const char *table, const char *name)
    {
        return db
            .scalar(QStringLiteral("SELECT QueryID FROM %1 WHERE QueryName = ?").arg(table), {name})
            .toInt();
    }

    // Goes through the logged-in session rather than db, so it only works once the constructor has
    // finished.
    std::shared_ptr<Recordset> sql(const QString &statement, const QVariantList &params)
    {
        return session.GetRecordset(statement, params);
    }

    // Declared before session, so it is constructed first and destroyed last.
    TestDatabase db;
    vuvIVU session;
    QString ann, bob, cy;
    // RevisionID of D1's revision B. The ApprovalRouting rows and case 6 are keyed on it.
    qint32 d1b = 0;

private:
    // Controlled is always stored as -1. The date gets " 00:00:00" appended, and an empty owner
    // becomes NULL.
    void addDocument(const char *id, const char *number, const QString &title, const char *level,
                     const char *date, const char *department, const char *owner)
    {
        db.execute("INSERT INTO Documents (DocumentID, DocumentNumber, DocumentTitle, "
                   "RevisionLevel, EffectiveDate, DocUser1, OwnerName, Controlled) VALUES "
                   "(?, ?, ?, ?, ?, ?, ?, -1)",
                   {id, number, title, level, QString(date) + " 00:00:00", department,
                    *owner ? QVariant(owner) : QVariant::fromValue(nullptr)});
    }
    // Returns the highest RevisionID after the insert, taken as the new revision's ID. Every
    // revision gets the same RevUser1 and RevUser2.
    qint32 addRevision(const char *document, const char *level, const char *date,
                       const char *change)
    {
        db.execute("INSERT INTO Revisions (DocumentID, RevisionLevel, EffectiveDate, "
                   "ChangeDescription, RevUser1, RevUser2) VALUES (?, ?, ?, ?, 'Ann Lee', "
                   "'Schwarzenberger')",
                   {document, level, QString(date) + " 00:00:00", change});
        return db.scalar("SELECT max(RevisionID) FROM Revisions").toInt();
    }
    // RevisionID is copied from the document's CurrentRevID at insert time, so releases must
    // follow the UPDATE that sets it. An empty copy number becomes NULL.
    void release(const QString &user, const char *document, const char *manual, bool hard,
                 const char *copy)
    {
        db.execute("INSERT INTO Personals (UserID, DocumentID, ManualID, HardCopy, CopyNumber, "
                   "RevisionID) VALUES (?, ?, ?, ?, ?, (SELECT CurrentRevID FROM Documents "
                   "WHERE DocumentID = ?))",
                   {user, document, manual, hard,
                    *copy ? QVariant(copy) : QVariant::fromValue(nullptr), document});
    }
};

// One shipped report: its filter code, its file name, a function that builds its tables from the
// shared company, and the texts it must or must not print.
struct Case
{
    // The number the report's keywords must start with, before the "|".
    int code;
    QString file;
    std::function<RunData(Company &)> data;
    // Substrings that must appear in both the text and the PDF output, in addition to the company
    // name, form number and "Page 1 of 1" that the test appends.
    QStringList expected;
    /// Patterns of what the report never prints.
    QStringList absent = {};
};

// Pairs a releases recordset with the users that GetUsers derives from it, under the names
// Releases and Users, with no query name.
RunData releasesWithHolders(Company &c, std::shared_ptr<Recordset> releases)
{
    auto users = c.session.MainUser()->GetUsers(*releases);
    return {{{"Releases", releases}, {"Users", users}}, {}};
}

// Built once, on the first call. The test parameter is the position in this list, not the code, so
// index 7 is code 10 and the 19 entries match Range(0, 19).
const QList<Case> &cases()
{
    static const QList<Case> all = {
        {0,
         "Document Revision History.rpt",
         [](Company &c) {
             // D1's two revisions, A and B, give "Revisions: 2", and the date 2020-01-15 is
             // expected as 01/15/2020.
             return RunData{{{"Documents", c.session.Document()->Record("D1")},
                             {"Revisions", c.session.Document()->DocRevisions("D1")}},
                            {}};
         },
         {"Document Revision History", "QP-001", "Quality Policy", "First issue", "Updated scope",
          "01/15/2020", "Revisions: 2"}},
        {1,
         "Document List.rpt",
         [](Company &c) {
             // The "All Documents" query sorted by DocumentNumber lists D1, D2 and D3, hence
             // "Documents listed: 3".
             return RunData{{{"Documents",
                              c.session.Document()->Records(
                                  c.queryId("DocumentQuerys", "All Documents"), "DocumentNumber")}},
                            "All Documents"};
         },
         {"Document List", "All Documents", "QP-001", "WI-002", "SOP-003", "Welding Instruction",
          hostileTitle, "Documents listed: 3"}},
        {2,
         "Manual Contents.rpt",
         [](Company &c) {
             // M1 holds D1 and D3 in ManualContents, hence "Documents in the manual: 2".
             return RunData{{{"Manuals", c.session.Manual()->Record("M1")},
                             {"Contents", c.session.Manual()->Contents("M1", true, true)}},
                            {}};
         },
         {"Manual Contents", "Quality Manual", "QP-001", "SOP-003", "Documents in the manual: 2"}},
        {3,
         "Manual List.rpt",
         [](Company &c) {
             // M1 and M3 carry ManUser1 "Quality" and M2 carries "Production", which fits the
             // expected counts of 2 and 1 with 3 in all.
             return RunData{{{"Manuals", c.session.Manual()->Records(
                                             c.queryId("ManualQuerys", "All Manuals"))}},
                            "All Manuals"};
         },
         {"Manual List", "All Manuals", "Production Manual", "Safety Manual", "Manuals: 2",
          "Manuals: 1", "Manuals listed: 3"}},
        {4,
         "User Copies.rpt",
         [](Company &c) {
             // ann's hard copies are D1 on its own plus D1 and D3 under M1, which makes "Hard
             // copies held: 3".
             return RunData{{{"Users", c.session.User()->Record(c.ann)},
                             {"Releases", c.session.Releases(c.ann, {}, {}, 0, 0, 0, true)}},
                            {}};
         },
         {"Released Copies Held by a User", "Ann Lee", "ann.lee@acme.example", "QP-001",
          "Quality Manual", "Hard copies held: 3"}},
        {5,
         "User List.rpt",
         [](Company &c) {
             // ann and bob share the title Engineer, giving "Users: 2"; cy is the only Manager.
             return RunData{{{"Users", c.session.MainUser()->QueryUsers(
                                           c.queryId("UserQueries", "All Users"), {})}},
                            "All Users"};
         },
         {"User List", "All Users", "Engineer", "Users: 2", "Manager", "Cy Ng", "Users listed: 4"}},
        {6,
         "Revision Detail.rpt",
         [](Company &c) {
             // Revision B's approvals: cy approved it on 2021-02-26 with the note "Fine", and
             // bob's row has status 0, expected as "Pending".
             return RunData{{{"Revisions", c.session.Revision()->GetRevRS(c.d1b)},
                             {"Documents", c.session.Document()->Record("D1")},
                             {"Approves", c.session.Revision()->ApprovalsForReport(c.d1b)}},
                            {}};
         },
         {"Revision Detail", "QP-001", "Updated scope", "03/01/2021", "Requested By", "Approver",
          "Cy Ng", "Approved", "02/26/2021", "Fine", "Bob Stone", "Pending"}},
        {10,
         "Released Copies.rpt",
         [](Company &c) {
             // Hard copies of D1: ann holds D1 alone and D1 under M1, bob holds D1 alone. That
             // gives "Copies: 2" and "Copies: 1", 2 holders and 3 copies in all.
             return releasesWithHolders(c, c.session.Releases({}, {}, "D1", 0, 0, 0, true));
         },
         {"Released Copies", "Ann Lee", "Bob Stone", "Copies: 2", "Copies: 1", "Holders: 2",
          "Copies: 3"}},
        {11,
         "Document Copies.rpt",
         [](Company &c) {
             // The same releases as code 10, with the D1 record added as the Documents table.
             RunData run = releasesWithHolders(c, c.session.Releases({}, {}, "D1", 0, 0, 0, true));
             run.tables["Documents"] = c.session.Document()->Record("D1");
             return run;
         },
         {"Released Copies of a Document", "Quality Policy", "Ann Lee", "Holders: 2", "Copies: 3"}},
        {12,
         "Document Users.rpt",
         [](Company &c) {
             // Electronic entries for D1 are cy's, with a NULL copy number, and bob's under M1,
             // with "-1". The absent patterns require that no "Copy No" heading and no standalone
             // -1 appear.
             RunData run = releasesWithHolders(c, c.session.Releases({}, {}, "D1", 0, 0, 0, false));
             run.tables["Documents"] = c.session.Document()->Record("D1");
             return run;
         },
         {"Users of a Document", "Cy Ng", "Bob Stone", "Holders: 2", "Copies: 2"},
         {"Copy No", "(^|\\s)-1(\\s|$)"}},
        {13,
         "Document Owners.rpt",
         [](Company &c) {
             // Owns is read with plain SQL from the Owners rows for D1.
             return RunData{{{"Documents", c.session.Document()->Record("D1")},
                             {"Users", c.session.Document()->Owners("D1", true)},
                             {"Owns", c.sql("SELECT * FROM Owners WHERE DocumentID = ?", {"D1"})}},
                            {}};
         },
         {"Owners of a Document", "Quality Policy", "Ann Lee", "Bob Stone", "Owners: 2"}},
        {14,
         "Document Approvers.rpt",
         [](Company &c) {
             // Approves is read from D1's Routing rows, that is, cy and bob.
             return RunData{
                 {{"Documents", c.session.Document()->Record("D1")},
                  {"Users", c.session.Document()->Approvers("D1", true)},
                  {"Approves", c.sql("SELECT * FROM Routing WHERE DocumentID = ?", {"D1"})}},
                 {}};
         },
         {"Approvers of a Document", "Cy Ng", "Bob Stone", "Approvers: 2"}},
        {15,
         "Document Manuals.rpt",
         [](Company &c) {
             // D1 appears only in M1's contents, hence "Manuals: 1".
             return RunData{{{"Documents", c.session.Document()->Record("D1")},
                             {"Manuals", c.session.Document()->Manuals("D1", true)}},
                            {}};
         },
         {"Manuals Containing a Document", "Quality Manual", "Manuals: 1"}},
        {16,
         "Manual Copies.rpt",
         [](Company &c) {
             // Hard copies under M1 are ann's D1 and D3 with copy "1", giving 1 holder and 2
             // copies.
             RunData run = releasesWithHolders(c, c.session.Releases({}, "M1", {}, 0, 0, 0, true));
             run.tables["Manuals"] = c.session.Manual()->Record("M1");
             return run;
         },
         {"Released Copies of a Manual", "Quality Manual", "Ann Lee", "Holders: 1", "Copies: 2"}},
        {17,
         "Manual Users.rpt",
         [](Company &c) {
             // Electronic entries under M1 are bob's D1 and D3, giving 1 holder and 2 copies.
             RunData run = releasesWithHolders(c, c.session.Releases({}, "M1", {}, 0, 0, 0, false));
             run.tables["Manuals"] = c.session.Manual()->Record("M1");
             return run;
         },
         {"Users of a Manual", "Bob Stone", "Holders: 1", "Copies: 2"},
         {"Copy No", "(^|\\s)-1(\\s|$)"}},
        {18,
         "User Personal List.rpt",
         [](Company &c) {
             // bob's electronic list is D1 and D3, both under M1, hence "Documents: 2" and
             // "Entries: 2".
             return RunData{{{"Users", c.session.User()->Record(c.bob)},
                             {"Releases", c.session.Releases(c.bob, {}, {}, 0, 0, 0, false)}},
                            {}};
         },
         {"Manuals and Documents a User Uses", "Bob Stone", "Quality Manual", "SOP-003",
          "Documents: 2", "Entries: 2"}},
        {19,
         "User Owns.rpt",
         [](Company &c) {
             // ann is one of D1's two owners, so she owns one document.
             return RunData{{{"Users", c.session.User()->Record(c.ann)},
                             {"Documents", c.session.User()->OwnsForView(c.ann)},
                             {"Owns", c.sql("SELECT * FROM Owners WHERE UserID = ?", {c.ann})}},
                            {}};
         },
         {"Documents a User Owns", "Ann Lee", "QP-001", "Documents owned: 1"}},
        {20,
         "User Approves.rpt",
         [](Company &c) {
             // cy appears in Routing only for D1.
             return RunData{{{"Users", c.session.User()->Record(c.cy)},
                             {"Documents", c.session.User()->ApprovesForView(c.cy)},
                             {"Approves", c.sql("SELECT * FROM Routing WHERE UserID = ?", {c.cy})}},
                            {}};
         },
         {"Documents a User Approves", "Cy Ng", "QP-001", "Documents to approve: 1"}},
        {21,
         "Documents and Revisions.rpt",
         [](Company &c) {
             // Only revisions dated strictly between 2020-01-01 and 2022-12-31 are read: D1's A
             // and B and D2's A. That gives "Revisions: 2" for D1 and "Revisions: 3" in all, while
             // D3's 2019 revisions fall outside, giving "Revisions: 0". The empty sort argument
             // leaves the query's own order.
             return RunData{
                 {{"Documents", c.session.Document()->Records(
                                    c.queryId("DocumentQuerys", "All Documents"), QString())},
                  {"Revisions", c.sql("SELECT * FROM Revisions WHERE EffectiveDate > ? AND "
                                      "EffectiveDate < ?",
                                      {"2020-01-01 00:00:00", "2022-12-31 00:00:00"})}},
                 "All Documents"};
         },
         {"Document Revisions by Effective Date", "Updated scope", "New", "Revisions: 2",
          "Revisions: 0", "Documents: 3", "Revisions: 3"}},
    };
    return all;
}

QString reportPath(const QString &file)
{
    // TESSIVO_REPORTING_DIR is a build-time string macro naming the folder that holds the shipped
    // .rpt files.
    return QStringLiteral(TESSIVO_REPORTING_DIR) + QLatin1Char('/') + file;
}

// Checks the folder as a whole: exactly 19 report files, each with a keyword of the form
// code|eight characters, a title, comments and the four formulas that printing sets, and together
// exactly the codes that cases() covers.
TEST(ShippedReports, OneFileForEachFilterCodeWithItsWindowFlags)
{
    const QStringList files =
        QDir(QStringLiteral(TESSIVO_REPORTING_DIR)).entryList({"*.rpt"}, QDir::Files);
    ASSERT_EQ(files.size(), 19);
    std::set<int> codes;
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        const ReportSummary summary = readReportSummary(reportPath(file));
        const QStringList parts = summary.keywords.split('|');
        ASSERT_EQ(parts.size(), 2);
        // Only the length of the part after "|" is checked, not its content.
        EXPECT_EQ(parts[1].size(), 8);
        EXPECT_FALSE(summary.title.isEmpty());
        EXPECT_FALSE(summary.comments.isEmpty());
        codes.insert(parts[0].toInt());
        const auto report = Report::open(reportPath(file));
        for (const char *formula : {"ReportTitle", "Company Name", "FormNumber", "QueryName"})
            EXPECT_TRUE(report->formulaNames().contains(formula)) << formula;
    }
    // Because codes is a set, two files sharing a code leave fewer than 19 entries and fail this
    // comparison.
    EXPECT_EQ(codes,
              (std::set<int>{0, 1, 2, 3, 4, 5, 6, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}));
}

/// Gives a report `count` rows of its detail table, each field "d" and the row's number but
/// the group fields, which hold one value, and one row of each other table, which no sub-band
/// links to its rows.
void giveRows(Report &report, int count)
{
    // Rows are set for every table the definition declares. Only the detail table gets count rows,
    // so any band driven by another table prints a single row.
    const ReportDefinition &d = report.definition();
    QStringList grouped;
    for (const ReportGroup &group : d.groups)
        grouped << group.field.field;
    for (const auto &[table, fields] : d.tables) {
        const bool detail = table == d.detail.table;
        QList<QVariantList> values;
        for (int row = 0; row < (detail ? count : 1); ++row) {
            QVariantList line;
            for (const QString &field : fields) {
                // Checked in this order: every field of a non-detail table holds "other", group
                // fields of the detail table hold "group", and the rest hold d0, d1 and so on.
                line << (!detail                   ? QStringLiteral("other")
                         : grouped.contains(field) ? QStringLiteral("group")
                                                   : QStringLiteral("d%1").arg(row));
            }
            values << line;
        }
        report.setTableData(table, rows(textFields(fields), values));
    }
}

/// The number of detail rows ("d" and a number) on each page of a run.
QList<int> rowsOnEachPage(const Report &report)
{
    // Distinct detail texts are counted per page, so the same row shown by two items on one page
    // counts once.
    const QRegularExpression row("^d\\d+$");
    QList<int> counts;
    for (const Page &page : layOut(report).pages) {
        QSet<QString> shown;
        for (const PageBand &band : page.bands) {
            for (const PageItem &item : band.items) {
                if (row.match(item.text).hasMatch())
                    shown.insert(item.text);
            }
        }
        counts << int(shown.size());
    }
    return counts;
}

// For every shipped report, first finds how many rows fill each page, then tries row counts around
// those limits, where headings or totals are most likely to spill onto a page of their own.
TEST(ShippedReports, NoPageHoldsHeadingsOrTotalsWithoutRows)
{
    const QStringList files =
        QDir(QStringLiteral(TESSIVO_REPORTING_DIR)).entryList({"*.rpt"}, QDir::Files);
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        const auto report = Report::open(reportPath(file));
        // 200 rows is taken as enough to reach at least three pages, which the next assertion
        // requires.
        giveRows(*report, 200);
        const QList<int> full = rowsOnEachPage(*report);
        ASSERT_GE(full.size(), 3);
        // Around the rows that fill the first page, and the first two, the totals at the end
        // fall over to the next page.
        for (const int filled : {full[0], full[0] + full[1]}) {
            for (int count = filled - 3; count <= filled + 1; ++count) {
                SCOPED_TRACE(count);
                giveRows(*report, count);
                const QList<int> pages = rowsOnEachPage(*report);
                EXPECT_FALSE(pages.contains(0)) << ::testing::PrintToString(pages);
                // The per-page counts must add up to count, so no row is lost and none is printed
                // on two pages.
                EXPECT_EQ(std::accumulate(pages.begin(), pages.end(), 0), count);
            }
        }
    }
}

// The Company is built once for the whole suite and shared by every parameter, while each test
// gets its own temporary folder for its PDF.
class ShippedReport : public ::testing::TestWithParam<int>
{
protected:
    // A raw pointer is used so the company can be created in SetUpTestSuite and destroyed in
    // TearDownTestSuite, around all the tests of the suite.
    static void SetUpTestSuite() { company = new Company; }
    static void TearDownTestSuite()
    {
        delete company;
        company = nullptr;
    }
    static Company *company;
    QTemporaryDir dir;
};

Company *ShippedReport::company = nullptr;

// Renders one shipped report with its case's data, checks the expected texts in both the text and
// the PDF output, and checks that every printed word survives whole in both.
TEST_P(ShippedReport, PrintsItsTitleFormulasFieldsCountsAndPageNumbers)
{
    const Case &c = cases()[GetParam()];
    SCOPED_TRACE(c.file.toStdString());
    const auto report = Report::open(reportPath(c.file));
    // The keyword prefix must match the case's code, which ties each entry in cases() to the right
    // file.
    EXPECT_TRUE(
        readReportSummary(reportPath(c.file)).keywords.startsWith(QString::number(c.code) + "|"));
    const RunData run = c.data(*company);
    // ASSERT stops the case at the first table that setTableData rejects.
    for (const auto &[table, rows] : run.tables)
        ASSERT_TRUE(report->setTableData(table, rows)) << table.toStdString();
    // As printing sets them: title, company, form number, query name.
    report->setFormula("ReportTitle", report->summary().title);
    report->setFormula("Company Name", companyName);
    report->setFormula("FormNumber", "F-100 {rev 2}");
    report->setFormula("QueryName", run.queryName);

    QStringList expected = c.expected;
    // "Page 1 of 1" is expected for every case, so each case's data must fit on a single page.
    expected << companyName << "F-100 {rev 2}"
             << "Page 1 of 1";
    const QString text = textPages(*report).join("\f");
    for (const QString &value : expected)
        EXPECT_TRUE(text.contains(value)) << value.toStdString() << "\n" << text.toStdString();

    for (const QString &pattern : c.absent)
        EXPECT_FALSE(text.contains(QRegularExpression(pattern))) << pattern.toStdString() << "\n"
                                                                 << text.toStdString();

    // The PDF goes into this test's own temporary folder, which is removed when the fixture is
    // destroyed.
    const QString pdf = dir.filePath("report.pdf");
    report->writePdf(pdf);
    const QString pdfText = pdfPages(pdf).join("\f");
    for (const QString &value : expected)
        EXPECT_TRUE(pdfText.contains(value)) << value.toStdString() << "\n"
                                             << pdfText.toStdString();

    // A reader's text search finds every word on the pages whole, and so does a search of the
    // text export, where no two columns run into each other.
    QStringList printed;
    // Every item text the layout placed, gathered from all pages and bands, is the source of the
    // words to look for.
    for (const Page &page : layOut(*report).pages) {
        for (const PageBand &band : page.bands) {
            for (const PageItem &item : band.items)
                printed << item.text;
        }
    }
    // Joined with spaces, an empty result means every word was found whole; any broken words are
    // listed in the failure.
    EXPECT_EQ(brokenWords(printed.join(' '), pdfText).join(' '), QString())
        << pdfText.toStdString();
    EXPECT_EQ(brokenWords(printed.join(' '), text).join(' '), QString()) << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryFilterCode, ShippedReport, ::testing::Range(0, 19),
                         [](const ::testing::TestParamInfo<int> &info) {
                             // Each instantiated test is named after its filter code, such as
                             // Code10, rather than its position in the list.
                             return "Code" + std::to_string(cases()[info.param].code);
                         });

} // namespace
