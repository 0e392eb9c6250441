/*
 * Applies the current user's rights to the document window's tools and fields. applyRights and
 * allowed both build the same DocumentRights from ownership, approver status, the session's owner
 * and user rights and its read-only mode, then walk documentToolStates. applyRights enables each
 * toolbar tool, cmdBrowse or field by name. allowed refuses a popup command whose state is
 * disabled and tells the user why.
 */
#include "app/documents/frmDocument.h"

#include "app/documents/DocumentTools.h"

#include "app/common/ListWindows.h"
#include "app/common/Program.h"
#include "app/common/WindowHelpers.h"
#include "dataserver/vuvIVU.h"
#include "platform/ui/CommandBar.h"
#include "platform/ui/MessageService.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>

// Each View band tool follows one user right. The tool is enabled or disabled every time this
// runs.
void frmDocument::SetupViewBand()
{
    barMain->tool("bndView", "Master Document List")
        ->setEnabled(session().UserAccess(urViewDocumentList));
    barMain->tool("bndView", "Manual List")->setEnabled(session().UserAccess(urViewManualList));
    barMain->tool("bndView", "User List")->setEnabled(session().UserAccess(urVIEWUSERLIST));
}

void frmDocument::HandleOwnerRights()
{
    applyRights(true);
}

void frmDocument::HandleUserRights()
{
    applyRights(false);
}

void frmDocument::applyRights(bool owner)
{
    // An approver counts only when the user is not the owner. Owner rights and user rights are
    // asked of the session as each state needs them.
    vuvIVU &zad = session();
    const DocumentRights rights{owner, !owner && m_record.userIsApprover(),
                                [&zad](eOwnerRight right) { return zad.OwnerAccess(right); },
                                [&zad](eUserRight right) { return zad.UserAccess(right); },
                                !zad.ReadOnly()};
    // The record's controls by name: searching the window's whole tree for each would cost
    // more than the rights themselves.
    QWidget *const fields[] = {txtDocNotes, txtDocNum,   txtDocTitle, txtDocLocation,
                               cmbDocUser1, cmbDocUser2, txtDocUser3, txtDocUser4};
    // Each state with no band must name cmdBrowse or one of these eight object names, because the
    // found entry is dereferenced without a check.
    const auto field = [&fields](const QString &name) {
        return *std::find_if(std::begin(fields), std::end(fields),
                             [&name](const QWidget *w) { return w->objectName() == name; });
    };
    for (const ToolState &state : documentToolStates(rights)) {
        if (!state.band.isEmpty())
            barMain->tool(state.band, state.name)->setEnabled(*state.enabled);
        else if (state.name == cmdBrowse->objectName())
            cmdBrowse->setEnabled(*state.enabled);
        else
            EnableControl(field(state.name), *state.enabled);
    }
}

// Returns true when no state matches the band and tool, so a tool that documentToolStates leaves
// out is never refused here.
bool frmDocument::allowed(const QString &band, const QString &name)
{
    const bool owner = m_record.userIsOwner();
    vuvIVU &zad = session();
    const DocumentRights rights{owner, !owner && m_record.userIsApprover(),
                                [&zad](eOwnerRight right) { return zad.OwnerAccess(right); },
                                [&zad](eUserRight right) { return zad.UserAccess(right); },
                                !zad.ReadOnly()};
    for (const ToolState &state : documentToolStates(rights)) {
        if (state.band == band && state.name == name && state.enabled == false) {
            // Ampersands that mark access keys are removed from the caption before it is quoted in
            // the refusal.
            QString caption = barMain->tool(band, name)->text();
            m_program.messages().inform(
                RefusalText(m_program,
                            QStringLiteral("You do not have the right to use \"%1\" on this "
                                           "document.")
                                .arg(caption.remove(QLatin1Char('&')))),
                MsgIcon::Exclamation, this);
            return false;
        }
    }
    return true;
}
