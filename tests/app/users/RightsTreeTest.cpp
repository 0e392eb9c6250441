#include "app/users/RightsTree.h"
#include "app/users/WorkgroupMembers.h"
#include "dataserver/Rights.h"
#include "platform/data/Value.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

QList<int> rightsOf(const QList<RightsNode> &nodes)
{
    QList<int> rights;
    for (const RightsNode &node : nodes)
        rights << node.right;
    return rights;
}

QList<RightsNode> systemTree()
{
    return BuildRightsTree([](int n) { return Rights::userRightDescription(n); });
}

/// The positions of the "1" characters of a rights string.
QList<int> granted(const QString &access)
{
    QList<int> rights;
    for (int i = 0; i < access.size(); ++i) {
        if (access[i] == '1')
            rights << i + 1;
    }
    return rights;
}

TEST(RightsTree, OneGroupPerRangeOfRights)
{
    const QList<RightsNode> tree = systemTree();
    EXPECT_EQ(rightsOf(tree), (QList<int>{1, 10, 20, 30, 50, 70, 77, 90, 99, 129}));
    EXPECT_EQ(rightsOf(tree[0].children), (QList<int>{2, 3, 4, 5}));
    EXPECT_TRUE(tree[6].children.isEmpty()); // 77 stands alone
    EXPECT_EQ(tree[8].children.first().right, 100);
    EXPECT_EQ(tree[8].children.last().right, 114);
    EXPECT_EQ(rightsOf(tree[9].children), (QList<int>{130, 131, 132, 133}));
    EXPECT_EQ(tree[4].children[1].text, "Change which workgroup a user is in"); // 52
}

TEST(RightsTree, EndsAtEndAndStartsAGroupAfterEachGap)
{
    const QStringList texts = {"A", "a1", "", "", "B", "", "C", "c1", "c2", "End", "D"};
    const QList<RightsNode> tree =
        BuildRightsTree([&texts](int n) { return n <= texts.size() ? texts[n - 1] : "End"; });
    EXPECT_EQ(rightsOf(tree), (QList<int>{1, 5, 7}));
    EXPECT_EQ(rightsOf(tree[2].children), (QList<int>{8, 9}));
}

TEST(RightsChecks, ShowCheckAndCollect)
{
    RightsChecks checks(systemTree());
    const QString none(255, '0');

    checks.ShowRights("101");
    EXPECT_EQ(granted(checks.CollectRights()), (QList<int>{1, 3}));
    EXPECT_EQ(checks.CollectRights().size(), 255);

    checks.ShowRights(none);
    checks.setChecked(3, true); // a right inside a group checks the group's head
    EXPECT_EQ(granted(checks.CollectRights()), (QList<int>{1, 3}));
    checks.setChecked(2, true);
    checks.setChecked(2, false); // unchecking a child leaves the others
    EXPECT_EQ(granted(checks.CollectRights()), (QList<int>{1, 3}));
    checks.setChecked(1, false); // unchecking a group's head clears the group
    EXPECT_TRUE(granted(checks.CollectRights()).isEmpty());

    // Positions that name no right are not kept; a string longer than 255 counts to 255.
    checks.ShowRights("1111111111" + QString(300, '1'));
    const QList<int> all = granted(checks.CollectRights());
    EXPECT_TRUE(all.contains(1) && all.contains(133));
    EXPECT_FALSE(all.contains(6) || all.contains(134));
    EXPECT_EQ(checks.CollectRights().size(), 255);
}

TEST(RightsChecks, MergedRightsTakeOnlyTheUsersChangesOverTheStoredOnes)
{
    // Rights 1 .. 4: the user granted 2 and took 3 away; another administrator granted 4 and
    // took 1 away meanwhile. A short string counts as ending in zeros.
    const QString merged = mergeRights("0001", "1010", "1100");
    EXPECT_EQ(merged.size(), 255);
    EXPECT_EQ(merged.left(5), "01010");
}

TEST(WorkgroupMembers, WhatAddingAUserDoes)
{
    const auto name = [](qint32 group) {
        return group == 7 || group == 8 ? QString("Twins") : QString("G%1").arg(group);
    };
    const struct
    {
        QVariant profile;
        qint32 shown;
        MemberChange change;
    } cases[] = {
        {QVariant(), 0, MemberChange::Add}, // no profile row: into any workgroup
        {QVariant(), 5, MemberChange::Add},
        {nullValue(), 5, MemberChange::Add}, // in no workgroup
        {nullValue(), 0, MemberChange::Refuse},
        {0, 0, MemberChange::Refuse}, // view only already
        {0, -1, MemberChange::Add},
        {5, 5, MemberChange::Refuse}, // in that workgroup already
        {5, 6, MemberChange::AskToMove},
        {-1, 0, MemberChange::AskToMove},
        {7, 8, MemberChange::Refuse}, // workgroups are told apart by name
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.profile.toString().toStdString() + " -> " + std::to_string(c.shown));
        EXPECT_EQ(memberChange(c.profile, c.shown, name), c.change);
    }
}

} // namespace
