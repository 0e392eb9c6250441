// The revision window on a database of its own: saving, the approval notes, the revision
// road through the window, and "Set as Current Revision" with its file step failing at each
// point.

#include "app/common/Openers.h"
#include "app/common/Program.h"
#include "app/documents/DocumentForm.h"
#include "app/documents/RevisionRecord.h"
#include "app/documents/SetCurrentRevision.h"
#include "app/documents/frmRevision.h"
#include "dataserver/Rights.h"
#include "dataserver/vuvIVU.h"
#include "dataserver/vuvIVURevision.h"
#include "dataserver/vuvIvuUser.h"
#include "outside/redoda/DataConfig.h"
#include "outside/redoda/riRozaVaroze.h"
#include "platform/data/Connection.h"
#include "platform/data/DataError.h"
#include "platform/data/LockWait.h"
#include "platform/data/Recordset.h"
#include "platform/data/Value.h"
#include "platform/files/FileOps.h"
#include "platform/files/ShareWait.h"
#include "platform/runtime/Runtime.h"
#include "platform/ui/ListViewAdapter.h"
#include "platform/ui/NullableDateEdit.h"
#include "tests/dbadmin/FileSystemLimits.h"
#include "tests/dbadmin/KillHarness.h"
#include "tests/dbadmin/SystemCallFilter.h"
#include "tests/support/ShareView.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/ui/TestProgram.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

/// A document window as the revision window sees it.
class FakeDocumentWindow : public QWidget, public DocumentForm
{
public:
    std::shared_ptr<Recordset> DocumentRows() const override { return docs; }
    QString DocumentTitle() const override { return QStringLiteral("Safety Manual"); }
    QString DocumentLocation() const override { return location; }
    void LoadRevisionsList() override { ++revisionListLoads; }
    void LoadDocInfo(const QString &DocumentID) override { docInfoLoads << DocumentID; }
    bool StoreEdits() override { return storeEdits ? storeEdits() : true; }

    std::shared_ptr<Recordset> docs;
    /// What storing the window's unstored edits does; none: nothing waits to be stored.
    std::function<bool()> storeEdits;
    QString location;
    int revisionListLoads = 0;
    QStringList docInfoLoads;
};

constexpr qint32 revA = 11; // the document's current revision
constexpr qint32 revB = 12; // being revised

/// The document "DOC1" ("Safety Manual", owned by Olga) with its file doc.txt holding "A",
/// its current revision A (11, whose file is the document's) and the revision B (12, being
/// revised by Rita, its file rev_B.txt holding "B"); approvers Ann and Bob in that order; Ann
/// holds a hard copy, Cleo has the document on her personal list. Everybody but the super user
/// Admin is in a workgroup without rights. The clock stands at 15 January 2000.
class RevisionWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        rt::setFixedNow(QDateTime(QDate(2000, 1, 15), QTime(14, 30, 59)));
        const int staff = db.addGroup("Staff", {});
        for (const char *name : {"Olga", "Ann", "Bob", "Cleo", "Rita"})
            users[name] = db.addUser(name, "", staff);
        docFile = file("doc.txt");
        revFile = file("rev_B.txt");
        write(docFile, "A");
        write(revFile, "B");
        db.execute("INSERT INTO Documents (DocumentID, DocumentTitle, Controlled, RevisionLevel, "
                   "CurrentRevID, Location) VALUES ('DOC1', 'Safety Manual', -1, 'A', ?, ?)",
                   {revA, docFile});
        addRevision(revA, "A", 1, docFile);
        addRevision(revB, "B", 2, revFile);
        db.execute("INSERT INTO Owners (DocumentID, UserID) VALUES ('DOC1', ?)", {users["Olga"]});
        db.execute("INSERT INTO Routing (DocumentID, UserID, ListOrder) VALUES ('DOC1', ?, 1), "
                   "('DOC1', ?, 2)",
                   {users["Ann"], users["Bob"]});
        db.execute("INSERT INTO Personals (UserID, DocumentID, ManualID, RevisionID, HardCopy) "
                   "VALUES (?, 'DOC1', '0', ?, -1), (?, 'DOC1', '0', ?, 0)",
                   {users["Ann"], revA, users["Cleo"], revA});
        // Actions are sent and approval requests notified, without asking, in list order;
        // holders of both kinds of copies are told of a new current revision.
        configure("00010111010");

        document = new FakeDocumentWindow;
        document->setObjectName("frmDocument");
        document->location = docFile;
        t.program().windows().add(document);
        document->show();
    }

    void TearDown() override
    {
        closeRevisionWindows();
        rt::setFixedNow(std::nullopt);
    }

    QString file(const QString &name) const { return QDir(db.folder()).filePath(name); }

    static void write(const QString &path, const QByteArray &content)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        f.write(content);
    }

    static QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    void addRevision(qint32 id, const QString &level, int status, const QVariant &location)
    {
        db.execute("INSERT INTO Revisions (RevisionID, DocumentID, RevisionLevel, RevisionStatus, "
                   "RoutingStatus, ResponsibleID, Location) VALUES (?, 'DOC1', ?, ?, 0, ?, ?)",
                   {id, level, status, users["Rita"], location});
    }

    /// Options are read when a session logs in.
    void configure(const QString &options)
    {
        db.execute("UPDATE ZADConfig SET ProgramOptions = ?", {options});
    }

    void login(const QString &name)
    {
        closeRevisionWindows();
        t.login(db.connectionString(), name);
        document->docs =
            t.program().oZAD->GetRecordset("SELECT * FROM Documents ORDER BY DocumentTitle");
    }

    frmRevision *open(qint32 revision = revB)
    {
        ShowRevision(t.program(), document, QString::number(revision));
        frmRevision *found = nullptr;
        for (QObject *window : t.program().windows().windows())
            if (auto *each = qobject_cast<frmRevision *>(window))
                found = each;
        return found;
    }

    void closeRevisionWindows()
    {
        for (QObject *window : t.program().windows().windows())
            if (auto *each = qobject_cast<frmRevision *>(window))
                each->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static QAction *tool(QWidget *window, const QString &band, const QString &name)
    {
        for (QAction *action : window->findChild<QWidget *>(band)->actions())
            if (action->objectName() == name)
                return action;
        throw std::runtime_error("no tool " + name.toStdString());
    }

    /// Opens the tool's menu, as the user does, and tells whether the tool is enabled there.
    static bool enabled(QWidget *window, const QString &band, const QString &name)
    {
        emit window->findChild<QMenu *>(band)->aboutToShow();
        return tool(window, band, name)->isEnabled();
    }

    static void click(QWidget *window, const QString &band, const QString &name)
    {
        tool(window, band, name)->trigger();
    }

    static void selectApprover(QWidget *window, const QString &userId)
    {
        auto *list = window->findChild<ListViewAdapter *>("lstViewApprovals");
        list->setCurrentItem(list->findKey(userId));
    }

    /// Logs in as `approver` and gives `decision` ("Approve" or "Reject") on the approver's
    /// own row of the revision.
    void decideAs(const char *approver, const char *decision)
    {
        login(approver);
        frmRevision *w = open();
        selectApprover(w, users[approver]);
        click(w, "bndApproval", decision);
    }

    template <typename Control> static Control *control(QWidget *window, const char *name)
    {
        return window->findChild<Control *>(name);
    }

    /// "status/position" of a revision as stored.
    QString state(qint32 id = revB) const
    {
        return db
            .scalar("SELECT RevisionStatus || '/' || RoutingStatus FROM Revisions WHERE "
                    "RevisionID = ?",
                    {id})
            .toString();
    }

    /// "CurrentRevID/RevisionLevel" of the document as stored.
    QString documentState() const
    {
        return db
            .scalar("SELECT CurrentRevID || '/' || RevisionLevel FROM Documents WHERE "
                    "DocumentID = 'DOC1'")
            .toString();
    }

    QStringList noticesTo() const
    {
        const QVariant all = db.scalar(
            "SELECT group_concat(AssigneeID, ',') FROM (SELECT AssigneeID FROM Actions ORDER BY "
            "ActionNumber)");
        return isNull(all) ? QStringList() : all.toString().split(',');
    }

    /// The old file with the old statuses, as before the command.
    void expectUnchanged()
    {
        EXPECT_EQ(read(docFile), "A");
        EXPECT_EQ(state(revA), "1/0");
        EXPECT_EQ(state(revB), "2/0");
        EXPECT_EQ(documentState(), "11/A");
        EXPECT_EQ(QDir(db.folder()).entryList({"doc.txt.*"}, QDir::Files), QStringList());
    }

    TestDatabase db;
    QMap<QString, QString> users;
    QString docFile;
    QString revFile;
    TestProgram t;
    FakeDocumentWindow *document = nullptr;
};

TEST_F(RevisionWindow, ShowsTheRevisionWithItsLabelsAndApprovers)
{
    db.execute("UPDATE RevisionConfig SET RevisionLevel = 'Issue'");
    db.execute("INSERT INTO ApprovalRouting (RevID, UserID, ListOrder, ApprovalStatus, Notes) "
               "VALUES (?, ?, 1, 1, 'Fine'), (?, ?, 2, 0, NULL)",
               {revB, users["Ann"], revB, users["Bob"]});
    login("Olga");
    frmRevision *w = open();
    EXPECT_EQ(w->windowTitle(), "Safety Manual - Issue B");
    EXPECT_EQ(control<QLineEdit>(w, "txtRevisionLevel")->text(), "B");
    EXPECT_EQ(control<QLineEdit>(w, "txtLocation")->text(), revFile);
    EXPECT_EQ(control<QLabel>(w, "lblStatus")->text(), "Being Revised by Rita");
    EXPECT_EQ(control<QLabel>(w, "label_1")->text(), "Issue");
    auto *list = control<ListViewAdapter>(w, "lstViewApprovals");
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "Ann");
    EXPECT_EQ(ListViewAdapter::imageNumber(list->topLevelItem(0)), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(2), "Fine");
    EXPECT_EQ(ListViewAdapter::imageNumber(list->topLevelItem(1)), 0);
    EXPECT_TRUE(control<QLineEdit>(w, "txtLocation")->isEnabled());

    // Someone who neither owns the document nor acts as an owner reads only.
    login("Cleo");
    w = open();
    for (const char *name : {"txtRevisionLevel", "txtUser1", "txtuser2", "txtLocation"})
        EXPECT_FALSE(control<QLineEdit>(w, name)->isEnabled()) << name;
    EXPECT_FALSE(control<QPushButton>(w, "Command3")->isEnabled());
    EXPECT_FALSE(control<NullableDateEdit>(w, "dateEffective")->isEnabled());
    EXPECT_TRUE(control<QPushButton>(w, "Command1")->isEnabled());
}

TEST_F(RevisionWindow, EscapeClosesTheWindowAsCancelDoes)
{
    login("Olga");
    frmRevision *w = open();
    auto *level = control<QLineEdit>(w, "txtRevisionLevel");
    level->setFocus();
    QTest::keyClick(level, Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
}

TEST_F(RevisionWindow, EnterInAFieldSavesAsOKDoesAndEnterOnAButtonPressesIt)
{
    login("Olga");
    frmRevision *w = open(revA);
    auto *choose = control<QPushButton>(w, "Command3");
    choose->setFocus();
    t.files.answer(QString()); // the chooser cancelled
    QTest::keyClick(choose, Qt::Key_Return);
    EXPECT_EQ(t.files.calls().size(), 1);
    EXPECT_TRUE(w->isVisible());

    auto *level = control<QLineEdit>(w, "txtRevisionLevel");
    level->setText("A2");
    level->setFocus();
    QTest::keyClick(level, Qt::Key_Return);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(db.scalar("SELECT RevisionLevel FROM Revisions WHERE RevisionID = ?", {revA}), "A2");
}

TEST_F(RevisionWindow, HelpShowsTheWindowsTopic)
{
    login("Olga");
    frmRevision *w = open();
    tool(w, "MnuBand1", "Help")->trigger();
    EXPECT_EQ(t.help.calls, QStringList({"context 102"}));
}

TEST_F(RevisionWindow, SavingAsksAboutTheRevisionFile)
{
    addRevision(13, "C", 2, QVariant());
    login("Olga");
    frmRevision *w = open(13);
    auto *location = control<QLineEdit>(w, "txtLocation");

    // A first location that names no file: No keeps the window open with nothing written.
    location->setText(file("missing.txt"));
    t.messages.expect("does not reference a valid file", MsgAnswer::No);
    w->close();
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(isNull(db.scalar("SELECT Location FROM Revisions WHERE RevisionID = 13")));
    t.messages.expect("does not reference a valid file", MsgAnswer::Yes);
    ASSERT_TRUE(w->SaveData());
    EXPECT_EQ(db.scalar("SELECT Location FROM Revisions WHERE RevisionID = 13"),
              file("missing.txt"));

    // A changed location offers to copy the file; a folder that does not exist is told, and
    // the location is kept anyway.
    write(file("missing.txt"), "C");
    location->setText(file("copy.txt"));
    t.messages.expect("would you like Tessivo to copy", MsgAnswer::Yes);
    ASSERT_TRUE(w->SaveData());
    EXPECT_EQ(read(file("copy.txt")), "C");
    location->setText(file("nowhere/copy.txt"));
    t.messages.expect("would you like Tessivo to copy", MsgAnswer::Yes)
        .expect("Unable to copy file:\r\n\r\n", MsgAnswer::OK);
    ASSERT_TRUE(w->SaveData());
    EXPECT_EQ(db.scalar("SELECT Location FROM Revisions WHERE RevisionID = 13"),
              file("nowhere/copy.txt"));

    // A cleared location may send the file to the trash; Cancel writes nothing.
    location->setText(file("copy.txt"));
    t.messages.expect("would you like Tessivo to copy", MsgAnswer::No);
    ASSERT_TRUE(w->SaveData());
    location->clear();
    t.messages.expect("The Revision Location has been cleared", MsgAnswer::Cancel);
    EXPECT_FALSE(w->SaveData());
    t.messages.pressEnter("The Revision Location has been cleared"); // No: the file stays
    ASSERT_TRUE(w->SaveData());
    EXPECT_TRUE(QFileInfo::exists(file("copy.txt")));
    EXPECT_TRUE(isNull(db.scalar("SELECT Location FROM Revisions WHERE RevisionID = 13")));
    location->setText(file("copy.txt"));
    ASSERT_TRUE(w->SaveData());
    location->clear();
    t.messages.expect("The Revision Location has been cleared", MsgAnswer::Yes);
    ASSERT_TRUE(w->SaveData());
    EXPECT_FALSE(QFileInfo::exists(file("copy.txt")));
    EXPECT_TRUE(isNull(db.scalar("SELECT Location FROM Revisions WHERE RevisionID = 13")));
    EXPECT_TRUE(t.messages.done());
}

TEST_F(RevisionWindow, TheCurrentRevisionsLevelAndDateGoToTheDocument)
{
    login("Olga");
    frmRevision *w = open(revA);
    control<QLineEdit>(w, "txtRevisionLevel")->setText("A1");
    control<NullableDateEdit>(w, "dateEffective")->setText("02/03/2000");
    control<QPushButton>(w, "Command1")->click();
    EXPECT_EQ(db.scalar("SELECT RevisionLevel FROM Revisions WHERE RevisionID = ?", {revA}), "A1");
    EXPECT_EQ(documentState(), "11/A1");
    EXPECT_EQ(db.scalar("SELECT EffectiveDate FROM Documents"), "2000-02-03 00:00:00");
    EXPECT_EQ(document->revisionListLoads, 1);

    // Nobody else may change them: the data server refuses, and the window says so once and
    // keeps the edit.
    login("Cleo");
    w = open(revA);
    control<QLineEdit>(w, "txtRevisionLevel")->setText("A2");
    t.messages.expect("You do not have the right", MsgAnswer::OK);
    EXPECT_FALSE(w->SaveData());
    EXPECT_EQ(control<QLineEdit>(w, "txtRevisionLevel")->text(), "A2");
    EXPECT_EQ(documentState(), "11/A1");
    EXPECT_EQ(db.scalar("SELECT RevisionLevel FROM Revisions WHERE RevisionID = ?", {revA}), "A1");
    EXPECT_TRUE(t.messages.done());
    control<QLineEdit>(w, "txtRevisionLevel")->setText("A1");
}

TEST_F(RevisionWindow, AnEffectiveDateThatIsNoDateIsRefusedByItsCaptionAndNothingIsStored)
{
    db.execute("UPDATE RevisionConfig SET EffectiveDate = 'Valid From'");
    db.execute("UPDATE Revisions SET EffectiveDate = '2000-01-10 00:00:00'");
    db.execute("UPDATE Documents SET EffectiveDate = '2000-01-10 00:00:00'");
    login("Olga");
    frmRevision *w = open(revA);
    control<QLineEdit>(w, "txtUser1")->setText("checked");
    const struct
    {
        const char *typed, *refusal;
    } cases[] = {
        {"31/02/2027", "Valid From: \"31/02/2027\" is not a date.  Please type it as "
                       "month/day/year, such as 12/31/"},
        // A date, but one the field does not take: the refusal says which it takes.
        {"12/31/1949",
         "Valid From must be a date from 01/01/1950 to 12/31/9999; \"12/31/1949\" is not."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        control<NullableDateEdit>(w, "dateEffective")->setText(c.typed);
        t.messages.expect(c.refusal).expect(c.refusal);
        control<QPushButton>(w, "Command1")->click();
        w->close(); // closing saves too: refused the same way, the window stays
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(db.scalar("SELECT EffectiveDate || '/' || ifnull(RevUser1, '') FROM Revisions "
                            "WHERE RevisionID = ?",
                            {revA}),
                  "2000-01-10 00:00:00/");
        EXPECT_EQ(db.scalar("SELECT EffectiveDate FROM Documents"), "2000-01-10 00:00:00");
        EXPECT_TRUE(t.messages.done());
    }
    control<NullableDateEdit>(w, "dateEffective")->clear();
}

TEST_F(RevisionWindow, TheRoadInListOrderThenSetCurrentWithHoldersNotified)
{
    login("Olga");
    frmRevision *w = open();
    EXPECT_FALSE(enabled(w, "bndRevision", "Set as Current Revision"));
    ASSERT_TRUE(enabled(w, "bndRevision", "Route Revision for Approval"));
    click(w, "bndRevision", "Route Revision for Approval");
    EXPECT_EQ(state(), "3/1");
    EXPECT_EQ(noticesTo(), QStringList{users["Ann"]});
    EXPECT_EQ(control<QLabel>(w, "lblStatus")->text(), "Awaiting Approval from Ann");

    // Bob's turn has not come.
    login("Bob");
    w = open();
    selectApprover(w, users["Bob"]);
    EXPECT_FALSE(enabled(w, "bndApproval", "Approve"));
    // A tool left enabled by a menu opened earlier: the command checks again.
    tool(w, "bndApproval", "Approve")->setEnabled(true);
    click(w, "bndApproval", "Approve");
    EXPECT_EQ(t.messages.beeps(), 1);
    EXPECT_EQ(state(), "3/1");

    for (const char *approver : {"Ann", "Bob"}) {
        login(approver);
        w = open();
        selectApprover(w, users[approver]);
        ASSERT_TRUE(enabled(w, "bndApproval", "Approve")) << approver;
        click(w, "bndApproval", "Approve");
    }
    EXPECT_EQ(state(), "4/2");
    EXPECT_EQ(noticesTo(), (QStringList{users["Ann"], users["Bob"]}));

    login("Olga");
    w = open();
    ASSERT_TRUE(enabled(w, "bndRevision", "Set as Current Revision"));
    t.messages.expect("Would you like to save a copy of the old revision", MsgAnswer::No);
    click(w, "bndRevision", "Set as Current Revision");
    EXPECT_EQ(read(docFile), "B");
    EXPECT_EQ(state(revB), "1/2");
    EXPECT_EQ(state(revA), "0/0");
    EXPECT_EQ(documentState(), "12/B");
    EXPECT_EQ(db.scalar("SELECT EffectiveDate FROM Revisions WHERE RevisionID = ?", {revB}),
              "2000-01-15 00:00:00");
    QStringList holders = noticesTo().mid(2);
    holders.sort();
    EXPECT_EQ(holders, (QStringList{users["Ann"], users["Cleo"]}));
    EXPECT_EQ(document->docInfoLoads, QStringList{"DOC1"});
    EXPECT_TRUE(control<QLabel>(w, "lblStatus")->text().startsWith("Current"));
    EXPECT_TRUE(t.messages.done());
}

// Two sessions on one file: the window's road follows what another session did since it was
// opened.
TEST_F(RevisionWindow, TheRoadActsOnTheRevisionAsAnotherSessionLeftIt)
{
    login("Admin");
    frmRevision *w = open();
    vuvIVU other;
    other.Login("Olga", "", db.connectionString());
    const auto stored = other.Revision()->GetRevRS(revB);
    other.Revision()->RouteForApproval(*stored, false);
    stored->Update();
    // The menu reads the revision again: it is routed already. A tool left enabled by a menu
    // opened before says what happened, and the window shows the revision as it now stands;
    // clicked again it only beeps, as a tool that does not apply.
    EXPECT_FALSE(enabled(w, "bndRevision", "Route Revision for Approval"));
    tool(w, "bndRevision", "Route Revision for Approval")->setEnabled(true);
    t.messages.expect("Another user changed the state of this revision since it was read");
    click(w, "bndRevision", "Route Revision for Approval");
    EXPECT_TRUE(t.messages.done());
    EXPECT_EQ(control<QLabel>(w, "lblStatus")->text(), "Awaiting Approval from Ann");
    click(w, "bndRevision", "Route Revision for Approval");
    EXPECT_EQ(t.messages.beeps(), 1);
    EXPECT_EQ(state(), "3/1");

    // Ann approves in her own session; the window, still showing her turn, does not record
    // the approval over again: it says so and shows the revision as it now stands.
    w->SetupRevForm(revB);
    vuvIVU ann;
    ann.Login("Ann", "", db.connectionString());
    const auto annRow = ann.Revision()->GetRevRS(revB);
    ASSERT_TRUE(ann.Revision()->ApproveRevision(*annRow, users["Ann"], users["Ann"],
                                                *ann.Revision()->GetRevApprovalList(revB), false));
    annRow->Update();
    ASSERT_EQ(state(), "3/2");
    selectApprover(w, users["Ann"]);
    ASSERT_TRUE(enabled(w, "bndApproval", "Approve")); // the super user may approve for anyone
    t.messages.expect("Another user changed the state of this revision");
    click(w, "bndApproval", "Approve");
    EXPECT_TRUE(t.messages.done());
    EXPECT_EQ(state(), "3/2");
    EXPECT_EQ(db.scalar("SELECT group_concat(ApprovalStatus) FROM (SELECT ApprovalStatus FROM "
                        "ApprovalRouting ORDER BY ListOrder)"),
              "1,0");
    EXPECT_EQ(control<QLabel>(w, "lblStatus")->text(), "Awaiting Approval from Bob");
}

// Another program on the same file changes the revision the window shows: a second save from
// the window keeps it, a field both changed is refused with what is stored now and the state
// as it stands, and the window keeps its user's typing for a deliberate save.
TEST_F(RevisionWindow, SavesKeepWhatAnotherUserStoredAndARefusalKeepsTheTyping)
{
    login("Olga");
    frmRevision *w = open();
    const auto stored = [this] {
        return db.scalar("SELECT ifnull(RevUser1, '') || '/' || ifnull(RevUser2, '') || '/' || "
                         "ifnull(ChangeDescription, '') FROM Revisions WHERE RevisionID = ?",
                         {revB});
    };
    control<QLineEdit>(w, "txtUser1")->setText("Olga");
    ASSERT_TRUE(w->SaveData());
    db.execute("UPDATE Revisions SET ChangeDescription = 'Theirs' WHERE RevisionID = ?", {revB});
    control<QLineEdit>(w, "txtuser2")->setText("Friday");
    ASSERT_TRUE(w->SaveData());
    EXPECT_EQ(stored(), "Olga/Friday/Theirs");

    // They approved it meanwhile too: the refusal shows the state as it now stands.
    db.execute("UPDATE Revisions SET RevUser1 = 'Ann', RevUser2 = 'Monday', RevisionStatus = 4, "
               "RoutingStatus = 2 WHERE RevisionID = ?",
               {revB});
    control<QLineEdit>(w, "txtUser1")->setText("Olga, checked");
    const QString caption = t.program().oZAD->Revision()->DataServer()->Config()->Label("RevUser1");
    t.messages.expect(caption + ": Ann");
    EXPECT_FALSE(w->SaveData());
    EXPECT_TRUE(t.messages.done());
    EXPECT_EQ(control<QLabel>(w, "lblStatus")->text(), "Approved");
    EXPECT_EQ(control<QLineEdit>(w, "txtUser1")->text(), "Olga, checked");
    EXPECT_EQ(control<QLineEdit>(w, "txtuser2")->text(), "Monday");
    EXPECT_EQ(control<QPlainTextEdit>(w, "txtChangeDescription")->toPlainText(), "Theirs");
    w->close(); // saves knowingly
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(stored(), "Olga, checked/Monday/Theirs");
    EXPECT_EQ(db.soundness(), "ok");
}

// The revision window opens on the row of the user whose decision it awaits, so that Approve
// and Reject are there at once; others, an approver whose turn has not come and one who has
// decided get no row chosen for them.
TEST_F(RevisionWindow, OpensOnTheRowOfTheApproverItAwaits)
{
    login("Olga");
    click(open(), "bndRevision", "Route Revision for Approval");
    const auto currentApprover = [](QWidget *w) {
        const QTreeWidgetItem *row =
            w->findChild<ListViewAdapter *>("lstViewApprovals")->currentItem();
        return row ? ListViewAdapter::tag(row).toString() : QString();
    };
    const auto noRowFor = [&](const char *name) {
        SCOPED_TRACE(name);
        login(name);
        EXPECT_EQ(currentApprover(open()), "");
    };
    noRowFor("Bob"); // Ann decides first
    for (const char *name : {"Ann", "Bob"}) {
        SCOPED_TRACE(name);
        login(name);
        frmRevision *w = open();
        EXPECT_EQ(currentApprover(w), users[name]);
        EXPECT_TRUE(enabled(w, "bndApproval", "Approve"));
        EXPECT_TRUE(enabled(w, "bndApproval", "Reject"));
        EXPECT_TRUE(control<QPlainTextEdit>(w, "Text1")->isEnabled());
        if (name == QLatin1String("Ann"))
            click(w, "bndApproval", "Approve");
    }
    noRowFor("Ann");
    noRowFor("Olga");
}

TEST_F(RevisionWindow, FreeOrderAndARejection)
{
    configure("00010111000");
    login("Olga");
    click(open(), "bndRevision", "Route Revision for Approval");

    // Out of list order, the super user approves for Bob first; Ann's turn stays.
    login("Admin");
    frmRevision *w = open();
    selectApprover(w, users["Bob"]);
    click(w, "bndApproval", "Approve");
    EXPECT_EQ(state(), "3/1");

    login("Ann");
    w = open();
    selectApprover(w, users["Ann"]);
    ASSERT_TRUE(enabled(w, "bndApproval", "Reject"));
    click(w, "bndApproval", "Reject");
    EXPECT_EQ(state(), "5/1");
    EXPECT_EQ(db.scalar("SELECT group_concat(ApprovalStatus) FROM (SELECT ApprovalStatus FROM "
                        "ApprovalRouting ORDER BY ListOrder)"),
              "2,1");
    EXPECT_EQ(noticesTo().last(), users["Rita"]);
    EXPECT_EQ(control<QLabel>(w, "lblStatus")->text(), "Rejected");

    // A rejected revision can be routed again.
    login("Olga");
    EXPECT_TRUE(enabled(open(), "bndRevision", "Route Revision for Approval"));
}

// Out of list order, a super user who acts for an approver who has decided already is told so
// before any question, and nothing is recorded.
TEST_F(RevisionWindow, AnApproverWhoHasDecidedIsNotDecidedForAgain)
{
    configure("00010111100"); // the user decides about notices; free order
    login("Olga");
    t.messages.expect("Would you like to send a notification to the first approver?",
                      MsgAnswer::No);
    click(open(), "bndRevision", "Route Revision for Approval");
    login("Admin");
    frmRevision *w = open();
    selectApprover(w, users["Bob"]);
    t.messages.expect("Would you like to send a notification to the next approver?", MsgAnswer::No);
    click(w, "bndApproval", "Approve");
    ASSERT_TRUE(t.messages.done());
    const auto approvals = [this] {
        return db.scalar("SELECT group_concat(ApprovalStatus) FROM (SELECT ApprovalStatus FROM "
                         "ApprovalRouting ORDER BY ListOrder)");
    };
    ASSERT_EQ(approvals(), "0,1");

    for (const char *command : {"Approve", "Reject"}) {
        selectApprover(w, users["Bob"]);
        t.messages.expect("Bob has already approved this revision. Nothing was recorded.");
        click(w, "bndApproval", command);
        EXPECT_TRUE(t.messages.done()) << command;
        EXPECT_EQ(state(), "3/1") << command;
        EXPECT_EQ(approvals(), "0,1") << command;
    }
    EXPECT_EQ(noticesTo(), QStringList());
}

// Another program saves while an approver approves, after the command's wait was used up: the
// question comes at once, and the approval then waits for that save on its own time. It lands
// once the other save is over; where that save lasts longer than the wait, the approver is told
// of the other's save that held up the change, and nothing is recorded.
TEST_F(RevisionWindow, AnApprovalDuringAnotherProgramsSaveAsksFirstThenWaitsForTheSave)
{
    using std::chrono::milliseconds;
    configure("00010111100"); // the user decides about notices; free order
    login("Olga");
    t.messages.expect("Would you like to send a notification to the first approver?",
                      MsgAnswer::No);
    click(open(), "bndRevision", "Route Revision for Approval");
    login("Ann");
    frmRevision *w = open();
    auto other = Connection::open(db.path());

    for (const bool saveEnds : {false, true}) {
        SCOPED_TRACE(saveEnds ? "the other save ends meanwhile" : "the other save goes on");
        selectApprover(w, users["Ann"]);
        other->execute("BEGIN IMMEDIATE");
        other->execute("UPDATE Documents SET DocumentNotes = 'saved by another program'");
        const LockWait::Scope wait(milliseconds(300));
        // An earlier step waited the command's whole time.
        EXPECT_THROW(
            Connection::open(db.path())->execute("UPDATE Documents SET DocumentNotes = ''"),
            DataError);
        ASSERT_EQ(wait.waited(), milliseconds(300));
        std::thread ending;
        t.messages.expect("Would you like to send a notification to the next approver?",
                          MsgAnswer::Yes, [&] {
                              if (saveEnds)
                                  ending = std::thread([&] {
                                      std::this_thread::sleep_for(milliseconds(100));
                                      other->execute("COMMIT");
                                  });
                          });
        if (!saveEnds)
            t.messages.expect("Couldn't update the database \"" + db.path() +
                              "\": another user is saving changes to it just now.");
        click(w, "bndApproval", "Approve");
        if (ending.joinable())
            ending.join();
        else
            other->execute("ROLLBACK");
        EXPECT_TRUE(t.messages.done());
        EXPECT_EQ(state(), saveEnds ? "3/2" : "3/1");
    }
}

// A super user acts for an approver whose turn has not come, with approval in list order:
// the window says whose turn it is before it asks anything, and records nothing.
TEST_F(RevisionWindow, ActingForAnApproverOutOfTurnTellsWhoseTurnItIs)
{
    configure("00010111110"); // the user decides about notices
    login("Olga");
    t.messages.expect("Would you like to send a notification to the first approver?",
                      MsgAnswer::No);
    click(open(), "bndRevision", "Route Revision for Approval");
    const auto approvals = [this] {
        return db.scalar("SELECT group_concat(ApprovalStatus || '/' || ifnull(ApprovedBy, '-')) "
                         "FROM (SELECT * FROM ApprovalRouting ORDER BY ListOrder)");
    };
    const QVariant before = approvals();

    login("Admin");
    frmRevision *w = open();
    for (const char *command : {"Approve", "Reject"}) {
        selectApprover(w, users["Bob"]);
        ASSERT_TRUE(enabled(w, "bndApproval", command)) << command;
        t.messages.expect("it is Ann's turn, not Bob's. Nothing was recorded.");
        click(w, "bndApproval", command);
        EXPECT_TRUE(t.messages.done()) << command;
        EXPECT_EQ(t.messages.shown().last().icon, MsgIcon::Exclamation);
        EXPECT_EQ(state(), "3/1");
        EXPECT_EQ(approvals(), before);
    }
    EXPECT_EQ(noticesTo(), QStringList());

    // Ann's turn: the question comes, and the approval is recorded.
    selectApprover(w, users["Ann"]);
    t.messages.expect("Would you like to send a notification to the next approver?", MsgAnswer::No);
    click(w, "bndApproval", "Approve");
    EXPECT_TRUE(t.messages.done());
    EXPECT_EQ(state(), "3/2");
}

// A revision routed again waits for every approver; the decisions of the earlier round stay
// stored, but a waiting row shows no date of it.
TEST_F(RevisionWindow, ARowWaitingForADecisionShowsNoDateOfAnEarlierRound)
{
    login("Olga");
    click(open(), "bndRevision", "Route Revision for Approval");
    decideAs("Ann", "Approve");
    decideAs("Bob", "Reject");
    ASSERT_EQ(state(), "5/2");
    const auto dates = [](frmRevision *w) {
        QStringList shown;
        auto *list = w->findChild<ListViewAdapter *>("lstViewApprovals");
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            shown << list->topLevelItem(i)->text(1);
        return shown;
    };
    login("Olga");
    frmRevision *w = open();
    EXPECT_EQ(dates(w), QStringList({"01/15/2000", "01/15/2000"}));

    click(w, "bndRevision", "Route Revision for Approval");
    EXPECT_EQ(state(), "3/1");
    EXPECT_EQ(dates(w), QStringList({"", ""}));
    EXPECT_EQ(db.scalar("SELECT count(*) FROM ApprovalRouting WHERE DateApproved IS NOT NULL"), 2);
}

// Who approved a revision stays on it when the account goes, also in a file made before the
// approval lists kept the approver's name: in the Approval tab and in the rows of its report.
TEST_F(RevisionWindow, AnApproverWhoseAccountWasDeletedIsStillNamed)
{
    db.execute("ALTER TABLE ApprovalRouting DROP COLUMN ApproverName");
    login("Olga");
    click(open(), "bndRevision", "Route Revision for Approval");
    decideAs("Ann", "Approve");
    decideAs("Bob", "Approve");
    ASSERT_EQ(state(), "4/2");

    login("Admin");
    ASSERT_TRUE(t.program().oZAD->User()->DeleteUser(users["Ann"]));
    frmRevision *w = open();
    auto *list = w->findChild<ListViewAdapter *>("lstViewApprovals");
    ASSERT_EQ(list->topLevelItemCount(), 2);
    for (int row = 0; row < 2; ++row) {
        EXPECT_EQ(list->topLevelItem(row)->text(0), row == 0 ? "Ann" : "Bob");
        EXPECT_EQ(list->topLevelItem(row)->text(1), "01/15/2000");
        EXPECT_EQ(ListViewAdapter::imageNumber(list->topLevelItem(row)), 1);
    }

    const auto report = t.program().oZAD->Revision()->ApprovalsForReport(revB);
    QStringList rows;
    for (report->MoveFirst(); !report->Eof(); report->MoveNext())
        rows << report->value("UserName").toString() + "/" + report->value("Decision").toString() +
                    "/" + report->value("DateApproved").toDate().toString("MM/dd/yyyy");
    EXPECT_EQ(rows, QStringList({"Ann/Approved/01/15/2000", "Bob/Approved/01/15/2000"}));
}

TEST_F(RevisionWindow, NotesStayWithTheirApprover)
{
    login("Olga");
    click(open(), "bndRevision", "Route Revision for Approval");
    login("Ann");
    frmRevision *w = open();
    auto *notes = control<QPlainTextEdit>(w, "Text1");
    EXPECT_TRUE(notes->isEnabled()); // her own row, which awaits her decision
    // Bob's notes are not Ann's to write.
    selectApprover(w, users["Bob"]);
    EXPECT_FALSE(notes->isEnabled());
    selectApprover(w, users["Ann"]);
    ASSERT_TRUE(notes->isEnabled());
    notes->setPlainText("Section 4 is fine");
    // The approval reloads the window, whose list then stands on its first row: the notes
    // still belong to Ann.
    click(w, "bndApproval", "Approve");
    EXPECT_EQ(db.scalar("SELECT Notes FROM ApprovalRouting WHERE UserID = ?", {users["Ann"]}),
              "Section 4 is fine");
    EXPECT_TRUE(
        isNull(db.scalar("SELECT Notes FROM ApprovalRouting WHERE UserID = ?", {users["Bob"]})));
    notes->setPlainText("Section 4 is fine; see 5");
    w->close();
    EXPECT_EQ(db.scalar("SELECT Notes FROM ApprovalRouting WHERE UserID = ?", {users["Ann"]}),
              "Section 4 is fine; see 5");
}

// --- Set as Current Revision: every way the file step can fail ------------------------------

/// The revision B approved and ready to become current, for Olga; its file replaces the
/// document's, whose old revision has a file of its own (so nothing is asked about it).
class SetCurrent : public RevisionWindow
{
protected:
    void SetUp() override
    {
        RevisionWindow::SetUp();
        db.execute("UPDATE Revisions SET RevisionStatus = 4 WHERE RevisionID = ?", {revB});
        db.execute("UPDATE Revisions SET Location = ? WHERE RevisionID = ?",
                   {file("rev_A.txt"), revA});
        configure("00000000000");
        login("Olga");
        window = open();
    }

    void setCurrent() { click(window, "bndRevision", "Set as Current Revision"); }

    /// Runs "Set as Current Revision" of revision B as `user` in a session of its own, as a
    /// child of the test does, on the database of `connectionString` (the test's own when
    /// empty); `arrange` scripts the answers and hooks just before it runs. True when the
    /// revision was made current and every expected message was shown.
    bool
    setCurrentInOwnSession(const QString &user,
                           const std::function<void(TestProgram &, SetCurrentRevision &)> &arrange,
                           const QString &connectionString = {})
    {
        TestProgram own;
        own.login(connectionString.isEmpty() ? db.connectionString() : connectionString, user);
        FakeDocumentWindow doc;
        doc.docs = own.program().oZAD->GetRecordset("SELECT * FROM Documents");
        RevisionRecord record(own.program(), nullptr);
        record.load(revB);
        SetCurrentRevision command(own.program(), nullptr, record, &doc);
        arrange(own, command);
        return command.run() == SetCurrentRevision::Outcome::Made && own.messages.done();
    }

    /// A child killed in the middle of a command cannot remove its own program's temporary
    /// folder: in a child, that folder is made in the database's folder, which the test removes.
    void makeChildFoldersInTheTestFolder() const
    {
        qputenv("TMPDIR", QFile::encodeName(db.folder()));
    }

    /// Closes the fixture's window and session on the folder itself, for a test that works
    /// through views of the folder on a share: a program that reaches the file where locks work
    /// keeps the views out.
    void closeOwnSession()
    {
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        document->docs.reset();
        t.program().oZAD->CloseSession();
        t.program().oZAD.reset();
    }

    void expectApproved()
    {
        EXPECT_EQ(state(revA), "1/0");
        EXPECT_EQ(state(revB), "4/0");
        EXPECT_EQ(documentState(), "11/A");
    }

    frmRevision *window = nullptr;
};

TEST_F(SetCurrent, AReadOnlyDocumentFileIsReplacedAndLeftWritable)
{
    QFile(docFile).setPermissions(QFile::ReadOwner | QFile::ReadGroup);
    setCurrent();
    EXPECT_EQ(read(docFile), "B");
    EXPECT_TRUE(QFileInfo(docFile).permissions() & QFile::WriteOwner);
    EXPECT_EQ(state(revB), "1/0");
    EXPECT_EQ(documentState(), "12/B");
    EXPECT_EQ(QDir(db.folder()).entryList({"doc.txt.*"}, QDir::Files), QStringList());
}

// The copy is the old revision's to edit: not read-only as the document's file opened for
// reading is. The chooser proposes it beside the document's file, named after that file and
// the old revision's level, as the revision window names a revision's own file.
TEST_F(SetCurrent, TheCopyOfTheOldFileIsChosenBesideTheDocumentsFile)
{
    db.execute("UPDATE Revisions SET Location = ? WHERE RevisionID = ?", {docFile, revA});
    files::setReadOnly(docFile, true);
    t.messages.expect("Would you like to save a copy of the old revision", MsgAnswer::Yes);
    t.files.answer(file("kept.txt"));
    setCurrent();
    ASSERT_EQ(t.files.calls().size(), 1);
    EXPECT_TRUE(t.files.calls().first().save);
    EXPECT_EQ(t.files.calls().first().folder, file("doc_A.txt"));
    EXPECT_EQ(read(docFile), "B");
    EXPECT_FALSE(files::isReadOnly(file("kept.txt")));
    EXPECT_TRUE(t.messages.done());
}

// Pointing the replaced revision at the copy kept of its file is part of setting the new one
// current: a manager who may set revisions current, and owns nothing, completes it whole.
TEST_F(SetCurrent, AManagerWhoOwnsNothingPointsTheOldRevisionAtItsKeptCopy)
{
    db.addUser("Marcus", "", db.addGroup("Managers", {urSetCurrentRevision}));
    db.execute("UPDATE Revisions SET Location = ? WHERE RevisionID = ?", {docFile, revA});
    const QString kept = file("kept.txt");
    EXPECT_TRUE(setCurrentInOwnSession("Marcus", [&](TestProgram &own, SetCurrentRevision &) {
        own.messages.expect("Would you like to save a copy of the old revision", MsgAnswer::Yes);
        own.files.answer(kept);
    }));
    EXPECT_EQ(read(docFile), "B");
    EXPECT_EQ(read(kept), "A");
    EXPECT_EQ(db.scalar("SELECT Location FROM Revisions WHERE RevisionID = ?", {revA}), kept);
    EXPECT_EQ(state(revA), "0/0");
    EXPECT_EQ(documentState(), "12/B");
}

// One who may not set the revision current is told so before any file is written.
TEST_F(SetCurrent, OneWithoutTheRightIsToldBeforeAnyFileIsWritten)
{
    db.execute("UPDATE Revisions SET Location = ? WHERE RevisionID = ?", {docFile, revA});
    const QStringList before = QDir(db.folder()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_FALSE(setCurrentInOwnSession("Ann", [&](TestProgram &own, SetCurrentRevision &) {
        own.messages.expect("You do not have the right to set the current revision of this "
                            "document.");
    }));
    EXPECT_EQ(QDir(db.folder()).entryList(QDir::Files | QDir::Hidden), before);
    EXPECT_EQ(read(docFile), "A");
    expectApproved();
}

// The copy kept for the old revision goes with a change that fails: the old revision keeps
// the document's file, which keeps its text.
TEST_F(SetCurrent, AFailedChangeTakesTheKeptCopyAway)
{
    db.execute("UPDATE Revisions SET Location = ? WHERE RevisionID = ?", {docFile, revA});
    db.execute("CREATE TRIGGER refuse BEFORE UPDATE OF CurrentRevID ON Documents BEGIN SELECT "
               "RAISE(ABORT, 'refused by a test'); END");
    const QString kept = file("kept.txt");
    t.messages.expect("Would you like to save a copy of the old revision", MsgAnswer::Yes)
        .expect("refused by a test");
    t.files.answer(kept);
    setCurrent();
    EXPECT_TRUE(t.messages.done());
    EXPECT_FALSE(QFile::exists(kept));
    EXPECT_EQ(read(docFile), "A");
    EXPECT_EQ(db.scalar("SELECT Location FROM Revisions WHERE RevisionID = ?", {revA}), docFile);
    expectApproved();
}

// Stop Waiting for the share of the document's file, which does not answer from the first look
// at it: the step's report says that the revision was not made current.
TEST_F(SetCurrent, StopWaitingForTheDocumentsFileSaysTheRevisionWasNotMadeCurrent)
{
    QTemporaryDir documents;
    write(documents.filePath("doc.txt"), "A");
    ShareView share(documents.path());
    SKIP_WITHOUT_SHARE_VIEW(share);
    const QString onShare = share.filePath("doc.txt");
    db.execute("UPDATE Documents SET Location = ?", {onShare});
    /// Stops each wait for the share as soon as it is told.
    struct Stopper : ShareWait::Waiter
    {
        void wait(ShareWait::Work &work) override
        {
            stopped << (work.pending() ? work.pending()->path : QString());
            work.giveUp();
        }
        QStringList stopped;
    } stopper;
    t.messages.expect("The revision was not made current");
    {
        const ShareWait::Installed waits(&stopper);
        share.pause();
        setCurrent();
        share.resume();
    }
    EXPECT_EQ(stopper.stopped, QStringList{onShare});
    ASSERT_TRUE(t.messages.done());
    const QString told = t.messages.shown().last().text;
    EXPECT_TRUE(told.endsWith(u'.')) << told.toStdString();
    EXPECT_EQ(read(onShare), "A");
    expectApproved();
}

TEST_F(SetCurrent, AMissingRevisionFileChangesNothing)
{
    QFile::remove(revFile);
    t.messages.expect("ZAD Error Occured : Copying New Revision to Document Location\r\n\r\n"
                      "From:        " +
                      revFile + "\r\n\r\nTo:          " + docFile);
    setCurrent();
    expectApproved();
    EXPECT_EQ(read(docFile), "A");
    EXPECT_TRUE(t.messages.done());
}

TEST_F(SetCurrent, AMissingDocumentFileIsToldWithTheWayOn)
{
    QFile::remove(docFile);
    t.messages.expect(
        "\r\n\r\nThe revision was not made current: the document's file must be there to "
        "be replaced.  Put it back at \"" +
        docFile +
        "\" (from your backup, for instance), or give the document the path where "
        "its file is, or empty the document's Location to choose a new place for "
        "it; then set the revision current again.  The revision window's help (F1) tells "
        "more under \"When the document's file is missing\".");
    setCurrent();
    expectApproved();
    EXPECT_FALSE(QFileInfo::exists(docFile));
    EXPECT_TRUE(t.messages.done());
}

// The person moved the document's file and typed its new place in the document's window,
// which has not stored it yet: the command stores it first and replaces the file there.
TEST_F(SetCurrent, ALocationTypedInTheDocumentWindowIsStoredFirst)
{
    const QString moved = file("moved.txt");
    ASSERT_TRUE(QFile::rename(docFile, moved));
    document->location = moved;
    document->storeEdits = [&] {
        db.execute("UPDATE Documents SET Location = ? WHERE DocumentID = 'DOC1'", {moved});
        return true;
    };
    setCurrent();
    EXPECT_TRUE(t.messages.shown().isEmpty());
    EXPECT_EQ(read(moved), "B");
    EXPECT_EQ(documentState(), "12/B");
}

// Edits of the document's window that could not be stored stop the command before anything.
TEST_F(SetCurrent, ARefusedStoreOfTheDocumentWindowChangesNothing)
{
    document->storeEdits = [] { return false; };
    setCurrent();
    expectApproved();
    EXPECT_EQ(read(docFile), "A");
    EXPECT_TRUE(t.messages.shown().isEmpty());
}

TEST_F(SetCurrent, AFolderThatCannotBeWrittenChangesNothing)
{
    // Nobody, not even root, creates files in /proc.
    db.execute("UPDATE Documents SET Location = '/proc/version'");
    login("Olga");
    window = open();
    const QByteArray before = read("/proc/version");
    t.messages.expect("To:          /proc/version");
    setCurrent();
    expectApproved();
    EXPECT_EQ(read("/proc/version"), before);
}

TEST_F(SetCurrent, AFailingDatabaseChangeKeepsTheOldFile)
{
    db.execute("CREATE TRIGGER refuse BEFORE UPDATE OF CurrentRevID ON Documents BEGIN SELECT "
               "RAISE(ABORT, 'refused by a test'); END");
    t.messages.expect("ZAD Error Occured : Database Changes while setting a current revision "
                      "failed\r\n\r\nSource:");
    setCurrent();
    expectApproved();
    EXPECT_EQ(read(docFile), "A");
    EXPECT_EQ(QDir(db.folder()).entryList({"doc.txt.*"}, QDir::Files), QStringList());
    EXPECT_TRUE(document->docInfoLoads.isEmpty());
}

TEST_F(SetCurrent, ARefusalIsToldAndBothWindowsShowTheDatabaseAgain)
{
    login("Olga");
    db.execute("UPDATE Revisions SET Location = NULL WHERE RevisionID = ?", {revB});
    window = open();
    // Olga stops owning the document while the first question is up.
    t.messages
        .expect("There is no file location specified", MsgAnswer::Yes,
                [&] { db.execute("DELETE FROM Owners WHERE DocumentID = 'DOC1'"); })
        .expect("You do not have the right to set the current revision of this document");
    setCurrent();
    expectApproved();
    EXPECT_EQ(document->docInfoLoads, QStringList{"DOC1"});
    EXPECT_FALSE(control<QLineEdit>(window, "txtRevisionLevel")->isEnabled());
    // The date the command stamped went with its refusal: nothing more is asked or stored.
    window->close();
    EXPECT_TRUE(t.messages.done());
    EXPECT_TRUE(
        isNull(db.scalar("SELECT EffectiveDate FROM Revisions WHERE RevisionID = ?", {revB})));
}

// Two programs on one file: the document window's list was read before another user gave the
// document its file, or moved it. The command takes the location as stored: it asks nothing
// about a location the document has, and the revision's file goes where the stored row says.
TEST_F(SetCurrent, TheRevisionsFileGoesWhereTheStoredRowSays)
{
    db.execute("UPDATE Documents SET Location = NULL");
    login("Olga");
    window = open();
    db.execute("UPDATE Documents SET Location = ?", {docFile});
    setCurrent();
    EXPECT_TRUE(t.messages.done());
    EXPECT_EQ(read(docFile), "B");
    EXPECT_EQ(documentState(), "12/B");
    EXPECT_EQ(db.soundness(), "ok");
}

TEST_F(SetCurrent, TheRevisionsFileGoesWhereAnotherUserMovedTheDocumentsFile)
{
    const QString moved = file("moved.txt");
    write(moved, "A");
    db.execute("UPDATE Documents SET Location = ?", {moved});
    setCurrent();
    EXPECT_TRUE(t.messages.done());
    EXPECT_EQ(read(moved), "B");
    EXPECT_EQ(read(docFile), "A");
    EXPECT_EQ(documentState(), "12/B");
}

// The location changed by another user while the command asks its questions: the file step
// prepared for the old place would leave the document's file and its current revision apart,
// so the change is refused, told once, and nothing is done.
TEST_F(SetCurrent, ALocationChangedWhileTheCommandAsksIsRefusedAndNothingIsDone)
{
    // The replaced revision's file is the document's: the command offers to keep it.
    db.execute("UPDATE Revisions SET Location = NULL WHERE RevisionID = ?", {revA});
    const QString moved = file("moved.txt");
    write(moved, "M");
    login("Olga");
    window = open();
    t.messages
        .expect("Would you like to save a copy of the old revision", MsgAnswer::No,
                [&] { db.execute("UPDATE Documents SET Location = ?", {moved}); })
        .expect("ZAD Error Occured : Database Changes while setting a current revision "
                "failed\r\n\r\nSource:      SetAsCurrentRevision\r\n\r\nDescription :Another "
                "user changed the location of this document's file");
    setCurrent();
    expectApproved();
    EXPECT_EQ(read(docFile), "A");
    EXPECT_EQ(read(moved), "M");
    EXPECT_EQ(QDir(db.folder()).entryList({"*.txt.*"}, QDir::Files), QStringList());
    window->close();
    EXPECT_TRUE(t.messages.done());
}

// Two programs on one file: another user made the revision current since the window read it.
// The command says so instead of only beeping, and changes nothing.
TEST_F(SetCurrent, ARevisionAnotherUserMadeCurrentIsToldNotBeeped)
{
    vuvIVU other;
    other.Login("Olga", "", db.connectionString());
    std::shared_ptr<Recordset> docs;
    other.Revision()->SetAsCurrentRevision(*other.Revision()->GetRevRS(revB), docs, false);
    t.messages.expect("Another user changed the state of this revision since it was read");
    setCurrent();
    EXPECT_TRUE(t.messages.done());
    EXPECT_EQ(t.messages.beeps(), 0);
    EXPECT_EQ(read(docFile), "A");
    EXPECT_TRUE(control<QLabel>(window, "lblStatus")->text().startsWith("Current"));
}

// Two programs on one file: another user makes the revision current while this command asks.
// Its user is told once, by the database-error report: the command does not count as made, it
// puts no file in place, and its stamped date is no edit that a later save would be refused.
TEST_F(SetCurrent, TheLoserOfARaceIsToldOnce)
{
    db.execute("UPDATE Revisions SET Location = NULL WHERE RevisionID = ?", {revA});
    login("Olga");
    window = open();
    vuvIVU other;
    other.Login("Olga", "", db.connectionString());
    const auto winsTheRace = [&] {
        std::shared_ptr<Recordset> docs;
        other.Revision()->SetAsCurrentRevision(*other.Revision()->GetRevRS(revB), docs, false);
    };
    t.messages
        .expect("Would you like to save a copy of the old revision", MsgAnswer::No, winsTheRace)
        .expect("ZAD Error Occured : Database Changes while setting a current revision "
                "failed\r\n\r\nSource:      SetAsCurrentRevision\r\n\r\nDescription :Another "
                "user changed the state of this revision");
    setCurrent();
    EXPECT_EQ(documentState(), "12/B");
    EXPECT_EQ(read(docFile), "A");
    EXPECT_EQ(document->docInfoLoads, QStringList{"DOC1"});
    EXPECT_TRUE(control<QLabel>(window, "lblStatus")->text().startsWith("Current"));
    window->close();
    EXPECT_TRUE(t.messages.done());
    EXPECT_EQ(db.soundness(), "ok");
}

TEST_F(SetCurrent, ARaceLostDoesNotCountAsMade)
{
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    RevisionRecord record(t.program(), nullptr);
    record.load(revB);
    vuvIVU other;
    other.Login("Olga", "", db.connectionString());
    std::shared_ptr<Recordset> docs;
    other.Revision()->SetAsCurrentRevision(*other.Revision()->GetRevRS(revB), docs, false);
    t.messages.expect("ZAD Error Occured : Database Changes while setting a current revision");
    SetCurrentRevision command(t.program(), nullptr, record, document);
    EXPECT_EQ(command.run(), SetCurrentRevision::Outcome::Refused);
    EXPECT_EQ(read(docFile), "A");
    EXPECT_EQ(QDir(db.folder()).entryList({"doc.txt.*"}, QDir::Files), QStringList());
}

// A file step that cannot be made is told before anything is asked, copied or stored: the
// folder, the old revision's row and the statuses stay as they were. The old revision's file
// is the document's, so the command would offer to keep a copy of it.
TEST_F(SetCurrent, ARefusedFileStepLeavesTheFilesAndTheRegisterAsTheyWere)
{
    const struct
    {
        const char *name;
        std::function<void()> arrange;
        QString to;
    } refusals[] = {
        {"the document's file is missing", [&] { QFile::remove(docFile); }, docFile},
        // A folder opens but cannot be read as a file.
        {"the revision's file cannot be read",
         [&] {
             QFile::remove(revFile);
             QDir(db.folder()).mkdir("rev_B.txt");
         },
         docFile},
    };
    for (const auto &refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        write(docFile, "A");
        QDir(db.folder()).rmdir("rev_B.txt");
        write(revFile, "B");
        db.execute("UPDATE Revisions SET Location = NULL WHERE RevisionID = ?", {revA});
        refusal.arrange();
        const QStringList before = QDir(db.folder()).entryList(QDir::AllEntries | QDir::Hidden);
        login("Olga");
        window = open();
        t.messages.expect("ZAD Error Occured : Copying New Revision to Document Location\r\n\r\n"
                          "From:        " +
                          revFile + "\r\n\r\nTo:          " + refusal.to);
        setCurrent();
        EXPECT_TRUE(t.messages.done());
        EXPECT_TRUE(t.files.calls().isEmpty());
        EXPECT_EQ(QDir(db.folder()).entryList(QDir::AllEntries | QDir::Hidden), before);
        EXPECT_TRUE(
            isNull(db.scalar("SELECT Location FROM Revisions WHERE RevisionID = ?", {revA})));
        expectApproved();
        window->close();
    }
    EXPECT_EQ(read(docFile), "A");
}

/// Set as Current under the umask of the parameter.
class SetCurrentShared : public SetCurrent, public ::testing::WithParamInterface<mode_t>
{
protected:
    void SetUp() override
    {
        SetCurrent::SetUp();
        m_umask = ::umask(GetParam());
        for (const QString &path : {docFile, revFile})
            share(path, 0660);
    }

    void TearDown() override
    {
        ::umask(m_umask);
        SetCurrent::TearDown();
    }

    /// Gives `path` the company's group and `mode`.
    static void share(const QString &path, mode_t mode)
    {
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), uid_t(-1), company), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
    }

    static void expectShared(const QString &path, mode_t mode)
    {
        SCOPED_TRACE(path.toStdString());
        struct stat status = {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, mode);
        EXPECT_EQ(status.st_gid, company);
    }

    /// Set as Current as `user`, who answers Yes to `question` and chooses the file `chosen`.
    void setCurrentChoosing(const QString &user, const QString &question, const QString &chosen)
    {
        login(user);
        window = open();
        t.messages.expect(question, MsgAnswer::Yes);
        t.files.answer(chosen);
        setCurrent();
        EXPECT_TRUE(t.messages.done());
    }

    static constexpr gid_t company = 61000;

private:
    mode_t m_umask = 022;
};

// The document's new file and the copy kept of the old one are shared as the files they
// replace or copy, whatever the setter's umask.
TEST_P(SetCurrentShared, TheFilesItWritesAreSharedAsTheFilesTheyReplaceOrCopy)
{
    share(docFile, 0640);
    db.execute("UPDATE Revisions SET Location = NULL WHERE RevisionID = ?", {revA});
    setCurrentChoosing("Olga", "Would you like to save a copy of the old revision",
                       file("kept.txt"));
    EXPECT_EQ(read(docFile), "B");
    expectShared(docFile, 0640);
    EXPECT_EQ(read(file("kept.txt")), "A");
    expectShared(file("kept.txt"), 0640);
}

TEST_P(SetCurrentShared, ANewDocumentFileIsSharedAsTheRevisionsFile)
{
    db.execute("UPDATE Documents SET Location = NULL");
    // Only those who may edit the document's location may give it one.
    setCurrentChoosing("Admin", "No location for the document has been specified.",
                       file("new.txt"));
    EXPECT_EQ(read(file("new.txt")), "B");
    expectShared(file("new.txt"), 0660);
    EXPECT_EQ(documentState(), "12/B");
}

INSTANTIATE_TEST_SUITE_P(Umask, SetCurrentShared, ::testing::Values(022, 077),
                         [](const auto &info) {
                             return info.param == 022 ? "Umask022" : "Umask077";
                         });

TEST_F(SetCurrent, WithoutItsDocumentWindowNothingIsTouched)
{
    window->DocForm = nullptr;
    t.messages.expect("ZAD Error: Error Setting Current Revision\r\n\r\nUnable to load Document");
    setCurrent();
    expectApproved();
    EXPECT_EQ(read(docFile), "A");
}

// A command that ends without making the revision current leaves the window's fields as they
// were, so that closing the window stores no effective date for the revision; each failure
// says that nothing changed. Each message is answered by Enter as it opens: no question goes
// on by it.
TEST_F(SetCurrent, AnEndBeforeTheChangeLeavesTheFieldsAsTheyWere)
{
    const QString nothingChanged = "\r\n\r\nThe revision was not made current: ";
    // A file that cannot be read, for the super user too.
    QDir(db.folder()).mkdir("unreadable.txt");
    const struct
    {
        const char *name;
        const char *revisionLocation; // of the revision's file, in the test's folder; "" none
        const char *documentLocation;
        bool withDocumentWindow;
        const char *message;
    } ends[] = {
        {"the revision's file is missing", "missing.txt", "doc.txt", true,
         "ZAD Error Occured : Copying New Revision to Document Location"},
        {"the document's folder is gone", "rev_B.txt", "gone/doc.txt", true,
         "ZAD Error Occured : Copying New Revision to Document Location"},
        {"no file for the revision", "", "doc.txt", true, "There is no file location specified"},
        {"no document window", "rev_B.txt", "doc.txt", false,
         "ZAD Error: Error Setting Current Revision"},
        {"the revision's file cannot be read", "unreadable.txt", "doc.txt", true,
         "ZAD Error Occured : Copying New Revision to Document Location"},
    };
    for (const auto &end : ends) {
        SCOPED_TRACE(end.name);
        const auto inFolder = [this](const char *name) {
            return *name ? QVariant(file(name)) : nullValue();
        };
        db.execute("UPDATE Revisions SET Location = ?, EffectiveDate = NULL WHERE RevisionID = ?",
                   {inFolder(end.revisionLocation), revB});
        db.execute("UPDATE Documents SET Location = ?", {inFolder(end.documentLocation)});
        login("Olga");
        window = open();
        if (!end.withDocumentWindow)
            window->DocForm = nullptr;
        auto *date = control<NullableDateEdit>(window, "dateEffective");
        ASSERT_EQ(date->text(), "");
        t.messages.pressEnter(end.message);
        setCurrent();
        EXPECT_EQ(date->text(), "");
        window->close();
        EXPECT_TRUE(t.messages.done());
        const QString told = t.messages.shown().last().text;
        if (*end.revisionLocation) {
            EXPECT_TRUE(told.contains(nothingChanged)) << told.toStdString();
        }
        EXPECT_TRUE(
            isNull(db.scalar("SELECT EffectiveDate FROM Revisions WHERE RevisionID = ?", {revB})));
        expectApproved();
    }
}

// A file location typed in the window and not yet stored is the revision's file: it takes the
// document's place, and nothing asks about a revision without a file.
TEST_F(SetCurrent, TheLocationTypedInTheWindowIsTheFileThatBecomesCurrent)
{
    db.execute("UPDATE Revisions SET Location = NULL WHERE RevisionID = ?", {revB});
    login("Olga");
    window = open();
    auto *location = control<QLineEdit>(window, "txtLocation");
    location->selectAll();
    QTest::keyClicks(location, revFile);
    setCurrent();
    EXPECT_TRUE(t.messages.done());
    EXPECT_EQ(read(docFile), "B");
    EXPECT_EQ(db.scalar("SELECT Location FROM Revisions WHERE RevisionID = ?", {revB}), revFile);
    EXPECT_EQ(state(revB), "1/0");
    EXPECT_EQ(documentState(), "12/B");
}

// The user asked for a copy of the old revision's file, whose only copy is the document's file:
// when that copy fails, the command ends and says so, with the files and the register as they
// were.
TEST_F(SetCurrent, AFailedCopyOfTheOldFileEndsWithNothingChanged)
{
    db.execute("UPDATE Revisions SET Location = NULL WHERE RevisionID = ?", {revA});
    login("Olga");
    window = open();
    const QString kept = file("gone/kept.txt");
    t.messages.expect("Would you like to save a copy of the old revision", MsgAnswer::Yes)
        .expect(
            "ZAD Error Occured : Copying Current File to Old Revision Copy\r\n\r\nFrom:        " +
            docFile + "\r\n\r\nTo:          " + kept);
    t.files.answer(kept);
    setCurrent();
    EXPECT_TRUE(t.messages.done());
    EXPECT_TRUE(t.messages.shown().last().text.endsWith(
        "The revision was not made current: the document keeps its file and its current "
        "revision."));
    expectApproved();
    EXPECT_EQ(read(docFile), "A");
    EXPECT_TRUE(isNull(db.scalar("SELECT Location FROM Revisions WHERE RevisionID = ?", {revA})));
    EXPECT_EQ(QDir(db.folder()).entryList({"doc.txt.*", ".doc.txt.*"}, QDir::Files | QDir::Hidden),
              QStringList());
    EXPECT_TRUE(document->docInfoLoads.isEmpty());
}

// The copy kept of the old revision's file never replaces a file that a document or revision
// names, under any spelling or through a link: the command says whose file it is, changes
// nothing, and lets the user choose again.
TEST_F(SetCurrent, TheKeptCopyNeverReplacesAFileADocumentOrRevisionNames)
{
    // The old revision's file is the document's, so the command offers to keep a copy; another
    // document has its own file and a revision with a file of its own.
    db.execute("UPDATE Revisions SET Location = NULL WHERE RevisionID = ?", {revA});
    db.execute("UPDATE Documents SET DocumentNumber = 'QP-006'");
    const QString welding = file("welding.txt");
    const QString weldingRevision = file("welding_2.txt");
    write(welding, "W");
    write(weldingRevision, "W2");
    db.execute("INSERT INTO Documents (DocumentID, DocumentNumber, DocumentTitle, Controlled, "
               "Location) VALUES ('DOC2', 'WP-1', 'Welding', -1, ?)",
               {welding});
    db.execute("INSERT INTO Revisions (RevisionID, DocumentID, RevisionLevel, RevisionStatus, "
               "RoutingStatus, Location) VALUES (21, 'DOC2', '2', 2, 0, ?)",
               {weldingRevision});
    const QString link = file("latest.txt");
    ASSERT_TRUE(QFile::link("welding_2.txt", link));
    // A third document names its file by a link of another name than the file's.
    QDir(db.folder()).mkdir("store");
    const QString stored = file("store/p3.bin");
    write(stored, "P");
    ASSERT_TRUE(QFile::link("store/p3.bin", file("painting.txt")));
    db.execute("INSERT INTO Documents (DocumentID, DocumentNumber, DocumentTitle, Controlled, "
               "Location) VALUES ('DOC3', 'WP-3', 'Painting', -1, ?)",
               {file("painting.txt")});
    const QString kept = file("kept.txt");
    login("Olga");
    window = open();

    const QString refused = "\" is the file of %1.  The copy of the old revision may not "
                            "replace it: choose another file.";
    t.messages.expect("Would you like to save a copy of the old revision", MsgAnswer::Yes)
        .expect('"' + revFile + refused.arg("Revision B of Document QP-006 \"Safety Manual\""))
        .expect('"' + docFile + refused.arg("Document QP-006 \"Safety Manual\""))
        .expect(refused.arg("Document WP-1 \"Welding\""))
        .expect('"' + link + refused.arg("Revision 2 of Document WP-1 \"Welding\""))
        .expect('"' + stored + refused.arg("Document WP-3 \"Painting\""));
    t.files.answer(revFile)
        .answer(docFile)
        .answer(QDir(db.folder()).filePath("gone/../welding.txt"))
        .answer(link)
        .answer(stored)
        .answer(kept);
    setCurrent();
    EXPECT_TRUE(t.messages.done());
    EXPECT_EQ(read(kept), "A");
    EXPECT_EQ(db.scalar("SELECT Location FROM Revisions WHERE RevisionID = ?", {revA}), kept);
    EXPECT_EQ(read(docFile), "B");
    EXPECT_EQ(read(revFile), "B");
    EXPECT_EQ(read(welding), "W");
    EXPECT_EQ(read(weldingRevision), "W2");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(read(stored), "P");
    EXPECT_EQ(documentState(), "12/B");
}

// The copy of the new revision's file waits beside the document's while the command asks: the
// copy of the old one may not take its name.
TEST_F(SetCurrent, TheKeptCopyNeverReplacesTheNewRevisionsCopyWaitingBesideTheDocument)
{
    db.execute("UPDATE Revisions SET Location = NULL WHERE RevisionID = ?", {revA});
    login("Olga");
    window = open();
    const QString kept = file("kept.txt");
    QString waiting;
    t.messages
        .expect("Would you like to save a copy of the old revision", MsgAnswer::Yes,
                [&] {
                    const QStringList copies =
                        QDir(db.folder()).entryList({".doc.txt.tmp*"}, QDir::Files | QDir::Hidden);
                    ASSERT_EQ(copies.size(), 1);
                    waiting = file(copies.first());
                    t.files.answer(waiting).answer(kept);
                })
        .expect("\" is the file of the new revision until it takes the document's place.  The "
                "copy of the old revision may not replace it: choose another file.");
    setCurrent();
    EXPECT_TRUE(t.messages.done());
    EXPECT_EQ(read(docFile), "B");
    EXPECT_EQ(read(kept), "A");
    EXPECT_FALSE(QFile::exists(waiting));
    EXPECT_EQ(db.scalar("SELECT Location FROM Revisions WHERE RevisionID = ?", {revA}), kept);
}

// A document whose file is a symbolic link keeps the link: the revision's file goes into the
// file the link leads to, and nothing of the step is left beside either.
TEST_F(SetCurrent, ADocumentFileThatIsALinkStaysALink)
{
    QDir(db.folder()).mkdir("files");
    const QString target = file("files/doc.txt");
    QFile::rename(docFile, target);
    ASSERT_TRUE(QFile::link("files/doc.txt", docFile));
    setCurrent();
    EXPECT_TRUE(QFileInfo(docFile).isSymLink());
    EXPECT_EQ(read(target), "B");
    EXPECT_EQ(documentState(), "12/B");
    EXPECT_EQ(QDir(db.folder()).entryList({"*.txt*"}, QDir::Files | QDir::System),
              (QStringList{"doc.txt", "rev_B.txt"}));
    EXPECT_EQ(QDir(file("files")).entryList(QDir::Files | QDir::Hidden), QStringList{"doc.txt"});
}

/// The points of the file step that SetCurrentRevision reports, in order.
constexpr int filePoints = 5;

TEST_F(SetCurrent, TheFileStepReportsEachOfItsPointsInOrder)
{
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    RevisionRecord record(t.program(), nullptr);
    record.load(revB);
    SetCurrentRevision command(t.program(), nullptr, record, document);
    QList<int> points;
    command.stepReached = [&points](int point) { points << point; };
    ASSERT_EQ(command.run(), SetCurrentRevision::Outcome::Made);
    EXPECT_EQ(points, QList<int>({0, 1, 2, 3, 4}));
}

// Another workstation that opens the database while the command is part way through its file
// step settles nothing of it: the step goes on and ends as it should. Two views of the folder on
// a share whose locks travel stand for the two workstations.
TEST_F(SetCurrent, AnotherWorkstationsOpeningLeavesAStepStillRunningAlone)
{
    closeOwnSession();
    const ShareView here(db.folder(), ShareView::Locks::Forwarded);
    const ShareView there(db.folder(), ShareView::Locks::Forwarded);
    SKIP_WITHOUT_SHARE_VIEW(here);
    SKIP_WITHOUT_SHARE_VIEW(there);
    const QString name = QFileInfo(db.path()).fileName();
    bool opened = false;
    const bool made = setCurrentInOwnSession(
        "Olga",
        [&](TestProgram &, SetCurrentRevision &command) {
            command.stepReached = [&](int point) {
                if (point != 0)
                    return;
                TestProgram elsewhere;
                try {
                    elsewhere.login(Connection::connectionString(there.filePath(name)), "Olga");
                } catch (const DataError &e) {
                    // A share whose locks reach no further may keep the other workstation out.
                    EXPECT_EQ(e.number(), EngineError::FileInUse) << e.what();
                    return;
                }
                opened = true;
                SetCurrentRevision::settleInterrupted(*elsewhere.program().oZAD);
            };
        },
        Connection::connectionString(here.filePath(name)));
    EXPECT_TRUE(made);
    EXPECT_EQ(documentState(), "12/B");
    EXPECT_EQ(read(docFile), "B");
    EXPECT_EQ(QDir(db.folder()).entryList(QDir::Files | QDir::Hidden).filter(".replacing"),
              QStringList());
    RecordProperty("other workstation opened", opened ? "yes" : "no");
}

// A database whose share drops under the step is told once, with what becomes of the windows;
// the step's own report of its failed change is not shown besides.
TEST_F(SetCurrent, ADatabaseLostUnderTheStepIsToldOnce)
{
    closeOwnSession();
    ShareView share(db.folder());
    SKIP_WITHOUT_SHARE_VIEW(share);
    const QString onShare = share.filePath(QFileInfo(db.path()).fileName());
    TestProgram own;
    own.login(Connection::connectionString(onShare), "Olga");
    FakeDocumentWindow doc;
    doc.docs = own.program().oZAD->GetRecordset("SELECT * FROM Documents");
    RevisionRecord record(own.program(), nullptr);
    record.load(revB);
    SetCurrentRevision command(own.program(), nullptr, record, &doc);
    command.stepReached = [&](int point) {
        if (point == 0)
            share.drop(ShareView::Drop::ServerGone);
    };
    own.messages.expect("It was closed with its windows");
    EXPECT_NE(command.run(), SetCurrentRevision::Outcome::Made);
    EXPECT_TRUE(own.messages.done());
}

/// Where the file step is killed, and whether the document had a file to replace or gets its
/// first one.
struct KillPoint
{
    int point;
    enum Target { Replacing, FirstFile, ThroughLink } target;
};

void PrintTo(const KillPoint &kill, std::ostream *os)
{
    static const char *const targets[] = {" replacing", " first file", " through a link"};
    *os << "point " << kill.point << targets[kill.target];
}

class SetCurrentKilled : public SetCurrent, public ::testing::WithParamInterface<KillPoint>
{
};

// A process killed at any point of the file step: the next opening of the database brings
// the document's file and the statuses to the same side, and nothing of the step is left.
TEST_P(SetCurrentKilled, TheNextOpeningSettlesFileAndStatuses)
{
    const KillPoint kill = GetParam();
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The document's location: its file, or a link to it.
    const QString location = kill.target == KillPoint::ThroughLink ? file("current.txt") : docFile;
    if (kill.target == KillPoint::FirstFile) {
        QFile::remove(docFile);
        db.execute("UPDATE Documents SET Location = NULL");
    } else if (kill.target == KillPoint::ThroughLink) {
        ASSERT_TRUE(QFile::link("doc.txt", location));
        db.execute("UPDATE Documents SET Location = ?", {location});
    }
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Cut short at the chosen point. Giving a document its first file needs the right to
        // edit its location: the super user's.
        makeChildFoldersInTheTestFolder();
        const bool firstFile = kill.target == KillPoint::FirstFile;
        setCurrentInOwnSession(
            firstFile ? "Admin" : "Olga", [&](TestProgram &own, SetCurrentRevision &command) {
                if (firstFile) {
                    own.messages.expect("No location for the document", MsgAnswer::Yes);
                    own.files.answer(docFile);
                }
                command.stepReached = [&kill](int point) {
                    if (point == kill.point)
                        ::raise(SIGKILL);
                };
            });
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));

    login("Olga");
    SetCurrentRevision::settleInterrupted(*t.program().oZAD);
    if (documentState() == "12/B") {
        EXPECT_EQ(read(docFile), "B");
        EXPECT_EQ(state(revB), "1/0");
        EXPECT_EQ(db.scalar("SELECT Location FROM Documents").toString(), location);
    } else {
        EXPECT_EQ(read(docFile), kill.target == KillPoint::FirstFile ? "<missing>" : "A");
        expectApproved();
    }
    EXPECT_EQ(QFileInfo(location).isSymLink(), kill.target == KillPoint::ThroughLink);
    const QStringList left = QDir(db.folder()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(left.filter(QRegularExpression("^(doc|current)\\.txt.|\\.replacing")), QStringList());
}

INSTANTIATE_TEST_SUITE_P(AtEachPoint, SetCurrentKilled, ::testing::ValuesIn([] {
                             std::vector<KillPoint> kills;
                             for (int point = 0; point < filePoints; ++point)
                                 for (const auto target :
                                      {KillPoint::Replacing, KillPoint::FirstFile,
                                       KillPoint::ThroughLink})
                                     kills.push_back({point, target});
                             return kills;
                         }()));

/// How "Set as Current Revision" is killed at moments spread over its run: whether the user
/// keeps a copy of the old revision's file, and whether the file system refuses the hard link
/// that keeps the document's file aside (it is copied then).
struct SpreadKills
{
    bool keepCopy;
    bool refuseLinks;
};

void PrintTo(const SpreadKills &kills, std::ostream *os)
{
    *os << (kills.keepCopy ? "keeping a copy" : "keeping no copy")
        << (kills.refuseLinks ? ", links refused" : "");
}

/// The document's file and the revision's are large enough for the kills to fall inside
/// their copies, the document's the larger (it is copied to be kept, and aside where links are
/// refused); the old revision's file is the document's, so the command offers to keep a copy
/// of it (as kept.txt).
class SetCurrentKilledAnywhere : public SetCurrent,
                                 public ::testing::WithParamInterface<SpreadKills>
{
protected:
    void SetUp() override
    {
        SetCurrent::SetUp();
        if (GetParam().refuseLinks && !SystemCallFilter::supported())
            GTEST_SKIP() << "this system does not let a test refuse hard links";
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        keptFile = file("kept.txt");
    }

    /// The files of the command in the folder: the document's, the revision's, the kept copy
    /// and whatever the command makes beside them.
    QStringList commandFiles() const
    {
        return QDir(db.folder())
            .entryList(QDir::Files | QDir::Hidden, QDir::Name)
            .filter(QRegularExpression("^(doc|rev_B|kept)\\.txt|\\.replacing"));
    }

    /// The files and rows as before the command.
    void restore()
    {
        for (const QString &name : commandFiles())
            QFile::remove(file(name));
        write(docFile, oldContent);
        write(revFile, newContent);
        db.execute("UPDATE Revisions SET RevisionStatus = 1, Location = ? WHERE RevisionID = ?",
                   {docFile, revA});
        db.execute("UPDATE Revisions SET RevisionStatus = 4 WHERE RevisionID = ?", {revB});
        db.execute("UPDATE Documents SET CurrentRevID = ?, RevisionLevel = 'A'", {revA});
    }

    /// The command as Olga runs it in a child; the clock starts once her session is set up.
    void setCurrentInChild(const std::function<void()> &start)
    {
        makeChildFoldersInTheTestFolder();
        const SpreadKills kills = GetParam();
        const bool made =
            setCurrentInOwnSession("Olga", [&](TestProgram &own, SetCurrentRevision &) {
                own.messages.expect("Would you like to save a copy of the old revision",
                                    kills.keepCopy ? MsgAnswer::Yes : MsgAnswer::No);
                if (kills.keepCopy)
                    own.files.answer(keptFile);
                if (kills.refuseLinks && !FileSystemLimits::refuseLinks())
                    throw std::runtime_error("cannot refuse hard links");
                start();
            });
        if (!made)
            throw std::runtime_error("the revision was not made current");
    }

    const QByteArray oldContent = QByteArray(32 << 20, 'A');
    const QByteArray newContent = QByteArray(8 << 20, 'B');
    QString keptFile;
};

// Killed anywhere, the next opening leaves the document's file exactly old with the old
// statuses or exactly new with the new ones; the copy of the old file is there, whole, exactly
// when the old revision names it; nothing else of the command is left.
TEST_P(SetCurrentKilledAnywhere, TheNextOpeningLeavesTheOldOrTheNewFileWithItsStatuses)
{
    using namespace std::chrono;
    const auto runCommand = [this](const std::function<void()> &start) {
        setCurrentInChild(start);
    };
    const microseconds duration = KillHarness::fastestInChild(
        3, [this] { restore(); }, runCommand);

    constexpr int points = 10;
    int cutShort = 0;
    for (int k = 0; k < points; ++k) {
        restore();
        if (KillHarness::killAfter(runCommand, duration * k / points))
            ++cutShort;
        const std::string where = "killed at point " + std::to_string(k);

        login("Olga");
        SetCurrentRevision::settleInterrupted(*t.program().oZAD);
        const QString document = documentState();
        const bool made = document == "12/B";
        EXPECT_TRUE(made || document == "11/A")
            << where << ": the document stands at " << document.toStdString();
        const QByteArray content = read(docFile);
        EXPECT_TRUE(content == (made ? newContent : oldContent))
            << where << ": the document's file holds " << content.size() << " bytes";
        EXPECT_EQ(state(revA), made ? "0/0" : "1/0") << where;
        EXPECT_EQ(state(revB), made ? "1/0" : "4/0") << where;

        const QString oldLocation =
            db.scalar("SELECT Location FROM Revisions WHERE RevisionID = ?", {revA}).toString();
        const bool kept = oldLocation == keptFile;
        EXPECT_TRUE(kept ? read(keptFile) == oldContent : oldLocation == docFile)
            << where << ": the old revision's file is " << oldLocation.toStdString();
        EXPECT_TRUE(!made || kept == GetParam().keepCopy) << where;
        QStringList expected = {"doc.txt", "rev_B.txt"};
        if (kept)
            expected.insert(1, "kept.txt");
        EXPECT_EQ(commandFiles().join(' ').toStdString(), expected.join(' ').toStdString())
            << where;
    }
    EXPECT_GE(cutShort, points / 2) << "the command ended before most kills";
}

INSTANTIATE_TEST_SUITE_P(SpreadOverTheRun, SetCurrentKilledAnywhere,
                         ::testing::Values(SpreadKills{false, false}, SpreadKills{true, false},
                                           SpreadKills{false, true}, SpreadKills{true, true}));

TEST_F(SetCurrent, ARevisionCurrentAlreadyAsksNothingAboutTheOldFile)
{
    db.execute("DELETE FROM Routing");
    db.execute("UPDATE Documents SET CurrentRevID = ?", {revB});
    db.execute("UPDATE Revisions SET RevisionStatus = 1 WHERE RevisionID = ?", {revB});
    db.execute("UPDATE Revisions SET RevisionStatus = 0 WHERE RevisionID = ?", {revA});
    login("Olga");
    window = open();
    setCurrent();
    EXPECT_EQ(read(docFile), "B");
    EXPECT_EQ(documentState(), "12/B");
    EXPECT_EQ(state(revB), "1/0");
}

} // namespace
