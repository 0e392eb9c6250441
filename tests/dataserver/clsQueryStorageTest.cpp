// Loading stored queries from their rows and saving them back, with each kind's own rules.
#include "QueryDatabase.h"

#include "dataserver/clsDocumentQuery.h"
#include "dataserver/clsManualQuery.h"
#include "dataserver/clsUserQuery.h"

#include "platform/data/Value.h"

using QueryStorage = QueryDatabase;

TEST_F(QueryStorage, DocumentQueryLoadsEveryColumnAndNullsForNoRow)
{
    const qint64 id =
        insert("DocumentQuerys", {{"QueryName", "Mine"}, {"DocType", 0}, {"WorkingQuery", true}});
    clsDocumentQuery query;
    query.LoadQuery(*queryRow("DocumentQuerys", id));
    EXPECT_EQ(query.GetQueryValue("queryname"), "Mine");
    EXPECT_TRUE(isNull(query.GetQueryValue("OwnerID")));
    EXPECT_EQ(query.GetQueryValue("WorkingQuery"), true);
    EXPECT_EQ(query.id(), id);
    EXPECT_EQ(query.JetSQL(), "Where Controlled <> 0");
    EXPECT_EQ(errorOf([&] { query.LoadQuery(*queryRow("DocumentQuerys", id)); }), 457);

    clsDocumentQuery none;
    none.LoadQuery(*queryRow("DocumentQuerys", -1));
    for (const QString &column : SchemaDefinition::table("DocumentQuerys")->fieldNames())
        EXPECT_TRUE(isNull(none.GetQueryValue(column))) << column.toStdString();
    EXPECT_EQ(none.JetSQL(), "");
    EXPECT_EQ(none.CrystalSQL(), "");
    EXPECT_EQ(none.id(), 0);
}

TEST_F(QueryStorage, ManualQueryLoadStartsEmpty)
{
    const qint64 id =
        insert("ManualQuerys", {{"QueryName", "M"}, {"Field1", "Q"}, {"Field1Key", "0"}});
    clsManualQuery query;
    query.SetQueryValue("Extra", 1);
    query.LoadQuery(*queryRow("ManualQuerys", id));
    EXPECT_FALSE(query.GetQueryValue("Extra").isValid());
    query.LoadQuery(*queryRow("ManualQuerys", id)); // may be repeated
    EXPECT_EQ(query.JetSQL(), "Where ManualName COLLATE UNICODE_NOCASE = 'Q'");
    EXPECT_EQ(query.id(), id);
    EXPECT_NE(errorOf([&] { clsManualQuery().LoadQuery(*queryRow("ManualQuerys", -1)); }), 0);
}

// The document query stores the empty text as Null and keeps blanks; the manual query stores
// anything blank as Null. Neither writes QueryID, and names that are no column are not saved.
TEST_F(QueryStorage, DocumentAndManualSaveRules)
{
    struct Case
    {
        QVariant value;
        QVariant documentStores;
        QVariant manualStores;
    };
    const Case cases[] = {
        {"", nullValue(), nullValue()},
        {"   ", "   ", nullValue()},
        {nullValue(), nullValue(), nullValue()},
        {QVariant(), nullValue(), nullValue()},
        {" x ", " x ", " x "},
        {"it's", "it's", "it's"},
    };
    for (const Case &c : cases) {
        const qint64 docId = insert("DocumentQuerys", {{"QueryName", "D"}, {"Field2", "old"}});
        clsDocumentQuery doc;
        auto rs = queryRow("DocumentQuerys", docId);
        doc.LoadQuery(*rs);
        doc.SetQueryValue("Field2", c.value);
        doc.SetQueryValue("QueryID", 999);
        doc.SetQueryValue("NotAColumn", "x");
        doc.SaveQuery(*rs);
        EXPECT_EQ(stored("DocumentQuerys", docId, "Field2"), c.documentStores);
        EXPECT_EQ(stored("DocumentQuerys", docId, "QueryName"), "D");

        const qint64 manId = insert("ManualQuerys", {{"QueryName", "M"}, {"Field2", "old"}});
        clsManualQuery man;
        auto mrs = queryRow("ManualQuerys", manId);
        man.LoadQuery(*mrs);
        man.SetQueryValue("Field2", c.value);
        man.SetQueryValue("QueryID", 999);
        man.SaveQuery(*mrs);
        EXPECT_EQ(stored("ManualQuerys", manId, "Field2"), c.manualStores);
        EXPECT_EQ(stored("ManualQuerys", manId, "QueryName"), "M");
    }
    EXPECT_EQ(db->scalar("SELECT count(*) FROM DocumentQuerys WHERE QueryID = 999"), 0);
}

TEST_F(QueryStorage, SavingAColumnWithoutCriterionFails)
{
    const qint64 id = insert("DocumentQuerys", {{"QueryName", "D"}});
    auto rs = queryRow("DocumentQuerys", id);
    clsDocumentQuery doc;
    doc.SetQueryValue("QueryName", "changed");
    EXPECT_EQ(errorOf([&] { doc.SaveQuery(*rs); }), 5);
    EXPECT_FALSE(rs->isEditing());
    rs->Close();
    EXPECT_EQ(stored("DocumentQuerys", id, "QueryName"), "D");

    clsManualQuery man;
    EXPECT_EQ(
        errorOf([&] {
            man.SaveQuery(*queryRow("ManualQuerys", insert("ManualQuerys", {{"QueryName", "M"}})));
        }),
        5);
    clsUserQuery user;
    EXPECT_EQ(
        errorOf([&] {
            user.SaveQuery(*queryRow("UserQueries", insert("UserQueries", {{"QueryName", "U"}})));
        }),
        5);
}

// A save that the database refuses for one column stores none of them, now or later: the
// name written before the refused column stays as it was.
TEST_F(QueryStorage, ARefusedSaveStoresNothing)
{
    struct Case
    {
        const char *table;
        const char *tooLong; ///< a column after QueryName
        std::function<std::unique_ptr<clsQuery>()> make;
    };
    const Case cases[] = {
        {"DocumentQuerys", "Field1", [] { return std::make_unique<clsDocumentQuery>(); }},
        {"ManualQuerys", "Field1", [] { return std::make_unique<clsManualQuery>(); }},
        {"UserQueries", "Title", [] { return std::make_unique<clsUserQuery>(); }},
    };
    for (const Case &c : cases) {
        const qint64 id = insert(c.table, {{"QueryName", "Before"}});
        auto rs = queryRow(c.table, id);
        const auto query = c.make();
        query->LoadQuery(*rs);
        query->SetQueryValue("QueryName", "After");
        const int size = SchemaDefinition::table(c.table)->field(c.tooLong)->size;
        query->SetQueryValue(c.tooLong, QString(size + 1, 'x'));

        EXPECT_EQ(errorOf([&] { query->SaveQuery(*rs); }), EngineError::FieldTooSmall) << c.table;
        EXPECT_FALSE(rs->isEditing()) << c.table;
        rs->MoveFirst();
        rs->Close();
        EXPECT_EQ(stored(c.table, id, "QueryName"), "Before") << c.table;
        EXPECT_TRUE(isNull(stored(c.table, id, c.tooLong))) << c.table;
    }
}

// The user query writes only the columns that changed, and stores them at once.
TEST_F(QueryStorage, UserQuerySavesChangedColumnsOnly)
{
    const qint64 id = insert("UserQueries", {{"QueryName", "U"},
                                             {"User00", "a"},
                                             {"User01", "b"},
                                             {"User00Operator", 1},
                                             {"WorkingQuery", false}});
    auto rs = queryRow("UserQueries", id);
    clsUserQuery query;
    query.LoadQuery(*rs);
    int updates = 0;
    QObject::connect(rs.get(), &Recordset::rowChanged, [&updates](int) { ++updates; });

    query.SaveQuery(*rs);
    EXPECT_EQ(updates, 0);

    query.SetQueryValue("User00", "changed");
    query.SaveQuery(*rs);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(stored("UserQueries", id, "User00"), "changed");

    updates = 0;
    query.SetQueryValue("User01", "   ");       // blanks that differ: stored as Null
    query.SetQueryValue("User02", nullValue()); // Null over Null: unchanged
    query.SetQueryValue("User00Operator", 1.0); // the same number: unchanged
    query.SetQueryValue("User01Operator", "2"); // a text over Null: changed
    query.SaveQuery(*rs);
    EXPECT_EQ(updates, 1);
    EXPECT_TRUE(isNull(stored("UserQueries", id, "User01")));
    EXPECT_EQ(stored("UserQueries", id, "User01Operator"), 2);

    // Compared as variants: a text against the stored number differs, and so do the text "2"
    // and the blanks stored as Null above, so the row is stored again.
    updates = 0;
    query.SetQueryValue("User00Operator", "1");
    query.SaveQuery(*rs);
    EXPECT_EQ(updates, 1);

    EXPECT_EQ(query.id(), id);
    query.SetQueryValue("QueryID", nullValue());
    EXPECT_EQ(errorOf([&] { query.id(); }), 94);
    EXPECT_EQ(errorOf([&] { query.clsquery_ID(); }), 94);
}
