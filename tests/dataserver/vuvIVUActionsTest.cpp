/*
 * Tests of the session's action functions against a real database. They cover building and sending
 * action rows to one user or a list, listing and testing a user's open actions, completing them,
 * access checks, and the errors raised once the Actions table is gone. Further fixtures switch the
 * external action system setting and the whole user and action data set, checking ZADConfig and
 * ZADProfiles afterwards. They also check that every refused or failed switch leaves both tables
 * as they were. The shared session fixture supplies users, logins, counts and error checks.
 */
#include "tests/dataserver/RelationSession.h"

#include "outside/redoda/DataConfig.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/riRozaVaroze.h"
#include "platform/data/Connection.h"
#include "platform/runtime/Runtime.h"
#include "platform/schema/SchemaDefinition.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>

namespace {

// Adds two ordinary users and reads this database's DBID. Actions whose ReferenceID equals it
// count as this database's.
class ActionsTest : public RelationSession
{
public:
    void SetUp() override
    {
        bob = addUser("Bob");
        carol = addUser("Carol");
        dbid = db.scalar("SELECT DBID FROM ZADConfig").toString();
    }

    // An action row as the senders fill it.
    std::shared_ptr<Recordset> notice(vuvIVU &session, const QString &assigneeId,
                                      const QString &subject)
    {
        // The row is left unsaved in AddNew state, for SendActions to store. Assignee is filled
        // with the ID as well, and a sent list replaces both fields.
        const auto rs = session.ActionRecord();
        rs->AddNew();
        rs->setValue("Subject", subject);
        rs->setValue("AssigneeID", assigneeId);
        rs->setValue("Assignee", assigneeId);
        rs->setValue("ReferenceID", dbid);
        rs->setValue("ActionType", 1);
        rs->setValue("DateOpened", rt::now());
        return rs;
    }

    /// An action stored directly; returns its ActionNumber.
    int addAction(const QString &assigneeId, const QString &referenceId, bool closed = false)
    {
        // The next number is one above the largest, or 1 in an empty table. A closed action gets a
        // fixed DateClosed, and an open one gets Null.
        const int number =
            db.scalar("SELECT COALESCE(MAX(ActionNumber), 0) + 1 FROM Actions").toInt();
        db.execute("INSERT INTO Actions (ActionNumber, AssigneeID, ReferenceID, Subject, "
                   "DateClosed) VALUES (?, ?, ?, 'stored', ?)",
                   {number, assigneeId, referenceId,
                    closed ? QVariant(QDateTime(QDate(2020, 1, 1), QTime(0, 0))) : nullValue()});
        return number;
    }

    QString bob;
    QString carol;
    QString dbid;
};

} // namespace

// ActionRecord needs no connection. Its columns match the Actions schema in count and order, and
// it starts with no rows.
TEST_F(ActionsTest, ActionRecordIsAnEmptyRowOfActionsWithoutADatabase)
{
    vuvIVU unconnected;
    const auto rs = unconnected.ActionRecord();
    const auto &fields = SchemaDefinition::table("Actions")->fields;
    ASSERT_EQ(rs->FieldCount(), fields.size());
    for (int i = 0; i < rs->FieldCount(); ++i) {
        EXPECT_EQ(rs->fieldInfo(i), fields[i]);
    }
    EXPECT_EQ(rs->RecordCount(), 0);
    rs->AddNew();
    rs->setValue("Subject", "Your approval is required");
    rs->setValue("ActionType", 1);
    EXPECT_EQ(rs->value("Subject").toString(), "Your approval is required");
}

// With a list, SendActions stores one action per listed user in list order, taking AssigneeID and
// Assignee from UserID and UserName. It returns an invalid QVariant and leaves the list at Eof and
// the row holding the last user.
TEST_F(ActionsTest, SentToSeveralUsersListedTestedAndCompleted)
{
    const auto admin = loginAdmin();
    const auto users = Recordset::inMemory({FieldInfo::make("UserID", FieldType::Text, 50),
                                            FieldInfo::make("UserName", FieldType::Text, 50)});
    for (const auto &[id, name] :
         {std::pair{bob, "Bob"}, {carol, "Carol"}, {QString("User1"), "Admin"}}) {
        users->AddNew();
        users->setValue("UserID", id);
        users->setValue("UserName", name);
        users->Update();
    }
    const auto row = notice(*admin, "nobody", "Revision approved");
    EXPECT_FALSE(admin->SendActions(*row, users.get()).isValid());
    EXPECT_TRUE(users->Eof());
    EXPECT_EQ(row->value("AssigneeID").toString(), "User1"); // the last user stays
    const auto sent =
        admin->GetRecordset("SELECT AssigneeID, Assignee FROM Actions ORDER BY ActionNumber");
    EXPECT_EQ(column(*sent, "AssigneeID"), QStringList({bob, carol, "User1"}));
    EXPECT_EQ(column(*sent, "Assignee"), QStringList({"Bob", "Carol", "Admin"}));

    // An empty user list sends nothing; without one the row goes to the assignee it names.
    const auto none = Recordset::inMemory({FieldInfo::make("UserID", FieldType::Text, 50),
                                           FieldInfo::make("UserName", FieldType::Text, 50)});
    // Three rows still exist, so the empty list added none. Without a list, `single` goes to Bob,
    // giving him two actions.
    admin->SendActions(*row, none.get());
    EXPECT_EQ(count("Actions"), 3);
    const auto single = notice(*admin, bob, "Single");
    admin->SendActions(*single);
    EXPECT_EQ(count("Actions", "AssigneeID = ?", {bob}), 2);

    // Bob lists and tests his own open actions of this database.
    addAction(bob, "ZAD010101000000"); // another database
    const int closed = addAction(bob, dbid, true);
    const auto session = login("Bob");
    QString me;
    EXPECT_EQ(session->GetActions(me)->RecordCount(), 2);
    EXPECT_EQ(me, bob);
    EXPECT_EQ(session->GetActions(me, true)->RecordCount(), 3);
    QString blank = "  ";
    EXPECT_TRUE(session->HasActions(blank));
    EXPECT_EQ(blank, bob);

    // Completing closes the action; the dates passed make no difference.
    const auto open = session->GetActions();
    QStringList numbers = column(*open, "ActionNumber");
    for (const QString &number : numbers)
        session->CompleteCloseAction(number, QDateTime(QDate(1999, 1, 1), QTime(0, 0)));
    EXPECT_FALSE(session->HasActions());
    EXPECT_EQ(session->GetActions(bob, true)->RecordCount(), 3);
    EXPECT_EQ(count("Actions", "DateCompleted IS NOT NULL AND ActionNumber <> ?", {closed}), 2);
    // The administrator can test other users: Carol still has her sent action, and Bob has none
    // left open.
    EXPECT_TRUE(admin->HasActions(carol));
    EXPECT_FALSE(admin->HasActions(bob));
}

// Action numbers given as text are read like numbers typed in: the number the text begins
// with, halves rounded to the even neighbour.
TEST_F(ActionsTest, ActionNumbersGivenAsText)
{
    // Actions 1 to 14. "12.5" rounds down to even 12 and "13.5" up to 14. "  3abc" skips the
    // blanks and drops the letters, and "12" and "12.5" close the same row.
    for (int i = 0; i < 14; ++i)
        addAction(bob, dbid);
    const auto session = login("Bob");
    const struct
    {
        const char *id;
        int number;
    } cases[] = {{"12", 12}, {"12.5", 12}, {"13.5", 14}, {"  3abc", 3}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        session->CompleteCloseAction(c.id, QDateTime::currentDateTime());
        EXPECT_EQ(db.scalar("SELECT DateClosed IS NOT NULL FROM Actions WHERE ActionNumber = ?",
                            {c.number})
                      .toInt(),
                  1);
    }
    EXPECT_EQ(count("Actions", "DateClosed IS NOT NULL"), 3); // 12 twice
    EXPECT_EQ(leadingWholeNumber("x", "test"), 0);
    // "-3.5" rounds to even -4. "1e12" is read with its exponent and exceeds the whole-number
    // range, raising Overflow.
    EXPECT_EQ(leadingWholeNumber("2.5", "test"), 2);
    EXPECT_EQ(leadingWholeNumber("-3.5", "test"), -4);
    EXPECT_EQ(dataErrorOf([] { leadingWholeNumber("1e12", "test"); }).number(),
              EngineError::Overflow);
}

// Users other than super users see and complete only their own actions.
TEST_F(ActionsTest, OnlyOwnActionsUnlessSuperUser)
{
    // Carol asking for Bob's list is denied, with GetActions as the source. Her completion of
    // Bob's action fails and closes nothing, while the administrator can do both.
    const int bobs = addAction(bob, dbid);
    addAction(carol, dbid);
    const auto session = login("Carol");
    const DataError listed = dataErrorOf([&] { session->GetActions(bob); });
    EXPECT_EQ(listed.number(), LoginProfile::AccessDenied);
    EXPECT_EQ(listed.source(), "GetActions");
    EXPECT_NE(
        dataErrorOf([&] { session->CompleteCloseAction(QString::number(bobs), {}); }).number(), 0);
    EXPECT_EQ(count("Actions", "DateClosed IS NOT NULL"), 0);

    const auto admin = loginAdmin();
    EXPECT_EQ(admin->GetActions(bob)->RecordCount(), 1);
    admin->CompleteCloseAction(QString::number(bobs), {});
    EXPECT_EQ(count("Actions", "DateClosed IS NOT NULL"), 1);
}

TEST_F(ActionsTest, ActionComponentUnavailable)
{
    const auto admin = loginAdmin();
    const auto row = notice(*admin, bob, "Unsent");
    // With the Actions table gone, each of the four calls raises its own number, 2524 to 2527,
    // with the same text. The sources differ, and two carry the "ZAD." prefix.
    db.execute("DROP TABLE Actions");
    const QString text = "Unable to connect to Action System";
    expectError(dataErrorOf([&] { admin->SendActions(*row); }), 2524, "ZAD.SendActions", text);
    expectError(dataErrorOf([&] { admin->GetActions(); }), 2525, "GetActions", text);
    expectError(dataErrorOf([&] { admin->HasActions(); }), 2526, "ZAD.HasActions", text);
    expectError(dataErrorOf([&] { admin->CompleteCloseAction("1", {}); }), 2527,
                "CompleteCloseAction", text);
}

// --- The external user and action data set --------------------------------------------------

class ExternalActionSystemTest : public RelationSession
{
public:
    // Null until a file has been accepted.
    QVariant location() { return db.scalar("SELECT UserDBLocation FROM ZADConfig"); }
    // Any non-zero value counts as switched on.
    bool external() { return db.scalar("SELECT ExternalActionSystem FROM ZADConfig").toInt() != 0; }
};

TEST_F(ExternalActionSystemTest, SwitchedOnForAUsableFileAndOff)
{
    // The path must fit the 50-character limit tested below. The file is a copy of a fresh
    // database.
    QTemporaryDir dir;
    const QString path = dir.filePath("it's.tdb"); // an apostrophe is only a character
    ASSERT_LE(path.size(), 50);
    {
        TestDatabase users("other.tdb", "Admin", {});
        ASSERT_TRUE(QFile::copy(users.path(), path));
    }
    const auto admin = loginAdmin();
    std::optional<DataError> error;
    EXPECT_TRUE(admin->SetExternalActionSystem(true, path, &error));
    EXPECT_FALSE(error.has_value());
    EXPECT_TRUE(external());
    EXPECT_EQ(location().toString(), path);

    // Switching off needs no path and leaves the stored location as it was.
    EXPECT_TRUE(admin->SetExternalActionSystem(false, {}, &error));
    EXPECT_FALSE(external());
    EXPECT_EQ(location().toString(), path); // the location stays
}

TEST_F(ExternalActionSystemTest, RefusedFilesWriteNothing)
{
    QTemporaryDir dir;
    const QString text = dir.filePath("notes.tdb");
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a database");
    }
    const QString noUsers = dir.filePath("empty.tdb");
    {
        Connection::create(noUsers)->execute("CREATE TABLE Other (x INTEGER)");
    }
    const QString prefix = "Unable to connect to external Database :\r\n";

    const auto admin = loginAdmin();
    // A missing file, a file that is not a database, and a database without users each fail. Every
    // error begins with the shared prefix.
    for (const QString &path : {dir.filePath("missing.tdb"), text, noUsers}) {
        SCOPED_TRACE(path.toStdString());
        std::optional<DataError> error;
        EXPECT_FALSE(admin->SetExternalActionSystem(true, path, &error));
        ASSERT_TRUE(error.has_value());
        EXPECT_NE(error->number(), 0);
        EXPECT_TRUE(error->description().startsWith(prefix)) << error->description().toStdString();
    }
    // A usable file whose path does not fit the setting, and the database itself, are refused
    // saying why.
    const QString longPath = dir.filePath(QString(60, 'x') + ".tdb");
    {
        TestDatabase users("other.tdb", "Admin", {});
        ASSERT_TRUE(QFile::copy(users.path(), longPath));
    }
    std::optional<DataError> error;
    EXPECT_FALSE(admin->SetExternalActionSystem(true, longPath, &error));
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->description().startsWith("The path of the external user/action datasource "
                                                "may be at most 50 characters long"))
        << error->description().toStdString();
    // Pointing the setting at this database is refused with its own text. An empty path gives 2550
    // with "Valid Connection String Required".
    EXPECT_FALSE(admin->SetExternalActionSystem(true, db.path(), &error));
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->description().contains("is this database itself"))
        << error->description().toStdString();
    EXPECT_FALSE(admin->SetExternalActionSystem(true, {}, &error));
    ASSERT_TRUE(error.has_value());
    expectError(*error, 2550, "SetExternalActionSystem",
                prefix + "Valid Connection String Required");
    // None of the refusals wrote anything: the flag is off and the location still Null.
    EXPECT_FALSE(external());
    EXPECT_TRUE(isNull(location()));
}

TEST_F(ExternalActionSystemTest, NeedsASuperUserOrAdministrator)
{
    TestDatabase users("other.tdb", "Admin", {});
    // Bob is in groups 1, 2 and 3, yet he is neither a super user nor an administrator, so both
    // directions are denied.
    addUser("Bob", {1, 2, 3});
    const auto session = login("Bob");
    for (bool on : {true, false}) {
        std::optional<DataError> error;
        EXPECT_FALSE(session->SetExternalActionSystem(on, users.path(), &error));
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->number(), LoginProfile::AccessDenied);
    }
    // The flag is set directly to check that Bob's refused switch-off leaves it on.
    db.execute("UPDATE ZADConfig SET ExternalActionSystem = -1");
    EXPECT_FALSE(session->SetExternalActionSystem(false));
    EXPECT_TRUE(external());
    EXPECT_TRUE(isNull(location()));
}

// --- Switching the user and action data set, with its profiles ----------------------------

class UserDataSetSwitchTest : public ExternalActionSystemTest
{
public:
    void SetUp() override
    {
        // Bob in group 1. The external data set also has its own first user, Outsider.
        bob = addUser("Bob", {1});
        // The external data set: its own first user and one more.
        externalGuest = external_.addUser("Guest", {}, std::nullopt);
        externalChief = external_.addUser("Chief", {}, std::nullopt);
    }

    /// True when `name` logs in to the database; `superUser` receives whether the user then
    /// holds the super users' rights.
    bool logsIn(const QString &name, bool *superUser = nullptr)
    {
        // Only a DataError from the login counts as refused, and any other exception passes on.
        try {
            const auto session = login(name);
            if (superUser)
                *superUser = session->DataServer()->Profile()->SuperUser();
            return true;
        } catch (const DataError &) {
            return false;
        }
    }

    QStringList profiles() const
    {
        QStringList rows;
        // Reads through a new connection so that only what is stored is seen, giving one
        // "UserID:GroupID" entry per profile.
        const auto rs =
            Connection::open(db.path())->openRecordset("SELECT UserID, GroupID FROM ZADProfiles");
        for (; !rs->Eof(); rs->MoveNext())
            rows << rs->value("UserID").toString() + ":" + rs->value("GroupID").toString();
        return rows;
    }

    // Created with Outsider as its first user.
    TestDatabase external_{"users.tdb", "Outsider", {}};
    QString bob, externalGuest, externalChief;
};

TEST_F(UserDataSetSwitchTest, ToAnExternalFileAndBackEveryUserLogsIn)
{
    ASSERT_LE(external_.path().size(), 50);
    const auto admin = loginAdmin();
    // The switch replaces all profiles with one for the chosen super user in group -1. It also
    // stores the location, sets the flag and the configuration label "True".
    admin->SwitchUserDataSet(true, external_.path(), externalChief);
    EXPECT_TRUE(external());
    EXPECT_EQ(location().toString(), external_.path());
    EXPECT_EQ(profiles(), QStringList({externalChief + ":-1"}));
    EXPECT_EQ(admin->DataServer()->Config()->Label("ExternalActionSystem"), "True");

    bool superUser = false;
    EXPECT_TRUE(logsIn("Chief", &superUser));
    EXPECT_TRUE(superUser);
    for (const QString name : {"Outsider", "Guest"}) {
        EXPECT_TRUE(logsIn(name, &superUser)) << name.toStdString();
        EXPECT_FALSE(superUser);
    }
    // Users of the database's own set cannot log in while the external one is in use.
    EXPECT_FALSE(logsIn("Bob")); // a user of the database's own set no longer

    // Back to the database's own users, by the new super user.
    const auto chief = login("Chief");
    // Switching back by Chief leaves only User1's profile in group -1. The database's own users
    // log in again and Chief no longer does.
    chief->SwitchUserDataSet(false, {}, "User1");
    EXPECT_FALSE(external());
    EXPECT_EQ(profiles(), QStringList({"User1:-1"}));
    EXPECT_TRUE(logsIn("Admin", &superUser));
    EXPECT_TRUE(superUser);
    EXPECT_TRUE(logsIn("Bob", &superUser));
    EXPECT_FALSE(superUser);
    EXPECT_FALSE(logsIn("Chief"));
}

TEST_F(UserDataSetSwitchTest, RefusedSwitchesChangeNothing)
{
    const QStringList before = profiles();
    const auto admin = loginAdmin();
    // A blank super user gives 2551, and one who is not a user of the new data set gives 2552.
    expectError(dataErrorOf([&] { admin->SwitchUserDataSet(true, external_.path(), " "); }), 2551,
                "SwitchUserDataSet",
                "A super user must be chosen from the users of the new user/action datasource.");
    expectError(dataErrorOf([&] { admin->SwitchUserDataSet(true, external_.path(), "User9"); }),
                2552, "SwitchUserDataSet",
                "The chosen super user is not a user of the new user/action datasource.");
    // A missing file fails with the connection prefix. Bob, lacking the rights, is denied before
    // anything else.
    const DataError missing = dataErrorOf(
        [&] { admin->SwitchUserDataSet(true, db.folder() + "/missing.tdb", externalChief); });
    EXPECT_TRUE(missing.description().startsWith("Unable to connect to external Database :"));
    EXPECT_EQ(
        dataErrorOf([&] { login("Bob")->SwitchUserDataSet(true, external_.path(), bob); }).number(),
        LoginProfile::AccessDenied);
    // The database itself, also under another spelling, would only lose every workgroup.
    const QString itself = db.folder() + "/./" + QFileInfo(db.path()).fileName();
    EXPECT_EQ(admin->userDataSetRefusal(external_.path()), "");
    EXPECT_TRUE(admin->userDataSetRefusal(itself).contains("is this database itself"));
    EXPECT_EQ(dataErrorOf([&] { admin->SwitchUserDataSet(true, itself, "User1"); }).description(),
              admin->userDataSetRefusal(itself));
    // After every refusal, the flag, location and profiles are as before.
    EXPECT_FALSE(external());
    EXPECT_TRUE(isNull(location()));
    EXPECT_EQ(profiles(), before);
}

TEST_F(UserDataSetSwitchTest, FailureMidwayLeavesTheOldDataSet)
{
    const QStringList before = profiles();
    const auto admin = loginAdmin();
    // Inserts into ZADProfiles fail, so the switch breaks after it has started writing profiles.
    failWrites("ZADProfiles", "INSERT");
    EXPECT_NE(dataErrorOf([&] {
                  admin->SwitchUserDataSet(true, external_.path(), externalChief);
              }).number(),
              0);
    // The flag, location, profiles and configuration label all keep the old data set, and its
    // users still log in.
    EXPECT_FALSE(external());
    EXPECT_TRUE(isNull(location()));
    EXPECT_EQ(profiles(), before);
    EXPECT_EQ(admin->DataServer()->Config()->Label("ExternalActionSystem"), "False");
    EXPECT_TRUE(logsIn("Bob"));
}
