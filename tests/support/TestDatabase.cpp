#include "tests/support/TestDatabase.h"

#include "dbadmin/vuvIVUDataBase.h"
#include "platform/data/Connection.h"
#include "platform/data/Value.h"
#include "platform/security/PasswordHash.h"

#include <QFile>
#include <QHash>
#include <stdexcept>

namespace {

// Password hashing is slow on purpose, so a test process makes each new database and each
// password's hash once and copies them.

QString hashOf(const QString &password)
{
    static QHash<QString, QString> hashes;
    auto found = hashes.find(password);
    if (found == hashes.end())
        found = hashes.insert(password, PasswordHash::hashPassword(password));
    return *found;
}

QString templateDatabase(const QString &firstUser, const QString &password)
{
    static QTemporaryDir folder;
    static QHash<QString, QString> files;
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

QString TestDatabase::addUser(const QString &name, const QString &password,
                              std::optional<int> groupId) const
{
    const auto db = Connection::open(m_path);
    // The identifier is made from the counter, so the row is added under a stand-in first.
    db->execute(
        "INSERT INTO Users (UserID, UserName, Password) VALUES (?, ?, ?)",
        {"new " + name, name, password.isEmpty() ? nullValue() : QVariant(hashOf(password))});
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
    QString access(255, QLatin1Char('0'));
    for (int right : rights)
        access[right - 1] = QLatin1Char('1');
    return access;
}

QString TestDatabase::stateOf(const QString &path)
{
    const auto file = Connection::open(path);
    const QString integrity = file->scalar(QStringLiteral("PRAGMA integrity_check")).toString();
    if (integrity != QLatin1String("ok"))
        return integrity;
    // Each table with the rows of it that hang on a record that is gone.
    static const std::pair<const char *, const char *> orphans[] = {
        {"Owners", "DocumentID NOT IN (SELECT DocumentID FROM Documents) OR UserID NOT IN "
                   "(SELECT UserID FROM Users)"},
        {"Routing", "DocumentID NOT IN (SELECT DocumentID FROM Documents) OR UserID NOT IN "
                    "(SELECT UserID FROM Users)"},
        {"Revisions", "DocumentID NOT IN (SELECT DocumentID FROM Documents)"},
        {"ApprovalRouting", "RevID NOT IN (SELECT RevisionID FROM Revisions)"},
        {"ManualContents", "DocumentID NOT IN (SELECT DocumentID FROM Documents) OR ManualID NOT "
                           "IN (SELECT ManualID FROM Manuals)"},
        // A copy outside any manual has the ManualID "0".
        {"Personals", "UserID NOT IN (SELECT UserID FROM Users) OR DocumentID NOT IN (SELECT "
                      "DocumentID FROM Documents) OR (ManualID <> '0' AND ManualID NOT IN "
                      "(SELECT ManualID FROM Manuals))"},
        {"ZADProfiles", "UserID NOT IN (SELECT UserID FROM Users)"},
    };
    QStringList found;
    for (const auto &[table, orphan] : orphans) {
        const int count = file->scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2")
                                           .arg(QLatin1String(table), QLatin1String(orphan)))
                              .toInt();
        if (count > 0)
            found << QStringLiteral("%1 rows of %2 hang on nothing")
                         .arg(QString::number(count), QLatin1String(table));
    }
    return found.isEmpty() ? QStringLiteral("ok") : found.join(QStringLiteral("; "));
}
