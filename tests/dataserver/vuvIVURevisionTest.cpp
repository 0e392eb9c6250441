/*
 * Tests the revision object against a real database session: each test adds revisions through the
 * object, changes rows directly with SQL and checks what the object writes, reads, deletes or
 * refuses. The fixture seeds three documents, and its helpers add revisions, read single columns,
 * add approvers, set status columns and fetch the status text. Any test that calls the object's
 * methods needs SetUp to have run first. Values the object writes or matches are checked by
 * reading the stored rows back.
 */
#include "dataserver/vuvIVURevision.h"

#include "RecordSession.h"
#include "outside/redoda/LoginProfile.h"

#include <QDir>
#include <QFile>

namespace {

// Holds quotes, a percent sign and an underscore, all special in SQL text and LIKE patterns, so
// each test that stores, matches or looks up this value checks it comes back unchanged.
const QString hostile = QStringLiteral("O'Brien's 100% _draft' OR '1'='1");

class RevisionTest : public RecordSession
{
protected:
    void SetUp() override
    {
        // The base setup has to run first so the tables exist before the documents are inserted.
        RecordSession::SetUp();
        // Add fails with RecordDeleted for a document that is not in Documents, so every document
        // id a test uses is seeded here, the odd string included.
        for (const QString &id : {QStringLiteral("Doc1"), QStringLiteral("Doc2"), hostile})
            execute(QStringLiteral("INSERT INTO Documents (DocumentID) VALUES (?)"), {id});
    }

    // Helpers and tests reach the object under test only through this accessor.
    vuvIVURevision &revision() { return *zad->Revision(); }

    qint32 addRevision(const QString &documentId, bool current, const QString &level = "A",
                       const QString &responsible = "User1", const QString &date = {})
    {
        // Both revision users, the description and the location are passed empty. An empty date
        // leaves EffectiveDate Null, and `current` decides whether the stored status is 1 or 2.
        return revision().Add(documentId, level, {}, {}, {}, {}, current, responsible, date);
    }

    QVariant field(qint32 revisionId, const QString &name)
    {
        // The column name is spliced into the SQL text, so callers pass only literal column names;
        // the id goes in as a parameter.
        return scalar(QStringLiteral("SELECT %1 FROM Revisions WHERE RevisionID = ?").arg(name),
                      {revisionId});
    }

    void addApprover(qint32 revisionId, const QString &userId, double order)
    {
        // Approvers start with ApprovalStatus 0, and ListOrder takes a double, so the order values
        // only need to sort.
        execute(QStringLiteral("INSERT INTO ApprovalRouting (RevID, UserID, ListOrder, "
                               "ApprovalStatus) VALUES (?, ?, ?, 0)"),
                {revisionId, userId, order});
    }

    void setStatus(qint32 revisionId, int status, int routing = 0)
    {
        // RoutingStatus is written on every call, so leaving `routing` out resets it to 0.
        execute(QStringLiteral("UPDATE Revisions SET RevisionStatus = ?, RoutingStatus = ? WHERE "
                               "RevisionID = ?"),
                {status, routing, revisionId});
    }

    // `initial` is passed as the status-text output, and whatever LoadRevisionData leaves there is
    // returned. When no text applies, as for status 7, the caller's value comes back.
    QString statusText(qint32 revisionId, QString initial = {})
    {
        QString documentId, level, user1, user2, date, description, location;
        qint16 routing = 0, status = 0;
        std::shared_ptr<Recordset> approvals;
        revision().LoadRevisionData(revisionId, documentId, routing, status, level, user1, user2,
                                    date, description, location, initial, approvals);
        return initial;
    }
};

// A default-constructed object that was never opened raises ObjectClosed instead of doing any
// work.
TEST(RevisionObject, RefusesWorkBeforeItIsOpened)
{
    vuvIVURevision revision;
    EXPECT_EQ(RecordSession::errorOf([&] { revision.GetRevRS(1); }), EngineError::ObjectClosed);
    EXPECT_EQ(RecordSession::errorOf([&] { revision.SetUsersRevisionTo("1", "2"); }),
              EngineError::ObjectClosed);
}

TEST_F(RevisionTest, AddStoresEveryValueAndReturnsTheNewCounter)
{
    // The date is read month first, so "2/29/2000" is the leap day checked below.
    const qint32 current = revision().Add(hostile, hostile, hostile, hostile, hostile, hostile,
                                          true, hostile, QStringLiteral("2/29/2000"));
    const qint32 revised = addRevision(hostile, false, hostile);

    EXPECT_GT(current, 0);
    // Ids come from a counter, so the next Add gets exactly one more.
    EXPECT_EQ(revised, current + 1);
    // A current revision is stored with status 1 and any other revision with status 2.
    EXPECT_EQ(field(current, "RevisionStatus").toInt(), 1);
    EXPECT_EQ(field(revised, "RevisionStatus").toInt(), 2);
    EXPECT_EQ(field(current, "RoutingStatus").toInt(), 0);
    for (const char *name : {"DocumentID", "RevisionLevel", "RevUser1", "RevUser2",
                             "ChangeDescription", "Location", "ResponsibleID"})
        EXPECT_EQ(field(current, name).toString(), hostile) << name;
    EXPECT_EQ(field(current, "EffectiveDate").toDateTime(),
              QDateTime(QDate(2000, 2, 29), QTime(0, 0)));
    EXPECT_TRUE(isNull(field(revised, "EffectiveDate")));
    EXPECT_TRUE(isNull(field(revised, "RevUser1"))) << "the empty text is stored as Null";
    EXPECT_EQ(count("Revisions", "RevisionLevel = ?", {hostile}), 2)
        << "a level the document already has is accepted";
}

// Two quick adds by the same responsible user still give two distinct rows, each kept with its own
// document and level.
TEST_F(RevisionTest, AddKeepsRevisionsOfOneUserInOneSecondApart)
{
    const qint32 first = addRevision("Doc1", true, "A");
    const qint32 second = addRevision("Doc2", false, "B");

    EXPECT_NE(first, second);
    EXPECT_EQ(field(first, "DocumentID").toString(), "Doc1");
    EXPECT_EQ(field(second, "DocumentID").toString(), "Doc2");
    EXPECT_EQ(field(second, "RevisionLevel").toString(), "B");
}

TEST_F(RevisionTest, AddThatFailsLeavesNoRow)
{
    // An unparsable date fails, and so does a 51-character level. A document deleted beforehand
    // gives RecordDeleted. None of these failures may leave a partial row.
    EXPECT_NE(errorOf([&] { addRevision("Doc1", true, "A", "User1", "not a date"); }), 0);
    EXPECT_NE(errorOf([&] { addRevision("Doc1", true, QString(51, 'x')); }), 0);
    execute("DELETE FROM Documents WHERE DocumentID = 'Doc2'");
    EXPECT_EQ(errorOf([&] { addRevision("Doc2", false); }), EngineError::RecordDeleted);
    EXPECT_EQ(count("Revisions"), 0);
    EXPECT_GT(addRevision("Doc1", true), 0) << "the object is usable after a failure";
}

TEST_F(RevisionTest, SaveDataTestsTheExactFile)
{
    const qint32 id = addRevision("Doc1", false);
    const QDir dir(db.folder());
    const QString file = dir.filePath("rev a.txt");
    // Creates an empty file whose name contains a space, which the location check must match
    // exactly.
    QFile(file).open(QIODevice::WriteOnly);
    const auto save = [&](const QString &location) {
        return errorOf(
            [&] { revision().SaveData(id, "B", "u1", "u2", "change", location, "1/2/2000"); });
    };

    // A missing file, the patterns * and ?, and a folder path are all rejected with the same code,
    // and no column is written.
    for (const QString &missing :
         {dir.filePath("none.txt"), dir.filePath("*.txt"), dir.filePath("rev ?.txt"), db.folder()})
        EXPECT_EQ(save(missing), 55666) << qPrintable(missing);
    EXPECT_EQ(field(id, "RevisionLevel").toString(), "A") << "nothing is written";

    // A location made only of blanks skips the file check.
    EXPECT_EQ(save("   "), 0) << "a blank location is not tested";
    EXPECT_EQ(save(file), 0);
    EXPECT_EQ(field(id, "RevisionLevel").toString(), "B");
    EXPECT_EQ(field(id, "Location").toString(), file);
    EXPECT_EQ(field(id, "EffectiveDate").toDateTime(), QDateTime(QDate(2000, 1, 2), QTime(0, 0)));
}

TEST_F(RevisionTest, SaveDataWithoutDateDatesOnlyTheCurrentRevision)
{
    // Both revisions start with the date 1/1/1999, so the checks below show which rows SaveData
    // without a date changes.
    const qint32 current = addRevision("Doc1", true, "A", "User1", "1/1/1999");
    const qint32 revised = addRevision("Doc1", false, "B", "User1", "1/1/1999");
    revision().SaveData(current, hostile, hostile, hostile, hostile, {});
    revision().SaveData(revised, "B", {}, {}, {}, {});
    // An id with no row raises no error.
    revision().SaveData(9999, "C", {}, {}, {}, {});

    // Only the current revision gets a new date; the revised one becomes Null.
    EXPECT_EQ(field(current, "EffectiveDate").toDateTime(),
              QDateTime(QDate(2000, 1, 15), QTime(0, 0)));
    EXPECT_TRUE(isNull(field(revised, "EffectiveDate")));
    EXPECT_EQ(field(current, "RevisionLevel").toString(), hostile);
    EXPECT_EQ(field(current, "ChangeDescription").toString(), hostile);
    EXPECT_EQ(field(current, "RevisionStatus").toInt(), 1) << "the status is never written";
}

TEST_F(RevisionTest, LoadRevisionDataReadsTheRowOrChangesNothing)
{
    const qint32 id = revision().Add("Doc1", "A", "u1", {}, "why", {}, true, "User1", "3/4/2000");
    QString documentId = "keep", level = "keep", user1 = "keep", user2 = "keep", date = "keep",
            description = "keep", location = "keep", status = "keep";
    qint16 routing = 7, revisionStatus = 7;
    std::shared_ptr<Recordset> approvals;

    // For an unknown id the method returns false and leaves every output, the approvals pointer
    // included, as it was.
    EXPECT_FALSE(revision().LoadRevisionData(id + 1, documentId, routing, revisionStatus, level,
                                             user1, user2, date, description, location, status,
                                             approvals));
    EXPECT_EQ(QStringList({documentId, level, user1, user2, date, description, location, status}),
              QStringList(8, "keep"));
    EXPECT_EQ(routing, 7);
    EXPECT_FALSE(approvals);

    ASSERT_TRUE(revision().LoadRevisionData(id, documentId, routing, revisionStatus, level, user1,
                                            user2, date, description, location, status, approvals));
    // The date is formatted MM/dd/yyyy with leading zeros, Null text comes back as "", and status
    // 1 reads "Current Revision".
    EXPECT_EQ(QStringList({documentId, level, user1, user2, date, description, location, status}),
              QStringList({"Doc1", "A", "u1", "", "03/04/2000", "why", "", "Current Revision"}));
    EXPECT_EQ(revisionStatus, 1);
    EXPECT_EQ(routing, 0);
    // A found revision always gets an approvals recordset, even when it is empty.
    ASSERT_TRUE(approvals);
    EXPECT_EQ(approvals->RecordCount(), 0);
}

TEST_F(RevisionTest, StatusTextsNameUsersFromTheUserSet)
{
    // User2 has no settings row: the name comes from the user set all the same.
    const qint32 id = addRevision("Doc1", false, "A", "User2");
    EXPECT_EQ(statusText(id), "Being Revised by Reader");
    // Status 3 with no approvers has no name to add.
    setStatus(id, 3, 2);
    EXPECT_EQ(statusText(id), "Awaiting Approval");
    addApprover(id, "User1", 10);
    addApprover(id, "User2", 20);
    // With RoutingStatus 2 and approvers ordered 10 then 20, the name expected is User2's, the
    // second in list order.
    EXPECT_EQ(statusText(id), "Awaiting Approval from Reader");
    setStatus(id, 7);
    // Status 7 has no text, so the value passed in is kept.
    EXPECT_EQ(statusText(id, "as before"), "as before");

    const struct
    {
        int status;
        QString text;
    } cases[] = {{0, "Out of date revision"}, {4, "Approved"}, {5, "Rejected"}};
    for (const auto &c : cases) {
        setStatus(id, c.status);
        EXPECT_EQ(statusText(id), c.text);
    }
}

// The approvers are inserted out of order to show that the turn follows ListOrder, not the order
// of insertion.
TEST_F(RevisionTest, LoadRevisionDataLeavesTheApprovalsOnTheApproverWhoseTurnItIs)
{
    const qint32 id = addRevision("Doc1", false);
    addApprover(id, "User2", 20);
    addApprover(id, "User1", 10);
    setStatus(id, 3, 2);
    QString documentId, level, user1, user2, date, description, location, status;
    qint16 routing = 0, revisionStatus = 0;
    std::shared_ptr<Recordset> approvals;
    revision().LoadRevisionData(id, documentId, routing, revisionStatus, level, user1, user2, date,
                                description, location, status, approvals);
    EXPECT_EQ(status, "Awaiting Approval from Reader");
    // The recordset is returned positioned on the row of the approver named in the status text.
    EXPECT_EQ(approvals->value("UserID").toString(), "User2");
}

TEST_F(RevisionTest, RevStatusDescriptionUsesTheConfiguredWord)
{
    // The configured word takes the place of "Revision" in the texts for statuses 0 and 1. The
    // check uses a session logged in after the update.
    execute("UPDATE RevisionConfig SET Revision = 'Issue'");
    auto session = login("Admin");
    vuvIVURevision &revisions = *session->Revision();
    const qint32 id = addRevision("Doc1", false, "A", "User2");
    const auto text = [&](int status, int routing = 0) {
        setStatus(id, status, routing);
        // The row is fetched again on each call, so each status change is seen.
        const auto rs = revisions.GetRevRS(id);
        return revisions.RevStatusDescription(*rs);
    };

    EXPECT_EQ(text(0), "Out of date Issue");
    EXPECT_EQ(text(1), "Current Issue");
    EXPECT_EQ(text(2), "Being Revised by Reader");
    EXPECT_EQ(text(3), "Awaiting Approval");
    addApprover(id, "User2", 1);
    EXPECT_EQ(text(3, 1), "Awaiting Approval from Reader");
    EXPECT_EQ(text(4), "Approved");
    EXPECT_EQ(text(5), "Rejected");
    // Status 7 gives an empty text here, not an error.
    EXPECT_EQ(text(7), "");
}

TEST_F(RevisionTest, GetRevFileNameTakesOnlyANumber)
{
    const qint32 bare = addRevision("Doc1", false);
    const qint32 located = revision().Add("Doc1", "B", {}, {}, {}, hostile, false, "User1");

    // An id with no row gives a value that isEmpty accepts. An existing row with no location gives
    // a valid empty string instead.
    EXPECT_TRUE(isEmpty(revision().GetRevFileName(QString::number(located + 1))));
    const QVariant none = revision().GetRevFileName(QString::number(bare));
    EXPECT_TRUE(none.isValid());
    EXPECT_EQ(none.toString(), "");
    EXPECT_EQ(revision().GetRevFileName(QString::number(located)).toString(), hostile);
    // The argument must be a number; any other text raises TypeMismatch rather than reaching the
    // query.
    EXPECT_EQ(errorOf([&] { revision().GetRevFileName("0 OR 1=1"); }), EngineError::TypeMismatch);
}

TEST_F(RevisionTest, DeleteRevisionTakesTheApprovalListAlong)
{
    const qint32 id = addRevision("Doc1", false);
    const qint32 other = addRevision("Doc1", false);
    addApprover(id, "User1", 1);
    addApprover(other, "User1", 1);

    // Only the approval rows of the deleted revision go; the other revision's list stays.
    EXPECT_TRUE(revision().DeleteRevision(id));
    EXPECT_EQ(count("Revisions", "RevisionID = ?", {id}), 0);
    EXPECT_EQ(count("ApprovalRouting", "RevID = ?", {id}), 0);
    EXPECT_EQ(count("ApprovalRouting", "RevID = ?", {other}), 1);
}

TEST_F(RevisionTest, DeleteRevisionRefusesTheCurrentRevision)
{
    const qint32 current = addRevision("Doc1", true);
    const qint32 pointed = addRevision("Doc2", false);
    execute("UPDATE Documents SET CurrentRevID = ? WHERE DocumentID = 'Doc2'", {pointed});

    // A revision is refused both when it is flagged current and when a document's CurrentRevID
    // points at it.
    EXPECT_FALSE(revision().DeleteRevision(current));
    EXPECT_FALSE(revision().DeleteRevision(pointed));
    EXPECT_EQ(count("Revisions"), 2);
}

TEST_F(RevisionTest, DeleteRevisionThatFailsDeletesNothing)
{
    const qint32 id = addRevision("Doc1", false);
    addApprover(id, "User1", 1);
    // The delete from Revisions is made to fail. The approval rows must survive too, so both
    // deletes succeed or fail together.
    failDeletesFrom("Revisions");

    EXPECT_FALSE(revision().DeleteRevision(id));
    EXPECT_EQ(count("Revisions"), 1);
    EXPECT_EQ(count("ApprovalRouting"), 1);
}

TEST_F(RevisionTest, SetUsersRevisionToRepointsOneCopyToARevisionOfItsDocument)
{
    const QString older = QString::number(addRevision("Doc1", false, "A"));
    const QString newer = QString::number(addRevision("Doc1", true, "B"));
    const QString otherDocuments = QString::number(addRevision("Doc2", true, "C"));
    execute("INSERT INTO Personals (UserID, DocumentID, ManualID, RevisionID, HardCopy) VALUES "
            "('User1', 'Doc1', '0', ?, -1), ('User2', 'Doc1', '0', ?, -1)",
            {older, older});
    // MIN picks the first of the two copies, so the test can show that only that copy moves.
    const QString first = scalar("SELECT MIN(ReleaseID) FROM Personals").toString();

    // The move takes effect even though false is returned.
    EXPECT_FALSE(revision().SetUsersRevisionTo(first, newer)) << "the result is always false";
    EXPECT_EQ(count("Personals", "RevisionID = " + newer), 1);
    // The target must be an existing revision of the copy's own document; another document's
    // revision or an unknown id gives AccessDenied.
    for (const QString &elsewhere : {otherDocuments, QString("999")})
        EXPECT_EQ(errorOf([&] { revision().SetUsersRevisionTo(first, elsewhere); }),
                  LoginProfile::AccessDenied)
            << qPrintable(elsewhere);
    // Both arguments must be plain numbers; appended SQL raises TypeMismatch. The counts
    // afterwards show nothing was changed.
    EXPECT_EQ(errorOf([&] { revision().SetUsersRevisionTo(first + " OR 1=1", older); }),
              EngineError::TypeMismatch);
    EXPECT_EQ(errorOf([&] { revision().SetUsersRevisionTo(first, older + ", UserID = 'x'"); }),
              EngineError::TypeMismatch);
    EXPECT_EQ(count("Personals", "RevisionID = " + newer), 1);
    EXPECT_EQ(count("Personals", "RevisionID = " + older), 1);
}

TEST_F(RevisionTest, ApprovalListsComeInListOrder)
{
    const qint32 id = addRevision("Doc1", false);
    // Inserted in reverse so the list is shown to sort by ListOrder.
    addApprover(id, "User2", 2);
    addApprover(id, "User1", 1);
    const auto list = revision().approvals(id);
    QStringList approvers;
    for (list->MoveFirst(); !list->Eof(); list->MoveNext())
        approvers << list->value("UserID").toString();
    EXPECT_EQ(approvers, QStringList({"User1", "User2"}));
}

} // namespace
