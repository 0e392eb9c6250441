/*
 * Tests the user layer of the data server against a new test database for each test. The fixture
 * logs a session in as the super user Admin. Each test then calls methods on that session's user
 * object and checks the stored rows through a second connection to the same file. Many tests
 * repeat a normal call with hostile texts, to show that ids, names and filters are bound as values
 * rather than joined into statements. Rights are checked by logging in again as a member of
 * another workgroup. Conflicts and all-or-nothing saves are checked by opening a second session on
 * the same file. Derived fixtures add documents and holdings, or an external user set kept in a
 * second file.
 */
#include "dataserver/vuvIvuUser.h"

#include "dataserver/Rights.h"
#include "dataserver/clsUserQuery.h"
#include "dataserver/vuvIVU.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/vavuvi/UserServer.h"
#include "platform/data/Connection.h"
#include "platform/data/DataError.h"
#include "platform/data/Recordset.h"
#include "platform/data/Transaction.h"
#include "platform/data/Value.h"
#include "platform/security/PasswordHash.h"
#include "tests/support/TestDatabase.h"

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Texts that break statements made by joining text: an apostrophe, Like wildcards, and an
// attempt to widen a condition.
const QStringList HostileTexts = {QStringLiteral("O'Neil"), QStringLiteral("100%"),
                                  QStringLiteral("x' OR '1'='1"), QStringLiteral("_%_")};

/// The number of rows `sql` counts.
int count(Connection &db, const QString &sql, const QVariantList &params = {})
{
    // The statement must give a single value, such as a COUNT(*). Its placeholders are bound in
    // order from params.
    return db.scalar(sql, params).toInt();
}

// Passes only if call throws a DataError carrying the access-denied number. A return without a
// throw adds a failure. An exception of any other type is not caught here, so it leaves the test.
void expectRefused(const std::function<void()> &call)
{
    try {
        call();
        ADD_FAILURE() << "not refused";
    } catch (const DataError &e) {
        EXPECT_EQ(e.number(), LoginProfile::AccessDenied) << e.description().toStdString();
    }
}

/// A new database whose first user "Admin" (no password) is a super user, with users in three
/// workgroups.
class UserTest : public ::testing::Test
{
protected:
    // Each group gets one user, and the users' ids are kept for the tests. The group and user
    // names carry an apostrophe and a percent sign, so that lookups by name are exercised against
    // quoting and Like wildcards. Clerks hold no rights. Managers may create, delete and move
    // users and set passwords. Owners may act as document owner and set their own password.
    void SetUp() override
    {
        // A separate connection to the test file. Checks read through it, and it makes direct
        // changes that the session does not see coming.
        db = Connection::open(data.path());
        clerks = data.addGroup("Clerks' Room", {});
        managers = data.addGroup("Managers 100%", {urCreateNewUser, urDeleteUser,
                                                   urChangeUsersWorkGroup, urEditUserPassword});
        owners = data.addGroup("Owners", {urActAsDocumentOwner, urEditOwnUserPassword});
        clerk = data.addUser("Clerk", "", clerks);
        manager = data.addUser("Manager", "", managers);
        owner = data.addUser("O'Neil", "", owners);
        // The login comes last, so the session starts with the groups and users above already
        // stored.
        login("Admin", "");
    }

    // Replaces the session with a newly logged-in one and takes user again from it. A user pointer
    // taken before a login must not be used after it, because the session it came from has been
    // destroyed.
    void login(const QString &name, const QString &password)
    {
        session = std::make_unique<vuvIVU>();
        session->Login(name, password, data.connectionString());
        user = session->User();
    }

    // The tests rely on this list being sorted by UserName (Admin, Clerk, Manager, O'Neil).
    // LoadUser and SaveUser search it forward from the current row, so many tests call MoveFirst
    // before reusing it.
    std::shared_ptr<Recordset> allUsers() { return user->Records(-1); }

    TestDatabase data;
    std::shared_ptr<Connection> db;
    // Group ids that addGroup returns. They stay 0 until SetUp runs.
    int clerks = 0;
    int managers = 0;
    int owners = 0;
    // User ids that addUser returns. Tests refer to users by these ids, not by their names.
    QString clerk;
    QString manager;
    QString owner;
    std::unique_ptr<vuvIVU> session;
    // Taken from the current session at each login, and valid only while that session lives.
    vuvIvuUser *user = nullptr;
};

// Collects one field of every row as text and leaves the cursor at Eof. An empty set returns an
// empty list before any move is made.
QStringList column(Recordset &rs, const QString &name)
{
    QStringList values;
    if (rs.RecordCount() == 0)
        return values;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
        values << rs.value(name).toString();
    return values;
}

// Records

TEST_F(UserTest, RecordsWithoutFilterOrSelectionGivesNothing)
{
    // Without a stored query and without a selection there is nothing to open, so no recordset is
    // returned. A selection of blanks only counts as none.
    EXPECT_EQ(user->Records(), nullptr);
    EXPECT_EQ(user->Records(0, {}, QStringLiteral("   ")), nullptr);
}

TEST_F(UserTest, RecordsOfAllUsersSortedByNameWithoutPasswords)
{
    const auto rs = allUsers();
    EXPECT_EQ(column(*rs, "UserName"), QStringList({"Admin", "Clerk", "Manager", "O'Neil"}));
    // User11 is listed and Password is not, so the full list exposes user fields but never the
    // stored hash.
    EXPECT_GE(rs->indexOf("User11"), 0);
    EXPECT_EQ(rs->indexOf("Password"), -1);
}

TEST_F(UserTest, RecordsFieldsAndSortOrderAreCheckedAgainstTheTable)
{
    // A lower-case column name with a direction is accepted, so names are compared letter case
    // aside. Descending by name puts O'Neil first.
    const auto rs = user->Records(-1, QStringLiteral("username desc"), QString(),
                                  QStringLiteral("UserID, UserName"));
    EXPECT_EQ(rs->FieldCount(), 2);
    EXPECT_EQ(column(*rs, "UserName").first(), "O'Neil");

    // An appended statement, a subquery, an unknown column and a doubled direction are each
    // refused with a DataError. None of them is passed on to the engine.
    const QStringList badSorts = {"UserName; DROP TABLE Users", "(SELECT Password FROM Users)",
                                  "Nope", "UserName DESC DESC"};
    for (const QString &sort : badSorts)
        EXPECT_THROW(user->Records(-1, sort), DataError) << sort.toStdString();
    // Password is refused as a field even though it is a real column, and so is any list that
    // contains it.
    const QStringList badFields = {"Password", "UserName, Password", "* FROM Users --", "Nope"};
    for (const QString &fields : badFields)
        EXPECT_THROW(user->Records(-1, {}, {}, fields), DataError) << fields.toStdString();
}

TEST_F(UserTest, RecordsOfAStoredQueryHandsBackItsSelection)
{
    // The stored query matches "O'N", which only O'Neil's name holds. The apostrophe in it must
    // survive the saved query and the statement built from it.
    const std::unique_ptr<clsUserQuery> query = user->NewQuery();
    query->SetQueryValue("UserName", "O'N");
    user->SaveQuery(*query);

    QString selection;
    // selection is an in-out argument: it comes back holding the where clause built from the
    // query.
    const auto rs = user->Records(query->id(), {}, selection);
    EXPECT_EQ(column(*rs, "UserName"), QStringList({"O'Neil"}));
    EXPECT_TRUE(selection.startsWith(" Where ")) << selection.toStdString();

    // A stored query is read again from its row.
    EXPECT_EQ(user->GetQuery(query->id())->GetQueryValue("UserName").toString(), "O'N");
}

TEST_F(UserTest, RecordsOpensAGivenSelectionAsItStands)
{
    // A complete statement passed as the selection is opened unchanged, without a query id.
    QString selection = QStringLiteral("SELECT UserName FROM Users WHERE ID = 1");
    const auto rs = user->Records(0, {}, selection);
    EXPECT_EQ(column(*rs, "UserName"), QStringList({"Admin"}));
}

// Finding users

TEST_F(UserTest, RecordAndUserIdFromIdBindTheirValues)
{
    // Record and UserIDFromID look users up by bound value. A hostile text finds no row instead of
    // widening the condition. Number 1 maps to "User1", and a number with no user gives an empty
    // text.
    EXPECT_EQ(user->Record(clerk)->RecordCount(), 1);
    for (const QString &text : HostileTexts)
        EXPECT_EQ(user->Record(text)->RecordCount(), 0) << text.toStdString();
    EXPECT_EQ(user->UserIDFromID(1), "User1");
    EXPECT_EQ(user->UserIDFromID(999), "");
    // A raw statement passed to GetRecordset is not opened, so the call gives no recordset.
    EXPECT_EQ(user->GetRecordset("SELECT * FROM Users"), nullptr);
}

TEST_F(UserTest, UserIdByProfileNameIsBound)
{
    // Gives the profile a name with an apostrophe, bound, so that UserID has to look it up by
    // value.
    db->execute("UPDATE ZADProfiles SET UserName = ? WHERE UserID = ?", {"O'Neil", owner});
    EXPECT_EQ(user->UserID("O'Neil"), owner);
    EXPECT_EQ(user->UserID("x' OR '1'='1"), "");
}

TEST_F(UserTest, UserNameComesFromTheUserSet)
{
    EXPECT_EQ(user->getUserName(owner), "O'Neil");
    // Once the profile row is deleted, the name is still found, so getUserName reads the Users
    // set, not ZADProfiles.
    db->execute("DELETE FROM ZADProfiles WHERE UserID = ?", {owner});
    EXPECT_EQ(user->getUserName(owner), "O'Neil");
    EXPECT_EQ(user->getUserName("x' OR '1'='1"), "");
}

// LoadUser, SaveUser, NewUser

TEST_F(UserTest, LoadUserFillsTheTextsButNeverThePassword)
{
    // Email holds an apostrophe, and Password holds a real hash, so the test can show that the
    // hash never reaches the caller.
    db->execute("UPDATE Users SET Alias = ?, Email = ?, Password = ? WHERE UserID = ?",
                {"Ned", "o'neil@example.com", PasswordHash::hashPassword("o"), owner});
    const auto rs = allUsers();
    QString name, alias, password, title, email, group;
    // LoadUser moves rs to the user's row and fills the outputs from it.
    ASSERT_TRUE(user->LoadUser(*rs, owner, name, alias, password, title, email, group));
    EXPECT_EQ(rs->value("UserID").toString(), owner);
    EXPECT_EQ(name, "O'Neil");
    EXPECT_EQ(alias, "Ned");
    EXPECT_EQ(title, "");
    EXPECT_EQ(email, "o'neil@example.com");
    // A stored password comes back as the placeholder. Passing that placeholder back to SaveUser
    // keeps the password as stored.
    EXPECT_EQ(password, vuvIvuUser::PasswordUnchanged);
    EXPECT_EQ(group, QString::number(owners));

    // The list was opened before this update, yet the second load sees no password, which comes
    // back as an empty text.
    db->execute("UPDATE Users SET Password = NULL WHERE UserID = ?", {owner});
    rs->MoveFirst();
    ASSERT_TRUE(user->LoadUser(*rs, owner, name, alias, password, title, email, group));
    EXPECT_EQ(password, "");
}

TEST_F(UserTest, LoadUserWithoutProfileGivesWorkgroupZero)
{
    db->execute("DELETE FROM ZADProfiles WHERE UserID = ?", {clerk});
    const auto rs = allUsers();
    // group starts as "unset" so that the check shows LoadUser overwrote it. A user without a
    // profile is reported in workgroup 0.
    QString name, alias, password, title, email, group = "unset";
    ASSERT_TRUE(user->LoadUser(*rs, clerk, name, alias, password, title, email, group));
    EXPECT_EQ(group, "0");
}

TEST_F(UserTest, LoadUserSearchesOnlyFromTheCurrentRow)
{
    // The cursor is put on O'Neil, past Clerk. A forward search from there reaches Eof without a
    // match, returns false and leaves the outputs untouched.
    const auto rs = allUsers(); // Admin, Clerk, Manager, O'Neil
    rs->MoveLast();
    QString name = "kept", alias, password, title, email, group;
    EXPECT_FALSE(user->LoadUser(*rs, clerk, name, alias, password, title, email, group));
    EXPECT_EQ(name, "kept");
    EXPECT_TRUE(rs->Eof());
    // Restarting from the first row, a hostile text still finds no user, so the search compares
    // ids as values, not as patterns.
    for (const QString &text : HostileTexts) {
        rs->MoveFirst();
        EXPECT_FALSE(user->LoadUser(*rs, text, name, alias, password, title, email, group));
    }
}

TEST_F(UserTest, SaveUserWritesTextsAndKeepsThePasswordForThePlaceholder)
{
    // The stored hash is kept so it can be compared after a save that passes the placeholder.
    const QString storedBefore =
        db->scalar("SELECT Password FROM Users WHERE UserID = ?", {clerk}).toString();
    const auto rs = allUsers();
    // The name, title and email carry quotes, percent signs and a widening condition. The empty
    // alias is stored as Null.
    ASSERT_TRUE(user->SaveUser(*rs, clerk, "Cl'erk 100%", "", vuvIvuUser::PasswordUnchanged,
                               "Head of '%'", "x' OR '1'='1"));
    const auto row = db->openRecordset("SELECT * FROM Users WHERE UserID = ?", {clerk});
    EXPECT_EQ(row->value("UserName").toString(), "Cl'erk 100%");
    EXPECT_TRUE(isNull(row->value("Alias")));
    EXPECT_EQ(row->value("Title").toString(), "Head of '%'");
    EXPECT_EQ(row->value("Email").toString(), "x' OR '1'='1");
    EXPECT_EQ(row->value("Password").toString(), storedBefore);
    // Admin is still the only user named Admin, so the save touched the clerk's row only.
    EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM Users WHERE UserName = 'Admin'"), 1);
}

TEST_F(UserTest, SaveUserStoresANewPasswordOnlyAsAHash)
{
    const auto rs = allUsers();
    // A new password is stored only as a hash that verifies against the text.
    ASSERT_TRUE(user->SaveUser(*rs, clerk, "Clerk", "", "n3w 'pass' %", "", ""));
    const QString stored =
        db->scalar("SELECT Password FROM Users WHERE UserID = ?", {clerk}).toString();
    EXPECT_NE(stored, "n3w 'pass' %");
    EXPECT_TRUE(PasswordHash::verifyPassword(stored, "n3w 'pass' %"));

    rs->MoveFirst();
    // An empty password clears the stored one to Null.
    ASSERT_TRUE(user->SaveUser(*rs, clerk, "Clerk", "", "", "", ""));
    EXPECT_TRUE(isNull(db->scalar("SELECT Password FROM Users WHERE UserID = ?", {clerk})));
}

TEST_F(UserTest, SaveUserOfAnUnknownUserIsFalse)
{
    const auto rs = allUsers();
    // An id that names no user returns false, and no row takes the new name.
    EXPECT_FALSE(user->SaveUser(*rs, "x' OR '1'='1", "Changed", "", "", "", ""));
    EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM Users WHERE UserName = 'Changed'"), 0);
}

TEST_F(UserTest, PasswordChangesNeedTheirRight)
{
    // The names stay as they are: changing them needs rights of their own.
    login("Clerk", "");
    const auto rs = allUsers();
    // Clerk has no password right, so setting one is refused. The rename in the same call is not
    // stored either.
    expectRefused([&] { user->SaveUser(*rs, clerk, "Renamed", "", "mine", "", ""); });
    // A refused change leaves the whole row as it was.
    EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM Users WHERE UserName = 'Renamed'"), 0);
    // What LoadUser hands back saves without the right: the placeholder, and "" for a user
    // who has no password.
    rs->MoveFirst();
    // Clerk has no password. An empty text leaves that as it is, so the save needs no right.
    EXPECT_TRUE(user->SaveUser(*rs, clerk, "Clerk", "", "", "", ""));
    db->execute("UPDATE Users SET Password = ? WHERE UserID = ?",
                {PasswordHash::hashPassword("c"), clerk});
    rs->MoveFirst();
    // With a password now stored, the placeholder keeps it and saves without the right. An empty
    // text would clear it, and that is refused.
    EXPECT_TRUE(user->SaveUser(*rs, clerk, "Clerk", "", vuvIvuUser::PasswordUnchanged, "", ""));
    rs->MoveFirst();
    expectRefused([&] { user->SaveUser(*rs, clerk, "Clerk", "", "", "", ""); });

    // O'Neil's group holds the right for their own password only. Setting the clerk's password is
    // refused.
    login("O'Neil", ""); // may change the own password only
    const auto own = allUsers();
    EXPECT_TRUE(user->SaveUser(*own, owner, "O'Neil", "", "own", "", ""));
    own->MoveFirst();
    expectRefused([&] { user->SaveUser(*own, clerk, "Clerk", "", "theirs", "", ""); });

    // Managers hold the password right for every user.
    login("Manager", ""); // may change anyone's
    const auto managed = allUsers();
    EXPECT_TRUE(user->SaveUser(*managed, clerk, "Clerk", "", "theirs", "", ""));
}

TEST_F(UserTest, SaveUserFieldsWritesOnlyUserFieldsAndChangesNeedTheirRight)
{
    const auto rs = allUsers();
    // Only User fields are written. An empty value is stored as Null.
    EXPECT_TRUE(user->SaveUserFields(*rs, clerk, {{"User00", "O'Neil"}, {"User11", ""}}));
    EXPECT_EQ(db->scalar("SELECT User00 FROM Users WHERE UserID = ?", {clerk}), "O'Neil");
    EXPECT_TRUE(db->scalar("SELECT User11 FROM Users WHERE UserID = ?", {clerk}).isNull());
    rs->MoveFirst();
    // An unknown id returns false without writing anything.
    EXPECT_FALSE(user->SaveUserFields(*rs, "nobody", {{"User00", "x"}}));
    try {
        // A column that is not a user field is refused as an invalid argument, not as a denied
        // right.
        user->SaveUserFields(*rs, clerk, {{"UserName", "Renamed"}});
        ADD_FAILURE() << "a column that is no user field was written";
    } catch (const DataError &e) {
        EXPECT_EQ(e.number(), EngineError::InvalidArgument);
    }

    // Clerk lacks the right to edit user fields. Saving the value already stored passes, and a
    // different value is refused and leaves the stored one.
    login("Clerk", "");
    const auto own = allUsers();
    // The values as they stand save without the right; a change is refused.
    EXPECT_TRUE(user->SaveUserFields(*own, clerk, {{"User00", "O'Neil"}}));
    own->MoveFirst();
    expectRefused([&] { user->SaveUserFields(*own, clerk, {{"User00", "changed"}}); });
    EXPECT_EQ(db->scalar("SELECT User00 FROM Users WHERE UserID = ?", {clerk}), "O'Neil");
}

/// Everything stored of a user: the `Users` row (password included) and the profile's
/// workgroup.
QStringList storedUser(Connection &users, Connection &session, const QString &UserID)
{
    // Every column of the user's Users row, password included, with Nulls written as "Null",
    // followed by the profile's GroupID. users and session differ when the user set lives in an
    // external file. Equal lists before and after a call show that nothing stored changed.
    const auto row = users.openRecordset("SELECT * FROM Users WHERE UserID = ?", {UserID});
    QStringList values;
    for (int i = 0; i < row->FieldCount(); ++i)
        values << (isNull(row->value(i)) ? QStringLiteral("Null") : row->value(i).toString());
    return values << session.scalar("SELECT GroupID FROM ZADProfiles WHERE UserID = ?", {UserID})
                         .toString();
}

/// A save of the clerk's name, password, title and first user field, and of `group`.
UserRecordValues clerkChanges(std::optional<qint32> group)
{
    // The values in brace order are name, alias, password, title, email, user fields and
    // workgroup, as the other calls in these tests show. A group of nullopt leaves the workgroup
    // out of the save.
    return {"Renamed", "", "n3w", "Lead", "", {{"User00", "B-7"}}, group};
}

// A rename to a name that another user has, letter case aside, is refused naming that user
// and writes nothing; a user keeps a name stored before, even one another user has too.
TEST_F(UserTest, ARenameToATakenNameIsRefused)
{
    // A second user named "CLERK" is stored directly, so two names already differ only in letter
    // case.
    const QString twin = data.addUser("CLERK", "", clerks); // namesakes stored before
    const auto rs = allUsers();
    const auto renamed = [](const QString &name, const QString &title) {
        return UserRecordValues{name, "", vuvIvuUser::PasswordUnchanged, title, "", {}, {}};
    };
    // Both the record save and the older SaveUser go through the same name check.
    for (const auto &save : std::initializer_list<std::function<void()>>{
             [&] { user->SaveUserRecord(*rs, clerk, renamed("manager", "Lead")); },
             [&] {
                 user->SaveUser(*rs, clerk, "MANAGER", "", vuvIvuUser::PasswordUnchanged, "Lead",
                                "");
             }}) {
        rs->MoveFirst();
        try {
            save();
            ADD_FAILURE() << "renamed";
        } catch (const DataError &e) {
            EXPECT_EQ(e.number(), EngineError::DuplicateKey);
            // The message names the stored "Manager", not the "manager" or "MANAGER" that was
            // typed.
            EXPECT_TRUE(e.description().contains("the user \"Manager\" already has this name"))
                << e.description().toStdString();
        }
    }
    const auto stored = [&](const QString &id) {
        return db
            ->scalar("SELECT UserName || '/' || ifnull(Title, '') FROM Users WHERE UserID = ?",
                     {id})
            .toString();
    };
    EXPECT_EQ(stored(clerk), "Clerk/");
    rs->MoveFirst();
    // Each namesake may save under the name it already holds, even though another user holds the
    // same name in another letter case.
    EXPECT_TRUE(user->SaveUserRecord(*rs, clerk, renamed("Clerk", "Lead")));
    rs->MoveFirst();
    EXPECT_TRUE(user->SaveUserRecord(*rs, twin, renamed("CLERK", "Lead")));
    EXPECT_EQ(stored(clerk), "Clerk/Lead");
    EXPECT_EQ(stored(twin), "CLERK/Lead");
}

// Blanks at the ends of a name: a rename stores the name without them and is refused when
// another user has that name; a name stored with them before stays while it is kept.
TEST_F(UserTest, ARenameIsStoredWithoutBlanksAtItsEnds)
{
    // A name with a trailing blank is stored directly, as one saved before the trimming applied.
    const QString old = data.addUser("Old Timer ", "", clerks); // stored before
    const auto rs = allUsers();
    const auto save = [&](const QString &id, const QString &name) {
        rs->MoveFirst();
        return user->SaveUserRecord(
            *rs, id, UserRecordValues{name, "", vuvIvuUser::PasswordUnchanged, "", "", {}, {}});
    };
    const auto storedName = [&](const QString &id) {
        return db->scalar("SELECT UserName FROM Users WHERE UserID = ?", {id}).toString();
    };
    // Each of these is refused as taken: with the blanks at both ends trimmed, and letter case
    // aside, each matches another user's name.
    for (const char *taken : {" Manager", "manager  ", " old timer"}) {
        SCOPED_TRACE(taken);
        EXPECT_THROW(save(clerk, taken), DataError);
    }
    // Stored trimmed: "  Head Clerk " becomes "Head Clerk".
    EXPECT_TRUE(save(clerk, "  Head Clerk "));
    EXPECT_EQ(storedName(clerk), "Head Clerk");
    // Saving the stored name, or a version padded further, leaves "Old Timer " as it is. Saving
    // the trimmed "Old Timer" replaces it.
    EXPECT_TRUE(save(old, "Old Timer "));
    EXPECT_TRUE(save(old, " Old Timer  "));
    EXPECT_EQ(storedName(old), "Old Timer ");
    EXPECT_TRUE(save(old, "Old Timer"));
    EXPECT_EQ(storedName(old), "Old Timer");
}

// Two sessions on one file: a user's row saved as each session's window read it.
TEST_F(UserTest, SaveUserRecordKeepsWhatAnotherSessionChangedSinceTheRead)
{
    // mine belongs to the fixture's session, and theirs to a second session logged in on the same
    // file.
    const auto mine = allUsers();
    vuvIVU other;
    other.Login("Admin", "", data.connectionString());
    const auto theirs = other.User()->Records(-1);
    const auto values = [](const QString &title, const QString &alias) {
        return UserRecordValues{"Clerk", alias, vuvIvuUser::PasswordUnchanged, title, "", {}, {}};
    };
    const auto stored = [&] {
        return db
            ->scalar("SELECT ifnull(Title, '') || '/' || ifnull(Alias, '') FROM Users WHERE "
                     "UserID = ?",
                     {clerk})
            .toString();
    };
    mine->MoveFirst();
    // Puts mine on the clerk's row and records that it saw no title.
    mine->Find(Criterion::equals("UserID", clerk));
    ASSERT_TRUE(isNull(mine->value("Title"))); // read before their save

    theirs->MoveFirst();
    // The other session stores the title Lead, which mine has not seen.
    ASSERT_TRUE(other.User()->SaveUserRecord(*theirs, clerk, values("Lead", "")));
    mine->MoveFirst();
    // mine leaves the title as it read it and changes only the alias. The other session's Lead is
    // kept, and the alias Cl is stored.
    EXPECT_TRUE(user->SaveUserRecord(*mine, clerk, values("", "Cl")));
    EXPECT_EQ(stored(), "Lead/Cl");
    // After its save, mine shows the row as now stored.
    EXPECT_EQ(mine->value("Title"), "Lead"); // as the window shows it after its save

    theirs->MoveFirst();
    // The other session now changes the title to Head. mine still shows Lead.
    ASSERT_TRUE(other.User()->SaveUserRecord(*theirs, clerk, values("Head", "Cl")));
    mine->MoveFirst();
    try {
        // mine changes a title that was changed after its read, from Lead to Chief, so the save is
        // refused as a write conflict and Head stays.
        user->SaveUserRecord(*mine, clerk, values("Chief", "Cl"));
        ADD_FAILURE() << "not refused";
    } catch (const DataError &e) {
        EXPECT_EQ(e.number(), EngineError::WriteConflict);
    }
    EXPECT_EQ(stored(), "Head/Cl");
    EXPECT_EQ(mine->value("Title"), "Head");
}

// Two sessions on one file: a password that another session set since the user was read is
// neither removed by a save that leaves the password alone nor replaced unseen by a new one.
TEST_F(UserTest, SaveUserRecordKeepsAPasswordAnotherSessionSetSinceTheRead)
{
    // Both sessions list the users before either one saves.
    vuvIVU other;
    other.Login("Admin", "", data.connectionString());
    const auto mine = allUsers();
    const auto theirs = other.User()->Records(-1);
    const auto record = [](const QString &password, const QString &title,
                           const QString &stamp = {}) {
        return UserRecordValues{"Clerk", "", password, title, "", {}, {}, stamp};
    };
    const auto storedPassword = [&] {
        return db->scalar("SELECT Password FROM Users WHERE UserID = ?", {clerk}).toString();
    };
    // Read without a password, which the other session then sets.
    const UserRecordValues read = record("", "");
    // read's default stamp matches the clerk's stamp before any password is set, so read stands
    // for a window opened at that moment.
    ASSERT_EQ(user->passwordStamp(clerk), read.passwordStamp);
    // The other session gives the clerk a password after read was taken.
    ASSERT_TRUE(other.User()->SaveUserRecord(*theirs, clerk, record("theirs", "")));

    // Passed with the old read, an empty password is left alone instead of clearing the password
    // set since. The title is still stored.
    EXPECT_TRUE(user->SaveUserRecord(*mine, clerk, record("", "Lead"), read));
    EXPECT_TRUE(PasswordHash::verifyPassword(storedPassword(), "theirs"));
    mine->MoveFirst();
    try {
        // Setting a new password over one that was set since the read is refused, so that password
        // is not replaced unseen.
        user->SaveUserRecord(*mine, clerk, record("mine", ""), read);
        ADD_FAILURE() << "not refused";
    } catch (const DataError &e) {
        EXPECT_EQ(e.number(), EngineError::WriteConflict);
    }
    EXPECT_TRUE(PasswordHash::verifyPassword(storedPassword(), "theirs"));
    EXPECT_EQ(db->scalar("SELECT Title FROM Users WHERE UserID = ?", {clerk}), "Lead");

    // Read again, the new password is stored, and the save tells the stamp it leaves.
    const UserRecordValues readAgain =
        record(vuvIvuUser::PasswordUnchanged, "Lead", user->passwordStamp(clerk));
    QString stampAfter;
    mine->MoveFirst();
    // With a stamp read after the other session's save, the new password is stored, and stampAfter
    // receives the stamp the save leaves behind.
    ASSERT_TRUE(user->SaveUserRecord(*mine, clerk, record("mine", "Lead"), readAgain, &stampAfter));
    EXPECT_TRUE(PasswordHash::verifyPassword(storedPassword(), "mine"));
    EXPECT_EQ(stampAfter, user->passwordStamp(clerk));
    EXPECT_NE(stampAfter, readAgain.passwordStamp);
}

// A save refused or failing in any of its parts leaves every part as it was, in the database
// and in the caller's rows.
TEST_F(UserTest, SaveUserRecordIsAllOrNothing)
{
    // Editor belongs to a group without rights. Each case below sets that group's Access directly,
    // and the same login then sees the new rights.
    const int editors = data.addGroup("Editors", {});
    data.addUser("Editor", "", editors);
    login("Editor", "");
    const QString allRights =
        TestDatabase::accessString({urEditUserName, urEditUserTitle, urEditUserPassword,
                                    urEditCustomizableFields, urChangeUsersWorkGroup});
    // A trigger that aborts the statement it fires on. %1 is filled with the target, so a failure
    // can be injected into the Users update or into the ZADProfiles write.
    const QString failing = "CREATE TRIGGER Failing BEFORE UPDATE %1 BEGIN SELECT "
                            "RAISE(ABORT, 'injected failure'); END";
    const struct
    {
        const char *what;
        QString access;
        qint32 group;
        QString trigger;
    } cases[] = {
        {"no right for a user field",
         TestDatabase::accessString(
             {urEditUserName, urEditUserTitle, urEditUserPassword, urChangeUsersWorkGroup}),
         owners,
         {}},
        {"no right to change the workgroup",
         TestDatabase::accessString(
             {urEditUserName, urEditUserTitle, urEditUserPassword, urEditCustomizableFields}),
         owners,
         {}},
        {"into the super users' workgroup", allRights, -1, {}},
        {"a failure storing the row", allRights, owners, failing.arg("OF Title ON Users")},
        {"a failure storing the workgroup", allRights, owners, failing.arg("ON ZADProfiles")},
    };
    // Taken once, so that every case is compared with the same state.
    const QStringList before = storedUser(*db, *db, clerk);
    const auto rs = allUsers();
    for (const auto &c : cases) {
        // Each case replaces the group's rights outright, so no case inherits rights from the one
        // before.
        db->execute("UPDATE ZADGroups SET Access = ? WHERE GroupID = ?", {c.access, editors});
        if (!c.trigger.isEmpty())
            db->execute(c.trigger);
        try {
            // clerkChanges changes the name, password, title, User00 and, here, the workgroup. The
            // first two cases each lack one needed right, the third moves the clerk into the super
            // users' group (-1), and the last two fail at the engine.
            user->SaveUserRecord(*rs, clerk, clerkChanges(c.group));
            ADD_FAILURE() << c.what << ": saved";
        } catch (const DataError &e) {
            // Refusals are told as such; failures as what failed.
            EXPECT_EQ(e.number() == LoginProfile::AccessDenied, c.trigger.isEmpty()) << c.what;
        }
        // Dropped before the checks, so that the next case and the final save run without it.
        db->execute("DROP TRIGGER IF EXISTS Failing");
        EXPECT_EQ(storedUser(*db, *db, clerk), before) << c.what;
        // The caller's rows hold no edit that a move would store, and show what is stored.
        EXPECT_FALSE(rs->isEditing()) << c.what;
        rs->MoveFirst();
        rs->Find(Criterion::equals("UserID", clerk));
        EXPECT_EQ(rs->value("UserName").toString(), "Clerk") << c.what;
        EXPECT_TRUE(isNull(rs->value("Title"))) << c.what;
        EXPECT_TRUE(isNull(rs->value("User00"))) << c.what;
    }
    EXPECT_EQ(storedUser(*db, *db, clerk), before);

    // With every right all three parts are stored.
    db->execute("UPDATE ZADGroups SET Access = ? WHERE GroupID = ?", {allRights, editors});
    rs->MoveFirst();
    ASSERT_TRUE(user->SaveUserRecord(*rs, clerk, clerkChanges(owners)));
    const auto row = db->openRecordset("SELECT * FROM Users WHERE UserID = ?", {clerk});
    EXPECT_EQ(row->value("UserName").toString(), "Renamed");
    EXPECT_EQ(row->value("Title").toString(), "Lead");
    EXPECT_EQ(row->value("User00").toString(), "B-7");
    EXPECT_TRUE(PasswordHash::verifyPassword(row->value("Password").toString(), "n3w"));
    EXPECT_EQ(db->scalar("SELECT GroupID FROM ZADProfiles WHERE UserID = ?", {clerk}).toInt(),
              owners);
    EXPECT_EQ(rs->value("Title").toString(), "Lead");

    // A workgroup that stays as stored needs no right; an unknown user writes nothing.
    db->execute("UPDATE ZADGroups SET Access = ? WHERE GroupID = ?",
                {TestDatabase::accessString({urEditUserTitle}), editors});
    // Differs from what is stored only in its title. The workgroup given equals the stored one, so
    // a group holding only the title right may save it.
    UserRecordValues same{"Renamed",           "",    vuvIvuUser::PasswordUnchanged, "Head", "",
                          {{"User00", "B-7"}}, owners};
    rs->MoveFirst();
    EXPECT_TRUE(user->SaveUserRecord(*rs, clerk, same));
    rs->MoveFirst();
    // A hostile id matches no user. The save returns false, and Renamed is still held by the clerk
    // alone.
    EXPECT_FALSE(user->SaveUserRecord(*rs, "x' OR '1'='1", clerkChanges(owners)));
    EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM Users WHERE UserName = 'Renamed'"), 1);
}

// A user's row that the database refuses is not stored later by a move of the caller's list.
TEST_F(UserTest, RefusedStoresAreDropped)
{
    // Longer than UserName holds, as the FieldTooSmall expectation below shows.
    const QString tooLong(51, QLatin1Char('x'));
    struct Case
    {
        const char *what;
        std::function<void(Recordset &users)> act;
    };
    const Case cases[] = {
        {"NewUser", [&](Recordset &rs) { user->NewUser(rs, tooLong, "", "", "", "", ""); }},
        {"the wizard's NewUser",
         [&](Recordset &rs) {
             // The session's main user object adds a user from a map of field values.
             session->MainUser()->NewUser(rs, {}, {{"UserName", tooLong}});
         }},
        {"SaveUser",
         [&](Recordset &rs) {
             user->SaveUser(rs, clerk, tooLong, "", vuvIvuUser::PasswordUnchanged, "", "");
         }},
    };
    // One text listing every id and name, so that any added or changed row shows up as a
    // difference.
    const auto rows = [this] {
        return db->scalar("SELECT group_concat(UserID || '|' || UserName, ';') FROM Users")
            .toString();
    };
    for (const Case &c : cases) {
        const QString before = rows();
        const auto list = allUsers();
        try {
            c.act(*list);
            ADD_FAILURE() << c.what << " stored a name that is too long";
        } catch (const DataError &e) {
            EXPECT_EQ(e.number(), EngineError::FieldTooSmall) << c.what;
        }
        // The move and Close would store any edit left pending in the list. The check after them
        // shows that the refused row was dropped.
        list->MoveFirst();
        list->Close();
        EXPECT_EQ(rows(), before) << c.what;
        // No profile is left behind without its user.
        EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM ZADProfiles WHERE UserID NOT IN (SELECT "
                             "UserID FROM Users)"),
                  0)
            << c.what;
    }
}

TEST_F(UserTest, NewUserTakesItsIdFromTheCounterAndAddsABareProfile)
{
    // Moves the id counter, so the next user's number is 12 and its id is "User12".
    db->execute("UPDATE sqlite_sequence SET seq = 11 WHERE name = 'Users'");
    const auto rs = allUsers();
    // The name and password carry quotes and percent signs. Whatever group text is passed, the new
    // profile's GroupID stays Null, which LoadUser reports as "0".
    const QString id = user->NewUser(*rs, "New 'one' 100%", "", "first %pass'", "", "", "3");
    EXPECT_EQ(id, "User12");
    // NewUser leaves the list on the new user's row.
    EXPECT_EQ(rs->value("UserID").toString(), id);

    const auto row = db->openRecordset("SELECT * FROM Users WHERE UserID = ?", {id});
    EXPECT_EQ(row->value("UserName").toString(), "New 'one' 100%");
    EXPECT_TRUE(isNull(row->value("Alias")));
    EXPECT_TRUE(PasswordHash::verifyPassword(row->value("Password").toString(), "first %pass'"));

    const auto profile = db->openRecordset("SELECT * FROM ZADProfiles WHERE UserID = ?", {id});
    ASSERT_EQ(profile->RecordCount(), 1);
    EXPECT_TRUE(isNull(profile->value("GroupID")));
    rs->MoveFirst();
    QString name, alias, password, title, email, group;
    ASSERT_TRUE(user->LoadUser(*rs, id, name, alias, password, title, email, group));
    EXPECT_EQ(group, "0");
}

TEST_F(UserTest, NewUserWithoutPasswordStoresNone)
{
    const auto rs = allUsers();
    // Neither a null text nor the placeholder stores a password.
    for (const auto &[name, none] : {std::pair{"<<New User>>", QString()},
                                     {"<<New User 2>>", vuvIvuUser::PasswordUnchanged}}) {
        const QString id = user->NewUser(*rs, name, "", none, "", "", "0");
        EXPECT_TRUE(isNull(db->scalar("SELECT Password FROM Users WHERE UserID = ?", {id})));
    }
}

TEST_F(UserTest, NewUserNeedsTheRightAndAddsNothingWithout)
{
    login("Clerk", "");
    const auto rs = allUsers();
    // Clerk may not create users. Neither a Users row nor a profile is added.
    expectRefused([&] { user->NewUser(*rs, "Intruder", "", "", "", "", "-1"); });
    EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM Users"), 4);
    EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM ZADProfiles"), 4);

    login("Manager", "");
    const auto managed = allUsers();
    // Four users exist, so the counter gives the next id, "User5".
    EXPECT_EQ(user->NewUser(*managed, "Helper", "", "", "", "", "0"), "User5");
}

TEST_F(UserTest, NewUserAddsNeitherRowWhenTheProfileFails)
{
    // A stale profile row of the id the next user gets makes the profile insert fail.
    db->execute("INSERT INTO ZADProfiles (UserID) VALUES ('User5')");
    const auto rs = allUsers();
    // The Users insert is undone along with the failed profile insert.
    EXPECT_THROW(user->NewUser(*rs, "Twice", "", "secret", "", "", "0"), DataError);
    EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM Users"), 4);
}

// What a user holds

class HoldingsTest : public UserTest
{
protected:
    // The titles order the documents D2, D1, D3 (Alpha, Beta, Gamma), and the numbers order them
    // D3, D1, D2 (100, 200, 300). The two orders differ, so each sort option can be told from the
    // other.
    void SetUp() override
    {
        UserTest::SetUp();
        addDocument("D1", "Beta", "200");
        addDocument("D2", "Alpha", "300");
        addDocument("D3", "Gamma", "100");
        db->execute("INSERT INTO Manuals (ManualID, ManualName) VALUES ('M1', 'Manual')");
        db->execute("INSERT INTO Revisions (DocumentID, RevisionLevel) VALUES ('D1', 'A')");
        const QString sql = QStringLiteral("INSERT INTO Personals (UserID, DocumentID, ManualID, "
                                           "RevisionID, HardCopy, CopyNumber) VALUES (?, ?, ?, "
                                           "?, ?, ?)");
        // O'Neil holds hard copies of D1 outside any manual and of D2 and D3 in M1, plus a copy of
        // D3 that is not hard. The clerk holds a copy of D2 that is not hard. O'Neil owns, and is
        // routed on, D1 and D3.
        db->execute(sql, {owner, "D1", "0", 1, true, nullValue()});
        db->execute(sql, {owner, "D2", "M1", 1, true, "1"});
        db->execute(sql, {owner, "D3", "M1", 1, true, "1"});
        db->execute(sql, {owner, "D3", "0", nullValue(), false, nullValue()});
        db->execute(sql, {clerk, "D2", "0", nullValue(), false, nullValue()});
        for (const char *doc : {"D1", "D3"}) {
            db->execute("INSERT INTO Owners (DocumentID, UserID) VALUES (?, ?)", {doc, owner});
            db->execute("INSERT INTO Routing (UserID, DocumentID) VALUES (?, ?)", {owner, doc});
        }
    }

    void addDocument(const QString &id, const QString &title, const QString &number)
    {
        db->execute("INSERT INTO Documents (DocumentID, DocumentTitle, DocumentNumber) VALUES "
                    "(?, ?, ?)",
                    {id, title, number});
    }
};

TEST_F(HoldingsTest, ListsOfWhatAUserHolds)
{
    using Member = std::shared_ptr<Recordset> (vuvIvuUser::*)(const QString &);
    struct Case
    {
        const char *name;
        Member member;
        const char *column;
        QStringList byTitle;
        QStringList byNumber;
    };
    // HardCopies lists the copy outside any manual first, then the copies in M1 by title (D2, D3)
    // or by number (D3, D2).
    const Case cases[] = {
        {"HardCopies",
         &vuvIvuUser::HardCopies,
         "DocumentID",
         {"D1", "D2", "D3"},
         {"D1", "D3", "D2"}},
        {"HardCopiesForViewDoc",
         &vuvIvuUser::HardCopiesForViewDoc,
         "DocumentID",
         {"D2", "D1", "D3"},
         {"D3", "D1", "D2"}},
        // A document released by itself belongs to no manual: no row of Nulls stands for it.
        {"HardCopiesForViewMan", &vuvIvuUser::HardCopiesForViewMan, "ManualID", {"M1"}, {"M1"}},
        {"VirtualCopies", &vuvIvuUser::VirtualCopies, "DocumentID", {"D3"}, {"D3"}},
        {"VirtualCopiesForViewDoc",
         &vuvIvuUser::VirtualCopiesForViewDoc,
         "DocumentID",
         {"D3"},
         {"D3"}},
        {"VirtualCopiesForViewMan", &vuvIvuUser::VirtualCopiesForViewMan, "ManualID", {}, {}},
        {"Owns", &vuvIvuUser::Owns, "DocumentID", {"D1", "D3"}, {"D3", "D1"}},
        {"OwnedAlone", &vuvIvuUser::OwnedAlone, "DocumentID", {"D1"}, {"D1"}}, // D3 has two
        {"OwnsForView", &vuvIvuUser::OwnsForView, "DocumentID", {"D1", "D3"}, {"D3", "D1"}},
        {"Approves", &vuvIvuUser::Approves, "DocumentID", {"D1", "D3"}, {"D3", "D1"}},
        {"ApprovesForView", &vuvIvuUser::ApprovesForView, "DocumentID", {"D1", "D3"}, {"D3", "D1"}},
    };
    // The clerk becomes a second owner of D3, so OwnedAlone keeps only D1.
    db->execute("INSERT INTO Owners (DocumentID, UserID) VALUES ('D3', ?)", {clerk});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // std::invoke calls the member on user. Every hostile text must find nothing.
        EXPECT_EQ(column(*std::invoke(c.member, user, owner), c.column), c.byTitle);
        for (const QString &text : HostileTexts)
            EXPECT_EQ(std::invoke(c.member, user, text)->RecordCount(), 0) << text.toStdString();
    }
    // The session option switches each list to document number order on the next call.
    session->SetAppOption(aoDocSortByNum, true);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(column(*std::invoke(c.member, user, owner), c.column), c.byNumber);
    }
}

TEST_F(HoldingsTest, HardCopiesCarryTheirManualAndRevision)
{
    // The first hard copy is D1, which belongs to no manual and carries revision A.
    const auto rs = user->HardCopies(owner);
    rs->MoveFirst();
    EXPECT_TRUE(isNull(rs->value("ManualName")));
    EXPECT_EQ(rs->value("RevisionLevel").toString(), "A");
    EXPECT_EQ(rs->value("DocumentTitle").toString(), "Beta");
}

TEST_F(HoldingsTest, OwnerAndApproverTests)
{
    // Approval follows the Routing rows: O'Neil is routed on D1 but not on D2.
    EXPECT_TRUE(user->UserIsApprover(owner, "D1"));
    EXPECT_FALSE(user->UserIsApprover(owner, "D2"));
    EXPECT_FALSE(user->UserIsApprover("x' OR '1'='1", "x' OR '1'='1"));

    // A super user acts as owner of every document, whoever is asked about.
    EXPECT_TRUE(user->UserIsOwner(clerk, "D2"));

    // Without super-user rights, the Owners rows decide.
    login("Clerk", "");
    EXPECT_TRUE(user->UserIsOwner(owner, "D1"));
    EXPECT_FALSE(user->UserIsOwner(owner, "D2"));
    EXPECT_FALSE(user->UserIsOwner(clerk, "D1"));
    EXPECT_FALSE(user->UserIsOwner("x' OR '1'='1", "x' OR '1'='1"));

    // The right belongs to the logged-in user. O'Neil is therefore told "owner" for the clerk on a
    // document the clerk does not own.
    login("O'Neil", ""); // holds urActAsDocumentOwner
    EXPECT_TRUE(user->UserIsOwner(clerk, "D2"));
}

// GetTheseUsers

TEST_F(UserTest, GetTheseUsersSelectsExactlyTheGivenUsers)
{
    // The ids are read from a recordset. GetTheseUsers reads it to its end and lists exactly those
    // users.
    const auto given =
        db->openRecordset("SELECT UserID FROM ZADProfiles WHERE UserID IN (?, ?)", {clerk, owner});
    const auto rs = user->GetTheseUsers(*given);
    ASSERT_NE(rs, nullptr);
    EXPECT_EQ(column(*rs, "UserID"), QStringList({clerk, owner}));
    EXPECT_TRUE(given->Eof());

    // A set with no rows gives no recordset.
    const auto none = db->openRecordset("SELECT UserID FROM ZADProfiles WHERE UserID = ''");
    EXPECT_EQ(user->GetTheseUsers(*none), nullptr);
}

TEST_F(UserTest, GetTheseUsersTakesIdsAsValues)
{
    // An in-memory set of the hostile texts. Used as ids, they must match no user.
    auto hostile = Recordset::inMemory({FieldInfo::make("UserID", FieldType::Text, 50)});
    for (const QString &text : HostileTexts) {
        hostile->AddNew();
        hostile->setValue("UserID", text);
        hostile->Update();
    }
    const auto rs = user->GetTheseUsers(*hostile);
    ASSERT_NE(rs, nullptr);
    EXPECT_EQ(rs->RecordCount(), 0);
}

// DeleteUser

class DeleteUserTest : public HoldingsTest
{
protected:
    // Counts the user's rows across every table that a delete must clear.
    int rowsOf(const QString &id)
    {
        int rows = 0;
        for (const char *table : {"ZADProfiles", "Routing", "Owners", "Personals", "Users"})
            rows += count(*db,
                          QStringLiteral("SELECT COUNT(*) FROM %1 WHERE UserID = ?")
                              .arg(QLatin1String(table)),
                          {id});
        return rows;
    }
};

TEST_F(DeleteUserTest, RemovesTheUserWithEverythingTheyHeld)
{
    // Another user's rows are not touched by the delete.
    const int before = rowsOf(clerk);
    EXPECT_TRUE(user->DeleteUser(owner));
    EXPECT_EQ(rowsOf(owner), 0);
    EXPECT_EQ(rowsOf(clerk), before);
}

TEST_F(DeleteUserTest, AFailureLeavesEverythingAndIsReported)
{
    // The delete fails at the Owners table. Every table, including those emptied before Owners,
    // must keep its rows.
    db->execute("CREATE TRIGGER NoOwnerDelete BEFORE DELETE ON Owners "
                "BEGIN SELECT RAISE(ABORT, 'owners are kept'); END");
    const int before = rowsOf(owner);
    EXPECT_THROW(user->DeleteUser(owner), DataError);
    EXPECT_EQ(rowsOf(owner), before);
}

TEST_F(DeleteUserTest, AUserWhoMustStillDecideOnARevisionStaysAndTheRevisionsAreNamed)
{
    // Revisions awaiting approval (3) with the user's row pending (0) keep the user; a decided
    // row, or a revision that awaits nothing (5 rejected, 2 being revised), does not.
    db->execute("INSERT INTO Revisions (RevisionID, DocumentID, RevisionLevel, RevisionStatus, "
                "RoutingStatus) VALUES (10, 'D3', 'C', 3, 2), (11, 'D1', 'B', 3, 1), "
                "(12, 'D1', 'D', 3, 1), (13, 'D1', 'E', 5, 1), (14, 'D3', 'F', 2, 0)");
    // Each row makes a user an approver of a revision, with the status of that user's decision.
    const QString row = QStringLiteral("INSERT INTO ApprovalRouting (RevID, UserID, ListOrder, "
                                       "ApprovalStatus) VALUES (?, ?, ?, ?)");
    for (const auto &[revision, status] :
         {std::pair{10, 0}, std::pair{11, 0}, std::pair{12, 1}, std::pair{13, 0}, {14, 0}})
        db->execute(row, {revision, owner, 2, status});
    // The clerk's row on revision 10 is decided, so the clerk has nothing pending.
    db->execute(row, {10, clerk, 1, 1});

    const int before = rowsOf(owner);
    try {
        user->DeleteUser(owner);
        ADD_FAILURE() << "deleted";
    } catch (const DataError &e) {
        EXPECT_EQ(e.number(), vuvIvuUser::ApprovalPending);
        // The message names the user and lists each blocking revision by document number, title
        // and revision level.
        EXPECT_EQ(e.description(),
                  "O'Neil cannot be deleted: O'Neil must still approve or reject\n\n"
                  "200 Beta, Revision B\n100 Gamma, Revision C\n\n"
                  "Have each of these approved or rejected first, by O'Neil or by someone who "
                  "may act for O'Neil.");
    }
    EXPECT_EQ(rowsOf(owner), before);
    EXPECT_NO_THROW(user->requireNoPendingApprovals(clerk));

    // Once another session has both decided, the user goes.
    vuvIVU other;
    other.Login("Admin", "", data.connectionString());
    // The check is made when the delete runs, against the rows stored then. The other session's
    // decisions are therefore seen.
    other.Execute("UPDATE ApprovalRouting SET ApprovalStatus = 2 WHERE RevID IN (10, 11)");
    EXPECT_TRUE(user->DeleteUser(owner));
    EXPECT_EQ(rowsOf(owner), 0);
}

TEST_F(DeleteUserTest, NeedsTheRightAndBindsTheId)
{
    login("Clerk", "");
    // Clerk lacks the right to delete users. The refusal leaves every row.
    expectRefused([&] { user->DeleteUser(owner); });
    EXPECT_GT(rowsOf(owner), 0);

    login("Manager", "");
    const int all = count(*db, "SELECT COUNT(*) FROM Users");
    // Each hostile id matches no user. The delete still returns true and removes nothing.
    for (const QString &text : HostileTexts)
        EXPECT_TRUE(user->DeleteUser(text));
    EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM Users"), all);
    EXPECT_TRUE(user->DeleteUser(owner));
    EXPECT_EQ(rowsOf(owner), 0);
}

// Workgroups

TEST_F(UserTest, WorkgroupNames)
{
    // Names and ids are matched exactly, as values: "Managers %" finds nothing. The built-in
    // "Super Users" has no row, so its id is not found by name either.
    EXPECT_EQ(user->WorkGroup(clerks), "Clerks' Room");
    EXPECT_EQ(user->WorkGroup(999), "");
    EXPECT_EQ(user->WorkgroupID("Clerks' Room"), QString::number(clerks));
    EXPECT_EQ(user->WorkgroupID("Managers 100%"), QString::number(managers));
    EXPECT_EQ(user->WorkgroupID("Managers %"), "");
    EXPECT_EQ(user->WorkgroupID("Super Users"), "");
    // Only the three workgroups added in SetUp are listed.
    EXPECT_EQ(user->Workgroups()->RecordCount(), 3);
}

TEST(UserWorkgroups, BuiltInNamesNeedNoDatabase)
{
    // A session that has not logged in still names the built-in groups -1 and 0.
    vuvIVU session;
    EXPECT_EQ(session.User()->WorkGroup(-1), "Super Users");
    EXPECT_EQ(session.User()->WorkGroup(0), "View Only Users");
}

TEST_F(UserTest, ChangeWorkGroupSetsTheProfilesGroup)
{
    // An invalid QVariant stands for success. The profile then holds the new group.
    EXPECT_FALSE(user->ChangeWorkGroup(clerk, QString::number(managers)).isValid());
    EXPECT_EQ(db->scalar("SELECT GroupID FROM ZADProfiles WHERE UserID = ?", {clerk}).toInt(),
              managers);
    // An identifier that names no user is refused as one that is gone, and touches no row.
    EXPECT_THROW(user->ChangeWorkGroup("x' OR '1'='1", "0"), DataError);
    EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM ZADProfiles WHERE GroupID = 0"), 0);
    // The group must be a whole number. The hostile texts, an empty text and "1.5" are each
    // refused.
    for (const QString &text : HostileTexts + QStringList{"", "1.5"})
        EXPECT_THROW(user->ChangeWorkGroup(clerk, text), DataError) << text.toStdString();
}

TEST_F(UserTest, ChangeWorkGroupNeedsTheRight)
{
    // Clerk lacks the right. The profile keeps its group.
    login("Clerk", "");
    expectRefused([&] { user->ChangeWorkGroup(clerk, "-1"); });
    EXPECT_EQ(db->scalar("SELECT GroupID FROM ZADProfiles WHERE UserID = ?", {clerk}).toInt(),
              clerks);
}

TEST_F(UserTest, OnlyASuperUserMovesUsersIntoOrOutOfTheSuperUsers)
{
    // Managers hold the right to change workgroups, which shares its number with a right to
    // edit manuals: it moves users between ordinary workgroups only.
    const QString admin = "User1";
    // Managers may move the clerk between ordinary groups, but not into the super users. A leading
    // blank in " -1" does not get past the check, and moving Admin out of the super users is
    // refused as well.
    login("Manager", "");
    user->ChangeWorkGroup(clerk, QString::number(owners));
    expectRefused([&] { user->ChangeWorkGroup(clerk, "-1"); });
    expectRefused([&] { user->ChangeWorkGroup(manager, " -1"); });
    expectRefused([&] { user->ChangeWorkGroup(admin, "0"); });
    EXPECT_EQ(db->scalar("SELECT GroupID FROM ZADProfiles WHERE UserID = ?", {clerk}).toInt(),
              owners);
    EXPECT_EQ(db->scalar("SELECT GroupID FROM ZADProfiles WHERE UserID = ?", {admin}).toInt(), -1);

    // A super user may move the clerk into the super users. After that, Managers can no longer
    // move the clerk out.
    login("Admin", "");
    user->ChangeWorkGroup(clerk, "-1");
    EXPECT_EQ(db->scalar("SELECT GroupID FROM ZADProfiles WHERE UserID = ?", {clerk}).toInt(), -1);
    login("Manager", "");
    expectRefused([&] { user->ChangeWorkGroup(clerk, QString::number(clerks)); });
}

TEST_F(UserTest, ChangeWorkGroupGivesAUserWithoutAProfileOne)
{
    // A user is stored with no profile at all.
    const QString guest = data.addUser("Guest O'Hara", "", std::nullopt);
    // The move creates the missing profile and copies the user's name into it.
    user->ChangeWorkGroup(guest, QString::number(owners));
    const auto row =
        db->openRecordset("SELECT UserName, GroupID FROM ZADProfiles WHERE UserID = ?", {guest});
    ASSERT_EQ(row->RecordCount(), 1);
    EXPECT_EQ(row->value("UserName").toString(), "Guest O'Hara");
    EXPECT_EQ(row->value("GroupID").toInt(), owners);
}

// The database keeps a super user: its only one neither leaves the super users' workgroup, by
// a move or by a save of the record, nor is deleted; each refusal says why and changes nothing.
TEST_F(UserTest, TheOnlySuperUserStaysOne)
{
    const QString admin = "User1";
    const auto rs = allUsers();
    // Admin has no password, so an empty password leaves it unchanged. Only the workgroup, clerks,
    // would change.
    const UserRecordValues moved{"Admin", "", "", "", "", {}, clerks};
    const struct
    {
        const char *what;
        std::function<void()> change;
    } changes[] = {
        {"moved into a workgroup", [&] { user->ChangeWorkGroup(admin, QString::number(clerks)); }},
        {"moved to view only", [&] { user->ChangeWorkGroup(admin, "0"); }},
        {"saved in a workgroup",
         [&] {
             rs->MoveFirst();
             user->SaveUserRecord(*rs, admin, moved);
         }},
        {"deleted", [&] { user->DeleteUser(admin); }},
    };
    const QStringList before = storedUser(*db, *db, admin);
    // lastSuperUserRefusal gives the refusal's text for the only super user and an empty text for
    // anyone else.
    EXPECT_TRUE(user->lastSuperUserRefusal(admin).contains("Admin is the only super user"));
    EXPECT_EQ(user->lastSuperUserRefusal(clerk), "");
    for (const auto &c : changes) {
        try {
            c.change();
            ADD_FAILURE() << c.what << ": not refused";
        } catch (const DataError &e) {
            EXPECT_EQ(e.number(), vuvIvuUser::NoSuperUserLeft) << c.what;
            // Each refusal carries the same text that lastSuperUserRefusal gives.
            EXPECT_EQ(e.description(), user->lastSuperUserRefusal(admin)) << c.what;
        }
        EXPECT_EQ(storedUser(*db, *db, admin), before) << c.what;
    }

    // Two super users who leave at once, each in a session of their own, each having seen the
    // other still a super user: the second to leave stays.
    user->ChangeWorkGroup(clerk, "-1");
    vuvIVU other;
    other.Login("Clerk", "", data.connectionString());
    ASSERT_EQ(user->lastSuperUserRefusal(admin), "");
    ASSERT_EQ(other.User()->lastSuperUserRefusal(clerk), "");
    // The clerk leaves in the other session. Admin's session had already seen two super users.
    other.User()->ChangeWorkGroup(clerk, "0");
    try {
        // The check runs against the stored state when Admin leaves, so Admin stays.
        user->ChangeWorkGroup(admin, "0");
        ADD_FAILURE() << "the last super user left";
    } catch (const DataError &e) {
        EXPECT_EQ(e.number(), vuvIvuUser::NoSuperUserLeft);
    }
    EXPECT_EQ(db->scalar("SELECT GroupID FROM ZADProfiles WHERE UserID = ?", {admin}).toInt(), -1);
}

// Labels and keywords

TEST_F(UserTest, SaveLabelChecksTheFieldName)
{
    // The field name is matched letter case aside: "user03" saves the label of User03. The text
    // with quotes and a percent sign is stored as given.
    user->SaveLabel(nullptr, "user03", "Cost 'centre' %");
    const auto labels = user->Labels(nullptr);
    EXPECT_EQ(labels->value("User03").toString(), "Cost 'centre' %");
    // An unknown name, an assignment list, an assignment with a trailing comment and an empty name
    // are each refused.
    const QStringList bad = {"Nope", "User03 = 'x', Version", "Version = 'x' --", ""};
    for (const QString &field : bad)
        EXPECT_THROW(user->SaveLabel(nullptr, field, "x"), DataError) << field.toStdString();
    // Version still holds the text it was created with, so none of the refused names reached it.
    EXPECT_EQ(db->scalar("SELECT Version FROM UserConfig").toString(), "1.003.006");
}

// Labels are settings of the database: a super user's or administrator's, and only the
// captions of the user fields, never the stamps that the database is recognised by.
TEST_F(UserTest, LabelsAreTheAdministratorsAndNeverTheStamps)
{
    struct Case
    {
        const char *who;
        const char *field;
        qint32 error;
    };
    // Admin may label user fields, UserName included, but never the database's stamps. Manager and
    // Clerk are refused any label because they are not super users.
    const Case cases[] = {
        {"Admin", "user03", 0},
        {"Admin", "UserName", 0},
        {"Admin", "User11", 0},
        {"Admin", "Version", EngineError::InvalidArgument},
        {"Admin", "DBID", EngineError::InvalidArgument},
        {"Admin", "DatasetName", EngineError::InvalidArgument},
        {"Admin", "TypeUser01", EngineError::InvalidArgument},
        {"Admin", "Flags", EngineError::InvalidArgument},
        {"Manager", "User03", LoginProfile::AccessDenied},
        {"Clerk", "Version", LoginProfile::AccessDenied},
    };
    // Joins every label into one text, so that any change at all shows up.
    const auto row = [this] {
        const auto labels = user->Labels(nullptr);
        QStringList values;
        for (int i = 0; i < labels->FieldCount(); ++i)
            values << labels->value(i).toString();
        return values.join('|');
    };
    for (const Case &c : cases) {
        login(c.who, "");
        const QString before = row();
        qint32 error = 0;
        try {
            user->SaveLabel(nullptr, c.field, "Changed");
        } catch (const DataError &e) {
            error = e.number();
        }
        EXPECT_EQ(error, c.error) << c.who << " " << c.field;
        // The labels change exactly when no error was raised.
        EXPECT_EQ(row() != before, c.error == 0) << c.who << " " << c.field;
    }
    EXPECT_EQ(db->scalar("SELECT Version FROM UserConfig").toString(), "1.003.006");
}

TEST_F(UserTest, KeywordsAreKeptPerFieldAsValues)
{
    // Each hostile text becomes a keyword of User01.
    for (const QString &text : HostileTexts)
        user->AddKeyword(nullptr, "User01", text);
    user->AddKeyword(nullptr, "User02", "Other");
    EXPECT_EQ(column(*user->Keywords(nullptr, "User01"), "KeyWord").size(), HostileTexts.size());
    EXPECT_EQ(user->Keywords(nullptr, "x' OR '1'='1")->RecordCount(), 0);

    // Deletion matches the field and the keyword exactly. "_%_" removes only itself, and "User0%"
    // with "%" removes nothing, since neither text is treated as a pattern.
    user->DeleteKeyword(nullptr, "User01", "_%_");
    user->DeleteKeyword(nullptr, "User0%", "%");
    QStringList left = column(*user->Keywords(nullptr, "User01"), "KeyWord");
    left.sort();
    EXPECT_EQ(left, QStringList({"100%", "O'Neil", "x' OR '1'='1"}));
    EXPECT_EQ(user->Keywords(nullptr, "User02")->RecordCount(), 1);
}

TEST_F(UserTest, ActionUserQueriesAreThoseTheUserMayUse)
{
    // A query with AvailableTo 0 counts for its OwnerID, and one with 2 for its GroupID, as the
    // expected names show.
    const QString sql = QStringLiteral(
        "INSERT INTO UserQueries (QueryName, AvailableTo, OwnerID, GroupID) VALUES (?, ?, ?, ?)");
    db->execute(sql, {"Mine", 0, clerk, nullValue()});
    db->execute(sql, {"Someone else's", 0, owner, nullValue()});
    db->execute(sql, {"Clerks", 2, nullValue(), clerks});
    db->execute(sql, {"Managers", 2, nullValue(), managers});
    // The clerk gets the clerk's own query, the Clerks group's query and "All Users", which is not
    // a row inserted here.
    QStringList names =
        column(*user->ActionUserQueries(clerk, QString::number(clerks)), "FilterName");
    names.sort();
    EXPECT_EQ(names, QStringList({"All Users", "Clerks", "Mine"}));
    // Hostile ids match no owner and no group. Only "All Users" is left.
    EXPECT_EQ(user->ActionUserQueries("x' OR '1'='1", "x' OR '1'='1")->RecordCount(), 1);
}

// An external user and action data set

class ExternalUserSetTest : public UserTest
{
protected:
    // Users move to a second file. Profiles stay in the session's file.
    void SetUp() override
    {
        UserTest::SetUp();
        // Ids of the two user sets must not meet.
        external.execute("UPDATE sqlite_sequence SET seq = 40 WHERE name = 'Users'");
        // The outsider exists only in the external file. The profile added for it in the session's
        // file puts it among the Clerks.
        externalUser = external.addUser("Outsider", "", std::nullopt);
        db->execute("INSERT INTO ZADProfiles (UserID, GroupID) VALUES (?, ?)",
                    {externalUser, clerks});
        // The configuration points the data server at the external file. The login that follows
        // picks that up.
        db->execute("UPDATE ZADConfig SET ExternalActionSystem = -1, UserDBLocation = ?",
                    {external.path()});
        login("Admin", "");
        // A connection to the external file, for checking its rows directly.
        users = Connection::open(external.path());
    }

    TestDatabase external{"external.tdb"};
    std::shared_ptr<Connection> users;
    QString externalUser;
};

TEST_F(ExternalUserSetTest, UsersComeFromTheExternalSet)
{
    // Only the external file's users are listed, and the names come from there too.
    EXPECT_EQ(column(*allUsers(), "UserName"), QStringList({"Admin", "Outsider"}));
    EXPECT_EQ(user->getUserName(externalUser), "Outsider");
    const auto given =
        db->openRecordset("SELECT UserID FROM ZADProfiles WHERE UserID = ?", {externalUser});
    EXPECT_EQ(column(*user->GetTheseUsers(*given), "UserName"), QStringList({"Outsider"}));
}

TEST_F(ExternalUserSetTest, NewAndDeletedUsersTouchBothFiles)
{
    const auto rs = allUsers();
    // A new user is added to the external file, and its profile to the session's file.
    const QString id = user->NewUser(*rs, "Newcomer", "", "", "", "", "0");
    EXPECT_EQ(count(*users, "SELECT COUNT(*) FROM Users WHERE UserID = ?", {id}), 1);
    EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM ZADProfiles WHERE UserID = ?", {id}), 1);

    const int localUsers = count(*db, "SELECT COUNT(*) FROM Users");
    // The delete removes the user from the external file and the profile from the session's file.
    // The local Users table is not touched.
    EXPECT_TRUE(user->DeleteUser(externalUser));
    EXPECT_EQ(count(*users, "SELECT COUNT(*) FROM Users WHERE UserID = ?", {externalUser}), 0);
    EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM ZADProfiles WHERE UserID = ?", {externalUser}), 0);
    EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM Users"), localUsers);
}

TEST_F(ExternalUserSetTest, AFailedDeleteKeepsTheUserInBothFiles)
{
    // A trigger in the external file makes the delete there fail. The profile in the session's
    // file must then stay too.
    users->execute("CREATE TRIGGER NoUserDelete BEFORE DELETE ON Users "
                   "BEGIN SELECT RAISE(ABORT, 'users are kept'); END");
    EXPECT_THROW(user->DeleteUser(externalUser), DataError);
    EXPECT_EQ(count(*users, "SELECT COUNT(*) FROM Users WHERE UserID = ?", {externalUser}), 1);
    EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM ZADProfiles WHERE UserID = ?", {externalUser}), 1);
}

TEST_F(ExternalUserSetTest, SaveUserRecordWritesBothFilesOrNeither)
{
    const auto rs = allUsers();
    const UserRecordValues values{"Outsider", "",    vuvIvuUser::PasswordUnchanged, "Lead", "",
                                  {},         owners};
    // The Users update in the external file fails, so the workgroup change in the session's file
    // must not be kept.
    users->execute("CREATE TRIGGER Failing BEFORE UPDATE ON Users "
                   "BEGIN SELECT RAISE(ABORT, 'injected failure'); END");
    EXPECT_THROW(user->SaveUserRecord(*rs, externalUser, values), DataError);
    EXPECT_EQ(storedUser(*users, *db, externalUser).last(), QString::number(clerks));

    users->execute("DROP TRIGGER Failing");
    rs->MoveFirst();
    // With the trigger gone, the title is stored in the external file and the group in the
    // session's file.
    ASSERT_TRUE(user->SaveUserRecord(*rs, externalUser, values));
    EXPECT_EQ(users->scalar("SELECT Title FROM Users WHERE UserID = ?", {externalUser}), "Lead");
    EXPECT_EQ(storedUser(*users, *db, externalUser).last(), QString::number(owners));
}

TEST_F(ExternalUserSetTest, ASaveWhoseSessionFileCannotCommitKeepsNeitherHalf)
{
    const auto rs = allUsers();
    const QStringList before = storedUser(*users, *db, externalUser);
    const UserRecordValues values{"Outsider", "",    vuvIvuUser::PasswordUnchanged, "Lead", "",
                                  {},         owners};
    {
        // Another session reading the session's file keeps a commit to it from ending.
        ReadTransaction reading(*db);
        db->scalar("SELECT COUNT(*) FROM ZADProfiles");
        EXPECT_THROW(user->SaveUserRecord(*rs, externalUser, values), DataError);
    }
    // Joined into one text, so that a mismatch prints as readable text.
    EXPECT_EQ(storedUser(*users, *db, externalUser).join("|").toStdString(),
              before.join("|").toStdString());
}

} // namespace
