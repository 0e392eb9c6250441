/*
 * Checks which tools the user list enables and which columns it shows. The helper turns a set of
 * rights into the predicate that userToolStates asks, and keeps the names of the tools marked on.
 * Each case pairs a list state and rights with the exact set of names expected. The column test
 * passes field names and a label lookup, and compares the ordered pairs of field and caption.
 */
#include "app/users/UserListTools.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

/// The tools a state enables, for a user holding `rights`.
QSet<QString> enabled(const UserListState &state, const QSet<int> &rights)
{
    QSet<QString> tools;
    // userToolStates asks the lambda about each right it needs, and the lambda answers from the
    // case's set, so any right not listed there reads as not held.
    const QHash<QString, bool> states =
        userToolStates(state, [&](eUserRight right) { return rights.contains(right); });
    for (auto it = states.begin(); it != states.end(); ++it) {
        // Only tools marked true are kept; a tool held as false drops out like one never returned,
        // so the comparison sees enabled names alone.
        if (it.value())
            tools << it.key();
    }
    return tools;
}

TEST(UserListTools, FollowTheListAndTheRights)
{
    // With users present these five tools stay on even with no rights, as the "users, no rights"
    // case shows.
    const QSet<QString> rowTools = {"Find", "SortAscending", "SortDescending", "Print", "Preview"};
    const QSet<int> all = {urCreateNewUser,      urviewuserdetail,   urDeleteUser,
                           urCreateNewUserQuery, urViewDocumentList, urViewManualList};
    const struct
    {
        const char *name;
        UserListState state;
        QSet<int> rights;
        QSet<QString> tools;
    } cases[] = {
        {"no users, no rights", {false, false, false}, {}, {}},
        {"no users, picking, all rights",
         {false, true, false},
         all,
         {"Query", "Master Document List", "Manual List"}},
        {"users, no rights", {true, false, false}, {}, rowTools},
        {"users, picking, administrator, all rights",
         {true, true, true},
         all,
         rowTools + QSet<QString>{"AddUser", "Edit", "DeleteUser", "Add To", "Query",
                                  "Master Document List", "Manual List", "Administrative Tools"}},
        {"users, view only",
         {true, false, false},
         {urviewuserdetail},
         rowTools + QSet<QString>{"Edit"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(enabled(c.state, c.rights), c.tools) << c.name;
}

TEST(UserListTools, ShowTheFourFieldsThenTheLabelledUserFields)
{
    const QStringList fields = {
        "ID",      "UserID",    "UserName", "Alias",  "Title",
        "Email",   "User00",    "User01",   "User11", "PasswordChangeRequired",
        "LoginID", "UserNotes", "Flags"};
    // Flags and LoginID carry labels yet are not expected, while Title and Email are expected
    // under their own names though the lookup holds no label for them.
    const QHash<QString, QString> labels = {
        {"UserName", "Name"}, {"Alias", "Alias"},   {"User01", "Badge"},   {"User11", "Shift"},
        {"Flags", "x"},       {"LoginID", "Login"}, {"UserNotes", "Notes"}};
    const QList<std::pair<QString, QString>> expected = {
        {"UserName", "Name"}, {"Alias", "Alias"},  {"Title", "Title"},     {"Email", "Email"},
        {"User01", "Badge"},  {"User11", "Shift"}, {"UserNotes", "Notes"},
    };
    EXPECT_EQ(userListColumns(fields, [&](const QString &field) { return labels.value(field); }),
              expected);
}

} // namespace
