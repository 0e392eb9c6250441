// The main road of the data server, end to end, as a company walks it: a new database, users
// and workgroups with rights, a controlled document with owners and an ordered approval list,
// a revision routed and approved in order and set current, copies released and collected, a
// manual released as numbered copies, a stored query, and the document deleted with all that
// hangs on it. The rows are checked after every step, and the file is checked at the end.

#include "dataserver/clsDocumentQuery.h"
#include "dataserver/vuvIVU.h"
#include "dataserver/vuvIVUManual.h"
#include "dataserver/vuvIVURevision.h"
#include "dataserver/vuvIvuDocument.h"
#include "dataserver/vuvIvuUser.h"
#include "outside/redoda/WorkgroupList.h"
#include "outside/redoda/riRozaVaroze.h"
#include "platform/data/Connection.h"
#include "platform/data/DataError.h"
#include "platform/data/Recordset.h"
#include "platform/runtime/Runtime.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>
#include <initializer_list>

namespace {

class MainRoad : public ::testing::Test
{
protected:
    void SetUp() override { rt::setFixedNow(QDateTime(QDate(2024, 3, 4), QTime(9, 15))); }
    void TearDown() override { rt::setFixedNow(std::nullopt); }

    std::unique_ptr<vuvIVU> login(const QString &userName)
    {
        auto session = std::make_unique<vuvIVU>();
        session->Login(userName, QString(), db.connectionString());
        return session;
    }

    int count(const QString &table, const QString &where, const QVariantList &params)
    {
        return db
            .scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where), params)
            .toInt();
    }

    QStringList column(const QString &sql, const QVariantList &params)
    {
        QStringList values;
        const auto rs = Connection::open(db.path())->openRecordset(sql, params);
        for (; !rs->Eof(); rs->MoveNext())
            values << rs->value(0).toString();
        return values;
    }

    /// The subjects of the open notices of `userId`.
    QStringList notices(const QString &userId)
    {
        return column(QStringLiteral("SELECT Subject FROM Actions WHERE AssigneeID = ? "
                                     "ORDER BY ActionNumber"),
                      {userId});
    }

    /// A new user in the workgroup `groupId`, made by the session `zad`.
    static QString addUser(vuvIVU &zad, const QString &name, qint32 groupId)
    {
        const auto users = zad.User()->Record(QString()); // an empty selection of users
        const QString id = zad.User()->NewUser(*users, name, QString(), QString(),
                                               QStringLiteral("Engineer"), QString(), QString());
        zad.User()->ChangeWorkGroup(id, QString::number(groupId));
        return id;
    }

    TestDatabase db{QStringLiteral("company.tdb")};
};

TEST_F(MainRoad, DocumentFromCreationToDeletion)
{
    // Workgroups and users, made by the administrator.
    auto admin = login(QStringLiteral("Admin"));
    WorkgroupList &groups = *admin->DataServer()->Groups();
    const qint32 authors = groups.AddGroup(
        QStringLiteral("Authors"),
        TestDatabase::accessString(
            {urViewDocumentList, urCreateNewDocument, urdeletedocument, urCreateNewdocumentquery,
             urviewdocumentdetail, urViewRevisionDetail, urSetCurrentRevision, urCreateNewManual,
             urAddDocumentsToManualContents, urReleaseDocumentsToUsers, urCollectDocumentsFromUsrs,
             urReleaseManualsToUsers, urCollectManualsFromUsers, urAssigndocumentowners,
             urassigndocumentapprovers}));
    const qint32 readers =
        groups.AddGroup(QStringLiteral("Readers"),
                        TestDatabase::accessString(
                            {urViewDocumentList, urviewdocumentdetail, urViewRevisionDetail}));
    const QString alice = addUser(*admin, QStringLiteral("Alice Author"), authors);
    const QString bob = addUser(*admin, QStringLiteral("Bob Approver"), readers);
    const QString carol = addUser(*admin, QStringLiteral("Carol Approver"), readers);
    const QString dave = addUser(*admin, QStringLiteral("Dave Reader"), readers);
    EXPECT_EQ(count("ZADProfiles", "GroupID = ?", {authors}), 1);
    EXPECT_EQ(count("ZADProfiles", "GroupID = ?", {readers}), 3);

    // Alice writes a controlled document, owns it, and names Carol, then Bob, to approve it.
    auto author = login(QStringLiteral("Alice Author"));
    vuvIvuDocument &documents = *author->Document();
    const QString docid = documents.Add(
        alice, QStringLiteral("Calibration of Gauges"), QStringLiteral("QP-007"), {}, {}, {}, {},
        {}, 0, {}, QStringLiteral("A"), QStringLiteral("1/2/2024"), true, true);
    const qint32 revA = documents.Value(docid, QStringLiteral("CurrentRevID")).toInt();
    EXPECT_EQ(count("Revisions", "DocumentID = ? AND RevisionStatus = 1", {docid}), 1);
    author->OwnsRelation(docid, alice);
    author->ApprovesRelation(docid, bob);
    author->ApprovesRelation(docid, carol);
    // Each new approver comes last; then Carol moves before Bob.
    EXPECT_EQ(column("SELECT UserID FROM Routing WHERE DocumentID = ? ORDER BY ListOrder", {docid}),
              QStringList({bob, carol}));
    documents.ChangeListOrder(docid, carol, bob);
    EXPECT_EQ(column("SELECT UserID FROM Routing WHERE DocumentID = ? ORDER BY ListOrder", {docid}),
              QStringList({carol, bob}));
    EXPECT_EQ(count("Owners", "DocumentID = ? AND UserID = ?", {docid, alice}), 1);

    // Dave gets a hard copy of revision A.
    QString copyDocument = docid;
    qint32 hardCopy = 0;
    author->DocumentUserRelation(copyDocument, dave, true, false, hardCopy);
    EXPECT_EQ(
        count("Personals", "ReleaseID = ? AND RevisionID = ? AND HardCopy <> 0", {hardCopy, revA}),
        1);

    // Revision B is routed: the approval list follows the document's, Carol is told first.
    vuvIVURevision &revisions = *author->Revision();
    const qint32 revB = revisions.Add(docid, QStringLiteral("B"), {}, {},
                                      QStringLiteral("New gauge blocks"), {}, false, alice);
    {
        const auto rs = revisions.GetRevRS(revB);
        revisions.RouteForApproval(*rs, true);
        rs->Update();
    }
    EXPECT_EQ(
        count("Revisions", "RevisionID = ? AND RevisionStatus = 3 AND RoutingStatus = 1", {revB}),
        1);
    EXPECT_EQ(
        column("SELECT UserID FROM ApprovalRouting WHERE RevID = ? ORDER BY ListOrder", {revB}),
        QStringList({carol, bob}));
    EXPECT_EQ(notices(carol).size(), 1);
    EXPECT_TRUE(notices(bob).isEmpty());

    // The approvers approve in order, each in a session of their own: Bob cannot go first.
    const auto approve = [&](const QString &name, const QString &id) {
        auto session = login(name);
        vuvIVURevision &own = *session->Revision();
        const auto rs = own.GetRevRS(revB);
        const auto list = own.GetRevApprovalList(revB);
        const bool done = own.ApproveRevision(*rs, id, id, *list, true);
        rs->Update();
        return done;
    };
    try {
        EXPECT_FALSE(approve(QStringLiteral("Bob Approver"), bob));
    } catch (const DataError &refused) {
        EXPECT_NE(refused.number(), 0);
    }
    EXPECT_EQ(count("ApprovalRouting", "RevID = ? AND ApprovalStatus = 0", {revB}), 2);
    EXPECT_TRUE(approve(QStringLiteral("Carol Approver"), carol));
    EXPECT_EQ(
        count("ApprovalRouting", "RevID = ? AND UserID = ? AND ApprovalStatus = 1", {revB, carol}),
        1);
    EXPECT_EQ(
        count("Revisions", "RevisionID = ? AND RevisionStatus = 3 AND RoutingStatus = 2", {revB}),
        1);
    EXPECT_EQ(notices(bob).size(), 1);
    EXPECT_TRUE(approve(QStringLiteral("Bob Approver"), bob));
    EXPECT_EQ(count("Revisions", "RevisionID = ? AND RevisionStatus = 4", {revB}), 1);

    // Set current: A goes out of date, the document takes B, and Dave is told.
    {
        const auto rs = revisions.GetRevRS(revB);
        std::shared_ptr<Recordset> docs;
        revisions.SetAsCurrentRevision(*rs, docs, true);
    }
    EXPECT_EQ(count("Revisions", "RevisionID = ? AND RevisionStatus = 0", {revA}), 1);
    EXPECT_EQ(count("Revisions", "RevisionID = ? AND RevisionStatus = 1", {revB}), 1);
    EXPECT_EQ(count("Documents", "DocumentID = ? AND CurrentRevID = ? AND RevisionLevel = 'B'",
                    {docid, revB}),
              1);
    EXPECT_EQ(notices(dave).size(), 1);

    // A manual holds the document and goes out as numbered copies; Dave hands his back.
    vuvIVUManual &manuals = *author->Manual();
    const QString manual = manuals.Add(QStringLiteral("Laboratory Manual"), {}, {}, {}, {}, {});
    author->DocumentManualRelation(manual, docid);
    author->ManualUserRelation(manual, dave, true, manuals.NextCopyNumber(manual), false);
    author->ManualUserRelation(manual, carol, true, manuals.NextCopyNumber(manual), false);
    EXPECT_EQ(
        column("SELECT CopyNumber FROM Personals WHERE ManualID = ? ORDER BY CopyNumber", {manual}),
        QStringList({"0001", "0002"}));
    author->ManualUserRelation(manual, dave, true, QStringLiteral("0001"), true);
    EXPECT_EQ(column("SELECT UserID FROM Personals WHERE ManualID = ?", {manual}),
              QStringList({carol}));
    QString collected;
    author->DocumentUserRelation(collected, QString(), true, true, hardCopy);
    EXPECT_EQ(collected, docid);
    EXPECT_EQ(count("Personals", "ReleaseID = ?", {hardCopy}), 0);

    // A stored query finds the document by a word of its title.
    const auto query = documents.AddQuery();
    query->clsquery_SetQueryValue(QStringLiteral("Field1"), QStringLiteral("gauges"));
    query->clsquery_SetQueryValue(QStringLiteral("Field1Key"), QStringLiteral("1"));
    documents.SaveQuery(*query);
    const auto found = documents.Records(query->clsquery_ID());
    ASSERT_EQ(found->RecordCount(), 1);
    EXPECT_EQ(found->value(QStringLiteral("DocumentID")).toString(), docid);
    found->Close();

    // Deleting the document takes everything that hangs on it.
    documents.Delete(docid, true);
    for (const char *table :
         {"Documents", "Revisions", "Owners", "Routing", "Personals", "ManualContents"})
        EXPECT_EQ(count(table, "DocumentID = ?", {docid}), 0) << table;
    EXPECT_EQ(count("ApprovalRouting", "RevID IN (?, ?)", {revA, revB}), 0);

    // The file is sound when opened afresh.
    author.reset();
    admin.reset();
    EXPECT_EQ(Connection::open(db.path())->scalar(QStringLiteral("PRAGMA integrity_check")),
              QStringLiteral("ok"));
}

} // namespace
