/*
 * Drives the document window (frmDocument) on a copy of the demonstration database through the
 * DemoWindowTest helpers: the session, the program's window list, child and tool lookups, tab
 * switching and scripted message boxes. The DocumentWindow fixture opens the window through
 * ShowDocument on a browse recordset that it keeps. Its subclasses log in as a user with few
 * rights, as a user another session deletes, beside a second session that writes the same file, or
 * with a temporary folder for document files. messages().expect queues the next expected message,
 * optionally with the answer to give and an action to run while it is up, and done() checks that
 * all of them were shown.
 */
#include "app/documents/DocumentRecord.h"
#include "app/documents/frmDocument.h"

#include "app/common/DragState.h"
#include "app/common/Openers.h"
#include "app/common/Program.h"
#include "dataserver/vuvIVU.h"
#include "dataserver/vuvIVUManual.h"
#include "dataserver/vuvIVURevision.h"
#include "dataserver/vuvIvuDocument.h"
#include "dataserver/vuvIvuUser.h"
#include "outside/redoda/DataConfig.h"
#include "outside/redoda/DataConnection.h"
#include "outside/redoda/KeywordList.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/riRozaVaroze.h"
#include "outside/vavuvi/UserServer.h"
#include "platform/data/Connection.h"
#include "platform/data/DatabaseLock.h"
#include "platform/data/Recordset.h"
#include "platform/data/Value.h"
#include "platform/ui/AccessKeys.h"
#include "platform/ui/ListViewAdapter.h"
#include "platform/ui/StatusPanels.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ui/DemoWindowTest.h"
#include "tests/support/ui/ShownTexts.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

/// Document windows on a copy of the demonstration database, logged in as `user`.
class DocumentWindow : public DemoWindowTest
{
protected:
    // The login defaults to the user that most tests act as; the subclasses pass a different user
    // for their own fixtures.
    explicit DocumentWindow(const QString &user = QStringLiteral("Pat Sample"))
        : DemoWindowTest(user)
    {
        // No wizards, no questions before deleting, keywords added after asking.
        profile().setSetting("UserOptions", "0000010");
    }

    /// The names of the document's approvers in their stored order.
    QStringList storedApprovers(const QString &DocumentID)
    {
        // Reads the routing straight from the database, so the tests can compare what was stored
        // with what the approvers list shows.
        QStringList names;
        auto rs = session().GetRecordset("SELECT Users.UserName FROM Routing INNER JOIN Users ON "
                                         "Routing.UserID = Users.UserID WHERE DocumentID = ? "
                                         "ORDER BY ListOrder",
                                         {DocumentID});
        for (; !rs->Eof(); rs->MoveNext())
            names << fieldText(rs->value(0));
        return names;
    }

    /// Opens the window on the document numbered `number`, browsing every document.
    frmDocument *open(const QString &number)
    {
        // A fresh recordset of every document, in document-number order, is read on each call and
        // kept in docs. The window goes on browsing that recordset, so Next and Previous step in
        // number order, and tests can move its row from outside to check that the window still
        // acts on the document it shows.
        docs = session().Document()->Records(0, {},
                                             "SELECT * FROM Documents ORDER BY "
                                             "DocumentNumber");
        // The last argument is the handle of the list that opened the window, which the window
        // keeps as its parenthwnd property; 0 stands for no opening list.
        ShowDocument(program(), documentId(number), docs, 0);
        // Throwing here makes a missing window fail the test at once, rather than leaving the test
        // to dereference a null pointer later.
        auto *window = qobject_cast<frmDocument *>(program().windows().find("frmDocument"));
        if (!window)
            throw std::runtime_error("no document window");
        return window;
    }

    // These tests read status panel 1 for the progress text ("Ready" when idle), panel 2 for
    // "Controlled ", panel 3 for the secured state and panel 4 for the current revision level.
    static QString panel(QWidget *window, int number)
    {
        return child<StatusPanels>(window, "StatusBar1")->text(number);
    }

    // The browse recordset handed to each window, kept so that tests can reposition it or read
    // from it.
    std::shared_ptr<Recordset> docs;
};

// approverMoves turns a drag from row source onto row target into the data-server moves that give
// the order the drop shows, each as a pair (moved, placed before). For example, B dropped below
// the last row of A B C D first goes before D and then D goes before B, which leaves A C D B. A
// target past the end counts as -1. A drop that leaves the order as it is produces no moves.
TEST(ApproverMoves, AsksTheDataServerForTheOrderTheDropShows)
{
    const QStringList order = {"A", "B", "C", "D"};
    using Moves = QList<std::pair<QString, QString>>;
    const struct
    {
        int source, target;
        Moves moves;
    } cases[] = {
        {2, 0, {{"C", "A"}}},              // to the first place
        {0, 2, {{"A", "C"}}},              // down into the middle: before the row dropped on
        {3, 1, {{"D", "B"}}},              // up into the middle
        {1, -1, {{"B", "D"}, {"D", "B"}}}, // below the last row: the last place
        {0, 9, {{"A", "D"}, {"D", "A"}}},  // past the end counts as below the last row
        {3, -1, {}},                       // the last one below the last row: no change
        {1, 1, {}},                        // onto itself
        {1, 2, {}},                        // onto its successor: it already stands before it
        {-1, 0, {}},                       // no row dragged
    };
    // The source and target are streamed into the failure so that the failing case can be
    // identified.
    for (const auto &c : cases)
        EXPECT_EQ(approverMoves(order, c.source, c.target), c.moves) << c.source << " " << c.target;
}

TEST_F(DocumentWindow, AControlledDocumentShowsItsFieldsCaptionsListsAndPictures)
{
    frmDocument *window = open("QM-001");
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Document Details");
    EXPECT_EQ(child<QLineEdit>(window, "txtDocTitle")->text(), "Quality Manual");
    EXPECT_EQ(child<QLineEdit>(window, "txtDocNum")->text(), "QM-001");
    EXPECT_EQ(child<QComboBox>(window, "cmbDocUser1")->currentText(), "Quality");
    EXPECT_EQ(child<QComboBox>(window, "cmbDocUser2")->currentText(), "Manual");
    // The trailing space is part of the panel's text for a controlled document.
    EXPECT_EQ(panel(window, 2), "Controlled ");
    EXPECT_EQ(panel(window, 3), "");
    EXPECT_EQ(panel(window, 4), "C");
    // These four tools act on the controlled lists, so they are enabled only for a controlled
    // document; the next test expects them off.
    for (const char *name : {"Revisions", "Manuals", "Releases", "Approvers"})
        EXPECT_TRUE(tool(window, "bndTools", name)->isEnabled()) << name;
    // The captions are the database's labels.
    const QString department = session().Document()->DataServer()->Config()->Label("DocUser1");
    EXPECT_EQ(child<QLabel>(window, "Label_5")->text(), department);
    EXPECT_EQ(child<QTabWidget>(window, "SSTab1")->tabText(1), "Revisions");
    // Under Qt's mnemonic rules, "&&" shows one literal ampersand and "&A" makes A the access key.
    EXPECT_EQ(tool(window, "bndRev", "Edit Revision Data")->text(), "View Revision && &Approval");
    // Label1_0 is the uncontrolled notice on the Revisions tab, and a controlled document keeps it
    // hidden; isVisibleTo checks this even when that tab is not the current one.
    EXPECT_FALSE(child<QLabel>(window, "Label1_0")->isVisibleTo(window));

    showTab(window, 1);
    ListViewAdapter *revisions = list(window, "listviewRevisions");
    // By effective date: the draft, which has none yet, first.
    EXPECT_EQ(texts(revisions), QStringList({"D", "A", "B", "C"}));
    EXPECT_EQ(texts(revisions, 1),
              QStringList({"Seeking Approval", "Out of Date", "Out of Date", "Current"}));
    QList<int> pictures;
    for (int row = 0; row < revisions->topLevelItemCount(); ++row)
        pictures << KeyedTreeWidget::imageNumber(revisions->topLevelItem(row));
    EXPECT_EQ(pictures, QList<int>({1, 6, 6, 1}));

    showTab(window, 2);
    EXPECT_EQ(texts(list(window, "listviewManuals")),
              QStringList({"Quality Manual and Procedures"}));
    showTab(window, 3);
    ListViewAdapter *copies = list(window, "listviewUsers");
    // Each hard copy of the manual that holds the document appears as one row, with the current
    // level in column 1 and the manual's name in column 2.
    EXPECT_EQ(copies->topLevelItemCount(), 4); // the manual's four hard copies
    for (int row = 0; row < copies->topLevelItemCount(); ++row) {
        QTreeWidgetItem *copy = copies->topLevelItem(row);
        EXPECT_TRUE(KeyedTreeWidget::key(copy).startsWith('R'));
        EXPECT_EQ(copy->text(1), "C");
        EXPECT_EQ(copy->text(2), "Quality Manual and Procedures");
        EXPECT_EQ(KeyedTreeWidget::imageNumber(copy), DocumentImages::User);
    }
    showTab(window, 4);
    EXPECT_EQ(texts(list(window, "listviewOwners")), QStringList({"Dana Whitfield"}));
    EXPECT_EQ(texts(list(window, "listViewApprovers")),
              QStringList({"Pat Sample", "Dana Whitfield", "Marcus Lee"}));
    // The approvers list is enabled only for a controlled document; the uncontrolled test below
    // expects it off.
    EXPECT_TRUE(list(window, "listViewApprovers")->isEnabled());
    showTab(window, 5);
    EXPECT_TRUE(texts(list(window, "ListViewVirtual")).contains("Pat Sample"));
    // Filling every tab must not raise a message box.
    EXPECT_TRUE(messages().shown().isEmpty());
}

// The notices are Label1_0 to Label1_2, one for each of tabs 1 to 3, so the tab number minus one
// gives the label's suffix. The controlled lists under them stay hidden.
TEST_F(DocumentWindow, AnUncontrolledDocumentShowsTheNoticeInsteadOfItsControlledLists)
{
    frmDocument *window = open("F-203");
    EXPECT_EQ(panel(window, 2), "");
    for (const char *name : {"Revisions", "Manuals", "Releases", "Approvers"})
        EXPECT_FALSE(tool(window, "bndTools", name)->isEnabled()) << name;
    for (int tab = 1; tab <= 3; ++tab) {
        showTab(window, tab);
        // toLatin1 is needed because child takes the object name as a byte string.
        EXPECT_TRUE(
            child<QLabel>(window, QString("Label1_%1").arg(tab - 1).toLatin1())->isVisible());
    }
    for (const char *name : {"listviewRevisions", "listviewManuals", "listviewUsers"})
        EXPECT_FALSE(list(window, name)->isVisibleTo(window)) << name;
    showTab(window, 4);
    EXPECT_EQ(texts(list(window, "listviewOwners")), QStringList({"Dana Whitfield"}));
    // The owners stay listed, but an uncontrolled document has no approval routing, so its
    // approvers list is disabled.
    EXPECT_FALSE(list(window, "listViewApprovers")->isEnabled());
}

TEST_F(DocumentWindow, SteppingToAnotherDocumentNeverShowsTheFirstOnesValues)
{
    // The second document has no current revision recorded at all.
    const QString second = documentId("QP-002");
    // Clearing both fields on the second document means that any value left over from the first
    // would show up as a wrong value rather than as an equal one.
    session().Execute("UPDATE Documents SET CurrentRevID = NULL, DocUser3 = NULL WHERE "
                      "DocumentID = ?",
                      {second});
    // The first document is given a reference so that txtDocUser3 has something to leave behind.
    session().Execute("UPDATE Documents SET DocUser3 = 'REF-1' WHERE DocumentNumber = 'QM-001'");
    frmDocument *window = open("QM-001");
    showTab(window, 3);
    ASSERT_TRUE(list(window, "listviewUsers")->isEnabled());
    ASSERT_EQ(child<QLineEdit>(window, "txtDocUser3")->text(), "REF-1");

    // Loading by id inside the same window is what stepping does, without going through the browse
    // recordset.
    window->LoadDocInfo(second);
    EXPECT_EQ(child<QLineEdit>(window, "txtDocNum")->text(), "QP-002");
    EXPECT_EQ(child<QLineEdit>(window, "txtDocUser3")->text(), "");
    // For a document without a current revision, the copies and manuals lists are expected to be
    // off; the tab in view does not change.
    EXPECT_FALSE(list(window, "listviewUsers")->isEnabled());
    EXPECT_FALSE(list(window, "listviewManuals")->isEnabled());
    EXPECT_EQ(child<QTabWidget>(window, "SSTab1")->currentIndex(), 3);
    // The window acts on the document it shows, whatever row the browse recordset is on.
    docs->MoveFirst();
    // nAddMode chooses what AddToUsers relates the user as; it is set directly here, without
    // opening the add dialog.
    window->nAddMode = AddOwnerMode;
    window->AddToUsers(userId("Tom Okafor"), "Tom Okafor");
    EXPECT_EQ(fieldText(scalar("SELECT DocumentID FROM Owners WHERE UserID = ? AND DocumentID "
                               "= ?",
                               {userId("Tom Okafor"), second})),
              second);
}

TEST_F(DocumentWindow, ListsFillWhenTheirTabIsFirstShownAndAgainForTheNextDocument)
{
    frmDocument *window = open("QP-011");
    showTab(window, 2);
    ListViewAdapter *manuals = list(window, "listviewManuals");
    // The manuals list of this document starts empty, and the manual is then added behind the
    // window's back.
    ASSERT_EQ(manuals->topLevelItemCount(), 0);
    const QString manual = fieldText(scalar("SELECT ManualID FROM Manuals"));
    session().Document()->IntoManual(documentId("QP-011"), manual);
    showTab(window, 0);
    showTab(window, 2);
    // Showing the tab again does not read it again: each list is filled once per loaded document.
    EXPECT_EQ(manuals->topLevelItemCount(), 0); // filled once for the document
    window->LoadDocInfo(documentId("QP-011"));
    // Loading a document clears that once-per-document mark, and the tab in view is filled at
    // once, so the new manual appears.
    EXPECT_EQ(manuals->topLevelItemCount(), 1); // the tab in view is filled again at once
}

// The document read again (as a revision's window does after Set as Current) keeps the row
// the user stood on in the list in view, rather than leaving none and the first row taken
// once the list has the focus back.
TEST_F(DocumentWindow, TheSameDocumentReadAgainKeepsTheRowTheUserStoodOn)
{
    frmDocument *window = open("QM-001");
    showTab(window, 1);
    ListViewAdapter *revisions = list(window, "listviewRevisions");
    // At least three rows are needed so that row 2 exists.
    ASSERT_GE(revisions->topLevelItemCount(), 3);
    revisions->setCurrentItem(revisions->topLevelItem(2));
    // The level text identifies the row after reloading, because the list's items are built anew.
    const QString level = revisions->currentItem()->text(0);
    window->LoadDocInfo(documentId("QM-001"));
    ASSERT_TRUE(revisions->currentItem());
    EXPECT_EQ(revisions->currentItem()->text(0), level);
    // The row must be selected as well as current, so the list does not fall back to its first row
    // when it gets the focus.
    EXPECT_TRUE(revisions->currentItem()->isSelected());
}

TEST_F(DocumentWindow, ApproversTakeTheOrderTheyAreDroppedInAndTheListShowsTheStoredOrder)
{
    const QString id = documentId("QM-001");
    // A fourth approver goes at the end of the routing, so the -1 case has a real last row to move
    // past.
    session().Document()->AddApprover(id, userId("Rita Jansen"));
    const QStringList start = {"Pat Sample", "Dana Whitfield", "Marcus Lee", "Rita Jansen"};
    const struct
    {
        int source, target;
        QStringList order;
    } cases[] = {
        {2, 0, {"Marcus Lee", "Pat Sample", "Dana Whitfield", "Rita Jansen"}},
        {0, 2, {"Dana Whitfield", "Pat Sample", "Marcus Lee", "Rita Jansen"}},
        {0, -1, {"Dana Whitfield", "Marcus Lee", "Rita Jansen", "Pat Sample"}},
        {1, 1, {"Pat Sample", "Dana Whitfield", "Marcus Lee", "Rita Jansen"}},
    };
    // Each case starts from the order 1 to 4 and a newly opened window, so one case's move cannot
    // leak into the next.
    for (const auto &c : cases) {
        // Back to the starting order.
        for (int i = 0; i < start.size(); ++i)
            session().Execute(
                "UPDATE Routing SET ListOrder = ? WHERE DocumentID = ? AND UserID = ?",
                {i + 1, id, userId(start.at(i))});
        frmDocument *window = open("QM-001");
        showTab(window, 4);
        ListViewAdapter *approvers = list(window, "listViewApprovers");
        // The drag carries the source row's index as text; the target is the row dropped on, or -1
        // for below the last row.
        window->ListView_DragDrop(
            approvers, DragState{DragState::Approver, QString::number(c.source), {}}, c.target);
        // Checking both the stored order and the shown order catches a list that has been redrawn
        // without being saved, or saved without being redrawn.
        EXPECT_EQ(storedApprovers(id), c.order) << c.source << " to " << c.target;
        EXPECT_EQ(texts(approvers), c.order) << c.source << " to " << c.target;
        program().windows().unload(window);
    }
}

TEST_F(DocumentWindow, ConfiguredCaptionsShowTheirAmpersandsAsTheyStand)
{
    // Each label holds an ampersand, which Qt would otherwise take as an access-key marker and
    // hide.
    session().Document()->DataServer()->Config()->setValue("Document", "R&D Doc");
    session().Document()->DataServer()->Config()->setValue("DocUser1", "R&D Dept");
    session().Revision()->DataServer()->Config()->setValue("Revision", "R&D Rev");
    session().Revision()->DataServer()->Config()->setValue("Location", "R&D Site");
    session().Manual()->DataServer()->Config()->setValue("Manual", "R&D Binder");
    frmDocument *window = open("QM-001");

    // shownTexts collects the text the user actually sees in the window's widgets.
    const QStringList texts = shownTexts(*window);
    // "R&D Revs" comes from the Revision label with an "s" added by the window, and the other
    // entries are built in the same way from the labels set above.
    for (const char *shown :
         {"R&D Dept", "R&D Site", "R&D Revs", "Open R&D Doc", "Add To R&D Binder"})
        EXPECT_TRUE(texts.contains(shown)) << shown;
    // A label whose ampersand had been taken as a mnemonic would show as "RD", so the filter must
    // come back empty.
    EXPECT_EQ(texts.filter("RD"), QStringList()); // no ampersand taken for an access key
}

TEST_F(DocumentWindow, ApproversMoveAndGoByTheKeysTheirMenuShows)
{
    const QString id = documentId("QM-001");
    const QStringList start = {"Pat Sample", "Dana Whitfield", "Marcus Lee"};
    for (int i = 0; i < start.size(); ++i)
        session().Execute("UPDATE Routing SET ListOrder = ? WHERE DocumentID = ? AND UserID = ?",
                          {i + 1, id, userId(start.at(i))});
    frmDocument *window = open("QM-001");
    showTab(window, 4);
    // Shortcuts and key clicks reach the window only once it is active, so the test waits for that
    // before pressing keys.
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));

    QStringList entries;
    // Separators are skipped. An entry without a shortcut still ends with the space, because an
    // empty key sequence's text is empty.
    for (const QAction *entry : child<QMenu>(window, "bndApproverPopup")->actions()) {
        if (!entry->isSeparator())
            entries << entry->text() + " " + entry->shortcut().toString();
    }
    EXPECT_EQ(entries, QStringList({"&Add Approvers ", "&Remove Approver Del", "Move &Up Ctrl+Up",
                                    "Move &Down Ctrl+Down"}));

    ListViewAdapter *approvers = list(window, "listViewApprovers");
    // The approvers list needs the focus for its Ctrl+Up, Ctrl+Down and Delete shortcuts to act on
    // it.
    approvers->setFocus();
    approvers->setCurrentItem(approvers->topLevelItem(0));
    // The number of beeps so far, so that only the beeps caused by these moves are counted.
    const int beeps = messages().beeps();
    const struct
    {
        Qt::Key key;
        QStringList order;
    } moves[] = {
        {Qt::Key_Down, {"Dana Whitfield", "Pat Sample", "Marcus Lee"}},
        {Qt::Key_Down, {"Dana Whitfield", "Marcus Lee", "Pat Sample"}},
        {Qt::Key_Down, {"Dana Whitfield", "Marcus Lee", "Pat Sample"}}, // the last stays
        {Qt::Key_Up, {"Dana Whitfield", "Pat Sample", "Marcus Lee"}},
    };
    // The first approver moves down to the last place, then one more Down at the bottom changes
    // nothing and beeps, and Up moves it back by one. Each step checks that the moved approver is
    // still the selected row, so the next key acts on it.
    for (const auto &move : moves) {
        QTest::keyClick(approvers, move.key, Qt::ControlModifier);
        EXPECT_EQ(storedApprovers(id), move.order);
        EXPECT_EQ(texts(approvers), move.order);
        ASSERT_TRUE(approvers->selectedItem());
        EXPECT_EQ(approvers->selectedItem()->text(0), "Pat Sample"); // the moved one, to go on
    }
    // Exactly one beep, from the Down pressed on the last row.
    EXPECT_EQ(messages().beeps(), beeps + 1);

    // Delete elsewhere leaves the approvers alone; on their list it removes the one selected.
    list(window, "listviewOwners")->setFocus();
    // The Delete shortcut is limited to the approvers list, so pressing it on the owners list must
    // not remove an approver.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    EXPECT_EQ(storedApprovers(id), moves[3].order);
    approvers->setFocus();
    // With the approvers list focused, Delete removes the selected approver, which is still the
    // one moved above.
    QTest::keyClick(approvers, Qt::Key_Delete);
    EXPECT_EQ(storedApprovers(id), QStringList({"Dana Whitfield", "Marcus Lee"}));
    EXPECT_EQ(texts(approvers), QStringList({"Dana Whitfield", "Marcus Lee"}));
    EXPECT_TRUE(messages().done());
}

TEST_F(DocumentWindow, ANewApproverStaysWhereTheListShowsItAndRoutingAsksInThatOrder)
{
    const QString id = documentId("QP-001");
    frmDocument *window = open("QP-001");
    showTab(window, 4);
    // In approver mode AddToUsers adds to the approval routing and returns the text that reports
    // the change.
    window->nAddMode = AddApproverMode;
    EXPECT_EQ(window->AddToUsers(userId("Rita Jansen"), "Rita Jansen"),
              "Added Rita Jansen to the Approval Routing List for " +
                  child<QLineEdit>(window, "txtDocTitle")->text());
    const QStringList shown = {"Pat Sample", "Dana Whitfield", "Rita Jansen"};
    EXPECT_EQ(texts(list(window, "listViewApprovers")), shown);
    // Closing and opening again reads the list from the database, which shows that the new
    // approver was stored at the end.
    program().windows().unload(window);
    window = open("QP-001");
    showTab(window, 4);
    EXPECT_EQ(texts(list(window, "listViewApprovers")), shown);
    EXPECT_EQ(storedApprovers(id), shown);

    // A new revision routed asks them in that order.
    vuvIVURevision &revisions = *session().Revision();
    // A new revision is added and routed, and the approval list it gets must follow the document's
    // stored routing order.
    const qint32 revision = revisions.Add(id, "Z", {}, {}, {}, {}, false, userId("Pat Sample"));
    const auto row = revisions.GetRevRS(revision);
    revisions.RouteForApproval(*row, false);
    // Routing changes the revision's row, and Update writes it back before the approval list is
    // read.
    row->Update();
    QStringList asked;
    const auto list = revisions.GetRevApprovalList(revision);
    for (; !list->Eof(); list->MoveNext())
        asked << session().MainUser()->UserField(fieldText(list->value("UserID")), "UserName");
    EXPECT_EQ(asked, shown);
}

TEST_F(DocumentWindow, EveryDragMovesTheApproverAlsoInAListWithoutOrders)
{
    // Approvers stored without a place, as older files hold them.
    const QString id = documentId("QM-001");
    // With every ListOrder NULL, the stored order gives no places for a move to work from.
    session().Execute("UPDATE Routing SET ListOrder = NULL WHERE DocumentID = ?", {id});
    frmDocument *window = open("QM-001");
    showTab(window, 4);
    ListViewAdapter *approvers = list(window, "listViewApprovers");
    ASSERT_EQ(texts(approvers), QStringList({"Pat Sample", "Dana Whitfield", "Marcus Lee"}));
    // Row 2 dropped on row 0 puts the third approver first, and the stored order must follow this
    // even though no places existed before.
    window->ListView_DragDrop(approvers, DragState{DragState::Approver, "2", {}}, 0);
    const QStringList moved = {"Marcus Lee", "Pat Sample", "Dana Whitfield"};
    EXPECT_EQ(texts(approvers), moved);
    EXPECT_EQ(storedApprovers(id), moved);
    // Row 0 dropped on row 2 goes before the approver now at row 2, giving the order checked
    // below; this works because the first move stored a place for every approver.
    window->ListView_DragDrop(approvers, DragState{DragState::Approver, "0", {}}, 2);
    EXPECT_EQ(texts(approvers), QStringList({"Pat Sample", "Marcus Lee", "Dana Whitfield"}));
}

TEST_F(DocumentWindow, AUserDroppedOnAListIsRelatedOnceAndRefusalsLeaveTheListsAsTheyWere)
{
    const QString id = documentId("QP-001");
    const QString tom = userId("Tom Okafor");
    frmDocument *window = open("QP-001");
    const auto count = [&](const char *sql) { return scalar(sql, {id}).toInt(); };
    // Hard copies are counted before the drop, so the check is that exactly one is added.
    const int hardCopies = count("SELECT count(*) FROM Personals WHERE HardCopy <> 0 AND "
                                 "DocumentID = ?");
    showTab(window, 3);
    ListViewAdapter *copies = list(window, "listviewUsers");
    const int rows = copies->topLevelItemCount();
    // A user dropped below the list gets a hard copy of the document, and a row is added at the
    // end.
    window->ListView_DragDrop(copies, DragState{DragState::User, tom, "Tom Okafor"}, -1);
    EXPECT_EQ(copies->topLevelItemCount(), rows + 1);
    EXPECT_EQ(count("SELECT count(*) FROM Personals WHERE HardCopy <> 0 AND DocumentID = ?"),
              hardCopies + 1);
    QTreeWidgetItem *added = copies->topLevelItem(rows);
    EXPECT_EQ(added->text(0), "Tom Okafor");
    EXPECT_EQ(added->text(3), "not applicable");
    // The row's tag holds the user id, which later commands use to act on that user.
    EXPECT_EQ(KeyedTreeWidget::tag(added).toString(), tom);

    // Refused by the data server: the message shows its text, nothing is added.
    showTab(window, 4);
    ListViewAdapter *owners = list(window, "listviewOwners");
    const QStringList ownersBefore = texts(owners);
    // The data server refuses a second owner relation for the same user, and the refusal is shown
    // as a critical message with the list unchanged.
    messages().expect("This user is already an owner of this document");
    window->ListView_DragDrop(
        owners, DragState{DragState::User, userId("Dana Whitfield"), "Dana Whitfield"}, -1);
    EXPECT_EQ(texts(owners), ownersBefore);
    EXPECT_EQ(messages().shown().last().icon, MsgIcon::Critical);

    // A manual dropped on the owners list does nothing; on the manuals list twice, the second
    // time is refused.
    window->ListView_DragDrop(owners, DragState{DragState::Manual, "M1", "Manual"}, -1);
    EXPECT_EQ(texts(owners), ownersBefore);
    showTab(window, 2);
    ListViewAdapter *manuals = list(window, "listviewManuals");
    // A manual that does not yet contain the document, so that the first drop is accepted.
    const QString manual =
        fieldText(scalar("SELECT ManualID FROM Manuals WHERE ManualID NOT IN (SELECT ManualID FROM "
                         "ManualContents WHERE DocumentID = ?)",
                         {id}));
    const int manualRows = manuals->topLevelItemCount();
    window->ListView_DragDrop(manuals, DragState{DragState::Manual, manual, "Another"}, -1);
    EXPECT_EQ(manuals->topLevelItemCount(), manualRows + 1);
    // The second drop of the same manual is refused with a message and a beep, and no second row
    // appears.
    messages().expect("The Document is already in this manual");
    const int beeps = messages().beeps();
    window->ListView_DragDrop(manuals, DragState{DragState::Manual, manual, "Another"}, -1);
    EXPECT_EQ(manuals->topLevelItemCount(), manualRows + 1);
    EXPECT_EQ(messages().beeps(), beeps + 1);
    EXPECT_TRUE(messages().done());
}

TEST_F(DocumentWindow, AnApproverOfAnUncontrolledDocumentIsRefused)
{
    frmDocument *window = open("F-203");
    showTab(window, 4);
    // Adding an approver to an uncontrolled document is refused before anything is stored.
    messages().expect("Only controlled documents have approval lists");
    window->nAddMode = AddApproverMode;
    // An empty result means that nothing was added.
    EXPECT_EQ(window->AddToUsers(userId("Tom Okafor"), "Tom Okafor"), ""); // nothing was done
    EXPECT_EQ(list(window, "listViewApprovers")->topLevelItemCount(), 0);
    EXPECT_TRUE(messages().done());
}

/// A user of the shop floor, who may change no relation of a document.
class ShopFloorDocumentWindow : public DocumentWindow
{
protected:
    // A shop-floor user whose rights allow no change to a document's relations.
    ShopFloorDocumentWindow() : DocumentWindow(QStringLiteral("Sam Castillo")) {}
};

TEST_F(ShopFloorDocumentWindow, RefusedDropsAndReordersChangeNothing)
{
    const QString id = documentId("QM-001");
    frmDocument *window = open("QM-001");
    showTab(window, 4);
    ListViewAdapter *approvers = list(window, "listViewApprovers");
    const QStringList before = texts(approvers);
    messages().expect("");
    // Dropping a user on the approvers list is refused, with a message, for this user.
    window->ListView_DragDrop(approvers,
                              DragState{DragState::User, userId("Tom Okafor"), "Tom Okafor"}, -1);
    EXPECT_EQ(texts(approvers), before);
    // A reorder by this user is expected to throw, and afterwards neither the stored order nor the
    // shown order may have changed.
    EXPECT_THROW(window->ListView_DragDrop(approvers, DragState{DragState::Approver, "0", {}}, -1),
                 std::exception);
    EXPECT_EQ(storedApprovers(id), before);
    EXPECT_EQ(texts(approvers), before);
}

TEST_F(DocumentWindow, ANewKeywordIsOfferedAndAddedOnlyWhenTheUserAgrees)
{
    frmDocument *window = open("QM-001");
    auto *combo = child<QComboBox>(window, "cmbDocUser1");
    const int listed = combo->count(); // the demo's departments, "Quality" among them
    ASSERT_GT(listed, 1);
    // A FocusOut event sent straight to the combo makes it act as though it were left, without
    // moving the real focus.
    const auto leave = [combo] {
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(combo, &out);
    };
    // The count ignores case, so a keyword stored in any casing counts once, and a duplicate in
    // another casing would make it 2.
    const auto stored = [this](const QString &keyword) {
        return scalar("SELECT count(*) FROM ZADKeywords WHERE FieldName = 'DocUser1' AND "
                      "Keyword = ? COLLATE NOCASE",
                      {keyword})
            .toInt();
    };
    // "quality" matches the listed "Quality" without regard to case, so no question is asked and
    // no second keyword is stored.
    combo->setEditText("quality"); // the list holds it as "Quality": nothing is asked
    leave();
    EXPECT_EQ(stored("quality"), 1);
    combo->setEditText("Tooling");
    // After No, the typed text stays in the field but is not added to the list.
    messages().expect("Would you like to add Tooling", MsgAnswer::No);
    leave();
    EXPECT_EQ(combo->count(), listed);
    EXPECT_EQ(combo->currentText(), "Tooling");
    // The keyword is still not listed, so leaving the field again asks again, and Yes adds it both
    // to the list and to the database.
    messages().expect("Would you like to add Tooling", MsgAnswer::Yes);
    leave();
    EXPECT_EQ(combo->count(), listed + 1);
    EXPECT_EQ(stored("Tooling"), 1);
    leave(); // listed now: nothing is asked

    // Another program adds the keyword while the question is up: the list keeps one.
    combo->setEditText("Logistics");
    // While the question is up, the other session stores the same keyword in capitals; after Yes,
    // the case-insensitive count and the unchanged combo count show that it is held once.
    messages().expect("Would you like to add Logistics", MsgAnswer::Yes, [this] {
        otherSession()->DataServer()->Keyword()->AddKeyword("DocUser1", "LOGISTICS");
    });
    leave();
    EXPECT_EQ(stored("Logistics"), 1);
    EXPECT_EQ(combo->count(), listed + 1);

    // Text made only of spaces offers nothing and asks nothing.
    combo->setEditText("   ");
    leave(); // blanks offer nothing
    const int beeps = messages().beeps();
    // The field holds at most 50 characters, so 51 are cut to 50 with one beep.
    combo->setEditText(QString(51, 'x'));
    EXPECT_EQ(combo->currentText().size(), 50);
    EXPECT_EQ(messages().beeps(), beeps + 1);
    EXPECT_TRUE(messages().done());
}

TEST_F(DocumentWindow, OneLeaveOfAKeywordFieldAsksOnceAndMenusOrClosingAskNothing)
{
    frmDocument *window = open("R-302");
    auto *department = child<QComboBox>(window, "cmbDocUser1");
    auto *category = child<QComboBox>(window, "cmbDocUser2");
    department->setEditText("Tooling");
    category->setEditText("Gauges");
    // The window has to be active for Alt+F to open its File menu.
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    department->setFocus();

    // The File menu borrows the focus and gives it back to the field.
    QTest::keyClick(window, Qt::Key_F, Qt::AltModifier);
    ASSERT_TRUE(QApplication::activePopupWidget());
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), department);
    EXPECT_TRUE(messages().shown().isEmpty());

    // Leaving asks once; leaving the next field while the question is up asks nothing.
    const auto leave = [](QComboBox *combo) {
        // TabFocusReason makes the event look as though the user tabbed out of the field.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(combo, &out);
    };
    // The category field is left while the department's question is still up; only one message in
    // all shows that this second leave asked nothing.
    messages().expect("Would you like to add Tooling", MsgAnswer::No, [&] { leave(category); });
    leave(department);
    EXPECT_EQ(messages().shown().size(), 1);

    // Closing the window must not ask about the category's unlisted keyword either.
    window->close();
    EXPECT_EQ(messages().shown().size(), 1);
}

TEST_F(DocumentWindow, AddRevisionKeepsTheUnsavedEditsAndTheRevisionsList)
{
    frmDocument *window = open("QM-001");
    showTab(window, 1);
    // The revisions list before the wizard-less Add Revision, which must be left as it is.
    const QStringList revisions = texts(list(window, "listviewRevisions"));
    auto *title = child<QLineEdit>(window, "txtDocTitle");
    title->setText("Quality Manual, second edition");
    // Add Revision opens a revision window but must not reload the document, which would lose the
    // edited title.
    tool(window, "bndRev", "Add Revision")->trigger();
    ASSERT_TRUE(program().windows().find("frmRevision"));
    EXPECT_EQ(title->text(), "Quality Manual, second edition");
    EXPECT_EQ(texts(list(window, "listviewRevisions")), revisions);
    // Closing saves the document, so the edit typed before Add Revision reaches the database.
    window->close();
    EXPECT_EQ(scalar("SELECT DocumentTitle FROM Documents WHERE DocumentNumber = 'QM-001'"),
              "Quality Manual, second edition");
}

// However the revision window that follows the wizard is closed, the document window's list
// shows the revision made.
TEST_F(DocumentWindow, ARevisionMadeWithTheWizardIsListedHoweverItsWindowCloses)
{
    keepProgramRunning();
    // The second setting turns on the new-revision wizard, so that Add Revision goes through it
    // first.
    profile().setSetting("UserOptions", "0001010"); // the new-revision wizard
    const struct
    {
        const char *way;
        std::function<void(QWidget &)> close;
    } ways[] = {
        {"Close button", [](QWidget &w) { child<QPushButton>(&w, "cmdCancel")->click(); }},
        {"Escape", [](QWidget &w) { QTest::keyClick(&w, Qt::Key_Escape); }},
        {"close box", [](QWidget &w) { w.windowHandle()->close(); }},
    };
    // Each way of closing uses its own level, such as "W-Escape", so that each loop finds its own
    // revision in the list.
    for (const auto &c : ways) {
        SCOPED_TRACE(c.way);
        const QString level = QStringLiteral("W-%1").arg(c.way);
        frmDocument *window = open("QP-002");
        showTab(window, 1);
        // The scripted wizard fills in the level and clicks Finish; its result is returned as the
        // dialog's result.
        demo.t.dialogs.expect("frmWizNewRev", [&](QDialog &wizard) {
            wizard.show();
            type(&wizard, "txtRevisionLabel", level);
            child<QPushButton>(&wizard, "Command1_0")->click(); // Finish
            return wizard.result();
        });
        tool(window, "bndRev", "Add Revision")->trigger();
        ASSERT_TRUE(demo.t.dialogs.done());
        // QPointer becomes null if closing deletes the revision window, and the check below
        // accepts either a deleted or a hidden window.
        QPointer<QWidget> revision =
            qobject_cast<QWidget *>(program().windows().find("frmRevision"));
        ASSERT_TRUE(revision);
        c.close(*revision);
        QCoreApplication::processEvents();
        EXPECT_TRUE(!revision || !revision->isVisible());
        EXPECT_TRUE(texts(list(window, "listviewRevisions")).contains(level))
            << texts(list(window, "listviewRevisions")).join(", ").toStdString();
        window->close();
        // Closed windows are deleted later, and flushing those deletions keeps the next loop's
        // find from returning a window from an earlier loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

/// Document windows of one list while another program on the same file (Dana Whitfield's)
/// changes and deletes documents.
class DocumentWindowBesideAnother : public DocumentWindow
{
protected:
    // Both sessions stay open for the whole test, and the TearDown check expects the database's
    // soundness check to report "ok" afterwards.
    void SetUp() override { keepProgramRunning(); }
    void TearDown() override { EXPECT_EQ(soundness(), "ok"); }

    /// Another window of the list `docs` on the document numbered `number`.
    frmDocument *openAlso(const QString &number)
    {
        // A second ShowDocument call opens a further window, which is found as the visible
        // document window that shows the number asked for.
        ShowDocument(program(), documentId(number), docs, 0);
        for (QObject *each : program().windows().windows()) {
            auto *window = qobject_cast<frmDocument *>(each);
            if (window && window->isVisible() && text(window, "txtDocNum") == number)
                return window;
        }
        throw std::runtime_error("no document window");
    }
    /// The other program stores `value` in the field `field` of the document `number`.
    void theyStore(const QString &number, const char *field, const QVariant &value)
    {
        // The field name is put into the SQL text while the value and the number are bound, so
        // this only suits the fixed field names the tests pass.
        theirs->DataServer()->Connection()->Execute(
            QStringLiteral("UPDATE Documents SET %1 = ? WHERE DocumentNumber = ?")
                .arg(QLatin1String(field)),
            {value, number});
    }
    // Reads through this program's own session, to see what has really been stored.
    QVariant stored(const QString &number, const char *field)
    {
        return scalar(QStringLiteral("SELECT %1 FROM Documents WHERE DocumentNumber = ?")
                          .arg(QLatin1String(field)),
                      {number});
    }

    // A second data-server session on the same database file, logged in as another user.
    std::unique_ptr<vuvIVU> theirs = otherSession("Dana Whitfield");
};

// Two windows of one list: a save in one reads the list's rows again, which must not make the
// other window's old values count as its user's edits.
TEST_F(DocumentWindowBesideAnother, TwoWindowsOfOneListKeepWhatAnotherUserSaved)
{
    frmDocument *five = open("QP-005");
    frmDocument *seven = openAlso("QP-007");
    theyStore("QP-007", "DocumentTitle", "Calibration, their title");
    type(five, "txtDocNotes", "Five's notes");
    // A save in one window reads the shared list's rows again; the other window must keep the
    // values it loaded and treat only typed changes as edits.
    ASSERT_TRUE(five->SaveDocument());
    type(seven, "txtDocNotes", "Seven's notes");
    ASSERT_TRUE(seven->SaveDocument());
    // The second window saved only its notes, so the title the other user stored stays.
    EXPECT_EQ(stored("QP-007", "DocumentTitle"), "Calibration, their title");
    EXPECT_EQ(stored("QP-007", "DocumentNotes"), "Seven's notes");
    EXPECT_EQ(stored("QP-005", "DocumentNotes"), "Five's notes");
    EXPECT_TRUE(messages().shown().isEmpty());
}

// Next on the last row saves and stays; closing saves again: the second save must not put
// back the title another user stored in between.
TEST_F(DocumentWindowBesideAnother, TwoSavesFromOneWindowKeepWhatAnotherUserSaved)
{
    frmDocument *window = open("WI-110");
    // The last row of the list, where Next saves but cannot move on.
    docs->MoveLast();
    window->LoadDocInfo(fieldText(docs->value("DocumentID")));
    const QString last = text(window, "txtDocNum");
    type(window, "txtDocNotes", "First save");
    // Next on the last row saves the notes and keeps the window where it is.
    tool(window, "Band2", "Next")->trigger();
    ASSERT_EQ(stored(last, "DocumentNotes"), "First save");
    theyStore(last, "DocumentTitle", "Their title");
    type(window, "txtDocUser3", "Second save");
    // Closing saves again; only the field typed since the first save may be written, so the other
    // user's title survives.
    window->close();
    EXPECT_EQ(stored(last, "DocumentTitle"), "Their title");
    EXPECT_EQ(stored(last, "DocUser3"), "Second save");
    EXPECT_TRUE(messages().shown().isEmpty());
}

// A field both changed is refused, named with what is stored now; the window keeps its user's
// typing, shows the other user's value where its user changed nothing, and the next save
// stores the user's values knowingly. Closing after a refusal asks before the typing goes.
TEST_F(DocumentWindowBesideAnother, ARefusalKeepsTheTypingNamesTheFieldAndLetsTheUserSaveAgain)
{
    frmDocument *window = open("QM-001");
    theyStore("QM-001", "DocumentTitle", "Their title");
    theyStore("QM-001", "DocUser3", "Their reference");
    type(window, "txtDocTitle", "My title");
    type(window, "txtDocNotes", "My notes");
    // The refusal names the field that both users changed, together with its stored value.
    messages().expect("Document Title: Their title");
    EXPECT_FALSE(window->SaveDocument());
    EXPECT_TRUE(messages().done());
    // The reference was changed only by the other user, so it is not part of the conflict and is
    // not named.
    EXPECT_FALSE(messages().shown().last().text.contains("Reference"));
    EXPECT_EQ(text(window, "txtDocTitle"), "My title");
    EXPECT_EQ(text(window, "txtDocNotes"), "My notes");
    // Where the user changed nothing, the window takes the other user's value in place of the one
    // it loaded.
    EXPECT_EQ(text(window, "txtDocUser3"), "Their reference");
    EXPECT_EQ(stored("QM-001", "DocumentTitle"), "Their title");
    // Nothing of the refused save reaches the database, including the notes that nobody else
    // changed.
    EXPECT_TRUE(isNull(stored("QM-001", "DocumentNotes")));

    // Refused again while closing: the user keeps the window, then closes it knowingly.
    theyStore("QM-001", "DocumentNotes", "Their notes");
    messages().expect("Close the window and lose your changes?", MsgAnswer::No);
    // Answering No makes close return false, and the window stays open with the notes still typed.
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(messages().done());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(text(window, "txtDocNotes"), "My notes");
    // The refusal has already been shown, so this close saves the user's title and notes over the
    // stored ones and leaves the other user's reference alone.
    EXPECT_TRUE(window->close());
    EXPECT_EQ(stored("QM-001", "DocumentTitle"), "My title");
    EXPECT_EQ(stored("QM-001", "DocumentNotes"), "My notes");
    EXPECT_EQ(stored("QM-001", "DocUser3"), "Their reference");
}

// Two windows of one document in one program (from the list and from the personal list): a
// change the first stored refuses the second's over it, told as made in another window of this
// program, not by another user; a change another user stores later is told as theirs.
TEST_F(DocumentWindowBesideAnother, AChangeFromAnotherWindowOfThisProgramIsToldAsSuch)
{
    frmDocument *first = open("QM-001");
    // A second call for the same document opens a second window instead of bringing the first one
    // forward.
    ShowDocument(program(), documentId("QM-001"), docs, 0);
    frmDocument *second = nullptr;
    // The second window is the visible document window that is not the first one.
    for (QObject *each : program().windows().windows()) {
        auto *window = qobject_cast<frmDocument *>(each);
        if (window && window != first && window->isVisible())
            second = window;
    }
    ASSERT_NE(second, nullptr);
    type(first, "txtDocUser3", "First window's reference");
    ASSERT_TRUE(first->SaveDocument());
    type(second, "txtDocUser3", "Second window's reference");
    // The first window's save was made in this program, so the refusal says so rather than blaming
    // another user.
    messages().expect("This record was changed in another window of this Tessivo since you "
                      "opened this one, so your changes here were not saved. Stored now:\r\n\r\n"
                      "Reference: First window's reference");
    EXPECT_FALSE(second->SaveDocument());
    EXPECT_TRUE(messages().done());
    // Once the refusal has been shown, the same save succeeds and stores the second window's
    // value.
    ASSERT_TRUE(second->SaveDocument());
    EXPECT_EQ(stored("QM-001", "DocUser3"), "Second window's reference");

    theyStore("QM-001", "DocUser3", "Their reference");
    type(second, "txtDocUser3", "Second window's next reference");
    // A later change stored by the other session is reported as another user's.
    messages().expect("Another user changed this record since you opened it, so your changes "
                      "were not saved. Stored now:\r\n\r\nReference: Their reference");
    EXPECT_FALSE(second->SaveDocument());
    EXPECT_TRUE(messages().done());
}

/// A second program of this account that has the database at `path` open, as a person's
/// Tessivo started twice: a child process holding the database's lock, until it is killed.
pid_t openInAnotherProgram(const QString &path)
{
    // The pipe tells the parent when the child holds the lock. If the child fails or exits, it
    // never writes, and the parent's read returns 0 instead of 1.
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    // If fork fails it returns -1; no child then holds the write end, so the parent's read returns
    // 0 and the helper returns -1.
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        // The child holds a shared lock on the database, as an open program would, and then waits
        // until a signal ends it.
        try {
            const DatabaseLock session(path, DatabaseLock::Mode::Shared);
            (void)!::write(ready[1], "1", 1);
            // pause sleeps until a signal arrives, so the child only holds the lock and never runs
            // the test code after fork.
            for (;;)
                ::pause();
        } catch (...) {
            ::_exit(1);
        }
    }
    ::close(ready[1]);
    char answer = 0;
    // Only one byte read counts as success; 0 (the child exited) or an error gives -1.
    const bool opened = ::read(ready[0], &answer, 1) == 1;
    ::close(ready[0]);
    return opened ? child : -1;
}

// The same person's other Tessivo may have stored the change: the refusal names it, as the
// marks beside the database tell, beside other users.
TEST_F(DocumentWindowBesideAnother, ARefusalNamesThePersonsOwnOtherProgram)
{
    frmDocument *window = open("QM-001");
    // The process's lock marks the database as open in a second program of the same account, which
    // is what lets the refusal name it.
    const pid_t other = openInAnotherProgram(databasePath());
    ASSERT_GT(other, 0);
    theyStore("QM-001", "DocumentTitle", "Their title");
    type(window, "txtDocTitle", "My title");
    messages().expect("This record was changed since you opened it, by another user or by you "
                      "in your other Tessivo that has the database open: ");
    EXPECT_FALSE(window->SaveDocument());
    ::kill(other, SIGKILL);
    ::waitpid(other, nullptr, 0);
    EXPECT_TRUE(messages().done());
    const QString told = messages().shown().last().text;
    // The refusal names that program by its process id, followed by the usual "Stored now" list of
    // the changed field.
    EXPECT_TRUE(told.contains("has had it open in Tessivo on this computer since ") &&
                told.contains("(process " + QString::number(other) +
                              "). Your changes here were "
                              "not saved. Stored now:\r\n\r\nDocument Title: Their title"))
        << told.toStdString();

    // Without it, only other users are named.
    theyStore("QM-001", "DocumentTitle", "Their second title");
    messages().expect("Another user changed this record since you opened it, so your changes "
                      "were not saved.");
    EXPECT_FALSE(window->SaveDocument());
    EXPECT_TRUE(messages().done());
}

// A window opened from a list read before another user saved shows the document as stored.
TEST_F(DocumentWindowBesideAnother, AWindowOpenedFromAnOlderListShowsTheStoredDocument)
{
    // The list reads its rows before the other user's changes, so it holds the old values.
    docs = session().Document()->Records(0, {}, "SELECT * FROM Documents ORDER BY DocumentNumber");
    docs->MoveFirst(); // the list has read its rows
    theyStore("QP-003", "DocumentNotes", "Their notes");
    theyStore("QP-003", "DocUser4", "audit, schedule");
    // The window must read the document as it is stored rather than take the list's stale row.
    frmDocument *window = openAlso("QP-003");
    EXPECT_EQ(text(window, "txtDocNotes"), "Their notes");
    EXPECT_EQ(text(window, "txtDocUser4"), "audit, schedule");
    type(window, "txtDocUser4", "audit, schedule, findings");
    ASSERT_TRUE(window->SaveDocument());
    EXPECT_EQ(stored("QP-003", "DocUser4"), "audit, schedule, findings");
    // Only the changed keywords field is written, so the other user's notes stay.
    EXPECT_EQ(stored("QP-003", "DocumentNotes"), "Their notes");
}

// A document another user deleted: every save says so, and so does a stale row of the list.
TEST_F(DocumentWindowBesideAnother, SavesOnADeletedDocumentAndItsStaleRowSayItWasDeleted)
{
    frmDocument *window = open("QP-010");
    const QString id = documentId("QP-010");
    // The other session deletes the document while this window still shows it.
    theirs->Document()->Delete(id, true);
    type(window, "txtDocNotes", "Mine");
    // Each save attempt, not only the first, must report the deletion and store nothing.
    for (int save = 0; save < 2; ++save) {
        messages().expect("This document no longer exists: it was deleted.");
        EXPECT_FALSE(window->SaveDocument());
        EXPECT_TRUE(messages().done());
    }
    // Closing with unsaved typing asks, giving the deletion as the reason, and Yes lets the window
    // go.
    messages().expect("it was deleted.\r\n\r\nClose the window and lose your changes?",
                      MsgAnswer::Yes);
    EXPECT_TRUE(window->close());

    messages().expect("This document no longer exists: it was deleted.");
    // The stale recordset still holds the deleted row, and opening from it reports the deletion
    // and leaves no document window visible.
    ShowDocument(program(), id, docs, 0);
    EXPECT_TRUE(messages().done());
    QApplication::processEvents();
    for (QObject *each : program().windows().windows())
        EXPECT_FALSE(qobject_cast<frmDocument *>(each) &&
                     static_cast<QWidget *>(each)->isVisible());
}

/// The document window of a user whom another program deletes while it is open.
class DeletedUserDocumentWindow : public DocumentWindow
{
protected:
    DeletedUserDocumentWindow() : DocumentWindow(QStringLiteral("Rita Jansen")) {}
};

// The window's commands and saves tell that the user was deleted, and store nothing.
TEST_F(DeletedUserDocumentWindow, CommandsAndSavesTellTheDeletionAndStoreNothing)
{
    keepProgramRunning();
    frmDocument *window = open("QM-001");
    // SQLite's quote() writes NULL as the word NULL, so the concatenated value can be compared
    // even when the notes are empty.
    const auto stored = [&] {
        return scalar("SELECT quote(Controlled) || ' ' || quote(DocumentNotes) FROM Documents "
                      "WHERE DocumentID = ?",
                      {documentId("QM-001")});
    };
    const QVariant before = stored();
    // The other session deletes the user that this window's session is logged in as.
    otherSession()->User()->DeleteUser(userId("Rita Jansen"));
    const QString deleted =
        "The user Rita Jansen was deleted: nothing can be stored for this user any more.";
    messages().expect(deleted);
    // The command checks that the user still exists before it acts, and reports the deletion.
    window->SetControlled(false); // a command that the window checks first
    type(window, "txtDocNotes", "Mine");
    messages().expect(deleted);
    EXPECT_FALSE(window->SaveDocument());
    EXPECT_TRUE(messages().done());
    // Neither the command nor the save changed the stored row.
    EXPECT_EQ(stored(), before);
    messages().expect(deleted + "\r\n\r\nClose the window and lose your changes?", MsgAnswer::Yes);
    EXPECT_TRUE(window->close());
    EXPECT_EQ(soundness(), "ok");
}

TEST_F(DocumentWindow, TheFieldsGrowWithTheWindowAndTheColumnsShareItsWidth)
{
    frmDocument *window = open("QM-001");
    auto *title = child<QLineEdit>(window, "txtDocTitle");
    auto *notes = child<QPlainTextEdit>(window, "txtDocNotes");
    auto *left = child<QComboBox>(window, "cmbDocUser1");
    auto *right = child<QComboBox>(window, "cmbDocUser2");
    // Each resize is followed by processing events, so the layout has been applied before sizes
    // are read.
    window->resize(640, 520);
    QApplication::processEvents();
    const QSize titleBefore = title->size();
    const QSize notesBefore = notes->size();
    window->resize(1000, 800);
    QApplication::processEvents();
    EXPECT_GT(title->width(), titleBefore.width());
    // The single-line title grows only in width, while the notes box grows both ways.
    EXPECT_EQ(title->height(), titleBefore.height());
    EXPECT_GT(notes->width(), notesBefore.width());
    EXPECT_GT(notes->height(), notesBefore.height());
    // The two keyword columns share the width to within 2 pixels, and sit side by side on one row.
    EXPECT_NEAR(left->width(), right->width(), 2);
    EXPECT_LT(left->geometry().right(), right->geometry().left());
    EXPECT_EQ(left->y(), right->y());
    // Smaller than 6000 by 4000 twips is not laid out smaller.
    EXPECT_EQ(window->minimumSize(), QSize(400, 267));
    showTab(window, 4);
    auto *owners = list(window, "listviewOwners");
    auto *approvers = list(window, "listViewApprovers");
    // The owners and approvers lists also share the tab's width, side by side.
    EXPECT_NEAR(owners->width(), approvers->width(), 2);
    EXPECT_LT(owners->geometry().right(), approvers->geometry().left());
}

TEST_F(DocumentWindow, TheListThatOpenedAWindowClosesItAndOnlyIt)
{
    docs = session().Document()->Records(0, {}, "SELECT * FROM Documents");
    // Two windows are opened from different lists, one with handle 42 and one with handle 7.
    ShowDocument(program(), documentId("QM-001"), docs, 42);
    ShowDocument(program(), documentId("QP-001"), docs, 7);
    const auto numbers = [this] {
        QStringList shown;
        for (QObject *window : program().windows().windows()) {
            if (window->objectName() == "frmDocument")
                shown << window->findChild<QLineEdit *>("txtDocNum")->text();
        }
        return shown;
    };
    ASSERT_EQ(numbers(), QStringList({"QM-001", "QP-001"}));
    // The handle passed to ShowDocument is kept as the window's parenthwnd property.
    EXPECT_EQ(program().windows().find("frmDocument")->property("parenthwnd").toLongLong(), 42);
    // Unloading for handle 42 closes only that list's window; the close completes once events have
    // been processed.
    UnloadDocumentWindows(program(), 42);
    QApplication::processEvents();
    EXPECT_EQ(numbers(), QStringList({"QP-001"}));
}

TEST_F(DocumentWindow, ADocumentTheBrowseRecordsetDoesNotHoldClosesItsWindowSilently)
{
    // A browse set that holds only one document.
    docs = session().Document()->Records(0, {},
                                         "SELECT * FROM Documents WHERE DocumentNumber "
                                         "= 'QM-001'");
    // A document missing from the browse set closes its window without any message.
    ShowDocument(program(), documentId("QP-001"), docs, 0);
    QApplication::processEvents();
    EXPECT_EQ(program().windows().find("frmDocument"), nullptr);
    EXPECT_TRUE(messages().shown().isEmpty());
}

// Any other document that cannot be read is told before its window closes: here the file was
// replaced under the session, as by a backup put back.
TEST_F(DocumentWindow, ADocumentThatCannotBeReadIsToldAsItsWindowCloses)
{
    // The program keeps running while the window closes.
    keepProgramRunning(); // as the personal window does
    frmDocument *window = open("QP-001");
    const QString next = documentId("QP-002");
    const QString copy = databasePath() + ".copy";
    ASSERT_TRUE(QFile::copy(databasePath(), copy));
    // A copy of the database renamed over the original replaces the file under the open session,
    // so the next read fails.
    ASSERT_EQ(::rename(QFile::encodeName(copy).constData(),
                       QFile::encodeName(databasePath()).constData()),
              0);
    // The failure is reported, with the database's path, before the window closes.
    messages().expect("\"" + databasePath() + "\" was replaced or moved while it was open");
    window->LoadDocInfo(next);
    EXPECT_TRUE(messages().done());
    QApplication::processEvents();
    EXPECT_EQ(program().windows().find("frmDocument"), nullptr);
}

TEST_F(DocumentWindow, PopupsOpenTheirTabAndTheRevisionsBandRebuildsItsSetRevisionTools)
{
    // A level with an ampersand shows it as it stands.
    session().Execute("UPDATE Revisions SET RevisionLevel = 'A&1' WHERE DocumentID = ? AND "
                      "RevisionLevel = 'A'",
                      {documentId("QM-001")});
    frmDocument *window = open("QM-001");
    auto *setRevision = child<QMenu>(window, "bndSetRevision");
    // The menu is rebuilt each time it is about to show, and building it twice must give the same
    // entries rather than doubled ones.
    for (int twice = 0; twice < 2; ++twice) {
        emit setRevision->aboutToShow();
        QStringList captions;
        for (QAction *action : setRevision->actions())
            captions << action->text();
        // The ampersand in the level is doubled in the caption, so it shows as it stands.
        EXPECT_EQ(captions, QStringList({"&D", "A&&&1", "&B", "&C"}));
    }
    // A revision chosen for a copy shows its level in the copy's row, not the entry's letter.
    showTab(window, 3);
    ListViewAdapter *copies = list(window, "listviewUsers");
    ASSERT_GT(copies->topLevelItemCount(), 0);
    copies->setCurrentItem(copies->topLevelItem(0));
    // The second entry is the level with the ampersand, and the copy's row shows that level as
    // stored.
    setRevision->actions().at(1)->trigger();
    EXPECT_EQ(copies->topLevelItem(0)->text(1), "A&1");
    // Opening the approvers popup switches to the approvers tab first.
    emit child<QMenu>(window, "bndApproverPopup")->aboutToShow();
    EXPECT_EQ(child<QTabWidget>(window, "SSTab1")->currentIndex(), 4);
    // The current revision is never deleted from the popup.
    emit child<QMenu>(window, "bndRev")->aboutToShow();
    ListViewAdapter *revisions = list(window, "listviewRevisions");
    // Row 3 is the current revision, for which Delete Revision must be off; the draft in row 0 can
    // be deleted.
    revisions->setCurrentItem(revisions->topLevelItem(3));
    emit child<QMenu>(window, "bndRev")->aboutToShow();
    EXPECT_FALSE(tool(window, "bndRev", "Delete Revision")->isEnabled());
    revisions->setCurrentItem(revisions->topLevelItem(0));
    emit child<QMenu>(window, "bndRev")->aboutToShow();
    EXPECT_TRUE(tool(window, "bndRev", "Delete Revision")->isEnabled());
}

/// The document window's save and its document file, with real files in a folder of their own.
class DocumentFile : public DocumentWindow
{
protected:
    // Creates any missing parent folders and throws on a short write, so a test never runs on a
    // half-written file.
    QString file(const QString &name, const QByteArray &content)
    {
        const QString path = files.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size())
            throw std::runtime_error("cannot write " + path.toStdString());
        return path;
    }
    static QByteArray content(const QString &path)
    {
        QFile in(path);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<none>");
    }
    /// Opens QM-001 with `stored` as its stored location and `shown` typed into the window.
    frmDocument *openWithLocation(const QVariant &stored, const QString &shown)
    {
        session().Execute("UPDATE Documents SET Location = ? WHERE DocumentNumber = 'QM-001'",
                          {stored});
        frmDocument *window = open("QM-001");
        child<QLineEdit>(window, "txtDocLocation")->setText(shown);
        return window;
    }
    QVariant storedLocation()
    {
        return scalar("SELECT Location FROM Documents WHERE "
                      "DocumentNumber = 'QM-001'");
    }

    QTemporaryDir files;
};

TEST_F(DocumentFile, AMovedLocationGetsAWholeCopyOrTheFileThereStaysAsItWas)
{
    const QString old = file("old.txt", "the document");
    const QString folder = file("folder/inside.txt", "x");
    const struct
    {
        const char *what;
        QString from, to;
        bool copied;
    } cases[] = {
        {"another folder", old, files.filePath("sub/new.txt"), true},
        {"the same file under another spelling", old, files.filePath("sub/../old.txt"), false},
        {"a copy cut short by a source it cannot read", QFileInfo(folder).path(),
         file("kept.txt", "kept"), false},
    };
    // The sub folder must exist for "sub/../old.txt" to resolve to old.txt itself.
    QDir().mkpath(files.filePath("sub"));
    // Each case saves a moved location. A copy that fails is reported, but the new location is
    // stored all the same, and the old file is never touched.
    for (const auto &c : cases) {
        // The target's content before the save, which a failed copy must leave untouched.
        const QByteArray before = content(c.to);
        frmDocument *window = openWithLocation(c.from, c.to);
        messages().expect("The document location has changed.", MsgAnswer::Yes);
        if (!c.copied)
            messages().expect("Unable to copy file:");
        EXPECT_TRUE(window->SaveDocument()) << c.what;
        EXPECT_TRUE(messages().done()) << c.what;
        EXPECT_EQ(content(old), "the document") << c.what;
        EXPECT_EQ(content(c.to), c.copied ? QByteArray("the document") : before) << c.what;
        EXPECT_EQ(storedLocation().toString(), c.to) << c.what; // saved all the same
        // No ".tmp" file may be left beside the target after the copy, whether it succeeded or
        // failed.
        EXPECT_EQ(QDir(QFileInfo(c.to).path()).entryList(QDir::Files | QDir::Hidden).filter(".tmp"),
                  QStringList())
            << c.what;
        // The window is unloaded so that the next case opens a fresh one.
        program().windows().unload(window);
    }
}

TEST_F(DocumentFile, ACopyIntoAFolderThatCannotBeWrittenIsToldAndSavesTheLocation)
{
    const QString old = file("old.txt", "the document");
    const QString locked = files.filePath("locked");
    QDir().mkpath(locked);
    // Only read and search rights are left on the folder, so a copy into it must fail.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Where the folder can still be written to, for example by a user who ignores permissions, the
    // test cannot set up a failure and is skipped.
    if (QFileInfo(locked).isWritable() || QFile(locked + "/probe").open(QIODevice::WriteOnly))
        GTEST_SKIP() << "this system does not let a test limit a folder";
    frmDocument *window = openWithLocation(old, locked + "/new.txt");
    messages().expect("The document location has changed.", MsgAnswer::Yes);
    messages().expect("Unable to copy file:");
    EXPECT_TRUE(window->SaveDocument());
    // Even though the location is saved, the copy left no file in the locked folder.
    EXPECT_FALSE(QFileInfo::exists(locked + "/new.txt"));
    EXPECT_TRUE(messages().done());
}

TEST_F(DocumentFile, AClearedLocationTrashesTheFileOnlyWhenNothingElseNamesIt)
{
    const QString shared = file("shared.txt", "shared");
    // A revision names the same file spelled through "./", and that still counts as naming it.
    session().Execute("UPDATE Revisions SET Location = ? WHERE RevisionID = (SELECT "
                      "min(RevisionID) FROM Revisions)",
                      {files.filePath("./shared.txt")});
    frmDocument *window = openWithLocation(shared, "");
    messages().expect("The Document Location has been cleared.", MsgAnswer::Yes);
    // Yes asks for the file to be thrown away, but another record still names it, so the file
    // stays and the reason is shown.
    messages().expect("is still used by another document or a revision");
    EXPECT_TRUE(window->SaveDocument());
    EXPECT_TRUE(QFileInfo::exists(shared));
    EXPECT_TRUE(storedLocation().isNull() || storedLocation().toString().isEmpty());
    program().windows().unload(window);

    const QString kept = file("kept.txt", "kept");
    window = openWithLocation(kept, "");
    // Enter takes the default answer, No, so the file stays.
    messages().pressEnter("The Document Location has been cleared."); // No: the file stays
    EXPECT_TRUE(window->SaveDocument());
    EXPECT_TRUE(QFileInfo::exists(kept));
    program().windows().unload(window);

    const QString own = file("own.txt", "own");
    // A location of only spaces counts as cleared. The file is moved to the trash, while the
    // spaces are stored as typed.
    window = openWithLocation(own, "   ");
    messages().expect("The Document Location has been cleared.", MsgAnswer::Yes);
    EXPECT_TRUE(window->SaveDocument());
    EXPECT_FALSE(QFileInfo::exists(own)); // in the trash, not deleted for good
    EXPECT_EQ(storedLocation().toString(), "   ");
    EXPECT_TRUE(messages().done());
}

TEST_F(DocumentFile, CancelWritesNothingAndAFirstLocationWithoutAFileAsksFirst)
{
    const QString old = file("old.txt", "the document");
    frmDocument *window = openWithLocation(old, files.filePath("moved.txt"));
    child<QLineEdit>(window, "txtDocTitle")->setText("Edited");
    // Cancel stops the whole save, so neither the location nor the edited title is written.
    messages().expect("The document location has changed.", MsgAnswer::Cancel);
    EXPECT_FALSE(window->SaveDocument());
    EXPECT_EQ(storedLocation().toString(), old);
    EXPECT_EQ(fieldText(scalar("SELECT DocumentTitle FROM Documents WHERE DocumentNumber = "
                               "'QM-001'")),
              "Quality Manual");
    program().windows().unload(window);

    // A first location, where none was stored, that names a file which does not exist.
    window = openWithLocation(nullValue(), files.filePath("missing.txt"));
    messages().expect("The specified document location is not referencing a valid file.",
                      MsgAnswer::No);
    // No refuses the save, and the location stays NULL.
    EXPECT_FALSE(window->SaveDocument());
    EXPECT_TRUE(storedLocation().isNull());
    messages().expect("The specified document location is not referencing a valid file.",
                      MsgAnswer::Yes);
    // Yes stores the location even though the file is missing.
    EXPECT_TRUE(window->SaveDocument());
    EXPECT_EQ(storedLocation().toString(), files.filePath("missing.txt"));
    EXPECT_TRUE(messages().done());
}

TEST_F(DocumentWindow, NextStepsThroughTheBrowseRowsSavingFirstAndFlagOnlyChangesAreSaved)
{
    frmDocument *window = open("QP-001");
    ASSERT_EQ(docs->value("DocumentNumber").toString(), "QP-001");
    // Making the document secured changes only a flag, with no text edited.
    tool(window, "bndSecured", "Make Secured")->trigger();
    EXPECT_EQ(panel(window, 3), "Secured");
    // Next saves before stepping, so the flag alone is stored for QP-001.
    tool(window, "Band2", "Next")->trigger();
    EXPECT_EQ(child<QLineEdit>(window, "txtDocNum")->text(), "QP-002");
    EXPECT_TRUE(
        scalar("SELECT SecurityLevel FROM Documents WHERE DocumentNumber = 'QP-001'").toBool());
    tool(window, "Band2", "Previous")->trigger();
    EXPECT_EQ(child<QLineEdit>(window, "txtDocNum")->text(), "QP-001");
    EXPECT_EQ(panel(window, 3), "Secured ");
    // The last row: a beep, and the window stays.
    program().windows().unload(window);
    // The last row of the browse set.
    docs->MoveLast();
    const QString last = docs->value("DocumentNumber").toString();
    window = open(last);
    const int beeps = messages().beeps();
    // Next on the last row beeps, and the window stays on the same document.
    tool(window, "Band2", "Next")->trigger();
    EXPECT_EQ(messages().beeps(), beeps + 1);
    EXPECT_EQ(child<QLineEdit>(window, "txtDocNum")->text(), last);
}

TEST_F(DocumentWindow, FindTakesItsTextAsAValueAndWrapsToTheFirstRow)
{
    frmDocument *window = open("WI-110");
    // Choosing By Number clears the By Title choice, since the two act as alternatives.
    tool(window, "bndFind", "By Number")->trigger();
    EXPECT_FALSE(tool(window, "bndFind", "By Title")->isChecked());
    // The search starts after the shown row; from WI-110 it wraps to the first rows and finds
    // QM-001.
    window->FindDocument("QM-");
    EXPECT_EQ(child<QLineEdit>(window, "txtDocNum")->text(), "QM-001"); // found after wrapping
    // Quotes, brackets, "*" and "_" are matched as plain characters rather than as patterns;
    // "QM_0" would find QM-001 if "_" matched any character.
    for (const char *text : {"'", "[Q", "*", "QM_0"}) {
        messages().expect("That document is not available in the current set.");
        window->FindDocument(text);
        EXPECT_EQ(child<QLineEdit>(window, "txtDocNum")->text(), "QM-001") << text;
    }
    tool(window, "bndFind", "By Title")->trigger();
    // After switching to By Title, the search text is matched against the titles.
    window->FindDocument("lathe chuck");
    EXPECT_EQ(child<QLineEdit>(window, "txtDocNum")->text(), "WI-101");
    EXPECT_TRUE(messages().done());
}

TEST_F(DocumentWindow, EnterInTheFindBoxFinds)
{
    frmDocument *window = open("WI-110");
    tool(window, "bndFind", "By Number")->trigger();
    auto *box = child<QLineEdit>(window, "Find Text");
    box->setText("QM-");
    // Return in the find box runs the search, just as the Find command does.
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(child<QLineEdit>(window, "txtDocNum")->text(), "QM-001");
}

TEST_F(DocumentWindow, ACommandShowsItsProgressUntilItEnds)
{
    frmDocument *window = open("QM-001");
    const struct
    {
        const char *band, *tool, *dialog, *progress;
    } cases[] = {
        {"bndHelp", "About", "frmAbout", "Loading About Screen"},
        {"bndSpellCheck", "Spell Checking Options", "SpellOptionsDialog", "Loading Spell Checker"}};
    for (const auto &c : cases) {
        QString shown;
        // The progress text is read while the dialog is up, and panel 1 must be back at "Ready"
        // once it closes.
        demo.t.dialogs.expect(c.dialog, [&](QDialog &) {
            shown = panel(window, 1);
            return int(QDialog::Rejected);
        });
        tool(window, c.band, c.tool)->trigger();
        EXPECT_EQ(shown, c.progress);
        EXPECT_EQ(panel(window, 1), "Ready");
    }
    // The spelling check itself, by its button or from its band, ends as every command does.
    for (const char *band : {"Band2", "bndSpellCheck"}) {
        QString shown;
        // The spelling check ends with a message; its action reads the progress text while that
        // message is shown.
        messages().expect("Spell Check Operation Complete", MsgAnswer::OK,
                          [&] { shown = panel(window, 1); });
        tool(window, band, "Check Spelling")->trigger();
        EXPECT_EQ(shown, "Loading Spell Checker") << band;
        EXPECT_EQ(panel(window, 1), "Ready") << band;
    }
    EXPECT_TRUE(messages().done());
}

TEST_F(DocumentWindow, TheCommandsItSharesWithTheListsKeepItsProgressTextsAndHelpTopic)
{
    frmDocument *window = open("QM-001");
    // Without help pages each help command says so, while its progress text stands.
    demo.t.help.hasTopics = false;
    for (const auto &[band, name] : {std::pair{"Band2", "Help"},
                                     {"bndHelp", "Help Contents"},
                                     {"bndHelp", "Search for a Help Topic"},
                                     {"bndSupport", "How to contact support"}}) {
        QString shown;
        messages().expect("There is no Help", MsgAnswer::OK, [&] { shown = panel(window, 1); });
        tool(window, band, name)->trigger();
        EXPECT_EQ(shown, "Loading Help") << name;
        EXPECT_EQ(panel(window, 1), "Ready") << name;
    }
    demo.t.help.hasTopics = true;
    tool(window, "Band2", "Help")->trigger();
    // The "How do I" entry is found by its caption without the access-key marker.
    for (QAction *question : child<QMenu>(window, "bndHowDoI")->actions()) {
        if (captionOf(question->text()) == "Find a document?")
            question->trigger();
    }
    // Help and the "How do I" question each call the help system with their own context.
    EXPECT_EQ(demo.t.help.calls, QStringList({"context 22", "context 44"}));
    // A tool without a command says nothing.
    const qsizetype told = messages().shown().size();
    // A tool without a command does nothing: no message, and the progress stays at "Ready".
    tool(window, "bndTools", "Revisors")->trigger();
    EXPECT_EQ(messages().shown().size(), told);
    EXPECT_EQ(panel(window, 1), "Ready");
    // The File menu's Close closes the window.
    tool(window, "bndFile", "Close")->trigger();
    EXPECT_FALSE(program().windows().find("frmDocument"));
    EXPECT_TRUE(messages().done());
}

TEST_F(DocumentWindow, MakingADocumentUncontrolledActsOnTheShownDocumentWhereverTheRowsStand)
{
    frmDocument *window = open("QP-003");
    // The browse set's row is moved to another document, so a command that used the row would act
    // on the wrong document.
    docs->MoveFirst(); // another document's row, as another window may leave it
    const QString other = docs->value("DocumentID").toString();
    const QVariant otherLevel = docs->value("RevisionLevel");
    // Enter takes the default answer, No, and the document stays controlled.
    messages().pressEnter("By making this document uncontrolled");
    tool(window, "bndControlled", "Make Uncontrolled")->trigger();
    EXPECT_EQ(panel(window, 2), "Controlled ");
    // Yes makes it uncontrolled: the stored level becomes "Uncontrolled" and its routing rows are
    // deleted.
    messages().expect("By making this document uncontrolled", MsgAnswer::Yes);
    tool(window, "bndControlled", "Make Uncontrolled")->trigger();
    EXPECT_EQ(panel(window, 2), "");
    EXPECT_EQ(fieldText(scalar("SELECT RevisionLevel FROM Documents WHERE DocumentNumber = "
                               "'QP-003'")),
              "Uncontrolled");
    EXPECT_EQ(
        scalar("SELECT count(*) FROM Routing WHERE DocumentID = ?", {documentId("QP-003")}).toInt(),
        0);
    // The document on the browse row keeps its level, which shows that the command used the shown
    // document.
    EXPECT_EQ(scalar("SELECT RevisionLevel FROM Documents WHERE DocumentID = ?", {other}),
              otherLevel);
    EXPECT_TRUE(messages().done());
}

TEST_F(DocumentWindow, RemovingARelationTakesTheRowAwayOnlyWhenTheDataServerDidIt)
{
    frmDocument *window = open("QP-001");
    showTab(window, 4);
    ListViewAdapter *owners = list(window, "listviewOwners");
    owners->setCurrentItem(owners->topLevelItem(0));
    const QStringList before = texts(owners);
    // Another session took the owner off meanwhile: the data server refuses, the row stays.
    session().Execute("DELETE FROM Owners WHERE DocumentID = ? AND UserID = ?",
                      {documentId("QP-001"), KeyedTreeWidget::tag(owners->topLevelItem(0))});
    messages().expect("not an owner");
    tool(window, "bndOwnerPopup", "Remove Owner")->trigger();
    // A refused removal leaves the row in place.
    EXPECT_EQ(texts(owners), before);
    // A holder's copy collected.
    showTab(window, 3);
    ListViewAdapter *copies = list(window, "listviewUsers");
    // A user is dropped on the copies list to give a copy that can then be removed.
    window->ListView_DragDrop(copies,
                              DragState{DragState::User, userId("Tom Okafor"), "Tom Okafor"}, -1);
    copies->setCurrentItem(copies->topLevelItem(copies->topLevelItemCount() - 1));
    const int rows = copies->topLevelItemCount();
    // Removing a copy takes the row away only after the data server has deleted it, and no
    // Personals row of that user is left for the document.
    tool(window, "bndUserPopup", "Remove From User")->trigger();
    EXPECT_EQ(copies->topLevelItemCount(), rows - 1);
    EXPECT_EQ(scalar("SELECT count(*) FROM Personals WHERE UserID = ? AND DocumentID = ?",
                     {userId("Tom Okafor"), documentId("QP-001")})
                  .toInt(),
              0);
    EXPECT_TRUE(messages().done());
}

TEST_F(ShopFloorDocumentWindow, ARefusedSaveKeepsTheWindowOnTheDocumentWithItsEdits)
{
    frmDocument *window = open("QP-001");
    // The title is disabled for this user but is still set by code, so that the save has something
    // to refuse.
    EXPECT_FALSE(child<QLineEdit>(window, "txtDocTitle")->isEnabled());
    child<QLineEdit>(window, "txtDocTitle")->setText("Edited");
    messages().expect("");
    // Next saves first. The refusal is critical, and the window stays on the document with the
    // edit still in place.
    tool(window, "Band2", "Next")->trigger();
    EXPECT_EQ(child<QLineEdit>(window, "txtDocNum")->text(), "QP-001");
    EXPECT_EQ(child<QLineEdit>(window, "txtDocTitle")->text(), "Edited");
    EXPECT_EQ(messages().shown().last().icon, MsgIcon::Critical);
    // A command the user may not use is refused when it runs, whatever its tool's state.
    messages().expect("You do not have the right to use");
    // The rights check runs inside the command itself, so calling it directly is still refused and
    // the document stays controlled.
    window->SetControlled(false);
    EXPECT_EQ(panel(window, 2), "Controlled ");
    EXPECT_TRUE(messages().done());
}

} // namespace
