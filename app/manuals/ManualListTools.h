#pragma once

#include "dataserver/Rights.h"

#include <QHash>
#include <QString>
#include <functional>

class Criterion;

/// What the manual list shows.
enum class ManualView {
    Nothing = 0, ///< no query, or a query without manuals: a label stands in the window
    Tree = 1,    ///< the manuals with their documents
    List = 2     ///< the grid of manual records
};

/// What the manual list's tool states depend on.
struct ManualListState
{
    ManualView view = ManualView::Nothing;
    /// The selection counts as a manual: always in the grid, in the tree when no node or a
    /// manual node is selected.
    bool manualSelected = true;
    /// A query ran and found no manual (the label that says so is shown).
    bool noManuals = false;
    /// The list was opened to pick manuals for a caller.
    bool picking = false;
    /// The logged-in user is a super user or an administrator.
    bool administrator = false;
};

/// The enabled and visible state of a tool.
struct ManualToolState
{
    bool enabled = true;
    bool visible = true;

    bool operator==(const ManualToolState &) const = default;
};

/// The state of each manual list tool that follows the view, the selection, pick mode and the
/// rights, by tool name (each band holding the tool shows it). A tool not listed keeps its
/// state. In the tree the manual tools are offered for a manual, "Open Document" and "Edit"
/// for a document; with nothing listed only "Add" may be enabled, and only once a query found
/// no manual. `hasRight` answers for the logged-in user.
QHash<QString, ManualToolState> manualToolStates(const ManualListState &state,
                                                 const std::function<bool(eUserRight)> &hasRight);

/// The quick find's criterion: the manuals whose name or one of the four user fields
/// contains `text`, taken as a value (its quotes and pattern characters stand for
/// themselves), letter case ignored.
Criterion manualSearchCriterion(const QString &text);

/// The keys of the manual tree's nodes: "M" and the ManualID for a manual, "D", the
/// DocumentID, "M" and the ManualID for a document of a manual (a document stands once under
/// each manual that holds it).
QString manualNodeKey(const QString &ManualID);
QString documentNodeKey(const QString &DocumentID, const QString &ManualID);
/// Whether a node key is a document's.
bool isDocumentNodeKey(const QString &key);
