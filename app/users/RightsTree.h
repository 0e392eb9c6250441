#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>

// The rights of a workgroup as the workgroup window shows them: a tree of the user rights with
// a check box each, and the workgroup's rights string of 255 digits, character n "1" when
// user right n is granted.

/// One user right in the rights tree: its number, its description and, for a right that heads
/// a group, the rights of the group.
struct RightsNode
{
    int right = 0;
    QString text;
    QList<RightsNode> children;
};

/// The rights tree, made from the description of each right asked for 1, 2, 3, ... until
/// "End": an empty description closes the current group; the first right after it (or the
/// first of all) heads a new group at the top level, and the rights that follow it, up to the
/// next empty description, are its children. A group's head is a right of its own.
QList<RightsNode> BuildRightsTree(const std::function<QString(int)> &description);

/// The rights string to store for a workgroup whose rights a window loaded as `loaded` and
/// shows as `shown` while `stored` is stored now: each right the window's user changed takes
/// the shown digit, every other right keeps the stored one, so that another administrator's
/// change of other rights stays. A missing digit counts as "0".
QString mergeRights(const QString &stored, const QString &loaded, const QString &shown);

/// Which rights of a rights tree are checked, with the rules of its check boxes.
class RightsChecks
{
public:
    explicit RightsChecks(const QList<RightsNode> &tree);

    /// Checks each right of the tree whose character of `access` is "1"; a right past the end
    /// of the string is not checked.
    void ShowRights(const QString &access);
    /// 255 digits: "1" for each checked right, "0" elsewhere.
    QString CollectRights() const;

    bool isChecked(int right) const { return m_checked.contains(right); }
    /// The user checks or unchecks a right: checking a right inside a group checks the group's
    /// head too (a right of the group is not held without it), and unchecking a right
    /// unchecks the rights of its group.
    void setChecked(int right, bool checked);

private:
    QHash<int, int> m_parent;
    QHash<int, QList<int>> m_children;
    QSet<int> m_rights;
    QSet<int> m_checked;
};
