/*
 * Tests SqlLiteral::quote, which turns a QVariant and a Kind into the text of an SQL literal. One
 * table pairs values with the exact literal expected, and another pairs refused values with the
 * DataError number expected. A third test checks the literals against SQLite itself: evaluate runs
 * each one in a fresh in-memory database and compares what the engine reads back. errorOf turns a
 * throw into a number, so the refusal table compares plain integers.
 */
#include "platform/data/SqlLiteral.h"

#include "platform/data/DataError.h"
#include "platform/data/Value.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

using Kind = SqlLiteral::Kind;

// Returns the DataError's number, or 0 when quote accepts the value, so an accepted value shows up
// as a mismatch against the expected number. Exceptions of other types pass through to the test.
int errorOf(const QVariant &value, Kind kind)
{
    try {
        SqlLiteral::quote(value, kind);
    } catch (const DataError &e) {
        return e.number();
    }
    return 0;
}

// Runs "SELECT <expression>" on an in-memory database and returns the result as text.
QString evaluate(const QString &expression)
{
    sqlite3 *db = nullptr;
    sqlite3_open(":memory:", &db);
    sqlite3_stmt *stmt = nullptr;
    const QByteArray sql = ("SELECT " + expression).toUtf8();
    // When preparing fails, the engine's message and the SQL are reported, stmt stays null, and
    // the result stays empty.
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db) << " in " << sql.constData();
    QString result;
    // Only the first column of the first row is read. sqlite3_column_text renders numbers as text,
    // so " 7.5" times 2 comes back as "15.0".
    if (stmt && sqlite3_step(stmt) == SQLITE_ROW)
        result = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return result;
}

} // namespace

TEST(SqlLiteral, Literals)
{
    struct Case
    {
        QVariant value;
        Kind kind;
        const char *literal;
    };
    // Contains wraps the value in % and escapes %, _ and backslash with a backslash, for example
    // "50%" becomes '%50\%%' ESCAPE '\'. Date trims the value and gives yyyy-MM-dd HH:mm:ss, so "
    // 12/1/24 2:30 PM " becomes 2024-12-01 14:30:00. Number trims too and gives 1e3 as 1000 and
    // true as -1.
    const Case cases[] = {
        {"Plan", Kind::Text, "'Plan'"},
        {"O'Neil", Kind::Text, "'O''Neil'"},
        {"''", Kind::Text, "''''''"},
        {"say \"hi\"", Kind::Text, "'say \"hi\"'"},
        {"", Kind::Text, "''"},
        {"50%_x", Kind::Text, "'50%_x'"},
        {"Plan", Kind::Contains, "'%Plan%' ESCAPE '\\'"},
        {"O'Neil", Kind::Contains, "'%O''Neil%' ESCAPE '\\'"},
        {"50%", Kind::Contains, "'%50\\%%' ESCAPE '\\'"},
        {"a_b", Kind::Contains, "'%a\\_b%' ESCAPE '\\'"},
        {"c:\\x", Kind::Contains, "'%c:\\\\x%' ESCAPE '\\'"},
        {"3/15/2024", Kind::Date, "'2024-03-15 00:00:00'"},
        {" 12/1/24 2:30 PM ", Kind::Date, "'2024-12-01 14:30:00'"},
        {"2024-03-15 08:09:10", Kind::Date, "'2024-03-15 08:09:10'"},
        {QDate(2023, 1, 2), Kind::Date, "'2023-01-02 00:00:00'"},
        {QDateTime(QDate(2023, 1, 2), QTime(3, 4, 5)), Kind::Date, "'2023-01-02 03:04:05'"},
        {"7", Kind::Number, "7"},
        {" -2.5 ", Kind::Number, "-2.5"},
        {"1e3", Kind::Number, "1000"},
        {"0.1", Kind::Number, "0.1"},
        {42, Kind::Number, "42"},
        {2.25, Kind::Number, "2.25"},
        {true, Kind::Number, "-1"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SqlLiteral::quote(c.value, c.kind), c.literal)
            << c.value.toString().toStdString();
}

TEST(SqlLiteral, ValuesThatAreNoDateOrNumberAreRefused)
{
    struct Case
    {
        QVariant value;
        Kind kind;
        int error;
    };
    // Refused values include an impossible day (2/30), a month of 13, a date or number with SQL
    // after it, the empty string, an invalid QVariant, an int given as a Date, and an exponent too
    // large for a double. nullValue() draws a different number from all the others.
    const Case cases[] = {
        {"2/30/2024", Kind::Date, 13},
        {"13/1/2024", Kind::Date, 13},
        {"yesterday", Kind::Date, 13},
        {"3/15/2024' or 1=1 --", Kind::Date, 13},
        {"", Kind::Date, 13},
        {QVariant(), Kind::Date, 13},
        {7, Kind::Date, 13},
        {nullValue(), Kind::Date, 94},
        {"7 or 1=1", Kind::Number, 13},
        {"1,000", Kind::Number, 13},
        {"abc", Kind::Number, 13},
        {"", Kind::Number, 13},
        {"1e999", Kind::Number, 13},
        {QVariant(), Kind::Number, 13},
        {nullValue(), Kind::Number, 94},
    };
    for (const Case &c : cases)
        EXPECT_EQ(errorOf(c.value, c.kind), c.error) << c.value.toString().toStdString();
}

// The literals are read back by the engine as the values they stand for.
TEST(SqlLiteral, EngineReadsTheLiteralsAsTheirValues)
{
    // The doubled quote keeps "--" and ";" inside the string, so they come back as text.
    EXPECT_EQ(evaluate(SqlLiteral::quote("O'Neil -- ;", Kind::Text)), "O'Neil -- ;");
    EXPECT_EQ(evaluate(SqlLiteral::quote("1/2/2024", Kind::Date)), "2024-01-02 00:00:00");
    EXPECT_EQ(evaluate(SqlLiteral::quote(" 7.5", Kind::Number) + " * 2"), "15.0");

    struct Case
    {
        const char *text;
        const char *contained;
        bool matches;
    };
    // SQLite's LIKE ignores ASCII case, so "PLAN" matches "Plan B". An empty contained value gives
    // '%%', which matches anything. An escaped _ matches only a literal underscore, so "axb" does
    // not match "a_b".
    const Case cases[] = {
        {"Rate 50% up", "50%", true}, {"Rate 500 up", "50%", false}, {"a_b", "a_b", true},
        {"axb", "a_b", false},        {"c:\\x\\y", "\\x", true},     {"c:/x", "\\x", false},
        {"O'Neil", "o'neil", true},   {"Plan B", "PLAN", true},      {"anything", "", true},
        {"ab", "b'", false},
    };
    for (const Case &c : cases) {
        const QString like = SqlLiteral::quote(QString::fromUtf8(c.text), Kind::Text) + " LIKE " +
                             SqlLiteral::quote(QString::fromUtf8(c.contained), Kind::Contains);
        EXPECT_EQ(evaluate(like), c.matches ? "1" : "0") << like.toStdString();
    }
}
