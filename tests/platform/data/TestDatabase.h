/*
 * A gtest fixture that gives each test a new database file in its own temporary folder. The file
 * holds an Items table whose text columns carry named CHECK constraints, plus a Tags table.
 * addItems fills Items through bound INSERTs. EXPECT_DATA_ERROR checks that a statement throws a
 * DataError with a given number, and it fails the test when nothing is thrown.
 */
#pragma once

#include "platform/data/Connection.h"
#include "platform/data/DataError.h"
#include "tests/support/DataErrorOf.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

/// A fixture with a fresh database file holding the table `Items`, declared
/// the way the schema declares its tables.
class TestDatabase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT returns from SetUp before db is set, so the test body must not run with
        // a null connection.
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("test.tdb"));
        db = Connection::create(path);
        // The unique index on Code uses the column's NOCASE collation, so codes that differ only
        // in case collide. Each CHECK is named after its column and rule, which lets constraint
        // failures be told apart.
        db->execute(QStringLiteral(R"(
CREATE TABLE Items (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    Code VARCHAR(10) NOT NULL COLLATE NOCASE
        CONSTRAINT "Code_nonempty" CHECK ("Code" <> '') CONSTRAINT "Code_length" CHECK (length("Code") <= 10),
    Title VARCHAR(50) COLLATE NOCASE
        CONSTRAINT "Title_nonempty" CHECK ("Title" <> '') CONSTRAINT "Title_length" CHECK (length("Title") <= 50),
    Notes LONGTEXT COLLATE NOCASE CONSTRAINT "Notes_nonempty" CHECK ("Notes" <> ''),
    Active BOOLEAN,
    Qty SMALLINT,
    Amount DOUBLE,
    Weight FLOAT,
    Due DATETIME,
    Data LONGBLOB);
CREATE UNIQUE INDEX Items_PrimaryKey ON Items (Code);
CREATE TABLE Tags (Name VARCHAR(20) COLLATE NOCASE, ItemID INTEGER);
)"));
    }

    /// Adds rows (code, title) with consecutive counters from 1.
    void addItems(const QList<std::pair<QString, QVariant>> &rows)
    {
        // Each row is a bound INSERT. In a fresh table, AUTOINCREMENT hands out IDs 1, 2 and so on
        // in list order. A null QVariant title stores NULL, which the Title_nonempty check lets
        // through.
        for (const auto &[code, title] : rows)
            db->execute(QStringLiteral("INSERT INTO Items (Code, Title) VALUES (?, ?)"),
                        {code, title});
    }

    QTemporaryDir dir;
    QString path;
    std::shared_ptr<Connection> db;
};

/// Expects a DataError with the given number from a statement.
#define EXPECT_DATA_ERROR(statement, expectedNumber)                                               \
    do {                                                                                           \
        try {                                                                                      \
            statement;                                                                             \
            ADD_FAILURE() << "no DataError from " #statement;                                      \
        } catch (const DataError &e) {                                                             \
            EXPECT_EQ(e.number(), expectedNumber) << e.what();                                     \
        }                                                                                          \
    } while (false)
