#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class Recordset;
class vuvIVU;

/// One row of a record window's list: its key, text (column 0), tag (the record's identifier),
/// picture number and the texts of its further columns.
struct ListRow
{
    QString key;
    QString text;
    QVariant tag;
    int image = 0;
    QStringList columns = {};
};

/// The rows of `rs` from its first, each made by `row` from the recordset on that row; `rs` is
/// closed afterwards.
template <typename Make> QList<ListRow> ListRowsOf(Recordset &rs, Make row);

/// The names of the users that `rows` (a list with a column "UserID") names, by UserID, read
/// from the session's user data set in one go. `rows` is left where the read ended.
QHash<QString, QString> UserNames(vuvIVU &session, Recordset &rows);

#include "platform/data/Recordset.h"

template <typename Make> QList<ListRow> ListRowsOf(Recordset &rs, Make row)
{
    QList<ListRow> rows;
    if (rs.RecordCount() > 0) {
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
            rows << row(rs);
    }
    rs.Close();
    return rows;
}
