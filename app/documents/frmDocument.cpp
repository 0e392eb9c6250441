#include "app/documents/frmDocument.h"

#include "app/documents/DocumentTools.h"

#include "app/common/BrowseSteps.h"
#include "app/common/DesktopCommands.h"
#include "app/common/DragState.h"
#include "app/common/EditCommands.h"
#include "app/common/ErrorText.h"
#include "app/common/FileChoosers.h"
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
#include "app/common/SystemUtilities.h"
#include "app/common/WindowHelpers.h"
#include "app/reports/PrintReport.h"
#include "app/reports/ReportTools.h"
#include "dataserver/vuvIVU.h"
#include "dataserver/vuvIVUManual.h"
#include "dataserver/vuvIVURevision.h"
#include "dataserver/vuvIvuDocument.h"
#include "outside/redoda/DataConfig.h"
#include "outside/redoda/KeywordList.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/riRozaVaroze.h"
#include "outside/utilities/Utilities.h"
#include "outside/vavuvi/UserServer.h"
#include "platform/data/LockWait.h"
#include "platform/data/Recordset.h"
#include "platform/data/Value.h"
#include "platform/files/FileOps.h"
#include "platform/ui/AccessKeys.h"
#include "platform/ui/CommandBar.h"
#include "platform/ui/CommandScope.h"
#include "platform/ui/ListViewAdapter.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ScrollingPanel.h"
#include "platform/ui/StatusPanels.h"
#include "platform/ui/Twips.h"
#include "platform/ui/WrappingToolBar.h"

#include <QAction>

#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QDrag>

#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <tuple>

using namespace ToolTable;

namespace {

constexpr int helpContextId = 22;

/// The private type under which an approver's row travels while it is reordered; only the
/// window's own approvers list takes it.
const QString approverMimeType = QStringLiteral("application/x-tessivo-approver");

/// The smallest size the window is laid out for, in twips; a smaller window clips.
constexpr int smallestWidth = 6000;
constexpr int smallestHeight = 4000;

/// The tabs of SSTab1.
enum Tab { GeneralTab = 0, RevisionsTab, ManualsTab, ReleasesTab, ManagementTab, UsersTab };

/// The caption labels of the fields: the element numbers of the label array and the
/// configuration labels they show.
const QList<std::pair<int, const char *>> fieldLabels = {
    {1, "DocumentTitle"}, {2, "DocumentNumber"}, {4, "DocumentNotes"}, {5, "DocUser1"},
    {6, "DocUser2"},      {7, "DocUser3"},       {8, "DocUser4"},
};

/// The bands of the window's command bar, as the window is designed; the words for document,
/// revision and manual are the database's labels (SetupLabels).
QList<BandSpec> bands()
{
    return {
        {"MnuBand1",
         BandKind::MenuBar,
         {opener("mnuFile", "&File", "bndFile"), opener("mnuEdit", "&Edit", "bndEdit"),
          opener("mnuTools", "&Tools", "bndTools"), opener("View", "&View", "bndView"),
          opener("Help", "&Help", "bndHelp")}},
        {"Band2",
         BandKind::ToolBar,
         {tool("Open Document", "Open Document", "Open the document's file"),
          group(opener("Revisions", "Revisions", "bndRev")),
          opener("Manuals", "Manuals", "bndManualPopup"),
          opener("Releases", "Releases", "bndUserPopup"),
          opener("Owners", "Owners", "bndOwnerPopup"),
          opener("Approvers", "Approvers", "bndApproverPopup"),
          opener("Users", "Users", "bndVirtualPopup"),
          group(opener("Check Spelling", "Spelling", "bndSpellCheck")),
          group(tool("Previous", "Previous", "Move to the previous document")),
          tool("Next", "Next", "Move to the next document"),
          group(ToolSpec{"Find Text", {}, "Text to find", {}, ToolKind::Text}),
          opener("Find", "Find", "bndFind"), group(tool("Help"))}},
        {"bndFile", BandKind::Popup, {tool("Close", "&Close")}},
        {"bndEdit",
         BandKind::Popup,
         {tool("Cut", "Cu&t"), tool("Copy", "&Copy"), tool("Paste", "&Paste"),
          tool("Delete", "&Delete")}},
        {"bndTools",
         BandKind::Popup,
         {tool("Open Document"), opener("Reports", "&Reports", "bndReports"),
          opener("Check Spelling", "C&heck Spelling", "bndSpellCheck"),
          group(opener("Revisions", "Revisions", "bndRev")),
          opener("Manuals", "Manuals", "bndManualPopup"),
          opener("Releases", "Re&leases", "bndUserPopup"), tool("Revisors", "Re&visors"),
          opener("Owners", "&Owners", "bndOwnerPopup"),
          opener("Approvers", "&Approvers", "bndApproverPopup"),
          opener("Users", "&Users", "bndVirtualPopup"),
          group(opener("Security", "&Security", "bndSecured")),
          opener("Controlled", "&Controlled", "bndControlled")}},
        {"bndView",
         BandKind::Popup,
         {tool("Master Document List", "&Document List"), tool("Manual List", "&Manual List"),
          tool("User List", "&User List"), tool("Personal List", "&Personal List")}},
        {"bndHelp",
         BandKind::Popup,
         {tool("Help Contents", "Help &Contents"),
          tool("Search for a Help Topic", "&Search for a Help Topic"),
          opener("How Do I", "&How Do I . . .", "bndHowDoI"),
          opener("Technical Support", "&Technical Support", "bndSupport"),
          group(tool("About", "&About"))}},
        {"bndRev",
         BandKind::Popup,
         {tool("Add Revision", "New Revision"), tool("Delete Revision"), tool("Edit Revision Data"),
          tool("Open Revision")}},
        {"bndUserPopup",
         BandKind::Popup,
         {opener("Set Revision", "Set Revision", "bndSetRevision"),
          tool("Release to Users", "&Release to Users"),
          tool("Remove From User", "&Collect From User"), tool("View User Info", "&View User")}},
        {"bndManualPopup",
         BandKind::Popup,
         {tool("Add to Manuals"), tool("Remove From Manual", "Remove From Manuals"),
          tool("View Manual Info", "View Manual")}},
        {"bndOwnerPopup",
         BandKind::Popup,
         {tool("Add Owners", "&Add Owners"), tool("Remove Owner", "&Remove Owner")}},
        {"bndApproverPopup",
         BandKind::Popup,
         {tool("Add Approvers", "&Add Approvers"), tool("Remove Approver", "&Remove Approver"),
          tool("Move Approver Up", "Move &Up"), tool("Move Approver Down", "Move &Down")}},
        {"bndVirtualPopup",
         BandKind::Popup,
         {tool("Add to Users", "&Add to Users"), tool("Delete From User", "&Remove From User"),
          tool("View User Info", "&View User")}},
        {"bndSetRevision", BandKind::Popup, {}},
        {"bndReports", BandKind::Popup, {}},
        {"bndFind",
         BandKind::Popup,
         {check("By Title", "By Title"), check("By Number", "By Number")}},
        {"bndSpellCheck",
         BandKind::Popup,
         {tool("Check Spelling", "&Check Spelling"),
          group(tool("Spell Checking Options", "Spell Checking &Options")),
          tool("Reset Defaults", "&Reset Defaults")}},
        {"bndControlled",
         BandKind::Popup,
         {tool("Make Controlled", "Make &Controlled"),
          tool("Make Uncontrolled", "Make &Uncontrolled")}},
        {"bndSecured",
         BandKind::Popup,
         {tool("Make Secured", "Make &Secured"), tool("Make Unsecured", "Make &Unsecured")}},
        {"bndSupport",
         BandKind::Popup,
         {tool("How to contact support"), tool("Web Intranet Support"),
          tool("Technical Support Request")}},
        {"bndHowDoI",
         BandKind::Popup,
         {howDoI("Create secured / unsecured documents?", helpContextId),
          howDoI("Create controlled / uncontrolled documents?", helpContextId),
          howDoI("Set revisions for this document?", helpContextId),
          howDoI("Add / Remove this document to a manual?", helpContextId),
          howDoI("Release / Collect document copies?", helpContextId),
          howDoI("Add / Remove owners for this document?", helpContextId),
          howDoI("Edit the approval routing list?", helpContextId),
          howDoI("Add this document to a user's personal list?", helpContextId),
          howDoI("Find a document?", 44)}},
    };
}

/// The pictures of the lists, by their numbers 1 to 7 (see DocumentImages).
QList<QIcon> images()
{
    return {
        ListPicture(QColor(0x2e, 0x6d, 0xb4), "R", false), // a revision
        ListPicture(QColor(0x8a, 0x5a, 0x2b), "M", false), // a manual
        ListPicture(QColor(0x3a, 0x8a, 0x4a), "U", true),  // a user, a copy at the current revision
        ListPicture(QColor(0xd9, 0x8a, 0x1c), "R", false), // a revision in progress
        ListPicture(QColor(0x7a, 0x4f, 0xa3), "R", false), // a revision seeking approval
        ListPicture(QColor(0x99, 0x99, 0x99), "R", false), // a revision out of date
        ListPicture(QColor(0xc0, 0x39, 0x2b), "U", true),  // a copy at an older revision
    };
}

/// A caption label for a field, named as its element of the label array.
QLabel *fieldLabel(int element, const QString &caption, QWidget *field, QWidget *parent)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(QStringLiteral("Label_%1").arg(element));
    label->setBuddy(field);
    return label;
}

} // namespace

frmDocument::frmDocument(Program &program, QWidget *parent)
    : QMainWindow(parent), m_program(program), m_record(*program.oZAD)
{
    setObjectName(QStringLiteral("frmDocument"));
    setAttribute(Qt::WA_DeleteOnClose);
    setProperty("parenthwnd", qlonglong(0));
    buildControls();
    Form_Load();
}

frmDocument::~frmDocument() = default;

vuvIVU &frmDocument::session() const
{
    return *m_program.oZAD;
}

void frmDocument::buildControls()
{
    barMain = new CommandBar(*this, bands());
    connect(barMain, &CommandBar::toolClicked, this, &frmDocument::barMain_ToolClick);
    connect(barMain, &CommandBar::bandOpened, this, &frmDocument::barMain_BandOpen);
    EditToolsFollowFocus(*barMain, QStringLiteral("bndEdit"));
    barMain->tool("bndFind", "By Title")->setChecked(true);
    // "Find" and "Check Spelling" run when pressed; their arrows open their bands.
    auto *toolBar = qobject_cast<WrappingToolBar *>(barMain->band("Band2"));
    for (const char *name : {"Find", "Check Spelling"}) {
        if (auto *button =
                qobject_cast<QToolButton *>(toolBar->widgetForAction(barMain->tool("Band2", name))))
            button->setPopupMode(QToolButton::MenuButtonPopup);
    }

    auto *centre = new QWidget(this);
    auto *layout = new QVBoxLayout(centre);
    buildFields();
    layout->addWidget(Frame1);
    buildTabs();
    layout->addWidget(SSTab1, 1);
    // The approval order by keyboard, as by dragging.
    const QString approverBand = QStringLiteral("bndApproverPopup");
    barMain->setControlKeys(approverBand, QStringLiteral("Remove Approver"),
                            {QKeySequence(Qt::Key_Delete)}, *listViewApprovers);
    barMain->setControlKeys(approverBand, QStringLiteral("Move Approver Up"),
                            {QKeySequence(Qt::CTRL | Qt::Key_Up)}, *listViewApprovers);
    barMain->setControlKeys(approverBand, QStringLiteral("Move Approver Down"),
                            {QKeySequence(Qt::CTRL | Qt::Key_Down)}, *listViewApprovers);
    setCentralWidget(centre);

    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->hide();

    StatusBar1 = new StatusPanels(5, this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    const QStringList tips = {"Status", "Controlled / Uncontrolled", "Secured / Unsecured"};
    for (int panel = 1; panel <= tips.size(); ++panel)
        StatusBar1->setToolTip(panel, tips.at(panel - 1));
    setStatusBar(StatusBar1);
    connect(StatusBar1, &StatusPanels::panelClicked, this, &frmDocument::StatusBar1_PanelClick);

    setMinimumSize(Twips::toPixels(smallestWidth), Twips::toPixels(smallestHeight));
    connectFieldChanges();
}

void frmDocument::buildFields()
{
    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto *grid = new QGridLayout(Frame1);
    grid->setContentsMargins(0, 0, 0, 0);
    txtDocTitle = new QLineEdit(Frame1);
    txtDocTitle->setObjectName(QStringLiteral("txtDocTitle"));
    txtDocTitle->setMaxLength(255);
    txtDocNum = new QLineEdit(Frame1);
    txtDocNum->setObjectName(QStringLiteral("txtDocNum"));
    txtDocNum->setMaxLength(50);
    txtDocLocation = new QLineEdit(Frame1);
    txtDocLocation->setObjectName(QStringLiteral("txtDocLocation"));
    txtDocLocation->setMaxLength(255);
    cmdBrowse = new QPushButton(QStringLiteral("..."), Frame1);
    cmdBrowse->setObjectName(QStringLiteral("cmdBrowse"));
    cmdBrowse->setToolTip(QStringLiteral("Choose the document's file"));
    cmdBrowse->setFixedWidth(cmdBrowse->fontMetrics().horizontalAdvance("....") + 16);
    connect(cmdBrowse, &QPushButton::clicked, this,
            [this] { command([this] { cmdBrowse_Click(); }); });

    Label[1] = fieldLabel(1, "Document Title", txtDocTitle, Frame1);
    Label[2] = fieldLabel(2, "Document Number", txtDocNum, Frame1);
    LabelLocation = new QLabel(QStringLiteral("Location"), Frame1);
    LabelLocation->setObjectName(QStringLiteral("LabelLocation"));
    LabelLocation->setBuddy(txtDocLocation);
    grid->addWidget(Label[1], 0, 0);
    grid->addWidget(txtDocTitle, 0, 1, 1, 2);
    grid->addWidget(Label[2], 1, 0);
    grid->addWidget(txtDocNum, 1, 1, 1, 2);
    grid->addWidget(LabelLocation, 2, 0);
    grid->addWidget(txtDocLocation, 2, 1);
    grid->addWidget(cmdBrowse, 2, 2);
    grid->setColumnStretch(1, 1);
    // The captions stand in a column of the design's width.
    grid->setColumnMinimumWidth(0, Twips::toPixels(1500));
}

ListViewAdapter *frmDocument::makeList(const char *name, const QStringList &headings)
{
    auto *list = new ListViewAdapter;
    list->setObjectName(QLatin1String(name));
    list->setImages(images());
    list->setHeaderLabels(headings);
    list->setHeaderHidden(headings.size() == 1 && headings.first().isEmpty());
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    new RecordDropTarget(
        *list, [this, list](int kind) { return accepts(list, kind); },
        [this, list](const DragState &record, int row) {
            // Every drop adds or moves a relation of the document.
            if (!RefuseReadOnlySession(m_program, this))
                command([&] { ListView_DragDrop(list, record, row); });
        },
        approverMimeType, DragState::Approver);
    connect(list, &QTreeWidget::itemDoubleClicked, this,
            [this, list] { command([this, list] { ListView_DblClick(list); }); });
    connect(list, &QWidget::customContextMenuRequested, this,
            [this, list](const QPoint &at) { ListView_MouseUp(list, at); });
    return list;
}

void frmDocument::buildTabs()
{
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));

    auto *general = new QWidget;
    auto *grid = new QGridLayout(general);
    const auto keywordCombo = [this](const QString &field) {
        const QString name = QStringLiteral("cmb") + field;
        return NewKeywordCombo(m_program, name, [this, name, field] {
            command([&] {
                // A value not added stays in the field and is saved with the document.
                OfferNewKeyword(m_program, *findChild<QComboBox *>(name), field,
                                session().Document()->DataServer()->Config()->Label(field));
            });
        });
    };
    cmbDocUser1 = keywordCombo(QStringLiteral("DocUser1"));
    cmbDocUser2 = keywordCombo(QStringLiteral("DocUser2"));
    txtDocUser3 = new QLineEdit;
    txtDocUser3->setObjectName(QStringLiteral("txtDocUser3"));
    txtDocUser3->setMaxLength(50);
    txtDocUser4 = new QLineEdit;
    txtDocUser4->setObjectName(QStringLiteral("txtDocUser4"));
    txtDocUser4->setMaxLength(50);
    txtDocNotes = new QPlainTextEdit;
    txtDocNotes->setObjectName(QStringLiteral("txtDocNotes"));
    txtDocNotes->setTabChangesFocus(true);
    Label[5] = fieldLabel(5, "Department", cmbDocUser1, general);
    Label[6] = fieldLabel(6, "DocUser2", cmbDocUser2, general);
    Label[7] = fieldLabel(7, " Reference", txtDocUser3, general);
    Label[8] = fieldLabel(8, "Keywords", txtDocUser4, general);
    Label[4] = fieldLabel(4, "Document Notes", txtDocNotes, general);
    grid->addWidget(Label[5], 0, 0);
    grid->addWidget(Label[6], 0, 1);
    grid->addWidget(cmbDocUser1, 1, 0);
    grid->addWidget(cmbDocUser2, 1, 1);
    grid->addWidget(Label[7], 2, 0);
    grid->addWidget(Label[8], 2, 1);
    grid->addWidget(txtDocUser3, 3, 0);
    grid->addWidget(txtDocUser4, 3, 1);
    grid->addWidget(Label[4], 4, 0, 1, 2);
    grid->addWidget(txtDocNotes, 5, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(5, 1);
    txtDocNotes->setMinimumHeight(Twips::toPixels(1245) / 2);
    // The fields scroll inside the tab where a low screen or large text leaves no room for them
    // all, so that the window opens within the screen with its status bar.
    SSTab1->addTab(new ScrollingPanel(general), QStringLiteral("General"));

    // Revisions, manuals and released copies: the list, or for an uncontrolled document a
    // notice in the middle of the tab.
    const auto listTab = [this](ListViewAdapter *list, const QString &caption) {
        auto *page = new QWidget;
        auto *pageGrid = new QGridLayout(page);
        pageGrid->addWidget(list, 0, 0);
        auto *notice = new QLabel(QStringLiteral("Uncontrolled Document"), page);
        notice->setObjectName(QStringLiteral("Label1_%1").arg(Label1.size()));
        notice->hide();
        pageGrid->addWidget(notice, 0, 0, Qt::AlignCenter);
        Label1 << notice;
        SSTab1->addTab(page, caption);
    };
    listviewRevisions = makeList("listviewRevisions", {"Rev", "Status", "Date Effective"});
    listviewManuals = makeList("listviewManuals", {"Manual"});
    listviewUsers =
        makeList("listviewUsers", {"Name", "RevisionLevel", "In Manual", "Manual Copy Number"});
    listTab(listviewRevisions, QStringLiteral("Revisions"));
    listTab(listviewManuals, QStringLiteral("Manuals"));
    listTab(listviewUsers, QStringLiteral("Released Copies"));
    // The two lists that sort when a heading is clicked.
    for (ListViewAdapter *list : {listviewRevisions, listviewUsers}) {
        list->header()->setSectionsClickable(true);
        connect(list->header(), &QHeaderView::sectionClicked, list, [list](int column) {
            const Qt::SortOrder order =
                list->header()->sortIndicatorSection() == column &&
                        list->header()->sortIndicatorOrder() == Qt::AscendingOrder
                    ? Qt::DescendingOrder
                    : Qt::AscendingOrder;
            list->header()->setSortIndicatorShown(true);
            list->sortItems(column, order);
        });
    }

    auto *management = new QWidget;
    auto *adminGrid = new QGridLayout(management);
    listviewOwners = makeList("listviewOwners", {"Owner"});
    listViewApprovers = makeList("listViewApprovers", {"Approver"});
    listviewOwners->setHeaderHidden(true);
    listViewApprovers->setHeaderHidden(true);
    Label8 = new QLabel(QStringLiteral("Owners"), management);
    Label8->setObjectName(QStringLiteral("Label8"));
    Label8->setBuddy(listviewOwners);
    Label9 = new QLabel(QStringLiteral("Approval Routing List"), management);
    Label9->setObjectName(QStringLiteral("Label9"));
    Label9->setBuddy(listViewApprovers);
    adminGrid->addWidget(Label8, 0, 0);
    adminGrid->addWidget(Label9, 0, 1);
    adminGrid->addWidget(listviewOwners, 1, 0);
    adminGrid->addWidget(listViewApprovers, 1, 1);
    adminGrid->setColumnStretch(0, 1);
    adminGrid->setColumnStretch(1, 1);
    SSTab1->addTab(management, QStringLiteral("Management"));
    listViewApprovers->setDragEnabled(false); // the window starts its own reorder drag
    new ItemDragSource(*listViewApprovers, [this](const QPoint &at) { startApproverDrag(at); });

    auto *users = new QWidget;
    auto *usersGrid = new QGridLayout(users);
    ListViewVirtual = makeList("ListViewVirtual", {"User"});
    ListViewVirtual->setHeaderHidden(true);
    usersGrid->addWidget(ListViewVirtual, 0, 0);
    SSTab1->addTab(users, QStringLiteral("Users"));

    connect(SSTab1, &QTabWidget::currentChanged, this,
            [this] { command([this] { SSTab1_Click(SSTab1->currentIndex()); }); });
}

void frmDocument::connectFieldChanges()
{
    const auto changed = [this] { m_record.bChanged = true; };
    for (QLineEdit *edit : {txtDocTitle, txtDocNum, txtDocLocation, txtDocUser3, txtDocUser4})
        connect(edit, &QLineEdit::textChanged, this, changed);
    connect(txtDocNotes, &QPlainTextEdit::textChanged, this, changed);
    for (QComboBox *combo : {cmbDocUser1, cmbDocUser2}) {
        connect(combo, &QComboBox::editTextChanged, this, changed);
        connect(combo, &QComboBox::activated, this, changed);
    }
}

void frmDocument::Form_Load()
{
    // Wide enough for the whole tool bar, centred, then where it was left.
    PlaceListWindow(m_program, *this, *barMain, QStringLiteral("Band2"), QSize{640, 520});
    SetupLabels();
    LoadReportTools(*barMain, session(), ReportWindow::Document);
    SetupViewBand();
    setWindowTitle(session().Document()->DataServer()->Config()->Label("Document") +
                   QStringLiteral(" Details"));
    riRozaVaroze &data = *session().DataServer();
    // Filling the lists changes no field of the document.
    const QSignalBlocker quiet1(cmbDocUser1);
    const QSignalBlocker quiet2(cmbDocUser2);
    LoadCombo(*cmbDocUser1, data.Keyword()->Recordset(QStringLiteral("DocUser1")).get(),
              QStringLiteral("Keyword"), {});
    LoadCombo(*cmbDocUser2, data.Keyword()->Recordset(QStringLiteral("DocUser2")).get(),
              QStringLiteral("Keyword"), {});
}

void frmDocument::SetupLabels()
{
    DataConfig &doc = *session().Document()->DataServer()->Config();
    DataConfig &rev = *session().Revision()->DataServer()->Config();
    DataConfig &man = *session().Manual()->DataServer()->Config();
    // The captions as configured, ampersands and all, in the controls' texts.
    const QString document = controlText(doc.Label("Document"));
    const QString revision = controlText(rev.Label("Revision"));
    const QString manual = controlText(man.Label("Manual"));
    for (const auto &[element, key] : fieldLabels)
        Label[element]->setText(controlText(doc.Label(QLatin1String(key))));
    LabelLocation->setText(controlText(rev.Label("Location")));
    SSTab1->setTabText(RevisionsTab, revision + "s");
    SSTab1->setTabText(ManualsTab, manual + "s");
    const QList<std::tuple<const char *, const char *, QString>> captions = {
        {"bndTools", "Open Document", "Open " + document},
        {"bndTools", "Revisions", revision + "s"},
        {"bndTools", "Manuals", manual + "s"},
        {"bndView", "Master Document List", documentListCaption(document)},
        {"bndView", "Manual List", manualListCaption(manual)},
        {"bndManualPopup", "Add to Manuals", "Add To " + manual},
        {"bndManualPopup", "Remove From Manual", "Remove From " + manual},
        {"bndManualPopup", "View Manual Info", "View " + manual},
        {"bndRev", "Add Revision", "New " + revision},
        {"bndRev", "Open Revision", "Open " + revision},
        // A menu's "&&" shows one ampersand.
        {"bndRev", "Edit Revision Data", "View " + revision + " && Approval"},
        {"bndRev", "Delete Revision", "Delete " + revision},
        {"bndUserPopup", "Set Revision", "Set " + revision},
        {"bndFind", "By Title", "By " + controlText(doc.Label("DocumentTitle"))},
        {"bndFind", "By Number", "By " + controlText(doc.Label("DocumentNumber"))},
    };
    for (const auto &[band, name, caption] : captions)
        barMain->setToolCaption(band, name, caption);
    QTreeWidgetItem *revisions = listviewRevisions->headerItem();
    revisions->setText(0, rev.Label("RevisionLevel"));
    revisions->setText(2, rev.Label("EffectiveDate"));
    QTreeWidgetItem *copies = listviewUsers->headerItem();
    copies->setText(0, session().MainUser()->DataServer()->Config()->Label("UserName"));
    copies->setText(1, rev.Label("RevisionLevel"));
    copies->setText(2, "In " + man.Label("Manual"));
    copies->setText(3, man.Label("Manual") + " Copy Number");
    StatusBar1->setToolTip(4, "Current " + rev.Label("RevisionLevel"));
    StatusBar1->setToolTip(5, rev.Label("EffectiveDate"));
}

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
    vuvIVU &zad = session();
    const DocumentRights rights{owner, !owner && m_record.userIsApprover(),
                                [&zad](eOwnerRight right) { return zad.OwnerAccess(right); },
                                [&zad](eUserRight right) { return zad.UserAccess(right); },
                                !zad.ReadOnly()};
    // The record's controls by name: searching the window's whole tree for each would cost
    // more than the rights themselves.
    QWidget *const fields[] = {txtDocNotes, txtDocNum,   txtDocTitle, txtDocLocation,
                               cmbDocUser1, cmbDocUser2, txtDocUser3, txtDocUser4};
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

void frmDocument::SetDocRs(std::shared_ptr<Recordset> rs, qintptr hwnd)
{
    Docs = std::move(rs);
    m_parenthwnd = hwnd;
    setProperty("parenthwnd", qlonglong(hwnd));
}

void frmDocument::LoadDocInfo(const QString &DocumentID)
{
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
        UnloadForm(m_program, this);
        return;
    }
    const QSignalBlocker blockTabs(SSTab1);
    SSTab1->hide();
    SSTab1->setCurrentIndex(GeneralTab);
    const DocumentFields &fields = m_record.fields();
    showFields();
    StatusBar1->setText(4, fields.RevisionLevel);
    StatusBar1->setText(5, fields.EffectiveDate);
    StatusBar1->setText(1, QStringLiteral("Ready"));

    const bool controlled = fields.bControlled;
    for (const char *name : {"Revisions", "Manuals", "Releases", "Approvers"})
        barMain->tool("bndTools", name)->setEnabled(controlled);
    if (m_record.userIsOwner())
        HandleOwnerRights();
    else
        HandleUserRights();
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
    SSTab1_Click(GeneralTab);
}

void frmDocument::SSTab1_Click(int)
{
    std::array<bool, 5> &loaded = m_record.bTabLoaded;
    const auto fill = [&](int flag, ListViewAdapter *list, void (frmDocument::*load)()) {
        if ((!list || !list->isHidden()) && !loaded[flag]) {
            // Shown before the list is read; a tab with nothing to read costs no repaint.
            SetStatusText(StatusBar1, QStringLiteral("Loading Data"), 1);
            (this->*load)();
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
        EnableControl(listViewApprovers, m_record.storedControlled());
        fill(3, nullptr, &frmDocument::LoadAdminList);
        break;
    case UsersTab:
        fill(4, nullptr, &frmDocument::LoadVirtualList);
        break;
    default:
        break;
    }
    StatusBar1->setText(1, QStringLiteral("Ready"));
}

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

void frmDocument::cmdBrowse_Click()
{
    const QString path = BrowseOpenFile(m_program, QStringLiteral("All Files (*.*)|*.*"));
    if (!path.isEmpty())
        txtDocLocation->setText(path);
}

void frmDocument::newrev()
{
    // The wizard proposes the working copy beside the document's file the window shows: a
    // location typed and not yet stored is stored first.
    if (!StoreEdits())
        return;
    qint32 RevisionID = 0;
    if (session().UserOption(uoUseNewRevisionWizard)) {
        RevisionID = ShowNewRevisionWizard(m_program, m_record.cDocumentID());
        if (RevisionID == 0)
            return; // cancelled
    } else {
        RevisionID = session().Revision()->Add(
            m_record.cDocumentID(), QStringLiteral("<<New Revision>>"), {}, {}, {}, {}, false,
            session().DataServer()->Profile()->UserID(), {});
    }
    // The fields keep the user's unsaved edits; the revisions list is refilled when the
    // revision window closes.
    ShowRevision(m_program, this, QString::number(RevisionID));
}

void frmDocument::EditRev(const QString &RevisionID)
{
    ShowRevision(m_program, this, RevisionID);
}

QString frmDocument::AddToUsers(const QString &UserID, const QString &UserName)
{
    // The list of each AddMode.
    ListViewAdapter *const lists[] = {nullptr, listviewUsers, listviewOwners, listViewApprovers,
                                      ListViewVirtual};
    std::optional<ListRow> row;
    try {
        row = m_record.addUser(nAddMode, UserID, UserName);
    } catch (const std::exception &error) {
        m_program.messages().inform(ErrorDescription(error), MsgIcon::Critical, this);
        return {};
    }
    if (!row)
        return {};
    addListRow(*lists[nAddMode], *row);
    return userAddedText(nAddMode, UserName, txtDocTitle->text());
}

void frmDocument::AddToManuals(const QString &ManualID, const QString &ManualName)
{
    std::optional<ListRow> row;
    try {
        row = m_record.addToManual(ManualID, ManualName);
    } catch (const std::exception &error) {
        m_program.messages().beep();
        m_program.messages().inform(ErrorDescription(error), MsgIcon::Critical, this);
        return;
    }
    if (!row) {
        m_program.messages().beep();
        return;
    }
    addListRow(*listviewManuals, *row);
}

QString frmDocument::selectedTag(ListViewAdapter *list) const
{
    const QTreeWidgetItem *row = list->selectedItem();
    return row ? KeyedTreeWidget::tag(row).toString() : QString();
}

void frmDocument::ListView_DblClick(ListViewAdapter *list)
{
    const QString tag = selectedTag(list);
    if (tag.isEmpty())
        return;
    vuvIvuDocument &document = *session().Document();
    const QString &id = m_record.cDocumentID();
    if (list == listviewRevisions) {
        if (barMain->tool("bndRev", "Edit Revision Data")->isEnabled())
            EditRev(tag);
        return;
    }
    if (list == listviewManuals) {
        if (session().UserAccess(urViewManualdetail))
            ShowManual(m_program, tag, document.Manuals(id, true));
        return;
    }
    if (!session().UserAccess(urviewuserdetail))
        return;
    // The user window steps through the users of this list.
    std::shared_ptr<Recordset> users;
    if (list == listviewUsers)
        users = document.Copies(id, true);
    else if (list == listviewOwners)
        users = document.Owners(id, true, false);
    else if (list == listViewApprovers)
        users = document.Approvers(id, true);
    else
        users = document.Users(id, true);
    ShowUserMaintenance(m_program, tag, users);
}

void frmDocument::ListView_MouseUp(ListViewAdapter *list, const QPoint &at)
{
    static const QHash<QString, QString> popups = {
        {"listviewRevisions", "bndRev"},           {"listviewManuals", "bndManualPopup"},
        {"listviewUsers", "bndUserPopup"},         {"listviewOwners", "bndOwnerPopup"},
        {"listViewApprovers", "bndApproverPopup"}, {"ListViewVirtual", "bndVirtualPopup"},
    };
    barMain->popup(popups.value(list->objectName()), list->viewport()->mapToGlobal(at));
}

void frmDocument::barMain_BandOpen(const QString &band)
{
    static const QHash<QString, int> tabs = {
        {"bndRev", RevisionsTab},
        {"bndManualPopup", ManualsTab},
        {"bndUserPopup", ReleasesTab},
        {"bndOwnerPopup", ManagementTab},
        {"bndApproverPopup", ManagementTab},
        {"bndVirtualPopup", UsersTab},
    };
    if (tabs.contains(band)) {
        SSTab1->setCurrentIndex(tabs.value(band));
        if (band != QLatin1String("bndRev") || !listviewRevisions->selectedItem())
            return;
        // The current revision is never deleted; another one only by an owner.
        const bool current = listviewRevisions->selectedItem()->text(1) == QLatin1String("Current");
        command([&] {
            barMain->tool(band, "Delete Revision")->setEnabled(!current && m_record.userIsOwner());
        });
        return;
    }
    if (band != QLatin1String("bndSetRevision"))
        return;
    barMain->clearBand(band);
    command([&] {
        int n = 0;
        for (const ListRow &revision : m_record.revisions()) {
            ToolSpec setTo{QStringLiteral("SetRevTo"), controlText(revision.text)};
            setTo.helpContext = revision.tag.toInt();
            barMain->addTool(band, setTo, 300 + ++n);
        }
    });
}

bool frmDocument::accepts(const ListViewAdapter *list, int kind) const
{
    if (list == listviewManuals)
        return kind == DragState::Manual;
    if (list == listViewApprovers && kind == DragState::Approver)
        return true;
    return list != listviewRevisions && kind == DragState::User;
}

void frmDocument::ListView_DragDrop(ListViewAdapter *list, const DragState &drag, int row)
{
    const qint16 kind = drag.nDragType;
    if (list == listviewManuals) {
        if (kind == DragState::Manual)
            AddToManuals(drag.cDragID, drag.cDragName);
        else
            m_program.messages().beep();
        return;
    }
    if (list == listViewApprovers && kind == DragState::Approver) {
        moveApprover(drag.cDragID.toInt(), row);
        return;
    }
    static const QHash<QString, AddMode> modes = {
        {"listviewUsers", ReleaseHardCopy},
        {"listviewOwners", AddOwnerMode},
        {"listViewApprovers", AddApproverMode},
        {"ListViewVirtual", AddToPersonalList},
    };
    if (kind == DragState::User && modes.contains(list->objectName())) {
        nAddMode = modes.value(list->objectName());
        AddToUsers(drag.cDragID, drag.cDragName);
    } else if (list == listviewUsers || list == listViewApprovers) {
        m_program.messages().beep();
    }
}

void frmDocument::startApproverDrag(const QPoint &at)
{
    if (QTreeWidgetItem *row = listViewApprovers->itemAt(at)) {
        m_program.nDragType = DragState::Approver;
        StartRowDrag(*listViewApprovers, row, approverMimeType, Label2);
    }
}

void frmDocument::moveApprover(int source, int target)
{
    QStringList order;
    for (int i = 0; i < listViewApprovers->topLevelItemCount(); ++i)
        order << KeyedTreeWidget::tag(listViewApprovers->topLevelItem(i)).toString();
    // Whatever the data server did, the list shows the order it stores.
    const auto reload = qScopeGuard([this, moved = order.value(source)] {
        showListRows(*listViewApprovers, m_record.approvers());
        for (int i = 0; i < listViewApprovers->topLevelItemCount(); ++i) {
            QTreeWidgetItem *row = listViewApprovers->topLevelItem(i);
            if (KeyedTreeWidget::tag(row).toString() == moved)
                listViewApprovers->setCurrentItem(row);
        }
    });
    m_record.moveApprover(order, source, target);
}

void frmDocument::moveSelectedApprover(int step)
{
    QTreeWidgetItem *row = selectedOrBeep(listViewApprovers);
    if (!row)
        return;
    const int source = listViewApprovers->indexOfTopLevelItem(row);
    if (source + step < 0 || source + step >= listViewApprovers->topLevelItemCount()) {
        m_program.messages().beep();
        return;
    }
    // Down: before the row after the next one, or past the last.
    moveApprover(source, step < 0 ? source - 1 : source + 2);
}

void frmDocument::pickUsers(AddMode mode, const QString &prompt)
{
    nAddMode = mode;
    ShowUserList(m_program, this, prompt);
}

const QHash<QString, frmDocument::Handler> &frmDocument::commands()
{
    using W = frmDocument;
    const auto title = [](W &w) { return w.txtDocTitle->text(); };
    static const QHash<QString, Handler> table = {
        {"Add to Manuals",
         [=](W &w, QAction *) {
             ShowManualList(w.m_program, &w, "Add " + title(w) + " to the selected manual");
         }},
        {"Release to Users",
         [=](W &w, QAction *) {
             w.pickUsers(ReleaseHardCopy, "Release " + title(w) + " to the selected user");
         }},
        {"Add to Users",
         [=](W &w, QAction *) {
             w.pickUsers(AddToPersonalList, "Add " + title(w) + " to the selected user");
         }},
        {"Open Document", [](W &w, QAction *) { w.OpenDocumentFile(); }},
        {"Delete Revision", [](W &w, QAction *) { w.DeleteSelectedRevision(); }},
        {"Open Revision",
         [](W &w, QAction *) {
             const QString RevisionID = w.selectedTag(w.listviewRevisions);
             if (!RevisionID.isEmpty())
                 ShellOpenFile(w.m_program, &w,
                               fieldText(w.session().Revision()->GetRevFileName(RevisionID)), true);
         }},
        {"Remove From User", [](W &w, QAction *) { w.CollectSelectedCopy(); }},
        {"View User Info", [](W &w, QAction *) { w.ViewUserInfo(); }},
        {"Remove From Manual", [](W &w, QAction *) { w.RemoveFromSelectedManual(); }},
        {"Remove Owner", [](W &w, QAction *) { w.RemoveSelectedOwner(); }},
        {"Remove Approver", [](W &w, QAction *) { w.RemoveSelectedApprover(); }},
        {"Move Approver Up", [](W &w, QAction *) { w.moveSelectedApprover(-1); }},
        {"Move Approver Down", [](W &w, QAction *) { w.moveSelectedApprover(1); }},
        {"SetRevTo",
         [](W &w, QAction *action) {
             w.SetReleaseRevision(QString::number(CommandBar::helpContext(action)),
                                  captionOf(action->text()));
         }},
        {"Previous", [](W &w, QAction *) { w.MoveToPreviousDocument(); }},
        {"Next", [](W &w, QAction *) { w.MoveToNextDocument(); }},
        {"Find",
         [](W &w, QAction *) { w.FindDocument(w.barMain->toolText("Band2", "Find Text")); }},
        {"Make Controlled", [](W &w, QAction *) { w.SetControlled(true); }},
        {"Make Uncontrolled", [](W &w, QAction *) { w.SetControlled(false); }},
        {"Make Secured", [](W &w, QAction *) { w.setSecured(true); }},
        {"Make Unsecured", [](W &w, QAction *) { w.setSecured(false); }},
        {"Delete From User", [](W &w, QAction *) { w.RemoveUserFromPersonalList(); }},
        {"Add Revision", [](W &w, QAction *) { w.newrev(); }},
        {"Edit Revision Data",
         [](W &w, QAction *) {
             const QString RevisionID = w.selectedTag(w.listviewRevisions);
             if (!RevisionID.isEmpty())
                 w.EditRev(RevisionID);
         }},
        {"Add Approvers",
         [=](W &w, QAction *) {
             w.pickUsers(AddApproverMode,
                         "Add the selected users to the Approval Routing List for " + title(w));
         }},
        {"Add Owners",
         [=](W &w, QAction *) {
             w.pickUsers(AddOwnerMode, "Add the selected users to the Owners List for " + title(w));
         }},
        {"View Manual Info",
         [](W &w, QAction *) {
             const QString ManualID = w.selectedTag(w.listviewManuals);
             if (!ManualID.isEmpty())
                 ShowManual(w.m_program, ManualID,
                            w.session().Document()->Manuals(w.m_record.cDocumentID(), true));
         }},
        {"By Title",
         [](W &w, QAction *action) {
             w.barMain->tool("bndFind", "By Number")->setChecked(false);
             action->setChecked(true);
         }},
        {"By Number",
         [](W &w, QAction *action) {
             w.barMain->tool("bndFind", "By Title")->setChecked(false);
             action->setChecked(true);
         }},
        {"Cut", [](W &, QAction *) { EditCut(); }},
        {"Copy", [](W &, QAction *) { EditCopy(); }},
        {"Paste", [](W &, QAction *) { EditPaste(); }},
        {"Delete", [](W &, QAction *) { EditDelete(); }},
        {"AutoReport",
         [](W &w, QAction *action) {
             QString first, last;
             PrintReport(w.m_program, CommandBar::helpContext(action), {}, {}, 0,
                         w.m_record.cDocumentID(), 0, {}, 0, 0, first, last, {}, false);
         }},
        {"Check Spelling", [](W &w, QAction *) { w.CheckDocumentSpelling(); }},
        {"Spell Checking Options", [](W &w, QAction *) { ShowSpellerOptions(w.m_program, &w); }},
        {"Reset Defaults", [](W &w, QAction *) { loadSpellerDefaults(w.m_program); }},
        // A tool of the Tools menu without a command: its click only ends as every click does.
        {"Revisors", [](W &, QAction *) {}},
    };
    return table;
}

void frmDocument::barMain_ToolClick(const QString &band, const QString &tool, QAction *action)
{
    // Every command shows its progress text, the window's own ones and those it shares with
    // the lists alike.
    const auto own = [&] {
        if (const QString progress = documentToolProgress(tool); !progress.isEmpty())
            SetStatusText(StatusBar1, progress, 1);
        const auto handler = commands().constFind(tool);
        if (handler == commands().constEnd())
            return false;
        (*handler)(*this, action);
        return true;
    };
    if (band == QLatin1String("Band2") &&
        (tool == QLatin1String("Find") || tool == QLatin1String("Check Spelling"))) {
        command([&] { own(); }); // the button runs; its arrow opens the band
        return;
    }
    RunListTool(m_program, *this, bCommandBusy, StatusBar1, tool, action, helpContextId, own);
}

void frmDocument::command(const std::function<void()> &command)
{
    CommandScope::runOrJoin(*this, bCommandBusy, m_program.messages(), StatusBar1, command);
}

void frmDocument::keyPressEvent(QKeyEvent *event)
{
    if (!barMain->keyDown(*event))
        QMainWindow::keyPressEvent(event);
}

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
        refusal = ErrorDescription(error);
        return false;
    }
    return true;
}

void frmDocument::StatusBar1_PanelClick(int panel)
{
    if (panel == 2 && session().AppOption(aoAllowUncontolledDocuments))
        barMain->popup("bndControlled");
    else if (panel == 3)
        barMain->popup("bndSecured");
}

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

QTreeWidgetItem *frmDocument::selectedOrBeep(ListViewAdapter *list)
{
    QTreeWidgetItem *row = list->selectedItem();
    if (!row)
        m_program.messages().beep();
    return row;
}

void frmDocument::SetControlled(bool controlled)
{
    if (controlled == m_record.fields().bControlled)
        return;
    if (!allowed("bndControlled", controlled ? "Make Controlled" : "Make Uncontrolled"))
        return;
    if (controlled) {
        StatusBar1->setText(2, QStringLiteral("Controlled"));
        m_record.setControlled(true);
        m_record.bChanged = true;
        return;
    }
    // No is the default: what is lost cannot be had back.
    if (m_program.messages().askDefaultNo(
            QStringLiteral("By making this document uncontrolled you will be losing any data "
                           "concerning it's approval list, released copies, and revisions.  Are "
                           "you sure you want to make this document uncontrolled?"),
            MsgButtons::YesNo, MsgIcon::Critical, this) != MsgAnswer::Yes)
        return;
    m_record.makeUncontrolled(Docs);
    StatusBar1->setText(2, QString());
    m_record.bChanged = true;
    m_record.bTabLoaded.fill(false); // the lists lost their rows
}

void frmDocument::setSecured(bool secured)
{
    if (!allowed("bndSecured", secured ? "Make Secured" : "Make Unsecured"))
        return;
    StatusBar1->setText(3, secured ? QStringLiteral("Secured") : QString());
    m_record.setSecured(secured);
    m_record.bChanged = true;
}

void frmDocument::SetReleaseRevision(const QString &RevisionID, const QString &level)
{
    QTreeWidgetItem *row = listviewUsers->selectedItem();
    if (!row || !allowed("bndUserPopup", "Set Revision"))
        return;
    session().Revision()->SetUsersRevisionTo(KeyedTreeWidget::key(row).mid(1), RevisionID);
    row->setText(1, level);
    listviewUsers->setImageNumber(row, RevisionID.toInt() == m_record.fields().nCurrentRevID
                                           ? DocumentImages::User
                                           : DocumentImages::OlderCopy);
}

void frmDocument::ViewUserInfo()
{
    const bool personal = SSTab1->currentIndex() == UsersTab;
    ListViewAdapter *list = personal ? ListViewVirtual : listviewUsers;
    const QString UserID = selectedTag(list);
    if (UserID.isEmpty() ||
        !allowed(personal ? "bndVirtualPopup" : "bndUserPopup", "View User Info"))
        return;
    vuvIvuDocument &document = *session().Document();
    const std::shared_ptr<Recordset> rows =
        personal ? document.Users(m_record.cDocumentID()) : document.Copies(m_record.cDocumentID());
    ShowUserMaintenance(m_program, UserID, session().MainUser()->GetUsers(*rows));
}

void frmDocument::DeleteSelectedRevision()
{
    QTreeWidgetItem *row = listviewRevisions->selectedItem();
    if (!row || !allowed("bndRev", "Delete Revision"))
        return;
    if (row->text(1) == QLatin1String("Current")) {
        m_program.messages().beep(); // the current revision is never deleted
        return;
    }
    const QString word = session().Revision()->DataServer()->Config()->Label("Revision");
    if (!ConfirmDelete(m_program, QStringLiteral("Are you sure you want to delete ") + word +
                                      QLatin1Char(' ') + row->text(0) + QLatin1Char('?')))
        return;
    if (session().Revision()->DeleteRevision(KeyedTreeWidget::tag(row).toInt()))
        delete row;
}

void frmDocument::OpenDocumentFile()
{
    const bool writable =
        m_record.userIsOwner() &&
        !session().Document()->Value(m_record.cDocumentID(), QStringLiteral("Controlled")).toBool();
    ShellOpenFile(m_program, this, txtDocLocation->text(), !writable);
}

void frmDocument::MoveToNextDocument()
{
    if (!Docs || (m_record.bChanged && !SaveDocument()))
        return; // a refused or cancelled save stays on the document with its edits
    if (StepRecordset(*Docs, vCurrentBookmark, true, m_program.messages()))
        LoadDocInfo(fieldText(Docs->value(QStringLiteral("DocumentID"))));
}

void frmDocument::MoveToPreviousDocument()
{
    if (!Docs || (m_record.bChanged && !SaveDocument()))
        return;
    if (!StepRecordset(*Docs, vCurrentBookmark, false, m_program.messages()))
        return;
    if (isNull(Docs->value(QStringLiteral("DocumentID")))) {
        Docs->MoveNext();
        vCurrentBookmark = Docs->Bookmark();
    }
    LoadDocInfo(fieldText(Docs->value(QStringLiteral("DocumentID"))));
}

void frmDocument::FindDocument(const QString &text)
{
    if (!Docs || Docs->RecordCount() == 0 || text.isEmpty())
        return;
    const QString field = barMain->tool("bndFind", "By Title")->isChecked()
                              ? QStringLiteral("DocumentTitle")
                              : QStringLiteral("DocumentNumber");
    // The text is a value to look for, whatever characters it holds.
    if (!FindFromNext(*Docs,
                      Utilities::SearchCriterion(field, Utilities::SearchMatch::Contains, text))) {
        m_program.messages().inform(
            QStringLiteral("That document is not available in the current set."),
            MsgIcon::Exclamation, this);
        return;
    }
    const QString found = fieldText(Docs->value(QStringLiteral("DocumentID")));
    if (m_record.bChanged && !SaveDocument())
        return;
    LoadDocInfo(found);
}

void frmDocument::RemoveUserFromPersonalList()
{
    QTreeWidgetItem *row = ListViewVirtual->selectedItem();
    if (!row || !allowed("bndVirtualPopup", "Delete From User"))
        return;
    if (!ConfirmDelete(m_program, QStringLiteral("Are you sure you want to remove this document "
                                                 "from ") +
                                      row->text(0) + QStringLiteral("'s personal list?")))
        return;
    if (session().Document()->RemoveUser(KeyedTreeWidget::key(row).mid(1).toInt()))
        delete row;
}

void frmDocument::CheckDocumentSpelling()
{
    SpellCheckForm(m_program, this);
}

bool frmDocument::removeSelectedRelation(ListViewAdapter *list, const QString &band,
                                         const QString &tool, const QString &question,
                                         const std::function<bool(const QString &)> &remove)
{
    QTreeWidgetItem *row = selectedOrBeep(list);
    if (!row || !allowed(band, tool) || !ConfirmDelete(m_program, question.arg(row->text(0))))
        return false;
    // The row goes only when the data server took the relation away.
    if (!remove(KeyedTreeWidget::tag(row).toString()))
        return false;
    delete row;
    return true;
}

void frmDocument::RemoveSelectedOwner()
{
    removeSelectedRelation(
        listviewOwners, "bndOwnerPopup", "Remove Owner",
        QStringLiteral("Are you sure you want to remove %1 from this documents owners list"),
        [this](const QString &UserID) {
            return session().Document()->RemoveOwner(m_record.cDocumentID(), UserID);
        });
}

void frmDocument::RemoveSelectedApprover()
{
    removeSelectedRelation(
        listViewApprovers, "bndApproverPopup", "Remove Approver",
        QStringLiteral("Are you sure you want to remove %1 from this documents approval list"),
        [this](const QString &UserID) {
            return session().Document()->RemoveApprover(m_record.cDocumentID(), UserID);
        });
}

void frmDocument::RemoveFromSelectedManual()
{
    if (!removeSelectedRelation(
            listviewManuals, "bndManualPopup", "Remove From Manual",
            QStringLiteral("Are you sure you want to remove this document from %1"),
            [this](const QString &ManualID) {
                return session().Document()->OutofManual(m_record.cDocumentID(), ManualID);
            }))
        return;
    // The copies held through the manual went with it.
    m_record.bTabLoaded[2] = false;
    m_record.bTabLoaded[4] = false;
}

void frmDocument::CollectSelectedCopy()
{
    QTreeWidgetItem *row = selectedOrBeep(listviewUsers);
    if (!row || !allowed("bndUserPopup", "Remove From User"))
        return;
    const qint32 ReleaseID = KeyedTreeWidget::key(row).mid(1).toInt();
    if (!row->text(2).isEmpty()) {
        // A copy of a manual copy goes only with the whole manual copy; No is the default.
        if (m_program.messages().askDefaultNo(
                QStringLiteral("To remove this document from the user you "
                               "will need to remove the entire "
                               "manual.\r\nContinue with remove?"),
                MsgButtons::YesNo, MsgIcon::Question, this) != MsgAnswer::Yes)
            return;
        const QString ManualID =
            fieldText(session().ReleaseValue(ReleaseID, QStringLiteral("ManualID")));
        if (session().Manual()->CollectCopy(ManualID, KeyedTreeWidget::tag(row).toString(),
                                            row->text(3)))
            delete row;
        return;
    }
    if (!ConfirmDelete(m_program,
                       QStringLiteral("Are you sure you want to remove this document from ") +
                           row->text(0)))
        return;
    if (session().Document()->CollectCopy(ReleaseID))
        delete row;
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
