#pragma once

#include "SchemaDefinition.h"

#include <QStringList>

/// Writes the SQL that creates the tables of SchemaDefinition in an SQLite file.
///
/// Declared column types are chosen so that the data layer reads the type code, size and
/// kind back from them: BOOLEAN, SMALLINT, INTEGER, FLOAT, DOUBLE, DATETIME, VARCHAR(n),
/// LONGBLOB, LONGTEXT, and INTEGER PRIMARY KEY AUTOINCREMENT for a counter. Text and Memo
/// compare without regard to case and refuse the empty text; Text(n) refuses more than n
/// characters. A primary index becomes a unique index over NOT NULL columns (the counter
/// column already is the table's rowid); a plain index allows repeats and Null.
class SchemaSql
{
public:
    /// CREATE TABLE followed by one CREATE INDEX per index, in the table's order, and then
    /// one per speed index.
    static QStringList createStatements(const TableDefinition &table);
    /// The statements of every table in the order of creation.
    static QStringList createStatements();
    /// CREATE INDEX IF NOT EXISTS of every speed index, in the attached database `schema`: a
    /// file made before the layout had them gets them.
    static QStringList speedIndexStatements(const QString &schema);
    /// ALTER TABLE adding the field `field` of `table` to a file made before the layout had
    /// it, declared as CREATE TABLE declares it. The field may be in no primary key.
    static QString addColumnStatement(const TableDefinition &table, const QString &field);

private:
    static QString columnSql(const TableDefinition &table, const FieldInfo &field);
    static QString indexSql(const TableDefinition &table, const IndexDefinition &index,
                            const QString &schema = {});
};
