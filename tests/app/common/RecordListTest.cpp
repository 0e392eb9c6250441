/*
 * Tests RecordList, which ties a recordset of rows to a login profile and a database. The list
 * reads and stores the query ID, layout and sort order in the profile, builds sort clauses,
 * deletes the current row and moves on, and searches with a wrap-around prompt. Further tests
 * cover how the list finds a caller window that takes picked documents, and how DragState turns a
 * dragged record into MIME data and back. The fixture logs in as Admin and adds four documents,
 * Alpha to Delta, each owned by User1; listOn loads them sorted by title and stands on one.
 */
#include "app/common/RecordList.h"

#include "app/common/DragState.h"
#include "app/common/PickCallbacks.h"
#include "dataserver/vuvIVU.h"
#include "dataserver/vuvIvuDocument.h"
#include "outside/redoda/DataConnection.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/riRozaVaroze.h"
#include "outside/utilities/Utilities.h"
#include "platform/data/DataError.h"
#include "platform/data/Recordset.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/ui/ScriptedMessages.h"

#include <QMimeData>
#include <gtest/gtest.h>

namespace {

class RecordListTest : public ::testing::Test
{
protected:
    RecordListTest()
    {
        session.Login("Admin", "", db.connectionString());
        // The titles get the IDs D0 to D3 in order, so Bravo is D1; each also gets an Owners row,
        // a related row that a delete has to deal with.
        const QStringList titles = {"Alpha", "Bravo", "Charlie", "Delta"};
        for (int i = 0; i < titles.size(); ++i)
            addDocument(QStringLiteral("D%1").arg(i), titles.at(i));
    }

    void addDocument(const QString &id, const QString &title) const
    {
        db.execute("INSERT INTO Documents (DocumentID, DocumentTitle) VALUES (?, ?)", {id, title});
        db.execute("INSERT INTO Owners (UserID, DocumentID) VALUES ('User1', ?)", {id});
    }

    RecordList makeList()
    {
        // Each call builds a fresh list over the same login profile, so a second list reads what
        // an earlier one stored. DocSettings is the setting the layout tests write, and
        // DocumentTitle is the sort used when no valid one is stored.
        return RecordList({"Documents", "DocQueryID", "DocSettings", "DocumentTitle"}, profile(),
                          session.DataServer()->Connection()->database());
    }

    /// The list on every document by title, standing on `title`.
    RecordList listOn(const QString &title)
    {
        RecordList list = makeList();
        list.setRows(session.GetRecordset("SELECT * FROM Documents ORDER BY DocumentTitle"));
        // Find leaves the rows on the first row whose title matches, which is where each test
        // starts.
        list.rows()->Find(Criterion::equals("DocumentTitle", title));
        return list;
    }

    std::shared_ptr<LoginProfile> profile() const { return session.DataServer()->Profile(); }
    int count(const QString &sql) const { return db.scalar(sql).toInt(); }
    QString currentTitle(const RecordList &list) const
    {
        return list.rows()->value("DocumentTitle").toString();
    }

    TestDatabase db;
    vuvIVU session;
};

TEST_F(RecordListTest, AStoredSortOrderIsUsedOnlyWhenItNamesColumns)
{
    // A stored setting is the layout, then "||", then the sort. The sort is kept as written, case
    // and trailing space included, only when it is a comma-separated list of existing columns,
    // each with an optional ASC or DESC. An unknown column, a trailing comma, a second statement,
    // a subquery, a comment or COLLATE each fall back to DocumentTitle.
    const std::pair<QString, QString> cases[] = {
        {"", "DocumentTitle"},
        {"0001500||", "DocumentTitle"},
        {"0001500", "DocumentTitle"}, // no sort order stored with the layout
        {"0001500||DocumentNumber DESC, DocumentTitle ", "DocumentNumber DESC, DocumentTitle "},
        {"0001500||documentnumber asc", "documentnumber asc"},
        {"x||NoSuchColumn", "DocumentTitle"},
        {"x||DocumentTitle, ", "DocumentTitle"},
        {"x||DocumentTitle; DROP TABLE Documents", "DocumentTitle"},
        {"x||(SELECT UserID FROM Users)", "DocumentTitle"},
        {"x||DocumentTitle DESC --", "DocumentTitle"},
        {"x||DocumentTitle COLLATE BINARY", "DocumentTitle"},
    };
    for (const auto &[stored, sort] : cases) {
        SCOPED_TRACE(stored.toStdString());
        // An empty case stands for no stored setting at all.
        profile()->setSetting("DocSettings", stored.isEmpty() ? QVariant() : QVariant(stored));
        RecordList list = makeList();
        list.readProfile();
        EXPECT_EQ(list.cSortOrder, sort);
    }
}

TEST_F(RecordListTest, TheProfileKeepsTheQueryTheLayoutAndTheSortOrder)
{
    RecordList list = makeList();
    list.readProfile();
    EXPECT_EQ(list.nQueryID, 0); // nothing stored

    list.nQueryID = 7;
    list.cSortOrder = "DocumentNumber DESC";
    // storeLayout writes the layout alone, while storeLayoutAndSort appends "||" and the current
    // sort, replacing the earlier value; storeQuery writes nQueryID.
    list.storeLayout("0001500");
    EXPECT_EQ(list.storedLayout(), "0001500");
    list.storeLayoutAndSort("0002000");
    list.storeQuery();

    RecordList again = makeList();
    again.readProfile();
    EXPECT_EQ(again.nQueryID, 7);
    EXPECT_EQ(again.cSortOrder, "DocumentNumber DESC");
    EXPECT_EQ(again.storedLayout(), "0002000||DocumentNumber DESC");
}

TEST_F(RecordListTest, SortClausesFollowTheDisplayOrderAndRefuseMemoFields)
{
    RecordList list = listOn("Alpha");
    EXPECT_EQ(list.sortClause({"DocumentNumber", "DocumentTitle"}, true),
              "DocumentNumber DESC, DocumentTitle DESC");
    EXPECT_EQ(list.sortClause({"DocumentNumber", "DocumentTitle"}, false),
              "DocumentNumber , DocumentTitle ");
    EXPECT_EQ(list.sortClause({}, false), "");
    // Naming DocumentNotes yields no clause at all, not one that leaves that column out.
    EXPECT_EQ(list.sortClause({"DocumentTitle", "DocumentNotes"}, false), std::nullopt);
}

TEST_F(RecordListTest, DeletingMovesToTheNextRowOrTheNewLastRow)
{
    const struct
    {
        const char *deleted;
        const char *current;
    } cases[] = {{"Bravo", "Charlie"}, {"Delta", "Charlie"}, {"Alpha", "Bravo"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.deleted);
        RecordList list = listOn(c.deleted);
        // The callback removes related rows, and there are none here; true means a row is left to
        // stand on. The title is added back afterwards so that each case starts with four rows.
        EXPECT_TRUE(list.deleteCurrent([] {}));
        EXPECT_EQ(currentTitle(list), c.current);
        EXPECT_EQ(list.rows()->RecordCount(), 3);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Documents WHERE DocumentTitle = '%1'")
                            .arg(c.deleted)),
                  0);
        addDocument(QStringLiteral("again-%1").arg(c.deleted), c.deleted);
    }
}

TEST_F(RecordListTest, DeletingTheOnlyRowLeavesNone)
{
    db.execute("DELETE FROM Documents WHERE DocumentTitle <> 'Alpha'");
    RecordList list = listOn("Alpha");
    EXPECT_FALSE(list.deleteCurrent([] {}));
    EXPECT_FALSE(list.hasRows());
}

TEST_F(RecordListTest, ADeleteThatFailsChangesNothing)
{
    // The related rows go first; a refused delete of the row itself must bring them back.
    db.execute("CREATE TRIGGER keep BEFORE DELETE ON Documents BEGIN "
               "SELECT RAISE(ABORT, 'kept'); END");
    RecordList list = listOn("Bravo");
    // The callback deletes D1's related rows before the trigger refuses the document itself; the
    // Owners count shows that removal undone.
    EXPECT_THROW(list.deleteCurrent([&] { session.Document()->Delete("D1", false); }), DataError);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Documents"), 4);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Owners WHERE DocumentID = 'D1'"), 1);

    db.execute("DROP TRIGGER keep");
    RecordList again = listOn("Bravo");
    // The DataError from the callback itself reaches the caller, and no document is removed.
    EXPECT_THROW(again.deleteCurrent([] { throw DataError(1, "test", "refused"); }), DataError);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Documents"), 4);
}

TEST_F(RecordListTest, FindTakesTheTextAsAValue)
{
    // All after "Alpha", where each search starts.
    const std::pair<QString, QString> hostile[] = {
        {"'", "Z O'Brien"}, {"%", "Z 100% Sure"}, {"_", "Z a_b"},
        {"*", "Z Star*"},   {"[", "Z [x] Box"},   {"\"", "Z Say \"Hi\""},
    };
    // Each title contains one character with a special meaning in quoting or pattern matching;
    // finding exactly that title shows that the text is matched literally.
    for (const auto &[text, title] : hostile)
        addDocument("H" + title, title);
    for (const auto &[text, title] : hostile) {
        SCOPED_TRACE(text.toStdString());
        RecordList list = listOn("Alpha");
        ScriptedMessages messages;
        EXPECT_TRUE(list.find(
            Utilities::SearchCriterion("DocumentTitle", Utilities::SearchMatch::Contains, text),
            messages));
        EXPECT_EQ(currentTitle(list), title);
    }
}

TEST_F(RecordListTest, FindWrapsOnceAndThenStandsOnTheFirstRow)
{
    const Criterion alpha = Criterion::like("DocumentTitle", "*lph*");
    ScriptedMessages messages;
    RecordList list = listOn("Charlie");
    // From Charlie the forward search reaches the end without a match, asks to wrap, and on Yes
    // finds Alpha.
    messages.expect("Continue search from beginning of file?", MsgAnswer::Yes);
    EXPECT_TRUE(list.find(alpha, messages));
    EXPECT_EQ(currentTitle(list), "Alpha");

    const Criterion none = Criterion::like("DocumentTitle", "*nothing*");
    // A failed search after wrapping shows the no-records message and leaves the list on the first
    // row.
    messages.expect("Continue search from beginning of file?", MsgAnswer::Yes)
        .expect("Sorry, no records meet your criteria");
    EXPECT_FALSE(list.find(none, messages));
    EXPECT_EQ(currentTitle(list), "Alpha");

    list.rows()->MoveLast();
    // Declining to wrap also leaves the list on the first row, Alpha, not on Delta, where the
    // search began.
    messages.expect("Continue search from beginning of file?", MsgAnswer::No);
    EXPECT_FALSE(list.find(none, messages));
    EXPECT_EQ(currentTitle(list), "Alpha");
    EXPECT_TRUE(messages.done());
}

/// A window that takes picked documents.
class Picker : public QObject, public DocumentPickCallback
{
public:
    // Records each picked document ID in the order it arrives.
    void AddToDocuments(const QString &DocumentID, const QString &) override
    {
        picked << DocumentID;
    }
    QStringList picked;
};

TEST(RecordListPick, OnlyAShownCallerThatTakesDocumentsReceivesThem)
{
    // No caller is set, and the list has no columns, profile or database.
    RecordList list({}, nullptr, nullptr);
    EXPECT_EQ(list.pickTarget<DocumentPickCallback>(), nullptr); // browse mode

    auto *picker = new Picker;
    // A caller is returned only when it is visible and implements the requested callback type.
    list.setCaller(picker, "Add");
    EXPECT_EQ(list.pickTarget<DocumentPickCallback>(), nullptr); // not shown
    picker->setProperty("visible", true);
    EXPECT_EQ(list.pickTarget<DocumentPickCallback>(), picker);
    EXPECT_EQ(list.pickTarget<UserPickCallback>(), nullptr); // takes no users

    delete picker;
    // Deleting the caller clears it from the list, so no dangling pointer is returned.
    EXPECT_EQ(list.frmCalled(), nullptr);
    EXPECT_EQ(list.pickTarget<DocumentPickCallback>(), nullptr);

    QObject other;
    other.setProperty("visible", true);
    // A visible caller that implements no pick callback is still not returned.
    list.setCaller(&other, "Add");
    EXPECT_EQ(list.pickTarget<DocumentPickCallback>(), nullptr);
}

TEST(DragStateTest, ARecordTravelsAsMimeDataOfItsKind)
{
    // The name holds quotes and a newline, to check that they survive the trip.
    const DragState dragged{DragState::Document, "User1010124120000", "O'Brien \"x\"\nline"};
    std::unique_ptr<QMimeData> data(dragged.toMimeData());
    ASSERT_TRUE(data);
    EXPECT_EQ(data->formats(), QStringList{"application/x-tessivo-document"});
    const std::optional<DragState> dropped = DragState::fromMimeData(*data);
    ASSERT_TRUE(dropped);
    EXPECT_EQ(dropped->nDragType, DragState::Document);
    EXPECT_EQ(dropped->cDragID, dragged.cDragID);
    EXPECT_EQ(dropped->cDragName, dragged.cDragName);

    // A default DragState produces no MIME data, and both plain text and kind data without the
    // expected fields give no result.
    EXPECT_EQ(DragState{}.toMimeData(), nullptr);
    QMimeData text;
    text.setText("User1010124120000");
    EXPECT_FALSE(DragState::fromMimeData(text));
    QMimeData broken;
    broken.setData("application/x-tessivo-user", "{\"id\": 3}");
    EXPECT_FALSE(DragState::fromMimeData(broken));
}

} // namespace
