/*
 * Checks how a vuvIVU session logs in, fails, logs in again and closes against a TestDatabase that
 * each test gets fresh from the SessionTest fixture. Each test first shapes the database through
 * its TestDatabase member (users, groups, config rows, versions), then logs a new vuvIVU in with
 * that database's connection string and inspects the profiles of its data servers, its thrown
 * DataError values or its option and right strings. A successful Login must come before any other
 * call on the session, because the data servers, profiles and configuration only exist afterwards.
 * RightsTest logs an administrator in during SetUp, so its tests start from a session that holds
 * the configuration row.
 */
#include "dataserver/vuvIVU.h"

#include "dataserver/vuvIVUManual.h"
#include "dataserver/vuvIVURevision.h"
#include "dataserver/vuvIvuDocument.h"
#include "outside/redoda/DataConfig.h"
#include "outside/redoda/DataConnection.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/riRozaVaroze.h"
#include "outside/vavuvi/UserServer.h"
#include "platform/data/Connection.h"
#include "platform/data/DataError.h"
#include "platform/data/Recordset.h"
#include "platform/data/Transaction.h"
#include "tests/support/DataErrorOf.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

namespace {

// The profiles of the four data servers of a logged-in session.
std::vector<std::shared_ptr<LoginProfile>> serverProfiles(const vuvIVU &session)
{
    // Gathers the session's own profile and those of its Document, Manual and Revision servers, so
    // a test can check that one login reached all four; every one of these objects must exist, so
    // call this only after a successful login.
    return {session.DataServer()->Profile(), session.Document()->DataServer()->Profile(),
            session.Manual()->DataServer()->Profile(), session.Revision()->DataServer()->Profile()};
}

// Each test gets its own fixture object and so its own TestDatabase; the login helper passes that
// database's connection string, which keeps the calls wrapped in dataErrorOf short.
class SessionTest : public ::testing::Test
{
protected:
    void login(vuvIVU &session, const QString &name, const QString &password)
    {
        session.Login(name, password, db.connectionString());
    }

    TestDatabase db;
};

// --- Login ----------------------------------------------------------------------------------

TEST_F(SessionTest, LoginMatrix)
{
    // The third argument is the user's group; group 0 is the group that
    // UserAccessFollowsTheWorkgroup shows granting none of the rights it checks.
    db.addUser("Pat", "secret", 0);
    // The name is stored with a trailing blank, so the cases below show that both the stored name
    // and the typed name are trimmed before they are compared.
    db.addUser("Sam Castillo ", "", 0); // stored with its blank before names were stored without
    struct Case
    {
        const char *name;
        const char *password;
        bool succeeds;
    };
    // Admin is the user the database starts with; it has no password and logs in as UserID
    // "User1".
    const Case cases[] = {
        {"Pat", "secret", true},
        {"PAT", "secret", true}, // names compare without regard to case
        {"Pat", "Secret", false},
        {"Pat", "", false},
        {"Nobody", "secret", false},
        {"Admin", "", true}, // a user without a password logs in with the empty one only
        {"Admin", "secret", false},
        // Names are stored without blanks at their ends, and typed names compared so.
        {"Pat ", "secret", true},
        {" pat", "secret", true},
        {"Sam Castillo", "", true},
        {"Sam Castillo ", "", true},
        {" ", "", false},
    };
    // A fresh session for each case, so a failed login in one case cannot leave state behind for
    // the next.
    for (const Case &c : cases) {
        SCOPED_TRACE(QString("%1 / %2").arg(c.name, c.password).toStdString());
        vuvIVU session;
        if (c.succeeds) {
            // Login returns an invalid value on success. The EXPECT_EQ on shared pointers then
            // shows that all four servers hold the very same profile object as MainUser's server,
            // not copies of it.
            EXPECT_FALSE(session.Login(c.name, c.password, db.connectionString()).isValid());
            EXPECT_FALSE(session.DataServer()->Profile()->UserID().isEmpty());
            for (const auto &profile : serverProfiles(session))
                EXPECT_EQ(profile, session.MainUser()->DataServer()->Profile());
        } else {
            // A refused login throws the same number, source and text for a wrong name, a wrong
            // password and a blank name; the retry as Admin then shows the session kept its data
            // servers and can log in again.
            const DataError e = dataErrorOf([&] { login(session, c.name, c.password); });
            EXPECT_EQ(e.number(), qint32(0x800409CAu));
            EXPECT_EQ(e.source(), "Login");
            EXPECT_EQ(e.description(), "UserName or Password is incorrect");
            // The session keeps its objects and may try again.
            ASSERT_NE(session.DataServer(), nullptr);
            login(session, "Admin", "");
            EXPECT_EQ(session.DataServer()->Profile()->UserID(), "User1");
        }
    }
}

TEST_F(SessionTest, LoginWithoutConnectionOrProfileIsRefusedAndOpensNothing)
{
    // A null string and a string of blanks both count as no connection.
    for (const QString &connection : {QString(), QString("   ")}) {
        vuvIVU session;
        const DataError e = dataErrorOf([&] { session.Login("Admin", "", connection); });
        EXPECT_EQ(e.number(), qint32(0x800409C9u));
        EXPECT_EQ(e.source(), "Login");
        EXPECT_EQ(e.description(), "ZAD is unconnected to datasource");
        // Neither the session's connection nor the Document server's connection is opened when the
        // login is refused.
        EXPECT_EQ(session.DataServer()->Connection(), nullptr);
        EXPECT_EQ(session.Document()->DataServer()->Connection(), nullptr);
    }
}

TEST_F(SessionTest, SecondLoginSwitchesEveryServerToTheNewUser)
{
    // addUser returns the UserID it assigned, compared against the profiles after the switch.
    const QString bob = db.addUser("Bob", "", 0);
    vuvIVU session;
    login(session, "Admin", "");
    // Kept so the second login can be shown to reuse this connection rather than open a new one.
    const DataConnection *connection = session.DataServer()->Connection();

    // A wrong password fails before any data server gets a profile.
    EXPECT_EQ(dataErrorOf([&] { session.Login("Bob", "wrong"); }).number(), qint32(0x800409CAu));
    // The failed attempt left every profile on User1: the password is checked before any profile
    // changes.
    for (const auto &profile : serverProfiles(session))
        EXPECT_EQ(profile->UserID(), "User1");

    // Without a connection string, Login works on the connection the session already holds.
    session.Login("Bob", "");
    EXPECT_EQ(session.DataServer()->Connection(), connection); // the connection stays
    for (const auto &profile : serverProfiles(session)) {
        EXPECT_EQ(profile->UserID(), bob);
        EXPECT_EQ(profile->UserName(), "Bob");
    }
}

TEST_F(SessionTest, CloseSessionLogsOutAndDropsEverything)
{
    vuvIVU session;
    login(session, "Admin", "");
    // The profile is held outside the session, so the assertion below shows that CloseSession
    // clears its UserID in place.
    const std::shared_ptr<LoginProfile> profile = session.DataServer()->Profile();
    session.CloseSession();
    EXPECT_EQ(profile->UserID(), "");
    EXPECT_EQ(session.DataServer(), nullptr);
    EXPECT_EQ(session.Document(), nullptr);
    EXPECT_EQ(session.Manual(), nullptr);
    EXPECT_EQ(session.MainUser(), nullptr);
    EXPECT_EQ(session.User(), nullptr);
    EXPECT_EQ(session.Revision(), nullptr);
    // Unlike a failed login, which keeps the session's objects, closing drops them all, so a later
    // login on this session is refused.
    EXPECT_NE(dataErrorOf([&] { login(session, "Admin", ""); }).number(), 0);
}

TEST_F(SessionTest, RecordObjectsKnowTheSessionAndServeTheirTables)
{
    vuvIVU session;
    login(session, "Admin", "");
    // oZAD points the record object back to the session that owns it.
    EXPECT_EQ(session.Document()->oZAD, &session);
    EXPECT_EQ(session.Document()->DataServer()->Config()->Label("Document"), "Document");
    // The lowercase key still finds the "Manual" label.
    EXPECT_EQ(session.Manual()->DataServer()->Config()->Label("manual"), "Manual");
    EXPECT_EQ(session.Revision()->DataServer()->Config()->Label("Revision"), "Revision");
    EXPECT_NE(session.Document()->DataServer()->Query(), nullptr);
    // The Document server has a query store and the Revision server has none.
    EXPECT_EQ(session.Revision()->DataServer()->Query(), nullptr);
}

// --- Versions -------------------------------------------------------------------------------

TEST_F(SessionTest, DatabaseVersionMatrix)
{
    // error is the application error number handed to DataError::appError; the cases show versions
    // 02.00 and below refused with 2501, 03.00 refused with 2502, and 02.01 and 02.05 accepted.
    struct Case
    {
        const char *version;
        int error; // 0: opens
    };
    const Case cases[] = {
        {"02.00", 2501}, {"01.99", 2501}, {"03.00", 2502}, {"02.01", 0}, {"02.05", 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version);
        // The version lives in the shared configuration row, so it is rewritten before each new
        // session.
        db.execute("UPDATE ZADConfig SET DatabaseVersion = ?", {c.version});
        vuvIVU session;
        if (c.error == 0) {
            // A refused login would throw out of this test and fail it, so a case that opens needs
            // no further check.
            login(session, "Admin", "");
            continue;
        }
        const DataError e = dataErrorOf([&] { login(session, "Admin", ""); });
        EXPECT_EQ(e.number(), DataError::appError(c.error));
        EXPECT_EQ(e.source(), "OpenConnection");
        EXPECT_EQ(session.DataServer(), nullptr);
        // The user data set was already opened when the version check refused the database, so
        // User exists while DataServer does not.
        EXPECT_NE(session.User(), nullptr);
        if (c.error == 2501) {
            EXPECT_EQ(e.description(),
                      "The Tessivo Database needs to be converted to version: 02.01");
            // The file was closed: maintenance can take it at once.
            EXPECT_NO_THROW(Connection::open(db.path(), DatabaseLock::Mode::Exclusive));
        } else {
            EXPECT_EQ(e.description(), "Tessivo needs to be updated to use this database.");
        }
    }
}

TEST_F(SessionTest, UserSetVersionMatrix)
{
    // The user/action data set is refused at '1.003.005' and accepted at '1.003.006'; the failure
    // is the reverse of the database-version case: User stays null while Document exists.
    db.execute("UPDATE UserConfig SET Version = '1.003.005'");
    vuvIVU session;
    const DataError e = dataErrorOf([&] { login(session, "Admin", ""); });
    EXPECT_EQ(e.number(), qint32(0x800409C7u));
    EXPECT_EQ(e.source(), "OpenConnection");
    EXPECT_EQ(e.description(), "The user/action datasource needs to be converted.");
    EXPECT_EQ(session.DataServer(), nullptr);
    EXPECT_EQ(session.User(), nullptr);
    EXPECT_NE(session.Document(), nullptr);

    db.execute("UPDATE UserConfig SET Version = '1.003.006'");
    vuvIVU next;
    EXPECT_NO_THROW(login(next, "Admin", ""));
}

// --- The external user and action data set ---------------------------------------------------

TEST_F(SessionTest, ExternalUserDataSetServesTheLogin)
{
    // A second TestDatabase in its own file serves as the external user data set. The user added
    // there with no group has no profile in either database.
    TestDatabase users("users.tdb", "Outsider");
    const QString guest = users.addUser("Guest", "", std::nullopt);
    // ExternalActionSystem = -1 turns the external set on and UserDBLocation names its file, so
    // names are looked up there and not in the session's own database.
    db.execute("UPDATE ZADConfig SET ExternalActionSystem = -1, UserDBLocation = ?",
               {users.path()});
    vuvIVU session;
    // Admin exists only in the session's database, so this login fails with the
    // wrong-name-or-password number.
    EXPECT_EQ(dataErrorOf([&] { login(session, "Admin", ""); }).number(), qint32(0x800409CAu));

    vuvIVU outsider;
    login(outsider, "Guest", "");
    EXPECT_EQ(outsider.DataServer()->Profile()->UserID(), guest);
    // Users come from the external file while the session's own server stays on the main database.
    EXPECT_EQ(outsider.MainUser()->DataServer()->Connection()->database()->path(), users.path());
    EXPECT_EQ(outsider.DataServer()->Connection()->database()->path(), db.path());
    // Rights come from the session's database, where the guest has no profile yet.
    EXPECT_FALSE(outsider.UserAccess(urViewDocumentList));
    // GroupID -1 is the group that RightsChangedWhileASessionRunsHoldAtOnce shows making a user a
    // super user; the right is granted at once, with no new login.
    db.execute("INSERT INTO ZADProfiles (UserID, GroupID) VALUES (?, -1)", {guest});
    EXPECT_TRUE(outsider.UserAccess(urViewDocumentList));
}

TEST_F(SessionTest, MissingExternalUserDataSetIsReportedWithItsOwnError)
{
    db.execute("UPDATE ZADConfig SET ExternalActionSystem = -1, UserDBLocation = ?",
               {db.folder() + "/missing.tdb"});
    vuvIVU session;
    const DataError e = dataErrorOf([&] { login(session, "Admin", ""); });
    // The engine's FileNotFound number is passed through, and the text wraps the engine's message.
    EXPECT_EQ(e.number(), EngineError::FileNotFound);
    EXPECT_TRUE(e.description().startsWith(
        "The Following Error Occured Opening External User/Action DataSource : "))
        << e.description().toStdString();
    // The prefix above is 70 characters long, so a length over 72 requires at least three
    // characters of the engine's own message after it.
    EXPECT_GT(e.description().size(), 72);
    EXPECT_EQ(session.Document()->DataServer()->Connection(), nullptr);
    EXPECT_EQ(session.Manual()->DataServer()->Connection(), nullptr);
    EXPECT_EQ(session.Revision()->DataServer()->Connection(), nullptr);
}

// --- SQL for the record objects, version ----------------------------------------------------

TEST_F(SessionTest, ExecuteCountsRowsAndGetRecordsetReadsTheSessionDatabase)
{
    vuvIVU session;
    login(session, "Admin", "");
    // Execute returns the number of rows it changed: 1 for the insert, and 0 for an update whose
    // WHERE clause matches no row.
    EXPECT_EQ(session.Execute("INSERT INTO ZADKeywords (FieldName, Keyword) VALUES ('A', 'x')"), 1);
    EXPECT_EQ(session.Execute("UPDATE ZADKeywords SET Keyword = 'y' WHERE FieldName = 'B'"), 0);
    EXPECT_EQ(session.GetRecordset("SELECT * FROM ZADKeywords")->RecordCount(), 1);
    EXPECT_EQ(session.Version(false), "1.0");
    // With true, Version adds a third part to the two-part version.
    EXPECT_EQ(session.Version(true), "1.0.69");
}

TEST_F(SessionTest, StoredUserQueriesSelectUsers)
{
    db.addUser("Bob", "", 0);
    db.addUser("Carol", "", 0);
    db.execute("INSERT INTO UserQueries (QueryName, AvailableTo, UserName) "
               "VALUES ('Carol', 1, 'car')");
    // The highest QueryID is the row just inserted.
    const qint32 query = db.scalar("SELECT MAX(QueryID) FROM UserQueries").toInt();
    vuvIVU session;
    login(session, "Admin", "");
    // Stored query 1 selects all three users: Admin and the two added here.
    EXPECT_EQ(session.MainUser()->QueryUsers(1, "UserName DESC")->RecordCount(), 3);
    // The query's UserName value 'car' narrows the list to the one user whose name it matches, so
    // the match ignores case.
    const auto carol = session.MainUser()->QueryUsers(query, "");
    ASSERT_EQ(carol->RecordCount(), 1);
    EXPECT_EQ(carol->value("UserName").toString(), "Carol");
}

// --- Rights and options ---------------------------------------------------------------------

class RightsTest : public SessionTest
{
protected:
    // Every test here starts with the administrator logged in.
    void SetUp() override { login(admin, "Admin", ""); }

    // storedOptions reads the table, while heldOptions reads the session's configuration row, so a
    // test can tell a change held in memory from one written to the table.
    QString storedOptions() { return db.scalar("SELECT ProgramOptions FROM ZADConfig").toString(); }
    QString heldOptions() { return admin.DataServer()->Config()->Label("ProgramOptions"); }

    vuvIVU admin;
};

TEST_F(RightsTest, SetAppOptionFillsTheStringToElevenFirst)
{
    // The stored string has ten characters and this option reads past them, so it is off.
    EXPECT_FALSE(admin.AppOption(aoDocSortByNum));
    // Setting a position past the end first pads the string with '0' up to that position, then
    // writes the character: ten ones become eleven.
    admin.SetAppOption(aoDocSortByNum, true);
    EXPECT_EQ(heldOptions(), "11111111111");
    // aoAllowNewKeywords is position 3, so clearing it gives "11011111111".
    admin.SetAppOption(aoAllowNewKeywords, false);
    EXPECT_EQ(heldOptions(), "11011111111");
    // With a number, the number chooses the position and the enum member is ignored: position 11
    // is '1' and position 3 is '0'.
    EXPECT_TRUE(admin.AppOption(aoShowVirtual, 11)); // the number wins over the member
    EXPECT_FALSE(admin.AppOption(aoShowVirtual, 3));

    // Only the held row changed until it is stored.
    EXPECT_EQ(storedOptions(), "1111111111");
    // Update writes the held row to the table.
    admin.DataServer()->Config()->Update();
    EXPECT_EQ(storedOptions(), "11011111111");
}

TEST_F(RightsTest, SetAppOptionOnTenCharactersLengthensFirst)
{
    // Clearing position 3 on the ten-character string still pads it to eleven first, and the new
    // eleventh character is '0'.
    admin.SetAppOption(aoAllowNewKeywords, false);
    EXPECT_EQ(heldOptions(), "11011111110");
}

TEST_F(RightsTest, PositionZeroAndPositionsPastTheStringAreRefusedWithoutChange)
{
    // Error 5 marks a refused position. The calls with no arguments read position 0, and the last
    // valid positions are 11 for application options, 31 for owner rights and 7 for user options.
    const auto invalid = [](auto call) { return dataErrorOf(call).number() == 5; };
    EXPECT_TRUE(invalid([&] { admin.AppOption(); }));
    EXPECT_TRUE(invalid([&] { admin.OwnerAccess(); }));
    EXPECT_TRUE(invalid([&] { admin.UserOption(); }));
    EXPECT_TRUE(invalid([&] { admin.SetAppOption(0, true); }));
    EXPECT_TRUE(invalid([&] { admin.SetAppOption(12, true); }));
    EXPECT_TRUE(invalid([&] { admin.SetOwnerAccess(32, true); }));
    EXPECT_TRUE(invalid([&] { admin.SetUserOption(8, true); }));
    EXPECT_EQ(heldOptions(), "1111111111");
    EXPECT_EQ(admin.DataServer()->Config()->Label("OwnerRights"), QString(31, '0'));
    // Reading past the end is simply off.
    EXPECT_FALSE(admin.AppOption(eApplicationOption(0), 40));
}

TEST_F(RightsTest, OwnerRightsForSuperUsersAndOthers)
{
    db.addUser("Bob", "", 0);
    vuvIVU bob;
    login(bob, "Bob", "");
    // A super user has every owner right by default, but ConfiguredOwnerRight reads only the
    // configured string, which is all zeros here.
    EXPECT_TRUE(admin.OwnerAccess(orAddToManuals));
    EXPECT_FALSE(admin.OwnerAccess(orAddToManuals, vuvIVU::ConfiguredOwnerRight));
    EXPECT_FALSE(bob.OwnerAccess(orAddToManuals));
    EXPECT_FALSE(bob.OwnerAccess(orAddToManuals, vuvIVU::ConfiguredOwnerRight));

    admin.SetOwnerAccess(orAddToManuals, true);
    EXPECT_TRUE(admin.OwnerAccess(orAddToManuals, vuvIVU::ConfiguredOwnerRight));
    // The first '1' is at index 9, so orAddToManuals is position 10 of the owner-rights string.
    EXPECT_EQ(admin.DataServer()->Config()->Label("OwnerRights").indexOf('1'), 9);
}

// Rights changed while a session runs hold in it at once: changed in another session, or in
// its own, also when its own change is rolled back.
TEST_F(RightsTest, RightsChangedWhileASessionRunsHoldAtOnce)
{
    // Rights are read again from the database on each check, so every change below shows at once
    // in the running session, with no new login.
    const int editors = db.addGroup("Editors", {urCreateNewUser});
    db.addUser("Bob", "", editors);
    vuvIVU bob;
    login(bob, "Bob", "");
    EXPECT_TRUE(bob.UserAccess(urCreateNewUser));
    EXPECT_FALSE(bob.OwnerAccess(orAddToManuals));

    db.execute("UPDATE ZADGroups SET Access = ? WHERE GroupID = ?",
               {TestDatabase::accessString({urDeleteUser}), editors});
    EXPECT_FALSE(bob.UserAccess(urCreateNewUser));
    EXPECT_TRUE(bob.UserAccess(urDeleteUser));
    db.execute("UPDATE ZADProfiles SET GroupID = -1 WHERE UserName = 'Bob'");
    // GroupID -1 makes the profile a super user, which brings every owner right with it.
    EXPECT_TRUE(bob.DataServer()->Profile()->SuperUser());
    EXPECT_TRUE(bob.OwnerAccess(orAddToManuals));
    db.execute("UPDATE ZADProfiles SET GroupID = ? WHERE UserName = 'Bob'", {editors});
    EXPECT_FALSE(bob.OwnerAccess(orAddToManuals));

    // An administrator grants owners a right.
    admin.SetOwnerAccess(orAddToManuals, true);
    // The administrator's change is seen only once Update has stored it.
    admin.DataServer()->Config()->Update();
    EXPECT_TRUE(bob.OwnerAccess(orAddToManuals));

    // Changes through the session's own connection.
    Connection &own = *bob.DataServer()->Connection()->database();
    {
        // Inside the transaction on the session's own connection, the uncommitted change is
        // already in force.
        Transaction undone(own);
        own.execute("UPDATE ZADGroups SET Access = ? WHERE GroupID = ?",
                    {TestDatabase::accessString({urCreateNewUser}), editors});
        EXPECT_TRUE(bob.UserAccess(urCreateNewUser));
    }
    // The Transaction object is destroyed without a commit, and the right falls back to the stored
    // group's rights.
    EXPECT_FALSE(bob.UserAccess(urCreateNewUser));
    EXPECT_TRUE(bob.UserAccess(urDeleteUser));
}

TEST_F(RightsTest, SettingsNeedASuperUser)
{
    const int editors = db.addGroup("Editors", {urCreateNewDocument});
    db.addUser("Bob", "", editors);
    vuvIVU bob;
    login(bob, "Bob", "");
    // Each setting call and the stored Update are refused for a user who is not a super user.
    for (const auto &call : std::initializer_list<std::function<void()>>{
             [&] { bob.SetAppOption(aoDocSortByNum, true); },
             [&] { bob.SetOwnerAccess(orAddToManuals, true); },
             [&] { bob.DataServer()->Config()->Update(); }}) {
        EXPECT_EQ(dataErrorOf(call).number(), LoginProfile::AccessDenied);
    }
    // The refused calls leave the held strings unchanged as well.
    EXPECT_EQ(bob.DataServer()->Config()->Label("ProgramOptions"), "1111111111");
    EXPECT_EQ(bob.DataServer()->Config()->Label("OwnerRights"), QString(31, '0'));
}

TEST_F(RightsTest, UserAccessFollowsTheWorkgroup)
{
    // The group grants creating users and urEditManualUser1 but not deleting users.
    const int editors = db.addGroup("Editors", {urCreateNewUser, urEditManualUser1});
    struct Case
    {
        const char *name;
        std::optional<int> group;
        bool createUser;
        bool deleteUser;
    };
    // Group 0 grants nothing and -1 grants everything. A missing profile grants nothing, and so
    // does a GroupID that names no group.
    const Case cases[] = {
        {"Editor", editors, true, false},
        {"Viewer", 0, false, false},
        {"Super", -1, true, true},
        {"NoProfile", std::nullopt, false, false},
        {"LostGroup", editors + 100, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        db.addUser(c.name, "", c.group);
        vuvIVU session;
        login(session, c.name, "");
        EXPECT_EQ(session.UserAccess(urCreateNewUser), c.createUser);
        EXPECT_EQ(session.UserAccess(urDeleteUser), c.deleteUser);
        // In every case, the two-argument form gives the same result as checking urCreateNewUser
        // alone.
        EXPECT_EQ(session.UserAccess(urViewDocumentList, urCreateNewUser), c.createUser);
    }
    // Two rights share one character.
    vuvIVU editor;
    login(editor, "Editor", "");
    // urChangeUsersWorkGroup was never granted by name; it is granted through the character of one
    // of the group's two rights.
    EXPECT_TRUE(editor.UserAccess(urChangeUsersWorkGroup));
}

TEST_F(RightsTest, UserOptionsAreTheUsersOwnAndStoredAtOnce)
{
    EXPECT_TRUE(admin.UserOption(uoVerifyDelete));
    EXPECT_FALSE(admin.UserOption(uoAutoAddNewKeyword));
    // With two arguments the second decides: uoAutoAddNewKeyword is off, so the result is false.
    EXPECT_FALSE(admin.UserOption(uoUseNewDocumentWizard, uoAutoAddNewKeyword));
    admin.SetUserOption(uoAutoAddNewKeyword, true);
    EXPECT_TRUE(admin.UserOption(uoAutoAddNewKeyword));
    // SetUserOption writes to the profile row at once, with no Update; uoAutoAddNewKeyword is the
    // seventh character.
    EXPECT_EQ(db.scalar("SELECT UserOptions FROM ZADProfiles WHERE UserID = 'User1'").toString(),
              "1111111");
    // A user who never chose starts from the options in effect for him.
    db.execute("UPDATE ZADProfiles SET UserOptions = NULL WHERE UserID = 'User1'");
    // With UserOptions NULL, reading falls back to the options in effect for the user.
    EXPECT_TRUE(admin.UserOption(uoVerifyDelete));
    admin.SetUserOption(uoUseNewUserWizard, false);
    // Starting from those options, where the seventh is off, and clearing uoUseNewUserWizard (the
    // third) gives "1101110".
    EXPECT_EQ(db.scalar("SELECT UserOptions FROM ZADProfiles WHERE UserID = 'User1'").toString(),
              "1101110");
}

TEST_F(RightsTest, Descriptions)
{
    // Numbers without a description return an empty string; 99 and 134 have their own texts.
    EXPECT_EQ(admin.urDescription(134), "End");
    EXPECT_EQ(admin.urDescription(6), "");
    EXPECT_EQ(admin.urDescription(99), "Other");
    EXPECT_EQ(admin.orDescription(orAddToManuals), "Add document to a manual");
    EXPECT_EQ(admin.uoDescription(1), "");
    EXPECT_EQ(admin.aoDescription(1), "");
}

} // namespace
