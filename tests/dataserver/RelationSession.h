#pragma once

#include "dataserver/vuvIVU.h"
#include "platform/data/DataError.h"
#include "platform/data/Recordset.h"
#include "platform/data/Value.h"
#include "tests/support/DataErrorOf.h"
#include "tests/support/TestDatabase.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>

/// A new database whose first user "Admin" (User1) is a super user, with helpers that add users
/// with chosen rights, documents, manuals and copies, and log in.
class RelationSession : public ::testing::Test
{
public:
    // Users have no passwords here: hashing is slow on purpose, and the login is not tested.

    /// A user called `name` in a workgroup of its own that grants `rights`.
    QString addUser(const QString &name, std::initializer_list<int> rights = {})
    {
        return db.addUser(name, {}, db.addGroup(name + " group", rights));
    }

    /// A new session logged in as `name`.
    std::unique_ptr<vuvIVU> login(const QString &name)
    {
        auto session = std::make_unique<vuvIVU>();
        session->Login(name, {}, db.connectionString());
        return session;
    }

    std::unique_ptr<vuvIVU> loginAdmin() { return login("Admin"); }

    /// A document; with a current revision its `CurrentRevID` names a new revision row.
    /// Returns the `CurrentRevID` (0 without a current revision).
    int addDocument(const QString &id, bool controlled = true, bool currentRevision = true)
    {
        int revision = 0;
        if (currentRevision) {
            db.execute("INSERT INTO Revisions (DocumentID, RevisionLevel) VALUES (?, 'A')", {id});
            revision = db.scalar("SELECT MAX(RevisionID) FROM Revisions").toInt();
        }
        db.execute("INSERT INTO Documents (DocumentID, DocumentTitle, Controlled, CurrentRevID) "
                   "VALUES (?, ?, ?, ?)",
                   {id, "Title " + id, controlled, revision});
        return revision;
    }

    /// A manual holding `documents` (which need no document rows).
    void addManual(const QString &id, const QString &name, const QStringList &documents = {})
    {
        db.execute("INSERT INTO Manuals (ManualID, ManualName) VALUES (?, ?)", {id, name});
        for (const QString &document : documents)
            db.execute("INSERT INTO ManualContents (ManualID, DocumentID, Position) "
                       "VALUES (?, ?, 100)",
                       {id, document});
    }

    /// A copy row of `Personals`; returns its `ReleaseID`.
    int addCopy(const QString &userId, const QString &documentId, const QString &manualId,
                bool hardCopy, const QVariant &copyNumber = nullValue())
    {
        db.execute("INSERT INTO Personals (UserID, DocumentID, ManualID, HardCopy, CopyNumber) "
                   "VALUES (?, ?, ?, ?, ?)",
                   {userId, documentId, manualId, hardCopy, copyNumber});
        return db.scalar("SELECT MAX(ReleaseID) FROM Personals").toInt();
    }

    /// Turns on exactly the owner rights `rights` (read when a session opens).
    void setOwnerRights(std::initializer_list<int> rights)
    {
        db.execute("UPDATE ZADConfig SET OwnerRights = ?",
                   {TestDatabase::accessString(rights).left(31)});
    }

    int count(const QString &table, const QString &where = "1 = 1",
              const QVariantList &params = {}) const
    {
        return db.scalar(QString("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where), params)
            .toInt();
    }

    /// The values of the column `name` over all rows of `rs`, as text.
    static QStringList column(Recordset &rs, const QString &name)
    {
        QStringList values;
        if (rs.RecordCount() > 0) {
            for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
                values << rs.value(name).toString();
        }
        return values;
    }

    /// Makes every insert into (or delete from) `table` fail, to show that nothing is left
    /// half done.
    void failWrites(const QString &table, const QString &operation)
    {
        db.execute(QString("CREATE TRIGGER fail_%1_%2 BEFORE %2 ON %1 BEGIN "
                           "SELECT RAISE(ABORT, 'forced failure'); END")
                       .arg(table, operation));
    }

    static void expectError(const DataError &e, int n, const QString &source,
                            const QString &description)
    {
        EXPECT_EQ(e.number(), DataError::appError(n)) << e.description().toStdString();
        EXPECT_EQ(e.source(), source);
        EXPECT_EQ(e.description(), description);
    }

    TestDatabase db{"test.tdb", "Admin", {}};
};
