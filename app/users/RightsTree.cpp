/*
 * Turns the numbered right descriptions into a two-level tree and keeps track of which rights are
 * checked under the tree's head and child rules. It also converts between those checks and a
 * workgroup's string of '0' and '1' digits, where character n-1 stands for right n.
 */
#include "app/users/RightsTree.h"

#include "outside/redoda/WorkgroupList.h"

namespace {

const QString endOfRights = QStringLiteral("End");

} // namespace

QList<RightsNode> BuildRightsTree(const std::function<QString(int)> &description)
{
    QList<RightsNode> tree;
    bool inGroup = false;
    // Asks for descriptions 1, 2, 3, ... with no upper bound, so description must return "End" at
    // some point. For example, "A", "B", "", "C", "End" gives A (right 1) with child B (right 2),
    // then C (right 4); right 3, the empty description, belongs to no node.
    for (int n = 1;; ++n) {
        const QString text = description(n);
        if (text == endOfRights)
            break;
        if (text.isEmpty()) {
            inGroup = false;
        } else if (inGroup) {
            tree.last().children.append({n, text, {}});
        } else {
            tree.append({n, text, {}});
            inGroup = true;
        }
    }
    return tree;
}

RightsChecks::RightsChecks(const QList<RightsNode> &tree)
{
    for (const RightsNode &group : tree) {
        m_rights.insert(group.right);
        for (const RightsNode &child : group.children) {
            m_rights.insert(child.right);
            m_parent.insert(child.right, group.right);
            m_children[group.right].append(child.right);
        }
    }
}

void RightsChecks::ShowRights(const QString &access)
{
    m_checked.clear();
    for (int right : std::as_const(m_rights)) {
        if (access.mid(right - 1, 1) == QLatin1String("1"))
            m_checked.insert(right);
    }
}

QString RightsChecks::CollectRights() const
{
    // Checked rights numbered beyond AccessLength are dropped from the result.
    QString access(WorkgroupList::AccessLength, QLatin1Char('0'));
    for (int right : m_checked) {
        if (right <= access.size())
            access[right - 1] = QLatin1Char('1');
    }
    return access;
}

void RightsChecks::setChecked(int right, bool checked)
{
    if (!m_rights.contains(right))
        return;
    if (checked) {
        m_checked.insert(right);
        if (m_parent.contains(right))
            m_checked.insert(m_parent.value(right));
    } else {
        m_checked.remove(right);
        // Unchecking a group's head also clears its children; unchecking a child clears only that
        // child, since a child has no children of its own.
        for (int child : m_children.value(right))
            m_checked.remove(child);
    }
}

QString mergeRights(const QString &stored, const QString &loaded, const QString &shown)
{
    const auto digit = [](const QString &access, int i) {
        return i < access.size() ? access.at(i) : QLatin1Char('0');
    };
    QString merged(WorkgroupList::AccessLength, QLatin1Char('0'));
    for (int i = 0; i < merged.size(); ++i)
        merged[i] = digit(shown, i) != digit(loaded, i) ? digit(shown, i) : digit(stored, i);
    return merged;
}
