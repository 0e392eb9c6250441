/*
 * Loads a document into the window and fills its tabs on demand. SetDocRs must set the browse
 * recordset before LoadDocInfo uses it. LoadDocInfo reads the record, shows its fields, applies
 * owner or user rights, shows or hides the controlled-only lists, and clears every list when the
 * document changed. Each tab's list is read only on the first visit after it was marked unloaded,
 * tracked in m_record.bTabLoaded, which RemoveFromSelectedManual also clears for two tabs.
 */
#include "app/documents/frmDocument.h"

#include "app/documents/DocumentWindowParts.h"

#include "app/common/ErrorText.h"
#include "app/common/ListRowItems.h"
#include "app/common/Program.h"
#include "app/common/ProgramEnd.h"
#include "app/common/WindowHelpers.h"
#include "platform/ui/CommandBar.h"
#include "platform/ui/ListViewAdapter.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/StatusPanels.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

using namespace DocumentWindow;

// Keeps the parent handle both in a member and as the dynamic property parenthwnd, which can be
// read through QObject::property.
void frmDocument::SetDocRs(std::shared_ptr<Recordset> rs, qintptr hwnd)
{
    Docs = std::move(rs);
    m_parenthwnd = hwnd;
    setProperty("parenthwnd", qlonglong(hwnd));
}

void frmDocument::LoadDocInfo(const QString &DocumentID)
{
    // Remembered so the user is back on the same tab after the reload.
    const int shownTab = SSTab1->currentIndex();
    // The same document read again (after Set as Current, a save) keeps its rows until they
    // are read again, so that each list keeps the row the user stood on.
    const bool sameDocument = DocumentID == m_record.cDocumentID();
    try {
        m_record.load(DocumentID, Docs);
    } catch (const std::exception &error) {
        // A document that cannot be read closes its window: without a word when the browse
        // recordset does not hold it, told for every other cause (another user deleted it, the
        // file was replaced or its share dropped).
        if (!DocumentRecord::notInBrowseList(error))
            m_program.messages().inform(
                ErrorDescription(error),
                IsRecordDeleted(error) ? MsgIcon::Exclamation : MsgIcon::Critical, this);
        // Any load failure, told or not, unloads the window, and nothing below runs.
        UnloadForm(m_program, this);
        return;
    }
    // Tab signals are blocked while the tab moves to General and back, so no list is read in
    // between. The single fill comes from the explicit SSTab1_Click at the end.
    const QSignalBlocker blockTabs(SSTab1);
    SSTab1->hide();
    SSTab1->setCurrentIndex(GeneralTab);
    const DocumentFields &fields = m_record.fields();
    showFields();
    StatusBar1->setText(4, fields.RevisionLevel);
    StatusBar1->setText(5, fields.EffectiveDate);
    StatusBar1->setText(1, QStringLiteral("Ready"));

    // The Revisions, Manuals, Releases and Approvers tools, and their lists, are used only for a
    // controlled document. For an uncontrolled one, the Label1 notices show in their place.
    const bool controlled = fields.bControlled;
    for (const char *name : {"Revisions", "Manuals", "Releases", "Approvers"})
        barMain->tool("bndTools", name)->setEnabled(controlled);
    if (m_record.userIsOwner())
        HandleOwnerRights();
    else
        HandleUserRights();
    // With no current revision, meaning an ID of 0 or less, the copies and manuals lists stay
    // disabled.
    listviewUsers->setEnabled(fields.nCurrentRevID > 0);
    listviewManuals->setEnabled(fields.nCurrentRevID > 0);
    for (QLabel *notice : std::as_const(Label1))
        notice->setVisible(!controlled);
    for (ListViewAdapter *list : {listviewRevisions, listviewManuals, listviewUsers})
        list->setVisible(controlled);
    if (!sameDocument) {
        for (ListViewAdapter *list : {listviewRevisions, listviewManuals, listviewUsers,
                                      listviewOwners, listViewApprovers, ListViewVirtual})
            list->clear();
    }
    m_record.bChanged = false; // the fields were only filled
    SSTab1->setCurrentIndex(shownTab);
    SSTab1->show();
    // The argument is ignored. SSTab1_Click reads currentIndex, which is shownTab again, so the
    // shown tab's list is filled if its flag is still false.
    SSTab1_Click(GeneralTab);
}

void frmDocument::SSTab1_Click(int)
{
    std::array<bool, 5> &loaded = m_record.bTabLoaded;
    const auto fill = [&](int flag, ListViewAdapter *list, void (frmDocument::*load)()) {
        // A null list means no visibility check. Otherwise a hidden list, as on an uncontrolled
        // document, is not read and its flag stays false, so it is read once it is shown.
        if ((!list || !list->isHidden()) && !loaded[flag]) {
            // Shown before the list is read; a tab with nothing to read costs no repaint.
            SetStatusText(StatusBar1, QStringLiteral("Loading Data"), 1);
            (this->*load)();
            // The flag is set only after load returns. If load throws, the flag stays false and
            // the next visit tries again.
            loaded[flag] = true;
        }
    };
    switch (SSTab1->currentIndex()) {
    case GeneralTab:
        for (QComboBox *combo : {cmbDocUser1, cmbDocUser2}) {
            if (combo->lineEdit())
                combo->lineEdit()->deselect();
        }
        break;
    case RevisionsTab:
        fill(0, listviewRevisions, &frmDocument::LoadRevisionsList);
        break;
    case ManualsTab:
        fill(1, listviewManuals, &frmDocument::LoadManualsList);
        break;
    case ReleasesTab:
        fill(2, listviewUsers, &frmDocument::LoadCopiesList);
        break;
    case ManagementTab:
        // Approver editing follows the stored controlled state. It is checked on every visit, even
        // when the admin lists are already loaded.
        EnableControl(listViewApprovers, m_record.storedControlled());
        fill(3, nullptr, &frmDocument::LoadAdminList);
        break;
    case UsersTab:
        fill(4, nullptr, &frmDocument::LoadVirtualList);
        break;
    default:
        break;
    }
    // Ready is set on every tab change, including one where nothing was read.
    StatusBar1->setText(1, QStringLiteral("Ready"));
}

// The Current row also sets the status bar's level and date from its text and second column. These
// may differ from what LoadDocInfo put there from the record.
void frmDocument::LoadRevisionsList()
{
    const QList<ListRow> rows = m_record.revisions();
    showListRows(*listviewRevisions, rows);
    for (const ListRow &row : rows) {
        if (row.columns.value(0) == QLatin1String("Current")) {
            StatusBar1->setText(4, row.text);
            StatusBar1->setText(5, row.columns.value(1));
        }
    }
}

void frmDocument::LoadManualsList()
{
    showListRows(*listviewManuals, m_record.manuals());
}

void frmDocument::LoadCopiesList()
{
    showListRows(*listviewUsers, m_record.copies());
}

// Rereads the copies list at once, whatever the tab's loaded flag says.
void frmDocument::UpdateUsersStatus()
{
    LoadCopiesList();
}

void frmDocument::LoadAdminList()
{
    showListRows(*listviewOwners, m_record.owners());
    showListRows(*listViewApprovers, m_record.approvers());
}

void frmDocument::LoadVirtualList()
{
    showListRows(*ListViewVirtual, m_record.personalListUsers());
}

void frmDocument::showFields()
{
    const DocumentFields &fields = m_record.fields();
    ShowFieldText(txtDocTitle, fields.title);
    ShowFieldText(txtDocNum, fields.number);
    ShowFieldText(cmbDocUser1, fields.user1);
    ShowFieldText(cmbDocUser2, fields.user2);
    ShowFieldText(txtDocUser3, fields.user3);
    ShowFieldText(txtDocUser4, fields.user4);
    ShowFieldText(txtDocLocation, fields.location);
    ShowFieldText(txtDocNotes, fields.Notes);
    StatusBar1->setText(2, fields.bControlled ? QStringLiteral("Controlled ") : QString());
    StatusBar1->setText(3, fields.bSecured ? QStringLiteral("Secured ") : QString());
}
