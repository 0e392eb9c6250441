#include "platform/ui/GridLayoutString.h"

#include <gtest/gtest.h>

using namespace GridLayoutString;

namespace {

/// Three columns at their own places, widths 1500, 2000 and 1000 twips, rows 225 high.
const QString threeColumns = QStringLiteral("000150001020000201000000000000225");

} // namespace

TEST(GridLayoutString, WritesPositionsWidthsAndRowHeightInFixedDigits)
{
    EXPECT_EQ(write({{{0, 1500}, {1, 2000.4}, {2, 999.6}}, 225.0709}), threeColumns);
    EXPECT_EQ(write({{{1, 15}, {0, 100000}}, 240}), "010001500100000000000000240"); // widened
    EXPECT_EQ(write({{}, 0}), "000000000000");
}

TEST(GridLayoutString, ReadsWhatItWrote)
{
    const Layout layout{{{2, 1500}, {0, 2010}, {1, 45}}, 300};
    EXPECT_EQ(read(write(layout), 3), layout);
    EXPECT_EQ(read(threeColumns, 3), (Layout{{{0, 1500}, {1, 2000}, {2, 1000}}, 225}));
}

TEST(GridLayoutString, ReadsByTheGridsColumnCount)
{
    const QString fourColumns = write({{{0, 1500}, {1, 1500}, {2, 1500}, {3, 1500}}, 225});
    // The row height comes from the ten characters where a three-column text has it: the
    // first ten digits of the four-column text's row-height field.
    const Layout onThree = read(fourColumns, 3);
    EXPECT_EQ(onThree.columns, (QList<Column>{{0, 1500}, {1, 1500}, {2, 1500}}));
    EXPECT_EQ(onThree.rowHeight, 2);
    EXPECT_TRUE(fits(onThree));

    // Columns past the text read the row-height field, then nothing.
    const Layout onFour = read(threeColumns, 4);
    EXPECT_EQ(onFour.columns.at(3), (Column{0, 0}));
    EXPECT_EQ(onFour.rowHeight, 0);
    EXPECT_FALSE(fits(onFour));
}

TEST(GridLayoutString, BadTextsDoNotFit)
{
    const struct
    {
        const char *text;
        int columns;
        bool fits;
    } cases[] = {
        {"000150001020000201000000000000225", 3, true},
        {"0001500", 3, false},                           // too short: positions repeat
        {"0001500ab020000201000000000000225", 3, false}, // a position that is no number
        {"000150001020000301000000000000225", 3, false}, // a position past the last column
        {"00-150001020000201000000000000225", 3, false}, // a negative width
        {"0001500010200002010000000000-1234", 3, false}, // a negative row height
        {"00015000102000020100000000001E999", 3, false}, // a row height out of range
        {"0015000", 1, true}, // no row height reads 0, which the grid raises to its least
    };
    for (const auto &c : cases)
        EXPECT_EQ(fits(read(c.text, c.columns)), c.fits) << c.text;
}

TEST(GridLayoutString, ResetAndFallbackLayouts)
{
    EXPECT_EQ(reset(2), (Layout{{{0, 1500}, {1, 1500}}, 225.0709}));
    EXPECT_EQ(fallback(2), (Layout{{{0, 1500}, {1, 1500}}, 235}));
    EXPECT_TRUE(fits(reset(2)));
    EXPECT_TRUE(fits(fallback(2)));
}
