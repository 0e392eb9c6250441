/*
 * Holds two pages of the database settings window. UserActionPage chooses between the internal
 * user data set and an external action database, and who originates actions. ActionOptionsPage
 * chooses when actions are sent and for which release and approval events. Each page turns its
 * settings into a SettingValues map under the keys below: storedValues reads the database
 * settings, shownValues reads the controls, showValues fills the controls and storeValues writes a
 * map back. settingCaption names each key. UserActionPage also validates a change of data set in
 * checkPage and keeps it in m_switch until pageApplied asks for a restart.
 */
#include "app/settings/ActionPages.h"

#include "app/common/FileChoosers.h"
#include "app/common/ListControls.h"
#include "app/common/Program.h"
#include "app/common/WindowHelpers.h"
#include "dataserver/vuvIVU.h"
#include "dataserver/vuvIvuUser.h"
#include "outside/redoda/DataConnection.h"
#include "outside/redoda/riRozaVaroze.h"
#include "outside/vavuvi/UserServer.h"
#include "platform/data/Connection.h"
#include "platform/data/Recordset.h"
#include "platform/data/Value.h"
#include "platform/runtime/GeneralOrder.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/WrappingButtons.h"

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
    // Called just before the list opens, so the owner can fill the list on demand.
    std::function<void()> aboutToDropDown;

    void showPopup() override
    {
        if (aboutToDropDown)
            aboutToDropDown();
        QComboBox::showPopup();
    }
};

// The keys of the settings of the two pages.
const QString sendingKey = QStringLiteral("Sending");
const QString externalKey = QStringLiteral("External");
const QString locationKey = QStringLiteral("Location");
const QString originatorKey = QStringLiteral("Originator");
const QString originatorUserKey = QStringLiteral("OriginatorUser");

/// The name of the user `userId` of the user data set; empty for none.
QString userName(const DatabaseSettings &settings, const QString &userId)
{
    // An empty ID returns at once, without a query.
    if (userId.isEmpty())
        return {};
    // All users are read and searched with Find from the first record. An unknown ID leaves the
    // recordset at Eof and the name empty.
    const std::shared_ptr<Recordset> users = settings.session().MainUser()->GetRecordset(
        QStringLiteral("SELECT UserName, UserID FROM Users"));
    QString name;
    if (users->RecordCount() > 0) {
        users->MoveFirst();
        users->Find(Criterion::equals(QStringLiteral("UserID"), userId));
        if (!users->Eof())
            name = fieldText(users->value(QStringLiteral("UserName")));
    }
    users->Close();
    return name;
}

/// The index of the option of `options` whose caption (SettingsPage::captionText) is
/// `caption`; -1 for none.
int optionCaptioned(const QList<QRadioButton *> &options, const QString &caption)
{
    for (int i = 0; i < options.size(); ++i) {
        // Both sides go through captionText, so a stored value finds its option by caption rather
        // than by position.
        if (SettingsPage::captionText(options[i]->text()) == caption)
            return i;
    }
    return -1;
}

/// The index of the option of `options` that is chosen; -1 for none.
int chosenOption(const QList<QRadioButton *> &options)
{
    for (int i = 0; i < options.size(); ++i) {
        if (options[i]->isChecked())
            return i;
    }
    return -1;
}

/// The caption of option `index` of `options`; empty for none (-1).
QString optionCaption(const QList<QRadioButton *> &options, int index)
{
    // `index` must be -1 or a valid position; -1 is the only negative value handled.
    return index < 0 ? QString() : SettingsPage::captionText(options[index]->text());
}

QString ownDatabasePath(const DatabaseSettings &settings)
{
    // The path of the database the session is connected to, used when switching back to the
    // internal data set.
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
    // Both callbacks must be set before checkPage runs: askSwitch calls m_warning and
    // SelectExternalLogin calls m_loginChoice.
    m_warning = std::move(warning);
    m_loginChoice = std::move(loginChoice);
}

void UserActionPage::buildControls()
{
    optInternalActions = new WrappingRadioButton(tr("Use Tessivos &internal system for actions."));
    optInternalActions->setObjectName(QStringLiteral("optInternalActions"));
    optExternalActions = new WrappingRadioButton(
        tr("Use an &external action system for handling actions.  (Requires Amendra 5 Druvane)"));
    optExternalActions->setObjectName(QStringLiteral("optExternalActions"));
    auto *system = new QButtonGroup(this);
    system->addButton(optInternalActions);
    system->addButton(optExternalActions);
    // Clicking either option only marks the page edited; the switch itself is validated in
    // checkPage.
    connect(system, &QButtonGroup::buttonClicked, this, &SettingsPage::edited);

    txtActionDBName = new QLineEdit;
    txtActionDBName->setObjectName(QStringLiteral("txtActionDBName"));
    txtActionDBName->setAccessibleName(tr("System Location"));
    connect(txtActionDBName, &QLineEdit::textEdited, this, &SettingsPage::edited);
    Command3 = new QPushButton(tr("..."));
    Command3->setObjectName(QStringLiteral("Command3"));
    Command3->setAccessibleName(tr("Choose the system's database\u2026"));
    connect(Command3, &QPushButton::clicked, this, [this] { command([this] { browse(); }); });
    auto *location = Frame3 = new QGroupBox(tr("System Location"));
    location->setObjectName(QStringLiteral("Frame3"));
    auto *locationRow = new QHBoxLayout(location);
    locationRow->addWidget(txtActionDBName, 1);
    locationRow->addWidget(Command3);

    auto *originator = Frame4 = new QGroupBox(tr("Action Originator Should Be . . ."));
    originator->setObjectName(QStringLiteral("Frame4"));
    auto *originatorRows = new QGridLayout(originator);
    // The button IDs 0 to 2 follow the Originator values: option i stands for Originator(i).
    // originatorChosen, chosenOriginator and storeValues rely on that order.
    auto *originators = m_originators = new QButtonGroup(this);
    const QString captions[] = {tr("&User Generating Action"), tr("T&his User"), tr("&None")};
    for (int i = 0; i < 3; ++i) {
        auto *option = new QRadioButton(captions[i]);
        option->setObjectName(QStringLiteral("optOriginator_%1").arg(i));
        originators->addButton(option, i);
        originatorRows->addWidget(option, i, 0);
        optOriginator.append(option);
    }
    // originatorChosen runs before edited, so the user box is enabled or cleared before the page's
    // values are compared.
    connect(originators, &QButtonGroup::buttonClicked, this, [this] {
        originatorChosen();
        emit edited();
    });
    auto *users = new DropDownCombo;
    // A list that is empty when it drops down is filled from the profiles' user names instead.
    users->aboutToDropDown = [this] { command([this] { fillOriginatorsFromProfiles(); }); };
    combo2 = users;
    combo2->setObjectName(QStringLiteral("combo2"));
    combo2->setAccessibleName(tr("This User"));
    // activated fires only on the user's choice, not when code sets the index.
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
    // A switch pending from an earlier check is forgotten when the page is reloaded.
    m_switch.reset();
    const std::shared_ptr<Recordset> rsOriginators = m_settings.session().MainUser()->GetRecordset(
        QStringLiteral("SELECT UserName, UserID, ID FROM Users ORDER BY %1")
            .arg(GeneralOrder::ordered("UserName")));
    // Each entry carries the user's ID as item data; storeValues turns that ID back into a UserID.
    LoadCombo(*combo2, rsOriginators.get(), QStringLiteral("UserName"), QStringLiteral("ID"));
    rsOriginators->Close();
    SettingsPage::loadPage();
}

SettingValues UserActionPage::storedValues() const
{
    // The location counts only for an external set, and the user name only for ThisUser. Otherwise
    // both are empty, matching the user box that originatorChosen clears.
    const UserActionSettings stored = m_settings.userActionSettings();
    const bool thisUser = stored.originator == Originator::ThisUser;
    return {{externalKey, stored.external},
            {locationKey, stored.external ? stored.location : QString()},
            {originatorKey,
             optionCaption(optOriginator, stored.originator ? int(*stored.originator) : -1)},
            {originatorUserKey, thisUser ? userName(m_settings, stored.originatorID) : QString()}};
}

SettingValues UserActionPage::shownValues() const
{
    return {{externalKey, optExternalActions->isChecked()},
            {locationKey, txtActionDBName->text()},
            {originatorKey, optionCaption(optOriginator, chosenOption(optOriginator))},
            {originatorUserKey, combo2->currentText()}};
}

void UserActionPage::showValues(const SettingValues &values)
{
    (values.value(externalKey).toBool() ? optExternalActions : optInternalActions)
        ->setChecked(true);
    ShowFieldText(txtActionDBName, values.value(locationKey).toString());
    // A stored value that is none of the three leaves every option off.
    const int originator = optionCaptioned(optOriginator, values.value(originatorKey).toString());
    // An exclusive group keeps one option checked, so exclusivity is lifted to let every option go
    // off for an unknown value.
    m_originators->setExclusive(false);
    for (int i = 0; i < optOriginator.size(); ++i)
        optOriginator[i]->setChecked(i == originator);
    m_originators->setExclusive(true);
    // This enables the user box only for ThisUser and clears it otherwise, so the stored name is
    // applied only when the box is enabled.
    originatorChosen();
    // findText gives -1 for an unknown name, which leaves no user chosen.
    if (combo2->isEnabled())
        combo2->setCurrentIndex(combo2->findText(values.value(originatorUserKey).toString()));
}

void UserActionPage::storeValues(const SettingValues &values)
{
    UserActionSettings settings;
    settings.location = values.value(locationKey).toString();
    const int originator = optionCaptioned(optOriginator, values.value(originatorKey).toString());
    if (originator >= 0)
        settings.originator = Originator(originator);
    // The name is looked up to get its ID. An entry without item data gives an invalid ID, and
    // then no originator ID is stored.
    const int user = combo2->findText(values.value(originatorUserKey).toString());
    const QVariant id = user >= 0 ? combo2->itemData(user) : QVariant();
    if (settings.originator == Originator::ThisUser && id.isValid())
        settings.originatorID = m_settings.session().User()->UserIDFromID(id.toInt());
    m_settings.setUserActionSettings(settings);
}

QString UserActionPage::settingCaption(const QString &key) const
{
    if (key == externalKey)
        return captionText(optExternalActions->text());
    if (key == locationKey)
        return captionText(Frame3->title());
    if (key == originatorKey)
        return captionText(Frame4->title());
    // Any other key, which is the originator user, is named by the user box's accessible name.
    return combo2->accessibleName();
}

void UserActionPage::originatorChosen()
{
    // Indexing by Originator::ThisUser relies on the options being in Originator order.
    const bool thisUser = optOriginator[int(Originator::ThisUser)]->isChecked();
    combo2->setEnabled(thisUser);
    if (!thisUser)
        combo2->setCurrentIndex(-1);
}

void UserActionPage::fillOriginatorsFromProfiles()
{
    // Only an empty list is filled, so the users that loadPage loaded are kept.
    if (combo2->count() > 0)
        return;
    const std::shared_ptr<Recordset> profiles = m_settings.session().GetRecordset(
        QStringLiteral("SELECT UserName FROM ZADProfiles ORDER BY %1")
            .arg(GeneralOrder::ordered("UserName")));
    LoadCombo(*combo2, profiles.get(), QStringLiteral("UserName"), {});
}

void UserActionPage::browse()
{
    txtActionDBName->setText(
        BrowseOpenFile(m_program, tr("Morvath Group Action Database System (*.tdb)")));
    // setText does not emit textEdited, so the page is marked edited here.
    emit edited();
}

std::optional<Originator> UserActionPage::chosenOriginator() const
{
    const int chosen = chosenOption(optOriginator);
    return chosen < 0 ? std::nullopt : std::optional(Originator(chosen));
}

bool UserActionPage::askSwitch(bool external, const QString &path)
{
    if (!m_warning()) {
        // Declined: no switch, and the rest of the page is stored. The page shows the data set
        // still in effect, not the one the user chose.
        (external ? optInternalActions : optExternalActions)->setChecked(true);
        return true;
    }
    // Switching back chooses a super user among this database's users; switching out chooses among
    // the external database's users.
    const QString superUser = SelectExternalLogin(external ? path : ownDatabasePath(m_settings));
    if (superUser.isEmpty()) {
        m_program.messages().inform(
            tr("No super user was chosen, so the user / action datasource was not changed."),
            MsgIcon::Exclamation, this);
        return false;
    }
    // m_switch only records the approved switch. pageApplied reports it and clears it.
    m_switch = UserDataSetSwitch{external, external ? path : QString(), superUser};
    return true;
}

bool UserActionPage::checkPage()
{
    // Each check starts with no switch pending, so a switch approved earlier does not outlive a
    // changed choice.
    m_switch.reset();
    const bool storedExternal = m_settings.externalUserDataSet();
    // Only a real change asks for a switch: internal is chosen while external is stored.
    if (optInternalActions->isChecked() && storedExternal)
        return askSwitch(false, {});
    if (optExternalActions->isChecked()) {
        const QString path = txtActionDBName->text();
        // A blank path, or one that is not a file, flips the page back to internal and refuses it.
        if (path.trimmed().isEmpty() || !QFileInfo(path).isFile()) {
            optInternalActions->setChecked(true);
            m_program.messages().inform(tr("You must select a Amendra 5 compatible datasource to "
                                           "enable External Users and Actions"),
                                        MsgIcon::Critical, this);
            return false;
        }
        // Told before the warning, so that nothing is asked for a switch that cannot be made.
        if (const QString refusal = m_settings.session().userDataSetRefusal(path);
            !refusal.isEmpty()) {
            m_program.messages().inform(refusal, MsgIcon::Critical, this);
            return false;
        }
        // When external is already stored, a new path is checked for refusal but no switch is
        // asked for.
        if (!storedExternal && !askSwitch(true, path))
            return false;
    }
    // A missing user for ThisUser is only pointed out; the page still passes.
    if (chosenOriginator() == Originator::ThisUser && combo2->currentIndex() < 0)
        m_program.messages().inform(
            tr("Please specify the user you would like all actions to be assigned by."),
            MsgIcon::None, this);
    return true;
}

void UserActionPage::pageApplied()
{
    SettingsPage::pageApplied();
    // The restart message comes after the base class has stored the page, and only when a switch
    // was approved.
    if (m_switch)
        m_program.messages().inform(
            tr("You will need to restart Tessivo for the Change to take effect"));
    m_switch.reset();
}

QString UserActionPage::SelectExternalLogin(const QString &path)
{
    UserServer users;
    // The database at `path` is opened with a UserServer that lives only for this call.
    // m_loginChoice picks among its users, and an empty result means none was chosen.
    users.OpenConnection(Connection::connectionString(path));
    const std::shared_ptr<Recordset> rs =
        users.GetRecordset(QStringLiteral("SELECT UserName, UserID FROM Users ORDER BY %1, ID")
                               .arg(GeneralOrder::ordered("UserName")));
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
    optAutoSend = new WrappingRadioButton(tr("A&utomatically send actions."));
    optAutoSend->setObjectName(QStringLiteral("optAutoSend"));
    optDecSend = new WrappingRadioButton(tr("&Let users decide if actions should be sent."));
    optDecSend->setObjectName(QStringLiteral("optDecSend"));
    optNeverSend = new WrappingRadioButton(tr("&Never send out actions."));
    optNeverSend->setObjectName(QStringLiteral("optNeverSend"));
    auto *sending = new QButtonGroup(this);
    // The order auto, decide, never is the ActionSending order that storedValues and storeValues
    // convert through.
    for (QRadioButton *option : sendingOptions())
        sending->addButton(option);
    connect(sending, &QButtonGroup::buttonClicked, this, [this] {
        sendingChosen();
        emit edited();
    });

    chkActionHCUsers =
        new WrappingCheckBox(tr("When new revisions are released send an action out to "
                                "users with a &hard copy of the document"));
    chkActionHCUsers->setObjectName(QStringLiteral("chkActionHCUsers"));
    chkActionVirtualUsers = new WrappingCheckBox(
        tr("When new revisions are released send an action out to users with the document in "
           "their &personal documents && manuals list."));
    chkActionVirtualUsers->setObjectName(QStringLiteral("chkActionVirtualUsers"));
    chkActionApprovalReq = new WrappingCheckBox(
        tr("When a users appro&val is required for a new revision send an action."));
    chkActionApprovalReq->setObjectName(QStringLiteral("chkActionApprovalReq"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->addWidget(heading(
        QStringLiteral("Label16"),
        tr("Actions can be sent to users whenever new revisions of documents are released and "
           "when a users approval is required for a new revision.  Use the options listed below "
           "to setup your system for handling actions.")));
    for (QRadioButton *option : sendingOptions())
        layout->addWidget(option);
    // Twice the layout spacing separates the sending options from the event boxes.
    layout->addSpacing(layout->spacing() * 2);
    for (QCheckBox *box : eventBoxes()) {
        connect(box, &QCheckBox::clicked, this, &SettingsPage::edited);
        layout->addWidget(box);
    }
    layout->addStretch();
}

QList<QRadioButton *> ActionOptionsPage::sendingOptions() const
{
    return {optAutoSend, optDecSend, optNeverSend};
}

QList<QCheckBox *> ActionOptionsPage::eventBoxes() const
{
    return {chkActionHCUsers, chkActionVirtualUsers, chkActionApprovalReq};
}

void ActionOptionsPage::sendingChosen()
{
    // Only "never" disables and unchecks the event boxes; either other option enables them again.
    const bool sending = !optNeverSend->isChecked();
    for (QCheckBox *box : eventBoxes()) {
        box->setEnabled(sending);
        if (!sending)
            box->setChecked(false);
    }
}

SettingValues ActionOptionsPage::storedValues() const
{
    const ActionOptions options = m_settings.actionOptions();
    const bool notify[] = {options.notifyHardCopyHolders, options.notifyPersonalListUsers,
                           options.notifyApprovers};
    // Sending is stored as an option's caption: ActionSending value 1, for example, becomes the
    // caption of the second option.
    SettingValues values{{sendingKey, optionCaption(sendingOptions(), int(options.sending))}};
    // Each event box is keyed by its object name, in the same order as notify.
    for (int i = 0; i < eventBoxes().size(); ++i)
        values.insert(eventBoxes().at(i)->objectName(), notify[i]);
    return values;
}

SettingValues ActionOptionsPage::shownValues() const
{
    const QList<QRadioButton *> sending = sendingOptions();
    SettingValues values{{sendingKey, optionCaption(sending, chosenOption(sending))}};
    for (QCheckBox *box : eventBoxes())
        values.insert(box->objectName(), box->isChecked());
    return values;
}

void ActionOptionsPage::showValues(const SettingValues &values)
{
    const int sending = optionCaptioned(sendingOptions(), values.value(sendingKey).toString());
    if (sending >= 0)
        sendingOptions().at(sending)->setChecked(true);
    // sendingChosen runs before the boxes are set, so the values that follow overwrite the
    // unchecking it does under "never".
    sendingChosen();
    // Under "never" the boxes show the stored options, disabled.
    for (QCheckBox *box : eventBoxes())
        box->setChecked(values.value(box->objectName()).toBool());
}

void ActionOptionsPage::storeValues(const SettingValues &values)
{
    ActionOptions options;
    const int sending = optionCaptioned(sendingOptions(), values.value(sendingKey).toString());
    // An unknown caption leaves options.sending at its default.
    if (sending >= 0)
        options.sending = ActionSending(sending);
    options.notifyHardCopyHolders = values.value(chkActionHCUsers->objectName()).toBool();
    options.notifyPersonalListUsers = values.value(chkActionVirtualUsers->objectName()).toBool();
    options.notifyApprovers = values.value(chkActionApprovalReq->objectName()).toBool();
    m_settings.setActionOptions(options);
}

QString ActionOptionsPage::settingCaption(const QString &key) const
{
    if (key == sendingKey)
        return tr("Sending actions");
    for (QCheckBox *box : eventBoxes()) {
        if (box->objectName() == key)
            return captionText(box->text());
    }
    // An unknown key is returned unchanged as its own caption.
    return key;
}
