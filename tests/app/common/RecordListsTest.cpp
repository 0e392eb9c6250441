/*
 * Tests two helpers on stored values. GetKeyPart returns what follows the first "||", or an empty
 * string when there is none. revisionStatusText names statuses 0 to 5 and gives an empty string
 * for any other number, a database null or an invalid value.
 */
#include "app/common/RecordLists.h"

#include "platform/data/Value.h"

#include <gtest/gtest.h>

TEST(GetKeyPart, GivesTheTextAfterTheFirstSeparator)
{
    // Only the first separator splits, so a||b||c gives b||c.
    const std::pair<QString, QString> cases[] = {
        {"All Documents||12", "12"}, {"a||b||c", "b||c"}, {"||7", "7"}, {"No key", ""}, {"", ""},
    };
    for (const auto &[text, key] : cases)
        EXPECT_EQ(GetKeyPart(text), key) << text.toStdString();
}

TEST(RevisionStatusText, NamesTheSixStatuses)
{
    const std::pair<QVariant, QString> cases[] = {{0, "Out of Date"},
                                                  {1, "Current"},
                                                  {2, "In Progress"},
                                                  {3, "Seeking Approval"},
                                                  {4, "Approved"},
                                                  {5, "Rejected"},
                                                  {6, ""},
                                                  {-1, ""},
                                                  {nullValue(), ""},
                                                  {QVariant(), ""}};
    for (const auto &[status, text] : cases)
        EXPECT_EQ(revisionStatusText(status), text) << status.toString().toStdString();
}
