/*
 * Moves a user's record between the window's controls and the stored record, and saves it.
 * showFields writes m_record.fields() into the controls. shownFields reads the controls back over
 * a copy of those fields, and saveEdits passes that copy and the selected workgroup to
 * m_record.save. showPassword sizes the password box around the stored-password marker.
 * showWorkgroup and selectedGroup map between workgroup ids and combo items.
 */
#include "app/users/frmUserMaintenance.h"

#include "app/common/ErrorText.h"
#include "app/common/KeywordCombo.h"
#include "app/common/Program.h"
#include "app/common/StoredChanges.h"
#include "app/common/WindowHelpers.h"
#include "app/users/UserWindowParts.h"
#include "app/users/WorkgroupMembers.h"
#include "dataserver/vuvIVU.h"
#include "dataserver/vuvIvuUser.h"
#include "outside/redoda/DataConfig.h"
#include "outside/redoda/KeywordList.h"
#include "outside/redoda/riRozaVaroze.h"
#include "outside/vavuvi/UserServer.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/NullableDateEdit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>

using namespace UserWindow;

void frmUserMaintenance::showFields()
{
    const UserFields &fields = m_record.fields();
    ShowFieldText(txtUserName, fields.UserName);
    ShowFieldText(txtAlias, fields.Alias);
    showPassword(fields.Password);
    ShowFieldText(txtTitle, fields.title);
    ShowFieldText(txtEmail, fields.email);
    showWorkgroup(fields.WorkgroupID);
    // Each user control is filled by its type. A date control is only set when its value differs
    // from the stored one.
    for (const auto &[control, column] : std::as_const(m_userControls)) {
        const QString value = fields.userValues.value(column);
        if (auto *combo = qobject_cast<QComboBox *>(control))
            ShowFieldText(combo, value);
        else if (auto *date = qobject_cast<NullableDateEdit *>(control)) {
            if (date->value() != value)
                date->setValue(value);
        } else
            ShowFieldText(static_cast<QLineEdit *>(control), value);
    }
}

void frmUserMaintenance::showPassword(const QString &password)
{
    // The marker does not count against the length of a password typed beside it.
    const bool marker = password == vuvIvuUser::PasswordUnchanged;
    // The cap grows by the marker's length while the marker is shown. For example, with
    // passwordLength 20 and an 8-character marker the cap is 28, leaving 20 characters for the
    // user to type beside it.
    txtPassword->setMaxLength(passwordLength + (marker ? password.size() : 0));
    ShowFieldText(txtPassword, password);
}

void frmUserMaintenance::showWorkgroup(const QString &WorkgroupID)
{
    // A workgroup the list does not hold shows no selection, and a save leaves it unchanged.
    const int group = ComboWorkgroups->findData(WorkgroupID.toInt());
    if (ComboWorkgroups->currentIndex() != group)
        ComboWorkgroups->setCurrentIndex(group);
}

void frmUserMaintenance::workgroupChosen()
{
    // The database's only super user stays one: the choice goes back at once, with the reason.
    if (m_record.leavesSuperUsers(*selectedGroup()) &&
        !superUserRemains(session(), m_program.messages(), this, m_record.UserID())) {
        showWorkgroup(m_record.fields().WorkgroupID);
        return;
    }
    m_record.bChanged = true;
}

UserFields frmUserMaintenance::shownFields() const
{
    // The copy starts from the stored fields, so anything without a control keeps its stored
    // value. The workgroup goes to save separately, through selectedGroup.
    UserFields shown = m_record.fields();
    shown.UserName = txtUserName->text();
    shown.Alias = txtAlias->text();
    shown.Password = txtPassword->text();
    shown.title = txtTitle->text();
    shown.email = txtEmail->text();
    for (const auto &[control, column] : std::as_const(m_userControls)) {
        const auto *combo = qobject_cast<QComboBox *>(control);
        const auto *date = qobject_cast<NullableDateEdit *>(control);
        // A combo gives its current text, a date control its value, and anything else its line
        // edit text.
        shown.userValues[column] = combo  ? combo->currentText()
                                   : date ? date->value()
                                          : static_cast<QLineEdit *>(control)->text();
    }
    return shown;
}

std::optional<int> frmUserMaintenance::selectedGroup() const
{
    if (ComboWorkgroups->currentIndex() < 0)
        return std::nullopt;
    return ComboWorkgroups->currentData().toInt();
}

bool frmUserMaintenance::SaveUserRecord()
{
    // saveAndTell gets the exclamation icon and a callback that fills refusal when the save fails.
    return saveAndTell(m_program.messages(), this, MsgIcon::Exclamation,
                       [this](QString &refusal) { return saveEdits(refusal); });
}

bool frmUserMaintenance::saveEdits(QString &refusal)
{
    try {
        m_record.save(shownFields(), selectedGroup(), rsUsers);
    } catch (const std::exception &error) {
        if (IsWriteConflict(error))
            showFields(); // the user's changes, and the others' where the user made none
        // On any failure the refusal text is built from the error, and the save reports false.
        refusal = saveRefusal(m_program.messages(), this, error);
        return false;
    }
    return true;
}

void frmUserMaintenance::userComboLostFocus(QComboBox *combo)
{
    // A value not added stays in the field and is saved with the user.
    const QString column = combo->property("column").toString();
    // The column name picks both the keyword list and the label shown in the offer.
    riRozaVaroze &users = *session().MainUser()->DataServer();
    OfferNewKeyword(m_program, *users.Keyword(), *combo, column, users.Config()->Label(column));
}

void frmUserMaintenance::EnsureFieldVisible(QWidget *control)
{
    // Scrolls the General page so the control is in view.
    frame1->ensureWidgetVisible(control);
}
