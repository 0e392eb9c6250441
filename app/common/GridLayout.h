#pragma once

#include <QString>

class QTableView;

// The column layout of the list windows' grids, kept between runs as a grid layout string
// (see GridLayoutString): per column its display position and width, and the row height.
// A grid's columns are its model's columns in order; all rows share one height, which is never
// less than the grid's text needs (a lower stored height gives that height).

/// The layout string of `grid` as it stands. A hidden column is written with width 0.
QString GetGridLayout(const QTableView &grid);

/// Applies a layout string to `grid`, read for the grid's own number of columns. The empty
/// string changes nothing. A string the grid does not take (see GridLayoutString::fits) gives
/// every column its own place and 1500 twips, and rows 235 twips high; visibility is left as
/// it is.
void SetGridLayout(QTableView &grid, const QString &layout);

/// Every column visible, at its own place and 1500 twips wide; rows 225.0709 twips high.
void ResetGridLayout(QTableView &grid);
