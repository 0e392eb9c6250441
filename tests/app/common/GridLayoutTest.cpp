#include "app/common/GridLayout.h"

#include "platform/data/Recordset.h"
#include "platform/ui/RecordsetGrid.h"

#include <QHeaderView>
#include <gtest/gtest.h>

namespace {

/// A grid of three columns, as the list windows have it.
class GridLayouts : public ::testing::Test
{
protected:
    GridLayouts()
    {
        grid.setRecordset(Recordset::inMemory({FieldInfo::make("Number", FieldType::Text, 50),
                                               FieldInfo::make("Title", FieldType::Text, 255),
                                               FieldInfo::make("Level", FieldType::Text, 50)}));
    }

    /// Each column's display position and width in pixels, then the row height in pixels.
    QList<int> shape() const
    {
        QList<int> result;
        for (int column = 0; column < 3; ++column)
            result << header().visualIndex(column) << header().sectionSize(column);
        return result << grid.verticalHeader()->defaultSectionSize();
    }

    QHeaderView &header() const { return *grid.horizontalHeader(); }

    /// The height of rows stored as `pixels` high: never less than the text needs.
    int rows(int pixels) const
    {
        return std::max(pixels, grid.verticalHeader()->minimumSectionSize());
    }

    /// A row height in pixels as the layout string writes it.
    QString stored(int pixels) const
    {
        return QStringLiteral("%1").arg(pixels * 15, 12, 10, QLatin1Char('0'));
    }

    RecordsetGrid grid;
};

const QString moved = "020150000030000101500000000000600"; // rows 40 pixels high

} // namespace

TEST_F(GridLayouts, AppliesAndReadsBackAStoredLayout)
{
    SetGridLayout(grid, "000150001020000201000000000000225");
    EXPECT_EQ(shape(), QList<int>({0, 100, 1, 133, 2, 67, rows(15)}));
    // Pixels hold whole multiples of 15 twips: 2000 twips come back as 1995.
    EXPECT_EQ(GetGridLayout(grid), "000150001019950201005" + stored(rows(15)));

    // Column 0 stands last, column 1 first.
    SetGridLayout(grid, moved);
    EXPECT_EQ(shape(), QList<int>({2, 100, 0, 200, 1, 100, 40}));
    EXPECT_EQ(GetGridLayout(grid), moved);

    SetGridLayout(grid, ""); // nothing to apply
    EXPECT_EQ(GetGridLayout(grid), moved);

    // A text for four columns: the first three entries, and rows of the ten characters where
    // a three-column text has its row height (6 twips here, so as low as the text allows).
    SetGridLayout(grid, "0201500000300001015000315000000000000600");
    EXPECT_EQ(shape(), QList<int>({2, 100, 0, 200, 1, 100, rows(0)}));
}

TEST_F(GridLayouts, ATextThatDoesNotFitGivesTheFallbackLayout)
{
    const QList<int> fallback = {0, 100, 1, 100, 2, 100, rows(16)}; // rows 235 twips
    const char *const texts[] = {
        "0001500",                           // too short: positions repeat
        "0001500ab020000201000000000000225", // a position that is no number
        "000150001020000301000000000000225", // a position past the last column
    };
    for (const char *text : texts) {
        SetGridLayout(grid, moved);
        grid.hideColumn(1);
        SetGridLayout(grid, text);
        EXPECT_TRUE(grid.isColumnHidden(1)) << text; // visibility is not the layout's
        grid.showColumn(1);
        EXPECT_EQ(shape(), fallback) << text;
    }
}

TEST_F(GridLayouts, ResetShowsEveryColumnInItsOwnPlace)
{
    SetGridLayout(grid, moved);
    grid.hideColumn(0);
    EXPECT_EQ(GetGridLayout(grid).left(7), "0200000"); // a hidden column is 0 wide
    ResetGridLayout(grid);
    EXPECT_FALSE(grid.isColumnHidden(0));
    EXPECT_EQ(shape(), QList<int>({0, 100, 1, 100, 2, 100, rows(15)}));
}
