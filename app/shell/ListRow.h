#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

/// One row of a list or tree of a record window: its key, text (column 0), tag (the record's
/// identifier), picture number and the texts of its further columns.
struct ListRow
{
    QString key;
    QString text;
    QVariant tag;
    int image = 0;
    QStringList columns = {};
};
