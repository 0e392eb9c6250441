#include "tests/platform/report/ReportTestSupport.h"

#include "platform/data/Connection.h"
#include "platform/data/Recordset.h"
#include "platform/data/Value.h"
#include "platform/report/PageSpool.h"
#include "platform/report/PrintJob.h"
#include "platform/report/Report.h"
#include "platform/report/ReportError.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportPage.h"
#include "platform/report/TextWriter.h"
#include "tests/support/GeneralOrderNames.h"
#include "tests/support/OtherAccount.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFontMetricsF>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <utility>

using namespace reporttest;

namespace {

QJsonObject parseObject(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

/// A list of documents: title and formulas in the report header, headings in the page
/// header, page numbers in the page footer, a count in the report footer.
QJsonObject listReport()
{
    return parseObject(R"({
      "summary": {"title": "Document List", "keywords": "1|01000000"},
      "page": {"size": "A4", "margins": {"left": 15, "top": 12, "right": 15, "bottom": 12}},
      "formulas": {"ReportTitle": "Document List", "Company Name": "", "QueryName": ""},
      "tables": {"Documents": ["DocumentID", "DocumentNumber", "DocumentTitle", "DocUser1",
                               "EffectiveDate", "Controlled", "Pages"]},
      "bands": {
        "reportHeader": {"height": 16, "items": [
          {"kind": "formula", "name": "Company Name", "x": 0, "y": 0, "w": 180},
          {"kind": "formula", "name": "ReportTitle", "x": 0, "y": 6, "w": 180},
          {"kind": "formula", "name": "QueryName", "x": 0, "y": 11, "w": 180}]},
        "pageHeader": {"height": 6, "items": [
          {"kind": "text", "text": "Number", "x": 0, "y": 0, "w": 30},
          {"kind": "text", "text": "Title", "x": 32, "y": 0, "w": 80},
          {"kind": "line", "x": 0, "y": 5, "w": 180}]},
        "detail": {"table": "Documents", "height": 5, "items": [
          {"kind": "field", "field": "Documents.DocumentNumber", "x": 0, "y": 0, "w": 30},
          {"kind": "field", "field": "Documents.DocumentTitle", "x": 32, "y": 0, "w": 80}]},
        "pageFooter": {"height": 6, "items": [
          {"kind": "pageNumber", "text": "Page %1 of %2", "x": 130, "y": 1, "w": 50,
           "align": "right"}]},
        "reportFooter": {"height": 6, "items": [
          {"kind": "count", "table": "Documents", "text": "Documents listed: %1", "x": 0, "y": 1,
           "w": 180}]}
      }})");
}

QList<FieldInfo> documentFields()
{
    QList<FieldInfo> fields =
        textFields({"DocumentID", "DocumentNumber", "DocumentTitle", "DocUser1"});
    fields << FieldInfo::make("EffectiveDate", FieldType::DateTime)
           << FieldInfo::make("Controlled", FieldType::Boolean)
           << FieldInfo::make("Pages", FieldType::Long);
    return fields;
}

QVariantList document(int n, const QString &department, const QDate &effective = QDate(2021, 3, 1))
{
    return {QStringLiteral("D%1").arg(n),
            QStringLiteral("N-%1").arg(n, 3, 10, QLatin1Char('0')),
            QStringLiteral("Title %1").arg(n),
            department,
            QDateTime(effective, QTime()),
            n % 2 == 0,
            n * 10};
}

std::shared_ptr<Recordset> documents(int count)
{
    QList<QVariantList> values;
    for (int n = 1; n <= count; ++n)
        values << document(n, QStringLiteral("Dept"));
    return rows(documentFields(), values);
}

/// Sets the value at a dotted path ("bands.detail.items") of a report object.
void setAt(QJsonObject &object, const QStringList &path, const QJsonValue &value)
{
    if (path.size() == 1) {
        object.insert(path.first(), value);
        return;
    }
    QJsonObject inner = object.value(path.first()).toObject();
    setAt(inner, path.mid(1), value);
    object.insert(path.first(), inner);
}

/// The list of documents grouped by department (DocUser1): the department heads each group,
/// and its count and the sum of its pages close it.
QJsonObject departmentsReport()
{
    QJsonObject object = listReport();
    setAt(object, {"bands", "groups"},
          QJsonDocument::fromJson(R"([{
        "field": "Documents.DocUser1",
        "header": {"height": 6, "items": [
          {"kind": "field", "field": "Documents.DocUser1", "x": 0, "y": 0, "w": 60}]},
        "footer": {"height": 6, "items": [
          {"kind": "count", "table": "Documents", "scope": "group", "text": "In group: %1",
           "x": 0, "y": 0, "w": 60},
          {"kind": "sum", "field": "Documents.Pages", "scope": "group", "text": "Pages: %1",
           "format": {"decimals": 1, "thousands": true}, "x": 100, "y": 0, "w": 60}]}}])")
              .array());
    return object;
}

class ReportEngine : public ::testing::Test
{
protected:
    std::unique_ptr<Report> open(const QJsonObject &object, const QString &name = "list.rpt")
    {
        const QString path = dir.filePath(name);
        writeFile(path, QJsonDocument(object).toJson());
        return Report::open(path);
    }

    static qint32 errorOf(const std::function<void()> &call, QString *description = nullptr)
    {
        try {
            call();
        } catch (const DataError &error) {
            if (description)
                *description = error.description();
            return error.number();
        }
        return 0;
    }

    QTemporaryDir dir;
};

const QString hostile = QStringLiteral(
    "Acme \"Quoted\" {braces} back\\slash C:\\docs\\new %1 %2 <b>&amp; Ünïcødé Ωμέγα Привет €");

TEST_F(ReportEngine, FieldAndFormulaValuesComeOutAsGiven)
{
    auto report = open(listReport());
    ASSERT_TRUE(report->setFormula("Company Name", hostile));
    ASSERT_TRUE(report->setFormula("QueryName", QString()));
    QVariantList row = document(1, QStringLiteral("Dept"));
    row[2] = hostile;
    report->setTableData("Documents", rows(documentFields(), {row}));

    const QStringList pages = textPages(*report);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pages[0].count(hostile), 1) << pages[0].toStdString();
    EXPECT_TRUE(pages[0].contains("Documents listed: 1"));

    // The title column is 80 mm wide: the value wraps there, so compare it without the breaks.
    EXPECT_TRUE(pages[0].contains("Acme \"Quoted\" {braces}"));
    const QString pdf = dir.filePath("list.pdf");
    report->writePdf(pdf);
    const QString pdfText = pdfPages(pdf).join(' ').simplified();
    EXPECT_TRUE(pdfText.contains(hostile)) << pdfText.toStdString();
    EXPECT_TRUE(pdfText.contains("Page 1 of 1"));
}

TEST_F(ReportEngine, PagesBreakWithHeadersFootersAndPageCount)
{
    auto report = open(listReport());
    report->setTableData("Documents", documents(150));
    const QStringList pages = textPages(*report);
    ASSERT_GE(pages.size(), 3);
    const int n = int(pages.size());
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(pages[i].contains("Number")) << "the page header on every page";
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Page %1 of %2").arg(i + 1).arg(n)));
        EXPECT_EQ(pages[i].contains("Document List"), i == 0) << "the report header once";
        EXPECT_EQ(pages[i].contains("Documents listed: 150"), i == n - 1);
    }
    for (int d = 1; d <= 150; ++d)
        EXPECT_EQ(pages.join("").count(QStringLiteral("N-%1").arg(d, 3, 10, QLatin1Char('0'))), 1);

    const QString pdf = dir.filePath("list.pdf");
    report->writePdf(pdf);
    const QStringList pdfText = pdfPages(pdf);
    ASSERT_EQ(pdfText.size(), n);
    EXPECT_TRUE(pdfText.last().contains(QStringLiteral("Page %1 of %1").arg(n)));
}

/// A text writer that takes each page whole, with its footer: a report that prints the page
/// count is laid out for it in a counting pass and a printing pass.
class WholePagesText : public PageSink
{
public:
    explicit WholePagesText(QIODevice &out) : m_writer(out) {}
    void begin(const PageFormat &format) override { m_writer.begin(format); }
    void addPage(const Page &page) override { m_writer.addPage(page); }
    void end() override { m_writer.end(); }

private:
    TextWriter m_writer;
};

TEST_F(ReportEngine, TextWithFootersLastIsTheTextOfTwoPasses)
{
    // The text writer gets the page footers after the last page when only they print the page
    // count and show nothing of the rows; the report is then laid out once, not twice.
    const QJsonArray pageCount = {QJsonObject{{"kind", "pageNumber"},
                                              {"text", "Page %1 of %2"},
                                              {"x", 130},
                                              {"y", 1},
                                              {"w", 50},
                                              {"align", "right"}}};
    // So narrow that a page count of two digits wraps, and the footer grows.
    const QJsonArray narrowCount = {QJsonObject{
        {"kind", "pageNumber"}, {"text", "Page %1 of %2"}, {"x", 160}, {"y", 1}, {"w", 19}}};
    QJsonArray countAndField = pageCount;
    countAndField.append(QJsonObject{
        {"kind", "field"}, {"field", "Documents.DocumentNumber"}, {"x", 0}, {"y", 1}, {"w", 30}});
    QJsonArray countAndCount = pageCount;
    countAndCount.append(QJsonObject{{"kind", "count"},
                                     {"table", "Documents"},
                                     {"text", "%1 so far"},
                                     {"x", 0},
                                     {"y", 1},
                                     {"w", 30}});
    const struct
    {
        const char *name;
        QStringList band; ///< the band given `items`
        QJsonArray items;
        int passes;
    } cases[] = {
        {"the page count in the page footer", {"bands", "pageFooter", "items"}, pageCount, 1},
        {"a page count that wraps", {"bands", "pageFooter", "items"}, narrowCount, 1},
        {"a field beside it", {"bands", "pageFooter", "items"}, countAndField, 2},
        {"a count beside it", {"bands", "pageFooter", "items"}, countAndCount, 2},
        {"the page count in the page header", {"bands", "pageHeader", "items"}, pageCount, 2},
    };
    const int rows = 600; // a dozen pages: page numbers of one and two digits
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject definition = listReport();
        setAt(definition, c.band, c.items);
        auto report = open(definition);
        report->setTableData("Documents", documents(rows));

        QBuffer once;
        once.open(QIODevice::WriteOnly);
        TextWriter writer(once);
        int total = 0;
        report->render(writer, [&](int, int all) {
            total = all;
            return true;
        });
        EXPECT_EQ(total, c.passes * rows) << "the rows of each pass";

        QBuffer twice;
        twice.open(QIODevice::WriteOnly);
        WholePagesText wholePages(twice);
        report->render(wholePages);
        EXPECT_EQ(QString::fromUtf8(once.data()), QString::fromUtf8(twice.data()));
        EXPECT_GE(once.data().count('\f'), 10);
    }
}

TEST_F(ReportEngine, GroupsOrderRowsAndCountEachGroup)
{
    QJsonObject object = departmentsReport();
    object.insert("sort", QJsonArray{"Documents.DocumentNumber"});
    auto report = open(object);
    // Rows come mixed; "quality" and "Quality" are one group, as the database compares text.
    report->setTableData("Documents",
                         rows(documentFields(), {document(4, "Quality"), document(2, "Production"),
                                                 document(3, "quality"), document(1, "Quality"),
                                                 document(150, "Production")}));
    const QString text = textPages(*report).join("");
    auto lineOf = [&](const QString &needle) { return text.indexOf(needle); };
    EXPECT_LT(lineOf("Production"), lineOf("N-002"));
    EXPECT_LT(lineOf("N-002"), lineOf("N-150"));
    EXPECT_LT(lineOf("N-150"), lineOf("In group: 2"));
    EXPECT_TRUE(text.contains("Pages: 1,520.0")) << text.toStdString();
    EXPECT_LT(lineOf("In group: 2"), lineOf("Quality"));
    EXPECT_LT(lineOf("N-001"), lineOf("N-003"));
    EXPECT_LT(lineOf("N-003"), lineOf("N-004"));
    EXPECT_TRUE(text.contains("In group: 3"));
    EXPECT_TRUE(text.contains("Pages: 80.0"));
    EXPECT_TRUE(text.contains("Documents listed: 5"));

    // Top 1 keeps the largest group; the first sort field deleted, the recordset's order holds.
    report->setTopN(3, 1);
    report->removeSortField(0);
    const QString top = textPages(*report).join("");
    EXPECT_FALSE(top.contains("Production"));
    EXPECT_LT(top.indexOf("N-004"), top.indexOf("N-003"));
    EXPECT_LT(top.indexOf("N-003"), top.indexOf("N-001"));
    EXPECT_TRUE(top.contains("Documents listed: 3"));
}

// A report sorted by a text orders it as the lists do: umlauts, accents and case in the general
// order.
TEST_F(ReportEngine, TextSortsInTheGeneralOrder)
{
    QJsonObject object = listReport();
    object.insert("sort", QJsonArray{"Documents.DocumentTitle"});
    auto report = open(object);
    QList<QVariantList> values;
    for (const QString &name : shuffledGeneralOrderNames()) {
        QVariantList row = document(int(values.size()) + 1, "Quality");
        row[2] = name;
        values << row;
    }
    report->setTableData("Documents", rows(documentFields(), values));
    const QString text = textPages(*report).join("");
    QStringList printed;
    for (const QString &line : text.split('\n')) {
        for (const QString &name : generalOrderNames) {
            if (line.trimmed().endsWith(name))
                printed << name;
        }
    }
    EXPECT_EQ(printed, generalOrderNames) << text.toStdString();
}

TEST_F(ReportEngine, DateGroupsFollowTheGroupCondition)
{
    QJsonObject object = listReport();
    setAt(object, {"bands", "groups"},
          QJsonDocument::fromJson(R"([{
        "field": "Documents.EffectiveDate",
        "header": {"height": 6, "items": [{"kind": "field", "field": "Documents.EffectiveDate",
          "format": {"date": "MMMM yyyy"}, "x": 0, "y": 0, "w": 60}]},
        "footer": {"height": 6, "items": [{"kind": "count", "table": "Documents", "scope": "group",
          "text": "In group: %1", "x": 0, "y": 0, "w": 60}]}}])")
              .array());
    auto report = open(object);
    report->setTableData("Documents",
                         rows(documentFields(), {document(1, "A", QDate(2021, 3, 1)),
                                                 document(2, "A", QDate(2021, 3, 20)),
                                                 document(3, "A", QDate(2021, 4, 2))}));
    EXPECT_EQ(textPages(*report).join("").count("In group: 1"), 3) << "each day its own group";
    report->setGroupCondition(3, GroupCondition::Monthly);
    const QString monthly = textPages(*report).join("");
    EXPECT_TRUE(monthly.contains("March 2021"));
    EXPECT_TRUE(monthly.contains("In group: 2"));
    EXPECT_TRUE(monthly.contains("In group: 1"));
}

/// A list of documents, each followed by its revisions ("rev <level>") and their count
/// ("Revisions: <n>").
QJsonObject documentsWithRevisions()
{
    QJsonObject object = listReport();
    object.insert("tables", QJsonDocument::fromJson(R"({
        "Documents": ["DocumentID", "DocumentNumber", "DocumentTitle"],
        "Revisions": ["DocumentID", "RevisionLevel"]})")
                                .object());
    QJsonObject bands = object.value("bands").toObject();
    bands.remove("reportFooter");
    bands.insert("detail", QJsonDocument::fromJson(R"({
        "table": "Documents", "height": 5, "items": [
          {"kind": "field", "field": "Documents.DocumentNumber", "x": 0, "y": 0, "w": 30}],
        "subBands": [{"link": {"field": "DocumentID", "master": "DocumentID"},
          "detail": {"table": "Revisions", "height": 5, "items": [
            {"kind": "text", "text": "rev", "x": 10, "y": 0, "w": 10},
            {"kind": "field", "field": "Revisions.RevisionLevel", "x": 18, "y": 0, "w": 20}]},
          "footer": {"height": 5, "items": [{"kind": "count", "table": "Revisions",
            "scope": "group", "text": "Revisions: %1", "x": 10, "y": 0, "w": 40}]}}]})")
                               .object());
    object.insert("bands", bands);
    return object;
}

/// A new database at `path` with the tables of documentsWithRevisions(), for a report read from
/// the database, and `documents` documents "D1", "D2"... numbered "N-001", "N-002"...
std::shared_ptr<Connection> documentsRegister(const QString &path, int documents = 0)
{
    const auto db = Connection::create(path);
    db->execute(
        "CREATE TABLE Documents (DocumentID TEXT, DocumentNumber TEXT, DocumentTitle TEXT)");
    db->execute("CREATE TABLE Revisions (DocumentID TEXT, RevisionLevel TEXT)");
    db->execute("WITH n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                "INSERT INTO Documents SELECT 'D' || i, printf('N-%03d', i), 'Title' FROM n "
                "WHERE i <= ?",
                {documents, documents});
    return db;
}

TEST_F(ReportEngine, SubBandsListTheLinkedRowsOfEachRow)
{
    auto report = open(documentsWithRevisions());
    report->setTableData(
        "Documents",
        rows(textFields({"DocumentID", "DocumentNumber", "DocumentTitle"}),
             {{"D1", "N-1", "One"}, {"D2", "N-2", "Two"}, {"doc38682", "N-3", "Three"}}));
    // "doc73999" and "doc38682" are links whose keys hash alike.
    report->setTableData("Revisions",
                         rows(textFields({"DocumentID", "RevisionLevel"}), {{"d2", "X"},
                                                                            {"D1", "A"},
                                                                            {"D1", "B"},
                                                                            {"D9", "Z"},
                                                                            {"doc73999", "Q"},
                                                                            {"DOC38682", "P"}}));
    const QString text = textPages(*report).join("");
    EXPECT_LT(text.indexOf("N-1"), text.indexOf("rev A"));
    EXPECT_LT(text.indexOf("rev B"), text.indexOf("Revisions: 2"));
    EXPECT_LT(text.indexOf("Revisions: 2"), text.indexOf("N-2"));
    EXPECT_LT(text.indexOf("N-2"), text.indexOf("rev X"));
    EXPECT_LT(text.indexOf("N-3"), text.indexOf("rev P"));
    EXPECT_EQ(text.count("Revisions: 1"), 2);
    EXPECT_FALSE(text.contains("rev Z"));
    EXPECT_FALSE(text.contains("rev Q"));
}

// A report reads from a database what it reads from a recordset in memory: text (a long one,
// and text beyond Latin-1), Null, dates, Booleans and numbers.
TEST_F(ReportEngine, AReportPrintsTheValuesOfADatabaseAsThoseInMemory)
{
    QJsonObject object = listReport();
    setAt(object, {"bands", "detail"}, parseObject(R"({"table": "Documents", "height": 5,
        "items": [
          {"kind": "field", "field": "Documents.DocumentNumber", "x": 0, "y": 0, "w": 20},
          {"kind": "field", "field": "Documents.DocumentTitle", "x": 22, "y": 0, "w": 70},
          {"kind": "field", "field": "Documents.DocUser1", "x": 94, "y": 0, "w": 20},
          {"kind": "field", "field": "Documents.EffectiveDate", "format": {"date": "MM/dd/yyyy"},
           "x": 116, "y": 0, "w": 22},
          {"kind": "field", "field": "Documents.Controlled", "x": 140, "y": 0, "w": 15},
          {"kind": "field", "field": "Documents.Pages", "x": 157, "y": 0, "w": 20}]})"));
    QList<QVariantList> values;
    for (int n = 1; n <= 3; ++n)
        values << document(n, QStringLiteral("Qualité ✓"), QDate(2021, 3, n));
    values[1][2] = QStringLiteral("Überprüfung des Verfahrens, Teil %1. ").repeated(40).arg(2);
    values[2][3] = nullValue();

    const QString path = dir.filePath("values.db");
    const auto db = Connection::create(path);
    db->execute("CREATE TABLE Documents (DocumentID TEXT, DocumentNumber TEXT, "
                "DocumentTitle TEXT, DocUser1 TEXT, EffectiveDate DATETIME, Controlled BOOL, "
                "Pages INT)");
    for (const QVariantList &row : values)
        db->execute("INSERT INTO Documents VALUES (?, ?, ?, ?, ?, ?, ?)", row);
    auto fromDatabase = open(object, "database.rpt");
    fromDatabase->setTableData("Documents", db->openRecordset("SELECT * FROM Documents"));
    auto fromMemory = open(object, "memory.rpt");
    QList<FieldInfo> fields = documentFields();
    fields[2] = FieldInfo::make("DocumentTitle", FieldType::Memo);
    fromMemory->setTableData("Documents", rows(fields, values));

    const QString printed = textPages(*fromDatabase).join("");
    EXPECT_EQ(printed, textPages(*fromMemory).join(""));
    EXPECT_TRUE(printed.contains("03/02/2021"));
    EXPECT_EQ(printed.count("Qualité ✓"), 2);
    EXPECT_EQ(printed.count("Überprüfung"), 40);
}

// Rows another program deletes after the report's recordsets were opened, and before the
// report reads them, are left out of the layout, rows of a sub-band too, and the counts leave
// them out.
TEST_F(ReportEngine, RowsDeletedAfterTheRecordsetsOpenedAreLeftOut)
{
    // More rows than a recordset reads in one page of rows.
    const QString path = dir.filePath("documents.db");
    {
        const auto db = documentsRegister(path, 300);
        db->execute("INSERT INTO Revisions SELECT DocumentID, 'R' || substr(DocumentID, 2) || "
                    "'a' FROM Documents UNION ALL SELECT DocumentID, 'R' || "
                    "substr(DocumentID, 2) || 'b' FROM Documents ORDER BY 1, 2");
    }
    const auto db = Connection::open(path);
    auto report = open(documentsWithRevisions());
    report->setTableData("Documents", db->openRecordset("SELECT * FROM Documents"));
    report->setTableData("Revisions", db->openRecordset("SELECT * FROM Revisions"));
    const auto other = Connection::open(path);
    other->execute("DELETE FROM Documents WHERE DocumentID = 'D290'");
    other->execute("DELETE FROM Revisions WHERE DocumentID = 'D290' OR RevisionLevel = 'R280b'");

    const QString text = textPages(*report).join("");
    EXPECT_FALSE(text.contains("N-290"));
    EXPECT_FALSE(text.contains("rev R290"));
    EXPECT_FALSE(text.contains("rev R280b"));
    EXPECT_LT(text.indexOf("N-280"), text.indexOf("rev R280a"));
    EXPECT_TRUE(text.contains("N-300"));
    EXPECT_EQ(text.count("Revisions: 2"), 298);
    EXPECT_EQ(text.count("Revisions: 1"), 1);
}

// The report shows the register as it stood when its rows were read, before its first page:
// another program deletes a document, adds a revision and renumbers a document while the pages
// are laid out, and its saves go through at once, since no transaction stays open once the rows
// are read. The report shows each document whole, with its revisions, and counts what it shows;
// so also a run laid out a row at a time, as the preview lays it out.
TEST_F(ReportEngine, AReportShowsTheRegisterAsItsRowsWereRead)
{
    QJsonObject object = documentsWithRevisions();
    setAt(object, {"bands", "reportFooter"},
          QJsonDocument::fromJson(R"({"height": 6, "items": [
          {"kind": "count", "table": "Documents", "text": "Documents: %1", "x": 0, "y": 0,
           "w": 60},
          {"kind": "count", "table": "Revisions", "text": "Revisions: %1 in all", "x": 60,
           "y": 0, "w": 60}]})")
              .object());
    // What another program saves once the first page is laid out.
    const auto changeRegister = [](Connection &other) {
        other.execute("DELETE FROM Revisions WHERE DocumentID = 'D2'");
        other.execute("DELETE FROM Documents WHERE DocumentID = 'D2'");
        other.execute("INSERT INTO Revisions VALUES ('D3', 'Y2')");
        other.execute("UPDATE Documents SET DocumentNumber = 'N-333' WHERE DocumentID = 'D3'");
    };
    const struct
    {
        const char *name;
        bool inSteps;
    } cases[] = {{"a whole run", false}, {"a run a row at a time", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("moment-%1.db").arg(c.inSteps));
        {
            const auto db = documentsRegister(path);
            db->execute("INSERT INTO Documents VALUES ('D1', 'N-001', 'One'), "
                        "('D2', 'N-002', 'Two'), ('D3', 'N-003', 'Three')");
            // Revisions of the first document over two pages before those of the others.
            db->execute("WITH n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 80) "
                        "INSERT INTO Revisions SELECT 'D1', 'R' || i FROM n");
            db->execute("INSERT INTO Revisions VALUES ('D2', 'X1'), ('D2', 'X2'), ('D3', 'Y1')");
        }
        auto report = open(object);
        const auto db = Connection::open(path);
        report->setTableData("Documents", db->openRecordset("SELECT * FROM Documents"));
        report->setTableData("Revisions", db->openRecordset("SELECT * FROM Revisions"));
        const auto other = Connection::open(path);
        QBuffer text;
        text.open(QIODevice::WriteOnly);
        TextWriter writer(text);
        if (c.inSteps) {
            const auto steps = report->renderInSteps(writer);
            ASSERT_TRUE(steps->step());
            EXPECT_FALSE(db->inTransaction());
            changeRegister(*other);
            while (steps->step()) {
                EXPECT_FALSE(db->inTransaction());
            }
        } else {
            bool changed = false;
            report->render(writer, [&](int, int) {
                EXPECT_FALSE(db->inTransaction());
                if (!std::exchange(changed, true))
                    changeRegister(*other);
                return true;
            });
            EXPECT_TRUE(changed);
        }
        const QString printed = QString::fromUtf8(text.data());
        EXPECT_LT(printed.indexOf("\f"), printed.indexOf("N-002")) << "after the first page";
        EXPECT_LT(printed.indexOf("N-002"), printed.indexOf("rev X1"));
        EXPECT_LT(printed.indexOf("rev X2"), printed.indexOf("N-003"));
        EXPECT_LT(printed.indexOf("N-003"), printed.indexOf("rev Y1"));
        EXPECT_FALSE(printed.contains("N-333"));
        EXPECT_FALSE(printed.contains("rev Y2"));
        EXPECT_TRUE(printed.contains("Documents: 3"));
        EXPECT_TRUE(printed.contains("Revisions: 83 in all"));
    }
}

/// Counts the statements a connection runs and the rows they hand out, while it lives.
class StatementCounter
{
public:
    explicit StatementCounter(Connection &connection) : m_db(connection.handle())
    {
        sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT | SQLITE_TRACE_ROW, &StatementCounter::count,
                         this);
    }
    ~StatementCounter() { sqlite3_trace_v2(m_db, 0, nullptr, nullptr); }

    int statements = 0;
    int rows = 0;

private:
    static int count(unsigned event, void *counter, void *, void *)
    {
        auto *self = static_cast<StatementCounter *>(counter);
        ++(event == SQLITE_TRACE_STMT ? self->statements : self->rows);
        return 0;
    }

    sqlite3 *m_db;
};

// A report reads each table from the database once, in one pass, whatever order it lays the
// rows out in: the statements it runs do not grow with its rows, and the database hands it
// each row once. Here each document's revisions lie far apart in the list of revisions.
TEST_F(ReportEngine, AReportReadsEachTableOnceInOnePass)
{
    const QString path = dir.filePath("scattered.db");
    {
        const auto db = documentsRegister(path, 600);
        db->execute("WITH n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 1799) "
                    "INSERT INTO Revisions SELECT 'D' || (i % 600 + 1), 'R' || i FROM n "
                    "ORDER BY (i * 7919) % 1801");
    }
    auto report = open(documentsWithRevisions());
    const auto db = Connection::open(path);
    report->setTableData("Documents",
                         db->openRecordset("SELECT * FROM Documents ORDER BY DocumentNumber"));
    report->setTableData("Revisions", db->openRecordset("SELECT * FROM Revisions"));

    StatementCounter counter(*db);
    const QString text = textPages(*report).join("");
    EXPECT_EQ(text.count("Revisions: 3"), 600);
    EXPECT_LT(text.indexOf("N-007"), text.indexOf("rev R606"));
    EXPECT_LT(text.indexOf("rev R606"), text.indexOf("N-008"));
    EXPECT_LE(counter.statements, 10);
    EXPECT_LE(counter.rows, 600 + 1800 + 2);
}

// Rows that run onto a new page go on under their headings again, marked as continued: a
// group's header, and the row a sub-band lists the rows of, with the list's own headings.
/// documentsWithRevisions() with column headings over each document's revisions.
QJsonObject documentsWithHeadedRevisions()
{
    QJsonObject object = documentsWithRevisions();
    setAt(object, {"bands", "detail", "subBands"}, [&] {
        QJsonArray subBands = object.value("bands")["detail"]["subBands"].toArray();
        QJsonObject list = subBands.first().toObject();
        list.insert("header", QJsonDocument::fromJson(R"({"height": 5, "items": [
            {"kind": "text", "text": "Level", "x": 18, "y": 0, "w": 20}]})")
                                  .object());
        subBands.replace(0, list);
        return subBands;
    }());
    return object;
}

TEST_F(ReportEngine, RowsThatRunOntoANewPageRepeatTheirHeadings)
{
    QList<QVariantList> alpha;
    for (int n = 1; n <= 60; ++n)
        alpha << document(n, "Alpha");
    auto grouped = open(departmentsReport(), "grouped.rpt");
    grouped->setTableData("Documents", rows(documentFields(), alpha));

    auto listed = open(documentsWithHeadedRevisions(), "listed.rpt");
    listed->setTableData("Documents",
                         rows(textFields({"DocumentID", "DocumentNumber", "DocumentTitle"}),
                              {{"D1", "N-001", "One"}, {"D2", "N-002", "Two"}}));
    QList<QVariantList> revisions;
    for (int n = 1; n <= 70; ++n)
        revisions << QVariantList{"D1", QStringLiteral("A%1").arg(n)};
    revisions << QVariantList{"D2", "B1"};
    listed->setTableData("Revisions", rows(textFields({"DocumentID", "RevisionLevel"}), revisions));

    const struct
    {
        const char *name;
        const Report &report;
        QStringList secondPageStarts;
    } cases[] = {
        {"a group", *grouped, {"Alpha", "(continued)", "N-0"}},
        {"a sub-band list", *listed, {"N-001", "(continued)", "Level", "rev A"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList pages = textPages(c.report);
        ASSERT_EQ(pages.size(), 2);
        // The rows break as the counting pass broke them, the repeated headings included.
        EXPECT_TRUE(pages.last().contains("Page 2 of 2"));
        EXPECT_FALSE(pages.first().contains("(continued)"));
        EXPECT_EQ(pages.last().count("(continued)"), 1) << "the column headings are not marked";
        qsizetype at = pages.last().indexOf("Title"); // below the page header
        for (const QString &next : c.secondPageStarts) {
            const qsizetype found = pages.last().indexOf(next);
            EXPECT_GT(found, at) << next.toStdString() << "\n" << pages.last().toStdString();
            at = found;
        }
    }
}

// A heading that fits at a page's foot while the first row under it does not goes on to the next
// page with that row: no page ends in a heading without rows, and a heading whose rows all
// stand on one page is not marked as continued. The first document's revisions shift the rest
// down the pages a row at a time, so that one of the cases puts a heading at a page's foot.
TEST_F(ReportEngine, AHeadingGoesOnToTheNextPageWithTheFirstRowItHeads)
{
    for (int firstRevisions = 1; firstRevisions <= 4; ++firstRevisions) {
        SCOPED_TRACE(firstRevisions);
        QList<QVariantList> documents, revisions;
        for (int n = 1; n <= 40; ++n) {
            const QString id = QStringLiteral("D%1").arg(n);
            documents << QVariantList{id, QStringLiteral("N-%1").arg(n, 3, 10, QChar('0')), "T"};
            for (int r = 1; r <= (n == 1 ? firstRevisions : 1); ++r)
                revisions << QVariantList{id, QStringLiteral("L%1x%2").arg(n).arg(r)};
        }
        auto report = open(documentsWithHeadedRevisions(), "headed.rpt");
        report->setTableData(
            "Documents",
            rows(textFields({"DocumentID", "DocumentNumber", "DocumentTitle"}), documents));
        report->setTableData("Revisions",
                             rows(textFields({"DocumentID", "RevisionLevel"}), revisions));
        const QStringList pages = textPages(*report);
        ASSERT_GT(pages.size(), 1);
        for (const QString &page : pages) {
            EXPECT_FALSE(page.contains("(continued)")) << page.toStdString();
            for (int n = 1; n <= 40; ++n) {
                if (page.contains(QStringLiteral("N-%1").arg(n, 3, 10, QChar('0')))) {
                    EXPECT_TRUE(page.contains(QStringLiteral("L%1x1").arg(n))) << n;
                }
            }
        }
    }
}

TEST_F(ReportEngine, LongTextWrapsInsideItsColumnAndTheBandGrows)
{
    auto report = open(listReport());
    QVariantList longRow = document(1, "Dept");
    const QString title = QStringLiteral("word ").repeated(50).trimmed();
    longRow[2] = title;
    report->setTableData("Documents", rows(documentFields(), {longRow, document(2, "Dept")}));
    const QString text = textPages(*report).join("");
    EXPECT_EQ(text.count("word"), 50);
    const QStringList lines = text.split('\n');
    int last = -1;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].contains("word"))
            last = i;
    }
    const int next = int(lines.indexOf(QRegularExpression("^N-002.*")));
    EXPECT_GT(next, last) << "the next row stands below the wrapped text";

    // The same in the PDF: every word is on the page.
    const QString pdf = dir.filePath("wrap.pdf");
    report->writePdf(pdf);
    EXPECT_EQ(pdfPages(pdf).join(' ').count("word"), 50);
}

TEST_F(ReportEngine, ATextTakesTheLinesThatShapingBreaksItInto)
{
    QImage device(1, 1, QImage::Format_Mono);
    device.setDotsPerMeterX(qRound(1200 / 0.0254));
    device.setDotsPerMeterY(qRound(1200 / 0.0254));
    auto report = open(listReport());
    const QFont font = reportFont(layOut(*report).format, ItemFont());
    const QFontMetricsF metrics(font, &device);
    const double columnPx = 80 / 25.4 * 1200;
    auto width = [&](const QString &text) { return metrics.horizontalAdvance(text); };

    // Each start, completed by the ending that comes closest to the 80 mm title column from
    // below and from above: texts full of kerning pairs and punctuation on one line, and words
    // of letters and digits whose first line breaks there, followed by a line that holds the
    // ending only when the ending stays on the first line.
    QStringList ends;
    const QString letters = QStringLiteral("aeilmWTÄÿ1");
    for (const QChar first : letters) {
        ends << QString(first);
        for (const QChar second : letters)
            ends << QString(first) + second;
    }
    struct Start
    {
        QString text;
        QString joint;
    };
    const Start starts[] = {
        {QStringLiteral("AVAWAY To Ta Te Wa We Yo LT P. F, r. y, {W}ave "), ""},
        {QStringLiteral("\"Quoted\" 1/4 Ünïcödé ÄVÅ fiffl office "), ""},
        {QStringLiteral("Nonconforming Material Work Instruction 1234 Ävé "), " "},
        {QStringLiteral("WAVY Tower Yard Ave Voyage Lt Ty "), " "},
    };
    // A next line as wide as the column can be beside the ending but not with it.
    auto nextLine = [&](const QString &ending) {
        QString line = QStringLiteral("Wordsmith Tower Lane Yard 1234 ").repeated(4).trimmed();
        while (width(line) > columnPx - 50 || line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        const QString word = ending.section(QLatin1Char(' '), -1);
        return width(word + QLatin1Char(' ') + line) > columnPx + 50 ? QLatin1Char(' ') + line
                                                                     : QString();
    };
    QStringList titles;
    for (const Start &start : starts) {
        QString base = start.text.repeated(3);
        while (width(base + start.joint) > columnPx - 150)
            base.chop(1);
        QString below, above;
        double belowGap = 1e9, aboveGap = 1e9;
        for (const QString &end : ends) {
            const double gap = width(base + start.joint + end) - columnPx;
            if (gap <= 0 && -gap < belowGap)
                std::tie(below, belowGap) = std::make_pair(base + start.joint + end, -gap);
            if (gap > 0 && gap < aboveGap)
                std::tie(above, aboveGap) = std::make_pair(base + start.joint + end, gap);
        }
        ASSERT_FALSE(below.isEmpty() || above.isEmpty()) << start.text.toStdString();
        if (start.joint.isEmpty())
            titles << below << above;
        else
            titles << below + nextLine(below) << above + nextLine(above);
    }
    titles << QStringLiteral("Ωμέγα ").repeated(9) << QStringLiteral("tab\tstop ").repeated(7)
           << QStringLiteral("Supercalifragilisticexpialidocious").repeated(3) + " word";
    QList<QVariantList> values;
    for (int i = 0; i < titles.size(); ++i) {
        QVariantList row = document(i + 1, "Dept");
        row[2] = titles[i];
        values << row;
    }
    report->setTableData("Documents", rows(documentFields(), values));

    int checked = 0;
    for (const Page &page : layOut(*report).pages) {
        for (const PageBand &band : page.bands) {
            if (band.items.size() != 2 || !titles.contains(band.items[1].text))
                continue;
            const PageItem &number = band.items[0], &title = band.items[1];
            const double shapedPx =
                width(title.text) <= columnPx
                    ? metrics.height()
                    : wrapText(*textLayout(title.text, font, &device), columnPx, Qt::AlignLeft);
            EXPECT_DOUBLE_EQ(title.rect.height(),
                             std::max(number.rect.height(), shapedPx / 1200 * 25.4))
                << title.text.toStdString() << ": " << width(title.text) << " px in a column of "
                << columnPx;
            ++checked;
        }
    }
    EXPECT_EQ(checked, titles.size());
}

/// Keeps the pages of a run.
class PageCollector : public PageSink
{
public:
    void begin(const PageFormat &) override {}
    void addPage(const Page &page) override { pages << page; }
    void end() override {}
    QList<Page> pages;
};

TEST_F(ReportEngine, TextTallerThanAPageContinuesOnTheNextPages)
{
    auto report = open(listReport());
    QStringList words;
    for (int i = 0; i < 1700; ++i)
        words << QStringLiteral("w%1").arg(i, 4, 10, QLatin1Char('0'));
    const QString notes = words.join(' ') + "\nwend";
    ASSERT_GT(notes.size(), 10000);
    QVariantList longRow = document(2, "Dept");
    longRow[2] = notes;
    QList<FieldInfo> fields = documentFields();
    fields[2] = FieldInfo::make("DocumentTitle", FieldType::Memo);
    report->setTableData("Documents",
                         rows(fields, {document(1, "Dept"), longRow, document(3, "Dept")}));

    PageCollector collector;
    report->render(collector);
    ASSERT_GE(collector.pages.size(), 3);
    // A4 less the bottom margin and the page footer.
    const double bodyBottom = 297 - 12 - 6;
    QString continued;
    for (const Page &page : std::as_const(collector.pages)) {
        SCOPED_TRACE(page.number);
        // The last band of a page is its footer.
        for (qsizetype b = 0; b + 1 < page.bands.size(); ++b) {
            for (const PageItem &item : page.bands[b].items) {
                EXPECT_LE(item.rect.bottom(), bodyBottom + 0.01)
                    << item.text.left(20).toStdString();
                if (item.text.startsWith('w'))
                    continued += item.text + '\n';
            }
        }
        EXPECT_TRUE(page.bands.last().items.first().text.startsWith("Page "));
    }
    EXPECT_EQ(continued.simplified(), notes.simplified()) << "every word once, in order";

    // Read back from the PDF: every word, and the next row after the last of them.
    const QString pdf = dir.filePath("long.pdf");
    report->writePdf(pdf);
    const QStringList pages = pdfPages(pdf);
    EXPECT_EQ(pages.size(), collector.pages.size());
    EXPECT_TRUE(pages.first().contains("w0000")) << "it starts below the row before it";
    const QString pdfText = pages.join(' ');
    EXPECT_EQ(pdfText.count(QRegularExpression("\\bw\\d{4}\\b")), 1700);
    EXPECT_GT(pdfText.indexOf("N-003"), pdfText.indexOf("wend"));
    EXPECT_TRUE(pages.last().contains(QStringLiteral("Page %1 of %1").arg(pages.size())));
}

/// The rows ("N-001" ..) that each page shows, and whether every band stays above the page
/// footer and below the one before it, as a run laid the report out.
QList<int> rowsOnEachPage(const Report &report)
{
    const QRegularExpression row("^N-\\d{3}$");
    QList<int> rows;
    for (const Page &page : layOut(report).pages) {
        int count = 0;
        double bottom = 0;
        for (qsizetype b = 0; b + 1 < page.bands.size(); ++b) { // the last is the page footer
            EXPECT_GE(page.bands[b].top + 0.01, bottom) << "page " << page.number;
            bottom = page.bands[b].top + page.bands[b].height;
            EXPECT_LE(bottom, 297 - 12 - 6 + 0.01) << "page " << page.number;
            for (const PageItem &item : page.bands[b].items)
                count += row.match(item.text).hasMatch() ? 1 : 0;
        }
        rows << count;
    }
    return rows;
}

TEST_F(ReportEngine, TotalsThatDoNotFitTakeTheLastRowToTheNextPage)
{
    // A4 with 12 mm margins and a 6 mm page footer: the body ends at 279 mm, and the rows of
    // the first page start at 34 mm, below the report and page headers. 49 rows of 5 mm fill
    // it; the report footer with the count is 6 mm.
    auto report = open(listReport());
    struct Case
    {
        int rows;
        QList<int> pages;
    };
    for (const Case &c : {Case{47, {47}}, Case{48, {47, 1}}, Case{49, {48, 1}}, Case{50, {49, 1}},
                          Case{101, {49, 51, 1}}}) {
        SCOPED_TRACE(c.rows);
        report->setTableData("Documents", documents(c.rows));
        EXPECT_EQ(rowsOnEachPage(*report), c.pages);
        const QStringList pages = textPages(*report);
        ASSERT_EQ(pages.size(), c.pages.size());
        const QString last = QStringLiteral("N-%1").arg(c.rows, 3, 10, QLatin1Char('0'));
        EXPECT_TRUE(pages.last().contains(last));
        EXPECT_LT(pages.last().indexOf(last), pages.last().indexOf("Documents listed:"));
        EXPECT_TRUE(pages.last().contains(QStringLiteral("Page %1 of %1").arg(pages.size())));
    }
}

TEST_F(ReportEngine, GroupTotalsThatDoNotFitTakeTheLastRowAndItsGroupHeading)
{
    auto report = open(departmentsReport());
    // One group: its heading at 34 mm, 47 rows to 275 mm; its count and the report's do not
    // fit below them. Two groups: the first of 44 rows and its count end at 266 mm, the second
    // heading and its one row at 277 mm, and its count does not fit.
    struct Case
    {
        QList<QVariantList> rows;
        QList<int> pages;
        const char *lastPageStarts;
    };
    QList<QVariantList> one, two;
    for (int n = 1; n <= 47; ++n)
        one << document(n, "Alpha");
    for (int n = 1; n <= 44; ++n)
        two << document(n, "Alpha");
    two << document(45, "Beta");
    for (const Case &c : {Case{one, {46, 1}, "N-047"}, Case{two, {44, 1}, "Beta"}}) {
        SCOPED_TRACE(c.lastPageStarts);
        report->setTableData("Documents", rows(documentFields(), c.rows));
        EXPECT_EQ(rowsOnEachPage(*report), c.pages);
        const QStringList pages = textPages(*report);
        ASSERT_EQ(pages.size(), 2);
        EXPECT_FALSE(pages.first().contains(c.lastPageStarts));
        EXPECT_LT(pages.last().indexOf(c.lastPageStarts), pages.last().indexOf("In group:"))
            << pages.last().toStdString();
        EXPECT_TRUE(
            pages.last().contains(QStringLiteral("Documents listed: %1").arg(c.rows.size())));
    }
}

TEST(DisplayFormat, ShowsValuesAsTheReportAsks)
{
    struct Case
    {
        QVariant value;
        DisplayFormat format;
        QString expected;
    };
    DisplayFormat plain;
    DisplayFormat dated;
    dated.date = "dd MMM yyyy";
    DisplayFormat money;
    money.decimals = 2;
    money.thousands = true;
    DisplayFormat yesNo;
    yesNo.trueText = "Controlled";
    yesNo.falseText = "Uncontrolled";
    const QDateTime when(QDate(2021, 3, 1), QTime());
    const Case cases[] = {
        {nullValue(), plain, ""},
        {QVariant(), plain, ""},
        {when, plain, "03/01/2021"},
        {QDateTime(QDate(2021, 3, 1), QTime(14, 5, 0)), plain, "03/01/2021 2:05:00 PM"},
        {when, dated, "01 Mar 2021"},
        {true, plain, "Yes"},
        {false, yesNo, "Uncontrolled"},
        {1234567.891, money, "1,234,567.89"},
        {42, plain, "42"},
        {QStringLiteral("{x} \"y\" \\z"), money, "{x} \"y\" \\z"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.format.apply(c.value), c.expected) << c.expected.toStdString();
}

TEST_F(ReportEngine, BrokenFilesAreRefusedWithTheirPlace)
{
    struct Case
    {
        const char *edit;
        QString place;
    };
    auto edited = [](const QString &which) {
        QJsonObject object = listReport();
        QJsonObject bands = object.value("bands").toObject();
        QJsonObject detail = bands.value("detail").toObject();
        QJsonArray items = detail.value("items").toArray();
        QJsonObject item = items.at(1).toObject();
        if (which == "kind")
            item.insert("kind", "graph");
        else if (which == "field")
            item.insert("field", "Documents.NoSuchField");
        else if (which == "table")
            detail.insert("table", "Invoices");
        else if (which == "unknownKey")
            item.insert("colour", "red");
        else if (which == "groupCount")
            item = QJsonObject{{"kind", "count"},  {"table", "Documents"},
                               {"scope", "group"}, {"x", 0},
                               {"y", 0},           {"w", 10}};
        else if (which == "negative")
            item.insert("x", -3);
        else if (which == "formula")
            item =
                QJsonObject{{"kind", "formula"}, {"name", "Nope"}, {"x", 0}, {"y", 0}, {"w", 10}};
        else if (which == "picture")
            item = QJsonObject{{"kind", "picture"}, {"name", "Logo"}, {"x", 0}, {"y", 0},
                               {"w", 10},           {"h", 10}};
        else if (which == "pictureData")
            object.insert("pictures", QJsonObject{{"Logo", "bm90IGEgcGljdHVyZQ=="}});
        else if (which == "tables")
            object.insert("tables", QJsonObject{{"Invoices", QJsonArray{"A"}}});
        else if (which == "group")
            bands.insert("groups", QJsonArray{QJsonObject{{"field", "Users.UserName"}}});
        items.replace(1, item);
        detail.insert("items", items);
        bands.insert("detail", detail);
        object.insert("bands", bands);
        return QJsonDocument(object).toJson();
    };
    const Case cases[] = {
        {"kind", "bands.detail.items[1].kind"},
        {"field", "bands.detail.items[1].field"},
        {"table", "bands.detail.table"},
        {"unknownKey", "bands.detail.items[1].colour"},
        {"groupCount", "bands.detail.items[1].scope"},
        {"negative", "bands.detail.items[1].x"},
        {"formula", "bands.detail.items[1].name"},
        {"picture", "bands.detail.items[1].name"},
        {"pictureData", "pictures.Logo"},
        {"tables", "tables.Invoices"},
        {"group", "bands.groups[0].field"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.edit);
        const QString path = dir.filePath("broken.rpt");
        writeFile(path, edited(c.edit));
        QString description;
        EXPECT_EQ(errorOf([&] { Report::open(path); }, &description), ReportError::BadReportFile);
        EXPECT_TRUE(description.startsWith("broken.rpt: " + c.place + ": "))
            << description.toStdString();
    }

    // Text that is no JSON: the line and column of the fault.
    const QString path = dir.filePath("broken.rpt");
    writeFile(path, "{\n  \"summary\": {\"title\": \"x\"},\n  \"tables\": {,\n}");
    QString description;
    EXPECT_EQ(errorOf([&] { Report::open(path); }, &description), ReportError::BadReportFile);
    EXPECT_TRUE(description.startsWith("broken.rpt: line 3, column ")) << description.toStdString();
    EXPECT_EQ(errorOf([&] { Report::open(dir.filePath("missing.rpt")); }),
              EngineError::FileNotFound);
}

// A report file that another account may not read tells him so, not that it is missing.
TEST_F(ReportEngine, AFileTheUserMayNotReadIsNotCalledMissing)
{
    SKIP_UNLESS_OTHER_ACCOUNTS();
    const QString path = dir.filePath("private.rpt");
    writeFile(path, "{}");
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::Permissions(0x7755)));
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    const OtherAccount::Outcome outcome = OtherAccount(61201, 61201).run([&] {
        QString description;
        const qint32 number = errorOf([&] { Report::open(path); }, &description);
        return QString::number(number) + " " + description;
    });
    EXPECT_EQ(outcome.text,
              QString("%1 %2: Permission denied").arg(EngineError::PermissionDenied).arg(path));
}

TEST_F(ReportEngine, SummaryIsReadWithoutTheRestOfTheFile)
{
    const QString path = dir.filePath("summary.rpt");
    writeFile(path, R"({"summary": {"title": "Title {1}", "subject": "S", "comments": "C \"q\"",
                        "keywords": "3|01000000"}, "bands": this is not read at all)");
    const ReportSummary summary = readReportSummary(path);
    EXPECT_EQ(summary.title, "Title {1}");
    EXPECT_EQ(summary.subject, "S");
    EXPECT_EQ(summary.comments, "C \"q\"");
    EXPECT_EQ(summary.keywords, "3|01000000");
    EXPECT_EQ(errorOf([&] { Report::open(path); }), ReportError::BadReportFile);

    // The summary need not come first; a file without one is refused.
    writeFile(path,
              R"({"page": {"size": "A4", "margins": {"left": 1}}, "tables": {"x": [1, 2.5e3, true,
                        null, "}"]}, "summary": {"title": "Later"}})");
    EXPECT_EQ(readReportSummary(path).title, "Later");
    writeFile(path, R"({"page": {}})");
    EXPECT_EQ(errorOf([&] { readReportSummary(path); }), ReportError::BadReportFile);
}

TEST_F(ReportEngine, DataWithoutAFieldTheReportShowsIsRefusedByName)
{
    auto report = open(listReport());
    report->setTableData("Documents", rows(textFields({"DocumentID", "DocumentNumber"}), {}));
    QString description;
    EXPECT_EQ(errorOf([&] { textPages(*report); }, &description), ReportError::MissingField);
    EXPECT_TRUE(description.contains("\"Documents\"") && description.contains("\"DocumentTitle\""))
        << description.toStdString();
}

TEST_F(ReportEngine, ACancelledRunThrows20545AndLeavesNoFile)
{
    auto report = open(listReport());
    report->setTableData("Documents", documents(200));
    int calls = 0;
    const ReportProgress cancelSecond = [&](int, int) { return ++calls < 2; };
    const QString pdf = dir.filePath("cancelled.pdf");
    EXPECT_EQ(errorOf([&] { report->writePdf(pdf, cancelSecond); }), ReportError::Cancelled);
    EXPECT_FALSE(QFile::exists(pdf));
    calls = 0;
    const QString text = dir.filePath("cancelled.txt");
    EXPECT_EQ(errorOf([&] { report->exportTo(ExportKind::Text, text, cancelSecond); }),
              ReportError::Cancelled);
    EXPECT_FALSE(QFile::exists(text));
    // A print to a PDF file cancelled part way leaves the earlier file as it was.
    const QString printed = dir.filePath("cancelled-print.pdf");
    writeFile(printed, "the earlier print");
    PrintRequest request;
    request.file = printed;
    calls = 0;
    EXPECT_EQ(
        errorOf([&] {
            const auto pages = LayOutPages(*report);
            PrintJob(*report, *pages, request).run([&](const QString &) { return cancelSecond; });
        }),
        ReportError::Cancelled);
    QFile earlier(printed);
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), "the earlier print");
    EXPECT_EQ(QDir(dir.path()).entryList({"cancelled*"}, QDir::Files | QDir::Hidden),
              QStringList{"cancelled-print.pdf"});

    // Progress counts up to its total: two passes of 200 rows for a report with a page count.
    int lastDone = 0, lastTotal = 0;
    report->writePdf(pdf, [&](int done, int total) {
        EXPECT_GE(done, lastDone);
        lastDone = done;
        lastTotal = total;
        return true;
    });
    EXPECT_EQ(lastDone, 400);
    EXPECT_EQ(lastTotal, 400);
}

TEST_F(ReportEngine, RecordsetsAreLeftOnTheirRow)
{
    auto report = open(listReport());
    auto rs = documents(30);
    rs->MoveFirst();
    rs->Move(7);
    report->setTableData("Documents", rs);
    textPages(*report);
    EXPECT_EQ(rs->position(), 7);
}

TEST_F(ReportEngine, TheWrapperOperationsAnswerForWhatTheReportHas)
{
    auto report = open(listReport());
    EXPECT_EQ(report->formulaNames(), QStringList({"Company Name", "QueryName", "ReportTitle"}));
    EXPECT_FALSE(report->setFormula("No Such Formula", "x"));
    EXPECT_TRUE(report->setFormula("Company Name", ""));
    EXPECT_EQ(report->formula("Company Name"), "");
    EXPECT_FALSE(report->setTableData("Users", documents(1)));
    EXPECT_FALSE(report->setTableData("Invoices", documents(1)));
    EXPECT_EQ(errorOf([&] { report->setGroupCondition(3, 1); }), ReportError::InvalidArgument)
        << "a report without groups has no group options";
    EXPECT_EQ(errorOf([&] { report->removeSortField(0); }), ReportError::InvalidArgument);
    EXPECT_EQ(report->title(), "Document List");
    report->setTitle("Mailed");
    EXPECT_EQ(report->title(), "Mailed");
    // A table without data prints no rows.
    EXPECT_TRUE(textPages(*report).join("").contains("Documents listed: 0"));
}

} // namespace
