/*
 * Builds the list of windows that a gallery tool can open. Each entry pairs a name with a function
 * that takes the logged-in Program and returns a top-level widget already put into one state.
 * Helpers open a form, look up a demo record by number or name through the session `program.oZAD`,
 * then pick a tab, tree node or wizard panel. Wizards are moved forward by clicking their
 * "Command1_2" button once per panel, so their data has to be loaded before the clicks. Many
 * entries depend on records of the demo database, such as "QM-001", "QP-002", named manuals and
 * stored queries. `galleryWindows` and `galleryProgramFolder` give access to the list and the
 * folder.
 */
#include "tools/window_gallery/GalleryWindows.h"

#include "app/common/Program.h"
#include "app/common/SystemInfoDialog.h"
#include "app/common/WizardDialog.h"
#include "app/common/frmFind.h"
#include "app/common/frmGetInfo.h"
#include "app/common/frmUserOptions.h"
#include "app/documents/frmDocument.h"
#include "app/documents/frmMasterList.h"
#include "app/documents/frmRevision.h"
#include "app/documents/frmWizNewDoc.h"
#include "app/documents/frmWizNewRev.h"
#include "app/manuals/frmManual.h"
#include "app/manuals/frmManualList.h"
#include "app/manuals/frmWizNewMan.h"
#include "app/program/DatabaseCommands.h"
#include "app/program/DesktopServices.h"
#include "app/program/frmAbout.h"
#include "app/program/frmLogin.h"
#include "app/program/frmNotification.h"
#include "app/program/frmPersonal.h"
#include "app/program/frmSplash.h"
#include "app/program/frmWelcome.h"
#include "app/queries/frmDocumentQuery.h"
#include "app/queries/frmManualQuery.h"
#include "app/queries/frmSaveAs.h"
#include "app/queries/frmUserQuery.h"
#include "app/reports/clsCrystalReport.h"
#include "app/reports/frmReporting.h"
#include "app/reports/frmWizReports.h"
#include "app/settings/frmAdministrator.h"
#include "app/users/frmChangePassword.h"
#include "app/users/frmSelectLoginName.h"
#include "app/users/frmUserList.h"
#include "app/users/frmUserMaintenance.h"
#include "app/users/frmWarnAgainst.h"
#include "app/users/frmWizNewUser.h"
#include "app/users/frmWorkGroupMaintenance.h"
#include "dataserver/vuvIVU.h"
#include "dataserver/vuvIVUManual.h"
#include "dataserver/vuvIvuDocument.h"
#include "dataserver/vuvIvuUser.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/ReportList.h"
#include "outside/redoda/riRozaVaroze.h"
#include "platform/data/Connection.h"
#include "platform/data/Recordset.h"
#include "platform/data/Value.h"
#include "platform/help/HelpWindow.h"
#include "platform/ui/CommandBar.h"
#include "platform/ui/FormRows.h"
#include "platform/ui/TreeViewAdapter.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStyle>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QWidget>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>

namespace {

/// A wizard of two panels, to show how the wizards are arranged.
class SampleWizard : public WizardDialog
{
public:
    explicit SampleWizard(Program &program) : WizardDialog(program)
    {
        setWindowTitle("New Item Wizard");
        // The first panel is laid out with FormRows. Wide rows span the form, and labelled rows
        // pair an object name and a caption with its field, where "&" marks the mnemonic letter.
        // `finish()` is called once every row has been added.
        auto *first = new QWidget;
        auto *rows = new FormRows(first);
        auto *heading = new QLabel("This wizard makes a new item. Enter its name and choose "
                                   "how it is kept, then press Next.");
        heading->setWordWrap(true);
        rows->addWide(heading);
        rows->addRow("Label1", "N&ame:", new QLineEdit);
        rows->addRow("Label2", "N&umber:", new QLineEdit);
        rows->addWide(new QCheckBox("&Controlled"));
        rows->finish();
        addPanel(first);
        addPanel(new QLabel("Second panel"));
    }
    // Validation and Testing accept every panel, so Next always moves on. Finished and Completed
    // close the dialog with accept, and Canceled closes it with reject.
    bool Validation(int) override { return true; }
    bool Testing(int) override { return true; }
    void LoadNecessaryData() override {}
    void Finished() override { accept(); }
    void Completed() override { accept(); }
    void Canceled() override { reject(); }
};

/// The new-user wizard on panel `panel`.
QWidget *newUserWizard(Program &program, int panel)
{
    auto *w = new frmWizNewUser(program);
    // Data is loaded before the panel is made visible, the same order that `wizardOn` keeps before
    // its Next clicks.
    w->LoadNecessaryData();
    w->setPanelVisible(panel, true);
    // The window takes its size hint but never drops below its minimum in either direction. For
    // example, a hint of 400×300 with a minimum of 450×250 gives 450×300.
    w->resize(w->sizeHint().expandedTo(w->minimumSize()));
    return w;
}

/// The workgroup window on the workgroup `group` (by name), its tab `tab` shown. A user who
/// may not maintain workgroups gets the refusal (the window is not left behind).
QWidget *workgroupWindow(Program &program, const QString &group, int tab)
{
    // The unique_ptr owns the window until the end. If `load()` or a later lookup throws, the
    // window is deleted. Ownership passes to the caller through `release()` only when every step
    // succeeds.
    auto w = std::make_unique<frmWorkGroupMaintenance>(program);
    w->load();
    auto *combo = w->findChild<QComboBox *>("Combo1");
    // `findText` gives -1 for a name that is not in the list, and `std::max` turns that into 0, so
    // the first entry is shown instead.
    combo->setCurrentIndex(std::max(0, combo->findText(group)));
    w->findChild<QTabWidget *>("SSTab1")->setCurrentIndex(tab);
    return w.release();
}

/// The stored query called `name` in the query list `comboFilters` of `writer`; 0 for none.
qint32 queryNamed(QWidget &writer, const QString &name)
{
    const auto *list = writer.findChild<QComboBox *>(QStringLiteral("comboFilters"));
    // For a missing name, `findText` gives -1. `itemData(-1)` is then an invalid QVariant, whose
    // `toInt()` is 0; this is how "0 for none" comes about.
    return list->itemData(list->findText(name)).toInt();
}

/// The report wizard with the report `report` chosen, on page `page`.
QWidget *reportWizard(Program &program, const QString &report, int page)
{
    auto *w = new frmWizReports(program);
    w->LoadNecessaryData();
    auto *list = w->findChild<QListWidget *>(QStringLiteral("List1"));
    // `findItems` returns an empty list when no title matches. `value(0)` then yields nullptr,
    // which leaves no item current.
    list->setCurrentItem(list->findItems(report, Qt::MatchExactly).value(0));
    // Each click of "Command1_2" moves the wizard one page on. Page 2 therefore takes two clicks,
    // and page 0 takes none.
    for (int step = 0; step < page; ++step)
        w->findChild<QPushButton *>(QStringLiteral("Command1_2"))->click();
    w->resize(w->sizeHint().expandedTo(w->minimumSize()));
    return w;
}

/// The wizard `w`, with its lists filled and then `prepare` run, moved on by Next to panel
/// `panel`.
QWidget *wizardOn(WizardDialog *w, int panel, const std::function<void()> &prepare = {})
{
    w->LoadNecessaryData();
    // `prepare` runs after the wizard's data is loaded and before any Next click, so whatever it
    // sets is in place when the wizard moves past those panels.
    if (prepare)
        prepare();
    for (int step = 0; step < panel; ++step)
        w->findChild<QPushButton *>(QStringLiteral("Command1_2"))->click();
    w->resize(w->sizeHint().expandedTo(w->minimumSize()));
    return w;
}

/// The new-revision wizard for the document numbered "QP-002", on `panel`; the last one
/// reached by editing the document's file.
QWidget *newRevisionWizard(Program &program, int panel)
{
    auto *w = new frmWizNewRev(program);
    // Only the first row of the lookup is read, so the demo database needs a document numbered
    // "QP-002".
    w->docid = fieldText(
        program.oZAD
            ->GetRecordset("SELECT DocumentID FROM Documents WHERE DocumentNumber = 'QP-002'")
            ->value(0));
    // With "Option5" checked, the gallery's panel 4 is reached after three clicks of Next. Panel 3
    // also takes three clicks but leaves "Option5" as it was; for example, panel 4 gives 4 - 1 = 3
    // clicks.
    if (panel == 4)
        w->findChild<QRadioButton *>(QStringLiteral("Option5"))->setChecked(true);
    return wizardOn(w, panel - (panel == 4 ? 1 : 0));
}

/// The new-manual wizard on `panel`, its first document checked.
QWidget *newManualWizard(Program &program, int panel)
{
    auto *w = new frmWizNewMan(program);
    // The lambda captures the wizard pointer. The "ListView1" tree is only checked inside
    // `prepare`, after `LoadNecessaryData` has run in `wizardOn`, and its first top-level item has
    // to exist by then.
    return wizardOn(w, panel, [w] {
        auto *documents = w->findChild<QTreeWidget *>(QStringLiteral("ListView1"));
        documents->topLevelItem(0)->setCheckState(0, Qt::Checked);
    });
}

/// The program's folder in the build: Demo/ and help/ are there.
const QString programFolder = QStringLiteral(TESSIVO_PROGRAM_FOLDER);

/// The main window of the logged-in user, showing `view`.
frmPersonal *mainWindow(Program &program, int view)
{
    auto *w = new frmPersonal(program);
    // `Setup` comes before the view is chosen. Views are counted from 1 while combo indexes start
    // at 0, so view 2 selects index 1.
    w->Setup();
    auto *chooser = w->findChild<QComboBox *>("SelectView");
    chooser->setCurrentIndex(view - 1);
    // `setCurrentIndex` does not emit `activated`, since Qt emits that signal only for user
    // choices. It is emitted here by hand so that whatever the window connected to `activated`
    // runs as if the user had picked the view.
    emit chooser->activated(view - 1);
    return w;
}

/// The window of the last report previewed.
QWidget *reportPreview()
{
    // Every top-level widget is searched, and the first visible one named "ReportPreview" is
    // returned. When there is none, a `runtime_error` is thrown, so the entry fails instead of
    // returning null.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String("ReportPreview") && window->isVisible())
            return window;
    }
    throw std::runtime_error("No report preview is shown");
}

/// A document window on the document numbered `number`, showing its tab `tab`.
QWidget *documentWindow(Program &program, const QString &number, int tab)
{
    // The number is passed as a bound parameter of the query, and only the first row's DocumentID
    // is used.
    const QString id = fieldText(
        program.oZAD
            ->GetRecordset("SELECT DocumentID FROM Documents WHERE DocumentNumber = ?", {number})
            ->value(0));
    auto *w = new frmDocument(program);
    w->LoadDocInfo(id);
    w->findChild<QTabWidget *>("SSTab1")->setCurrentIndex(tab);
    return w;
}

/// The revision window on the first revision with an approval list, showing its tab `tab`.
QWidget *revisionWindow(Program &program, int tab)
{
    auto *w = new frmRevision(program);
    // The routing rows are ordered by RevID, so the first row holds the smallest routed revision.
    // When no revision is routed, revision 1 is opened instead.
    const auto routed =
        program.oZAD->GetRecordset("SELECT RevID FROM ApprovalRouting ORDER BY RevID");
    w->SetupRevForm(routed->RecordCount() > 0 ? routed->value("RevID").toInt() : 1);
    w->findChild<QTabWidget *>("SSTab1")->setCurrentIndex(tab);
    return w;
}

/// The user window on the user who holds the most hard copies, showing its tab `tab`.
QWidget *userWindow(Program &program, int tab)
{
    // Hard copies are counted per user and ordered from most to fewest, and the first row's UserID
    // is taken. When counts tie, SQL leaves the order among the tied users open.
    const QString id = fieldText(
        program.oZAD
            ->GetRecordset("SELECT UserID FROM Personals WHERE HardCopy <> 0 GROUP BY UserID "
                           "ORDER BY COUNT(*) DESC")
            ->value(0));
    // The window is handed every user's records in `rsUsers` before `LoadData(id)` picks the user.
    auto *w = new frmUserMaintenance(program);
    w->rsUsers = program.oZAD->User()->Records(-1);
    w->LoadData(id);
    w->findChild<QTabWidget *>("SSTab1")->setCurrentIndex(tab);
    return w;
}

/// A manual window on the manual `name`, browsing every manual, showing its tab `tab`.
QWidget *manualWindow(Program &program, const QString &name, int tab)
{
    // Works like `userWindow`: the manual is found by name, and `rsManuals` is set before
    // `LoadData`.
    vuvIVU &zad = *program.oZAD;
    const QString id = fieldText(
        zad.GetRecordset("SELECT ManualID FROM Manuals WHERE ManualName = ?", {name})->value(0));
    auto *w = new frmManual(program);
    w->rsManuals = zad.Manual()->Records(-1);
    w->LoadData(id);
    w->findChild<QTabWidget *>("SSTab1")->setCurrentIndex(tab);
    return w;
}

/// The settings window on the page of the node `key`.
QWidget *settingsWindow(Program &program, const QString &key)
{
    // Both the path and the folder on the Program are pointed at the demo file before the window
    // is built, so frmAdministrator sees them on construction.
    program.cDatabasePath = programFolder + "/Demo/Tessivo Demo.tdb";
    program.cDatabaseFolder = programFolder + "/Demo/";
    auto *w = new frmAdministrator(program);
    auto *tree = w->findChild<TreeViewAdapter *>("TreeView1");
    // Keys "P0" to "P9" in the gallery entries choose the node whose page is shown.
    tree->setCurrentItem(tree->findKey(key));
    return w;
}

// Entries that share a form name and carry a "-suffix" show that same form in another tab, panel
// or record.
const QList<GalleryWindow> gallery = {
    {"frmAdministrator", [](Program &program) { return settingsWindow(program, "P0"); }},
    {"frmAdministrator-General", [](Program &program) { return settingsWindow(program, "P1"); }},
    {"frmAdministrator-Labels", [](Program &program) { return settingsWindow(program, "P2"); }},
    {"frmAdministrator-Keywords", [](Program &program) { return settingsWindow(program, "P3"); }},
    {"frmAdministrator-Reports", [](Program &program) { return settingsWindow(program, "P4"); }},
    {"frmAdministrator-DocumentOptions",
     [](Program &program) { return settingsWindow(program, "P5"); }},
    {"frmAdministrator-UserActionSettings",
     [](Program &program) { return settingsWindow(program, "P6"); }},
    {"frmAdministrator-UserLabels", [](Program &program) { return settingsWindow(program, "P7"); }},
    {"frmAdministrator-UserKeywords",
     [](Program &program) { return settingsWindow(program, "P8"); }},
    {"frmAdministrator-ActionOptions",
     [](Program &program) { return settingsWindow(program, "P9"); }},
    {"frmReporting",
     [](Program &program) {
         auto *w = new frmReporting(program);
         // The window is prepared with the ReportID of the recordset's current row, together with
         // the recordset itself.
         const auto reports = program.oZAD->DataServer()->Reporting()->Recordset();
         w->prepare(reports->value("ReportID").toInt(), reports);
         return w;
     }},
    {"HelpWindow",
     [](Program &) {
         auto *w = new HelpWindow(programFolder + "/help", Program::title() + " Help");
         w->showTopic(24);
         return w;
     }},
    {"frmGetInfo",
     [](Program &program) {
         auto *w = new frmGetInfo(program.messages());
         w->prepare("Change Column Heading",
                    "Enter the new heading for this column:", "Document Title", 50);
         return w;
     }},
    {"ReportPreview",
     [](Program &program) {
         // A new report object replaces any earlier `program.oReport`. Its file, title, formula
         // and Documents recordset are all set before `Begin(0)`. The returned widget is found by
         // `reportPreview` and is not created in this lambda.
         program.oReport = std::make_unique<clsCrystalReport>(program);
         program.oReport->ReportFile(programFolder + "/Reporting/Document List.rpt");
         program.oReport->ReportTitle("Document List");
         program.oReport->Formula("ReportTitle", "Document List");
         program.oReport->Recordset("Documents",
                                    program.oZAD->Document()->Records(1, "DocumentNumber"));
         program.oReport->Begin(0);
         return reportPreview();
     }},
    {"frmFind",
     [](Program &program) {
         auto *w = new frmFind(program);
         // The same three field names serve as both name and caption. Only "DocumentTitle" gets
         // `true` as the third argument.
         for (const char *field : {"DocumentNumber", "DocumentTitle", "RevisionLevel"})
             w->loadSearchField(field, field, QLatin1String(field) == "DocumentTitle");
         return w;
     }},
    {"frmUserOptions",
     [](Program &program) {
         auto *w = new frmUserOptions(program);
         // The options come from the "UserOptions" setting of the logged-in session's profile.
         w->setUserOptions(
             fieldText(program.oZAD->DataServer()->Profile()->Setting("UserOptions")));
         return w;
     }},
    {"WizardDialog",
     [](Program &program) {
         auto *w = new SampleWizard(program);
         // Panel 0 is shown directly. No Next clicks are needed, and `LoadNecessaryData` does
         // nothing in SampleWizard.
         w->setPanelVisible(0, true);
         w->resize(w->sizeHint().expandedTo(w->minimumSize()));
         return w;
     }},
    {"frmDocumentQuery",
     [](Program &program) {
         auto *w = new frmDocumentQuery(program);
         // The query id is taken from the form's own "comboFilters" list, so the demo database has
         // to store "Quality Procedures". A missing name passes 0 to `Setup`.
         qint32 id = queryNamed(*w, "Quality Procedures");
         w->Setup(id);
         return w;
     }},
    {"frmManualQuery",
     [](Program &program) {
         auto *w = new frmManualQuery(program);
         // Same lookup as above, in the manual query list, for "Production Manuals".
         qint32 id = queryNamed(*w, "Production Manuals");
         w->Setup(id);
         return w;
     }},
    {"frmUserQuery",
     [](Program &program) {
         auto *w = new frmUserQuery(program);
         // The form is given the session's main user and told it is a super user who may assign
         // queries. QueryID 0 is passed.
         w->User(*program.oZAD->MainUser());
         w->SuperUser(true);
         w->MayAssignQueries(true);
         w->QueryID(0);
         return w;
     }},
    {"frmWizReports",
     [](Program &program) { return reportWizard(program, "Released Copies of a Document", 0); }},
    {"frmWizReports-Released",
     [](Program &program) { return reportWizard(program, "Released Copies", 1); }},
    {"frmWizReports-ByDate",
     [](Program &program) {
         return reportWizard(program, "Document Revisions by Effective Date", 1);
     }},
    {"frmWizReports-Finish",
     [](Program &program) { return reportWizard(program, "User List", 2); }},
    {"frmWizNewDoc-0", [](Program &program) { return wizardOn(new frmWizNewDoc(program), 0); }},
    {"frmWizNewDoc-1", [](Program &program) { return wizardOn(new frmWizNewDoc(program), 1); }},
    {"frmWizNewDoc-2", [](Program &program) { return wizardOn(new frmWizNewDoc(program), 2); }},
    {"frmWizNewDoc-3", [](Program &program) { return wizardOn(new frmWizNewDoc(program), 3); }},
    {"frmWizNewDoc-4", [](Program &program) { return wizardOn(new frmWizNewDoc(program), 4); }},
    {"frmWizNewDoc-5", [](Program &program) { return wizardOn(new frmWizNewDoc(program), 5); }},
    {"frmWizNewDoc-6", [](Program &program) { return wizardOn(new frmWizNewDoc(program), 6); }},
    {"frmWizNewDoc-7", [](Program &program) { return wizardOn(new frmWizNewDoc(program), 7); }},
    {"frmWizNewDoc-8", [](Program &program) { return wizardOn(new frmWizNewDoc(program), 8); }},
    {"frmWizNewDoc-9", [](Program &program) { return wizardOn(new frmWizNewDoc(program), 9); }},
    {"frmWizNewDoc-10", [](Program &program) { return wizardOn(new frmWizNewDoc(program), 10); }},
    {"frmWizNewRev-0", [](Program &program) { return newRevisionWizard(program, 0); }},
    {"frmWizNewRev-1", [](Program &program) { return newRevisionWizard(program, 1); }},
    {"frmWizNewRev-2", [](Program &program) { return newRevisionWizard(program, 2); }},
    {"frmWizNewRev-3", [](Program &program) { return newRevisionWizard(program, 3); }},
    {"frmWizNewRev-4", [](Program &program) { return newRevisionWizard(program, 4); }},
    {"frmWizNewMan-0", [](Program &program) { return newManualWizard(program, 0); }},
    {"frmWizNewMan-1", [](Program &program) { return newManualWizard(program, 1); }},
    {"frmWizNewMan-2", [](Program &program) { return newManualWizard(program, 2); }},
    {"frmWizNewMan-3", [](Program &program) { return newManualWizard(program, 3); }},
    {"frmWizNewMan-4", [](Program &program) { return newManualWizard(program, 4); }},
    {"frmSaveAs",
     [](Program &program) {
         auto *w = new frmSaveAs(program.messages());
         // The names fill a local combo that is handed to `comboQueries`. The combo is destroyed
         // when the lambda returns, and "Engineers" is also the name the dialog offers.
         QComboBox names;
         names.addItems({"All Users", "Engineers", "Night shift"});
         w->comboQueries(names);
         w->setWindowTitle("Save Query As");
         w->setPrompt("Please enter a name for the copy of this Query:");
         w->setName("Engineers", 40);
         return w;
     }},
    {"frmMasterList", [](Program &program) { return new frmMasterList(program); }},
    {"frmDocument", [](Program &program) { return documentWindow(program, "QM-001", 0); }},
    {"frmDocument-Revisions",
     [](Program &program) { return documentWindow(program, "QM-001", 1); }},
    {"frmDocument-ReleasedCopies",
     [](Program &program) { return documentWindow(program, "QM-001", 3); }},
    {"frmDocument-Management",
     [](Program &program) { return documentWindow(program, "QM-001", 4); }},
    {"frmDocument-Uncontrolled",
     [](Program &program) { return documentWindow(program, "F-203", 1); }},
    {"frmRevision", [](Program &program) { return revisionWindow(program, 0); }},
    {"frmRevision-Approval", [](Program &program) { return revisionWindow(program, 1); }},
    {"frmUserMaintenance", [](Program &program) { return userWindow(program, 0); }},
    {"frmUserMaintenance-Copies", [](Program &program) { return userWindow(program, 1); }},
    {"frmUserMaintenance-Owns", [](Program &program) { return userWindow(program, 3); }},
    {"frmUserList",
     [](Program &program) {
         auto *w = new frmUserList(program);
         w->Setup();
         return w;
     }},
    {"frmWizNewUser", [](Program &program) { return newUserWizard(program, 0); }},
    {"frmWizNewUser-Password", [](Program &program) { return newUserWizard(program, 1); }},
    {"frmWizNewUser-Template", [](Program &program) { return newUserWizard(program, 2); }},
    {"frmWizNewUser-Workgroup", [](Program &program) { return newUserWizard(program, 3); }},
    {"frmWizNewUser-Copies", [](Program &program) { return newUserWizard(program, 4); }},
    {"frmWizNewUser-Last", [](Program &program) { return newUserWizard(program, 6); }},
    {"frmWorkGroupMaintenance",
     [](Program &program) { return workgroupWindow(program, "SuperUser (All permissions)", 0); }},
    {"frmWorkGroupMaintenance-Rights",
     [](Program &program) {
         // The first stored workgroup, after the two built-ins.
         auto *w = workgroupWindow(program, {}, 1);
         auto *combo = w->findChild<QComboBox *>("Combo1");
         // Index 2 skips the two built-in workgroups. With fewer entries, the last entry is chosen
         // instead; for example, a count of 2 gives `min(2, 1)`, which is index 1.
         combo->setCurrentIndex(std::min(2, combo->count() - 1));
         return w;
     }},
    {"frmChangePassword", [](Program &program) { return new frmChangePassword(program); }},
    {"frmWarnAgainst", [](Program &program) { return new frmWarnAgainst(program); }},
    {"frmSelectLoginName",
     [](Program &program) {
         auto *w = new frmSelectLoginName(program);
         // The list is filled directly, so the dialog shows three names without asking the
         // database.
         w->findChild<QListWidget *>("List1")->addItems({"Pat Sample", "Chris Doe", "Sam Lee"});
         return w;
     }},
    {"frmManualList", [](Program &program) { return new frmManualList(program); }},
    {"frmManual",
     [](Program &program) { return manualWindow(program, "Quality Manual and Procedures", 0); }},
    {"frmManual-Contents",
     [](Program &program) { return manualWindow(program, "Quality Manual and Procedures", 1); }},
    {"frmManual-ReleasedCopies",
     [](Program &program) { return manualWindow(program, "Quality Manual and Procedures", 2); }},
    {"frmManual-Users",
     [](Program &program) { return manualWindow(program, "Employee Safety Handbook", 3); }},
    {"frmManualList-details",
     [](Program &program) {
         auto *w = new frmManualList(program);
         w->LoadManualList(false, 2);
         return w;
     }},
    {"frmSplash", [](Program &) { return new frmSplash; }},
    {"frmWelcome", [](Program &program) { return new frmWelcome(program); }},
    {"frmLogin",
     [](Program &program) {
         auto *w = new frmLogin(program);
         // The login form is prepared with the demo user's name and the demo banner.
         w->prepare("Pat Sample",
                    "* * * Demo Database:  Please log in as Pat Sample with no password * * *");
         return w;
     }},
    {"frmAbout",
     [](Program &program) {
         // The path is set so the About window shows the demo database's file.
         program.cDatabasePath = programFolder + "/Demo/Tessivo Demo.tdb";
         return new frmAbout(program);
     }},
    {"SystemInfoDialog", [](Program &) { return new SystemInfoDialog; }},
    {"frmPersonal",
     [](Program &program) {
         // Pat's personal list with the manual opened.
         auto *w = mainWindow(program, 1);
         auto *tree = w->findChild<TreeViewAdapter *>("TreeViewPersonal");
         // The last top-level item of the personal tree is selected; with five items, that is
         // index 4.
         tree->setCurrentItem(tree->topLevelItem(tree->topLevelItemCount() - 1));
         return w;
     }},
    {"frmPersonal-NoDatabase",
     [](Program &program) {
         // The session is moved out of the Program, so `Setup` runs as if no database were open.
         // It is moved back afterwards so later entries still have a session.
         auto session = std::move(program.oZAD);
         auto *w = new frmPersonal(program);
         w->Setup();
         program.oZAD = std::move(session);
         return w;
     }},
    {"frmNotification",
     [](Program &program) {
         auto *w = new frmNotification(program);
         w->LoadActions();
         return w;
     }},
    {"frmReleaseProperties",
     [](Program &program) -> QWidget * {
         // A hard copy's properties, as the main window opens them.
         frmPersonal *main = mainWindow(program, 2);
         auto *tree = main->findChild<TreeViewAdapter *>("TreeViewPersonal");
         tree->setCurrentItem(tree->topLevelItem(0));
         // Triggering the Properties tool opens the dialog as a child of the main window. The
         // dialog is detached with its window flags kept, because deleting `main` would otherwise
         // delete it too.
         main->findChild<CommandBar *>("barMain")->tool("bndTools", "Properties")->trigger();
         auto *properties = main->findChild<QDialog *>("frmReleaseProperties");
         properties->setParent(nullptr, properties->windowFlags());
         delete main;
         return properties;
     }},
};

} // namespace

// Returns the list built once during static initialisation. The same list is returned on every
// call.
const QList<GalleryWindow> &galleryWindows()
{
    return gallery;
}

// Returns the folder that `TESSIVO_PROGRAM_FOLDER` sets at build time. The Demo and help folders
// used by the entries are found beneath it.
QString galleryProgramFolder()
{
    return programFolder;
}
