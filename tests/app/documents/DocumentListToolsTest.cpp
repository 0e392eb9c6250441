/*
 * Tests documentToolStates, which maps a document list's state and a rights check to a table of
 * tool captions, each marked enabled or not. The helper keeps only the enabled captions, so each
 * case compares the exact set a given state and set of rights should enable.
 */
#include "app/documents/DocumentListTools.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

/// The tools a state enables, for a user holding `rights`.
QSet<QString> enabled(const DocumentListState &state, const QSet<int> &rights)
{
    QSet<QString> tools;
    const QHash<QString, bool> states =
        documentToolStates(state, [&](eUserRight right) { return rights.contains(right); });
    for (auto it = states.begin(); it != states.end(); ++it) {
        if (it.value())
            tools << it.key();
    }
    return tools;
}

TEST(DocumentListTools, FollowTheListAndTheRights)
{
    // In these cases the tools enabled whenever the list holds documents, with or without rights.
    const QSet<QString> rowTools = {"Print", "Preview", "Open Document", "Find", "SortA", "SortD"};
    const QSet<int> all = {urviewdocumentdetail,     urdeletedocument, urCreateNewDocument,
                           urCreateNewdocumentquery, urViewManualList, urVIEWUSERLIST};
    const struct
    {
        const char *name;
        DocumentListState state;
        QSet<int> rights;
        QSet<QString> tools;
    } cases[] = {
        {"no query", {false, false, false, false}, {}, {}},
        {"no query, all rights",
         {false, false, false, false},
         all,
         {"Query", "Manual List", "User List"}},
        {"empty result",
         {false, true, false, false},
         all,
         {"New", "Query", "Manual List", "User List"}},
        {"documents, no rights", {true, true, false, false}, {}, rowTools},
        {"documents, picking, administrator",
         {true, true, true, true},
         all,
         rowTools + QSet<QString>{"View", "Delete", "New", "Add to Personal ", "Query",
                                  "Manual List", "User List", "Administrative Tools"}},
        {"documents, view and delete only",
         {true, true, false, false},
         {urviewdocumentdetail, urdeletedocument},
         rowTools + QSet<QString>{"View", "Delete"}},
    };
    // Rights alone never enable a row tool: "no query, all rights" gives only Query and the two
    // list windows, and New appears only once the second flag is set.
    for (const auto &c : cases)
        EXPECT_EQ(enabled(c.state, c.rights), c.tools) << c.name;
}

} // namespace
