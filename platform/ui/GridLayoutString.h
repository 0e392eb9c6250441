#pragma once

#include <QList>
#include <QString>

/// The layout of a grid's columns as the program stores it: one text of fixed-width digits,
/// per column (in the grid's column order) a two-digit display position and a five-digit
/// width in twips, followed by a twelve-digit row height in twips. A value too long for its
/// field widens it and shifts what follows.
namespace GridLayoutString {

struct Column
{
    /// The place where the column is shown, from 0.
    int position = 0;
    /// In twips.
    double width = 0;

    bool operator==(const Column &) const = default;
};

/// A grid's columns in column order and its row height.
struct Layout
{
    QList<Column> columns;
    /// In twips.
    double rowHeight = 0;

    bool operator==(const Layout &) const = default;
};

/// The text of a layout: widths and row height rounded to whole twips.
QString write(const Layout &layout);

/// Reads a text for a grid of `columnCount` columns, whatever number it was written for.
/// Column i takes the number at the start of the two characters from 7i and of the five from
/// 7i + 2 (counted from 0); the row height the number at the start of the ten characters from
/// 7n + 7, that is the last five digits of the row-height field and what follows. Characters
/// past the end of the text read as 0. A value that is too large to be read reads as -1, which
/// no grid takes.
Layout read(const QString &text, int columnCount);

/// Whether a grid takes a layout: each display position from 0 to n-1 once, and widths and row
/// height from 0 to 99999 twips.
bool fits(const Layout &layout);

/// The layout of the reset command: every column at its own place, 1500 twips wide, and rows
/// 225.0709 twips high.
Layout reset(int columnCount);

/// The layout a grid gets when a text does not fit it: as reset, but rows 235 twips high.
Layout fallback(int columnCount);

} // namespace GridLayoutString
