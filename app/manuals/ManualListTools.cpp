/*
 * Works out which manual list tools are enabled and shown, from the view, the selection and the
 * rights, and builds the quick find's criterion and the manual tree's node keys. manualToolStates
 * first sets the tools that follow only rights or the view, then branches on whether anything is
 * listed at all. The key functions agree on their leading letters, so isDocumentNodeKey can tell a
 * key made by documentNodeKey from one made by manualNodeKey.
 */
#include "app/manuals/ManualListTools.h"

#include "outside/utilities/Utilities.h"
#include "platform/data/Criterion.h"

#include <QStringBuilder>

QHash<QString, ManualToolState> manualToolStates(const ManualListState &state,
                                                 const std::function<bool(eUserRight)> &hasRight)
{
    QHash<QString, ManualToolState> states = {
        {QStringLiteral("Master Document List"), {hasRight(urViewDocumentList), true}},
        {QStringLiteral("User List"), {hasRight(urVIEWUSERLIST), true}},
        {QStringLiteral("Administrative Tools"), {state.administrator, true}},
        {QStringLiteral("Query"), {hasRight(urCreateNewManualQuery), true}},
    };
    const bool list = state.view == ManualView::List;
    states.insert(QStringLiteral("SortA"), {list, true});
    states.insert(QStringLiteral("SortD"), {list, true});
    states.insert(QStringLiteral("Print"), {list, true});
    states.insert(QStringLiteral("Preview"), {list, true});
    // Outside the grid Find is hidden as well as disabled, while the sort and print tools stay
    // visible.
    states.insert(QStringLiteral("Find"), {list, list});

    if (state.view == ManualView::Nothing) {
        states.insert(QStringLiteral("Add"), {state.noManuals, true});
        states.insert(QStringLiteral("Open Document"), {true, false});
        states.insert(QStringLiteral("Edit"), {true, false});
        for (const char *tool : {"View", "Delete", "Add to"})
            states.insert(QLatin1String(tool), {false, true});
        return states;
    }
    // Example: in the tree with a document node selected, manual is false, so Add, View and Delete
    // are hidden while Open Document and Edit show.
    const bool manual = list || state.manualSelected;
    states.insert(QStringLiteral("Add"), {hasRight(urCreateNewManual) && manual, manual});
    states.insert(QStringLiteral("Open Document"), {true, !manual});
    states.insert(QStringLiteral("View"), {hasRight(urViewManualdetail) && manual, manual});
    states.insert(QStringLiteral("Edit"), {hasRight(urviewdocumentdetail) && !manual, !manual});
    states.insert(QStringLiteral("Delete"), {hasRight(urDeleteManual) && manual, manual});
    states.insert(QStringLiteral("Add to"), {state.picking && manual, true});
    return states;
}

Criterion manualSearchCriterion(const QString &text)
{
    Criterion criterion = Utilities::SearchCriterion(QStringLiteral("ManualName"),
                                                     Utilities::SearchMatch::Contains, text);
    // Each user field is ORed on, so a match in any one of the five fields selects the manual.
    for (const char *field : {"ManUser1", "ManUser2", "ManUser3", "ManUser4"})
        criterion = criterion || Utilities::SearchCriterion(QLatin1String(field),
                                                            Utilities::SearchMatch::Contains, text);
    return criterion;
}

QString manualNodeKey(const QString &ManualID)
{
    return QLatin1Char('M') + ManualID;
}

QString documentNodeKey(const QString &DocumentID, const QString &ManualID)
{
    // Built at once: a tree of many documents makes one key per node.
    return QLatin1Char('D') % DocumentID % QLatin1Char('M') % ManualID;
}

// Example: DocumentID 12 in ManualID 3 gives "D12M3"; manual keys begin with "M", so the first
// letter is enough.
bool isDocumentNodeKey(const QString &key)
{
    return key.startsWith(QLatin1Char('D'));
}
