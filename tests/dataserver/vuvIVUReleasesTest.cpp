/*
 * Tests releasing document and manual copies to users and taking them back, through the session
 * methods DocumentUserRelation, ManualUserRelation and Releases. Each test builds its data with
 * the RelationSession helpers (documents, manuals, users, Personals rows), then logs in and reads
 * the outcome back by counting or selecting Personals rows. A parameterized matrix crosses every
 * release kind with every kind of actor to check which rights let a change through and which
 * refusal comes back. Further tests cover hard copies against personal-list entries, refusals of
 * documents and manuals, copy numbering of manuals (also with two threads waiting on a held write
 * lock), and filtering the list of releases by holder, manual, document and stored queries.
 */
#include "tests/dataserver/RelationSession.h"

#include "dataserver/vuvIVUManual.h"
#include "dataserver/vuvIvuUser.h"
#include "platform/data/LockWait.h"
#include "platform/data/Transaction.h"

#include <QScopeGuard>
#include <functional>
#include <future>
#include <latch>
#include <mutex>

using ReleasesTest = RelationSession;

namespace {

// --- Rights of single-document and manual releases ------------------------------------------

enum class Member { Document, Manual };

// One release or return, and the rights that decide it.
struct ReleaseCase
{
    // Becomes the first half of each generated test name, such as "ReleaseDocument_NoRight".
    const char *name;
    Member member;
    // True for a hard copy, false for an entry on a personal list; passed through unchanged to the
    // relation call.
    bool hardCopy;
    // True when the case takes a row away; the test then seeds that row first so there is
    // something to remove.
    bool remove;
    // Given to the UserRight actor; holding it passes the change for a holder other than the
    // actor.
    int userRight;
    // Handed to setOwnerRights only for the OwnerWithOwnerRight actor; every manual case leaves it
    // 0, so owners never pass there.
    int ownerRight;   // 0: no owner path
    int ownListRight; // 0: no own-list right
    // The description expected with error 2531 whenever the own-list refusal does not apply.
    const char *refusal;
    // Only read when ownListRight is not 0, so the null entries of the hard-copy cases are never
    // compared.
    const char *ownListRefusal;
};

// Eight cases; the first test parameter indexes this array.
const ReleaseCase ReleaseCases[] = {
    {"ReleaseDocument", Member::Document, true, false, 102, 12, 0,
     "You do not have the right to release documents to users", nullptr},
    {"CollectDocument", Member::Document, true, true, 103, 13, 0,
     "You do not have the right to collect documents from users", nullptr},
    {"AddDocumentToList", Member::Document, false, false, 108, 20, 130,
     "You do not have the right to add documents to other user's personal lists",
     "You do not have the right to add documents to your personal list"},
    {"RemoveDocumentFromList", Member::Document, false, true, 110, 21, 131,
     "You do not have the right to remove documents from other user's personal lists",
     "You do not have the right to remove documents from your personal list"},
    {"ReleaseManual", Member::Manual, true, false, 104, 0, 0,
     "You do not have the right to release manuals to users", nullptr},
    {"CollectManual", Member::Manual, true, true, 105, 0, 0,
     "You do not have the right to collect manuals from users", nullptr},
    {"AddManualToList", Member::Manual, false, false, 109, 0, 130,
     "You do not have the right to add manuals to other user's personal lists",
     " You do not have the right to add manuals to your personal list"},
    {"RemoveManualFromList", Member::Manual, false, true, 111, 0, 131,
     "You do not have the right to remove manuals from other user's personal lists",
     " You do not have the right to remove manuals from your personal list"},
};

// Who acts, and on whose copy.
enum class Actor {
    // Acts on a separate holder's copy with no right at all.
    NoRight,
    // Acts on a separate holder's copy holding the case's userRight.
    UserRight,
    // Listed in Owners for D1; owners also get the case's ownerRight when it is not 0.
    OwnerWithOwnerRight,
    // Listed in Owners for D1, but owner rights are never set.
    OwnerWithoutOwnerRight,
    // Is the holder, and holds the case's own-list right when the case has one; otherwise holds
    // none.
    OwnList,
    // Is the holder and holds no right.
    OwnListWithoutRight
};

// Must list every Actor so that ValuesIn covers each one in the matrix.
const Actor Actors[] = {Actor::NoRight,
                        Actor::UserRight,
                        Actor::OwnerWithOwnerRight,
                        Actor::OwnerWithoutOwnerRight,
                        Actor::OwnList,
                        Actor::OwnListWithoutRight};

const char *actorName(Actor actor)
{
    // Indexed by the enum's value, so the order must match the declaration of Actor.
    const char *names[] = {
        "NoRight", "UserRight",          "OwnerWithOwnerRight", "OwnerWithoutOwnerRight",
        "OwnList", "OwnListWithoutRight"};
    return names[int(actor)];
}

// Fixture whose parameter is (index into ReleaseCases, actor); the empty body only joins the two
// bases.
class ReleaseRights : public RelationSession,
                      public ::testing::WithParamInterface<std::tuple<int, Actor>>
{
};

} // namespace

// The user right of the case passes for any holder; ownership of the document passes while
// owners hold the owner right (documents only); the own personal list needs the own-list
// right. Every refusal is 2531 with the text of its case.
TEST_P(ReleaseRights, Matrix)
{
    const ReleaseCase &c = ReleaseCases[std::get<0>(GetParam())];
    const Actor actor = std::get<1>(GetParam());
    // Both members need something to release: M1 holds D1, so a manual release has one document
    // row.
    addDocument("D1");
    addManual("M1", "Manual", {"D1"});

    // Typed empty rights list, used for every actor that gets no right.
    std::initializer_list<int> none{};
    const bool ownList = actor == Actor::OwnList || actor == Actor::OwnListWithoutRight;
    QString actorId;
    // Only UserRight, and OwnList with a non-zero own-list right, log in holding a right; e.g.
    // OwnList on ReleaseDocument (ownListRight 0) gets none.
    if (actor == Actor::UserRight)
        actorId = addUser("Actor", {c.userRight});
    else if (actor == Actor::OwnList && c.ownListRight != 0)
        actorId = addUser("Actor", {c.ownListRight});
    else
        actorId = addUser("Actor", none);
    // For own-list actors the holder is the actor, so the change targets their own list.
    const QString holder = ownList ? actorId : addUser("Holder");
    const bool owner =
        actor == Actor::OwnerWithOwnerRight || actor == Actor::OwnerWithoutOwnerRight;
    // Ownership is always a row for D1, even in manual cases, which therefore test owners against
    // manual rights.
    if (owner)
        db.execute("INSERT INTO Owners (DocumentID, UserID) VALUES ('D1', ?)", {actorId});
    // Skipped when ownerRight is 0, so an owner of a manual case still lacks any right that could
    // pass.
    if (actor == Actor::OwnerWithOwnerRight && c.ownerRight != 0)
        setOwnerRights({c.ownerRight});

    qint32 release = 0;
    // Removals need the row to exist: a document row has manual "0"; a manual row carries copy
    // "0001", the number the manual call names below.
    if (c.remove) {
        release = c.member == Member::Document ? addCopy(holder, "D1", "0", c.hardCopy)
                                               : addCopy(holder, "D1", "M1", c.hardCopy, "0001");
    }
    const auto session = login("Actor");
    const auto change = [&] {
        if (c.member == Member::Document) {
            QString document = "D1";
            // The release id is 0 when adding and the seeded row's id when removing; the document
            // is a named variable because the call takes it by reference.
            session->DocumentUserRelation(document, holder, c.hardCopy, c.remove, release);
        } else {
            session->ManualUserRelation("M1", holder, c.hardCopy, "0001", c.remove);
        }
    };

    // Mirrors the rules in the comment above the test: e.g. CollectManual with OwnerWithOwnerRight
    // has ownerRight 0 and is refused, while AddDocumentToList with OwnList has 130 and passes.
    const bool passes = actor == Actor::UserRight ||
                        (actor == Actor::OwnerWithOwnerRight && c.ownerRight != 0) ||
                        (actor == Actor::OwnList && c.ownListRight != 0);
    if (passes) {
        EXPECT_NO_THROW(change());
        // A passed add leaves its one row; a passed removal leaves none.
        EXPECT_EQ(count("Personals"), c.remove ? 0 : 1);
        return;
    }
    const QString source =
        c.member == Member::Document ? "DocumentUserRelation" : "ManualUserRelation";
    // E.g. AddManualToList with OwnListWithoutRight expects the own-list text, while ReleaseManual
    // with the same actor (no own-list right) expects the general refusal.
    const bool ownListRefusal = actor == Actor::OwnListWithoutRight && c.ownListRight != 0;
    expectError(dataErrorOf(change), 2531, source, ownListRefusal ? c.ownListRefusal : c.refusal);
    // A refused change leaves Personals as seeded: one row for removals, none for adds.
    EXPECT_EQ(count("Personals"), c.remove ? 1 : 0);
}

// Eight cases by six actors give 48 tests.
INSTANTIATE_TEST_SUITE_P(AllReleases, ReleaseRights,
                         ::testing::Combine(::testing::Range(0, int(std::size(ReleaseCases))),
                                            ::testing::ValuesIn(Actors)),
                         [](const auto &info) {
                             return std::string(ReleaseCases[std::get<0>(info.param)].name) + "_" +
                                    actorName(std::get<1>(info.param));
                         });

// The own list is the logged-in user's own only when the identifiers are equal in letter case.
TEST_F(ReleasesTest, OwnListNeedsTheExactUserId)
{
    addDocument("D1");
    // 130 is the own-list right of the add cases, so only the actor's own list can pass.
    addUser("Actor", {130});
    const auto session = login("Actor");
    QString document = "D1";
    qint32 release = 0;
    expectError(dataErrorOf([&] {
                    // "user2" differs from the expected own id only in letter case, so it counts
                    // as another user's list and is refused.
                    session->DocumentUserRelation(document, "user2", false, false, release);
                }),
                2531, "DocumentUserRelation",
                "You do not have the right to add documents to other user's personal lists");
    // With the identifier in its exact case the own-list right applies and the entry is added.
    EXPECT_TRUE(session->DocumentUserRelation(document, "User2", false, false, release));
}

// --- Single documents -----------------------------------------------------------------------

TEST_F(ReleasesTest, HardCopiesRepeatAndPersonalEntriesDoNot)
{
    const int revision = addDocument("D1");
    const QString holder = addUser("Holder");
    const auto admin = loginAdmin();
    QString document = "D1";
    qint32 first = 0;
    qint32 second = 0;
    // Each hard copy is a new row, so two identical calls both succeed.
    ASSERT_TRUE(admin->DocumentUserRelation(document, holder, true, false, first));
    ASSERT_TRUE(admin->DocumentUserRelation(document, holder, true, false, second));
    // The release id is returned through the last argument; distinct rows give distinct ids.
    EXPECT_NE(first, second);
    for (qint32 release : {first, second}) {
        EXPECT_EQ(admin->ReleaseValue(release, "UserID").toString(), holder);
        // The hard copy records the revision addDocument reported, and manual "0" marks a document
        // released by itself.
        EXPECT_EQ(admin->ReleaseValue(release, "RevisionID").toInt(), revision);
        EXPECT_EQ(admin->ReleaseValue(release, "ManualID").toString(), "0");
        EXPECT_TRUE(admin->ReleaseValue(release, "HardCopy").toBool());
    }

    qint32 entry = 0;
    ASSERT_TRUE(admin->DocumentUserRelation(document, holder, false, false, entry));
    // A personal-list entry stores no revision.
    EXPECT_TRUE(isNull(admin->ReleaseValue(entry, "RevisionID")));
    EXPECT_FALSE(admin->ReleaseValue(entry, "HardCopy").toBool());
    qint32 again = 0;
    // Unlike hard copies, a second entry for the same holder and document is refused with 2519.
    expectError(
        dataErrorOf([&] { admin->DocumentUserRelation(document, holder, false, false, again); }),
        2519, "DocumentUserRelation", "This document is already in this users personal list");
    // Two hard copies plus one entry.
    EXPECT_EQ(count("Personals"), 3);
}

TEST_F(ReleasesTest, HardCopiesNeedAControlledDocumentWithACurrentRevision)
{
    // "Free" is expected to be refused as uncontrolled and "NoRev" as having no current revision.
    addDocument("Free", false);
    addDocument("NoRev", true, false);
    const QString holder = addUser("Holder");
    const auto admin = loginAdmin();
    const QString uncontrolled = "This is an uncontrolled document.  Only controlled documents "
                                 "may be released to users";
    const QString noRevision = "Only Documents with a current revision may be released to users.";
    qint32 release = 0;
    QString document = "Free";
    expectError(
        dataErrorOf([&] { admin->DocumentUserRelation(document, holder, true, false, release); }),
        2515, "DocumentUserRelation", uncontrolled);
    document = "Unknown";
    // An unknown document fails with the engine's RecordDeleted number rather than a numbered
    // refusal.
    EXPECT_EQ(dataErrorOf([&] {
                  admin->DocumentUserRelation(document, holder, true, false, release);
              }).number(),
              EngineError::RecordDeleted);
    document = "NoRev";
    expectError(
        dataErrorOf([&] { admin->DocumentUserRelation(document, holder, true, false, release); }),
        2516, "DocumentUserRelation", noRevision);
    // Personal-list entries are not tested.
    for (const QString id : {"Free", "NoRev"}) {
        document = id;
        EXPECT_TRUE(admin->DocumentUserRelation(document, holder, false, false, release));
    }

    // Collecting a hard copy of a document that has become uncontrolled is refused too.
    addDocument("D1");
    document = "D1";
    ASSERT_TRUE(admin->DocumentUserRelation(document, holder, true, false, release));
    // The document turns uncontrolled only after its copy was released.
    db.execute("UPDATE Documents SET Controlled = 0 WHERE DocumentID = 'D1'");
    document.clear();
    // Neither document nor holder is named; the release id alone identifies the row to collect.
    expectError(
        dataErrorOf([&] { admin->DocumentUserRelation(document, {}, true, true, release); }), 2515,
        "DocumentUserRelation", uncontrolled);
    EXPECT_EQ(document, "D1"); // filled from the release
}

TEST_F(ReleasesTest, ReturningNeedsAReleaseThatExists)
{
    // 103 is the collect-document right of the matrix's CollectDocument case.
    addUser("Collector", {103});
    const auto session = login("Collector");
    QString document;
    // No release with this id exists.
    qint32 release = 4711;
    expectError(
        dataErrorOf([&] { session->DocumentUserRelation(document, {}, true, true, release); }),
        2517, "DocumentUserRelation", "That release is no longer present in system");
    // The refusal comes before anything is read into the document argument.
    EXPECT_TRUE(document.isEmpty());
    // Zero counts as no ReleaseID and gets its own refusal, 2518.
    release = 0;
    expectError(
        dataErrorOf([&] { session->DocumentUserRelation(document, {}, true, true, release); }),
        2518, "DocumentUserRelation", "Unable to return released document without ReleaseID");
}

// Removing a release tests the rights on the release that is really removed: a user who may
// only take entries off the own list cannot remove another user's copy by its ReleaseID.
TEST_F(ReleasesTest, ReturningTestsTheRightsOnTheReleaseItself)
{
    addDocument("D1");
    // 131 is the own-list remove right, and the actor holds nothing else.
    const QString actor = addUser("Actor", {131});
    const int othersCopy = addCopy("User1", "D1", "0", true);
    const int othersEntry = addCopy("User1", "D1", "0", false);
    const int ownEntry = addCopy(actor, "D1", "0", false);
    const auto session = login("Actor");

    QString document = "D1";
    qint32 release = othersCopy;
    // The arguments claim a list entry on the actor's list, but the stored row is another user's
    // hard copy, so the collect refusal of that row applies.
    expectError(
        dataErrorOf([&] { session->DocumentUserRelation(document, actor, false, true, release); }),
        2531, "DocumentUserRelation", "You do not have the right to collect documents from users");
    release = othersEntry;
    // The stored row is another user's entry, so the refusal for other users' lists applies.
    expectError(
        dataErrorOf([&] { session->DocumentUserRelation(document, actor, false, true, release); }),
        2531, "DocumentUserRelation",
        "You do not have the right to remove documents from other user's personal lists");
    // Both refusals removed nothing.
    EXPECT_EQ(count("Personals"), 3);

    // The own entry goes, even when the caller names no holder.
    document.clear();
    release = ownEntry;
    // The holder comes from the stored row, which is the actor's own.
    EXPECT_TRUE(session->DocumentUserRelation(document, {}, false, true, release));
    EXPECT_EQ(count("Personals", "ReleaseID = ?", {ownEntry}), 0);
    EXPECT_EQ(count("Personals"), 2);
}

// A release is stored as one whole row and named by the id its insert gave it.
TEST_F(ReleasesTest, AReleaseIsInsertedWhole)
{
    addDocument("D1");
    const QString holder = addUser("Holder");
    // Refuses any insert lacking DocumentID or naming another user, so the row must carry all its
    // fields at insert time.
    db.execute(QString("CREATE TRIGGER whole_rows BEFORE INSERT ON Personals "
                       "WHEN NEW.DocumentID IS NULL OR NEW.UserID <> '%1' "
                       "BEGIN SELECT RAISE(ABORT, 'partial row'); END")
                   .arg(holder));
    // Refuses any later update, so nothing may be filled in after the insert.
    db.execute("CREATE TRIGGER no_updates BEFORE UPDATE ON Personals "
               "BEGIN SELECT RAISE(ABORT, 'row changed after insert'); END");
    const auto admin = loginAdmin();
    QString document = "D1";
    qint32 release = 0;
    ASSERT_TRUE(admin->DocumentUserRelation(document, holder, true, false, release));
    // Only one row exists, so its ReleaseID must be the id handed back.
    EXPECT_EQ(release, db.scalar("SELECT ReleaseID FROM Personals").toInt());

    // A refused insert leaves no row behind.
    failWrites("Personals", "INSERT");
    // Only a non-zero error number is required.
    EXPECT_NE(dataErrorOf([&] {
                  admin->DocumentUserRelation(document, holder, false, false, release);
              }).number(),
              0);
    // The failed insert added nothing to the one row already stored.
    EXPECT_EQ(count("Personals"), 1);
}

TEST_F(ReleasesTest, ReleaseValueReadsOneFieldOfARelease)
{
    // The helper's returned id is used directly; the test expects no row with id release + 1.
    const int release = addCopy("User2", "D1", "0", true);
    const auto admin = loginAdmin();
    // The field name is matched regardless of letter case.
    EXPECT_EQ(admin->ReleaseValue(release, "documentid").toString(), "D1");
    // A missing release gives an invalid QVariant rather than an error.
    EXPECT_FALSE(admin->ReleaseValue(release + 1, "DocumentID").isValid());
    // Field names are looked up among the fields of Personals, never placed into SQL.
    for (qint32 id : {release, release + 1}) {
        EXPECT_EQ(
            dataErrorOf([&] { admin->ReleaseValue(id, "DocumentID FROM Users --"); }).number(),
            EngineError::ItemNotFound);
    }
}

// --- Manuals --------------------------------------------------------------------------------

TEST_F(ReleasesTest, AManualCopyIsOneRowPerDocumentWithARow)
{
    QMap<QString, int> revisions;
    for (const QString id : {"D1", "D2", "D3", "D4"})
        revisions[id] = addDocument(id);
    // "Gone" has no document, so it is expected to produce no row.
    addManual("M1", "Manual", {"D1", "D2", "D3", "D4", "Gone"});
    const QString holder = addUser("Holder");
    const auto admin = loginAdmin();

    // One row per existing document: D1 to D4, each with its own revision.
    EXPECT_TRUE(admin->ManualUserRelation("M1", holder, true, "0003", false));
    const auto rows = admin->GetRecordset(
        "SELECT DocumentID, RevisionID FROM Personals WHERE UserID = ? AND "
        "CopyNumber = '0003' AND ManualID = 'M1' AND HardCopy <> 0 ORDER BY DocumentID",
        {holder});
    EXPECT_EQ(column(*rows, "DocumentID"), QStringList({"D1", "D2", "D3", "D4"}));
    QStringList expected;
    for (const QString id : {"D1", "D2", "D3", "D4"})
        expected << QString::number(revisions[id]);
    // Column order follows the ORDER BY DocumentID of the query.
    EXPECT_EQ(column(*rows, "RevisionID"), expected);

    // A further hard copy, with the same number or none, is another full set.
    EXPECT_TRUE(admin->ManualUserRelation("M1", holder, true, "0003", false));
    EXPECT_TRUE(admin->ManualUserRelation("M1", holder, true, "0004", false));
    // Three sets of four rows each: 3 × 4 = 12.
    EXPECT_EQ(count("Personals"), 12);

    // Collecting copy 0004 takes only its rows; without a number every hard copy goes.
    EXPECT_TRUE(admin->ManualUserRelation("M1", holder, true, "0004", true));
    // Only the four rows of copy 0004 go: 12 − 4 = 8.
    EXPECT_EQ(count("Personals"), 8);
    EXPECT_EQ(count("Personals", "CopyNumber = '0004'"), 0);
    // A blank copy number collects every remaining hard copy of M1: 8 → 0.
    EXPECT_TRUE(admin->ManualUserRelation("M1", holder, true, "  ", true));
    EXPECT_EQ(count("Personals"), 0);
}

TEST_F(ReleasesTest, ManualRefusals)
{
    addDocument("D1");
    addManual("Empty", "Empty");
    addManual("M1", "Manual", {"D1"});
    addManual("Ghosts", "Ghosts", {"Gone"});
    const QString holder = addUser("Holder");
    const QString reader = addUser("Reader");
    const auto admin = loginAdmin();
    const QString noContents = "This manual has no contents.  Only manuals that have contents "
                               "may be released to users.";
    // The empty manual is refused the same way for all four combinations.
    for (bool hardCopy : {false, true}) {
        for (bool remove : {false, true}) {
            // Trace values 0 to 3 identify the combination (hardCopy × 2 + remove).
            SCOPED_TRACE(hardCopy * 2 + remove);
            expectError(dataErrorOf([&] {
                            admin->ManualUserRelation("Empty", holder, hardCopy, "0001", remove);
                        }),
                        2520, "ManualUserRelation", noContents);
        }
    }
    // Holder has no copy of M1 yet.
    expectError(dataErrorOf([&] { admin->ManualUserRelation("M1", holder, true, "0001", true); }),
                2521, "ManualUserRelation", "This user does not have this manual");
    // The manual's only document does not exist, so nothing can be added.
    expectError(
        dataErrorOf([&] { admin->ManualUserRelation("Ghosts", holder, true, "0001", false); }),
        2522, "ManualUserRelation", "Unable to add this manual to this user");
    // An entry numbered "-1" is added once; the repeat is refused with 2523.
    EXPECT_TRUE(admin->ManualUserRelation("M1", holder, false, "-1", false));
    expectError(dataErrorOf([&] { admin->ManualUserRelation("M1", holder, false, "-1", false); }),
                2523, "ManualUserRelation", "This user already has this manual");
    // An entry is found by its copy number: "-1" does not find one numbered otherwise.
    EXPECT_TRUE(admin->ManualUserRelation("M1", reader, false, "0002", false));
    expectError(dataErrorOf([&] { admin->ManualUserRelation("M1", reader, false, "-1", true); }),
                2521, "ManualUserRelation", "This user does not have this manual");
    // An empty copy number finds the entry numbered "0002".
    EXPECT_TRUE(admin->ManualUserRelation("M1", reader, false, "", true));
    // Only the holder's "-1" entry remains.
    EXPECT_EQ(count("Personals"), 1);
}

TEST_F(ReleasesTest, HostileCopyNumbersAreValuesOnly)
{
    addDocument("D1");
    addManual("M1", "Manual", {"D1"});
    const QString holder = addUser("Holder");
    const auto admin = loginAdmin();
    // The quoted text is stored as an ordinary copy number.
    EXPECT_TRUE(admin->ManualUserRelation("M1", holder, true, "1' OR '1'='1", false));
    EXPECT_TRUE(admin->ManualUserRelation("M1", holder, true, "0002", false));
    // Collecting that exact number removes only its row, leaving copy 0002.
    EXPECT_TRUE(admin->ManualUserRelation("M1", holder, true, "1' OR '1'='1", true));
    EXPECT_EQ(count("Personals", "CopyNumber = '0002'"), 1);
    EXPECT_EQ(count("Personals"), 1);
}

// Two sessions release copies of one manual while a third connection holds the file's write
// lock, as a long save elsewhere does: each copy gets a number of its own, whatever the timing.
TEST_F(ReleasesTest, ReleasesWaitingForTheLockNeverShareACopyNumber)
{
    addDocument("D1");
    addManual("M1", "Manual", {"D1"});
    // Highest existing copy is 0016, so the two new copies are expected to be 0017 and 0018.
    addCopy("User1", "D1", "M1", true, "0016");
    const QString first = addUser("First");
    const QString second = addUser("Second");
    const auto sessionA = loginAdmin();
    const auto sessionB = loginAdmin();
    // A second connection on the same file; its open transaction keeps the write lock until
    // commit.
    const auto otherProgram = Connection::open(db.path());
    Transaction held(*otherProgram);

    // Each release runs on a thread of its own; the lock is let go once both wait for it.
    std::latch bothWait(2);
    const auto release = [&](const std::function<QString()> &call) {
        // call is copied into the thread; bothWait stays referenced and outlives both futures
        // because get() is called below.
        return std::async(std::launch::async, [&bothWait, call] {
            std::once_flag counted;
            // call_once keeps each thread to one count down, whether LockWait calls it, the scope
            // guard does, or both.
            const auto countDown = [&] { std::call_once(counted, [&] { bothWait.count_down(); }); };
            const LockWait::Scope scope(std::chrono::milliseconds(Connection::busyTimeoutMs),
                                        countDown);
            // A release that ends without waiting must not keep the lock held for ever.
            const auto ended = qScopeGuard(countDown);
            // Returns the copy number the release produced.
            return call();
        });
    };
    // Two different paths, one from a user and one from a manual, compete for the next number.
    auto fromUserWindow = release([&] { return sessionA->User()->ReleaseMan(first, "M1", true); });
    auto fromManualWindow =
        release([&] { return sessionB->Manual()->ReleaseNextCopy("M1", second); });
    // Both threads have waited or finished before the lock is let go.
    bothWait.wait();
    // Releasing the lock lets the waiting releases run.
    held.commit();

    const QString numberA = fromUserWindow.get();
    const QString numberB = fromManualWindow.get();
    QStringList numbers{numberA, numberB};
    numbers.sort();
    // Sorted, because which thread takes 0017 depends on timing.
    EXPECT_EQ(numbers.join(' ').toStdString(), "0017 0018");
    EXPECT_EQ(count("Personals", "UserID = ? AND CopyNumber = ?", {first, numberA}), 1);
    EXPECT_EQ(count("Personals", "UserID = ? AND CopyNumber = ?", {second, numberB}), 1);
    // The seeded copy plus one row per release (M1 holds one document).
    EXPECT_EQ(count("Personals"), 3);
}

// --- The list of releases -------------------------------------------------------------------

class ReleaseListTest : public RelationSession
{
public:
    void SetUp() override
    {
        // DA's revision id is kept so the rows of DA can point at it.
        revA = addDocument("DA");
        addDocument("DB");
        addManual("MA", "A", {"DA"});
        addManual("MB", "B", {"DB"});
        bob = addUser("Bob");
        carol = addUser("Carol");
        // Resulting rows: Bob hard copy DA/MA 0001 and entry DB/MB; Carol entry DA and hard copy
        // DB; User1 hard copy DB/MB 0002.
        addCopy(bob, "DA", "MA", true, "0001");
        addCopy(bob, "DB", "MB", false, "-1");
        addCopy(carol, "DA", "0", false);
        addCopy(carol, "DB", "0", true);
        addCopy("User1", "DB", "MB", true, "0002");
        // Gives DA's rows a revision, so the list can join the revision's columns.
        db.execute("UPDATE Personals SET RevisionID = ? WHERE DocumentID = 'DA'", {revA});
        admin = loginAdmin();
    }

    // "holder/document" of each row of the list, sorted.
    static QStringList releases(Recordset &rs)
    {
        // Rows are walked only when the set has some; an empty set gives an empty list.
        QStringList rows;
        if (rs.RecordCount() > 0) {
            for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
                rows << rs.value("UserID").toString() + "/" + rs.value("DocumentID").toString();
        }
        // Sorted, so comparisons do not depend on the list's order.
        rows.sort();
        return rows;
    }

    int storeQuery(const QString &table, const QVariantMap &criteria)
    {
        // Columns and values both come from the same QVariantMap, so they stay in the same key
        // order.
        QStringList columns = criteria.keys();
        QStringList marks(columns.size(), "?");
        db.execute(QString("INSERT INTO %1 (QueryName, %2) VALUES ('q', %3)")
                       .arg(table, columns.join(", "), marks.join(", ")),
                   criteria.values());
        // The newest query is taken to have the largest QueryID.
        return db.scalar(QString("SELECT MAX(QueryID) FROM %1").arg(table)).toInt();
    }

    int revA = 0;
    QString bob;
    QString carol;
    std::unique_ptr<vuvIVU> admin;
};

TEST_F(ReleaseListTest, KindsHoldersManualsAndDocuments)
{
    // By default only list entries are shown: Bob's DB and Carol's DA; the last argument true
    // switches to hard copies.
    EXPECT_EQ(releases(*admin->Releases()), QStringList({bob + "/DB", carol + "/DA"}));
    EXPECT_EQ(releases(*admin->Releases({}, {}, {}, 0, 0, 0, true)),
              QStringList({"User1/DB", bob + "/DA", carol + "/DB"}));
    EXPECT_EQ(releases(*admin->Releases(bob, {}, {}, 0, 0, 0, true)), QStringList({bob + "/DA"}));
    EXPECT_EQ(releases(*admin->Releases({}, "MB", {}, 0, 0, 0, true)), QStringList({"User1/DB"}));
    // A document filter keeps Carol's DA entry alone.
    EXPECT_EQ(releases(*admin->Releases({}, {}, "DA")), QStringList({carol + "/DA"}));

    // The columns of the held revision, the document and the manual come with each row.
    const auto rs = admin->Releases(bob, "MA", {}, 0, 0, 0, true);
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->value("RevisionLevel").toString(), "A");
    EXPECT_EQ(rs->value("DocumentTitle").toString(), "Title DA");
    EXPECT_EQ(rs->value("ManualName").toString(), "A");
    // Each row also carries its ReleaseID.
    EXPECT_EQ(rs->value("ReleaseID").toInt() > 0, true);
    // A document released by itself has no manual columns.
    const auto own = admin->Releases(carol, {}, "DA");
    ASSERT_EQ(own->RecordCount(), 1);
    // Carol's DA entry is not part of a manual, so the manual columns are null.
    EXPECT_TRUE(isNull(own->value("ManualName")));
}

TEST_F(ReleaseListTest, StoredManualAndDocumentQueries)
{
    const int manualA = storeQuery("ManualQuerys", {{"Field1", "A"}, {"Field1Key", 0}});
    // Manual named "A" matches MA; its one hard copy is Bob's DA.
    EXPECT_EQ(releases(*admin->Releases({}, {}, {}, manualA, 0, 0, true)),
              QStringList({bob + "/DA"}));
    // Among entries, none is in MA.
    EXPECT_EQ(releases(*admin->Releases({}, {}, {}, manualA)), QStringList());

    const int titleB = storeQuery("DocumentQuerys", {{"Field1", "Title DB"}, {"Field1Key", 0}});
    // Title "Title DB" matches DB's hard copies, held by User1 and Carol.
    EXPECT_EQ(releases(*admin->Releases({}, {}, {}, 0, titleB, 0, true)),
              QStringList({"User1/DB", carol + "/DB"}));
    // Manual and document queries combine: no row is in MA and DB at once.
    EXPECT_EQ(releases(*admin->Releases({}, {}, {}, manualA, titleB, 0, true)), QStringList());
    // A query without criteria narrows nothing.
    const int everything = storeQuery("ManualQuerys", {{"Field1", QVariant()}});
    // Null criterion: same rows as no query at all.
    EXPECT_EQ(releases(*admin->Releases({}, {}, {}, everything)), releases(*admin->Releases()));
}

TEST_F(ReleaseListTest, StoredUserQuerySelectsTheHolders)
{
    // "Car" selects Carol, whose hard copy is DB and entry is DA.
    const int named = storeQuery("UserQueries", {{"UserName", "Car"}});
    EXPECT_EQ(releases(*admin->Releases({}, {}, {}, 0, 0, named, true)),
              QStringList({carol + "/DB"}));
    EXPECT_EQ(releases(*admin->Releases({}, {}, {}, 0, 0, named)), QStringList({carol + "/DA"}));

    // A criterion on a configurable field compares as the field's configured type.
    db.execute("UPDATE UserConfig SET TypeUser00 = 3");
    db.execute("UPDATE Users SET User00 = '10' WHERE UserID = ?", {bob});
    db.execute("UPDATE Users SET User00 = '9' WHERE UserID = ?", {carol});
    // Operator 1 against '9' selects Bob alone, so his hard copy DA is the only row.
    const int above = storeQuery("UserQueries", {{"User00", "9"}, {"User00Operator", 1}});
    auto session = loginAdmin();
    EXPECT_EQ(releases(*session->Releases({}, {}, {}, 0, 0, above, true)),
              QStringList({bob + "/DA"}));
}

// With an external user set the stored user queries and the users live in that file.
TEST_F(ReleasesTest, StoredUserQueryOfAnExternalUserSet)
{
    // A separate database file holds the external user set and its queries.
    TestDatabase users("users.tdb", "Admin", {});
    const QString dave = users.addUser("Dave", {}, std::nullopt);
    const QString erin = users.addUser("Erin", {}, std::nullopt);
    users.execute("INSERT INTO UserQueries (QueryName, UserName) VALUES ('q', 'Dav')");
    const int query = users.scalar("SELECT MAX(QueryID) FROM UserQueries").toInt();
    addDocument("D1");
    // Releases of users that exist only in the external file.
    addCopy(dave, "D1", "0", false);
    addCopy(erin, "D1", "0", false);
    // Points the main file at the external user file; the test expects the users and queries there
    // to be used.
    db.execute("UPDATE ZADConfig SET ExternalActionSystem = -1, UserDBLocation = ?",
               {users.path()});

    const auto admin = loginAdmin();
    const auto rs = admin->Releases({}, {}, {}, 0, 0, query);
    // The stored "Dav" query, read from the external file, selects only Dave's release.
    EXPECT_EQ(column(*rs, "UserID"), QStringList({dave}));
}
