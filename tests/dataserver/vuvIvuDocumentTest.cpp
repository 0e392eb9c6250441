/*
 * Tests vuvIvuDocument through the RecordSession fixture, whose zad session is logged in as User1
 * (Admin) and whose login(name) opens further sessions such as "Reader". Helpers build documents
 * with Add or with direct rows, read them back through LoadData or plain SELECTs, and take row
 * counts of seven related tables, so a test can show that a change touched exactly the rows it
 * should. The tests cover list building with its security filter and the checks on sort and field
 * names, the error numbers of LoadData and SaveData, the new-id stamp and all-or-nothing Add, the
 * cascades of Delete and MakeUnControlled, the renumbering of approval orders, the checks of user
 * and owner rights, and the refusal to save over a field another session changed.
 * DocumentRightsTest adds an owner user and one document per case, so every combination of change
 * and actor starts from the same state.
 */
#include "dataserver/vuvIvuDocument.h"

#include "RecordSession.h"
#include "dataserver/clsDocumentQuery.h"
#include "dataserver/clsManualQuery.h"
#include "dataserver/clsUserQuery.h"
#include "dataserver/vuvIVUManual.h"
#include "dataserver/vuvIVURevision.h"
#include "dataserver/vuvIvuUser.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/QueryStore.h"
#include "outside/redoda/SqlName.h"
#include "outside/redoda/riRozaVaroze.h"
#include "outside/vavuvi/UserServer.h"
#include "platform/data/Connection.h"

#include <functional>
#include <gmock/gmock.h>
#include <sqlite3.h>

namespace {

// Holds apostrophes, percent and underscore signs and an always-true OR clause; tests store it,
// look it up and compare it to show that values and ids are taken literally.
const QString hostile = QStringLiteral("O'Brien's 100% _plan' OR '1'='1");

/// The values LoadData fills in.
struct Loaded
{
    QString title, number, level, date, user1, user2, user3, user4, notes, location;
    bool secured = false, controlled = false;
    // A value LoadData never produces, so a test can see that LoadData left the caller's revision
    // id alone.
    qint32 currentRevID = -5;
};

class DocumentTest : public RecordSession
{
protected:
    // Valid only while zad is logged in, which the fixture sees to.
    vuvIvuDocument &document() { return *zad->Document(); }

    /// Adds a document of User1 with the given title.
    QString add(const QString &title, bool revReady = true, bool controlled = true,
                bool secured = false, const std::shared_ptr<Recordset> &rs = nullptr)
    {
        // Fixed arguments: creator User1, number "N-" plus the title, revision level "A" and one
        // fixed date. Given a recordset, the new row is added through it, which leaves it on that
        // row.
        return document().Add("User1", title, "N-" + title, {}, {}, {}, {}, {}, 0, {}, "A",
                              "1/2/2000", revReady, controlled, secured, rs);
    }

    Loaded load(const QString &id, const std::shared_ptr<Recordset> &rs = nullptr)
    {
        Loaded d;
        document().LoadData(id, d.title, d.number, d.level, d.date, d.user1, d.user2, d.user3,
                            d.user4, d.notes, d.secured, d.location, d.controlled, d.currentRevID,
                            rs);
        return d;
    }

    QVariant field(const QString &id, const QString &name)
    {
        // The column name is formatted into the SQL, so callers pass only literal column names;
        // the id is bound.
        return scalar(QStringLiteral("SELECT %1 FROM Documents WHERE DocumentID = ?").arg(name),
                      {id});
    }

    /// Every row of the tables around a document, as a fingerprint of the database.
    QList<int> counts()
    {
        // The order of the tables is the order of the expected lists in the tests, so {2, 1, 0,
        // ...} means two documents and one revision.
        QList<int> result;
        for (const char *table : {"Documents", "Revisions", "ApprovalRouting", "ManualContents",
                                  "Owners", "Routing", "Personals"})
            result << count(table);
        return result;
    }

    /// A document with a current and an older revision (with approvers), in a manual, with an
    /// owner, an approver, a hard copy and an entry on a personal list.
    QString documentWithRelations()
    {
        // The resulting rows are 1 document, 2 revisions, 2 approvals, 1 manual entry, 1 owner, 1
        // routing row and 2 personal entries. User2's entry is a hard copy (HardCopy -1) and
        // User1's is not.
        const QString id = add("Full");
        const qint32 current = document().Value(id, "CurrentRevID").toInt();
        // A second revision, not ready, so the document has an older revision besides its current
        // one.
        const qint32 older = zad->Revision()->Add(id, "Old", {}, {}, {}, {}, false, "User1");
        execute("INSERT INTO ApprovalRouting (RevID, UserID, ListOrder) VALUES (?, 'User1', 1), "
                "(?, 'User1', 1)",
                {current, older});
        execute("INSERT INTO ManualContents (ManualID, DocumentID) VALUES ('M1', ?)", {id});
        execute("INSERT INTO Owners (DocumentID, UserID) VALUES (?, 'User1')", {id});
        execute("INSERT INTO Routing (DocumentID, UserID, ListOrder) VALUES (?, 'User2', 1)", {id});
        execute("INSERT INTO Personals (UserID, DocumentID, ManualID, RevisionID, HardCopy) "
                "VALUES ('User2', ?, '0', ?, -1), ('User1', ?, '0', ?, 0)",
                {id, current, id, current});
        return id;
    }

    void addApprovers(const QString &docid, const QList<QVariant> &orders)
    {
        // Approvers are named A1, A2 and so on in list order; a null QVariant stores a NULL order.
        for (int i = 0; i < orders.size(); ++i)
            execute("INSERT INTO Routing (DocumentID, UserID, ListOrder) VALUES (?, ?, ?)",
                    {docid, QStringLiteral("A%1").arg(i + 1), orders[i]});
    }

    /// The approvers' UserIDs and orders, in the order of approval.
    QList<QPair<QString, float>> approvalOrder(const QString &docid)
    {
        QList<QPair<QString, float>> order;
        // Approvers returns rows in approval order; orders are compared as floats because moving
        // an approver can give them halves, such as 49.5.
        const auto rs = document().Approvers(docid);
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
            order.append({rs->value("UserID").toString(), rs->value("ListOrder").toFloat()});
        return order;
    }
};

/// What the engine's planner says it does for `sql`, a line for each step.
QString queryPlan(Connection &db, const QString &sql)
{
    sqlite3_stmt *statement = nullptr;
    // When preparing fails, the engine's message is returned in place of the plan, so a failing
    // assertion shows it.
    if (sqlite3_prepare_v2(db.handle(), ("EXPLAIN QUERY PLAN " + sql).toUtf8().constData(), -1,
                           &statement, nullptr) != SQLITE_OK)
        return QString::fromUtf8(sqlite3_errmsg(db.handle()));
    QString plan;
    // Column 3 of an EXPLAIN QUERY PLAN row is the text that describes the step.
    while (sqlite3_step(statement) == SQLITE_ROW)
        plan +=
            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 3))) +
            u'\n';
    sqlite3_finalize(statement);
    return plan;
}

TEST(DocumentObject, RefusesWorkBeforeItIsOpened)
{
    // A document object with no session behind it refuses reads, changes and record lookups alike.
    vuvIvuDocument document;
    for (const auto &call : std::initializer_list<std::function<void()>>{
             [&] { document.Value("D", "DocumentTitle"); }, [&] { document.MakeUnControlled("D"); },
             [&] { document.Record("D"); }})
        EXPECT_EQ(RecordSession::errorOf(call), EngineError::ObjectClosed);
}

TEST_F(DocumentTest, RecordsWithoutCriteriaOrQueryGivesNoList)
{
    EXPECT_EQ(document().Records(), nullptr);
    // Criteria made only of blanks count as no criteria.
    EXPECT_EQ(document().Records(0, QString(), "   "), nullptr);
}

TEST_F(DocumentTest, RecordsRunsTheCallersSelectionAsItIs)
{
    add("Open");
    add("Secret", true, true, true);
    auto reader = login("Reader");
    // A full SELECT passed as criteria runs unchanged, with no security filter, so the reader sees
    // the secured document too.
    const auto rs = reader->Document()->Records(0, QString(),
                                                "SELECT DocumentTitle FROM "
                                                "Documents ORDER BY DocumentTitle");
    EXPECT_EQ(column(*rs), QStringList({"Open", "Secret"}));
}

TEST_F(DocumentTest, StoredQueryListsHideSecuredDocumentsFromOtherThanSuperUsers)
{
    add("Zeta");
    add("Alpha");
    add("Secret", true, true, true);
    const qint32 allDocuments = scalar("SELECT QueryID FROM DocumentQuerys WHERE QueryName = "
                                       "'All Documents'")
                                    .toInt();

    QString sort, criteria, fields;
    auto reader = login("Reader");
    // sort, criteria and fields are out parameters filled from the stored query; for a user who is
    // not a super user, the criteria gain a clause hiding secured documents.
    auto rs = reader->Document()->Records(allDocuments, sort, criteria, fields);
    EXPECT_EQ(column(*rs, "DocumentTitle"), QStringList({"Alpha", "Zeta"}));
    rs->MoveFirst();
    EXPECT_EQ(rs->value("DocumentNumber").toString(), "N-Alpha") << "every field is selected";
    EXPECT_EQ(criteria, " Where SecurityLevel = 0");
    EXPECT_EQ(sort, "DocumentTitle");
    EXPECT_EQ(fields, "*");

    // criteria still holds the reader's filter, so it is cleared before the super user's call,
    // which then adds none.
    criteria.clear();
    rs = document().Records(allDocuments, sort, criteria, fields);
    EXPECT_EQ(column(*rs, "DocumentTitle"), QStringList({"Alpha", "Secret", "Zeta"}));
    EXPECT_EQ(criteria, "");
}

TEST_F(DocumentTest, TheDocumentListInItsFirstOrderReadsItsKeysFromAnIndexAlone)
{
    add("Alpha");
    const qint32 allDocuments = scalar("SELECT QueryID FROM DocumentQuerys WHERE QueryName = "
                                       "'All Documents'")
                                    .toInt();
    const auto reader = login("Reader");
    const auto file = Connection::open(db.path());
    // Checked for a super user and for a reader, whose criteria differ, because the list is read
    // by key first and both forms must be served by the index.
    for (vuvIVU *session : {zad.get(), reader.get()}) {
        QString sort, criteria, fields;
        session->Document()->Records(allDocuments, sort, criteria, fields);
        // The keys of the list, as the recordset reads them (its keyset).
        const QString keys = "SELECT Documents.rowid FROM Documents " + criteria + " ORDER BY " +
                             SqlName::sortTerm(*file, "Documents", sort, sort);
        EXPECT_THAT(queryPlan(*file, keys).toStdString(),
                    ::testing::HasSubstr("COVERING INDEX Documents_SpeedTitle"))
            << keys.toStdString();
    }
}

TEST_F(DocumentTest, StoredQueryCriteriaKeepTheSecurityFilter)
{
    add("O'Brien");
    add("O'Brien secret", true, true, true);
    add("Other");
    auto query = document().AddQuery();
    // The comment tells how Field1Key "1" is read: the title contains the value.
    query->clsquery_SetQueryValue("Field1", "O'Brien"); // the title contains it
    query->clsquery_SetQueryValue("Field1Key", "1");
    document().SaveQuery(*query);

    auto reader = login("Reader");
    QString sort, criteria, fields;
    const auto rs = reader->Document()->Records(query->clsquery_ID(), sort, criteria, fields);
    // The stored criteria keep their own condition, and the security clause is appended with
    // "and".
    EXPECT_TRUE(criteria.endsWith(" and SecurityLevel = 0")) << qPrintable(criteria);
    EXPECT_EQ(column(*rs, "DocumentTitle"), QStringList({"O'Brien"}));
}

TEST_F(DocumentTest, RecordsTakesOnlyColumnsOfDocumentsAsFieldsAndSortOrder)
{
    add("Beta");
    add("Alpha");
    const qint32 allDocuments = 1;
    // A sort may use any letter case, DESC and a column qualified by Documents. Beta comes first
    // because "N-Beta" is greater than "N-Alpha" in descending order.
    QString sort = "documentnumber desc, Documents.ID", criteria, fields = "DocumentTitle, ID";
    const auto rs = document().Records(allDocuments, sort, criteria, fields);
    EXPECT_EQ(column(*rs), QStringList({"Beta", "Alpha"}));

    // Statements, subqueries, text with quotes and unknown names are all refused as a sort, and as
    // fields below, each with an error.
    for (const QString &badSort :
         {QString("DocumentTitle; DROP TABLE Documents"), QString("(SELECT Password FROM Users)"),
          hostile, QString("NoSuchColumn")}) {
        QString s = badSort, c, f;
        EXPECT_NE(errorOf([&] { document().Records(allDocuments, s, c, f); }), 0)
            << qPrintable(badSort);
    }
    for (const QString &badFields : {QString("*, (SELECT Password FROM Users) AS p"),
                                     QString("DocumentTitle DESC"), hostile}) {
        QString s, c, f = badFields;
        EXPECT_NE(errorOf([&] { document().Records(allDocuments, s, c, f); }), 0)
            << qPrintable(badFields);
    }
    // None of the refused strings changed the table.
    EXPECT_EQ(count("Documents"), 2);
}

TEST_F(DocumentTest, LoadDataErrors)
{
    const QString id = add("One");
    const struct
    {
        std::shared_ptr<Recordset> rs;
        QString id;
        int n;
    } cases[] = {
        {nullptr, "User1999", 2603},
        {nullptr, hostile, 2603},
        {document().Record("none"), id, 2602},
        {document().Record(id), "User1999", 2601},
    };
    for (const auto &c : cases) {
        try {
            load(c.id, c.rs);
            ADD_FAILURE() << c.n;
        } catch (const DataError &error) {
            EXPECT_EQ(error.number(), DataError::appError(c.n));
            EXPECT_EQ(error.source(), "LoadDocumentData");
        }
        if (c.rs) {
            // LoadData leaves a recordset the caller passed in open, even when it fails.
            EXPECT_TRUE(c.rs->isOpen()) << "the caller's recordset stays open";
        }
    }
}

TEST_F(DocumentTest, LoadDataFindsTheRowInTheCallersRecordset)
{
    const QString first = add("First");
    const QString second = add("Second");
    const auto rs = zad->GetRecordset("SELECT * FROM Documents ORDER BY DocumentTitle");
    const Loaded d = load(second, rs);
    EXPECT_EQ(d.title, "Second");
    // LoadData moves the caller's recordset onto the document's row and leaves it there.
    EXPECT_EQ(rs->value("DocumentID").toString(), second) << "left on the document's row";
    EXPECT_NE(first, second);
}

TEST_F(DocumentTest, LoadDataReadsEmptyTextsAndKeepsTheCallersRevisionForNull)
{
    // A row with only its id and flags: the text fields are NULL, and so is CurrentRevID.
    execute("INSERT INTO Documents (DocumentID, SecurityLevel, Controlled) VALUES ('Bare', -1, 0)");
    const Loaded d = load("Bare");
    EXPECT_EQ(d.title, "");
    EXPECT_EQ(d.date, "");
    // A SecurityLevel of -1 reads as secured.
    EXPECT_TRUE(d.secured);
    EXPECT_FALSE(d.controlled);
    EXPECT_EQ(d.currentRevID, -5);
}

TEST_F(DocumentTest, AddControlledMakesTheFirstRevisionCurrent)
{
    // The ninth argument is -1 but Secured is false, and the stored document comes out unsecured,
    // as the assertion below states. The level and location pass through to the first revision.
    const QString id = document().Add("User1", hostile, hostile, hostile, hostile, hostile, hostile,
                                      hostile, -1, hostile, "B'1", "2/3/2000", true, true, false);
    // The id is the creator's UserID followed by a stamp; this is the first document the fixture
    // adds.
    EXPECT_EQ(id, "User1011500143059");
    const Loaded d = load(id);
    EXPECT_EQ(
        QStringList({d.title, d.number, d.user1, d.user2, d.user3, d.user4, d.notes, d.location}),
        QStringList(8, hostile));
    EXPECT_EQ(d.level, "B'1");
    // The date is read back with two-digit day and month.
    EXPECT_EQ(d.date, "02/03/2000");
    EXPECT_TRUE(d.controlled);
    EXPECT_FALSE(d.secured) << "Secured decides, not securitylevel";

    QString documentId, level, user1, user2, date, description, location, status;
    qint16 routing = 0, revisionStatus = 0;
    std::shared_ptr<Recordset> approvals;
    ASSERT_TRUE(zad->Revision()->LoadRevisionData(d.currentRevID, documentId, routing,
                                                  revisionStatus, level, user1, user2, date,
                                                  description, location, status, approvals));
    EXPECT_EQ(documentId, id);
    // A ready revision of a controlled document has RevisionStatus 1; a draft, as below, has 2.
    EXPECT_EQ(revisionStatus, 1);
    EXPECT_EQ(level, "B'1");
    EXPECT_EQ(location, hostile);
}

TEST_F(DocumentTest, AddUncontrolledStillCreatesAFirstRevision)
{
    const QString id =
        document().Add("User1", {}, "N1", {}, {}, {}, {}, {}, 0, {}, "A", "2/3/2000", true);
    const Loaded d = load(id);
    EXPECT_EQ(d.currentRevID, 0);
    EXPECT_EQ(d.level, "Uncontrolled");
    EXPECT_EQ(d.date, "");
    EXPECT_FALSE(d.controlled);
    // An empty title is stored as NULL.
    EXPECT_TRUE(isNull(field(id, "DocumentTitle")));
    EXPECT_EQ(count("Revisions", "DocumentID = ?", {id}), 1);
}

TEST_F(DocumentTest, AddControlledWithoutReadyRevisionLeavesTheDocumentWithoutOne)
{
    const QString id = add("Draft", false, true, true);
    EXPECT_TRUE(isNull(field(id, "CurrentRevID")));
    EXPECT_TRUE(isNull(field(id, "RevisionLevel")));
    EXPECT_TRUE(field(id, "SecurityLevel").toBool());
    EXPECT_EQ(count("Revisions", "DocumentID = ? AND RevisionStatus = 2", {id}), 1);
}

TEST_F(DocumentTest, AddInTheSameSecondTakesTheNextFreeSecond)
{
    const auto rs = zad->GetRecordset("SELECT * FROM Documents ORDER BY DocumentTitle");
    // Adds that get the same stamp each take the next free one: the second and third adds get
    // later ids, and the revision belongs to the second.
    EXPECT_EQ(add("One"), "User1011500143059");
    EXPECT_EQ(add("Two", true, true, false, rs), "User1011500143100");
    EXPECT_EQ(rs->value("DocumentTitle").toString(), "Two") << "left on the new row";
    EXPECT_EQ(add("Three"), "User1011500143101");
    EXPECT_EQ(count("Revisions", "DocumentID = 'User1011500143100'"), 1);
}

TEST_F(DocumentTest, AddThatFailsLeavesNeitherDocumentNorRevision)
{
    // One character longer than the title accepts, so the write fails.
    const QString tooLong(256, 'x');
    const auto rs = zad->GetRecordset("SELECT * FROM Documents");
    EXPECT_NE(errorOf([&] { add(tooLong, true, true, false, rs); }), 0);
    EXPECT_NE(errorOf([&] { add(tooLong); }), 0);
    EXPECT_NE(errorOf([&] {
                  document().Add("User1", "t", {}, {}, {}, {}, {}, {}, 0, {}, {}, {}, true, true);
              }),
              0)
        << "a ready revision needs a level";
    // All three failed adds left every table empty; Add is all or nothing.
    EXPECT_EQ(counts(), QList<int>({0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(rs->RecordCount(), 0);
    // The caller's recordset is neither left with a half-added row nor left editing.
    EXPECT_FALSE(rs->isEditing());
    // The failed adds used up no id: the next add gets the first stamp.
    EXPECT_EQ(add("Fine"), "User1011500143059");
}

TEST_F(DocumentTest, AddingAndDeletingNeedTheirRights)
{
    const QString id = documentWithRelations();
    const QList<int> before = counts();
    auto reader = login("Reader");
    // The reader lacks the rights to create and to delete documents, so both calls are refused and
    // nothing changes.
    const auto addAsReader = [&] {
        reader->Document()->Add("User2", "t", {}, {}, {}, {}, {}, {}, 0, {}, "A", {}, false);
    };
    EXPECT_EQ(errorOf(addAsReader), LoginProfile::AccessDenied);
    EXPECT_EQ(errorOf([&] { reader->Document()->Delete(id, true); }), LoginProfile::AccessDenied);
    EXPECT_EQ(counts(), before);

    db.addUser("Author", QString(),
               db.addGroup("Authors", {urCreateNewDocument, urdeletedocument}));
    auto author = login("Author");
    author->Document()->Add("User3", "t", {}, {}, {}, {}, {}, {}, 0, {}, "A", {}, false);
    author->Document()->Delete(id, true);
    EXPECT_EQ(count("Documents", "DocumentID = ?", {id}), 0);
}

TEST_F(DocumentTest, SaveDataWritesTheDocumentButNotItsRevision)
{
    const QString id = add("Old");
    const Loaded before = load(id);
    // SaveData returns 0 on success. An empty number is stored as NULL, and controlled is set to
    // false here.
    EXPECT_EQ(document().SaveData(id, hostile, {}, "u1", {}, {}, {}, hostile, true, false, hostile),
              0);
    const Loaded after = load(id);
    EXPECT_EQ(after.title, hostile);
    EXPECT_TRUE(isNull(field(id, "DocumentNumber")));
    EXPECT_EQ(after.notes, hostile);
    EXPECT_EQ(after.location, hostile);
    EXPECT_TRUE(after.secured);
    EXPECT_FALSE(after.controlled);
    // SaveData does not touch the revision fields: level, date and current revision stay as they
    // were.
    EXPECT_EQ(after.level, before.level);
    EXPECT_EQ(after.date, before.date);
    EXPECT_EQ(after.currentRevID, before.currentRevID);
}

TEST_F(DocumentTest, SaveDataErrors)
{
    const QString id = add("One");
    const struct
    {
        std::shared_ptr<Recordset> rs;
        QString id;
        int n;
    } cases[] = {
        {nullptr, hostile, 2606},
        {document().Record("none"), id, 2605},
        {document().Record(id), "User1999", 2604},
    };
    for (const auto &c : cases) {
        try {
            document().SaveData(c.id, "changed", {}, {}, {}, {}, {}, {}, false, true, {}, c.rs);
            ADD_FAILURE() << c.n;
        } catch (const DataError &error) {
            EXPECT_EQ(error.number(), DataError::appError(c.n));
            EXPECT_EQ(error.source(), "LoadDocumentData");
        }
    }
    EXPECT_EQ(field(id, "DocumentTitle").toString(), "One");
}

TEST_F(DocumentTest, MakeUnControlledKeepsRowOwnersPersonalListsAndCurrentRevision)
{
    const QString id = documentWithRelations();
    const qint32 current = document().Value(id, "CurrentRevID").toInt();
    // Making the document uncontrolled removes hard copies, manual entries, routing, older
    // revisions and their approvals. It keeps the row, its owners, the personal entries that are
    // not hard copies, and the current revision with its approval.
    document().MakeUnControlled(id);

    EXPECT_EQ(count("Documents", "DocumentID = ?", {id}), 1);
    EXPECT_EQ(count("Owners"), 1);
    EXPECT_EQ(count("Personals", "HardCopy = 0"), 1);
    EXPECT_EQ(count("Personals", "HardCopy <> 0"), 0);
    EXPECT_EQ(count("ManualContents"), 0);
    EXPECT_EQ(count("Routing"), 0);
    EXPECT_EQ(scalar("SELECT RevisionID FROM Revisions").toInt(), current);
    EXPECT_EQ(count("Revisions"), 1);
    EXPECT_EQ(count("ApprovalRouting", "RevID <> ?", {current}), 0);
}

TEST_F(DocumentTest, DeleteKeepsTheRowUnlessAsked)
{
    const QString id = documentWithRelations();
    const QString other = add("Other");
    // Without true, Delete removes everything around the document and its revisions but keeps its
    // row; the two documents left are this row and "Other".
    document().Delete(id);
    EXPECT_EQ(counts(), QList<int>({2, 1, 0, 0, 0, 0, 0}));
    document().Delete(id, true);
    EXPECT_EQ(count("Documents"), 1);
    EXPECT_EQ(count("Revisions", "DocumentID = ?", {other}), 1);
}

TEST_F(DocumentTest, DeletesThatFailChangeNothing)
{
    const QString id = documentWithRelations();
    const QList<int> before = counts();
    // Deleting from Personals now fails, and the counts show that everything done before that
    // failure is undone.
    failDeletesFrom("Personals");
    EXPECT_NE(errorOf([&] { document().Delete(id, true); }), 0);
    EXPECT_EQ(counts(), before);
    EXPECT_NE(errorOf([&] { document().MakeUnControlled(id); }), 0);
    EXPECT_EQ(counts(), before);
}

TEST_F(DocumentTest, HostileIdentifiersMatchNothing)
{
    const QString id = documentWithRelations();
    const QString pattern = "%";
    const QList<int> before = counts();
    // Each string is taken as a literal id, so none of them matches a row and nothing is deleted
    // or changed.
    for (const QString &bad : {hostile, pattern, QString("' OR 1=1 --")}) {
        document().Delete(bad, true);
        document().MakeUnControlled(bad);
        document().SetValue(bad, "DocumentTitle", "x");
        EXPECT_TRUE(isEmpty(document().Value(bad, "DocumentTitle")));
        EXPECT_FALSE(document().HasCurrentRevision(bad));
        for (const auto &list :
             {document().Copies(bad), document().Manuals(bad), document().Owners(bad),
              document().Approvers(bad), document().Users(bad), document().DocRevisions(bad),
              document().Personals(bad), document().PersonalDocuments(bad), document().Record(bad)})
            EXPECT_EQ(list->RecordCount(), 0) << qPrintable(bad);
    }
    EXPECT_EQ(counts(), before);
    EXPECT_EQ(field(id, "DocumentTitle").toString(), "Full");
}

TEST_F(DocumentTest, HasCurrentRevision)
{
    const QString ready = add("Ready");
    const QString draft = add("Draft", false);
    const QString uncontrolled = add("Loose", true, false);
    // Only a controlled document with a ready revision has a current revision; an uncontrolled one
    // has revision id 0.
    EXPECT_TRUE(document().HasCurrentRevision(ready));
    EXPECT_FALSE(document().HasCurrentRevision(draft));
    EXPECT_FALSE(document().HasCurrentRevision(uncontrolled));
    EXPECT_FALSE(document().HasCurrentRevision("User1999"));
}

TEST_F(DocumentTest, SingleFields)
{
    const QString id = add("Title");
    // ID is the counter column that IDValue looks documents up by.
    const qint32 counter = scalar("SELECT ID FROM Documents").toInt();
    // Field names are matched without regard to case.
    EXPECT_EQ(document().Value(id, "documenttitle").toString(), "Title");
    EXPECT_TRUE(isNull(document().Value(id, "DocUser1")));
    EXPECT_EQ(document().IDValue(counter, "DocumentID").toString(), id);
    EXPECT_TRUE(isEmpty(document().IDValue(counter + 1, "DocumentID")));

    document().SetValue(id, "DocUser1", hostile);
    EXPECT_EQ(field(id, "DocUser1").toString(), hostile);
    // A name that is not a column is refused whole, even when it looks like part of an assignment.
    for (const QString &name : {QString("NoSuchField"), QString("DocumentTitle = 'x', DocUser2")}) {
        EXPECT_EQ(errorOf([&] { document().Value(id, name); }), EngineError::ItemNotFound);
        EXPECT_EQ(errorOf([&] { document().SetValue(id, name, "x"); }), EngineError::ItemNotFound);
    }
    // An empty string is written as it is rather than as NULL, and the column refuses it.
    EXPECT_EQ(errorOf([&] { document().SetValue(id, "DocUser1", ""); }),
              EngineError::ZeroLengthText)
        << "SetValue writes the value unchanged";
    EXPECT_EQ(field(id, "DocUser1").toString(), hostile);
}

TEST_F(DocumentTest, ChangeListOrderMovesIntoTheMiddleOfTheGap)
{
    addApprovers("D", {33, 66, 99});
    // A3 moves midway between A1 and A2: (33 + 66) / 2 = 49.5; the return value here is false.
    EXPECT_FALSE(document().ChangeListOrder("D", "A3", "A2"));
    EXPECT_EQ(approvalOrder("D"),
              (QList<QPair<QString, float>>{{"A1", 33}, {"A3", 49.5f}, {"A2", 66}}));
    // With no approver before A1, A3 gets half of A1's order: 33 / 2 = 16.5.
    document().ChangeListOrder("D", "A3", "A1");
    EXPECT_EQ(approvalOrder("D").first(), (QPair<QString, float>{"A3", 16.5f}));
}

TEST_F(DocumentTest, ChangeListOrderRenumbersAUsedUpGapAndTheApproverStillMoves)
{
    using Order = QList<QPair<QString, float>>;
    const struct
    {
        QList<QVariant> orders;
        const char *moved, *before;
        Order result;
    } cases[] = {
        {{10, 20, 20, 30}, "A4", "A3", {{"A1", 25}, {"A2", 50}, {"A4", 75}, {"A3", 100}}},
        // An empty order comes first and counts as 0.
        {{QVariant(), 10, 20}, "A3", "A1", {{"A3", 33}, {"A1", 66}, {"A2", 99}}},
        // Lists of older files, whose approvers were all added without an order.
        {{QVariant(), QVariant(), QVariant()}, "A3", "A2", {{"A1", 33}, {"A3", 66}, {"A2", 99}}},
        {{QVariant(), QVariant(), QVariant()}, "A1", "A3", {{"A2", 33}, {"A1", 66}, {"A3", 99}}},
        // Onto itself: the order stays, numbered afresh.
        {{5, 5}, "A2", "A2", {{"A1", 50}, {"A2", 100}}},
    };
    int n = 0;
    for (const auto &c : cases) {
        const QString docid = QStringLiteral("D%1").arg(++n);
        addApprovers(docid, c.orders);
        document().ChangeListOrder(docid, c.moved, c.before);
        EXPECT_EQ(approvalOrder(docid), c.result) << c.moved << " before " << c.before;
    }
}

TEST_F(DocumentTest, ChangeListOrderKeepsTheOrderOfLongLists)
{
    // The first approver has no order, which counts as 0, so moving A250 before it leaves no gap
    // and forces a renumbering of the 250 rows.
    QList<QVariant> orders{QVariant()};
    for (int i = 2; i <= 250; ++i)
        orders << i;
    addApprovers("Long", orders);
    document().ChangeListOrder("Long", "A250", "A1");

    const auto order = approvalOrder("Long");
    ASSERT_EQ(order.size(), 250);
    EXPECT_EQ(order[0].first, "A250");
    EXPECT_EQ(order[1].first, "A1");
    EXPECT_EQ(order[2].first, "A2");
    // Renumbered orders must still rise strictly, so no two approvers share a place.
    for (int i = 1; i < order.size(); ++i)
        EXPECT_LT(order[i - 1].second, order[i].second) << i;
}

TEST_F(DocumentTest, ChangeListOrderWithAStrangerChangesNothing)
{
    addApprovers("D", {10, 10, 30});
    // An unknown approver on either side, or a quoted OR clause, finds no row; the call fails and
    // leaves the orders, including the two tied at 10, as they were.
    for (const auto &[old, next] :
         {std::pair{"A3", "Nobody"}, std::pair{"Nobody", "A2"}, std::pair{"A3", "' OR '1'='1"}})
        EXPECT_EQ(errorOf([&] { document().ChangeListOrder("D", old, next); }),
                  EngineError::NoCurrentRecord);
    EXPECT_EQ(approvalOrder("D"),
              (QList<QPair<QString, float>>{{"A1", 10}, {"A2", 10}, {"A3", 30}}));
}

TEST_F(DocumentTest, ListsAroundADocument)
{
    const QString id = documentWithRelations();
    execute("INSERT INTO Manuals (ManualID, ManualName) VALUES ('M1', 'Handbook')");
    EXPECT_EQ(column(*document().Manuals(id)), QStringList({"M1"}));
    // The true argument adds names from the related tables; the manual's name needs its Manuals
    // row, inserted above.
    EXPECT_EQ(document().Manuals(id, true)->value("ManualName").toString(), "Handbook");
    EXPECT_EQ(column(*document().Owners(id)), QStringList({"User1"}));
    EXPECT_EQ(document().Owners(id, true)->value("UserName").toString(), "Admin");
    // The routing row names User2, whose name is Reader.
    EXPECT_EQ(document().Approvers(id, true)->value("UserName").toString(), "Reader");
    // Copies lists the hard-copy entries and Users the others.
    EXPECT_EQ(document().Copies(id)->value("UserID").toString(), "User2");
    EXPECT_EQ(document().Copies(id, true)->value("UserName").toString(), "Reader");
    EXPECT_EQ(document().Users(id)->value("UserID").toString(), "User1");
    EXPECT_EQ(document().Users(id, true)->value("UserName").toString(), "Admin");
    EXPECT_EQ(document().DocRevisions(id)->RecordCount(), 2);
}

TEST_F(DocumentTest, ListsOfOneUsersCopies)
{
    const QString b = add("Beta");
    const QString a = add("Alpha");
    // Numbers are set so that number order is the reverse of title order.
    execute("UPDATE Documents SET DocumentNumber = CASE DocumentTitle WHEN 'Beta' THEN '1' ELSE "
            "'2' END");
    execute("INSERT INTO Personals (UserID, DocumentID, ManualID, HardCopy) VALUES "
            "('User2', ?, '0', -1), ('User2', ?, '0', 0)",
            {b, a});

    const auto titles = [&](const std::shared_ptr<Recordset> &rs) {
        QStringList values;
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
            values << rs->value("DocumentTitle").toString();
        return values;
    };
    // Beta is the hard copy and Alpha is not; by default both are listed, in title order.
    EXPECT_EQ(titles(document().Personals("User2")), QStringList({"Alpha", "Beta"}));
    EXPECT_EQ(titles(document().Personals("User2", false, false)), QStringList({"Alpha"}));
    EXPECT_EQ(titles(document().Personals("User2", true, false)), QStringList({"Alpha"}));
    EXPECT_EQ(titles(document().Personals("User2", false, true)), QStringList({"Beta"}));
    EXPECT_EQ(titles(document().PersonalDocuments("User2")), QStringList({"Alpha", "Beta"}));

    // The option takes effect in the held configuration at once, without Update, and both lists
    // then sort by number.
    zad->SetAppOption(aoDocSortByNum, true);
    EXPECT_EQ(titles(document().PersonalDocuments("User2")), QStringList({"Beta", "Alpha"}));
    EXPECT_EQ(titles(document().Personals("User2")), QStringList({"Beta", "Alpha"}));
}

TEST_F(DocumentTest, StoredQueriesAreAddedSavedAndDeleted)
{
    auto query = document().AddQuery();
    const qint32 id = query->clsquery_ID();
    // AddQuery stores a row at once, with a placeholder name.
    EXPECT_EQ(scalar("SELECT QueryName FROM DocumentQuerys WHERE QueryID = ?", {id}).toString(),
              "<<New Query>>");
    query->clsquery_SetQueryValue("QueryName", hostile);
    // The name is stored and read back literally.
    document().SaveQuery(*query);
    EXPECT_EQ(document().GetQuery(id)->clsquery_GetQueryValue("QueryName").toString(), hostile);
    document().DeleteQuery(id);
    EXPECT_EQ(count("DocumentQuerys", "QueryID = ?", {id}), 0);
}

TEST_F(DocumentTest, ListsAndReleasesRefuseAStoredQueryThatIsGone)
{
    add("Alpha");
    // Each kind of stored query, deleted while a list or a report still holds its id.
    const qint32 documents = document().AddQuery()->clsquery_ID();
    document().DeleteQuery(documents);
    const qint32 manuals = zad->Manual()->NewQuery()->id();
    zad->Manual()->DataServer()->Query()->DeleteQuery(manuals);
    const qint32 users = zad->User()->NewQuery()->id();
    zad->MainUser()->DataServer()->Query()->DeleteQuery(users);

    // -1 is no stored query.
    EXPECT_EQ(document().Records(-1)->RecordCount(), 1);
    // Each kind of list or report, given the id of a deleted query of its own kind, must report
    // the deletion rather than run as if no query were given.
    const std::function<void()> calls[] = {
        [&] { document().Records(documents); },
        [&] { zad->Manual()->Records(manuals); },
        [&] { zad->Manual()->RecordsWithContents(manuals); },
        [&] { zad->MainUser()->QueryUsers(users, {}); },
        [&] { zad->Releases({}, {}, {}, manuals, 0, 0, true); },
        [&] { zad->Releases({}, {}, {}, 0, documents, 0, false); },
        [&] { zad->Releases({}, {}, {}, 0, 0, users, false); },
    };
    for (const auto &call : calls) {
        try {
            call();
            ADD_FAILURE() << "a query that is gone was read as none";
        } catch (const DataError &error) {
            EXPECT_EQ(error.number(), EngineError::RecordDeleted);
            EXPECT_EQ(error.description(), "This query no longer exists: it was deleted.");
        }
    }
}

/// Who tries a change of a document in the rights tests.
enum class Actor { SuperUser, UserRight, OwnerWithOwnerRight, OwnerWithoutOwnerRight, PlainUser };

class DocumentRightsTest : public DocumentTest
{
protected:
    /// A document with three approvers (orders 33, 66, 99) that the user "Owner" owns.
    QString ownedDocument()
    {
        const QString id = add("Owned");
        addApprovers(id, {33, 66, 99});
        execute("INSERT INTO Owners (DocumentID, UserID) VALUES (?, ?)", {id, ownerId});
        return id;
    }

    /// A session of `actor`, for a change that needs `userRight` or, for owners, `ownerRight`.
    std::unique_ptr<vuvIVU> loginAs(Actor actor, int userRight, int ownerRight)
    {
        // OwnerRights is set before each login to grant owners only the right under test;
        // accessString's text is cut to the 31 characters the string holds.
        execute("UPDATE ZADConfig SET OwnerRights = ?",
                {TestDatabase::accessString({ownerRight}).left(31)});
        switch (actor) {
        case Actor::SuperUser:
            return login("Admin");
        case Actor::UserRight: {
            // One user and group per right, created on first use and reused by later cases.
            const QString name = QStringLiteral("Holder%1").arg(userRight);
            if (count("Users", "UserName = ?", {name}) == 0)
                db.addUser(name, {}, db.addGroup(name, {userRight}));
            return login(name);
        }
        case Actor::OwnerWithoutOwnerRight:
            // Clears every owner right, then logs in as the owner like the case below.
            execute("UPDATE ZADConfig SET OwnerRights = ?", {QString(31, '0')});
            [[fallthrough]];
        case Actor::OwnerWithOwnerRight:
            return login("Owner");
        case Actor::PlainUser:
            return login("Reader");
        }
        // Reached only for a value outside the enum.
        return nullptr;
    }

    void SetUp() override
    {
        DocumentTest::SetUp();
        // The owner's workgroup grants nothing: owners act through the owner rights only.
        ownerId = db.addUser("Owner", {}, db.addGroup("Nobody", {}));
    }

    void save(vuvIvuDocument &doc, const QString &id, const Loaded &d,
              const std::shared_ptr<Recordset> &rs = nullptr)
    {
        // Every field of the Loaded copy is passed, so only the fields a test changed differ from
        // the stored row.
        doc.SaveData(id, d.title, d.number, d.user1, d.user2, d.user3, d.user4, d.notes, d.secured,
                     d.controlled, d.location, rs);
    }

    QString ownerId;
};

TEST_F(DocumentRightsTest, ChangesNeedTheUserRightOrTheOwnerRight)
{
    const struct
    {
        const char *member;
        int userRight;
        int ownerRight;
        std::function<void(vuvIvuDocument &, const QString &)> change;
        std::function<bool(const QString &)> made;
    } members[] = {
        {"SaveData", urEditDocumentTitles, orEditDocumentTitle,
         [this](vuvIvuDocument &doc, const QString &id) {
             Loaded d = load(id);
             d.title = "Renamed";
             save(doc, id, d);
         },
         [this](const QString &id) { return field(id, "DocumentTitle") == "Renamed"; }},
        {"SetValue", ureditdocumentnumbers, orEditDocumentNumber,
         [](vuvIvuDocument &doc, const QString &id) { doc.SetValue(id, "documentnumber", "N-2"); },
         [this](const QString &id) { return field(id, "DocumentNumber") == "N-2"; }},
        {"MakeUnControlled", urchangecontrolledsetting, orchangecontrolledsetting,
         [](vuvIvuDocument &doc, const QString &id) { doc.MakeUnControlled(id); },
         [this](const QString &id) { return count("Routing", "DocumentID = ?", {id}) == 0; }},
        {"ChangeListOrder", urassigndocumentapprovers, orChangeRoutingListOrder,
         [](vuvIvuDocument &doc, const QString &id) { doc.ChangeListOrder(id, "A3", "A2"); },
         [this](const QString &id) { return approvalOrder(id)[1].first == "A3"; }},
    };
    const struct
    {
        Actor actor;
        bool allowed;
    } actors[] = {{Actor::SuperUser, true},
                  {Actor::UserRight, true},
                  {Actor::OwnerWithOwnerRight, true},
                  {Actor::OwnerWithoutOwnerRight, false},
                  {Actor::PlainUser, false}};
    for (const auto &m : members) {
        for (const auto &a : actors) {
            SCOPED_TRACE(
                QStringLiteral("%1, actor %2").arg(m.member).arg(int(a.actor)).toStdString());
            // A fresh owned document for each pair, so an earlier change cannot decide a later
            // case.
            const QString id = ownedDocument();
            auto session = loginAs(a.actor, m.userRight, m.ownerRight);
            const qint32 error = errorOf([&] { m.change(*session->Document(), id); });
            // A refused change must also leave the data as it was, which the check with made
            // confirms.
            EXPECT_EQ(error, a.allowed ? 0 : LoginProfile::AccessDenied);
            EXPECT_EQ(m.made(id), a.allowed);
        }
    }
}

TEST_F(DocumentRightsTest, SaveDataChecksOnlyTheFieldsThatChange)
{
    const QString id = ownedDocument();
    const auto rs = zad->GetRecordset("SELECT * FROM Documents");
    // The editor's group grants only editing notes, and the owner rights grant only notes as well.
    auto editor = loginAs(Actor::UserRight, urEditDocumentNotes, orEditDocumentNotes);
    Loaded d = load(id);
    d.notes = "Notes";
    save(*editor->Document(), id, d);
    EXPECT_EQ(field(id, "DocumentNotes"), "Notes") << "the other fields were given unchanged";

    d.notes = "More notes";
    d.title = "Renamed";
    // The check runs with and without a recordset; both are refused before writing, and the notes
    // keep their earlier value.
    for (const auto &list : {std::shared_ptr<Recordset>(), rs}) {
        try {
            save(*editor->Document(), id, d, list);
            ADD_FAILURE() << "saved without the right to edit the title";
        } catch (const DataError &error) {
            EXPECT_EQ(error.number(), LoginProfile::AccessDenied);
            EXPECT_EQ(error.source(), "SaveData");
            EXPECT_EQ(error.description(), "You do not have the right to edit the document title");
        }
    }
    EXPECT_FALSE(rs->isEditing());
    EXPECT_EQ(field(id, "DocumentNotes"), "Notes") << "a refused save writes nothing";
    EXPECT_EQ(field(id, "DocumentTitle"), "Owned");
}

TEST_F(DocumentRightsTest, SetValueOfTheRevisionFieldsIsForOwners)
{
    const QString id = ownedDocument();
    db.addUser("Deputy", {}, db.addGroup("Deputies", {urActAsDocumentOwner}));
    // Owners and holders of urActAsDocumentOwner may set the document's revision level; the plain
    // reader may not.
    for (const auto &[name, allowed] :
         {std::pair{"Owner", true}, std::pair{"Deputy", true}, std::pair{"Reader", false}}) {
        auto session = login(name);
        const QString level = QStringLiteral("Rev ") + name;
        EXPECT_EQ(errorOf([&] { session->Document()->SetValue(id, "RevisionLevel", level); }),
                  allowed ? 0 : LoginProfile::AccessDenied)
            << name;
        EXPECT_EQ(field(id, "RevisionLevel") == level, allowed) << name;
    }
}

} // namespace

namespace {

TEST_F(DocumentTest, OnlyTheCreatorOfADocumentWithoutOwnersBecomesItsFirstOwner)
{
    // User10's document begins with "User1": the stamp after the user's id tells them apart.
    ASSERT_EQ(db.addUser("Ten", QString(), 0), "User3");
    for (int n = 4; n <= 10; ++n)
        db.addUser(QStringLiteral("U%1").arg(n), QString(), 0);
    const QString mine = add("Mine");
    const QString owned = add("Owned");
    execute("INSERT INTO Owners (DocumentID, UserID) VALUES (?, 'User2')", {owned});
    execute("INSERT INTO Documents (DocumentID, DocumentTitle) VALUES "
            "('User10011500143059', 'Of User10')");
    const struct
    {
        QString document;
        qint32 error;
    } cases[] = {
        {mine, 0},
        {mine, LoginProfile::AccessDenied},                 // has an owner now
        {owned, LoginProfile::AccessDenied},                // someone else owns it
        {"User10011500143059", LoginProfile::AccessDenied}, // another user's document
        {"User1011500143059", LoginProfile::AccessDenied},  // no such document
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.document.toStdString());
        EXPECT_EQ(errorOf([&] { document().AddCreatorAsOwner(c.document); }), c.error);
    }
    EXPECT_EQ(count("Owners", "DocumentID = ? AND UserID = 'User1'", {mine}), 1);
    // User1 on its own document, plus the row inserted for User2.
    EXPECT_EQ(count("Owners"), 2);
}

} // namespace

// Two sessions on one file, each saving the document as its own window read it.
TEST_F(DocumentTest, ASaveKeepsWhatAnotherSessionChangedSinceTheRead)
{
    const QString id = add("Old");
    const auto other = login("Admin");
    // Each session reads the document through its own recordset, which stands for what its window
    // shows.
    const auto mine = document().Record(id);
    const auto theirs = other->Document()->Record(id);
    Loaded shown = load(id, mine);
    const auto save = [&](vuvIVU &session, const Loaded &d, const std::shared_ptr<Recordset> &rs) {
        session.Document()->SaveData(id, d.title, d.number, d.user1, d.user2, d.user3, d.user4,
                                     d.notes, d.secured, d.controlled, d.location, rs);
    };

    // They give a new title; my save of the notes, with the old title shown, leaves it.
    Loaded changed = shown;
    changed.title = "Theirs";
    // Their save changes only the title; mine below changes only the notes while still showing the
    // old title.
    save(*other, changed, theirs);
    shown.notes = "My notes";
    save(*zad, shown, mine);
    // Only fields changed against what the recordset read are written, so my save keeps their
    // title.
    EXPECT_EQ(field(id, "DocumentTitle").toString() + '/' + field(id, "DocumentNotes").toString(),
              "Theirs/My notes");

    // A title they changed since my window read it is not saved over.
    shown = load(id, mine); // as the window shows it after its save
    EXPECT_EQ(shown.title, "Theirs");
    changed.title = "Theirs again";
    save(*other, changed, theirs);
    shown.title = "Mine";
    shown.user3 = "Mine too";
    // The title changed since my recordset last read it, so the save is refused with
    // WriteConflict. The user3 field changed with it is not written either, and the recordset
    // leaves edit mode.
    EXPECT_EQ(errorOf([&] { save(*zad, shown, mine); }), EngineError::WriteConflict);
    EXPECT_EQ(field(id, "DocumentTitle").toString(), "Theirs again");
    EXPECT_TRUE(isNull(field(id, "DocUser3")));
    EXPECT_FALSE(mine->isEditing());
    // After the refusal, reading through the same recordset gives the row as it now stands.
    EXPECT_EQ(load(id, mine).title, "Theirs again"); // the row as it now stands
}
