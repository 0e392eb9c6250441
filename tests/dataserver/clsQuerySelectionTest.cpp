// Stored queries loaded from their rows select the expected rows of a real database.
#include "QueryDatabase.h"

#include "dataserver/clsDocumentQuery.h"
#include "dataserver/clsManualQuery.h"
#include "dataserver/clsUserQuery.h"

#include "platform/data/Value.h"

namespace {

// One stored query's criteria columns paired with the IDs that `select` should return for its
// clause, compared as an ordered list.
struct SelectionCase
{
    QVariantMap criteria;
    QStringList expected;
};

} // namespace

// Fills Documents, Manuals and Users with rows that differ in only one respect, so that a wrong
// term selects a row it should not. The respects are apostrophes, `%` and `_`, letter case, text
// numbers and dates, and Null.
class QuerySelection : public QueryDatabase
{
protected:
    void SetUp() override
    {
        QueryDatabase::SetUp();
        // The effective date is a QVariant so that D5 can be given Null.
        const auto document = [this](const char *id, const char *title, const char *number,
                                     const char *level, const QVariant &effective,
                                     bool controlled) {
            insert("Documents", {{"DocumentID", id},
                                 {"DocumentTitle", title},
                                 {"DocumentNumber", number},
                                 {"RevisionLevel", level},
                                 {"EffectiveDate", effective},
                                 {"Controlled", controlled}});
        };
        // D1 and D2 differ by an apostrophe and by "50%" against "500". D3 and D4 differ by "_"
        // against "x", D2 and D3 differ in revision-level case only, and D5 has no date.
        // Controlled rows are D1, D3 and D4, so DocType 0 selects them, 1 selects D2 and D5, and 2
        // selects all five.
        document("D1", "O'Neil procedure", "50% rule", "A", QDate(2024, 1, 15), true);
        document("D2", "Oneil manual", "500 rule", "B", QDate(2024, 3, 15), false);
        document("D3", "Safety_plan", "SP-1", "b", QDate(2024, 6, 30), true);
        document("D4", "Safetyxplan", "SP-2", "C", QDate(2024, 12, 31), true);
        document("D5", "Plan", "P", "A", nullValue(), false);

        // M3's lower-case "quality plus" separates equality (`Field1Key` 0 with "QUALITY" gives M1
        // only) from containment (key 1 gives M1 and M3). "it's" against "its" tests the
        // apostrophe, and M3 has a Null ManUser1.
        insert("Manuals", {{"ManualID", "M1"}, {"ManualName", "Quality"}, {"ManUser1", "it's"}});
        insert("Manuals", {{"ManualID", "M2"}, {"ManualName", "Safety"}, {"ManUser1", "its"}});
        insert("Manuals", {{"ManualID", "M3"}, {"ManualName", "quality plus"}});

        // Type codes for User00 to User03. The cases below show 1 matched by containment, 2 by
        // equality, 3 as a number and 4 as a date.
        insert("UserConfig", {{"UserName", "Name"},
                              {"TypeUser00", 1},
                              {"TypeUser01", 2},
                              {"TypeUser02", 3},
                              {"TypeUser03", 4}});
        // The four user fields are QVariants so that rows can hold Null in them.
        const auto user = [this](const char *id, const char *name, const char *email,
                                 const QVariant &team, const QVariant &region,
                                 const QVariant &grade, const QVariant &since) {
            insert("Users", {{"UserID", id},
                             {"UserName", name},
                             {"Email", email},
                             {"User00", team},
                             {"User01", region},
                             {"User02", grade},
                             {"User03", since}});
        };
        // Grades and dates are text in mixed forms. The range 9 to 10 selects U2 ("10") and U3 ("
        // 9.5"), which only a numeric reading does: as text, "10" sorts before "9". Likewise
        // "1/1/2024" to "6/30/2024" selects U1 and U3, so both "3/15/2024" and the ISO form are
        // read as dates, while "someday" and Null match nothing.
        user("U1", "Ann O'Hara", "ann@x.org", "Blue team", "North", "7", "3/15/2024");
        user("U2", "Bob", "bob@y.org", "Red", "North East", "10", "12/1/2023");
        user("U3", "Cid", "cid@y.org", nullValue(), "South", " 9.5", "2024-06-30 00:00:00");
        user("U4", "Dee", "dee@y.org", nullValue(), nullValue(), "n/a", "someday");
        user("U5", "Eve", "eve@y.org", nullValue(), nullValue(), nullValue(), nullValue());
    }

    // Stores a query with `criteria` and loads it from its row.
    template <class Query>
    void load(Query &query, const QString &table, const QVariantMap &criteria)
    {
        // Inserts a copy of the criteria with a name added, then reloads that row by the id
        // `insert` returns, so LoadQuery reads exactly what was stored.
        QVariantMap row = criteria;
        row.insert("QueryName", "q");
        const auto rs = queryRow(table, insert(table, row));
        query.LoadQuery(*rs);
    }
};

TEST_F(QuerySelection, DocumentQueries)
{
    // Key codes as the expected rows show them. With `Field1`, "o'neil" and key 1 finds D1 by
    // case-insensitive containment. "Safety" with key 4 keeps all five because no title equals it.
    // "50%" and "_" match only literally, so D2 and D4 stay out. For Rev4, keys 0, 1 and 2 mean
    // on, after and before, and key 3 with Rev5 from 1/15 to 12/31 leaves out both end dates (D1,
    // D4). The quoted "x' OR '1'='1" is compared whole and finds nothing.
    const SelectionCase cases[] = {
        {{{"DocType", 2}}, {"D1", "D2", "D3", "D4", "D5"}},
        {{{"DocType", 0}}, {"D1", "D3", "D4"}},
        {{{"DocType", 1}}, {"D2", "D5"}},
        {{{"Field1", "o'neil"}, {"Field1Key", "1"}}, {"D1"}},
        {{{"Field1", "O'Neil procedure"}, {"Field1Key", "0"}}, {"D1"}},
        {{{"Field2", "50%"}, {"Field2Key", "1"}}, {"D1"}},
        {{{"Field1", "_"}, {"Field1Key", "1"}}, {"D3"}},
        {{{"Field1", "Safety"}, {"Field1Key", "4"}}, {"D1", "D2", "D3", "D4", "D5"}},
        {{{"Field1", "P"}, {"Field1Key", "2"}, {"DocType", 1}}, {"D5"}},
        {{{"Field1", "x' OR '1'='1"}, {"Field1Key", "0"}}, {}},
        {{{"Rev1", "b"}, {"Rev1Key", "0"}}, {"D2", "D3"}},
        {{{"Rev1", "B"}, {"Rev1Key", "3"}}, {"D1", "D5"}},
        {{{"Rev4", "3/15/2024"}, {"Rev4Key", "0"}}, {"D2"}},
        {{{"Rev4", "3/15/2024"}, {"Rev4Key", "1"}}, {"D3", "D4"}},
        {{{"Rev4", "3/15/2024"}, {"Rev4Key", "2"}}, {"D1"}},
        {{{"Rev4", "1/15/2024"}, {"Rev4Key", "3"}, {"Rev5", "2024-12-31 00:00:00"}}, {"D2", "D3"}},
        {{{"DocType", 0}, {"Field1", "plan"}, {"Field1Key", "1"}}, {"D3", "D4"}},
    };
    // A fresh query for each case keeps criteria from carrying over. The clause is printed when a
    // case fails.
    for (const SelectionCase &c : cases) {
        clsDocumentQuery query;
        load(query, "DocumentQuerys", c.criteria);
        const QString where = query.JetSQL();
        EXPECT_EQ(select("Documents", "DocumentID", where), c.expected) << where.toStdString();
    }
}

TEST_F(QuerySelection, ManualQueries)
{
    // "'" with key 1 finds M1 by containment. With key 4, "its" excludes M2 by value and also M3,
    // whose ManUser1 is Null, leaving M1.
    const SelectionCase cases[] = {
        {{}, {"M1", "M2", "M3"}},
        {{{"Field1", "QUALITY"}, {"Field1Key", "0"}}, {"M1"}},
        {{{"Field1", "quality"}, {"Field1Key", "1"}}, {"M1", "M3"}},
        {{{"Field2", "it's"}, {"Field2Key", "0"}}, {"M1"}},
        {{{"Field2", "'"}, {"Field2Key", "1"}}, {"M1"}},
        {{{"Field1", "Quality"}, {"Field1Key", "1"}, {"Field2", "its"}, {"Field2Key", "4"}},
         {"M1"}},
    };
    for (const SelectionCase &c : cases) {
        clsManualQuery query;
        load(query, "ManualQuerys", c.criteria);
        const QString where = query.JetSQL();
        EXPECT_EQ(select("Manuals", "ManualID", where), c.expected) << where.toStdString();
    }
}

// Stored user queries carry no operators: each field takes the one its type implies. Numbers
// and dates compare by value although the user fields hold them as text.
TEST_F(QuerySelection, UserQueries)
{
    // For the number field, operator 1 with 8 finds U2 and U3 (greater than), and 2 finds U1 (less
    // than). Operator 3 from 7 to 10 finds only U3, because it leaves out the end value 10.
    // Operator 4 is a text inequality that matches "n/a" but not Null. The date operators behave
    // alike, so 3/15 to 6/30 with operator 3 excludes both U1 and U3. "north" with operator 1
    // finds both regions containing it, ignoring case.
    const SelectionCase cases[] = {
        {{}, {"U1", "U2", "U3", "U4", "U5"}},
        {{{"UserName", "o'h"}}, {"U1"}},
        {{{"Email", "Y.ORG"}}, {"U2", "U3", "U4", "U5"}},
        {{{"User00", "e"}}, {"U1", "U2"}},                        // text: contains
        {{{"User01", "North"}}, {"U1"}},                          // validated text: equal
        {{{"User02", "7"}}, {"U1"}},                              // number: equal
        {{{"User02", "9"}, {"User02Upper", "10"}}, {"U2", "U3"}}, // range, ends included
        {{{"User03", "3/15/2024"}}, {"U1"}},                      // date: on
        {{{"User03", "1/1/2024"}, {"User03Upper", "6/30/2024"}}, {"U1", "U3"}},
        {{{"User02", "8"}, {"User02Operator", 1}}, {"U2", "U3"}},
        {{{"User02", "8"}, {"User02Operator", 2}}, {"U1"}},
        {{{"User02", "7"}, {"User02Operator", 3}, {"User02Upper", "10"}}, {"U3"}},
        {{{"User02", "7"}, {"User02Operator", 4}}, {"U2", "U3", "U4"}},
        {{{"User03", "1/1/2024"}, {"User03Operator", 1}}, {"U1", "U3"}},
        {{{"User03", "1/1/2024"}, {"User03Operator", 2}}, {"U2"}},
        {{{"User03", "3/15/2024"}, {"User03Operator", 3}, {"User03Upper", "6/30/2024"}}, {}},
        {{{"User01", "north"}, {"User01Operator", 1}}, {"U1", "U2"}},
        {{{"User01", "North"}, {"User02", "5"}, {"User02Upper", "8"}}, {"U1"}},
    };
    for (const SelectionCase &c : cases) {
        clsUserQuery query;
        load(query, "UserQueries", c.criteria);
        // Loaded after LoadQuery for each fresh query. The field types decide each term's form,
        // and without them a name term fails with 5.
        query.LoadUserConfig(*db->openRecordset("Select * From UserConfig"));
        const QString where = query.JetSQL();
        EXPECT_EQ(select("Users", "UserID", where), c.expected) << where.toStdString();
    }
}
