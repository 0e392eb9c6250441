/*
 * Checks the plain rules behind the revision window, with no database or window: which revision
 * states may be routed, who may set a revision current, when a notice is asked about or sent, the
 * text of error reports, and the name proposed for a revision's own file. Each test calls a free
 * function with a small state or option value and compares its result.
 */
#include "app/documents/RevisionRules.h"

#include <gtest/gtest.h>

namespace {

TEST(RevisionRules, RoutingNeedsARoutableStatusAndASuperUserOrOwner)
{
    for (int status = 0; status <= 5; ++status) {
        SCOPED_TRACE(status);
        // Only statuses 0, 2 and 5 are routable, so status 3 is refused even to a super user or
        // owner.
        const bool routable = status == 0 || status == 2 || status == 5;
        EXPECT_EQ(CanRoute({status, false, true}), routable);
        EXPECT_EQ(CanRoute({status, true, false}), routable);
        // The right to set the current revision is no right to route.
        EXPECT_FALSE(CanRoute({status, false, false, true}));
    }
}

TEST(RevisionRules, SettingCurrentNeedsAnEntitledUserAndApprovalWhereThereAreApprovers)
{
    struct Case
    {
        RevisionRoadState state;
        bool allowed;
    };
    // The bools follow the notes on each case. Status 1 with an owner and no approvers passes.
    // Status 0 with the same owner fails once approvers exist.
    const Case cases[] = {
        {{4, false, false, true, true}, true},   // the right, approved
        {{3, false, false, true, true}, false},  // the right, awaiting approval
        {{1, false, true, false, false}, true},  // an owner, no approvers, current already
        {{2, true, false, false, false}, true},  // a super user, no approvers
        {{4, false, false, false, true}, false}, // nobody entitled
        {{0, false, true, false, true}, false},  // an owner, out of date, with approvers
    };
    for (const Case &c : cases)
        EXPECT_EQ(CanSetCurrent(c.state), c.allowed) << c.state.status;
}

TEST(RevisionRules, NotificationChoices)
{
    const NotificationOptions all{true, true, true};
    const NotificationOptions noDecision{true, true, false};
    const NotificationOptions noActions{false, true, true};

    // Routing asks only with approvers to tell; without a question it sends when both the
    // actions and the approval requests are on.
    EXPECT_TRUE(routeNotification(all, true).ask);
    // With all options on but no approvers, routing neither asks nor sends.
    const NotificationChoice noApprovers = routeNotification(all, false);
    EXPECT_FALSE(noApprovers.ask);
    EXPECT_FALSE(noApprovers.send);
    EXPECT_TRUE(routeNotification(noDecision, false).send);
    // With the second option off there is no send, even with approvers to tell.
    EXPECT_FALSE(routeNotification({true, false, false}, true).send);
    EXPECT_FALSE(routeNotification(noActions, true).ask);

    EXPECT_TRUE(approveNotification(all).ask);
    EXPECT_TRUE(approveNotification(noDecision).send);
    // Approval still sends with the first option off, unlike setting current below.
    EXPECT_TRUE(approveNotification(noActions).send);

    EXPECT_TRUE(setCurrentNotification(all).ask);
    EXPECT_TRUE(setCurrentNotification(noDecision).send);
    EXPECT_FALSE(setCurrentNotification(noActions).send);
    EXPECT_FALSE(setCurrentNotification(noActions).ask);
}

TEST(RevisionRules, ErrorReportsLabelEveryLine)
{
    // Each part is separated by a blank CRLF line, and labels are padded to one column.
    // "Description :" is the exception, with no space after its colon.
    EXPECT_EQ(FileErrorReport("ZAD Error Occured : Copying New Revision to Document Location",
                              "/a/r.doc", "/a/d.doc", "FileOps", "Permission denied", 13),
              "ZAD Error Occured : Copying New Revision to Document Location\r\n\r\nFrom:        "
              "/a/r.doc\r\n\r\nTo:          /a/d.doc\r\n\r\nSource:      FileOps\r\n\r\n"
              "Description :Permission denied\r\n\r\nNumber:      13");
    EXPECT_EQ(DatabaseErrorReport("Title", "SetAsCurrentRevision", "Locked", 3260),
              "Title\r\n\r\nSource:      SetAsCurrentRevision\r\n\r\nDescription :Locked\r\n\r\n"
              "Number:      3260");
}

TEST(RevisionRules, ProposedRevisionFile)
{
    // The level goes after "_" before the extension, and the folder keeps its trailing separator.
    // A name without an extension keeps a trailing dot, and "docs.v2" shows that a dot in the
    // folder is not taken as the extension.
    const std::pair<const char *, const char *> cases[][2] = {
        {{"/srv/docs/manual.doc", "B"}, {"/srv/docs/", "manual_B.doc"}},
        {{"/srv/docs/manual", "B"}, {"/srv/docs/", "manual_B."}},
        {{"/srv/docs.v2/manual", "C"}, {"/srv/docs.v2/", "manual_C."}},
        {{"C:\\Docs\\plan.txt", "Rev 2"}, {"C:\\Docs\\", "plan_Rev 2.txt"}},
    };
    for (const auto &c : cases) {
        const ProposedFile file = ProposedRevisionFile(c[0].first, c[0].second);
        EXPECT_EQ(file.folder, c[1].first);
        EXPECT_EQ(file.name, c[1].second);
    }
}

} // namespace
