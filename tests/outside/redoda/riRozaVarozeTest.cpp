/*
 * Tests the settings server: it opens a connection from a string or from another server's profile,
 * binds its settings tables with SetTables, and then hands out config, workgroup, stored-query,
 * keyword and report objects that read and write those tables. The Server helper builds a session
 * in a fixed order: open the settings server, open a UserServer on its profile, log in, and set
 * the logged-in profile back on the settings server, so the objects it hands out act for that
 * user. Each test gets a fresh TestDatabase from the fixture, in which Admin logs in as User1 with
 * an empty password.
 */
#include "outside/redoda/riRozaVaroze.h"

#include "outside/redoda/DataConfig.h"
#include "outside/redoda/DataConnection.h"
#include "outside/redoda/KeywordList.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/QueryStore.h"
#include "outside/redoda/ReportList.h"
#include "outside/redoda/WorkgroupList.h"
#include "outside/vavuvi/UserServer.h"
#include "platform/data/DataError.h"
#include "platform/data/Recordset.h"
#include "platform/data/Value.h"
#include "tests/support/ErrorNumber.h"
#include "tests/support/TestDatabase.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Reads every row from the current position to the end and collects one column as text; it leaves
// the recordset at Eof, so a second call on the same recordset returns an empty list.
QStringList column(const std::shared_ptr<Recordset> &rs, const QString &name)
{
    QStringList values;
    for (; !rs->Eof(); rs->MoveNext())
        values << rs->value(name).toString();
    return values;
}

/// A data server on the database's settings tables with `name` logged in, as a session sets
/// it up.
class Server
{
public:
    Server(const TestDatabase &db, const QString &name, const QString &password)
    {
        // The connection is opened first because SetTables and the profile used below need it.
        server.OpenConnection(db.connectionString());
        // One table name for each settings object; FieldTypesOfConfigurableFields shows the first
        // is the table that Config reads, and other tests pass empty names for tables they leave
        // unused.
        server.SetTables("ZADConfig", "ZADGroups", "DocumentQuerys", "ZADKeywords", "ZADReporting",
                         "ZADProfiles");
        // An empty string with a profile opens the profile's database, so the user server works on
        // the same database as the settings server.
        users.OpenConnection("", server.Profile());
        users.Login(name, password);
        // Login leaves its result on the user server's own data server; copying that profile back
        // is what makes Config, Groups and the rest act as the logged-in user.
        server.SetProfile(users.DataServer()->Profile());
    }

    riRozaVaroze server;
    UserServer users;
};

class RedodaTest : public ::testing::Test
{
protected:
    TestDatabase db;
};

TEST_F(RedodaTest, ConnectionNeedsAStringOrAProfile)
{
    riRozaVaroze server;
    EXPECT_EQ(server.Connection(), nullptr);
    // A string of blanks with no profile is refused rather than opened.
    EXPECT_EQ(errorNumber([&] { server.OpenConnection("  "); }), EngineError::InvalidArgument);
    server.OpenConnection(db.connectionString());
    ASSERT_NE(server.Connection(), nullptr);
    // Opening by string alone gives a profile with nobody logged in.
    EXPECT_EQ(server.Profile()->UserID(), "");

    // An empty string opens the database of the profile.
    riRozaVaroze second;
    second.OpenConnection("", server.Profile());
    EXPECT_EQ(second.Connection()->database(), server.Connection()->database());
    // The second server holds the same profile object as the first: the pointers compare equal.
    EXPECT_EQ(second.Profile(), server.Profile());
    server.CloseConnection();
    EXPECT_EQ(server.Connection(), nullptr);
}

TEST_F(RedodaTest, ConfigurationRowIsHeldUntilUpdate)
{
    Server admin(db, "Admin", "");
    DataConfig *config = admin.server.Config();
    // Values are read from the single ZADConfig row held by Config.
    EXPECT_EQ(config->value("databaseversion").toString(), "02.01");
    EXPECT_TRUE(isNull(config->value("CompanyName")));
    // A null text column labels as an empty string, while a column holding false labels as the
    // text False.
    EXPECT_EQ(config->Label("CompanyName"), "");
    EXPECT_EQ(config->Label("ExternalActionSystem"), "False");
    // An unknown column raises ItemNotFound instead of returning a null.
    EXPECT_EQ(errorNumber([&] { config->value("NoSuchColumn"); }), EngineError::ItemNotFound);

    config->setValue("CompanyName", "Acme");
    EXPECT_EQ(config->Label("CompanyName"), "Acme");
    // setValue changes only the held row; the table still holds null until Update writes it.
    EXPECT_TRUE(isNull(db.scalar("SELECT CompanyName FROM ZADConfig")));
    config->Update();
    EXPECT_EQ(db.scalar("SELECT CompanyName FROM ZADConfig").toString(), "Acme");
}

// A row changed by other statements is read again; what is held and not stored stays held
// (Refresh) or is dropped (CancelUpdate).
TEST_F(RedodaTest, ConfigurationRowReadAgain)
{
    Server admin(db, "Admin", "");
    DataConfig *config = admin.server.Config();
    config->setValue("CompanyName", "Held");
    // The stored row changes behind the held one, including a column that was not changed on the
    // held row.
    db.execute("UPDATE ZADConfig SET CompanyName = 'Stored', Originator = 2");
    // Refresh takes the stored columns but keeps the pending CompanyName, so the held value wins
    // while Originator takes the stored 2.
    config->Refresh();
    EXPECT_EQ(config->Label("CompanyName"), "Held");
    EXPECT_EQ(config->Label("Originator"), "2");

    // CancelUpdate drops the pending value and shows the stored one.
    config->CancelUpdate();
    EXPECT_EQ(config->Label("CompanyName"), "Stored");
    // This later change must survive the Update below, which shows Update writes only pending
    // columns, not the whole held row.
    db.execute("UPDATE ZADConfig SET CompanyName = 'Later'");
    config->Update(); // nothing is pending any more
    EXPECT_EQ(db.scalar("SELECT CompanyName FROM ZADConfig").toString(), "Later");
}

TEST_F(RedodaTest, FieldTypesOfConfigurableFields)
{
    // The type is set before the server opens, so the config row is read with it.
    db.execute("UPDATE UserConfig SET TypeUser03 = 2");
    riRozaVaroze server;
    server.OpenConnection(db.connectionString());
    server.SetTables("DocumentConfig", "", "", "", "", "");
    // The field type is looked up from the field name; DocUser1 gives 3 from the seeded table.
    EXPECT_EQ(server.Config()->FieldType("DocUser1"), 3);
    EXPECT_EQ(server.Config()->FieldType("DocUser4"), 0); // its column is DocUser4type
    // SetTables again switches Config to another table on the same connection.
    server.SetTables("UserConfig", "", "", "", "", "");
    // For UserConfig the type of User03 comes from the TypeUser03 column set to 2 above.
    EXPECT_EQ(server.Config()->FieldType("User03"), 2);
    EXPECT_EQ(server.Config()->Label("UserName"), "Name");
}

TEST_F(RedodaTest, ProfileSettingsAreStoredAtOnce)
{
    {
        Server admin(db, "Admin", "");
        const auto profile = admin.server.Profile();
        profile->setSetting("DocSettings", "layout");
        // Setting names match without regard to case: docqueryid is read back below as DocQueryID.
        profile->setSetting("docqueryid", 7);
        EXPECT_FALSE(profile->Setting("EmailFormat").isValid()); // no such setting: Empty
        // Unlike reading, storing an unknown setting raises ItemNotFound.
        EXPECT_EQ(errorNumber([&] { profile->setSetting("NoSuch", 1); }),
                  EngineError::ItemNotFound);
    }
    Server again(db, "Admin", "");
    EXPECT_EQ(again.server.Profile()->Setting("DocSettings").toString(), "layout");
    EXPECT_EQ(again.server.Profile()->Setting("DocQueryID").toInt(), 7);

    // A user without a settings row gets one when a setting is stored.
    db.addUser("Bob", "", std::nullopt);
    Server bob(db, "Bob", "");
    bob.server.Profile()->setSetting("UserSettings", "grid");
    // The new user's id, User2, follows Admin's User1.
    EXPECT_EQ(db.scalar("SELECT UserSettings FROM ZADProfiles WHERE UserID = 'User2'").toString(),
              "grid");
}

// A user's settings are the user's own columns: identity and workgroup change only through the
// members that check the rights to change them, so nobody makes themself a super user.
TEST_F(RedodaTest, SettingsWriteOnlyTheUsersOwnSettings)
{
    db.addUser("Bob", "", db.addGroup("Editors", {}));
    struct Case
    {
        const char *who;
        const char *setting;
        QVariant value;
        bool stored;
    };
    // Each case logs in afresh; refused cases include a lower-case column name and a super user
    // changing its own group, and all must raise AccessDenied and leave every profile row as it
    // was.
    const Case cases[] = {
        {"Bob", "GroupID", -1, false},     {"Bob", "groupid", 0, false},
        {"Bob", "UserID", "User1", false}, {"Bob", "UserName", "Admin", false},
        {"Admin", "GroupID", 5, false},    {"Bob", "DocSettings", "grid", true},
        {"Bob", "UserOptions", "1", true},
    };
    // Flattens each profile row's identity, group and two writable settings into one string, so a
    // change to any user's row shows as a difference.
    const auto rows = [this] {
        return db
            .scalar("SELECT group_concat(UserID || '|' || ifnull(UserName, '') || '|' || "
                    "ifnull(GroupID, '') || '|' || ifnull(DocSettings, '') || '|' || "
                    "ifnull(UserOptions, ''), ';') FROM ZADProfiles")
            .toString();
    };
    for (const Case &c : cases) {
        Server server(db, c.who, "");
        const QString before = rows();
        const qint32 error =
            errorNumber([&] { server.server.Profile()->setSetting(c.setting, c.value); });
        // An error number of 0 means setSetting raised nothing.
        EXPECT_EQ(error, c.stored ? 0 : LoginProfile::AccessDenied) << c.setting;
        EXPECT_EQ(rows() != before, c.stored) << c.setting;
    }
    Server bob(db, "Bob", "");
    // After all the refused attempts the ordinary user's group is unchanged, so that user is still
    // not a super user.
    EXPECT_FALSE(bob.server.Profile()->SuperUser());
}

TEST_F(RedodaTest, LoggedOutProfileHoldsNothing)
{
    Server admin(db, "Admin", "");
    const auto profile = admin.server.Profile();
    EXPECT_TRUE(profile->SuperUser());
    EXPECT_TRUE(profile->Administrator());
    // Logout clears the profile in place, so every holder of this pointer sees nobody logged in.
    profile->Logout();
    EXPECT_EQ(profile->UserID(), "");
    EXPECT_FALSE(profile->SuperUser());
    EXPECT_FALSE(profile->HasAccess(1));
    EXPECT_FALSE(profile->Setting("UserOptions").isValid());
    // Storing a setting with nobody logged in is refused as InvalidArgument, not AccessDenied.
    EXPECT_EQ(errorNumber([&] { profile->setSetting("UserOptions", "1"); }),
              EngineError::InvalidArgument);
}

TEST_F(RedodaTest, DemoDatabaseIsKnownByItsFileName)
{
    TestDatabase demo("TESSIVO demo.tdb");
    riRozaVaroze server;
    server.OpenConnection(demo.connectionString());
    EXPECT_TRUE(server.Profile()->DemoDatabase());
    // The demo flag comes from the file name and is set again on each OpenConnection: reopening on
    // the ordinary database clears it.
    server.OpenConnection(db.connectionString());
    EXPECT_FALSE(server.Profile()->DemoDatabase());
}

TEST_F(RedodaTest, WorkgroupsWithBuiltIns)
{
    Server admin(db, "Admin", "");
    WorkgroupList *groups = admin.server.Groups();
    // AddGroup returns the new group's id and accepts an access string shorter than the full
    // length.
    const qint32 editors = groups->AddGroup("Editors", "0101");
    const QList<KeyValueItem> items = groups->Items();
    // Items lists the two built-in groups, -1 and 0, ahead of the stored group.
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0].cKey, "-1");
    EXPECT_EQ(items[0].vValue.toString(), "SuperUser (All permissions)");
    EXPECT_EQ(items[1].cKey, "0");
    EXPECT_EQ(items[1].vValue.toString(), "View Only (No permissions)");
    EXPECT_EQ(items[2].cKey, QString::number(editors));
    EXPECT_EQ(groups->GroupName(editors), "Editors");
    EXPECT_EQ(groups->GroupName(0), "View Only (No permissions)");
    // An unknown id yields an empty name rather than an error.
    EXPECT_EQ(groups->GroupName(editors + 1), "");

    // Access pads the stored string with zeros to 255 characters: the 4 given plus 251.
    EXPECT_EQ(groups->Access(editors), "0101" + QString(251, '0'));
    EXPECT_EQ(groups->Access(-1), QString(255, '1'));
    // SetAccess replaces the whole string: "1" becomes 1 followed by zeros, so the 1 in the fourth
    // place of 0101 is gone and the first two are "10".
    groups->SetAccess(editors, "1");
    EXPECT_EQ(groups->Access(editors).left(2), "10");
    // The super user group's rights cannot be changed.
    EXPECT_EQ(errorNumber([&] { groups->SetAccess(-1, "0"); }), EngineError::InvalidArgument);
    // A name of 51 characters is refused; which error it raises is not checked.
    EXPECT_EQ(errorNumber([&] { groups->AddGroup(QString(51, 'x'), "1"); }) != 0, true);
    groups->DeleteGroup(editors);
    EXPECT_EQ(groups->Items().size(), 2);
}

// A workgroup's name is its own, letter case aside (every letter, as the collation folds):
// a new one that another has is refused naming it, and nothing is added.
TEST_F(RedodaTest, AWorkgroupNameIsTakenOnce)
{
    db.addGroup("Managers", {1});
    db.addGroup("Ärzte", {1});
    Server admin(db, "Admin", "");
    WorkgroupList *groups = admin.server.Groups();
    const struct
    {
        const char *name, *holder;
    } taken[] = {{"MANAGERS", "Managers"},
                 {"äRZTE", "Ärzte"},
                 {"superuser (all permissions)", "SuperUser (All permissions)"},
                 {"View Only (No Permissions)", "View Only (No permissions)"}};
    for (const auto &c : taken) {
        SCOPED_TRACE(c.name);
        // groupNameRefusal gives the refusal text, naming the holder as it is stored, or an empty
        // string when the name is free.
        EXPECT_EQ(groups->groupNameRefusal(c.name),
                  QStringLiteral("\"%1\" cannot be used: the workgroup \"%2\" already has this "
                                 "name (letter case aside). Please choose another name.")
                      .arg(c.name, c.holder));
        // AddGroup throws DuplicateKey with that same text, so a caller can show the refusal
        // either before or after trying.
        try {
            groups->AddGroup(c.name, "1");
            ADD_FAILURE() << "added";
        } catch (const DataError &error) {
            EXPECT_EQ(error.number(), EngineError::DuplicateKey);
            EXPECT_EQ(error.description(), groups->groupNameRefusal(c.name));
        }
    }
    // Two stored groups plus the two built-ins: no refused name was added.
    EXPECT_EQ(groups->Items().size(), 4);
    // A name that only begins with a taken one is free.
    EXPECT_EQ(groups->groupNameRefusal("Managers 2"), "");
    groups->AddGroup("Managers 2", "1");
    EXPECT_EQ(groups->Items().size(), 5);

    // Blanks at the ends of a name are not stored and do not make another name.
    db.addGroup("Planning ", {1}); // stored before
    // Trimming applies to stored names too: "planning" clashes with "Planning " as stored, and
    // built-in names clash as well.
    for (const char *name : {"Managers ", " superuser (all permissions) ", "planning"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(groups->groupNameRefusal(name).isEmpty());
        EXPECT_THROW(groups->AddGroup(name, "1"), DataError);
    }
    const qint32 quality = groups->AddGroup("  Quality ", "1");
    // The name is stored trimmed.
    EXPECT_EQ(groups->GroupName(quality), "Quality");
}

TEST_F(RedodaTest, DeletingAWorkgroupMakesItsMembersViewOnly)
{
    const int editors = db.addGroup("Editors", {1});
    const int readers = db.addGroup("Readers", {1});
    const QString ed = db.addUser("Ed", "", editors);
    const QString rea = db.addUser("Rea", "", readers);
    Server admin(db, "Admin", "");
    // Only that group's members move to group 0; members of other groups keep theirs.
    admin.server.Groups()->DeleteGroup(editors);
    EXPECT_EQ(db.scalar("SELECT GroupID FROM ZADProfiles WHERE UserID = ?", {ed}).toInt(), 0);
    EXPECT_EQ(db.scalar("SELECT GroupID FROM ZADProfiles WHERE UserID = ?", {rea}).toInt(),
              readers);

    // Both or neither: a refused delete leaves the members where they were.
    db.execute("CREATE TRIGGER keep BEFORE DELETE ON ZADGroups BEGIN "
               "SELECT RAISE(ABORT, 'kept'); END");
    EXPECT_NE(errorNumber([&] { admin.server.Groups()->DeleteGroup(readers); }), 0);
    EXPECT_EQ(db.scalar("SELECT GroupID FROM ZADProfiles WHERE UserID = ?", {rea}).toInt(),
              readers);
}

TEST_F(RedodaTest, WorkgroupChangesNeedASuperUser)
{
    const int editors = db.addGroup("Editors", {1});
    db.addUser("Bob", "", editors);
    Server bob(db, "Bob", "");
    WorkgroupList *groups = bob.server.Groups();
    // Each change raises AccessDenied for a member of an ordinary group, even on that member's own
    // group.
    EXPECT_EQ(errorNumber([&] { groups->AddGroup("Mine", "1"); }), LoginProfile::AccessDenied);
    EXPECT_EQ(errorNumber([&] { groups->SetAccess(editors, QString(255, '1')); }),
              LoginProfile::AccessDenied);
    EXPECT_EQ(errorNumber([&] { groups->DeleteGroup(editors); }), LoginProfile::AccessDenied);
    // The group keeps the rights it was added with.
    EXPECT_EQ(groups->Access(editors), TestDatabase::accessString({1}));
}

TEST_F(RedodaTest, StoredQueriesAvailableToTheUser)
{
    const int editors = db.addGroup("Editors", {});
    const QString bob = db.addUser("Bob", "", editors);
    // The rows cover each AvailableTo value: 0 is kept for its owner, 1 is for everyone and 2 for
    // a workgroup.
    db.execute("INSERT INTO DocumentQuerys (QueryName, AvailableTo, ownerid, GroupID) VALUES "
               "('Bob''s', 0, ?, 0), ('Everyone', 1, 'User1', 0), ('Editors', 2, NULL, ?), "
               "('Private', 0, 'User1', 0)",
               {bob, editors});
    Server admin(db, "Admin", "");
    Server user(db, "Bob", "");
    // The administrator sees every stored query plus All Documents, in name order.
    EXPECT_EQ(column(admin.server.Query()->Queries(), "QueryName"),
              QStringList({"All Documents", "Bob's", "Editors", "Everyone", "Private"}));
    // The ordinary user sees their own, everyone's and their group's queries, but not Admin's
    // private one.
    EXPECT_EQ(column(user.server.Query()->Queries(), "QueryName"),
              QStringList({"Bob's", "Editors", "Everyone"}));

    QueryStore *store = admin.server.Query();
    const qint32 id = store->NewQuery("<<New Query>>");
    EXPECT_EQ(store->GetQuery(id)->value("QueryName").toString(), "<<New Query>>");
    store->RenameQuery(id, "Renamed");
    EXPECT_EQ(store->GetQuery(id)->value("QueryName").toString(), "Renamed");
    store->DeleteQuery(id);
    // GetQuery on a deleted id gives an empty recordset, not an error.
    EXPECT_EQ(store->GetQuery(id)->RecordCount(), 0);
}

TEST_F(RedodaTest, KeywordListsAndReports)
{
    Server admin(db, "Admin", "");
    KeywordList *keywords = admin.server.Keyword();
    keywords->AddKeyword("DocUser1", "Sales");
    keywords->AddKeyword("DocUser1", "Finance");
    keywords->AddKeyword("DocUser2", "Forms");
    // Field names match without regard to case, and the list comes back sorted.
    EXPECT_EQ(column(keywords->Recordset("docuser1"), "Keyword"),
              QStringList({"Finance", "Sales"}));
    keywords->AddKeyword("DocUser1", "Müller");
    // A keyword is found as the lists compare keywords: without regard to any letter's case.
    keywords->DeleteKeyword("DocUser1", "sales", false);
    keywords->DeleteKeyword("DocUser1", "MÜLLER", false);
    EXPECT_EQ(column(keywords->Recordset("DocUser1"), "Keyword"), QStringList({"Finance"}));
    // With the last argument true, DeleteKeyword empties the field's whole list whatever the
    // keyword text.
    keywords->DeleteKeyword("DocUser1", "", true);
    EXPECT_EQ(keywords->Recordset("DocUser1")->RecordCount(), 0);
    // Other fields' lists are untouched.
    EXPECT_EQ(keywords->Recordset("DocUser2")->RecordCount(), 1);

    db.execute("INSERT INTO ZADReporting (ReportName) VALUES ('One'), ('Two')");
    ReportList *reports = admin.server.Reporting();
    EXPECT_EQ(column(reports->Recordset(), "ReportName"), QStringList({"One", "Two"}));
    // Report takes a ReportID; 2 is the second row inserted into the fresh table.
    EXPECT_EQ(reports->Report(2)->value("ReportName").toString(), "Two");
}

// Two administrators add one keyword, each from a list read before the other's addition: the
// list holds it once, whatever the case of its letters.
TEST_F(RedodaTest, AKeywordIsStoredOnceInItsList)
{
    Server first(db, "Admin", "");
    Server second(db, "Admin", "");
    // Two servers stand for two windows, each with a list obtained before the other adds anything.
    KeywordList &fromDocumentBox = *first.server.Keyword();
    KeywordList &fromSettingsPage = *second.server.Keyword();
    EXPECT_TRUE(fromDocumentBox.AddKeyword("DocUser1", "Logistics"));
    for (const char *again : {"Logistics", "logistics", "LOGISTICS"}) {
        EXPECT_TRUE(fromSettingsPage.Contains("docuser1", again)) << again;
        // AddKeyword returns false and stores nothing when the stored list already holds the
        // keyword in any case; the check sees the other server's addition, not only the list
        // obtained earlier.
        EXPECT_FALSE(fromSettingsPage.AddKeyword("docuser1", again)) << again;
    }
    EXPECT_TRUE(fromDocumentBox.AddKeyword("DocUser1", "Müller"));
    EXPECT_FALSE(fromSettingsPage.AddKeyword("DocUser1", "MÜLLER"));
    // Contains matches whole keywords only.
    EXPECT_FALSE(fromSettingsPage.Contains("DocUser1", "Logistic"));
    EXPECT_TRUE(fromSettingsPage.AddKeyword("DocUser2", "logistics")); // another field's list
    EXPECT_EQ(column(fromSettingsPage.Recordset("DocUser1"), "Keyword"),
              QStringList({"Logistics", "Müller"}));
    EXPECT_EQ(column(fromSettingsPage.Recordset("DocUser2"), "Keyword"),
              QStringList({"logistics"}));
}

// The definitions are the database's settings: anyone reads them, only a super user or
// administrator changes them.
TEST_F(RedodaTest, ReportDefinitionsOpenForUpdateToSuperUsersOnly)
{
    db.execute("INSERT INTO ZADReporting (ReportName) VALUES ('One'), ('Two')");
    db.addUser("Bob", "", db.addGroup("Readers", {1}));
    Server bob(db, "Bob", "");
    // Both ways of reading the definitions must refuse changes from an ordinary user.
    for (const auto &rs :
         {bob.server.Reporting()->Recordset(), bob.server.Reporting()->Report(1)}) {
        EXPECT_EQ(rs->value("ReportName").toString(), "One");
        EXPECT_EQ(errorNumber([&] { rs->setValue("ReportName", "Mine"); }),
                  EngineError::NotUpdatable);
        EXPECT_EQ(errorNumber([&] { rs->Delete(); }), EngineError::NotUpdatable);
        EXPECT_EQ(errorNumber([&] { rs->AddNew(); }), EngineError::NotUpdatable);
    }
    // The refused calls changed nothing.
    EXPECT_EQ(column(bob.server.Reporting()->Recordset(), "ReportName"),
              QStringList({"One", "Two"}));

    Server admin(db, "Admin", "");
    // An administrator's recordset is updatable, and Update writes through to the table.
    const auto rs = admin.server.Reporting()->Report(2);
    rs->setValue("ReportName", "Second");
    rs->Update();
    EXPECT_EQ(db.scalar("SELECT ReportName FROM ZADReporting WHERE ReportID = 2").toString(),
              "Second");
}

} // namespace
