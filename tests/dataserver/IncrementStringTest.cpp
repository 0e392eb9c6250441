#include "dataserver/IncrementString.h"

#include <gtest/gtest.h>

TEST(IncrementString, FollowingCodes)
{
    struct Case
    {
        const char *in;
        const char *out;
    };
    const Case cases[] = {
        // A numeric tail counts up and keeps its width.
        {"0001", "0002"},
        {"0009", "0010"},
        {"0099", "0100"},
        {"9999", "10000"},
        {"12", "13"},
        {"A9", "A10"},
        {"A09", "A10"},
        {"A0009", "A0010"},
        {"Copy-7", "Copy-6"}, // "-7" reads as a number: the tail is its value plus one
        {"A 9", "A10"},
        {"V1.5", "V2.5"},
        {"123456789012345678901234567899", "123456789012345678901234567900"},
        // Otherwise the rightmost letter counts up, z and Z carrying.
        {"AB", "AC"},
        {"Az", "Ba"},
        {"a7b", "a7c"},
        {"x-", "y-"},
        {"b\u00e9", "c\u00e9"}, // letters outside A-Z and a-z are passed over
        // No letter can count up: "1" is appended and counted up.
        {"z", "a2"},
        {"zZ", "aA2"},
        {"", "2"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IncrementString(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}
