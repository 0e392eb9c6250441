#pragma once

#include "dbadmin/vuvIVUDataBase.h"
#include "platform/data/Connection.h"
#include "platform/data/DataError.h"
#include "platform/data/Recordset.h"
#include "platform/schema/SchemaDefinition.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>
#include <functional>
#include <gtest/gtest.h>

/// A fixture with a new database file of the current layout, its tables empty.
class QueryDatabase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("queries.tdb"));
        vuvIVUDataBase().NewDatabase(path);
        db = Connection::open(path);
    }

    /// Inserts one row; returns its rowid (the counter of a table that has one).
    qint64 insert(const QString &table, const QVariantMap &values)
    {
        const QStringList columns = values.keys();
        db->execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(table, columns.join(QLatin1Char(',')),
                             QStringList(columns.size(), QStringLiteral("?")).join(',')),
                    values.values());
        return db->lastInsertId();
    }

    /// The stored query row `queryId` of `table`, as the query store hands it out.
    std::shared_ptr<Recordset> queryRow(const QString &table, qint64 queryId)
    {
        return db->openRecordset(QStringLiteral("SELECT * FROM %1 WHERE QueryID = ?").arg(table),
                                 {queryId});
    }

    /// The values of `column` in the rows of `table` that `whereClause` selects, in order.
    QStringList select(const QString &table, const QString &column, const QString &whereClause)
    {
        const QVariant list = db->scalar(
            QStringLiteral("SELECT group_concat(%2, ',') FROM (SELECT %2 FROM %1 %3 ORDER BY %2)")
                .arg(table, column, whereClause));
        return list.toString().isEmpty() ? QStringList() : list.toString().split(',');
    }

    /// The value of one column of a stored row.
    QVariant stored(const QString &table, qint64 queryId, const QString &column)
    {
        return db->scalar(QStringLiteral("SELECT %2 FROM %1 WHERE QueryID = ?").arg(table, column),
                          {queryId});
    }

    QTemporaryDir dir;
    std::shared_ptr<Connection> db;
};

/// The number of the DataError a call raises; 0 when it raises none.
inline int errorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const DataError &e) {
        return e.number();
    }
    return 0;
}
