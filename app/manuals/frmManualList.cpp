/*
 * Lists the manuals that a chosen query returns, either as a tree or as a grid over the rows held
 * by m_list; in the tree, a manual's documents are read only when its branch is first clicked or
 * opened. The constructor builds the command bar, the controls and the window's placement, then
 * loads as a command: it reads the profile, fills the query tool, reads the rows and sets the
 * captions, the report tools and the tool states. LoadManualList passes through showList to
 * ReadListRows, which calls readManuals, and then to showRows; nViewMode records the view shown,
 * or Nothing when no manuals are shown. Tool clicks go through barMain_ToolClick and RunListTool
 * to the commands() table, and clicks, keys and loads run through command() under the busy flag
 * bBusy. Closing stores the window's position, the grid's layout and sort, and the chosen query.
 */
#include "app/manuals/frmManualList.h"

#include "app/common/DesktopCommands.h"
#include "app/common/ErrorText.h"
#include "app/common/GridLayout.h"
#include "app/common/ListEntries.h"
#include "app/common/ListWindows.h"
#include "app/common/Openers.h"
#include "app/common/Program.h"
#include "app/common/ProgramEnd.h"
#include "app/common/WindowHelpers.h"
#include "app/common/frmFind.h"
#include "app/reports/GridReport.h"
#include "app/reports/PrintReport.h"
#include "app/reports/ReportTools.h"
#include "dataserver/vuvIVU.h"
#include "dataserver/vuvIVUManual.h"
#include "dataserver/vuvIvuDocument.h"
#include "outside/redoda/DataConfig.h"
#include "outside/redoda/DataConnection.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/riRozaVaroze.h"
#include "outside/utilities/Utilities.h"
#include "platform/data/Criterion.h"
#include "platform/data/Recordset.h"
#include "platform/data/Value.h"
#include "platform/ui/AccessKeys.h"
#include "platform/ui/CommandBar.h"
#include "platform/ui/CommandScope.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/RecordsetGrid.h"
#include "platform/ui/RecordsetTableModel.h"
#include "platform/ui/ScreenReader.h"
#include "platform/ui/StandardPictures.h"
#include "platform/ui/StatusPanels.h"
#include "platform/ui/ToolKeys.h"
#include "platform/ui/TreeViewAdapter.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QStringBuilder>
#include <QStyle>

namespace {

using namespace ToolTable;

// The window's help context, handed to RunListTool with every tool click.
constexpr int helpContextId = 23;

// The name of the tool bar band: it is the band the window is placed by, the band that holds the
// query combo, and the band whose "Add to" tool gets the caller's tip.
const QString toolBand = QStringLiteral("Band2");
// The name of the only combo tool in bands(), the one that lists the queries; buildCommandBar
// relies on it being the only combo.
const QString querySelect = QStringLiteral("QuerySelect");

/// The tree's pictures.
enum TreeImage { ManualImage = 1, DocumentImage = 2 };

/// The bands of the window's command bar, as the window is designed.
QList<BandSpec> bands()
{
    // The tool names here are the keys of commands() and of the states from manualToolStates.
    // barMain_ToolClick ignores the band, so "Add", "View" or "Delete" run the same handler from
    // any band. SetToolStates builds this list again on each call.
    return {
        {"MnuBand1",
         BandKind::MenuBar,
         {opener("mnuFile", "&File", "bndFile"), opener("mnuTools", "&Tools", "bndTools"),
          opener("View", "&View", "bndView"), opener("Help", "&Help", "bndHelp")}},
        {toolBand,
         BandKind::ToolBar,
         {
             tool("Add", "Add", "Create a New Manual"),
             group(tool("Open Document", "Open Document", "Open the selected document")),
             tool("View", "View", "View the manual details"),
             tool("Edit", "Edit", "View the document details"),
             tool("Delete", "Delete", "Delete the selected manual"),
             tool("Add to", "Add to", "Add selected manual to your Personal List"),
             group(tool("Print", "Print", "Print the Manual List Report")),
             tool("Preview", "Preview", "Preview the Manual List Report"),
             group(tool("Find", "Find", "Find a manual")),
             tool("SortA", "Sort Ascending",
                  "Sort the list in ascending order on the selected field"),
             tool("SortD", "Sort Descending",
                  "Sort list in descending order on the selected column"),
             group(tool("Query", "Query", "Open the Manual Query Editor")),
             ToolSpec{querySelect, {}, "Select a manual query", {}, ToolKind::Combo},
             group(tool("Help")),
         }},
        ListFileBand(),
        AdministrativeToolsBand(),
        {"bndTools",
         BandKind::Popup,
         {tool("Add", "New", "Create a New Manual"),
          tool("View", "View", "View the selected document's information"),
          tool("Delete", "Delete", "Delete the selected manual"),
          group(tool("Add to Personal ", "&Add to Personal",
                     "Add selected document to your list of Personal Documents")),
          group(tool("Open Document")), tool("Edit"),
          opener("Reports", "R&eports", "bndReports", true), group(tool("Refresh", "&Refresh")),
          group(tool("Query", "&Query"))}},
        {"bndReports", BandKind::Popup, {}},
        {"bndView",
         BandKind::Popup,
         {tool("Tree View", "Manual Contents"), tool("List View", "Manual Details"),
          group(tool("Master Document List", "&Document List")), tool("User List", "&User List"),
          tool("Personal List", "&Personal List")}},
        {"bndHelp",
         BandKind::Popup,
         {tool("Help Contents", "Help &Contents"),
          tool("Search for a Help Topic", "&Search for a Help Topic"),
          opener("How Do I", "&How Do I . . .", "bndHowDoI"),
          opener("Technical Support", "&Technical Support", "bndSupport"),
          group(tool("About", "&About Tessivo"))}},
        {"bndHowDoI",
         BandKind::Popup,
         {howDoI("Create a query?", 73), howDoI("Find a manual?", 45),
          howDoI("View manual information?", 40), howDoI("View manual contents?", 41),
          howDoI("Sort on multiple columns", 69), howDoI("Move grid columns", 68),
          howDoI("Change grid column widths", 66), howDoI("Change grid row heights", 67)}},
        {"bndSupport",
         BandKind::Popup,
         {tool("How to contact support"), tool("Web Intranet Support"),
          tool("Technical Support Request")}},
        {"bndFindPopup",
         BandKind::Popup,
         {tool("FManuals", "Manuals"), tool("FDocuments", "Documents"),
          tool("Advanced Find", "Advanced Find", "Find the text as entered")}},
        {"bndPopupGrid",
         BandKind::Popup,
         {tool("Add", "New Manual", "Create a New Manual"),
          tool("View", "View Manual", "View the selected document's information"),
          tool("Delete", "Delete Manual", "Delete the selected manual"),
          group(tool("SortA", "Sort Ascending",
                     "Sort the list in ascending order on the selected field")),
          tool("SortD", "Sort Descending", "Sort list in descending order on the selected column"),
          group(tool("Reset Grid Layout"))}},
        {"bndPopupTree",
         BandKind::Popup,
         {tool("Add", "New Manual", "Create a New Manual"),
          group(tool("Open Document", "Open Document", "Open the selected document")),
          tool("View", "View Manual", "View the selected document's information"),
          tool("Edit", "View Document"),
          group(tool("Delete", "Delete Manual", "Delete the selected manual"))}},
    };
}

} // namespace

// m_list is built from the session's login profile and database connection, so the session and its
// data server must exist before the window is made.
frmManualList::frmManualList(Program &program, QWidget *parent)
    : QMainWindow(parent), m_program(program),
      m_list({QStringLiteral("Manuals"), QStringLiteral("ManQueryID"),
              QStringLiteral("ManSettings"), QString()},
             session().DataServer()->Profile(), session().DataServer()->Connection()->database())
{
    setObjectName(QStringLiteral("frmManualList"));
    // The window deletes itself once closeEvent accepts the close.
    setAttribute(Qt::WA_DeleteOnClose);
    // Builds the controls before the placement, because PlaceListWindow needs barMain.
    buildControls();
    PlaceListWindow(m_program, *this, *barMain, toolBand, {760, 500});
    // Loads as a command, so loading shares the busy flag and error handling of the tool commands.
    command([this] { loadData(); });
    // Panel 2 shows the logged-in user's name, followed by a space.
    StatusBar1->setText(2, session().DataServer()->Profile()->UserName() + QLatin1Char(' '));
}

frmManualList::~frmManualList() = default;

vuvIVU &frmManualList::session() const
{
    // Dereferences oZAD without a check: it must be set for as long as the window lives.
    return *m_program.oZAD;
}

void frmManualList::buildControls()
{
    // The command bar comes first, because AddListGrid below needs barMain.
    buildCommandBar();
    // The parts give the combo whose item data hold the query IDs, the label carried under a drag,
    // and the status panels.
    const ListWindowParts parts = AddListWindowParts(*this, "comboquerys");
    comboquerys = parts.queryIds;
    Label1 = parts.dragCarrier;
    StatusBar1 = parts.status;

    auto *centre = new QWidget(this);
    auto *layout = new QGridLayout(centre);
    layout->setContentsMargins(0, 0, 0, 0);

    // The tree starts hidden; showRows shows it only when the tree view is chosen.
    TreeViewManualsAndDocuments = new TreeViewAdapter(centre);
    TreeViewManualsAndDocuments->setObjectName(QStringLiteral("TreeViewManualsAndDocuments"));
    // The folder and file pictures, in the order of TreeImage's values.
    TreeViewManualsAndDocuments->setImages(
        {standardPicture(QStyle::SP_DirIcon), standardPicture(QStyle::SP_FileIcon)});
    TreeViewManualsAndDocuments->setContextMenuPolicy(Qt::CustomContextMenu);
    TreeViewManualsAndDocuments->hide();
    connect(TreeViewManualsAndDocuments, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) {
                // The tree's popup menu opens at the click point, mapped from viewport coordinates
                // to screen coordinates.
                barMain->popup("bndPopupTree",
                               TreeViewManualsAndDocuments->viewport()->mapToGlobal(at));
            });
    // A click on a manual reads its documents (ExpandNode) without opening the branch; a click on
    // either kind of node updates the tools.
    connect(TreeViewManualsAndDocuments, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *node) {
                command([this, node] {
                    if (!IsDocumentNode(node))
                        ExpandNode(node);
                    SetToolStates();
                });
            });
    // The keys that open a branch (Right, +) load a manual's documents as the click does;
    // Space and Enter open the branch of the manual they are on.
    connect(TreeViewManualsAndDocuments, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem *node) { command([this, node] { ExpandNode(node); }); });
    // Routes the tree's key presses to eventFilter, which passes them to openBranchKey.
    TreeViewManualsAndDocuments->installEventFilter(this);
    connect(TreeViewManualsAndDocuments, &QTreeWidget::currentItemChanged, this,
            [this] { SetToolStates(); });
    connect(TreeViewManualsAndDocuments, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem *node) { command([this, node] { treeDoubleClicked(node); }); });
    // A drag on the tree starts from the item under the press point; startTreeDrag ignores empty
    // space and document nodes.
    new ItemDragSource(*TreeViewManualsAndDocuments, [this](const QPoint &at) {
        startTreeDrag(TreeViewManualsAndDocuments->itemAt(at));
    });
    layout->addWidget(TreeViewManualsAndDocuments, 0, 0);

    gridManuals = AddListGrid(
        m_program, *barMain, *layout,
        {"gridManuals",
         QStringLiteral("bndPopupGrid"),
         {},
         [this]() -> DragState {
             // Describes the grid's current row as a manual drag; currentText needs m_list to hold
             // rows.
             return {DragState::Manual, currentText("ManualID"), currentText("ManualName")};
         }},
        Label1);
    GiveSortKeys(*barMain, QStringLiteral("bndPopupGrid"), QStringLiteral("SortA"),
                 QStringLiteral("SortD"), *gridManuals);
    // A double-click opens the manual only when there is a current row and the user has the right;
    // unlike viewManual, it says nothing when the right is missing.
    connect(gridManuals, &QTableView::doubleClicked, this, [this] {
        command([this] {
            if (m_list.onRow() && session().UserAccess(urViewManualdetail))
                ShowManual(m_program, currentText("ManualID"), m_list.rows());
        });
    });

    // showLabel makes at most one of these three labels visible, in place of the tree and the
    // grid.
    lblNoMans = AddStateLabel(centre, layout, "lblNoMans",
                              QStringLiteral("The selected query has returned no manuals."));
    lblNoQuerysCreate = AddStateLabel(centre, layout, "lblNoQuerysCreate",
                                      QStringLiteral("There are no queries available for you.  "
                                                     "To create a new query click HERE."));
    lblNoQUeryAdministrator =
        AddStateLabel(centre, layout, "lblNoQUeryAdministrator",
                      QStringLiteral("There are no queries available for you.  Contact your "
                                     "administrator to have queries made available."));
    // The label is the way to the query writer: a click or, with the focus on it, a key.
    MakeLinkLabel(*lblNoQuerysCreate, *this);
    setCentralWidget(centre);
}

void frmManualList::buildCommandBar()
{
    barMain = new CommandBar(*this, bands());
    // "Add" takes the desktop's New shortcut.
    barMain->setToolKeys(QStringLiteral("Add"), desktopKeys(QKeySequence::New));
    connect(barMain, &CommandBar::toolClicked, this, &frmManualList::barMain_ToolClick);
    // The band and tool names are dropped, because querySelect is the only combo on the bar.
    connect(barMain, &CommandBar::comboChanged, this,
            [this](const QString &, const QString &, int index) { QuerySelect_Change(index); });
}

void frmManualList::loadData()
{
    // Reads the profile first, so the stored query ID is known when LoadManualQueries chooses the
    // query.
    m_list.readProfile();
    setWindowTitle(QStringLiteral("Tessivo - ") + listName());
    gridManuals->setAccessibleName(listName());
    TreeViewManualsAndDocuments->setAccessibleName(listName());
    LoadManualQueries();
    // Reads the rows for that query in the view kept from before, or in the tree when nothing has
    // been shown.
    LoadManualList(true, 0);
    captionTools();
    LoadReportBand();
    SetToolStates();
}

void frmManualList::LoadReportBand()
{
    LoadReportTools(*barMain, session(), ReportWindow::ManualList);
}

bool frmManualList::IsDocumentNode(const QTreeWidgetItem *node)
{
    return node && isDocumentNodeKey(TreeViewAdapter::key(node));
}

void frmManualList::captionTools()
{
    // The captions as configured, ampersands and all, in the menus' texts.
    const QString manual = controlText(session().Manual()->DataServer()->Config()->Label("Manual"));
    const QString document =
        controlText(session().Document()->DataServer()->Config()->Label("Document"));
    barMain->setToolCaption("bndView", "Tree View", manual + QStringLiteral(" Contents"));
    barMain->setToolCaption("bndView", "List View", manual + QStringLiteral(" Details"));
    barMain->setToolCaption("bndView", "Master Document List", documentListCaption(document));
    const QList<std::pair<QString, QString>> captions = {
        {QStringLiteral("Add"), QStringLiteral("New ") + manual},
        {QStringLiteral("View"), QStringLiteral("View ") + manual},
        {QStringLiteral("Delete"), QStringLiteral("Delete ") + manual},
        {QStringLiteral("Open Document"), QStringLiteral("Open ") + document},
        {QStringLiteral("Edit"), QStringLiteral("View ") + document},
    };
    for (const QString &band : {QStringLiteral("bndTools"), QStringLiteral("bndPopupGrid"),
                                QStringLiteral("bndPopupTree")}) {
        for (const auto &[tool, caption] : captions) {
            // bndPopupGrid has no document tools, so only its "Add", "View" and "Delete" are
            // captioned; the tool bar band is left as designed.
            if (band != QLatin1String("bndPopupGrid") || tool == QLatin1String("Add") ||
                tool == QLatin1String("View") || tool == QLatin1String("Delete"))
                barMain->setToolCaption(band, tool, caption);
        }
    }
}

void frmManualList::LoadManualQueries()
{
    // Fills the combo with the queries and stores the ID that LoadQueryTool returns as chosen,
    // starting from the current choice.
    m_list.nQueryID = LoadQueryTool(*barMain, toolBand, querySelect, *comboquerys,
                                    *session().Manual()->DataServer(), m_list.nQueryID);
}

void frmManualList::QuerySelect_Change(int index)
{
    // A negative index, as when the combo is cleared, reads nothing.
    if (index < 0)
        return;
    command([this, index] {
        // Keeps the window's query combo on the same entry as the bar's, since the query ID is
        // read from its item data.
        comboquerys->setCurrentIndex(index);
        m_list.nQueryID = comboquerys->itemData(index).toInt();
        LoadManualList(true, 0);
    });
}

// The name is ignored; the query tool is filled again so that a new query is listed and chosen,
// and then its manuals are read.
void frmManualList::SetQuery(const QString &, qint32 QueryID)
{
    m_list.nQueryID = QueryID;
    LoadManualQueries();
    LoadManualList(true, 0);
}

void frmManualList::SetFrmCalled(QWidget *frm, const QString &cTip)
{
    m_list.setCaller(frm, cTip);
    // The caller's tip becomes the tooltip of "Add to", and the tool states are updated because
    // whether a caller is set decides that tool.
    barMain->tool(toolBand, "Add to")->setToolTip(cTip);
    SetToolStates();
}

void frmManualList::unloadManualWindows()
{
    // readManuals calls this before the rows are read again, because the manual windows were
    // handed the list's rows.
    UnloadManualWindows(m_program);
}

void frmManualList::showLabel(QLabel *label)
{
    // A null label hides all three labels.
    for (QLabel *each : {lblNoMans, lblNoQuerysCreate, lblNoQUeryAdministrator})
        each->setVisible(each == label);
}

void frmManualList::ShowEmptyList(bool bNoManuals)
{
    // True: the query returned no manuals. False: there are no queries, and the label then depends
    // on whether the user may create queries.
    if (bNoManuals)
        showLabel(lblNoMans);
    else
        showLabel(session().UserAccess(urCreateNewManualQuery) ? lblNoQuerysCreate
                                                               : lblNoQUeryAdministrator);
    gridManuals->hide();
    TreeViewManualsAndDocuments->hide();
}

void frmManualList::LoadManualList(bool bRequery, int nView)
{
    // Panel 1 shows "Loading Manuals" while the list loads and "Ready" when it is done.
    StatusBar1->setText(1, QStringLiteral("Loading Manuals"));
    showList(bRequery, ManualView(nView));
    StatusBar1->setText(1, QStringLiteral("Ready"));
}

void frmManualList::showList(bool bRequery, ManualView view)
{
    const ListFocus focus({TreeViewManualsAndDocuments, gridManuals});
    // Nothing keeps the view in use, or picks the tree when nothing was shown.
    if (view == ManualView::Nothing)
        view = nViewMode == ManualView::Nothing ? ManualView::Tree : nViewMode;
    // Bundles what ReadListRows needs, with three callbacks: one that empties the list, one that
    // fills the query tool again, and one that shows the list again in the same view.
    const ListLoad load{m_list,
                        *barMain,
                        toolBand,
                        querySelect,
                        *comboquerys,
                        {TreeViewManualsAndDocuments, gridManuals, lblNoMans, lblNoQuerysCreate,
                         lblNoQUeryAdministrator},
                        [this] {
                            // The list shows no manuals; the command that loads it tells why.
                            m_list.setRows(nullptr);
                            gridManuals->setRecordset(nullptr);
                            ShowEmptyList(true);
                            nViewMode = ManualView::Nothing;
                            SetToolStates();
                        },
                        [this] { LoadManualQueries(); },
                        [this, view] { showList(true, view); }};
    // readManuals returns false when there are no queries; the empty list is then already shown
    // and showRows is skipped.
    if (ReadListRows(load, [&] { return readManuals(bRequery); }))
        showRows(view);
}

bool frmManualList::readManuals(bool bRequery)
{
    // Stores the layout of the rows about to be replaced, while the grid still shows them.
    if (m_list.rows())
        m_list.storeLayout(gridLayout());
    unloadManualWindows();
    showLabel(nullptr);
    // With no queries there is nothing to read, so the "no queries" label is shown in place of the
    // lists.
    if (barMain->comboItems(toolBand, querySelect).isEmpty()) {
        ShowEmptyList(false);
        nViewMode = ManualView::Nothing;
        SetToolStates();
        return false;
    }
    // Without a requery the rows held are kept and only the view is rebuilt.
    if (bRequery) {
        m_list.setRows(session().Manual()->Records(m_list.nQueryID, m_list.cSortOrder));
        gridManuals->setRecordset(m_list.rows());
        m_fitColumns = false; // the new rows' columns are decided below
        // The columns are fixed whatever is shown, so that the layout stored from the grid is
        // always the one it shows.
        SetupGrid();
    }
    return true;
}

void frmManualList::showRows(ManualView view)
{
    // A query that returned no rows shows the "no manuals" label and leaves no view chosen.
    if (!m_list.hasRows()) {
        ShowEmptyList(true);
        nViewMode = ManualView::Nothing;
        SetToolStates();
        return;
    }
    nViewMode = view;
    const bool tree = view == ManualView::Tree;
    TreeViewManualsAndDocuments->setVisible(tree);
    gridManuals->setVisible(!tree);
    if (tree)
        SetupTree();
    // The tool for the view already shown is disabled.
    barMain->tool("bndView", "Tree View")->setEnabled(!tree);
    barMain->tool("bndView", "List View")->setEnabled(tree);
    SetToolStates();
    // The stored layout is applied to the grid even in tree view, so the grid keeps it for a later
    // switch.
    const QString layout = m_list.storedLayout();
    SetGridLayout(*gridManuals, layout);
    m_fitColumns = layout.isEmpty(); // a first look without a stored layout
    // In tree view the fitting waits until the grid is shown or its layout is read (gridLayout).
    if (!tree)
        fitColumns();
}

void frmManualList::fitColumns()
{
    // Fits the columns at most once for each time m_fitColumns is set.
    if (!m_fitColumns)
        return;
    m_fitColumns = false;
    gridManuals->resizeColumnsToContents();
}

QString frmManualList::gridLayout()
{
    // Fitting first means a first look without a stored layout is never stored with its unfitted
    // widths.
    fitColumns();
    return GetGridLayout(*gridManuals);
}

void frmManualList::SetupGrid()
{
    RecordsetTableModel &model = *gridManuals->recordsetModel();
    // A grid whose first column is not "ID" is taken as already set up: once ID and ManualID are
    // removed, field(0) is some other field, so a second call returns here.
    if (model.columnCount() == 0 ||
        model.field(0).compare(QLatin1String("ID"), Qt::CaseInsensitive) != 0)
        return; // set up already
    gridManuals->removeColumn(QStringLiteral("ID"));
    gridManuals->removeColumn(QStringLiteral("ManualID"));
    DataConfig &labels = *session().Manual()->DataServer()->Config();
    // Only the first six columns, or fewer if there are fewer, get the configured labels as their
    // headings.
    for (int column = 0; column < std::min(6, model.columnCount()); ++column)
        model.setHeaderData(column, Qt::Horizontal, labels.Label(model.field(column)));
}

void frmManualList::SetupTree()
{
    // The tree is cleared even when there are no rows, so it never shows stale manuals.
    TreeViewManualsAndDocuments->clear();
    const std::shared_ptr<Recordset> &rows = m_list.rows();
    if (!m_list.hasRows())
        return;
    // Read by position: the grid's current row stays where it is.
    QList<QTreeWidgetItem *> nodes;
    for (int row = 0; row < rows->RecordCount(); ++row) {
        const QString id = fieldText(rows->valueAt(row, QStringLiteral("ManualID")));
        QTreeWidgetItem *node = TreeViewManualsAndDocuments->newItem(
            manualNodeKey(id), fieldText(rows->valueAt(row, QStringLiteral("ManualName"))),
            ManualImage);
        // The tag holds the ManualID that ExpandNode, addTo and the other commands read back.
        TreeViewAdapter::setTag(node, id);
        // Its documents come when it is opened; until then it shows that it may have some.
        node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        nodes << node;
    }
    // Adds all the nodes in one call.
    TreeViewManualsAndDocuments->addTopLevelItems(nodes);
}

void frmManualList::ExpandNode(QTreeWidgetItem *node)
{
    // Skips null nodes, document nodes and manuals that already have children. A manual with no
    // documents has no children, so each click on it reads its contents again.
    if (!node || TreeViewAdapter::imageNumber(node) != ManualImage || node->childCount() > 0)
        return;
    // Read when the manual is opened, and only its own: the contents of every manual of a
    // large register lie in most of the file, which over a slow share took many seconds. Even
    // one manual's take a few round trips there, so the pointer tells of the wait.
    setCursor(Qt::WaitCursor);
    // The guard restores the pointer however the method ends, including on an exception.
    const auto pointer = qScopeGuard([this] { unsetCursor(); });
    const QString manualId = TreeViewAdapter::tag(node).toString();
    const std::shared_ptr<Recordset> contents = session().Manual()->Contents(manualId, true, false);
    // The columns are looked up once and then read by index for each row.
    const int documentColumn = contents->indexOf(QStringLiteral("DocumentID"));
    const int numberColumn = contents->indexOf(QStringLiteral("DocumentNumber"));
    const int titleColumn = contents->indexOf(QStringLiteral("DocumentTitle"));
    QList<QTreeWidgetItem *> documents;
    for (int row = 0; row < contents->RecordCount(); ++row) {
        const QString documentId = fieldText(contents->valueAt(row, documentColumn));
        // The key joins the document with its manual, so a document in two manuals gets two
        // different keys. The text joins the number and the title: number 12 and title "Safety"
        // give "12-Safety".
        QTreeWidgetItem *document = TreeViewManualsAndDocuments->newItem(
            documentNodeKey(documentId, manualId),
            fieldText(contents->valueAt(row, numberColumn)) % QLatin1Char('-') %
                fieldText(contents->valueAt(row, titleColumn)),
            DocumentImage);
        TreeViewAdapter::setTag(document, documentId);
        documents << document;
    }
    node->addChildren(documents);
    // After filling, the arrow stays only when there are children, so an empty manual loses it.
    node->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

bool frmManualList::openBranchKey(const QKeyEvent &key)
{
    // The keypad modifier is masked out, so keypad Enter counts, while Shift+Space, for example,
    // does not and goes to the tree.
    const bool opens =
        key.key() == Qt::Key_Space || key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
    QTreeWidgetItem *node = TreeViewManualsAndDocuments->currentItem();
    // Keys on a document node, or with no current node, also go to the tree.
    if (!opens || (key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || !node ||
        IsDocumentNode(node))
        return false;
    // The key is consumed: the manual's documents are read and its branch is opened, as a command.
    command([this, node] {
        ExpandNode(node);
        node->setExpanded(true);
        SetToolStates();
    });
    return true;
}

void frmManualList::RefreshTree()
{
    // Rebuilds every manual node closed, dropping any documents already read.
    if (m_list.hasRows())
        SetupTree(); // the manuals' documents are read again as they are opened
}

bool frmManualList::treeShown() const
{
    return nViewMode == ManualView::Tree;
}

QTreeWidgetItem *frmManualList::selectedNode() const
{
    // Null in grid view, so the tree's selection counts only while the tree is shown.
    return treeShown() ? TreeViewManualsAndDocuments->selectedItem() : nullptr;
}

void frmManualList::SetToolStates()
{
    const QTreeWidgetItem *node = selectedNode();
    const LoginProfile &profile = *session().DataServer()->Profile();
    // The states depend on the view, on whether the selection is a manual (true when nothing is
    // selected), on whether the "no manuals" label shows, on whether a caller is set and on
    // whether the user is a superuser or administrator, with the rights checked through the
    // session.
    const QHash<QString, ManualToolState> states = manualToolStates(
        {nViewMode, !IsDocumentNode(node), lblNoMans->isVisibleTo(this),
         m_list.frmCalled() != nullptr, profile.SuperUser() || profile.Administrator()},
        [this](eUserRight right) { return session().UserAccess(right); });
    // A tool named in several bands gets the same state in each; tools without a state are left as
    // they are.
    for (const BandSpec &band : bands()) {
        if (band.kind == BandKind::MenuBar)
            continue; // its "View" and "Help" open menus
        for (const ToolSpec &spec : band.tools) {
            const auto state = states.constFind(spec.name);
            if (state == states.constEnd())
                continue;
            QAction *action = barMain->tool(band.name, spec.name);
            action->setEnabled(state->enabled);
            action->setVisible(state->visible);
        }
    }
}

QString frmManualList::currentText(const QString &field) const
{
    // Reads the current record of the rows, which must not be null.
    return fieldText(m_list.rows()->value(field));
}

void frmManualList::AddToCaller(const QString &ManualID, const QString &ManualName)
{
    // Does nothing when no caller is set or the caller takes no manuals.
    if (auto *caller = m_list.pickTarget<ManualPickCallback>())
        caller->AddToManuals(ManualID, ManualName);
}

void frmManualList::addTo()
{
    // In grid view the current row is added; in tree view the selected manual is added, a selected
    // document beeps, and no selection does nothing.
    if (nViewMode == ManualView::List) {
        if (m_list.onRow())
            AddToCaller(currentText("ManualID"), currentText("ManualName"));
        return;
    }
    QTreeWidgetItem *node = selectedNode();
    if (!node)
        return;
    if (IsDocumentNode(node))
        m_program.messages().beep();
    else
        AddToCaller(TreeViewAdapter::tag(node).toString(), node->text(0));
}

void frmManualList::DeleteManual(const QString &ManualID)
{
    const std::shared_ptr<Recordset> &rows = m_list.rows();
    // In tree view the rows are moved to the manual by a search from the first row, since the
    // grid's current row need not be the selected node.
    if (treeShown()) {
        rows->MoveFirst();
        rows->Find(Criterion::equals(QStringLiteral("ManualID"), ManualID));
        // A manual that is in the tree but not in the rows loses only its node, with no question
        // asked and nothing deleted.
        if (rows->Eof()) {
            // In the tree but not among the rows: only the node goes.
            delete TreeViewManualsAndDocuments->findKey(manualNodeKey(ManualID));
            return;
        }
    }
    if (!m_list.onRow())
        return;
    // The question names the current row, which is the manual to be deleted.
    if (!ConfirmDelete(m_program, QStringLiteral("Are you sure you want to delete ") +
                                      currentText("ManualName") + QStringLiteral("?")))
        return;
    try {
        // The manual with its contents, copies and personal-list entries, as one change.
        m_list.deleteCurrent([&] { session().Manual()->Delete(ManualID); });
    } catch (const std::exception &error) {
        m_program.messages().tellError(error, ErrorDescription(error), MsgIcon::Critical, this);
        LoadManualList(true, 0); // the rows no longer match the database
        return;
    }
    // On success the view is rebuilt from the rows held, and the manual's node is removed from the
    // tree in case it was not rebuilt; deleting a null item does nothing.
    LoadManualList(false, 0);
    delete TreeViewManualsAndDocuments->findKey(manualNodeKey(ManualID));
}

std::optional<QString> frmManualList::selectedManual()
{
    // Null when there is no current row or no selected node; a selected document beeps and also
    // gives null.
    if (nViewMode == ManualView::List) {
        if (!m_list.onRow())
            return std::nullopt;
        return currentText("ManualID");
    }
    QTreeWidgetItem *node = selectedNode();
    if (!node)
        return std::nullopt;
    if (IsDocumentNode(node)) {
        m_program.messages().beep();
        return std::nullopt;
    }
    return TreeViewAdapter::tag(node).toString();
}

void frmManualList::deleteSelected()
{
    const std::optional<QString> id = selectedManual();
    // The right is checked only when there is a selection, so an empty selection gives no message.
    if (!id || !CheckRight(m_program, this, urDeleteManual,
                           QStringLiteral("You do not have the right to delete manuals")))
        return;
    DeleteManual(*id);
    // In tree view the list is read again; in grid view only the tree is rebuilt from the rows.
    if (nViewMode == ManualView::Tree)
        LoadManualList(true, 1);
    else
        RefreshTree();
}

void frmManualList::viewManual()
{
    const std::optional<QString> id = selectedManual();
    if (id && CheckRight(m_program, this, urViewManualdetail,
                         QStringLiteral("You do not have the right to view manual details")))
        ShowManual(m_program, *id, m_list.rows());
}

void frmManualList::openDocument()
{
    QTreeWidgetItem *node = selectedNode();
    // Only a document node can be opened; anything else beeps.
    if (!IsDocumentNode(node)) {
        m_program.messages().beep();
        return;
    }
    // The file to open is the document's "Location" value, read through the data server.
    const QVariant location =
        session().Document()->Value(TreeViewAdapter::tag(node).toString(), "Location");
    ShellOpenFile(m_program, this, fieldText(location), true);
}

void frmManualList::viewDocument()
{
    QTreeWidgetItem *node = selectedNode();
    if (!IsDocumentNode(node)) {
        m_program.messages().beep();
        return;
    }
    // Does the same as a double-click on the node.
    treeDoubleClicked(node);
}

void frmManualList::treeDoubleClicked(QTreeWidgetItem *node)
{
    // A document opens over its manual's contents, for those who may see documents; anyone
    // else is told why nothing opens.
    if (!IsDocumentNode(node) || !node->parent() ||
        !CheckRight(m_program, this, urviewdocumentdetail,
                    QStringLiteral("You do not have the right to view document details")))
        return;
    // The parent's tag is the manual, whose contents go to the document window for browsing.
    const QString manualId = TreeViewAdapter::tag(node->parent()).toString();
    ShowDocument(m_program, TreeViewAdapter::tag(node).toString(),
                 session().Manual()->Contents(manualId, true, false), 0);
}

void frmManualList::startTreeDrag(QTreeWidgetItem *node)
{
    // Only manual nodes can be dragged, with their ManualID and name as shown.
    if (node && !IsDocumentNode(node))
        StartRecordDrag(m_program, this,
                        {DragState::Manual, TreeViewAdapter::tag(node).toString(), node->text(0)},
                        Label1);
}

void frmManualList::addManual()
{
    if (!CheckRight(m_program, this, urCreateNewManual,
                    QStringLiteral("You do not have the right to create manuals")))
        return;
    NewManual(m_program, m_list.rows());
    // With nothing shown before, the list is shown in the grid; the new manual's window is opened
    // only if rows then appear.
    if (nViewMode == ManualView::Nothing) {
        // Showing the grid closes the manual windows: the new manual's opens again after it.
        LoadManualList(false, int(ManualView::List));
        if (nViewMode == ManualView::List)
            ShowManual(m_program, currentText("ManualID"), m_list.rows());
    }
    RefreshTree();
}

void frmManualList::openQueryWriter()
{
    if (!CheckRight(m_program, this, urCreateNewManualQuery,
                    QStringLiteral("You do not have the right to create manual queries")))
        return;
    // The query writer gets a copy, so m_list.nQueryID is not changed here.
    qint32 queryId = m_list.nQueryID;
    ShowManualQuery(m_program, queryId);
}

void frmManualList::SortGrid(bool bDescending)
{
    int first = -1;
    const std::optional<QString> clause =
        m_list.sortClause(SelectedColumnRange(*gridManuals, &first), bDescending);
    // No sort clause means the selection holds a memo field; the user is told and nothing changes.
    if (!clause) {
        m_program.messages().beep();
        m_program.messages().inform(QStringLiteral("Cannot sort on memo fields"),
                                    MsgIcon::Exclamation, this);
        return;
    }
    // The grid's current cell is moved to the first sorted column on the current row before the
    // rows are read again.
    if (first >= 0 && m_list.onRow())
        gridManuals->setCurrentIndex(gridManuals->model()->index(m_list.rows()->position(), first));
    m_list.cSortOrder = *clause;
    LoadManualList(true, 0);
    // The new sort order is announced to screen readers.
    Announce(*this, SortedText(*gridManuals, m_list.cSortOrder));
}

void frmManualList::QuickFindGrid(const QString &cText)
{
    // Highlights the text only when a matching manual was found.
    if (m_list.find(manualSearchCriterion(cText), m_program.messages()))
        ShowFoundText(*gridManuals, cText);
}

QString frmManualList::listName() const
{
    // A configured label "Manual" gives "Manual List".
    return session().Manual()->DataServer()->Config()->Label("Manual") + QStringLiteral(" List");
}

void frmManualList::printme(bool bPreview)
{
    PrintGrid(m_program, *gridManuals, QStringLiteral("Manuals"),
              GridReportTitle(listName(), comboquerys->currentText()), bPreview);
}

const QHash<QString, frmManualList::Handler> &frmManualList::commands()
{
    using W = frmManualList;
    // Built once, on the first call. The keys are tool names, matched whatever band the click came
    // from.
    static const QHash<QString, Handler> table = {
        {"Tree View", [](W &w, QAction *) { w.LoadManualList(false, int(ManualView::Tree)); }},
        {"List View", [](W &w, QAction *) { w.LoadManualList(false, int(ManualView::List)); }},
        {"Add to", [](W &w, QAction *) { w.addTo(); }},
        {"Open Document", [](W &w, QAction *) { w.openDocument(); }},
        {"Edit", [](W &w, QAction *) { w.viewDocument(); }},
        {"Add", [](W &w, QAction *) { w.addManual(); }},
        {"Delete", [](W &w, QAction *) { w.deleteSelected(); }},
        {"View", [](W &w, QAction *) { w.viewManual(); }},
        {"SortA", [](W &w, QAction *) { w.SortGrid(false); }},
        {"SortD", [](W &w, QAction *) { w.SortGrid(true); }},
        {"Query", [](W &w, QAction *) { w.openQueryWriter(); }},
        {"Find",
         [](W &w, QAction *) {
             // Find opens only when there are rows to search.
             if (w.m_list.hasRows())
                 ShowFind(w.m_program, w.m_list.rows(), *w.gridManuals);
         }},
        {"Reset Grid Layout",
         [](W &w, QAction *) {
             w.m_fitColumns = false; // the reset widths are the ones to keep
             ResetGridLayout(*w.gridManuals);
         }},
        {"Print", [](W &w, QAction *) { w.printme(false); }},
        {"Preview", [](W &w, QAction *) { w.printme(true); }},
        {"Refresh",
         [](W &w, QAction *) {
             // Refresh rebuilds the view from the rows held, without reading them again.
             w.LoadManualList(false, 0);
             Announce(w, QStringLiteral("List refreshed"));
         }},
        {"AutoReport",
         [](W &w, QAction *action) {
             QString firstDate;
             QString lastDate;
             // The report runs with the help context of the action clicked, the list's sort order
             // and its query.
             PrintReport(w.m_program, CommandBar::helpContext(action), w.m_list.cSortOrder, {}, 0,
                         {}, 0, {}, w.m_list.nQueryID, 0, firstDate, lastDate, {}, false);
         }},
    };
    return table;
}

void frmManualList::barMain_ToolClick(const QString &, const QString &tool, QAction *action)
{
    // The band is ignored, so a tool name runs the same handler from every band.
    RunListTool(m_program, *this, bBusy, StatusBar1, tool, action, helpContextId, commands());
}

void frmManualList::command(const std::function<void()> &command)
{
    // Shares bBusy with RunListTool, so a command started while another runs joins it.
    CommandScope::runOrJoin(*this, bBusy, m_program.messages(), StatusBar1, command);
}

void frmManualList::keyPressEvent(QKeyEvent *event)
{
    // The command bar gets keys first, for its shortcuts; keys it leaves go to the default
    // handling.
    if (!barMain->keyDown(*event))
        QMainWindow::keyPressEvent(event);
}

bool frmManualList::eventFilter(QObject *watched, QEvent *event)
{
    // Every key press on the tree goes to openBranchKey, which decides whether the tree still gets
    // it.
    if (watched == TreeViewManualsAndDocuments && event->type() == QEvent::KeyPress)
        return openBranchKey(static_cast<const QKeyEvent &>(*event));
    if (watched != lblNoQuerysCreate || !ActivatesLink(*event))
        return false;
    // Activating the link label opens the query writer as a command.
    command([this] { openQueryWriter(); });
    return true;
}

void frmManualList::closeEvent(QCloseEvent *event)
{
    try {
        SaveFormPosition(m_program, this);
        // Stores the layout and sort only when rows were read; the chosen query is stored either
        // way.
        if (m_list.rows())
            m_list.storeLayoutAndSort(gridLayout());
        m_list.storeQuery();
    } catch (const std::exception &error) {
        m_program.messages().tellError(error, ErrorDescription(error), MsgIcon::Critical, this);
    }
    // Accepting the close lets the window, which is deleted on close, go; it is hidden before
    // CheckExit runs.
    event->accept();
    hide();
    CheckExit(m_program);
}
