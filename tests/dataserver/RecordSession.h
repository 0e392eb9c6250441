#pragma once

#include "dataserver/vuvIVU.h"
#include "platform/data/DataError.h"
#include "platform/data/Recordset.h"
#include "platform/data/Value.h"
#include "platform/runtime/Runtime.h"
#include "tests/support/TestDatabase.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

/// A fixture for the record objects: a new database with the super user "Admin" (User1) and
/// the user "Reader" (User2), who has no settings row and so no rights, both without a
/// password, and a session logged in as Admin. The clock stands at 15 January 2000, 14:30:59.
class RecordSession : public ::testing::Test
{
public:
    /// Runs `call` and returns the number of the DataError it throws (0 when none).
    template <typename Call> static qint32 errorOf(Call &&call)
    {
        try {
            call();
        } catch (const DataError &error) {
            return error.number();
        }
        return 0;
    }

protected:
    void SetUp() override
    {
        rt::setFixedNow(QDateTime(QDate(2000, 1, 15), QTime(14, 30, 59)));
        ASSERT_EQ(db.addUser("Reader", QString(), std::nullopt), "User2");
        zad = login("Admin");
    }

    void TearDown() override { rt::setFixedNow(std::nullopt); }

    /// A new session logged in as `userName`.
    std::unique_ptr<vuvIVU> login(const QString &userName)
    {
        auto session = std::make_unique<vuvIVU>();
        session->Login(userName, QString(), db.connectionString());
        return session;
    }

    void execute(const QString &sql, const QVariantList &params = {}) { db.execute(sql, params); }
    QVariant scalar(const QString &sql, const QVariantList &params = {})
    {
        return db.scalar(sql, params);
    }

    int count(const QString &table, const QString &where = QStringLiteral("1 = 1"),
              const QVariantList &params = {})
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where), params)
            .toInt();
    }

    /// The values of the column `name` (by default the first), in order.
    static QStringList column(Recordset &rs, const QString &name = {})
    {
        QStringList values;
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
            values << (name.isEmpty() ? rs.value(0) : rs.value(name)).toString();
        return values;
    }

    /// Makes every delete from `table` fail, to show that nothing is left half done.
    void failDeletesFrom(const QString &table)
    {
        execute(QStringLiteral("CREATE TRIGGER fail_%1 BEFORE DELETE ON %1 BEGIN SELECT "
                               "RAISE(ABORT, 'forced failure'); END")
                    .arg(table));
    }

    TestDatabase db;
    std::unique_ptr<vuvIVU> zad;
};
