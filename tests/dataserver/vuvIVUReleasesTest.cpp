#include "tests/dataserver/RelationSession.h"

#include <functional>

using ReleasesTest = RelationSession;

TEST_F(ReleasesTest, ReleaseValueReadsOneFieldOfARelease)
{
    const int release = addCopy("User2", "D1", "0", true);
    const auto admin = loginAdmin();
    EXPECT_EQ(admin->ReleaseValue(release, "documentid").toString(), "D1");
    EXPECT_FALSE(admin->ReleaseValue(release + 1, "DocumentID").isValid());
    // Field names are looked up among the fields of Personals, never placed into SQL.
    for (qint32 id : {release, release + 1}) {
        EXPECT_EQ(errorOf([&] { admin->ReleaseValue(id, "DocumentID FROM Users --"); }).number(),
                  EngineError::ItemNotFound);
    }
}

// --- The list of releases -------------------------------------------------------------------

class ReleaseListTest : public RelationSession
{
public:
    void SetUp() override
    {
        revA = addDocument("DA");
        addDocument("DB");
        addManual("MA", "A", {"DA"});
        addManual("MB", "B", {"DB"});
        bob = addUser("Bob");
        carol = addUser("Carol");
        addCopy(bob, "DA", "MA", true, "0001");
        addCopy(bob, "DB", "MB", false, "-1");
        addCopy(carol, "DA", "0", false);
        addCopy(carol, "DB", "0", true);
        addCopy("User1", "DB", "MB", true, "0002");
        db.execute("UPDATE Personals SET RevisionID = ? WHERE DocumentID = 'DA'", {revA});
        admin = loginAdmin();
    }

    // "holder/document" of each row of the list, sorted.
    static QStringList releases(Recordset &rs)
    {
        QStringList rows;
        if (rs.RecordCount() > 0) {
            for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
                rows << rs.value("UserID").toString() + "/" + rs.value("DocumentID").toString();
        }
        rows.sort();
        return rows;
    }

    int storeQuery(const QString &table, const QVariantMap &criteria)
    {
        QStringList columns = criteria.keys();
        QStringList marks(columns.size(), "?");
        db.execute(QString("INSERT INTO %1 (QueryName, %2) VALUES ('q', %3)")
                       .arg(table, columns.join(", "), marks.join(", ")),
                   criteria.values());
        return db.scalar(QString("SELECT MAX(QueryID) FROM %1").arg(table)).toInt();
    }

    int revA = 0;
    QString bob;
    QString carol;
    std::unique_ptr<vuvIVU> admin;
};

TEST_F(ReleaseListTest, KindsHoldersManualsAndDocuments)
{
    EXPECT_EQ(releases(*admin->Releases()), QStringList({bob + "/DB", carol + "/DA"}));
    EXPECT_EQ(releases(*admin->Releases({}, {}, {}, 0, 0, 0, true)),
              QStringList({"User1/DB", bob + "/DA", carol + "/DB"}));
    EXPECT_EQ(releases(*admin->Releases(bob, {}, {}, 0, 0, 0, true)), QStringList({bob + "/DA"}));
    EXPECT_EQ(releases(*admin->Releases({}, "MB", {}, 0, 0, 0, true)), QStringList({"User1/DB"}));
    EXPECT_EQ(releases(*admin->Releases({}, {}, "DA")), QStringList({carol + "/DA"}));

    // The columns of the held revision, the document and the manual come with each row.
    const auto rs = admin->Releases(bob, "MA", {}, 0, 0, 0, true);
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->value("RevisionLevel").toString(), "A");
    EXPECT_EQ(rs->value("DocumentTitle").toString(), "Title DA");
    EXPECT_EQ(rs->value("ManualName").toString(), "A");
    EXPECT_EQ(rs->value("ReleaseID").toInt() > 0, true);
    // A document released by itself has no manual columns.
    const auto own = admin->Releases(carol, {}, "DA");
    ASSERT_EQ(own->RecordCount(), 1);
    EXPECT_TRUE(isNull(own->value("ManualName")));
}

TEST_F(ReleaseListTest, StoredManualAndDocumentQueries)
{
    const int manualA = storeQuery("ManualQuerys", {{"Field1", "A"}, {"Field1Key", 0}});
    EXPECT_EQ(releases(*admin->Releases({}, {}, {}, manualA, 0, 0, true)),
              QStringList({bob + "/DA"}));
    EXPECT_EQ(releases(*admin->Releases({}, {}, {}, manualA)), QStringList());

    const int titleB = storeQuery("DocumentQuerys", {{"Field1", "Title DB"}, {"Field1Key", 0}});
    EXPECT_EQ(releases(*admin->Releases({}, {}, {}, 0, titleB, 0, true)),
              QStringList({"User1/DB", carol + "/DB"}));
    EXPECT_EQ(releases(*admin->Releases({}, {}, {}, manualA, titleB, 0, true)), QStringList());
    // A query without criteria narrows nothing.
    const int everything = storeQuery("ManualQuerys", {{"Field1", QVariant()}});
    EXPECT_EQ(releases(*admin->Releases({}, {}, {}, everything)), releases(*admin->Releases()));
}

TEST_F(ReleaseListTest, StoredUserQuerySelectsTheHolders)
{
    const int named = storeQuery("UserQueries", {{"UserName", "Car"}});
    EXPECT_EQ(releases(*admin->Releases({}, {}, {}, 0, 0, named, true)),
              QStringList({carol + "/DB"}));
    EXPECT_EQ(releases(*admin->Releases({}, {}, {}, 0, 0, named)), QStringList({carol + "/DA"}));

    // A criterion on a configurable field compares as the field's configured type.
    db.execute("UPDATE UserConfig SET TypeUser00 = 3");
    db.execute("UPDATE Users SET User00 = '10' WHERE UserID = ?", {bob});
    db.execute("UPDATE Users SET User00 = '9' WHERE UserID = ?", {carol});
    const int above = storeQuery("UserQueries", {{"User00", "9"}, {"User00Operator", 1}});
    auto session = loginAdmin();
    EXPECT_EQ(releases(*session->Releases({}, {}, {}, 0, 0, above, true)),
              QStringList({bob + "/DA"}));
}

// With an external user set the stored user queries and the users live in that file.
TEST_F(ReleasesTest, StoredUserQueryOfAnExternalUserSet)
{
    TestDatabase users("users.tdb", "Admin", {});
    const QString dave = users.addUser("Dave", {}, std::nullopt);
    const QString erin = users.addUser("Erin", {}, std::nullopt);
    users.execute("INSERT INTO UserQueries (QueryName, UserName) VALUES ('q', 'Dav')");
    const int query = users.scalar("SELECT MAX(QueryID) FROM UserQueries").toInt();
    addDocument("D1");
    addCopy(dave, "D1", "0", false);
    addCopy(erin, "D1", "0", false);
    db.execute("UPDATE ZADConfig SET ExternalActionSystem = -1, UserDBLocation = ?",
               {users.path()});

    const auto admin = loginAdmin();
    const auto rs = admin->Releases({}, {}, {}, 0, 0, query);
    EXPECT_EQ(column(*rs, "UserID"), QStringList({dave}));
}
