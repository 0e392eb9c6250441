/*
 * Tests for the document master list window, which each log in, open the list through
 * ShowMasterList and drive its grid, tools, popups and query box as a user would. Expected results
 * come from SQL run directly on the program's own database, so a grid that drifts from the data
 * fails the check. The helpers work together: open looks the window up in the program's window
 * list, values reads one field of an SQL result, and column reads the same field from the grid's
 * recordset row by row. A user must be logged in before the list is opened. Settings the list
 * keeps are read back with stored after the list is closed, which is when they are written.
 */
#include "app/documents/frmMasterList.h"

#include "app/common/Openers.h"
#include "app/common/PickCallbacks.h"
#include "app/common/Program.h"
#include "app/reports/PrintDialog.h"
#include "dataserver/vuvIVU.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/riRozaVaroze.h"
#include "platform/data/Connection.h"
#include "platform/data/Recordset.h"
#include "platform/data/Value.h"
#include "platform/report/ReportPreview.h"
#include "platform/ui/RecordsetGrid.h"
#include "platform/ui/RecordsetTableModel.h"
#include "platform/ui/ScreenReader.h"
#include "tests/app/ListWindowTest.h"
#include "tests/support/GeneralOrderNames.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ui/PrintDialogChoice.h"
#include "tests/support/ui/TestProgram.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

/// The document list on a copy of the demonstration database.
class MasterList : public ListWindowTest
{
protected:
    /// Opens the list for browsing and returns it.
    frmMasterList *open(QWidget *caller = nullptr, const QString &prompt = {})
    {
        // The window is looked up by object name afterwards, so a missing window or one of another
        // class yields a null pointer rather than a crash here.
        ShowMasterList(t.program(), caller, prompt);
        return qobject_cast<frmMasterList *>(t.program().windows().find("frmMasterList"));
    }

    /// The values of `field` that `sql` selects, typed as the list reads them.
    QVariantList values(const QString &sql, const QString &field)
    {
        // The expected values are read through the program's own data object, oZAD, so they see
        // every change the list has made.
        auto rs = t.program().oZAD->GetRecordset(sql);
        QVariantList list;
        // Reads forward until Eof. An empty result gives an empty list, which is why callers guard
        // against empty expectations.
        for (; !rs->Eof(); rs->MoveNext())
            list << rs->value(field);
        return list;
    }

    // Found by object name. Callers dereference the result directly, so a renamed grid makes the
    // tests crash rather than fail.
    static RecordsetGrid *grid(QWidget *list)
    {
        return list->findChild<RecordsetGrid *>("TDBGrid1");
    }

    /// The values of `field` in the grid's rows, in order.
    static QVariantList column(QWidget *list, const QString &field)
    {
        const auto &rs = grid(list)->recordset();
        QVariantList shown;
        // Indexes rows with valueAt up to RecordCount, so the comparison covers exactly the rows
        // the grid's recordset holds, in its current order.
        for (int row = 0; row < rs->RecordCount(); ++row)
            shown << rs->valueAt(row, field);
        return shown;
    }
};

// Every stored query in the box must give the same rows, in title order, as a plain SELECT with
// its condition.
TEST_F(MasterList, EachStoredQueryShowsExactlyTheDocumentsItSelects)
{
    login();
    QWidget *list = open();
    // The conditions are written independently of the stored queries. "1 = 1" selects every row.
    const std::pair<QString, QString> queries[] = {
        {"All Documents", "1 = 1"},
        {"Quality Procedures",
         "Controlled <> 0 AND DocUser1 = 'Quality' AND DocUser2 = 'Procedure'"},
        {"Work Instructions", "Controlled <> 0 AND DocUser2 = 'Work Instruction'"},
        {"Uncontrolled Documents", "Controlled = 0"},
        {"Safety Documents", "DocUser1 = 'Safety'"},
    };
    // The five entries offered must be exactly the five queries checked below.
    EXPECT_EQ(list->findChild<QComboBox *>("QuerySelect")->count(), 5);
    for (const auto &[name, where] : queries) {
        SCOPED_TRACE(name.toStdString());
        selectQuery(list, name);
        const QVariantList expected =
            values("SELECT DocumentID FROM Documents WHERE " + where + " ORDER BY DocumentTitle",
                   "DocumentID");
        // Without this guard, two empty lists would compare equal and the query would pass
        // untested.
        EXPECT_FALSE(expected.isEmpty());
        EXPECT_EQ(column(list, "DocumentID"), expected);
        EXPECT_TRUE(grid(list)->isVisibleTo(list));
    }
    list->close();
    // Closing saves the last query chosen, Safety Documents, whose stored ID is expected to be 5.
    EXPECT_EQ(stored("DocQueryID").toInt(), 5);
}

TEST_F(MasterList, SecuredDocumentsStayOutOfTheListsOfOtherUsers)
{
    // A value of 0 keeps each query for its author alone, as WithoutQueriesALabelSaysWhatToDo
    // shows, so this makes the queries reachable by the user who logs in next.
    execute("UPDATE DocumentQuerys SET AvailableTo = 1");
    login("Dana Whitfield");
    QWidget *list = open();
    selectQuery(list, "All Documents");
    const QVariantList titles = column(list, "DocumentTitle");
    // All Documents shows 60 rows elsewhere. Here it shows 59, because the one secured document is
    // hidden from this user.
    EXPECT_EQ(titles.size(), 59);
    EXPECT_FALSE(titles.contains(QVariant("Salary Bands")));
}

TEST_F(MasterList, SortsByEachColumnBothWays)
{
    login();
    QWidget *list = open();
    RecordsetGrid *table = grid(list);
    const RecordsetTableModel &model = *table->recordsetModel();
    // The count includes the DocumentNotes memo column, which the loop skips because the list
    // refuses to sort on it.
    ASSERT_EQ(model.columnCount(), 10);
    for (int c = 0; c < model.columnCount(); ++c) {
        const QString field = model.field(c);
        if (field == "DocumentNotes")
            continue;
        for (const bool descending : {false, true}) {
            SCOPED_TRACE((field + (descending ? " DESC" : "")).toStdString());
            // Sorting works on the selected column, so the column is selected before each sort
            // tool is triggered.
            table->selectColumn(table->recordsetModel()->column(field));
            tool(list, "Band2", descending ? "SortD" : "SortA")->trigger();
            // An empty second argument leaves ORDER BY in its default ascending order.
            EXPECT_EQ(column(list, field),
                      values(QStringLiteral("SELECT %1 FROM Documents ORDER BY %1 %2")
                                 .arg(field, descending ? "DESC" : ""),
                             field));
        }
    }
    list->close();
    // The last sort done is the last column, headed Location, in descending order. Closing saves
    // it after the "||" separator.
    EXPECT_TRUE(stored("DocSettings").toString().endsWith("||Location DESC"));
}

// Titles with umlauts, accents and case sort as the general order has them, both ways, under a
// stored query, and again when the list opens on the sort order its profile kept.
TEST_F(MasterList, TitlesSortInTheGeneralOrder)
{
    const QStringList names = shuffledGeneralOrderNames();
    for (int i = 0; i < names.size(); ++i) {
        // LIMIT 1 OFFSET i picks the i-th row by rowid, so row i gets name i. The shuffle keeps
        // the stored order from already matching the expected one.
        execute("UPDATE Documents SET DocumentTitle = ? WHERE rowid = "
                "(SELECT rowid FROM Documents ORDER BY rowid LIMIT 1 OFFSET ?)",
                {names.at(i), i});
    }
    // Only the planted names are compared, because the other titles in the table stay as they
    // were.
    const auto shownNames = [](QWidget *list) {
        QStringList shown;
        for (const QVariant &title : column(list, "DocumentTitle")) {
            if (generalOrderNames.contains(title.toString()))
                shown << title.toString();
        }
        return shown;
    };
    QStringList descending = generalOrderNames;
    std::reverse(descending.begin(), descending.end());

    login();
    QWidget *list = open();
    selectQuery(list, "All Documents");
    // Inside the loop, descending is the bool. After the loop, the name again means the reversed
    // list.
    for (const bool descending : {false, true}) {
        grid(list)->selectColumn(grid(list)->column("DocumentTitle"));
        tool(list, "Band2", descending ? "SortD" : "SortA")->trigger();
        // The ascending order is checked inside the loop, and the descending one after it, once
        // the last sort has run.
        if (!descending) {
            EXPECT_EQ(shownNames(list), generalOrderNames);
        }
    }
    EXPECT_EQ(shownNames(list), descending);
    list->close();
    // Asserted, because the reopening below relies on the saved sort.
    ASSERT_TRUE(stored("DocSettings").toString().endsWith("||DocumentTitle DESC"));

    // A fresh login and open must read the saved sort and show the titles descending without any
    // further action.
    login();
    list = open();
    EXPECT_EQ(shownNames(list), descending);
    list->close();
}

TEST_F(MasterList, TheKeyboardSortsAColumnAndTabReachesTheQueryBox)
{
    login();
    QWidget *list = open();
    // Key presses and focus moves only take effect in the active window.
    QApplication::setActiveWindow(list);
    RecordsetGrid *table = grid(list);
    table->setFocus();
    const int title = table->recordsetModel()->column("DocumentTitle");
    table->setCurrentIndex(table->recordsetModel()->index(0, title));
    // Ctrl+Space on a title cell selects that column. Because a screen reader reads only the
    // current cell, the list announces the selection, naming the column by its heading.
    QTest::keyClick(table, Qt::Key_Space, Qt::ControlModifier);
    // A screen reader reads only the current cell: what the keys did is told.
    const QString heading = table->recordsetModel()->headerData(title, Qt::Horizontal).toString();
    EXPECT_EQ(AnnouncedText(*list), "Column " + heading + " selected");
    // The shortcut is named in the accessible description, so a keyboard user can find the sort
    // key.
    EXPECT_TRUE(table->accessibleDescription().contains("Alt+Down"));
    QTest::keyClick(table, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(
        column(list, "DocumentTitle"),
        values("SELECT DocumentTitle FROM Documents ORDER BY DocumentTitle DESC", "DocumentTitle"));
    EXPECT_EQ(AnnouncedText(*list), "Sorted by " + heading + " descending");
    // The shortcut belongs to the popup's SortD action.
    EXPECT_EQ(tool(list, "bndPopup", "SortD")->shortcut(), QKeySequence(Qt::ALT | Qt::Key_Down));

    // With no column selected the list goes back to its first order, and says which.
    const int number = table->recordsetModel()->column("DocumentNumber");
    table->setCurrentIndex(table->recordsetModel()->index(0, number));
    // With the current cell on DocumentNumber but nothing selected, Alt+Up sorts by the title,
    // ascending, rather than by the current cell's column.
    table->clearSelection();
    QTest::keyClick(table, Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(
        column(list, "DocumentTitle"),
        values("SELECT DocumentTitle FROM Documents ORDER BY DocumentTitle", "DocumentTitle"));
    EXPECT_EQ(AnnouncedText(*list), "Sorted by " + heading);

    QWidget *queries = list->findChild<QWidget *>("QuerySelect");
    ASSERT_TRUE(queries);
    table->setFocus();
    // At most five Tab presses are allowed. The loop stops early once the query box has focus, so
    // a box that Tab never reaches fails the check instead of looping forever.
    for (int presses = 0; presses < 5 && !queries->hasFocus(); ++presses)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(queries->hasFocus());
    list->close();
}

TEST_F(MasterList, TheGridHasTheFocusWhenTheListOpensAndKeepsItWhenTheListReloads)
{
    login();
    QWidget *list = open();
    RecordsetGrid *table = grid(list);
    EXPECT_EQ(list->focusWidget(), table);
    table->selectColumn(table->column("DocumentTitle"));
    // Sorting reloads the list. The grid must still hold focus afterwards.
    tool(list, "bndPopup", "SortD")->trigger();
    EXPECT_EQ(list->focusWidget(), table);
    list->close();
}

TEST_F(MasterList, AMemoColumnInTheSelectionRefusesTheWholeSort)
{
    login();
    QWidget *list = open();
    RecordsetGrid *table = grid(list);
    const QVariantList before = column(list, "DocumentID");
    table->selectColumn(table->column("DocumentNumber"));
    // DocumentNotes is added to the selection with Columns, so both DocumentNumber and the memo
    // column are selected.
    table->selectionModel()->select(table->model()->index(0, table->column("DocumentNotes")),
                                    QItemSelectionModel::Select | QItemSelectionModel::Columns);
    // The expected message is registered before the action that shows it.
    t.messages.expect("Cannot sort on memo fields");
    tool(list, "Band2", "SortD")->trigger();
    EXPECT_EQ(t.messages.beeps(), 1);
    // The row order is unchanged: even the non-memo column is not sorted.
    EXPECT_EQ(column(list, "DocumentID"), before);
}

TEST_F(MasterList, QuickFindTakesTheTextAsAValue)
{
    // Each search text holds a character that SQL quoting, a LIKE pattern or a wildcard pattern
    // treats specially. The search must match it literally and land on the paired title.
    const std::pair<QString, QString> hostile[] = {
        {"'", "Operator's Checklist"}, {"%", "Scrap Rate 5% Review"},  {"_", "Tool_Crib Checkout"},
        {"*", "Hold Tag *Red*"},       {"[a-z]", "Index [a-z] Guide"},
    };
    // The doubled quote is SQL escaping. The stored title holds a single quote.
    execute("UPDATE Documents SET DocumentTitle = 'Operator''s Checklist' "
            "WHERE DocumentNumber = 'F-201'");
    execute("UPDATE Documents SET DocumentTitle = 'Scrap Rate 5% Review' "
            "WHERE DocumentNumber = 'F-202'");
    execute("UPDATE Documents SET DocumentTitle = 'Tool_Crib Checkout' "
            "WHERE DocumentNumber = 'F-203'");
    execute("UPDATE Documents SET DocumentTitle = 'Hold Tag *Red*' WHERE DocumentNumber = 'F-204'");
    execute("UPDATE Documents SET DocumentTitle = 'Index [a-z] Guide' "
            "WHERE DocumentNumber = 'F-205'");
    login();
    auto *list = open();
    for (const auto &[text, title] : hostile) {
        SCOPED_TRACE(text.toStdString());
        // Each search starts from the first row, in the title column.
        grid(list)->recordset()->MoveFirst();
        grid(list)->setCurrentIndex(grid(list)->model()->index(0, 1)); // the title column
        list->Find(text);
        EXPECT_EQ(grid(list)->recordset()->value("DocumentTitle").toString(), title);
    }

    // The search starts from the sixth row. Finding nothing, it first offers to wrap to the
    // beginning (answered Yes) and then reports no match.
    grid(list)->recordset()->Move(5);
    t.messages.expect("Continue search from beginning of file?", MsgAnswer::Yes)
        .expect("Sorry, no records meet your criteria");
    list->Find("%%none%%");
    // After the failed wrapped search, the recordset is left on its first row.
    EXPECT_EQ(grid(list)->recordset()->position(), 0);
}

TEST_F(MasterList, TheFindToolSearchesTheListsColumns)
{
    login();
    QWidget *list = open();
    t.dialogs.expect("frmFind", [](QDialog &dialog) {
        auto *columns = dialog.findChild<QComboBox *>("comboColumns");
        EXPECT_EQ(columns->count(), 10);
        // The Find dialog lists all ten columns and starts on the title column. Rejecting it
        // closes the dialog without searching.
        EXPECT_EQ(columns->currentText(), "Document Title");
        return int(QDialog::Rejected);
    });
    tool(list, "Band2", "Find")->trigger();
    EXPECT_TRUE(t.dialogs.done());
}

TEST_F(MasterList, PrintsAndPreviewsTheGridAsShown)
{
    login();
    QWidget *list = open();
    const QString pdf = dir.filePath("list.pdf");
    t.dialogs.expect("PrintDialog", [&](QDialog &dialog) {
        // The file option sends the printout to the PDF in the fixture's directory.
        return choosePrint(static_cast<PrintDialog &>(dialog), {.file = pdf});
    });
    t.messages.expect("The report was printed to the file \"" + pdf + "\".");
    tool(list, "Band2", "Print")->trigger();
    // A non-empty file shows that something was actually printed.
    EXPECT_GT(QFileInfo(pdf).size(), 0);
    EXPECT_TRUE(t.messages.done());

    tool(list, "Band2", "Preview")->trigger();
    QList<ReportPreview *> previews;
    // The preview is a top-level window, not a child of the list, so it is looked for among all
    // top-level widgets.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *preview = qobject_cast<ReportPreview *>(window))
            previews << preview;
    }
    ASSERT_EQ(previews.size(), 1);
    EXPECT_TRUE(previews.first()->isVisible());
    // Events are processed until the preview finishes its layout. There is no timeout.
    while (!previews.first()->isLaidOut()) // behind the scenes
        QCoreApplication::processEvents();
    EXPECT_GE(previews.first()->pageCount(), 2);
    // Titled with the list's name and query, not the window's caption.
    const QString query = list->findChild<QComboBox *>("QuerySelect")->currentText();
    EXPECT_FALSE(query.isEmpty());
    EXPECT_EQ(previews.first()->windowTitle(), "Master List - " + query);
    // The preview is not owned by the list, so the test deletes it.
    delete previews.first();
}

/// A window that takes the documents picked in the list.
class Caller : public QWidget, public DocumentPickCallback
{
public:
    // Records each pick as the ID and the title joined by a space, the same form the test builds
    // for the current record.
    void AddToDocuments(const QString &DocumentID, const QString &title) override
    {
        picked << DocumentID + " " + title;
    }
    QStringList picked;
};

TEST_F(MasterList, PickModeHandsTheDocumentToALiveCallerOnly)
{
    login();
    auto *caller = new Caller;
    caller->show();
    // Opening with a caller and a prompt puts the list in pick mode. The prompt becomes the pick
    // tool's tooltip.
    QWidget *list = open(caller, "Add the selected document to my personal list.");
    QAction *pick = tool(list, "Band2", "Add to Personal ");
    EXPECT_TRUE(pick->isEnabled());
    EXPECT_EQ(pick->toolTip(), "Add the selected document to my personal list.");

    const auto &rs = grid(list)->recordset();
    // The third row is picked, so a pick of the first row by default would not pass.
    rs->Move(2);
    const QString current =
        rs->value("DocumentID").toString() + " " + rs->value("DocumentTitle").toString();
    pick->trigger();
    EXPECT_EQ(caller->picked, QStringList{current});

    // A hidden caller receives nothing, and the list keeps only the first pick.
    caller->hide();
    pick->trigger();
    EXPECT_EQ(caller->picked.size(), 1);
    delete caller;
    pick->trigger(); // the caller has gone: nothing happens

    // The same window is reopened in browse mode. The pointers list and pick still refer to it,
    // and the pick tool stays disabled even after the query changes.
    open(); // browse mode
    EXPECT_FALSE(pick->isEnabled());
    selectQuery(list, "Safety Documents");
    EXPECT_FALSE(pick->isEnabled());
}

TEST_F(MasterList, DeleteIsRefusedWithoutTheRight)
{
    execute("UPDATE DocumentQuerys SET AvailableTo = 1");
    login("Tom Okafor", "0000100");
    QWidget *list = open();
    EXPECT_FALSE(tool(list, "Band2", "Delete")->isEnabled());
    EXPECT_FALSE(tool(list, "bndPopup", "Delete")->isEnabled());
    // The document count is taken before the attempt so it can be compared afterwards.
    const int documents = values("SELECT COUNT(*) AS n FROM Documents", "n").first().toInt();

    t.messages.expect("You do not have the right to delete documents");
    // The Delete key is checked on its own, because it does not go through the disabled tools.
    QTest::keyClick(grid(list), Qt::Key_Delete);
    EXPECT_TRUE(t.messages.done());
    EXPECT_EQ(values("SELECT COUNT(*) AS n FROM Documents", "n").first().toInt(), documents);
}

TEST_F(MasterList, DeletingRemovesTheDocumentWithItsRowsAndMovesOn)
{
    login("Pat Sample", "0000100");
    QWidget *list = open();
    const auto &rs = grid(list)->recordset();
    // The fourth row is deleted. valueAt reads the fifth row's ID, which should become current
    // once the fourth is gone.
    rs->Move(3);
    const QString id = rs->value("DocumentID").toString();
    const QVariant next = rs->valueAt(4, "DocumentID");
    t.messages.expect("Are you sure you want to delete " + rs->value("DocumentTitle").toString() +
                          "?",
                      MsgAnswer::Yes);
    QTest::keyClick(grid(list), Qt::Key_Delete);

    // The deleted document's rows must be gone from its dependent tables too, not only from
    // Documents.
    for (const char *table : {"Documents", "Revisions", "Owners", "Routing", "Personals"}) {
        SCOPED_TRACE(table);
        EXPECT_EQ(values(QStringLiteral("SELECT COUNT(*) AS n FROM %1 WHERE DocumentID = '%2'")
                             .arg(table, id),
                         "n")
                      .first(),
                  0);
    }
    EXPECT_EQ(rs->value("DocumentID"), next);
    // 60 rows before the deletion leave 59.
    EXPECT_EQ(rs->RecordCount(), 59);
}

TEST_F(MasterList, AFailedDeleteIsShownAndTheListReloaded)
{
    // The trigger aborts every delete on Documents with its own message, which the list must show.
    execute("CREATE TRIGGER keep BEFORE DELETE ON Documents BEGIN "
            "SELECT RAISE(ABORT, 'This document is kept'); END");
    login();
    QWidget *list = open();
    grid(list)->recordset()->Move(3);
    const QString revisions = "SELECT COUNT(*) AS n FROM Revisions WHERE DocumentID = '" +
                              grid(list)->recordset()->value("DocumentID").toString() + "'";
    const QVariant before = values(revisions, "n").first();
    // The document must have revisions, or keeping them would prove nothing.
    ASSERT_GT(before.toInt(), 0);
    t.messages.expect("This document is kept");
    QTest::keyClick(grid(list), Qt::Key_Delete);

    // The revisions survive, so no dependent rows were removed ahead of the refused delete.
    EXPECT_EQ(values(revisions, "n").first(), before);
    // After the reload, the grid shows all 60 documents again.
    EXPECT_EQ(grid(list)->recordset()->RecordCount(), 60);
    EXPECT_TRUE(grid(list)->isVisibleTo(list));
}

TEST_F(MasterList, WithoutQueriesALabelSaysWhatToDo)
{
    // Every query of the file kept for its author alone.
    Connection::open(path)->execute("UPDATE DocumentQuerys SET AvailableTo = 0");
    const std::pair<QString, const char *> users[] = {
        {"Tom Okafor", "lblNoQueryCreate"},          // may write queries
        {"Sam Castillo", "lblNoQUeryAdministrator"}, // may not
    };
    for (const auto &[user, label] : users) {
        SCOPED_TRACE(user.toStdString());
        // Each user gets a fresh TestProgram on the same file, separate from the fixture's t.
        TestProgram program;
        program.login("Provider=Tessivo.SQLite;Data Source=" + path, user);
        ShowMasterList(program.program(), nullptr, {});
        auto *list = program.program().windows().find("frmMasterList");
        auto *widget = qobject_cast<QWidget *>(list);
        // The label shown depends on whether the user may write queries. In both cases the grid is
        // hidden and the view and query tools are off.
        EXPECT_TRUE(shows(widget, label));
        EXPECT_FALSE(grid(widget)->isVisibleTo(widget));
        EXPECT_FALSE(tool(widget, "Band2", "View")->isEnabled());
        EXPECT_FALSE(tool(widget, "Band2", "QuerySelect")->isEnabled());
    }
}

TEST_F(MasterList, AStoredQueryThatIsGoneFallsBackToTheFirstQuery)
{
    login();
    // No query has ID 99, so the list must fall back to the first query.
    profile().setSetting("DocQueryID", 99);
    // The sort part after "||" carries a second statement. The 60 rows seen afterwards show it was
    // not run.
    profile().setSetting("DocSettings", "x||DocumentTitle; DELETE FROM Documents");
    QWidget *list = open();
    EXPECT_EQ(list->findChild<QComboBox *>("QuerySelect")->currentText(), "All Documents");
    EXPECT_EQ(column(list, "DocumentID").size(), 60);
    list->close();
    // On close, the fallback query's ID and the plain title sort replace what was stored.
    EXPECT_EQ(stored("DocQueryID").toInt(), 1);
    EXPECT_TRUE(stored("DocSettings").toString().endsWith("||DocumentTitle"));
}

TEST_F(MasterList, AQueryDeletedWhileTheBoxOffersItIsRefusedAndLeavesTheBox)
{
    login();
    QWidget *list = open();
    selectQuery(list, "Work Instructions");
    // Another query is chosen first, so choosing Work Instructions again is a real change of
    // selection.
    selectQuery(list, "Quality Procedures");
    // Another program deletes a query the box still offers; the user chooses it again.
    execute("DELETE FROM DocumentQuerys WHERE QueryName = 'Work Instructions'");
    t.messages.expect("This query no longer exists: it was deleted.");
    selectQuery(list, "Work Instructions");
    EXPECT_TRUE(t.messages.done());
    auto *box = list->findChild<QComboBox *>("QuerySelect");
    // An index of -1 means the stale entry was removed from the box.
    EXPECT_EQ(box->findText("Work Instructions"), -1);
    // The list shows the query chosen in its place, not every document under the old name.
    EXPECT_EQ(box->currentText(), "All Documents");
    EXPECT_EQ(column(list, "DocumentID").size(), 60);
}

TEST_F(MasterList, AnEmptyResultShowsItsLabelAndKeepsTheLayout)
{
    // The condition is changed so that this query selects no documents.
    execute("UPDATE DocumentQuerys SET Field1 = 'No such title', Field1Key = 0 "
            "WHERE QueryName = 'Work Instructions'");
    login();
    QWidget *list = open();
    RecordsetGrid *table = grid(list);
    // The title column is widened to 321 pixels, so the width can be checked after the grid is
    // hidden and shown again.
    table->horizontalHeader()->resizeSection(1, 321);
    selectQuery(list, "Work Instructions");
    EXPECT_TRUE(shows(list, "lblNoDocs"));
    EXPECT_FALSE(table->isVisibleTo(list));
    EXPECT_FALSE(tool(list, "Band2", "View")->isEnabled());
    // New stays available when no rows are shown. View does not.
    EXPECT_TRUE(tool(list, "Band2", "New")->isEnabled());

    selectQuery(list, "All Documents");
    EXPECT_TRUE(table->isVisibleTo(list));
    EXPECT_FALSE(shows(list, "lblNoDocs"));
    EXPECT_EQ(table->horizontalHeader()->sectionSize(1), 321);
}

TEST_F(MasterList, AReloadClosesOnlyTheDocumentWindowsOpenedFromTheList)
{
    login();
    auto *list = open();
    // A QPointer becomes null when its window is deleted, which is how the closing is observed.
    QPointer<QWidget> fromList = new QWidget;
    QPointer<QWidget> fromElsewhere = new QWidget;
    // Both windows carry the document window's name, delete themselves on close, and are
    // registered in the program's window list.
    for (QWidget *window : {fromList.data(), fromElsewhere.data()}) {
        window->setObjectName("frmDocument");
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        t.program().windows().add(window);
    }
    // The parenthwnd property ties one window to this list through its hWnd. The other holds 0.
    fromList->setProperty("parenthwnd", list->hWnd());
    fromElsewhere->setProperty("parenthwnd", 0);

    selectQuery(list, "Safety Documents");
    // Windows closed with WA_DeleteOnClose are deleted later. Sending the posted DeferredDelete
    // events destroys them before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(fromList.isNull());
    ASSERT_FALSE(fromElsewhere.isNull());
    EXPECT_TRUE(fromElsewhere->isVisible());
    delete fromElsewhere;
}

TEST_F(MasterList, TheHeadingsAndTheRowsHaveTheirOwnPopups)
{
    login();
    QWidget *list = open();
    auto *rowPopup = list->findChild<QMenu *>("bndPopup");
    auto *columnPopup = list->findChild<QMenu *>("bndColPopup");
    // The signals are emitted directly instead of simulating right clicks.
    emit grid(list)->horizontalHeader()->customContextMenuRequested(QPoint(10, 5));
    EXPECT_TRUE(columnPopup->isVisible());
    EXPECT_FALSE(rowPopup->isVisible());
    // Each popup is closed before the next request, so the other one's visibility shows which
    // popup the request opened.
    columnPopup->close();
    emit grid(list)->customContextMenuRequested(QPoint(10, 40));
    EXPECT_TRUE(rowPopup->isVisible());
    EXPECT_FALSE(columnPopup->isVisible());
    rowPopup->close();
}

TEST_F(MasterList, CompactingSaysCompletedOnlyWhenItWasDone)
{
    login();
    QWidget *list = open();
    // A copy of the database is compacted, not the file the list has open.
    const QString other = dir.filePath("Other.tdb");
    ASSERT_TRUE(QFile::copy(path, other));
    // The list's database commands run once the click that asked for them is handled.
    t.files.answer(""); // the file choice cancelled: no message
    tool(list, "bndDatabase", "Compact Database")->trigger();
    // Processing events runs the command the trigger deferred. No message is expected, so one here
    // would fail the test.
    QCoreApplication::processEvents();
    t.files.answer(other);
    t.messages.expect("Compaction Completed");
    tool(list, "bndDatabase", "Compact Database")->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(t.messages.done());
}

TEST_F(MasterList, TheListTakesNoDrops)
{
    login();
    QWidget *list = open();
    // Checked on the window, the grid, the grid's viewport and the status bar, since any of them
    // could take a drop.
    for (QWidget *widget : {list, static_cast<QWidget *>(grid(list)), grid(list)->viewport(),
                            static_cast<QWidget *>(list->findChild<QStatusBar *>())})
        EXPECT_FALSE(widget->acceptDrops()) << widget->objectName().toStdString();
}

TEST_F(MasterList, TheToolsAreCaptionedFromTheLabels)
{
    // Renaming the labels for documents, titles, manuals and revision levels should rename the
    // tools and headings built from them.
    execute("UPDATE DocumentConfig SET Document = 'Record', DocumentTitle = 'Name'");
    execute("UPDATE ManualConfig SET Manual = 'Binder'");
    execute("UPDATE RevisionConfig SET RevisionLevel = 'Issue'");
    login();
    QWidget *list = open();
    // Each with a letter of its own in its menu.
    EXPECT_EQ(tool(list, "bndTools", "Delete")->text(), "&Delete Record");
    EXPECT_EQ(tool(list, "bndPopup", "Open Document")->text(), "Open &Record");
    EXPECT_EQ(tool(list, "bndView", "Manual List")->text(), "&Binder List");
    const RecordsetTableModel &model = *grid(list)->recordsetModel();
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Name");
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), "Issue");
    // Column 9 keeps its own heading, Location.
    EXPECT_EQ(model.headerData(9, Qt::Horizontal).toString(), "Location");
}

TEST_F(MasterList, TheQueryToolOpensTheWriterOnTheListsQueryAndApplyShowsTheQueryApplied)
{
    login();
    QWidget *list = open();
    selectQuery(list, "Safety Documents");
    tool(list, "Band2", "Query")->trigger();
    // The query writer is found by name in the program's window list, which shows that the tool
    // opened it.
    auto *writer = qobject_cast<QWidget *>(t.program().windows().find("frmDocumentQuery"));
    ASSERT_TRUE(writer);
    EXPECT_TRUE(writer->isVisible());
    auto *filters = writer->findChild<QComboBox *>("comboFilters");
    EXPECT_EQ(filters->currentText(), "Safety Documents");

    // Applying another query in the writer switches the list's box and its rows to that query.
    filters->setCurrentIndex(filters->findText("Work Instructions"));
    writer->findChild<QPushButton *>("cmdApply")->click();
    EXPECT_EQ(list->findChild<QComboBox *>("QuerySelect")->currentText(), "Work Instructions");
    EXPECT_EQ(column(list, "DocumentID"),
              values("SELECT DocumentID FROM Documents WHERE Controlled <> 0 AND "
                     "DocUser2 = 'Work Instruction' ORDER BY DocumentTitle",
                     "DocumentID"));
    EXPECT_TRUE(t.messages.done());
}

} // namespace
