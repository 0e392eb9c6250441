#include "app/users/frmUserMaintenance.h"

#include "app/common/DesktopCommands.h"
#include "app/common/DragState.h"
#include "app/common/EditCommands.h"
#include "app/common/ErrorText.h"
#include "app/common/KeywordCombo.h"
#include "app/common/ListControls.h"
#include "app/common/ListEntries.h"
#include "app/common/ListRowItems.h"
#include "app/common/ListWindows.h"
#include "app/common/Openers.h"
#include "app/common/Program.h"
#include "app/common/ProgramEnd.h"
#include "app/common/RecordDropTarget.h"
#include "app/common/RecordLists.h"
#include "app/common/SpellCheck.h"
#include "app/common/StoredChanges.h"
#include "app/common/WindowHelpers.h"
#include "app/documents/frmReleaseProperties.h"
#include "app/queries/QueryWriterRules.h"
#include "app/reports/PrintReport.h"
#include "app/reports/ReportTools.h"
#include "app/users/UserTools.h"
#include "app/users/WorkgroupMembers.h"
#include "dataserver/vuvIVU.h"
#include "dataserver/vuvIVUManual.h"
#include "dataserver/vuvIVURevision.h"
#include "dataserver/vuvIvuDocument.h"
#include "dataserver/vuvIvuUser.h"
#include "outside/redoda/DataConfig.h"
#include "outside/redoda/KeywordList.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/WorkgroupList.h"
#include "outside/redoda/riRozaVaroze.h"
#include "outside/utilities/Utilities.h"
#include "outside/vavuvi/UserServer.h"
#include "platform/data/LockWait.h"
#include "platform/data/Recordset.h"
#include "platform/data/Value.h"
#include "platform/ui/AccessKeys.h"
#include "platform/ui/CommandBar.h"
#include "platform/ui/CommandScope.h"
#include "platform/ui/ListViewAdapter.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/NullableDateEdit.h"
#include "platform/ui/StatusPanels.h"
#include "platform/ui/TreeViewAdapter.h"
#include "platform/ui/Twips.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

using namespace ToolTable;

constexpr int helpContextId = 26;
/// The longest text of a user field.
constexpr int userFieldLength = 40;
/// The longest password the user window takes.
constexpr int passwordLength = 10;

/// The tabs of SSTab1.
enum Tab { GeneralTab = 0, CopiesTab, VirtualTab, OwnsTab, ApprovesTab };

/// The pop-up band of each list tab, by tab.
const QString tabBands[] = {{}, "bndCopies", "bndVirtual", "bndOwns", "bndApproves"};

/// The caption labels of the standard fields, by their element numbers 0 to 4.
const char *const standardLabels[] = {"Email", "UserName", "Title", "Password", "Alias"};

/// The tools of a page's pop-up band that act on a document entry.
QList<ToolSpec> documentTools()
{
    return {tool("Open Document"), tool("Add Document"), tool("View Document"),
            tool("Remove Document")};
}

/// The bands of the window's command bar, as the window is designed; the words for document,
/// manual and revision are the database's labels (setCaptions).
QList<BandSpec> bands()
{
    return {
        {"MnuBand1",
         BandKind::MenuBar,
         {opener("mnuFile", "&File", "bndFile"), opener("mnuEdit", "&Edit", "bndEdit"),
          opener("mnuTools", "&Tools", "bndTools"), opener("View", "&View", "mnuView"),
          opener("mnuHelp", "&Help", "bndHelp")}},
        {"Standard",
         BandKind::ToolBar,
         {tool("Previous", "Previous", "Show the previous user"),
          tool("Next", "Next", "Show the next user"),
          group(ToolSpec{"Find Text", {}, "Name to find", {}, ToolKind::Text}),
          tool("Find", "Find", "Find the next user whose name holds the text"),
          group(tool("Check Spelling", "Spelling", "Check the spelling of the fields")),
          group(tool("Help"))}},
        {"bndFile", BandKind::Popup, {tool("Exit", "&Close")}},
        {"bndEdit",
         BandKind::Popup,
         {tool("Cut", "Cu&t"), tool("Copy", "&Copy"), tool("Paste", "&Paste"),
          tool("Delete", "&Delete")}},
        {"bndTools",
         BandKind::Popup,
         {opener("Copies", "Released Copies", "bndCopies"),
          opener("Virtual", "Documents && Manuals", "bndVirtual"),
          opener("Owns", "Owns", "bndOwns"), opener("Approves", "Approves", "bndApproves"),
          group(opener("Reports", "Reports", "bndReports")),
          opener("Spelling", "Spelling", "bndSpellCheck")}},
        {"mnuView",
         BandKind::Popup,
         {tool("Master Document List", "&Document List"), tool("Manual List", "&Manual List"),
          tool("User List", "&User List"), tool("Personal List", "&Personal List")}},
        {"bndHelp",
         BandKind::Popup,
         {tool("HelpContents", "Help &Contents"), tool("HelpSearch", "&Search for a Help Topic"),
          opener("How Do I", "&How Do I . . .", "bndHowTo"),
          opener("Technical Support", "&Technical Support", "bndSupport"),
          group(tool("About", "&About"))}},
        {"bndHowTo",
         BandKind::Popup,
         {ToolSpec{"HowToContext",
                   "Edit a user's record?",
                   {},
                   {},
                   ToolKind::Button,
                   false,
                   helpContextId},
          ToolSpec{"HowToContext",
                   "Release copies to a user?",
                   {},
                   {},
                   ToolKind::Button,
                   false,
                   helpContextId}}},
        {"bndSupport",
         BandKind::Popup,
         {tool("TechnicalSupport", "How to contact support"),
          tool("WebSupport", "Web Intranet Support"),
          tool("TechSupportRequest", "Technical Support Request")}},
        {"bndSpellCheck",
         BandKind::Popup,
         {tool("Check Spelling"), group(tool("Spell Checking Options")), tool("Reset Defaults")}},
        {"bndCopies",
         BandKind::Popup,
         {tool("Open Document"), tool("Add Document"), tool("Add Manual"), tool("View Manual"),
          tool("View Document"), tool("Remove Manual"), tool("Remove Document"),
          opener("Set Revision", "Set Revision", "bndRev"), group(tool("Properties"))}},
        {"bndVirtual",
         BandKind::Popup,
         {tool("Open Document"), tool("Add Document"), tool("Add Manual"), tool("View Document"),
          tool("View Manual"), tool("Remove Manual"), tool("Remove Document")}},
        {"bndOwns", BandKind::Popup, documentTools()},
        {"bndApproves", BandKind::Popup, documentTools()},
        {"bndRev", BandKind::Popup, {}},
        {"bndReports", BandKind::Popup, {}},
    };
}

/// The pictures of the trees and lists, by their numbers (see UserImages).
QList<QIcon> images()
{
    return {
        ListPicture(QColor(0x2e, 0x6d, 0xb4), "D", false), // a document, a current copy
        ListPicture(QColor(0x8a, 0x5a, 0x2b), "M", false), // a manual
        ListPicture(QColor(0xc0, 0x39, 0x2b), "D", false), // a copy of an older revision
    };
}

QLineEdit *lineEdit(const char *name, int maxLength)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(QLatin1String(name));
    edit->setMaxLength(maxLength);
    return edit;
}

/// The copy number of a manual node's key (ManualID & "C" & CopyNumber).
QString copyNumberOf(const QTreeWidgetItem *node)
{
    const QString key = KeyedTreeWidget::key(node);
    const qsizetype at = key.indexOf(QLatin1Char('C'));
    return at < 0 ? QString() : key.mid(at + 1);
}

/// The ReleaseID of a document node's key ("K" & ReleaseID).
QString releaseIdOf(const QTreeWidgetItem *node)
{
    return KeyedTreeWidget::key(node).mid(1);
}

} // namespace

frmUserMaintenance::frmUserMaintenance(Program &program, QWidget *parent)
    : QMainWindow(parent), m_program(program), m_record(*program.oZAD), ImageList1(images())
{
    setObjectName(QStringLiteral("frmUserMaintenance"));
    setWindowTitle(QStringLiteral("User Maintenance"));
    setAttribute(Qt::WA_DeleteOnClose);
    buildControls();
    Form_Load();
}

frmUserMaintenance::~frmUserMaintenance() = default;

vuvIVU &frmUserMaintenance::session() const
{
    return *m_program.oZAD;
}

template <typename List> List *frmUserMaintenance::makeList(const char *name)
{
    auto *list = new List;
    list->setObjectName(QLatin1String(name));
    list->setImages(ImageList1);
    list->setHeaderHidden(true);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Documents go on every list; manual copies only on the two trees of copies.
    new RecordDropTarget(
        *list,
        [this, list](int kind) {
            const QObject *target = list;
            const bool trees = target == TreeViewCopies || target == TreeViewVirtual;
            return kind == DragState::Document || (trees && kind == DragState::Manual);
        },
        [this, list](const DragState &record, int) {
            // Every drop gives the user a copy.
            if (!RefuseReadOnlySession(m_program, this))
                command([&] { dropRecord(list, record); });
        });
    connect(list, &QTreeWidget::itemDoubleClicked, this,
            [this, list] { command([this, list] { List_DblClick(list); }); });
    connect(list, &QWidget::customContextMenuRequested, this,
            [this, list](const QPoint &at) { List_MouseUp(list, at); });
    return list;
}

void frmUserMaintenance::buildControls()
{
    barMain = new CommandBar(*this, bands());
    connect(barMain, &CommandBar::toolClicked, this, &frmUserMaintenance::barMain_ToolClick);
    connect(barMain, &CommandBar::bandOpened, this, &frmUserMaintenance::barMain_BandOpen);
    EditToolsFollowFocus(*barMain, QStringLiteral("bndEdit"));

    auto *centre = new QWidget(this);
    auto *layout = new QVBoxLayout(centre);
    auto *top = new QGridLayout;
    txtUserName = lineEdit("txtUserName", 50);
    for (int element = 0; element < 5; ++element) {
        auto *label = new QLabel(QLatin1String(standardLabels[element]), centre);
        label->setObjectName(QStringLiteral("Label1_%1").arg(element));
        Label1 << label;
    }
    Label1[1]->setBuddy(txtUserName);
    top->addWidget(Label1[1], 0, 0);
    top->addWidget(txtUserName, 0, 1);
    top->setColumnStretch(1, 1);
    layout->addLayout(top);

    SSTab1 = new QTabWidget(centre);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    SSTab1->addTab(buildGeneralPage(), QStringLiteral("General"));
    TreeViewCopies = makeList<TreeViewAdapter>("TreeViewCopies");
    TreeViewVirtual = makeList<TreeViewAdapter>("TreeViewVirtual");
    listviewOwns = makeList<ListViewAdapter>("listviewOwns");
    ListViewApproves = makeList<ListViewAdapter>("ListViewApproves");
    SSTab1->addTab(TreeViewCopies, QStringLiteral("Released Copies"));
    SSTab1->addTab(TreeViewVirtual, QStringLiteral("Documents && Manuals"));
    SSTab1->addTab(listviewOwns, QStringLiteral("Owns"));
    SSTab1->addTab(ListViewApproves, QStringLiteral("Approves"));
    for (TreeViewAdapter *tree : {TreeViewCopies, TreeViewVirtual}) {
        connect(tree, &QTreeWidget::itemClicked, this, [this, tree](QTreeWidgetItem *node) {
            command([=, this] { TreeView_NodeClick(tree, node); });
        });
        tree->installEventFilter(this); // the focus sets the pop-up band's tools
    }
    connect(SSTab1, &QTabWidget::currentChanged, this,
            [this] { command([this] { SSTab1_Click(); }); });
    layout->addWidget(SSTab1, 1);
    setCentralWidget(centre);

    StatusBar1 = new StatusPanels(2, this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    setStatusBar(StatusBar1);

    // The window's smallest laid-out size.
    setMinimumSize(Twips::toPixels(6105), Twips::toPixels(4000));
    resize(std::max(560, barMain->band("Standard")->sizeHint().width() + 16), 520);
    connectFieldChanges();
}

QWidget *frmUserMaintenance::buildGeneralPage()
{
    // The fields stand on a panel that scrolls inside the tab when the window is low.
    frame1 = new QScrollArea;
    frame1->setObjectName(QStringLiteral("frame1"));
    frame1->setWidgetResizable(true);
    // Its fields take the focus; the panel itself shows no focus.
    frame1->setFocusPolicy(Qt::NoFocus);
    frame1->setFrameShape(QFrame::NoFrame);
    auto *Picture1 = new QWidget;
    Picture1->setObjectName(QStringLiteral("Picture1"));
    auto *grid = new QGridLayout(Picture1);
    txtPassword = lineEdit("txtPassword", passwordLength);
    txtPassword->setEchoMode(QLineEdit::Password);
    txtAlias = lineEdit("txtAlias", 50);
    txtTitle = lineEdit("txtTitle", 50);
    txtEmail = lineEdit("txtEmail", 80);
    ComboWorkgroups = new QComboBox;
    ComboWorkgroups->setObjectName(QStringLiteral("ComboWorkgroups"));
    auto *Label3 = new QLabel(QStringLiteral("&Workgroup"));
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setBuddy(ComboWorkgroups);
    auto *Label2 = new QLabel(QStringLiteral("<b>Security Profile</b>"));
    Label2->setObjectName(QStringLiteral("Label2"));
    Label1[3]->setBuddy(txtPassword);
    Label1[4]->setBuddy(txtAlias);
    Label1[0]->setBuddy(txtEmail);
    Label1[2]->setBuddy(txtTitle);
    // Two columns of captions above their fields: password and alias on the left, e-mail and
    // title on the right, and the workgroup under its heading.
    grid->addWidget(Label1[3], 0, 0);
    grid->addWidget(Label1[0], 0, 1);
    grid->addWidget(txtPassword, 1, 0);
    grid->addWidget(txtEmail, 1, 1);
    grid->addWidget(Label1[4], 2, 0);
    grid->addWidget(Label1[2], 2, 1);
    grid->addWidget(txtAlias, 3, 0);
    grid->addWidget(txtTitle, 3, 1);
    grid->addWidget(Label2, 4, 1);
    grid->addWidget(Label3, 5, 1);
    grid->addWidget(ComboWorkgroups, 6, 1);
    auto *Line1 = new QFrame;
    Line1->setObjectName(QStringLiteral("Line1"));
    Line1->setFrameShape(QFrame::HLine);
    Line1->setFrameShadow(QFrame::Sunken);
    grid->addWidget(Line1, 7, 0, 1, 2);
    auto *Label4 = new QLabel(QStringLiteral("<b>User Defined Fields</b>"));
    Label4->setObjectName(QStringLiteral("Label4"));
    grid->addWidget(Label4, 8, 0, 1, 2);
    // The user fields: captions in a column of their own beside growing fields.
    auto *userGrid = new QGridLayout;
    userGrid->setColumnStretch(1, 1);
    grid->addLayout(userGrid, 9, 0, 1, 2);
    BuildUserFields(userGrid);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(grid->rowCount(), 1);
    frame1->setWidget(Picture1);
    frame1->verticalScrollBar()->setObjectName(QStringLiteral("VScroll1"));
    // Down the left column, then down the right one.
    const QList<QWidget *> order = {txtPassword, txtAlias, txtEmail, txtTitle, ComboWorkgroups};
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
    for (QWidget *field : {static_cast<QWidget *>(txtPassword), static_cast<QWidget *>(txtAlias),
                           static_cast<QWidget *>(txtTitle), static_cast<QWidget *>(txtEmail)})
        field->installEventFilter(this);
    return frame1;
}

void frmUserMaintenance::BuildUserFields(QGridLayout *grid)
{
    const QList<UserFieldRow> fields = userFieldRows(*session().MainUser()->DataServer()->Config());
    KeywordList &keywords = *session().MainUser()->DataServer()->Keyword();
    int row = 0;
    for (const UserFieldRow &field : fields) {
        QWidget *control = nullptr;
        switch (field.type) {
        case uftText:
            control = lineEdit("UserTxtBox", userFieldLength);
            break;
        case uftValidated: {
            auto *combo = new QComboBox;
            combo->setObjectName(QStringLiteral("UserCombo"));
            combo->setEditable(true);
            combo->setInsertPolicy(QComboBox::NoInsert);
            combo->completer()->setCaseSensitivity(Qt::CaseSensitive);
            LoadCombo(*combo, keywords.Recordset(field.field).get(), QStringLiteral("Keyword"), {});
            control = combo;
            break;
        }
        case uftNumber:
            control = lineEdit("UserNumText", userFieldLength);
            break;
        case uftDate:
            control = new NullableDateEdit;
            control->setObjectName(QStringLiteral("userDate"));
            break;
        }
        control->setProperty("column", field.field);
        control->installEventFilter(this);
        auto *label = new QLabel(controlText(field.caption));
        label->setObjectName(QStringLiteral("userLabel"));
        label->setBuddy(control);
        grid->addWidget(label, row, 0);
        grid->addWidget(control, row, 1);
        ++row;
        m_userControls.append({control, field.field});
    }
}

void frmUserMaintenance::connectFieldChanges()
{
    const auto changed = [this] { m_record.bChanged = true; };
    for (QLineEdit *edit : {txtUserName, txtAlias, txtPassword, txtTitle, txtEmail})
        connect(edit, &QLineEdit::textChanged, this, changed);
    // The marker of a stored password is none of the user's text: the first edit of the box
    // leaves only what the user typed, wherever the caret stood.
    connect(txtPassword, &QLineEdit::textEdited, this, [this](const QString &text) {
        const QString typed = typedPassword(text);
        if (typed != text)
            showPassword(typed);
    });
    connect(ComboWorkgroups, &QComboBox::activated, this,
            [this] { command([this] { workgroupChosen(); }); });
    for (const auto &[control, column] : std::as_const(m_userControls)) {
        if (auto *combo = qobject_cast<QComboBox *>(control)) {
            connect(combo, &QComboBox::editTextChanged, this, [this, combo] {
                m_record.bChanged = true;
                LimitComboText(*combo, userFieldLength, m_program.messages());
            });
            connect(combo, &QComboBox::activated, this, changed);
        } else {
            connect(static_cast<QLineEdit *>(control), &QLineEdit::textChanged, this, changed);
        }
    }
}

void frmUserMaintenance::Form_Load()
{
    LoadForm(m_program, this, helpContextId);
    AddComboItem(*ComboWorkgroups, session().DataServer()->Groups()->Items());
    LoadReportBand();
    StatusBar1->setText(2, session().DataServer()->Profile()->UserName() + QLatin1Char(' '));
    setCaptions();
}

void frmUserMaintenance::LoadReportBand()
{
    LoadReportTools(*barMain, session(), ReportWindow::User);
}

void frmUserMaintenance::setCaptions()
{
    // The captions as configured, ampersands and all, in the controls' texts.
    const QString Doc =
        controlText(session().Document()->DataServer()->Config()->Label("Document"));
    const QString Man = controlText(session().Manual()->DataServer()->Config()->Label("Manual"));
    const QString Rev =
        controlText(session().Revision()->DataServer()->Config()->Label("Revision"));
    // A menu's and a tab's "&&" shows one ampersand.
    const QString virtualCaption = Doc + "s && " + Man + "s";
    SSTab1->setTabText(VirtualTab, virtualCaption);
    barMain->tool("bndTools", "Virtual")->setText(virtualCaption);
    barMain->setToolCaption("mnuView", "Master Document List", documentListCaption(Doc));
    barMain->setToolCaption("mnuView", "Manual List", manualListCaption(Man));
    const QHash<QString, QString> common = {
        {"Open Document", "Open " + Doc},     {"View Document", "View " + Doc},
        {"View Manual", "View " + Man},       {"Add Manual", "Add " + Man},
        {"Add Document", "Add " + Doc},       {"Remove Manual", "Remove " + Man},
        {"Remove Document", "Remove " + Doc},
    };
    for (int tab = CopiesTab; tab <= ApprovesTab; ++tab) {
        for (QAction *action : barMain->tools(tabBands[tab])) {
            if (common.contains(action->objectName()))
                action->setText(common.value(action->objectName()));
        }
    }
    barMain->tool("bndCopies", "Add Document")->setText("Release " + Doc);
    barMain->tool("bndCopies", "Add Manual")->setText("Release " + Man);
    barMain->tool("bndCopies", "Remove Document")->setText("Return " + Doc);
    barMain->tool("bndCopies", "Remove Manual")->setText("Return " + Man);
    barMain->tool("bndCopies", "Set Revision")->setText("Set " + Rev);
    const DataConfig &users = *session().MainUser()->DataServer()->Config();
    for (int element = 0; element < Label1.size(); ++element)
        Label1[element]->setText(controlText(users.Label(QLatin1String(standardLabels[element]))));
}

void frmUserMaintenance::applyRights()
{
    vuvIVU &zad = session();
    const auto access = [&zad](eUserRight right) { return zad.UserAccess(right); };
    for (const ToolState &state : userWindowToolStates(m_record.isLoggedInUser(), access)) {
        if (!state.band.isEmpty()) {
            barMain->tool(state.band, state.name)->setEnabled(*state.enabled);
        } else if (state.name == QLatin1String("UserFields")) {
            for (const auto &[control, column] : std::as_const(m_userControls))
                EnableControl(control, *state.enabled);
        } else {
            EnableControl(findChild<QWidget *>(state.name), *state.enabled);
        }
    }
}

void frmUserMaintenance::LoadData(const QString &UserID)
{
    const int shownTab = SSTab1->currentIndex();
    SetStatusText(StatusBar1, QStringLiteral("Loading User Data"), 1);
    m_record.load(UserID, rsUsers);
    showFields();
    for (KeyedTreeWidget *list : std::initializer_list<KeyedTreeWidget *>{
             TreeViewCopies, TreeViewVirtual, ListViewApproves, listviewOwns})
        list->clear();
    applyRights();
    m_record.bChanged = false; // the fields were only filled
    {
        const QSignalBlocker blockTabs(SSTab1);
        SSTab1->setCurrentIndex(shownTab);
    }
    SSTab1_Click();
    StatusBar1->setText(1, QStringLiteral("Ready"));
}

void frmUserMaintenance::showFields()
{
    const UserFields &fields = m_record.fields();
    ShowFieldText(txtUserName, fields.UserName);
    ShowFieldText(txtAlias, fields.Alias);
    showPassword(fields.Password);
    ShowFieldText(txtTitle, fields.title);
    ShowFieldText(txtEmail, fields.email);
    showWorkgroup(fields.WorkgroupID);
    for (const auto &[control, column] : std::as_const(m_userControls)) {
        const QString value = fields.userValues.value(column);
        if (auto *combo = qobject_cast<QComboBox *>(control))
            ShowFieldText(combo, value);
        else
            ShowFieldText(static_cast<QLineEdit *>(control), value);
    }
}

void frmUserMaintenance::showPassword(const QString &password)
{
    // The marker does not count against the length of a password typed beside it.
    const bool marker = password == vuvIvuUser::PasswordUnchanged;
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
    UserFields shown = m_record.fields();
    shown.UserName = txtUserName->text();
    shown.Alias = txtAlias->text();
    shown.Password = txtPassword->text();
    shown.title = txtTitle->text();
    shown.email = txtEmail->text();
    for (const auto &[control, column] : std::as_const(m_userControls)) {
        const auto *combo = qobject_cast<QComboBox *>(control);
        shown.userValues[column] =
            combo ? combo->currentText() : static_cast<QLineEdit *>(control)->text();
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
        refusal = ErrorDescription(error);
        return false;
    }
    return true;
}

void frmUserMaintenance::SSTab1_Click()
{
    const int tab = SSTab1->currentIndex();
    if (tab == GeneralTab || m_record.bTabLoaded[tab - 1])
        return;
    switch (tab) {
    case CopiesTab:
        loadCopies();
        break;
    case VirtualTab:
        loadVirtual();
        break;
    case OwnsTab:
        loadOwns();
        break;
    case ApprovesTab:
        loadApproves();
        break;
    default:
        break;
    }
    StatusBar1->setText(1, QStringLiteral("Ready"));
}

void frmUserMaintenance::loadCopies()
{
    SetStatusText(StatusBar1, QStringLiteral("Loading Released Copies List"), 1);
    FillCopyTree(TreeViewCopies, m_record.loadCopies());
    m_record.bTabLoaded[CopiesTab - 1] = true;
}

void frmUserMaintenance::loadVirtual()
{
    SetStatusText(StatusBar1, QStringLiteral("Loading Documents & Manuals"), 1);
    FillCopyTree(TreeViewVirtual, m_record.loadVirtual());
    m_record.bTabLoaded[VirtualTab - 1] = true;
}

void frmUserMaintenance::loadOwns()
{
    SetStatusText(StatusBar1, QStringLiteral("Loading Document List"), 1);
    showListRows(*listviewOwns, m_record.owns());
    m_record.bTabLoaded[OwnsTab - 1] = true;
}

void frmUserMaintenance::loadApproves()
{
    SetStatusText(StatusBar1, QStringLiteral("Loading Document List"), 1);
    showListRows(*ListViewApproves, m_record.approves());
    m_record.bTabLoaded[ApprovesTab - 1] = true;
}

void frmUserMaintenance::FillCopyTree(TreeViewAdapter *tree, const QList<ListRow> &rows)
{
    tree->hide();
    showListRows(*tree, rows);
    tree->show();
}

bool frmUserMaintenance::IsDocumentNode(const QTreeWidgetItem *node)
{
    return node && KeyedTreeWidget::imageNumber(node) != UserImages::Manual;
}

void frmUserMaintenance::showDocumentTools(const QString &band, QTreeWidgetItem *node)
{
    const bool document = IsDocumentNode(node);
    for (const char *name : {"Open Document", "View Document", "Remove Document"})
        barMain->tool(band, QLatin1String(name))->setVisible(node && document);
    for (const char *name : {"View Manual", "Remove Manual"})
        barMain->tool(band, QLatin1String(name))->setVisible(node && !document);
}

void frmUserMaintenance::TreeView_NodeClick(TreeViewAdapter *tree, QTreeWidgetItem *node)
{
    const bool copies = tree == TreeViewCopies;
    showDocumentTools(copies ? "bndCopies" : "bndVirtual", node);
    // A manual copy's documents are added the first time its node is clicked.
    if (IsDocumentNode(node) || node->childCount() > 0)
        return;
    QList<QTreeWidgetItem *> children;
    for (const ListRow &row : m_record.manualDocuments(
             copies, KeyedTreeWidget::tag(node).toString(), copyNumberOf(node)))
        children << makeListItem(*tree, row);
    node->addChildren(children);
    node->setExpanded(true);
}

std::shared_ptr<Recordset> frmUserMaintenance::documentsForView(int tab) const
{
    vuvIvuUser &users = *session().User();
    const QString &id = m_record.UserID();
    switch (tab) {
    case CopiesTab:
        return users.HardCopiesForViewDoc(id);
    case VirtualTab:
        return users.VirtualCopiesForViewDoc(id);
    case OwnsTab:
        return users.OwnsForView(id);
    default:
        return users.ApprovesForView(id);
    }
}

void frmUserMaintenance::List_DblClick(KeyedTreeWidget *list)
{
    const QTreeWidgetItem *entry = list->selectedItem();
    // Manuals and copies of older revisions open nothing.
    if (!entry || KeyedTreeWidget::imageNumber(entry) != UserImages::Document)
        return;
    ShowDocument(m_program, KeyedTreeWidget::tag(entry).toString(),
                 documentsForView(SSTab1->indexOf(list)), 0);
}

void frmUserMaintenance::List_MouseUp(KeyedTreeWidget *list, const QPoint &at)
{
    const QString band = tabBands[SSTab1->indexOf(list)];
    if (auto *tree = qobject_cast<TreeViewAdapter *>(list))
        showDocumentTools(band, tree->selectedItem());
    barMain->popup(band, list->viewport()->mapToGlobal(at));
}

void frmUserMaintenance::barMain_BandOpen(const QString &band)
{
    for (int tab = CopiesTab; tab <= ApprovesTab; ++tab) {
        if (band == tabBands[tab]) {
            SSTab1->setCurrentIndex(tab);
            return;
        }
    }
    if (band == QLatin1String("bndRev"))
        command([this] { LoadRevisionBand(); });
}

void frmUserMaintenance::LoadRevisionBand()
{
    barMain->clearBand("bndRev");
    const QTreeWidgetItem *node = TreeViewCopies->selectedItem();
    if (!node)
        return;
    const std::shared_ptr<Recordset> revisions =
        session().Document()->DocRevisions(KeyedTreeWidget::tag(node).toString());
    int n = 0;
    for (; !revisions->Eof(); revisions->MoveNext()) {
        const QString level = fieldText(revisions->value(QStringLiteral("RevisionLevel")));
        if (level.isEmpty())
            continue;
        ToolSpec setTo{QStringLiteral("SetRevTo"), controlText(level)};
        setTo.helpContext = revisions->value(QStringLiteral("RevisionID")).toInt();
        barMain->addTool("bndRev", setTo, 300 + n++);
    }
    revisions->Close();
}

void frmUserMaintenance::userComboLostFocus(QComboBox *combo)
{
    // A value not added stays in the field and is saved with the user.
    const QString column = combo->property("column").toString();
    riRozaVaroze &users = *session().MainUser()->DataServer();
    OfferNewKeyword(m_program, *users.Keyword(), *combo, column, users.Config()->Label(column));
}

void frmUserMaintenance::EnsureFieldVisible(QWidget *control)
{
    frame1->ensureWidgetVisible(control);
}

bool frmUserMaintenance::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    const bool field = widget && frame1->isAncestorOf(widget);
    if (field && event->type() == QEvent::FocusIn) {
        EnsureFieldVisible(widget);
    } else if (field && event->type() == QEvent::FocusOut &&
               LeavesField(*static_cast<QFocusEvent *>(event))) {
        if (auto *combo = qobject_cast<QComboBox *>(widget))
            command([=, this] { userComboLostFocus(combo); });
    } else if (event->type() == QEvent::KeyPress && widget &&
               widget->objectName() == QLatin1String("UserNumText")) {
        // Only keys that leave a number (tried at the end of the text) are taken.
        const QString typed = static_cast<QKeyEvent *>(event)->text();
        if (!typed.isEmpty() && (typed.at(0).isPrint() || typed == QLatin1String("\b")) &&
            !numberKeyAccepted(static_cast<QLineEdit *>(widget)->text(), typed))
            return true;
    } else if (event->type() == QEvent::FocusIn &&
               (watched == TreeViewCopies || watched == TreeViewVirtual)) {
        auto *tree = static_cast<TreeViewAdapter *>(watched);
        showDocumentTools(tree == TreeViewCopies ? "bndCopies" : "bndVirtual",
                          tree->selectedItem());
    }
    return false;
}

void frmUserMaintenance::dropRecord(QWidget *target, const DragState &drag)
{
    static const QHash<QString, UserAddMode> modes = {
        {"TreeViewCopies", ReleaseCopyMode},
        {"TreeViewVirtual", PersonalListMode},
        {"listviewOwns", OwnerMode},
        {"ListViewApproves", ApproverMode},
    };
    const bool tree = target == TreeViewCopies || target == TreeViewVirtual;
    if (drag.nDragType == DragState::Document) {
        addDocumentAs(modes.value(target->objectName()), drag.cDragID, drag.cDragName);
    } else if (tree && drag.nDragType == DragState::Manual) {
        addManualAs(modes.value(target->objectName()), drag.cDragID);
    } else if (tree) {
        m_program.messages().beep();
    }
}

void frmUserMaintenance::AddToDocuments(const QString &DocumentID, const QString &DocumentTitle)
{
    addDocumentAs(nAddMode, DocumentID, DocumentTitle);
}

void frmUserMaintenance::addDocumentAs(UserAddMode mode, const QString &DocumentID,
                                       const QString &DocumentTitle)
{
    vuvIvuUser &users = *session().User();
    const QString &id = m_record.UserID();
    const ListRow row{{}, DocumentTitle, DocumentID, UserImages::Document};
    try {
        switch (mode) {
        case ReleaseCopyMode:
        case PersonalListMode: {
            const bool hardCopy = mode == ReleaseCopyMode;
            const qint32 ReleaseID = users.ReleaseDoc(id, DocumentID, hardCopy);
            if (ReleaseID < 1)
                return;
            TreeViewAdapter *tree = hardCopy ? TreeViewCopies : TreeViewVirtual;
            addListRow(*tree, ListRow{QStringLiteral("K%1").arg(ReleaseID), DocumentTitle,
                                      DocumentID, UserImages::Document});
            (hardCopy ? m_record.rsCopies : m_record.rsVirtual) =
                hardCopy ? users.HardCopies(id) : users.VirtualCopies(id);
            break;
        }
        case OwnerMode:
        case ApproverMode: {
            const bool owner = mode == OwnerMode;
            const QVariant done =
                owner ? users.SetOwner(id, DocumentID) : users.SetApprover(id, DocumentID);
            if (done.toBool())
                addListRow(owner ? *listviewOwns : *ListViewApproves, row);
            else
                m_program.messages().beep();
            break;
        }
        default:
            break;
        }
    } catch (const std::exception &error) {
        m_program.messages().inform(ErrorDescription(error), MsgIcon::Exclamation, this);
    }
}

void frmUserMaintenance::AddToManuals(const QString &ManualID, const QString &)
{
    addManualAs(nAddMode, ManualID);
}

void frmUserMaintenance::addManualAs(UserAddMode mode, const QString &ManualID)
{
    const bool hardCopy = mode == ReleaseCopyMode;
    try {
        session().User()->ReleaseMan(m_record.UserID(), ManualID, hardCopy);
    } catch (const std::exception &error) {
        m_program.messages().inform(ErrorDescription(error), MsgIcon::Exclamation, this);
    }
    // The tree is filled again either way, from a fresh list of the user's copies.
    if (hardCopy)
        loadCopies();
    else
        loadVirtual();
}

int frmUserMaintenance::currentTab() const
{
    return SSTab1->currentIndex();
}

KeyedTreeWidget *frmUserMaintenance::currentList() const
{
    return qobject_cast<KeyedTreeWidget *>(SSTab1->currentWidget());
}

QTreeWidgetItem *frmUserMaintenance::selectedEntry() const
{
    KeyedTreeWidget *list = currentList();
    return list ? list->selectedItem() : nullptr;
}

void frmUserMaintenance::addDocument()
{
    static const QHash<int, std::pair<UserAddMode, const char *>> prompts = {
        {CopiesTab, {ReleaseCopyMode, "Release a Hard Copy to %1"}},
        {VirtualTab, {PersonalListMode, "Add to %1's Personal List"}},
        {OwnsTab, {OwnerMode, "Make %1 an owner of this document"}},
        {ApprovesTab, {ApproverMode, "Add %1 to this documents Approval Routing List"}},
    };
    if (!prompts.contains(currentTab()))
        return;
    const auto &[mode, prompt] = prompts.value(currentTab());
    nAddMode = mode;
    ShowMasterList(m_program, this, QString::fromLatin1(prompt).arg(txtUserName->text()));
}

void frmUserMaintenance::addManual()
{
    if (currentTab() == CopiesTab) {
        nAddMode = ReleaseCopyMode;
        ShowManualList(m_program, this, "Release a hard copy to " + txtUserName->text());
    } else if (currentTab() == VirtualTab) {
        nAddMode = PersonalListMode;
        ShowManualList(m_program, this,
                       "Add the selected manual to " + txtUserName->text() + "'s personal list");
    }
}

void frmUserMaintenance::viewDocument()
{
    const QTreeWidgetItem *entry = selectedEntry();
    if (IsDocumentNode(entry))
        ShowDocument(m_program, KeyedTreeWidget::tag(entry).toString(),
                     documentsForView(currentTab()), 0);
}

void frmUserMaintenance::viewManual()
{
    const QTreeWidgetItem *entry = selectedEntry();
    const bool virtualCopies = currentTab() == VirtualTab;
    if (!entry || IsDocumentNode(entry) || (currentTab() != CopiesTab && !virtualCopies))
        return;
    ShowManual(m_program, KeyedTreeWidget::tag(entry).toString(),
               session().Manual()->PersonalManualsForView(m_record.UserID(), virtualCopies,
                                                          !virtualCopies));
}

void frmUserMaintenance::openDocument()
{
    const QTreeWidgetItem *entry = selectedEntry();
    if (!IsDocumentNode(entry))
        return;
    const QString path = fieldText(session().Document()->Value(
        KeyedTreeWidget::tag(entry).toString(), QStringLiteral("Location")));
    ShellOpenFile(m_program, this, path, true);
}

void frmUserMaintenance::removeDocument()
{
    QTreeWidgetItem *entry = selectedEntry();
    if (!IsDocumentNode(entry))
        return;
    const QString &id = m_record.UserID();
    const QString text = entry->text(0);
    const bool copies = currentTab() == CopiesTab;
    if (QTreeWidgetItem *manual = entry->parent()) {
        // A document of a manual copy goes only with the whole manual copy; No is the default.
        const QString question =
            (copies ? QStringLiteral("To Return this document the entire manual must be "
                                     "returned.")
                    : QStringLiteral("To Remove this document the entire manual must be "
                                     "removed.")) +
            QStringLiteral("\r\nWould you like to remove the entire manual?");
        if (m_program.messages().askDefaultNo(question, MsgButtons::YesNo, MsgIcon::Question,
                                              this) != MsgAnswer::Yes)
            return;
        const QString ManualID = KeyedTreeWidget::tag(manual).toString();
        vuvIVUManual &manuals = *session().Manual();
        if (copies ? manuals.CollectCopy(ManualID, id, copyNumberOf(manual))
                   : manuals.RemoveUser(ManualID, id))
            delete manual;
        return;
    }
    vuvIvuDocument &documents = *session().Document();
    const QString DocumentID = KeyedTreeWidget::tag(entry).toString();
    bool removed = false;
    switch (currentTab()) {
    case CopiesTab:
        removed = ConfirmDelete(m_program, "Are you sure you want to return this users copy of " +
                                               text + "?") &&
                  documents.CollectCopy(releaseIdOf(entry).toInt());
        break;
    case VirtualTab:
        removed = ConfirmDelete(m_program, "Are you sure you want to remove " + text +
                                               " from this users personal list?") &&
                  documents.RemoveUser(releaseIdOf(entry).toInt());
        break;
    case OwnsTab:
        removed = ConfirmDelete(m_program, "Are you sure you want to remove this user from " +
                                               text + "'s owners list?") &&
                  session().User()->UnSetOwner(id, DocumentID);
        break;
    case ApprovesTab:
        removed = ConfirmDelete(m_program, "Are you sure you want to remove this user from " +
                                               text + "'s approval routing list?") &&
                  session().User()->UnSetApprover(id, DocumentID);
        break;
    default:
        break;
    }
    if (removed)
        delete entry;
}

void frmUserMaintenance::removeManual()
{
    QTreeWidgetItem *entry = selectedEntry();
    const bool copies = currentTab() == CopiesTab;
    if (!entry || IsDocumentNode(entry) || (!copies && currentTab() != VirtualTab))
        return;
    const QString ManualID = KeyedTreeWidget::tag(entry).toString();
    const QString &id = m_record.UserID();
    vuvIVUManual &manuals = *session().Manual();
    const bool removed =
        copies ? ConfirmDelete(m_program, "Are you sure you want to return this users copy of " +
                                              entry->text(0) + "?") &&
                     manuals.CollectCopy(ManualID, id, copyNumberOf(entry))
               : ConfirmDelete(m_program, "Are you sure you want to remove " + entry->text(0) +
                                              " from this users personal list?") &&
                     manuals.RemoveUser(ManualID, id);
    if (removed)
        delete entry;
}

void frmUserMaintenance::SetRevisionTo(const QString &ReleaseID, const QString &RevisionID)
{
    session().Revision()->SetUsersRevisionTo(ReleaseID, RevisionID);
    loadCopies();
}

void frmUserMaintenance::ShowReleaseProperties(QTreeWidgetItem *node)
{
    if (!node || !m_record.rsCopies)
        return;
    ReleasedCopy copy{node->text(0)};
    if (IsDocumentNode(node)) {
        copy.copies = m_record.rsCopies.get();
        copy.releaseId = releaseIdOf(node).toInt();
    } else {
        copy.copyNumber = copyNumberOf(node);
    }
    frmReleaseProperties::ShowCopy(m_program, this, copy,
                                   {ImageList1.value(UserImages::Document - 1),
                                    ImageList1.value(UserImages::OlderCopy - 1),
                                    ImageList1.value(UserImages::Manual - 1)});
}

void frmUserMaintenance::step(bool forward)
{
    if (!rsUsers || (m_record.bChanged && !SaveUserRecord()))
        return; // a refused save stays on the user with its edits
    Recordset &rs = *rsUsers;
    if (rs.RecordCount() == 0)
        return;
    if (vBookmark.isValid()) {
        rs.setBookmark(vBookmark);
    } else {
        // The first step starts from the user shown, wherever the list left the rows.
        rs.MoveFirst();
        rs.Find(Criterion::equals(QStringLiteral("UserID"), m_record.UserID()));
    }
    if (forward ? !rs.Eof() : !rs.Bof())
        forward ? rs.MoveNext() : rs.MovePrevious();
    if (forward ? rs.Eof() : rs.Bof()) {
        m_program.messages().beep();
        forward ? rs.MoveLast() : rs.MoveFirst();
    } else {
        LoadData(fieldText(rs.value(QStringLiteral("UserID"))));
    }
    if (!rs.Eof() && !rs.Bof())
        vBookmark = rs.Bookmark();
}

void frmUserMaintenance::MoveNext()
{
    step(true);
}

void frmUserMaintenance::MovePrevious()
{
    step(false);
}

void frmUserMaintenance::FindUser(const QString &text)
{
    if (text.trimmed().isEmpty() || !rsUsers || rsUsers->RecordCount() == 0)
        return;
    Recordset &rs = *rsUsers;
    if (rs.Eof() || rs.Bof())
        rs.MoveFirst();
    // The text is a value to look for, whatever characters it holds.
    const Criterion criterion = Utilities::SearchCriterion(QStringLiteral("UserName"),
                                                           Utilities::SearchMatch::Contains, text);
    rs.Find(criterion, 1);
    if (rs.Eof()) {
        rs.MoveFirst();
        rs.Find(criterion, 0);
    }
    if (rs.Eof()) {
        m_program.messages().inform(
            QStringLiteral("No Users with that name are in the current set"), MsgIcon::Information,
            this);
        return;
    }
    LoadData(fieldText(rs.value(QStringLiteral("UserID"))));
}

const QHash<QString, frmUserMaintenance::Handler> &frmUserMaintenance::commands()
{
    using W = frmUserMaintenance;
    static const QHash<QString, Handler> table = {
        {"Open Document", [](W &w, QAction *) { w.openDocument(); }},
        {"Add Document", [](W &w, QAction *) { w.addDocument(); }},
        {"Add Manual", [](W &w, QAction *) { w.addManual(); }},
        {"Remove Document", [](W &w, QAction *) { w.removeDocument(); }},
        {"Remove Manual", [](W &w, QAction *) { w.removeManual(); }},
        {"View Document", [](W &w, QAction *) { w.viewDocument(); }},
        {"View Manual", [](W &w, QAction *) { w.viewManual(); }},
        {"Next", [](W &w, QAction *) { w.MoveNext(); }},
        {"Previous", [](W &w, QAction *) { w.MovePrevious(); }},
        {"Check Spelling", [](W &w, QAction *) { SpellCheckForm(w.m_program, &w); }},
        {"Spell Checking Options", [](W &w, QAction *) { ShowSpellerOptions(w.m_program, &w); }},
        {"Reset Defaults", [](W &w, QAction *) { loadSpellerDefaults(w.m_program); }},
        {"Properties",
         [](W &w, QAction *) { w.ShowReleaseProperties(w.TreeViewCopies->selectedItem()); }},
        {"SetRevTo",
         [](W &w, QAction *action) {
             const QTreeWidgetItem *node = w.TreeViewCopies->selectedItem();
             if (!IsDocumentNode(node)) {
                 w.m_program.messages().beep();
                 return;
             }
             w.SetRevisionTo(releaseIdOf(node), QString::number(CommandBar::helpContext(action)));
         }},
        {"HelpSearch", [](W &w, QAction *) { ShowHelpSearch(w.m_program, &w); }},
        {"HowToContext",
         [](W &w, QAction *action) {
             ShowHelpContext(w.m_program, &w, CommandBar::helpContext(action));
         }},
        {"WebSupport", [](W &w, QAction *) { OpenWebSupport(w.m_program, {}, {}); }},
        {"TechSupportRequest", [](W &w, QAction *) { RequestTechSupport(w.m_program); }},
        {"TechnicalSupport", [](W &w, QAction *) { ShowContactSupportHelp(w.m_program, &w); }},
        {"AutoReport",
         [](W &w, QAction *action) {
             QString first, last;
             PrintReport(w.m_program, CommandBar::helpContext(action), {}, w.m_record.UserID(), 0,
                         {}, 0, {}, 0, 0, first, last, {}, false);
         }},
        {"Find", [](W &w, QAction *) { w.FindUser(w.barMain->toolText("Standard", "Find Text")); }},
        {"Cut", [](W &, QAction *) { EditCut(); }},
        {"Copy", [](W &, QAction *) { EditCopy(); }},
        {"Paste", [](W &, QAction *) { EditPaste(); }},
        {"Delete", [](W &, QAction *) { EditDelete(); }},
        {"Exit", [](W &w, QAction *) { UnloadForm(w.m_program, &w); }},
    };
    return table;
}

void frmUserMaintenance::barMain_ToolClick(const QString &, const QString &tool, QAction *action)
{
    // The window's own commands first, then those it shares with the lists (the other windows,
    // the reports, the help).
    RunListTool(m_program, *this, bInCommand, StatusBar1, tool, action, helpContextId, commands());
}

void frmUserMaintenance::command(const std::function<void()> &command)
{
    CommandScope::runOrJoin(*this, bInCommand, m_program.messages(), StatusBar1, command);
}

void frmUserMaintenance::keyPressEvent(QKeyEvent *event)
{
    // Escape closes the window as its close box does, saving the edits first.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)
        close();
    else if (!barMain->keyDown(*event))
        QMainWindow::keyPressEvent(event);
}

void frmUserMaintenance::changeEvent(QEvent *event)
{
    // A user made without the wizard has the name "<<New User>>": typing replaces it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() &&
        txtUserName->text() == QLatin1String("<<New User>>"))
        SelectAllText(txtUserName);
    QMainWindow::changeEvent(event);
}

void frmUserMaintenance::closeEvent(QCloseEvent *event)
{
    // Closing is one command: the save and the window's placement share one wait for a file
    // that another program holds.
    const LockWait::Scope closing;
    // Edits that could not be stored go only when the user says so; the window stays loaded,
    // so they are dropped then, not saved when it shows the next user.
    if (m_record.bChanged) {
        if (!saveBeforeClosing(m_program.messages(), this,
                               [this](QString &refusal) { return saveEdits(refusal); })) {
            event->ignore();
            return;
        }
        m_record.bChanged = false;
    }
    try {
        SaveFormPosition(m_program, this);
    } catch (const std::exception &error) {
        m_program.messages().inform(ErrorDescription(error), MsgIcon::Critical, this);
    }
    event->accept();
    hide();
    CheckExit(m_program);
}
