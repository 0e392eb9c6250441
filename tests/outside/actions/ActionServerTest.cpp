/*
 * Tests ActionServer against a TestDatabase: how sent actions are numbered, how one action sent to
 * several users is stored all together or not at all, who may complete an action, and that nothing
 * works without a logged-in profile. Each test gets a profile from the fixture's login helper,
 * then opens an ActionServer with it and logs it in before sending or reading actions. Tests share
 * only the fixture's database, which they query directly to check what the server stored.
 */
#include "outside/actions/ActionServer.h"

#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/riRozaVaroze.h"
#include "outside/vavuvi/UserServer.h"
#include "platform/data/Connection.h"
#include "platform/data/DataError.h"
#include "platform/data/Recordset.h"
#include "platform/data/Value.h"
#include "tests/support/ErrorNumber.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

namespace {

class ActionServerTest : public ::testing::Test
{
protected:
    // Logs the user in through a UserServer opened on the same settings, then returns the profile
    // that ActionServer calls are given.
    std::shared_ptr<LoginProfile> login(const QString &name, const QString &password)
    {
        auto settings = std::make_unique<riRozaVaroze>();
        settings->OpenConnection(db.connectionString());
        settings->SetTables("ZADConfig", "ZADGroups", "", "", "", "ZADProfiles");
        UserServer users;
        users.OpenConnection("", settings->Profile());
        users.Login(name, password);
        // Swaps in the profile the user server holds after Login, so the returned profile is the
        // logged-in one rather than the one settings started with.
        settings->SetProfile(users.DataServer()->Profile());
        return settings->Profile();
    }

    /// An action row assigned to `assigneeId`, as the data server fills one.
    std::shared_ptr<Recordset> actionRow(const QString &assigneeId)
    {
        // Takes the field layout from the real Actions table, so the in-memory row carries the
        // same fields the server writes.
        const auto layout = Connection::open(db.path())->fields("Actions");
        auto row = Recordset::inMemory(layout);
        row->AddNew();
        row->setValue("AssigneeID", assigneeId);
        row->setValue("Subject", "Approve the revision");
        row->setValue("ActionType", 1);
        return row;
    }

    TestDatabase db;
};

TEST_F(ActionServerTest, SentActionsGetNumbersOfTheirOwn)
{
    const auto admin = login("Admin", "");
    ActionServer actions;
    actions.OpenConnection("", admin);
    actions.Login(admin);
    const auto row = actionRow("User1");
    // Sending the identical row twice stores two records numbered 1 and 2, so the number comes
    // from the send and not from the row.
    actions.SendActions(*row);
    actions.SendActions(*row);
    const auto stored = actions.GetRecordset("SELECT * FROM Actions ORDER BY ActionNumber");
    ASSERT_EQ(stored->RecordCount(), 2);
    EXPECT_EQ(stored->value("ActionNumber").toInt(), 1);
    EXPECT_EQ(stored->value("Subject").toString(), "Approve the revision");
    EXPECT_EQ(stored->value("AssigneeID").toString(), "User1");
    stored->MoveNext();
    EXPECT_EQ(stored->value("ActionNumber").toInt(), 2);
}

TEST_F(ActionServerTest, AnActionForSeveralUsersReachesAllOrNone)
{
    const auto admin = login("Admin", "");
    ActionServer actions;
    actions.OpenConnection("", admin);
    actions.Login(admin);
    const QList<FieldInfo> layout{FieldInfo::make("UserID", FieldType::Text, 50),
                                  FieldInfo::make("UserName", FieldType::Text, 50)};
    auto users = Recordset::inMemory(layout);
    // Each Update commits one user into the in-memory set, giving the three recipients of one
    // send.
    for (const char *id : {"User1", "User2", "User3"}) {
        users->AddNew();
        users->setValue("UserID", id);
        users->setValue("UserName", QString(id) + " Name");
        users->Update();
    }
    // Leaves the assignee empty, because the send takes AssigneeID and Assignee from each user
    // row, for example User3 and "User3 Name".
    const auto row = actionRow("");
    actions.SendActions(*row, *users);
    auto stored =
        actions.GetRecordset("SELECT AssigneeID, Assignee FROM Actions ORDER BY ActionNumber");
    ASSERT_EQ(stored->RecordCount(), 3);
    stored->MoveLast();
    EXPECT_EQ(stored->value("AssigneeID").toString(), "User3");
    EXPECT_EQ(stored->value("Assignee").toString(), "User3 Name");

    // The trigger aborts only the insert for User3, the last of the three recipients.
    Connection::open(db.path())->execute(
        "CREATE TRIGGER refuseUser3 BEFORE INSERT ON Actions WHEN NEW.AssigneeID = 'User3' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_NE(errorNumber([&] { actions.SendActions(*row, *users); }), 0);
    stored = actions.GetRecordset("SELECT ActionNumber FROM Actions");
    // The count stays at 3 after the failed send, so the inserts for User1 and User2 from that
    // send were not kept.
    EXPECT_EQ(stored->RecordCount(), 3);
}

TEST_F(ActionServerTest, OnlyTheAssigneeOrASuperUserCompletesAnAction)
{
    // addUser returns the new user's id, which becomes the assignee of both actions below.
    const QString bob = db.addUser("Bob", "", 0);
    db.addUser("Carol", "", 0);
    {
        const auto admin = login("Admin", "");
        ActionServer actions;
        actions.OpenConnection("", admin);
        actions.Login(admin);
        actions.SendActions(*actionRow(bob));
        actions.SendActions(*actionRow(bob));
    }
    const auto carol = login("Carol", "");
    ActionServer asCarol;
    asCarol.OpenConnection("", carol);
    asCarol.Login(carol);
    // Carol is not the assignee, so completing action 1 is refused with AccessDenied.
    EXPECT_EQ(errorNumber([&] { asCarol.CompleteAction(1); }), LoginProfile::AccessDenied);

    const auto bobProfile = login("Bob", "");
    ActionServer asBob;
    asBob.OpenConnection("", bobProfile);
    asBob.Login(bobProfile);
    asBob.CompleteAction(1);
    // Completion sets both DateCompleted and DateClosed, and only on the action named, as action 2
    // shows.
    EXPECT_FALSE(isNull(db.scalar("SELECT DateCompleted FROM Actions WHERE ActionNumber = 1")));
    EXPECT_FALSE(isNull(db.scalar("SELECT DateClosed FROM Actions WHERE ActionNumber = 1")));
    EXPECT_TRUE(isNull(db.scalar("SELECT DateClosed FROM Actions WHERE ActionNumber = 2")));
}

TEST_F(ActionServerTest, ActsOnlyForALoggedInProfile)
{
    // This profile never goes through a user login, so both Login and SendActions fail with
    // InvalidArgument.
    riRozaVaroze server;
    server.OpenConnection(db.connectionString());
    ActionServer actions;
    actions.OpenConnection("", server.Profile());
    EXPECT_EQ(errorNumber([&] { actions.Login(server.Profile()); }), EngineError::InvalidArgument);
    EXPECT_EQ(errorNumber([&] { actions.SendActions(*actionRow("User1")); }),
              EngineError::InvalidArgument);
}

} // namespace
