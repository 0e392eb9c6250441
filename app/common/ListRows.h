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

/// Calls `visit` with `rs` standing on each of its rows in turn, from its first; nothing for a
/// recordset without rows.
template <typename Visit> void ForEachRow(Recordset &rs, Visit visit);

/// The rows of `rs` from its first, each made by `row` from the recordset on that row; `rs` is
/// closed afterwards.
template <typename Make> QList<ListRow> ListRowsOf(Recordset &rs, Make row);

/// The names of the users that `rows` (a list with a column "UserID") names, by UserID, read
/// from the session's user data set in one go. `rows` is left where the read ended.
QHash<QString, QString> UserNames(vuvIVU &session, Recordset &rows);

#include "platform/data/Recordset.h"

template <typename Visit> void ForEachRow(Recordset &rs, Visit visit)
{
    if (rs.RecordCount() == 0)
        return;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
        visit(rs);
}

template <typename Make> QList<ListRow> ListRowsOf(Recordset &rs, Make row)
{
    QList<ListRow> rows;
    ForEachRow(rs, [&](Recordset &on) { rows << row(on); });
    rs.Close();
    return rows;
}
