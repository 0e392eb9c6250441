/*
 * Drives the main personal window, frmPersonal, end to end through its command bar, tree, view box
 * and status bar. MainWindow logs a TestProgram in, builds the window and calls Setup, then
 * reaches controls by object name. PatSample runs this on a writable copy of the demonstration
 * database and keeps its own Connection to the copy. That way expected nodes are computed from the
 * same rows the window reads, and rows can be changed behind the window. Rights starts from a
 * fresh TestDatabase so that each test can vary the user's workgroup rights. Commands are run by
 * triggering the bar's actions, and messages, dialogs, help calls and launched files are read back
 * from the TestProgram's recorders.
 */
#include "app/common/Openers.h"
#include "app/common/Program.h"
#include "app/program/DatabaseCommands.h"
#include "app/program/frmPersonal.h"
#include "dataserver/Rights.h"
#include "dataserver/vuvIVU.h"
#include "dataserver/vuvIVUManual.h"
#include "platform/data/Connection.h"
#include "platform/data/Recordset.h"
#include "platform/ui/AccessKeys.h"
#include "platform/ui/CommandBar.h"
#include "platform/ui/ScreenReader.h"
#include "platform/ui/StatusPanels.h"
#include "platform/ui/TreeViewAdapter.h"
#include "tests/app/program/RightsBoundTools.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/ui/TestProgram.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolBar>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

// Path of the demonstration database, fixed when the tests are built; PatSample copies it and
// never opens it in place.
const QString demoDatabase = QStringLiteral(TESSIVO_DEMO_DATABASE);

/// What a node of the tree shows and carries.
struct Node
{
    QString key;
    QString text;
    int image;
    QString tag;
    bool operator==(const Node &) const = default;
};

// gtest finds this PrintTo by argument lookup and uses it to print Node values in failure
// messages.
void PrintTo(const Node &n, std::ostream *os)
{
    *os << n.key.toStdString() << " | " << n.text.toStdString() << " | " << n.image << " | "
        << n.tag.toStdString();
}

// Reads the key, the first column's text, the picture number and the tag the adapter stores on a
// tree item.
Node nodeOf(const QTreeWidgetItem *item)
{
    return {TreeViewAdapter::key(item), item->text(0), TreeViewAdapter::imageNumber(item),
            TreeViewAdapter::tag(item).toString()};
}

/// The main window on a logged-in program, with helpers that reach its controls by name.
class MainWindow : public ::testing::Test
{
protected:
    // Login comes first, because the window is built from the logged-in program; some tests call
    // Setup again later to make the window take up the program's current state.
    void open(const QString &connectionString, const QString &user)
    {
        t.login(connectionString, user);
        window = new frmPersonal(t.program());
        window->Setup();
    }

    // These helpers dereference findChild without a check, so they rely on open having built the
    // window.
    CommandBar &bar() const { return *window->findChild<CommandBar *>("barMain"); }
    QAction *tool(const QString &band, const QString &name) const { return bar().tool(band, name); }
    TreeViewAdapter &tree() const
    {
        return *window->findChild<TreeViewAdapter *>("TreeViewPersonal");
    }
    StatusPanels &status() const { return *window->findChild<StatusPanels *>("StatusBar"); }

    QList<Node> topLevel() const
    {
        QList<Node> nodes;
        for (int i = 0; i < tree().topLevelItemCount(); ++i)
            nodes.append(nodeOf(tree().topLevelItem(i)));
        return nodes;
    }
    QList<Node> children(QTreeWidgetItem *item) const
    {
        QList<Node> nodes;
        for (int i = 0; i < item->childCount(); ++i)
            nodes.append(nodeOf(item->child(i)));
        return nodes;
    }
    // ASSERT_NE in a void helper returns only from the helper, so the calling test carries on
    // after the failure is reported.
    void select(const QString &key) const
    {
        QTreeWidgetItem *item = tree().findKey(key);
        ASSERT_NE(item, nullptr) << key.toStdString();
        tree().setCurrentItem(item);
    }
    /// Chooses a view in the tool bar's view box, as a user does.
    void chooseView(int view) const
    {
        // The view index is the view number minus 1; setCurrentIndex does not emit activated,
        // which Qt emits only for user choices, so the signal is emitted here by hand.
        auto *combo = window->findChild<QComboBox *>("SelectView");
        combo->setCurrentIndex(view - 1);
        emit combo->activated(view - 1);
    }

    TestProgram t;
    frmPersonal *window = nullptr;
};

/// The demonstration database, copied, with Pat Sample logged in.
class PatSample : public MainWindow
{
protected:
    void SetUp() override
    {
        path = folder.filePath("Tessivo Demo.tdb");
        // QFile::copy keeps the source's permissions, so the copy is made owner-writable before
        // the session writes to it.
        ASSERT_TRUE(QFile::copy(demoDatabase, path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        // A second connection held by the test, used to compute expected nodes and to change rows
        // behind the window.
        file = Connection::open(path);
        pat = file->scalar("SELECT UserID FROM Users WHERE UserName = 'Pat Sample'").toString();
        open(ConnectionStringOf(path), "Pat Sample");
    }

    /// The nodes the user's copies of one kind make, from the file's rows: the copies outside
    /// a manual first, then one node per manual copy.
    QList<Node> copyNodes(bool hardCopies) const
    {
        // Follows the tree's rules for copies: documents outside a manual are keyed R plus the
        // release id, with a spaced dash for electronic copies and no spaces for hard copies. Hard
        // copies that are not current get picture 5 and all others picture 2. Each manual copy is
        // keyed M plus the manual id, C and the copy number, with picture 1.
        auto rs = file->openRecordset(
            "SELECT p.ReleaseID, p.DocumentID, d.DocumentNumber, d.DocumentTitle, p.RevisionID, "
            "d.CurrentRevID, m.ManualID, m.ManualName, p.CopyNumber FROM Personals p "
            "JOIN Documents d ON d.DocumentID = p.DocumentID "
            "LEFT JOIN Manuals m ON m.ManualID = p.ManualID WHERE p.UserID = ? AND p.HardCopy " +
                QString(hardCopies ? "<> 0" : "= 0"),
            {pat});
        QList<Node> documents;
        QList<Node> manuals;
        for (; !rs->Eof(); rs->MoveNext()) {
            const QString manual = rs->value("ManualID").toString();
            if (manual.isEmpty()) {
                const bool current = rs->value("RevisionID") == rs->value("CurrentRevID");
                documents.append(
                    {"R" + rs->value("ReleaseID").toString(),
                     rs->value("DocumentNumber").toString() + (hardCopies ? "-" : " - ") +
                         rs->value("DocumentTitle").toString(),
                     !hardCopies || current ? 2 : 5, rs->value("DocumentID").toString()});
            } else {
                const Node copy{"M" + manual + "C" + rs->value("CopyNumber").toString(),
                                rs->value("ManualName").toString(), 1, manual};
                // Several rows share one manual copy; only the first of them adds its node.
                if (!manuals.contains(copy))
                    manuals.append(copy);
            }
        }
        // Documents keep the query's row order, which the tree need not share, so callers sort
        // wherever the two may differ.
        return documents + manuals;
    }

    // Sorting by key lets two lists be compared regardless of their order.
    static QList<Node> sorted(QList<Node> nodes)
    {
        std::sort(nodes.begin(), nodes.end(),
                  [](const Node &a, const Node &b) { return a.key < b.key; });
        return nodes;
    }

    QTemporaryDir folder;
    QString path;
    std::shared_ptr<Connection> file;
    QString pat;
};

TEST_F(PatSample, TheTreeShowsTheRowsOfEachView)
{
    EXPECT_EQ(window->windowTitle(), "Tessivo - Personal Document");
    EXPECT_EQ(status().text(1), "Ready");
    EXPECT_EQ(status().text(2), "Pat Sample");
    EXPECT_TRUE(status().hasPicture(3)); // Pat's approvals wait in the action system
    EXPECT_EQ(bar().comboItems("Band2", "SelectView"),
              QStringList({"Documents & Manuals", "Released Copies", "Documents I Own",
                           "Documents I Approve"}));
    EXPECT_EQ(bar().comboIndex("Band2", "SelectView"), 0);

    // View 1: the personal list, the documents of their own before the manual.
    const QList<Node> personalList = copyNodes(false);
    // Pat's list has seven entries with the manual last; the six documents are compared as sorted
    // lists, and the manual by its position.
    ASSERT_EQ(personalList.size(), 7);
    EXPECT_EQ(sorted(topLevel().mid(0, 6)), sorted(personalList.mid(0, 6)));
    EXPECT_EQ(topLevel().value(6), personalList.value(6));

    // Selecting the manual gives it the documents of Pat's electronic copy, once.
    const Node manual = personalList.value(6);
    // Selecting the manual is what fills its children, so this must happen before the children are
    // counted.
    select(manual.key);
    QTreeWidgetItem *copy = tree().findKey(manual.key);
    auto rows = file->openRecordset("SELECT ReleaseID, DocumentID FROM Personals WHERE UserID = ? "
                                    "AND ManualID = ? AND HardCopy = 0",
                                    {pat, manual.tag});
    QSet<QString> expected;
    for (; !rows->Eof(); rows->MoveNext())
        expected << "K" + rows->value("ReleaseID").toString();
    QSet<QString> shown;
    for (const Node &n : children(copy)) {
        shown << n.key;
        EXPECT_EQ(n.image, 4);
    }
    EXPECT_EQ(shown, expected);
    // Selecting away and then back must not add the children a second time; the count stays at the
    // size of the expected set.
    select(personalList.value(0).key);
    select(manual.key);
    EXPECT_EQ(copy->childCount(), expected.size());

    // View 2: the released hard copies.
    chooseView(2);
    EXPECT_EQ(sorted(topLevel()), sorted(copyNodes(true)));
    EXPECT_FALSE(topLevel().isEmpty());

    // Views 3 and 4: the documents Pat owns (none) and approves.
    chooseView(3);
    // An empty view still leaves the tree shown; no other panel takes its place.
    EXPECT_TRUE(topLevel().isEmpty());
    EXPECT_TRUE(tree().isVisible());
    chooseView(4);
    // DISTINCT folds several routing rows for one document into one expected node, keyed D plus
    // the document id.
    auto approves = file->openRecordset("SELECT DISTINCT d.DocumentID, d.DocumentNumber, "
                                        "d.DocumentTitle FROM Routing r JOIN Documents d ON "
                                        "d.DocumentID = r.DocumentID WHERE r.UserID = ?",
                                        {pat});
    QList<Node> approved;
    for (; !approves->Eof(); approves->MoveNext()) {
        const QString id = approves->value("DocumentID").toString();
        approved.append({"D" + id,
                         approves->value("DocumentNumber").toString() + " - " +
                             approves->value("DocumentTitle").toString(),
                         2, id});
    }
    EXPECT_EQ(sorted(topLevel()), sorted(approved));
    // Index 3 in the view box is view 4.
    EXPECT_EQ(bar().comboIndex("Band2", "SelectView"), 3);
    // The tool of the current view is off while the other view tools stay on.
    EXPECT_FALSE(tool("bndView", "Documents I Approve")->isEnabled());
    EXPECT_TRUE(tool("bndView", "Virtual Copies")->isEnabled());
    // None of the view changes above showed a message.
    EXPECT_TRUE(t.messages.shown().isEmpty());
}

TEST_F(PatSample, ItemCommandsWorkOnTheSelectedNode)
{
    const QList<Node> personalList = copyNodes(false);
    const Node document = personalList.value(0);

    // "Open Document" opens the file of the selected document, read-only.
    const QString file = folder.filePath("procedure.pdf");
    QFile pdf(file);
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    pdf.write("%PDF-1.4\n");
    pdf.close();
    this->file->execute("UPDATE Documents SET Location = ? WHERE DocumentID = ?",
                        {file, document.tag});
    select(document.key);
    // t.launched records each URL the program hands out to be opened.
    tool("Band2", "Open Document")->trigger();
    ASSERT_EQ(t.launched.size(), 1);
    EXPECT_EQ(t.launched.first(), QUrl::fromLocalFile(file));
    // The owner-write permission is gone from the file, which is what makes the opened document
    // read-only.
    EXPECT_FALSE(QFileInfo(file).permissions() & QFile::WriteOwner);
    EXPECT_EQ(status().text(1), "Ready");

    // A document of a manual comes off the list only with its manual.
    const Node manual = personalList.value(6);
    select(manual.key);
    // The manual's first child, present because the manual was selected just before.
    const QString inManual = TreeViewAdapter::key(tree().findKey(manual.key)->child(0));
    select(inManual);
    // Refused at once, not after asking whether to remove it.
    t.messages.expect("To remove this document you will need to remove the entire manual.");
    tool("bndAddTo", "Remove from Personal List")->trigger();
    // The refusal beeps once and the node stays in the tree.
    EXPECT_EQ(t.messages.beeps(), 1);
    EXPECT_NE(tree().findKey(inManual), nullptr);

    // A document of its own goes by the release its node carries.
    select(document.key);
    // Removal asks with the node's text; answering Yes drops the node and the Personals row whose
    // ReleaseID is the key without its R.
    t.messages.expect("Remove " + document.text + " from your personal list", MsgAnswer::Yes);
    tool("bndAddTo", "Remove from Personal List")->trigger();
    EXPECT_EQ(tree().findKey(document.key), nullptr);
    EXPECT_EQ(this->file
                  ->scalar("SELECT COUNT(*) FROM Personals WHERE ReleaseID = ?",
                           {document.key.mid(1).toInt()})
                  .toInt(),
              0);

    // Put back from the document list: first in the tree, as a new release.
    window->AddToDocuments(document.tag, "Again");
    const Node added = topLevel().value(0);
    EXPECT_TRUE(added.key.startsWith("K"));
    EXPECT_EQ(added.text, document.text.section(" - ", 0, 0) + " - Again"); // as read again
    EXPECT_EQ(added.image, 4);
    EXPECT_EQ(added.tag, document.tag);
    EXPECT_EQ(this->file
                  ->scalar("SELECT DocumentID FROM Personals WHERE ReleaseID = ?",
                           {added.key.mid(1).toInt()})
                  .toString(),
              document.tag);
    // Twice is refused by the data server, with its own text.
    t.messages.expect("This document is already in this users personal list");
    // The second add fails in the data server, whose message shows with a critical icon; one node
    // removed and one added leaves the count at its start.
    window->AddToDocuments(document.tag, "Again");
    EXPECT_EQ(t.messages.shown().last().icon, MsgIcon::Critical);
    EXPECT_EQ(topLevel().size(), personalList.size());
    EXPECT_TRUE(t.messages.done());
}

TEST_F(PatSample, AViewIsReadOnceUntilRefreshed)
{
    chooseView(2);
    const int copies = tree().topLevelItemCount();
    // One more hard copy is inserted behind the window while view 2 has already been read once.
    file->execute("INSERT INTO Personals (UserID, DocumentID, ManualID, RevisionID, HardCopy) "
                  "SELECT ?, DocumentID, '0', CurrentRevID, -1 FROM Documents LIMIT 1",
                  {pat});
    chooseView(1);
    chooseView(2);
    // Switching views does not read the rows again, so the new copy is not shown yet.
    EXPECT_EQ(tree().topLevelItemCount(), copies);

    // Refresh reads the view again, announces the refresh to screen readers, and keeps view 2
    // chosen.
    tool("Band2", "Refresh")->trigger();
    EXPECT_EQ(tree().topLevelItemCount(), copies + 1);
    EXPECT_EQ(AnnouncedText(tree()), "List refreshed");
    EXPECT_EQ(bar().comboIndex("Band2", "SelectView"), 1);
}

// A backup put back under the session: Refresh tells once that the file was replaced, though
// emptying the list it can no longer read moves the selection, which reads again.
TEST_F(PatSample, RefreshOfAFileReplacedUnderTheSessionTellsItOnce)
{
    ASSERT_GT(tree().topLevelItemCount(), 0);
    // A selection is set so that emptying the list moves it, which causes the second read that
    // must not raise a second message.
    tree().setCurrentItem(tree().topLevelItem(0));
    const QString copy = path + ".copy";
    ASSERT_TRUE(QFile::copy(path, copy));
    // rename puts a different file at the path while the session still holds the one it opened.
    ASSERT_EQ(std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(path).constData()),
              0);
    t.messages.expect("\"" + path + "\" was replaced or moved while it was open");
    tool("Band2", "Refresh")->trigger();
    EXPECT_TRUE(t.messages.done());
    // Exactly one message, even though the second read fails as well.
    EXPECT_EQ(t.messages.shown().size(), 1);
}

TEST_F(PatSample, DetailsOpenThroughTheirOpeners)
{
    select(copyNodes(false).value(0).key);
    tool("Band2", "View")->trigger();
    const QWidgetList shown = QApplication::topLevelWidgets();
    // The document window is looked for among the visible top-level widgets.
    const auto document = std::find_if(shown.begin(), shown.end(), [](QWidget *w) {
        return w->objectName() == "frmDocument" && w->isVisible();
    });
    ASSERT_NE(document, shown.end());
    // Deleted here so that it does not stay open while the rest of the test runs.
    delete *document;
    EXPECT_EQ(status().text(1), "Ready");

    select(copyNodes(false).value(6).key);
    // The manual's View tool is shown only while a manual is selected.
    ASSERT_TRUE(tool("Band2", "ViewM")->isVisible());
    tool("Band2", "ViewM")->trigger();
    auto *manual = qobject_cast<QWidget *>(t.program().windows().find("frmManual"));
    ASSERT_TRUE(manual && manual->isVisible());
    EXPECT_FALSE(manual->findChild<QLineEdit *>("txtManualName")->text().isEmpty());
    delete manual;
}

TEST_F(PatSample, PropertiesOfAHardCopy)
{
    chooseView(2);
    const Node copy = copyNodes(true).value(0);
    select(copy.key);
    ASSERT_TRUE(tool("bndTools", "Properties")->isVisible());
    tool("bndTools", "Properties")->trigger();

    // The properties window is a child of the main window.
    auto *properties = window->findChild<QDialog *>("frmReleaseProperties");
    ASSERT_NE(properties, nullptr);
    const auto label = [&](const char *name) {
        return properties->findChild<QLabel *>(name)->text();
    };
    // The expected values for this release: the document number, the revision level of the copy,
    // and the document's current level.
    auto row = file->openRecordset(
        "SELECT d.DocumentNumber, r.RevisionLevel, d.RevisionLevel AS Current FROM Personals p "
        "JOIN Documents d ON d.DocumentID = p.DocumentID JOIN Revisions r ON r.RevisionID = "
        "p.RevisionID WHERE p.ReleaseID = ?",
        {copy.key.mid(1).toInt()});
    EXPECT_EQ(label("Label1"), copy.text);
    EXPECT_EQ(label("Label2"), "Hard Copy");
    EXPECT_EQ(label("Label9"), row->value("DocumentNumber").toString());
    EXPECT_EQ(label("Label10"), row->value("RevisionLevel").toString());
    EXPECT_EQ(label("Label7"), row->value("Current").toString());
    EXPECT_TRUE(label("Label5").startsWith("Current "));
    EXPECT_TRUE(properties->isVisible());
    // The properties window is not modal, so it leaves the main window usable.
    EXPECT_FALSE(properties->isModal());
}

TEST_F(PatSample, ToolsThatTheWindowDoesNotKnowAreTold)
{
    // FDocuments has no handler in the window; the generic text is shown with no icon, and the
    // status returns to Ready.
    t.messages.expect("Unrecognized Command : FDocuments");
    tool("bndFind", "FDocuments")->trigger();
    EXPECT_EQ(t.messages.shown().last().icon, MsgIcon::None);
    EXPECT_EQ(status().text(1), "Ready");
}

// A command whose reads the file refuses (here the file was damaged under the session; a
// journal left by another account that this session may not roll back fails alike), also
// while it checks the user's rights, ends in the program's message, and the program goes on
// with its window.
TEST_F(PatSample, ACommandWhoseReadsFailIsToldAndTheProgramGoesOn)
{
    // The test's own connection is closed first, so only the session still holds the file.
    file.reset();
    QFile damaged(path);
    ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
    // The start of the file is overwritten with 100 bytes of "x", so the session's next reads
    // fail.
    damaged.write(QByteArray(100, 'x'));
    damaged.close();
    // A QPointer turns null if the window is destroyed, which shows whether the error closed it.
    const QPointer<frmPersonal> alive(window);
    t.messages.expect("An unexpected error occurred.\n\nCannot read", MsgAnswer::Abort);
    // As the menu's click: through the event loop.
    QMetaObject::invokeMethod(tool("bndView", "Master Document List"), &QAction::trigger,
                              Qt::QueuedConnection);
    QCoreApplication::processEvents();
    EXPECT_TRUE(t.messages.done());
    ASSERT_TRUE(alive);
    EXPECT_EQ(status().text(1), "Ready");
}

TEST_F(PatSample, TheHelpToolsShowTheirTopicsAlsoWithoutADatabase)
{
    tool("Band2", "Help")->trigger();
    tool("bndHelp", "Help Contents")->trigger();
    tool("bndHelp", "Search for a Help Topic")->trigger();
    for (QAction *question : bar().band("bndHowDoI")->actions()) {
        if (captionOf(question->text()) == "View manual information?")
            question->trigger();
    }
    tool("bndSupport", "How to contact support")->trigger();
    // Each help tool makes its own call: the window's context, contents, search, the question's
    // context and the support context, in the order they were triggered.
    EXPECT_EQ(t.help.calls,
              QStringList({"context 17", "contents", "search", "context 23", "context 46"}));
    EXPECT_EQ(status().text(1), "Ready");

    // Dropping oZAD and calling Setup again leaves the window without a database; Help Contents
    // still works and shows no message.
    t.program().oZAD.reset();
    window->Setup();
    t.help.calls.clear();
    tool("bndHelp", "Help Contents")->trigger();
    EXPECT_EQ(t.help.calls, QStringList({"contents"}));
    EXPECT_EQ(t.messages.shown().size(), 0);
}

TEST_F(PatSample, TheNoticesPictureOpensTheNotices)
{
    // A click on the third status panel opens the notices window.
    QTest::mouseClick(status().findChild<QWidget *>("Panel3"), Qt::LeftButton);
    auto *notices = qobject_cast<QWidget *>(t.program().windows().find("frmNotification"));
    ASSERT_NE(notices, nullptr);
    EXPECT_TRUE(notices->isVisible());
}

TEST_F(PatSample, TheTreeHasTheFocusOnceADatabaseIsSetUp)
{
    // Without a database the window shows its panel alone, so a first focus lands on the view
    // box once the tool bar is back.
    window->findChild<QComboBox *>("SelectView")->setFocus();
    // Setup moves the focus from the view box to the tree.
    window->Setup();
    EXPECT_EQ(window->focusWidget(), &tree());

    // A view chosen from the menu is loaded with the rows hidden; the keyboard stays on them.
    QApplication::setActiveWindow(window);
    tree().setFocus();
    tool("bndView", "Documents I Approve")->trigger();
    EXPECT_EQ(QApplication::focusWidget(), &tree());
}

TEST_F(PatSample, WithoutADatabaseNothingOfItStays)
{
    // A list window and a splash window are registered with the program; after Setup without a
    // database the list is gone and the splash stays.
    QWidget list;
    list.setObjectName("frmMasterList");
    t.program().windows().add(&list);
    list.show();
    QWidget splash;
    splash.setObjectName("frmSplash");
    t.program().windows().add(&splash);
    splash.show();

    // The keys were on the view box, which goes with the tool bar: they go to the panel
    // shown, which a screen reader reads by its name.
    window->findChild<QComboBox *>("SelectView")->setFocus();
    t.program().oZAD.reset();
    // Calling Setup again with oZAD gone switches the window to its no-database state.
    window->Setup();

    auto *panel = window->findChild<QWidget *>("PanelNoDb");
    EXPECT_EQ(window->focusWidget(), panel);
    EXPECT_EQ(panel->accessibleName(), "No Database Loaded");
    EXPECT_EQ(window->windowTitle(), "Tessivo");
    EXPECT_EQ(status().text(1), "Ready - No Database Loaded");
    EXPECT_EQ(status().text(2), "");
    EXPECT_FALSE(status().hasPicture(3));
    EXPECT_FALSE(tree().isVisible());
    EXPECT_TRUE(window->findChild<QWidget *>("PanelNoDb")->isVisible());
    EXPECT_FALSE(window->findChild<QToolBar *>("Band2")->isVisible());
    EXPECT_FALSE(tool("MnuBand1", "mnuTools")->isEnabled());
    EXPECT_FALSE(tool("MnuBand1", "View")->isEnabled());
    EXPECT_FALSE(tool("bndFile", "Close Database")->isEnabled());
    EXPECT_FALSE(tool("bndFile", "Login as new User")->isEnabled());
    EXPECT_FALSE(tool("bndFile", "Administrative Tools")->isEnabled());
    EXPECT_TRUE(tool("bndFile", "Database Maintenance")->isEnabled());
    EXPECT_FALSE(list.isVisible());
    EXPECT_TRUE(splash.isVisible());

    // Nothing holds the file open any more: it can be taken for maintenance.
    file.reset();
    // An exclusive open succeeds only once nothing holds the file, and file.reset has just dropped
    // the test's own connection.
    EXPECT_NO_THROW(Connection::open(path, DatabaseLock::Mode::Exclusive));

    // A tool of a menu that needs the database does nothing without one.
    tool("bndTools", "Refresh")->trigger();
    EXPECT_EQ(t.messages.beeps(), 1);
    EXPECT_EQ(t.program().windows().find("frmNotification"), nullptr);
}

/// Users with other rights on a small database of their own.
class Rights : public MainWindow
{
protected:
    TestDatabase db;
};

TEST_F(Rights, ToolStatesFollowTheUsersRights)
{
    // Each user gets a separate program and window, so each login starts clean; the rights-bound
    // tools that are enabled come back in the order of rightsBoundTools.
    const auto enabledFor = [](const TestDatabase &db, const QString &user) {
        TestProgram t;
        t.login(db.connectionString(), user);
        frmPersonal window(t.program());
        window.Setup();
        const CommandBar &bar = *window.findChild<CommandBar *>("barMain");
        // With a database open, Database Maintenance is off and Close Database is on, whatever the
        // user's rights.
        EXPECT_FALSE(bar.tool("bndFile", "Database Maintenance")->isEnabled());
        EXPECT_TRUE(bar.tool("bndFile", "Close Database")->isEnabled());
        QStringList enabled;
        for (const QString &tool : rightsBoundTools) {
            if (bar.tool(tool.section('/', 0, 0), tool.section('/', 1))->isEnabled())
                enabled << tool;
        }
        return enabled;
    };

    // The super user; nothing is selected, so the manual's "View" is hidden, and so disabled.
    QStringList all = rightsBoundTools;
    // removeOne drops the first match only; the list holds each tool once.
    all.removeOne("Band2/ViewM");
    EXPECT_EQ(enabledFor(db, "Admin"), all);

    TestDatabase viewer;
    viewer.addUser("Viewer", "", 0); // the workgroup without rights
    EXPECT_EQ(enabledFor(viewer, "Viewer"), QStringList());

    TestDatabase reader;
    // Five rights give exactly the six tools listed; View and Add to Personal appear in both the
    // menus and Band2.
    reader.addUser(
        "Reader", "",
        reader.addGroup("Readers", {urViewDocumentList, urviewdocumentdetail, urADDTOPERSONAL,
                                    urRemoveFromPersonal, urEditOwnUserPassword}));
    EXPECT_EQ(enabledFor(reader, "Reader"),
              QStringList({"bndView/Master Document List", "bndAddTo/DocList",
                           "bndAddTo/Remove from Personal List", "Band2/View",
                           "Band2/Add to Personal", "bndTools/Change My Password"}));
}

TEST_F(Rights, ACommandChecksItsRightAgain)
{
    db.addUser("Reader", "", db.addGroup("Readers", {urviewdocumentdetail}));
    open(db.connectionString(), "Reader");
    QAction *list = tool("bndView", "Master Document List");
    ASSERT_FALSE(list->isEnabled());

    list->setEnabled(true); // as a menu whose state went wrong would leave it
    t.messages.expect("You do not have the right to use \"Document List\".");
    // Run anyway, the command checks the right again and refuses with a message naming the
    // command.
    list->trigger();
    EXPECT_TRUE(t.messages.done());
}

TEST_F(Rights, RecordsDroppedOnThePersonalList)
{
    db.addUser("Reader", "", db.addGroup("Readers", {urADDTOPERSONAL, urCreateNewManual}));
    open(db.connectionString(), "Reader");
    // A drag of type 3 is refused while dragging, and dropping it only beeps.
    t.program().nDragType = 3;
    EXPECT_FALSE(window->TreeView_DragOver(0));
    window->TreeView_DragDrop();
    EXPECT_EQ(t.messages.beeps(), 1);

    // A manual without contents is refused by the data server; nothing is added.
    const QString manual = t.program().oZAD->Manual()->Add("Binder", {}, {}, {}, {}, {});
    t.program().nDragType = 2;
    t.program().cDragID = manual;
    t.program().cDragName = "Binder";
    // A drag of type 2 carrying the manual's id and name is accepted while dragging; the data
    // server then refuses the drop with an information message, and nothing is added.
    EXPECT_TRUE(window->TreeView_DragOver(0));
    t.messages.expect("This manual has no contents.");
    window->TreeView_DragDrop();
    EXPECT_EQ(t.messages.shown().last().icon, MsgIcon::Information);
    EXPECT_EQ(tree().topLevelItemCount(), 0);

    chooseView(2);
    // In view 2 the same drag is refused.
    EXPECT_FALSE(window->TreeView_DragOver(0));
}

TEST_F(Rights, TheReportsBandHoldsTheMainWindowsReports)
{
    // Inserts a report with -1 for set and 0 for clear in its two flags, and takes the highest
    // ReportID as the new report's id.
    const auto report = [this](const QString &name, bool all, bool personal) {
        db.execute("INSERT INTO ZADReporting (ReportName, AutoAll, AutoPersonal) VALUES (?, ?, ?)",
                   {name, all ? -1 : 0, personal ? -1 : 0});
        return db.scalar("SELECT MAX(ReportID) FROM ZADReporting").toInt();
    };
    // Only reports flagged for everywhere or for personal use appear; Manual Contents has neither
    // flag and is left out.
    const int everywhere = report("Document Register", true, false);
    report("Manual Contents", false, false);
    const int personal = report("R&D Copies", false, true);
    open(db.connectionString(), "Admin");

    const QList<QAction *> tools = bar().tools("bndReports");
    ASSERT_EQ(tools.size(), 3);
    EXPECT_EQ(tools[0]->objectName(), "ReportWizard");
    EXPECT_EQ(tools[0]->text(), "Report &Wizard");
    // The wizard's tool id is 100; each report's tool id is 100 plus its ReportID, and its help
    // context is the ReportID itself.
    EXPECT_EQ(CommandBar::toolId(tools[0]), 100);
    const struct
    {
        QAction *tool;
        int id;
        QString caption;
    } expected[] = {{tools[1], everywhere, "Document &Register"},
                    {tools[2], personal, "R&&D &Copies"}};
    // An access key is added to each caption, and the literal ampersand of "R&D" is doubled so
    // that it shows as text.
    for (const auto &e : expected) {
        EXPECT_EQ(e.tool->objectName(), "AutoReport");
        EXPECT_EQ(e.tool->text(), e.caption);
        EXPECT_EQ(CommandBar::helpContext(e.tool), e.id);
        EXPECT_EQ(CommandBar::toolId(e.tool), 100 + e.id);
    }
    // The first report begins a group.
    const QList<QAction *> all = bar().menu("bndReports")->actions();
    // The entry just before the first report tool in the menu must be a separator.
    EXPECT_TRUE(all.at(all.indexOf(tools[1]) - 1)->isSeparator());
}

TEST_F(Rights, TheDatabasesWordsNameTheWindowAndItsTools)
{
    // The database's own words for a document and a manual, which the window and its tools must
    // take up.
    db.execute("UPDATE DocumentConfig SET Document = 'Policy'");
    db.execute("UPDATE ManualConfig SET Manual = 'Binder'");
    open(db.connectionString(), "Admin");

    EXPECT_EQ(window->windowTitle(), "Tessivo - Personal Policy");
    EXPECT_EQ(tool("bndView", "Master Document List")->text(), "P&olicy List");
    // P, B and O are taken by User Preferences, Binder List and Policy List.
    EXPECT_EQ(tool("bndView", "Virtual Copies")->text(), "Po&licys && Binders");
    EXPECT_EQ(tool("bndVirtualPopup", "ManList")->text(), "Add &Binder");
    EXPECT_EQ(tool("Band2", "Open Document")->toolTip(), "Open the Policy");
    EXPECT_EQ(bar().comboItems("Band2", "SelectView").value(0), "Policys & Binders");
}

TEST_F(Rights, CloseUnloadsTheWindowAndTheProgramGoesOnWhileAnotherIsUp)
{
    open(db.connectionString(), "Admin");
    QWidget list;
    list.setObjectName("frmMasterList");
    t.program().windows().add(&list);
    list.show();

    tool("bndFile", "Close")->trigger();
    // The window goes away through deleteLater; sending the posted DeferredDelete events destroys
    // it now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_EQ(frmPersonal::loaded(t.program()), nullptr);
    // The program stays logged in while another window is still up.
    EXPECT_TRUE(t.program().oZAD);
}

TEST_F(Rights, AboutShowsTheAboutBox)
{
    open(db.connectionString(), "Admin");
    t.dialogs.expect("frmAbout", QDialog::Accepted);
    tool("bndHelp", "About")->trigger();
    EXPECT_TRUE(t.dialogs.done());
}

TEST_F(Rights, F1ShowsTheWindowsHelp)
{
    open(db.connectionString(), "Admin");
    window->activateWindow();
    // Key events reach the window only once it is active, so F1 is sent after the wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_F1);
    EXPECT_EQ(t.help.calls, QStringList{"context 17"});
}

TEST_F(Rights, ShowPersonalSetsUpTheOneMainWindow)
{
    t.login(db.connectionString(), "Admin");
    ShowPersonal(t.program());
    auto *first = t.program().windows().find("frmPersonal");
    ASSERT_NE(first, nullptr);
    // A second call reuses the registered window instead of making another, and leaves it visible.
    ShowPersonal(t.program());
    EXPECT_EQ(t.program().windows().find("frmPersonal"), first);
    EXPECT_TRUE(qobject_cast<QWidget *>(first)->isVisible());
}

} // namespace
