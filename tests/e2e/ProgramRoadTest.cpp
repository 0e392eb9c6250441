// The program as a company uses it, through its real windows: users and a workgroup, a user
// record edited, a document with owners and an ordered approver list made in the new-document
// wizard, a revision made in the new-revision wizard, routed, approved by each approver
// logging in and set current, a manual built in the new-manual wizard and released as
// numbered copies, a stored query, reports previewed and exported, the settings changed, the
// database compacted and the document deleted. After each step the rows in the database file
// are checked through a connection of their own. The road runs on a new database and on the
// demonstration database.

#include "app/common/Openers.h"
#include "app/common/Program.h"
#include "app/documents/frmDocument.h"
#include "app/documents/frmMasterList.h"
#include "app/documents/frmRevision.h"
#include "app/manuals/frmManual.h"
#include "app/manuals/frmManualList.h"
#include "app/program/DatabaseCommands.h"
#include "app/program/frmPersonal.h"
#include "app/queries/frmDocumentQuery.h"
#include "app/reports/frmWizReports.h"
#include "app/users/frmUserList.h"
#include "app/users/frmUserMaintenance.h"
#include "app/users/frmWizNewUser.h"
#include "app/users/frmWorkGroupMaintenance.h"
#include "dataserver/Rights.h"
#include "dataserver/vuvIVU.h"
#include "dataserver/vuvIvuDocument.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/riRozaVaroze.h"
#include "platform/data/Connection.h"
#include "platform/data/Recordset.h"
#include "platform/data/Value.h"
#include "platform/ui/AccessKeys.h"
#include "platform/ui/CommandBar.h"
#include "platform/ui/ListViewAdapter.h"
#include "platform/ui/RecordsetGrid.h"
#include "platform/ui/TreeViewAdapter.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/ui/TestProgram.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <ranges>

namespace {

/// The child `name` of `window`; throws when there is none, which ends the road there.
template <class T> T *child(const QWidget &window, const QString &name)
{
    auto *found = window.findChild<T *>(name);
    if (!found)
        throw std::runtime_error("no control " + name.toStdString() + " in " +
                                 window.objectName().toStdString());
    return found;
}

void click(const QWidget &window, const QString &button)
{
    child<QAbstractButton>(window, button)->click();
}

/// Types `text` into the line edit `name` as the user does, over what it held.
void type(const QWidget &window, const QString &name, const QString &text)
{
    auto *edit = child<QLineEdit>(window, name);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

/// The command bar of `window`.
CommandBar &commandBar(const QWidget &window)
{
    auto *bar = window.findChild<CommandBar *>();
    if (!bar)
        throw std::runtime_error("no command bar in " + window.objectName().toStdString());
    return *bar;
}

/// Triggers a tool of a window's command bar, as its menu entry or button does.
void tool(const QWidget &window, const QString &band, const QString &name)
{
    CommandBar &bar = commandBar(window);
    if (auto *menu = qobject_cast<QMenu *>(bar.band(band)))
        emit menu->aboutToShow(); // the tools' states are set as the menu opens
    QAction *action = bar.tool(band, name);
    if (!action || !action->isEnabled())
        throw std::runtime_error("tool " + name.toStdString() + " of " + band.toStdString() +
                                 " is not there or not enabled");
    action->trigger();
}

/// Triggers the tool of the band "bndReports" that runs the report `report`.
void reportTool(const QWidget &window, const QString &report)
{
    for (QAction *action : commandBar(window).tools("bndReports")) {
        if (action->objectName() == "AutoReport" && captionOf(action->text()) == report) {
            action->trigger();
            return;
        }
    }
    throw std::runtime_error("no report " + report.toStdString() + " in " +
                             window.objectName().toStdString());
}

/// Presses a wizard's Next until its panel `panel` is shown.
void nextPanel(const QWidget &wizard, int panel)
{
    auto *panels = child<QStackedWidget>(wizard, "Panels");
    for (int step = 0; panels->currentIndex() != panel; ++step) {
        if (step > panels->count())
            throw std::runtime_error("the wizard does not reach panel " + std::to_string(panel));
        click(wizard, "Command1_2");
    }
}

/// Checks the rows of the check list `name` whose texts are `texts`.
void checkRows(const QWidget &window, const QString &name, const QStringList &texts)
{
    auto *list = child<ListViewAdapter>(window, name);
    for (const QString &text : texts) {
        const QList<QTreeWidgetItem *> found = list->findItems(text, Qt::MatchExactly);
        if (found.isEmpty())
            throw std::runtime_error("no row " + text.toStdString() + " in " + name.toStdString());
        found.first()->setCheckState(0, Qt::Checked);
    }
}

/// Clicks the grid's row whose `field` is `value`, as the user does.
void clickRow(RecordsetGrid &grid, const QString &field, const QString &value)
{
    const std::shared_ptr<Recordset> rs = grid.recordset();
    if (!rs)
        throw std::runtime_error("the grid " + grid.objectName().toStdString() + " shows no rows");
    for (int row = 0; row < rs->RecordCount(); ++row) {
        if (fieldText(rs->valueAt(row, field)) == value) {
            grid.scrollTo(grid.model()->index(row, 0));
            const QRect cell = grid.visualRect(grid.model()->index(row, grid.columnAt(1)));
            QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
            if (fieldText(rs->value(field)) != value)
                throw std::runtime_error("the click did not select " + value.toStdString());
            return;
        }
    }
    throw std::runtime_error("no row " + value.toStdString() + " in the grid");
}

/// Selects the row keyed or tagged `tag` of a list view.
void selectTagged(ListViewAdapter &list, const QString &tag)
{
    for (int row = 0; row < list.topLevelItemCount(); ++row) {
        QTreeWidgetItem *item = list.topLevelItem(row);
        if (KeyedTreeWidget::tag(item).toString() == tag || KeyedTreeWidget::key(item) == tag) {
            list.setCurrentItem(item);
            return;
        }
    }
    throw std::runtime_error("no row " + tag.toStdString() + " in " +
                             list.objectName().toStdString());
}

/// The one loaded window of class `Window`.
template <class Window> Window *loaded(Program &program)
{
    Window *found = nullptr;
    for (QObject *window : program.windows().windows()) {
        if (auto *each = qobject_cast<Window *>(window))
            found = each;
    }
    if (!found)
        throw std::runtime_error("the window is not loaded");
    return found;
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) < 0)
        throw std::runtime_error("cannot write " + path.toStdString());
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

/// A program folder with the shipped report files and the demonstration database, a data
/// folder for the road's database and files, and the program on the scripted services.
class ProgramRoad : public ::testing::Test
{
protected:
    ProgramRoad() : t(makeProgramFolder(programDir)) {}

    ~ProgramRoad() override
    {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->objectName() == QLatin1String("ReportPreview"))
                window->close();
        }
        if (program().oZAD)
            CloseDatabase(program());
        delete frmPersonal::loaded(program());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    Program &program() { return t.program(); }
    QString dataPath(const QString &name) const { return dataDir.filePath(name); }

    // --- Checking the file -------------------------------------------------------------------

    /// The first value `sql` reads from the database file, through a connection of its own.
    QVariant stored(const QString &sql, const QVariantList &params = {}) const
    {
        return Connection::open(database)->scalar(sql, params);
    }
    int count(const QString &table, const QString &where, const QVariantList &params = {}) const
    {
        return stored("SELECT count(*) FROM " + table + " WHERE " + where, params).toInt();
    }
    QString userId(const QString &name) const
    {
        return fieldText(stored("SELECT UserID FROM Users WHERE UserName = ?", {name}));
    }

    // --- The steps of the road ---------------------------------------------------------------

    /// The login window's answer: `user` typed, no password, then "Login".
    static ScriptedDialogs::Handler logInWindow(const QString &user)
    {
        return [user](QDialog &dialog) {
            dialog.show();
            type(dialog, "Text1", user);
            type(dialog, "Text2", {});
            click(dialog, "cmdLogin");
            return dialog.result();
        };
    }

    /// Logs `user` in to the road's database through the login window, as "Open Database"
    /// does. The owner keeps the options a database gives its first user: every wizard, and
    /// questions before deleting.
    void logIn(const QString &user)
    {
        t.dialogs.expect("frmLogin", logInWindow(user));
        QString path = database;
        OpenDatabaseFile(program(), path);
        ASSERT_TRUE(program().oZAD);
        ASSERT_EQ(program().oZAD->DataServer()->Profile()->UserID(), userId(user));
    }

    /// A new database made with "New Database", its first user `owner`.
    void createDatabase()
    {
        database = dataPath("Plant.tdb");
        frmPersonal::instance(program()).Setup();
        t.messages.expect("Tessivo will now create a new database file.");
        t.files.answer(database);
        for (int login = 0; login < 2; ++login) // the creation's login, then the opening's
            t.dialogs.expect("frmLogin", logInWindow(owner));
        QString path;
        DatabaseCommand(program(), DatabaseCommands::New, path);
        ASSERT_TRUE(program().oZAD);
        EXPECT_EQ(count("Users", "UserName = ?", {owner}), 1);
        EXPECT_GT(count("ZADReporting", "1 = 1"), 0);
    }

    /// The demonstration database, copied into the data folder.
    void openDemoDatabase()
    {
        database = dataPath("Tessivo Demo.tdb");
        ASSERT_TRUE(QFile::copy(QStringLiteral(TESSIVO_DEMO_DATABASE), database));
        frmPersonal::instance(program()).Setup();
        logIn(owner);
    }

    /// The workgroup "Road Crew" made in the workgroup window, with the rights to see the
    /// document list and the documents' details.
    void makeWorkgroup()
    {
        t.dialogs.expect("frmWorkGroupMaintenance", [](QDialog &dialog) {
            dialog.show();
            child<QAction>(dialog, "New Workgroup")->trigger();
            auto *groups = child<QComboBox>(dialog, "Combo1");
            EXPECT_EQ(groups->currentText(), "Road Crew");
            auto *rights = child<TreeViewAdapter>(dialog, "TreeView1");
            for (int right : {urViewDocumentList, urviewdocumentdetail})
                rights->findKey(QString::number(right))->setCheckState(0, Qt::Checked);
            dialog.close();
            return dialog.result();
        });
        t.dialogs.expect("frmGetInfo", [](QDialog &dialog) {
            dialog.show();
            type(dialog, "Text1", "Road Crew");
            click(dialog, "cmdOK");
            return dialog.result();
        });
        ShowWorkGroupMaintenance(program());
        EXPECT_EQ(stored("SELECT Access FROM ZADGroups WHERE GroupName = 'Road Crew'").toString(),
                  TestDatabase::accessString({urViewDocumentList, urviewdocumentdetail}));
    }

    /// The user `name` made with the new-user wizard from the user list, in "Road Crew".
    void makeUser(const QString &name)
    {
        t.dialogs.expect("frmWizNewUser", [name](QDialog &dialog) {
            dialog.show();
            type(dialog, "txtUserName", name);
            nextPanel(dialog, 3);
            auto *groups = child<QComboBox>(dialog, "cmbWorkGroups");
            groups->setCurrentIndex(groups->findText("Road Crew"));
            click(dialog, "Command1_0");
            return dialog.result();
        });
        ShowUserList(program(), nullptr, {});
        tool(*loaded<frmUserList>(program()), "Standard", "AddUser");
        // The wizard's end shows the new user in the user window.
        auto *window = loaded<frmUserMaintenance>(program());
        ASSERT_TRUE(window && window->isVisible());
        EXPECT_EQ(child<QLineEdit>(*window, "txtUserName")->text(), name);
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(count("Users INNER JOIN ZADProfiles ON Users.UserID = ZADProfiles.UserID "
                        "INNER JOIN ZADGroups ON ZADProfiles.GroupID = ZADGroups.GroupID",
                        "Users.UserName = ? AND GroupName = 'Road Crew'", {name}),
                  1);
    }

    /// The user `name` opened from the user list, given a title and saved as the window
    /// closes.
    void editUser(const QString &name)
    {
        ShowUserList(program(), nullptr, {});
        frmUserList &users = *loaded<frmUserList>(program());
        clickRow(*child<RecordsetGrid>(users, "gridUsers"), "UserName", name);
        tool(users, "Standard", "Edit");
        auto &window = *loaded<frmUserMaintenance>(program());
        ASSERT_EQ(child<QLineEdit>(window, "txtUserName")->text(), name);
        type(window, "txtTitle", "Site Inspector");
        tool(window, "bndFile", "Exit");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(stored("SELECT Title FROM Users WHERE UserName = ?", {name}).toString(),
                  "Site Inspector");
    }

    /// Opens the document list on the query "All Documents" and returns it.
    frmMasterList &documentList()
    {
        ShowMasterList(program(), nullptr, {});
        frmMasterList &list = *loaded<frmMasterList>(program());
        auto *queries = child<QComboBox>(list, "QuerySelect");
        const int all = queries->findText("All Documents");
        if (queries->currentIndex() != all) {
            queries->setCurrentIndex(all);
            emit queries->activated(all);
        }
        return list;
    }

    /// Opens the road's document from the document list.
    frmDocument &openDocument()
    {
        frmMasterList &list = documentList();
        clickRow(*child<RecordsetGrid>(list, "TDBGrid1"), "DocumentID", documentId);
        tool(list, "Band2", "View");
        return *loaded<frmDocument>(program());
    }

    /// Picks the user `name` in the user list that `window` opened in pick mode.
    void pickUser(const QString &name)
    {
        frmUserList &users = *loaded<frmUserList>(program());
        clickRow(*child<RecordsetGrid>(users, "gridUsers"), "UserName", name);
        tool(users, "Standard", "Add To");
    }

    /// A new document made in the new-document wizard from the document list: controlled,
    /// with its file, owned by its creator and `secondOwner`, approved by `approvers` in that
    /// order. The wizard's end shows it in the document window.
    void makeDocument()
    {
        t.dialogs.expect("frmWizNewDoc", [this](QDialog &dialog) {
            dialog.show();
            type(dialog, "txtDocTitle", "Road Safety Procedure");
            type(dialog, "txtDocNum", "RSP-100");
            writeFile(documentFile, "revision A");
            type(dialog, "txtLocation", documentFile);
            nextPanel(dialog, 2);
            EXPECT_TRUE(child<QCheckBox>(dialog, "Check1")->isChecked());
            nextPanel(dialog, 7);
            checkRows(dialog, "listviewRevisors", {owner, secondOwner});
            nextPanel(dialog, 8);
            checkRows(dialog, "listViewApprovers", approvers); // routed as the list shows them
            click(dialog, "Command1_0");
            return dialog.result();
        });
        tool(documentList(), "Band2", "New");
        documentId =
            fieldText(stored("SELECT DocumentID FROM Documents WHERE DocumentNumber = 'RSP-100'"));
        ASSERT_FALSE(documentId.isEmpty());
        frmDocument &window = *loaded<frmDocument>(program());
        EXPECT_EQ(child<QLineEdit>(window, "txtDocTitle")->text(), "Road Safety Procedure");
        window.close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        EXPECT_EQ(count("Documents",
                        "DocumentID = ? AND DocumentTitle = 'Road Safety Procedure' AND "
                        "Location = ? AND Controlled <> 0 AND RevisionLevel = 'Rev A'",
                        {documentId, documentFile}),
                  1);
        EXPECT_EQ(count("Revisions", "DocumentID = ? AND RevisionStatus = 1", {documentId}), 1);
        EXPECT_EQ(stored("SELECT group_concat(UserName, ',') FROM (SELECT UserName FROM Owners "
                         "INNER JOIN Users ON Owners.UserID = Users.UserID WHERE DocumentID = ? "
                         "ORDER BY UserName)",
                         {documentId})
                      .toString()
                      .split(','),
                  sorted({owner, secondOwner}));
        EXPECT_EQ(stored("SELECT group_concat(UserName, ',') FROM (SELECT UserName FROM Routing "
                         "INNER JOIN Users ON Routing.UserID = Users.UserID WHERE DocumentID = ? "
                         "ORDER BY ListOrder)",
                         {documentId})
                      .toString()
                      .split(','),
                  approvers);
    }

    /// A second document, for the manual: the wizard finished on its first panel, so its
    /// creator is its only owner and its first revision is current.
    void makeSecondDocument()
    {
        t.dialogs.expect("frmWizNewDoc", [](QDialog &dialog) {
            dialog.show();
            type(dialog, "txtDocTitle", "Road Inspection Form");
            type(dialog, "txtDocNum", "RIF-200");
            click(dialog, "Command1_0");
            return dialog.result();
        });
        tool(documentList(), "Band2", "New");
        loaded<frmDocument>(program())->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        formId =
            fieldText(stored("SELECT DocumentID FROM Documents WHERE DocumentNumber = 'RIF-200'"));
        ASSERT_FALSE(formId.isEmpty());
        EXPECT_EQ(stored("SELECT group_concat(UserID) FROM Owners WHERE DocumentID = ?", {formId})
                      .toString(),
                  userId(owner));
        EXPECT_EQ(count("Documents INNER JOIN Revisions ON CurrentRevID = RevisionID",
                        "Documents.DocumentID = ? AND RevisionStatus = 1", {formId}),
                  1);
    }

    /// "status/position" of the road's revision as stored.
    QString revisionState() const
    {
        return stored("SELECT RevisionStatus || '/' || RoutingStatus FROM Revisions WHERE "
                      "RevisionID = ?",
                      {revisionId})
            .toString();
    }

    /// Opens the road's document from the main window's view of the documents the user
    /// approves, as an approver does.
    frmDocument &openDocumentToApprove()
    {
        frmPersonal &main = *frmPersonal::loaded(program());
        auto *views = child<QComboBox>(main, "SelectView");
        views->setCurrentIndex(3);
        emit views->activated(3);
        auto *tree = child<TreeViewAdapter>(main, "TreeViewPersonal");
        QTreeWidgetItem *node = tree->findKey("D" + documentId);
        if (!node)
            throw std::runtime_error("the document is not among those to approve");
        tree->setCurrentItem(node);
        tool(main, "Band2", "View");
        return *loaded<frmDocument>(program());
    }

    /// Opens the road's revision from its document's window.
    frmRevision &openRevision(frmDocument &document)
    {
        child<QTabWidget>(document, "SSTab1")->setCurrentIndex(1);
        selectTagged(*child<ListViewAdapter>(document, "listviewRevisions"),
                     QString::number(revisionId));
        tool(document, "bndRev", "Edit Revision Data");
        return *loaded<frmRevision>(program());
    }

    /// Revision B made in the new-revision wizard from the document window, as a working copy
    /// of the document's file, edited, then routed for approval.
    void makeRevision()
    {
        t.dialogs.expect("frmWizNewRev", [this](QDialog &dialog) {
            dialog.show();
            type(dialog, "txtRevisionLabel", "B");
            nextPanel(dialog, 3); // the working copy is the way offered first
            type(dialog, "Text1", revisionFile);
            nextPanel(dialog, 4);
            click(dialog, "Command1_2"); // Next on the last panel: done
            return dialog.result();
        });
        frmDocument &document = openDocument();
        child<QTabWidget>(document, "SSTab1")->setCurrentIndex(1);
        tool(document, "bndRev", "Add Revision");
        // The wizard's end shows the new revision in its window.
        frmRevision &revision = *loaded<frmRevision>(program());
        revisionId =
            stored("SELECT max(RevisionID) FROM Revisions WHERE DocumentID = ?", {documentId})
                .toInt();
        EXPECT_EQ(child<QLineEdit>(revision, "txtRevisionLevel")->text(), "B");
        click(revision, "Command1");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(count("Revisions", "RevisionID = ? AND RevisionLevel = 'B' AND Location = ?",
                        {revisionId, revisionFile}),
                  1);
        EXPECT_EQ(revisionState(), "2/0");
        EXPECT_EQ(readFile(revisionFile), "revision A");
        writeFile(revisionFile, "revision B");

        t.messages.expect("Would you like to send a notification to the first approver?",
                          MsgAnswer::Yes);
        tool(openRevision(openDocument()), "bndRevision", "Route Revision for Approval");
        EXPECT_EQ(revisionState(), "3/1");
        EXPECT_EQ(count("ApprovalRouting", "RevID = ?", {revisionId}), approvers.size());
    }

    /// Each approver logs in and approves in turn.
    void approve()
    {
        for (int turn = 0; turn < approvers.size(); ++turn) {
            SCOPED_TRACE(approvers.at(turn).toStdString());
            logIn(approvers.at(turn));
            frmRevision &revision = openRevision(openDocumentToApprove());
            selectTagged(*child<ListViewAdapter>(revision, "lstViewApprovals"),
                         userId(approvers.at(turn)));
            // Asked of the last approver too; the data server then tells the revision's owner.
            t.messages.expect("Would you like to send a notification to the next approver?",
                              MsgAnswer::Yes);
            tool(revision, "bndApproval", "Approve");
            EXPECT_EQ(count("ApprovalRouting", "RevID = ? AND UserID = ? AND ApprovalStatus = 1",
                            {revisionId, userId(approvers.at(turn))}),
                      1);
        }
        EXPECT_EQ(revisionState(), QString("4/%1").arg(approvers.size()));
    }

    /// The owner sets the approved revision current: its file replaces the document's.
    void setCurrent()
    {
        logIn(owner);
        frmRevision &revision = openRevision(openDocument());
        t.messages.expect("Would you like to save a copy of the old revision", MsgAnswer::No)
            .expect("Would you like to send actions to notify the users of this document",
                    MsgAnswer::Yes);
        tool(revision, "bndRevision", "Set as Current Revision");
        EXPECT_EQ(readFile(documentFile), "revision B");
        EXPECT_EQ(stored("SELECT CurrentRevID || '/' || RevisionLevel FROM Documents WHERE "
                         "DocumentID = ?",
                         {documentId})
                      .toString(),
                  QString("%1/B").arg(revisionId));
        EXPECT_EQ(revisionState().left(2), "1/");
    }

    /// The hard copies of the road's manual as stored: "holder copy number", by number.
    QStringList manualCopies() const
    {
        return stored("SELECT group_concat(Copy, ',') FROM (SELECT DISTINCT UserName || ' ' || "
                      "CopyNumber AS Copy FROM Personals INNER JOIN Users ON Personals.UserID = "
                      "Users.UserID WHERE ManualID = ? AND HardCopy <> 0 ORDER BY CopyNumber)",
                      {manualId})
            .toString()
            .split(',', Qt::SkipEmptyParts);
    }
    /// The documents of the road's manual as stored, in its order.
    QStringList manualContents() const
    {
        return stored("SELECT group_concat(DocumentID, ',') FROM (SELECT DocumentID FROM "
                      "ManualContents WHERE ManualID = ? ORDER BY Position)",
                      {manualId})
            .toString()
            .split(',', Qt::SkipEmptyParts);
    }

    /// The manual "Road Manual" made in the new-manual wizard from the manual list with the
    /// road's document; in the manual window the second document is added from the document
    /// list, hard copies released to three users picked in the user list, and one collected.
    void makeManual()
    {
        t.dialogs.expect("frmWizNewMan", [](QDialog &dialog) {
            dialog.show();
            type(dialog, "txtDocTitle", "Road Manual");
            nextPanel(dialog, 2);
            checkRows(dialog, "ListView1", {"Road Safety Procedure"});
            click(dialog, "Command1_0");
            return dialog.result();
        });
        ShowManualList(program(), nullptr, {});
        tool(*loaded<frmManualList>(program()), "Band2", "Add");
        manualId =
            fieldText(stored("SELECT ManualID FROM Manuals WHERE ManualName = 'Road Manual'"));
        ASSERT_FALSE(manualId.isEmpty());
        EXPECT_EQ(manualContents(), QStringList{documentId});
        frmManual &window = *loaded<frmManual>(program());
        ASSERT_EQ(window.ManualID(), manualId);

        tool(window, "bndPopupDocs", "Add Documents");
        frmMasterList &documents = *loaded<frmMasterList>(program());
        clickRow(*child<RecordsetGrid>(documents, "TDBGrid1"), "DocumentID", formId);
        tool(documents, "Band2", "Add to Personal ");
        EXPECT_EQ(manualContents(), (QStringList{documentId, formId}));

        const QStringList holders = {approvers.at(0), approvers.at(1), secondOwner};
        QStringList copies;
        for (const QString &holder : holders) {
            tool(window, "bndPopupUsers", "Release to Users");
            pickUser(holder);
            copies << holder + QString(" %1").arg(copies.size() + 1, 4, 10, QChar('0'));
            EXPECT_EQ(manualCopies(), copies);
        }
        // Each copy holds every document of the manual.
        EXPECT_EQ(count("Personals", "ManualID = ? AND HardCopy <> 0", {manualId}), 6);

        selectTagged(*child<ListViewAdapter>(window, "listviewUsers"), userId(holders.at(1)));
        t.messages.expect("Are you sure you want to collect the manual copy from " + holders.at(1),
                          MsgAnswer::Yes);
        tool(window, "bndPopupUsers", "Remove User");
        copies.removeAt(1);
        EXPECT_EQ(manualCopies(), copies);
        tool(window, "bndFile", "Close");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    /// A stored document query written in the query writer that selects the road's document.
    void writeQuery()
    {
        tool(documentList(), "Band2", "Query");
        auto &writer = *loaded<frmDocumentQuery>(program());
        t.dialogs.expect("frmGetInfo", [](QDialog &dialog) {
            dialog.show();
            type(dialog, "Text1", "Road documents");
            click(dialog, "cmdOK");
            return dialog.result();
        });
        click(writer, "cmdNew");
        type(writer, "txtfield_1", "RSP-");
        child<QComboBox>(writer, "Combo1_2")->setCurrentIndex(1); // Contains
        click(writer, "cmdSave");
        writer.close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const qint32 id =
            stored("SELECT QueryID FROM DocumentQuerys WHERE QueryName = 'Road documents'").toInt();
        ASSERT_GT(id, 0);
        const auto selected = program().oZAD->Document()->Records(id, "DocumentID");
        ASSERT_EQ(selected->RecordCount(), 1);
        EXPECT_EQ(fieldText(selected->value("DocumentID")), documentId);
    }

    /// Exports the report preview shown as text to `name` in the data folder and returns the
    /// text.
    QByteArray exportPreview(const QString &name)
    {
        QWidget *preview = nullptr;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->objectName() == "ReportPreview" && window->isVisible())
                preview = window;
        }
        if (!preview)
            throw std::runtime_error("no report preview");
        const QString path = dataPath(name);
        t.files.answer(path, "Text (*.txt)");
        t.messages.expect("The report was exported to the file \"" + path + "\".");
        child<QAction>(*preview, "Export")->trigger();
        return readFile(path);
    }

    /// The document list's report of its documents, previewed from the list's report band.
    void reportDocuments()
    {
        reportTool(documentList(), "Document List");
        const QByteArray text = exportPreview("documents.txt");
        for (const char *shown : {"Road Safety Procedure", "RSP-100", "Road Inspection Form"})
            EXPECT_TRUE(text.contains(shown)) << shown << "\n" << text.toStdString();
    }

    /// The user list report previewed from the report wizard, opened from the document
    /// list's report band, and exported as text.
    void reportUsers()
    {
        QByteArray text;
        t.dialogs.expect("frmWizReports", [&](QDialog &dialog) {
            dialog.show();
            auto *reports = child<QListWidget>(dialog, "List1");
            reports->setCurrentItem(reports->findItems("User List", Qt::MatchExactly).value(0));
            click(dialog, "Command1_2");
            auto *queries = child<QComboBox>(dialog, "Combo1_1");
            queries->setCurrentIndex(queries->findText("All Users"));
            click(dialog, "Command1_2");
            click(dialog, "Command1_0"); // Finish: previewed
            text = exportPreview("users.txt");
            click(dialog, "Command1_3");
            return dialog.result();
        });
        frmMasterList &list = documentList();
        // The user comes back to the list from the last preview: the wizard opens over the list.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
        tool(list, "bndReports", "Report Wizard");
        for (const QString &user : approvers)
            EXPECT_TRUE(text.contains(user.toUtf8())) << text.toStdString();
    }

    /// The company's name changed in the settings window.
    void changeSettings()
    {
        t.dialogs.expect("frmAdministrator", [](QDialog &dialog) {
            dialog.show();
            auto *tree = child<TreeViewAdapter>(dialog, "TreeView1");
            tree->setCurrentItem(tree->findKey("P1"));
            type(dialog, "txtCompanyName", "Road Works Ltd");
            click(dialog, "cmdApply");
            click(dialog, "cmdCancel");
            return dialog.result();
        });
        ShowAdministrator(program());
        EXPECT_EQ(stored("SELECT CompanyName FROM ZADConfig").toString(), "Road Works Ltd");
    }

    /// The open database compacted: closed for the work, opened again, its rows kept.
    void compact()
    {
        const int documents = count("Documents", "1 = 1");
        const int users = count("Users", "1 = 1");
        t.files.answer(database);
        t.messages.expect("Compaction Completed");
        t.dialogs.expect("frmLogin", logInWindow(owner));
        QString path;
        EXPECT_TRUE(DatabaseCommand(program(), DatabaseCommands::Compact, path));
        ASSERT_TRUE(program().oZAD);
        EXPECT_EQ(stored("PRAGMA integrity_check").toString(), "ok");
        EXPECT_EQ(count("Documents", "1 = 1"), documents);
        EXPECT_EQ(count("Users", "1 = 1"), users);
    }

    /// The road's document deleted from the document list, its relations with it.
    void deleteDocument()
    {
        frmMasterList &list = documentList();
        auto *grid = child<RecordsetGrid>(list, "TDBGrid1");
        clickRow(*grid, "DocumentID", documentId);
        t.messages.expect("Are you sure you want to delete", MsgAnswer::Yes);
        QTest::keyClick(grid, Qt::Key_Delete);
        EXPECT_EQ(count("Documents", "DocumentID = ?", {documentId}), 0);
        for (const char *table : {"Owners", "Routing", "Revisions", "ManualContents", "Personals"})
            EXPECT_EQ(count(table, "DocumentID = ?", {documentId}), 0) << table;
        EXPECT_EQ(count("ApprovalRouting", "RevID = ?", {revisionId}), 0);
    }

    /// The whole road after the database is open.
    void travel()
    {
        makeWorkgroup();
        for (const QString &name : approvers | std::views::reverse)
            makeUser(name);
        makeUser(secondOwner);
        editUser(secondOwner);
        makeDocument();
        makeRevision();
        approve();
        setCurrent();
        makeSecondDocument();
        makeManual();
        writeQuery();
        reportDocuments();
        reportUsers();
        changeSettings();
        compact();
        deleteDocument();
        EXPECT_TRUE(t.messages.done());
        EXPECT_TRUE(t.dialogs.done());
    }

    QTemporaryDir programDir;
    QTemporaryDir dataDir;
    TestProgram t;
    QString database;
    QString owner;
    // In the general order, in which the wizard lists them; made the other way round.
    const QStringList approvers = {"Ada Road", "Quinn Road"};
    const QString secondOwner = QStringLiteral("Otto Road");
    const QString documentFile = dataPath("procedure.txt");
    const QString revisionFile = dataPath("procedure-B.txt");
    QString documentId;
    QString formId;
    qint32 revisionId = 0;
    QString manualId;

private:
    static QString makeProgramFolder(const QTemporaryDir &dir)
    {
        const QDir source(QStringLiteral(TESSIVO_REPORTING_DIR));
        QDir(dir.path()).mkpath("Reporting");
        for (const QString &name : source.entryList({"*.rpt"}, QDir::Files))
            QFile::copy(source.filePath(name), dir.filePath("Reporting/" + name));
        return dir.path();
    }
};

TEST_F(ProgramRoad, OnANewDatabase)
{
    owner = "Ann Founder";
    createDatabase();
    travel();
}

TEST_F(ProgramRoad, OnTheDemonstrationDatabaseAsPatSample)
{
    owner = "Pat Sample";
    openDemoDatabase();
    travel();
}

} // namespace
