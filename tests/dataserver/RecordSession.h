#pragma once

#include "dataserver/vuvIVU.h"
#include "dbadmin/vuvIVUDataBase.h"
#include "platform/data/DataError.h"
#include "platform/data/Recordset.h"
#include "platform/data/Value.h"
#include "platform/runtime/Runtime.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

/// A fixture with a new database (default rows, the super user "Admin" as User1, and the
/// user "Reader" as User2, who has no settings row and so no rights) and a session logged in
/// as Admin. The clock stands at 15 January 2000, 14:30:59.
class RecordSession : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("records.tdb"));
        vuvIVUDataBase().NewDatabase(path, QStringLiteral("Admin"), QString(), true);
        rt::setFixedNow(QDateTime(QDate(2000, 1, 15), QTime(14, 30, 59)));
        zad = login(QStringLiteral("Admin"));
        execute(QStringLiteral("INSERT INTO Users (UserID, UserName) VALUES ('User2', 'Reader')"));
    }

    void TearDown() override { rt::setFixedNow(std::nullopt); }

    /// A new session logged in as `userName` (without a password).
    std::unique_ptr<vuvIVU> login(const QString &userName)
    {
        auto session = std::make_unique<vuvIVU>();
        session->Login(userName, QString(),
                       QStringLiteral("Provider=Tessivo.SQLite;Data Source=") + path);
        return session;
    }

    void execute(const QString &sql, const QVariantList &params = {}) { zad->Execute(sql, params); }

    /// The first column of the first row; Empty when there is none.
    QVariant scalar(const QString &sql, const QVariantList &params = {})
    {
        const auto rs = zad->GetRecordset(sql, params);
        return rs->RecordCount() > 0 ? rs->value(0) : QVariant();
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

    QTemporaryDir dir;
    QString path;
    std::unique_ptr<vuvIVU> zad;
};
