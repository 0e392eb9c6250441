#pragma once

#include "platform/data/FieldInfo.h"

#include <QList>
#include <QString>
#include <QStringList>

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
///
/// `indexes` are the table's indexes as the layout names them. `speedIndexes` are indexes of
/// this system's own that serve frequent reads the layout's indexes do not cover (a lookup by
/// the second field of a two-field key, for instance); they are created with the table but
/// are no part of the layout, so nothing that compares a file with the layout counts them.
struct TableDefinition
{
    QString name;
    QList<FieldInfo> fields;
    QList<IndexDefinition> indexes;
    QList<IndexDefinition> speedIndexes;

    /// The field of that name in any letter case, or nullptr.
    const FieldInfo *field(const QString &fieldName) const;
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
