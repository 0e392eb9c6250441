#pragma once

#include <QList>
#include <QString>
#include <QStringList>

/// Type codes of the fields, as stored files and the data layer know them.
enum class JetType {
    Boolean = 1,
    Integer = 3,
    Long = 4,
    Single = 6,
    Double = 7,
    DateTime = 8,
    Text = 10,
    LongBinary = 11,
    Memo = 12,
};

/// Field attributes: fixed size, variable length, or a fixed-size counter.
enum class FieldKind {
    Fixed = 1,
    Variable = 2,
    Counter = 17,
};

/// One field of a table: name in its exact letter case, type code, size and kind.
struct FieldDefinition
{
    QString name;
    JetType type;
    int size;
    FieldKind kind;
};

/// One field of an index, taken from a field string ("+Name" ascending, "-Name" descending).
struct IndexColumn
{
    QString name;
    bool descending;
};

/// One index of a table, named as the system names it (the physical SQLite name is
/// physicalName()). `fields` is the field string, for example "+ManualID;+DocumentID".
/// A primary index is unique and its fields must be present; a plain one allows
/// repeats and Null.
struct IndexDefinition
{
    QString name;
    QString fields;
    bool primary;

    /// The indexed fields in order.
    QList<IndexColumn> columns() const;
};

/// One table with its fields and indexes in the order of their creation.
struct TableDefinition
{
    QString name;
    QList<FieldDefinition> fields;
    QList<IndexDefinition> indexes;

    /// The field of that name in any letter case, or nullptr.
    const FieldDefinition *field(const QString &fieldName) const;
    /// The names of the fields in their order.
    QStringList fieldNames() const;
    /// The name under which `index` exists in the file: "<Table>_<Index>", since SQLite
    /// index names are unique per file while the system's repeat across tables.
    QString physicalName(const IndexDefinition &index) const;
    /// True when the field is among those of the table's primary index.
    bool isInPrimaryKey(const QString &fieldName) const;
};

/// The layout of a current database file: its 35 tables in their order of creation.
/// Creation, rebuild and the action records ask it for tables, fields, types and sizes.
class SchemaDefinition
{
public:
    /// All tables in their order of creation.
    static const QList<TableDefinition> &tables();
    /// The table of that name in any letter case ("Userconfig"), or nullptr.
    static const TableDefinition *table(const QString &tableName);
};
