/*
 * Tests the manual list's tool states and its tree node keys. A helper flattens what
 * manualToolStates returns into one set of strings, so each table case compares a single set. A
 * hidden tool is written as "-Tool" and an enabled visible tool as "Tool". A visible but disabled
 * tool is left out of the set. The key test checks how manual and document keys are built and told
 * apart.
 */
#include "app/manuals/ManualListTools.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

/// The tools a state enables and hides, for a user holding `rights`: "-Tool" for a hidden
/// tool, "Tool" for an enabled one.
QSet<QString> states(const ManualListState &state, const QSet<int> &rights)
{
    QSet<QString> tools;
    const QHash<QString, ManualToolState> all =
        manualToolStates(state, [&](eUserRight right) { return rights.contains(right); });
    for (auto it = all.begin(); it != all.end(); ++it) {
        // Because visible but disabled tools are dropped, a tool missing from an expected set may
        // be disabled or not reported at all.
        if (!it->visible)
            tools << "-" + it.key();
        else if (it->enabled)
            tools << it.key();
    }
    return tools;
}

TEST(ManualListTools, FollowTheViewTheSelectionAndTheRights)
{
    const QSet<int> manualRights = {urCreateNewManual, urViewManualdetail, urDeleteManual};
    const QSet<int> all = manualRights + QSet<int>{urviewdocumentdetail, urCreateNewManualQuery,
                                                   urViewDocumentList, urVIEWUSERLIST};
    // These three list tools appear together only in the two cases that hold every right.
    const QSet<QString> lists = {"Query", "Master Document List", "User List"};
    using V = ManualView;
    const struct
    {
        const char *name;
        ManualListState state;
        QSet<int> rights;
        QSet<QString> tools;
    } cases[] = {
        {"no query",
         {V::Nothing, true, false, false, false},
         {},
         {"-Open Document", "-Edit", "-Find"}},
        {"no manuals found, no rights",
         {V::Nothing, true, true, false, false},
         {},
         {"Add", "-Open Document", "-Edit", "-Find"}},
        {"grid, all rights, picking",
         {V::List, false, false, true, true},
         all,
         lists + QSet<QString>{"Add", "View", "Delete", "Add to", "SortA", "SortD", "Print",
                               "Preview", "Find", "Administrative Tools", "-Open Document",
                               "-Edit"}},
        {"tree, manual, manual rights",
         {V::Tree, true, false, false, false},
         manualRights,
         {"Add", "View", "Delete", "-Open Document", "-Edit", "-Find"}},
        {"tree, document, all rights, picking",
         {V::Tree, false, false, true, false},
         all,
         lists + QSet<QString>{"Open Document", "Edit", "-Add", "-View", "-Delete", "-Find"}},
        {"tree, document, no rights",
         {V::Tree, false, false, false, false},
         {},
         {"Open Document", "-Add", "-View", "-Delete", "-Find"}},
    };
    // The case name is streamed after the check, so a failure names the row that broke.
    for (const auto &c : cases)
        EXPECT_EQ(states(c.state, c.rights), c.tools) << c.name;
}

TEST(ManualListTools, NodeKeysNameTheDocumentAndItsManual)
{
    EXPECT_EQ(manualNodeKey("User1010101120000"), "MUser1010101120000");
    const QString document = documentNodeKey("User2020202120000", "User1010101120000");
    // For example, a document key is "D" plus the document id, followed by its manual's key "M"
    // plus the manual id.
    EXPECT_EQ(document, "DUser2020202120000MUser1010101120000");
    EXPECT_TRUE(isDocumentNodeKey(document));
    // "MD" contains a D but is still not a document key.
    EXPECT_FALSE(isDocumentNodeKey(manualNodeKey("D")));
}

} // namespace
