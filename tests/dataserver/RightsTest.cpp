/*
 * Checks the text and flag helpers of Rights. It covers the descriptions returned for user-right
 * and owner-right numbers, where gaps and numbers out of range give empty text and every user
 * right past the last gives the word "End". It also covers reading and setting one '1' character
 * of a rights string by a position counted from 1. Position 0 and writes past the end are refused
 * with InvalidArgument, and the error carries the source text the caller passed.
 */
#include "dataserver/Rights.h"

#include "platform/data/DataError.h"

#include <QStringList>
#include <gtest/gtest.h>

TEST(Rights, UserRightDescriptions)
{
    struct Case
    {
        int n;
        const char *text;
    };
    // 134 and every larger number tried, even 32000, answer "End", while 0, negatives and unused
    // numbers such as 6 answer empty text, so a caller must tell "End" apart from a gap.
    const Case cases[] = {
        {1, "View the document list"},
        {6, ""},
        {52, "Change which workgroup a user is in"},
        {72, "Edit the User Alias field"},
        {99, "Other"},
        {129, "Personal"},
        {133, "Change their own password"},
        {134, "End"},
        {32000, "End"},
        {0, ""},
        {-1, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Rights::userRightDescription(c.n), c.text) << c.n;
}

TEST(Rights, ListingUserRightsStopsAtEndAndSkipsGaps)
{
    // How the program lists the rights: ask 1, 2, 3, ..., skip empty answers, stop at "End".
    QStringList listed;
    // The loop has no bound of its own and stops only when a number answers "End", which the cases
    // above show happens at 134.
    for (int n = 1;; ++n) {
        const QString text = Rights::userRightDescription(n);
        if (text == "End")
            break;
        if (!text.isEmpty())
            listed << text;
    }
    EXPECT_EQ(listed.size(), 70); // 71 names, two of which share position 52
    EXPECT_EQ(listed.first(), "View the document list");
    EXPECT_EQ(listed.last(), "Change their own password");
    // These are the two names with one value; since userRightDescription(52) returns only the
    // workgroup text, the listing holds one text for both.
    EXPECT_EQ(urEditManualUser1, urChangeUsersWorkGroup);
}

TEST(Rights, OwnerRightDescriptions)
{
    EXPECT_EQ(Rights::ownerRightDescription(orEditDocumentTitle), "Edit the document title field");
    EXPECT_EQ(Rights::ownerRightDescription(oroverrideapproval),
              "Approve / Reject new revisions in place of the users in the approval routing list");
    EXPECT_EQ(Rights::ownerRightDescription(orRemoveFromUserPersonal),
              "Remove the document from users' personal lists");
    // Numbers with no owner right described, such as 0 and 22, give empty text rather than an
    // error.
    EXPECT_EQ(Rights::ownerRightDescription(0), "");
    EXPECT_EQ(Rights::ownerRightDescription(22), "");
}

TEST(Rights, FlagReadsOneCharacterAndIsOffPastTheEnd)
{
    // Positions count from 1, so in "0100" position 2 is the '1'; reading past the end reports off
    // instead of failing, and the source "t" only matters when an error is raised.
    EXPECT_TRUE(Rights::flag("0100", 2, "t"));
    EXPECT_FALSE(Rights::flag("0100", 1, "t"));
    EXPECT_FALSE(Rights::flag("0120", 3, "t")); // only "1" grants
    EXPECT_FALSE(Rights::flag("0100", 5, "t"));
    EXPECT_FALSE(Rights::flag("", 1, "t"));
}

TEST(Rights, PositionZeroAndWritesPastTheEndAreRefused)
{
    // Fails the test when the call returns normally; otherwise checks both the error number and
    // that the error carries the caller's source text "Src".
    const auto expectInvalid = [](auto call) {
        try {
            call();
            FAIL() << "no error";
        } catch (const DataError &e) {
            EXPECT_EQ(e.number(), EngineError::InvalidArgument);
            EXPECT_EQ(e.source(), "Src");
        }
    };
    expectInvalid([] { Rights::flag("111", 0, "Src"); });
    expectInvalid([] { Rights::withFlag("111", 0, true, "Src"); });
    // Writing position 4 of a three-character string is refused, unlike reading past the end, so
    // withFlag does not lengthen the string here.
    expectInvalid([] { Rights::withFlag("111", 4, true, "Src"); });
    // withFlag returns the string with one character replaced: clearing position 3 of "111" gives
    // "110", and setting position 1 of "000" gives "100".
    EXPECT_EQ(Rights::withFlag("111", 3, false, "Src"), "110");
    EXPECT_EQ(Rights::withFlag("000", 1, true, "Src"), "100");
}
