/*
 * Checks the rules behind the query writers without opening a window. These rules decide whether a
 * typed query name is accepted, taken, reserved or may overwrite, who may change a query, which
 * column sizes the layout gives, which buttons and captions each state shows, which user fields
 * get a criteria row and which texts count as numbers. Most tests run a table of cases through one
 * function and compare a compact text form of the result, so a failing row shows its inputs. Only
 * the user field rows read a test database.
 */
#include "app/queries/QueryWriterRules.h"
#include "app/common/ColumnSizes.h"
#include "outside/redoda/DataConfig.h"
#include "platform/data/Connection.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

namespace {

// The first entry of the existing list is Reserved in both modes. Any other existing name is Taken
// for a new query and Overwrite otherwise. Names are compared with letter case, so "mine" and "all
// users" are accepted.
TEST(QueryNames, TheFirstNameIsNeverGivenAgainAndLaterOnesAreReplacedOnlyByACopy)
{
    const QStringList existing = {"All Users", "Mine", "Team"};
    // modeNew is true when the name is for a new query and false when it is the name a query is
    // saved under, where an existing one may be replaced.
    const struct
    {
        const char *name;
        bool modeNew;
        QueryNameCheck expected;
    } cases[] = {
        {"Mine", true, QueryNameCheck::Taken},
        {"Mine", false, QueryNameCheck::Overwrite},
        {"Team", false, QueryNameCheck::Overwrite},
        {"All Users", true, QueryNameCheck::Reserved},
        {"All Users", false, QueryNameCheck::Reserved},
        {"mine", true, QueryNameCheck::Accepted}, // letter case counts
        {"all users", false, QueryNameCheck::Accepted},
        {"New one", false, QueryNameCheck::Accepted},
    };
    // The streamed name and mode label whichever row fails.
    for (const auto &c : cases)
        EXPECT_EQ(CheckQueryName(c.name, existing, c.modeNew), c.expected) << c.name << c.modeNew;
    // With no existing names there is no reserved first name, so any name is accepted, even for a
    // new query.
    EXPECT_EQ(CheckQueryName("Anything", {}, true), QueryNameCheck::Accepted);
}

// The arguments are the query's owner, the logged-in user and whether that user is a super user. A
// null owner is refused, and so is an empty owner matched against an empty user.
TEST(QueryNames, OnlyTheOwnerOrASuperUserMayChangeAQuery)
{
    EXPECT_TRUE(MayChangeQuery("User2", "User2", false));
    EXPECT_FALSE(MayChangeQuery("User2", "User3", false));
    EXPECT_FALSE(MayChangeQuery(QVariant(), "User3", false));
    EXPECT_FALSE(MayChangeQuery("", "", false)); // nobody logged in owns nothing
    EXPECT_TRUE(MayChangeQuery("User2", "User3", true));
}

// Table names match whatever their letter case. An unknown column or table gives 0 rather than
// failing.
TEST(QueryNames, ColumnSizesComeFromTheLayout)
{
    EXPECT_EQ(ColumnSize("UserQueries", "QueryName"), 40);
    EXPECT_EQ(ColumnSize("userqueries", "Email"), 80);
    EXPECT_EQ(ColumnSize("DocumentQuerys", "Field1"), 50);
    EXPECT_EQ(ColumnSize("DocumentQuerys", "GroupID"), 0);
    EXPECT_EQ(ColumnSize("NoTable", "Field1"), 0);
}

// Turns the buttons into one short string, so each table row below is seven letters plus the Q
// flag, such as "d-E-d-E Q".
QString states(const QueryWriterButtons &b)
{
    // Shown and enabled as "E" (enabled), "d" (disabled) or "-" (hidden), in the order Edit,
    // Clear, Save As, Save, Delete, Reset, New, then the query commands.
    QString s;
    // The braced list fixes the letter order, so changing it changes every expected string in the
    // test below.
    for (const ButtonState &state :
         {b.cmdEdit, b.cmdClearFilter, b.cmdSaveAs, b.cmdSave, b.cmdDelete, b.cmdReset, b.cmdNew})
        s += !state.shown ? '-' : state.enabled ? 'E' : 'd';
    return s + (b.queryCommands ? " Q" : " q");
}

// Example: an own query being edited ({true, true, true, true}) gives "-E-E-Ed Q". Edit is hidden,
// Clear enabled, Save As hidden, Save enabled, Delete hidden, Reset enabled, and New disabled
// while editing.
TEST(QueryWriterButtons, FollowTheQueryTheStateAndTheRights)
{
    const struct
    {
        QueryButtonFacts facts;
        const char *expected;
    } cases[] = {
        // hasQuery, editing, mayChange, mayCreate
        {{false, false, false, true}, "d-d-d-E q"}, {{false, false, false, false}, "d-d-d-d q"},
        {{true, false, true, true}, "E-E-E-E Q"},   {{true, true, true, true}, "-E-E-Ed Q"},
        {{true, false, false, true}, "d-E-d-E Q"}, // another's query: view and copy only
        {{true, false, true, false}, "E-d-d-d Q"}, // own query without the right to create
        {{true, true, true, false}, "-E-E-Ed Q"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(states(queryWriterButtons(c.facts)), c.expected);
}

// Each of the three buttons has two captions: viewing shows Edit, Save As and Delete, while
// editing shows Clear, Save and Reset. The enabled string has seven digits, so editing without
// mayAssign turns off only the everyone option ("0111110").
TEST(UserQueryControls, CaptionsFollowTheModeAndRightsWhatMayBePressed)
{
    const struct
    {
        UserQueryFacts facts;
        const char *captions;
        const char *enabled; // New, Edit/Clear, Save, Delete/Reset, criteria, author, everyone
    } cases[] = {
        // hasQuery, editing, mayEdit, mayCreate, mayAssign
        {{false, false, false, true, true}, "&Edit Save &As &Delete", "1000000"},
        {{true, false, true, true, true}, "&Edit Save &As &Delete", "1111000"},
        {{true, true, true, true, true}, "C&lear &Save &Reset", "0111111"},
        {{true, true, true, true, false}, "C&lear &Save &Reset", "0111110"},
        {{true, false, false, true, true}, "&Edit Save &As &Delete", "1010000"},
        {{true, false, true, false, false}, "&Edit Save &As &Delete", "0100000"},
        {{true, true, true, false, false}, "C&lear &Save &Reset", "0111110"},
    };
    for (const auto &c : cases) {
        const UserQueryControls u = userQueryControls(c.facts);
        EXPECT_EQ(u.editClearCaption + " " + u.saveCaption + " " + u.deleteResetCaption,
                  c.captions);
        // The digits are built in the order given in the comment on the enabled field.
        QString enabled;
        for (bool e : {u.newEnabled, u.editClearEnabled, u.saveEnabled, u.deleteResetEnabled,
                       u.criteriaEnabled, u.authorOptionEnabled, u.everyoneOptionEnabled})
            enabled += e ? '1' : '0';
        EXPECT_EQ(enabled, c.enabled) << c.captions;
    }
}

// Fields with a caption and type 1 to 4 get a row. User01 (no caption), User02 (type 7) and User06
// (null type) are dropped.
TEST(UserFieldRows, OnlyFieldsWithACaptionAndAKnownTypeHaveARow)
{
    TestDatabase db;
    db.execute("UPDATE UserConfig SET User00 = 'Dept', TypeUser00 = 2, User01 = NULL, "
               "TypeUser01 = 1, User02 = 'Odd', TypeUser02 = 7, User03 = 'Start', "
               "TypeUser03 = 4, User04 = 'Grade', TypeUser04 = 3, User05 = 'Room', "
               "TypeUser05 = 1, User06 = 'Badge', TypeUser06 = NULL");
    // Fields 07 to 11 are cleared so the rows depend only on the fields set above. arg(n, 2, 10,
    // '0') pads n to two digits, giving User07.
    for (int n = 7; n < 12; ++n)
        db.execute(QString("UPDATE UserConfig SET User%1 = NULL").arg(n, 2, 10, QChar('0')));
    const DataConfig config(Connection::open(db.path()), "UserConfig", [] { return nullptr; });

    QStringList rows;
    // Each row is printed as number, field, caption and type, so the order and all four values are
    // checked at once.
    for (const UserFieldRow &row : userFieldRows(config))
        rows.append(
            QString("%1 %2 %3 %4").arg(row.number).arg(row.field, row.caption).arg(row.type));
    EXPECT_EQ(rows, QStringList({"0 User00 Dept 2", "3 User03 Start 4", "4 User04 Grade 3",
                                 "5 User05 Room 1"}));
}

// Surrounding spaces, a sign, an exponent and a leading dot are accepted. The empty text, a
// thousands separator, a hex prefix, a percent sign, quotes and an exponent beyond double range
// are refused.
TEST(UserFieldRows, NumbersAreWhatTheStoredQueriesCompare)
{
    for (const char *number : {"7", " 9.5 ", "-2", "1e3", ".5"})
        EXPECT_TRUE(isNumberText(number)) << number;
    for (const char *other : {"", "n/a", "1,000", "&H10", "1e999", "5%", "'1'"})
        EXPECT_FALSE(isNumberText(other)) << other;
}

} // namespace
