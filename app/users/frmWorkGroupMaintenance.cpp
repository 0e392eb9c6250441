/*
 * Runs the workgroup maintenance dialog. It has a toolbar for new, delete and help, a workgroup
 * combo, a Members tab that moves users between all users and the chosen workgroup, and a Rights
 * tab of checkable rights. load calls requireAdministrator, fills the combo and the user list,
 * builds the rights tree and shows the super users' workgroup. m_shownGroup names the workgroup on
 * display. Its changed rights are saved when another workgroup is chosen, when one is added and
 * when the dialog closes. Each user action runs inside command, whose CommandScope uses m_busy and
 * the message service.
 */
#include "app/users/frmWorkGroupMaintenance.h"

#include "app/common/DesktopCommands.h"
#include "app/common/ListControls.h"
#include "app/common/Openers.h"
#include "app/common/Program.h"
#include "app/common/WindowHelpers.h"
#include "app/common/frmGetInfo.h"
#include "app/users/RightsTree.h"
#include "app/users/WorkgroupMembers.h"
#include "dataserver/vuvIVU.h"
#include "dataserver/vuvIvuUser.h"
#include "outside/redoda/DataConnection.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/WorkgroupList.h"
#include "outside/redoda/riRozaVaroze.h"
#include "outside/utilities/Utilities.h"
#include "outside/vavuvi/UserServer.h"
#include "platform/data/DataError.h"
#include "platform/data/Recordset.h"
#include "platform/data/Transaction.h"
#include "platform/data/Value.h"
#include "platform/runtime/GeneralOrder.h"
#include "platform/ui/CommandScope.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ScreenReader.h"
#include "platform/ui/StandardPictures.h"
#include "platform/ui/ToolKeys.h"
#include "platform/ui/TreeViewAdapter.h"
#include "platform/ui/WrappingToolBar.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The help topic that the Help tool opens.
constexpr int helpContext = 52;
// The two built-in workgroups. Their rights are shown fixed, and a member taken out of any
// workgroup goes to viewOnly.
constexpr qint32 superUsers = -1;
constexpr qint32 viewOnly = 0;

// Each tool's name is also its caption, its object name and its key in runTool.
const QString newWorkgroupTool = QStringLiteral("New Workgroup");
const QString deleteWorkgroupTool = QStringLiteral("Delete Workgroup");
const QString helpTool = QStringLiteral("Help");

// A rights string of WorkgroupList::AccessLength characters, all '1' or all '0'; a length of 5
// gives "11111" or "00000".
QString allRights(bool granted)
{
    return QString(WorkgroupList::AccessLength, granted ? QLatin1Char('1') : QLatin1Char('0'));
}

// Reads the ID kept in the item's Qt::UserRole data, where AddUserToGroup also stores it.
qint32 itemId(const QListWidgetItem *item)
{
    return item->data(Qt::UserRole).toInt();
}

} // namespace

frmWorkGroupMaintenance::frmWorkGroupMaintenance(Program &program, QWidget *parent)
    : QDialog(parent), m_program(program)
{
    buildControls();
}

frmWorkGroupMaintenance::~frmWorkGroupMaintenance() = default;

void frmWorkGroupMaintenance::buildControls()
{
    setObjectName(QStringLiteral("frmWorkGroupMaintenance"));
    setWindowTitle(tr("WorkGroup Maintenance"));

    ActiveBar1 = new WrappingToolBar;
    ActiveBar1->setObjectName(QStringLiteral("ActiveBar1"));
    ActiveBar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // name refers to the file-scope tool names, so runTool can compare against the same strings.
    const struct
    {
        const QString &name;
        QStyle::StandardPixmap icon;
        QList<QKeySequence> keys;
    } tools[] = {
        {newWorkgroupTool, QStyle::SP_FileDialogNewFolder, desktopKeys(QKeySequence::New)},
        // Not the bare Delete key: in the members' lists it would be taken for
        // removing a member, not the whole workgroup.
        {deleteWorkgroupTool, QStyle::SP_TrashIcon, {QKeySequence(Qt::CTRL | Qt::Key_Delete)}},
        {helpTool, QStyle::SP_DialogHelpButton, desktopKeys(QKeySequence::HelpContents)}};
    for (const auto &tool : tools) {
        QAction *action = ActiveBar1->addAction(standardPicture(tool.icon), tool.name);
        action->setObjectName(tool.name);
        action->setShortcuts(tool.keys);
        // The window has no menu to show the keys in: its buttons name them.
        action->setIconText(QStringLiteral("%1 (%2)").arg(
            tool.name, tool.keys.value(0).toString(QKeySequence::NativeText)));
        // The name is captured by value, so each action dispatches its own tool.
        connect(action, &QAction::triggered, this, [this, name = tool.name] { runTool(name); });
    }
    showKeysInToolTips(*ActiveBar1);

    Combo1 = new QComboBox;
    Combo1->setObjectName(QStringLiteral("Combo1"));
    // Choosing a workgroup first saves the rights of the one being left; see workgroupChosen.
    connect(Combo1, &QComboBox::currentIndexChanged, this, [this] { workgroupChosen(); });
    auto *workgroupLabel = new QLabel(tr("&Workgroup:"));
    workgroupLabel->setBuddy(Combo1);

    for (const QString &caption : {tr("All &Users"), tr("WorkGroup &Members")}) {
        auto *label = new QLabel(caption);
        // The labels are named Label1_0 and Label1_1 from the list's size before each append.
        label->setObjectName(QStringLiteral("Label1_%1").arg(Label1.size()));
        Label1.append(label);
    }
    List1 = new QListWidget;
    List1->setObjectName(QStringLiteral("List1"));
    List2 = new QListWidget;
    List2->setObjectName(QStringLiteral("List2"));
    Label1[0]->setBuddy(List1);
    Label1[1]->setBuddy(List2);
    // A double-click runs the same moves as the arrow buttons, also inside command.
    connect(List1, &QListWidget::itemDoubleClicked, this,
            [this] { command([this] { AddUserToGroup(); }); });
    connect(List2, &QListWidget::itemDoubleClicked, this,
            [this] { command([this] { RemoveUserFromGroup(); }); });
    const struct
    {
        QString caption;
        QString tip;
        std::function<void()> action;
    } buttons[] = {
        {QStringLiteral(">"), tr("Add the user to the workgroup"), [this] { AddUserToGroup(); }},
        {QStringLiteral("<"), tr("Take the member out of the workgroup"),
         [this] { RemoveUserFromGroup(); }}};
    auto *moves = new QVBoxLayout;
    moves->addStretch();
    for (const auto &button : buttons) {
        auto *push = new QPushButton(button.caption);
        push->setObjectName(QStringLiteral("Command1_%1").arg(Command1.size()));
        push->setToolTip(button.tip);
        push->setAccessibleName(button.tip); // read as what it does, not as its arrow
        // Turning off auto-default keeps Enter from pressing an arrow that has the focus.
        push->setAutoDefault(false);
        // Each arrow button is four "M" widths wide.
        push->setFixedWidth(push->fontMetrics().horizontalAdvance(QStringLiteral("M")) * 4);
        connect(push, &QPushButton::clicked, this,
                [this, action = button.action] { command(action); });
        moves->addWidget(push);
        Command1.append(push);
    }
    moves->addStretch();

    auto *members = new QWidget;
    auto *memberGrid = new QGridLayout(members);
    memberGrid->addWidget(Label1[0], 0, 0);
    memberGrid->addWidget(Label1[1], 0, 2);
    memberGrid->addWidget(List1, 1, 0);
    memberGrid->addLayout(moves, 1, 1);
    memberGrid->addWidget(List2, 1, 2);
    memberGrid->setColumnStretch(0, 1);
    memberGrid->setColumnStretch(2, 1);
    // Tab moves from all users through both arrows to the members.
    setTabOrder(List1, Command1[0]);
    setTabOrder(Command1[0], Command1[1]);
    setTabOrder(Command1[1], List2);

    TreeView1 = new TreeViewAdapter;
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    // Item texts cannot be edited; the check boxes still take clicks.
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Every check change reaches rightClicked. Changes made by code are filtered there by
    // m_syncingTree.
    connect(TreeView1, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem *item) { rightClicked(item); });
    auto *rights = new QWidget;
    auto *rightsLayout = new QVBoxLayout(rights);
    rightsLayout->addWidget(TreeView1);

    SSTab1 = new QTabWidget;
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    SSTab1->addTab(members, tr("Members"));
    SSTab1->addTab(rights, tr("Rights"));

    auto *close = new QDialogButtonBox(QDialogButtonBox::Close);
    // Close rejects, and reject ends in the done override, which saves the shown rights.
    connect(close, &QDialogButtonBox::rejected, this, &frmWorkGroupMaintenance::reject);

    auto *choice = new QHBoxLayout;
    choice->addWidget(workgroupLabel);
    choice->addWidget(Combo1, 1);
    auto *layout = new QVBoxLayout(this);
    // The toolbar sits above all other rows as the layout's menu bar.
    layout->setMenuBar(ActiveBar1);
    layout->addLayout(choice);
    layout->addWidget(SSTab1, 1);
    layout->addWidget(close);
    resize(560, 460);
}

WorkgroupList &frmWorkGroupMaintenance::groups() const
{
    return *m_program.oZAD->DataServer()->Groups();
}

void frmWorkGroupMaintenance::load()
{
    vuvIVU &session = *m_program.oZAD;
    // Nothing else in load runs when requireAdministrator stops it.
    LoginProfile::requireAdministrator(
        session.DataServer()->Profile().get(), QStringLiteral("frmWorkGroupMaintenance"),
        QStringLiteral("Only a super user or an administrator can maintain workgroups."));
    // m_shownGroup is set before the combo fills, and the signals are blocked, so workgroupChosen
    // neither saves nor loads during the fill.
    m_shownGroup = superUsers;
    {
        const QSignalBlocker blocker(Combo1);
        AddComboItem(*Combo1, groups().Items());
        // The combo keeps each group number as a string, so it is searched with one.
        Combo1->setCurrentIndex(Combo1->findData(QString::number(superUsers)));
    }
    // The tree and m_rights must exist before LoadGroup shows rights through them.
    buildRightsTree();
    Utilities::CenterForm(this, 0, 0, 0, 0);
    LoadFormPosition(m_program, this);
    const auto users = session.MainUser()->GetRecordset(
        QStringLiteral("SELECT ID, UserName FROM Users ORDER BY %1")
            .arg(GeneralOrder::ordered("UserName")));
    // List1 holds every user by name, with the user's ID as item data.
    LoadCombo(*List1, users.get(), QStringLiteral("UserName"), QStringLiteral("ID"));
    users->Close();
    LoadGroup(superUsers);
}

void frmWorkGroupMaintenance::buildRightsTree()
{
    vuvIVU &session = *m_program.oZAD;
    const QList<RightsNode> tree =
        BuildRightsTree([&session](int n) { return session.urDescription(qint16(n)); });
    m_rights = std::make_unique<RightsChecks>(tree);
    // The blocker keeps itemChanged quiet while the items are created and checked.
    const QSignalBlocker blocker(TreeView1);
    TreeView1->clear();
    const auto add = [this](QTreeWidgetItem *parent, const RightsNode &node) {
        // Each item's key and tag is its right number, which showRightsChecks and rightClicked
        // read back.
        QTreeWidgetItem *item = TreeView1->addItem(parent, QString::number(node.right), node.text);
        KeyedTreeWidget::setTag(item, node.right);
        item->setCheckState(0, Qt::Unchecked);
        return item;
    };
    for (const RightsNode &group : tree) {
        QTreeWidgetItem *head = add(nullptr, group);
        for (const RightsNode &child : group.children)
            add(head, child);
    }
    TreeView1->expandAll();
}

void frmWorkGroupMaintenance::LoadGroup(qint32 group)
{
    vuvIVU &session = *m_program.oZAD;
    // The members are the users whose profile row carries this GroupID.
    const auto profiles = session.GetRecordset(
        QStringLiteral("SELECT UserID FROM ZADProfiles WHERE GroupID = ?"), {group});
    const auto members = session.User()->GetTheseUsers(*profiles);
    profiles->Close();
    LoadCombo(*List2, members.get(), QStringLiteral("UserName"), QStringLiteral("ID"));
    // Members cannot be taken out of viewOnly, because removal moves them there.
    Command1[1]->setEnabled(group != viewOnly);
    if (group == superUsers || group == viewOnly) {
        m_rightsEditable = false;
        // superUsers shows every right granted and viewOnly shows none, and neither can be edited.
        ShowRights(allRights(group == superUsers));
    } else {
        m_rightsEditable = true;
        // m_loadedRights keeps the stored rights as shown, for SaveGroupRights to compare against.
        m_loadedRights = groups().Access(group);
        ShowRights(m_loadedRights);
    }
    // m_shownGroup changes only after everything loaded, so a failure leaves it on the previous
    // workgroup for workgroupChosen to return to.
    m_shownGroup = group;
}

void frmWorkGroupMaintenance::SaveGroupRights(qint32 group)
{
    // Built-in workgroups store no rights. m_rights is null until load builds the tree.
    if (group <= viewOnly || !m_rights)
        return;
    const QString shown = m_rights->CollectRights();
    if (shown == m_loadedRights)
        return; // no right changed
    try {
        // Only the rights the user changed are written over what is stored now.
        Transaction transaction(*m_program.oZAD->DataServer()->Connection()->database());
        // mergeRights gets the stored rights, the rights as loaded and the rights as shown now.
        groups().SetAccess(group, mergeRights(groups().Access(group), m_loadedRights, shown));
        transaction.commit();
    } catch (const DataError &error) {
        // The rights of a workgroup that is gone go nowhere; the window goes on without it.
        if (!workgroupGone(group, error))
            throw;
        return;
    }
    // m_loadedRights advances only after a commit, so later saves compare against what was
    // written.
    m_loadedRights = shown;
}

bool frmWorkGroupMaintenance::workgroupGone(qint32 group, const DataError &error)
{
    // A delete counts as the workgroup being gone only for a RecordDeleted error on a non-built-in
    // group whose stored access now reads empty.
    if (error.number() != EngineError::RecordDeleted || group <= viewOnly ||
        !groups().Access(group).isEmpty())
        return false;
    m_program.messages().tellError(error, error.description(), MsgIcon::Exclamation, this);
    const QSignalBlocker blocker(Combo1);
    // The combo item goes without signals, so no save or load starts from here.
    Combo1->removeItem(Combo1->findData(QString::number(group)));
    return true;
}

void frmWorkGroupMaintenance::ShowRights(const QString &access)
{
    m_rights->ShowRights(access);
    showRightsChecks(m_rightsEditable);
}

void frmWorkGroupMaintenance::showRightsChecks(bool editable)
{
    // The built-in workgroups' rights stay readable (the tree still scrolls) but take no clicks.
    const Qt::ItemFlags flags =
        editable ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable : Qt::ItemFlags(Qt::NoItemFlags);
    // m_syncingTree covers the loop, because the flag and check changes made here emit
    // itemChanged.
    m_syncingTree = true;
    for (QTreeWidgetItemIterator it(TreeView1); *it; ++it) {
        QTreeWidgetItem *item = *it;
        item->setFlags(flags);
        const int right = KeyedTreeWidget::tag(item).toInt();
        // Each check is read again from m_rights, so a click's effect on other rights shows at
        // once.
        item->setCheckState(0, m_rights->isChecked(right) ? Qt::Checked : Qt::Unchecked);
    }
    m_syncingTree = false;
}

void frmWorkGroupMaintenance::rightClicked(QTreeWidgetItem *item)
{
    if (m_syncingTree)
        return;
    m_rights->setChecked(KeyedTreeWidget::tag(item).toInt(), item->checkState(0) == Qt::Checked);
    showRightsChecks(m_rightsEditable);
}

void frmWorkGroupMaintenance::workgroupChosen()
{
    const bool shown = command([this] {
        // The rights of the workgroup being left are saved before the new one loads. A combo with
        // no text loads nothing.
        SaveGroupRights(m_shownGroup);
        if (!Combo1->currentText().isEmpty())
            LoadGroup(Combo1->currentData().toInt());
    });
    if (!shown) {
        // The choice goes back to the workgroup still shown.
        const QSignalBlocker blocker(Combo1);
        Combo1->setCurrentIndex(Combo1->findData(QString::number(m_shownGroup)));
    }
}

void frmWorkGroupMaintenance::AddUserToGroup()
{
    const QListWidgetItem *user = List1->currentItem();
    // The current item must also be selected, so a list with no selection adds no one.
    if (!user || !user->isSelected())
        return;
    vuvIVU &session = *m_program.oZAD;
    const QString UserID = fieldText(session.MainUser()->UserFieldByID(itemId(user), "UserID"));
    const QVariant current = profileGroup(session, UserID);
    // Moving a current super user into another workgroup goes ahead only if superUserRemains
    // allows it.
    if (current.toInt() == superUsers && m_shownGroup != superUsers &&
        !superUserRemains(session, m_program.messages(), this, UserID))
        return;
    WorkgroupList &list = groups();
    const auto name = [&list](qint32 group) { return list.GroupName(group); };
    // memberChange compares the user's current workgroup with the shown one and picks refuse, ask
    // or add.
    switch (memberChange(current, m_shownGroup, name)) {
    case MemberChange::Refuse:
        m_program.messages().beep();
        Announce(*this, user->text() + QStringLiteral(" is in ") + Combo1->currentText() +
                            QStringLiteral(" already"));
        return;
    case MemberChange::AskToMove:
        // The workgroup as the window shows it: another program may have deleted it since. No
        // is the default: the member's rights change at once.
        if (m_program.messages().askDefaultNo(
                QStringLiteral("Are you sure you want to move ") + user->text() +
                    QStringLiteral(" from ") + name(current.toInt()) + QStringLiteral(" into ") +
                    Combo1->currentText() + QStringLiteral("?"),
                MsgButtons::YesNo, MsgIcon::Question, this) != MsgAnswer::Yes)
            return;
        break;
    case MemberChange::Add:
        break;
    }
    try {
        // The workgroup number is passed as text.
        session.User()->ChangeWorkGroup(UserID, QString::number(m_shownGroup));
    } catch (const DataError &error) {
        if (!workgroupGone(m_shownGroup, error))
            throw;
        // The workgroup vanished while the user was being added, so the window moves to the first
        // workgroup left.
        showFirstWorkgroup();
        return;
    }
    // The new member item keeps the same user ID as the one in the list of all users.
    auto *member = new QListWidgetItem(user->text());
    member->setData(Qt::UserRole, itemId(user));
    List2->addItem(member);
    // A screen reader's keys stay on the list of all users, where nothing changed to read.
    Announce(*this, user->text() + QStringLiteral(" added to ") + Combo1->currentText());
}

void frmWorkGroupMaintenance::RemoveUserFromGroup()
{
    QListWidgetItem *member = List2->currentItem();
    // viewOnly members cannot be removed, and a current item that is not selected is ignored.
    if (m_shownGroup == viewOnly || !member || !member->isSelected())
        return;
    vuvIVU &session = *m_program.oZAD;
    const QString UserID = fieldText(session.MainUser()->UserFieldByID(itemId(member), "UserID"));
    // Taking someone out of the super users needs superUserRemains to agree.
    if (m_shownGroup == superUsers &&
        !superUserRemains(session, m_program.messages(), this, UserID))
        return;
    session.User()->ChangeWorkGroup(UserID, QString::number(viewOnly));
    Announce(*this, member->text() + QStringLiteral(" taken out of ") + Combo1->currentText());
    // Deleting the item takes it out of List2.
    delete member;
}

void frmWorkGroupMaintenance::runTool(const QString &tool)
{
    command([&] {
        if (tool == newWorkgroupTool)
            newWorkgroup();
        else if (tool == deleteWorkgroupTool)
            deleteWorkgroup();
        else if (tool == helpTool)
            ShowHelpContext(m_program, this, helpContext);
        else
            m_program.messages().inform(QStringLiteral("Bad Command : ") + tool, MsgIcon::None,
                                        this);
    });
}

void frmWorkGroupMaintenance::newWorkgroup()
{
    QString name;
    // A cancelled prompt or a name that is only blanks adds nothing.
    if (!GetInfo(m_program, name, QStringLiteral("New Workgroup"),
                 QStringLiteral("Please enter the name of the new workgroup."), {}, 50) ||
        name.trimmed().isEmpty())
        return;
    qint32 group = 0;
    try {
        // A new workgroup starts with no rights.
        group = groups().AddGroup(name, allRights(false));
    } catch (const DataError &error) {
        // When the add fails, the error is shown and the combo and the shown workgroup stay as
        // they were.
        m_program.messages().tellError(error, error.description(), MsgIcon::Exclamation, this);
        return;
    }
    {
        // The combo is changed with its signals blocked. The previous workgroup's rights are then
        // saved explicitly, before LoadGroup replaces m_shownGroup.
        const QSignalBlocker blocker(Combo1);
        Combo1->addItem(name, QString::number(group));
        Combo1->setCurrentIndex(Combo1->count() - 1);
    }
    SaveGroupRights(m_shownGroup);
    LoadGroup(group);
}

void frmWorkGroupMaintenance::deleteWorkgroup()
{
    const qint32 group = Combo1->currentData().toInt();
    // An empty combo or a built-in workgroup cannot be deleted.
    if (Combo1->currentIndex() < 0 || group <= viewOnly) {
        m_program.messages().beep();
        return;
    }
    if (!ConfirmDelete(m_program, QStringLiteral("Are you sure you want to delete the workgroup ") +
                                      Combo1->currentText() + QStringLiteral("?")))
        return;
    // The rights edits of the deleted workgroup are not saved, since showFirstWorkgroup loads the
    // next one without saving.
    groups().DeleteGroup(group);
    {
        const QSignalBlocker blocker(Combo1);
        Combo1->removeItem(Combo1->currentIndex());
    }
    showFirstWorkgroup();
}

void frmWorkGroupMaintenance::showFirstWorkgroup()
{
    {
        // Blocking the signals keeps workgroupChosen from saving the workgroup that is gone.
        const QSignalBlocker blocker(Combo1);
        Combo1->setCurrentIndex(0);
    }
    // The workgroup shown until now is gone: nothing is stored for it.
    LoadGroup(Combo1->currentData().toInt());
}

bool frmWorkGroupMaintenance::command(const std::function<void()> &work)
{
    CommandScope scope(*this, m_busy, m_program.messages());
    // Returns what the scope's run reports, which workgroupChosen uses to decide whether the new
    // choice stands.
    return scope.run(work);
}

void frmWorkGroupMaintenance::done(int result)
{
    // The shown rights are saved on every way out, and the dialog closes even if the save fails.
    command([this] { SaveGroupRights(m_shownGroup); });
    QDialog::done(result);
}
