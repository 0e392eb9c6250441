#include "platform/schema/SchemaDefinition.h"
#include "platform/schema/SchemaSql.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QString>

namespace {

// One expected row of kTables: a table name with the number of fields and of indexes its
// definition must hold.
struct TableCount
{
    const char *name;
    int fields;
    // Counts only the layout's indexes; the extra _Speed indexes of the generated SQL are not
    // included, which is why the 73 here matches the filtered count in
    // CreatesEveryTableFieldAndIndex.
    int indexes;
};

// The tables in their order of creation with their numbers of fields and indexes.
const TableCount kTables[] = {
    {"ActionArchive", 21, 0},   {"ActionAttachments", 8, 2},
    {"ActionConfig", 40, 0},    {"ActionEvents", 6, 1},
    {"ActionGroups", 3, 1},     {"ActionKeywords", 2, 1},
    {"ActionProfiles", 22, 1},  {"ActionQueries", 39, 2},
    {"ActionReferences", 3, 1}, {"ActionReports", 11, 1},
    {"Actions", 22, 5},         {"ApprovalRouting", 8, 2},
    {"ZADConfig", 10, 2},       {"ZADGroups", 3, 2},
    {"ZADKeywords", 2, 2},      {"ZADProfiles", 10, 4},
    {"ZADReporting", 16, 2},    {"DocumentConfig", 20, 0},
    {"DocumentQuerys", 35, 15}, {"Documents", 17, 4},
    {"ManualConfig", 14, 0},    {"ManualContents", 3, 3},
    {"ManualQuerys", 17, 1},    {"Manuals", 8, 3},
    {"Owners", 2, 1},           {"Personals", 7, 4},
    {"RevisionConfig", 14, 0},  {"Revisions", 11, 4},
    {"Routing", 3, 1},          {"UserConfig", 37, 0},
    {"UserKeywords", 2, 1},     {"UserProfiles", 8, 1},
    {"UserQueries", 50, 2},     {"UserReports", 11, 1},
    {"Users", 23, 3},
};

// The size is asserted first, so indexing kTables by i cannot run past its 35 rows. The running
// totals, 508 fields and 73 indexes, are the same numbers CreatesEveryTableFieldAndIndex expects
// from the generated database, which ties the definition to the SQL built from it.
TEST(SchemaDefinitionTest, TablesInOrderOfCreationWithTheirCounts)
{
    const auto &tables = SchemaDefinition::tables();
    ASSERT_EQ(tables.size(), 35);
    int fields = 0;
    int indexes = 0;
    for (qsizetype i = 0; i < tables.size(); ++i) {
        // Puts the table name into any failure message, so a mismatch points at the row rather
        // than only at a position.
        SCOPED_TRACE(kTables[i].name);
        EXPECT_EQ(tables[i].name, QLatin1String(kTables[i].name));
        EXPECT_EQ(tables[i].fields.size(), kTables[i].fields);
        EXPECT_EQ(tables[i].indexes.size(), kTables[i].indexes);
        fields += tables[i].fields.size();
        indexes += tables[i].indexes.size();
    }
    EXPECT_EQ(fields, 508);
    EXPECT_EQ(indexes, 73);
}

// The field's type decides what attributes and size it may have. Text is variable with one of nine
// allowed lengths, Memo and LongBinary are variable with size 0, and Long is 4 bytes and not
// variable. Every other type must be fixed, with a size looked up by type.
TEST(SchemaDefinitionTest, TypesSizesAndKindsFollowTheFieldModel)
{
    for (const TableDefinition &table : SchemaDefinition::tables()) {
        for (const FieldInfo &f : table.fields) {
            SCOPED_TRACE((table.name + u'.' + f.name).toStdString());
            switch (f.type) {
            case FieldType::Text:
                EXPECT_EQ(f.attributes, FieldAttribute::Variable);
                EXPECT_TRUE(QList<int>({10, 20, 25, 40, 50, 80, 100, 128, 255}).contains(f.size));
                break;
            case FieldType::Memo:
            case FieldType::LongBinary:
                EXPECT_EQ(f.attributes, FieldAttribute::Variable);
                EXPECT_EQ(f.size, 0);
                break;
            case FieldType::Long:
                // Long is only required not to be Variable, unlike the default case, which demands
                // exactly Fixed.
                EXPECT_NE(f.attributes, FieldAttribute::Variable);
                EXPECT_EQ(f.size, 4);
                break;
            default:
                EXPECT_EQ(f.attributes, FieldAttribute::Fixed);
                // The table is indexed by the enum's integer value, so every type reaching this
                // case must have a value below 9, and the entries must follow the enum's
                // declaration order.
                const int sizes[] = {0, 1, 0, 2, 4, 0, 4, 8, 8};
                EXPECT_EQ(f.size, sizes[int(f.type)]);
            }
        }
    }
}

// Table and field lookups ignore letter case but return the definition with its stored spelling:
// asking for "DocUser4Type" yields the field stored as "DocUser4type". Unknown table or field
// names return nullptr.
TEST(SchemaDefinitionTest, FindsTablesAndFieldsInAnyLetterCase)
{
    const TableDefinition *userConfig = SchemaDefinition::table(QStringLiteral("Userconfig"));
    ASSERT_NE(userConfig, nullptr);
    EXPECT_EQ(userConfig->name, "UserConfig");

    const TableDefinition *documentConfig =
        SchemaDefinition::table(QStringLiteral("DOCUMENTCONFIG"));
    ASSERT_NE(documentConfig, nullptr);
    const FieldInfo *docUser4 = documentConfig->field(QStringLiteral("DocUser4Type"));
    ASSERT_NE(docUser4, nullptr);
    EXPECT_EQ(docUser4->name, "DocUser4type");
    EXPECT_EQ(docUser4->type, FieldType::Long);

    EXPECT_EQ(SchemaDefinition::table(QStringLiteral("Configuration")), nullptr);
    EXPECT_EQ(documentConfig->field(QStringLiteral("DocUser5")), nullptr);
}

// Collects every counter field as Table.Field, and separately those that are not part of their
// table's primary key. The latter list is compared in full, so the order in which tables and
// fields are walked matters too.
TEST(SchemaDefinitionTest, SeventeenCountersOfWhichFourAreNotThePrimaryKey)
{
    QStringList counters;
    QStringList notPrimary;
    for (const TableDefinition &table : SchemaDefinition::tables()) {
        for (const FieldInfo &f : table.fields) {
            if (!f.isCounter())
                continue;
            counters.append(table.name + u'.' + f.name);
            if (!table.isInPrimaryKey(f.name))
                notPrimary.append(counters.last());
        }
    }
    EXPECT_EQ(counters.size(), 17);
    EXPECT_EQ(notPrimary,
              QStringList({QStringLiteral("Actions.ActionID"), QStringLiteral("Documents.ID"),
                           QStringLiteral("Manuals.ID"), QStringLiteral("Users.ID")}));
}

/// An in-memory SQLite database holding the generated schema.
class GeneratedSchema : public ::testing::Test
{
protected:
    // Opens a new private in-memory database for each test, so rows inserted by one test never
    // reach another, and runs the create statements in order. ASSERT stops at the first failing
    // statement and prints it with SQLite's error message.
    void SetUp() override
    {
        ASSERT_EQ(sqlite3_open(":memory:", &m_db), SQLITE_OK);
        for (const QString &sql : SchemaSql::createStatements())
            ASSERT_EQ(run(sql), SQLITE_OK) << qPrintable(sql) << sqlite3_errmsg(m_db);
    }
    // Closing the connection discards the in-memory database with it.
    void TearDown() override { sqlite3_close(m_db); }

    // Runs one or more statements with no row callback and returns SQLite's result code, so tests
    // can expect SQLITE_OK or SQLITE_CONSTRAINT directly.
    int run(const QString &sql)
    {
        return sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    }
    // Returns the first column of the first row as text, or an empty string when the query yields
    // no row. A query that fails to prepare records a failure and also yields an empty string,
    // because stepping a null statement returns no row.
    QString text(const QString &sql)
    {
        sqlite3_stmt *stmt = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &stmt, nullptr), SQLITE_OK)
            << sqlite3_errmsg(m_db);
        QString result;
        if (sqlite3_step(stmt) == SQLITE_ROW)
            result =
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
        return result;
    }

    // Owned by the fixture: opened in SetUp and closed in TearDown.
    sqlite3 *m_db = nullptr;
};

// Counts what the generated SQL created, leaving out SQLite's own sqlite_* objects. Primary keys
// appear as named indexes such as Documents_PrimaryKey, so they are among the 73.
TEST_F(GeneratedSchema, CreatesEveryTableFieldAndIndex)
{
    EXPECT_EQ(text(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' "
                                  "AND name NOT LIKE 'sqlite%'")),
              "35");
    EXPECT_EQ(text(QStringLiteral("SELECT count(*) FROM sqlite_master m, pragma_table_info(m.name) "
                                  "WHERE m.type = 'table' AND m.name NOT LIKE 'sqlite%'")),
              "508");
    // The backslash escape makes the underscore literal, since in LIKE a bare _ matches any single
    // character.
    EXPECT_EQ(text(QStringLiteral(
                  "SELECT count(*) FROM sqlite_master WHERE type = 'index' "
                  "AND name NOT LIKE 'sqlite%' AND name NOT LIKE '%\\_Speed%' ESCAPE '\\'")),
              "73");
    // The indexes kept for speed come on top of the layout's.
    EXPECT_EQ(text(QStringLiteral("SELECT group_concat(name, ' ') FROM sqlite_master WHERE "
                                  "type = 'index' AND name LIKE '%\\_Speed%' ESCAPE '\\'")),
              "Documents_SpeedTitle Owners_SpeedUserID Routing_SpeedDocumentID");
}

// Reads a run of columns by position (cid) from a table and compares their names, with exact
// letter case, to the semicolon-separated list. For example, the DocumentConfig row takes cids 11
// to 13 and expects DocUser4, DocUser4type and DocumentNotes.
TEST_F(GeneratedSchema, FieldOrderAndLetterCaseAsListed)
{
    const struct
    {
        const char *table;
        int first; // 0-based position of the first field listed
        const char *fields;
    } cases[] = {
        {"DocumentQuerys", 4, "ownerid"},
        {"DocumentQuerys", 7,
         "Field1;Field1Key;Field2;Field2Key;Field3;Field3Key;Field4;Field4Key;Field5;Field5Key;"
         "Field6;Field6Key;Rev1;Rev1Key;Rev2;Rev2Key;Rev3;Rev3Key;Rev4;Rev4Key;Rev5;Rev5Key"},
        {"ManualQuerys", 2,
         "Field1;Field1Key;Field2;Field2Key;Field3;Field3Key;Field4;Field4Key;Field5;Field5Key;"
         "AvailableTo;GroupID;OwnerID"},
        {"UserQueries", 2, "OwnerID"},
        {"UserQueries", 32, "User10Upper;User11Upper;User00Operator"},
        {"DocumentConfig", 11, "DocUser4;DocUser4type;DocumentNotes"},
        {"Revisions", 8, "ResponsibleID;RevisionID;Location"},
        {"Personals", 5, "CopyNumber;ReleaseID"},
        {"Users", 17, "User10;User11;PasswordChangeRequired;LoginID;UserNotes;Flags"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.table);
        const QStringList expected = QString::fromLatin1(c.fields).split(u';');
        // The upper bound is first plus the number of names listed, so a table with too few
        // columns returns a shorter list and fails the comparison.
        EXPECT_EQ(text(QStringLiteral("SELECT group_concat(name, ';') FROM (SELECT name FROM "
                                      "pragma_table_info('%1') WHERE cid >= %2 AND cid < %3 "
                                      "ORDER BY cid)")
                           .arg(QLatin1String(c.table))
                           .arg(c.first)
                           .arg(c.first + expected.size())),
                  expected.join(u';'));
    }
}

TEST_F(GeneratedSchema, IndexesExistUnderTheirTableAsListed)
{
    const struct
    {
        const char *table;
        const char *index;
        const char *fields;
        bool unique;
    } cases[] = {
        {"Documents", "CurrentRevID", "CurrentRevID", false},
        {"Documents", "DocumentID", "DocumentID", false},
        {"Documents", "ID", "ID", false},
        {"Documents", "PrimaryKey", "DocumentID", true},
        {"Manuals", "ID", "ID", false},
        {"Manuals", "ManualID", "ManualID", false},
        {"Manuals", "PrimaryKey", "ManualID", true},
        {"Revisions", "DocumentID", "DocumentID", false},
        {"Revisions", "PrimaryKey", "RevisionID", true},
        {"Revisions", "ResponsibleID", "ResponsibleID", false},
        {"Revisions", "RevID", "RevisionID", false},
        {"ZADGroups", "GroupID", "GroupID", false},
        {"ZADGroups", "PrimaryKey", "GroupID", true},
        {"ZADReporting", "PrimaryKey", "ReportID", true},
        {"ZADReporting", "ReportID", "ReportID", false},
        {"ZADConfig", "ReferenceID", "DBID", false},
        {"ZADKeywords", "KeywordType", "FieldName", false},
        {"DocumentQuerys", "ManFilterID", "ManualFilterID", false},
        {"Actions", "ActionID", "ActionNumber", false},
        {"Actions", "ActionNumber", "ActionNumber", true},
        {"ManualContents", "PrimaryKey", "ManualID;DocumentID", true},
        {"Routing", "PrimaryKey", "UserID;DocumentID", true},
        {"Owners", "PrimaryKey", "DocumentID;UserID", true},
        {"UserKeywords", "FieldName", "FieldName;KeyWord", false},
        {"UserQueries", "QueryID", "QueryID", true},
        {"Users", "UserID", "UserID", true},
    };
    for (const auto &c : cases) {
        const QString name = QLatin1String(c.table) + u'_' + QLatin1String(c.index);
        SCOPED_TRACE(name.toStdString());
        // An index missing under that name yields no row, so text() returns an empty string and
        // both expectations fail.
        EXPECT_EQ(text(QStringLiteral("SELECT \"unique\" FROM pragma_index_list('%1') "
                                      "WHERE name = '%2'")
                           .arg(QLatin1String(c.table), name)),
                  c.unique ? "1" : "0");
        EXPECT_EQ(text(QStringLiteral("SELECT group_concat(name, ';') FROM (SELECT name FROM "
                                      "pragma_index_info('%1') ORDER BY seqno)")
                           .arg(name)),
                  QLatin1String(c.fields));
    }
}

// Checks the declared column type SQLite stores for one field of each kind. It also checks that pk
// is 1 for Documents.ID, while the index named Documents_PrimaryKey covers DocumentID.
TEST_F(GeneratedSchema, DeclaresTypesTheDataLayerMapsBack)
{
    const struct
    {
        const char *table;
        const char *field;
        const char *declared;
    } cases[] = {
        {"Documents", "ID", "INTEGER"},
        {"Documents", "SecurityLevel", "BOOLEAN"},
        {"Actions", "Reviewed", "SMALLINT"},
        {"Routing", "ListOrder", "FLOAT"},
        {"ManualContents", "Position", "DOUBLE"},
        {"Revisions", "EffectiveDate", "DATETIME"},
        {"Users", "Password", "VARCHAR(128)"},
        {"ActionAttachments", "AttachmentData", "LONGBLOB"},
        {"Revisions", "Location", "LONGTEXT"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(text(QStringLiteral("SELECT type FROM pragma_table_info('%1') WHERE name = '%2'")
                           .arg(QLatin1String(c.table), QLatin1String(c.field))),
                  QLatin1String(c.declared));
    }
    EXPECT_EQ(
        text(QStringLiteral("SELECT pk FROM pragma_table_info('Documents') WHERE name = 'ID'")),
        "1");
}

// Uses Owners, whose two columns form its primary key. Values differing only in case collide,
// table and column names match in any case, an empty string is refused, and 50 characters fit in
// the second column where 51 do not.
TEST_F(GeneratedSchema, TextIsCaseInsensitiveNeverEmptyAndNoLongerThanItsSize)
{
    EXPECT_EQ(run(QStringLiteral("INSERT INTO Owners VALUES ('D1', 'User1')")), SQLITE_OK);
    // Refused as a duplicate of the first row, because the key comparison ignores case.
    EXPECT_EQ(run(QStringLiteral("INSERT INTO Owners VALUES ('d1', 'USER1')")), SQLITE_CONSTRAINT);
    EXPECT_EQ(text(QStringLiteral("SELECT count(*) FROM OWNERS WHERE userid = 'user1'")), "1");

    EXPECT_EQ(run(QStringLiteral("INSERT INTO Owners VALUES ('D2', '')")), SQLITE_CONSTRAINT);
    EXPECT_EQ(run(QStringLiteral("INSERT INTO Owners VALUES ('D2', '%1')").arg(QString(51, u'x'))),
              SQLITE_CONSTRAINT);
    EXPECT_EQ(run(QStringLiteral("INSERT INTO Owners VALUES ('D2', '%1')").arg(QString(50, u'x'))),
              SQLITE_OK);

    // Text keeps its text form: a copy number stays "0001".
    EXPECT_EQ(
        run(QStringLiteral("INSERT INTO Personals (UserID, CopyNumber) VALUES ('User1', '0001')")),
        SQLITE_OK);
    EXPECT_EQ(text(QStringLiteral("SELECT CopyNumber FROM Personals")), "0001");
}

// Primary key columns refuse Null and repeats, while plain indexes accept both. Each loop pass
// inserts the same rows again, so the second pass would fail if any of those four tables had a
// unique index.
TEST_F(GeneratedSchema, PrimaryKeysAreUniqueAndPresentPlainIndexesAllowRepeatsAndNull)
{
    EXPECT_EQ(run(QStringLiteral("INSERT INTO Documents (DocumentID) VALUES (NULL)")),
              SQLITE_CONSTRAINT);
    EXPECT_EQ(
        run(QStringLiteral("INSERT INTO Routing (UserID, DocumentID) VALUES ('User1', NULL)")),
        SQLITE_CONSTRAINT);
    // Succeeds with only UserID given, so the other ZADProfiles columns accept Null; the repeat
    // then fails on the key.
    EXPECT_EQ(run(QStringLiteral("INSERT INTO ZADProfiles (UserID) VALUES ('User1')")), SQLITE_OK);
    EXPECT_EQ(run(QStringLiteral("INSERT INTO ZADProfiles (UserID) VALUES ('User1')")),
              SQLITE_CONSTRAINT);

    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(run(QStringLiteral("INSERT INTO ZADKeywords VALUES ('DocUser1', 'Sales')")),
                  SQLITE_OK);
        EXPECT_EQ(run(QStringLiteral("INSERT INTO UserKeywords VALUES ('User00', 'Sales')")),
                  SQLITE_OK);
        EXPECT_EQ(run(QStringLiteral("INSERT INTO ApprovalRouting (RevID) VALUES (NULL)")),
                  SQLITE_OK);
        EXPECT_EQ(run(QStringLiteral("INSERT INTO ActionArchive (ActionID) VALUES (1)")),
                  SQLITE_OK);
    }
    // ActionNumber has a unique index that is not the counter, so the second 7 is refused.
    EXPECT_EQ(run(QStringLiteral("INSERT INTO Actions (ActionNumber) VALUES (7)")), SQLITE_OK);
    EXPECT_EQ(run(QStringLiteral("INSERT INTO Actions (ActionNumber) VALUES (7)")),
              SQLITE_CONSTRAINT);
}

// For each counter field, inserts one row that fills only the non-counter primary key columns and
// expects the counter to have been set to 1. The SELECT has no ORDER BY and reads the first row,
// which is the first insert into that table on this fresh database.
TEST_F(GeneratedSchema, CountersStartAtOne)
{
    for (const TableDefinition &table : SchemaDefinition::tables()) {
        for (const FieldInfo &f : table.fields) {
            if (!f.isCounter())
                continue;
            SCOPED_TRACE(table.name.toStdString());
            // Fill the fields that must be present; everything else stays Null.
            QStringList names;
            QStringList values;
            for (const FieldInfo &other : table.fields) {
                if (!other.isCounter() && table.isInPrimaryKey(other.name)) {
                    names.append(other.name);
                    // A quoted 7 suits text columns, and by SQLite's type affinity it is stored as
                    // a number in numeric ones.
                    values.append(QStringLiteral("'7'"));
                }
            }
            // With no such key column, DEFAULT VALUES inserts a row of Nulls and column defaults,
            // leaving the counter to fill itself.
            const QString sql =
                names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table.name)
                                : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                      .arg(table.name, names.join(u','), values.join(u','));
            ASSERT_EQ(run(sql), SQLITE_OK) << sqlite3_errmsg(m_db);
            EXPECT_EQ(text(QStringLiteral("SELECT %1 FROM %2").arg(f.name, table.name)), "1");
        }
    }
}

} // namespace
