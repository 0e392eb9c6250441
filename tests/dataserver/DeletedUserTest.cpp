// A user deleted in one session while logged in in another: every change the other session
// tries is refused with the reason, and nothing of it is stored, whether the users live in
// the database's own file or in a file of their own.
#include "RelationSession.h"

#include "dataserver/clsDocumentQuery.h"
#include "dataserver/vuvIvuDocument.h"
#include "dataserver/vuvIvuUser.h"
#include "outside/redoda/KeywordList.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/riRozaVaroze.h"
#include "tests/support/QtPrinters.h"

#include <functional>

namespace {

class DeletedUser : public RelationSession, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        if (GetParam()) {
            db.execute("UPDATE ZADConfig SET ExternalActionSystem = -1, UserDBLocation = ?",
                       {users.path()});
        }
        // A super user, so that the user's rights refuse nothing before the deletion.
        rita = userFile().addUser("Rita Jansen", {}, std::nullopt);
        db.execute("INSERT INTO ZADProfiles (UserID, UserName, GroupID) VALUES (?, ?, -1)",
                   {rita, "Rita Jansen"});
        addDocument("D1");
        userFile().execute("INSERT INTO Actions (ActionNumber, AssigneeID, Subject) "
                           "VALUES (1, ?, 'Read the new revision')",
                           {rita});
    }

    /// The file of the users and their notices.
    const TestDatabase &userFile() const { return GetParam() ? users : db; }

    TestDatabase users{"users.tdb", "Admin", {}};
    QString rita;
};

/// A change the deleted user's session tries, and what shows whether it stored anything.
struct Change
{
    const char *name;
    std::function<void(vuvIVU &)> write;
    const char *stored; // a query over the file that the change would alter
    bool inUserFile;
};

} // namespace

TEST_P(DeletedUser, EveryChangeIsRefusedAndNothingStored)
{
    const auto session = login("Rita Jansen");
    const auto query = session->Document()->AddQuery();
    loginAdmin()->User()->DeleteUser(rita);

    const Change changes[] = {
        {"a preference or list layout",
         [](vuvIVU &s) { s.DataServer()->Profile()->setSetting("DocSettings", "00100"); },
         "SELECT count(*) FROM ZADProfiles", false},
        {"the user's own stored query",
         [&](vuvIVU &s) {
             query->SetQueryValue("QueryName", "Renamed");
             s.Document()->SaveQuery(*query);
         },
         "SELECT group_concat(QueryName) FROM DocumentQuerys", false},
        {"acknowledging a notice", [](vuvIVU &s) { s.CompleteCloseAction("1", {}, {}); },
         "SELECT count(*) FROM Actions WHERE DateCompleted IS NULL", true},
        {"a field that needs a right",
         [](vuvIVU &s) { s.Document()->SetValue("D1", "DocumentTitle", "Changed"); },
         "SELECT DocumentTitle FROM Documents", false},
        {"a copy on another user's personal list",
         [](vuvIVU &s) { s.User()->ReleaseDoc("User1", "D1", false); },
         "SELECT count(*) FROM Personals", false},
        {"a keyword", [](vuvIVU &s) { s.DataServer()->Keyword()->AddKeyword("DocUser1", "New"); },
         "SELECT count(*) FROM ZADKeywords", false},
        {"a row of a list the session handed out",
         [](vuvIVU &s) {
             const auto rs = s.GetRecordset("SELECT * FROM Documents");
             rs->setValue("DocumentNotes", "Changed");
             rs->Update();
         },
         "SELECT DocumentNotes FROM Documents", false},
    };
    for (const Change &change : changes) {
        SCOPED_TRACE(change.name);
        const TestDatabase &file = change.inUserFile ? userFile() : db;
        const QString before = file.scalar(change.stored).toString();
        const DataError refusal = dataErrorOf([&] { change.write(*session); });
        EXPECT_EQ(refusal.number(), LoginProfile::UserDeleted);
        EXPECT_EQ(
            refusal.description(),
            "The user Rita Jansen was deleted: nothing can be stored for this user any more.");
        EXPECT_EQ(file.scalar(change.stored).toString(), before);
    }
    EXPECT_EQ(db.soundness(), "ok");
}

// A user who deletes himself stores nothing after the deletion; a new login of the session
// stores again.
TEST_P(DeletedUser, TheCheckIsThatOfTheSessionsLastLogin)
{
    const auto session = login("Rita Jansen");
    EXPECT_TRUE(session->User()->DeleteUser(rita));
    const auto setting = [&] { session->DataServer()->Profile()->setSetting("DocSettings", "1"); };
    EXPECT_EQ(dataErrorOf(setting).number(), LoginProfile::UserDeleted);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM ZADProfiles WHERE UserID = ?", {rita}).toInt(), 0);
    session->Login("Admin", {});
    setting();
    EXPECT_EQ(db.scalar("SELECT DocSettings FROM ZADProfiles WHERE UserID = ?",
                        {session->DataServer()->Profile()->UserID()}),
              "1");
}

INSTANTIATE_TEST_SUITE_P(UsersInTheDatabaseOrApart, DeletedUser, ::testing::Bool(),
                         [](const auto &info) {
                             return std::string(info.param ? "UsersApart" : "UsersInTheDatabase");
                         });
