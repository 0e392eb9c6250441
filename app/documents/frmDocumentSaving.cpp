#include "app/documents/frmDocument.h"

#include "app/common/ErrorText.h"
#include "app/common/Program.h"
#include "app/common/StoredChanges.h"
#include "app/common/SystemUtilities.h"
#include "app/common/WindowHelpers.h"
#include "platform/data/LockWait.h"
#include "platform/data/Value.h"
#include "platform/files/FileOps.h"
#include "platform/files/ShareWait.h"
#include "platform/ui/MessageService.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>

void frmDocument::closeEvent(QCloseEvent *event)
{
    // Closing is one command: the save and the window's placement share one wait for a file
    // that another program holds.
    const LockWait::Scope closing;
    // Edits that could not be stored go only when the user says so.
    bool mayClose = true;
    if (m_record.bChanged) {
        command([this, &mayClose] {
            mayClose = saveBeforeClosing(m_program.messages(), this,
                                         [this](QString &refusal) { return saveEdits(refusal); });
        });
    }
    if (!mayClose) {
        event->ignore();
        return;
    }
    CloseRecordWindow(m_program, this, event);
}

DocumentFields frmDocument::shownFields() const
{
    DocumentFields shown = m_record.fields();
    shown.title = txtDocTitle->text();
    shown.number = txtDocNum->text();
    shown.user1 = cmbDocUser1->currentText();
    shown.user2 = cmbDocUser2->currentText();
    shown.user3 = txtDocUser3->text();
    shown.user4 = txtDocUser4->text();
    shown.Notes = txtDocNotes->toPlainText();
    shown.location = txtDocLocation->text();
    return shown;
}

bool frmDocument::SaveDocument()
{
    return saveAndTell(m_program.messages(), this, MsgIcon::Critical,
                       [this](QString &refusal) { return saveEdits(refusal); });
}

bool frmDocument::saveEdits(QString &refusal)
{
    const ShareWait::Step step(QStringLiteral("saving %1").arg(txtDocNum->text()));
    try {
        MessageService &messages = m_program.messages();
        const DocumentFields edited = shownFields();
        const QVariant stored = m_record.storedLocation();
        const QString old = fieldText(stored);
        // Only a location the user changed has a file to move, and only while the stored one is
        // the one the window loaded: otherwise the save is refused and tells what is stored.
        const QString loaded = m_record.loadedValue(QStringLiteral("Location")).toString();
        const LocationChange change = edited.location == loaded || old != loaded
                                          ? LocationChange::Unchanged
                                          : locationChange(stored, edited.location);
        switch (change) {
        case LocationChange::Cleared: {
            // No is the default: Enter keeps the file.
            const MsgAnswer answer = messages.askDefaultNo(
                QStringLiteral("The Document Location has been cleared.  This document will no "
                               "longer be available\r\nthrough Tessivo.  Would you like Tessivo to "
                               "delete\r\nthe document?"),
                MsgButtons::YesNoCancel, MsgIcon::None, this);
            if (answer == MsgAnswer::Cancel)
                return false;
            if (answer != MsgAnswer::Yes)
                break;
            if (m_record.fileStillNamed(old))
                messages.inform(QStringLiteral("The file %1 is still used by another document or a "
                                               "revision, so it stays where it is.")
                                    .arg(old),
                                MsgIcon::Exclamation, this);
            else
                SendToRecycleBin(m_program, {old});
            break;
        }
        case LocationChange::First:
            if (!QFileInfo(edited.location).isFile() &&
                messages.ask(QStringLiteral("The specified document location is not referencing a "
                                            "valid file.  Continue with save?"),
                             MsgButtons::YesNo, MsgIcon::None, this) != MsgAnswer::Yes)
                return false;
            break;
        case LocationChange::Moved: {
            const MsgAnswer answer = messages.ask(
                QStringLiteral("The document location has changed.  Would you like to copy the "
                               "document from it's\r\nprevious location to the new location?"),
                MsgButtons::YesNoCancel, MsgIcon::None, this);
            if (answer == MsgAnswer::Cancel)
                return false;
            if (answer != MsgAnswer::Yes)
                break;
            try {
                // A complete copy replaces the file there, or nothing does; a copy of the file onto
                // itself is refused. A new copy gets its folder's access, not the read-only mark
                // the old file may have.
                files::copyForEditing(old, edited.location, true);
            } catch (const std::exception &error) {
                messages.inform(QStringLiteral("Unable to copy file:\r\n\r\n") +
                                    ErrorDescription(error),
                                MsgIcon::Critical, this);
            }
            break;
        }
        case LocationChange::Unchanged:
            break;
        }
        try {
            m_record.save(edited, Docs);
        } catch (const DataError &error) {
            if (IsWriteConflict(error))
                showFields(); // the user's changes, and the others' where the user made none
            throw;
        }
    } catch (const std::exception &error) {
        refusal = saveRefusal(m_program.messages(), this, error);
        return false;
    }
    return true;
}

QString frmDocument::DocumentTitle() const
{
    return txtDocTitle->text();
}

QString frmDocument::DocumentLocation() const
{
    return txtDocLocation->text();
}

bool frmDocument::StoreEdits()
{
    return !m_record.bChanged || SaveDocument();
}
