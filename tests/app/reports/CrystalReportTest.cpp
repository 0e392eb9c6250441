// The report wrapper and the export formats: setting a report up, Begin's print, preview and
// e-mail export with its handling of failures, and the e-mail format of the user.
#include "app/reports/clsCrystalReport.h"
#include "app/reports/modCrystal.h"

#include "dataserver/vuvIVU.h"
#include "dataserver/vuvIVUManual.h"
#include "dataserver/vuvIVURevision.h"
#include "dataserver/vuvIvuDocument.h"
#include "outside/vavuvi/UserServer.h"
#include "platform/report/ExportFolder.h"
#include "platform/report/Report.h"
#include "platform/report/ReportError.h"
#include "tests/platform/report/ReportTestSupport.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ui/DemoProgram.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <gtest/gtest.h>

using namespace reporttest;

namespace {

// The text each Begin mode shows when the report file cannot be loaded.
// WithoutAReportFileTheUserIsToldWhy expects it followed by a blank line, the file's path and the
// system's reason.
const QString notConfigured = QStringLiteral("This report is not configured correctly.\n\n"
                                             "Please update the report configuration \n"
                                             "using the Database Maintenance function");

/// Report windows that answer as a test says: the print fails `printFailures` times, and a
/// run's progress cancels it when `cancel` is set.
class ScriptedReportWindows : public ReportWindows
{
public:
    // Each call counts in prints, failing ones included, so one failure followed by a Retry leaves
    // prints at 2. While printFailures is above zero, each call uses up one failure and throws
    // `failure`. Once it reaches zero, the print succeeds.
    bool print(Report &) override
    {
        ++prints;
        if (printFailures > 0) {
            --printFailures;
            throw failure;
        }
        return true;
    }
    // Only counts the call and opens no window, so tests that use these windows never leave a
    // preview behind.
    QObject *preview(std::shared_ptr<Report>, const PreviewOptions &) override
    {
        ++previews;
        return nullptr;
    }
    // The callback ignores the page counts it is given and answers !cancel on every call. With
    // cancel set, the first progress report of a run stops it.
    ReportProgress progress(const QString &) override
    {
        return [this](int, int) { return !cancel; };
    }
    void closePreviews() override {}
    void pageSetup() override {}
    void setJobNotice(QWidget *, std::function<void(const QString &)>) override {}
    void showPrintJobs() override {}

    // Public so that a test can set failures and read or reset the counts between Begin calls.
    int prints = 0, previews = 0, printFailures = 0;
    bool cancel = false;
    /// What a failing print throws.
    DataError failure =
        ReportError::error(ReportError::WriteFailed, "The printer is out of paper.");
};

/// The demonstration database and its shipped reports, with the export folder of a home
/// folder of the test's own, so that tests running at once do not share it.
class CrystalReport : public ::testing::Test
{
protected:
    // Points HOME at the test's own temporary folder, so ExportFolder::defaultPath falls inside it
    // (checked in TheUsersEmailFormatNamesTheExportFile). TearDown puts back the value saved in
    // m_home.
    void SetUp() override
    {
        m_home = qgetenv("HOME");
        qputenv("HOME", home.path().toUtf8());
    }
    void TearDown() override { qputenv("HOME", m_home); }

    // The reports shipped with the demonstration program live in its Reporting subfolder.
    QString shipped(const QString &file) const
    {
        return demo.programFolder() + "/Reporting/" + file;
    }
    /// A program on the demonstration session whose report windows are `windows`.
    std::unique_ptr<Program> programWith(ReportWindows &windows)
    {
        // The program shares the demo session's recording services, so expectations set on
        // demo.t.messages and mail sent through demo.t.mail apply to it. Only the report windows
        // are swapped, and it gets a settings file of its own in the home folder.
        TestProgram &t = demo.t;
        auto program = std::make_unique<Program>(
            ProgramServices{t.messages, t.dialogs, t.files, t.help, t.shell, t.mail, t.trash,
                            windows},
            demo.programFolder(),
            std::make_unique<QSettings>(home.filePath("settings.ini"), QSettings::IniFormat));
        return program;
    }
    // A file that cannot be opened is a non-fatal failure naming the path, and the read then
    // yields empty text.
    static QString read(const QString &path)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        return QString::fromUtf8(file.readAll());
    }

    QTemporaryDir home;
    DemoProgram demo;

private:
    QByteArray m_home;
};

// The list must come in this order. `code` is compared with nAutomationFormat and `alternative`
// with nOCXformat: HTML, for example, is 24 and 20.
TEST_F(CrystalReport, TheSixExportFormats)
{
    const QList<clsReportFormat> formats = GetReportFormats();
    const struct
    {
        const char *name, *extension;
        qint16 code, alternative;
    } expected[] = {{"HTML", "htm", 24, 20},          {"HTML IE4", "htm", 25, 21},
                    {"HTML Netscape", "htm", 26, 22}, {"Text", "txt", 8, 2},
                    {"Crystal", "rpt", 1, 7},         {"Rich Text", "rtf", 4, 15}};
    // Asserting the size first stops the loop from indexing past a shorter list.
    ASSERT_EQ(formats.size(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(formats[i].cFormatName, expected[i].name);
        EXPECT_EQ(formats[i].cExtension, expected[i].extension);
        EXPECT_EQ(formats[i].nAutomationFormat, expected[i].code);
        EXPECT_EQ(formats[i].nOCXformat, expected[i].alternative);
    }
}

TEST_F(CrystalReport, TheUsersEmailFormatNamesTheExportFile)
{
    Program &program = demo.program();
    qint16 code = 0;
    QString file, folder;
    // The profiles store no e-mail format: HTML.
    EXPECT_EQ(GetEmailFormat(program), 0);
    PrepareExportFile(program, code, file, folder, false);
    EXPECT_EQ(code, 24);
    EXPECT_EQ(folder, ExportFolder::defaultPath());
    EXPECT_TRUE(folder.startsWith(home.path()));
    EXPECT_EQ(file, folder + "/Report.htm");
    PrepareExportFile(program, code, file, folder, true);
    EXPECT_EQ(code, 20);
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);

    // A database whose profiles keep one.
    program.oZAD->Execute("ALTER TABLE ZADProfiles ADD COLUMN EmailFormat INTEGER");
    // The setting indexes the format list of TheSixExportFormats. Setting 3 picks its fourth
    // entry, Text: code 8, "txt". Settings 6, 9 and -1 lie outside 0..5 and fall back to HTML:
    // code 24, "htm".
    const struct
    {
        int setting;
        qint16 code;
        const char *extension;
    } cases[] = {{0, 24, "htm"}, {3, 8, "txt"},  {4, 1, "rpt"},  {5, 4, "rtf"},
                 {6, 24, "htm"}, {9, 24, "htm"}, {-1, 24, "htm"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.setting);
        program.oZAD->Execute("UPDATE ZADProfiles SET EmailFormat = ? WHERE UserID = 'User1'",
                              {c.setting});
        EXPECT_EQ(GetEmailFormat(program), c.setting);
        PrepareExportFile(program, code, file, folder, false);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(file, folder + "/Report." + c.extension);
    }

    // Without a session there is no profile to read, and the format is HTML again.
    program.oZAD.reset();
    EXPECT_EQ(GetEmailFormat(program), 0);
}

TEST_F(CrystalReport, AnExportIsMailedWithExactlyItsOwnFiles)
{
    Program &program = demo.program();
    // Files of other origin in the export folder are neither deleted nor mailed.
    const QString folder = ExportFolder::defaultPath();
    // Report.htm already takes the default export name, so the export must pick Report-2.htm.
    // Neither foreign file may be touched or attached.
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const char *name : {"Report.htm", "notes.txt"}) {
        QFile foreign(folder + "/" + name);
        ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
        foreign.write("not ours");
    }

    clsCrystalReport report(program);
    report.ReportFile(shipped("User List.rpt"));
    // The title, quotes included, becomes the mail's subject unchanged.
    report.ReportTitle("Staff \"A-Z\"");
    report.Recordset("Users", program.oZAD->MainUser()->QueryUsers(1, {}));
    // Mode 3 exports and mails. Elsewhere in this file mode 1 prints and mode 0 previews.
    report.Begin(3);
    ASSERT_EQ(demo.t.mail.sent.size(), 1);
    const RecordingMail::Mail first = demo.t.mail.sent[0];
    EXPECT_EQ(first.subject, "Staff \"A-Z\"");
    ASSERT_EQ(first.attachments, QStringList{folder + "/Report-2.htm"});
    EXPECT_TRUE(read(first.attachments[0]).contains("Omar Haddad"));

    // The next export deletes this one's file and writes its own.
    report.Begin(3);
    ASSERT_EQ(demo.t.mail.sent.size(), 2);
    EXPECT_EQ(demo.t.mail.sent[1].attachments, first.attachments);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name),
              (QStringList{"Report-2.htm", "Report.htm", "notes.txt"}));
    EXPECT_EQ(read(folder + "/Report.htm"), "not ours");
    EXPECT_TRUE(demo.t.messages.shown().isEmpty());
}

TEST_F(CrystalReport, ACancelledRunEndsWithoutAMessage)
{
    ScriptedReportWindows windows;
    // The first progress report cancels the run, so no mail is sent, no message is shown and no
    // export file is left in the folder.
    windows.cancel = true;
    auto program = programWith(windows);
    clsCrystalReport report(*program);
    report.ReportFile(shipped("User List.rpt"));
    // The rows come from the demo program's session, although the report runs on the program made
    // with these windows.
    report.Recordset("Users", demo.program().oZAD->MainUser()->QueryUsers(1, {}));
    report.Begin(3);
    EXPECT_TRUE(demo.t.mail.sent.isEmpty());
    EXPECT_TRUE(demo.t.messages.shown().isEmpty());
    EXPECT_TRUE(QDir(ExportFolder::defaultPath()).entryList(QDir::Files).isEmpty());
}

TEST_F(CrystalReport, WithoutAReportFileTheUserIsToldWhy)
{
    clsCrystalReport report(demo.program());
    report.ReportFile(demo.folder() + "/Missing.rpt");
    // With no file loaded, report() is null. The setters that follow do nothing, Graph answers
    // false, and only killSortFields throws.
    EXPECT_FALSE(report.report());
    // Setting it up passes over the missing report.
    report.ReportTitle("Missing");
    report.Formula("Company Name", "Acme");
    report.loadDefaultFormulas(demo.program().oZAD->DataServer());
    report.Recordset("Users", demo.program().oZAD->MainUser()->QueryUsers(1, {}));
    report.GroupCondition(1);
    report.TopN(2);
    EXPECT_FALSE(report.Graph());
    try {
        report.killSortFields();
        ADD_FAILURE() << "killSortFields without a report";
    } catch (const DataError &error) {
        EXPECT_EQ(error.number(), EngineError::ObjectNotSet);
    }
    for (qint16 mode : {0, 1, 3}) {
        SCOPED_TRACE(mode);
        // The expectation is set before each Begin, because every mode shows the message once,
        // with the Information icon.
        demo.t.messages.expect(notConfigured);
        report.Begin(mode);
        const Message &shown = demo.t.messages.shown().last();
        EXPECT_EQ(shown.text, notConfigured + "\n\n" + demo.folder() +
                                  "/Missing.rpt: No such file or directory");
        EXPECT_EQ(shown.icon, MsgIcon::Information);
    }
    EXPECT_TRUE(demo.t.mail.sent.isEmpty());
    EXPECT_TRUE(demo.t.dialogs.run().isEmpty());
}

TEST_F(CrystalReport, OtherFailuresAreRetriedLeftOrPassedOver)
{
    ScriptedReportWindows windows;
    auto program = programWith(windows);
    clsCrystalReport report(*program);
    report.ReportFile(shipped("User List.rpt"));

    // Retry prints again.
    windows.printFailures = 1;
    demo.t.messages.expect("An unexpected error occurred in clsCrystal.Begin.", MsgAnswer::Retry);
    report.Begin(1);
    EXPECT_EQ(windows.prints, 2);
    EXPECT_TRUE(demo.t.messages.shown().last().text.contains("The printer is out of paper."));
    EXPECT_EQ(demo.t.messages.shown().last().buttons, MsgButtons::AbortRetryIgnore);

    // Abort leaves.
    windows.printFailures = 2;
    demo.t.messages.expect("clsCrystal.Begin", MsgAnswer::Abort);
    report.Begin(1);
    EXPECT_EQ(windows.prints, 3);

    // Ignore goes on with the next step: an export folder that cannot be made is passed
    // over, and the export that needs it fails in its turn.
    const QString folder = ExportFolder::defaultPath();
    // A plain file at the export folder's own path keeps the folder from being made. Only its
    // parent folder is created.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(folder).path()));
    QFile blocking(folder);
    ASSERT_TRUE(blocking.open(QIODevice::WriteOnly));
    blocking.close();
    // The two answers are queued in order: Ignore for the folder that could not be made, then
    // Abort for the export that fails without it. No mail is sent.
    demo.t.messages.expect("is not a folder of its own", MsgAnswer::Ignore)
        .expect("clsCrystal.Begin", MsgAnswer::Abort);
    report.Begin(3);
    EXPECT_TRUE(demo.t.mail.sent.isEmpty());
}

// A report that meets another program's save is told so in the engine's words, with Retry and
// Cancel: no unexpected error, and no step to pass over.
TEST_F(CrystalReport, AReportMeetingAnotherProgramsSaveOffersRetryAndCancel)
{
    ScriptedReportWindows windows;
    const QString busy = "Couldn't read the database \"" + demo.folder() +
                         "/qms.tdb\": another user is saving changes to it just now. Try again "
                         "in a moment.";
    // A Locked engine error replaces the scripted out-of-paper failure. Begin shows its text as it
    // stands, with Retry and Cancel only.
    windows.failure = DataError(EngineError::Locked, "Engine", busy);
    auto program = programWith(windows);
    clsCrystalReport report(*program);
    report.ReportFile(shipped("User List.rpt"));

    for (const MsgAnswer answer : {MsgAnswer::Retry, MsgAnswer::Cancel}) {
        // Both counters are reset each turn, so each answer sees exactly one failing print: Retry
        // leads to a second print, Cancel to none.
        windows.prints = 0;
        windows.printFailures = 1;
        demo.t.messages.expect(busy, answer);
        report.Begin(1);
        // done() confirms that the queued message was shown and answered.
        EXPECT_TRUE(demo.t.messages.done());
        const Message &shown = demo.t.messages.shown().last();
        EXPECT_EQ(shown.text, busy);
        EXPECT_EQ(shown.buttons, MsgButtons::RetryCancel);
        EXPECT_EQ(windows.prints, answer == MsgAnswer::Retry ? 2 : 1);
    }
}

TEST_F(CrystalReport, FormulasTakeTheirValuesAsText)
{
    clsCrystalReport report(demo.program());
    report.ReportFile(shipped("User List.rpt"));
    // The reference is taken once and read after each Formula call, so every call changes the same
    // engine report.
    const Report &engine = *report.report();
    // Quotes, braces, a backslash, an empty value and non-ASCII text must all come back unchanged.
    // A name the report lacks is not added.
    for (const QString &value :
         {QString("\"quoted\" {@formula} \\n 'x' + 1"), QString(), QString("Zürich € ✓")}) {
        report.Formula("Company Name", value);
        EXPECT_EQ(engine.formula("Company Name"), value);
    }
    report.Formula("No Such Formula", "x");
    EXPECT_FALSE(engine.formulaNames().contains("No Such Formula"));
}

TEST_F(CrystalReport, DefaultFormulasComeFromTheConfigurationLaterSourcesWinning)
{
    vuvIVU &session = *demo.program().oZAD;
    // DataSetName is a setting of every source; an empty one overrides nothing.
    session.Execute("UPDATE ZADConfig SET DataSetName = 'database'");
    session.Execute("UPDATE DocumentConfig SET DataSetName = 'documents'");
    session.Execute("UPDATE UserConfig SET DataSetName = 'users'");
    session.Execute("UPDATE ManualConfig SET DataSetName = 'manuals'");
    // Logging in again replaces oZAD, so the fresh session is the one whose sources are passed in
    // below.
    demo.t.login("Provider=Tessivo.SQLite;Data Source=" + demo.program().cDatabasePath,
                 "Pat Sample");
    vuvIVU &fresh = *demo.program().oZAD;

    const QString path = demo.folder() + "/Settings.rpt";
    // A minimal report definition in the engine's JSON form, declaring the four formulas with
    // "default" values.
    writeFile(path, R"({"formulas": {"DataSetName": "default", "Email": "default",
                                     "UserNotes": "default", "Unknown": "default"},
                        "tables": {"Users": ["UserName"]},
                        "bands": {"detail": {"table": "Users", "height": 5, "items": []}}})");
    clsCrystalReport report(demo.program());
    report.ReportFile(path);
    for (const riRozaVaroze *source :
         {fresh.DataServer(), fresh.Document()->DataServer(), fresh.MainUser()->DataServer(),
          fresh.Manual()->DataServer(), fresh.Revision()->DataServer()})
        report.loadDefaultFormulas(source);
    const Report &engine = *report.report();
    EXPECT_EQ(engine.formula("DataSetName"), "manuals");
    EXPECT_EQ(engine.formula("Email"), "E-mail");
    EXPECT_EQ(engine.formula("UserNotes"), "default"); // an empty caption
    EXPECT_EQ(engine.formula("Unknown"), "default");
    // A null source is passed over without throwing.
    report.loadDefaultFormulas(nullptr);
}

TEST_F(CrystalReport, GroupsSortFieldsAndTables)
{
    clsCrystalReport report(demo.program());
    report.ReportFile(shipped("User List.rpt")); // grouped by title
    report.Recordset("Users", demo.program().oZAD->MainUser()->QueryUsers(1, {}));
    // Rows for a table the report lacks are dropped: tableData stays null.
    report.Recordset("Nowhere", demo.program().oZAD->MainUser()->QueryUsers(1, {}));
    EXPECT_FALSE(report.report()->tableData("Nowhere"));
    // TopN and GroupCondition act on the first group. Condition 99 is out of range and leaves 4 in
    // place.
    report.TopN(1);
    report.GroupCondition(4);
    EXPECT_EQ(report.report()->definition().groups[0].topN, 1);
    EXPECT_EQ(report.report()->definition().groups[0].condition, 4);
    report.GroupCondition(99); // passed over
    EXPECT_EQ(report.report()->definition().groups[0].condition, 4);
    EXPECT_FALSE(report.Graph());

    clsCrystalReport sorted(demo.program());
    sorted.ReportFile(shipped("User Copies.rpt"));
    // User Copies has no group, so TopN is ignored. Its one sort field is cleared, and a second
    // killSortFields throws once no sort fields are left.
    sorted.TopN(1); // no group: passed over
    ASSERT_EQ(sorted.report()->definition().sortFields.size(), 1);
    sorted.killSortFields();
    EXPECT_TRUE(sorted.report()->definition().sortFields.isEmpty());
    EXPECT_THROW(sorted.killSortFields(), DataError);
}

TEST_F(CrystalReport, ThePreviewShowsTheToolsItsOptionsSwitchOn)
{
    clsCrystalReport report(demo.program());
    report.ReportFile(shipped("User List.rpt"));
    const PreviewOptions all = report.PreviewWindow();
    EXPECT_TRUE(all.showPrint && all.showExport && all.showZoom && all.showPageNavigation &&
                all.showClose);
    report.PreviewWindow().showExport = false;
    report.PreviewWindow().showPageNavigation = false;
    report.Begin(0);
    QWidget *window = nullptr;
    // Finds the visible top-level preview by object name. If more than one is open, the last one
    // listed is kept.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == "ReportPreview" && w->isVisible())
            window = w;
    }
    ASSERT_TRUE(window);
    for (const char *tool : {"Print", "ZoomIn", "Close"})
        EXPECT_TRUE(window->findChild<QAction *>(tool)->isVisible()) << tool;
    // Switching off page navigation hides both NextPage and LastPage.
    for (const char *tool : {"Export", "NextPage", "LastPage"})
        EXPECT_FALSE(window->findChild<QAction *>(tool)->isVisible()) << tool;
}

} // namespace
