/*
 * Checks that ScaleDatabase::generate builds a consistent register from the given sizes and
 * refuses sizes it cannot make. smallSizes supplies a small base that each test varies, and count
 * reads a single-value query. The first test generates at two revision counts and checks row
 * counts, each document's current revision, revision statuses around it, approvals, copies and
 * manual contents. The second alters one size per case and expects a DataError with no file left
 * behind.
 */
#include "bench/ScaleDatabase.h"

#include "platform/data/Connection.h"
#include "platform/data/DataError.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Every field here must be accepted by generate, since each refusal case changes just one of them
// and relies on the rest being valid.
ScaleSizes smallSizes(int revisions)
{
    ScaleSizes sizes;
    sizes.documents = 45;
    sizes.revisions = revisions;
    sizes.users = 12;
    sizes.manuals = 2;
    sizes.releases = 120;
    return sizes;
}

// Converts the single result to qint64 so it compares directly with the int sizes.
qint64 count(Connection &db, const char *sql)
{
    return db.scalar(QString::fromLatin1(sql)).toLongLong();
}

TEST(ScaleDatabase, EveryDocumentCarriesItsCurrentRevision)
{
    // With 45 documents, 3 revisions expect 135 Revisions rows and 10 expect 450.
    for (const int revisions : {3, 10}) {
        SCOPED_TRACE(revisions);
        QTemporaryDir dir;
        const QString path = dir.filePath("scale.tdb");
        const ScaleSizes sizes = smallSizes(revisions);
        ScaleDatabase::generate(path, sizes);
        const auto db = Connection::open(path);

        EXPECT_EQ(count(*db, "SELECT count(*) FROM Documents"), sizes.documents);
        EXPECT_EQ(count(*db, "SELECT count(*) FROM Revisions"), sizes.documents * revisions);
        // One current revision each, whose level, date and id the document holds.
        EXPECT_EQ(count(*db, "SELECT count(*) FROM Revisions WHERE RevisionStatus = 1"),
                  sizes.documents);
        // Matching both RevisionID and DocumentID rejects a CurrentRevID that points at another
        // document's revision.
        EXPECT_EQ(count(*db, "SELECT count(*) FROM Documents d JOIN Revisions r ON "
                             "r.RevisionID = d.CurrentRevID AND r.DocumentID = d.DocumentID "
                             "WHERE r.RevisionStatus = 1 AND r.RevisionLevel = d.RevisionLevel "
                             "AND r.EffectiveDate = d.EffectiveDate"),
                  sizes.documents);
        // Document 17 checks that the generator's id functions agree with what it wrote.
        EXPECT_EQ(db->scalar("SELECT CurrentRevID FROM Documents WHERE DocumentID = ?",
                             {ScaleDatabase::documentId(17, sizes)})
                      .toLongLong(),
                  ScaleDatabase::currentRevisionId(17, sizes));
        // Out of date before it, one on its way after it; approvals only for that one.
        EXPECT_EQ(count(*db, "SELECT count(*) FROM Revisions r JOIN Documents d ON "
                             "d.DocumentID = r.DocumentID WHERE (r.RevisionID < d.CurrentRevID) "
                             "<> (r.RevisionStatus = 0) OR (r.RevisionID > d.CurrentRevID) <> "
                             "(r.RevisionStatus >= 2)"),
                  0);
        EXPECT_EQ(count(*db, "SELECT count(*) FROM ApprovalRouting a JOIN Revisions r ON "
                             "r.RevisionID = a.RevID WHERE r.RevisionStatus < 3"),
                  0);
        // Copies are of current revisions and of documents that exist.
        EXPECT_EQ(count(*db, "SELECT count(*) FROM Personals p LEFT JOIN Documents d ON "
                             "d.DocumentID = p.DocumentID WHERE d.CurrentRevID IS NOT "
                             "p.RevisionID"),
                  0);
        // The LEFT JOIN leaves DocumentID NULL for contents naming a missing document, so any such
        // row is counted.
        EXPECT_EQ(count(*db, "SELECT count(*) FROM ManualContents c LEFT JOIN Documents d ON "
                             "d.DocumentID = c.DocumentID WHERE d.DocumentID IS NULL"),
                  0);
    }
}

TEST(ScaleDatabase, RefusesSizesItCannotMakeBeforeWritingAFile)
{
    // Captureless lambdas convert to the plain function pointer, so the cases fit in a constant
    // array.
    struct Case
    {
        const char *name;
        void (*change)(ScaleSizes &);
    };
    const Case cases[] = {
        {"no document", [](ScaleSizes &s) { s.documents = 0; }},
        {"one user", [](ScaleSizes &s) { s.users = 1; }},
        {"one revision", [](ScaleSizes &s) { s.revisions = 1; }},
        {"more revisions than levels", [](ScaleSizes &s) { s.revisions = 27; }},
        {"manuals of more documents than there are", [](ScaleSizes &s) { s.manuals = 3; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh directory per case means an earlier case's file cannot hide a refusal here.
        QTemporaryDir dir;
        const QString path = dir.filePath("scale.tdb");
        ScaleSizes sizes = smallSizes(3);
        c.change(sizes);
        // The exists check after the throw shows generate refuses before creating the file, not
        // after.
        EXPECT_THROW(ScaleDatabase::generate(path, sizes), DataError);
        EXPECT_FALSE(QFileInfo::exists(path));
    }
}

} // namespace
