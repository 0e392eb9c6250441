#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>

class Connection;
class LoginProfile;

/// The one row of a configuration table (`ZADConfig`, `DocumentConfig`, `UserConfig`, ...),
/// read when the data server names the table. Changes are held in this copy of the row until
/// `Update` stores them. Column names match without regard to letter case; a name that is not
/// a column of the table is refused with DataError 3265.
///
/// Several sessions share the row, so `Update` stores only the columns set to other values
/// than the ones read (by the last `Refresh` or `Update`), and only while their stored values
/// are still those: a column that another session changed since refuses the whole update with
/// DataError 3197, naming it. Other sessions' changes to other columns stay.
class DataConfig
{
public:
    /// Reads the row of `table`. Throws DataError 3078 when the database has no such table.
    /// `profile` (may be null) is asked for the right to store changes.
    DataConfig(std::shared_ptr<Connection> database, QString table,
               std::function<std::shared_ptr<LoginProfile>()> profile);

    /// The column's value in the held row: Null for an empty column. Throws DataError 3021
    /// when the table has no row.
    QVariant value(const QString &column) const;

    /// Puts `value` into the held row; `Update` stores it.
    void setValue(const QString &column, const QVariant &value);

    /// The column's value as text: the configured caption of a field or term, or a setting.
    /// An empty text for Null; Booleans read "True" or "False".
    QString Label(const QString &column) const;

    /// The type code of a configurable field: the column "Type" + name (`TypeUser03`) or
    /// name + "Type" (`DocUser1Type`); 0 when it is Null.
    int FieldType(const QString &field) const;

    /// Stores the columns of the held row set to other values than the ones read, in one
    /// transaction; refused with 3197 when another session changed one of them since it was
    /// read (see above). Needs a super user or an administrator.
    void Update();

    /// Reads the stored row again, for a row changed by other means (the data server's own
    /// statements, other sessions); the columns changed here and not stored yet keep their
    /// held values.
    void Refresh();

    /// Drops the changes not stored yet: the held row is the stored row again.
    void CancelUpdate();

private:
    int indexOf(const QString &column, const QString &source) const;
    void requireRow(const QString &source) const;

    std::shared_ptr<Connection> m_database;
    QString m_table;
    std::function<std::shared_ptr<LoginProfile>()> m_profile;
    QStringList m_columns;
    QVariantList m_row;
    /// The row as it was read or last stored.
    QVariantList m_read;
    QSet<int> m_changed;
};
