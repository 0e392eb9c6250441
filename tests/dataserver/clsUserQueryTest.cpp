// The terms of the user query: forms chosen by the fields' types, implied operators, errors.
#include "QueryDatabase.h"

#include "dataserver/clsUserQuery.h"

#include "platform/data/Value.h"

// The fixture holds the type configuration in the database but does not load it into `query`, so
// Errors can first test a query without it. The single loaded UserQueries row has only a name.
class UserQueryTerms : public QueryDatabase
{
protected:
    void SetUp() override
    {
        QueryDatabase::SetUp();
        // User00 text, User01 validated text, User02 number, User03 date, User04 unset.
        insert("UserConfig",
               {{"TypeUser00", 1}, {"TypeUser01", 2}, {"TypeUser02", 3}, {"TypeUser03", 4}});
        // The cases below load row 1 again to start each fresh query empty.
        const auto rs = queryRow("UserQueries", insert("UserQueries", {{"QueryName", "q"}}));
        query.LoadQuery(*rs);
    }

    // Allowed once per query: a second call raises 457.
    void loadConfig() { query.LoadUserConfig(*db->openRecordset("Select * From UserConfig")); }

    // Sets the criteria in the map's key order.
    void set(const QVariantMap &criteria)
    {
        for (auto it = criteria.cbegin(); it != criteria.cend(); ++it)
            query.SetQueryValue(it.key(), it.value());
    }

    // Loaded in SetUp, so a second LoadQuery on it raises 457. This is why the cases build fresh
    // queries.
    clsUserQuery query;
};

// Jet clauses begin with " Where " and join terms with " and ". Crystal formulas name
// `{Users.Field}` and use `*`. For example, "a_1" becomes `'%a\_1%' ESCAPE '\'` in Jet but stays
// a_1 in Crystal, and "O'Hara" has its apostrophe doubled in both.
TEST_F(UserQueryTerms, TextForm)
{
    loadConfig();
    struct Case
    {
        QVariantMap criteria;
        const char *jet;
        const char *crystal;
    };
    // User04 has no type code and is treated as text, so it uses Like. The text operator "3" works
    // like the number 3. Operator 5, or an empty value whose operator is "x", gives no term at
    // all.
    const Case cases[] = {
        {{}, "", ""},
        {{{"UserName", "O'Hara"}},
         " Where UserName Like '%O''Hara%' ESCAPE '\\'",
         "{Users.UserName} Like '*O''Hara*'"},
        {{{"Alias", "a_1"}},
         " Where Alias Like '%a\\_1%' ESCAPE '\\'",
         "{Users.Alias} Like '*a_1*'"},
        {{{"Title", "Boss"}, {"Email", "@x"}},
         " Where Title Like '%Boss%' ESCAPE '\\' and Email Like '%@x%' ESCAPE '\\'",
         "{Users.Title} Like '*Boss*' and {Users.Email} Like '*@x*'"},
        {{{"User00", "Blue"}},
         " Where User00 Like '%Blue%' ESCAPE '\\'",
         "{Users.User00} Like '*Blue*'"},
        {{{"User01", "North"}},
         " Where User01 COLLATE UNICODE_NOCASE = 'North'",
         "{Users.User01} = 'North'"},
        {{{"User04", "x"}}, " Where User04 Like '%x%' ESCAPE '\\'", "{Users.User04} Like '*x*'"},
        {{{"User00", "B"}, {"User00Operator", 0}},
         " Where User00 COLLATE UNICODE_NOCASE = 'B'",
         "{Users.User00} = 'B'"},
        {{{"User00", "B"}, {"User00Operator", 2}},
         " Where User00 COLLATE UNICODE_NOCASE > 'B'",
         "{Users.User00} > 'B'"},
        {{{"User01", "B"}, {"User01Operator", "3"}},
         " Where User01 COLLATE UNICODE_NOCASE < 'B'",
         "{Users.User01} < 'B'"},
        {{{"User00", "B"}, {"User00Operator", 5}}, "", ""},
        {{{"User00", ""}, {"User00Operator", "x"}}, "", ""},
        // Operator 4 compares as text whatever the type.
        {{{"User02", "7"}, {"User02Operator", 4}},
         " Where User02 COLLATE UNICODE_NOCASE <> '7'",
         "{Users.User02} <> '7'"},
        {{{"User03", "it's"}, {"User03Operator", 4}},
         " Where User03 COLLATE UNICODE_NOCASE <> 'it''s'",
         "{Users.User03} <> 'it''s'"},
        // Fixed order: the four text fields, then User00 .. User11; Email and UserNotes of the
        // row are criteria only as far as the list names them.
        {{{"User01", "N"}, {"User00", "T"}, {"UserName", "A"}, {"UserNotes", "never"}},
         " Where UserName Like '%A%' ESCAPE '\\' and User00 Like '%T%' ESCAPE '\\' and User01 "
         "COLLATE UNICODE_NOCASE = "
         "'N'",
         "{Users.UserName} Like '*A*' and {Users.User00} Like '*T*' and {Users.User01} = 'N'"},
    };
    // A fresh query for each case, loaded in the order LoadQuery then LoadUserConfig, each called
    // only once.
    for (const Case &c : cases) {
        clsUserQuery fresh;
        fresh.LoadQuery(*queryRow("UserQueries", 1));
        fresh.LoadUserConfig(*db->openRecordset("Select * From UserConfig"));
        for (auto it = c.criteria.cbegin(); it != c.criteria.cend(); ++it)
            fresh.SetQueryValue(it.key(), it.value());
        EXPECT_EQ(fresh.JetSQL(), c.jet) << c.jet;
        EXPECT_EQ(fresh.CrystalSQL(), c.crystal) << c.crystal;
    }
}

// Numbers and dates: the formula takes the values as given; the clause compares the value read
// from the field's text with a checked literal (the selection tests show which rows match).
TEST_F(UserQueryTerms, NumberAndDateForms)
{
    // Only the literal after each term's CASE expression is checked. The selection tests show how
    // the expression reads the text.
    loadConfig();
    struct Case
    {
        QVariantMap criteria;
        const char *jetLiterals;
        const char *crystal;
    };
    // "3/5/2024" becomes '2024-03-05 00:00:00' in Jet and Date(2024,3,5) in Crystal. An upper
    // bound without an operator gives >= and <=, while operator 3 gives > and <.
    const Case cases[] = {
        {{{"User02", "7"}, {"User02Operator", 2}}, " < 7", "{Users.User02} < 7"},
        {{{"User02", "7"}, {"User02Operator", 1}}, " > 7", "{Users.User02} > 7"},
        {{{"User02", "7"}, {"User02Operator", 0}}, " = 7", "{Users.User02} = 7"},
        {{{"User02", "7"}}, " = 7", "{Users.User02} = 7"},
        {{{"User02", "1.5"}, {"User02Operator", 3}, {"User02Upper", "9"}},
         " > 1.5| < 9",
         "{Users.User02} > 1.5 and {Users.User02} < 9"},
        {{{"User02", "1.5"}, {"User02Upper", "9"}},
         " >= 1.5| <= 9",
         "{Users.User02} >= 1.5 and {Users.User02} <= 9"},
        {{{"User03", "3/5/2024"}, {"User03Operator", 0}},
         " = '2024-03-05 00:00:00'",
         "{Users.User03} = Date(2024,3,5)"},
        {{{"User03", "3/5/2024"}, {"User03Operator", 1}},
         " > '2024-03-05 00:00:00'",
         "{Users.User03} > Date(2024,3,5)"},
        {{{"User03", "3/5/2024"}, {"User03Operator", 2}},
         " < '2024-03-05 00:00:00'",
         "{Users.User03} < Date(2024,3,5)"},
        {{{"User03", "3/5/2024"}, {"User03Operator", 3}, {"User03Upper", "12/31/2024"}},
         " > '2024-03-05 00:00:00'| < '2024-12-31 00:00:00'",
         "{Users.User03} > Date(2024,3,5) and {Users.User03} < Date(2024,12,31)"},
        {{{"User03", "3/5/2024"}, {"User03Upper", "12/31/2024"}},
         " >= '2024-03-05 00:00:00'| <= '2024-12-31 00:00:00'",
         "{Users.User03} >= Date(2024,3,5) and {Users.User03} <= Date(2024,12,31)"},
    };
    for (const Case &c : cases) {
        clsUserQuery fresh;
        fresh.LoadQuery(*queryRow("UserQueries", 1));
        fresh.LoadUserConfig(*db->openRecordset("Select * From UserConfig"));
        for (auto it = c.criteria.cbegin(); it != c.criteria.cend(); ++it)
            fresh.SetQueryValue(it.key(), it.value());
        const QString jet = fresh.JetSQL();
        EXPECT_TRUE(jet.startsWith(" Where ")) << jet.toStdString();
        // One expected tail per term. For example, " >= 1.5| <= 9" gives " >= 1.5" and " <= 9".
        const QStringList literals = QString(c.jetLiterals).split('|');
        // Dropping the 7 characters of " Where " and splitting at " and CASE " yields the terms.
        // Each term must then end in " END" followed by its literal.
        const QStringList terms = jet.mid(7).split(" and CASE ");
        ASSERT_EQ(terms.size(), literals.size()) << jet.toStdString();
        for (int i = 0; i < terms.size(); ++i)
            EXPECT_TRUE(terms[i].endsWith(" END" + literals[i])) << jet.toStdString();
        // Dates are written as quoted text, never as #-delimited literals.
        EXPECT_FALSE(jet.contains('#'));
        EXPECT_EQ(fresh.CrystalSQL(), c.crystal);
    }
}

// Shows which terms can be built before the field types are known, and the error each bad value
// raises in Jet and Crystal.
TEST_F(UserQueryTerms, Errors)
{
    // Without the configuration only operator 4 can be built.
    set({{"User02", "7"}, {"User02Operator", 4}});
    // Operator 4 compares as text whatever the type, so it needs no configuration. The name term
    // set next then fails with 5 in both forms.
    EXPECT_EQ(query.JetSQL(), " Where User02 COLLATE UNICODE_NOCASE <> '7'");
    set({{"UserName", "Ann"}});
    EXPECT_EQ(errorOf([&] { query.JetSQL(); }), 5);
    EXPECT_EQ(errorOf([&] { query.CrystalSQL(); }), 5);

    loadConfig();
    // Both the configuration and the query row load only once per query.
    EXPECT_EQ(errorOf([&] { loadConfig(); }), 457);
    EXPECT_EQ(errorOf([&] { query.LoadQuery(*queryRow("UserQueries", 1)); }), 457);

    struct Case
    {
        QVariantMap criteria;
        int jetError;
        int crystalError;
    };
    // Jet reads number values and rejects non-numbers with 13, including "7 or 1=1". Crystal takes
    // number values as given, so it returns 0 for them. Operator 3 without an upper bound raises
    // 94 in Jet only. Bad dates and a non-numeric operator fail with 13 in both.
    const Case cases[] = {
        {{{"User02", "seven"}}, 13, 0},
        {{{"User02", "7 or 1=1"}, {"User02Operator", 0}}, 13, 0},
        {{{"User02", "7"}, {"User02Upper", "ten"}}, 13, 0},
        {{{"User02", "7"}, {"User02Operator", 3}}, 94, 0}, // between without its upper bound
        {{{"User03", "soon"}}, 13, 13},
        {{{"User03", "1/1/2024"}, {"User03Upper", "2024-13-01 00:00:00"}}, 13, 13},
        {{{"User00", "x"}, {"User00Operator", "equal"}}, 13, 13},
        {{{"User02", "7"}, {"User02Operator", 2}}, 0, 0},
    };
    for (const Case &c : cases) {
        clsUserQuery fresh;
        fresh.LoadQuery(*queryRow("UserQueries", 1));
        fresh.LoadUserConfig(*db->openRecordset("Select * From UserConfig"));
        for (auto it = c.criteria.cbegin(); it != c.criteria.cend(); ++it)
            fresh.SetQueryValue(it.key(), it.value());
        EXPECT_EQ(errorOf([&] { fresh.JetSQL(); }), c.jetError);
        EXPECT_EQ(errorOf([&] { fresh.CrystalSQL(); }), c.crystalError);
    }

    // A type code that is no number.
    clsUserQuery typed;
    typed.LoadQuery(*queryRow("UserQueries", 1));
    // A configuration row whose type code is the text 'x' makes JetSQL raise 13 for that field.
    typed.LoadUserConfig(*db->openRecordset("Select 'x' AS TypeUser05"));
    typed.SetQueryValue("User05", "a");
    EXPECT_EQ(errorOf([&] { typed.JetSQL(); }), 13);
}
