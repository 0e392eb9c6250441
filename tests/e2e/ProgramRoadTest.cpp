// The program as a company uses it, through its real windows: users and a workgroup, a
// document with owners and an ordered approver list, a revision routed, approved by each
// approver logging in and set current, a stored query, a report previewed and exported, the
// settings changed, the database compacted and the document deleted. After each step the rows
// in the database file are checked through a connection of their own. The road runs on a new
// database and on the demonstration database.
//
// Still to come on this road, with the windows that are being built: the new-document and
// new-revision wizards (the steps below turn the wizard options off and create through the
// windows' direct paths), the user window (the new-user wizard's last message says it is not
// available yet) and a manual built and released as numbered copies.

#include "app/admin/frmDocumentQuery.h"
#include "app/admin/frmWizReports.h"
#include "app/documents/frmDocument.h"
#include "app/documents/frmMasterList.h"
#include "app/documents/frmRevision.h"
#include "app/shell/DatabaseCommands.h"
#include "app/shell/Openers.h"
#include "app/shell/Program.h"
#include "app/shell/frmPersonal.h"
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
#include "platform/ui/CommandBar.h"
#include "platform/ui/ListViewAdapter.h"
#include "platform/ui/RecordsetGrid.h"
#include "platform/ui/TreeViewAdapter.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/ui/TestProgram.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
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

/// Triggers a tool of a window's command bar, as its menu entry or button does.
void tool(const QWidget &window, const QString &band, const QString &name)
{
    auto *bar = window.findChild<CommandBar *>();
    if (!bar)
        throw std::runtime_error("no command bar in " + window.objectName().toStdString());
    if (auto *menu = qobject_cast<QMenu *>(bar->band(band)))
        emit menu->aboutToShow(); // the tools' states are set as the menu opens
    QAction *action = bar->tool(band, name);
    if (!action || !action->isEnabled())
        throw std::runtime_error("tool " + name.toStdString() + " of " + band.toStdString() +
                                 " is not there or not enabled");
    action->trigger();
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
    /// does, with the options the road needs: the new-user wizard and questions before
    /// deleting on, the other wizards off.
    void logIn(const QString &user)
    {
        t.dialogs.expect("frmLogin", logInWindow(user));
        QString path = database;
        OpenDatabaseFile(program(), path);
        ASSERT_TRUE(program().oZAD);
        ASSERT_EQ(program().oZAD->DataServer()->Profile()->UserID(), userId(user));
        useDirectCreation();
    }

    /// Until the new-document and new-revision wizards are built, documents and revisions are
    /// created on the windows' direct paths (the wizard options off); the wizards' steps will
    /// replace this.
    void useDirectCreation()
    {
        program().oZAD->DataServer()->Profile()->setSetting("UserOptions", "0010100");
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
        useDirectCreation();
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
            auto *panels = child<QStackedWidget>(dialog, "Panels");
            while (panels->currentIndex() < 3)
                click(dialog, "Command1_2");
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

    /// A new document from the document list, typed in its window with its file, owned by
    /// its creator and `secondOwner`, approved by `approvers` in that order.
    void makeDocument()
    {
        tool(documentList(), "Band2", "New");
        frmDocument &window = *loaded<frmDocument>(program());
        documentId = fieldText(stored("SELECT max(DocumentID) FROM Documents WHERE "
                                      "DocumentTitle = '<New Document>'"));
        ASSERT_FALSE(documentId.isEmpty());
        type(window, "txtDocTitle", "Road Safety Procedure");
        type(window, "txtDocNum", "RSP-100");
        writeFile(documentFile, "revision A");
        type(window, "txtDocLocation", documentFile);

        child<QTabWidget>(window, "SSTab1")->setCurrentIndex(4);
        tool(window, "bndOwnerPopup", "Add Owners");
        pickUser(secondOwner);
        tool(window, "bndApproverPopup", "Add Approvers");
        for (const QString &approver : approvers)
            pickUser(approver);
        window.close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        EXPECT_EQ(count("Documents",
                        "DocumentID = ? AND DocumentTitle = 'Road Safety Procedure' AND "
                        "DocumentNumber = 'RSP-100' AND Location = ? AND Controlled <> 0",
                        {documentId, documentFile}),
                  1);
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

    /// Revision B with its own file, made in the document window and routed for approval.
    void makeRevision()
    {
        frmDocument &document = openDocument();
        child<QTabWidget>(document, "SSTab1")->setCurrentIndex(1);
        tool(document, "bndRev", "Add Revision");
        frmRevision &revision = *loaded<frmRevision>(program());
        revisionId =
            stored("SELECT max(RevisionID) FROM Revisions WHERE DocumentID = ?", {documentId})
                .toInt();
        type(revision, "txtRevisionLevel", "B");
        writeFile(revisionFile, "revision B");
        type(revision, "txtLocation", revisionFile);
        click(revision, "Command1");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(count("Revisions", "RevisionID = ? AND RevisionLevel = 'B' AND Location = ?",
                        {revisionId, revisionFile}),
                  1);
        EXPECT_EQ(revisionState(), "2/0");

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

    /// The user list report previewed from the report wizard and exported as text.
    void reportUsers()
    {
        const QString exported = dataPath("users.txt");
        t.dialogs.expect("frmWizReports", [&](QDialog &dialog) {
            dialog.show();
            auto *reports = child<QListWidget>(dialog, "List1");
            reports->setCurrentItem(reports->findItems("User List", Qt::MatchExactly).value(0));
            click(dialog, "Command1_2");
            auto *queries = child<QComboBox>(dialog, "Combo1_1");
            queries->setCurrentIndex(queries->findText("All Users"));
            click(dialog, "Command1_2");
            click(dialog, "Command1_0"); // Finish: previewed
            QWidget *preview = nullptr;
            for (QWidget *window : QApplication::topLevelWidgets()) {
                if (window->objectName() == "ReportPreview" && window->isVisible())
                    preview = window;
            }
            if (!preview)
                throw std::runtime_error("no report preview");
            t.files.answer(exported, "Text (*.txt)");
            preview->findChild<QAction *>("Export")->trigger();
            click(dialog, "Command1_3");
            return dialog.result();
        });
        ShowReportWizard(program());
        const QByteArray text = readFile(exported);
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
        t.dialogs.expect("frmLogin", logInWindow(owner));
        QString path;
        EXPECT_TRUE(DatabaseCommand(program(), DatabaseCommands::Compact, path));
        ASSERT_TRUE(program().oZAD);
        useDirectCreation();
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
        for (const char *table : {"Owners", "Routing", "Revisions"})
            EXPECT_EQ(count(table, "DocumentID = ?", {documentId}), 0) << table;
        EXPECT_EQ(count("ApprovalRouting", "RevID = ?", {revisionId}), 0);
    }

    /// The whole road after the database is open.
    void travel()
    {
        makeWorkgroup();
        for (const QString &name : approvers)
            makeUser(name);
        makeUser(secondOwner);
        makeDocument();
        makeRevision();
        approve();
        setCurrent();
        writeQuery();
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
    const QStringList approvers = {"Quinn Road", "Ada Road"}; // not in alphabetical order
    const QString secondOwner = QStringLiteral("Otto Road");
    const QString documentFile = dataPath("procedure.txt");
    const QString revisionFile = dataPath("procedure-B.txt");
    QString documentId;
    qint32 revisionId = 0;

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
