/*
 * Handles the commands that add, view, open and remove documents and manuals on a user's copy
 * trees, owner list and approver list. Drops reach dropRecord, which picks an add mode from the
 * target list's object name. Picks from the master or manual list come back through AddToDocuments
 * or AddToManuals with the mode that addDocument or addManual stored in nAddMode, so that mode
 * must be set before the list is shown. A removal asks for confirmation first. It deletes the node
 * only when the server call reports success.
 */
#include "app/users/frmUserMaintenance.h"

#include "app/common/DesktopCommands.h"
#include "app/common/DragState.h"
#include "app/common/ErrorText.h"
#include "app/common/ListRowItems.h"
#include "app/common/Openers.h"
#include "app/common/Program.h"
#include "app/documents/frmReleaseProperties.h"
#include "app/users/UserWindowParts.h"
#include "dataserver/vuvIVU.h"
#include "dataserver/vuvIVUManual.h"
#include "dataserver/vuvIVURevision.h"
#include "dataserver/vuvIvuDocument.h"
#include "dataserver/vuvIvuUser.h"
#include "platform/data/Value.h"
#include "platform/ui/ListViewAdapter.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/TreeViewAdapter.h"

#include <QLineEdit>

using namespace UserWindow;

void frmUserMaintenance::dropRecord(QWidget *target, const DragState &drag)
{
    // The keys must match the object names that buildControls gives the four lists.
    static const QHash<QString, UserAddMode> modes = {
        {"TreeViewCopies", ReleaseCopyMode},
        {"TreeViewVirtual", PersonalListMode},
        {"listviewOwns", OwnerMode},
        {"ListViewApproves", ApproverMode},
    };
    const bool tree = target == TreeViewCopies || target == TreeViewVirtual;
    // Documents can be dropped on any list, and manuals only on the two trees. Any other kind
    // beeps on a tree and does nothing on a list view.
    if (drag.nDragType == DragState::Document) {
        addDocumentAs(modes.value(target->objectName()), drag.cDragID, drag.cDragName);
    } else if (tree && drag.nDragType == DragState::Manual) {
        addManualAs(modes.value(target->objectName()), drag.cDragID);
    } else if (tree) {
        m_program.messages().beep();
    }
}

void frmUserMaintenance::AddToDocuments(const QString &DocumentID, const QString &DocumentTitle)
{
    addDocumentAs(nAddMode, DocumentID, DocumentTitle);
}

void frmUserMaintenance::addDocumentAs(UserAddMode mode, const QString &DocumentID,
                                       const QString &DocumentTitle)
{
    vuvIvuUser &users = *session().User();
    const QString &id = m_record.UserID();
    // This row has an empty key and is used for the owner and approver lists. Copy tree rows are
    // keyed "K" plus the release id, so release 42 gives "K42".
    const ListRow row{{}, DocumentTitle, DocumentID, UserImages::Document};
    try {
        switch (mode) {
        case ReleaseCopyMode:
        case PersonalListMode: {
            const bool hardCopy = mode == ReleaseCopyMode;
            const qint32 ReleaseID = users.ReleaseDoc(id, DocumentID, hardCopy);
            // A release id below 1 means nothing was released, so no row is added and nothing is
            // reloaded.
            if (ReleaseID < 1)
                return;
            TreeViewAdapter *tree = hardCopy ? TreeViewCopies : TreeViewVirtual;
            addListRow(*tree, ListRow{QStringLiteral("K%1").arg(ReleaseID), DocumentTitle,
                                      DocumentID, UserImages::Document});
            (hardCopy ? m_record.rsCopies : m_record.rsVirtual) =
                hardCopy ? users.HardCopies(id) : users.VirtualCopies(id);
            break;
        }
        case OwnerMode:
        case ApproverMode: {
            const bool owner = mode == OwnerMode;
            const QVariant done =
                owner ? users.SetOwner(id, DocumentID) : users.SetApprover(id, DocumentID);
            // A false result from SetOwner or SetApprover beeps and adds no row.
            if (done.toBool())
                addListRow(owner ? *listviewOwns : *ListViewApproves, row);
            else
                m_program.messages().beep();
            break;
        }
        default:
            break;
        }
    } catch (const std::exception &error) {
        // Any server error is shown, and the lists stay as they were.
        m_program.messages().tellError(error, ErrorDescription(error), MsgIcon::Exclamation, this);
    }
}

// The manual's title is not needed, because the tree is refilled from the server.
void frmUserMaintenance::AddToManuals(const QString &ManualID, const QString &)
{
    addManualAs(nAddMode, ManualID);
}

void frmUserMaintenance::addManualAs(UserAddMode mode, const QString &ManualID)
{
    // Every mode except ReleaseCopyMode releases a copy that is not a hard copy. Only the two copy
    // modes reach here, from addManual or from a drop on a tree.
    const bool hardCopy = mode == ReleaseCopyMode;
    try {
        session().User()->ReleaseMan(m_record.UserID(), ManualID, hardCopy);
    } catch (const std::exception &error) {
        m_program.messages().tellError(error, ErrorDescription(error), MsgIcon::Exclamation, this);
    }
    // The tree is filled again either way, from a fresh list of the user's copies.
    if (hardCopy)
        loadCopies();
    else
        loadVirtual();
}

void frmUserMaintenance::addDocument()
{
    // Each tab's add mode and prompt. %1 becomes the user name shown in txtUserName.
    static const QHash<int, std::pair<UserAddMode, const char *>> prompts = {
        {CopiesTab, {ReleaseCopyMode, "Release a Hard Copy to %1"}},
        {VirtualTab, {PersonalListMode, "Add to %1's Personal List"}},
        {OwnsTab, {OwnerMode, "Make %1 an owner of this document"}},
        {ApprovesTab, {ApproverMode, "Add %1 to this documents Approval Routing List"}},
    };
    // Tabs not in the map, such as General, add nothing.
    if (!prompts.contains(currentTab()))
        return;
    const auto &[mode, prompt] = prompts.value(currentTab());
    // The mode is stored before the master list opens, because AddToDocuments uses it when a
    // document is picked.
    nAddMode = mode;
    ShowMasterList(m_program, this, QString::fromLatin1(prompt).arg(txtUserName->text()));
}

void frmUserMaintenance::addManual()
{
    if (currentTab() == CopiesTab) {
        nAddMode = ReleaseCopyMode;
        ShowManualList(m_program, this, "Release a hard copy to " + txtUserName->text());
    } else if (currentTab() == VirtualTab) {
        nAddMode = PersonalListMode;
        ShowManualList(m_program, this,
                       "Add the selected manual to " + txtUserName->text() + "'s personal list");
    }
}

void frmUserMaintenance::viewDocument()
{
    const QTreeWidgetItem *entry = selectedEntry();
    // Only a document node opens a view, using the documents of the current tab.
    if (IsDocumentNode(entry))
        ShowDocument(m_program, KeyedTreeWidget::tag(entry).toString(),
                     documentsForView(currentTab()), 0);
}

void frmUserMaintenance::viewManual()
{
    const QTreeWidgetItem *entry = selectedEntry();
    const bool virtualCopies = currentTab() == VirtualTab;
    // Needs a selected manual node on the Released Copies or Documents & Manuals tab.
    if (!entry || IsDocumentNode(entry) || (currentTab() != CopiesTab && !virtualCopies))
        return;
    // On the virtual tab the flags passed are (true, false); on the copies tab they are (false,
    // true).
    ShowManual(m_program, KeyedTreeWidget::tag(entry).toString(),
               session().Manual()->PersonalManualsForView(m_record.UserID(), virtualCopies,
                                                          !virtualCopies));
}

void frmUserMaintenance::openDocument()
{
    const QTreeWidgetItem *entry = selectedEntry();
    if (!IsDocumentNode(entry))
        return;
    // The file opened is the one in the document's "Location" field.
    const QString path = fieldText(session().Document()->Value(
        KeyedTreeWidget::tag(entry).toString(), QStringLiteral("Location")));
    ShellOpenFile(m_program, this, path, true);
}

void frmUserMaintenance::removeDocument()
{
    QTreeWidgetItem *entry = selectedEntry();
    if (!IsDocumentNode(entry))
        return;
    const QString &id = m_record.UserID();
    const QString text = entry->text(0);
    const bool copies = currentTab() == CopiesTab;
    // A document with a parent node belongs to a manual copy, so the question is about the manual.
    if (QTreeWidgetItem *manual = entry->parent()) {
        // A document of a manual copy goes only with the whole manual copy; No is the default.
        const QString question =
            (copies ? QStringLiteral("To Return this document the entire manual must be "
                                     "returned.")
                    : QStringLiteral("To Remove this document the entire manual must be "
                                     "removed.")) +
            QStringLiteral("\r\nWould you like to remove the entire manual?");
        if (m_program.messages().askDefaultNo(question, MsgButtons::YesNo, MsgIcon::Question,
                                              this) != MsgAnswer::Yes)
            return;
        const QString ManualID = KeyedTreeWidget::tag(manual).toString();
        vuvIVUManual &manuals = *session().Manual();
        // On the copies tab the numbered copy is collected; otherwise the user is removed from the
        // manual. The manual node, with its documents, is deleted only when the call returns true.
        if (copies ? manuals.CollectCopy(ManualID, id, copyNumberOf(manual))
                   : manuals.RemoveUser(ManualID, id))
            delete manual;
        return;
    }
    vuvIvuDocument &documents = *session().Document();
    const QString DocumentID = KeyedTreeWidget::tag(entry).toString();
    bool removed = false;
    // Each tab asks its own question first. Because of && the server is only called after a yes.
    switch (currentTab()) {
    case CopiesTab:
        removed = ConfirmDelete(m_program, "Are you sure you want to return this users copy of " +
                                               text + "?") &&
                  documents.CollectCopy(releaseIdOf(entry).toInt());
        break;
    case VirtualTab:
        removed = ConfirmDelete(m_program, "Are you sure you want to remove " + text +
                                               " from this users personal list?") &&
                  documents.RemoveUser(releaseIdOf(entry).toInt());
        break;
    case OwnsTab:
        removed = ConfirmDelete(m_program, "Are you sure you want to remove this user from " +
                                               text + "'s owners list?") &&
                  session().User()->UnSetOwner(id, DocumentID);
        break;
    case ApprovesTab:
        removed = ConfirmDelete(m_program, "Are you sure you want to remove this user from " +
                                               text + "'s approval routing list?") &&
                  session().User()->UnSetApprover(id, DocumentID);
        break;
    default:
        break;
    }
    // Deleting the item also takes it out of its tree or list.
    if (removed)
        delete entry;
}

void frmUserMaintenance::removeManual()
{
    QTreeWidgetItem *entry = selectedEntry();
    const bool copies = currentTab() == CopiesTab;
    // Needs a selected manual node on the Released Copies or Documents & Manuals tab.
    if (!entry || IsDocumentNode(entry) || (!copies && currentTab() != VirtualTab))
        return;
    const QString ManualID = KeyedTreeWidget::tag(entry).toString();
    const QString &id = m_record.UserID();
    vuvIVUManual &manuals = *session().Manual();
    // On the copies tab the numbered copy is collected; otherwise the user is removed from the
    // manual's personal list. Either way, confirmation comes first.
    const bool removed =
        copies ? ConfirmDelete(m_program, "Are you sure you want to return this users copy of " +
                                              entry->text(0) + "?") &&
                     manuals.CollectCopy(ManualID, id, copyNumberOf(entry))
               : ConfirmDelete(m_program, "Are you sure you want to remove " + entry->text(0) +
                                              " from this users personal list?") &&
                     manuals.RemoveUser(ManualID, id);
    if (removed)
        delete entry;
}

void frmUserMaintenance::SetRevisionTo(const QString &ReleaseID, const QString &RevisionID)
{
    session().Revision()->SetUsersRevisionTo(ReleaseID, RevisionID);
    // The copies tree is refilled so it shows the new revision.
    loadCopies();
}

void frmUserMaintenance::ShowReleaseProperties(QTreeWidgetItem *node)
{
    // Nothing is shown without a node or before the copies recordset is loaded.
    if (!node || !m_record.rsCopies)
        return;
    ReleasedCopy copy{node->text(0)};
    // A document passes the copies recordset and its release id. A manual passes its copy number.
    if (IsDocumentNode(node)) {
        copy.copies = m_record.rsCopies.get();
        copy.releaseId = releaseIdOf(node).toInt();
    } else {
        copy.copyNumber = copyNumberOf(node);
    }
    // The UserImages numbers count from one, and ImageList1 positions count from zero, hence the
    // minus one.
    frmReleaseProperties::ShowCopy(m_program, this, copy,
                                   {ImageList1.value(UserImages::Document - 1),
                                    ImageList1.value(UserImages::OlderCopy - 1),
                                    ImageList1.value(UserImages::Manual - 1)});
}
