/*
 * Turns a grid's column order, its column widths and its row height into a string of fixed-width
 * digit fields and back, checks a layout it read, and makes uniform layouts whose columns keep
 * their own order at width 1500.
 */
#include "platform/ui/GridLayoutString.h"

#include "platform/runtime/Runtime.h"

#include <cmath>
#include <stdexcept>

namespace GridLayoutString {
namespace {

// Five digits is the most a width field holds, so fits rejects anything larger.
constexpr double largest = 99999;

QString digits(double value, int width)
{
    // Rounds to the nearest whole number and pads with zeros, so 225.0709 is written as 225.
    return QStringLiteral("%1").arg(qint64(std::llround(value)), width, 10, QLatin1Char('0'));
}

/// The number at the start of `length` characters from `from`; -1 when it is out of range.
double number(const QString &text, int from, int length)
{
    try {
        return rt::Val(text.mid(from, length));
    } catch (const std::overflow_error &) {
        // The -1 fails the range checks in fits, so a field that overflows makes the layout
        // rejected.
        return -1;
    }
}

Layout uniform(int columnCount, double rowHeight)
{
    Layout layout{{}, rowHeight};
    for (int i = 0; i < columnCount; ++i)
        layout.columns.append({i, 1500});
    return layout;
}

} // namespace

QString write(const Layout &layout)
{
    QString text;
    for (const Column &column : layout.columns)
        text += digits(column.position, 2) + digits(column.width, 5);
    return text + digits(layout.rowHeight, 12);
}

Layout read(const QString &text, int columnCount)
{
    Layout layout;
    for (int i = 0; i < columnCount; ++i)
        layout.columns.append({int(number(text, 7 * i, 2)), number(text, 7 * i + 2, 5)});
    layout.rowHeight = number(text, 7 * columnCount + 7, 10);
    return layout;
}

bool fits(const Layout &layout)
{
    QList<bool> taken(layout.columns.size(), false);
    for (const Column &column : layout.columns) {
        // Positions must name each column index from 0 to size-1 exactly once.
        if (column.position < 0 || column.position >= taken.size() || taken[column.position] ||
            column.width < 0 || column.width > largest)
            return false;
        taken[column.position] = true;
    }
    return layout.rowHeight >= 0 && layout.rowHeight <= largest;
}

Layout reset(int columnCount)
{
    return uniform(columnCount, 225.0709);
}

Layout fallback(int columnCount)
{
    return uniform(columnCount, 235);
}

} // namespace GridLayoutString
