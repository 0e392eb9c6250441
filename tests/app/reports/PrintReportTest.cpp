// Printing and previewing reports through PrintReport on the demonstration database: every
// shipped report with the rows its filter code selects, the messages for what a code lacks,
// where report files may come from, and the formulas set from the configuration.
#include "app/reports/PrintReport.h"

#include "app/reports/clsCrystalReport.h"
#include "dataserver/vuvIVU.h"
#include "platform/data/DataError.h"
#include "platform/data/Recordset.h"
#include "platform/data/Value.h"
#include "platform/report/Report.h"
#include "tests/platform/report/ReportTestSupport.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ui/DemoProgram.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPointer>
#include <gtest/gtest.h>

using namespace reporttest;

namespace {

// The demonstration database's identifiers of documents and manuals hold the time it was
// made, so the arguments name them by number and name; print() looks their identifiers up.
const QString qualityManual = QStringLiteral("QM-001");
// Looked up by ManualName in the Manuals table, so print() hands PrintReport that row's ManualID.
// The two users below are passed as they stand as the user argument and are not looked up.
const QString safetyHandbook = QStringLiteral("Employee Safety Handbook");
const QString tom = QStringLiteral("User6");
const QString elena = QStringLiteral("User7");
// The braces and spaces check that a form number is printed exactly as stored; every shipped
// report is added with it and must show it in both the report's text and the PDF.
const QString formNumber = QStringLiteral("F-100 {rev 2}");

/// What a window passes to PrintReport besides the report and the print flag; `document` and
/// `manual` by their number and name.
struct Arguments
{
    // The fields follow PrintReport's argument order, and the cases set them with designated
    // initializers, which must name fields in this order. A field that is left out keeps its empty
    // or zero default.
    QString sort{}, user{};
    qint32 userQuery = 0;
    QString document{};
    qint32 documentQuery = 0;
    QString manual{};
    qint32 manualQuery = 0;
    qint32 revision = 0;
    // PrintReport takes the dates by reference and can write them back, filling empty ones with
    // the widest range. print() passes its own copy, so a caller who needs the written-back dates
    // must call PrintReport directly.
    QString firstDate{}, lastDate{};
};

/// The identifier of the row of `table` whose `column` is `value`; empty for an empty value.
QString idOf(vuvIVU &session, const char *table, const char *key, const char *column,
             const QString &value)
{
    // An empty argument means none was given. Querying for it would also trip the EXPECT_FALSE
    // below.
    if (value.isEmpty())
        return {};
    // The table, key and column come from this file's literals and are formatted into the
    // statement. Only the value is bound as a parameter, so quotes in a document number need no
    // escaping.
    const auto row = session.GetRecordset(
        QString("SELECT %1 FROM %2 WHERE %3 = ?").arg(key, table, column), {value});
    // A number or name missing from the demonstration database fails the test here. The function
    // still returns empty, so the print goes on and the report's own checks show what that caused.
    EXPECT_FALSE(row->Eof()) << value.toStdString();
    return row->Eof() ? QString() : row->value(key).toString();
}

// Takes the arguments by value so the lookups can swap the number and name for identifiers without
// touching the shared static case table. toPrinter false previews the report instead of printing
// it.
void print(Program &program, qint32 reportId, Arguments a, bool toPrinter = true)
{
    // The program's open session, the same database PrintReport reads, so the looked-up
    // identifiers match its rows.
    vuvIVU &session = *program.oZAD;
    a.document = idOf(session, "Documents", "DocumentID", "DocumentNumber", a.document);
    a.manual = idOf(session, "Manuals", "ManualID", "ManualName", a.manual);
    // The empty argument before toPrinter is left empty in every call in this file.
    PrintReport(program, reportId, a.sort, a.user, a.userQuery, a.document, a.documentQuery,
                a.manual, a.manualQuery, a.revision, a.firstDate, a.lastDate, {}, toPrinter);
}

// One shipped report, the window arguments that select its rows, and texts its output must hold.
struct Case
{
    // Chooses the shipped report through addShippedReport and also names the test instance. It is
    // not the parameter index.
    int code;
    Arguments arguments;
    /// Texts the printed report holds.
    QStringList expected;
    /// Texts that come in this order.
    QStringList inOrder = {};
};

// A function-local static, built on first use and shared by the parameterised test and its name
// generator, so both see the same entries.
const QList<Case> &cases()
{
    // Codes 7 to 9 have no entry here, so from the eighth entry on the index and the code differ:
    // index 7 runs code 10 and index 18 runs code 21.
    static const QList<Case> all = {
        {0,
         {.document = qualityManual},
         {"Document Revision History", "QM-001", "Quality Manual", "First issue.",
          "Updated for the new organisation", "Revisions: 4", "Document Number"},
         {"First issue.", "Scope widened"}},
        {1,
         {.sort = "DocumentNumber DESC", .documentQuery = 2},
         {"Document List", "Quality Procedures", "Control of Documents", "Documents listed: 10",
          "Department"},
         {"QP-012", "QP-001"}},
        {2,
         {.manual = safetyHandbook},
         {"Manual Contents", "Employee Safety Handbook", "Hazard Communication",
          "Lockout and Tagout", "Documents in the manual: 4"}},
        {3,
         {.manualQuery = 2},
         {"Manual List", "Production Manuals", "Shop Floor Work Instructions",
          "Manuals listed: 1"}},
        {4,
         {.user = tom},
         {"Released Copies Held by a User", "Tom Okafor", "tom.okafor@northbrook.example", "QP-011",
          "F-207", "Hard copies held: 2", "E-mail"}},
        {5,
         {.userQuery = 1},
         {"User List", "All Users", "Omar Haddad", "Quality Manager", "Users listed: 12"}},
        {6,
         {.revision = 2},
         {"Revision Detail", "QM-001", "Scope widened to the second machining cell.", "03/07/2022",
          "Requested By"}},
        {10,
         {.manual = safetyHandbook},
         {"Released Copies", "Ben Abbott", "Sam Castillo", "Holders: 4", "Copies: 16"}},
        {11,
         {.document = qualityManual},
         {"Released Copies of a Document", "Quality Manual", "Rita Jansen", "Holders: 4",
          "Copies: 4"}},
        {12,
         {.document = qualityManual},
         {"Users of a Document", "Pat Sample", "Holders: 1", "Copies: 2"}},
        {13, {.document = qualityManual}, {"Owners of a Document", "Dana Whitfield", "Owners: 1"}},
        {14,
         {.document = qualityManual},
         {"Approvers of a Document", "Pat Sample", "Marcus Lee", "Approvers: 3"}},
        {15,
         {.document = qualityManual},
         {"Manuals Containing a Document", "Quality Manual and Procedures", "Manuals: 1"}},
        {16,
         {.manual = safetyHandbook},
         {"Released Copies of a Manual", "Employee Safety Handbook", "Omar Haddad", "Holders: 4",
          "Copies: 16"}},
        {17,
         {.manual = safetyHandbook},
         {"Users of a Manual", "Elena Novak", "Holders: 1", "Copies: 4"}},
        {18,
         {.user = elena},
         {"Manuals and Documents a User Uses", "Elena Novak", "WI-113", "F-211", "Entries: 4"}},
        {19,
         {.user = tom},
         {"Documents a User Owns", "Tom Okafor", "Approved Supplier List", "Documents owned: 4"}},
        {20,
         {.user = tom},
         {"Documents a User Approves", "Tom Okafor", "F-208", "Documents to approve: 3"}},
        // The dates are those of two revisions each, which lie on the bounds and are left out.
        {21,
         {.documentQuery = 1, .firstDate = "3/7/2022", .lastDate = "10/15/2022"},
         {"Document Revisions by Effective Date", "Documents: 60", "Revisions: 26"}},
    };
    // The static lives until the program ends, so the returned reference stays valid for every
    // parameter.
    return all;
}

// googletest makes a new fixture for each parameter, so each code runs against its own DemoProgram
// and database.
class ShippedReport : public ::testing::TestWithParam<int>
{
protected:
    DemoProgram demo;
};

TEST_P(ShippedReport, PrintsTheRowsItsFilterCodeSelects)
{
    // GetParam() is an index into cases(), from 0 to 18.
    const Case &c = cases()[GetParam()];
    // Stores the form number with the report. It is later expected in the printed text.
    const qint32 id = demo.addShippedReport(c.code, formNumber);
    // The database's logo, as the settings window keeps it.
    QImage logo(90, 30, QImage::Format_RGB32);
    logo.fill(Qt::darkGreen);
    // Written into the database folder before printing, so the report finds a readable logo of
    // known size.
    ASSERT_TRUE(logo.save(demo.databaseFolder() + "/Logo.BMP", "BMP"));
    const QString pdf = demo.folder() + "/printed.pdf";
    // Printing is sent to this file before print() runs, so the pages can be read back below with
    // pdfPages and pdfImages.
    demo.printTo(pdf);
    print(demo.program(), id, c.arguments);
    ASSERT_TRUE(demo.t.dialogs.done());
    // Checked before dereferencing, because the report object exists only if PrintReport got as
    // far as building it.
    ASSERT_TRUE(demo.program().oReport && demo.program().oReport->report());
    // Going by the message, the one expected entry stands for page 1 and the logo's 90 by 30 size.
    // It shows the logo is placed once, on the first page only.
    EXPECT_EQ(pdfImages(pdf), QStringList{"1:90x30"}) << "the logo heads the first page";

    // A copy, so the appended texts below leave the static case unchanged for later parameters.
    QStringList expected = c.expected;
    // The company name, form number and page footer are expected from every shipped report, in
    // addition to the case's own texts.
    expected << "Northbrook Precision Components" << formNumber << "Page 1 of";
    // Pages are joined with form feeds so a value cannot match by running from one page onto the
    // next. The report's own text and the PDF are both checked, so rendering cannot drop a value
    // unseen.
    const QString text = textPages(*demo.program().oReport->report()).join("\f");
    const QString printed = pdfPages(pdf).join("\f");
    for (const QString &value : expected) {
        EXPECT_TRUE(text.contains(value)) << value.toStdString() << "\n" << text.toStdString();
        EXPECT_TRUE(printed.contains(value)) << value.toStdString() << "\n"
                                             << printed.toStdString();
    }
    if (!c.inOrder.isEmpty()) {
        // Only the first two entries are compared. In case 1, for example, the sort DocumentNumber
        // DESC must put QP-012 before QP-001.
        EXPECT_LT(text.indexOf(c.inOrder[0]), text.indexOf(c.inOrder[1])) << text.toStdString();
    }
}

// Range(0, 19) gives indices 0 to 18, one per entry of cases().
INSTANTIATE_TEST_SUITE_P(EveryFilterCode, ShippedReport, ::testing::Range(0, 19),
                         [](const ::testing::TestParamInfo<int> &info) {
                             // Names each instance by report code, for example index 7 becomes
                             // Code10, so a failure names the report rather than its position.
                             return "Code" + std::to_string(cases()[info.param].code);
                         });

/// A report whose rows come in the order of a window, and what makes the order tell.
struct OrderCase
{
    int code;
    Arguments arguments;
    /// Statements run on the database first.
    QStringList setUp;
    /// Texts the report prints in this order.
    QStringList inOrder;
};

// Each report lists its rows as its description and the window it is printed from do: the
// approvers in approval order (as the document's Management tab), the owners as the document
// lists them, a list's rows in the list's sort order, and a document's revisions by date.
TEST(ReportOrder, RowsComeInTheOrderOfTheirWindow)
{
    // Each case inserts rows or picks documents whose window order differs from a plain order, so
    // a report that ignored its window's order would print the texts out of sequence.
    const QList<OrderCase> cases = {
        // WI-102: Marcus Lee approves first, Pat Sample (the older user) second.
        {14, {.document = "WI-102"}, {}, {"Marcus Lee", "Pat Sample"}},
        // QP-018: Elena Novak was made owner before Rita Jansen, the older user.
        {13, {.document = "QP-018"}, {}, {"Elena Novak", "Rita Jansen"}},
        // Within a title, the user list's sort order; by counter Dana Whitfield comes first.
        {5,
         {.sort = "UserName", .userQuery = 1},
         {"INSERT INTO Users (UserID, UserName, Title) VALUES ('User99', 'Aaron Zimmer', "
          "'Quality Manager')"},
         {"Aaron Zimmer", "Dana Whitfield"}},
        // The document list's sort order (by title the order is the reverse), and a revision
        // entered late with an earlier date among the others by its date.
        {21,
         {.sort = "DocumentNumber DESC",
          .documentQuery = 1,
          .firstDate = "1/1/2022",
          .lastDate = "12/31/2024"},
         {"INSERT INTO Revisions (DocumentID, RevisionLevel, EffectiveDate, ChangeDescription, "
          "RevisionStatus) SELECT DocumentID, 'B1', '2022-05-01 00:00:00', 'Back-dated note.', 3 "
          "FROM Documents WHERE DocumentNumber = 'QM-001'"},
         {"WI-118", "QP-021", "QM-001", "Scope widened", "Back-dated note.", "Updated for the new",
          "F-211"}},
    };
    // Each case builds its own DemoProgram, so rows inserted by one case's set-up never reach
    // another case.
    for (const OrderCase &c : cases) {
        SCOPED_TRACE(c.code);
        DemoProgram demo;
        // Runs before the report is added and printed, so the inserted user or revision is among
        // the rows selected.
        for (const QString &statement : c.setUp)
            demo.program().oZAD->Execute(statement);
        const qint32 id = demo.addShippedReport(c.code);
        // Printing goes to a file, because print() prints by default and otherwise would need the
        // print dialog.
        demo.printTo(demo.folder() + "/printed.pdf");
        print(demo.program(), id, c.arguments);
        ASSERT_TRUE(demo.program().oReport && demo.program().oReport->report());
        const QString text = textPages(*demo.program().oReport->report()).join("\f");
        // Each value is searched from just after the previous match, so the values must appear in
        // this sequence. For example, a match at 10 makes the next search start at 11.
        qsizetype last = -1;
        for (const QString &value : c.inOrder) {
            // Starting past the last match means a text that occurs twice is matched at its later
            // place when it must come later.
            const qsizetype at = text.indexOf(value, last + 1);
            EXPECT_GT(at, last) << value.toStdString() << " after the one before\n"
                                << text.toStdString();
            // If a value is missing, at is -1 and the EXPECT fails. max keeps last at the earlier
            // match, so the texts after it are still checked from the right place.
            last = std::max(last, at);
        }
    }
}

/// The preview window on the screen; null when there is none.
QWidget *visiblePreview()
{
    // Returns the first visible top-level window named ReportPreview. A hidden one does not count.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() == "ReportPreview" && window->isVisible())
            return window;
    }
    return nullptr;
}

class PrintingReports : public ::testing::Test
{
protected:
    /// The text of the last report as it would print.
    QString printedText() { return textPages(*demo.program().oReport->report()).join("\f"); }

    // Each test gets a fresh DemoProgram and its database.
    DemoProgram demo;
};

TEST_F(PrintingReports, WithoutWhatItsCodeNeedsTheCodeIsToldAndNothingPrints)
{
    // Each case gives arguments that lack what its code filters on, for example code 0 gets a user
    // but no document, and names the message that must be shown.
    const struct
    {
        int code;
        Arguments arguments;
        const char *message;
    } cases[] = {
        {0, {.user = tom}, "No Document Specified"},
        {1, {.manualQuery = 1}, "No Documents Specified"},
        {2, {.document = qualityManual}, "No Manual Specified"},
        {3, {.documentQuery = 1}, "No Manuals Specified"},
        {4, {.document = qualityManual}, "No User Specified"},
        {5, {.user = tom}, "No Users Specified"},
        {6, {.document = qualityManual}, "No Revisions Specified"},
        {10, {.revision = 2, .firstDate = "1/1/2020"}, "No records specified"},
        {11, {}, "No Document Specified"},
        {12, {}, "No Document Specified"},
        {13, {}, "No Document Specified"},
        {14, {}, "No Document Specified"},
        {15, {}, "No Document Specified"},
        {16, {.document = qualityManual}, "No Manuals Specified"},
        {17, {}, "No Manuals Specified"},
        {18, {}, "No User Specified"},
        {19, {}, "No User Specified"},
        {20, {}, "No User Specified"},
    };
    // All cases share one DemoProgram, and each adds a new report row, so the report object left
    // by the previous case can be compared.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        const qint32 id = demo.addShippedReport(c.code);
        // Kept only as an address to compare against. The old report may be gone after the print.
        const clsCrystalReport *before = demo.program().oReport.get();
        // The message is expected before print() because PrintReport shows it during the call.
        demo.t.messages.expect(c.message);
        print(demo.program(), id, c.arguments);
        const Message &shown = demo.t.messages.shown().last();
        EXPECT_EQ(shown.text, c.message);
        EXPECT_EQ(shown.icon, MsgIcon::Exclamation);
        EXPECT_TRUE(shown.title.isEmpty()); // the program's title
        // The new report replaced the last one and stays unprinted.
        EXPECT_NE(demo.program().oReport.get(), before);
    }
    // Over all cases, no print dialog was run, so nothing went to print.
    EXPECT_TRUE(demo.t.dialogs.run().isEmpty());
}

TEST_F(PrintingReports, AStoredQueryDeletedMeanwhileIsRefusedAndNothingPrints)
{
    vuvIVU &session = *demo.program().oZAD;
    // Query 2 is deleted after the program opened, so the reports below still refer to it.
    session.Execute("DELETE FROM DocumentQuerys WHERE QueryID = 2");
    session.Execute("DELETE FROM ManualQuerys WHERE QueryID = 2");
    const struct
    {
        int code;
        Arguments arguments;
    } cases[] = {{1, {.documentQuery = 2}}, {3, {.manualQuery = 2}}, {10, {.documentQuery = 2}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        const qint32 id = demo.addShippedReport(c.code);
        // The refusal leaves PrintReport as a DataError. If the call returns, the report went
        // ahead, which the test reports as a failure.
        try {
            print(demo.program(), id, c.arguments);
            ADD_FAILURE() << "printed as if the query selected everything";
        } catch (const DataError &error) {
            EXPECT_EQ(error.description(), "This query no longer exists: it was deleted.");
        }
    }
    EXPECT_TRUE(demo.t.dialogs.run().isEmpty());
}

TEST_F(PrintingReports, WithoutAReadableLogoTheReportPrintsWithoutOne)
{
    const qint32 id = demo.addShippedReport(5);
    const QString pdf = demo.folder() + "/printed.pdf";
    demo.printTo(pdf);
    // With no logo file in the database folder, the report prints without an image and without a
    // warning.
    print(demo.program(), id, {.userQuery = 1});
    EXPECT_EQ(pdfImages(pdf), QStringList());
    EXPECT_EQ(demo.t.messages.shown().size(), 1); // where the file went, nothing else

    QFile broken(demo.databaseFolder() + "/Logo.BMP");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // Starts like a bitmap but cannot be read as one, so the logo is present yet unreadable.
    broken.write("BM not a bitmap");
    broken.close();
    // Only the start of the text is given here. Its end is checked below, once the message has
    // been shown.
    demo.t.messages.expect("The report logo ");
    demo.printTo(pdf);
    print(demo.program(), id, {.userQuery = 1});
    ASSERT_TRUE(demo.t.messages.done());
    // Index 1 is the second message of this test, since index 0 said where the first printed file
    // went.
    EXPECT_TRUE(demo.t.messages.shown().at(1).text.endsWith("The report is printed without it."));
    EXPECT_EQ(pdfImages(pdf), QStringList());
    // The rows still printed despite the unreadable logo.
    EXPECT_TRUE(printedText().contains("Users listed: "));
}

TEST_F(PrintingReports, ACancelledPrintDialogPrintsNothing)
{
    const qint32 id = demo.addShippedReport(5);
    // No printTo here, so the print dialog appears, and rejecting it cancels the print.
    demo.t.dialogs.expect("PrintDialog", QDialog::Rejected);
    print(demo.program(), id, {.userQuery = 1});
    EXPECT_TRUE(demo.t.dialogs.done());
    // Cancelling shows no message, not even the one saying where a printed file went.
    EXPECT_TRUE(demo.t.messages.shown().isEmpty());
}

TEST_F(PrintingReports, WithoutDatesEveryRevisionBetweenTheWidestDatesIsListed)
{
    const qint32 id = demo.addShippedReport(21);
    QString first, last;
    demo.printTo(demo.folder() + "/printed.pdf");
    // Calls PrintReport directly, because print() would discard the written-back dates.
    PrintReport(demo.program(), id, {}, {}, 0, {}, 1, {}, 0, 0, first, last, {}, true);
    // Empty dates are replaced with the widest range and written back into the caller's strings.
    EXPECT_EQ(first, "1/1/1900");
    EXPECT_EQ(last, "12/31/9999");
    EXPECT_TRUE(printedText().contains("Revisions: 81")) << printedText().toStdString();
}

TEST_F(PrintingReports, ADateThatCannotBeReadIsRefused)
{
    const qint32 id = demo.addShippedReport(21);
    // One text is an impossible month and day. The other starts with a readable year-month-day
    // date but carries quotes and a statement after it. Both must give the same refusal as any
    // text that is not a date.
    for (const QString date : {"31/31/2022", "2022-03-07'; DROP TABLE Revisions; --"}) {
        demo.t.messages.expect("First date: \"" + date +
                               "\" is not a date.  Please type it as month/day/year");
        // Only the first date is set, so the message names the first date.
        QString first = date, last;
        PrintReport(demo.program(), id, {}, {}, 0, {}, 1, {}, 0, 0, first, last, {}, true);
        EXPECT_EQ(demo.t.messages.shown().last().icon, MsgIcon::Exclamation);
    }
    EXPECT_TRUE(demo.t.dialogs.run().isEmpty());
}

TEST_F(PrintingReports, ACodeWithoutRowsPrintsTheFormulasAlone)
{
    // Two codes that select no rows, and a null code, all run through the same checks.
    for (const QVariant &code : {QVariant(7), QVariant(9), nullValue()}) {
        SCOPED_TRACE(code.toString().toStdString());
        const qint32 id = demo.addReport("Cover Sheet", "Document List.rpt", code, formNumber);
        demo.printTo(demo.folder() + "/printed.pdf");
        // Arguments that would select rows for other codes, to show these codes still load no
        // table.
        print(demo.program(), id, {.user = tom, .document = qualityManual, .documentQuery = 1});
        const Report &report = *demo.program().oReport->report();
        for (const QString &table : reportTableNames())
            EXPECT_FALSE(report.tableData(table)) << table.toStdString();
        EXPECT_TRUE(printedText().contains("Cover Sheet"));
        EXPECT_TRUE(printedText().contains(formNumber));
        // The count formula still prints, showing zero.
        EXPECT_TRUE(printedText().contains("Documents listed: 0"));
    }
}

TEST_F(PrintingReports, ReportFilesComeFromTheDatabaseFolderThenTheReportingFolder)
{
    // A report of the database's own, with the name of a shipped one, is found first.
    QFile shipped(demo.programFolder() + "/Reporting/Document List.rpt");
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    QByteArray own = shipped.readAll();
    // Changes one formula text so the printed output shows which copy of the file was used.
    own.replace("Documents listed: %1", "Our documents: %1");
    QFile copy(demo.databaseFolder() + "/Document List.rpt");
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write(own);
    copy.close();

    // Its file name matches the shipped report, so finding the changed text shows the database
    // folder is searched first.
    const qint32 id = demo.addReport("Document List", "Document List.rpt", 1);
    demo.printTo(demo.folder() + "/printed.pdf");
    print(demo.program(), id, {.documentQuery = 1});
    // Query 1 selects 60 documents, the same count case 21 shows.
    EXPECT_TRUE(printedText().contains("Our documents: 60"));

    // A location stored with backslashes, below the program's folder.
    const qint32 below = demo.addReport("Document List", "Reporting\\Manual List.rpt", 3);
    demo.printTo(demo.folder() + "/printed.pdf");
    print(demo.program(), below, {.manualQuery = 1});
    EXPECT_TRUE(printedText().contains("Manuals listed: 3"));
}

TEST_F(PrintingReports, ALocationOutsideTheReportFoldersIsRefused)
{
    // Report files that exist, outside the folders reports may come from.
    const QString outside = demo.folder() + "/outside.rpt";
    ASSERT_TRUE(QFile::copy(demo.programFolder() + "/Reporting/User List.rpt", outside));
    // A copy in the program folder itself rather than in its Reporting folder, which is still
    // outside the allowed folders.
    ASSERT_TRUE(QFile::copy(outside, demo.programFolder() + "/Program List.rpt"));
    // A link inside the database folder that points outside, so it is refused by where the file
    // really lies.
    ASSERT_TRUE(QFile::link(outside, demo.databaseFolder() + "/linked.rpt"));
    const QString refused =
        "lies outside the database folder and the program's Reporting folder.  Please edit the "
        "report settings in the database maintenance.";
    // Relative paths climbing out with either separator, an absolute path, a climb through a
    // subfolder, a drive path, the link and the program-folder copy are all refused with the same
    // text.
    for (const QString &location :
         {QString("../outside.rpt"), QString("..\\outside.rpt"), outside,
          QString("sub/../../outside.rpt"), QString("C:\\Reports\\outside.rpt"),
          QString("linked.rpt"), QString("Program List.rpt")}) {
        SCOPED_TRACE(location.toStdString());
        const qint32 id = demo.addReport("User List", location, 5);
        demo.t.messages.expect(refused);
        print(demo.program(), id, {.userQuery = 1});
        EXPECT_EQ(demo.t.messages.shown().last().icon, MsgIcon::None);
        // The refusal comes before any report object is made.
        EXPECT_FALSE(demo.program().oReport);
    }
    EXPECT_TRUE(demo.t.dialogs.run().isEmpty());
}

TEST_F(PrintingReports, AMissingLocationOrFileIsTold)
{
    const struct
    {
        QString location;
        const char *message;
    } cases[] = {
        {"", "Report Location is not specified.  Please edit the report settings in the database "
             "maintenance."},
        {"Missing.rpt",
         "Report Not Found.  Please edit the report settings in the database maintenance."},
        {"Reporting", "Report Not Found.  Please edit the report settings in the database "
                      "maintenance."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.location.toStdString());
        const qint32 id = demo.addReport("User List", c.location, 5);
        demo.t.messages.expect(c.message);
        print(demo.program(), id, {.userQuery = 1});
        EXPECT_EQ(demo.t.messages.shown().last().text, c.message);
        EXPECT_EQ(demo.t.messages.shown().last().icon, MsgIcon::None);
        EXPECT_FALSE(demo.program().oReport); // never made
    }
    // An unknown report does nothing.
    print(demo.program(), 9999, {.userQuery = 1});
    EXPECT_EQ(demo.t.messages.shown().size(), 3);
}

TEST_F(PrintingReports, ABrokenReportFileIsToldWithItsPlace)
{
    QFile broken(demo.databaseFolder() + "/Broken.rpt");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The JSON names a graph item in the detail band, and the expected message ends with the file
    // name and the path of the field it could not use.
    broken.write(
        R"({"summary": {"title": "Broken"}, "tables": {"Users": ["UserName"]},
                     "bands": {"detail": {"table": "Users", "items": [{"kind": "graph"}]}}})");
    broken.close();
    const qint32 id = demo.addReport("Broken", "Broken.rpt", 5);
    demo.t.messages.expect("This report is not configured correctly.\n\nPlease update the report "
                           "configuration \nusing the Database Maintenance function\n\nBroken.rpt: "
                           "bands.detail.items[0].kind");
    print(demo.program(), id, {.userQuery = 1});
    EXPECT_EQ(demo.t.messages.shown().last().icon, MsgIcon::Information);
    EXPECT_TRUE(demo.t.dialogs.run().isEmpty());
}

TEST_F(PrintingReports, FormulaValuesArePrintedAsTheyStand)
{
    // Quotes, braces, markup, a backslash and non-ASCII letters, each of which a formula or text
    // renderer might read as syntax or mangle.
    const QString company = QStringLiteral("Acme \"Tools\" {Ltd} & <b>C:\\p</b> Zürich €");
    const QString caption = QStringLiteral("\"No.\" {=1+1} \\ ü");
    vuvIVU &session = *demo.program().oZAD;
    session.Execute("UPDATE ZADConfig SET CompanyName = ?", {company});
    session.Execute("UPDATE DocumentConfig SET DocumentNumber = ?", {caption});
    // Reread by a new login, as the program does when it opens a database.
    demo.t.login("Provider=Tessivo.SQLite;Data Source=" + demo.program().cDatabasePath,
                 "Pat Sample");
    // The report's title and form number also carry quotes, braces and a backslash, and must print
    // unchanged.
    const qint32 id = demo.addReport("Quotes \" and {braces} \\ ü", "Document Revision History.rpt",
                                     0, "\"F-1\"");
    demo.printTo(demo.folder() + "/printed.pdf");
    print(demo.program(), id, {.document = qualityManual});
    const QString text = printedText();
    for (const QString &value :
         {company, caption, QString("Quotes \" and {braces} \\ ü"), QString("\"F-1\"")})
        EXPECT_TRUE(text.contains(value)) << value.toStdString() << "\n" << text.toStdString();
}

TEST_F(PrintingReports, ThePreviewStaysUntilTheNextReportReplacesIt)
{
    const qint32 id = demo.addShippedReport(5);
    // Previews instead of printing, so no printTo or print dialog is needed.
    print(demo.program(), id, {.userQuery = 1}, false);
    // A QPointer becomes null when its widget is destroyed, which lets the test see whether the
    // first preview was closed and deleted.
    const QPointer<QWidget> first = visiblePreview();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->windowTitle(), "User List");

    // A second preview of the same report must replace the first one rather than sit beside it.
    print(demo.program(), id, {.userQuery = 1}, false);
    EXPECT_FALSE(first); // the first report's preview went with it
    EXPECT_TRUE(visiblePreview());
}

} // namespace
