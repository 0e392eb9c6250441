/*
 * Turns the layout held by SchemaDefinition into the SQLite statements that create it.
 * createStatements() without an argument walks every table in creation order. For each table it
 * gives one CREATE TABLE statement, built from columnSql() for each field, followed by one CREATE
 * INDEX statement per index, built by indexSql(). Each index statement names its table, so it has
 * to run after that table's CREATE TABLE, which this order guarantees.
 */
#include "SchemaSql.h"

namespace {

// Doubles each embedded quote and wraps the whole name in quotes, so any table, field or index
// name becomes a valid identifier: a"b becomes "a""b".
QString quoted(const QString &identifier)
{
    return u'"' + QString(identifier).replace(u'"', QLatin1String("\"\"")) + u'"';
}

QString declaredType(const FieldDefinition &field)
{
    switch (field.type) {
    case JetType::Boolean:
        return QStringLiteral("BOOLEAN");
    case JetType::Integer:
        return QStringLiteral("SMALLINT");
    case JetType::Long:
        return QStringLiteral("INTEGER");
    case JetType::Single:
        return QStringLiteral("FLOAT");
    case JetType::Double:
        return QStringLiteral("DOUBLE");
    case JetType::DateTime:
        return QStringLiteral("DATETIME");
    case JetType::Text:
        return QStringLiteral("VARCHAR(%1)").arg(field.size);
    case JetType::LongBinary:
        return QStringLiteral("LONGBLOB");
    case JetType::Memo:
        return QStringLiteral("LONGTEXT");
    }
    Q_UNREACHABLE();
    return {};
}

} // namespace

QString SchemaSql::columnSql(const TableDefinition &table, const FieldDefinition &field)
{
    const QString name = quoted(field.name);
    // A counter field becomes the table's auto-incrementing row key and gets none of the NOT NULL
    // or text checks below.
    if (field.kind == FieldKind::Counter)
        return name + QLatin1String(" INTEGER PRIMARY KEY AUTOINCREMENT");

    QString sql = name + u' ' + declaredType(field);
    if (table.isInPrimaryKey(field.name))
        sql += QLatin1String(" NOT NULL");
    // Text and memo columns compare without letter case and refuse the empty string, so a value is
    // either Null or non-empty. A field Name gets the constraint "Name_nonempty".
    if (field.type == JetType::Text || field.type == JetType::Memo) {
        sql += QStringLiteral(" COLLATE NOCASE CONSTRAINT %1 CHECK (%2 <> '')")
                   .arg(quoted(field.name + QLatin1String("_nonempty")), name);
    }
    if (field.type == JetType::Text) {
        // The first arg() fills %1 and %2 and the second fills %3. A Text field Title of size 50
        // gets CONSTRAINT "Title_length" CHECK (length("Title") <= 50).
        sql += QStringLiteral(" CONSTRAINT %1 CHECK (length(%2) <= %3)")
                   .arg(quoted(field.name + QLatin1String("_length")), name)
                   .arg(field.size);
    }
    return sql;
}

QString SchemaSql::indexSql(const TableDefinition &table, const IndexDefinition &index)
{
    QStringList columns;
    for (const IndexColumn &column : index.columns())
        columns.append(quoted(column.name) + QLatin1String(column.descending ? " DESC" : " ASC"));
    // Only a primary index is made UNIQUE. It is created under its per-file physical name, and
    // each column keeps its direction, as in "ManualID" ASC.
    return QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
        .arg(index.primary ? QStringLiteral("UNIQUE ") : QString(),
             quoted(table.physicalName(index)), quoted(table.name),
             columns.join(QLatin1String(", ")));
}

QStringList SchemaSql::createStatements(const TableDefinition &table)
{
    QStringList columns;
    for (const FieldDefinition &field : table.fields)
        columns.append(columnSql(table, field));

    QStringList statements{QStringLiteral("CREATE TABLE %1 (%2)")
                               .arg(quoted(table.name), columns.join(QLatin1String(", ")))};
    for (const IndexDefinition &index : table.indexes)
        statements.append(indexSql(table, index));
    return statements;
}

QStringList SchemaSql::createStatements()
{
    QStringList statements;
    for (const TableDefinition &table : SchemaDefinition::tables())
        statements += createStatements(table);
    return statements;
}
