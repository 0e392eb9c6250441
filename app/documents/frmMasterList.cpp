/*
 * Runs the master document list: a grid bound to the Documents recordset of the selected query, a
 * command bar built from the band table, and labels that take the grid's place when there is no
 * query or no document. The constructor builds the controls, then loads inside a CommandScope: the
 * profile, the query combo, the documents, the report tools and the captions. LoadDocuments runs
 * readDocuments through ReadListRows to choose the state, then showDocuments to bind and lay out
 * the grid. Tool clicks go by name through the commands table. Other commands run through
 * CommandScope::runOrJoin with the shared bCommandBusy flag.
 */
#include "app/documents/frmMasterList.h"

#include "app/common/DesktopCommands.h"
#include "app/common/DragState.h"
#include "app/common/ErrorText.h"
#include "app/common/GridLayout.h"
#include "app/common/ListEntries.h"
#include "app/common/ListWindows.h"
#include "app/common/Openers.h"
#include "app/common/PickCallbacks.h"
#include "app/common/Program.h"
#include "app/common/ProgramEnd.h"
#include "app/common/WindowHelpers.h"
#include "app/common/frmFind.h"
#include "app/common/frmGetInfo.h"
#include "app/documents/DocumentListTools.h"
#include "app/reports/GridReport.h"
#include "app/reports/PrintReport.h"
#include "app/reports/ReportTools.h"
#include "dataserver/vuvIVU.h"
#include "dataserver/vuvIVUManual.h"
#include "dataserver/vuvIVURevision.h"
#include "dataserver/vuvIvuDocument.h"
#include "outside/redoda/DataConfig.h"
#include "outside/redoda/DataConnection.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/riRozaVaroze.h"
#include "outside/utilities/Utilities.h"
#include "platform/data/Recordset.h"
#include "platform/data/Value.h"
#include "platform/ui/AccessKeys.h"
#include "platform/ui/CommandBar.h"
#include "platform/ui/CommandScope.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/RecordsetGrid.h"
#include "platform/ui/RecordsetTableModel.h"
#include "platform/ui/ScreenReader.h"
#include "platform/ui/StatusPanels.h"
#include "platform/ui/ToolKeys.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>

namespace {

const QString windowCaption = QStringLiteral("Tessivo - Master List");
constexpr int helpContextId = 21;

// The toolbar band that holds the query combo. Both window placement and the query tool loading
// are given it.
const QString toolBand = QStringLiteral("Band2");
const QString querySelect = QStringLiteral("QuerySelect");

using namespace ToolTable;

/// The fields the grid shows, in table order; every other field of `Documents` stays in the
/// recordset only.
const QStringList shownFields = {
    QStringLiteral("DocumentNumber"), QStringLiteral("DocumentTitle"),
    QStringLiteral("RevisionLevel"),  QStringLiteral("EffectiveDate"),
    QStringLiteral("DocUser1"),       QStringLiteral("DocUser2"),
    QStringLiteral("DocUser3"),       QStringLiteral("DocUser4"),
    QStringLiteral("DocumentNotes"),  QStringLiteral("Location"),
};

/// The tools of the row and column popups.
QList<ToolSpec> popupTools()
{
    // Called once for each popup band, so bndPopup and bndColPopup each get their own tools under
    // the same names.
    return {
        tool("Open Document"),
        tool("New", "New Document"),
        tool("View", "View Document"),
        tool("Delete", "Delete Document"),
        group(tool("SortA", "Sort Ascending")),
        tool("SortD", "Sort Descending"),
        group(tool("Reset Grid Layout")),
    };
}

/// The bands of the window's command bar, as the window is designed.
QList<BandSpec> bands()
{
    // Tool names are lookup keys. The commands table, EnableDocumentTools, SetFrmCalled and
    // captionTools find tools by them, so "Add to Personal " must keep its trailing space
    // everywhere. EnableDocumentTools calls this again to walk the names.
    return {
        {"MnuBand1",
         BandKind::MenuBar,
         {opener("mnuFile", "&File", "bndFile"), opener("mnuTools", "&Tools", "bndTools"),
          opener("View", "&View", "bndView"), opener("Help", "&Help", "bndHelp")}},
        {"Band2",
         BandKind::ToolBar,
         {
             tool("Open Document", "Open Document", "Open the selected document"),
             tool("Add to Personal ", "Add to Personal",
                  "Add selected document to your list of Personal Documents"),
             group(tool("New", "New", "Create a new document")),
             tool("View", "View", "View the selected document's information"),
             tool("Delete", "Delete", "Delete the currently selected document"),
             group(tool("Print", "Print", "Print the document list")),
             tool("Preview", "Preview", "Preview the document list"),
             group(tool("Find", "Find", "Find a document")),
             tool("SortA", "Sort Ascending", "Sort selected column in ascending order"),
             tool("SortD", "Sort Descending", "Sort the selected column in descending order"),
             group(tool("Query", "Query", "Open the Document Query Editor")),
             ToolSpec{"QuerySelect",
                      {},
                      "Set the current query to use for the document list",
                      {},
                      ToolKind::Combo},
             group(tool("Help")),
         }},
        ListFileBand(),
        AdministrativeToolsBand(),
        {"bndTools",
         BandKind::Popup,
         {tool("Open Document", "&Open Document"), tool("Add to Personal ", "&Add to Personal"),
          group(tool("New", "New Document")), tool("View", "View Document"),
          tool("Delete", "Delete Document"), opener("Reports", "&Reports", "bndReports", true),
          group(tool("Query", "&Query"))}},
        {"bndReports", BandKind::Popup, {}},
        {"bndView",
         BandKind::Popup,
         {tool("Manual List", "&Manual List"), tool("User List", "&User List"),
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
         {howDoI("Create a query?", 72), howDoI("Find a document?", 44),
          howDoI("View document information?", 39), howDoI("Sort on multiple columns", 69),
          howDoI("Move grid columns", 68), howDoI("Change grid column widths", 66),
          howDoI("Change grid row heights", 67)}},
        {"bndSupport",
         BandKind::Popup,
         {tool("How to contact support"), tool("Web Intranet Support"),
          tool("Technical Support Request")}},
        {"bndPopup", BandKind::Popup, popupTools()},
        {"bndColPopup", BandKind::Popup, popupTools()},
        // No menu opens this band in the document list.
        {"bndDatabase",
         BandKind::Popup,
         {tool("New Database"), tool("Repair Database"), tool("Compact Database")}},
    };
}

} // namespace

frmMasterList::frmMasterList(Program &program, QWidget *parent)
    : QMainWindow(parent), m_program(program),
      m_list({QStringLiteral("Documents"), QStringLiteral("DocQueryID"),
              QStringLiteral("DocSettings"), QStringLiteral("DocumentTitle")},
             session().DataServer()->Profile(), session().DataServer()->Connection()->database())
{
    setObjectName(QStringLiteral("frmMasterList"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(windowCaption);
    buildControls();
    {
        CommandScope scope(*this, bCommandBusy, m_program.messages(), StatusBar1);
        // m_loaded is true only when the first load finished without an error that the scope
        // caught.
        m_loaded = scope.run([this] { loadData(); });
    }
    // Placed after loading, with a default size of 900 by 540 when nothing is stored.
    PlaceListWindow(m_program, *this, *barMain, toolBand, {900, 540});
    StatusBar1->setText(1, QStringLiteral("Ready"));
    StatusBar1->setText(2, session().DataServer()->Profile()->UserName());
}

frmMasterList::~frmMasterList() = default;

vuvIVU &frmMasterList::session() const
{
    return *m_program.oZAD;
}

void frmMasterList::buildControls()
{
    barMain = new CommandBar(*this, bands());
    barMain->setToolKeys(QStringLiteral("New"), desktopKeys(QKeySequence::New));
    connect(barMain, &CommandBar::toolClicked, this, &frmMasterList::barMain_ToolClick);
    // Only the query combo raises comboChanged here, so its band and tool names are ignored.
    connect(barMain, &CommandBar::comboChanged, this,
            [this](const QString &, const QString &, int index) { QuerySelect_Change(index); });

    const ListWindowParts parts = AddListWindowParts(*this, "comboFilters");
    comboFilters = parts.queryIds;
    Label1 = parts.dragCarrier;
    StatusBar1 = parts.status;

    auto *centre = new QWidget(this);
    auto *layout = new QGridLayout(centre);
    layout->setContentsMargins(0, 0, 0, 0);

    TDBGrid1 = AddListGrid(
        m_program, *barMain, *layout,
        {"TDBGrid1", QStringLiteral("bndPopup"), QStringLiteral("bndColPopup"),
         [this]() -> DragState {
             // A drag from the grid carries the current row's DocumentID and title as a document.
             return {DragState::Document, currentText("DocumentID"), currentText("DocumentTitle")};
         }},
        Label1);
    TDBGrid1->setAccessibleName(QStringLiteral("Master List"));
    GiveSortKeys(*barMain, QStringLiteral("bndPopup"), QStringLiteral("SortA"),
                 QStringLiteral("SortD"), *TDBGrid1);
    // The window filters the grid's keys, so Delete and Insert reach eventFilter.
    TDBGrid1->installEventFilter(this);
    connect(TDBGrid1, &QTableView::doubleClicked, this, [this] {
        command([this] {
            // A double-click opens the document only on a row and with the view-detail right.
            // Otherwise it does nothing, with no beep.
            if (m_list.onRow() && session().UserAccess(urviewdocumentdetail))
                ShowDocument(m_program, currentText("DocumentID"), m_list.rows(), hWnd());
        });
    });

    const auto makeLabel = [&](const char *name, const QString &text) {
        return AddStateLabel(centre, layout, name, text);
    };
    lblNoDocs = makeLabel("lblNoDocs", "The selected query has returned no documents.  ");
    lblNoQUeryAdministrator = makeLabel(
        "lblNoQUeryAdministrator", "There are no queries available to you.  Please contact your "
                                   "administrator about making queries available.");
    lblNoQueryCreate =
        makeLabel("lblNoQueryCreate",
                  "There are no queries available to you.  To create a new query click HERE. ");
    // The label is the way to the query writer: a click or, with the focus on it, a key.
    MakeLinkLabel(*lblNoQueryCreate, *this);
    setCentralWidget(centre);
}

void frmMasterList::loadData()
{
    // The profile is read first. The query combo then starts from m_list.nQueryID, and the
    // documents load for the query it keeps.
    m_list.readProfile();
    LoadQueryCombo();
    LoadDocuments(true);
    Handlerights();
    LoadReportTools(*barMain, session(), ReportWindow::DocumentList);
    captionTools();
}

// Does nothing. Tool states come from EnableDocumentTools instead.
void frmMasterList::Handlerights() {}

// With Document configured as "Record", for example, the four tools in bndTools and bndPopup read
// "Open Record", "New Record", "View Record" and "Delete Record".
void frmMasterList::captionTools()
{
    // The captions as configured, ampersands and all, in the menus' texts.
    const QString document =
        controlText(session().Document()->DataServer()->Config()->Label("Document"));
    const QStringList verbs = {QStringLiteral("Open Document"), QStringLiteral("New"),
                               QStringLiteral("View"), QStringLiteral("Delete")};
    const QStringList words = {QStringLiteral("Open "), QStringLiteral("New "),
                               QStringLiteral("View "), QStringLiteral("Delete ")};
    for (const QString &band : {QStringLiteral("bndTools"), QStringLiteral("bndPopup")}) {
        for (int i = 0; i < verbs.size(); ++i)
            barMain->setToolCaption(band, verbs.at(i), words.at(i) + document);
    }
    barMain->setToolCaption("bndView", "Manual List",
                            manualListCaption(controlText(
                                session().Manual()->DataServer()->Config()->Label("Manual"))));
}

void frmMasterList::LoadQueryCombo()
{
    // LoadQueryTool gives back the query ID that is now selected, which may not be the one passed
    // in.
    m_list.nQueryID = LoadQueryTool(*barMain, toolBand, querySelect, *comboFilters,
                                    *session().Document()->DataServer(), m_list.nQueryID);
}

void frmMasterList::QuerySelect_Change(int index)
{
    // A negative index means the combo has no selection, and nothing is reloaded.
    if (index < 0)
        return;
    command([this, index] {
        comboFilters->setCurrentIndex(index);
        m_list.nQueryID = comboFilters->itemData(index).toInt();
        LoadDocuments(true);
    });
}

// The name argument is ignored. The combo is rebuilt so that it can show the new query before the
// documents are read.
void frmMasterList::SetQuery(const QString &, qint32 QueryID)
{
    m_list.nQueryID = QueryID;
    LoadQueryCombo();
    LoadDocuments(true);
}

// A null label hides every state label. The grid is always hidden here, and only showDocuments
// shows it again.
void frmMasterList::showState(QLabel *label)
{
    TDBGrid1->hide();
    for (QLabel *each : {lblNoDocs, lblNoQUeryAdministrator, lblNoQueryCreate})
        each->setVisible(each == label);
}

void frmMasterList::LoadDocuments(bool requery)
{
    // Captures the grid's focus state so that it can be restored after the reload hides and shows
    // the grid.
    const ListFocus focus({TDBGrid1});
    const int rememberedColumn = TDBGrid1->currentIndex().column();
    // Bundles what ReadListRows needs. The first lambda empties the list on failure, the second
    // rebuilds the query combo, and the third reloads again with a requery.
    const ListLoad load{m_list,
                        *barMain,
                        toolBand,
                        querySelect,
                        *comboFilters,
                        {TDBGrid1, lblNoDocs, lblNoQUeryAdministrator, lblNoQueryCreate},
                        [this] {
                            // The list shows no documents; the command that loads it tells why.
                            m_list.setRows(nullptr);
                            TDBGrid1->setRecordset(nullptr);
                            showState(lblNoDocs);
                            EnableDocumentTools(false);
                        },
                        [this] { LoadQueryCombo(); },
                        [this] { LoadDocuments(true); }};
    // The grid is shown only when readDocuments chose to show documents and ReadListRows let the
    // read through.
    if (ReadListRows(load, [&] { return readDocuments(requery); }))
        showDocuments(rememberedColumn);
}

// Returns false when there is no query in the combo or none is selected. Each case shows its label
// and disables the document tools.
bool frmMasterList::readDocuments(bool requery)
{
    if (TDBGrid1->isHidden())
        showState(nullptr);
    // Document windows opened from this window, found by hWnd, are unloaded before the rows are
    // replaced.
    UnloadDocumentWindows(m_program, hWnd());
    // The layout of the rows now shown is stored before they go, so that showDocuments can lay out
    // the new rows the same way.
    if (m_list.rows())
        m_list.storeLayout(GetGridLayout(*TDBGrid1));

    if (barMain->comboItems(toolBand, querySelect).isEmpty()) {
        // Users who may create queries see the label that links to the query writer. Others see
        // the one that sends them to the administrator.
        showState(session().UserAccess(urCreateNewdocumentquery) ? lblNoQueryCreate
                                                                 : lblNoQUeryAdministrator);
        EnableDocumentTools(false);
        return false;
    }
    if (barMain->comboIndex(toolBand, querySelect) < 0) {
        showState(lblNoDocs);
        EnableDocumentTools(false);
        return false;
    }

    TDBGrid1->hide();
    // With requery false, the rows already held are shown again. newDocument relies on this when
    // the list has just its new record.
    if (requery) {
        QString sortFields = m_list.cSortOrder;
        QString criteria;
        QString fields;
        const std::shared_ptr<Recordset> rows =
            session().Document()->Records(m_list.nQueryID, sortFields, criteria, fields);
        // Records may rewrite the sort fields, so the sort order kept is the one it returns.
        m_list.cSortOrder = sortFields;
        m_list.setRows(rows);
    }
    return true;
}

void frmMasterList::showDocuments(int column)
{
    TDBGrid1->setRecordset(m_list.rows());
    // The columns are fixed for an empty list too, so that the layout stored from it is the
    // one the grid shows with documents.
    if (m_list.rows())
        FixupGrid();
    const QString layout = m_list.storedLayout();
    SetGridLayout(*TDBGrid1, layout);
    // Columns are sized to their contents only when there is no stored layout.
    if (layout.isEmpty())
        TDBGrid1->resizeColumnsToContents(); // a first look without a stored layout
    if (!m_list.hasRows()) {
        showState(lblNoDocs);
        EnableDocumentTools(false);
        return;
    }
    showState(nullptr);
    EnableDocumentTools(true);
    TDBGrid1->show();
    // A position before the first row, which is negative, is shown as row 0.
    const int row = std::max(m_list.rows()->position(), 0);
    // Column 1 is made current first, then the remembered column. A value of -1, or one past the
    // last column, is skipped. With nothing remembered, column 1 stays current, and NoUpdate
    // leaves the selection as it was.
    for (const int each : {1, column}) {
        if (each >= 0 && each < TDBGrid1->recordsetModel()->columnCount())
            TDBGrid1->selectionModel()->setCurrentIndex(
                TDBGrid1->recordsetModel()->index(row, each), QItemSelectionModel::NoUpdate);
    }
}

void frmMasterList::FixupGrid()
{
    const std::shared_ptr<Recordset> &rows = m_list.rows();
    // Removes by name every recordset field not in shownFields. The names are compared without
    // regard to case.
    for (int field = rows->FieldCount() - 1; field >= 0; --field) {
        const QString name = rows->fieldInfo(field).name;
        if (!shownFields.contains(name, Qt::CaseInsensitive))
            TDBGrid1->removeColumn(name);
    }
    DataConfig &documentLabels = *session().Document()->DataServer()->Config();
    DataConfig &revisionLabels = *session().Revision()->DataServer()->Config();
    RecordsetTableModel &model = *TDBGrid1->recordsetModel();
    for (int column = 0; column < model.columnCount(); ++column) {
        const QString field = model.field(column);
        QString caption = field;
        // RevisionLevel and EffectiveDate take the revision labels. Location keeps its field name.
        // Every other column takes the document label.
        if (field.compare("RevisionLevel", Qt::CaseInsensitive) == 0 ||
            field.compare("EffectiveDate", Qt::CaseInsensitive) == 0)
            caption = revisionLabels.Label(field);
        else if (field.compare("Location", Qt::CaseInsensitive) != 0)
            caption = documentLabels.Label(field);
        model.setHeaderData(column, Qt::Horizontal, caption);
    }
}

void frmMasterList::EnableDocumentTools(bool records)
{
    const LoginProfile &profile = *session().DataServer()->Profile();
    // The states are keyed by tool name and built from whether there are rows, whether a recordset
    // is held, whether a caller is picking, and whether the user is a super user or administrator.
    const QHash<QString, bool> states =
        documentToolStates({records, m_list.rows() != nullptr, m_list.frmCalled() != nullptr,
                            profile.SuperUser() || profile.Administrator()},
                           [this](eUserRight right) { return session().UserAccess(right); });
    for (const BandSpec &band : bands()) {
        if (band.kind == BandKind::MenuBar)
            continue; // its "View" and "Help" open menus
        // A tool missing from states keeps its current enabled state.
        for (const ToolSpec &spec : band.tools) {
            if (states.contains(spec.name))
                barMain->tool(band.name, spec.name)->setEnabled(states.value(spec.name));
        }
    }
}

void frmMasterList::SortGrid(bool descending)
{
    // sortClause gives no clause when the selected columns include a memo field, and the list is
    // then left as it is.
    const std::optional<QString> clause =
        m_list.sortClause(SelectedColumnRange(*TDBGrid1), descending);
    if (!clause) {
        m_program.messages().beep();
        m_program.messages().inform(QStringLiteral("Cannot sort on memo fields"),
                                    MsgIcon::Exclamation, this);
        return;
    }
    m_list.cSortOrder = *clause;
    LoadDocuments(true);
    // The new sort is announced after the reload, for screen reader users.
    Announce(*this, SortedText(*TDBGrid1, m_list.cSortOrder));
}

void frmMasterList::SetFrmCalled(QWidget *caller, const QString &prompt)
{
    m_list.setCaller(caller, prompt);
    QAction *pick = barMain->tool(toolBand, "Add to Personal ");
    pick->setToolTip(prompt);
    // A prompt of only spaces counts as empty. Add to Personal is then disabled in both the
    // toolbar and the Tools menu.
    const bool picking = !prompt.trimmed().isEmpty();
    pick->setEnabled(picking);
    barMain->tool("bndTools", "Add to Personal ")->setEnabled(picking);
}

void frmMasterList::AddTo(const QString &DocumentID, const QString &title)
{
    // When there is no caller, or the caller is not a DocumentPickCallback, nothing happens.
    if (auto *caller = m_list.pickTarget<DocumentPickCallback>())
        caller->AddToDocuments(DocumentID, title);
}

// Uses the current column, or else the leftmost visible column by screen position. It returns 0
// when every column is hidden.
int frmMasterList::currentColumn() const
{
    const int current = TDBGrid1->currentIndex().column();
    if (current >= 0)
        return current;
    const QHeaderView &header = *TDBGrid1->horizontalHeader();
    for (int position = 0; position < header.count(); ++position) {
        if (!header.isSectionHidden(header.logicalIndex(position)))
            return header.logicalIndex(position);
    }
    return 0;
}

void frmMasterList::Find(const QString &text)
{
    if (!m_list.hasRows())
        return;
    const RecordsetTableModel &model = *TDBGrid1->recordsetModel();
    const QString field = model.field(currentColumn());
    // Searches the current column for cells containing the text. The row is highlighted only when
    // m_list.find reports a match.
    if (!m_list.find(Utilities::SearchCriterion(field, Utilities::SearchMatch::Contains, text),
                     m_program.messages()))
        return;
    ShowFoundText(*TDBGrid1, text);
}

void frmMasterList::SetHeader(int column)
{
    RecordsetTableModel &model = *TDBGrid1->recordsetModel();
    QString heading;
    // The heading changes only when GetInfo returns true. The current heading is offered as the
    // starting text.
    if (GetInfo(m_program, heading, QStringLiteral("Change Column Heading"),
                QStringLiteral("Please enter the heading you would like for this column"),
                model.headerData(column, Qt::Horizontal).toString(), 50))
        model.setHeaderData(column, Qt::Horizontal, heading);
}

void frmMasterList::HideColumn(int column)
{
    TDBGrid1->setColumnHidden(column, true);
}

void frmMasterList::printme(bool preview)
{
    PrintGrid(m_program, *TDBGrid1, QStringLiteral("Documents"),
              GridReportTitle(QStringLiteral("Master List"), comboFilters->currentText()), preview);
}

QString frmMasterList::currentText(const QString &field) const
{
    // Reads the recordset's current row, so rows must not be null when this is called.
    return fieldText(m_list.rows()->value(field));
}

void frmMasterList::DeleteDocument()
{
    // Does nothing when the grid is hidden or no row is current.
    if (TDBGrid1->isHidden() || !m_list.onRow())
        return;
    if (!allowed(urdeletedocument, QStringLiteral("You do not have the right to delete documents")))
        return;
    const QString id = currentText("DocumentID");
    if (!ConfirmDelete(m_program, QStringLiteral("Are you sure you want to delete ") +
                                      currentText("DocumentTitle") + QStringLiteral("?")))
        return;
    bool remain = false;
    try {
        // deleteCurrent reports whether rows remain after the delete. If the data server throws,
        // the error is told and the list is read again from the query.
        remain = m_list.deleteCurrent([&] { session().Document()->Delete(id, false); });
    } catch (const std::exception &error) {
        m_program.messages().tellError(error, ErrorDescription(error), MsgIcon::Critical, this);
        LoadDocuments(true);
        return;
    }
    if (!remain) {
        showState(lblNoDocs);
        EnableDocumentTools(false);
    }
    // Open document windows are unloaded after a delete, because they may show the deleted record.
    UnloadDocumentWindows(m_program, hWnd());
}

bool frmMasterList::allowed(eUserRight right, const QString &refusal)
{
    return CheckRight(m_program, this, right, refusal);
}

void frmMasterList::newDocument(bool reload)
{
    if (!allowed(urCreateNewDocument,
                 QStringLiteral("You do not have the right to create documents")))
        return;
    NewDocument(m_program, m_list.rows());
    // When the list held exactly one record after NewDocument, it is shown again without a
    // requery. The Insert key passes false and skips this.
    if (reload && m_list.rows() && m_list.rows()->RecordCount() == 1)
        LoadDocuments(false);
}

void frmMasterList::viewDocument()
{
    if (!m_list.onRow()) {
        m_program.messages().beep();
        return;
    }
    if (allowed(urviewdocumentdetail,
                QStringLiteral("You do not have the right to view document details")))
        ShowDocument(m_program, currentText("DocumentID"), m_list.rows(), hWnd());
}

void frmMasterList::openDocument()
{
    if (!m_list.onRow()) {
        m_program.messages().beep();
        return;
    }
    // The location is read from the data server by ID, not from the grid's Location column.
    const QVariant location =
        session().Document()->Value(currentText("DocumentID"), QStringLiteral("Location"));
    ShellOpenFile(m_program, this, fieldText(location), true);
}

void frmMasterList::openQueryWriter()
{
    if (allowed(urCreateNewdocumentquery,
                QStringLiteral("You do not have the right to create document queries")))
        ShowDocumentQuery(m_program, m_list.nQueryID);
}

void frmMasterList::addToPersonal()
{
    if (m_list.onRow())
        AddTo(currentText("DocumentID"), currentText("DocumentTitle"));
}

void frmMasterList::columnCommand(void (frmMasterList::*member)(int))
{
    // Acts on the leftmost selected column by screen position. With no column selected, it beeps.
    const QList<int> columns = SelectedColumns(*TDBGrid1);
    if (columns.isEmpty()) {
        m_program.messages().beep();
        return;
    }
    const QHeaderView &header = *TDBGrid1->horizontalHeader();
    (this->*member)(*std::min_element(columns.begin(), columns.end(), [&](int a, int b) {
        return header.visualIndex(a) < header.visualIndex(b);
    }));
}

const QHash<QString, frmMasterList::Handler> &frmMasterList::commands()
{
    using W = frmMasterList;
    // Built once and shared by every window. Each handler gets the window that received the click.
    static const QHash<QString, Handler> table = {
        {"New", [](W &w, QAction *) { w.newDocument(true); }},
        {"Delete", [](W &w, QAction *) { w.DeleteDocument(); }},
        {"View", [](W &w, QAction *) { w.viewDocument(); }},
        {"Print", [](W &w, QAction *) { w.printme(false); }},
        {"Preview", [](W &w, QAction *) { w.printme(true); }},
        {"Open Document", [](W &w, QAction *) { w.openDocument(); }},
        {"Query", [](W &w, QAction *) { w.openQueryWriter(); }},
        {"Add to Personal ", [](W &w, QAction *) { w.addToPersonal(); }},
        {"SortA", [](W &w, QAction *) { w.SortGrid(false); }},
        {"SortD", [](W &w, QAction *) { w.SortGrid(true); }},
        {"Hide", [](W &w, QAction *) { w.columnCommand(&W::HideColumn); }},
        {"Set Column Header", [](W &w, QAction *) { w.columnCommand(&W::SetHeader); }},
        {"AutoReport",
         [](W &w, QAction *action) {
             QString firstDate;
             QString lastDate;
             // The action's help context selects the report. The current sort order and query are
             // passed with it.
             PrintReport(w.m_program, CommandBar::helpContext(action), w.m_list.cSortOrder, {}, 0,
                         {}, w.m_list.nQueryID, {}, 0, 0, firstDate, lastDate, {}, false);
         }},
        {"Find", [](W &w, QAction *) { ShowFind(w.m_program, w.m_list.rows(), *w.TDBGrid1); }},
        {"Reset Grid Layout", [](W &w, QAction *) { ResetGridLayout(*w.TDBGrid1); }},
    };
    return table;
}

void frmMasterList::barMain_ToolClick(const QString &, const QString &tool, QAction *action)
{
    // RunListTool runs the handler for the tool's name from the table, under bCommandBusy.
    RunListTool(m_program, *this, bCommandBusy, StatusBar1, tool, action, helpContextId,
                commands());
}

void frmMasterList::command(const std::function<void()> &command)
{
    CommandScope::runOrJoin(*this, bCommandBusy, m_program.messages(), StatusBar1, command);
}

bool frmMasterList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lblNoQueryCreate) {
        // Events that do not activate the link pass on, so the label still paints and takes focus.
        if (!ActivatesLink(*event))
            return false;
        command([this] { openQueryWriter(); });
        return true;
    }
    if (watched == TDBGrid1 && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Only Delete and Insert with no modifier are taken. Every other key goes on to the grid.
        if (key->modifiers() == Qt::NoModifier && key->key() == Qt::Key_Delete) {
            command([this] { DeleteDocument(); });
            return true;
        }
        if (key->modifiers() == Qt::NoModifier && key->key() == Qt::Key_Insert) {
            command([this] { newDocument(false); });
            return true;
        }
        return false;
    }
    return false;
}

void frmMasterList::closeEvent(QCloseEvent *event)
{
    // An error while storing position, query or layout is told, but the window still closes.
    try {
        SaveFormPosition(m_program, this);
        m_list.storeQuery();
        if (m_list.rows())
            m_list.storeLayoutAndSort(GetGridLayout(*TDBGrid1));
    } catch (const std::exception &error) {
        m_program.messages().tellError(error, ErrorDescription(error), MsgIcon::Critical, this);
    }
    event->accept();
    hide();
    // Checked after the window is hidden, so the program can end when no other window is left.
    CheckExit(m_program);
}
