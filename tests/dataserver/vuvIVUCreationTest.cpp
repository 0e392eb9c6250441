// Making a document or a manual together with its relations: one piece of work, from which
// only the relations their rules refuse are left out.
#include "RelationSession.h"

#include "dataserver/vuvIVUManual.h"
#include "dataserver/vuvIvuDocument.h"
#include "platform/runtime/Runtime.h"

namespace {

// Tests that creating a document or manual with its relations writes every accepted relation
// together with the new row, and reports each refused relation in the returned refusals without
// aborting the creation. The fixture's counts() fingerprints the row totals of seven tables, so a
// failed creation can be checked for leaving nothing behind. newDocument() supplies the few fields
// every test shares, and each test adds its own relations. Each test logs in through the
// RelationSession helpers, then calls AddWithRelations or AddWithContents on that session's
// document or manual object.
class Creation : public RelationSession
{
protected:
    /// The rows of the tables a new document or manual writes, as a fingerprint.
    QList<int> counts()
    {
        // The tables are listed in a fixed order, so two fingerprints compare element by element,
        // and a change in any one table's count makes them differ.
        QList<int> result;
        for (const char *table : {"Documents", "Revisions", "Manuals", "ManualContents", "Owners",
                                  "Routing", "Personals"})
            result << count(table);
        return result;
    }

    // Only the creator, title and revision level are set here; relations are left for each test to
    // fill in.
    static NewDocumentData newDocument()
    {
        NewDocumentData data;
        data.UserID = "User1";
        data.title = "Plan";
        data.RevisionLevel = "Rev A";
        return data;
    }
};

// The reader gets a hard copy, a place in M1 and ownership, and User1 gets a list entry with
// HardCopy 0; the repeated approver is the single refusal, and one Routing row remains.
TEST_F(Creation, DocumentComesWithItsRelationsAndListsTheRefusedOnes)
{
    const QString reader = addUser("Reader");
    addManual("M1", "Handbook");
    auto zad = loginAdmin();
    NewDocumentData data = newDocument();
    data.copies = {reader};
    data.manuals = {"M1"};
    data.owners = {reader};
    data.approvers = {reader, reader}; // the second time refused: already an approver
    data.listUsers = {"User1"};
    const CreatedRecord made = zad->Document()->AddWithRelations(data);

    EXPECT_EQ(made.refusals.size(), 1);
    EXPECT_EQ(
        count("Personals", "DocumentID = ? AND HardCopy <> 0 AND UserID = ?", {made.id, reader}),
        1);
    EXPECT_EQ(count("ManualContents", "DocumentID = ? AND ManualID = 'M1'", {made.id}), 1);
    // The creator checked no owner of their own, so is none.
    EXPECT_EQ(
        column(*zad->GetRecordset("SELECT UserID FROM Owners WHERE DocumentID = ?", {made.id}),
               "UserID"),
        QStringList{reader});
    EXPECT_EQ(count("Routing", "DocumentID = ?", {made.id}), 1);
    EXPECT_EQ(count("Personals", "DocumentID = ? AND HardCopy = 0 AND UserID = 'User1'", {made.id}),
              1);
}

// When every requested owner is refused, the creator is recorded as owner, so the document still
// has one.
TEST_F(Creation, CreatorOwnsTheDocumentWhenEveryOwnerWasRefused)
{
    // urCreateNewDocument is the clerk's only right: enough to create the document, and the test
    // expects it to fall short of assigning another user as owner.
    const QString clerk = addUser("Clerk", {urCreateNewDocument});
    const QString other = addUser("Other");
    auto zad = login("Clerk");
    NewDocumentData data = newDocument();
    data.UserID = clerk;
    data.owners = {other}; // the clerk may not assign owners
    const CreatedRecord made = zad->Document()->AddWithRelations(data);

    EXPECT_EQ(made.refusals.size(), 1);
    EXPECT_EQ(
        column(*zad->GetRecordset("SELECT UserID FROM Owners WHERE DocumentID = ?", {made.id}),
               "UserID"),
        QStringList{clerk});
}

// Writes into Personals are made to fail, so each creation breaks while writing its relations; the
// unchanged fingerprint shows the document or manual row and any relation rows written before it
// were undone too.
TEST_F(Creation, FailureLeavesNoDocumentAndNoManual)
{
    const QString reader = addUser("Reader");
    addDocument("D1");
    auto zad = loginAdmin();
    const QList<int> before = counts();
    // The failure is armed after the fingerprint is taken, so the baseline holds only the setup
    // rows.
    failWrites("Personals", "INSERT");

    NewDocumentData data = newDocument();
    data.owners = {reader};
    data.listUsers = {reader};
    dataErrorOf([&] { zad->Document()->AddWithRelations(data); });
    dataErrorOf(
        [&] { zad->Manual()->AddWithContents("Book", {}, {}, {}, {}, " ", {"D1"}, {reader}); });
    EXPECT_EQ(counts(), before);
}

// D2 is added as uncontrolled and refused, so only D1 joins the manual, while the two users get
// hard copies numbered in order, 0001 and 0002.
TEST_F(Creation, ManualGetsItsDocumentsAndNumberedCopies)
{
    const QString first = addUser("First");
    const QString second = addUser("Second");
    addDocument("D1");
    addDocument("D2", false); // uncontrolled: refused
    auto zad = loginAdmin();
    const CreatedRecord made =
        zad->Manual()->AddWithContents("Book", "A", {}, {}, {}, " ", {"D1", "D2"}, {first, second});

    EXPECT_EQ(made.refusals.size(), 1);
    EXPECT_EQ(column(*zad->GetRecordset("SELECT DocumentID FROM ManualContents WHERE ManualID = ?",
                                        {made.id}),
                     "DocumentID"),
              QStringList{"D1"});
    EXPECT_EQ(column(*zad->GetRecordset("SELECT UserID || ':' || CopyNumber AS Copy FROM Personals "
                                        "WHERE ManualID = ? ORDER BY CopyNumber",
                                        {made.id}),
                     "Copy"),
              (QStringList{first + ":0001", second + ":0002"}));
}

} // namespace
