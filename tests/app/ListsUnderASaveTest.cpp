#include "app/common/Openers.h"
#include "dataserver/vuvIVU.h"
#include "outside/redoda/DataConnection.h"
#include "outside/redoda/riRozaVaroze.h"
#include "platform/data/Connection.h"
#include "platform/data/LockWait.h"
#include "platform/data/Recordset.h"
#include "platform/ui/RecordsetGrid.h"
#include "tests/app/ListWindowTest.h"

#include <QComboBox>
#include <QWidget>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <utility>

namespace {

/// A list window, another query it offers and a tool that sorts it.
struct ListCase
{
    const char *name;
    std::function<void(Program &)> open;
    const char *window;
    const char *grid;
    const char *otherQuery;
    const char *sortBand;
    const char *sortTool;
    /// What the list needs first: a statement run on the users' data before it opens, and a tool
    /// (band and name) that shows its grid; none when empty.
    const char *before = "";
    std::pair<const char *, const char *> showGrid = {};
};

class ListsUnderASave : public ListWindowTest, public ::testing::WithParamInterface<ListCase>
{
};

const QString readRefused = "Couldn't read the database \"";

// Another user saving just when the user chooses another query or sorts: the read is told, and
// the list goes on showing its rows with their query; once the save is over the same command
// reads the new rows.
TEST_P(ListsUnderASave, AListWhoseNewRowsCannotBeReadKeepsWhatItShowed)
{
    const ListCase &c = GetParam();
    login();
    if (*c.before)
        t.program().oZAD->DataServer()->Connection()->database()->execute(c.before);
    c.open(t.program());
    auto *list = qobject_cast<QWidget *>(t.program().windows().find(c.window));
    ASSERT_NE(list, nullptr);
    if (c.showGrid.first)
        tool(list, c.showGrid.first, c.showGrid.second)->trigger();
    auto *grid = list->findChild<RecordsetGrid *>(c.grid);
    auto *box = list->findChild<QComboBox *>("QuerySelect");
    const std::shared_ptr<Recordset> shown = grid->recordset();
    ASSERT_TRUE(shown && shown->RecordCount() > 0);
    const QString query = box->currentText();
    const bool gridShown = grid->isVisibleTo(list);

    auto other = Connection::open(path);
    other->execute("BEGIN EXCLUSIVE");
    const std::function<void()> commands[] = {
        [&] { selectQuery(list, c.otherQuery); },
        [&] { tool(list, c.sortBand, c.sortTool)->trigger(); },
    };
    for (const auto &command : commands) {
        const LockWait::Scope brief(std::chrono::milliseconds(20));
        t.messages.expect(readRefused);
        command();
        EXPECT_TRUE(t.messages.done());
        EXPECT_EQ(grid->recordset(), shown);
        EXPECT_EQ(box->currentText(), query);
        EXPECT_EQ(grid->isVisibleTo(list), gridShown);
    }
    other->execute("ROLLBACK");

    selectQuery(list, c.otherQuery);
    EXPECT_EQ(box->currentText(), c.otherQuery);
    EXPECT_NE(grid->recordset(), shown);
    EXPECT_TRUE(t.messages.done());
}

INSTANTIATE_TEST_SUITE_P(
    EveryList, ListsUnderASave,
    ::testing::Values(ListCase{"Documents", [](Program &p) { ShowMasterList(p, nullptr, {}); },
                               "frmMasterList", "TDBGrid1", "Work Instructions", "Band2", "SortA"},
                      ListCase{"Manuals",
                               [](Program &p) { ShowManualList(p, nullptr, {}); },
                               "frmManualList",
                               "gridManuals",
                               "Production Manuals",
                               "Band2",
                               "SortA",
                               "",
                               {"bndView", "List View"}},
                      ListCase{"Users", [](Program &p) { ShowUserList(p, nullptr, {}); },
                               "frmUserList", "gridUsers", "Managers", "Standard", "SortAscending",
                               "INSERT INTO UserQueries (QueryName, AvailableTo, Title) "
                               "VALUES ('Managers', 1, 'Manager')"}),
    [](const ::testing::TestParamInfo<ListCase> &info) { return std::string(info.param.name); });

} // namespace
