/*
 * Reads a table view's header into a GridLayoutString layout and applies one back, converting
 * between pixels and twips. apply first moves the sections into their stored visual places, then
 * sizes each column and sets the shared row height.
 */
#include "app/common/GridLayout.h"

#include "platform/ui/GridLayoutString.h"
#include "platform/ui/Twips.h"

#include <QHeaderView>
#include <QTableView>

namespace {

void apply(QTableView &grid, const GridLayoutString::Layout &layout)
{
    QHeaderView &header = *grid.horizontalHeader();
    // Places from the first on: each column moved to its place keeps the places before it.
    for (int place = 0; place < layout.columns.size(); ++place) {
        // Example with positions {2, 0, 1}: place 0 moves column 1 to the front, place 1 moves
        // column 2 to visual 1, and column 0 stays at 2.
        for (int column = 0; column < layout.columns.size(); ++column) {
            if (layout.columns.at(column).position == place)
                header.moveSection(header.visualIndex(column), place);
        }
    }
    // Widths are set by logical column, so they follow the columns wherever they were moved.
    for (int column = 0; column < layout.columns.size(); ++column)
        header.resizeSection(column, Twips::toPixels(layout.columns.at(column).width));
    grid.verticalHeader()->setDefaultSectionSize(Twips::toPixels(layout.rowHeight));
}

} // namespace

QString GetGridLayout(const QTableView &grid)
{
    const QHeaderView &header = *grid.horizontalHeader();
    GridLayoutString::Layout layout;
    // One entry per header section: its visual index as the position and its pixel size converted
    // to twips.
    for (int column = 0; column < header.count(); ++column)
        layout.columns.append(
            {header.visualIndex(column), double(Twips::fromPixels(header.sectionSize(column)))});
    layout.rowHeight = Twips::fromPixels(grid.verticalHeader()->defaultSectionSize());
    return GridLayoutString::write(layout);
}

void SetGridLayout(QTableView &grid, const QString &layout)
{
    if (layout.isEmpty())
        return;
    const int columns = grid.horizontalHeader()->count();
    const GridLayoutString::Layout read = GridLayoutString::read(layout, columns);
    // A layout that does not fit is replaced as a whole by the fallback for the grid's column
    // count, never applied in part.
    apply(grid, GridLayoutString::fits(read) ? read : GridLayoutString::fallback(columns));
}

void ResetGridLayout(QTableView &grid)
{
    const int columns = grid.horizontalHeader()->count();
    // Columns are shown again before the reset layout is applied.
    for (int column = 0; column < columns; ++column)
        grid.setColumnHidden(column, false);
    apply(grid, GridLayoutString::reset(columns));
}
