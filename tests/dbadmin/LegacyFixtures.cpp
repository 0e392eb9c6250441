/*
 * Writes SQLite fixture files in older database layouts for the dbadmin tests, and adds documents
 * to files of the current layout. Each writer opens the path through SqliteFile and runs CREATE
 * TABLE and INSERT statements on it. The multi-table writers wrap everything in one BEGIN/COMMIT
 * so that thousands of inserts are not each committed on their own. insertRows sends one
 * parameterized INSERT per row, so rows must hold one value per column, in the table's column
 * order.
 */
#include "LegacyFixtures.h"

#include "SqliteFile.h"

namespace LegacyFixtures {

namespace {

// Builds a placeholder list of `columns` marks (3 gives "VALUES (?, ?, ?)") and reuses it for
// every row, binding the row's values to it. The table name is concatenated because SQL
// placeholders cannot stand for identifiers. An empty `rows` inserts nothing.
void insertRows(SqliteFile &file, const QString &table, int columns,
                const QList<QVariantList> &rows)
{
    QStringList marks;
    for (int i = 0; i < columns; ++i)
        marks << "?";
    for (const QVariantList &row : rows)
        file.exec("INSERT INTO " + table + " VALUES (" + marks.join(", ") + ")", row);
}

} // namespace

// An invalid QVariant skips the insert and leaves the table empty. A valid variant, null or not,
// becomes the only row.
void writeVersionTable(const QString &path, const QString &table, const QVariant &version)
{
    SqliteFile file(path);
    file.exec("CREATE TABLE " + table + " (DatabaseVersion VARCHAR(50) COLLATE NOCASE)");
    if (version.isValid())
        file.exec("INSERT INTO " + table + " VALUES (?)", {version});
}

void writeVersion1File(const QString &path, const Version1Data &data)
{
    SqliteFile file(path);
    file.exec("BEGIN");
    file.exec("CREATE TABLE Configuration (DatabaseVersion VARCHAR(50) COLLATE NOCASE, "
              "CompanyName VARCHAR(50) COLLATE NOCASE)");
    // CompanyName is fixed; only the version comes from `data`.
    file.exec("INSERT INTO Configuration VALUES (?, 'Plant')", {data.version});
    file.exec("CREATE TABLE Manuals (ManualID VARCHAR(50) COLLATE NOCASE, "
              "ManualName VARCHAR(255) COLLATE NOCASE)");
    file.exec("CREATE TABLE Documents (DocumentID VARCHAR(50) COLLATE NOCASE, "
              "DocumentNumber VARCHAR(50) COLLATE NOCASE, DocumentTitle VARCHAR(255) COLLATE "
              "NOCASE, RevisionLevel VARCHAR(50) COLLATE NOCASE, EffectiveDate DATETIME, "
              "SourceFile VARCHAR(255) COLLATE NOCASE, DocumentNotes LONGTEXT COLLATE NOCASE)");
    file.exec("CREATE TABLE ChangeHistory (DocumentID VARCHAR(50) COLLATE NOCASE, "
              "RevisionLevel VARCHAR(50) COLLATE NOCASE, EffectiveDate DATETIME, "
              "ChangeDescription LONGTEXT COLLATE NOCASE)");
    file.exec("CREATE TABLE Contents (ManualID VARCHAR(50) COLLATE NOCASE, "
              "DocumentID VARCHAR(50) COLLATE NOCASE)");
    file.exec("CREATE TABLE Copies (ManualID VARCHAR(50) COLLATE NOCASE, "
              "CopyNumber VARCHAR(50) COLLATE NOCASE, Custodian VARCHAR(50) COLLATE NOCASE)");
    file.exec("CREATE TABLE RevisionStatus (ManualID VARCHAR(50) COLLATE NOCASE, "
              "DocumentID VARCHAR(50) COLLATE NOCASE, CopyNumber VARCHAR(50) COLLATE NOCASE, "
              "RevisionLevel VARCHAR(50) COLLATE NOCASE)");
    // These column counts must match the CREATE TABLE statements above (Manuals 2, Documents 7,
    // ChangeHistory 4, Contents 2, Copies 3, RevisionStatus 4). Change them together.
    insertRows(file, "Manuals", 2, data.manuals);
    insertRows(file, "Documents", 7, data.documents);
    insertRows(file, "ChangeHistory", 4, data.changeHistory);
    insertRows(file, "Contents", 2, data.contents);
    insertRows(file, "Copies", 3, data.copies);
    insertRows(file, "RevisionStatus", 4, data.revisionStatus);
    file.exec("COMMIT");
}

// IDs are given explicitly to leave gaps: documents 2 and 4, revisions 5 and 9, users 1 and 3.
// D1's CurrentRevID 9 is the Revisions row for D1/B, and D2's 5 is the row for D2/A, so the links
// between tables hold.
void writeOldVersion2File(const QString &path, int extraDocuments)
{
    SqliteFile file(path);
    file.exec("BEGIN");
    file.exec("CREATE TABLE ZADConfig (DatabaseVersion VARCHAR(50) COLLATE NOCASE, "
              "CompanyName VARCHAR(50) COLLATE NOCASE, DBID VARCHAR(50) COLLATE NOCASE, "
              "ProgramOptions VARCHAR(50) COLLATE NOCASE, ExternalActionSystem BOOLEAN)");
    file.exec("INSERT INTO ZADConfig VALUES ('02.00', 'Plant', 'ZAD010203040506', "
              "'1111111111', 0)");
    file.exec("CREATE TABLE Scratch (Note VARCHAR(50))");
    file.exec("INSERT INTO Scratch VALUES ('never copied')");
    file.exec("CREATE TABLE Documents (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
              "DocumentID VARCHAR(50) COLLATE NOCASE, DocumentTitle VARCHAR(255) COLLATE NOCASE, "
              "RevisionLevel VARCHAR(50) COLLATE NOCASE, EffectiveDate DATETIME, "
              "ReviewedBy VARCHAR(50) COLLATE NOCASE, CurrentRevID INTEGER, "
              "Controlled BOOLEAN)");
    file.exec("INSERT INTO Documents VALUES (2, 'D1', 'Welding', 'B', '2001-03-05 00:00:00', "
              "'Ann', 9, -1)");
    // The doubled quotes are SQL escaping, so the stored title is O'Brien's checklist. Its date
    // and reviewer are NULL.
    file.exec("INSERT INTO Documents VALUES (4, 'D2', 'O''Brien''s checklist', 'A', NULL, "
              "NULL, 5, 0)");
    // These rows omit ID, so AUTOINCREMENT continues after the highest given ID 4: D1000 gets ID
    // 5. A title repeats its text four times, e.g. i=0 gives 68 characters.
    for (int i = 0; i < extraDocuments; ++i) {
        file.exec("INSERT INTO Documents (DocumentID, DocumentTitle, RevisionLevel, Controlled) "
                  "VALUES (?, ?, 'A', -1)",
                  {QString("D%1").arg(1000 + i), QString("Extra document %1 ").arg(i).repeated(4)});
    }
    file.exec("CREATE TABLE Revisions (DocumentID VARCHAR(50) COLLATE NOCASE, "
              "RevisionLevel VARCHAR(50) COLLATE NOCASE, RevisionStatus INTEGER, "
              "RevisionID INTEGER PRIMARY KEY AUTOINCREMENT)");
    file.exec("INSERT INTO Revisions VALUES ('D2', 'A', 1, 5)");
    file.exec("INSERT INTO Revisions VALUES ('D1', 'B', 1, 9)");
    file.exec("CREATE TABLE ProblemReports (ProblemID INTEGER, Text VARCHAR(50))");
    file.exec("INSERT INTO ProblemReports VALUES (1, 'lost')");
    file.exec("CREATE TABLE Users (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
              "UserID VARCHAR(50) COLLATE NOCASE, UserName VARCHAR(50) COLLATE NOCASE)");
    file.exec("INSERT INTO Users VALUES (1, 'User1', 'Ann')");
    file.exec("INSERT INTO Users VALUES (3, 'User3', 'Bob')");
    file.exec("CREATE TABLE ActionConfig (DBID VARCHAR(50) COLLATE NOCASE, "
              "Version VARCHAR(50) COLLATE NOCASE)");
    // ActionConfig and UserConfig carry the same DBID as the ZADConfig row.
    file.exec("INSERT INTO ActionConfig VALUES ('ZAD010203040506', '1.002')");
    file.exec("CREATE TABLE UserConfig (DBID VARCHAR(50) COLLATE NOCASE, "
              "Version VARCHAR(50) COLLATE NOCASE)");
    file.exec("INSERT INTO UserConfig VALUES ('ZAD010203040506', '1.002')");
    file.exec("COMMIT");
}

// Needs a Documents table with these four columns. IDs start at D0. Each title is its text five
// times, 85 characters for i=0. All inserts share one transaction.
void addDocuments(const QString &path, int count)
{
    SqliteFile file(path);
    file.exec("BEGIN");
    for (int i = 0; i < count; ++i) {
        file.exec("INSERT INTO Documents (DocumentID, DocumentTitle, RevisionLevel, Controlled) "
                  "VALUES (?, ?, 'A', -1)",
                  {QString("D%1").arg(i), QString("Document title %1 ").arg(i).repeated(5)});
    }
    file.exec("COMMIT");
}

} // namespace LegacyFixtures
