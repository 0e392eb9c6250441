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

    /// What a test of several sessions checks at its end: the answer of PRAGMA
    /// integrity_check, then one line for each kind of row that hangs on a document, manual,
    /// user or workgroup that is gone ("copies of no user: 2"). "ok" alone for a sound file.
    QString soundness() const { return soundness(m_path); }
    /// The same for the database file at `path`.
    static QString soundness(const QString &path);

    /// The folder the file is in, for further files of a test.
    QString folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QString m_path;
};
