/*
 * Tests DatabaseSettings against a TestDatabase by logging a session in, building the settings on
 * it, changing settings inside apply and then reading the five configuration rows straight from
 * the database. stored() snapshots every column as "Table.Column", and changed() lists the keys
 * whose value differs, so each test can state exactly which columns an apply wrote. Failures are
 * forced with triggers that abort an update or insert, to show that an apply stores all or nothing
 * and that the settings object then reports what is stored. login must run before settings is
 * used, because settings is rebuilt on the session that login creates.
 */
#include "app/settings/DatabaseSettings.h"

#include "dataserver/vuvIVU.h"
#include "outside/redoda/LoginProfile.h"
#include "platform/data/Connection.h"
#include "platform/data/DataError.h"
#include "platform/data/Recordset.h"
#include "platform/data/Value.h"
#include "tests/support/ErrorNumber.h"
#include "tests/support/TestDatabase.h"

#include <QMap>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The tables stored() reads. Only the recordset's current row is read, so each table is expected
// to hold a single configuration row.
const QStringList configTables = {"ZADConfig", "DocumentConfig", "ManualConfig", "RevisionConfig",
                                  "UserConfig"};

class DatabaseSettingsTest : public ::testing::Test
{
protected:
    // Every test starts as Admin, whose profile row has UserID 'User1', as the demotion in
    // OnlyASuperUserChangesTheSettings relies on.
    void SetUp() override { login("Admin"); }

    void login(const QString &name)
    {
        // Assigning the new session destroys the previous one, so settings must be rebuilt right
        // after, since it is constructed on the session object.
        session = std::make_unique<vuvIVU>();
        session->Login(name, {}, db.connectionString());
        // A fresh DatabaseSettings reads what is stored now, which is why tests call login again
        // after changing rows directly with db.execute.
        settings = std::make_unique<DatabaseSettings>(*session);
    }

    /// Every column of the five configuration rows, as "Table.Column".
    QMap<QString, QVariant> stored() const
    {
        QMap<QString, QVariant> values;
        // A separate connection on the database file, so the snapshot shows what is committed
        // rather than what the settings object holds in memory.
        const auto database = Connection::open(db.path());
        for (const QString &table : configTables) {
            const auto rs = database->openRecordset("SELECT * FROM " + table);
            for (int i = 0; i < rs->FieldCount(); ++i)
                values.insert(table + "." + rs->fieldInfo(i).name, rs->value(i));
        }
        return values;
    }

    static QStringList changed(const QMap<QString, QVariant> &before,
                               const QMap<QString, QVariant> &after)
    {
        QStringList columns;
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            // A key missing from before reads as an empty QVariant and so counts as changed. The
            // result follows QMap key order, so expected lists must be sorted:
            // "UserConfig.TypeUser03" comes before "UserConfig.User03".
            if (before.value(it.key()) != it.value())
                columns << it.key();
        }
        return columns;
    }

    /// Makes every update of `table` fail, to show that nothing is left half done.
    void failUpdates(const QString &table) const
    {
        // The trigger is named fail_<table> so a test can drop it again. RAISE(ABORT, ...) makes
        // the UPDATE statement fail with the message 'forced failure'.
        db.execute(QString("CREATE TRIGGER fail_%1 BEFORE UPDATE ON %1 BEGIN "
                           "SELECT RAISE(ABORT, 'forced failure'); END")
                       .arg(table));
    }

    int uncontrolledDocuments() const
    {
        // Controlled = 0 marks an uncontrolled document; rows inserted with -1 are not counted.
        return db.scalar("SELECT COUNT(*) FROM Documents WHERE Controlled = 0").toInt();
    }

    TestDatabase db;
    std::unique_ptr<vuvIVU> session;
    std::unique_ptr<DatabaseSettings> settings;
};

// Each setting, applied, writes its own columns and nothing else.
TEST_F(DatabaseSettingsTest, ApplyWritesExactlyWhatChanged)
{
    // The database is not reset between cases, so each case runs on what the earlier ones stored,
    // and a case's change must differ from the value stored at that moment to show up in
    // changed().
    const struct
    {
        const char *name;
        std::function<void(DatabaseSettings &)> change;
        QStringList columns;
    } cases[] = {
        {"company",
         [](DatabaseSettings &s) { s.setCompanyName("Acme"); },
         {"ZADConfig.CompanyName"}},
        {"document caption",
         [](DatabaseSettings &s) { s.setCaption(LabelTable::Document, "DocUser1", " Dept"); },
         {"DocumentConfig.DocUser1"}},
        {"manual caption",
         [](DatabaseSettings &s) { s.setCaption(LabelTable::Manual, "Manual", "Binder"); },
         {"ManualConfig.Manual"}},
        {"revision caption",
         [](DatabaseSettings &s) { s.setCaption(LabelTable::Revision, "RevUser2", "Ref"); },
         {"RevisionConfig.RevUser2"}},
        {"user caption and type",
         [](DatabaseSettings &s) {
             // Two setters in one apply; both columns appear, in key order.
             s.setCaption(LabelTable::User, "User03", "Shift");
             s.setUserFieldType(3, 2);
         },
         {"UserConfig.TypeUser03", "UserConfig.User03"}},
        {"empty user caption",
         [](DatabaseSettings &s) { s.setCaption(LabelTable::User, "Alias", ""); },
         {"UserConfig.Alias"}},
        {"sort order",
         [](DatabaseSettings &s) {
             // Toggling the current value guarantees a difference whatever the earlier cases left
             // in ProgramOptions.
             DocumentOptions options = s.documentOptions();
             options.sortByNumber = !options.sortByNumber;
             s.setDocumentOptions(options);
         },
         {"ZADConfig.ProgramOptions"}},
        {"owner right",
         [](DatabaseSettings &s) {
             DocumentOptions options = s.documentOptions();
             // The list entry at index 2 is checked below as the character at offset 2 of the
             // stored OwnerRights string.
             options.ownerRights[2].granted = true;
             s.setDocumentOptions(options);
         },
         {"ZADConfig.OwnerRights"}},
        {"action options",
         [](DatabaseSettings &s) {
             s.setActionOptions({ActionSending::Never, false, true, false});
         },
         {"ZADConfig.ProgramOptions"}},
        {"originator",
         [](DatabaseSettings &s) {
             // One call writes three columns: Originator, OriginatorID and UserDBLocation.
             s.setUserActionSettings({false, "/srv/users.tdb", Originator::ThisUser, "User1"});
         },
         {"ZADConfig.Originator", "ZADConfig.OriginatorID", "ZADConfig.UserDBLocation"}},
    };
    for (const auto &c : cases) {
        // Names the failing case in the gtest output, since all cases share one loop.
        SCOPED_TRACE(c.name);
        const auto before = stored();
        settings->apply([&] { c.change(*settings); });
        EXPECT_EQ(changed(before, stored()), c.columns);
    }
    // The leading space of " Dept" is kept, so captions are stored untrimmed.
    EXPECT_EQ(db.scalar("SELECT DocUser1 FROM DocumentConfig").toString(), " Dept");
    // An empty caption is stored as NULL rather than as an empty string.
    EXPECT_TRUE(isNull(db.scalar("SELECT Alias FROM UserConfig")));
    EXPECT_EQ(db.scalar("SELECT TypeUser03 FROM UserConfig").toInt(), 2);
    // The owner right set at list index 2 shows as "1" at offset 2 of the string.
    EXPECT_EQ(db.scalar("SELECT OwnerRights FROM ZADConfig").toString().mid(2, 1), "1");
}

TEST_F(DatabaseSettingsTest, ReadsTheStoredSettings)
{
    // A second database file whose path becomes UserDBLocation, so the external user data set can
    // be read.
    const TestDatabase users("users.tdb"); // its first user is an Admin too
    // The rights string has 31 characters with a single '1' as the second character; the read
    // expects only the right numbered 2 as granted. ExternalActionSystem = -1 is read back as
    // external.
    db.execute("UPDATE ZADConfig SET CompanyName = 'Acme', OwnerRights = ?, Originator = 1, "
               "OriginatorID = 'User1', ExternalActionSystem = -1, UserDBLocation = ?",
               {QString("0100") + QString(27, '0'), users.path()});
    // Each ProgramOptions string with the sending mode it must yield: the 8th character alone
    // gives Always, 8th and 9th give UserDecides, 9th alone or a NULL column give Never.
    const struct
    {
        QVariant options;
        ActionSending sending;
    } sendings[] = {{"00000001000", ActionSending::Always},
                    {"00000001100", ActionSending::UserDecides},
                    {"00000000100", ActionSending::Never}, // option 9 alone is "never"
                    {nullValue(), ActionSending::Never}};
    for (const auto &s : sendings) {
        db.execute("UPDATE ZADConfig SET ProgramOptions = ?", {s.options});
        // The direct update is only seen after a new login rebuilds the settings.
        login("Admin");
        EXPECT_EQ(settings->actionOptions().sending, s.sending)
            << s.options.toString().toStdString();
    }
    EXPECT_EQ(settings->companyName(), "Acme");
    const DocumentOptions options = settings->documentOptions();
    // 21 rights are listed even though the stored string is 31 characters long.
    ASSERT_EQ(options.ownerRights.size(), 21);
    // As configured: the super user's own blanket rights play no part.
    for (const OwnerRight &right : options.ownerRights)
        EXPECT_EQ(right.granted, right.number == 2) << right.number;
    const UserActionSettings userSettings = settings->userActionSettings();
    EXPECT_TRUE(userSettings.external);
    EXPECT_TRUE(settings->externalUserDataSet());
    EXPECT_EQ(userSettings.location, users.path());
    EXPECT_EQ(userSettings.originator, Originator::ThisUser);
    EXPECT_EQ(userSettings.originatorID, "User1");

    // 7 is outside the originator values the other tests use, and is read as no originator at all.
    db.execute("UPDATE ZADConfig SET Originator = 7");
    login("Admin");
    EXPECT_FALSE(settings->userActionSettings().originator.has_value());
}

TEST_F(DatabaseSettingsTest, ThisUserWithoutAUserIsTheGeneratingUser)
{
    // Originator 2 with an OriginatorID is the starting state for both applies below.
    db.execute("UPDATE ZADConfig SET Originator = 2, OriginatorID = 'User1'");
    login("Admin");
    settings->apply([&] {
        settings->setUserActionSettings({false, {}, Originator::GeneratingUser, {}});
    });
    EXPECT_EQ(db.scalar("SELECT OriginatorID FROM ZADConfig").toString(), "User1"); // kept
    settings->apply([&] {
        settings->setUserActionSettings({false, {}, Originator::ThisUser, {}});
    });
    // ThisUser with no user is stored as Originator 0, and the ID column is cleared to NULL.
    EXPECT_EQ(db.scalar("SELECT Originator FROM ZADConfig").toInt(), 0);
    EXPECT_TRUE(isNull(db.scalar("SELECT OriginatorID FROM ZADConfig")));
}

TEST_F(DatabaseSettingsTest, ForbiddingUncontrolledDocumentsControlsThemAll)
{
    // D1 is uncontrolled (0), D2 controlled (-1).
    db.execute("INSERT INTO Documents (DocumentID, Controlled) VALUES ('D1', 0), ('D2', -1)");
    DocumentOptions options = settings->documentOptions();
    options.allowUncontrolled = true;
    // Allowing uncontrolled documents leaves the existing documents as they are.
    settings->apply([&] { settings->setDocumentOptions(options); });
    EXPECT_EQ(uncontrolledDocuments(), 1);
    options.allowUncontrolled = false;
    // Forbidding them marks D1 controlled within the same apply.
    settings->apply([&] { settings->setDocumentOptions(options); });
    EXPECT_EQ(uncontrolledDocuments(), 0);
}

// A failure anywhere in an apply stores nothing of it, and the held rows show what is stored.
TEST_F(DatabaseSettingsTest, AFailedApplyStoresNothing)
{
    db.execute("INSERT INTO Documents (DocumentID, Controlled) VALUES ('D1', 0)");
    // The third setter below writes ManualConfig, so the failure comes after the company name and
    // document options have been set in the same apply.
    failUpdates("ManualConfig");
    const auto before = stored();
    DocumentOptions options = settings->documentOptions();
    options.allowUncontrolled = false;
    // errorNumber returns the number of the error the apply raised; any nonzero number means it
    // failed.
    EXPECT_NE(errorNumber([&] {
                  settings->apply([&] {
                      settings->setCompanyName("Acme");
                      settings->setDocumentOptions(options);
                      settings->setCaption(LabelTable::Manual, "Manual", "Binder");
                  });
              }),
              0);
    EXPECT_EQ(changed(before, stored()), QStringList());
    // The document control triggered by allowUncontrolled = false is undone along with the
    // settings.
    EXPECT_EQ(uncontrolledDocuments(), 1);
    // The getters report the stored values again, not the values set during the failed apply.
    EXPECT_EQ(settings->companyName(), "");
    EXPECT_EQ(settings->caption(LabelTable::Manual, "Manual"), "Manual");

    // Nothing is left pending for a later apply either.
    db.execute("DROP TRIGGER fail_ManualConfig");
    // An empty apply after the trigger is gone would store any change that had been kept in
    // memory; none is.
    settings->apply([] {});
    EXPECT_EQ(changed(before, stored()), QStringList());
}

// Another administrator's session stores settings while this one shows a page: the apply's
// store reads what is stored now, so that what it sets keeps their change of another caption
// of the row and of another option of the same option string.
TEST_F(DatabaseSettingsTest, TheStoreOfAnApplyKeepsWhatAnotherSessionStoredMeanwhile)
{
    // Loads the values the page shows before the other session writes.
    settings->refresh(); // the page is shown
    db.execute("UPDATE DocumentConfig SET DocUser1 = 'Their department'");
    // Sets the first five option characters to "11110" and keeps the rest, standing in for another
    // session's change.
    db.execute("UPDATE ZADConfig SET ProgramOptions = '11110' || substr(ProgramOptions, 6)");
    settings->apply([&] {
        settings->setCaption(LabelTable::Document, "DocUser2", "My category");
        DocumentOptions options = settings->documentOptions();
        options.sortByNumber = true;
        settings->setDocumentOptions(options);
    });
    EXPECT_EQ(db.scalar("SELECT DocUser1 || '/' || DocUser2 FROM DocumentConfig"),
              "Their department/My category");
    // The 5th character, set to 0 by the other session, must stay 0, and the 11th must be 1 after
    // sortByNumber is set here.
    EXPECT_EQ(db.scalar("SELECT substr(ProgramOptions, 5, 1) || substr(ProgramOptions, 11, 1) "
                        "FROM ZADConfig"),
              "01");
}

TEST_F(DatabaseSettingsTest, OnlyASuperUserChangesTheSettings)
{
    // Bob's group has rights 1, 2, 3, 114 and 130 but is not a super user group.
    db.addUser("Bob", {}, db.addGroup("Everything but super", {1, 2, 3, 114, 130}));
    EXPECT_TRUE(MayChangeSettings(session.get()));
    login("Bob");
    EXPECT_FALSE(MayChangeSettings(session.get()));
    // A null session is refused as well.
    EXPECT_FALSE(MayChangeSettings(nullptr));
    const auto before = stored();
    // The refusal comes from apply as an error numbered AccessDenied, for any setter.
    EXPECT_EQ(errorNumber([&] { settings->apply([&] { settings->setCompanyName("Bob's"); }); }),
              LoginProfile::AccessDenied);
    EXPECT_EQ(errorNumber([&] { settings->apply([&] { settings->setActionOptions({}); }); }),
              LoginProfile::AccessDenied);

    // A super user who is demoted while the window is open is refused as well.
    login("Admin");
    // Demoted directly in the database after the login, so the check must be made again when the
    // apply runs.
    db.execute("UPDATE ZADProfiles SET GroupID = 0 WHERE UserID = 'User1'");
    EXPECT_EQ(errorNumber([&] {
                  settings->apply([&] { settings->setCaption(LabelTable::User, "User00", "x"); });
              }),
              LoginProfile::AccessDenied);
    // None of the three refused applies stored anything.
    EXPECT_EQ(changed(before, stored()), QStringList());
}

// The switch of the user data set goes with the rest of the apply, or not at all.
TEST_F(DatabaseSettingsTest, TheSwitchIsPartOfTheApply)
{
    // The user data set file whose first user is "Outsider".
    TestDatabase users("users.tdb", "Outsider");
    // Aborts every insert into ZADProfiles, so the switch fails after the company name has been
    // set in the same apply.
    db.execute("CREATE TRIGGER fail_profiles BEFORE INSERT ON ZADProfiles BEGIN "
               "SELECT RAISE(ABORT, 'forced failure'); END");
    const auto before = stored();
    EXPECT_NE(errorNumber([&] {
                  settings->apply([&] { settings->setCompanyName("Acme"); },
                                  UserDataSetSwitch{true, users.path(), "User1"});
              }),
              0);
    EXPECT_EQ(changed(before, stored()), QStringList());
    EXPECT_FALSE(settings->externalUserDataSet());
    // The profiles table keeps its single row.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM ZADProfiles").toInt(), 1);

    db.execute("DROP TRIGGER fail_profiles");
    settings->apply([&] { settings->setCompanyName("Acme"); },
                    UserDataSetSwitch{true, users.path(), "User1"});
    // With the trigger gone, the same apply stores the company name and the switch together.
    EXPECT_TRUE(settings->externalUserDataSet());
    EXPECT_EQ(changed(before, stored()),
              QStringList({"ZADConfig.CompanyName", "ZADConfig.ExternalActionSystem",
                           "ZADConfig.UserDBLocation"}));
}

} // namespace
