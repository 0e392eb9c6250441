// The WHERE clauses and formulas of the document and manual queries, built from criteria set
// by name (the user query needs its configuration row; see clsUserQueryTest).
#include "dataserver/Enumerations.h"
#include "dataserver/clsDocumentQuery.h"
#include "dataserver/clsManualQuery.h"

#include "platform/data/DataError.h"
#include "platform/data/Value.h"
#include "platform/schema/SchemaDefinition.h"

#include <QDate>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// One criterion set by column name; the value may be text, a number, a date or Null, to test how
// the builders convert each.
struct Criterion
{
    const char *name;
    QVariant value;
};

// A query holding every column of its table as Null, as after loading a row that has no
// criteria, with `criteria` set on top.
template <class Query>
std::unique_ptr<Query> makeQuery(const char *table, const QList<Criterion> &criteria)
{
    // Every column first gets an entry holding Null, because reading a criterion that has no entry
    // at all raises error 5 (see BuilderErrors); the criteria then replace those Nulls.
    auto query = std::make_unique<Query>();
    for (const QString &name : SchemaDefinition::table(table)->fieldNames())
        query->SetQueryValue(name, nullValue());
    for (const Criterion &c : criteria)
        query->SetQueryValue(c.name, c.value);
    return query;
}

// Returns the number of a DataError thrown by call, or 0 when call returns; other exceptions pass
// on to the test.
int errorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const DataError &e) {
        return e.number();
    }
    return 0;
}

struct BuilderCase
{
    QList<Criterion> criteria;
    // jet is the expected WHERE clause for the database and crystal the same condition as a report
    // formula, with field names written as {Table.Field}.
    const char *jet;
    const char *crystal;
};

} // namespace

TEST(clsDocumentQuery, Terms)
{
    // Keys 0 to 4 give =, Like, >, < and <>, given as text or as numbers; =, > , < and <> add
    // COLLATE UNICODE_NOCASE, Like does not. Quotes are doubled in both outputs ("O'Neil" gives
    // 'O''Neil'). For Like, "50%_" becomes '%50\%\_%' with an ESCAPE clause but '*50%_*' in the
    // formula. DocType 0 gives Controlled <> 0 and 1 gives = 0 (= False in the formula).
    // Month/day/year text or a QDate become a timestamp or Date(y,m,d); key 3 takes Rev5 as its
    // upper bound.
    const BuilderCase cases[] = {
        {{}, "", ""},
        {{{"DocType", 2}}, "", ""},
        {{{"DocType", 7}}, "", ""},
        {{{"DocType", 0}}, "Where Controlled <> 0", "{Documents.Controlled} <> 0"},
        {{{"DocType", "1"}}, "Where Controlled = 0", "{Documents.Controlled} = False"},
        {{{"Field1", "O'Neil"}, {"Field1Key", "0"}},
         "Where DocumentTitle COLLATE UNICODE_NOCASE = 'O''Neil'",
         "{Documents.DocumentTitle} = 'O''Neil'"},
        {{{"Field2", "50%_"}, {"Field2Key", "1"}},
         "Where DocumentNumber Like '%50\\%\\_%' ESCAPE '\\'",
         "{Documents.DocumentNumber} Like '*50%_*'"},
        {{{"Field3", "M"}, {"Field3Key", "2"}},
         "Where DocUser1 COLLATE UNICODE_NOCASE > 'M'",
         "{Documents.DocUser1} > 'M'"},
        {{{"Field4", "M"}, {"Field4Key", "3"}},
         "Where DocUser2 COLLATE UNICODE_NOCASE < 'M'",
         "{Documents.DocUser2} < 'M'"},
        {{{"Field5", "say \"x\""}, {"Field5Key", "4"}},
         "Where DocUser3 COLLATE UNICODE_NOCASE <> 'say \"x\"'",
         "{Documents.DocUser3} <> 'say \"x\"'"},
        {{{"Field6", "Q"}, {"Field6Key", 0}},
         "Where DocUser4 COLLATE UNICODE_NOCASE = 'Q'",
         "{Documents.DocUser4} = 'Q'"},
        {{{"Rev1", "B"}, {"Rev1Key", "0"}},
         "Where Documents.RevisionLevel COLLATE UNICODE_NOCASE = 'B'",
         "{Documents.RevisionLevel} = 'B'"},
        {{{"Rev1", "B"}, {"Rev1Key", "1"}},
         "Where Documents.RevisionLevel Like '%B%' ESCAPE '\\'",
         "{Documents.RevisionLevel} Like '*B*'"},
        {{{"Rev1", "B"}, {"Rev1Key", "4"}},
         "Where Documents.RevisionLevel COLLATE UNICODE_NOCASE <> 'B'",
         "{Documents.RevisionLevel} <> 'B'"},
        {{{"Rev4", "3/15/2024"}, {"Rev4Key", "0"}},
         "Where Documents.EffectiveDate = '2024-03-15 00:00:00'",
         "{Documents.EffectiveDate} = Date(2024,3,15)"},
        {{{"Rev4", "3/5/2024"}, {"Rev4Key", "1"}},
         "Where Documents.EffectiveDate > '2024-03-05 00:00:00'",
         "{Documents.EffectiveDate} > Date(2024,3,5)"},
        {{{"Rev4", QDate(2024, 1, 2)}, {"Rev4Key", "2"}},
         "Where Documents.EffectiveDate < '2024-01-02 00:00:00'",
         "{Documents.EffectiveDate} < Date(2024,1,2)"},
        {{{"Rev4", "1/1/2024"}, {"Rev4Key", "3"}, {"Rev5", "12/31/2024"}},
         "Where Documents.EffectiveDate > '2024-01-01 00:00:00' and Documents.EffectiveDate < "
         "'2024-12-31 00:00:00'",
         "{Documents.EffectiveDate} > Date(2024,1,1) and {Documents.EffectiveDate} < "
         "Date(2024,12,31)"},
        {{{"Rev4", "1/1/2024"}, {"Rev4Key", "4"}}, "", ""},
        // A set criterion whose operator is Null or unknown adds nothing; an operator without
        // a criterion is not read, so even a text that is no number does no harm.
        {{{"Field1", "A"}}, "", ""},
        {{{"Field1", "A"}, {"Field1Key", "5"}}, "", ""},
        {{{"Field1", "A"}, {"Field1Key", "-1"}}, "", ""},
        {{{"Field1", ""}, {"Field1Key", "abc"}}, "", ""},
        {{{"Rev4", nullValue()}, {"Rev4Key", "abc"}}, "", ""},
        // Fixed order, whatever the order of setting; Rev2, Rev3 and Rev5Key are never read.
        {{{"Rev1", "C"},
          {"Rev1Key", "0"},
          {"Field6", "z"},
          {"Field6Key", "1"},
          {"Field1", "t"},
          {"Field1Key", "0"},
          {"DocType", 0},
          {"Rev2", "x"},
          {"Rev2Key", "0"},
          {"Rev3", "y"},
          {"Rev3Key", "0"},
          {"Rev5Key", "x"}},
         "Where Controlled <> 0 and DocumentTitle COLLATE UNICODE_NOCASE = 't' and DocUser4 Like "
         "'%z%' ESCAPE '\\' and "
         "Documents.RevisionLevel COLLATE UNICODE_NOCASE = 'C'",
         "{Documents.Controlled} <> 0 and {Documents.DocumentTitle} = 't' and "
         "{Documents.DocUser4} Like '*z*' and {Documents.RevisionLevel} = 'C'"},
    };
    for (const BuilderCase &c : cases) {
        // Built afresh for each case, so the criteria of one case never reach the next.
        const auto query = makeQuery<clsDocumentQuery>("DocumentQuerys", c.criteria);
        EXPECT_EQ(query->JetSQL(), c.jet) << c.jet;
        EXPECT_EQ(query->CrystalSQL(), c.crystal) << c.crystal;
    }
}

// The windows store the named codes; each selects what its name says.
TEST(clsDocumentQuery, NamedCodes)
{
    struct Case
    {
        QList<Criterion> criteria;
        const char *jet;
    };
    // The enum names give the same clauses as the raw numbers in Terms, e.g. qoContains gives the
    // Like clause of key "1", and doBetween the two-sided clause of key "3".
    const Case cases[] = {
        {{{"DocType", dtControlled}}, "Where Controlled <> 0"},
        {{{"DocType", dtUncontrolled}}, "Where Controlled = 0"},
        {{{"DocType", dtAll}}, ""},
        {{{"Field1", "A"}, {"Field1Key", qoEqual}},
         "Where DocumentTitle COLLATE UNICODE_NOCASE = 'A'"},
        {{{"Field1", "A"}, {"Field1Key", qoContains}},
         "Where DocumentTitle Like '%A%' ESCAPE '\\'"},
        {{{"Field1", "A"}, {"Field1Key", qoGreater}},
         "Where DocumentTitle COLLATE UNICODE_NOCASE > 'A'"},
        {{{"Field1", "A"}, {"Field1Key", qoLess}},
         "Where DocumentTitle COLLATE UNICODE_NOCASE < 'A'"},
        {{{"Field1", "A"}, {"Field1Key", qoNotEqual}},
         "Where DocumentTitle COLLATE UNICODE_NOCASE <> 'A'"},
        {{{"Rev4", "1/2/2024"}, {"Rev4Key", doOn}},
         "Where Documents.EffectiveDate = '2024-01-02 00:00:00'"},
        {{{"Rev4", "1/2/2024"}, {"Rev4Key", doAfter}},
         "Where Documents.EffectiveDate > '2024-01-02 00:00:00'"},
        {{{"Rev4", "1/2/2024"}, {"Rev4Key", doBefore}},
         "Where Documents.EffectiveDate < '2024-01-02 00:00:00'"},
        {{{"Rev4", "1/2/2024"}, {"Rev4Key", doBetween}, {"Rev5", "1/9/2024"}},
         "Where Documents.EffectiveDate > '2024-01-02 00:00:00' and Documents.EffectiveDate < "
         "'2024-01-09 00:00:00'"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(makeQuery<clsDocumentQuery>("DocumentQuerys", c.criteria)->JetSQL(), c.jet);
}

TEST(clsDocumentQuery, BuilderErrors)
{
    struct Case
    {
        QList<Criterion> criteria;
        int jetError;
        int crystalError;
    };
    // Text that is no number where a code is read (DocType "all", key "equal"), or no date where a
    // date is read ("someday", a date followed by a quote and more text, an upper bound "soon"),
    // makes both builders throw error 13 instead of writing the text into the output.
    const Case cases[] = {
        {{{"DocType", "all"}}, 13, 13},
        {{{"Field1", "A"}, {"Field1Key", "equal"}}, 13, 13},
        {{{"Rev4", "someday"}, {"Rev4Key", "0"}}, 13, 13},
        {{{"Rev4", "3/15/2024' or 1=1"}, {"Rev4Key", "1"}}, 13, 13},
        {{{"Rev4", "1/1/2024"}, {"Rev4Key", "3"}, {"Rev5", "soon"}}, 13, 13},
        // "between" without its upper date: no clause the database would refuse, an error
        // here instead; the formula gets a date of three empty numbers.
        {{{"Rev4", "1/1/2024"}, {"Rev4Key", "3"}}, 94, 0},
    };
    for (const Case &c : cases) {
        const auto query = makeQuery<clsDocumentQuery>("DocumentQuerys", c.criteria);
        EXPECT_EQ(errorOf([&] { query->JetSQL(); }), c.jetError);
        EXPECT_EQ(errorOf([&] { query->CrystalSQL(); }), c.crystalError);
    }
    // Between without Rev5: JetSQL throws 94, but CrystalSQL returns normally with Date(,,) as its
    // upper bound.
    const auto between =
        makeQuery<clsDocumentQuery>("DocumentQuerys", {{"Rev4", "1/1/2024"}, {"Rev4Key", "3"}});
    EXPECT_EQ(
        between->CrystalSQL(),
        "{Documents.EffectiveDate} > Date(2024,1,1) and {Documents.EffectiveDate} < Date(,,)");

    // Criteria read without an entry: an object never loaded, or a name that is no column.
    clsDocumentQuery unloaded;
    // A default-built query has no entries at all, so the first criterion read by JetSQL,
    // CrystalSQL or id throws error 5 instead of being taken as Null.
    EXPECT_EQ(errorOf([&] { unloaded.JetSQL(); }), 5);
    EXPECT_EQ(errorOf([&] { unloaded.CrystalSQL(); }), 5);
    EXPECT_EQ(errorOf([&] { unloaded.id(); }), 5);
    // DocType 2 adds no clause and Field1 is set, so reading goes on to Field1Key, and the error
    // comes from that name having no entry.
    unloaded.SetQueryValue("DocType", 2);
    unloaded.SetQueryValue("Field1", "A");
    EXPECT_EQ(errorOf([&] { unloaded.JetSQL(); }), 5); // Field1Key has no entry
}

TEST(clsDocumentQuery, Identity)
{
    // id reads QueryID: Null gives 0 for a document query, a number or numeric text is converted,
    // and the name is matched without regard to case ("queryid").
    EXPECT_EQ(makeQuery<clsDocumentQuery>("DocumentQuerys", {})->id(), 0);
    EXPECT_EQ(makeQuery<clsDocumentQuery>("DocumentQuerys", {{"QueryID", 12}})->id(), 12);
    EXPECT_EQ(makeQuery<clsDocumentQuery>("DocumentQuerys", {{"queryid", "7"}})->clsquery_ID(), 7);
}

TEST(clsManualQuery, Terms)
{
    // Field1 maps to ManualName and Field2 to Field5 to ManUser1 to ManUser4; Field6 and a Null
    // operator add nothing. Terms follow field order, not the order of setting: Field1 comes first
    // although it is set after Field5.
    const BuilderCase cases[] = {
        {{}, "", ""},
        {{{"Field1", "Quality"}, {"Field1Key", "0"}},
         "Where ManualName COLLATE UNICODE_NOCASE = 'Quality'",
         "{Manuals.ManualName} = 'Quality'"},
        {{{"Field2", "it's"}, {"Field2Key", "1"}},
         "Where ManUser1 Like '%it''s%' ESCAPE '\\'",
         "{Manuals.ManUser1} Like '*it''s*'"},
        {{{"Field3", "5"}, {"Field3Key", "2"}},
         "Where ManUser2 COLLATE UNICODE_NOCASE > '5'",
         "{Manuals.ManUser2} > '5'"},
        {{{"Field4", "5"}, {"Field4Key", "3"}},
         "Where ManUser3 COLLATE UNICODE_NOCASE < '5'",
         "{Manuals.ManUser3} < '5'"},
        {{{"Field5", "5"}, {"Field5Key", "4"}},
         "Where ManUser4 COLLATE UNICODE_NOCASE <> '5'",
         "{Manuals.ManUser4} <> '5'"},
        {{{"Field5", "5"}, {"Field5Key", "1"}, {"Field1", "Q"}, {"Field1Key", "4"}},
         "Where ManualName COLLATE UNICODE_NOCASE <> 'Q' and ManUser4 Like '%5%' ESCAPE '\\'",
         "{Manuals.ManualName} <> 'Q' and {Manuals.ManUser4} Like '*5*'"},
        {{{"Field6", "never"}, {"Field6Key", "0"}}, "", ""},
        {{{"Field1", "A"}, {"Field1Key", nullValue()}}, "", ""},
    };
    for (const BuilderCase &c : cases) {
        const auto query = makeQuery<clsManualQuery>("ManualQuerys", c.criteria);
        // Checked through the clsquery_ prefixed members of the manual query.
        EXPECT_EQ(query->clsquery_JetSQL(), c.jet) << c.jet;
        EXPECT_EQ(query->clsquery_CrystalSQL(), c.crystal) << c.crystal;
    }
}

TEST(clsManualQuery, IdentityOfNullFails)
{
    // Unlike a document query, a manual query whose QueryID is Null throws 94 from id instead of
    // returning 0; with no entry at all it throws 5, as a document query does.
    EXPECT_EQ(makeQuery<clsManualQuery>("ManualQuerys", {{"QueryID", 3}})->id(), 3);
    EXPECT_EQ(errorOf([] { makeQuery<clsManualQuery>("ManualQuerys", {})->id(); }), 94);
    EXPECT_EQ(errorOf([] { clsManualQuery().id(); }), 5);
}

TEST(clsQuery, CriteriaAreKeptByNameWithoutRegardToCase)
{
    // One object is used through its clsQuery base and through its own members, to show that both
    // reach the same criteria.
    clsDocumentQuery query;
    clsQuery &asQuery = query;
    EXPECT_FALSE(query.GetQueryValue("Field1").isValid()); // Empty, no error
    // Names that differ only in case address one entry, so "FIELD1" below replaces the value set
    // here as "Field1".
    asQuery.SetQueryValue("Field1", "a");
    query.clsquery_SetQueryValue("FIELD1", "b"); // replaces
    EXPECT_EQ(query.clsquery_GetQueryValue("field1"), "b");
    query.SetQueryValue("NoSuchColumn", 5); // a new name is simply added
    EXPECT_EQ(asQuery.GetQueryValue("nosuchcolumn"), 5);
    // Setting Null keeps an entry that holds Null, which differs from having no entry at all (not
    // valid, as at first).
    query.SetQueryValue("Field1", nullValue());
    EXPECT_TRUE(isNull(query.GetQueryValue("Field1")));
}

TEST(clsQuery, OwnMembersDoNothing)
{
    // The base clsQuery builds nothing: it returns empty texts and id 0, and its GetQueryValue
    // does not see the value just set.
    clsQuery query;
    query.SetQueryValue("DocType", 0);
    EXPECT_EQ(query.JetSQL(), "");
    EXPECT_EQ(query.CrystalSQL(), "");
    EXPECT_FALSE(query.GetQueryValue("DocType").isValid());
    EXPECT_EQ(query.id(), 0);
}
