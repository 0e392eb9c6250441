#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QVariantList>
#include <initializer_list>
#include <memory>
#include <optional>

class Connection;

/// A new database with its default rows (first user "Admin" without a password, in the super
/// users' workgroup) in a temporary folder, with helpers that shape it for a test.
class TestDatabase
{
public:
    explicit TestDatabase(const QString &fileName = "test.tdb", const QString &firstUser = "Admin",
                          const QString &password = "");

    QString path() const { return m_path; }
    /// The connection text the program logs in with.
    QString connectionString() const;

    /// Runs a statement on the file (opened and closed for it).
    void execute(const QString &sql, const QVariantList &params = {}) const;
    QVariant scalar(const QString &sql, const QVariantList &params = {}) const;

    /// Adds a user with `password` (stored hashed; none when empty) and, unless `groupId` is
    /// nullopt, a profile row in that workgroup. Returns the new `UserID`.
    QString addUser(const QString &name, const QString &password, std::optional<int> groupId) const;

    /// Adds a workgroup granting `rights`; returns its `GroupID`.
    int addGroup(const QString &name, std::initializer_list<int> rights) const;

    /// A rights string of 255 characters with "1" at the positions of `rights`.
    static QString accessString(std::initializer_list<int> rights);

    /// The folder the file is in, for further files of a test.
    QString folder() const { return m_dir.path(); }

    /// What is wrong with the database file `path`: "ok" for a file that passes its integrity
    /// check and holds no row that hangs on a record that is gone (an owner, approver, revision,
    /// approval, manual content, copy or profile of a document, manual, revision or user that
    /// no longer exists); otherwise what was found.
    static QString stateOf(const QString &path);
    QString state() const { return stateOf(m_path); }

private:
    QTemporaryDir m_dir;
    QString m_path;
};
