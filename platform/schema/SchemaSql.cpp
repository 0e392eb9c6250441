/*
 * Turns the tables of SchemaDefinition into SQLite statement text and runs none of it.
 * createStatements writes CREATE TABLE from columnSql for each field, then passes each layout
 * index and then each speed index to indexSql; the overload without arguments joins these for
 * every table in creation order. speedIndexStatements and addColumnStatement use the same two
 * helpers, so an older file that gets indexes or columns added later declares them as a new file
 * would.
 */
#include "SchemaSql.h"

namespace {

// Doubling each embedded quote keeps any name one identifier: a"b becomes "a""b".
QString quoted(const QString &identifier)
{
    return u'"' + QString(identifier).replace(u'"', QLatin1String("\"\"")) + u'"';
}

QString declaredType(const FieldInfo &field)
{
    switch (field.type) {
    case FieldType::Boolean:
        return QStringLiteral("BOOLEAN");
    case FieldType::Integer:
        return QStringLiteral("SMALLINT");
    case FieldType::Long:
        return QStringLiteral("INTEGER");
    case FieldType::Single:
        return QStringLiteral("FLOAT");
    case FieldType::Double:
        return QStringLiteral("DOUBLE");
    case FieldType::DateTime:
        return QStringLiteral("DATETIME");
    case FieldType::Text:
        return QStringLiteral("VARCHAR(%1)").arg(field.size);
    case FieldType::LongBinary:
        return QStringLiteral("LONGBLOB");
    case FieldType::Memo:
        return QStringLiteral("LONGTEXT");
    }
    // Every FieldType handled above returns, so only a value outside those cases gets here.
    Q_UNREACHABLE();
    return {};
}

} // namespace

QString SchemaSql::columnSql(const TableDefinition &table, const FieldInfo &field)
{
    const QString name = quoted(field.name);
    // A counter is the table's rowid alias and takes none of the clauses below.
    if (field.isCounter())
        return name + QLatin1String(" INTEGER PRIMARY KEY AUTOINCREMENT");

    QString sql = name + u' ' + declaredType(field);
    if (table.isInPrimaryKey(field.name))
        sql += QLatin1String(" NOT NULL");
    // A Text(50) field Title gives "Title" VARCHAR(50) COLLATE NOCASE CONSTRAINT "Title_nonempty"
    // CHECK ("Title" <> '') CONSTRAINT "Title_length" CHECK (length("Title") <= 50). In SQLite a
    // Null makes each check evaluate to Null, which passes, so the field may still be Null unless
    // NOT NULL was added.
    if (field.type == FieldType::Text || field.type == FieldType::Memo) {
        sql += QStringLiteral(" COLLATE NOCASE CONSTRAINT %1 CHECK (%2 <> '')")
                   .arg(quoted(field.name + QLatin1String("_nonempty")), name);
    }
    if (field.type == FieldType::Text) {
        sql += QStringLiteral(" CONSTRAINT %1 CHECK (length(%2) <= %3)")
                   .arg(quoted(field.name + QLatin1String("_length")), name)
                   .arg(field.size);
    }
    return sql;
}

QString SchemaSql::indexSql(const TableDefinition &table, const IndexDefinition &index,
                            const QString &schema)
{
    QStringList columns;
    for (const IndexColumn &column : index.columns())
        columns.append(quoted(column.name) + QLatin1String(column.descending ? " DESC" : " ASC"));
    const QString name = quoted(table.physicalName(index));
    // Without a schema the name is bare, for a fresh table. With a schema, IF NOT EXISTS lets the
    // statement run again on a file that already has the index. SQLite takes the ON table from the
    // index's own schema, so the table stays unqualified.
    return QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
        .arg(index.primary ? QStringLiteral("UNIQUE ") : QString(),
             schema.isEmpty() ? name
                              : QStringLiteral("IF NOT EXISTS %1.%2").arg(quoted(schema), name),
             quoted(table.name), columns.join(QLatin1String(", ")));
}

QStringList SchemaSql::createStatements(const TableDefinition &table)
{
    QStringList columns;
    for (const FieldInfo &field : table.fields)
        columns.append(columnSql(table, field));

    // CREATE TABLE comes first because each index needs its table.
    QStringList statements{QStringLiteral("CREATE TABLE %1 (%2)")
                               .arg(quoted(table.name), columns.join(QLatin1String(", ")))};
    for (const IndexDefinition &index : table.indexes + table.speedIndexes)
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

QStringList SchemaSql::speedIndexStatements(const QString &schema)
{
    QStringList statements;
    for (const TableDefinition &table : SchemaDefinition::tables())
        for (const IndexDefinition &index : table.speedIndexes)
            statements.append(indexSql(table, index, schema));
    return statements;
}

QString SchemaSql::addColumnStatement(const TableDefinition &table, const QString &field)
{
    const FieldInfo *column = table.field(field);
    // SQLite's ADD COLUMN refuses a PRIMARY KEY column and a NOT NULL column without a default.
    // Q_ASSERT checks this only in debug builds.
    Q_ASSERT(column && !column->isCounter() && !table.isInPrimaryKey(field));
    return QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
        .arg(quoted(table.name), columnSql(table, *column));
}
