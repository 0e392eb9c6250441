#pragma once

#include "app/settings/SettingsPage.h"

#include <QList>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class Recordset;

/// The User & Action Settings page (page 6): whether the database keeps its own users and
/// actions or uses an external user and action data set (a database file of its own), and
/// who is recorded as the originator of the actions the program sends.
///
/// A switch between the two replaces the set of users: after a warning, the user chooses the
/// new data set's super user, and the apply switches, removes every user profile and gives
/// that user the one profile left, in one transaction (vuvIVU::SwitchUserDataSet). Without a
/// chosen super user the page refuses to switch, so nobody is locked out. A file that cannot be
/// the data set (vuvIVU::userDataSetRefusal: the database itself, a path too long for the
/// setting) is refused before the warning, saying why, with the page left as the user set it.
class UserActionPage : public SettingsPage
{
    Q_OBJECT
public:
    UserActionPage(Program &program, DatabaseSettings &settings, QWidget *parent = nullptr);

    /// Warns what a switch does and asks whether to go on (frmWarnAgainst).
    using Warning = std::function<bool()>;
    /// Lets the user choose one of `users` (columns `UserName`, `UserID`) and gives its
    /// `UserID`; empty when none was chosen (frmSelectLoginName).
    using LoginChoice = std::function<QString(Recordset &users)>;
    /// The dialogs the switch asks through.
    void setDialogs(Warning warning, LoginChoice loginChoice);

    void loadPage() override;
    bool checkPage() override;
    std::optional<UserDataSetSwitch> pendingSwitch() const override { return m_switch; }
    void pageApplied() override;

    /// The `UserID` of the login name the user chooses from the users of the user and action
    /// data set in the database file at `path`; empty when none is chosen.
    QString SelectExternalLogin(const QString &path);

protected:
    /// Whether the data set is external, its location, the originator as the text of the
    /// option chosen, and the name of the originator's user.
    SettingValues storedValues() const override;
    SettingValues shownValues() const override;
    void showValues(const SettingValues &values) override;
    /// The data set itself changes only by the switch.
    void storeValues(const SettingValues &values) override;
    QString settingCaption(const QString &key) const override;

private:
    void buildControls();
    void browse();
    /// The originator's user list follows the option chosen: usable for "This User" only.
    void originatorChosen();
    /// Fills the empty user list with the names of the database's profiles.
    void fillOriginatorsFromProfiles();
    /// Asks for the switch to the data set in `path` (the database's own when not
    /// `external`); false when the user chose no super user. When the warning is declined,
    /// the page shows the data set in effect again.
    bool askSwitch(bool external, const QString &path);
    std::optional<Originator> chosenOriginator() const;

    Warning m_warning;
    LoginChoice m_loginChoice;
    std::optional<UserDataSetSwitch> m_switch;

    QRadioButton *optInternalActions = nullptr;
    QRadioButton *optExternalActions = nullptr;
    QLineEdit *txtActionDBName = nullptr;
    QPushButton *Command3 = nullptr;
    QGroupBox *Frame3 = nullptr;
    QGroupBox *Frame4 = nullptr;
    QList<QRadioButton *> optOriginator;
    QButtonGroup *m_originators = nullptr;
    QComboBox *combo2 = nullptr;
};

/// The Action Options page (page 9): whether actions are sent always, at each user's choice
/// or never, and on which events.
class ActionOptionsPage : public SettingsPage
{
    Q_OBJECT
public:
    ActionOptionsPage(Program &program, DatabaseSettings &settings, QWidget *parent = nullptr);

protected:
    /// When actions are sent, as the text of the option chosen, and each event box.
    SettingValues storedValues() const override;
    SettingValues shownValues() const override;
    void showValues(const SettingValues &values) override;
    void storeValues(const SettingValues &values) override;
    QString settingCaption(const QString &key) const override;

private:
    void buildControls();
    /// The event boxes are usable unless actions are never sent; then they are cleared.
    void sendingChosen();
    /// The three options in the order of ActionSending.
    QList<QRadioButton *> sendingOptions() const;
    QList<QCheckBox *> eventBoxes() const;

    QRadioButton *optAutoSend = nullptr;
    QRadioButton *optDecSend = nullptr;
    QRadioButton *optNeverSend = nullptr;
    QCheckBox *chkActionHCUsers = nullptr;
    QCheckBox *chkActionVirtualUsers = nullptr;
    QCheckBox *chkActionApprovalReq = nullptr;
};
