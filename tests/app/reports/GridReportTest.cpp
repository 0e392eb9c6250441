/*
 * Tests GridReport, which turns a RecordsetGrid into a report holding the grid's shown columns in
 * their on-screen order. Column widths follow the screen's proportions across a portrait or
 * landscape page, except where texts need more room. The tests check that headings break only at
 * spaces, that long texts go on to later pages with the headings repeated, and that words stay
 * whole. They also check that rows are read as stored when the report is made, unaffected by
 * changes another connection makes during printing, and without moving the grid's recordset or
 * re-reading its cached rows. The helpers build in-memory recordsets or database files, export to
 * text, and find values printed on more than one line.
 */
#include "app/reports/GridReport.h"

#include "platform/data/Connection.h"
#include "platform/data/Recordset.h"
#include "platform/data/Transaction.h"
#include "platform/report/Report.h"
#include "platform/ui/RecordsetGrid.h"
#include "platform/ui/RecordsetTableModel.h"
#include "platform/ui/Twips.h"
#include "tests/platform/report/ReportTestSupport.h"
#include "tests/support/QtPrinters.h"

#include <QFile>
#include <QHeaderView>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Numbers are padded to three digits (row 7 is "QP-007"). DocUser1 gives a column that tests hide.
// The recordset is returned positioned on its first row.
std::shared_ptr<Recordset> documents(int rows)
{
    auto rs = Recordset::inMemory({FieldInfo::make("DocumentNumber", FieldType::Text, 50),
                                   FieldInfo::make("DocumentTitle", FieldType::Text, 50),
                                   FieldInfo::make("DocUser1", FieldType::Text, 50)});
    for (int row = 0; row < rows; ++row) {
        rs->AddNew();
        rs->setValue("DocumentNumber", QStringLiteral("QP-%1").arg(row, 3, 10, QLatin1Char('0')));
        rs->setValue("DocumentTitle", QStringLiteral("Title %1").arg(row));
        rs->setValue("DocUser1", QStringLiteral("Hidden %1").arg(row));
        rs->Update();
    }
    rs->MoveFirst();
    return rs;
}

/// A database file `path` with a table of `rows` documents: "QP-0000", "Title 0" .., each in
/// the department "Quality".
void writeDocuments(const QString &path, int rows)
{
    // Numbers are padded to four digits (row 7 is "QP-0007"). All rows are inserted in one
    // transaction, committed at the end.
    const auto setUp = Connection::create(path);
    setUp->execute(
        "CREATE TABLE Documents (DocumentNumber TEXT, DocumentTitle TEXT, DocUser1 TEXT)");
    Transaction adding(*setUp);
    for (int row = 0; row < rows; ++row)
        setUp->execute("INSERT INTO Documents VALUES (?, ?, 'Quality')",
                       {QStringLiteral("QP-%1").arg(row, 4, 10, QLatin1Char('0')),
                        QStringLiteral("Title %1").arg(row)});
    adding.commit();
}

// Exports the report as text to `path` and reads it back. If no file can be opened, the result is
// empty, and the tests' contains checks then fail.
QString text(const Report &report, const QString &path)
{
    report.exportTo(ExportKind::Text, path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

TEST(GridReport, PrintsTheShownColumnsInTheirOrderForEveryRow)
{
    RecordsetGrid grid;
    grid.setRecordset(documents(120));
    grid.recordsetModel()->setHeaderData(0, Qt::Horizontal, "Number");
    grid.recordsetModel()->setHeaderData(1, Qt::Horizontal, "Title");
    // Section 0 is still Number and section 1 is Title after the move, so the widths are Number 80
    // and Title 240, shown with Title first.
    grid.horizontalHeader()->moveSection(1, 0); // the title first
    grid.horizontalHeader()->resizeSection(0, 80);
    grid.horizontalHeader()->resizeSection(1, 240);
    grid.hideColumn("DocUser1");
    grid.recordset()->Move(7);

    QTemporaryDir dir;
    const auto report = GridReport(grid, "Documents", "Master List");
    // The columns fill the page upright (186 mm inside its margins, a 2 mm gap after each) in
    // the proportions of the screen.
    const QList<ReportItem> &cells = report->definition().detail.items;
    ASSERT_EQ(cells.size(), 2);
    EXPECT_EQ(report->definition().page.orientation(), QPageLayout::Portrait);
    // cells[0] is Title, the first column shown, so 240 / 80 gives the ratio 3. The last cell ends
    // 2 mm short of 186.
    EXPECT_NEAR(cells[0].rect.width() / cells[1].rect.width(), 3, 0.01);
    EXPECT_NEAR(cells[1].rect.right(), 186 - 2, 0.01);
    const QString printed = text(*report, dir.filePath("list.txt"));
    EXPECT_TRUE(printed.contains("Master List"));
    // The heading line lists Title before Number, in screen order, and the hidden DocUser1 never
    // appears.
    EXPECT_TRUE(printed.contains(QRegularExpression("\nTitle +Number\n")));
    for (const char *row : {"Title 0 QP-000", "Title 119 QP-119"})
        EXPECT_TRUE(printed.simplified().contains(row)) << row;
    EXPECT_FALSE(printed.contains("Hidden"));
    EXPECT_TRUE(printed.contains("Page 1 of "));
    // Making and exporting the report leaves the grid on row 7.
    EXPECT_EQ(grid.recordset()->position(), 7);
}

TEST(GridReport, HeadingsBreakOnlyBetweenWordsAndLongTextsGoOnToTheNextPage)
{
    auto rs = Recordset::inMemory({FieldInfo::make("Reference", FieldType::Text, 50),
                                   FieldInfo::make("Keywords", FieldType::Text, 50),
                                   FieldInfo::make("Location", FieldType::Text, 50),
                                   FieldInfo::make("Title", FieldType::Text, 50),
                                   FieldInfo::make("Notes", FieldType::Memo)});
    QStringList words;
    // 1500 words of five characters, n0000 to n1499, so the second row's notes cannot fit on one
    // page.
    for (int i = 0; i < 1500; ++i)
        words << QStringLiteral("n%1").arg(i, 4, 10, QLatin1Char('0'));
    for (const QString &notes : {QStringLiteral("Short"), words.join(' '), QStringLiteral("End")}) {
        rs->AddNew();
        rs->setValue("Reference", "R-" + notes.left(3));
        rs->setValue("Keywords", "Key");
        rs->setValue("Location", "Shelf");
        rs->setValue("Title", "Gauges");
        rs->setValue("Notes", notes);
        rs->Update();
    }
    rs->MoveFirst();
    RecordsetGrid grid;
    grid.setRecordset(rs);
    grid.recordsetModel()->setHeaderData(2, Qt::Horizontal, "Storage Location");
    // Columns narrower on the screen than their headings in bold, beside wider ones, one far
    // wider than the page.
    for (const auto &[column, width] : {std::pair{0, 45}, {1, 45}, {2, 45}, {3, 250}, {4, 1100}})
        grid.horizontalHeader()->resizeSection(column, width);

    const auto report = GridReport(grid, "Documents", "Master List - All Documents");
    QTemporaryDir dir;
    const QString printed = text(*report, dir.filePath("list.txt"));
    // "Storage Location" is too wide for its 45 px column in bold, so it breaks at its space and
    // Location goes on a line of its own.
    EXPECT_TRUE(
        printed.contains(QRegularExpression("\nReference +Keywords +Storage +Title +Notes\n +"
                                            "Location\n")))
        << printed.left(600).toStdString();

    const QString pdf = dir.filePath("list.pdf");
    report->writePdf(pdf);
    const QStringList pages = reporttest::pdfPages(pdf);
    ASSERT_GE(pages.size(), 3);
    const QString all = pages.join(' ');
    for (const char *heading : {"Reference", "Keywords", "Storage", "Location", "Title", "Notes"})
        EXPECT_EQ(all.count(heading), pages.size()) << heading << " whole, on every page\n"
                                                    << pages.first().toStdString();
    // The word boundaries count each four-digit word once, so all 1500 must be printed.
    EXPECT_EQ(all.count(QRegularExpression("\\bn\\d{4}\\b")), 1500) << "every word of the notes";
    EXPECT_GT(all.indexOf("R-End"), all.indexOf("n1499"));
    EXPECT_TRUE(pages.last().contains(QStringLiteral("Page %1 of %1").arg(pages.size())));
}

/// A column of a grid of one row: its caption, its width on the screen and its value.
struct Column
{
    QString caption;
    // The section width in pixels given to the grid's header.
    int pixels;
    QString value;
};

/// The values printed on more than one line: on the page, where a cell of one line is 5 mm
/// high, and in the text export, where a value on one line stands whole in it.
struct Wrapped
{
    QStringList onPage;
    QStringList inText;
};

// On the page, an item higher than 5.01 mm (one 5 mm line plus a tolerance) counts as wrapped, in
// layout order. In the text, a value not found whole counts as wrapped, in the order of `values`.
Wrapped wrappedValues(const Report &report, const QStringList &values, const QString &text)
{
    Wrapped wrapped;
    for (const Page &page : reporttest::layOut(report).pages) {
        for (const PageBand &band : page.bands) {
            for (const PageItem &item : band.items) {
                if (values.contains(item.text) && item.rect.height() > 5.01)
                    wrapped.onPage << item.text;
            }
        }
    }
    for (const QString &value : values) {
        if (!text.contains(value))
            wrapped.inText << value;
    }
    return wrapped;
}

TEST(GridReport, ColumnsFollowTheScreenAcrossThePageAndKeepTheirWordsWhole)
{
    const QString notes = "Spannbaken müssen vor jeder Prüfung gereinigt werden";
    const QString path = "/srv/qm/Anweisungen/Drehmaschine/Spannbaken.pdf";
    const QString department = "Qualitätssicherung";
    const QString title = "Prüfung der Spannbaken an der Drehmaschine";
    // A single 120-character word, the only one in any case that cannot fit the widest column and
    // must break.
    const QString token = QString(120, QLatin1Char('x'));
    const struct
    {
        const char *name;
        QList<Column> columns;
        /// Whether the columns take the screen's proportions: none is held at its texts.
        bool proportional;
        /// The values printed on more than one line.
        Wrapped wrapped;
        /// The words that break, on the page and in the text export alike.
        QStringList broken;
    } cases[] = {
        {"short texts: the screen's proportions",
         {{"Number", 90, "QS-PA-0815"},
          {"Title", 280, "Spannbaken"},
          {"Rev", 50, "B"},
          {"Department", 110, "Qualität"},
          {"Notes", 80, "Gereinigt"},
          {"Location", 80, "Regal 4"}},
         true,
         {},
         {}},
        {"a column wider on the screen than its texts leaves room to those that need it",
         {{"Number", 90, "QS-PA-0815"},
          {"Title", 400, "Spannbaken"},
          {"Rev", 50, "B"},
          {"Notes", 60, notes},
          {"Location", 60, path}},
         false,
         {},
         {}},
        {"more text than the page has room for: the short texts stay whole",
         {{"Number", 90, "QS-PA-0815"},
          {"Title", 100, title + " und am Drehtisch"},
          {"Rev", 50, "B"},
          {"Department", 110, department},
          {"Notes", 200, notes + " und geölt"},
          {"Location", 80, path}},
         false,
         {{title + " und am Drehtisch", notes + " und geölt", path},
          {title + " und am Drehtisch", notes + " und geölt", path}},
         {}},
        {"wider on the screen than the page, the notes widest",
         {{"Number", 60, "QM-001"},
          {"Title", 150, "Qualitätsmanagementhandbuch"},
          {"Revision Level", 70, "Uncontrolled"},
          {"Effective Date", 70, "05/15/2022"},
          {"Department", 80, department},
          {"Category", 80, "Work Instruction"},
          {"Notes", 900, notes},
          {"Location", 200, path}},
         false,
         {{"Work Instruction", notes, path}, {"Work Instruction", notes, path}},
         {}},
        {"a word wider than the page has room for",
         {{"A", 50, department},
          {"B", 50, department},
          {"C", 50, department},
          {"D", 50, department},
          {"E", 50, department},
          {"F", 50, department},
          {"Notes", 50, token + " " + notes}},
         false,
         {{token + " " + notes}, {token + " " + notes}},
         {token}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList fields, values;
        for (const Column &column : c.columns) {
            // Fields are named F0, F1 …, so the printed captions come only from the header data.
            fields << QStringLiteral("F%1").arg(fields.size());
            values << column.value;
        }
        RecordsetGrid grid;
        grid.setRecordset(reporttest::rows(reporttest::textFields(fields),
                                           {QVariantList(values.begin(), values.end())}));
        double screen = 0;
        for (int i = 0; i < fields.size(); ++i) {
            grid.recordsetModel()->setHeaderData(i, Qt::Horizontal, c.columns[i].caption);
            grid.horizontalHeader()->resizeSection(i, c.columns[i].pixels);
            // The sum of the pixel widths is the basis of the proportional widths checked below.
            screen += c.columns[i].pixels;
        }

        const auto report = GridReport(grid, "Documents", "Master List");
        EXPECT_EQ(report->definition().page.orientation(), QPageLayout::Landscape);
        const QList<ReportItem> &cells = report->definition().detail.items;
        ASSERT_EQ(cells.size(), fields.size());
        // Across the 273 mm inside the margins, a 2 mm gap after each column.
        EXPECT_NEAR(cells.last().rect.right(), 273 - 2, 0.01);
        // With n columns, width i is (273 − 2n) × pixels_i / screen. In the first case, n = 6 and
        // screen = 690, so Number gets 261 × 90 / 690 ≈ 34.04 mm.
        for (int i = 0; c.proportional && i < fields.size(); ++i)
            EXPECT_NEAR(cells[i].rect.width(),
                        (273 - 2 * fields.size()) * c.columns[i].pixels / screen, 0.01)
                << i;

        QTemporaryDir dir;
        const QString printed = text(*report, dir.filePath("list.txt"));
        const Wrapped wrapped = wrappedValues(*report, values, printed);
        EXPECT_EQ(wrapped.onPage, c.wrapped.onPage);
        EXPECT_EQ(wrapped.inText, c.wrapped.inText) << printed.toStdString();

        const QString pdf = dir.filePath("list.pdf");
        report->writePdf(pdf);
        const QString joined = values.join(' ');
        // brokenWords looks for words of the values split across lines in the PDF text. Only the
        // 120-character token may break.
        EXPECT_EQ(reporttest::brokenWords(joined, reporttest::pdfPages(pdf).join('\n')).join(' '),
                  c.broken.join(' '));
        // A character of the text export is wider than most letters on the page, and two
        // columns that touch run their words into one.
        EXPECT_EQ(reporttest::brokenWords(joined, printed).join(' '), c.broken.join(' '));
    }
}

TEST(GridReport, ReadsRowsOfItsOwnWhileAnotherProgramChangesAndDeletesThem)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("list.tdb");
    // 1200 rows, shown in descending order, with the grid's recordset on row 5.
    writeDocuments(path, 1200);
    const auto connection = Connection::open(path);
    RecordsetGrid grid;
    grid.setRecordset(connection->openRecordset(
        "SELECT DocumentNumber, DocumentTitle FROM Documents ORDER BY DocumentNumber DESC"));
    grid.recordset()->Move(5);
    int moves = 0;
    // Counts every change of the grid's current row. The report must cause none.
    QObject::connect(grid.recordset().get(), &Recordset::currentChanged, [&] { ++moves; });

    // Another program deletes a row after the grid read its keys, and then, while the report
    // runs, changes and deletes rows the report has read and rows it has still to print.
    const auto other = Connection::open(path);
    // Deleted after the grid has read its keys but before the report is made, so the report must
    // leave QP-0100 out.
    other->execute("DELETE FROM Documents WHERE DocumentNumber = 'QP-0100'");
    const auto report = GridReport(grid, "Documents", "Master List");
    int pages = 0;
    // Called once per page by both exports. On call p it retitles rows whose rowid % 7 equals p %
    // 7 and deletes rowids 3p and 1200 − p. The first call retitles rowids 1, 8, 15 … and deletes
    // rowids 3 and 1199. Returning true lets the run go on.
    const auto changeEveryPage = [&](int, int) {
        ++pages;
        other->execute("UPDATE Documents SET DocumentTitle = 'Changed' WHERE rowid % 7 = ?",
                       {pages % 7});
        other->execute("DELETE FROM Documents WHERE rowid IN (?, ?)", {pages * 3, 1200 - pages});
        return true;
    };
    const QString txt = dir.filePath("list.txt");
    ASSERT_NO_THROW(report->exportTo(ExportKind::Text, txt, changeEveryPage));
    report->writePdf(dir.filePath("list.pdf"), changeEveryPage);
    QFile file(txt);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString printed = QString::fromUtf8(file.readAll()).simplified();

    EXPECT_GT(pages, 2);
    EXPECT_FALSE(printed.contains("Changed"));
    EXPECT_FALSE(printed.contains("QP-0100"));
    // Rows at both ends and on either side of the deleted QP-0100 must each be printed once, with
    // their original titles.
    for (const int row : {1199, 1190, 1150, 600, 101, 99, 2, 0}) {
        const QString line =
            QStringLiteral("QP-%1 Title %2").arg(row, 4, 10, QLatin1Char('0')).arg(row);
        EXPECT_EQ(printed.count(line), 1) << line.toStdString();
    }
    EXPECT_LT(printed.indexOf("QP-1199"), printed.indexOf("QP-0000")); // the grid's order
    EXPECT_EQ(moves, 0);
    EXPECT_EQ(grid.recordset()->position(), 5);
}

TEST(GridReport, PrintsTheRowsAsStoredWhenItIsMadeNotThoseTheGridRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("list.tdb");
    writeDocuments(path, 300);
    const auto connection = Connection::open(path);
    RecordsetGrid grid;
    grid.setRecordset(
        connection->openRecordset("SELECT DocumentNumber, DocumentTitle FROM Documents WHERE "
                                  "DocUser1 = ? ORDER BY DocumentNumber DESC",
                                  {"Quality"}));
    // The list has read every row, as a user who scrolled through it.
    Recordset &shown = *grid.recordset();
    // Reads column 1 of every position, so the recordset holds every row as the grid first read
    // it.
    for (int position = 0; position < shown.RecordCount(); ++position)
        shown.valueAt(position, 1);
    shown.Move(5);
    int moves = 0;
    QObject::connect(&shown, &Recordset::currentChanged, [&] { ++moves; });

    // Then another program deletes and changes rows, adds one to the query's rows and moves
    // one out of them.
    const auto other = Connection::open(path);
    other->execute("DELETE FROM Documents WHERE DocumentNumber IN ('QP-0010', 'QP-0290')");
    other->execute("UPDATE Documents SET DocumentTitle = 'Changed' WHERE DocumentNumber = "
                   "'QP-0020'");
    other->execute("UPDATE Documents SET DocUser1 = 'Production' WHERE DocumentNumber = "
                   "'QP-0030'");
    // QP-0150A joins the query's rows and sorts between QP-0151 and QP-0150 in descending order.
    // QP-0400 is in Production and stays out.
    other->execute("INSERT INTO Documents VALUES ('QP-0150A', 'Added', 'Quality'), "
                   "('QP-0400', 'Elsewhere', 'Production')");

    const auto report = GridReport(grid, "Documents", "Master List");
    const QString printed = text(*report, dir.filePath("list.txt")).simplified();
    for (const char *gone : {"QP-0010", "QP-0290", "QP-0020 Title", "QP-0030", "QP-0400"})
        EXPECT_FALSE(printed.contains(gone)) << gone;
    EXPECT_EQ(printed.count("QP-0020 Changed"), 1);
    const qsizetype added = printed.indexOf("QP-0150A Added");
    EXPECT_GT(added, printed.indexOf("QP-0151 Title 151"));
    EXPECT_LT(added, printed.indexOf("QP-0150 Title 150"));
    // 300 rows, less the two deleted and the one moved to Production, plus the one added, gives
    // 298.
    EXPECT_EQ(printed.count(QRegularExpression("QP-\\d{4}A? ")), 298);

    // The grid was not moved, nor its rows read again.
    EXPECT_EQ(moves, 0);
    EXPECT_EQ(shown.position(), 5);
    // In descending order, QP-0020 sits at position 299 − 20 = 279. The grid still shows its old
    // title there, because its cached rows were not read again.
    EXPECT_EQ(shown.valueAt(299 - 20, 1).toString(), "Title 20");
}

} // namespace
