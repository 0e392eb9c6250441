#include "app/reports/ReportKeywords.h"
#include "platform/data/DataError.h"

#include <QList>
#include <gtest/gtest.h>

namespace {

struct KeywordCase
{
    const char *keywords;
    qint32 filterCode;
    QList<int> flagsOn;
};

TEST(ReportKeywords, FilterCodeAndWindowFlags)
{
    const KeywordCase cases[] = {
        {"3|01000000", 3, {2}},
        {"5", 5, {}},
        {"|11", 0, {1, 2}},
        {"21|1x1", 21, {1, 3}},                       // any character but "1" leaves its flag off
        {"1|111111111", 1, {1, 2, 3, 4, 5, 6, 7, 8}}, // past the eighth is ignored
        {"2.5|", 2, {}},                              // halves round to the even number
        {"3.5|1|1", 4, {1, 3}},                       // the code ends at the first bar
        {"abc|00000001", 0, {8}},
        {"", 0, {}},
    };
    for (const KeywordCase &c : cases) {
        SCOPED_TRACE(c.keywords);
        const ReportKeywords parsed = ReportKeywords::parse(c.keywords);
        EXPECT_EQ(parsed.filterCode, c.filterCode);
        for (int position = 0; position <= 9; ++position)
            EXPECT_EQ(parsed.flagOn(position), c.flagsOn.contains(position)) << position;
    }
}

TEST(ReportKeywords, AFilterCodeOutOfRangeIsAnOverflow)
{
    try {
        ReportKeywords::parse("99999999999|1");
        FAIL() << "no error";
    } catch (const DataError &e) {
        EXPECT_EQ(e.number(), EngineError::Overflow);
    }
}

} // namespace
