#pragma once

#include <QString>
#include <QStringList>

class Connection;

/// Table and column names that reach SQL text. Names never come from users unchecked: a
/// column named by a caller is looked up in the table's real columns first.
namespace SqlName {

/// `name` as a quoted SQL identifier.
QString quoted(const QString &name);

/// The column of `table` called `name` (compared without regard to letter case), spelled as
/// the table spells it; an empty text when the table has no such column.
QString find(Connection &database, const QString &table, const QString &name);

/// The column of `table` called `name` (compared without regard to letter case), spelled as
/// the table spells it. Throws DataError ItemNotFound (3265) from `source` when the table has no
/// such column.
QString column(Connection &database, const QString &table, const QString &name,
               const QString &source);
/// The same among `columns`, a table's column names already read.
QString column(const QStringList &columns, const QString &name, const QString &source);

/// True when the column `name` of `table` (without regard to letter case) holds text.
bool isText(Connection &database, const QString &table, const QString &name);

/// `term`, which names the column `name` of `table`, as a term of a sort order: text sorts in
/// the general order (GeneralOrder.h), other values as they are.
QString sortTerm(Connection &database, const QString &table, const QString &name,
                 const QString &term);

/// A sort order of columns of `table`: `text` is "Column [ASC|DESC], ..." (the names without
/// regard to letter case, blank parts skipped); the result names the columns quoted, text
/// sorted as sortTerm() does. Throws DataError ItemNotFound from `source` for anything else.
QString sortOrder(Connection &database, const QString &table, const QString &text,
                  const QString &source);

} // namespace SqlName
