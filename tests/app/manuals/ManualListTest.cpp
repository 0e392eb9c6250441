/*
 * Tests the manual list window by opening it for a logged-in user and checking its tree, grid,
 * tool bands, messages and stored profile settings. The helpers read expected values straight from
 * the database with SQL. They compare those values with the manual nodes of the tree and the rows
 * of the grid, so each check follows the data rather than a fixed list. Most tests log in, open
 * the list, trigger tools by band and name, and then check the database, the view mode, the focus
 * or the messages the test program was told to expect. Tests that need another user, changed
 * rights or a freshly read profile build their own TestProgram.
 */
#include "app/manuals/frmManualList.h"

#include "app/common/GridLayout.h"
#include "app/common/Openers.h"
#include "app/common/PickCallbacks.h"
#include "app/common/Program.h"
#include "dataserver/vuvIVU.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/riRozaVaroze.h"
#include "platform/data/Connection.h"
#include "platform/data/Recordset.h"
#include "platform/report/ReportPreview.h"
#include "platform/ui/RecordsetGrid.h"
#include "platform/ui/RecordsetTableModel.h"
#include "platform/ui/ScreenReader.h"
#include "platform/ui/TreeViewAdapter.h"
#include "tests/app/ListWindowTest.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ui/TestProgram.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

/// The manual list on a copy of the demonstration database.
class ManualList : public ListWindowTest
{
protected:
    // Looks the window up by object name in the program's window registry after ShowManualList, so
    // a second call returns whatever window is registered under that name. Passing a caller that
    // implements ManualPickCallback, as the Caller widget below does, opens the list for picking,
    // with `tip` as the pick tool's tooltip.
    frmManualList *open(QWidget *caller = nullptr, const QString &tip = {})
    {
        ShowManualList(t.program(), caller, tip);
        return qobject_cast<frmManualList *>(t.program().windows().find("frmManualList"));
    }

    /// The values of the first column that `sql` selects.
    QStringList values(const QString &sql)
    {
        // Walks the recordset forward until Eof, so a query with no rows gives an empty list.
        auto rs = t.program().oZAD->GetRecordset(sql);
        QStringList list;
        for (; !rs->Eof(); rs->MoveNext())
            list << rs->value(0).toString();
        return list;
    }
    // Takes the first row's first column as an integer, which suits single-value queries such as
    // SELECT COUNT(*).
    int count(const QString &sql) { return values(sql).first().toInt(); }

    static RecordsetGrid *grid(QWidget *list)
    {
        // findChild searches all descendants by object name, so both views are found even while
        // one of them is hidden.
        return list->findChild<RecordsetGrid *>("gridManuals");
    }
    static TreeViewAdapter *tree(QWidget *list)
    {
        return list->findChild<TreeViewAdapter *>("TreeViewManualsAndDocuments");
    }

    /// The ManualIDs of the grid's rows, in order.
    static QStringList gridIds(QWidget *list)
    {
        // Reads each row by index up to RecordCount, in the recordset's current order, so a sort
        // applied by the window shows up here.
        const auto &rs = grid(list)->recordset();
        QStringList ids;
        for (int row = 0; row < rs->RecordCount(); ++row)
            ids << rs->valueAt(row, "ManualID").toString();
        return ids;
    }

    /// The tags of the tree's manual nodes, in order.
    static QStringList treeIds(QWidget *list)
    {
        QStringList ids;
        // Only top-level items are read, because those are the manual nodes; their tag holds the
        // bare ManualID, while their key carries an 'M' prefix, as clickManual relies on.
        for (int i = 0; i < tree(list)->topLevelItemCount(); ++i)
            ids << TreeViewAdapter::tag(tree(list)->topLevelItem(i)).toString();
        return ids;
    }

    /// Clicks the tree's manual node `ManualID` and returns its children's keys and texts.
    static QStringList clickManual(QWidget *list, const QString &ManualID)
    {
        // Manual nodes are keyed as 'M' plus the ManualID, so ManualID 7 gives the key M7.
        QTreeWidgetItem *node = tree(list)->findKey("M" + ManualID);
        tree(list)->setCurrentItem(node);
        // The current item is set before itemClicked is emitted, as a mouse click would do. The
        // children are read only after the signal, because a manual's documents are filled in when
        // it is opened; the key test asserts zero children beforehand.
        emit tree(list)->itemClicked(node, 0);
        QStringList children;
        for (int i = 0; i < node->childCount(); ++i)
            children << TreeViewAdapter::key(node->child(i)) + " " + node->child(i)->text(0);
        return children;
    }
};

TEST_F(ManualList, EachStoredQueryShowsItsManualsAlikeInTreeAndGrid)
{
    login();
    frmManualList *list = open();
    // Each pair is a query's name as listed in QuerySelect and a WHERE clause that selects the
    // same manuals, so the expected ids come from the database, not from the window.
    const std::pair<QString, QString> queries[] = {
        {"All Manuals", "1 = 1"},
        {"Production Manuals", "ManUser1 = 'Production'"},
    };
    // Two entries means the combo box lists exactly these stored queries for this user.
    EXPECT_EQ(list->findChild<QComboBox *>("QuerySelect")->count(), 2);
    for (const auto &[name, where] : queries) {
        SCOPED_TRACE(name.toStdString());
        selectQuery(list, name);
        const QStringList expected =
            values("SELECT ManualID FROM Manuals WHERE " + where + " ORDER BY ManualName");
        // Stops the loop if the query is empty, since the comparisons below would then pass with
        // nothing to compare.
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_EQ(list->viewMode(), ManualView::Tree); // the first view is the tree
        EXPECT_TRUE(tree(list)->isVisibleTo(list));
        EXPECT_EQ(treeIds(list), expected);
        EXPECT_EQ(gridIds(list), expected);

        // Each manual's documents, in the manual's order, once.
        for (const QString &id : expected) {
            // Builds the expected child lines in clickManual's 'key text' form, ordered by the
            // manual's Position and then by document number.
            const QStringList rows = values(
                "SELECT 'D' || d.DocumentID || 'M' || c.ManualID || ' ' || d.DocumentNumber || "
                "'-' || d.DocumentTitle FROM ManualContents c JOIN Documents d ON d.DocumentID "
                "= c.DocumentID WHERE c.ManualID = '" +
                id + "' ORDER BY c.Position, d.DocumentNumber");
            EXPECT_EQ(clickManual(list, id), rows);
            // A second click on the same node must give the same children, so opening a manual
            // again may not add its documents twice.
            EXPECT_EQ(clickManual(list, id), rows);
        }

        // The list view must hide the tree and show the grid with the same manuals in the same
        // order. The view is switched back so the next query starts in the tree again.
        tool(list, "bndView", "List View")->trigger();
        EXPECT_EQ(list->viewMode(), ManualView::List);
        EXPECT_TRUE(grid(list)->isVisibleTo(list));
        EXPECT_FALSE(tree(list)->isVisibleTo(list));
        EXPECT_EQ(gridIds(list), expected);
        tool(list, "bndView", "Tree View")->trigger();
    }
}

TEST_F(ManualList, TheKeysThatOpenABranchShowAManualsDocuments)
{
    login();
    frmManualList *list = open();
    // Shown so that the key clicks below reach the focused tree.
    list->show();
    TreeViewAdapter &view = *tree(list);
    const QString quality =
        values("SELECT ManualID FROM Manuals WHERE ManualName LIKE 'Quality%'").first();
    QTreeWidgetItem *node = view.findKey("M" + quality);
    ASSERT_TRUE(node);
    // ShowIndicator gives a manual node an expand arrow before it has any children, since its
    // documents are added only when the branch opens.
    EXPECT_EQ(node->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Plus, Qt::Key_Space, Qt::Key_Return}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        // Switching views builds the tree afresh, its manuals closed.
        tool(list, "bndView", "List View")->trigger();
        tool(list, "bndView", "Tree View")->trigger();
        // Looked up again because the rebuilt tree holds new items.
        node = view.findKey("M" + quality);
        view.setFocus();
        view.setCurrentItem(node);
        ASSERT_EQ(node->childCount(), 0);
        // Each of Right, Plus, Space and Return must both expand the node and fill it with the
        // quality manual's 12 documents.
        QTest::keyClick(&view, key);
        EXPECT_TRUE(node->isExpanded());
        EXPECT_EQ(node->childCount(), 12);
    }
    list->close();
}

TEST_F(ManualList, TheViewShownHasTheFocusWhenTheListOpensAndWhenTheViewChanges)
{
    login();
    frmManualList *list = open();
    // The tree is the first view, so it takes the focus when the list opens; each view switch
    // moves the focus to the view just shown.
    EXPECT_EQ(list->focusWidget(), tree(list));
    tool(list, "bndView", "List View")->trigger();
    EXPECT_EQ(list->focusWidget(), grid(list));
    tool(list, "bndView", "Tree View")->trigger();
    EXPECT_EQ(list->focusWidget(), tree(list));
    list->close();
}

TEST_F(ManualList, TheGridShowsTheManualFieldsUnderTheirLabels)
{
    // The configured names reach the window title, the tool texts and the first grid header, as
    // the checks below show.
    execute("UPDATE ManualConfig SET Manual = 'Binder', ManualName = 'Binder Title'");
    login();
    frmManualList *list = open();
    EXPECT_EQ(list->windowTitle(), "Tessivo - Binder List");
    EXPECT_EQ(tool(list, "bndTools", "Delete")->text(), "&Delete Binder");
    // Ampersands mark mnemonics, so C is the access key of the tree view's tool.
    EXPECT_EQ(tool(list, "bndView", "Tree View")->text(), "Binder &Contents");
    // Switching views back and forth takes the key columns out once.
    for (const char *view : {"List View", "Tree View", "List View"})
        tool(list, "bndView", view)->trigger();
    const RecordsetTableModel &model = *grid(list)->recordsetModel();
    // After three switches six columns remain, running from ManualName first to ManUserMemo last.
    ASSERT_EQ(model.columnCount(), 6);
    EXPECT_EQ(model.field(0), "ManualName");
    // Column 0's header comes from ManualConfig.ManualName rather than from the field name.
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Binder Title");
    EXPECT_EQ(model.field(5), "ManUserMemo");
}

TEST_F(ManualList, TwoManualsOfOneNameKeepTheirOwnDocuments)
{
    login();
    const QString quality =
        values("SELECT ManualID FROM Manuals WHERE ManualName LIKE 'Quality%'").first();
    // Gives the quality manual and the employee manual one name, so their documents can be told
    // apart only by ManualID.
    execute("UPDATE Manuals SET ManualName = 'Twin' WHERE ManualName LIKE 'Quality%' OR "
            "ManualName LIKE 'Employee%'");
    frmManualList *list = open();
    const QStringList twins = values("SELECT ManualID FROM Manuals WHERE ManualName = 'Twin'");
    ASSERT_EQ(twins.size(), 2);
    for (const QString &id : twins) {
        const QStringList children = clickManual(list, id);
        EXPECT_EQ(children.size(),
                  count("SELECT COUNT(*) FROM ManualContents WHERE ManualID = '" + id + "'"));
        for (const QString &child : children)
            EXPECT_TRUE(child.section(' ', 0, 0).endsWith("M" + id)) << child.toStdString();
    }
    // The quality manual still shows all 12 of its documents, none taken by its twin.
    EXPECT_EQ(clickManual(list, quality).size(), 12);
}

TEST_F(ManualList, AManualShowsItsDocumentsAsTheyStandWhenItIsOpened)
{
    login();
    frmManualList *list = open();
    const QString quality =
        values("SELECT ManualID FROM Manuals WHERE ManualName LIKE 'Quality%'").first();
    // The document with the lowest Position is the one taken out below.
    const QString first = values("SELECT DocumentID FROM ManualContents WHERE ManualID = '" +
                                 quality + "' ORDER BY Position")
                              .first();
    // Another person takes a document out of the manual after the list was shown.
    execute("DELETE FROM ManualContents WHERE ManualID = '" + quality + "' AND DocumentID = '" +
            first + "'");
    // The list was opened before the delete, yet opening the manual reads its contents as they are
    // then. So 11 of the 12 documents show, and the removed one is absent.
    const QStringList children = clickManual(list, quality);
    EXPECT_EQ(children.size(), 11);
    for (const QString &child : children)
        EXPECT_FALSE(child.startsWith("D" + first + "M")) << child.toStdString();
}

TEST_F(ManualList, QuickFindTakesTheTextAsAValue)
{
    // Each text is a quote, a wildcard or a pattern with meaning in SQL LIKE or in wildcard
    // matching. It is paired with a name that holds it literally, and the names go only into
    // ManUser4, so a match must come from that field.
    const std::pair<QString, QString> hostile[] = {
        {"'", "O'Neil Binder"}, {"%", "100% Binder"},      {"_", "A_B Binder"},
        {"*", "Star* Binder"},  {"[a-z]", "[a-z] Binder"},
    };
    for (const auto &[text, name] : hostile)
        execute("INSERT INTO Manuals (ManualID, ManualName, ManUser4) VALUES (?, 'zz', ?)",
                {"H" + text, name});
    login();
    frmManualList *list = open();
    tool(list, "bndView", "List View")->trigger();
    const auto &rs = grid(list)->recordset();
    for (const auto &[text, name] : hostile) {
        SCOPED_TRACE(text.toStdString());
        // Each search starts from the first row so an earlier find's position cannot hide a match.
        rs->MoveFirst();
        list->QuickFindGrid(text);
        EXPECT_EQ(rs->value("ManUser4").toString(), name); // found in the fourth user field
        EXPECT_EQ(grid(list)->currentIndex().column(), grid(list)->column("ManUser4"));
    }
    // Moves off the first row so a failed search must wrap. The window asks to continue from the
    // beginning, the answer is Yes, it then reports no match and the cursor ends on row 0.
    rs->Move(2);
    t.messages.expect("Continue search from beginning of file?", MsgAnswer::Yes)
        .expect("Sorry, no records meet your criteria");
    // The percent signs are LIKE wildcards; taken as a value, the text matches no row.
    list->QuickFindGrid("%%none%%");
    EXPECT_EQ(rs->position(), 0);
}

TEST_F(ManualList, SortsBySelectedColumnsAndRefusesTheNotes)
{
    login();
    frmManualList *list = open();
    tool(list, "bndView", "List View")->trigger();
    RecordsetGrid *table = grid(list);
    // Sorting acts on the selected columns, so selecting ManualName and triggering SortD orders
    // the rows by name, descending.
    table->selectColumn(table->column("ManualName"));
    tool(list, "Band2", "SortD")->trigger();
    EXPECT_EQ(gridIds(list), values("SELECT ManualID FROM Manuals ORDER BY ManualName DESC"));
    EXPECT_EQ(list->viewMode(), ManualView::List);

    const QStringList before = gridIds(list);
    // Adds the memo column to the selection. The sort request now includes ManUserMemo and is
    // refused with a message and one beep, and the row order stays as it was.
    table->selectionModel()->select(table->model()->index(0, table->column("ManUserMemo")),
                                    QItemSelectionModel::Select | QItemSelectionModel::Columns);
    t.messages.expect("Cannot sort on memo fields");
    tool(list, "bndPopupGrid", "SortA")->trigger();
    EXPECT_EQ(t.messages.beeps(), 1);
    EXPECT_EQ(gridIds(list), before);

    list->close();
    // Closing stores the profile: ManSettings ends with the sort after '||', here 'ManualName
    // DESC', and ManQueryID stores 1.
    EXPECT_TRUE(stored("ManSettings").toString().endsWith("||ManualName DESC"));
    EXPECT_EQ(stored("ManQueryID").toInt(), 1);
}

TEST_F(ManualList, TheProfileBringsBackTheQueryAndOnlyASortOfManualColumns)
{
    // Read straight from the database file, before any program has logged in.
    const QString production =
        Connection::open(path)
            ->scalar("SELECT QueryID FROM ManualQuerys WHERE QueryName = 'Production Manuals'")
            .toString();
    // One case restores a stored query; the other stores 99, which names no query, so the list
    // falls back to its first query.
    const std::pair<QString, QString> cases[] = {
        {production, "Production Manuals"}, {"99", "All Manuals"}, // gone: the first query
    };
    for (const auto &[queryId, shown] : cases) {
        SCOPED_TRACE(queryId.toStdString());
        execute("UPDATE ZADProfiles SET ManQueryID = ?, ManSettings = ? WHERE UserID = 'User1'",
                {queryId, "x||ManualName; DELETE FROM Manuals"});
        // A fresh program for each case makes its login read the profile just written.
        TestProgram program;
        program.login(connectionString(), "Pat Sample");
        ShowManualList(program.program(), nullptr, {});
        auto *list = qobject_cast<QWidget *>(program.program().windows().find("frmManualList"));
        EXPECT_EQ(list->findChild<QComboBox *>("QuerySelect")->currentText(), shown);
        list->close();
        EXPECT_EQ(Connection::open(path)->scalar("SELECT COUNT(*) FROM Manuals").toInt(), 3);
        EXPECT_TRUE(stored("ManSettings").toString().endsWith("||")); // the default order
        // At close the query shown is stored, so a query id that names no query is replaced by the
        // fallback's id.
        EXPECT_EQ(stored("ManQueryID").toString(),
                  Connection::open(path)
                      ->scalar("SELECT QueryID FROM ManualQuerys WHERE QueryName = ?", {shown})
                      .toString());
    }
}

TEST_F(ManualList, WithoutAStoredLayoutTheHiddenGridStoresItsColumnsFittedOrAsReset)
{
    // The tree hides the grid, whose columns are fitted only when they are needed: the layout
    // stored at the close is the fitted one, or the reset one after "Reset Grid Layout".
    for (const bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "reset" : "fitted");
        // Clears the stored layout so the list has to build one itself.
        execute("UPDATE ZADProfiles SET ManSettings = NULL WHERE UserID = 'User1'");
        login();
        // QPointer shows whether close deletes the window; the check after close requires it to
        // stay alive so that its grid can still be read.
        QPointer<frmManualList> list = open();
        ASSERT_EQ(list->viewMode(), ManualView::Tree);
        if (reset)
            tool(list, "bndPopupGrid", "Reset Grid Layout")->trigger();
        list->close();
        ASSERT_TRUE(list);

        RecordsetGrid &shown = *grid(list);
        // Builds both layouts on the closed list's grid, first the reset one and then the one
        // fitted to the contents. They must differ, or the stored value could not show which one
        // was kept.
        ResetGridLayout(shown);
        const QString resetLayout = GetGridLayout(shown);
        shown.resizeColumnsToContents();
        const QString fitted = GetGridLayout(shown);
        ASSERT_NE(fitted, resetLayout);
        EXPECT_TRUE(
            stored("ManSettings").toString().startsWith((reset ? resetLayout : fitted) + "||"));
        // Deleted by hand because closing left the window alive.
        delete list.data(); // the next round opens a new list
    }
}

TEST_F(ManualList, DeleteIsRefusedWithoutTheRight)
{
    // Where 0 keeps a query for its author alone, 1 lets the other test users see the queries too.
    execute("UPDATE ManualQuerys SET AvailableTo = 1");
    login("Tom Okafor", "0000100");
    frmManualList *list = open();
    // With a manual node current, Delete and Add must stay disabled in every band that carries
    // them for this user.
    tree(list)->setCurrentItem(tree(list)->topLevelItem(0));
    for (const char *band : {"Band2", "bndTools", "bndPopupTree"}) {
        EXPECT_FALSE(tool(list, band, "Delete")->isEnabled()) << band;
        EXPECT_FALSE(tool(list, band, "Add")->isEnabled()) << band;
    }
    // The command asks for the right again, whatever the tool's state.
    QAction *remove = tool(list, "bndPopupTree", "Delete");
    // Enabling the tool by hand shows that the command checks the right itself: it reports the
    // refusal and all three manuals remain.
    remove->setEnabled(true);
    t.messages.expect("You do not have the right to delete manuals");
    remove->trigger();
    EXPECT_TRUE(t.messages.done());
    EXPECT_EQ(count("SELECT COUNT(*) FROM Manuals"), 3);
}

TEST_F(ManualList, DeletingRemovesTheManualWithItsContentsAndCopies)
{
    login("Pat Sample", "0000100");
    frmManualList *list = open();
    const QString id = treeIds(list).first();
    // The manual must have Personals rows, so that the delete is seen to remove the copies too.
    ASSERT_GT(count("SELECT COUNT(*) FROM Personals WHERE ManualID = '" + id + "'"), 0);
    const QString name = tree(list)->topLevelItem(0)->text(0);
    tree(list)->setCurrentItem(tree(list)->topLevelItem(0));
    // The confirmation names the manual by its tree text. Yes deletes its rows from Manuals,
    // ManualContents and Personals and takes its node out of the tree.
    t.messages.expect("Are you sure you want to delete " + name + "?", MsgAnswer::Yes);
    tool(list, "Band2", "Delete")->trigger();
    EXPECT_TRUE(t.messages.done());
    for (const char *table : {"Manuals", "ManualContents", "Personals"})
        EXPECT_EQ(
            count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ManualID = '%2'").arg(table, id)),
            0)
            << table;
    EXPECT_EQ(treeIds(list).size(), 2);
    EXPECT_FALSE(treeIds(list).contains(id));

    // Answered No: nothing goes.
    tool(list, "bndView", "List View")->trigger();
    // In the list view the prompt names the grid's current row; answering No leaves both remaining
    // manuals.
    t.messages.expect("Are you sure you want to delete " +
                          grid(list)->recordset()->value("ManualName").toString() + "?",
                      MsgAnswer::No);
    tool(list, "Band2", "Delete")->trigger();
    EXPECT_EQ(count("SELECT COUNT(*) FROM Manuals"), 2);
}

TEST_F(ManualList, AFailedDeleteIsShownAndChangesNothing)
{
    // A SQLite trigger aborts every delete on Manuals with its own message, so the delete fails in
    // the database.
    execute("CREATE TRIGGER keep BEFORE DELETE ON Manuals BEGIN "
            "SELECT RAISE(ABORT, 'This manual is kept'); END");
    login();
    frmManualList *list = open();
    tool(list, "bndView", "List View")->trigger();
    const QString id = grid(list)->recordset()->value("ManualID").toString();
    const int contents = count("SELECT COUNT(*) FROM ManualContents WHERE ManualID = '" + id + "'");
    // The database's message is shown to the user, the manual's contents are kept, and the grid
    // still lists all three manuals and stays visible.
    t.messages.expect("This manual is kept");
    tool(list, "Band2", "Delete")->trigger();
    EXPECT_TRUE(t.messages.done());
    EXPECT_EQ(count("SELECT COUNT(*) FROM ManualContents WHERE ManualID = '" + id + "'"), contents);
    EXPECT_EQ(gridIds(list).size(), 3);
    EXPECT_TRUE(grid(list)->isVisibleTo(list));
}

/// A window that takes the manuals picked in the list.
class Caller : public QWidget, public ManualPickCallback
{
public:
    // Records each pick as 'id name', so a test compares it with one string.
    void AddToManuals(const QString &ManualID, const QString &ManualName) override
    {
        picked << ManualID + " " + ManualName;
    }
    // The picks in the order they arrived.
    QStringList picked;
};

TEST_F(ManualList, PickModeHandsTheManualToALiveCaller)
{
    login();
    auto *caller = new Caller;
    caller->show();
    frmManualList *list = open(caller, "Add the selected manual to my personal list.");
    QAction *pick = tool(list, "Band2", "Add to");
    EXPECT_EQ(pick->toolTip(), "Add the selected manual to my personal list.");

    // In the tree: a manual node hands its manual, a document node only beeps.
    QTreeWidgetItem *manual = tree(list)->topLevelItem(1);
    const QString id = TreeViewAdapter::tag(manual).toString();
    // clickManual makes the node current and fills in its documents, so manual->child(0) exists
    // below.
    clickManual(list, id);
    EXPECT_TRUE(pick->isEnabled());
    pick->trigger();
    EXPECT_EQ(caller->picked, QStringList{id + " " + manual->text(0)});
    // With a document current, picking is disabled and the View tool gives way to Open Document.
    tree(list)->setCurrentItem(manual->child(0));
    EXPECT_FALSE(pick->isEnabled());
    EXPECT_FALSE(tool(list, "Band2", "View")->isVisible());
    EXPECT_TRUE(tool(list, "Band2", "Open Document")->isVisible());

    // In the grid: the current row.
    tool(list, "bndView", "List View")->trigger();
    // The grid hands over its current record, moved here to the last row.
    grid(list)->recordset()->MoveLast();
    pick->trigger();
    EXPECT_EQ(caller->picked.last(), grid(list)->recordset()->value("ManualID").toString() + " " +
                                         grid(list)->recordset()->value("ManualName").toString());

    // Without a live caller the pick does nothing. Opening again without a caller returns the same
    // registered window, now with picking disabled.
    delete caller;
    pick->trigger();         // the caller has gone: nothing happens
    EXPECT_EQ(open(), list); // browse mode, the same window
    EXPECT_FALSE(pick->isEnabled());
}

TEST_F(ManualList, ADocumentOpensOnlyForThoseWhoMaySeeDocumentsAndTheOthersAreToldWhy)
{
    execute("UPDATE ManualQuerys SET AvailableTo = 1");
    // Puts '0' at the 30th character of every group's Access string, keeping characters 1 to 29
    // and 31 onward.
    const QString noDocuments = "UPDATE ZADGroups SET Access = substr(Access, 1, 29) || '0' || "
                                "substr(Access, 31)"; // takes right 30 away
    for (const bool maySee : {true, false}) {
        SCOPED_TRACE(maySee);
        if (!maySee)
            execute(noDocuments);
        // Each round logs in anew so that the changed group rights are read.
        TestProgram program;
        program.login(connectionString(), "Sam Castillo");
        ShowManualList(program.program(), nullptr, {});
        auto *list = qobject_cast<QWidget *>(program.program().windows().find("frmManualList"));
        const QString id = treeIds(list).first();
        clickManual(list, id);
        QTreeWidgetItem *document = tree(list)->findKey("M" + id)->child(0);
        tree(list)->setCurrentItem(document);
        // Edit follows the right. A double-click opens frmDocument only with the right; without it
        // the refusal message is expected instead.
        EXPECT_EQ(tool(list, "Band2", "Edit")->isEnabled(), maySee);
        if (!maySee)
            program.messages.expect("You do not have the right to view document details");
        emit tree(list)->itemDoubleClicked(document, 0);
        EXPECT_EQ(program.program().windows().find("frmDocument") != nullptr, maySee);
        EXPECT_TRUE(program.messages.done());
    }
}

TEST_F(ManualList, WithoutQueriesALabelSaysWhatToDo)
{
    // Every query of the file kept for its author alone.
    Connection::open(path)->execute("UPDATE ManualQuerys SET AvailableTo = 0");
    // Each user is paired with the object name of the label expected when no query is visible;
    // only that the label is shown is checked, not its text.
    const std::pair<QString, const char *> users[] = {
        {"Tom Okafor", "lblNoQuerysCreate"},         // may write queries
        {"Sam Castillo", "lblNoQUeryAdministrator"}, // may not
    };
    for (const auto &[user, label] : users) {
        SCOPED_TRACE(user.toStdString());
        TestProgram program;
        program.login(connectionString(), user);
        ShowManualList(program.program(), nullptr, {});
        auto *list = qobject_cast<QWidget *>(program.program().windows().find("frmManualList"));
        EXPECT_TRUE(shows(list, label));
        // With no query, neither view is shown, and Add and View are disabled.
        EXPECT_FALSE(tree(list)->isVisibleTo(list));
        EXPECT_FALSE(grid(list)->isVisibleTo(list));
        EXPECT_FALSE(tool(list, "Band2", "Add")->isEnabled());
        EXPECT_FALSE(tool(list, "Band2", "View")->isEnabled());
    }
}

TEST_F(ManualList, AQueryWithoutManualsOffersANewOne)
{
    // Sets the production query's Field2 to a value no manual has, so selecting that query yields
    // no manuals.
    execute("UPDATE ManualQuerys SET Field2 = 'No such department' "
            "WHERE QueryName = 'Production Manuals'");
    login();
    frmManualList *list = open();
    selectQuery(list, "Production Manuals");
    EXPECT_TRUE(shows(list, "lblNoMans"));
    // An empty result shows lblNoMans and neither view, so viewMode is Nothing; Add stays enabled
    // so a manual can be created, while Delete does not.
    EXPECT_EQ(list->viewMode(), ManualView::Nothing);
    EXPECT_TRUE(tool(list, "Band2", "Add")->isEnabled());
    EXPECT_FALSE(tool(list, "Band2", "Delete")->isEnabled());

    // The new manual is added to the list, shown in the grid, and opened in its window.
    tool(list, "Band2", "Add")->trigger();
    // The new manual's window is registered as frmManual and opens with the placeholder name.
    auto *manual = qobject_cast<QWidget *>(t.program().windows().find("frmManual"));
    ASSERT_TRUE(manual && manual->isVisible());
    EXPECT_EQ(manual->findChild<QLineEdit *>("txtManualName")->text(), "<<New Manual>>");
    // The list switches to the grid, whose current row is the new manual.
    EXPECT_EQ(list->viewMode(), ManualView::List);
    EXPECT_EQ(grid(list)->recordset()->value("ManualName").toString(), "<<New Manual>>");

    selectQuery(list, "All Manuals");
    EXPECT_FALSE(shows(list, "lblNoMans"));
    EXPECT_EQ(list->viewMode(), ManualView::List); // the view shown is kept
    // Four manuals now: the three others and the new one.
    EXPECT_EQ(gridIds(list).size(), 4);
}

TEST_F(ManualList, AReloadClosesTheManualWindows)
{
    login();
    frmManualList *list = open();
    // A plain widget named frmManual and registered with the program's windows. With
    // WA_DeleteOnClose, the close that Refresh causes becomes a deferred delete.
    QPointer<QWidget> manual = new QWidget;
    manual->setObjectName("frmManual");
    manual->setAttribute(Qt::WA_DeleteOnClose);
    manual->show();
    t.program().windows().add(manual);
    tool(list, "bndTools", "Refresh")->trigger();
    // Runs the deferred deletes, so the QPointer turns null only if Refresh closed the window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(manual.isNull());
    // The refresh is also announced through the screen reader support.
    EXPECT_EQ(AnnouncedText(*list), "List refreshed");
}

TEST_F(ManualList, TheReportBandOffersTheManualListsReports)
{
    // Turns off every automatic report, then sets AutoManualList to -1 on report 1 only. With
    // separators skipped, the band must hold just the wizard and one AutoReport tool.
    execute("UPDATE ZADReporting SET AutoAll = 0, AutoManualList = 0");
    execute("UPDATE ZADReporting SET AutoManualList = -1 WHERE ReportID = 1");
    login();
    frmManualList *list = open();
    QStringList tools;
    for (QAction *action : list->findChild<QWidget *>("bndReports")->actions()) {
        if (!action->isSeparator())
            tools << action->objectName();
    }
    EXPECT_EQ(tools, (QStringList{"Report Wizard", "AutoReport"}));
}

TEST_F(ManualList, ThePreviewIsTitledWithTheListsNameAndQuery)
{
    login();
    frmManualList *list = open();
    list->printme(true);
    ReportPreview *preview = nullptr;
    // The preview is found by scanning the top-level widgets, keeping the last match.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *shown = qobject_cast<ReportPreview *>(window))
            preview = shown;
    }
    ASSERT_TRUE(preview);
    const QString query = list->findChild<QComboBox *>("QuerySelect")->currentText();
    EXPECT_FALSE(query.isEmpty());
    // The title joins the list's fixed name and the query the combo box shows.
    EXPECT_EQ(preview->windowTitle(), "Manual List - " + query);
    delete preview;
}

TEST_F(ManualList, TheAdministrativeCommandsAreASuperUsersOrAnAdministrators)
{
    execute("UPDATE ManualQuerys SET AvailableTo = 1");
    login("Tom Okafor");
    frmManualList *list = open();
    // This user is neither a super user nor an administrator, so Administrative Tools is disabled,
    // and each admin command reports the same refusal when triggered anyway.
    EXPECT_FALSE(tool(list, "bndFile", "Administrative Tools")->isEnabled());
    for (const char *command : {"Database Settings", "Workgroup Maintenance"}) {
        t.messages.expect(
            "Only a super user or an administrator may change the database's settings");
        tool(list, "bndAdmin", command)->trigger();
        EXPECT_TRUE(t.messages.done()) << command;
    }
}

TEST_F(ManualList, TheQueryAWriterAppliesIsShown)
{
    login();
    frmManualList *list = open();
    const qint32 production =
        values("SELECT QueryID FROM ManualQuerys WHERE QueryName = 'Production Manuals'")
            .first()
            .toInt();
    // Applies a query by its id alone; the combo box and the tree must both follow it.
    list->SetQuery({}, production);
    EXPECT_EQ(list->findChild<QComboBox *>("QuerySelect")->currentText(), "Production Manuals");
    EXPECT_EQ(treeIds(list), values("SELECT ManualID FROM Manuals WHERE ManUser1 = 'Production'"));
}

TEST_F(ManualList, AnUnknownToolIsTold)
{
    login();
    frmManualList *list = open();
    // The trailing space belongs to the tool's name and appears in the message, which names a tool
    // the window does not handle.
    t.messages.expect("Unrecognized Command : Add to Personal ");
    tool(list, "bndTools", "Add to Personal ")->trigger();
    EXPECT_TRUE(t.messages.done());
}

} // namespace
