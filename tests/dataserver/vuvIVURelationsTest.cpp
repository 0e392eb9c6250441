/*
 * Tests how a session relates documents to manuals, owners and approvers, and how the document,
 * user and manual record classes pass those changes on, all against a RelationSession fixture
 * database. A parameterized matrix crosses six relation changes with five actors. It checks which
 * mix of user right, ownership and owner right lets a change through, and which refusal number,
 * source and text stop it otherwise. Other tests cover copies that follow a document into and out
 * of a manual, and refusals caused by the state of the records. They also cover writes from a
 * session whose record another session deleted, approval order, all-or-nothing storage when a
 * write fails, and identifiers that hold quote and wildcard characters.
 */
#include "tests/dataserver/RelationSession.h"

#include "dataserver/vuvIVUManual.h"
#include "dataserver/vuvIVURevision.h"
#include "dataserver/vuvIvuDocument.h"
#include "dataserver/vuvIvuUser.h"
#include "outside/redoda/WorkgroupList.h"
#include "outside/redoda/riRozaVaroze.h"
#include "outside/vavuvi/UserServer.h"

#include <functional>

namespace {

using RelationsTest = RelationSession;

// Refusal texts the matrix expects when an actor lacks the right; both owner cases share
// OwnersRefused.
const char *const AddToManualRefused =
    "Unable to add document to manual due to user access restrictions";
const char *const RemoveFromManualRefused =
    "Unable to remove document from manual due to user access restrictions";
const char *const OwnersRefused =
    "Unable to add user to documents owner list due to user access restrictions";
const char *const ApproversRefused =
    "You do not have the right to assign or remove approvers for this document";

// One change of a relation of document "D1", with the rights that allow it.
struct RightsCase
{
    // Prefix of the generated test name, joined by the name generator with the actor's index.
    const char *name;
    // Right given to the actor as a user when the Actor has userRight set; each add and remove
    // pair shares one number.
    int userRight;
    // Right handed to owners through setOwnerRights when the Actor has ownerRight set.
    int ownerRight;
    // Error number that is expected together with source and text whenever the change is refused.
    int refusal;
    const char *source;
    const char *text;
    // Shapes the database so that the change can succeed.
    std::function<void(RelationSession &)> prepare;
    // The call under test, made through the actor's logged-in session.
    std::function<void(vuvIVU &)> change;
};

// The actor of a rights scenario.
struct Actor
{
    // Text only; the generated test name uses the actor's index, not this.
    const char *name;
    // Whether the actor is created with the case's user right.
    bool userRight;
    // Whether the actor is written into Owners for D1 before logging in.
    bool owner;
    // Whether owners are given the case's owner right.
    bool ownerRight;
    // Expected outcome: true exactly when the actor has the user right, or is an owner while
    // owners hold the owner right.
    bool passes;
};

// Five actors, crossed with six cases, give 30 tests. Owner right without ownership is refused,
// and so is ownership without the owner right.
const Actor Actors[] = {
    {"no right", false, false, false, false},
    {"user right", true, false, false, true},
    {"owner with owner right", false, true, true, true},
    {"owner without owner right", false, true, false, false},
    {"owner right but no owner", false, false, true, false},
};

// Prepare step for the adding cases, which need no rows beyond the document and the manual.
const auto nothing = [](RelationSession &) {};

// Each removing case first inserts the row it removes, so the only refusal left to hit is the
// missing right, not a missing relation.
const RightsCase RightsCases[] = {
    {"AddToManual", 100, 10, 2529, "DocumentManualRelation", AddToManualRefused, nothing,
     [](vuvIVU &s) { s.DocumentManualRelation("M1", "D1"); }},
    {"RemoveFromManual", 101, 11, 2528, "DocumentManualRelation", RemoveFromManualRefused,
     [](RelationSession &s) {
         s.db.execute("INSERT INTO ManualContents (ManualID, DocumentID, Position) "
                      "VALUES ('M1', 'D1', 100)");
     },
     [](vuvIVU &s) { s.DocumentManualRelation("M1", "D1", true); }},
    {"AddOwner", 106, 15, 2530, "OwnsRelation", OwnersRefused, nothing,
     [](vuvIVU &s) { s.OwnsRelation("D1", "User1"); }},
    // Removing is refused with the words for adding.
    {"RemoveOwner", 106, 15, 2530, "OwnsRelation", OwnersRefused,
     [](RelationSession &s) {
         s.db.execute("INSERT INTO Owners (DocumentID, UserID) VALUES ('D1', 'User1')");
     },
     [](vuvIVU &s) { s.OwnsRelation("D1", "User1", true); }},
    {"AddApprover", 107, 16, 2532, "ApprovesRelation", ApproversRefused, nothing,
     [](vuvIVU &s) { s.ApprovesRelation("D1", "User1"); }},
    {"RemoveApprover", 107, 16, 2532, "ApprovesRelation", ApproversRefused,
     [](RelationSession &s) {
         s.db.execute("INSERT INTO Routing (UserID, DocumentID) VALUES ('User1', 'D1')");
     },
     [](vuvIVU &s) { s.ApprovesRelation("D1", "User1", true); }},
};

// Fixture whose parameter is (index into RightsCases, index into Actors), both produced by Combine
// below.
class RelationRights : public RelationSession,
                       public ::testing::WithParamInterface<std::tuple<int, int>>
{
};

} // namespace

// Each change under each actor: the user right passes, and so does ownership of the document
// while owners hold the owner right; nothing else does.
TEST_P(RelationRights, Matrix)
{
    // Parameter 0 picks the change, parameter 1 the actor.
    const RightsCase &c = RightsCases[std::get<0>(GetParam())];
    const Actor &a = Actors[std::get<1>(GetParam())];
    addDocument("D1");
    addManual("M1", "Manual");
    // Runs after D1 and M1 exist, since the rows it inserts name them.
    c.prepare(*this);
    // An actor without the user right is created with no rights at all.
    const QString actor = a.userRight ? addUser("Actor", {c.userRight}) : addUser("Actor");
    if (a.owner)
        db.execute("INSERT INTO Owners (DocumentID, UserID) VALUES ('D1', ?)", {actor});
    if (a.ownerRight)
        setOwnerRights({c.ownerRight});
    const auto session = login("Actor");
    // A refused change must fail with the case's number, source and text; a passing one must not
    // throw at all.
    if (a.passes)
        EXPECT_NO_THROW(c.change(*session));
    else
        expectError(dataErrorOf([&] { c.change(*session); }), c.refusal, c.source, c.text);
}

// Each (change, actor) pair becomes one test, named by the change followed by the actor's index
// into Actors. For example, RemoveOwner_3 is RemoveOwner under the owner without owner right.
INSTANTIATE_TEST_SUITE_P(AllChanges, RelationRights,
                         ::testing::Combine(::testing::Range(0, int(std::size(RightsCases))),
                                            ::testing::Range(0, int(std::size(Actors)))),
                         [](const auto &info) {
                             return std::string(RightsCases[std::get<0>(info.param)].name) + "_" +
                                    std::to_string(std::get<1>(info.param));
                         });

TEST_F(RelationsTest, ManualCopiesFollowTheDocumentInAndOut)
{
    // Keeps D1's current revision number, which every copy made on entry must carry.
    const int revision = addDocument("D1");
    // M1 already holds D0, and three users hold copies of M1 through D0: two numbered hard copies
    // and one listed entry with copy number -1.
    addManual("M1", "Manual", {"D0"});
    addCopy("User2", "D0", "M1", true, "0001");
    addCopy("User3", "D0", "M1", true, "0002");
    addCopy("User4", "D0", "M1", false, "-1");
    addCopy("User2", "D1", "0", true); // released by itself
    const auto admin = loginAdmin();

    // Starts at -1 so the check below shows that the call wrote the count back.
    qint32 affected = -1;
    EXPECT_TRUE(admin->DocumentManualRelation("M1", "D1", false, affected));
    // One new copy of D1 per holder of M1, so 3; User2's own release of D1 is not among them.
    EXPECT_EQ(affected, 3);
    const auto copies =
        admin->GetRecordset("SELECT UserID, HardCopy, CopyNumber, RevisionID FROM Personals "
                            "WHERE ManualID = 'M1' AND DocumentID = 'D1' ORDER BY UserID");
    // Each new row copies user, copy number and hard-copy flag from that holder's D0 row, ordered
    // by user.
    EXPECT_EQ(column(*copies, "UserID"), QStringList({"User2", "User3", "User4"}));
    EXPECT_EQ(column(*copies, "CopyNumber"), QStringList({"0001", "0002", "-1"}));
    EXPECT_EQ(column(*copies, "HardCopy"), QStringList({"true", "true", "false"}));
    EXPECT_EQ(column(*copies, "RevisionID"), QStringList(3, QString::number(revision)));
    // An added document is placed at position 100.
    EXPECT_EQ(db.scalar("SELECT Position FROM ManualContents WHERE DocumentID = 'D1'").toInt(),
              100);

    // Removing reports the same three copies, which it deletes.
    EXPECT_TRUE(admin->DocumentManualRelation("M1", "D1", true, affected));
    EXPECT_EQ(affected, 3);
    EXPECT_EQ(count("ManualContents", "DocumentID = 'D1'"), 0);
    EXPECT_EQ(count("Personals", "DocumentID = 'D1'"), 1); // its own release stays
    // The copies of D0 are untouched by moving D1 out.
    EXPECT_EQ(count("Personals", "DocumentID = 'D0'"), 3);
}

TEST_F(RelationsTest, ManualNobodyHoldsGetsNoCopiesAndPositionIsAlways100)
{
    addDocument("D1");
    addManual("M1", "Manual");
    // Fills positions 1 to 120, so X99 already sits at 100. The new entry still gets 100 rather
    // than a free or last position.
    for (int i = 0; i < 120; ++i)
        db.execute(
            "INSERT INTO ManualContents (ManualID, DocumentID, Position) VALUES ('M1', ?, ?)",
            {QString("X%1").arg(i), i + 1});
    const auto admin = loginAdmin();
    qint32 affected = -1;
    EXPECT_TRUE(admin->DocumentManualRelation("M1", "D1", false, affected));
    // Nobody holds a copy of M1, so no Personals rows are made.
    EXPECT_EQ(affected, 0);
    EXPECT_EQ(db.scalar("SELECT Position FROM ManualContents WHERE DocumentID = 'D1'").toInt(),
              100);
}

TEST_F(RelationsTest, RefusalsOfState)
{
    addDocument("D1");
    // D1 is controlled with a revision, Free is added uncontrolled, and NoRev is controlled
    // without a current revision, as the refusal texts below require.
    addDocument("Free", false);
    addDocument("NoRev", true, false);
    addManual("M1", "Manual", {"D1"});
    addManual("M2", "Other manual");
    // A user who is neither owner nor approver of D1, for the not owner and not approver cases.
    const QString other = addUser("Other");
    db.execute("INSERT INTO Owners (DocumentID, UserID) VALUES ('D1', 'User1')");
    db.execute("INSERT INTO Routing (UserID, DocumentID) VALUES ('User1', 'D1')");
    const auto admin = loginAdmin();

    const QString uncontrolled =
        "This Document is uncontrolled.  Only Controlled documents may be added to a manual.";
    const QString noRevision = "Only Documents with a current revision may be added to a manual";
    const QString noApprovalList =
        "This document is uncontrolled.  Only controlled documents have approval lists.)";
    struct Case
    {
        const char *name;
        std::function<void()> call;
        int number;
        const char *source;
        QString text;
    };
    // Each case is refused by the state of the records. Removing an uncontrolled or revisionless
    // document is refused the same way as adding it.
    const Case cases[] = {
        {"already in manual", [&] { admin->DocumentManualRelation("M1", "D1"); }, 2506,
         "DocumentManualRelation", "The Document is already in this manual"},
        {"not in manual", [&] { admin->DocumentManualRelation("M2", "D1", true); }, 2507,
         "DocumentManualRelation", "The Document is not part of the manual"},
        {"uncontrolled into manual", [&] { admin->DocumentManualRelation("M1", "Free"); }, 2513,
         "DocumentManualRelation", uncontrolled},
        {"uncontrolled out of manual", [&] { admin->DocumentManualRelation("M1", "Free", true); },
         2513, "DocumentManualRelation", uncontrolled},
        {"no current revision", [&] { admin->DocumentManualRelation("M1", "NoRev"); }, 2514,
         "DocumentManualRelation", noRevision},
        {"no current revision, removing",
         [&] { admin->DocumentManualRelation("M1", "NoRev", true); }, 2514,
         "DocumentManualRelation", noRevision},
        {"already owner", [&] { admin->OwnsRelation("D1", "User1"); }, 2508, "OwnsReleation",
         "This user is already an owner of this document"},
        {"not owner", [&] { admin->OwnsRelation("D1", other, true); }, 2509, "OwnsRelation",
         "This user is not an owner of this document"},
        {"already approver", [&] { admin->ApprovesRelation("D1", "User1"); }, 2510,
         "ApprovesRelation", "This user is already in the approval list for this document"},
        {"uncontrolled approver", [&] { admin->ApprovesRelation("Free", "User1"); }, 2511,
         "ApprovesRelation", noApprovalList},
        {"uncontrolled approver, removing", [&] { admin->ApprovesRelation("Free", "User1", true); },
         2511, "ApprovesRelation", noApprovalList},
        {"not approver", [&] { admin->ApprovesRelation("D1", other, true); }, 2512,
         "ApprovesRelation", "This user is not in the approval list for this document"},
    };
    for (const Case &c : cases) {
        // Names the failing case in the test output.
        SCOPED_TRACE(c.name);
        expectError(dataErrorOf(c.call), c.number, c.source, c.text);
    }
    // No refused call changed anything: only the rows set up above remain.
    EXPECT_EQ(count("ManualContents"), 1);
    EXPECT_EQ(count("Owners"), 1);
    EXPECT_EQ(count("Routing"), 1);
}

// Two sessions on one file: a window still open on a document that another session deleted
// relates nothing to it and gives it no revision.
TEST_F(RelationsTest, NothingIsAddedToADocumentAnotherSessionDeleted)
{
    addDocument("D1");
    addManual("M1", "Manual");
    // This session logs in while D1 still exists; a second admin session then deletes it.
    const auto window = loginAdmin();
    loginAdmin()->Document()->Delete("D1", true);
    // Counts are taken after the deletion, so any row a refused call leaves behind shows up as a
    // change.
    const QList<int> before{count("Owners"), count("Routing"), count("Personals"),
                            count("ManualContents"), count("Revisions")};
    // Receives a release number from the release calls; its value does not matter here.
    qint32 release = 0;
    vuvIvuDocument &document = *window->Document();
    const std::pair<const char *, std::function<void()>> cases[] = {
        {"owner", [&] { document.AddOwner("D1", "User2"); }},
        {"approver", [&] { document.AddApprover("D1", "User2"); }},
        {"hard copy", [&] { document.ReleaseCopy("D1", "User2", release); }},
        {"personal list", [&] { document.AddUser("D1", "User2", release); }},
        {"manual", [&] { document.IntoManual("D1", "M1"); }},
        {"revision",
         [&] {
             window->Revision()->Add("D1", "<<New Revision>>", {}, {}, {}, {}, false, "User1", {});
         }},
    };
    for (const auto &[name, call] : cases) {
        SCOPED_TRACE(name);
        // Each call must fail with RecordDeleted instead of creating a row or a revision.
        EXPECT_EQ(dataErrorOf(call).number(), EngineError::RecordDeleted);
    }
    EXPECT_EQ((QList<int>{count("Owners"), count("Routing"), count("Personals"),
                          count("ManualContents"), count("Revisions")}),
              before);
}

// One write of a session into a record that another session deleted.
using Write = std::pair<const char *, std::function<void()>>;

// Two sessions on one file: each write is refused as one into the record `what` that is gone,
// nothing of any of them is stored, and nothing hangs on what was deleted.
void expectRefusedAsGone(RelationSession &test, const QString &what,
                         std::initializer_list<Write> writes)
{
    // Counts the six tables a refused write could touch, in a fixed order so two snapshots compare
    // as lists.
    const auto rows = [&test] {
        QList<int> counts;
        for (const char *table :
             {"ManualContents", "Personals", "Owners", "Routing", "ZADProfiles", "ZADGroups"})
            counts << test.count(table);
        return counts;
    };
    const QList<int> before = rows();
    for (const auto &[name, write] : writes) {
        SCOPED_TRACE(name);
        const DataError refusal = dataErrorOf(write);
        // Both the number and the wording that names the kind of record are checked.
        EXPECT_EQ(refusal.number(), EngineError::RecordDeleted);
        EXPECT_EQ(refusal.description(), "This " + what + " no longer exists: it was deleted.");
    }
    EXPECT_EQ(rows(), before);
    // db.soundness() must still return ok once every write has been refused.
    EXPECT_EQ(test.db.soundness(), "ok");
}

TEST_F(RelationsTest, NothingIsWrittenIntoAManualAnotherSessionDeleted)
{
    const QString holder = addUser("Holder");
    addDocument("D1");
    addDocument("D2");
    addManual("M1", "Manual", {"D1"});
    // A hard copy numbered 0001, so the copy number change and the collection have a record to aim
    // at.
    addCopy(holder, "D1", "M1", true, "0001");
    const auto window = loginAdmin();
    // A second session deletes M1 while window stays logged in.
    loginAdmin()->Manual()->Delete("M1");
    vuvIVUManual &manual = *window->Manual();
    vuvIvuUser &user = *window->User();
    // Covers the manual's writes, from contents and ordering to copies and its list of users.
    expectRefusedAsGone(
        *this, "manual",
        {
            {"contents", [&] { manual.AddDocument("M1", "D2"); }},
            {"document into the manual", [&] { window->Document()->IntoManual("D2", "M1"); }},
            {"hard copy", [&] { manual.ReleaseCopy("M1", holder, "0002"); }},
            {"copy to a user", [&] { user.ReleaseMan(holder, "M1", true); }},
            {"personal list", [&] { manual.AddUser("M1", holder); }},
            {"copy number", [&] { manual.ChangeCopyNumber("M1", "0001", "0005"); }},
            {"order", [&] { manual.RepositionContents("M1", "D1", 1); }},
            {"document out", [&] { manual.RemoveDocument("M1", "D1"); }},
            {"copy collected", [&] { manual.CollectCopy("M1", holder, "0001"); }},
            {"off the list", [&] { manual.RemoveUser("M1", holder); }},
        });
}

TEST_F(RelationsTest, NothingIsWrittenIntoAUserAnotherSessionDeleted)
{
    const QString gone = addUser("Gone");
    addDocument("D1");
    addManual("M1", "Manual", {"D1"});
    // Gone owns D1 before the deletion, which gives the unset-owner write a target.
    db.execute("INSERT INTO Owners (DocumentID, UserID) VALUES ('D1', ?)", {gone});
    const auto window = loginAdmin();
    loginAdmin()->User()->DeleteUser(gone);
    qint32 release = 0;
    vuvIvuDocument &document = *window->Document();
    vuvIVUManual &manual = *window->Manual();
    vuvIvuUser &user = *window->User();
    expectRefusedAsGone(*this, "user",
                        {
                            {"hard copy", [&] { document.ReleaseCopy("D1", gone, release); }},
                            {"personal list", [&] { document.AddUser("D1", gone, release); }},
                            {"owner", [&] { document.AddOwner("D1", gone); }},
                            {"approver", [&] { document.AddApprover("D1", gone); }},
                            {"manual copy", [&] { manual.ReleaseCopy("M1", gone, "0001"); }},
                            {"manual on the list", [&] { manual.AddUser("M1", gone); }},
                            {"document released", [&] { user.ReleaseDoc(gone, "D1", true); }},
                            {"manual released", [&] { user.ReleaseMan(gone, "M1", false); }},
                            {"made owner", [&] { user.SetOwner(gone, "D1"); }},
                            {"made approver", [&] { user.SetApprover(gone, "D1"); }},
                            {"no longer owner", [&] { user.UnSetOwner(gone, "D1"); }},
                            {"workgroup", [&] { user.ChangeWorkGroup(gone, "0"); }},
                            {"password", [&] { window->MainUser()->SetPassword(gone, "secret"); }},
                        });
}

TEST_F(RelationsTest, NothingIsWrittenIntoAWorkgroupAnotherSessionDeleted)
{
    // Creates group Staff with the rights list {100} and keeps its id.
    const int staff = db.addGroup("Staff", {100});
    const QString member = addUser("Member");
    const auto window = loginAdmin();
    // Read before the group is deleted, as a window open on the user list would hold them.
    const auto users = window->User()->Records(-1);
    loginAdmin()->DataServer()->Groups()->DeleteGroup(staff);
    UserRecordValues moved;
    moved.UserName = "Member";
    // Moves Member into the deleted group through the saved record.
    moved.WorkgroupID = staff;
    expectRefusedAsGone(
        *this, "workgroup",
        {
            {"member", [&] { window->User()->ChangeWorkGroup(member, QString::number(staff)); }},
            {"saved with the user", [&] { window->User()->SaveUserRecord(*users, member, moved); }},
            {"rights",
             [&] {
                 // Even setting the rights of the deleted group must be refused.
                 window->DataServer()->Groups()->SetAccess(staff, TestDatabase::accessString({1}));
             }},
        });
}

TEST_F(RelationsTest, OwnersAndApproversComeAndGo)
{
    addDocument("D1");
    const QString user = addUser("Owner");
    const auto admin = loginAdmin();
    EXPECT_TRUE(admin->OwnsRelation("D1", user));
    EXPECT_TRUE(admin->ApprovesRelation("D1", user));
    EXPECT_EQ(count("Owners", "DocumentID = 'D1' AND UserID = ?", {user}), 1);
    // The first approver gets list order 1.
    EXPECT_EQ(db.scalar("SELECT ListOrder FROM Routing WHERE DocumentID = 'D1'"), 1.0);
    // Identifiers compare without regard to letter case, as everywhere in the database.
    EXPECT_TRUE(admin->OwnsRelation("D1", user.toLower(), true));
    EXPECT_TRUE(admin->ApprovesRelation("D1", user, true));
    EXPECT_EQ(count("Owners"), 0);
    EXPECT_EQ(count("Routing"), 0);
}

TEST_F(RelationsTest, ANewApproverComesLastInTheOrderOfApproval)
{
    addDocument("D1");
    const QString first = addUser("First");
    const QString late = addUser("Late");
    const QString later = addUser("Later");
    // Orders as a move leaves them (halves), or none at all, as lists of older files hold.
    const struct
    {
        QVariant first, late;
    } cases[] = {{16.5, 33}, {2.25, 2.25}, {QVariant(), QVariant()}};
    const auto admin = loginAdmin();
    for (const auto &c : cases) {
        // Each case starts from a Routing table holding only First and Late.
        db.execute("DELETE FROM Routing");
        db.execute("INSERT INTO Routing (DocumentID, UserID, ListOrder) VALUES ('D1', ?, ?), "
                   "('D1', ?, ?)",
                   {first, c.first, late, c.late});
        // Later must land after Late whatever Late's order is: a fraction, one equal to First's,
        // or no order at all.
        ASSERT_TRUE(admin->ApprovesRelation("D1", later));
        QStringList order;
        const auto approvers = admin->Document()->Approvers("D1");
        // Reads the approvers in the order Approvers returns them.
        for (; !approvers->Eof(); approvers->MoveNext())
            order << fieldText(approvers->value("UserID"));
        // The message names Late's order, so a failing case can be told apart.
        EXPECT_EQ(order, QStringList({first, late, later})) << c.late.toString().toStdString();
    }
}

TEST_F(RelationsTest, ContentsAndCopiesChangeTogetherOrNotAtAll)
{
    addDocument("D1");
    addManual("M1", "Manual", {"D0"});
    addCopy("User2", "D0", "M1", true, "0001");
    const auto admin = loginAdmin();

    // Makes inserts into Personals fail, so adding D1 to M1 fails while creating User2's copy.
    failWrites("Personals", "INSERT");
    EXPECT_NE(dataErrorOf([&] { admin->DocumentManualRelation("M1", "D1"); }).number(), 0);
    // No contents row may remain from the failed add.
    EXPECT_EQ(count("ManualContents", "DocumentID = 'D1'"), 0);

    // Removes the insert failure so the next add succeeds.
    db.execute("DROP TRIGGER fail_Personals_INSERT");
    ASSERT_TRUE(admin->DocumentManualRelation("M1", "D1"));
    // Now deletes from Personals fail, so removing D1 must leave both its contents row and its
    // copy in place.
    failWrites("Personals", "DELETE");
    EXPECT_NE(dataErrorOf([&] { admin->DocumentManualRelation("M1", "D1", true); }).number(), 0);
    EXPECT_EQ(count("ManualContents", "DocumentID = 'D1'"), 1);
    EXPECT_EQ(count("Personals", "DocumentID = 'D1'"), 1);
}

TEST_F(RelationsTest, HostileIdentifiersAreValuesOnly)
{
    // Identifiers with quotes, a wildcard and a comment marker must be stored and matched as exact
    // values.
    const QString document = "D1' OR '1'='1";
    addDocument(document);
    addDocument("D2");
    addManual("M'1", "Manual 100%");
    db.execute("INSERT INTO Users (UserID, UserName) VALUES (?, 'Hostile')", {"x%' --"});
    const auto admin = loginAdmin();
    EXPECT_TRUE(admin->OwnsRelation(document, "x%' --"));
    EXPECT_TRUE(admin->DocumentManualRelation("M'1", document));
    // Counting with bound parameters finds exactly the rows written under the hostile ids.
    EXPECT_EQ(count("Owners", "DocumentID = ? AND UserID = ?", {document, "x%' --"}), 1);
    EXPECT_EQ(count("ManualContents", "ManualID = ?", {"M'1"}), 1);
}

// --- The record classes forward to the session ----------------------------------------------

TEST_F(RelationsTest, DocumentForwarders)
{
    addDocument("D1");
    addManual("M1", "Manual");
    const QString holder = addUser("Holder");
    const auto admin = loginAdmin();
    // Each record-class call is checked by the rows it leaves, then undone.
    vuvIvuDocument &documents = *admin->Document();

    EXPECT_TRUE(documents.IntoManual("D1", "M1"));
    EXPECT_TRUE(documents.AddOwner("D1", holder));
    EXPECT_TRUE(documents.AddApprover("D1", holder));
    // Filled by ReleaseCopy and AddUser with the ReleaseID of the row each makes; the removing
    // calls take these ids back.
    qint32 hardCopy = 0;
    qint32 entry = 0;
    EXPECT_TRUE(documents.ReleaseCopy("D1", holder, hardCopy));
    EXPECT_TRUE(documents.AddUser("D1", holder, entry));
    EXPECT_EQ(count("ManualContents", "ManualID = 'M1' AND DocumentID = 'D1'"), 1);
    EXPECT_EQ(count("Owners", "DocumentID = 'D1' AND UserID = ?", {holder}), 1);
    EXPECT_EQ(count("Routing", "DocumentID = 'D1' AND UserID = ?", {holder}), 1);
    // HardCopy tells the two kinds of Personals row apart.
    EXPECT_EQ(count("Personals", "ReleaseID = ? AND HardCopy <> 0", {hardCopy}), 1);
    EXPECT_EQ(count("Personals", "ReleaseID = ? AND HardCopy = 0", {entry}), 1);

    EXPECT_TRUE(documents.CollectCopy(hardCopy));
    EXPECT_TRUE(documents.RemoveUser(entry));
    EXPECT_TRUE(documents.OutofManual("D1", "M1"));
    EXPECT_TRUE(documents.RemoveApprover("D1", holder));
    EXPECT_TRUE(documents.RemoveOwner("D1", holder));
    // Every relation made above is gone again.
    for (const char *table : {"ManualContents", "Owners", "Routing", "Personals"})
        EXPECT_EQ(count(table), 0) << table;
}

TEST_F(RelationsTest, UserForwarders)
{
    addDocument("D1");
    addDocument("D2");
    addManual("M1", "Manual", {"D1", "D2"});
    const QString holder = addUser("Holder");
    const auto admin = loginAdmin();
    vuvIvuUser &users = *admin->User();

    // SetOwner returns its result as a QVariant holding true.
    EXPECT_EQ(users.SetOwner(holder, "D1"), QVariant(true));
    EXPECT_EQ(count("Owners", "DocumentID = 'D1' AND UserID = ?", {holder}), 1);
    EXPECT_TRUE(users.UnSetOwner(holder, "D1"));
    EXPECT_EQ(users.SetApprover(holder, "D1"), QVariant(true));
    EXPECT_EQ(count("Routing", "DocumentID = 'D1' AND UserID = ?", {holder}), 1);
    EXPECT_TRUE(users.UnSetApprover(holder, "D1"));
    // Owner and approver rows are both removed again.
    EXPECT_EQ(count("Owners") + count("Routing"), 0);

    // ReleaseDoc returns the ReleaseID of the hard copy it made.
    const qint32 release = users.ReleaseDoc(holder, "D1", true);
    EXPECT_EQ(
        count("Personals", "ReleaseID = ? AND UserID = ? AND HardCopy <> 0", {release, holder}), 1);
    // The release number given as text is read like a number typed in.
    EXPECT_TRUE(users.ReturnDoc(QString::number(release) + ".4 "));
    EXPECT_EQ(count("Personals"), 0);
    // Text that reads as no number is refused with 2518.
    expectError(dataErrorOf([&] { users.ReturnDoc("abc"); }), 2518, "DocumentUserRelation",
                "Unable to return released document without ReleaseID");

    // Manual copies take the next copy number, for either kind.
    EXPECT_EQ(users.ReleaseMan(holder, "M1", true), "0001");
    EXPECT_EQ(users.ReleaseMan(holder, "M1", true), "0002");
    // M1 holds D1 and D2, so every release here makes two Personals rows, one per document.
    const QString listed = users.ReleaseMan(holder, "M1", false);
    EXPECT_EQ(count("Personals", "HardCopy = 0 AND CopyNumber = ?", {listed}), 2);
    // Returning copy 0001 removes its two rows and leaves the two of copy 0002.
    EXPECT_TRUE(users.ReturnMan(holder, "M1", true, "0001"));
    EXPECT_EQ(count("Personals", "HardCopy <> 0"), 2);
    // Without a copy number, the remaining hard copies of M1 go; the false call then takes the
    // listed entry.
    EXPECT_TRUE(users.ReturnMan(holder, "M1", true));
    EXPECT_TRUE(users.ReturnMan(holder, "M1", false));
    EXPECT_EQ(count("Personals"), 0);
}

TEST_F(RelationsTest, ManualForwarders)
{
    addDocument("D1");
    addDocument("D2");
    addManual("M1", "Manual", {"D1"});
    const QString holder = addUser("Holder");
    const QString reader = addUser("Reader");
    const auto admin = loginAdmin();
    vuvIVUManual &manuals = *admin->Manual();

    // M1 now holds D1 and D2, so each copy or list entry below makes two rows.
    EXPECT_TRUE(manuals.AddDocument("M1", "D2"));
    EXPECT_TRUE(manuals.ReleaseCopy("M1", holder, "0007"));
    EXPECT_EQ(count("Personals", "UserID = ? AND CopyNumber = '0007' AND HardCopy <> 0", {holder}),
              2);
    EXPECT_TRUE(manuals.AddUser("M1", reader));
    // A list entry is not a hard copy and carries copy number -1.
    EXPECT_EQ(count("Personals", "UserID = ? AND CopyNumber = '-1' AND HardCopy = 0", {reader}), 2);
    // Taking D2 out drops its contents row and every copy of it.
    EXPECT_TRUE(manuals.RemoveDocument("M1", "D2"));
    EXPECT_EQ(count("ManualContents"), 1);
    EXPECT_EQ(count("Personals", "DocumentID = 'D2'"), 0);
    EXPECT_TRUE(manuals.RemoveUser("M1", reader));
    // Collecting copy 0007 removes its last row, leaving Personals empty.
    EXPECT_TRUE(manuals.CollectCopy("M1", holder, "0007"));
    EXPECT_EQ(count("Personals"), 0);
}
