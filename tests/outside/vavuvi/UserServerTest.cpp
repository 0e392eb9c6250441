/*
 * Tests UserServer, which logs users in against the Users table and reads and writes user rows
 * without handing out the stored password. The fixture's login helper builds a session as the
 * settings tests do: a settings server opened by string, the user server opened on its profile,
 * Login, then the logged-in profile set back on the settings server. Most tests log in as Admin
 * (User1, empty password) before using the user server.
 */
#include "outside/vavuvi/UserServer.h"

#include "outside/redoda/DataConnection.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/riRozaVaroze.h"
#include "platform/data/DataError.h"
#include "platform/data/Recordset.h"
#include "platform/security/PasswordHash.h"
#include "tests/support/ErrorNumber.h"
#include "tests/support/TestDatabase.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

class UserServerTest : public ::testing::Test
{
protected:
    /// A user server on the database with `name` logged in, its settings attached as a
    /// session does.
    void login(const QString &name, const QString &password)
    {
        settings.OpenConnection(db.connectionString());
        // Only the config, workgroup and profile tables are bound; the others are left as empty
        // names.
        settings.SetTables("ZADConfig", "ZADGroups", "", "", "", "ZADProfiles");
        // An empty string takes the settings server's database from its profile, so both see the
        // same data.
        users.OpenConnection("", settings.Profile());
        users.Login(name, password);
        settings.SetProfile(users.DataServer()->Profile());
    }

    // Reads the password column directly, since the user server's members do not return it.
    QString storedPassword(const QString &userId)
    {
        return db.scalar("SELECT Password FROM Users WHERE UserID = ?", {userId}).toString();
    }

    TestDatabase db;
    riRozaVaroze settings;
    UserServer users;
};

TEST_F(UserServerTest, FailedLoginLeavesNobodyLoggedIn)
{
    login("Admin", "");
    const auto admin = users.DataServer()->Profile();
    EXPECT_EQ(admin->UserID(), "User1");
    EXPECT_EQ(admin->UserName(), "Admin");
    // Login does not throw on a wrong password; the outcome shows only in the profile.
    users.Login("Admin", "wrong");
    EXPECT_EQ(users.DataServer()->Profile()->UserID(), "");
    EXPECT_EQ(admin->UserID(), "User1"); // a profile handed out before stays as it was
}

TEST_F(UserServerTest, NoMemberHandsOutAStoredPassword)
{
    login("Admin", "");
    EXPECT_EQ(users.UserField("User1", "UserName"), "Admin");
    // An unknown user yields an empty string rather than an error.
    EXPECT_EQ(users.UserField("User9", "UserName"), "");
    // UserFieldByID looks up by the numeric ID column, and column names match without regard to
    // case.
    EXPECT_EQ(users.UserFieldByID(1, "userid").toString(), "User1");
    // The password column is refused whatever its case, as is an unknown column.
    EXPECT_NE(errorNumber([&] { users.UserField("User1", "password"); }), 0);
    EXPECT_NE(errorNumber([&] { users.UserFieldByID(1, "Password"); }), 0);
    EXPECT_NE(errorNumber([&] { users.UserField("User1", "NoSuchColumn"); }), 0);

    const auto ids = users.GetRecordset("SELECT UserID FROM Users");
    // GetUsers reads each UserID from the given rows and returns those users without a Password
    // column; it moves the id recordset to Eof.
    const auto rows = users.GetUsers(*ids);
    ASSERT_EQ(rows->RecordCount(), 1);
    EXPECT_EQ(rows->value("UserName").toString(), "Admin");
    EXPECT_EQ(rows->indexOf("Password"), -1);
    EXPECT_TRUE(ids->Eof());
}

TEST_F(UserServerTest, GetUsersOfNoUsersIsEmpty)
{
    login("Admin", "");
    const auto none = users.GetRecordset("SELECT UserID FROM Users WHERE ID = -1");
    // An empty id list gives an empty result rather than an error.
    EXPECT_EQ(users.GetUsers(*none)->RecordCount(), 0);
}

TEST_F(UserServerTest, NewUserAndPasswordsAreStoredHashed)
{
    login("Admin", "");

    const auto rows = users.GetRecordset("SELECT * FROM Users");
    // NewUser adds a row through the given recordset, leaves it on the new row and numbers the id
    // after User1.
    const QString carol = users.NewUser(*rows, "first");
    EXPECT_EQ(carol, "User2");
    EXPECT_EQ(rows->value("UserID").toString(), carol);
    EXPECT_NE(storedPassword(carol), "first");
    EXPECT_TRUE(PasswordHash::verifyPassword(storedPassword(carol), "first"));

    users.SetPassword(carol, "second");
    EXPECT_TRUE(PasswordHash::verifyPassword(storedPassword(carol), "second"));
    // An empty password stores null rather than a hash.
    users.SetPassword(carol, "");
    EXPECT_TRUE(db.scalar("SELECT Password IS NULL FROM Users WHERE UserID = ?", {carol}).toBool());
    // Setting the password of an unknown user raises an error.
    EXPECT_NE(errorNumber([&] { users.SetPassword("User99", "x"); }), 0);
}

// A new user's name is refused when another user has it, letter case aside (every letter);
// names stored before stay, and a user's own name is no other's.
TEST_F(UserServerTest, ANewUserNameThatIsTakenIsRefused)
{
    db.addUser("Émile Zola", "", 0);
    db.addUser("EMILE ZOLA", "", 0); // namesakes stored before stay as they are
    login("Admin", "");
    const auto rows = users.GetRecordset("SELECT * FROM Users");
    const int before = rows->RecordCount();
    for (const char *name : {"ADMIN", "émile zola"}) {
        SCOPED_TRACE(name);
        try {
            // No password is given; the fields are name and value pairs.
            users.NewUser(*rows, {}, {{"UserName", name}});
            ADD_FAILURE() << "added";
        } catch (const DataError &error) {
            EXPECT_EQ(error.number(), EngineError::DuplicateKey);
            // The error text is the same as userNameRefusal gives for that name.
            EXPECT_EQ(error.description(), users.userNameRefusal(name));
        }
    }
    EXPECT_EQ(users.userNameRefusal("admin"),
              "\"admin\" cannot be used: the user \"Admin\" already has this name (letter case "
              "aside). Please choose another name.");
    // With two namesakes stored, the refusal here names the all-capitals one.
    EXPECT_TRUE(users.userNameRefusal("emile zola").contains("the user \"EMILE ZOLA\""));
    EXPECT_EQ(users.userNameRefusal("admin", "User1"), ""); // the user's own name
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Users").toInt(), before);
    // A name that only begins with a taken one is free.
    users.NewUser(*rows, {}, {{"UserName", "Admina"}});
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Users").toInt(), before + 1);
}

// Blanks at the ends of a name are not stored and do not make another name.
TEST_F(UserServerTest, ANewUserNameIsStoredAndComparedWithoutBlanksAtItsEnds)
{
    db.addUser("Tom Okafor ", "", 0); // stored before
    login("Admin", "");
    const auto rows = users.GetRecordset("SELECT * FROM Users");
    // Trimming applies both ways: blanks on the new name and the trailing blank of the stored name
    // make all four clash.
    for (const char *name : {"Admin ", " ADMIN", "tom okafor", " Tom Okafor  "}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(users.NewUser(*rows, {}, {{"UserName", name}}), DataError);
    }
    // The refusal quotes the trimmed name.
    EXPECT_TRUE(users.userNameRefusal(" admin ").startsWith("\"admin\" cannot be used"));
    const QString id = users.NewUser(*rows, {}, {{"UserName", "  Dana Whitfield "}});
    // The name is stored trimmed.
    EXPECT_EQ(db.scalar("SELECT UserName FROM Users WHERE UserID = ?", {id}), "Dana Whitfield");
}

TEST_F(UserServerTest, SetPasswordNeedsTheRight)
{
    const int own = db.addGroup("Own password", {133});
    const QString bob = db.addUser("Bob", "", own);
    const QString dora = db.addUser("Dora", "", 0);
    login("Bob", "");
    users.SetPassword(bob, "new");
    EXPECT_TRUE(PasswordHash::verifyPassword(storedPassword(bob), "new"));
    // Another user's password is refused with AccessDenied.
    EXPECT_EQ(errorNumber([&] { users.SetPassword(dora, "x"); }), LoginProfile::AccessDenied);
    EXPECT_EQ(storedPassword(dora), ""); // still none
}

TEST_F(UserServerTest, QueryUsersSelectsByTheStoredQueryInTheGivenOrder)
{
    db.addUser("Bob", "", 0);
    db.addUser("Carol", "", 0);
    // A stored query whose UserName "b" the criteria callback below turns into a filter.
    db.execute("INSERT INTO UserQueries (QueryName, AvailableTo, UserName) VALUES ('B', 1, 'b')");
    const qint32 query = db.scalar("SELECT MAX(QueryID) FROM UserQueries").toInt();
    login("Admin", "");
    EXPECT_NE(errorNumber([&] { users.QueryUsers(query, ""); }), 0); // no query classes yet

    // A stand-in for the stored-query classes: names that begin with the query's UserName.
    users.setQueryCriteria([](Recordset &row, Recordset &config) {
        EXPECT_EQ(config.value("Version").toString(), "1.003.006");
        const QString name = row.value("UserName").toString();
        // An empty UserName gives no Where clause, so the query selects everyone; "b" gives Like
        // 'b%'.
        return name.isEmpty() ? QString() : QString(" Where UserName Like '%1%'").arg(name);
    });
    // Query 1 of the seeded database selects all three users, in the order given.
    const auto all = users.QueryUsers(1, "UserName DESC");
    QStringList names;
    for (; !all->Eof(); all->MoveNext())
        names << all->value("UserName").toString();
    EXPECT_EQ(names, QStringList({"Carol", "Bob", "Admin"}));
    EXPECT_EQ(all->indexOf("Password"), -1);

    // SQLite's LIKE ignores ASCII case, so 'b%' matches only Bob.
    const auto some = users.QueryUsers(query, "");
    ASSERT_EQ(some->RecordCount(), 1);
    EXPECT_EQ(some->value("UserName").toString(), "Bob");
    // Query id 0 selects no one and raises nothing, unlike an id with no stored row.
    EXPECT_EQ(users.QueryUsers(0, "")->RecordCount(), 0);
    // A query deleted while a list offers it is refused, not read as one that selects no one.
    EXPECT_EQ(errorNumber([&] { users.QueryUsers(query + 1, ""); }), EngineError::RecordDeleted);
    some->Delete(); // the list's rows can be deleted
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Users").toInt(), 2);
    // An order text holding a second statement is refused as ItemNotFound rather than run.
    EXPECT_EQ(errorNumber([&] { users.QueryUsers(1, "UserName; DELETE FROM Users"); }),
              EngineError::ItemNotFound);
}

TEST_F(UserServerTest, AFileWithoutUserTablesIsRefused)
{
    UserServer other;
    // A data source without the user tables is refused with FileNotFound.
    EXPECT_EQ(errorNumber([&] {
                  other.OpenConnection("Provider=Tessivo.SQLite;Data Source=" + db.folder() +
                                       "/none.tdb");
              }),
              EngineError::FileNotFound);
}

} // namespace
