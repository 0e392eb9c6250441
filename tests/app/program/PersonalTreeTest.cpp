/*
 * Tests PersonalTree, which turns a user's rows of copies, or of owned or approved documents, into
 * tree nodes and reads parts back out of node keys. copies builds an in-memory Recordset with the
 * columns of a view of copies, filled in the order given. PersonalTree::nodes reads that recordset
 * for one view, and manualCopyDocuments reads the same rows again for the documents of one manual
 * copy. Keys carry a letter prefix: R for a document held outside a manual, K for a document
 * within a manual copy or one just added, D for views 3 and 4, and M…C… for a manual copy.
 * copyNumber and releaseId recover the parts from such keys.
 */
#include "app/program/PersonalTree.h"

#include "platform/data/Recordset.h"

#include <gtest/gtest.h>

namespace {

/// One copy held by the user, as the user's copies list them.
struct Copy
{
    // The release id becomes the R or K key of the copy's node.
    int releaseId;
    QString document;
    QString number;
    QString title;
    // An empty manual marks a copy held outside any manual; its row then leaves ManualID,
    // ManualName and CopyNumber unset.
    QString manual = {};
    QString manualName = {};
    QString copyNumber = {};
    // Revision and current revision default to equal values, so a row counts as current unless a
    // test sets them apart.
    int revision = 1;
    int currentRevision = 1;
    bool hardCopy = false;
};

/// The rows of a view of copies, in the order given (the order the data server sorts them in).
std::shared_ptr<Recordset> copies(const QList<Copy> &rows)
{
    // The text widths here only bound the stored values; the tests compare keys, texts, pictures
    // and tags.
    auto rs = Recordset::inMemory({FieldInfo::make("RevisionID", FieldType::Long),
                                   FieldInfo::make("CurrentRevID", FieldType::Long),
                                   FieldInfo::make("DocumentID", FieldType::Text, 50),
                                   FieldInfo::make("DocumentNumber", FieldType::Text, 50),
                                   FieldInfo::make("DocumentTitle", FieldType::Text, 100),
                                   FieldInfo::make("ManualID", FieldType::Text, 50),
                                   FieldInfo::make("ManualName", FieldType::Text, 100),
                                   FieldInfo::make("ReleaseID", FieldType::Long),
                                   FieldInfo::make("HardCopy", FieldType::Boolean),
                                   FieldInfo::make("CopyNumber", FieldType::Text, 20)});
    for (const Copy &c : rows) {
        rs->AddNew();
        rs->setValue("RevisionID", c.revision);
        rs->setValue("CurrentRevID", c.currentRevision);
        rs->setValue("DocumentID", c.document);
        rs->setValue("DocumentNumber", c.number);
        rs->setValue("DocumentTitle", c.title);
        // Only copies within a manual set the manual columns, so copies outside a manual keep
        // those columns unset.
        if (!c.manual.isEmpty()) {
            rs->setValue("ManualID", c.manual);
            rs->setValue("ManualName", c.manualName);
            rs->setValue("CopyNumber", c.copyNumber);
        }
        rs->setValue("ReleaseID", c.releaseId);
        rs->setValue("HardCopy", c.hardCopy);
        // Update commits the row; the next AddNew starts a new one.
        rs->Update();
    }
    return rs;
}

TEST(PersonalTree, PersonalListDocumentsFirstThenOneNodePerManualCopy)
{
    // Two documents of manual M1 share copy number -1, so they must fold into a single manual
    // node.
    auto rs = copies({{11, "D1", "F-1", "Form"},
                      {12, "D2", "F-2", "Guide"},
                      {13, "D3", "F-3", "Plan"},
                      {21, "D4", "Q-1", "Scope", "M1", "Quality Manual", "-1"},
                      {22, "D5", "Q-2", "Audits", "M1", "Quality Manual", "-1"}});

    const QList<PersonalNode> nodes = PersonalTree::nodes(*rs, 1);

    // Documents outside a manual come first, in row order, keyed R plus the release id and shown
    // as "number - title"; the manual follows once, keyed M plus the manual id, C and the copy
    // number.
    const QList<PersonalNode> expected = {{"R11", "F-1 - Form", DocumentImage, "D1"},
                                          {"R12", "F-2 - Guide", DocumentImage, "D2"},
                                          {"R13", "F-3 - Plan", DocumentImage, "D3"},
                                          {"MM1C-1", "Quality Manual", ManualImage, "M1"}};
    EXPECT_EQ(nodes, expected);
    // copyNumber is given the manual id and recovers "-1" from the key.
    EXPECT_EQ(PersonalTree::copyNumber("MM1C-1", "M1"), "-1");
    // The documents inside the manual copy are keyed K plus the release id and read "number-title"
    // with no spaces.
    EXPECT_EQ(PersonalTree::manualCopyDocuments(*rs, "M1", "-1"),
              (QList<PersonalNode>{{"K21", "Q-1-Scope", ElectronicCopyImage, "D4"},
                                   {"K22", "Q-2-Audits", ElectronicCopyImage, "D5"}}));
}

TEST(PersonalTree, HardCopiesOfOldRevisionsAreMarked)
{
    // Hard copies for view 2: D2 and D4 hold revisions older than the current one; M1 has two
    // copies, 0001 and 0002, and M2 has its own 0001.
    auto rs = copies({{31, "D1", "F-1", "Form", {}, {}, {}, 7, 7, true},
                      {32, "D2", "F-2", "Guide", {}, {}, {}, 5, 8, true},
                      {41, "D3", "Q-1", "Scope", "M1", "Quality Manual", "0001", 3, 3, true},
                      {42, "D4", "Q-2", "Audits", "M1", "Quality Manual", "0001", 2, 4, true},
                      {43, "D3", "Q-1", "Scope", "M1", "Quality Manual", "0002", 3, 3, true},
                      {51, "D3", "Q-1", "Scope", "M2", "Safety", "0001", 3, 3, true}});

    const QList<PersonalNode> nodes = PersonalTree::nodes(*rs, 2);

    // In view 2 titles lose the spaces around the dash, and a row whose revision trails the
    // current one gets OutOfDateImage; each distinct pair of manual and copy number makes one
    // node.
    const QList<PersonalNode> expected = {{"R31", "F-1-Form", DocumentImage, "D1"},
                                          {"R32", "F-2-Guide", OutOfDateImage, "D2"},
                                          {"MM1C0001", "Quality Manual", ManualImage, "M1"},
                                          {"MM1C0002", "Quality Manual", ManualImage, "M1"},
                                          {"MM2C0001", "Safety", ManualImage, "M2"}};
    EXPECT_EQ(nodes, expected);
    // Each copy opens to its own documents.
    EXPECT_EQ(PersonalTree::manualCopyDocuments(*rs, "M1", "0001"),
              (QList<PersonalNode>{{"K41", "Q-1-Scope", DocumentImage, "D3"},
                                   {"K42", "Q-2-Audits", OutOfDateImage, "D4"}}));
    EXPECT_EQ(PersonalTree::manualCopyDocuments(*rs, "M1", "0002"),
              (QList<PersonalNode>{{"K43", "Q-1-Scope", DocumentImage, "D3"}}));
    // M2's copy 0001 holds only release 51, and copy 0002 exists only in M1, so asking for M2's
    // 0002 gives nothing.
    EXPECT_EQ(PersonalTree::manualCopyDocuments(*rs, "M2", "0001").size(), 1);
    EXPECT_TRUE(PersonalTree::manualCopyDocuments(*rs, "M2", "0002").isEmpty());
}

TEST(PersonalTree, CopyNumbersAreValuesNotCriteria)
{
    // A quote and an asterisk in a copy number are matched literally: "O'Neil" finds its one row,
    // and "*" finds release 62, not every copy.
    auto rs = copies({{61, "D1", "F-1", "Form", "M1", "Manual", "O'Neil", 1, 1, true},
                      {62, "D2", "F-2", "Guide", "M1", "Manual", "*", 1, 1, true}});
    EXPECT_EQ(PersonalTree::manualCopyDocuments(*rs, "M1", "O'Neil").size(), 1);
    EXPECT_EQ(PersonalTree::manualCopyDocuments(*rs, "M1", "*").value(0).key, "K62");
}

TEST(PersonalTree, OwnedAndApprovedDocumentsByDocumentKey)
{
    // Views 3 and 4 read a narrower recordset with only the title, the number and the document id.
    auto rs = Recordset::inMemory({FieldInfo::make("DocumentTitle", FieldType::Text, 100),
                                   FieldInfo::make("DocumentNumber", FieldType::Text, 50),
                                   FieldInfo::make("DocumentID", FieldType::Text, 50)});
    // DocumentNumber is left unset, so the node's text starts with " - ".
    rs->AddNew();
    rs->setValue("DocumentTitle", "Form");
    rs->setValue("DocumentID", "D1");
    rs->Update();

    for (const int view : {3, 4}) {
        // In both views the key is D plus the document id, and the picture is DocumentImage.
        EXPECT_EQ(PersonalTree::nodes(*rs, view),
                  (QList<PersonalNode>{{"DD1", " - Form", DocumentImage, "D1"}}));
        // A manual just added to these views has no copies to open.
        EXPECT_TRUE(PersonalTree::manualCopyDocuments(*rs, "M1", "-1").isEmpty());
    }
    // View 0 makes no nodes, and an empty recordset gives an empty list in view 1.
    EXPECT_TRUE(PersonalTree::nodes(*rs, 0).isEmpty());
    EXPECT_TRUE(PersonalTree::nodes(*copies({}), 1).isEmpty());
}

TEST(PersonalTree, KeysAndPictures)
{
    // A document just added to the list is keyed K with its release id and shown with
    // ElectronicCopyImage.
    EXPECT_EQ(PersonalTree::addedDocument("D9", 77, "F-9", "Form"),
              (PersonalNode{"K77", "F-9 - Form", ElectronicCopyImage, "D9"}));
    // A manual just added gets copy number -1, which copyNumber reads back from its key.
    EXPECT_EQ(PersonalTree::addedManual("M9", "Binder"),
              (PersonalNode{"M9C-1", "Binder", ManualImage, "M9"}));
    EXPECT_EQ(PersonalTree::copyNumber("M9C-1", "M9"), "-1");
    // A manual identifier holding a "c" does not cut the copy number short.
    EXPECT_EQ(PersonalTree::copyNumber("MUserc1C0003", "Userc1"), "0003");
    // releaseId strips an R or K prefix; a D key from views 3 and 4 carries no release and gives
    // nullopt.
    EXPECT_EQ(PersonalTree::releaseId("R15"), 15);
    EXPECT_EQ(PersonalTree::releaseId("K16"), 16);
    EXPECT_EQ(PersonalTree::releaseId("DUser1010101"), std::nullopt);

    // For pictures 1 to 5 the test fixes which are document pictures (2, 4 and 5) and which are
    // hard-copy pictures (1, 2 and 5); 2 and 5 are both.
    for (int image = 1; image <= 5; ++image) {
        SCOPED_TRACE(image);
        EXPECT_EQ(PersonalTree::isDocumentImage(image), image == 2 || image == 4 || image == 5);
        EXPECT_EQ(PersonalTree::isHardCopyImage(image), image == 1 || image == 2 || image == 5);
    }
}

} // namespace
