/*
 * Builds the document details window in code: a command bar, a frame with the title, number and
 * location fields, a tab widget holding the general fields and the relation lists, and a
 * five-panel status bar. It then fills captions and keyword lists from the data server's
 * configuration. The constructor runs buildControls before Form_Load because Form_Load and
 * SetupLabels write into controls that buildControls creates. Field edits set bChanged on
 * m_record. Double-clicks, tab changes and drops on the lists go through command(), and a drop
 * runs only when RefuseReadOnlySession lets it.
 */
#include "app/documents/frmDocument.h"

#include "app/documents/DocumentWindowParts.h"

#include "app/common/DragState.h"
#include "app/common/EditCommands.h"
#include "app/common/KeywordCombo.h"
#include "app/common/ListControls.h"
#include "app/common/ListEntries.h"
#include "app/common/ListRowItems.h"
#include "app/common/ListWindows.h"
#include "app/common/Program.h"
#include "app/common/RecordDropTarget.h"
#include "app/reports/ReportTools.h"
#include "dataserver/vuvIVU.h"
#include "dataserver/vuvIVUManual.h"
#include "dataserver/vuvIVURevision.h"
#include "dataserver/vuvIvuDocument.h"
#include "outside/redoda/DataConfig.h"
#include "outside/redoda/KeywordList.h"
#include "outside/redoda/riRozaVaroze.h"
#include "outside/vavuvi/UserServer.h"
#include "platform/ui/AccessKeys.h"
#include "platform/ui/CommandBar.h"
#include "platform/ui/ListViewAdapter.h"
#include "platform/ui/ScrollingPanel.h"
#include "platform/ui/StatusPanels.h"
#include "platform/ui/Twips.h"
#include "platform/ui/WrappingToolBar.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <tuple>

using namespace DocumentWindow;

namespace {

/// The smallest size the window is laid out for, in twips; a smaller window clips.
constexpr int smallestWidth = 6000;
constexpr int smallestHeight = 4000;

/// The caption labels of the fields: the element numbers of the label array and the
/// configuration labels they show.
const QList<std::pair<int, const char *>> fieldLabels = {
    {1, "DocumentTitle"}, {2, "DocumentNumber"}, {4, "DocumentNotes"}, {5, "DocUser1"},
    {6, "DocUser2"},      {7, "DocUser3"},       {8, "DocUser4"},
};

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
    // The object name carries the element number, so element 5 becomes "Label_5".
    label->setObjectName(QStringLiteral("Label_%1").arg(element));
    // With a buddy, the label's access key moves focus to the field once SetupLabels gives it a
    // text with an ampersand.
    label->setBuddy(field);
    return label;
}

} // namespace

// m_record is initialised from the same object that session() returns, so bChanged is set on that
// object.
frmDocument::frmDocument(Program &program, QWidget *parent)
    : QMainWindow(parent), m_program(program), m_record(*program.oZAD)
{
    setObjectName(QStringLiteral("frmDocument"));
    // Closing deletes the window, so a pointer to it is not valid after it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    setProperty("parenthwnd", qlonglong(0));
    // buildControls must come first: Form_Load reads barMain, the labels, the lists and the combos
    // that it creates.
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
    // Find starts with the title search chosen.
    barMain->tool("bndFind", "By Title")->setChecked(true);
    // "Find" and "Check Spelling" run when pressed; their arrows open their bands.
    auto *toolBar = qobject_cast<WrappingToolBar *>(barMain->band("Band2"));
    for (const char *name : {"Find", "Check Spelling"}) {
        // When the tool has no button on the bar, the cast gives null and that tool is left as it
        // is.
        if (auto *button =
                qobject_cast<QToolButton *>(toolBar->widgetForAction(barMain->tool("Band2", name))))
            button->setPopupMode(QToolButton::MenuButtonPopup);
    }

    auto *centre = new QWidget(this);
    auto *layout = new QVBoxLayout(centre);
    // buildFields creates Frame1, so it runs before Frame1 is added to the layout; buildTabs does
    // the same for SSTab1.
    buildFields();
    layout->addWidget(Frame1);
    buildTabs();
    // Stretch 1 gives the tabs all the height the fields frame does not need.
    layout->addWidget(SSTab1, 1);
    // The approval order by keyboard, as by dragging.
    const QString approverBand = QStringLiteral("bndApproverPopup");
    // These keys are bound to listViewApprovers, so they can only be set once buildTabs has
    // created it.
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

    // Panels are numbered from 1. Panels 1 to 3 get fixed tips here; panels 4 and 5 get configured
    // tips in SetupLabels.
    StatusBar1 = new StatusPanels(5, this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    const QStringList tips = {"Status", "Controlled / Uncontrolled", "Secured / Unsecured"};
    for (int panel = 1; panel <= tips.size(); ++panel)
        StatusBar1->setToolTip(panel, tips.at(panel - 1));
    setStatusBar(StatusBar1);
    connect(StatusBar1, &StatusPanels::panelClicked, this, &frmDocument::StatusBar1_PanelClick);

    // Twips are 1/1440 inch. At 96 pixels per inch, 6000 by 4000 twips is 400 by about 267 pixels.
    setMinimumSize(Twips::toPixels(smallestWidth), Twips::toPixels(smallestHeight));
    // Runs last so that every field it connects already exists.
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
    // A text typed or pasted beyond the maximum length is cut to it: 255 characters here, 50 for
    // the number.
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
    cmdBrowse->setAccessibleName(QStringLiteral("Choose the document's file\u2026"));
    // Wide enough for the "..." caption plus 16 pixels of margin, so the button does not grow with
    // the grid.
    cmdBrowse->setFixedWidth(cmdBrowse->fontMetrics().horizontalAdvance("....") + 16);
    connect(cmdBrowse, &QPushButton::clicked, this,
            [this] { command([this] { cmdBrowse_Click(); }); });

    Label[1] = fieldLabel(1, "Document Title", txtDocTitle, Frame1);
    Label[2] = fieldLabel(2, "Document Number", txtDocNum, Frame1);
    LabelLocation = new QLabel(QStringLiteral("Location"), Frame1);
    LabelLocation->setObjectName(QStringLiteral("LabelLocation"));
    LabelLocation->setBuddy(txtDocLocation);
    // Rows 0 to 2 hold title, number and location. The title and number span columns 1 and 2,
    // while the location leaves column 2 to the browse button.
    grid->addWidget(Label[1], 0, 0);
    grid->addWidget(txtDocTitle, 0, 1, 1, 2);
    grid->addWidget(Label[2], 1, 0);
    grid->addWidget(txtDocNum, 1, 1, 1, 2);
    grid->addWidget(LabelLocation, 2, 0);
    grid->addWidget(txtDocLocation, 2, 1);
    grid->addWidget(cmdBrowse, 2, 2);
    // Only the field column stretches, so a wider window widens the fields and leaves the captions
    // and the button as they are.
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
    // A single empty heading hides the header; {"Manual"} keeps it shown.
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
    // With a custom context menu policy, a right click emits the point, which a tree widget gives
    // in its viewport's coordinates. This handler is not wrapped in command().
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
        // For "DocUser1" the name is "cmbDocUser1". findChild looks the combo up by that name
        // among the window's children, so the combo must carry that name and be inside the window
        // by the time the callback runs.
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
    // These captions are placeholders: SetupLabels replaces labels 4 to 8 with the configured
    // labels, as listed in fieldLabels.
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
    // The notes caption and box span both columns. The row stretch on row 5 gives the notes all
    // spare height.
    grid->addWidget(Label[4], 4, 0, 1, 2);
    grid->addWidget(txtDocNotes, 5, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(5, 1);
    // Integer halving: at 96 pixels per inch, 1245 twips is 83 pixels, so the minimum is 41.
    txtDocNotes->setMinimumHeight(Twips::toPixels(1245) / 2);
    // The fields scroll inside the tab where a low screen or large text leaves no room for them
    // all, so that the window opens within the screen with its status bar.
    SSTab1->addTab(new ScrollingPanel(general), QStringLiteral("General"));

    // Revisions, manuals and released copies: the list, or for an uncontrolled document a
    // notice in the middle of the tab.
    const auto listTab = [this](ListViewAdapter *list, const QString &caption) {
        auto *page = new QWidget;
        auto *pageGrid = new QGridLayout(page);
        list->setAccessibleName(caption); // its tab's caption names it
        pageGrid->addWidget(list, 0, 0);
        auto *notice = new QLabel(QStringLiteral("Uncontrolled Document"), page);
        // Named by how many notices came before, so the three list tabs get "Label1_0", "Label1_1"
        // and "Label1_2".
        notice->setObjectName(QStringLiteral("Label1_%1").arg(Label1.size()));
        notice->hide();
        // The notice shares cell 0,0 with the list and overlays it, centred, when it is shown.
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
            // A click on the column already sorted ascending sorts it descending. Any other click
            // sorts ascending: for example, clicking column 2 while column 0 is sorted gives
            // column 2 ascending.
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
    // makeList would show a one-heading header, so these two lists hide theirs explicitly.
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
    // A drag begun on an approver goes to startApproverDrag with the press point.
    new ItemDragSource(*listViewApprovers, [this](const QPoint &at) { startApproverDrag(at); });

    auto *users = new QWidget;
    auto *usersGrid = new QGridLayout(users);
    ListViewVirtual = makeList("ListViewVirtual", {"User"});
    ListViewVirtual->setHeaderHidden(true);
    usersGrid->addWidget(ListViewVirtual, 0, 0);
    SSTab1->addTab(users, QStringLiteral("Users"));

    // Connected only after every tab exists, because adding the first tab makes it current and
    // emits currentChanged.
    connect(SSTab1, &QTabWidget::currentChanged, this,
            [this] { command([this] { SSTab1_Click(SSTab1->currentIndex()); }); });
}

void frmDocument::connectFieldChanges()
{
    // textChanged also fires when code sets a text, so filling these fields sets bChanged unless
    // their signals are blocked, as Form_Load does for the combos.
    const auto changed = [this] { m_record.bChanged = true; };
    for (QLineEdit *edit : {txtDocTitle, txtDocNum, txtDocLocation, txtDocUser3, txtDocUser4})
        connect(edit, &QLineEdit::textChanged, this, changed);
    connect(txtDocNotes, &QPlainTextEdit::textChanged, this, changed);
    for (QComboBox *combo : {cmbDocUser1, cmbDocUser2}) {
        connect(combo, &QComboBox::editTextChanged, this, changed);
        // editTextChanged covers typing in the combo; activated covers picking an item, even the
        // one already shown.
        connect(combo, &QComboBox::activated, this, changed);
    }
}

void frmDocument::Form_Load()
{
    // Wide enough for the whole tool bar, centred, then where it was left.
    PlaceListWindow(m_program, *this, *barMain, QStringLiteral("Band2"), QSize{640, 520});
    // Captions are set before the report tools and the view band are loaded onto the same command
    // bar.
    SetupLabels();
    LoadReportTools(*barMain, session(), ReportWindow::Document);
    SetupViewBand();
    // The title is the configured document label plus " Details": a label "Procedure" gives
    // "Procedure Details".
    setWindowTitle(session().Document()->DataServer()->Config()->Label("Document") +
                   QStringLiteral(" Details"));
    riRozaVaroze &data = *session().DataServer();
    // Filling the lists changes no field of the document.
    const QSignalBlocker quiet1(cmbDocUser1);
    const QSignalBlocker quiet2(cmbDocUser2);
    // Each combo is filled from the keyword recordset named for its field, showing the "Keyword"
    // column.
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
    // Plurals just append "s": a revision label "Revision" gives the tab "Revisions".
    SSTab1->setTabText(RevisionsTab, revision + "s");
    SSTab1->setTabText(ManualsTab, manual + "s");
    // Each entry is a band, the tool's fixed name by which it is found, and the caption it shows.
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
    // Only the shown caption changes; the tool keeps its fixed name, which handlers and bands()
    // use.
    for (const auto &[band, name, caption] : captions)
        barMain->setToolCaption(band, name, caption);
    // Headers take the labels as configured, without controlText. Column 1 of the revisions list
    // keeps its fixed "Status" heading.
    QTreeWidgetItem *revisions = listviewRevisions->headerItem();
    revisions->setText(0, rev.Label("RevisionLevel"));
    revisions->setText(2, rev.Label("EffectiveDate"));
    QTreeWidgetItem *copies = listviewUsers->headerItem();
    copies->setText(0, session().MainUser()->DataServer()->Config()->Label("UserName"));
    copies->setText(1, rev.Label("RevisionLevel"));
    copies->setText(2, "In " + man.Label("Manual"));
    copies->setText(3, man.Label("Manual") + " Copy Number");
    // Panels 4 and 5 get their tips here from the revision configuration, completing the three set
    // in buildControls.
    StatusBar1->setToolTip(4, "Current " + rev.Label("RevisionLevel"));
    StatusBar1->setToolTip(5, rev.Label("EffectiveDate"));
}
