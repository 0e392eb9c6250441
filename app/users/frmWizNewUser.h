#pragma once

#include "app/common/WizardDialog.h"

#include <QString>
#include <memory>

class ListViewAdapter;
class PasswordEntry;
class QComboBox;
class QLineEdit;
class Recordset;
struct NewUserEntries;

/// The new-user wizard ("New User"): name, alias and e-mail; a password, masked and typed
/// twice; a template user whose workgroup, title and copies are taken over; the workgroup and
/// title; the hard copies of manuals and documents to release to the new user; and the
/// manuals and documents of the user's personal list. Finish on any panel, or Next on the
/// last, creates the user with everything entered so far, in one transaction; Cancel creates
/// nothing. Run by NewUser: set `rs` (the users recordset of the calling window, in which the
/// new user is created), call Start, read `id` (the new user's `UserID`).
class frmWizNewUser : public RecordWizard
{
    Q_OBJECT
public:
    explicit frmWizNewUser(Program &program, QWidget *parent = nullptr);
    ~frmWizNewUser() override;

    /// Every panel may be left, but the name panel only with a name that no user has (letter
    /// case aside), and the password panel only with the password typed the same twice.
    bool Validation(int panel) override;
    /// Fills the lists of copies, template users and workgroups.
    void LoadNecessaryData() override;
    /// Finish and Next on the last panel: creates the user and ends the wizard; a refusal is
    /// shown and the wizard stays, with everything entered.
    void Finished() override;

private:
    void buildControls();
    QWidget *panel(const QString &heading, QWidget *body, const QString &footing = {});
    /// Takes over the settings of the template user whose name is in cmbTemplateUser; adds
    /// its copies to those checked.
    void ApplyTemplateUser();
    void FillCopyLists();
    NewUserEntries entries() const;

    /// The users of the user data set, for the templates.
    std::shared_ptr<Recordset> m_users;
    /// The template's workgroup: 0 until a template with a workgroup has been applied.
    qint32 m_templateWorkgroup = 0;

    QLineEdit *txtUserName = nullptr;
    QLineEdit *txtAlias = nullptr;
    QLineEdit *txtEmail = nullptr;
    PasswordEntry *passwords = nullptr;
    QComboBox *cmbTemplateUser = nullptr;
    QComboBox *cmbWorkGroups = nullptr;
    QLineEdit *txtTitle = nullptr;
    ListViewAdapter *ListViewHardCopies = nullptr;
    ListViewAdapter *ListViewVirtual = nullptr;
};
