#include "app/settings/ActionPages.h"

#include "app/common/FileChoosers.h"
#include "app/common/ListControls.h"
#include "app/common/Program.h"
#include "dataserver/vuvIVU.h"
#include "dataserver/vuvIvuUser.h"
#include "outside/redoda/DataConnection.h"
#include "outside/redoda/riRozaVaroze.h"
#include "outside/vavuvi/UserServer.h"
#include "platform/data/Connection.h"
#include "platform/data/Recordset.h"
#include "platform/ui/MessageService.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

/// A combo box that tells before its list drops down.
class DropDownCombo : public QComboBox
{
public:
    std::function<void()> aboutToDropDown;

    void showPopup() override
    {
        if (aboutToDropDown)
            aboutToDropDown();
        QComboBox::showPopup();
    }
};

QString ownDatabasePath(const DatabaseSettings &settings)
{
    return settings.session().DataServer()->Connection()->database()->path();
}

} // namespace

// --- User & Action Settings ---------------------------------------------------------------

UserActionPage::UserActionPage(Program &program, DatabaseSettings &settings, QWidget *parent)
    : SettingsPage(program, settings, parent)
{
    buildControls();
}

void UserActionPage::setDialogs(Warning warning, LoginChoice loginChoice)
{
    m_warning = std::move(warning);
    m_loginChoice = std::move(loginChoice);
}

void UserActionPage::buildControls()
{
    optInternalActions = new QRadioButton(tr("Use Tessivos &internal system for actions."));
    optInternalActions->setObjectName(QStringLiteral("optInternalActions"));
    optExternalActions = new QRadioButton(
        tr("Use an &external action system for handling actions.  (Requires Amendra 5 Druvane)"));
    optExternalActions->setObjectName(QStringLiteral("optExternalActions"));
    auto *system = new QButtonGroup(this);
    system->addButton(optInternalActions);
    system->addButton(optExternalActions);
    connect(system, &QButtonGroup::buttonClicked, this, &SettingsPage::edited);

    txtActionDBName = new QLineEdit;
    txtActionDBName->setObjectName(QStringLiteral("txtActionDBName"));
    txtActionDBName->setAccessibleName(tr("System Location"));
    connect(txtActionDBName, &QLineEdit::textEdited, this, &SettingsPage::edited);
    Command3 = new QPushButton(tr("..."));
    Command3->setObjectName(QStringLiteral("Command3"));
    Command3->setAccessibleName(tr("Browse"));
    connect(Command3, &QPushButton::clicked, this, [this] { command([this] { browse(); }); });
    auto *location = new QGroupBox(tr("System Location"));
    location->setObjectName(QStringLiteral("Frame3"));
    auto *locationRow = new QHBoxLayout(location);
    locationRow->addWidget(txtActionDBName, 1);
    locationRow->addWidget(Command3);

    auto *originator = new QGroupBox(tr("Action Originator Should Be . . ."));
    originator->setObjectName(QStringLiteral("Frame4"));
    auto *originatorRows = new QGridLayout(originator);
    auto *originators = m_originators = new QButtonGroup(this);
    const QString captions[] = {tr("&User Generating Action"), tr("T&his User"), tr("&None")};
    for (int i = 0; i < 3; ++i) {
        auto *option = new QRadioButton(captions[i]);
        option->setObjectName(QStringLiteral("optOriginator_%1").arg(i));
        originators->addButton(option, i);
        originatorRows->addWidget(option, i, 0);
        optOriginator.append(option);
    }
    connect(originators, &QButtonGroup::buttonClicked, this, [this] {
        originatorChosen();
        emit edited();
    });
    auto *users = new DropDownCombo;
    users->aboutToDropDown = [this] { command([this] { fillOriginatorsFromProfiles(); }); };
    combo2 = users;
    combo2->setObjectName(QStringLiteral("combo2"));
    combo2->setAccessibleName(tr("This User"));
    connect(combo2, &QComboBox::activated, this, &SettingsPage::edited);
    originatorRows->addWidget(combo2, 1, 1);
    originatorRows->setColumnStretch(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->addWidget(optInternalActions);
    layout->addWidget(optExternalActions);
    layout->addWidget(location);
    layout->addWidget(heading(QStringLiteral("Label15"),
                              tr("Use the options listed below to choose how actions are sent to "
                                 "users.")));
    layout->addWidget(originator);
    layout->addStretch();
}

void UserActionPage::loadPage()
{
    m_switch.reset();
    const UserActionSettings stored = m_settings.userActionSettings();
    (stored.external ? optExternalActions : optInternalActions)->setChecked(true);
    txtActionDBName->setText(stored.external ? stored.location : QString());
    // A stored value that is none of the three leaves every option off.
    m_originators->setExclusive(false);
    for (int i = 0; i < optOriginator.size(); ++i)
        optOriginator[i]->setChecked(stored.originator && i == int(*stored.originator));
    m_originators->setExclusive(true);

    const std::shared_ptr<Recordset> rsOriginators = m_settings.session().MainUser()->GetRecordset(
        QStringLiteral("SELECT UserName, UserID, ID FROM Users"));
    LoadCombo(*combo2, rsOriginators.get(), QStringLiteral("UserName"), QStringLiteral("ID"));
    originatorChosen();
    if (stored.originator == Originator::ThisUser && rsOriginators->RecordCount() > 0) {
        rsOriginators->MoveFirst();
        rsOriginators->Find(Criterion::equals(QStringLiteral("UserID"), stored.originatorID));
        if (!rsOriginators->Eof())
            combo2->setCurrentIndex(combo2->findData(rsOriginators->value(QStringLiteral("ID"))));
    }
    rsOriginators->Close();
}

void UserActionPage::originatorChosen()
{
    const bool thisUser = optOriginator[int(Originator::ThisUser)]->isChecked();
    combo2->setEnabled(thisUser);
    if (!thisUser)
        combo2->setCurrentIndex(-1);
}

void UserActionPage::fillOriginatorsFromProfiles()
{
    if (combo2->count() > 0)
        return;
    const std::shared_ptr<Recordset> profiles =
        m_settings.session().GetRecordset(QStringLiteral("SELECT UserName FROM ZADProfiles"));
    LoadCombo(*combo2, profiles.get(), QStringLiteral("UserName"), {});
}

void UserActionPage::browse()
{
    txtActionDBName->setText(
        BrowseOpenFile(m_program, tr("Morvath Group Action Database System (*.tdb)")));
    emit edited();
}

std::optional<Originator> UserActionPage::chosenOriginator() const
{
    for (int i = 0; i < optOriginator.size(); ++i) {
        if (optOriginator[i]->isChecked())
            return Originator(i);
    }
    return std::nullopt;
}

bool UserActionPage::askSwitch(bool external, const QString &path)
{
    if (!m_warning())
        return true; // declined: no switch, the rest of the page is stored
    const QString superUser = SelectExternalLogin(external ? path : ownDatabasePath(m_settings));
    if (superUser.isEmpty()) {
        m_program.messages().inform(
            tr("No super user was chosen, so the user / action datasource was not changed."),
            MsgIcon::Exclamation, this);
        return false;
    }
    m_switch = UserDataSetSwitch{external, external ? path : QString(), superUser};
    return true;
}

bool UserActionPage::checkPage()
{
    m_switch.reset();
    const bool storedExternal = m_settings.externalUserDataSet();
    if (optInternalActions->isChecked() && storedExternal)
        return askSwitch(false, {});
    if (optExternalActions->isChecked()) {
        const QString path = txtActionDBName->text();
        if (path.trimmed().isEmpty() || !QFileInfo(path).isFile()) {
            optInternalActions->setChecked(true);
            m_program.messages().inform(tr("You must select a Amendra 5 compatible datasource to "
                                           "enable External Users and Actions"),
                                        MsgIcon::Critical, this);
            return false;
        }
        if (!storedExternal && !askSwitch(true, path))
            return false;
    }
    if (chosenOriginator() == Originator::ThisUser && combo2->currentIndex() < 0)
        m_program.messages().inform(
            tr("Please specify the user you would like all actions to be assigned by."),
            MsgIcon::None, this);
    return true;
}

void UserActionPage::storePage()
{
    UserActionSettings settings;
    settings.location = txtActionDBName->text();
    settings.originator = chosenOriginator();
    const QVariant user = combo2->currentIndex() >= 0 ? combo2->currentData() : QVariant();
    if (settings.originator == Originator::ThisUser && user.isValid())
        settings.originatorID = m_settings.session().User()->UserIDFromID(user.toInt());
    m_settings.setUserActionSettings(settings);
}

void UserActionPage::pageApplied()
{
    if (m_switch)
        m_program.messages().inform(
            tr("You will need to restart Tessivo for the Change to take effect"));
    m_switch.reset();
}

QString UserActionPage::SelectExternalLogin(const QString &path)
{
    UserServer users;
    users.OpenConnection(Connection::connectionString(path));
    const std::shared_ptr<Recordset> rs =
        users.GetRecordset(QStringLiteral("SELECT UserName, UserID FROM Users ORDER BY ID"));
    const QString userId = m_loginChoice(*rs);
    rs->Close();
    return userId;
}

// --- Action Options -----------------------------------------------------------------------

ActionOptionsPage::ActionOptionsPage(Program &program, DatabaseSettings &settings, QWidget *parent)
    : SettingsPage(program, settings, parent)
{
    buildControls();
}

void ActionOptionsPage::buildControls()
{
    optAutoSend = new QRadioButton(tr("A&utomatically send actions."));
    optAutoSend->setObjectName(QStringLiteral("optAutoSend"));
    optDecSend = new QRadioButton(tr("&Let users decide if actions should be sent."));
    optDecSend->setObjectName(QStringLiteral("optDecSend"));
    optNeverSend = new QRadioButton(tr("&Never send out actions."));
    optNeverSend->setObjectName(QStringLiteral("optNeverSend"));
    auto *sending = new QButtonGroup(this);
    for (QRadioButton *option : {optAutoSend, optDecSend, optNeverSend})
        sending->addButton(option);
    connect(sending, &QButtonGroup::buttonClicked, this, [this] {
        sendingChosen();
        emit edited();
    });

    chkActionHCUsers = new QCheckBox(tr("When new revisions are released send an action out to "
                                        "users with a &hard copy of the document"));
    chkActionHCUsers->setObjectName(QStringLiteral("chkActionHCUsers"));
    chkActionVirtualUsers = new QCheckBox(
        tr("When new revisions are released send an action out to users with the document in "
           "their &personal documents && manuals list."));
    chkActionVirtualUsers->setObjectName(QStringLiteral("chkActionVirtualUsers"));
    chkActionApprovalReq =
        new QCheckBox(tr("When a users appro&val is required for a new revision send an action."));
    chkActionApprovalReq->setObjectName(QStringLiteral("chkActionApprovalReq"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->addWidget(heading(
        QStringLiteral("Label16"),
        tr("Actions can be sent to users whenever new revisions of documents are released and "
           "when a users approval is required for a new revision.  Use the options listed below "
           "to setup your system for handling actions.")));
    for (QRadioButton *option : {optAutoSend, optDecSend, optNeverSend})
        layout->addWidget(option);
    layout->addSpacing(layout->spacing() * 2);
    for (QCheckBox *box : {chkActionHCUsers, chkActionVirtualUsers, chkActionApprovalReq}) {
        connect(box, &QCheckBox::clicked, this, &SettingsPage::edited);
        layout->addWidget(box);
    }
    layout->addStretch();
}

void ActionOptionsPage::sendingChosen()
{
    const bool sending = !optNeverSend->isChecked();
    for (QCheckBox *box : {chkActionHCUsers, chkActionVirtualUsers, chkActionApprovalReq}) {
        box->setEnabled(sending);
        if (!sending)
            box->setChecked(false);
    }
}

void ActionOptionsPage::loadPage()
{
    const ActionOptions options = m_settings.actionOptions();
    QRadioButton *chosen[] = {optAutoSend, optDecSend, optNeverSend};
    chosen[int(options.sending)]->setChecked(true);
    sendingChosen();
    // Under "never" the boxes show the stored options, disabled.
    chkActionHCUsers->setChecked(options.notifyHardCopyHolders);
    chkActionVirtualUsers->setChecked(options.notifyPersonalListUsers);
    chkActionApprovalReq->setChecked(options.notifyApprovers);
}

void ActionOptionsPage::storePage()
{
    ActionOptions options;
    options.sending = optAutoSend->isChecked()  ? ActionSending::Always
                      : optDecSend->isChecked() ? ActionSending::UserDecides
                                                : ActionSending::Never;
    options.notifyHardCopyHolders = chkActionHCUsers->isChecked();
    options.notifyPersonalListUsers = chkActionVirtualUsers->isChecked();
    options.notifyApprovers = chkActionApprovalReq->isChecked();
    m_settings.setActionOptions(options);
}
