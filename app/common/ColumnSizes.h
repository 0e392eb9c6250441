#pragma once

#include <QString>

/// How many characters the column `column` of the table `table` holds, as the database layout
/// gives it; 0 for a column that is not text or not in the table. A box that stores into a
/// text column takes this as its maximum length, so that a text never runs into the
/// database's own refusal of a value too long for its column.
int ColumnSize(const QString &table, const QString &column);
