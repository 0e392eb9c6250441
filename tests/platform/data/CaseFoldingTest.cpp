// Text compared without regard to the case of any letter, while the file stays one that the
// standard tool reads and checks.
#include "TestDatabase.h"

#include "platform/data/CaseFolding.h"
#include "platform/data/Criterion.h"
#include "platform/data/DataError.h"
#include "platform/data/Recordset.h"
#include "platform/runtime/GeneralOrder.h"
#include "tests/support/GeneralOrderNames.h"

#include <QStringList>
#include <sqlite3.h>

namespace {

int sign(int n)
{
    return (n > 0) - (n < 0);
}

TEST(CaseFolding, CompareFoldsEveryLetter)
{
    struct Case
    {
        const char *a;
        const char *b;
        int order;
    };
    const Case cases[] = {
        {"Safety", "SAFETY", 0},
        {"Müller", "MÜLLER", 0},
        {"ærø", "ÆRØ", 0},
        {"ΣΊΣΥΦΟΣ", "σίσυφος", 0},
        {"Straße", "STRASSE", 1}, // simple folding: ß stays one letter
        {"abc", "ABD", -1},
        {"ab", "AB ", -1},
        {"_x", "ax", -1},    // as NOCASE: '_' before the letters
        {"Zeta", "ärø", -1}, // letters beyond ASCII after it
        {"\xff", "\xfe", 1}, // bytes that are no UTF-8 count as characters of their own
        {"", "", 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(sign(CaseFolding::compare(c.a, qstrlen(c.a), c.b, qstrlen(c.b))), c.order)
            << c.a << " / " << c.b;
        EXPECT_EQ(sign(CaseFolding::compare(c.b, qstrlen(c.b), c.a, qstrlen(c.a))), -c.order)
            << c.b << " / " << c.a;
    }
}

TEST(CaseFolding, LikeFoldsEveryLetter)
{
    struct Case
    {
        const char *pattern;
        const char *text;
        char32_t escape;
        bool matches;
    };
    const Case cases[] = {
        {"%ærø%", "Plan for ÆRØ harbour", 0, true},
        {"müller", "MÜLLER", 0, true},
        {"m_ller", "MÜLLER", 0, true}, // "_" takes one character, not one byte
        {"m_ler", "MÜLLER", 0, false},
        {"%σ", "ΧΑΟΣ", 0, true},
        {"%50\\%%", "a 50% share", U'\\', true},
        {"%50\\%%", "a 500 share", U'\\', false},
        {"%a\\_b%", "xa_by", U'\\', true},
        {"%a\\_b%", "xacby", U'\\', false},
        {"%", "", 0, true},
        {"_", "", 0, false},
        {"abc", "abcd", 0, false},
        {"%b%d", "abcd", 0, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CaseFolding::like(c.pattern, c.text, c.escape), c.matches)
            << c.pattern << " / " << c.text;
}

using CaseFoldingConnection = TestDatabase;

// Through the statements the system writes: equality and order name the collation, LIKE with
// and without ESCAPE ignores case as it stands, and Find ignores it too.
TEST_F(CaseFoldingConnection, StatementsAndFindIgnoreTheCaseOfEveryLetter)
{
    addItems({{"A1", "Müller report"},
              {"A2", "ÆRØ plan"},
              {"A3", "ærø audit"},
              {"A4", "apple"},
              {"A5", "Zebra"},
              {"A6", "Émile"}});
    const auto codes = [this](const QString &sql, const QVariantList &params = {}) {
        QStringList found;
        const auto rs = db->openRecordset(sql, params);
        for (; !rs->Eof(); rs->MoveNext())
            found << rs->value(QStringLiteral("Code")).toString();
        return found;
    };
    const QString title = CaseFolding::collated(QStringLiteral("Title"));
    struct Case
    {
        QString sql;
        QVariantList params;
        QStringList codes;
    };
    const Case cases[] = {
        {"SELECT Code FROM Items WHERE " + title + " = ?", {"MÜLLER REPORT"}, {"A1"}},
        {"SELECT Code FROM Items WHERE " + title + " <> 'MÜLLER REPORT' AND Code < 'A3'",
         {},
         {"A2"}},
        {"SELECT Code FROM Items WHERE Title LIKE '%ærø%' ORDER BY Code", {}, {"A2", "A3"}},
        {"SELECT Code FROM Items WHERE Title LIKE ? ESCAPE '\\' ORDER BY Code", {"ÉMILE"}, {"A6"}},
        {"SELECT Code FROM Items ORDER BY " + title, {}, {"A4", "A1", "A5", "A3", "A2", "A6"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(codes(c.sql, c.params), c.codes) << c.sql.toStdString();

    const auto rs = db->openRecordset(QStringLiteral("SELECT * FROM Items ORDER BY ID"));
    rs->Find(Criterion::equals(QStringLiteral("Title"), QStringLiteral("ÆRØ AUDIT")));
    EXPECT_EQ(rs->value(QStringLiteral("Code")).toString(), "A3");
    rs->MoveFirst();
    rs->Find(Criterion::like(QStringLiteral("Title"), QStringLiteral("*müller*")));
    EXPECT_EQ(rs->value(QStringLiteral("Code")).toString(), "A1");
}

// Sort orders name the general order: umlauts, accents and case sort as people read them, while
// equality stays the case folding's.
TEST_F(CaseFoldingConnection, SortOrdersGoInTheGeneralOrder)
{
    QList<std::pair<QString, QVariant>> rows;
    for (const QString &name : shuffledGeneralOrderNames())
        rows.append({QStringLiteral("C%1").arg(rows.size()), name});
    addItems(rows);
    const auto titles = [this](const QString &sql) {
        QStringList found;
        const auto rs = db->openRecordset(sql);
        for (; !rs->Eof(); rs->MoveNext())
            found << rs->value(QStringLiteral("Title")).toString();
        return found;
    };
    EXPECT_EQ(titles("SELECT Title FROM Items ORDER BY " +
                     GeneralOrder::ordered(QStringLiteral("Title"))),
              generalOrderNames);
    EXPECT_EQ(titles("SELECT Title FROM Items WHERE " +
                     CaseFolding::collated(QStringLiteral("Title")) + " = 'MÜLLER'"),
              QStringList{"Müller"});
}

// Rows of every kind of letter under indexes that the file's own NOCASE orders: a connection
// without the data layer's additions, as the standard tool opens the file, finds it sound and
// names nothing of them in the schema.
TEST_F(CaseFoldingConnection, TheFileStaysSoundForTheStandardTool)
{
    db->execute(QStringLiteral("CREATE INDEX Items_Title ON Items (Title)"));
    QList<std::pair<QString, QVariant>> rows;
    const QStringList titles = {"ærø",     "ÆRØ",     "Ærø",    "müller",  "MÜLLER",
                                "σίσυφος", "ΣΊΣΥΦΟΣ", "Straße", "STRASSE", "émile",
                                "Émile",   "apple",   "APPLE"};
    for (int i = 0; i < titles.size(); ++i)
        rows.append({QStringLiteral("É%1").arg(i), titles.at(i)});
    addItems(rows);
    // An update through a recordset that the collation sorted.
    auto rs = db->openRecordset(QStringLiteral("SELECT * FROM Items ORDER BY ") +
                                CaseFolding::collated(QStringLiteral("Title")));
    rs->setValue(QStringLiteral("Title"), QStringLiteral("ÅSE"));
    rs->Close();
    db.reset();

    sqlite3 *plain = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &plain, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    const auto text = [plain](const char *sql) {
        sqlite3_stmt *statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(plain, sql, -1, &statement, nullptr), SQLITE_OK) << sql;
        QStringList values;
        while (sqlite3_step(statement) == SQLITE_ROW)
            values << QString::fromUtf8(
                reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
        return values.join('\n');
    };
    EXPECT_EQ(text("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(text("SELECT count(*) FROM sqlite_master WHERE sql LIKE '%UNICODE_NOCASE%' OR "
                   "sql LIKE '%GENERAL_ORDER%'"),
              "0");
    EXPECT_EQ(text("SELECT count(*) FROM Items WHERE Title = 'ÅSE'"), "1");
    sqlite3_close(plain);
}

} // namespace
