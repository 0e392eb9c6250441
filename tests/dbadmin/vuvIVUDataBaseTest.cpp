/*
 * Tests vuvIVUDataBase::NewDatabase against SchemaDefinition. The new file must hold exactly the
 * schema's tables, fields and indexes with no rows. When a first user is given, it must also hold
 * one default row in a fixed set of tables and that user with a hashed password. A refused call
 * must leave the folder as it was. Each test reads the file back through a Connection of its own.
 */
#include "dbadmin/vuvIVUDataBase.h"
#include "platform/data/Connection.h"
#include "platform/data/DataError.h"
#include "platform/data/Value.h"
#include "platform/runtime/Runtime.h"
#include "platform/schema/SchemaDefinition.h"
#include "platform/security/PasswordHash.h"
#include "tests/platform/data/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class NewDatabaseTest : public ::testing::Test
{
protected:
    // The time fixed by one test is released here, so later tests see the real clock again.
    void TearDown() override { rt::setFixedNow(std::nullopt); }

    QStringList filesInFolder() const
    {
        // Hidden files are listed too, so a leftover file whose name starts with a dot also breaks
        // the comparison.
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    }
    QVariant value(Connection &db, const QString &table, const QString &field)
    {
        // Names are double-quoted as SQL identifiers. scalar() gives the first value, which is
        // enough because each checked table holds one row.
        return db.scalar(QStringLiteral("SELECT \"%1\" FROM \"%2\"").arg(field, table));
    }

    QTemporaryDir dir;
    // dir is declared before path, so it already exists when filePath() runs here; reordering
    // these members would break that.
    const QString path = dir.filePath(QStringLiteral("new.tdb"));
    vuvIVUDataBase admin;
};

TEST_F(NewDatabaseTest, HoldsEveryTableFieldAndIndexAndNoRows)
{
    admin.NewDatabase(path);
    // Only new.tdb may be in the folder, with no second file left beside it.
    EXPECT_EQ(filesInFolder(), QStringList{QStringLiteral("new.tdb")});

    const auto db = Connection::open(path);
    QStringList names;
    int fields = 0;
    for (const TableDefinition &table : SchemaDefinition::tables()) {
        SCOPED_TRACE(table.name.toStdString());
        names.append(table.name);
        const QList<FieldInfo> read = db->fields(table.name);
        EXPECT_EQ(read, table.fields);
        fields += read.size();
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table.name)), 0);
    }
    // The names are compared as lists, so the file must also keep the schema's table order.
    EXPECT_EQ(db->tables(), names);
    EXPECT_EQ(names.size(), 35);
    EXPECT_EQ(fields, 508);
    // The query leaves out SQLite's automatic indexes and any index whose name contains _Speed.
    // ESCAPE makes the underscore literal, since LIKE otherwise matches it to any one character.
    EXPECT_EQ(db->scalar(QStringLiteral(
                  "SELECT count(*) FROM sqlite_master WHERE type = 'index' "
                  "AND name NOT LIKE 'sqlite%' AND name NOT LIKE '%\\_Speed%' ESCAPE '\\'")),
              73);

    // Statements reach tables and fields in any letter case.
    EXPECT_EQ(db->fields(QStringLiteral("Userconfig")).size(), 37);
    EXPECT_EQ(db->execute(QStringLiteral("INSERT INTO documentconfig (DocUser4Type) VALUES (3)")),
              1);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT DOCUSER4TYPE FROM DocumentConfig")), 3);
}

TEST_F(NewDatabaseTest, WritesTheDefaultRowsAndTheFirstUser)
{
    // From this time the database id is ZAD followed by month, day, two-digit year, hour, minute
    // and second, two digits each: 03 05 01 14 07 09, the dbid checked below.
    rt::setFixedNow(QDateTime(QDate(2001, 3, 5), QTime(14, 7, 9)));
    // The apostrophe in the user name checks that the name is stored intact through SQL.
    admin.NewDatabase(path, QStringLiteral("Jane O'Brien"), QStringLiteral("s3cret"), true);

    const QString dbid = QStringLiteral("ZAD030501140709");
    const struct
    {
        const char *table;
        // Every field not listed must be Null.
        QList<std::pair<const char *, QVariant>> values;
    } rows[] = {
        {"UserConfig",
         {{"DBID", dbid},
          {"DatasetName", "Tessivo"},
          {"Version", "1.003.006"},
          {"UserName", "Name"},
          {"Alias", "Alias"},
          {"Title", "Title"},
          {"Password", "Password"},
          {"Email", "E-mail"}}},
        {"RevisionConfig",
         {{"Revision", "Revision"},
          {"RevisionLevel", "Revision Level"},
          {"RevisionLevelType", 0},
          {"EffectiveDate", "Effective Date"},
          {"EffectiveDateType", 2},
          {"RevUser1", "Requested By"},
          {"RevUser1Type", 0},
          {"RevUser2", "Due"},
          {"RevUser2Type", 0},
          {"ChangeDescription", "Change Description"},
          {"ChangeDescriptionType", 0},
          {"Location", "Location"},
          {"LocationType", 0}}},
        {"ManualConfig",
         {{"Manual", "Manual"},
          {"ManualName", "Manual Name"},
          {"ManualNameType", 0},
          {"ManUser1", "Department"},
          {"ManUser1Type", 3},
          {"ManUser2", "Category"},
          {"ManUser2Type", 3},
          {"ManUser3", "Reference"},
          {"ManUser3Type", 0},
          {"ManUser4", "Keywords"},
          {"ManUser4Type", 0},
          {"ManUserMemo", "Notes"},
          {"ManUserMemoType", 0}}},
        {"DocumentConfig",
         {{"Document", "Document"},
          {"DocumentNumber", "Document Number"},
          {"DocumentNumberType", 0},
          {"DocumentTitle", "Document Title"},
          {"DocumentTitleType", 0},
          {"DocUser1", "Department"},
          {"DocUser1Type", 3},
          {"DocUser2", "Category"},
          {"DocUser2Type", 3},
          {"DocUser3", "Reference"},
          {"DocUser3Type", 0},
          {"DocUser4", "Keywords"},
          {"DocUser4type", 0},
          {"DocumentNotes", "Notes"},
          {"DocumentNotesType", 0},
          {"Secured", "Secured"},
          {"SecuredType", 0},
          {"Owner", "Owner"},
          {"Approver", "Approver"}}},
        {"ZADConfig",
         {{"DatabaseVersion", "02.01"},
          {"DBID", dbid},
          {"ProgramOptions", "1111111111"},
          {"ExternalActionSystem", 0},
          {"OwnerRights", QString(31, u'0')}}},
        {"ActionConfig",
         {{"DBID", dbid},
          {"DatasetName", "Tessivo"},
          {"Version", "1.003"},
          {"Action", "Action"},
          {"ActionNumber", "Action Number"},
          {"Originator", "Originator"},
          {"Assignee", "Assignee"},
          {"Category", "Category"},
          {"Priority", "Priority"},
          {"Reference", "Reference"},
          {"DateOpened", "Date Opened"},
          {"DateDue", "Date Due"},
          {"DateCompleted", "Date Completed"},
          {"DateClosed", "Date Closed"},
          {"Subject", "Subject"},
          {"Description", "Description"},
          {"Result", "Result"},
          {"UseUserConnection", 0},
          {"DetailReportID", 0},
          {"EventLogging", 0},
          {"ArchiveDeleted", 0}}},
        {"DocumentQuerys",
         {{"QueryID", 1},
          {"QueryName", "All Documents"},
          {"DocType", 2},
          {"AvailableTo", 2},
          {"GroupID", -1}}},
        {"ManualQuerys",
         {{"QueryID", 1}, {"QueryName", "All Manuals"}, {"AvailableTo", 2}, {"GroupID", -1}}},
        {"UserQueries", {{"QueryID", 1}, {"QueryName", "All Users"}, {"AvailableTo", 1}}},
        {"Users",
         {{"ID", 1}, {"UserID", "User1"}, {"UserName", "Jane O'Brien"}, {"Password", QVariant()}}},
        {"ZADProfiles", {{"UserID", "User1"}, {"GroupID", -1}, {"UserOptions", "1111110"}}},
    };

    const auto db = Connection::open(path);
    QStringList tablesWithRows;
    for (const auto &row : rows) {
        const TableDefinition *table = SchemaDefinition::table(QLatin1String(row.table));
        // ASSERT ends the test if a listed name is not in the schema, since the loop below needs
        // that table's fields.
        ASSERT_NE(table, nullptr);
        tablesWithRows.append(table->name);
        SCOPED_TRACE(row.table);
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table->name)), 1);
        for (const FieldInfo &field : table->fields) {
            const auto listed = std::find_if(row.values.cbegin(), row.values.cend(),
                                             [&](const auto &v) { return field.name == v.first; });
            const QVariant read = value(*db, table->name, field.name);
            if (listed == row.values.cend()) {
                EXPECT_TRUE(isNull(read)) << qPrintable(field.name) << qPrintable(read.toString());
            } else if (listed->second.isValid()) {
                EXPECT_EQ(read, listed->second)
                    << qPrintable(field.name) << ": " << qPrintable(read.toString());
            }
        }
    }
    // Each table without a listed row must be empty, so NewDatabase writes nothing beyond these
    // rows.
    for (const TableDefinition &table : SchemaDefinition::tables()) {
        if (!tablesWithRows.contains(table.name)) {
            EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table.name)), 0)
                << qPrintable(table.name);
        }
    }

    const QString stored =
        value(*db, QStringLiteral("Users"), QStringLiteral("Password")).toString();
    // The stored text is a hash, not the password. It verifies against s3cret but not against
    // S3CRET, so the check is case-sensitive.
    EXPECT_NE(stored, QStringLiteral("s3cret"));
    EXPECT_TRUE(PasswordHash::verifyPassword(stored, QStringLiteral("s3cret")));
    EXPECT_FALSE(PasswordHash::verifyPassword(stored, QStringLiteral("S3CRET")));
}

TEST_F(NewDatabaseTest, EmptyPasswordIsStoredAsNullAndALongOneIsAccepted)
{
    // An empty QString as the password stores Null rather than a hash. The second database shows
    // that a 50-character name and a 40-character password are taken.
    admin.NewDatabase(path, QStringLiteral("Jane"), QString(), true);
    const QString other = dir.filePath(QStringLiteral("other.tdb"));
    admin.NewDatabase(other, QString(50, u'J'), QString(40, u'p'), true);

    EXPECT_TRUE(isNull(value(*Connection::open(path), "Users", "Password")));
    const auto db = Connection::open(other);
    EXPECT_EQ(value(*db, "Users", "UserName"), QString(50, u'J'));
    EXPECT_TRUE(PasswordHash::verifyPassword(value(*db, "Users", "Password").toString(),
                                             QString(40, u'p')));
}

TEST_F(NewDatabaseTest, ExistingPathIsRefusedAndKeepsItsContents)
{
    QFile existing(path);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("not a database");
    existing.close();

    // With a file already at the path, NewDatabase raises DatabaseExists, and the file's bytes and
    // the folder's file list must stay the same.
    EXPECT_DATA_ERROR(admin.NewDatabase(path, "Jane", "s3cret", true), EngineError::DatabaseExists);
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), "not a database");
    EXPECT_EQ(filesInFolder(), QStringList{QStringLiteral("new.tdb")});
}

TEST_F(NewDatabaseTest, RefusedFirstUserLeavesNoFile)
{
    // A null or empty user name raises ZeroLengthText. A 51-character name raises FieldTooSmall,
    // one past the 50 an earlier test accepts.
    const struct
    {
        QString username;
        qint32 number;
    } cases[] = {
        {QString(), EngineError::ZeroLengthText},
        {QStringLiteral(""), EngineError::ZeroLengthText},
        {QString(51, u'J'), EngineError::FieldTooSmall},
    };
    for (const auto &c : cases) {
        EXPECT_DATA_ERROR(admin.NewDatabase(path, c.username, "s3cret", true), c.number);
        // Checked after each case, so a file left behind by one refusal cannot hide behind the
        // next.
        EXPECT_EQ(filesInFolder(), QStringList());
    }
}

} // namespace
