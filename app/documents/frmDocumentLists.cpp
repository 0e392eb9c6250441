/*
 * Handles the document window's list views: adding users and manuals, opening detail windows on a
 * double-click, showing each list's popup, taking drops, reordering approvers and removing rows.
 * Each change goes first through m_record or the session's document, revision and manual objects.
 * A row is added to or deleted from a view only after that call succeeds. Commands reached from a
 * popup first call allowed() with that popup's band and tool name, and stop when the tool is
 * refused. nAddMode chooses the list a user goes into, and AddToUsers reads it, so it must be set
 * before the call.
 */
#include "app/documents/frmDocument.h"

#include "app/documents/DocumentWindowParts.h"

#include "app/common/DragState.h"
#include "app/common/ErrorText.h"
#include "app/common/ListRowItems.h"
#include "app/common/Openers.h"
#include "app/common/Program.h"
#include "app/common/RecordDropTarget.h"
#include "dataserver/vuvIVU.h"
#include "dataserver/vuvIVUManual.h"
#include "dataserver/vuvIVURevision.h"
#include "dataserver/vuvIvuDocument.h"
#include "outside/redoda/DataConfig.h"
#include "outside/redoda/riRozaVaroze.h"
#include "outside/vavuvi/UserServer.h"
#include "platform/data/Value.h"
#include "platform/ui/CommandBar.h"
#include "platform/ui/ListViewAdapter.h"
#include "platform/ui/MessageService.h"

#include <QAction>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTabWidget>

using namespace DocumentWindow;

// Returns the text userAddedText builds for the list that got the user. It returns an empty string
// when the data server threw, in which case the error is told first, or when it gave back no row
// to show.
QString frmDocument::AddToUsers(const QString &UserID, const QString &UserName)
{
    // The list of each AddMode.
    ListViewAdapter *const lists[] = {nullptr, listviewUsers, listviewOwners, listViewApprovers,
                                      ListViewVirtual};
    // Index 0 of lists holds no view, so only the four modes that name a list can reach addListRow
    // below.
    std::optional<ListRow> row;
    try {
        row = m_record.addUser(nAddMode, UserID, UserName);
    } catch (const std::exception &error) {
        m_program.messages().tellError(error, ErrorDescription(error), MsgIcon::Critical, this);
        return {};
    }
    if (!row)
        return {};
    addListRow(*lists[nAddMode], *row);
    return userAddedText(nAddMode, UserName, txtDocTitle->text());
}

// Beeps both when the data server throws, and tells the error, and when it returns no row. A
// refused manual drop is heard either way, and nothing is added to the list.
void frmDocument::AddToManuals(const QString &ManualID, const QString &ManualName)
{
    std::optional<ListRow> row;
    try {
        row = m_record.addToManual(ManualID, ManualName);
    } catch (const std::exception &error) {
        m_program.messages().beep();
        m_program.messages().tellError(error, ErrorDescription(error), MsgIcon::Critical, this);
        return;
    }
    if (!row) {
        m_program.messages().beep();
        return;
    }
    addListRow(*listviewManuals, *row);
}

// Gives the selected row's tag as text, or an empty string when no row is selected. Callers take
// an empty result to mean there is nothing to act on.
QString frmDocument::selectedTag(ListViewAdapter *list) const
{
    const QTreeWidgetItem *row = list->selectedItem();
    return row ? KeyedTreeWidget::tag(row).toString() : QString();
}

// Opens the detail window that fits the clicked list: the revision editor, the manual, or the user
// maintenance window. Each opens only when its tool is enabled or the user has the matching right.
// A double-click on blank space does nothing.
void frmDocument::ListView_DblClick(ListViewAdapter *list)
{
    const QString tag = selectedTag(list);
    if (tag.isEmpty())
        return;
    vuvIvuDocument &document = *session().Document();
    const QString &id = m_record.cDocumentID();
    if (list == listviewRevisions) {
        // Follows the state of the popup's Edit Revision Data tool, so a double-click cannot do
        // what the popup refuses.
        if (barMain->tool("bndRev", "Edit Revision Data")->isEnabled())
            EditRev(tag);
        return;
    }
    if (list == listviewManuals) {
        if (session().UserAccess(urViewManualdetail))
            ShowManual(m_program, tag, document.Manuals(id, true));
        return;
    }
    if (!session().UserAccess(urviewuserdetail))
        return;
    // The user window steps through the users of this list.
    std::shared_ptr<Recordset> users;
    // Any list after the first three falls through to Users, which is the case for
    // ListViewVirtual.
    if (list == listviewUsers)
        users = document.Copies(id, true);
    else if (list == listviewOwners)
        users = document.Owners(id, true, false);
    else if (list == listViewApprovers)
        users = document.Approvers(id, true);
    else
        users = document.Users(id, true);
    ShowUserMaintenance(m_program, tag, users);
}

// Picks the popup band from the list's objectName, so these keys must match the views' object
// names exactly. A list missing from the table is passed an empty band name.
void frmDocument::ListView_MouseUp(ListViewAdapter *list, const QPoint &at)
{
    static const QHash<QString, QString> popups = {
        {"listviewRevisions", "bndRev"},           {"listviewManuals", "bndManualPopup"},
        {"listviewUsers", "bndUserPopup"},         {"listviewOwners", "bndOwnerPopup"},
        {"listViewApprovers", "bndApproverPopup"}, {"ListViewVirtual", "bndVirtualPopup"},
    };
    // The click point is in viewport coordinates, so it is mapped to the screen before the popup
    // opens.
    barMain->popup(popups.value(list->objectName()), list->viewport()->mapToGlobal(at));
}

// The manuals list takes only manual drags. The approvers list also takes an approver drag, which
// is a reorder. Every list except revisions takes a user. For example, a user dragged over
// listviewRevisions gives false.
bool frmDocument::accepts(const ListViewAdapter *list, int kind) const
{
    if (list == listviewManuals)
        return kind == DragState::Manual;
    if (list == listViewApprovers && kind == DragState::Approver)
        return true;
    return list != listviewRevisions && kind == DragState::User;
}

// row is the drop position, and it is used only when approvers are reordered.
void frmDocument::ListView_DragDrop(ListViewAdapter *list, const DragState &drag, int row)
{
    const qint16 kind = drag.nDragType;
    if (list == listviewManuals) {
        if (kind == DragState::Manual)
            AddToManuals(drag.cDragID, drag.cDragName);
        else
            m_program.messages().beep();
        return;
    }
    if (list == listViewApprovers && kind == DragState::Approver) {
        // For an approver drag, cDragID is read as the source row index that moveApprover expects.
        moveApprover(drag.cDragID.toInt(), row);
        return;
    }
    static const QHash<QString, AddMode> modes = {
        {"listviewUsers", ReleaseHardCopy},
        {"listviewOwners", AddOwnerMode},
        {"listViewApprovers", AddApproverMode},
        {"ListViewVirtual", AddToPersonalList},
    };
    // A user drop picks its AddMode from the target's object name. nAddMode is set right before
    // AddToUsers because AddToUsers reads it.
    if (kind == DragState::User && modes.contains(list->objectName())) {
        nAddMode = modes.value(list->objectName());
        AddToUsers(drag.cDragID, drag.cDragName);
    } else if (list == listviewUsers || list == listViewApprovers) {
        m_program.messages().beep();
    }
}

// Sets the program-wide drag type to Approver, so a drop on this same list moves the row and does
// not add a user. Nothing starts when the point is not over a row.
void frmDocument::startApproverDrag(const QPoint &at)
{
    if (QTreeWidgetItem *row = listViewApprovers->itemAt(at)) {
        m_program.nDragType = DragState::Approver;
        StartRowDrag(*listViewApprovers, row, approverMimeType, Label2);
    }
}

// source and target are row indexes in the view as shown. order holds every row's tag in that
// order and is passed with both indexes to m_record.moveApprover.
void frmDocument::moveApprover(int source, int target)
{
    QStringList order;
    for (int i = 0; i < listViewApprovers->topLevelItemCount(); ++i)
        order << KeyedTreeWidget::tag(listViewApprovers->topLevelItem(i)).toString();
    // Whatever the data server did, the list shows the order it stores.
    const auto reload = qScopeGuard([this, moved = order.value(source)] {
        // The guard runs when the scope ends, even if moveApprover throws. It rereads the list and
        // makes the moved approver current again by its tag. If source is out of range, moved is
        // empty and no row is matched.
        showListRows(*listViewApprovers, m_record.approvers());
        for (int i = 0; i < listViewApprovers->topLevelItemCount(); ++i) {
            QTreeWidgetItem *row = listViewApprovers->topLevelItem(i);
            if (KeyedTreeWidget::tag(row).toString() == moved)
                listViewApprovers->setCurrentItem(row);
        }
    });
    m_record.moveApprover(order, source, target);
}

// step is -1 or +1. target is an insertion point that comes before that row. From row 3, up gives
// 2, and down gives 5, which places the row after row 4. A move past either end beeps.
void frmDocument::moveSelectedApprover(int step)
{
    QTreeWidgetItem *row = selectedOrBeep(listViewApprovers);
    if (!row)
        return;
    const int source = listViewApprovers->indexOfTopLevelItem(row);
    if (source + step < 0 || source + step >= listViewApprovers->topLevelItemCount()) {
        m_program.messages().beep();
        return;
    }
    // Down: before the row after the next one, or past the last.
    moveApprover(source, step < 0 ? source - 1 : source + 2);
}

// Beeps when nothing is selected and returns null. Callers only need to check the result.
QTreeWidgetItem *frmDocument::selectedOrBeep(ListViewAdapter *list)
{
    QTreeWidgetItem *row = list->selectedItem();
    if (!row)
        m_program.messages().beep();
    return row;
}

// Works on the selected copy only, and only when the popup's Set Revision tool is allowed.
void frmDocument::SetReleaseRevision(const QString &RevisionID, const QString &level)
{
    QTreeWidgetItem *row = listviewUsers->selectedItem();
    if (!row || !allowed("bndUserPopup", "Set Revision"))
        return;
    // The key without its first character is the ID that SetUsersRevisionTo takes.
    session().Revision()->SetUsersRevisionTo(KeyedTreeWidget::key(row).mid(1), RevisionID);
    row->setText(1, level);
    // The image shows whether the copy now holds the current revision. For example, RevisionID
    // "12" with nCurrentRevID 12 shows User, and any other ID shows OlderCopy.
    listviewUsers->setImageNumber(row, RevisionID.toInt() == m_record.fields().nCurrentRevID
                                           ? DocumentImages::User
                                           : DocumentImages::OlderCopy);
}

void frmDocument::ViewUserInfo()
{
    // On the Users tab the personal list is used, and on any other tab the copies list. The band
    // checked for rights follows the same choice.
    const bool personal = SSTab1->currentIndex() == UsersTab;
    ListViewAdapter *list = personal ? ListViewVirtual : listviewUsers;
    const QString UserID = selectedTag(list);
    if (UserID.isEmpty() ||
        !allowed(personal ? "bndVirtualPopup" : "bndUserPopup", "View User Info"))
        return;
    vuvIvuDocument &document = *session().Document();
    const std::shared_ptr<Recordset> rows =
        personal ? document.Users(m_record.cDocumentID()) : document.Copies(m_record.cDocumentID());
    // The user window gets the users that MainUser()->GetUsers returns for the document's rows of
    // the chosen kind.
    ShowUserMaintenance(m_program, UserID, session().MainUser()->GetUsers(*rows));
}

void frmDocument::DeleteSelectedRevision()
{
    QTreeWidgetItem *row = listviewRevisions->selectedItem();
    if (!row || !allowed("bndRev", "Delete Revision"))
        return;
    // The check reads the text of the second column, so a row marked Current there is refused
    // before any confirmation.
    if (row->text(1) == QLatin1String("Current")) {
        m_program.messages().beep(); // the current revision is never deleted
        return;
    }
    // The question uses the label configured for a revision, not a fixed word.
    const QString word = session().Revision()->DataServer()->Config()->Label("Revision");
    if (!ConfirmDelete(m_program, QStringLiteral("Are you sure you want to delete ") + word +
                                      QLatin1Char(' ') + row->text(0) + QLatin1Char('?')))
        return;
    // The row leaves the view only when DeleteRevision reports success.
    if (session().Revision()->DeleteRevision(KeyedTreeWidget::tag(row).toInt()))
        delete row;
}

void frmDocument::RemoveUserFromPersonalList()
{
    QTreeWidgetItem *row = ListViewVirtual->selectedItem();
    if (!row || !allowed("bndVirtualPopup", "Delete From User"))
        return;
    if (!ConfirmDelete(m_program, QStringLiteral("Are you sure you want to remove this document "
                                                 "from ") +
                                      row->text(0) + QStringLiteral("'s personal list?")))
        return;
    // As in SetReleaseRevision, the key without its first character is the ID, here taken as a
    // number by RemoveUser.
    if (session().Document()->RemoveUser(KeyedTreeWidget::key(row).mid(1).toInt()))
        delete row;
}

// Shared by the owner, approver and manual removals. question holds %1, which is filled with the
// row's first column. The result is true only when the row was deleted, so a caller can follow up.
bool frmDocument::removeSelectedRelation(ListViewAdapter *list, const QString &band,
                                         const QString &tool, const QString &question,
                                         const std::function<bool(const QString &)> &remove)
{
    QTreeWidgetItem *row = selectedOrBeep(list);
    // The checks run in order: a selection, which beeps when missing, then the tool right, then
    // the confirmation. Any one that fails returns false before remove is called.
    if (!row || !allowed(band, tool) || !ConfirmDelete(m_program, question.arg(row->text(0))))
        return false;
    // The row goes only when the data server took the relation away.
    if (!remove(KeyedTreeWidget::tag(row).toString()))
        return false;
    delete row;
    return true;
}

void frmDocument::RemoveSelectedOwner()
{
    removeSelectedRelation(
        listviewOwners, "bndOwnerPopup", "Remove Owner",
        QStringLiteral("Are you sure you want to remove %1 from this documents owners list"),
        [this](const QString &UserID) {
            return session().Document()->RemoveOwner(m_record.cDocumentID(), UserID);
        });
}

void frmDocument::RemoveSelectedApprover()
{
    removeSelectedRelation(
        listViewApprovers, "bndApproverPopup", "Remove Approver",
        QStringLiteral("Are you sure you want to remove %1 from this documents approval list"),
        [this](const QString &UserID) {
            return session().Document()->RemoveApprover(m_record.cDocumentID(), UserID);
        });
}

void frmDocument::RemoveFromSelectedManual()
{
    // The bTabLoaded flags are cleared only when removeSelectedRelation reports that the row is
    // gone.
    if (!removeSelectedRelation(
            listviewManuals, "bndManualPopup", "Remove From Manual",
            QStringLiteral("Are you sure you want to remove this document from %1"),
            [this](const QString &ManualID) {
                return session().Document()->OutofManual(m_record.cDocumentID(), ManualID);
            }))
        return;
    // The copies held through the manual went with it.
    m_record.bTabLoaded[2] = false;
    // Flag 2 is the Releases tab and flag 4 the Users tab in SSTab1_Click. Both lists are read
    // again the next time their tab is shown.
    m_record.bTabLoaded[4] = false;
}

// A non-empty third column marks a copy released through a manual. That copy is collected through
// the manual, using the row's tag and fourth column. Any other copy is collected by its release
// ID.
void frmDocument::CollectSelectedCopy()
{
    QTreeWidgetItem *row = selectedOrBeep(listviewUsers);
    if (!row || !allowed("bndUserPopup", "Remove From User"))
        return;
    // The key without its first character gives the release ID.
    const qint32 ReleaseID = KeyedTreeWidget::key(row).mid(1).toInt();
    if (!row->text(2).isEmpty()) {
        // A copy of a manual copy goes only with the whole manual copy; No is the default.
        if (m_program.messages().askDefaultNo(
                QStringLiteral("To remove this document from the user you "
                               "will need to remove the entire "
                               "manual.\r\nContinue with remove?"),
                MsgButtons::YesNo, MsgIcon::Question, this) != MsgAnswer::Yes)
            return;
        // The manual is taken from the ManualID stored with the release, not from the row.
        const QString ManualID =
            fieldText(session().ReleaseValue(ReleaseID, QStringLiteral("ManualID")));
        if (session().Manual()->CollectCopy(ManualID, KeyedTreeWidget::tag(row).toString(),
                                            row->text(3)))
            delete row;
        return;
    }
    if (!ConfirmDelete(m_program,
                       QStringLiteral("Are you sure you want to remove this document from ") +
                           row->text(0)))
        return;
    // The row is deleted only when CollectCopy reports success, and the same holds for the manual
    // path.
    if (session().Document()->CollectCopy(ReleaseID))
        delete row;
}
