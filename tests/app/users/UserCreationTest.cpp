/*
 * Checks creating a user from the new-user entries against a database the fixture builds. A
 * successful creation writes the user row, a profile in the chosen workgroup, and hard and
 * electronic copies. A failing or refused step leaves the Users, ZADProfiles and Personals tables
 * as they were. A template user is found only by their exact whole name, matched without regard to
 * letter case and without wildcards. Each test logs in the fixture's creator through the session
 * base class and passes the session and its users recordset to the creation functions.
 */
#include "app/users/UserCreation.h"
#include "dataserver/vuvIvuUser.h"
#include "outside/redoda/LoginProfile.h"
#include "tests/dataserver/RelationSession.h"

namespace {

/// A database with a manual holding two controlled documents, a third document, and a creator
/// who may create users, change workgroups and release copies, but is no super user.
class UserCreation : public RelationSession
{
protected:
    // Documents D1 and D2 go into manual M1, so a copy of the manual becomes one copy per
    // document. D3 stays outside any manual, giving a document that is copied on its own.
    void SetUp() override
    {
        addDocument("D1");
        addDocument("D2");
        addDocument("D3");
        addManual("M1", "Handbook", {"D1", "D2"});
        // The workgroup's ID is kept so tests can put users into it and compare their profiles
        // with it.
        editors = db.addGroup("Editors", {urViewDocumentList});
        addUser("Creator", {urCreateNewUser, urChangeUsersWorkGroup, urReleaseDocumentsToUsers,
                            urReleaseManualsToUsers, urAddDocumentsToOthersPersonalLists,
                            urAddManualsToOthersPersonalLists});
    }

    QString create(vuvIVU &session, const NewUserEntries &entries)
    {
        // CreateUser takes the users recordset beside the session, so the recordset is read from
        // the same session that creates the user.
        const auto users = session.User()->Records(-1);
        return CreateUser(session, *users, entries);
    }

    /// Nothing of a new user is in the file: the users, profiles and copies as before.
    void expectNothingAdded()
    {
        // These are the counts the fixture leaves: two users with a profile each and no copies.
        // Any row left by a failed creation would raise one of them.
        EXPECT_EQ(count("Users"), 2);
        EXPECT_EQ(count("ZADProfiles"), 2);
        EXPECT_EQ(count("Personals"), 0);
    }

    int editors = 0;
};

TEST_F(UserCreation, TheUserWithProfileWorkgroupAndCopies)
{
    auto session = login("Creator");
    // Fields in order: name, alias, email, password, title, workgroup, hard copies, electronic
    // copies. The queries below check the alias, title and email by position.
    NewUserEntries entries{"Nina O'Neil", "nina",  "nina@example.com", "s3cret",
                           "Clerk",       editors, {"MM1", "DD3"},     {"DD1"}};
    const QString id = create(*session, entries);

    EXPECT_EQ(count("Users",
                    "UserID = ? AND UserName = ? AND Alias = 'nina' AND Title = 'Clerk' "
                    "AND Email = 'nina@example.com'",
                    {id, "Nina O'Neil"}),
              1);
    EXPECT_EQ(count("ZADProfiles", "UserID = ? AND GroupID = ?", {id, editors}), 1);
    // "MM1" names the whole manual M1, so it yields two hard copies, one for D1 and one for D2.
    EXPECT_EQ(count("Personals", "UserID = ? AND HardCopy <> 0 AND ManualID = 'M1'", {id}), 2);
    EXPECT_EQ(count("Personals", "UserID = ? AND HardCopy <> 0 AND DocumentID = 'D3'", {id}), 1);
    // D1 also comes as an electronic copy, a separate row with HardCopy = 0, even though it is
    // among M1's hard copies.
    EXPECT_EQ(count("Personals", "UserID = ? AND HardCopy = 0 AND DocumentID = 'D1'", {id}), 1);
    vuvIVU nina;
    // Logging in with the new name and password shows the password was stored in a form the login
    // accepts.
    EXPECT_NO_THROW(nina.Login("Nina O'Neil", "s3cret", db.connectionString()));
}

TEST_F(UserCreation, AFailureAtAnyStepLeavesNoUser)
{
    auto session = login("Creator");
    const NewUserEntries entries{"Nina", {}, {}, {}, {}, editors, {"DD3"}, {"DD1"}};

    // Only inserts into Personals fail, so any user or profile row written for the new user must
    // be undone with them.
    failWrites("Personals", "INSERT");
    EXPECT_THROW(create(*session, entries), DataError);
    expectNothingAdded();

    // A refused step is a failure too: the creator may not make a super user.
    db.execute("DROP TRIGGER fail_Personals_INSERT");
    NewUserEntries superUser = entries;
    // A workgroup of -1 asks for a super user, which the creator's rights do not allow.
    superUser.workgroup = -1;
    EXPECT_EQ(dataErrorOf([&] { create(*session, superUser); }).number(),
              LoginProfile::AccessDenied);
    expectNothingAdded();

    // A copy that may not be released: an uncontrolled document.
    addDocument("U1", false);
    // "DU1" names the uncontrolled document U1 as a hard copy, which may not be released.
    NewUserEntries uncontrolled = entries;
    uncontrolled.hardCopies = QStringList{"DU1"};
    EXPECT_THROW(create(*session, uncontrolled), DataError);
    expectNothingAdded();
}

TEST_F(UserCreation, ATemplateIsFoundByItsWholeName)
{
    // The template user has a title, a workgroup, two manual copies, one document hard copy and
    // one electronic copy.
    const QString pat = db.addUser("Pat Sample", {}, editors);
    db.execute("UPDATE Users SET Title = 'Inspector' WHERE UserID = ?", {pat});
    addCopy(pat, "D1", "M1", true, "0001");
    addCopy(pat, "D2", "M1", true, "0001");
    addCopy(pat, "D3", "0", true);
    addCopy(pat, "D2", "0", false);
    // A user whose name holds a LIKE wildcard and who has no profile row.
    const QString noProfile = db.addUser("Pat%", {}, std::nullopt);
    auto session = login("Creator");
    const auto users = session->GetRecordset("SELECT UserID, UserName, Title FROM Users");

    const std::optional<TemplateUser> found = ReadTemplateUser(*session, *users, "PAT SAMPLE");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->workgroup, editors);
    EXPECT_EQ(found->Title, "Inspector");
    // Each manual copy row adds its own "MM1", so the two rows of M1 give two entries, and the D3
    // hard copy gives "DD3".
    EXPECT_EQ(found->hardCopies, (QStringList{"MM1", "MM1", "DD3"}));
    EXPECT_EQ(found->electronicCopies, (QStringList{"DD2"}));

    // Wildcards, a prefix and a trailing space all fail, so the name is compared whole and
    // literally.
    for (const char *pattern : {"Pat*", "Pat_Sample", "Pat", "%", "Pat Sample "})
        EXPECT_FALSE(ReadTemplateUser(*session, *users, pattern)) << pattern;
    const std::optional<TemplateUser> literal = ReadTemplateUser(*session, *users, "Pat%");
    ASSERT_TRUE(literal);
    // With no profile row the workgroup is an empty optional, not zero.
    EXPECT_FALSE(literal->workgroup); // no profile row
}

} // namespace
