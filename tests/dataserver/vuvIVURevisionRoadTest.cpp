// The revision road: approval routing, its notices, and setting the current revision.

#include "dataserver/vuvIVURevision.h"

#include "dataserver/vuvIVU.h"
#include "outside/redoda/DataConfig.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/riRozaVaroze.h"
#include "platform/data/DataError.h"
#include "platform/data/Recordset.h"
#include "platform/data/Value.h"
#include "platform/runtime/Runtime.h"
#include "tests/support/TestDatabase.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Runs `call` and returns the number of the DataError it throws (0 when none).
template <typename Call> qint32 errorOf(Call &&call)
{
    // Any exception other than DataError passes through to the test.
    try {
        call();
    } catch (const DataError &error) {
        return error.number();
    }
    return 0;
}

constexpr qint32 previousRev = 11; // the document's current revision at the start
constexpr qint32 rev = 12;         // the revision on the road

// A document "DOC1" titled "Safety Manual" with the current revision A (11) and the revision B
// (12, being revised, responsible Rita), approvers Ann, Bob and Cleo in that order, and the
// super user Admin. Nobody has a password; the clock stands at 15 January 2000.
class RevisionRoadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Fixed clock; dates in notices and approvals come out as this day with time 00:00:00.
        rt::setFixedNow(QDateTime(QDate(2000, 1, 15), QTime(14, 30, 59)));
        const int group = db.addGroup("Staff", {});
        ann = db.addUser("Ann", "", group);
        bob = db.addUser("Bob", "", group);
        cleo = db.addUser("Cleo", "", group);
        rita = db.addUser("Rita", "", group);
        db.execute("INSERT INTO Documents (DocumentID, DocumentTitle, Controlled, RevisionLevel, "
                   "CurrentRevID) VALUES ('DOC1', 'Safety Manual', -1, 'A', ?)",
                   {previousRev});
        // Revision 11 has status 1, 12 status 2; the state table tests start from 12's "2/0".
        addRevision(previousRev, "DOC1", "A", 1);
        addRevision(rev, "DOC1", "B", 2);
        int order = 1;
        // ListOrder counts from 1, so Ann is 1, Bob 2 and Cleo 3.
        for (const QString &approver : {ann, bob, cleo})
            db.execute("INSERT INTO Routing (DocumentID, UserID, ListOrder) VALUES ('DOC1', ?, ?)",
                       {approver, order++});
    }

    // Gives the clock back so later tests see real time.
    void TearDown() override { rt::setFixedNow(std::nullopt); }

    void addRevision(qint32 id, const QString &documentId, const QString &level, int status)
    {
        // Every revision starts with routing status 0 and Rita as the responsible user, who is
        // told of rejections.
        db.execute("INSERT INTO Revisions (RevisionID, DocumentID, RevisionLevel, RevisionStatus, "
                   "RoutingStatus, ResponsibleID) VALUES (?, ?, ?, ?, 0, ?)",
                   {id, documentId, level, status, rita});
    }

    /// Options and owner rights are read when a session logs in.
    void configure(const QString &programOptions, const QString &ownerRights = QString(31, '0'))
    {
        // Tests call this before logging in the session that must see the change.
        db.execute("UPDATE ZADConfig SET ProgramOptions = ?, OwnerRights = ?",
                   {programOptions, ownerRights});
    }

    std::unique_ptr<vuvIVU> login(const QString &name)
    {
        auto session = std::make_unique<vuvIVU>();
        // Users have no password, so an empty one is passed.
        session->Login(name, QString(), db.connectionString());
        return session;
    }

    void route(vuvIVU &session, bool send)
    {
        // RouteForApproval works on the revision's recordset; Update writes that row, so state()
        // reads the outcome from the file.
        const auto rs = session.Revision()->GetRevRS(rev);
        session.Revision()->RouteForApproval(*rs, send);
        rs->Update();
    }

    /// The logged-in user approves (or rejects) for `approver`; the revision row is stored.
    bool decide(vuvIVU &session, const QString &approver, bool approve, bool send = true)
    {
        vuvIVURevision &revision = *session.Revision();
        const auto rs = revision.GetRevRS(rev);
        const auto list = revision.GetRevApprovalList(rev);
        // "me" is the logged-in user; "approver" may differ when one user acts for another.
        const QString me = session.DataServer()->Profile()->UserID();
        // Result is whether the decision was recorded; refused decisions may throw instead.
        const bool done = approve ? revision.ApproveRevision(*rs, me, approver, *list, send)
                                  : revision.RejectRevision(*rs, me, approver, *list, send);
        rs->Update();
        return done;
    }

    /// "status/position" of a revision as stored.
    QString state(qint32 id = rev) const
    {
        // E.g. "3/1" right after routing.
        return db
            .scalar("SELECT RevisionStatus || '/' || RoutingStatus FROM Revisions WHERE "
                    "RevisionID = ?",
                    {id})
            .toString();
    }

    /// The approval statuses in list order, as "1,0,0".
    QString approvals() const
    {
        // Inner query orders the rows so group_concat lists them in list order.
        return db
            .scalar("SELECT group_concat(ApprovalStatus) FROM (SELECT ApprovalStatus FROM "
                    "ApprovalRouting WHERE RevID = ? ORDER BY ListOrder)",
                    {rev})
            .toString();
    }

    /// The notices sent, as "AssigneeID: Subject", in order.
    QStringList notices() const
    {
        // Rows are joined with '|' and split again; with no rows group_concat yields null, giving
        // an empty list.
        const QVariant all =
            db.scalar("SELECT group_concat(line, '|') FROM (SELECT AssigneeID || ': ' || Subject "
                      "AS line FROM Actions ORDER BY ActionNumber)");
        return isNull(all) ? QStringList() : all.toString().split('|');
    }

    QVariant lastNotice(const QString &field) const
    {
        // Highest ActionNumber is the newest notice; the field name comes from the test itself.
        return db.scalar(
            QStringLiteral("SELECT %1 FROM Actions ORDER BY ActionNumber DESC LIMIT 1").arg(field));
    }

    void restartRoad()
    {
        // Back to SetUp's state: no approval rows, no notices, revision "2/0".
        db.execute("DELETE FROM ApprovalRouting");
        db.execute("DELETE FROM Actions");
        db.execute(
            "UPDATE Revisions SET RevisionStatus = 2, RoutingStatus = 0 WHERE RevisionID = ?",
            {rev});
    }

    // A test file whose super user is named Admin.
    TestDatabase db{"road.tdb", "Admin", ""};
    QString ann, bob, cleo, rita;
};

// --- The state table -------------------------------------------------------------------------

TEST_F(RevisionRoadTest, ADocumentWithoutApproversIsApprovedAtOnceWithoutNotice)
{
    // Without approvers there is nothing to route.
    db.execute("DELETE FROM Routing");
    const auto admin = login("Admin");
    route(*admin, true);
    // Straight to status 4, with no approval rows and no notice even though sending was asked for.
    EXPECT_EQ(state(), "4/1");
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM ApprovalRouting").toInt(), 0);
    EXPECT_TRUE(notices().isEmpty());
}

TEST_F(RevisionRoadTest, InOrderEachApproverInTurnUntilApproved)
{
    // The in-order tests use "1111111111"; the not-in-order tests differ only in the last digit.
    configure("1111111111");
    route(*login("Admin"), true);
    // Routing makes one pending row (status 0) per approver at position 1.
    EXPECT_EQ(state(), "3/1");
    EXPECT_EQ(approvals(), "0,0,0");

    EXPECT_TRUE(decide(*login("Ann"), ann, true));
    EXPECT_EQ(state(), "3/2");
    EXPECT_EQ(approvals(), "1,0,0");
    EXPECT_EQ(db.scalar("SELECT ApprovedBy FROM ApprovalRouting WHERE UserID = ?", {ann}), ann);
    // In order the approver's name and the day are recorded with the approval.
    EXPECT_EQ(db.scalar("SELECT DateApproved FROM ApprovalRouting WHERE UserID = ?", {ann}),
              "2000-01-15 00:00:00");

    // Position follows each approval to the next approver's ListOrder.
    EXPECT_TRUE(decide(*login("Bob"), bob, true));
    EXPECT_EQ(state(), "3/3");
    EXPECT_TRUE(decide(*login("Cleo"), cleo, true));
    // After the third approval the status becomes 4 and the position stays at 3.
    EXPECT_EQ(state(), "4/3");
    EXPECT_EQ(approvals(), "1,1,1");
    // The last approval tells nobody.
    EXPECT_EQ(notices(), QStringList({ann + ": Your approval is required",
                                      bob + ": Your Approval is required.",
                                      cleo + ": Your Approval is required."}));
}

TEST_F(RevisionRoadTest, InOrderAnApproverOutOfTurnIsNotRecorded)
{
    configure("1111111111");
    const auto admin = login("Admin");
    route(*admin, false);
    // A super user acting for Cleo at Ann's turn is not recorded either way; decide reports false
    // without an error.
    EXPECT_FALSE(decide(*admin, cleo, true));
    EXPECT_FALSE(decide(*admin, cleo, false));
    EXPECT_EQ(state(), "3/1");
    EXPECT_EQ(approvals(), "0,0,0");
    EXPECT_TRUE(notices().isEmpty());
}

TEST_F(RevisionRoadTest, NotInOrderOnlyTheStatusIsWrittenAndThePositionFollowsTheFirstPending)
{
    configure("1111111110");
    const auto admin = login("Admin");
    route(*admin, false);
    // Bob may approve before Ann when the list is not in order.
    EXPECT_TRUE(decide(*admin, bob, true));
    EXPECT_EQ(approvals(), "0,1,0");
    // Position stays at 1 because Ann is still the first pending approver.
    EXPECT_EQ(state(), "3/1");
    // Out of order only the status is written, never who approved or when.
    EXPECT_TRUE(
        isNull(db.scalar("SELECT ApprovedBy FROM ApprovalRouting WHERE UserID = ?", {bob})));
    EXPECT_TRUE(
        isNull(db.scalar("SELECT DateApproved FROM ApprovalRouting WHERE UserID = ?", {bob})));
    // Routing sent nothing; Bob's approval tells the first pending approver, Ann.
    EXPECT_EQ(notices(), QStringList({ann + ": Your Approval is required."}));

    EXPECT_TRUE(decide(*admin, ann, true));
    // Ann's approval moves the position past Bob, already approved, to Cleo at 3.
    EXPECT_EQ(state(), "3/3");
    EXPECT_TRUE(decide(*admin, cleo, true));
    EXPECT_EQ(state(), "4/3");
}

TEST_F(RevisionRoadTest, ARejectionByTheMiddleApproverDecidesAndRoutingAgainRestartsTheList)
{
    configure("1111111111");
    route(*login("Admin"), false);
    EXPECT_TRUE(decide(*login("Ann"), ann, true));
    const auto bobSession = login("Bob");
    EXPECT_TRUE(decide(*bobSession, bob, false));
    // Rejection gives status 5 at Bob's position; 2 marks his row rejected.
    EXPECT_EQ(state(), "5/2");
    EXPECT_EQ(approvals(), "1,2,0");
    // The responsible user Rita is told.
    EXPECT_EQ(notices().last(), rita + ": A revision has been rejected.");
    bobSession->Revision()->SaveApprovalNotes("Section 4 is unclear", bob, rev);

    // A new approver of the document does not join a list made before.
    db.execute("INSERT INTO Routing (DocumentID, UserID, ListOrder) VALUES ('DOC1', ?, 4)", {rita});
    route(*login("Admin"), false);
    EXPECT_EQ(state(), "3/1");
    // Routing again resets the three existing rows to pending; Rita joins no list.
    EXPECT_EQ(approvals(), "0,0,0");
    // Notes and ApprovedBy from the earlier round are kept.
    EXPECT_EQ(db.scalar("SELECT Notes FROM ApprovalRouting WHERE UserID = ?", {bob}),
              "Section 4 is unclear");
    EXPECT_EQ(db.scalar("SELECT ApprovedBy FROM ApprovalRouting WHERE UserID = ?", {ann}), ann);
}

// --- Notices ---------------------------------------------------------------------------------

TEST_F(RevisionRoadTest, RoutingNoticesFollowTheCallersChoiceAndTheOptions)
{
    configure("1111111111");
    const auto admin = login("Admin");
    // All eight combinations of the three switches.
    for (int bits = 0; bits < 8; ++bits) {
        const bool send = bits & 1, notifyApproval = bits & 2, sendActions = bits & 4;
        SCOPED_TRACE(QStringLiteral("send %1, option 7 %2, option 8 %3")
                         .arg(send)
                         .arg(notifyApproval)
                         .arg(sendActions)
                         .toStdString());
        // The options are set on the logged-in session, so no new login is needed.
        admin->SetAppOption(aoNotifyApprovalReq, notifyApproval);
        admin->SetAppOption(aoSendActions, sendActions);
        // Each pass starts a fresh round with no notices.
        restartRoad();

        // The first approver is told whenever the caller asks, whatever the options.
        route(*admin, send);
        EXPECT_EQ(notices().size(), send ? 1 : 0);
        db.execute("DELETE FROM Actions");

        decide(*admin, ann, true, send);
        // Telling the next approver needs the caller's choice and both options.
        EXPECT_EQ(notices().size(), send && notifyApproval && sendActions ? 1 : 0);
        db.execute("DELETE FROM Actions");

        // A rejection is told without aoSendActions.
        decide(*admin, bob, false, send);
        // Telling Rita of Bob's rejection needs the caller's choice and aoNotifyApprovalReq only.
        EXPECT_EQ(notices().size(), send && notifyApproval ? 1 : 0);
    }
}

TEST_F(RevisionRoadTest, NoticeTexts)
{
    // The configured names "Issue" and "Procedure" replace the words in the texts.
    db.execute("UPDATE RevisionConfig SET Revision = 'Issue'");
    db.execute("UPDATE DocumentConfig SET Document = 'Procedure'");
    configure("1111111111");
    const auto admin = login("Admin");
    const QVariant dbid = db.scalar("SELECT DBID FROM ZADConfig");
    const auto expectNotice = [&](const QString &assignee, const QString &name,
                                  const QString &subject, const QString &description,
                                  const QString &reference) {
        EXPECT_EQ(lastNotice("AssigneeID"), assignee);
        EXPECT_EQ(lastNotice("Assignee"), name);
        EXPECT_EQ(lastNotice("Subject"), subject);
        EXPECT_EQ(lastNotice("Description"), description);
        EXPECT_EQ(lastNotice("Reference"), reference);
        EXPECT_EQ(lastNotice("ReferenceID"), dbid);
        EXPECT_EQ(lastNotice("DateOpened"), "2000-01-15 00:00:00");
        // Due five days after opened: 15 → 20 January.
        EXPECT_EQ(lastNotice("DateDue"), "2000-01-20 00:00:00");
        EXPECT_EQ(lastNotice("ActionType").toInt(), 1);
    };

    route(*admin, true);
    // Routing's notice refers to the document id.
    expectNotice(ann, "Ann", "Your approval is required",
                 "Issue B of the Safety Manual Procedure requires your approval.", "DOC1");
    decide(*admin, ann, true);
    // Approval and rejection notices refer to the revision id 12.
    expectNotice(bob, "Bob", "Your Approval is required.",
                 "Your Approval is required for Issue B of the Safety Manual Procedure.", "12");
    decide(*admin, bob, false);
    expectNotice(rita, "Rita", "A revision has been rejected.",
                 "Issue B of Procedure Safety Manual has been rejected.", "12");

    // A document without a title.
    db.execute("UPDATE Documents SET DocumentTitle = NULL");
    route(*admin, true);
    // A null title leaves two spaces where the title stood.
    EXPECT_EQ(lastNotice("Description"), "Issue B of the  Procedure requires your approval.");
}

TEST_F(RevisionRoadTest, OriginatorRule)
{
    // Rita is the configured originator.
    db.execute("UPDATE ZADConfig SET OriginatorID = ?", {rita});
    const auto admin = login("Admin");
    DataConfig &config = *admin->DataServer()->Config();
    const struct
    {
        QVariant rule;
        QVariant originator;
        QVariant originatorId;
    } cases[] = {
        {0, "Admin", "User1"},
        {1, "Rita", rita},
        {2, nullValue(), nullValue()},
        {nullValue(), nullValue(), nullValue()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rule.toString().toStdString());
        // Changed on the session's configuration, so the same login sees each rule.
        config.setValue("Originator", c.rule);
        // Each case needs a fresh round so that routing sends a new notice.
        restartRoad();
        route(*admin, true);
        EXPECT_EQ(lastNotice("Originator"), c.originator);
        EXPECT_EQ(lastNotice("OriginatorID"), c.originatorId);
    }
}

// --- Who may decide --------------------------------------------------------------------------

TEST_F(RevisionRoadTest, CanApprove)
{
    db.execute("INSERT INTO Owners (DocumentID, UserID) VALUES ('DOC1', ?)", {rita});
    QString override(31, '0');
    // Character 17 of the 31-character owner rights is the override right.
    override[17] = '1';
    const auto admin = login("Admin");
    vuvIVURevision &asAdmin = *admin->Revision();
    const auto annSession = login("Ann");
    vuvIVURevision &asAnn = *annSession->Revision();

    // Before routing only a super user may.
    EXPECT_TRUE(asAdmin.CanApprove("User1", rev, cleo));
    EXPECT_FALSE(asAnn.CanApprove(ann, rev, ann));

    route(*admin, false);
    EXPECT_TRUE(asAnn.CanApprove(ann, rev, ann));
    // Ann may decide for herself only, not for Bob.
    EXPECT_FALSE(asAnn.CanApprove(ann, rev, bob));
    // Bob's turn has not come.
    EXPECT_FALSE(login("Bob")->Revision()->CanApprove(bob, rev, bob));
    // Rita owns the document but lacks the override right.
    EXPECT_FALSE(login("Rita")->Revision()->CanApprove(rita, rev, ann));
    configure("1111111111", override);
    // A new login is needed to pick up the override right.
    EXPECT_TRUE(login("Rita")->Revision()->CanApprove(rita, rev, ann));
}

TEST_F(RevisionRoadTest, DecisionsAreRefusedUnlessTheLoggedInUserMayMakeThem)
{
    configure("1111111111");
    const auto admin = login("Admin");
    const auto annSession = login("Ann");
    vuvIVURevision &asAnn = *annSession->Revision();
    // Reads the row and list as the given session and returns the error number of the approval.
    const auto decideAs = [&](vuvIVU &session, const QString &me, const QString &approver) {
        return errorOf([&] {
            const auto rs = session.Revision()->GetRevRS(rev);
            const auto list = session.Revision()->GetRevApprovalList(rev);
            session.Revision()->ApproveRevision(*rs, me, approver, *list);
        });
    };

    // Not awaiting approval: refused even for a super user.
    EXPECT_EQ(decideAs(*admin, "User1", ann), LoginProfile::AccessDenied);
    EXPECT_EQ(decideAs(*annSession, ann, ann), LoginProfile::AccessDenied);

    route(*admin, false);
    // Ann may not record her approval in someone else's name, nor Bob out of turn, nor a user
    // who is not on the list.
    EXPECT_EQ(decideAs(*annSession, bob, ann), LoginProfile::AccessDenied);
    // Bob is refused before his turn.
    EXPECT_EQ(decideAs(*login("Bob"), bob, bob), LoginProfile::AccessDenied);
    // Rita is not on the list.
    EXPECT_EQ(decideAs(*login("Rita"), rita, ann), LoginProfile::AccessDenied);
    EXPECT_EQ(errorOf([&] {
                  const auto rs = asAnn.GetRevRS(rev);
                  const auto list = asAnn.GetRevApprovalList(rev);
                  // A rejection in Bob's name by Ann is refused like an approval.
                  asAnn.RejectRevision(*rs, ann, bob, *list);
              }),
              LoginProfile::AccessDenied);
    // None of the refusals changed anything.
    EXPECT_EQ(state(), "3/1");
    EXPECT_EQ(approvals(), "0,0,0");

    // An owner with the override right acts for the approver, and is recorded as the one who acted.
    db.execute("INSERT INTO Owners (DocumentID, UserID) VALUES ('DOC1', ?)", {rita});
    QString override(31, '0');
    override[17] = '1';
    configure("1111111111", override);
    EXPECT_TRUE(decide(*login("Rita"), ann, true, false));
    // The owner is recorded as the one who approved, not Ann.
    EXPECT_EQ(db.scalar("SELECT ApprovedBy FROM ApprovalRouting WHERE UserID = ?", {ann}), rita);
}

// Out of list order a super user may act for any approver, but each approver decides once in
// a round of routing: a second decision for the same approver, also from a list read before the
// first, is refused and tells nobody, up to and after the revision becoming current.
TEST_F(RevisionRoadTest, AnApproversDecisionIsRecordedOnceInARound)
{
    // Out of list order, so the super user may act for any approver.
    configure("1111111110");
    const auto admin = login("Admin");
    route(*admin, false);
    // Tries both an approval and a rejection for an approver who already decided; each must be
    // refused without changing state, approvals or notices.
    const auto decideAgain = [&](const QString &approver) {
        for (const bool approve : {true, false}) {
            SCOPED_TRACE(approve ? "approve" : "reject");
            const QString before = state() + ' ' + approvals();
            const qsizetype told = notices().size();
            EXPECT_EQ(errorOf([&] { decide(*admin, approver, approve); }),
                      LoginProfile::AccessDenied);
            EXPECT_EQ(state() + ' ' + approvals(), before);
            EXPECT_EQ(notices().size(), told);
        }
    };
    // Another session read the list while Bob's row still waited.
    const auto other = login("Admin");
    vuvIVURevision &stale = *other->Revision();
    const auto staleRow = stale.GetRevRS(rev);
    const auto staleList = stale.GetRevApprovalList(rev);
    ASSERT_TRUE(decide(*admin, bob, true));
    decideAgain(bob);
    // The stale list still shows Bob pending, yet the second decision is refused.
    EXPECT_EQ(errorOf([&] { stale.ApproveRevision(*staleRow, "User1", bob, *staleList, true); }),
              LoginProfile::AccessDenied);
    // Only Bob's first approval told anyone.
    EXPECT_EQ(notices(), QStringList({ann + ": Your Approval is required."}));

    ASSERT_TRUE(decide(*admin, ann, true));
    ASSERT_TRUE(decide(*admin, cleo, true));
    ASSERT_EQ(state(), "4/3");
    std::shared_ptr<Recordset> docs;
    // Null docs: the method opens the document row itself.
    admin->Revision()->SetAsCurrentRevision(*admin->Revision()->GetRevRS(rev), docs, false);
    // Status 1 once current; the position stays 3.
    ASSERT_EQ(state(), "1/3");
    // Even after the revision is current, Cleo cannot decide again.
    decideAgain(cleo);
}

TEST_F(RevisionRoadTest, SaveApprovalNotes)
{
    const auto admin = login("Admin");
    route(*admin, false);
    vuvIVURevision &revision = *admin->Revision();
    revision.SaveApprovalNotes("Fine by me", ann, rev);
    EXPECT_EQ(db.scalar("SELECT Notes FROM ApprovalRouting WHERE UserID = ?", {ann}), "Fine by me");
    // Empty notes are stored as null.
    revision.SaveApprovalNotes("", ann, rev);
    EXPECT_TRUE(isNull(db.scalar("SELECT Notes FROM ApprovalRouting WHERE UserID = ?", {ann})));
    // Nothing is written for a user not on the list, and no error is raised.
    revision.SaveApprovalNotes("Not on the list", rita, rev);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM ApprovalRouting WHERE Notes IS NOT NULL").toInt(), 0);

    // An approver writes their own notes, and nobody else's before it is their turn.
    const auto bobSession = login("Bob");
    bobSession->Revision()->SaveApprovalNotes("Mine", bob, rev);
    // Bob may not write Ann's notes before his turn.
    EXPECT_EQ(errorOf([&] { bobSession->Revision()->SaveApprovalNotes("For Ann", ann, rev); }),
              LoginProfile::AccessDenied);
    EXPECT_EQ(db.scalar("SELECT group_concat(ifnull(Notes, '-')) FROM (SELECT Notes FROM "
                        "ApprovalRouting ORDER BY ListOrder)"),
              "-,Mine,-");
}

TEST_F(RevisionRoadTest, SaveRevisionRowChecksTheRightOfEachChangedField)
{
    const auto ritaSession = login("Rita");
    vuvIVURevision &revision = *ritaSession->Revision();
    const auto rs = revision.GetRevRS(rev);
    // Storing the row as it is needs no right.
    rs->setValue("RevisionLevel", "B");
    revision.SaveRevisionRow(*rs);
    // A level change needs its right; the refused edit is dropped.
    rs->setValue("RevisionLevel", "B2");
    // Rita is not yet an owner and lacks the right to change the level.
    EXPECT_EQ(errorOf([&] { revision.SaveRevisionRow(*rs); }), LoginProfile::AccessDenied);
    // The refused edit is cancelled, so the recordset is no longer editing.
    EXPECT_FALSE(rs->isEditing());
    rs->Close();
    EXPECT_EQ(db.scalar("SELECT RevisionLevel FROM Revisions WHERE RevisionID = ?", {rev}), "B");

    // An owner stores a location that names no file, and an empty date of a current revision.
    db.execute("INSERT INTO Owners (DocumentID, UserID) VALUES ('DOC1', ?)", {rita});
    const auto previous = revision.GetRevRS(previousRev);
    previous->setValue("Location", "/nowhere/a.doc");
    previous->setValue("EffectiveDate", nullValue());
    // Both changes are accepted for the owner.
    revision.SaveRevisionRow(*previous);
    EXPECT_EQ(db.scalar("SELECT ifnull(EffectiveDate, '-') || ' ' || Location FROM Revisions "
                        "WHERE RevisionID = ?",
                        {previousRev}),
              "- /nowhere/a.doc");
}

// --- Setting the current revision ------------------------------------------------------------

// Two sessions on one file: a command on a revision row read before another session moved
// the revision on is refused, and nothing of it is done.
TEST_F(RevisionRoadTest, ACommandOnARowReadBeforeAnotherSessionsStepIsRefused)
{
    configure("1111111111");
    const auto admin = login("Admin");
    const auto other = login("Admin");
    vuvIVURevision &stale = *other->Revision();
    // Read before the admin routes, so it still shows "2/0".
    const auto beingRevised = stale.GetRevRS(rev);
    route(*admin, true);
    // Routing from the stale row is refused with WriteConflict.
    EXPECT_EQ(errorOf([&] { stale.RouteForApproval(*beingRevised, true); }),
              EngineError::WriteConflict);

    // Read after routing, before Ann's approval.
    const auto awaitingAnn = stale.GetRevRS(rev);
    const auto list = stale.GetRevApprovalList(rev);
    EXPECT_TRUE(decide(*admin, ann, true));
    const QStringList told = notices();
    const QString me = other->DataServer()->Profile()->UserID();
    for (const bool approve : {true, false}) {
        const auto decideAgain = [&] {
            approve ? stale.ApproveRevision(*awaitingAnn, me, ann, *list, true)
                    : stale.RejectRevision(*awaitingAnn, me, ann, *list, true);
        };
        // Both stale decisions are refused.
        EXPECT_EQ(errorOf(decideAgain), EngineError::WriteConflict);
    }
    EXPECT_EQ(state(), "3/2");
    EXPECT_EQ(approvals(), "1,0,0");
    // The refusals sent no notice.
    EXPECT_EQ(notices(), told);

    db.execute("DELETE FROM Routing");
    restartRoad();
    // No approvers, so routing approves the revision at once.
    route(*admin, false); // approved at once
    // Read while approved, before it is made current.
    const auto approved = stale.GetRevRS(rev);
    // Ann holds a hard copy of the previous revision, so making 12 current tells her.
    db.execute("INSERT INTO Personals (UserID, DocumentID, ManualID, RevisionID, HardCopy) "
               "VALUES (?, 'DOC1', '0', ?, -1)",
               {ann, previousRev});
    std::shared_ptr<Recordset> docs;
    admin->Revision()->SetAsCurrentRevision(*admin->Revision()->GetRevRS(rev), docs, true);
    ASSERT_EQ(notices().size(), 1); // the holder, told once
    std::shared_ptr<Recordset> otherDocs;
    // The stale approved row is refused after the revision became current.
    EXPECT_EQ(errorOf([&] { stale.SetAsCurrentRevision(*approved, otherDocs, true); }),
              EngineError::WriteConflict);
    // The admin's change stands: status 1, position 1.
    EXPECT_EQ(state(), "1/1");
    EXPECT_EQ(notices().size(), 1);
}

class CurrentRevisionTest : public RevisionRoadTest
{
protected:
    void SetUp() override
    {
        RevisionRoadTest::SetUp();
        // DOC0 and DOC2 sort before and after DOC1 in the documents recordset.
        db.execute("INSERT INTO Documents (DocumentID, DocumentTitle, Controlled) VALUES "
                   "('DOC0', 'Before', -1), ('DOC2', 'After', -1)");
        addRevision(21, "DOC2", "X", 1); // another document's current revision
        // Revision 13 keeps status 3 through every change, so statuses() shows it unchanged.
        addRevision(13, "DOC1", "C", 3); // awaiting approval: keeps its status
        // Ann holds two hard copies, Cleo one, Bob has the document on his personal list.
        for (const auto &[user, hard] :
             {std::pair{ann, -1}, std::pair{ann, -1}, std::pair{cleo, -1}, std::pair{bob, 0}})
            db.execute("INSERT INTO Personals (UserID, DocumentID, ManualID, RevisionID, HardCopy) "
                       "VALUES (?, 'DOC1', '0', ?, ?)",
                       {user, previousRev, hard});
    }

    /// Makes the revision current with a documents recordset of all documents standing on
    /// `standOn` (a DocumentID, or "" for after the last row); returns where it stands after.
    QString setCurrent(vuvIVU &session, const QString &standOn, bool send = false)
    {
        const auto rs = session.Revision()->GetRevRS(rev);
        // Rows sorted DOC0, DOC1, DOC2; kept in the fixture so standsOn can read it after the
        // call.
        docs = session.GetRecordset("SELECT * FROM Documents ORDER BY DocumentID");
        docs->MoveFirst();
        if (standOn.isEmpty()) {
            // MoveNext past the last row leaves the recordset at Eof.
            docs->MoveLast();
            docs->MoveNext();
        } else {
            // Find searches from the first row.
            docs->Find(Criterion::equals("DocumentID", standOn));
        }
        session.Revision()->SetAsCurrentRevision(*rs, docs, send);
        return standsOn();
    }

    /// The DocumentID of the documents recordset's row; "" after its last row.
    QString standsOn() const
    {
        return docs->Eof() ? QString() : docs->value("DocumentID").toString();
    }

    QString documentRow() const
    {
        // E.g. "A  11" at the start: the null effective date leaves two spaces.
        return db
            .scalar("SELECT ifnull(RevisionLevel, '') || ' ' || ifnull(EffectiveDate, '') || "
                    "' ' || ifnull(CurrentRevID, '') FROM Documents WHERE DocumentID = 'DOC1'")
            .toString();
    }

    /// The statuses of the revisions 11, 12, 13 and 21.
    QString statuses() const
    {
        // Ordered 11, 12, 13, 21: "1,2,3,1" at the start and "0,1,3,1" once 12 is current.
        return db
            .scalar("SELECT group_concat(RevisionStatus) FROM (SELECT RevisionStatus FROM "
                    "Revisions ORDER BY RevisionID)")
            .toString();
    }

    QStringList holdersTold() const
    {
        // Sorted because the order in which holders are told is not fixed.
        QStringList told = notices();
        told.sort();
        return told;
    }

    /// After `breakage` of the action system, telling the holders fails with `error`, yet the
    /// change is whole and the documents recordset is back on the caller's row.
    void expectWholeChangeDespite(const QString &breakage, qint32 error)
    {
        const auto admin = login("Admin");
        db.execute(breakage);
        // The notices fail after the change is stored.
        EXPECT_EQ(errorOf([&] { setCurrent(*admin, "DOC2", true); }), error);
        EXPECT_EQ(standsOn(), "DOC2");
        // Revision 12 is current, the old one is 0, and DOC1 points at 12.
        EXPECT_EQ(statuses(), "0,1,3,1");
        EXPECT_EQ(documentRow(), "B 2000-01-15 00:00:00 12");
    }

    std::shared_ptr<Recordset> docs;
};

TEST_F(CurrentRevisionTest, WithoutADocumentsRecordsetTheDocumentRowIsOpenedAndHandedBack)
{
    // Any earlier effective date is replaced with the fixed day.
    db.execute("UPDATE Revisions SET EffectiveDate = '1999-03-01 00:00:00' WHERE RevisionID = ?",
               {rev});
    const auto admin = login("Admin");
    const auto rs = admin->Revision()->GetRevRS(rev);
    admin->Revision()->SetAsCurrentRevision(*rs, docs, true);
    // Opened by the method and handed back on DOC1's row.
    ASSERT_TRUE(docs);
    EXPECT_EQ(docs->value("DocumentID"), "DOC1");
    EXPECT_EQ(docs->value("CurrentRevID"), rev);
    EXPECT_EQ(statuses(), "0,1,3,1");
    EXPECT_EQ(db.scalar("SELECT EffectiveDate FROM Revisions WHERE RevisionID = ?", {rev}),
              "2000-01-15 00:00:00");
    EXPECT_EQ(documentRow(), "B 2000-01-15 00:00:00 12");
    // Neither recordset is left editing.
    EXPECT_FALSE(rs->isEditing());
    EXPECT_FALSE(docs->isEditing());

    // Made current again: it stays the one current revision.
    admin->Revision()->SetAsCurrentRevision(*rs, docs, false);
    EXPECT_EQ(statuses(), "0,1,3,1");
}

TEST_F(CurrentRevisionTest, AFailureBeforeTheCommitUndoesTheWholeChange)
{
    const auto admin = login("Admin");
    const auto rs = admin->Revision()->GetRevRS(rev);
    bool ran = false;
    // The callback runs before the commit; its exception undoes everything.
    EXPECT_THROW(admin->Revision()->SetAsCurrentRevision(*rs, docs, true,
                                                         [&] {
                                                             ran = true;
                                                             throw std::runtime_error("no file");
                                                         }),
                 std::runtime_error);
    EXPECT_TRUE(ran);
    // Statuses, document row and notices are as in SetUp.
    EXPECT_EQ(statuses(), "1,2,3,1");
    EXPECT_EQ(documentRow(), "A  11");
    EXPECT_TRUE(notices().isEmpty());
}

TEST_F(CurrentRevisionTest, TheCallersDocumentsRecordsetReturnsToItsRow)
{
    const auto admin = login("Admin");
    EXPECT_EQ(setCurrent(*admin, "DOC2"), "DOC2");
    EXPECT_EQ(setCurrent(*admin, "DOC0"), "DOC0");
    // Standing after its last row, it stays on the document.
    EXPECT_EQ(setCurrent(*admin, ""), "DOC1");
    EXPECT_EQ(documentRow(), "B 2000-01-15 00:00:00 12");
}

TEST_F(CurrentRevisionTest, ADocumentMissingFromTheSetIsError40AndChangesNothing)
{
    const auto admin = login("Admin");
    const auto rs = admin->Revision()->GetRevRS(rev);
    // A documents set lacking DOC1.
    docs = admin->GetRecordset("SELECT * FROM Documents WHERE DocumentID = 'DOC2'");
    try {
        admin->Revision()->SetAsCurrentRevision(*rs, docs, true);
        FAIL() << "no error";
    } catch (const DataError &e) {
        EXPECT_EQ(e.number(), qint32(0x80040028));
        EXPECT_EQ(e.source(), "SetAsCurrentRevision");
        EXPECT_EQ(e.description(), "The Document is not present in the current set.");
    }
    // After the failed search the recordset stands at Eof.
    EXPECT_TRUE(docs->Eof());
    EXPECT_EQ(statuses(), "1,2,3,1");
    EXPECT_EQ(documentRow(), "A  11");
}

TEST_F(CurrentRevisionTest, OnlyASuperUserTheRightOrAnOwnerMaySetTheCurrentRevision)
{
    // Bob is neither owner nor holder of the right.
    EXPECT_EQ(errorOf([&] { setCurrent(*login("Bob"), "DOC1"); }), LoginProfile::AccessDenied);
    EXPECT_EQ(statuses(), "1,2,3,1");
    EXPECT_EQ(documentRow(), "A  11");

    db.execute("INSERT INTO Owners (DocumentID, UserID) VALUES ('DOC1', ?)", {rita});
    // An owner may, with no owner rights configured.
    EXPECT_EQ(setCurrent(*login("Rita"), "DOC1"), "DOC1");
    // Sam's group holds urSetCurrentRevision.
    db.addUser("Sam", "", db.addGroup("Setters", {urSetCurrentRevision}));
    EXPECT_EQ(setCurrent(*login("Sam"), "DOC1"), "DOC1");
    // Each success left revision 12 current.
    EXPECT_EQ(statuses(), "0,1,3,1");
}

TEST_F(CurrentRevisionTest, HolderNoticesFollowTheCallersChoiceAndTheOptions)
{
    const auto admin = login("Admin");
    const QString annTold = ann + ": Safety Manual has been updated.";
    const QString bobTold = bob + ": Safety Manual has been updated.";
    const QString cleoTold = cleo + ": Safety Manual has been updated.";
    const struct
    {
        bool send, sendActions, hardCopies, virtualCopies;
        // Expected notices, sorted: Ann and Cleo hold hard copies, Bob holds the virtual one.
        QStringList told;
    } cases[] = {
        {true, true, true, true, {annTold, bobTold, cleoTold}},
        {true, true, true, false, {annTold, cleoTold}},
        {true, true, false, true, {bobTold}},
        {true, true, false, false, {}},
        {true, false, true, true, {}},
        {false, true, true, true, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3 %4")
                         .arg(c.send)
                         .arg(c.sendActions)
                         .arg(c.hardCopies)
                         .arg(c.virtualCopies)
                         .toStdString());
        admin->SetAppOption(aoSendActions, c.sendActions);
        admin->SetAppOption(aoNotifyHCUsers, c.hardCopies);
        admin->SetAppOption(aoNotifyVirtualUsers, c.virtualCopies);
        db.execute("DELETE FROM Actions");
        // Each case makes the revision current again; statuses stay the same.
        setCurrent(*admin, "DOC1", c.send);
        // A holder of two copies may be told once or twice; each holder is told.
        QStringList told = holdersTold();
        // Ann holds two copies, so duplicates are dropped before comparing.
        told.removeDuplicates();
        EXPECT_EQ(told, c.told);
        EXPECT_EQ(statuses(), "0,1,3,1");
    }
}

TEST_F(CurrentRevisionTest, HolderNoticeTextsAndTheSubjectCutAtSixtyCharacters)
{
    const auto admin = login("Admin");
    // Exactly 60 characters.
    const QString sixty = QString("T").repeated(59) + "U";
    const struct
    {
        QString title;
        QString subject;
    } cases[] = {
        {sixty, sixty + " has been updated."},
        {sixty + "V", QString("T").repeated(58) + "... has been updated."},
    };
    for (const auto &c : cases) {
        db.execute("UPDATE Documents SET DocumentTitle = ? WHERE DocumentID = 'DOC1'", {c.title});
        db.execute("DELETE FROM Actions");
        setCurrent(*admin, "DOC1", true);
        EXPECT_EQ(lastNotice("Subject"), c.subject);
        // The description keeps the full title.
        EXPECT_EQ(lastNotice("Description"),
                  "Revision B of Document " + c.title + " has been released.");
        EXPECT_EQ(lastNotice("Reference"), "DOC1");
        EXPECT_EQ(lastNotice("ActionType").toInt(), 1);
        EXPECT_EQ(lastNotice("DateDue"), "2000-01-20 00:00:00");
    }
}

TEST_F(CurrentRevisionTest, AnActionSystemOutOfReachLeavesTheChangeWhole)
{
    // Without an Actions table, telling holders fails with app error 2524.
    expectWholeChangeDespite("DROP TABLE Actions", DataError::appError(2524));
}

TEST_F(CurrentRevisionTest, AnActionSystemFailingToStoreLeavesTheChangeWhole)
{
    // Storing a notice fails with EngineFailure.
    expectWholeChangeDespite("CREATE TRIGGER no_actions BEFORE INSERT ON Actions BEGIN SELECT "
                             "RAISE(ABORT, 'action system down'); END",
                             EngineError::EngineFailure);
}

TEST_F(CurrentRevisionTest, AFailureWhileStoringLeavesTheOldCurrentRevision)
{
    const auto admin = login("Admin");
    // Any update of Documents aborts, so storing the change fails.
    db.execute("CREATE TRIGGER no_documents BEFORE UPDATE ON Documents BEGIN SELECT "
               "RAISE(ABORT, 'forced failure'); END");
    const auto rs = admin->Revision()->GetRevRS(rev);
    EXPECT_NE(errorOf([&] { admin->Revision()->SetAsCurrentRevision(*rs, docs, false); }), 0);
    EXPECT_EQ(statuses(), "1,2,3,1");
    EXPECT_EQ(documentRow(), "A  11");
    // The caller's rows show what the database holds.
    EXPECT_EQ(rs->value("RevisionStatus"), 2);
    // The documents recordset opened by the method shows the old current revision.
    EXPECT_EQ(docs->value("CurrentRevID"), previousRev);
}

} // namespace
