/*
 * Drives the user list window of a demonstration program through its stored queries, sorting, pick
 * mode, deletion, reports and printing. Each check compares the grid's rows with SQL run directly
 * on the same database. Each test logs a demo user in through the fixture, opens the list with
 * ShowUserList and finds it among the program's windows by name. Helpers read the grid's recordset
 * and visible columns, pick a query in the combo box and trigger or click command bar tools.
 * Settings the list keeps are checked in the in-memory profile and, after the list closes, in the
 * database file itself.
 */
#include "app/users/frmUserList.h"

#include "app/common/Openers.h"
#include "app/common/PickCallbacks.h"
#include "app/common/Program.h"
#include "dataserver/vuvIVU.h"
#include "dataserver/vuvIVURevision.h"
#include "outside/redoda/DataConfig.h"
#include "outside/redoda/DataConnection.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/riRozaVaroze.h"
#include "outside/vavuvi/UserServer.h"
#include "platform/data/Connection.h"
#include "platform/data/Criterion.h"
#include "platform/data/Recordset.h"
#include "platform/report/ReportPreview.h"
#include "platform/ui/CommandBar.h"
#include "platform/ui/RecordsetGrid.h"
#include "platform/ui/RecordsetTableModel.h"
#include "platform/ui/StatusPanels.h"
#include "tests/support/GeneralOrderNames.h"
#include "tests/support/ui/DemoProgram.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

/// The user list of the demonstration database, whose one stored user query is "All Users".
class UserList : public ::testing::Test
{
protected:
    /// Logs `user` in with the user options `options`.
    void login(const QString &user = "Pat Sample", const QString &options = "0000000")
    {
        // Each login builds a new DemoProgram and destroys the one before. A test can therefore
        // log in several users in turn, each with a fresh database.
        demo = std::make_unique<DemoProgram>(user);
        // The options go into the logged-in profile before any list is opened, so the list reads
        // them as it starts.
        profile().setSetting("UserOptions", options);
    }

    Program &program() { return demo->program(); }
    TestProgram &t() { return demo->t; }
    LoginProfile &profile() { return *program().oZAD->DataServer()->Profile(); }
    Connection &database() { return *program().oZAD->DataServer()->Connection()->database(); }

    /// Adds a stored user query that selects by the text criterion `column` = `value`
    /// (contained, as text criteria select); returns its QueryID.
    qint32 addQuery(const QString &name, const QString &column, const QString &value)
    {
        // The column name is put into the text because a column cannot be a bound parameter. The
        // query name and value are bound.
        database().execute(
            QStringLiteral("INSERT INTO UserQueries (QueryName, AvailableTo, %1) VALUES (?, 1, ?)")
                .arg(column),
            {name, value});
        // Takes the highest QueryID as the ID of the row just inserted.
        return database().scalar("SELECT MAX(QueryID) FROM UserQueries").toInt();
    }

    /// A value of Pat Sample's profile as the file holds it; closing the last window ends the
    /// program's session.
    QVariant stored(const QString &setting) const
    {
        // Opens a separate connection on the demo file rather than asking the session's profile,
        // so the result is only what closing the list wrote back.
        return Connection::open(demo->databaseFolder() + "/Tessivo Demo.tdb")
            ->scalar(
                QStringLiteral("SELECT %1 FROM ZADProfiles WHERE UserID = 'User1'").arg(setting));
    }

    /// The values of the first column of `sql`.
    QVariantList values(const QString &sql)
    {
        auto rs = database().openRecordset(sql);
        QVariantList list;
        // Walks the recordset from its first row until Eof, keeping column 0 of each row.
        for (; !rs->Eof(); rs->MoveNext())
            list << rs->value(0);
        return list;
    }

    /// Opens the list, for browsing or for picking, and returns it.
    frmUserList *open(QWidget *caller = nullptr, const QString &caption = {})
    {
        ShowUserList(program(), caller, caption);
        // Returns null if no window of that name is open or the window found is not a frmUserList.
        return qobject_cast<frmUserList *>(program().windows().find("frmUserList"));
    }

    static QAction *tool(QWidget *window, const QString &band, const QString &name)
    {
        return window->findChild<CommandBar *>()->tool(band, name);
    }
    static RecordsetGrid *grid(QWidget *list)
    {
        return list->findChild<RecordsetGrid *>("gridUsers");
    }
    /// The values of `field` in the grid's rows, in order.
    static QVariantList column(QWidget *list, const QString &field)
    {
        const auto &rs = grid(list)->recordset();
        QVariantList shown;
        // Reads rows by index with valueAt, without moving the cursor, so the current row stays
        // where the test put it.
        for (int row = 0; row < rs->RecordCount(); ++row)
            shown << rs->valueAt(row, field);
        return shown;
    }
    /// The grid's columns as shown: field and caption.
    static QStringList shownColumns(QWidget *list)
    {
        const RecordsetTableModel &model = *grid(list)->recordsetModel();
        QStringList shown;
        for (int c = 0; c < model.columnCount(); ++c) {
            // Hidden columns are skipped. Each entry pairs the field with its header caption, e.g.
            // "Email=E-mail".
            if (!grid(list)->isColumnHidden(c))
                shown << model.field(c) + "=" + model.headerData(c, Qt::Horizontal).toString();
        }
        return shown;
    }
    static void selectQuery(QWidget *list, const QString &name)
    {
        auto *combo = list->findChild<QComboBox *>("QuerySelect");
        const int index = combo->findText(name);
        ASSERT_GE(index, 0) << name.toStdString();
        combo->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which Qt emits only for a user's choice. The
        // signal is emitted here so the list runs the same handler as for a choice in the combo
        // box.
        emit combo->activated(index);
    }
    static bool shows(QWidget *list, const char *label)
    {
        // isVisibleTo(list) judges the label within the window, so the result holds even if the
        // window itself is not on screen.
        return list->findChild<QLabel *>(label)->isVisibleTo(list);
    }
    /// Clicks the tool `name` as the command bar hands it on, whatever its enabled state.
    static void click(QWidget *list, const QString &band, const QString &name)
    {
        auto *bar = list->findChild<CommandBar *>();
        // Emitting the bar's signal bypasses the QAction's enabled state, so the list's own checks
        // are reached even for a disabled tool.
        emit bar->toolClicked(band, name, bar->tool(band, name));
    }

    std::unique_ptr<DemoProgram> demo;
};

TEST_F(UserList, EachStoredQueryShowsTheUsersItSelectsWithTheLabelledFields)
{
    login();
    const qint32 managers = addQuery("Managers", "Title", "Manager");
    addQuery("Names with an", "UserName", "an");
    // Field User03 gets a label and User00 loses its label. The expected columns show a labelled
    // field as a column with its label as caption, and no column for User00.
    DataConfig &labels = *program().oZAD->MainUser()->DataServer()->Config();
    labels.setValue("User03", "Badge");
    labels.setValue("User00", QVariant());
    auto *list = open();
    // Text criteria match contained text, hence the LIKE '%value%' conditions.
    const std::pair<QString, QString> queries[] = {
        {"All Users", "1 = 1"},
        {"Managers", "Title LIKE '%Manager%'"},
        {"Names with an", "UserName LIKE '%an%'"},
    };
    for (const auto &[name, where] : queries) {
        SCOPED_TRACE(name.toStdString());
        selectQuery(list, name);
        const QVariantList expected =
            values("SELECT UserID FROM Users WHERE " + where + " ORDER BY UserName");
        // At least two rows, so that the comparison checks the order and not just that one row is
        // there.
        EXPECT_GE(expected.size(), 2);
        EXPECT_EQ(column(list, "UserID"), expected);
        EXPECT_TRUE(grid(list)->isVisibleTo(list));
    }
    EXPECT_EQ(shownColumns(list), QStringList({"UserName=Name", "Alias=Alias", "Title=Title",
                                               "Email=E-mail", "User03=Badge"}));
    selectQuery(list, "Managers");
    list->close();
    // The query shown last is written to the profile as UserQueryID when the list closes.
    EXPECT_EQ(stored("UserQueryID"), managers);
}

TEST_F(UserList, SortsBySelectedColumnsAndKeepsTheOrderInTheProfile)
{
    login();
    auto *list = open();
    RecordsetGrid *table = grid(list);
    // Selecting Alias first and then adding the Title column gives the sort order Alias, Title, in
    // the order the columns were selected.
    table->selectColumn(table->column("Alias"));
    table->selectionModel()->select(table->model()->index(0, table->column("Title")),
                                    QItemSelectionModel::Select | QItemSelectionModel::Columns);
    tool(list, "Standard", "SortDescending")->trigger();
    EXPECT_EQ(column(list, "UserID"),
              values("SELECT UserID FROM Users ORDER BY Alias DESC, Title DESC"));
    // The sort order is kept in UserSettings after "||", in the form of an ORDER BY list.
    EXPECT_TRUE(profile().Setting("UserSettings").toString().endsWith("||Alias DESC, Title DESC"));

    table->selectColumn(table->column("Title"));
    // The popup band's tool sorts like the standard one. ID follows as a tie-breaker after the
    // selected column.
    tool(list, "bndPopup", "SortAscending")->trigger();
    EXPECT_EQ(column(list, "UserID"), values("SELECT UserID FROM Users ORDER BY Title, ID"));

    table->clearSelection();
    // With no column selected, the sort falls back to ID.
    tool(list, "Standard", "SortAscending")->trigger(); // no column: the data set's order
    EXPECT_EQ(column(list, "UserID"), values("SELECT UserID FROM Users ORDER BY ID"));
    list->close();
    // An empty sort order is stored as nothing after "||".
    EXPECT_TRUE(stored("UserSettings").toString().endsWith("||"));
}

// Names with umlauts, accents and case sort as the general order has them.
TEST_F(UserList, NamesSortInTheGeneralOrder)
{
    login();
    // Every user but the one logged in takes a name.
    const int others =
        database().scalar("SELECT count(*) FROM Users WHERE UserID <> 'User1'").toInt();
    const QStringList names = shuffledGeneralOrderNames().mid(0, others);
    for (int i = 0; i < names.size(); ++i) {
        // OFFSET i picks the i-th other user by rowid, so each takes one name from the shuffled
        // list.
        database().execute("UPDATE Users SET UserName = ? WHERE rowid = (SELECT rowid FROM Users "
                           "WHERE UserID <> 'User1' ORDER BY rowid LIMIT 1 OFFSET ?)",
                           {names.at(i), i});
    }
    QStringList expected;
    // The names used, filtered from the general order list, give the order the grid must show.
    for (const QString &name : generalOrderNames) {
        if (names.contains(name))
            expected << name;
    }
    auto *list = open();
    RecordsetGrid *table = grid(list);
    table->selectColumn(table->column("UserName"));
    tool(list, "Standard", "SortAscending")->trigger();
    QStringList shown;
    // The logged-in user's name is not among the names used, so it is dropped before comparing.
    for (const QVariant &name : column(list, "UserName")) {
        if (names.contains(name.toString()))
            shown << name.toString();
    }
    // At least ten names take part, so a wrong collation would surely show.
    EXPECT_GE(shown.size(), 10);
    EXPECT_EQ(shown, expected);
    list->close();
}

TEST_F(UserList, TheGridHasTheFocusWhenTheListOpensAndKeepsItWhenTheListReloads)
{
    login();
    auto *list = open();
    RecordsetGrid *table = grid(list);
    EXPECT_EQ(list->focusWidget(), table);
    table->selectColumn(table->column("Alias"));
    // Sorting reloads the grid's rows; the focus must stay on the grid afterwards.
    tool(list, "Standard", "SortDescending")->trigger();
    EXPECT_EQ(list->focusWidget(), table);
    list->close();
}

TEST_F(UserList, AStoredQueryThatIsGoneOrASortOrderThatIsNoneIsNotUsed)
{
    login();
    // Query ID 99 names no stored query, and the sort order carries a statement after the column.
    // The list must use neither.
    profile().setSetting("UserQueryID", 99);
    profile().setSetting("UserSettings", "x||UserName; DELETE FROM Users");
    auto *list = open();
    EXPECT_EQ(list->findChild<QComboBox *>("QuerySelect")->currentText(), "All Users");
    EXPECT_EQ(column(list, "UserID"), values("SELECT UserID FROM Users ORDER BY UserName"));
    list->close();
    // Closing writes the fallbacks back: the first query, with ID 1 in the demo, and a sort by
    // UserName alone.
    EXPECT_EQ(stored("UserQueryID").toInt(), 1);
    EXPECT_TRUE(stored("UserSettings").toString().endsWith("||UserName"));
}

TEST_F(UserList, OpeningItAgainKeepsTheRowsAndTheirQuery)
{
    login();
    addQuery("Managers", "Title", "Manager");
    auto *list = open();
    selectQuery(list, "Managers");
    const auto rows = grid(list)->recordset();
    // Opening again returns the same window with the same recordset object, so the rows were not
    // read again.
    EXPECT_EQ(open(), list);
    EXPECT_EQ(grid(list)->recordset(), rows);
    EXPECT_EQ(list->findChild<QComboBox *>("QuerySelect")->currentText(), "Managers");
}

TEST_F(UserList, TheQueryWriterOpensOnTheListsQueryAndHandsItsQueriesBack)
{
    login();
    const qint32 managers = addQuery("Managers", "Title", "Manager");
    auto *list = open();
    selectQuery(list, "Managers");
    // The Query tool opens the query writer, which the test finds among the program's windows by
    // name.
    tool(list, "Standard", "Query")->trigger();
    auto *writer = qobject_cast<QWidget *>(program().windows().find("frmUserQuery"));
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(writer->findChild<QComboBox *>("comboQueries")->currentText(), "Managers");
    writer->close();

    selectQuery(list, "All Users");
    qint32 id = managers;
    // SetUserQuery is how the writer hands a query back. The list switches its combo box to that
    // query and reruns it.
    list->SetUserQuery(id);
    EXPECT_EQ(list->findChild<QComboBox *>("QuerySelect")->currentText(), "Managers");
    EXPECT_EQ(column(list, "UserID"),
              values("SELECT UserID FROM Users WHERE Title LIKE '%Manager%' ORDER BY UserName"));

    database().execute("DELETE FROM UserQueries WHERE QueryID = ?", {managers});
    // Rereading the queries after the shown one was deleted falls back to the first query and its
    // rows.
    list->LoadUserQueries(); // the query shown is gone: the first one is shown instead
    EXPECT_EQ(list->findChild<QComboBox *>("QuerySelect")->currentText(), "All Users");
    EXPECT_EQ(column(list, "UserID"), values("SELECT UserID FROM Users ORDER BY UserName"));
}

TEST_F(UserList, TheQueryTheWriterSavesIsWhatTheListShowsAfterApplyOrOk)
{
    login();
    auto *list = open();
    tool(list, "Standard", "Query")->trigger();
    auto *writer = qobject_cast<QWidget *>(program().windows().find("frmUserQuery"));
    ASSERT_NE(writer, nullptr);
    const auto press = [writer](const char *button) {
        writer->findChild<QPushButton *>(button)->click();
    };
    // The Save As dialog is scripted to name the new query "Chosen" and confirm.
    t().dialogs.expect("frmSaveAs", [](QDialog &dialog) {
        dialog.show();
        dialog.findChild<QLineEdit *>("txtQueryName")->setText("Chosen");
        dialog.findChild<QPushButton *>("cmdOK")->click();
        return dialog.result();
    });
    // Applying a new, still empty query leaves the list showing every user by name.
    press("cmdNew");
    press("cmdApply");
    EXPECT_EQ(column(list, "UserID"), values("SELECT UserID FROM Users ORDER BY UserName"));

    // Saved, then applied or confirmed: the list shows what the stored query selects.
    const struct
    {
        const char *title, *handOver;
    } steps[] = {{"Manager", "cmdApply"}, {"Coordinator", "cmdOK"}};
    for (const auto &step : steps) {
        SCOPED_TRACE(step.handOver);
        press("cmdEditClear");
        // The text in txt_2 selects by title, as the expected SQL below shows.
        writer->findChild<QLineEdit *>("txt_2")->setText(step.title);
        press("cmdSave");
        // Saving enables Apply, so the hand-over below is possible.
        EXPECT_TRUE(writer->findChild<QPushButton *>("cmdApply")->isEnabled());
        press(step.handOver);
        EXPECT_EQ(list->findChild<QComboBox *>("QuerySelect")->currentText(), "Chosen");
        EXPECT_EQ(column(list, "UserID"),
                  values(QString("SELECT UserID FROM Users WHERE Title LIKE '%%1%' "
                                 "ORDER BY UserName")
                             .arg(step.title)));
    }
    // OK closes the writer, while Apply in the first step left it open for the second.
    EXPECT_EQ(program().windows().find("frmUserQuery"), nullptr);
}

/// A window that takes the users picked in the list.
class Caller : public QWidget, public UserPickCallback
{
public:
    QString AddToUsers(const QString &UserID, const QString &UserName) override
    {
        // Every hand-over is recorded. Returning an empty string when refusing makes the list
        // report that nothing was done.
        picked << UserID + " " + UserName;
        return refuse ? QString() : "Took " + UserName;
    }
    QStringList picked;
    bool refuse = false;
};

TEST_F(UserList, PickModeHandsTheCurrentUserToTheCallerEachTime)
{
    login();
    auto *list = open();
    QAction *pick = tool(list, "Standard", "Add To");
    // In browse mode the pick tool is disabled.
    EXPECT_FALSE(pick->isEnabled());
    const auto rows = grid(list)->recordset();

    Caller caller;
    caller.show();
    // Opening with a caller and caption turns the same window into pick mode. The caption becomes
    // the tool's tooltip.
    EXPECT_EQ(open(&caller, "Add Owner"), list);
    EXPECT_EQ(grid(list)->recordset(), rows); // not read again
    EXPECT_TRUE(pick->isEnabled());
    EXPECT_EQ(pick->text(), "Add To");
    EXPECT_EQ(pick->toolTip(), "Add Owner");
    rows->Move(2);
    // The current row is what gets handed over, so the expected entry is built from the row the
    // cursor is on.
    const QString third =
        rows->value("UserID").toString() + " " + rows->value("UserName").toString();
    pick->trigger();
    // Moving on makes the second hand-over a different user.
    rows->MoveNext();
    pick->trigger();
    ASSERT_EQ(caller.picked.size(), 2);
    EXPECT_EQ(caller.picked.first(), third);
    EXPECT_NE(caller.picked.last(), third);

    // Opening with no caller returns to browse mode. A click that bypasses the disabled tool then
    // hands nothing over.
    open(); // browse mode again
    EXPECT_FALSE(pick->isEnabled());
    click(list, "Standard", "Add To");
    EXPECT_EQ(caller.picked.size(), 2);
}

TEST_F(UserList, PickingSelectsOneUserAndEachHandOverIsToldInTheStatusLine)
{
    login();
    auto *list = open();
    RecordsetGrid *users = grid(list);
    EXPECT_EQ(users->selectionMode(), QAbstractItemView::ExtendedSelection);
    users->selectAll();

    Caller caller;
    caller.show();
    // Pick mode switches to single selection and clears the selection made while browsing, so only
    // one user can be picked.
    open(&caller, "Release a copy to this user.");
    EXPECT_EQ(users->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_FALSE(users->selectionModel()->hasSelection());
    const auto rows = users->recordset();
    rows->MoveFirst();
    const QString first = rows->value("UserName").toString();
    auto *status = list->findChild<StatusPanels *>();

    // Enter on the grid hands over the current user, and the status line says what the
    // caller did with them; a second Enter is a second hand-over, told again.
    users->setFocus();
    // Return on the grid hands over the current user. Status panel 1 shows the text the caller
    // returned.
    QTest::keyClick(users, Qt::Key_Return);
    EXPECT_EQ(status->text(1), "Took " + first);
    QTest::keyClick(users, Qt::Key_Return);
    EXPECT_EQ(caller.picked.size(), 2);
    caller.refuse = true;
    // Keypad Enter counts like Return.
    QTest::keyClick(users, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(status->text(1), "Nothing was done for " + first);
    EXPECT_EQ(caller.picked.size(), 3);

    // A click on a heading still selects its column for the sort tools.
    QHeaderView *headings = users->horizontalHeader();
    // Clicks 5 pixels into the Alias heading at half its height, so the click lands in that
    // section.
    QTest::mouseClick(headings->viewport(), Qt::LeftButton, {},
                      QPoint(headings->sectionViewportPosition(users->column("Alias")) + 5,
                             headings->height() / 2));
    tool(list, "Standard", "SortAscending")->trigger();
    EXPECT_EQ(column(list, "UserID"), values("SELECT UserID FROM Users ORDER BY Alias, ID"));

    // Browse mode brings back extended selection.
    open();
    EXPECT_EQ(users->selectionMode(), QAbstractItemView::ExtendedSelection);
}

TEST_F(UserList, DeleteIsRefusedWithoutTheRightWhateverOpensIt)
{
    // For this user Delete and Add are disabled and Edit is enabled. Clicking the disabled popup
    // tool through the bar still reaches the right check and its message.
    login("Tom Okafor", "0000100");
    auto *list = open();
    EXPECT_FALSE(tool(list, "Standard", "DeleteUser")->isEnabled());
    EXPECT_FALSE(tool(list, "bndPopup", "DeleteUser")->isEnabled());
    EXPECT_FALSE(tool(list, "mnuEdit", "AddUser")->isEnabled());
    EXPECT_TRUE(tool(list, "mnuEdit", "Edit")->isEnabled());
    const int users = values("SELECT COUNT(*) FROM Users").first().toInt();
    t().messages.expect("You do not have the right to delete users");
    click(list, "bndPopup", "DeleteUser");
    EXPECT_TRUE(t().messages.done());
    EXPECT_EQ(values("SELECT COUNT(*) FROM Users").first().toInt(), users);
}

TEST_F(UserList, DeletingRemovesTheUserWithWhatIsTheirsAndMovesOn)
{
    login("Pat Sample", "0000100");
    auto *list = open();
    const auto &rs = grid(list)->recordset();
    // This row's user holds personal copies, as the assertion below guards, so the deletion of
    // related rows is tested.
    rs->Move(3);
    const QString id = rs->value("UserID").toString();
    // The following user's ID is saved, since the cursor is expected to move there after the
    // deletion.
    const QVariant next = rs->valueAt(4, "UserID");
    ASSERT_FALSE(values("SELECT UserID FROM Personals WHERE UserID = '" + id + "'").isEmpty());
    t().messages.expect("Are you sure you want to delete " + rs->value("UserName").toString() + "?",
                        MsgAnswer::No);
    tool(list, "Standard", "DeleteUser")->trigger();
    // Answering No leaves all rows in the list.
    EXPECT_EQ(rs->RecordCount(), 12);

    t().messages.expect("Are you sure you want to delete", MsgAnswer::Yes);
    tool(list, "Standard", "DeleteUser")->trigger();
    // Every table keyed by the user loses its rows for them.
    for (const char *table : {"Users", "ZADProfiles", "Personals", "Owners", "Routing"}) {
        SCOPED_TRACE(table);
        EXPECT_TRUE(
            values(QStringLiteral("SELECT UserID FROM %1 WHERE UserID = '%2'").arg(table, id))
                .isEmpty());
    }
    EXPECT_EQ(rs->value("UserID"), next);
    EXPECT_EQ(rs->RecordCount(), 11);

    // Deleting the last row moves the cursor back to the row before it.
    rs->MoveLast();
    const QVariant beforeLast = rs->valueAt(rs->RecordCount() - 2, "UserID");
    t().messages.expect("Are you sure you want to delete", MsgAnswer::Yes);
    tool(list, "Standard", "DeleteUser")->trigger();
    EXPECT_EQ(rs->value("UserID"), beforeLast);
}

TEST_F(UserList, AUserWhoMustStillApproveStaysAndTheQuestionNamesTheHardCopies)
{
    login("Pat Sample", "0000100");
    auto *list = open();
    Recordset &rs = *grid(list)->recordset();
    // Find searches from the first row; Eof means no user has that name.
    const auto select = [&](const QString &name) {
        rs.MoveFirst();
        rs.Find(Criterion::equals("UserName", name));
        ASSERT_FALSE(rs.Eof()) << name.toStdString();
    };
    const auto users = [&] { return values("SELECT UserName FROM Users ORDER BY UserName"); };
    const QVariantList everybody = users();

    // Marcus Lee must still approve: told before any question, and nobody goes.
    select("Marcus Lee");
    // A user who must still approve is refused before any question. The message lists the
    // revisions, each on its own line.
    t().messages.expect("Marcus Lee cannot be deleted: Marcus Lee must still approve or reject");
    tool(list, "Standard", "DeleteUser")->trigger();
    ASSERT_TRUE(t().messages.done());
    const Message refusal = t().messages.shown().last();
    EXPECT_EQ(refusal.icon, MsgIcon::Exclamation);
    EXPECT_TRUE(refusal.text.contains(
        "\n\nWI-102 CNC Program Transfer, Revision C\nQP-014 Product Identification and "
        "Traceability, Revision B\nQM-001 Quality Manual, Revision D\nWI-114 Spill Response, "
        "Revision C\n\n"))
        << refusal.text.toStdString();

    // Ben Abbott holds two copies of documents and a copy of a manual, named once.
    select("Ben Abbott");
    // The question counts three hard copies, and the manual copy is named only once.
    t().messages.expect("Are you sure you want to delete Ben Abbott?\n\nThese go with Ben "
                        "Abbott:\n\nHard copies, whose records go (3): ",
                        MsgAnswer::No);
    tool(list, "Standard", "DeleteUser")->trigger();
    ASSERT_TRUE(t().messages.done());
    const QString question = t().messages.shown().last().text;
    EXPECT_EQ(question.count("Employee Safety Handbook, copy 0002"), 1) << question.toStdString();
    EXPECT_TRUE(question.contains("WI-109 Packing Precision Shafts"));
    EXPECT_TRUE(question.contains("WI-110 Labelling Outgoing Shipments"));
    EXPECT_EQ(users(), everybody);

    // Elena Novak must approve nothing when asked; another program routes her revision again
    // while the question is open: the deletion then refuses.
    select("Elena Novak");
    // A second session logs in and routes the user's revision for approval again while the
    // question is still open.
    const auto routeAgain = [this] {
        vuvIVU other;
        other.Login("Dana Whitfield", "",
                    program().oZAD->DataServer()->Connection()->ConnectionString());
        const QVariant revision =
            other
                .GetRecordset("SELECT RevisionID FROM Revisions INNER JOIN Documents ON "
                              "Revisions.DocumentID = Documents.DocumentID WHERE DocumentNumber "
                              "= 'QP-018' AND RevisionStatus = 5")
                ->value(0);
        const auto row = other.Revision()->GetRevRS(revision.toInt());
        other.Revision()->RouteForApproval(*row, false);
        row->Update();
    };
    t().messages.expect("Are you sure you want to delete Elena Novak?\n\nThese go with Elena "
                        "Novak:\n\n",
                        MsgAnswer::Yes, routeAgain);
    // After Yes the deletion checks again and refuses with the newly routed revision.
    t().messages.expect("Elena Novak cannot be deleted: Elena Novak must still approve or "
                        "reject\n\nQP-018 Training and Competence, Revision C\n");
    tool(list, "Standard", "DeleteUser")->trigger();
    EXPECT_TRUE(t().messages.done());
    EXPECT_EQ(users(), everybody);
    // The list is read again after the refusal.
    EXPECT_EQ(grid(list)->recordset()->RecordCount(), everybody.size());
}

// The question names everything that goes with the user, kind by kind; a long list names its
// first entries and counts them all.
TEST_F(UserList, TheQuestionNamesEverythingThatGoesWithTheUser)
{
    login("Pat Sample", "0000100");
    // Priya Raman owns two more documents alone.
    database().execute("UPDATE Owners SET UserID = (SELECT UserID FROM Users WHERE UserName = "
                       "'Priya Raman') WHERE DocumentID IN (SELECT DocumentID FROM Documents "
                       "WHERE DocumentNumber IN ('F-207', 'F-208'))");
    auto *list = open();
    Recordset &rs = *grid(list)->recordset();
    const auto asked = [&](const QString &name) {
        rs.MoveFirst();
        rs.Find(Criterion::equals("UserName", name));
        t().messages.pressEnter("Are you sure you want to delete " + name + "?");
        tool(list, "Standard", "DeleteUser")->trigger();
        EXPECT_TRUE(t().messages.done());
        return t().messages.shown().last().text;
    };

    const QString priya = asked("Priya Raman");
    const QStringList paragraphs = priya.split("\n\n");
    // Seven paragraphs: the question, the heading and five kinds of items.
    ASSERT_EQ(paragraphs.size(), 7) << priya.toStdString();
    EXPECT_EQ(paragraphs[1], "These go with Priya Raman:");
    EXPECT_TRUE(paragraphs[2].startsWith("Documents left without an owner (6): "));
    EXPECT_TRUE(paragraphs[2].endsWith("; and 1 more, named in the details."));
    // Five names with four separators between them and one before "and 1 more" make five "; ".
    EXPECT_EQ(paragraphs[2].count("; "), 5);
    // The details name every one of them.
    const QString details = t().messages.shown().last().details;
    EXPECT_TRUE(details.startsWith("Documents left without an owner (6):\n"))
        << details.toStdString();
    // The heading line, followed by one line per document, gives six line breaks for six
    // documents.
    EXPECT_EQ(details.count('\n'), 6) << details.toStdString();
    EXPECT_TRUE(paragraphs[3].startsWith("Approval lists the user leaves (2): "));
    EXPECT_TRUE(paragraphs[3].contains("QP-016 Design and Development"));
    EXPECT_TRUE(paragraphs[3].contains("QP-017 Engineering Change Control"));
    EXPECT_TRUE(paragraphs[4].startsWith("Personal list (2): "));
    EXPECT_TRUE(paragraphs[4].contains("R-301 Customer Drawing Index"));
    EXPECT_TRUE(paragraphs[5].startsWith("Hard copies, whose records go (2): "));
    EXPECT_TRUE(paragraphs[5].contains("Quality Manual and Procedures, copy "));
    EXPECT_TRUE(paragraphs[5].contains("QP-016 Design and Development"));
    // Her decisions stay with the revisions, under her name.
    EXPECT_TRUE(paragraphs[6].startsWith("Approvals and rejections, which stay on their revisions "
                                         "under the name Priya Raman ("))
        << paragraphs[6].toStdString();
    EXPECT_TRUE(paragraphs[6].contains(", Revision ")) << paragraphs[6].toStdString();

    // Rita Jansen shares each of her documents with another owner.
    const QString rita = asked("Rita Jansen");
    // Documents shared with another owner are listed as keeping their owners, not as left without
    // one.
    EXPECT_FALSE(rita.contains("without an owner")) << rita.toStdString();
    EXPECT_TRUE(rita.contains("\n\nDocuments that keep their other owners (5): "));
    EXPECT_TRUE(rita.contains("QP-018 Training and Competence"));
    EXPECT_TRUE(rita.contains("\n\nPersonal list (2): "));
}

TEST_F(UserList, TheOnlySuperUserIsNotDeleted)
{
    login("Pat Sample", "0000100");
    auto *list = open();
    const auto &rs = grid(list)->recordset();
    rs->MoveFirst();
    rs->Find(Criterion::equals("UserName", "Pat Sample"));
    // The logged-in user is User1 and the only super user in the demo.
    ASSERT_EQ(rs->value("UserID"), "User1");
    t().messages.expect("Pat Sample is the only super user");
    tool(list, "Standard", "DeleteUser")->trigger();
    EXPECT_TRUE(t().messages.done());
    EXPECT_EQ(values("SELECT COUNT(*) FROM Users WHERE UserID = 'User1'").first().toInt(), 1);
    // The refused deletion leaves the cursor on the same user.
    EXPECT_EQ(rs->value("UserName"), "Pat Sample");
}

TEST_F(UserList, AFailedDeleteIsShownAndTheListReloaded)
{
    login();
    // The trigger aborts every delete from Users, and its message is what the list shows.
    database().execute("CREATE TRIGGER keep BEFORE DELETE ON Users BEGIN "
                       "SELECT RAISE(ABORT, 'This user is kept'); END");
    auto *list = open();
    grid(list)->recordset()->Move(3);
    const QString id = grid(list)->recordset()->value("UserID").toString();
    t().messages.expect("This user is kept");
    tool(list, "Standard", "DeleteUser")->trigger();
    EXPECT_TRUE(t().messages.done());
    // The user's profile row is still there, so nothing of the user was removed.
    EXPECT_FALSE(values("SELECT UserID FROM ZADProfiles WHERE UserID = '" + id + "'").isEmpty());
    // After the failure the list is read again with all its rows, and the grid stays shown.
    EXPECT_EQ(grid(list)->recordset()->RecordCount(), 12);
    EXPECT_TRUE(grid(list)->isVisibleTo(list));
}

TEST_F(UserList, WithoutQueriesOrUsersALabelSaysWhy)
{
    // The two users differ in whether they may write queries, and each sees a different label.
    const std::pair<QString, const char *> users[] = {
        {"Dana Whitfield", "lblNoQuerysCreate"},   // may write queries
        {"Tom Okafor", "lblNoQUeryAdministrator"}, // may not
    };
    for (const auto &[user, label] : users) {
        SCOPED_TRACE(user.toStdString());
        login(user);
        // Without any stored query the grid hides and the tools that need rows are disabled. The
        // Query tool is enabled only for the user who may write queries.
        database().execute("DELETE FROM UserQueries");
        auto *list = open();
        EXPECT_TRUE(shows(list, label));
        EXPECT_FALSE(grid(list)->isVisibleTo(list));
        EXPECT_FALSE(tool(list, "Standard", "Edit")->isEnabled());
        EXPECT_FALSE(tool(list, "Standard", "Find")->isEnabled());
        EXPECT_FALSE(tool(list, "Standard", "QuerySelect")->isEnabled());
        EXPECT_EQ(tool(list, "Standard", "Query")->isEnabled(), user == "Dana Whitfield");
        list->close();
    }

    login();
    // A query matching nobody shows the empty label and disables the row tools, but the Query tool
    // stays enabled.
    addQuery("Nobody", "UserName", "no such user");
    auto *list = open();
    selectQuery(list, "Nobody");
    EXPECT_TRUE(shows(list, "lblNoMans"));
    EXPECT_FALSE(tool(list, "Standard", "AddUser")->isEnabled());
    EXPECT_FALSE(tool(list, "Standard", "SortAscending")->isEnabled());
    EXPECT_TRUE(tool(list, "Standard", "Query")->isEnabled());
    selectQuery(list, "All Users");
    EXPECT_TRUE(grid(list)->isVisibleTo(list));
    EXPECT_FALSE(shows(list, "lblNoMans"));
}

TEST_F(UserList, TheReportBandRunsTheReportsMeantForTheUserList)
{
    login();
    const qint32 users = demo->addShippedReport(5);
    // AutoUserList is set nonzero so the report is meant for the user list; the lists below treat
    // any nonzero value alike.
    database().execute("UPDATE ZADReporting SET AutoUserList = -1 WHERE ReportID = ?", {users});
    auto *list = open();
    const QList<QAction *> reports = list->findChild<CommandBar *>()->tools("bndReports");
    ASSERT_FALSE(reports.isEmpty());
    // The wizard comes first, followed by one tool per report meant for the list, in ReportID
    // order.
    EXPECT_EQ(reports.first()->objectName(), "Report Wizard");
    const auto meant = values("SELECT ReportID FROM ZADReporting "
                              "WHERE AutoAll <> 0 OR AutoUserList <> 0 ORDER BY ReportID");
    ASSERT_EQ(reports.size(), meant.size() + 1);
    // Each report tool carries its ReportID as help context.
    EXPECT_EQ(CommandBar::helpContext(reports.last()), users);
    EXPECT_EQ(meant.last(), users);

    reports.last()->trigger(); // previewed with the users of the list's query
    QList<ReportPreview *> previews;
    // The preview opens as a top-level window and is found among those.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *preview = qobject_cast<ReportPreview *>(window))
            previews << preview;
    }
    ASSERT_EQ(previews.size(), 1);
    EXPECT_TRUE(previews.first()->isVisible());
    delete previews.first();
}

TEST_F(UserList, PrintsAndPreviewsTheGridAsShown)
{
    login();
    auto *list = open();
    const QString pdf = demo->folder() + "/users.pdf";
    // Printing is sent to a PDF file, so a non-empty file shows the grid was printed.
    demo->printTo(pdf);
    tool(list, "mnuFile", "Print")->trigger();
    EXPECT_GT(QFileInfo(pdf).size(), 0);

    tool(list, "mnuFile", "Preview")->trigger();
    QList<ReportPreview *> previews;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *preview = qobject_cast<ReportPreview *>(window))
            previews << preview;
    }
    ASSERT_EQ(previews.size(), 1);
    EXPECT_GE(previews.first()->pageCount(), 1);
    const QString query = list->findChild<QComboBox *>("QuerySelect")->currentText();
    EXPECT_FALSE(query.isEmpty());
    // The preview's title names the query shown in the list.
    EXPECT_EQ(previews.first()->windowTitle(), "User List - " + query);
    delete previews.first();
}

TEST_F(UserList, CommandsTheListDoesNotKnowAreNamed)
{
    login();
    auto *list = open();
    t().messages.expect("Unrecognized Command : Reports");
    auto *bar = list->findChild<CommandBar *>();
    QAction stray("Reports");
    // A command name the list does not handle, sent with an action not on the bar, produces the
    // "Unrecognized Command" message.
    emit bar->toolClicked("Standard", "Reports", &stray);
    EXPECT_TRUE(t().messages.done());
}

} // namespace
