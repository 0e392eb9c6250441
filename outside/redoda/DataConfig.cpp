/*
 * Holds a copy of a one-row table's values, lets callers read and change them by column name, and
 * writes back only the changed columns under an optimistic check. The column names are read once
 * in the constructor and index three parallel collections: m_row (what callers see), m_read (the
 * stored values last seen) and m_changed (the indices set by setValue). Refresh resets m_read from
 * the database. Update compares m_row against m_read and the currently stored values inside one
 * transaction. CancelUpdate empties m_changed before refreshing.
 */
#include "outside/redoda/DataConfig.h"

#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/SqlName.h"
#include "platform/data/Connection.h"
#include "platform/data/DataError.h"
#include "platform/data/Recordset.h"
#include "platform/data/Transaction.h"
#include "platform/data/Value.h"

#include <algorithm>

DataConfig::DataConfig(std::shared_ptr<Connection> database, QString table,
                       std::function<std::shared_ptr<LoginProfile>()> profile)
    : m_database(std::move(database)), m_table(std::move(table)), m_profile(std::move(profile))
{
    // The error reports its source as SetTables, the call that names the table.
    if (!m_database->hasTable(m_table))
        throw DataError(EngineError::TableNotFound, "SetTables",
                        QStringLiteral("The table '%1' does not exist.").arg(m_table));
    for (const FieldInfo &field : m_database->fields(m_table))
        m_columns << field.name;
    Refresh();
}

void DataConfig::Refresh()
{
    // A copy of the held values, so that columns changed here survive the re-read.
    const QVariantList held = m_row;
    m_row.clear();
    const auto rs =
        m_database->openRecordset(QStringLiteral("SELECT * FROM %1").arg(SqlName::quoted(m_table)));
    // An empty table leaves m_row empty, and value and setValue then refuse it.
    if (!rs->Eof()) {
        for (const QString &column : std::as_const(m_columns))
            m_row << rs->value(column);
    }
    rs->Close();
    m_read = m_row;
    // Indices past the new row's end are skipped. After a re-read of an empty table the pending
    // values are dropped, though their indices stay in m_changed.
    for (int index : std::as_const(m_changed)) {
        if (index < m_row.size())
            m_row[index] = held.at(index);
    }
}

void DataConfig::CancelUpdate()
{
    // Clearing first means Refresh restores no held values.
    m_changed.clear();
    Refresh();
}

int DataConfig::indexOf(const QString &column, const QString &source) const
{
    // The columns were read when the table was opened; asking the database again would cost
    // three statements for every option a list looks at.
    return m_columns.indexOf(SqlName::column(m_columns, column, source));
}

void DataConfig::requireRow(const QString &source) const
{
    if (m_row.isEmpty())
        throw DataError(EngineError::NoCurrentRecord, source,
                        QStringLiteral("The table '%1' has no row.").arg(m_table));
}

QVariant DataConfig::value(const QString &column) const
{
    const QString source = QStringLiteral("DataConfig.value");
    // The name is checked before the row, so an unknown column is refused even when the table is
    // empty.
    const int index = indexOf(column, source);
    requireRow(source);
    return m_row.at(index);
}

void DataConfig::setValue(const QString &column, const QVariant &value)
{
    const QString source = QStringLiteral("DataConfig.value");
    const int index = indexOf(column, source);
    requireRow(source);
    m_row[index] = value;
    // Recorded even when the value equals the one read; Update filters those out.
    m_changed.insert(index);
}

QString DataConfig::Label(const QString &column) const
{
    const QVariant v = value(column);
    if (isNull(v) || isEmpty(v))
        return {};
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return v.toString();
}

int DataConfig::FieldType(const QString &field) const
{
    // Tries "Type" + name first, so User03 gives TypeUser03. If no such column is found,
    // User03Type is used, and value refuses that name if it is not a column either.
    QString column = SqlName::find(*m_database, m_table, QStringLiteral("Type") + field);
    if (column.isEmpty())
        column = field + QStringLiteral("Type");
    const QVariant code = value(column);
    return isNull(code) ? 0 : code.toInt();
}

void DataConfig::Update()
{
    const QString source = QStringLiteral("DataConfig.Update");
    // The right is checked first, so a refused caller gets the refusal even when there is nothing
    // to store.
    LoginProfile::requireAdministrator(m_profile().get(), source);
    QList<int> written;
    for (int index : std::as_const(m_changed)) {
        // Only columns whose held value differs from the one read are written, so setting a column
        // back to its read value drops it.
        if (!sameValue(m_row.at(index), m_read.at(index)))
            written << index;
    }
    if (written.isEmpty()) {
        m_changed.clear();
        return;
    }
    // Sorted so that the SELECT columns, the assignments and the values share one order, which the
    // positional reads below rely on.
    std::sort(written.begin(), written.end());
    QStringList columns;
    QStringList assignments;
    QVariantList values;
    for (int index : std::as_const(written)) {
        columns << SqlName::quoted(m_columns.at(index));
        assignments << columns.last() + QStringLiteral(" = ?");
        values << m_row.at(index);
    }
    // The check and the write are one transaction, so no other session writes in between.
    Transaction transaction(*m_database);
    const auto stored = m_database->openRecordset(
        QStringLiteral("SELECT %1 FROM %2").arg(columns.join(", "), SqlName::quoted(m_table)));
    QStringList changedByOthers;
    // Column k of the SELECT belongs to written[k]. A stored value that matches neither the read
    // one nor ours is a conflict. For example, with 5 read and 7 held, a stored 5 or 7 passes and
    // a stored 6 refuses. With no stored row the loop finds no conflict.
    for (qsizetype k = 0; k < written.size() && !stored->Eof(); ++k) {
        const int index = written.at(k);
        const QVariant now = stored->value(int(k));
        if (!sameValue(now, m_read.at(index)) && !sameValue(now, m_row.at(index)))
            changedByOthers << m_columns.at(index);
    }
    stored->Close();
    // The throw comes before the UPDATE and the commit, so m_read and m_row keep their values for
    // a later attempt.
    if (!changedByOthers.isEmpty())
        throw DataError(EngineError::WriteConflict, source,
                        QStringLiteral("Another user changed these settings since they were read: "
                                       "%1. Nothing was saved; applying again stores yours.")
                            .arg(changedByOthers.join(QStringLiteral(", "))));
    // The table holds one row, so the statement needs no condition.
    m_database->execute(
        QStringLiteral("UPDATE %1 SET %2").arg(SqlName::quoted(m_table), assignments.join(", ")),
        values);
    transaction.commit();
    // Only the written columns move into m_read; the others keep their old read values until the
    // next Refresh.
    for (int index : std::as_const(written))
        m_read[index] = m_row.at(index);
    m_changed.clear();
}
