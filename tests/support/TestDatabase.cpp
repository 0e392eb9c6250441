/*
 * Gives each test its own database file, copied from a template made once per first user and
 * password. Helpers open a connection per call to run SQL, add users and workgroups, and check a
 * database's soundness. Two process-wide caches, of password hashes and of template files, keep
 * slow hashing from being repeated. soundness() runs one orphan-counting query per kind of
 * reference.
 */
#include "tests/support/TestDatabase.h"

#include "dbadmin/vuvIVUDataBase.h"
#include "platform/data/Connection.h"
#include "platform/data/Value.h"
#include "platform/security/PasswordHash.h"

#include <QFile>
#include <QHash>
#include <QStringList>
#include <stdexcept>

namespace {

// Password hashing is slow on purpose, so a test process makes each new database and each
// password's hash once and copies them.

QString hashOf(const QString &password)
{
    // Lives for the process, so a password used by several tests is hashed once.
    static QHash<QString, QString> hashes;
    auto found = hashes.find(password);
    if (found == hashes.end())
        found = hashes.insert(password, PasswordHash::hashPassword(password));
    return *found;
}

QString templateDatabase(const QString &firstUser, const QString &password)
{
    // The folder and its templates last until the process ends; each new key takes the next number
    // as its file name, so the first is 0.tdb and the second 1.tdb.
    static QTemporaryDir folder;
    static QHash<QString, QString> files;
    // The newline keeps pairs apart: user "ab" with password "c" and user "a" with password "bc"
    // give different keys.
    const QString key = firstUser + QLatin1Char('\n') + password;
    auto found = files.find(key);
    if (found == files.end()) {
        const QString path = folder.filePath(QString::number(files.size()) + ".tdb");
        vuvIVUDataBase().NewDatabase(path, firstUser, password, true);
        found = files.insert(key, path);
    }
    return *found;
}

} // namespace

TestDatabase::TestDatabase(const QString &fileName, const QString &firstUser,
                           const QString &password)
    : m_path(m_dir.filePath(fileName))
{
    // A failed copy, for example onto a file that already exists, throws, so a test never runs on
    // a missing database.
    if (!QFile::copy(templateDatabase(firstUser, password), m_path))
        throw std::runtime_error("cannot copy the test database");
}

QString TestDatabase::connectionString() const
{
    return Connection::connectionString(m_path);
}

void TestDatabase::execute(const QString &sql, const QVariantList &params) const
{
    Connection::open(m_path)->execute(sql, params);
}

QVariant TestDatabase::scalar(const QString &sql, const QVariantList &params) const
{
    return Connection::open(m_path)->scalar(sql, params);
}

QString TestDatabase::soundness(const QString &path)
{
    static const struct
    {
        const char *what;
        const char *table;
        const char *column;
        const char *parent;
        const char *condition;
        const char *parentKey = nullptr; // when the parent names the key otherwise
    } kinds[] = {
        {"contents of no manual", "ManualContents", "ManualID", "Manuals", "1"},
        {"contents of no document", "ManualContents", "DocumentID", "Documents", "1"},
        {"copies of no manual", "Personals", "ManualID", "Manuals", "ManualID <> '0'"},
        {"copies of no document", "Personals", "DocumentID", "Documents", "1"},
        {"copies of no user", "Personals", "UserID", "Users", "1"},
        {"owners who are no user", "Owners", "UserID", "Users", "1"},
        {"owners of no document", "Owners", "DocumentID", "Documents", "1"},
        {"approvers who are no user", "Routing", "UserID", "Users", "1"},
        {"approvers of no document", "Routing", "DocumentID", "Documents", "1"},
        {"revisions of no document", "Revisions", "DocumentID", "Documents", "1"},
        {"approvals of no revision", "ApprovalRouting", "RevID", "Revisions", "1", "RevisionID"},
        {"profiles of no user", "ZADProfiles", "UserID", "Users", "1"},
        {"profiles in no workgroup", "ZADProfiles", "GroupID", "ZADGroups", "GroupID > 0"},
    };
    const auto db = Connection::open(path);
    // The list starts with the integrity check's first result row, which SQLite gives as "ok" for
    // a sound file, so a sound database yields just that line.
    QStringList found{db->scalar("PRAGMA integrity_check").toString()};
    for (const auto &kind : kinds) {
        const char *parentKey = kind.parentKey ? kind.parentKey : kind.column;
        // The first arg() fills %1 to %3 and the second %4 and %5; for approvals this gives SELECT
        // COUNT(*) FROM ApprovalRouting WHERE 1 AND RevID NOT IN (SELECT RevisionID FROM
        // Revisions).
        const int rows =
            db->scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %4 AND %2 NOT "
                                      "IN (SELECT %5 FROM %3)")
                           .arg(QLatin1String(kind.table), QLatin1String(kind.column),
                                QLatin1String(kind.parent))
                           .arg(QLatin1String(kind.condition), QLatin1String(parentKey)))
                .toInt();
        // A kind with orphans adds a line such as "copies of no user: 2".
        if (rows > 0)
            found << QStringLiteral("%1: %2").arg(QLatin1String(kind.what)).arg(rows);
    }
    return found.join(QLatin1Char('\n'));
}

QString TestDatabase::addUser(const QString &name, const QString &password,
                              std::optional<int> groupId) const
{
    const auto db = Connection::open(m_path);
    // The identifier is made from the counter, so the row is added under a stand-in first.
    db->execute(
        "INSERT INTO Users (UserID, UserName, Password) VALUES (?, ?, ?)",
        {"new " + name, name, password.isEmpty() ? nullValue() : QVariant(hashOf(password))});
    // The UserID comes from the row's ID, known only after the insert: a row with ID 7 gets User7.
    // An empty password was stored as null rather than a hash.
    const qint64 id = db->lastInsertId();
    const QString userId = "User" + QString::number(id);
    db->execute("UPDATE Users SET UserID = ? WHERE ID = ?", {userId, id});
    if (groupId) {
        db->execute("INSERT INTO ZADProfiles (UserID, UserName, GroupID, UserOptions) "
                    "VALUES (?, ?, ?, '1111110')",
                    {userId, name, *groupId});
    }
    return userId;
}

int TestDatabase::addGroup(const QString &name, std::initializer_list<int> rights) const
{
    const auto db = Connection::open(m_path);
    db->execute("INSERT INTO ZADGroups (GroupName, Access) VALUES (?, ?)",
                {name, accessString(rights)});
    return int(db->lastInsertId());
}

QString TestDatabase::accessString(std::initializer_list<int> rights)
{
    // Right n sets character n-1 of 255 zeros: rights {1, 3} give "101" followed by 252 zeros.
    QString access(255, QLatin1Char('0'));
    for (int right : rights)
        access[right - 1] = QLatin1Char('1');
    return access;
}
