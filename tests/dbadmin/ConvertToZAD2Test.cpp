/*
 * Tests ConvertToZAD2, which converts a version-1 register into the version-2 layout and keeps the
 * original as a backup. `sampleRegister` builds a single version-1 data set, which
 * `LegacyFixtures::writeVersion1File` writes to disk. Each test converts it through `convert` as
 * the user "Ann Smith" and reads the new tables back with SqliteFile. The tests check how manuals,
 * documents, change history, contents, copies and revision status map onto Manuals, Documents,
 * Revisions, ManualContents, Users and Personals. They also check that files of another kind are
 * refused or left alone, and that a failed conversion leaves only the version-1 file.
 */
#include "dbadmin/vuvIVUDataBase.h"

#include "LegacyFixtures.h"
#include "SqliteFile.h"
#include "platform/data/DataError.h"

#include "tests/dbadmin/FolderFixture.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Rows = QList<QStringList>;
// Marks a cell that must be written as SQL NULL, as distinct from an empty string.
const QVariant null = QVariant::fromValue(nullptr);

/// A version-1 register with the cases the conversion must get right: letter case and
/// apostrophes in levels, custodians met twice, in another letter case or without a name,
/// copies and levels that have no match.
LegacyFixtures::Version1Data sampleRegister()
{
    LegacyFixtures::Version1Data data;
    data.manuals = {{"M1", "Quality manual"}, {"M2", "Safety"}};
    // The Documents check below reads these columns as identifier, number, title, level, date,
    // location and notes. D2's level contains an apostrophe, and D4's level is a lower-case "a".
    data.documents = {
        {"D1", "QP-1", "Welding", "B", "2001-03-05 00:00:00", "/docs/d1.doc", "first"},
        {"D2", "QP-2", "Checks", "O'1", null, "/docs/d2.doc", null},
        {"D3", "QP-3", "Cutting", "C", null, null, null},
        {"D4", "QP-4", "Painting", "a", null, null, null},
    };
    // D4 has both "A" and "a", so a case-insensitive match finds two revisions. D9 has no
    // document, so its revision gets no status.
    data.changeHistory = {
        {"D1", "A", "2000-01-10 00:00:00", "issued"},
        {"D1", "B", "2001-03-05 00:00:00", "new"},
        {"D2", "O'1", null, null},
        {"D3", "B", null, null},
        {"D4", "A", null, null},
        {"D4", "a", null, null},
        {"D9", "A", null, "document gone"},
    };
    data.contents = {{"M1", "D1"}, {"M1", "D2"}, {"M2", "D4"}};
    // "ann smith" differs only in case from the converting user and becomes User1. Carl's two
    // copies share one user. Each of the two copies without a custodian gets a user of its own.
    data.copies = {{"M1", "1", "ann smith"}, {"M1", "2", "Carl"}, {"M2", "1", "Carl"},
                   {"M2", "2", "Dora"},      {"M2", "3", null},   {"M2", "4", null}};
    // The level "Z" for M2/D4 copy 2 matches no revision. M3 has no copy in Copies, so its row
    // yields nothing.
    data.revisionStatus = {{"M1", "D1", "1", "B"}, {"M1", "D2", "2", "O'1"}, {"M2", "D4", "1", "A"},
                           {"M2", "D4", "2", "Z"}, {"M2", "D4", "3", "A"},   {"M2", "D4", "4", "A"},
                           {"M3", "D1", "1", "B"}};
    return data;
}

class ConvertToZAD2Test : public FolderFixture
{
protected:
    void convert(const QString &file)
    {
        // The name given here becomes User1 and is matched against custodians without regard to
        // case.
        db.ConvertToZAD2(file, QStringLiteral("Ann Smith"), QStringLiteral("secret"));
    }
};

TEST_F(ConvertToZAD2Test, CarriesTheRegisterOverAndKeepsTheVersion1FileAsBackup)
{
    const QString file = path("Plant.tdb");
    LegacyFixtures::writeVersion1File(file, sampleRegister());
    const QByteArray original = contentOf(file);

    convert(file);

    EXPECT_EQ(contentOf(path("Plant.000")), original);
    EXPECT_EQ(integrityOf(file), "ok");
    EXPECT_TRUE(db.IsVersion2ZAD(file));
    SqliteFile converted(file);
    EXPECT_EQ(converted.value("SELECT DatabaseVersion FROM ZADConfig"), "02.01");
    EXPECT_EQ(converted.rows("SELECT ManualID, ManualName FROM Manuals ORDER BY ID"),
              (Rows{{"M1", "Quality manual"}, {"M2", "Safety"}}));
    // CurrentRevID is the first revision whose level matches the document's level without regard
    // to case. D1's "B" gives 2, D4's "a" gives 5 (the "A" row, met before the "a" row 6), and
    // D3's "C" matches nothing and gives NULL.
    EXPECT_EQ(converted.rows("SELECT DocumentID, DocumentNumber, DocumentTitle, RevisionLevel, "
                             "EffectiveDate, Location, DocumentNotes, Controlled, CurrentRevID "
                             "FROM Documents ORDER BY ID"),
              (Rows{{"D1", "QP-1", "Welding", "B", "2001-03-05 00:00:00", "/docs/d1.doc", "first",
                     "-1", "2"},
                    {"D2", "QP-2", "Checks", "O'1", "<null>", "/docs/d2.doc", "<null>", "-1", "3"},
                    {"D3", "QP-3", "Cutting", "C", "<null>", "<null>", "<null>", "-1", "<null>"},
                    {"D4", "QP-4", "Painting", "a", "<null>", "<null>", "<null>", "-1", "5"}}));
    // Levels are compared without regard to case; a revision whose document is missing has
    // no status.
    EXPECT_EQ(converted.rows("SELECT RevisionID, DocumentID, RevisionLevel, EffectiveDate, "
                             "ChangeDescription, RevisionStatus FROM Revisions "
                             "ORDER BY RevisionID"),
              (Rows{{"1", "D1", "A", "2000-01-10 00:00:00", "issued", "0"},
                    {"2", "D1", "B", "2001-03-05 00:00:00", "new", "1"},
                    {"3", "D2", "O'1", "<null>", "<null>", "1"},
                    {"4", "D3", "B", "<null>", "<null>", "0"},
                    {"5", "D4", "A", "<null>", "<null>", "1"},
                    {"6", "D4", "a", "<null>", "<null>", "1"},
                    {"7", "D9", "A", "<null>", "document gone", "<null>"}}));
    EXPECT_EQ(converted.rows("SELECT ManualID, DocumentID FROM ManualContents ORDER BY rowid"),
              (Rows{{"M1", "D1"}, {"M1", "D2"}, {"M2", "D4"}}));
}

TEST_F(ConvertToZAD2Test, CustodiansBecomeOneUserEachInTheOrderTheyAreMet)
{
    const QString file = path("Plant.tdb");
    LegacyFixtures::writeVersion1File(file, sampleRegister());

    convert(file);

    SqliteFile converted(file);
    // "ann smith" is the converting user; "Carl" holds two copies; copies without a
    // custodian get a user each.
    EXPECT_EQ(converted.rows("SELECT ID, UserID, UserName FROM Users ORDER BY ID"),
              (Rows{{"1", "User1", "Ann Smith"},
                    {"2", "User2", "Carl"},
                    {"3", "User3", "Dora"},
                    {"4", "User4", "<null>"},
                    {"5", "User5", "<null>"}}));
    // The copy of manual M3 is not in Copies: no row. Level "Z" has no revision.
    EXPECT_EQ(converted.rows("SELECT UserID, ManualID, DocumentID, CopyNumber, RevisionID, "
                             "HardCopy FROM Personals ORDER BY ReleaseID"),
              (Rows{{"User1", "M1", "D1", "1", "2", "-1"},
                    {"User2", "M1", "D2", "2", "3", "-1"},
                    {"User2", "M2", "D4", "1", "5", "-1"},
                    {"User3", "M2", "D4", "2", "<null>", "-1"},
                    {"User4", "M2", "D4", "3", "5", "-1"},
                    {"User5", "M2", "D4", "4", "5", "-1"}}));
}

TEST_F(ConvertToZAD2Test, OtherFilesAreLeftAsTheyAre)
{
    const QString notVersion1 = path("Other.tdb");
    // Its version table is not the version-1 one, so the conversion returns without touching the
    // file.
    LegacyFixtures::writeVersionTable(notVersion1, "Configuration", "Document 2.0");
    const QByteArray before = contentOf(notVersion1);
    convert(notVersion1);
    EXPECT_EQ(contentOf(notVersion1), before);

    const QString version2 = path("Current.tdb");
    LegacyFixtures::writeVersionTable(version2, "ZADConfig", "02.01");
    // A file that is already version 2 is refused with TableNotFound, and the listing below shows
    // that neither call left a backup behind.
    try {
        convert(version2);
        FAIL() << "no error raised";
    } catch (const DataError &e) {
        EXPECT_EQ(e.number(), EngineError::TableNotFound);
    }
    EXPECT_EQ(filesInDir(), (QStringList{"Current.tdb", "Other.tdb"}));
}

TEST_F(ConvertToZAD2Test, AFailureLeavesTheVersion1FileAndNothingElse)
{
    auto nullLevel = sampleRegister();
    // A NULL level for a copy must make the whole conversion fail with InvalidUseOfNull.
    nullLevel.revisionStatus.append(QVariantList{"M1", "D1", "1", null});
    auto duplicateManual = sampleRegister();
    // "m1" differs from "M1" only in case, and this is rejected as a DuplicateKey.
    duplicateManual.manuals.append(QVariantList{"m1", "Same identifier in another case"});
    const struct
    {
        LegacyFixtures::Version1Data data;
        qint32 number;
    } cases[] = {{nullLevel, EngineError::InvalidUseOfNull},
                 {duplicateManual, EngineError::DuplicateKey}};

    for (const auto &c : cases) {
        // Each case gets its own folder, so leftovers from one case cannot hide or cause a
        // mismatch in another.
        QTemporaryDir caseDir;
        const QString file = caseDir.filePath("Plant.tdb");
        LegacyFixtures::writeVersion1File(file, c.data);
        const QByteArray original = contentOf(file);
        try {
            convert(file);
            ADD_FAILURE() << "no error raised";
        } catch (const DataError &e) {
            EXPECT_EQ(e.number(), c.number);
        }
        EXPECT_EQ(contentOf(file), original);
        QStringList left = QDir(caseDir.path()).entryList(QDir::Files);
        // Lock files are not counted; any other leftover, such as a backup or a partly written
        // file, fails the check.
        left.removeIf([](const QString &n) { return n.endsWith(".lock"); });
        EXPECT_EQ(left, QStringList{"Plant.tdb"});
    }
}

} // namespace
