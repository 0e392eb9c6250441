#include "TestDatabase.h"

#include "platform/data/DataError.h"
#include "platform/data/LockWait.h"
#include "platform/data/Recordset.h"
#include "platform/data/Transaction.h"
#include "platform/data/Value.h"

#include <QMap>
#include <functional>

namespace {

/// Records the positions a recordset's signal reports.
template <typename Signal> QList<int> &listen(Recordset &rs, Signal signal, QList<int> &heard)
{
    QObject::connect(&rs, signal, [&heard](auto... position) { heard.append({position...}); });
    return heard;
}

class Recordsets : public TestDatabase
{
protected:
    void SetUp() override
    {
        TestDatabase::SetUp();
        addItems({{"a", "Alpha"}, {"b", "Beta"}, {"c", "Gamma"}});
    }

    std::shared_ptr<Recordset> items(const QString &where = {})
    {
        return db->openRecordset("SELECT * FROM Items " + where + " ORDER BY Code");
    }

    /// Every stored row as "ID:Code:Title", to show that a refused write changed nothing.
    QString contents()
    {
        return db
            ->scalar("SELECT group_concat(ID || ':' || Code || ':' || ifnull(Title, 'Null'), ' ') "
                     "FROM (SELECT * FROM Items ORDER BY ID)")
            .toString();
    }

    /// Makes Items hold `count` rows numbered from 0: Code "0000", "0001", ..., Qty the number.
    void numberedItems(int count)
    {
        db->execute("DELETE FROM Items");
        Transaction t(db);
        for (int i = 0; i < count; ++i)
            db->execute("INSERT INTO Items (Code, Qty) VALUES (?, ?)",
                        {QString::number(i).rightJustified(4, '0'), i});
        t.commit();
    }

    /// The current row's code, or BOF / EOF.
    static QString where(Recordset &rs)
    {
        if (rs.Bof())
            return "BOF";
        if (rs.Eof())
            return "EOF";
        return rs.value("Code").toString();
    }
};

} // namespace

TEST_F(Recordsets, MovesStopAtBothEnds)
{
    auto rs = items();
    EXPECT_EQ(rs->RecordCount(), 3);
    const struct
    {
        std::function<void(Recordset &)> move;
        const char *after; // the current row, or the error number
    } steps[] = {
        {[](Recordset &r) { r.MovePrevious(); }, "BOF"},
        {[](Recordset &r) { r.MovePrevious(); }, "3021"},
        {[](Recordset &r) { r.MoveNext(); }, "a"},
        {[](Recordset &r) { r.MoveLast(); }, "c"},
        {[](Recordset &r) { r.MoveNext(); }, "EOF"},
        {[](Recordset &r) { r.MoveNext(); }, "3021"},
        {[](Recordset &r) { r.Move(-2); }, "b"},
        {[](Recordset &r) { r.Move(10); }, "EOF"},
        {[](Recordset &r) { r.Move(1); }, "3021"},
        {[](Recordset &r) { r.Move(-10); }, "BOF"},
        {[](Recordset &r) { r.Move(2); }, "b"},
        {[](Recordset &r) { r.MoveFirst(); }, "a"},
    };
    for (const auto &step : steps) {
        QString got;
        try {
            step.move(*rs);
            got = where(*rs);
        } catch (const DataError &e) {
            got = QString::number(e.number());
        }
        EXPECT_EQ(got, step.after);
    }
    rs->MoveLast();
    rs->MoveNext();
    EXPECT_DATA_ERROR(rs->value("Code"), EngineError::NoCurrentRecord);
}

TEST_F(Recordsets, EmptySelectionIsAtBothEnds)
{
    auto rs = items("WHERE ID = -1");
    EXPECT_EQ(rs->RecordCount(), 0);
    EXPECT_TRUE(rs->Bof());
    EXPECT_TRUE(rs->Eof());
    rs->MoveFirst();
    rs->MoveLast();
    EXPECT_TRUE(rs->Eof());
    EXPECT_DATA_ERROR(rs->value("Code"), EngineError::NoCurrentRecord);
    EXPECT_DATA_ERROR(rs->setValue("Code", "x"), EngineError::NoCurrentRecord);
}

TEST_F(Recordsets, WalksManyPagesBothWaysInOrder)
{
    numberedItems(1000);
    auto rs = db->openRecordset("SELECT Qty FROM Items ORDER BY Code DESC");
    ASSERT_EQ(rs->RecordCount(), 1000);
    int expected = 999;
    for (; !rs->Eof(); rs->MoveNext())
        ASSERT_EQ(rs->value(0), QVariant(expected--));
    EXPECT_EQ(expected, -1);
    for (rs->MoveLast(); !rs->Bof(); rs->MovePrevious())
        ASSERT_EQ(rs->value(0), QVariant(++expected));
    rs->MoveFirst();
    rs->Move(700);
    EXPECT_EQ(rs->value(0), QVariant(299));
    EXPECT_FALSE(db->inTransaction()); // no read transaction stays open between calls
}

// A page that cannot be read while another session saves is told as a read, and the pages
// already read stay: the rows a list showed still read.
TEST_F(Recordsets, APageReadThatMeetsASaveKeepsThePagesRead)
{
    numberedItems(1300);
    auto rs = db->openRecordset("SELECT Qty FROM Items ORDER BY Code");
    const int pageStarts[] = {0, 256, 512, 768}; // as many pages as the recordset keeps
    for (const int row : pageStarts)
        ASSERT_EQ(rs->valueAt(row, 0), QVariant(row));
    const auto other = Connection::open(path);
    other->execute("BEGIN EXCLUSIVE");
    {
        const LockWait::Scope brief(std::chrono::milliseconds(20));
        try {
            rs->valueAt(1200, 0);
            ADD_FAILURE() << "the page was read under another session's save";
        } catch (const DataError &e) {
            EXPECT_EQ(e.number(), EngineError::Locked);
            EXPECT_TRUE(e.description().startsWith("Couldn't read the database")) << e.what();
        }
        for (const int row : pageStarts)
            EXPECT_EQ(rs->valueAt(row + 1, 0), QVariant(row + 1));
    }
    other->execute("ROLLBACK");
    EXPECT_EQ(rs->valueAt(1200, 0), QVariant(1200));
}

TEST_F(Recordsets, CounterIsReadableBeforeUpdate)
{
    auto rs = items("WHERE ID = -1");
    QList<int> inserted;
    listen(*rs, &Recordset::rowInserted, inserted);
    rs->AddNew();
    EXPECT_EQ(rs->value("ID"), QVariant(4));
    EXPECT_EQ(rs->RecordCount(), 1);
    EXPECT_FALSE(rs->Eof());
    EXPECT_TRUE(isNull(rs->value("Title")));
    rs->setValue("Code", "d");
    rs->Update();
    EXPECT_EQ(rs->value("Code"), QVariant("d")); // stays on the new row
    EXPECT_EQ(db->scalar("SELECT Code FROM Items WHERE ID = 4"), QVariant("d"));

    rs->AddNew();
    EXPECT_EQ(rs->value("ID"), QVariant(5));
    rs->CancelUpdate();
    EXPECT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->value("Code"), QVariant("d"));
    // A cancelled row's counter is not used again, by anyone.
    db->execute("INSERT INTO Items (Code) VALUES ('e')");
    EXPECT_EQ(db->lastInsertId(), 6);
    EXPECT_EQ(inserted.count(), 2);
}

TEST_F(Recordsets, ShortListReadsRowsAddedAfterOpen)
{
    auto rs = items("WHERE Code = 'a'"); // a one-row list
    for (const char *code : {"z", "y"}) {
        rs->AddNew();
        rs->setValue("Code", code);
        rs->Update();
    }
    QStringList codes;
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
        codes << rs->value("Code").toString();
    EXPECT_EQ(codes, QStringList({"a", "z", "y"}));
}

TEST_F(Recordsets, WritesInsideACallersTransactionRollBackWithIt)
{
    {
        Transaction t(db);
        auto rs = items();
        rs->AddNew();
        rs->setValue("Code", "d");
        rs->Update();
        rs->MoveFirst();
        rs->Delete();
    }
    EXPECT_EQ(contents(), "1:a:Alpha 2:b:Beta 3:c:Gamma");
}

TEST_F(Recordsets, RowsAddedInARolledBackTransactionLeaveTheRecordset)
{
    auto rs = items();
    QList<int> removed;
    listen(*rs, &Recordset::rowRemoved, removed);
    const auto add = [&](const QString &code) {
        rs->AddNew();
        rs->setValue("Code", code);
        rs->Update();
    };
    {
        Transaction outer(db);
        add("d");
        {
            Transaction inner(db); // a savepoint
            add("e");
        }
        EXPECT_EQ(rs->RecordCount(), 4) << "the savepoint undid only e";
        EXPECT_EQ(removed, QList<int>({4}));
    }
    EXPECT_EQ(rs->RecordCount(), 3);
    EXPECT_EQ(removed, QList<int>({4, 3}));
    QStringList codes;
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
        codes << rs->value("Code").toString();
    EXPECT_EQ(codes, QStringList({"a", "b", "c"}));
    {
        Transaction kept(db);
        add("f");
        kept.commit();
    }
    EXPECT_EQ(rs->RecordCount(), 4);
}

// A row stored and read again inside a transaction that then rolls back reads as it stands,
// so that a later edit of it is not refused as if another session had changed it.
TEST_F(Recordsets, RowsChangedInARolledBackTransactionReadAsStoredAgain)
{
    auto rs = items();
    QList<int> changed;
    listen(*rs, &Recordset::rowChanged, changed);
    {
        Transaction outer(db);
        rs->MoveNext();
        rs->setValue("Title", "Kept");
        rs->Update();
        {
            Transaction inner(db); // a savepoint
            rs->setValue("Title", "Undone");
            rs->Update();
            EXPECT_EQ(rs->value("Title"), QVariant("Undone"));
        }
        EXPECT_EQ(rs->value("Title"), QVariant("Kept")) << "the savepoint undid only its change";
        changed.clear();
    }
    EXPECT_EQ(rs->value("Title"), QVariant("Beta"));
    EXPECT_EQ(changed, QList<int>({1}));
    rs->setValue("Title", "Later");
    rs->Update();
    EXPECT_EQ(contents(), "1:a:Alpha 2:b:Later 3:c:Gamma");
}

TEST_F(Recordsets, EditIsStoredOnMoveAndDroppedOnCancel)
{
    auto rs = items();
    rs->setValue("Title", "First");
    EXPECT_TRUE(rs->isEditing());
    EXPECT_EQ(rs->value("title"), QVariant("First")); // the pending value
    rs->MoveNext();
    rs->setValue("Title", "Second");
    rs->CancelUpdate();
    EXPECT_EQ(rs->value("Title"), QVariant("Beta"));
    rs->Fields("Title").setValue("Third");
    rs->Find(Criterion::equals("Code", "c"));
    rs->setValue("Title", "Closed");
    rs->Close();
    EXPECT_EQ(contents(), "1:a:First 2:b:Third 3:c:Closed");
    EXPECT_DATA_ERROR(rs->RecordCount(), EngineError::ObjectClosed);
}

TEST_F(Recordsets, DeleteThenMoveGoesOn)
{
    auto rs = items();
    rs->MoveNext();
    rs->Delete();
    EXPECT_EQ(rs->RecordCount(), 2);
    EXPECT_DATA_ERROR(rs->value("Code"), EngineError::NoCurrentRecord);
    rs->MoveNext();
    EXPECT_EQ(rs->value("Code"), QVariant("c"));
    rs->Delete();
    rs->MovePrevious();
    EXPECT_EQ(rs->value("Code"), QVariant("a"));

    // Removing every row, first to last.
    addItems({{"d", "x"}, {"e", "x"}});
    rs = items();
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
        rs->Delete();
    EXPECT_EQ(rs->RecordCount(), 0);
    EXPECT_EQ(db->scalar("SELECT count(*) FROM Items"), QVariant(0));
}

TEST_F(Recordsets, BookmarkReturnsToItsRow)
{
    auto rs = items();
    rs->MoveNext();
    const QVariant mark = rs->Bookmark();
    rs->MoveLast();
    rs->setBookmark(mark);
    EXPECT_EQ(rs->value("Code"), QVariant("b"));
    rs->MoveFirst();
    rs->Delete(); // positions shift, bookmarks don't
    rs->MoveLast();
    rs->setBookmark(mark);
    EXPECT_EQ(rs->value("Code"), QVariant("b"));
    rs->Delete();
    EXPECT_DATA_ERROR(rs->setBookmark(mark), EngineError::NoCurrentRecord);
}

TEST_F(Recordsets, FindSearchesForwardFromTheCurrentRow)
{
    db->execute("UPDATE Items SET Qty = ID * 10");
    auto rs = items();
    const struct
    {
        Criterion criterion;
        const char *found;
    } cases[] = {
        {Criterion::equals("Code", "B"), "b"},    // text, other letter case
        {Criterion::equals("Code", "b"), "b"},    // the current row counts
        {Criterion::equals("Qty", 30), "c"},      // number
        {Criterion::equals("Qty", "30"), "c"},    // number given as text
        {Criterion::like("Title", "*AMM*"), "c"}, // * and ?
        {Criterion::equals("Code", "a"), "EOF"},  // only forward
        {Criterion::like("Title", "%l_ha"), "a"}, // % and _, after MoveFirst
        {Criterion::equals("code", "b") && Criterion::equals("Title", "Beta"), "b"},
        {Criterion::equals("Code", "b") && Criterion::equals("Title", "Gamma"), "EOF"},
        {Criterion::greater("Qty", "15"), "b"},     // number by value, after MoveFirst
        {Criterion::less("Title", "GAMMA"), "b"},   // text without regard to case
        {Criterion::greater("Title", "beta"), "c"}, // equal is not greater
        {Criterion::less("Qty", 10), "EOF"},
        {Criterion::equals("Code", "z") || Criterion::like("Title", "g*"), "c"}, // either
        {Criterion::equals("Code", "z") || Criterion::equals("Title", "z"), "EOF"},
        // (b or c) and Gamma, after MoveFirst
        {(Criterion::equals("Code", "b") || Criterion::equals("Code", "c")) &&
             Criterion::equals("Title", "Gamma"),
         "c"},
    };
    for (const auto &c : cases) {
        if (rs->Eof())
            rs->MoveFirst();
        rs->Find(c.criterion);
        EXPECT_EQ(where(*rs), c.found);
    }
    EXPECT_DATA_ERROR(rs->Find(Criterion::equals("Nope", 1)), EngineError::ItemNotFound);
}

TEST_F(Recordsets, FindSkipsRowsAndSearchesBothWays)
{
    addItems({{"d", "Beta"}, {"e", "Alpha"}}); // a Alpha, b Beta, c Gamma, d Beta, e Alpha
    using Direction = Recordset::SearchDirection;
    const Criterion beta = Criterion::equals("Title", "beta");
    const struct
    {
        const char *from; // the current row, BOF or EOF
        int skip;
        Direction direction;
        const char *found;
    } cases[] = {
        {"b", 0, Direction::Forward, "b"},      {"b", 1, Direction::Forward, "d"},
        {"d", 1, Direction::Forward, "EOF"},    {"EOF", 1, Direction::Forward, "EOF"},
        {"BOF", 1, Direction::Forward, "b"},    {"d", 0, Direction::Backward, "d"},
        {"d", 1, Direction::Backward, "b"},     {"b", 1, Direction::Backward, "BOF"},
        {"EOF", 1, Direction::Backward, "d"},   {"EOF", 0, Direction::Backward, "d"},
        {"BOF", 1, Direction::Backward, "BOF"}, {"e", 3, Direction::Backward, "b"},
    };
    auto rs = items();
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("from %1, skip %2, %3")
                         .arg(c.from)
                         .arg(c.skip)
                         .arg(c.direction == Direction::Forward ? "forward" : "backward")
                         .toStdString());
        rs->MoveFirst();
        if (QString(c.from) == "BOF")
            rs->MovePrevious();
        else if (QString(c.from) == "EOF")
            rs->MoveLast(), rs->MoveNext();
        else
            rs->Find(Criterion::equals("Code", c.from));
        rs->Find(beta, c.skip, c.direction);
        EXPECT_EQ(where(*rs), c.found);
    }

    // A deleted row stands between its neighbours: skipping it forward reaches the row after
    // it, searching backward starts at the row before it.
    rs->MoveFirst();
    rs->Find(Criterion::equals("Code", "c"));
    rs->Delete();
    rs->Find(beta, 1, Direction::Forward);
    EXPECT_EQ(where(*rs), "d");
    rs->Delete();
    rs->Find(beta, 0, Direction::Backward);
    EXPECT_EQ(where(*rs), "b");

    // An unknown field fails before the recordset moves.
    rs->MoveLast();
    EXPECT_DATA_ERROR(rs->Find(Criterion::equals("Nope", 1), 1, Direction::Backward),
                      EngineError::ItemNotFound);
    EXPECT_EQ(where(*rs), "e");
}

TEST_F(Recordsets, FieldsByNameIgnoreLetterCase)
{
    auto rs = items();
    EXPECT_EQ(rs->Fields("code").Value(), QVariant("a"));
    EXPECT_EQ(rs->value("TITLE"), QVariant("Alpha"));
    EXPECT_DATA_ERROR(rs->Fields("Cod"), EngineError::ItemNotFound);
    EXPECT_DATA_ERROR(rs->Fields(10), EngineError::ItemNotFound);
    ASSERT_EQ(rs->FieldCount(), 10);
    const Field title = rs->Fields(2);
    EXPECT_EQ(title.Name(), "Title");
    EXPECT_EQ(title.Type(), FieldType::Text);
    EXPECT_EQ(title.DefinedSize(), 50);
    EXPECT_EQ(title.Attributes(), FieldAttribute::Variable);
    EXPECT_EQ(rs->Fields("id").Attributes(), FieldAttribute::Counter);
}

TEST_F(Recordsets, FirstOfEqualFieldNamesIsTheOneNamed)
{
    // As "Table1.*, Table2.*" over a join gives two columns of one name.
    auto rs = db->openRecordset("SELECT Code AS Title, Title FROM Items ORDER BY Code");
    EXPECT_EQ(rs->value("Title"), QVariant("a"));
    EXPECT_EQ(rs->value("TITLE"), QVariant("a"));
}

TEST_F(Recordsets, NullIsDistinctFromEmptyText)
{
    auto rs = items();
    rs->setValue("Title", QVariant()); // Empty stores Null
    rs->Update();
    EXPECT_TRUE(isNull(rs->value("Title")));
    EXPECT_FALSE(isEmpty(rs->value("Title")));
    EXPECT_TRUE(isNull(db->scalar("SELECT Title FROM Items WHERE Code = 'a'")));
}

TEST_F(Recordsets, ValuesAreConvertedByTheFieldsType)
{
    auto rs = items();
    rs->setValue("Active", true);
    rs->setValue("Qty", "12");
    rs->setValue("Amount", 2.5);
    rs->setValue("Weight", 0.1);
    rs->setValue("Due", "2/29/2024");
    rs->setValue("Data", QByteArray("\0\1", 2));
    rs->setValue("Notes", 42);
    rs->Update();
    EXPECT_EQ(db->scalar("SELECT Active || ' ' || Qty || ' ' || Due || ' ' || typeof(Notes) "
                         "FROM Items WHERE Code = 'a'"),
              QVariant("-1 12 2024-02-29 00:00:00 text"));
    EXPECT_EQ(db->scalar("SELECT Weight FROM Items WHERE Code = 'a'"), QVariant(double(0.1f)));

    rs->MoveFirst(); // read back from storage
    EXPECT_EQ(rs->value("Active"), QVariant(true));
    EXPECT_EQ(rs->value("Qty"), QVariant(12));
    EXPECT_EQ(rs->value("Amount"), QVariant(2.5));
    EXPECT_EQ(rs->value("Weight"), QVariant(0.1f));
    EXPECT_EQ(rs->value("Due"), QVariant(QDateTime(QDate(2024, 2, 29), QTime(0, 0))));
    EXPECT_EQ(rs->value("Data"), QVariant(QByteArray("\0\1", 2)));
    EXPECT_EQ(rs->value("Notes"), QVariant("42"));
    rs->setValue("Active", 0);
    rs->setValue("Qty", 2.5); // halves round to even
    EXPECT_EQ(rs->value("Active"), QVariant(false));
    EXPECT_EQ(rs->value("Qty"), QVariant(2));
}

TEST_F(Recordsets, RefusedWritesLeaveTheDataAsItWas)
{
    const QString before = contents();
    const struct
    {
        const char *field;
        QVariant value;
        qint32 number;
    } cases[] = {
        {"Nope", 1, EngineError::ItemNotFound},
        {"Qty", "many", EngineError::TypeMismatch},
        {"Due", "2/30/2024", EngineError::TypeMismatch},
        {"Qty", 40000, EngineError::Overflow},
        {"ID", 9, EngineError::FieldNotUpdatable},
        {"Title", "", EngineError::ZeroLengthText},
        {"Title", QString(51, 'x'), EngineError::FieldTooSmall},
        {"Code", "B", EngineError::DuplicateKey},
        {"Code", nullValue(), EngineError::NullInRequiredField},
    };
    for (const auto &c : cases) {
        auto rs = items();
        EXPECT_DATA_ERROR(
            {
                rs->setValue(c.field, c.value);
                rs->MoveNext(); // stores the edit
            },
            c.number);
        EXPECT_EQ(rs->position(), 0) << c.field; // a refused store doesn't move
        rs->CancelUpdate();
    }
    EXPECT_EQ(contents(), before);

    auto rs = items();
    rs->AddNew();
    rs->setValue("Code", "a");
    EXPECT_DATA_ERROR(rs->Update(), EngineError::DuplicateKey);
    EXPECT_TRUE(rs->isEditing()); // the new row can still be mended
    rs->setValue("Code", "z");
    rs->Update();
    EXPECT_EQ(db->scalar("SELECT count(*) FROM Items"), QVariant(4));
}

TEST_F(Recordsets, SelectionsOverJoinsAreReadOnly)
{
    db->execute("INSERT INTO Tags (Name, ItemID) VALUES ('red', 1), ('blue', 1), ('red', 3)");
    const char *readOnly[] = {
        "SELECT i.Code, t.Name FROM Items i JOIN Tags t ON t.ItemID = i.ID ORDER BY t.Name",
        "SELECT DISTINCT Name FROM Tags",
        "SELECT Name, count(*) AS N FROM Tags GROUP BY Name",
        "SELECT Code, Qty + 1 FROM Items",
    };
    for (const char *sql : readOnly) {
        auto rs = db->openRecordset(sql);
        EXPECT_FALSE(rs->isUpdatable()) << sql;
        EXPECT_GT(rs->RecordCount(), 0);
        EXPECT_DATA_ERROR(rs->setValue(0, "x"), EngineError::NotUpdatable);
        EXPECT_DATA_ERROR(rs->AddNew(), EngineError::NotUpdatable);
    }
    auto join = db->openRecordset(readOnly[0]);
    EXPECT_EQ(join->RecordCount(), 3);
    join->MoveLast();
    EXPECT_EQ(join->value("name"), QVariant("red"));
    auto grouped = db->openRecordset(readOnly[2]);
    EXPECT_EQ(grouped->value("N"), QVariant(1));

    // One table under an alias, sorted by a result column, stays updatable.
    auto aliased = db->openRecordset("SELECT i.Code AS C, i.Title FROM Items AS i ORDER BY C DESC");
    EXPECT_TRUE(aliased->isUpdatable());
    EXPECT_EQ(aliased->value("C"), QVariant("c"));
    aliased->setValue("Title", "G");
    aliased->Update();
    EXPECT_EQ(db->scalar("SELECT Title FROM Items WHERE Code = 'c'"), QVariant("G"));
    auto byNumber = db->openRecordset("SELECT Title, Code FROM Items ORDER BY 2 DESC");
    EXPECT_EQ(byNumber->value("Code"), QVariant("c"));
}

TEST_F(Recordsets, OpenRefusesMissingTablesAndBadStatements)
{
    EXPECT_DATA_ERROR(db->openRecordset("SELECT * FROM Missing"), EngineError::TableNotFound);
    EXPECT_DATA_ERROR(db->openRecordset("SELECT * FROM Items WHERE"), EngineError::EngineFailure);
    EXPECT_DATA_ERROR(db->openRecordset("DELETE FROM Items"), EngineError::InvalidArgument);
    EXPECT_EQ(db->scalar("SELECT count(*) FROM Items"), QVariant(3));
}

TEST_F(Recordsets, KeysetIsFixedAtOpen)
{
    // The first page is read at open; rows after it are read when visited,
    // so a row another session deletes there reads as deleted.
    for (int i = 0; i < 300; ++i)
        addItems({{QStringLiteral("n%1").arg(i, 3, 10, QLatin1Char('0')), {}}});
    auto rs = items(); // a, b, c, n000 .. n299
    auto other = Connection::open(path);
    other->execute("INSERT INTO Items (Code) VALUES ('aa')");
    other->execute("DELETE FROM Items WHERE Code IN ('b', 'n290')");
    EXPECT_EQ(rs->RecordCount(), 303);
    rs->MoveNext();
    EXPECT_EQ(rs->value("Code"), QVariant("b")); // as read at open
    rs->Move(292);
    EXPECT_DATA_ERROR(rs->value("Code"), EngineError::RecordDeleted);
    rs->MovePrevious();
    rs->Find(Criterion::like("Code", "n29?")); // from n289, skipping the deleted row
    EXPECT_EQ(rs->value("Code"), QVariant("n291"));
}

TEST_F(Recordsets, ValueAtReadsAnyRowWithoutMovingOrStoring)
{
    for (int i = 0; i < 300; ++i)
        addItems({{QStringLiteral("n%1").arg(i, 3, 10, QLatin1Char('0')), {}}});
    auto rs = items(); // a, b, c, n000 .. n299
    QList<int> moved;
    listen(*rs, &Recordset::currentChanged, moved);
    rs->MoveNext();
    moved.clear();
    rs->setValue("Title", "Edited");
    db->execute("DELETE FROM Items WHERE Code = 'n280'"); // on a page not read yet

    EXPECT_EQ(rs->valueAt(302, "Code"), QVariant("n299"));
    EXPECT_EQ(rs->valueAt(0, 2), QVariant("Alpha"));
    EXPECT_EQ(rs->valueAt(1, "title"), QVariant("Edited")); // the pending edit
    EXPECT_DATA_ERROR(rs->valueAt(283, "Code"), EngineError::RecordDeleted);
    EXPECT_DATA_ERROR(rs->valueAt(303, "Code"), EngineError::NoCurrentRecord);
    EXPECT_DATA_ERROR(rs->valueAt(-1, "Code"), EngineError::NoCurrentRecord);
    EXPECT_DATA_ERROR(rs->valueAt(0, "Nothing"), EngineError::ItemNotFound);

    EXPECT_EQ(rs->position(), 1);
    EXPECT_TRUE(moved.isEmpty());
    EXPECT_TRUE(rs->isEditing());
    EXPECT_EQ(db->scalar("SELECT Title FROM Items WHERE Code = 'b'"), QVariant("Beta"));

    rs->AddNew();
    rs->setValue("Code", "new");
    EXPECT_EQ(rs->valueAt(303, "Code"), QVariant("new"));
}

// Fields of every row, read alone: over the table for most of its rows, by seeking the rows
// otherwise, and from memory for a selection read whole. A row another session deleted is passed
// over, and the current row stays; a copy holds the rows as stored then.
TEST_F(Recordsets, ReadFieldsGivesEveryRowsValuesWithoutMoving)
{
    numberedItems(1000);
    const char *selections[] = {
        "SELECT * FROM Items",                               // the whole table in rowid order
        "SELECT * FROM Items ORDER BY Code DESC",            // the whole table in another order
        "SELECT * FROM Items WHERE Qty BETWEEN 300 AND 399", // a part of it
        "SELECT DISTINCT Code, Qty FROM Items",              // read whole at open
    };
    for (const char *selection : selections) {
        SCOPED_TRACE(selection);
        const auto rs = db->openRecordset(selection);
        QMap<int, QVariantList> expected;
        for (int position = 0; position < rs->RecordCount(); ++position)
            expected.insert(position,
                            {rs->valueAt(position, "Qty"), rs->valueAt(position, "Code")});
        rs->Move(5);
        const bool readAtOpen = QString(selection).contains("DISTINCT");
        Connection::open(path)->execute("DELETE FROM Items WHERE Code = '0350'");
        db->execute("UPDATE Items SET Qty = -1 WHERE Code = '0351'");
        for (auto row = expected.begin(); !readAtOpen && row != expected.end();) {
            if (row->at(1) == "0351")
                (*row)[0] = -1;
            row = row->at(1) == "0350" ? expected.erase(row) : std::next(row);
        }

        QMap<int, QVariantList> read;
        rs->readFields({rs->indexOf("Qty"), rs->indexOf("Code")},
                       [&read](int position, const QVariantList &values) {
                           EXPECT_FALSE(read.contains(position));
                           read.insert(position, values);
                       });
        EXPECT_EQ(read, expected);
        EXPECT_EQ(rs->position(), 5);

        const auto copy = rs->copyFields({rs->indexOf("Code")});
        ASSERT_EQ(copy->RecordCount(), expected.size());
        EXPECT_EQ(copy->FieldCount(), 1);
        EXPECT_EQ(copy->valueAt(0, 0), expected.first().at(1));
        EXPECT_EQ(copy->valueAt(copy->RecordCount() - 1, "Code"), expected.last().at(1));
        EXPECT_EQ(rs->position(), 5);

        db->execute("INSERT INTO Items (Code, Qty) VALUES ('0350', 350)");
        db->execute("UPDATE Items SET Qty = 351 WHERE Code = '0351'");
    }
    EXPECT_DATA_ERROR(db->openRecordset("SELECT * FROM Items")->readFields({99}, {}),
                      EngineError::ItemNotFound);
}

TEST_F(Recordsets, ObserversHearMovesAndChanges)
{
    auto rs = items();
    QList<int> moved, changed, inserted, removed;
    listen(*rs, &Recordset::currentChanged, moved);
    listen(*rs, &Recordset::rowChanged, changed);
    listen(*rs, &Recordset::rowInserted, inserted);
    listen(*rs, &Recordset::rowRemoved, removed);
    rs->setValue("Title", "x");
    rs->MoveNext();
    rs->Delete();
    rs->AddNew();
    rs->CancelUpdate();
    EXPECT_EQ(moved.size(), 4);
    EXPECT_EQ(changed, QList<int>({0}));
    EXPECT_EQ(removed, QList<int>({1, 2}));
    EXPECT_EQ(inserted, QList<int>({2}));
}

TEST(InMemoryRecordset, HoldsRowsFromAFieldList)
{
    auto rs = Recordset::inMemory({FieldInfo::make("Subject", FieldType::Text, 5),
                                   FieldInfo::make("Done", FieldType::Boolean)});
    EXPECT_TRUE(rs->Eof());
    rs->AddNew();
    rs->setValue("subject", "one");
    rs->setValue("Done", "True");
    rs->Update();
    rs->AddNew();
    rs->setValue("Subject", "too long");
    const DataError tooLong = dataErrorOf([&] { rs->Update(); });
    EXPECT_EQ(tooLong.number(), EngineError::FieldTooSmall);
    EXPECT_EQ(tooLong.description(),
              "The text for the field 'Subject' is too long: it holds at most 5 characters.");
    rs->setValue("Subject", "two");
    rs->MoveFirst();
    EXPECT_EQ(rs->RecordCount(), 2);
    EXPECT_EQ(rs->value("Done"), QVariant(true));
    rs->MoveNext();
    EXPECT_EQ(rs->value("Subject"), QVariant("two"));
    EXPECT_TRUE(isNull(rs->value("Done")));
    rs->MoveFirst();
    rs->Delete();
    rs->MoveNext();
    EXPECT_EQ(rs->value("Subject"), QVariant("two"));
    EXPECT_EQ(rs->RecordCount(), 1);
}

TEST_F(Recordsets, EditOfFieldsAnotherSessionChangedIsRefused)
{
    // Two sessions read row b; the other one changes its title.
    auto rs = items();
    rs->MoveNext();
    auto other = Connection::open(path);
    other->execute("UPDATE Items SET Title = 'Theirs' WHERE Code = 'b'");

    // Setting a field to the value read is no change: their title stays, the notes are stored.
    rs->setValue("Title", "Beta");
    rs->setValue("Notes", "Mine");
    rs->Update();
    EXPECT_EQ(db->scalar("SELECT Title || '/' || Notes FROM Items WHERE Code = 'b'"),
              QVariant("Theirs/Mine"));
    EXPECT_EQ(rs->value("Title"), QVariant("Theirs")); // read again after the store

    // A field changed on both sides is refused, letter case counting, on Update or on a move;
    // the edit is dropped and the row reads as it now stands.
    const struct
    {
        const char *theirs;
        std::function<void(Recordset &)> store;
    } cases[] = {{"THEIRS", [](Recordset &r) { r.Update(); }},
                 {"Other", [](Recordset &r) { r.MoveNext(); }}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.theirs);
        auto mine = items();
        mine->MoveNext();
        EXPECT_EQ(mine->value("Title"), QVariant("Theirs"));
        other->execute("UPDATE Items SET Title = ?, Notes = 'Theirs' WHERE Code = 'b'",
                       {QString::fromLatin1(c.theirs)});
        QList<int> changed;
        listen(*mine, &Recordset::rowChanged, changed);
        mine->setValue("Title", "Mine");
        mine->setValue("Qty", 7);
        EXPECT_DATA_ERROR(c.store(*mine), EngineError::WriteConflict);
        EXPECT_FALSE(mine->isEditing());
        EXPECT_EQ(changed, QList<int>{1});
        EXPECT_EQ(mine->value("Title"), QVariant(c.theirs));
        EXPECT_EQ(mine->value("Notes"), QVariant("Theirs"));
        EXPECT_TRUE(isNull(db->scalar("SELECT Qty FROM Items WHERE Code = 'b'")));
        mine->Close(); // nothing pending: nothing stored later
        other->execute("UPDATE Items SET Title = 'Theirs' WHERE Code = 'b'");
    }
}

// A caller that read the row earlier (a window) hands its values read to the store: the
// recordset's own copy, read again after any store, is not what the caller's user saw.
TEST_F(Recordsets, AnEditComparesWithTheValuesItsCallerRead)
{
    auto rs = items();
    rs->MoveNext();
    const QVariantMap seen{{"Title", "Beta"}, {"Notes", nullValue()}};
    auto other = Connection::open(path);
    other->execute("UPDATE Items SET Title = 'Theirs' WHERE Code = 'b'");
    rs->Resync(); // the recordset now holds their title, the caller still shows Beta

    // The caller's title is the one it read: no change, theirs stays.
    rs->setValue("Title", "Beta");
    rs->setValue("Notes", "Mine");
    rs->Update(seen);
    EXPECT_EQ(db->scalar("SELECT Title || '/' || Notes FROM Items WHERE Code = 'b'"),
              QVariant("Theirs/Mine"));

    // A title the caller changed over one it never saw is refused; the very value they stored
    // is no conflict.
    rs->setValue("Title", "Mine");
    EXPECT_DATA_ERROR(rs->Update(seen), EngineError::WriteConflict);
    EXPECT_EQ(db->scalar("SELECT Title FROM Items WHERE Code = 'b'"), QVariant("Theirs"));
    rs->setValue("Title", "Theirs");
    rs->setValue("Notes", "Again");
    rs->Update({{"Title", "Beta"}, {"Notes", "Mine"}});
    EXPECT_EQ(db->scalar("SELECT Title || '/' || Notes FROM Items WHERE Code = 'b'"),
              QVariant("Theirs/Again"));
}

TEST_F(Recordsets, ResyncReadsTheCurrentRowAsStored)
{
    auto rs = items();
    rs->MoveNext();
    EXPECT_EQ(rs->value("Title"), QVariant("Beta"));
    auto other = Connection::open(path);
    other->execute("UPDATE Items SET Title = 'Theirs' WHERE Code = 'b'");
    EXPECT_EQ(rs->value("Title"), QVariant("Beta")); // the page read at open
    QList<int> changed;
    listen(*rs, &Recordset::rowChanged, changed);
    rs->Resync();
    EXPECT_EQ(rs->value("Title"), QVariant("Theirs"));
    EXPECT_EQ(changed, QList<int>{1});

    other->execute("DELETE FROM Items WHERE Code = 'b'");
    EXPECT_DATA_ERROR(rs->Resync(), EngineError::RecordDeleted);
}
