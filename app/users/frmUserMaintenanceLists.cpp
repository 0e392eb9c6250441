/*
 * Fills the list tabs of the user maintenance window on demand and answers clicks in them. The tab
 * handler loads each list tab once, through one of four loaders that take rows from m_record, show
 * them, and mark the tab in bTabLoaded. A click on a copy tree shows either the document tools or
 * the manual tools of its band, and adds a manual copy's documents under its node. A double-click
 * opens a document with the recordset of the list's tab. A mouse release pops up that tab's band.
 */
#include "app/users/frmUserMaintenance.h"

#include "app/common/ListRowItems.h"
#include "app/common/Openers.h"
#include "app/common/WindowHelpers.h"
#include "app/users/UserWindowParts.h"
#include "dataserver/vuvIVU.h"
#include "dataserver/vuvIvuUser.h"
#include "platform/ui/CommandBar.h"
#include "platform/ui/ListViewAdapter.h"
#include "platform/ui/StatusPanels.h"
#include "platform/ui/TreeViewAdapter.h"

#include <QAction>
#include <QTabWidget>

using namespace UserWindow;

namespace UserWindow {

// Returns what follows the first 'C' in the node's key, or an empty string when the key has none;
// a key "R12C3" gives "3".
QString copyNumberOf(const QTreeWidgetItem *node)
{
    const QString key = KeyedTreeWidget::key(node);
    const qsizetype at = key.indexOf(QLatin1Char('C'));
    return at < 0 ? QString() : key.mid(at + 1);
}

// Drops the first character of the node's key: "R12" gives "12", and an empty key gives an empty
// string.
QString releaseIdOf(const QTreeWidgetItem *node)
{
    return KeyedTreeWidget::key(node).mid(1);
}

} // namespace UserWindow

void frmUserMaintenance::SSTab1_Click()
{
    const int tab = SSTab1->currentIndex();
    // bTabLoaded holds one flag per list tab, at the tab's index minus one. The general tab has no
    // flag and never loads here, and a tab already loaded returns before the status text is
    // touched.
    if (tab == GeneralTab || m_record.bTabLoaded[tab - 1])
        return;
    switch (tab) {
    case CopiesTab:
        loadCopies();
        break;
    case VirtualTab:
        loadVirtual();
        break;
    case OwnsTab:
        loadOwns();
        break;
    case ApprovesTab:
        loadApproves();
        break;
    default:
        break;
    }
    // Reached after any load, and also for a tab index with no case, so the status always ends as
    // Ready.
    StatusBar1->setText(1, QStringLiteral("Ready"));
}

void frmUserMaintenance::loadCopies()
{
    // The status is set before the rows are read so it shows while they load. The flag is set only
    // after the fill, so a load that throws is tried again on the next click.
    SetStatusText(StatusBar1, QStringLiteral("Loading Released Copies List"), 1);
    FillCopyTree(TreeViewCopies, m_record.loadCopies());
    m_record.bTabLoaded[CopiesTab - 1] = true;
}

void frmUserMaintenance::loadVirtual()
{
    SetStatusText(StatusBar1, QStringLiteral("Loading Documents & Manuals"), 1);
    FillCopyTree(TreeViewVirtual, m_record.loadVirtual());
    m_record.bTabLoaded[VirtualTab - 1] = true;
}

void frmUserMaintenance::loadOwns()
{
    SetStatusText(StatusBar1, QStringLiteral("Loading Document List"), 1);
    showListRows(*listviewOwns, m_record.owns());
    m_record.bTabLoaded[OwnsTab - 1] = true;
}

void frmUserMaintenance::loadApproves()
{
    SetStatusText(StatusBar1, QStringLiteral("Loading Document List"), 1);
    showListRows(*ListViewApproves, m_record.approves());
    m_record.bTabLoaded[ApprovesTab - 1] = true;
}

void frmUserMaintenance::FillCopyTree(TreeViewAdapter *tree, const QList<ListRow> &rows)
{
    // The tree is hidden while the rows are added and shown again once all are in.
    tree->hide();
    showListRows(*tree, rows);
    tree->show();
}

bool frmUserMaintenance::IsDocumentNode(const QTreeWidgetItem *node)
{
    // A null node is neither kind. Every image other than Manual counts as a document.
    return node && KeyedTreeWidget::imageNumber(node) != UserImages::Manual;
}

void frmUserMaintenance::showDocumentTools(const QString &band, QTreeWidgetItem *node)
{
    const bool document = IsDocumentNode(node);
    // With no node, all five tools are hidden. A document node shows the three document tools, and
    // a manual node shows the two manual tools.
    for (const char *name : {"Open Document", "View Document", "Remove Document"})
        barMain->tool(band, QLatin1String(name))->setVisible(node && document);
    for (const char *name : {"View Manual", "Remove Manual"})
        barMain->tool(band, QLatin1String(name))->setVisible(node && !document);
}

void frmUserMaintenance::TreeView_NodeClick(TreeViewAdapter *tree, QTreeWidgetItem *node)
{
    const bool copies = tree == TreeViewCopies;
    showDocumentTools(copies ? "bndCopies" : "bndVirtual", node);
    // A manual copy's documents are added the first time its node is clicked.
    if (IsDocumentNode(node) || node->childCount() > 0)
        return;
    // The children are gathered first and added in one call. The query gets the tree's kind, the
    // node's tag and the copy number taken from its key.
    QList<QTreeWidgetItem *> children;
    for (const ListRow &row : m_record.manualDocuments(
             copies, KeyedTreeWidget::tag(node).toString(), copyNumberOf(node)))
        children << makeListItem(*tree, row);
    node->addChildren(children);
    // Expanding right away shows the documents just added under the clicked copy.
    node->setExpanded(true);
}

std::shared_ptr<Recordset> frmUserMaintenance::documentsForView(int tab) const
{
    vuvIvuUser &users = *session().User();
    const QString &id = m_record.UserID();
    // Any tab other than copies, virtual or owns falls to the approvals recordset.
    switch (tab) {
    case CopiesTab:
        return users.HardCopiesForViewDoc(id);
    case VirtualTab:
        return users.VirtualCopiesForViewDoc(id);
    case OwnsTab:
        return users.OwnsForView(id);
    default:
        return users.ApprovesForView(id);
    }
}

void frmUserMaintenance::List_DblClick(KeyedTreeWidget *list)
{
    const QTreeWidgetItem *entry = list->selectedItem();
    // Manuals and copies of older revisions open nothing.
    if (!entry || KeyedTreeWidget::imageNumber(entry) != UserImages::Document)
        return;
    // The recordset of the tab that holds the list is passed with the document's tag, so the
    // viewer works over that tab's documents.
    ShowDocument(m_program, KeyedTreeWidget::tag(entry).toString(),
                 documentsForView(SSTab1->indexOf(list)), 0);
}

void frmUserMaintenance::List_MouseUp(KeyedTreeWidget *list, const QPoint &at)
{
    // tabBands is indexed by the tab that holds the list, so each list pops up its own band.
    const QString band = tabBands[SSTab1->indexOf(list)];
    // Only the trees set the tool visibility first; the flat lists show their band as it stands.
    if (auto *tree = qobject_cast<TreeViewAdapter *>(list))
        showDocumentTools(band, tree->selectedItem());
    // The release point is in viewport coordinates and is mapped to the screen for the popup.
    barMain->popup(band, list->viewport()->mapToGlobal(at));
}

int frmUserMaintenance::currentTab() const
{
    return SSTab1->currentIndex();
}

KeyedTreeWidget *frmUserMaintenance::currentList() const
{
    // Null when the current tab's page is not a KeyedTreeWidget.
    return qobject_cast<KeyedTreeWidget *>(SSTab1->currentWidget());
}

QTreeWidgetItem *frmUserMaintenance::selectedEntry() const
{
    KeyedTreeWidget *list = currentList();
    // Null when there is no list on the current tab or nothing is selected in it.
    return list ? list->selectedItem() : nullptr;
}
