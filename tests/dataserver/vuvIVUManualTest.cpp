/*
 * Exercises the manual object of a logged-in session against a small fixture database: loading and
 * saving fields, adding manuals, ordering and repositioning contents, deleting with its dependent
 * rows, and handling released copies in Personals. The fixture writes manuals, documents, contents
 * and releases with raw SQL, so each test controls exactly which rows exist before the object
 * acts. Results are read back through raw queries or through the recordsets the object returns,
 * and failures are captured as DataError values or error numbers. Several cases pass the caller's
 * recordset to check how the object finds or moves rows through it, and reader sessions check that
 * refused calls change no data.
 */
#include "dataserver/vuvIVUManual.h"

#include "RecordSession.h"
#include "tests/support/DataErrorOf.h"

#include "dataserver/clsManualQuery.h"
#include "outside/redoda/LoginProfile.h"

#include "platform/data/Connection.h"
#include "platform/data/Transaction.h"

#include <QSet>
#include <functional>
#include <optional>

namespace {

/// A session with two manuals: "Safety" (M1, with the documents A, B, C, D at the positions
/// 1, 2, 3, 4) and "Quality" (M2, with the document A).
class ManualTest : public RecordSession
{
protected:
    void SetUp() override
    {
        // The base SetUp runs first because it provides the zad session the manual pointer comes
        // from and the database that execute writes into.
        RecordSession::SetUp();
        manual = zad->Manual();
        addManual(QStringLiteral("M1"), QStringLiteral("Safety"));
        addManual(QStringLiteral("M2"), QStringLiteral("Quality"));
        // Each document gets a title and a number built from its letter, such as Title A and N-A
        // for A, which RecordsWithContents later reads back.
        for (const char *doc : {"A", "B", "C", "D"})
            execute(QStringLiteral("INSERT INTO Documents (DocumentID, DocumentTitle, "
                                   "DocumentNumber) VALUES (?, ?, ?)"),
                    {QString::fromLatin1(doc), QStringLiteral("Title ") + QLatin1String(doc),
                     QStringLiteral("N-") + QLatin1String(doc)});
        setContents(QStringLiteral("M1"), {{"A", 1}, {"B", 2}, {"C", 3}, {"D", 4}});
        setContents(QStringLiteral("M2"), {{"A", 100}});
    }

    void addManual(const QString &id, const QString &name)
    {
        execute(QStringLiteral("INSERT INTO Manuals (ManualID, ManualName) VALUES (?, ?)"),
                {id, name});
    }

    void setContents(const QString &manualId, const QList<QPair<const char *, double>> &rows)
    {
        // The delete runs first, so the list replaces the manual's contents entirely, and an empty
        // list leaves the manual with no contents.
        execute(QStringLiteral("DELETE FROM ManualContents WHERE ManualID = ?"), {manualId});
        for (const auto &[doc, position] : rows)
            execute(QStringLiteral("INSERT INTO ManualContents (ManualID, DocumentID, Position) "
                                   "VALUES (?, ?, ?)"),
                    {manualId, QString::fromLatin1(doc), position});
    }

    /// A release of `doc` of `manualId` to `userId`; hard copies carry `copyNumber`.
    void release(const QString &userId, const QString &manualId, const QString &doc, bool hardCopy,
                 const QString &copyNumber)
    {
        // Rows go straight into the table, bypassing the manual object, so tests can set any copy
        // number and hard-copy flag, including odd ones.
        execute(QStringLiteral("INSERT INTO Personals (UserID, DocumentID, ManualID, HardCopy, "
                               "CopyNumber) VALUES (?, ?, ?, ?, ?)"),
                {userId, doc, manualId, hardCopy, copyNumber});
    }

    /// A hard copy of M1 for `userId` (rows for A and B), released now.
    void releaseCopy(const QString &userId, const QString &copyNumber)
    {
        release(userId, QStringLiteral("M1"), QStringLiteral("A"), true, copyNumber);
        release(userId, QStringLiteral("M1"), QStringLiteral("B"), true, copyNumber);
    }

    /// The documents of `manualId` in the manual's order, with their positions.
    QList<QPair<QString, double>> order(const QString &manualId)
    {
        // Ties on Position fall back to DocumentID, so rows that share a position still come back
        // in a stable order to compare against.
        const auto rs = zad->GetRecordset(
            QStringLiteral("SELECT DocumentID, Position FROM ManualContents WHERE ManualID = ? "
                           "ORDER BY Position, DocumentID"),
            {manualId});
        QList<QPair<QString, double>> rows;
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
            rows.append({rs->value(0).toString(), rs->value(1).toDouble()});
        return rows;
    }

    QList<double> positions(const QString &manualId)
    {
        // Only the positions, in the same order, for checks that don't fix which document holds
        // each place.
        QList<double> values;
        for (const auto &row : order(manualId))
            values << row.second;
        return values;
    }

    /// A session of the user "Reader", whose workgroup grants no right.
    std::unique_ptr<vuvIVU> readerSession() { return login(QStringLiteral("Reader")); }

    // Taken from zad in SetUp, so it is only usable while that session lives.
    vuvIVUManual *manual = nullptr;
};

} // namespace

// The cases separate an id missing from a non-empty recordset the caller passes, an empty
// recordset passed in, and an id missing from the table when no recordset is given; the id with
// quotes and OR is not found either, so it is matched as a plain value.
TEST_F(ManualTest, LoadAndSaveErrors)
{
    // ID = -1 matches no row, which gives the empty recordset for the second case.
    const auto empty = zad->GetRecordset(QStringLiteral("SELECT * FROM Manuals WHERE ID = -1"));
    const auto quality =
        zad->GetRecordset(QStringLiteral("SELECT * FROM Manuals WHERE ManualID = 'M2'"));
    struct Case
    {
        std::shared_ptr<Recordset> rs;
        const char *id;
        int load;
        int save;
        const char *description;
    };
    const Case cases[] = {
        {quality, "M1", 2701, 2704, "Manual is not found in current Recordset"},
        {empty, "M1", 2702, 2705, "No Manuals found in current Recordset"},
        {nullptr, "M9", 2703, 2706, "Manual is not found in datafile"},
        {nullptr, "M1' OR '1' = '1", 2703, 2706, "Manual is not found in datafile"},
    };
    for (const Case &c : cases) {
        // name starts as kept, so a failed load can be shown to leave the out-parameters as they
        // were.
        QString name = "kept", u1, u2, u3, u4, notes;
        const DataError load =
            dataErrorOf([&] { manual->LoadData(c.id, name, u1, u2, u3, u4, notes, c.rs); });
        EXPECT_EQ(load.number(), DataError::appError(c.load)) << c.id;
        EXPECT_EQ(load.source(), "LoadManualData");
        EXPECT_EQ(load.description(), c.description);
        EXPECT_EQ(name, "kept");

        const DataError save =
            dataErrorOf([&] { manual->SaveData(c.id, "New", "", "", "", "", "", c.rs); });
        EXPECT_EQ(save.number(), DataError::appError(c.save)) << c.id;
        EXPECT_EQ(save.source(), "SaveManualData");
        EXPECT_EQ(save.description(), c.description);
    }
    // None of the failed saves wrote the new name into any row.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Manuals WHERE ManualName = 'New'").toInt(), 0);
}

// A store the database refuses (a rule, or a write lock held past the busy timeout) drops its
// edit: no later call of the manual object, and no move of the caller's recordset, stores it.
TEST_F(ManualTest, RefusedStoresAreDropped)
{
    // 256 characters are too long for the fields being written, so every case but the locked one
    // fails with FieldTooSmall.
    const QString tooLong(256, QLatin1Char('x'));
    std::optional<Transaction> otherSession;
    std::shared_ptr<Connection> other;
    struct Case
    {
        const char *what;
        qint32 error;
        std::function<void(const std::shared_ptr<Recordset> &rs)> act;
        bool withRecordset;
    };
    const Case cases[] = {
        {"SaveData", EngineError::FieldTooSmall,
         [&](const auto &rs) { manual->SaveData("M1", tooLong, "", "", "", "", "", rs); }, false},
        {"SaveData into a list", EngineError::FieldTooSmall,
         [&](const auto &rs) { manual->SaveData("M1", tooLong, "", "", "", "", "", rs); }, true},
        {"SetValue", EngineError::FieldTooSmall,
         [&](const auto &) { manual->SetValue("M1", "ManUser1", tooLong); }, false},
        {"Add", EngineError::FieldTooSmall,
         [&](const auto &rs) { manual->Add(tooLong, "", "", "", "", "", rs); }, false},
        {"Add into a list", EngineError::FieldTooSmall,
         [&](const auto &rs) { manual->Add(tooLong, "", "", "", "", "", rs); }, true},
        {"SaveData while another session writes", EngineError::Locked,
         [&](const auto &rs) {
             other = Connection::open(db.path());
             // The transaction open on a second connection makes the save fail with Locked; both
             // are reset after each case to end it.
             otherSession.emplace(*other);
             manual->SaveData("M1", "Changed", "", "", "", "", "", rs);
         },
         false},
    };
    // A text snapshot of every manual's id, name and ManUser1; equal snapshots before and after a
    // case show the refused edit never landed.
    const auto rows = [this] {
        return scalar("SELECT group_concat(ManualID || '|' || ManualName || '|' || "
                      "ifnull(ManUser1, ''), ';') FROM Manuals")
            .toString();
    };
    for (const Case &c : cases) {
        const QString before = rows();
        // Records(-1) loads every manual with no stored query, so in the list cases the failing
        // call finds M1 in the caller's recordset.
        const auto list = c.withRecordset ? manual->Records(-1) : nullptr;
        EXPECT_EQ(dataErrorOf([&] { c.act(list); }).number(), c.error) << c.what;
        // The other session is closed before the follow-up calls, so they run without its
        // transaction.
        otherSession.reset();
        other.reset();
        // What comes next stores any edit left pending.
        manual->Value("M2", "ManualName");
        // M2's name is written back unchanged, so this store leaves the snapshot comparable.
        manual->SaveData("M2", "Quality", "", "", "", "", "");
        // Moving and closing the caller's list gives any edit still pending in it a last chance to
        // be stored.
        if (list) {
            list->MoveFirst();
            list->Close();
        }
        EXPECT_EQ(rows(), before) << c.what;
    }
}

// Empty text is stored as NULL, yet it loads back as an empty string and overwrites the caller's
// kept? value.
TEST_F(ManualTest, SaveAndLoadRoundTripEmptyTextAsNull)
{
    manual->SaveData("M1", "Safety 2", "Plant", "", "Ref", "K", "It's noted");
    EXPECT_TRUE(isNull(scalar("SELECT ManUser2 FROM Manuals WHERE ManualID = 'M1'")));

    QString name, u1, u2 = "kept?", u3, u4, notes;
    manual->LoadData("M1", name, u1, u2, u3, u4, notes);
    EXPECT_EQ(QStringList({name, u1, u2, u3, u4, notes}),
              QStringList({"Safety 2", "Plant", "", "Ref", "K", "It's noted"}));

    // With the caller's recordset: found there and left on its row.
    const auto list = manual->Records(-1);
    // The lowercase m2 still finds M2 in the caller's recordset, which is left on that row.
    manual->SaveData("m2", "Quality 2", "", "", "", "", "", list);
    EXPECT_EQ(list->value("ManualID").toString(), "M2");
    EXPECT_EQ(scalar("SELECT ManualName FROM Manuals WHERE ManualID = 'M2'"), "Quality 2");
}

TEST_F(ManualTest, AddMakesIdentifiersFromUserAndMoment)
{
    // The identifier starts with the creating user's id, User1, followed by digits from the moment
    // of creation.
    EXPECT_EQ(manual->Add("First", "", "", "", "", ""), "User1011500143059");
    // A second manual within the same second takes the next free second.
    EXPECT_EQ(manual->Add("Second", "", "", "", "", ""), "User1011500143100");

    const auto list = manual->Records(-1);
    // Passing the caller's list makes the new manual its current row; empty fields are stored as
    // NULL, as in SaveData.
    const QString id = manual->Add("Third", "Dept", "", "", "", "", list);
    EXPECT_EQ(id, "User1011500143101");
    EXPECT_EQ(list->value("ManualName").toString(), "Third");
    EXPECT_EQ(scalar("SELECT ManUser1 FROM Manuals WHERE ManualID = ?", {id}), "Dept");
    EXPECT_TRUE(isNull(scalar("SELECT ManUser2 FROM Manuals WHERE ManualID = ?", {id})));

    const auto reader = readerSession();
    // A reader without the right gets AccessDenied, and no row is written.
    EXPECT_EQ(errorOf([&] { reader->Manual()->Add("Refused", "", "", "", "", ""); }),
              LoginProfile::AccessDenied);
    EXPECT_EQ(count("Manuals", "ManualName = 'Refused'"), 0);
}

TEST_F(ManualTest, RepositionBetweenNeighbours)
{
    // With no row before place 1, D gets 0.75, below A at 1; between two rows the midpoint is
    // taken, as 1.5 between A at 1 and B at 2 shows.
    manual->RepositionContents("M1", "D", 1);
    EXPECT_EQ(order("M1"),
              (QList<QPair<QString, double>>{{"D", 0.75}, {"A", 1}, {"B", 2}, {"C", 3}}));

    setContents("M1", {{"A", 1}, {"B", 2}, {"C", 3}, {"D", 4}});
    manual->RepositionContents("M1", "D", 2);
    EXPECT_EQ(order("M1"),
              (QList<QPair<QString, double>>{{"A", 1}, {"D", 1.5}, {"B", 2}, {"C", 3}}));
}

TEST_F(ManualTest, RepositionRenumbersWhenNeighboursAreTooClose)
{
    // Moving to place 2 after a row at 0 leaves no room: the manual is renumbered.
    setContents("M1", {{"A", 0}, {"B", 33}, {"C", 66}, {"D", 100}});
    // The four rows are renumbered to 0, 24.75, 49.5 and 74.25; the check accepts A and D in
    // either order in the first two places.
    manual->RepositionContents("M1", "D", 2);
    EXPECT_EQ(positions("M1"), (QList<double>{0, 24.75, 49.5, 74.25}));
    const auto rows = order("M1");
    EXPECT_EQ(QSet<QString>({rows[0].first, rows[1].first}), QSet<QString>({"A", "D"}));
    EXPECT_EQ(rows[2].first, "B");
    EXPECT_EQ(rows[3].first, "C");

    // Neighbours 0.00008 apart: halfway is 0.00004 from the row before.
    setContents("M1", {{"A", 1}, {"B", 1.00008}, {"C", 3}});
    // The three rows are renumbered to 0, 33 and 66, and C takes the second place ahead of B.
    manual->RepositionContents("M1", "C", 2);
    EXPECT_EQ(order("M1"), (QList<QPair<QString, double>>{{"A", 0}, {"C", 33}, {"B", 66}}));

    // Documents added one after another share a position: the renumbering keeps the place
    // the document was moved to.
    setContents("M1", {{"A", 75}, {"B", 100}, {"C", 100}, {"D", 100}});
    manual->RepositionContents("M1", "A", 3);
    EXPECT_EQ(order("M1"),
              (QList<QPair<QString, double>>{{"B", 0}, {"A", 24.75}, {"C", 49.5}, {"D", 74.25}}));

    // The other manual is not touched.
    EXPECT_EQ(positions("M2"), QList<double>{100});
}

TEST_F(ManualTest, RepositionErrors)
{
    setContents("M1", {});
    // The contents are emptied first, so the empty-manual error is raised before any place is
    // checked.
    const DataError none = dataErrorOf([&] { manual->RepositionContents("M1", "A", 1); });
    EXPECT_EQ(none.number(), DataError::appError(2730));
    EXPECT_EQ(none.source(), "Reposition Contents");
    EXPECT_EQ(none.description(), "That Manual has no contents");

    // A place outside the contents fails in the data layer and changes nothing.
    setContents("M1", {{"A", 1}, {"B", 2}});
    // With two rows at places 1 and 2, place 0 and place 3 both fall outside, so places are
    // counted from 1.
    for (qint16 place : {qint16(0), qint16(3)}) {
        const DataError outside =
            dataErrorOf([&] { manual->RepositionContents("M1", "B", place); });
        EXPECT_EQ(outside.number(), EngineError::NoCurrentRecord) << place;
    }
    // Neither failed move changed the stored positions.
    EXPECT_EQ(positions("M1"), (QList<double>{1, 2}));
}

TEST_F(ManualTest, DeleteRemovesManualContentsAndCopiesTogether)
{
    // M1 gets hard-copy rows and a list entry, while M2's hard copy must survive the delete.
    releaseCopy("User1", "0001");
    release("User2", "M1", "C", false, "-1");
    release("User2", "M2", "A", true, "0001");

    manual->Delete("M1");
    EXPECT_EQ(count("Manuals", "ManualID = 'M1'"), 0);
    EXPECT_EQ(count("ManualContents", "ManualID = 'M1'"), 0);
    EXPECT_EQ(count("Personals", "ManualID = 'M1'"), 0);
    EXPECT_EQ(count("ManualContents", "ManualID = 'M2'"), 1);
    EXPECT_EQ(count("Personals", "ManualID = 'M2'"), 1);
}

TEST_F(ManualTest, DeleteWithRecordsetThatDoesNotHoldTheManual)
{
    // This recordset holds only M2, yet M1 is still removed from the table along with its
    // contents.
    const auto quality = manual->Records(-1, "", "Select * From Manuals Where ManualID = 'M2'");
    manual->Delete("M1", quality);
    EXPECT_EQ(count("Manuals", "ManualID = 'M1'"), 0);
    EXPECT_EQ(count("ManualContents", "ManualID = 'M1'"), 0);
    EXPECT_EQ(count("Manuals", "ManualID = 'M2'"), 1);

    // A recordset that holds it loses the row.
    const auto list = manual->Records(-1);
    // Here the list holds M2, and its row goes from the list as well as from the table.
    manual->Delete("M2", list);
    EXPECT_EQ(count("Manuals"), 0);
    EXPECT_EQ(list->RecordCount(), 0);
}

TEST_F(ManualTest, DeleteIsWholeOrNothingAndNeedsTheRight)
{
    releaseCopy("User1", "0001");
    // Deletes from Personals fail, and M1's manual and contents rows remain, so the whole delete
    // is undone.
    failDeletesFrom("Personals");
    EXPECT_NE(errorOf([&] { manual->Delete("M1"); }), 0);
    EXPECT_EQ(count("Manuals", "ManualID = 'M1'"), 1);
    EXPECT_EQ(count("ManualContents", "ManualID = 'M1'"), 4);

    const auto reader = readerSession();
    // The reader lacks the delete right, gets AccessDenied, and M2 stays.
    const DataError refused = dataErrorOf([&] { reader->Manual()->Delete("M2"); });
    EXPECT_EQ(refused.number(), LoginProfile::AccessDenied);
    EXPECT_EQ(count("Manuals", "ManualID = 'M2'"), 1);
}

TEST_F(ManualTest, PersonalManualsMatchTheUserExactly)
{
    releaseCopy("User1", "0001");
    release("User1", "M2", "A", false, "-1");
    // User10's copy of M2 checks that User1 is matched exactly, not as a prefix.
    release("User10", "M2", "A", true, "0001");

    // By default both hard copies and list entries count, ordered by manual name, so Quality (M2)
    // comes before Safety (M1).
    const auto both = manual->PersonalManuals("User1");
    EXPECT_EQ(column(*both), QStringList({"M2", "M1"})); // by manual name
    // The second flag alone gives M1, the only hard copy; the first alone gives M2, the only list
    // entry; with both false no recordset is returned.
    EXPECT_EQ(column(*manual->PersonalManuals("User1", false, true)), QStringList{"M1"});
    EXPECT_EQ(column(*manual->PersonalManuals("User1", true, false)), QStringList{"M2"});
    EXPECT_EQ(manual->PersonalManuals("User1", false, false), nullptr);
    // % and _ match nothing, so the user id is not treated as a LIKE pattern.
    EXPECT_EQ(manual->PersonalManuals("%")->RecordCount(), 0);
    EXPECT_EQ(manual->PersonalManuals("User1_")->RecordCount(), 0);

    // For viewing: each manual's row once.
    EXPECT_EQ(column(*manual->PersonalManualsForView("User1"), "ManualID"),
              QStringList({"M2", "M1"}));
    EXPECT_EQ(column(*manual->PersonalManualsForView("User1", false, true), "ManualID"),
              QStringList{"M1"});
}

TEST_F(ManualTest, NextCopyNumberFollowsTheLastReleasedCopy)
{
    // With no hard copy of M1 released yet, numbering starts at 0001.
    EXPECT_EQ(manual->NextCopyNumber("M1"), "0001");

    releaseCopy("User1", "0001");
    releaseCopy("User2", "0002");
    // 0001 and 0002 are taken, so the next is 0003.
    EXPECT_EQ(manual->NextCopyNumber("M1"), "0003");

    // The copy released last carries 0001, and 0002 is taken: the next free one is 0003.
    execute("DELETE FROM Personals");
    releaseCopy("User2", "0002");
    releaseCopy("User1", "0001");
    EXPECT_EQ(manual->NextCopyNumber("M1"), "0003");

    // It follows the copy released last, whoever holds it.
    execute("DELETE FROM Personals");
    releaseCopy("User2", "A5");
    releaseCopy("User1", "0001");
    // The copy released last carries 0001, so 0002 follows; the earlier A5 plays no part.
    EXPECT_EQ(manual->NextCopyNumber("M1"), "0002");

    // Only hard copies of this manual count.
    execute("DELETE FROM Personals");
    releaseCopy("User1", "A9");
    release("User2", "M1", "C", false, "A10");
    release("User2", "M2", "A", true, "A10");
    // A9 is M1's last hard copy, so A10 follows, even though a list entry and an M2 copy already
    // carry A10, because neither counts.
    EXPECT_EQ(manual->NextCopyNumber("M1"), "A10");
}

TEST_F(ManualTest, DuplicateCopyNumberCountsHardCopiesOnly)
{
    releaseCopy("User1", "0001");
    release("User2", "M1", "C", false, "0007");
    // 0007 is on a list entry and 0001 is taken only in M1, so only the first check finds a
    // duplicate; the text with quotes is matched as a literal value.
    EXPECT_TRUE(manual->DuplicateCopyNumber("M1", "0001"));
    EXPECT_FALSE(manual->DuplicateCopyNumber("M1", "0007"));
    EXPECT_FALSE(manual->DuplicateCopyNumber("M2", "0001"));
    EXPECT_FALSE(manual->DuplicateCopyNumber("M1", "0001' OR '1' = '1"));
}

TEST_F(ManualTest, ChangeCopyNumberBindsItsValuesAndNeedsTheRight)
{
    releaseCopy("User1", "0001");
    releaseCopy("User2", "0002");
    // The new number, quotes included, is stored as given on both rows of User1's copy; User2's
    // copy keeps 0002.
    manual->ChangeCopyNumber("M1", "0001", "O'Neil's 1");
    EXPECT_EQ(count("Personals", "CopyNumber = ?", {"O'Neil's 1"}), 2);
    EXPECT_EQ(count("Personals", "CopyNumber = '0002'"), 2);

    // Not tested for duplicates: two copies may then share a number.
    manual->ChangeCopyNumber("M1", "0002", "O'Neil's 1");
    EXPECT_EQ(count("Personals", "CopyNumber = ?", {"O'Neil's 1"}), 4);

    const auto reader = readerSession();
    const DataError refused =
        dataErrorOf([&] { reader->Manual()->ChangeCopyNumber("M1", "O'Neil's 1", "9"); });
    EXPECT_EQ(refused.number(), LoginProfile::AccessDenied);
    EXPECT_EQ(count("Personals", "CopyNumber = '9'"), 0);
}

TEST_F(ManualTest, CollectingACopyTakesThatCopyAlone)
{
    // One holder's copies numbered "0001", with a blank for a number, and without a number.
    releaseCopy("User1", "0001");
    // A number made of one space and a NULL number make two more copies; the list entry marked -1
    // must never be collected.
    releaseCopy("User1", " ");
    execute("INSERT INTO Personals (UserID, DocumentID, ManualID, HardCopy) VALUES ('User1', "
            "'A', 'M1', -1)");
    release("User1", "M1", "C", false, "-1");
    const auto copies = [&] {
        return column(*zad->GetRecordset("SELECT COALESCE(CopyNumber, 'none') FROM Personals "
                                         "ORDER BY ReleaseID"));
    };

    // A single space collects only the copy numbered with a space, removing both of its rows.
    EXPECT_TRUE(manual->CollectCopy("M1", "User1", " "));
    EXPECT_EQ(copies(), QStringList({"0001", "0001", "none", "-1"}));
    // An empty number collects the copy with no number, the NULL row, and nothing else.
    EXPECT_TRUE(manual->CollectCopy("M1", "User1", ""));
    EXPECT_EQ(copies(), QStringList({"0001", "0001", "-1"}));
    // Collecting the space-numbered copy again finds no row and raises app error 2521, leaving the
    // rows as they were.
    EXPECT_EQ(errorOf([&] { manual->CollectCopy("M1", "User1", " "); }), DataError::appError(2521));
    EXPECT_EQ(copies(), QStringList({"0001", "0001", "-1"}));
}

TEST_F(ManualTest, RenumberingTouchesOneHardCopyAndRemovingAUserFindsTheEntryWhateverItsNumber)
{
    releaseCopy("User1", "0002");
    releaseCopy("User2", "0002");
    release("User2", "M1", "C", false, "0002"); // a personal-list entry made with a number
    release("User1", "M1", "D", false, "-1");

    // The new number is trimmed to 0009 and goes only to User1's hard copy of M1.
    manual->ChangeCopyNumber("M1", "0002", "  0009 ", "User1");
    EXPECT_EQ(count("Personals", "CopyNumber = '0009' AND UserID = 'User1' AND HardCopy <> 0"), 2);
    EXPECT_EQ(count("Personals", "CopyNumber = '0002'"), 3) << "User2's copy and entry keep it";
    // A blank new number, empty or only spaces, is refused with InvalidArgument and changes no
    // row.
    for (const char *blank : {"", "   "}) {
        EXPECT_EQ(errorOf([&] { manual->ChangeCopyNumber("M1", "0009", blank, "User1"); }),
                  EngineError::InvalidArgument);
    }
    EXPECT_EQ(count("Personals", "CopyNumber = '0009'"), 2);

    // Each user's list entry is removed whatever number it carries, 0002 or -1, while hard copies
    // are kept.
    EXPECT_TRUE(manual->RemoveUser("M1", "User2"));
    EXPECT_TRUE(manual->RemoveUser("M1", "User1"));
    EXPECT_EQ(count("Personals", "HardCopy = 0"), 0);
    EXPECT_EQ(count("Personals", "HardCopy <> 0"), 4) << "the hard copies stay";
}

TEST_F(ManualTest, ContentsAreListedAndMovedInTheManualsOrder)
{
    // Positions run opposite to the letters, so both listings show that order follows Position and
    // not DocumentID.
    setContents("M1", {{"A", 4}, {"B", 3}, {"C", 2}, {"D", 1}});
    EXPECT_EQ(column(*manual->Contents("M1", false), "DocumentID"),
              QStringList({"D", "C", "B", "A"}));
    EXPECT_EQ(column(*manual->Contents("M1", true, true), "DocumentID"),
              QStringList({"D", "C", "B", "A"}));

    // Documents added one after another share a position: they stand in the lists' order,
    // and a move counts places in that order too.
    setContents("M1", {{"C", 100}, {"A", 100}, {"D", 100}, {"B", 100}});
    EXPECT_EQ(column(*manual->Contents("M1", false), "DocumentID"),
              QStringList({"A", "B", "C", "D"}));
    // Places are counted in the listed order A, B, C, D, so C moved to place 2 lands between A and
    // B.
    manual->RepositionContents("M1", "C", 2);
    EXPECT_EQ(column(*manual->Contents("M1", true), "DocumentID"),
              QStringList({"A", "C", "B", "D"}));
    // A still has the lowest stored position after the move.
    EXPECT_EQ(order("M1").first().first, "A");
}

TEST_F(ManualTest, ListsAroundOneManual)
{
    const QString holder = db.addUser("Holder", "", std::nullopt);
    releaseCopy("User1", "0001");
    releaseCopy(holder, "0002");
    release(holder, "M1", "C", false, "-1");
    release(holder, "M1", "D", false, "-1");

    // One row per hard-copy holder: User1 and the holder.
    const auto copies = manual->Copies("M1", false);
    EXPECT_EQ(column(*copies), QStringList({"User1", holder}));
    EXPECT_EQ(manual->Copies("M1", true)->RecordCount(), 2);
    // Only users with list entries appear, here just the holder; for M2, which has none, the
    // detailed form returns no recordset.
    EXPECT_EQ(column(*manual->Users("M1", false)), QStringList{holder});
    // The holder has no profile row and is listed all the same.
    EXPECT_EQ(column(*manual->Users("M1", true), "UserName"), QStringList{"Holder"});
    EXPECT_EQ(manual->Users("M2", true), nullptr);

    EXPECT_EQ(column(*manual->Contents("M1", true), "DocumentID"),
              QStringList({"A", "B", "C", "D"}));
    // The third argument adds the manual's own fields, so ManualID can be read on the row.
    const auto withManual = manual->Contents("M2", true, true);
    EXPECT_EQ(withManual->value("ManualID").toString(), "M2");
    EXPECT_TRUE(manual->HasContents("M2"));
    // Emptying M2's contents turns HasContents false.
    setContents("M2", {});
    EXPECT_FALSE(manual->HasContents("M2"));
}

TEST_F(ManualTest, RecordsFromSelectionsAndStoredQueries)
{
    QString sort, sql, fields;
    // The out-parameters report what was used: the default sort ManualName and all fields.
    const auto all = manual->Records(-1, sort, sql, fields);
    EXPECT_EQ(column(*all, "ManualName"), QStringList({"Quality", "Safety"}));
    EXPECT_EQ(sort, "ManualName");
    EXPECT_EQ(fields, "*");

    // The default stored query "All Manuals" has no criteria.
    sql.clear();
    // Stored query 1 fills sql with its criteria, which are empty.
    EXPECT_EQ(manual->Records(1, sort, sql, fields)->RecordCount(), 2);
    EXPECT_EQ(sql, "");
    // No stored query 0: loading it fails.
    EXPECT_NE(errorOf([&] { manual->Records(); }), 0);

    // The sort is accepted in lower case with DESC, and the chosen fields leave the recordset with
    // just two columns.
    const auto chosen = manual->Records(-1, "manualname DESC", "", "ManualID, Manuals.ManualName");
    EXPECT_EQ(column(*chosen, "ManualName"), QStringList({"Safety", "Quality"}));
    EXPECT_EQ(chosen->FieldCount(), 2);

    // The program's own selection runs as it is.
    EXPECT_EQ(manual->Records(-1, "", "Select * From Manuals Where ManualID = 'M1'")->RecordCount(),
              1);
}

TEST_F(ManualTest, RecordsRefusesWhatIsNotAColumn)
{
    // Each entry is something other than a plain list of Manuals columns, and each is refused with
    // ItemNotFound.
    const char *fields[] = {"ManualName FROM Users --",
                            "(SELECT Password FROM Users)",
                            "NoSuchColumn",
                            "Users.*",
                            "ManualName,",
                            "ManualName DESC"};
    for (const char *f : fields) {
        EXPECT_EQ(errorOf([&] { manual->Records(-1, "", "", f); }), EngineError::ItemNotFound) << f;
    }
    // Each sort is something other than a Manuals column with an optional DESC, and both listing
    // calls refuse it the same way.
    const char *sorts[] = {"ManualName; DROP TABLE Manuals", "1", "ManualName DESC, *",
                           "ManualName COLLATE BINARY"};
    for (const char *s : sorts) {
        EXPECT_EQ(errorOf([&] { manual->Records(-1, s); }), EngineError::ItemNotFound) << s;
        EXPECT_EQ(errorOf([&] { manual->RecordsWithContents(1, s); }), EngineError::ItemNotFound)
            << s;
    }
    // Manuals still has both rows, so none of the refused text ran as SQL.
    EXPECT_EQ(count("Manuals"), 2);
}

TEST_F(ManualTest, RecordsWithContentsInTheManualsOrder)
{
    setContents("M1", {{"A", 4}, {"B", 3}, {"C", 2}, {"D", 1}});
    QString sql, fields;
    // Rows come grouped by manual name, and within a manual in position order, so Safety lists D
    // down to A.
    const auto rows = manual->RecordsWithContents(1, "", sql, fields);
    EXPECT_EQ(fields, "Manuals.* , Documents.*");
    QStringList pairs;
    for (rows->MoveFirst(); !rows->Eof(); rows->MoveNext())
        pairs << rows->value("ManualName").toString() + "/" +
                     rows->value("DocumentTitle").toString();
    EXPECT_EQ(pairs, QStringList({"Quality/Title A", "Safety/Title D", "Safety/Title C",
                                  "Safety/Title B", "Safety/Title A"}));
}

TEST_F(ManualTest, SingleFields)
{
    // The field name is matched regardless of case.
    EXPECT_EQ(manual->Value("M1", "manualname").toString(), "Safety");
    const qint32 id = scalar("SELECT ID FROM Manuals WHERE ManualID = 'M2'").toInt();
    EXPECT_EQ(manual->IDValue(id, "ManualName").toString(), "Quality");
    EXPECT_TRUE(isNull(manual->Value("M1", "ManUser1")));

    // Unknown ids, including the one with quotes, give an empty value rather than an error, unlike
    // an unknown field.
    EXPECT_TRUE(isEmpty(manual->Value("M9", "ManualName")));
    EXPECT_TRUE(isEmpty(manual->Value("M1' OR '1' = '1", "ManualName")));
    EXPECT_TRUE(isEmpty(manual->IDValue(999, "ManualName")));
    EXPECT_EQ(errorOf([&] { manual->Value("M1", "ManualName FROM Users --"); }),
              EngineError::ItemNotFound);

    // SetValue returns an empty value, stores text with quotes as given, and writes nothing for an
    // unknown id.
    EXPECT_TRUE(isEmpty(manual->SetValue("M1", "ManUser3", "It's set")));
    EXPECT_EQ(manual->Value("M1", "ManUser3").toString(), "It's set");
    manual->SetValue("M9", "ManUser3", "x");
    EXPECT_EQ(count("Manuals", "ManUser3 = 'x'"), 0);
}

TEST_F(ManualTest, RefusesWorkBeforeItIsOpened)
{
    // A vuvIVU that was never opened refuses each manual call with ObjectClosed.
    vuvIVU fresh;
    EXPECT_EQ(errorOf([&] { fresh.Manual()->Records(-1); }), EngineError::ObjectClosed);
    EXPECT_EQ(errorOf([&] { fresh.Manual()->GetQuery(1); }), EngineError::ObjectClosed);
    EXPECT_EQ(errorOf([&] { fresh.Manual()->NextCopyNumber("M1"); }), EngineError::ObjectClosed);
}
