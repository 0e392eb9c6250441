/*
 * Main window listing the users that a chosen user query returns, in a recordset grid under a
 * command bar. The query combo and m_list.nQueryID decide which rows LoadUsers asks for. readUsers
 * fetches them, showUsers binds them to the grid, and FixupGrid trims and captions the columns,
 * while EnableCommands sets each tool from userToolStates. Tool clicks reach the static commands()
 * table through barMain_ToolClick, and other entry points wrap their work in command() with the
 * shared bInCommand flag. While another window is picking (SetFrmCalled), Add To and Enter on a
 * row hand the current user to that window.
 */
#include "app/users/frmUserList.h"

#include "app/common/DesktopCommands.h"
#include "app/common/DragState.h"
#include "app/common/ErrorText.h"
#include "app/common/GridLayout.h"
#include "app/common/ListControls.h"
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
#include "app/users/UserListTools.h"
#include "app/users/WorkgroupMembers.h"
#include "dataserver/vuvIVU.h"
#include "dataserver/vuvIVUManual.h"
#include "dataserver/vuvIVURevision.h"
#include "dataserver/vuvIvuDocument.h"
#include "dataserver/vuvIvuUser.h"
#include "outside/redoda/DataConfig.h"
#include "outside/redoda/DataConnection.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/riRozaVaroze.h"
#include "outside/utilities/Utilities.h"
#include "outside/vavuvi/UserServer.h"
#include "platform/data/DataError.h"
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
#include <QDrag>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <utility>

using namespace ToolTable;

namespace {

// Used both as the window title and as the base of the report title in printme.
const QString windowCaption = QStringLiteral("User List");
// Handed to RunListTool for the window's help.
constexpr int helpContextId = 25;

// LoadQueryCombo, readUsers and LoadUsers find the query combo of the command bar by this band
// name and the tool name below.
const QString toolBand = QStringLiteral("Standard");
const QString querySelect = QStringLiteral("QuerySelect");

/// The bands of the window's command bar, as the window is designed.
QList<BandSpec> bands()
{
    // Built anew on each call. EnableCommands walks this same list, so any tool added here outside
    // the menu bar gets its state from userToolStates when the map names it.
    return {
        {"mnuMain",
         BandKind::MenuBar,
         {opener("File", "&File", "mnuFile"), opener("Edit", "&Tools", "mnuEdit"),
          opener("View", "&View", "mnuView"), opener("Help", "&Help", "mnuHelp")}},
        {"Standard",
         BandKind::ToolBar,
         {
             tool("AddUser", "New", "Add a new user to the database"),
             tool("Edit", "Edit", "Edit user information"),
             tool("DeleteUser", "Delete", "Delete user from database"),
             group(tool("Add To", "Add To")),
             group(tool("Find", "Find", "Find a user in the list")),
             tool("SortAscending", "Sort Ascending", "Sort selected column(s) in ascending order"),
             tool("SortDescending", "Sort Descending",
                  "Sort selected column(s) in descending order"),
             group(tool("Query", "Query", "Open User Query Editor")),
             ToolSpec{"QuerySelect", {}, "Select a user query", {}, ToolKind::Combo},
             group(tool("Help")),
         }},
        {"mnuFile",
         BandKind::Popup,
         {tool("Open Database", "&Open Database"), tool("Close Database", "Close &Database"),
          tool("Login as new User", "&Login as new User"),
          opener("Administrative Tools", "&Administrative Tools", "bndAdmin", true),
          group(tool("PrintSetup", "Print &Setup...")), tool("Print", "&Print"),
          tool("Preview", "Print P&review"), group(tool("Close", "&Close Window")),
          tool("Exit", "E&xit")}},
        {"mnuEdit",
         BandKind::Popup,
         {tool("AddUser", "&New User"), tool("Edit", "&Edit User Record"),
          tool("DeleteUser", "De&lete User"), group(tool("Add To", "&Add To")),
          opener("Reports", "&Reports", "bndReports", true),
          group(tool("SortAscending", "&Sort Ascending")),
          tool("SortDescending", "Sort &Descending"), group(tool("Find", "&Find")),
          group(tool("Query", "&Query"))}},
        {"mnuView",
         BandKind::Popup,
         {tool("Master Document List", "&Document List"), tool("Manual List", "&Manual List"),
          tool("Personal List", "&Personal List")}},
        {"mnuHelp",
         BandKind::Popup,
         {tool("HelpContents", "Help &Contents"),
          tool("Search for a Help Topic", "&Search for a Help Topic"),
          opener("HowTo", "&How Do I...", "mnuHowTo"),
          ToolSpec{"Technical Support", "&Technical Support", "How to get technical support",
                   "mnuSupport"},
          group(tool("About", "&About Tessivo"))}},
        {"mnuHowTo",
         BandKind::Popup,
         {howDoI("Create a query?", 72), howDoI("Change workgroup users?", 52),
          howDoI("Change user access rights?", 120), howDoI("Change workgroup rights?", 53),
          howDoI("Find a user record?", 121), howDoI("View User information?", 122)}},
        {"mnuSupport",
         BandKind::Popup,
         {tool("How to contact support", {}, "Find out about all your Technical Support Options"),
          tool("Web Intranet Support", {}, "Get support on our dedicated Intranet"),
          tool("Technical Support Request", {}, "Technical support request form")}},
        AdministrativeToolsBand(),
        // No menu opens this band in the user list.
        {"bndDatabase",
         BandKind::Popup,
         {tool("New Database", "&New Database"), tool("Repair Database"),
          tool("Compact Database")}},
        {"bndReports", BandKind::Popup, {}},
        {"bndPopup",
         BandKind::Popup,
         {tool("AddUser", "&New User"), tool("Edit", "&Edit User Record"),
          tool("DeleteUser", "De&lete User"), group(tool("SortAscending", "&Sort Ascending")),
          tool("SortDescending", "Sort &Descending"),
          group(tool("Reset Grid Layout", "&Reset Grid Layout"))}},
    };
}

} // namespace

frmUserList::frmUserList(Program &program, QWidget *parent)
    : QMainWindow(parent), m_program(program),
      m_list({QStringLiteral("Users"), QStringLiteral("UserQueryID"),
              QStringLiteral("UserSettings"), QStringLiteral("UserName")},
             session().DataServer()->Profile(),
             session().MainUser()->DataServer()->Connection()->database())
{
    setObjectName(QStringLiteral("frmUserList"));
    // closeEvent accepts the close, so with this attribute Qt deletes the window once it is
    // closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(windowCaption);
    buildControls();
    // The list starts from query 1 before the profile is read inside command().
    m_list.nQueryID = 1;
    // Every tool starts disabled, and showUsers enables them once rows are shown.
    command([this] {
        m_list.readProfile();
        LoadReportBand();
        captionTools();
        EnableCommands(false);
    });
    PlaceListWindow(m_program, *this, *barMain, toolBand, {820, 480});
    StatusBar1->setText(1, QStringLiteral("Ready"));
    StatusBar1->setText(2, session().DataServer()->Profile()->UserName());
}

frmUserList::~frmUserList() = default;

vuvIVU &frmUserList::session() const
{
    return *m_program.oZAD;
}

void frmUserList::buildControls()
{
    barMain = new CommandBar(*this, bands());
    // The platform's New key sequence triggers AddUser.
    barMain->setToolKeys(QStringLiteral("AddUser"), desktopKeys(QKeySequence::New));
    connect(barMain, &CommandBar::toolClicked, this, &frmUserList::barMain_ToolClick);
    // The band and tool names are ignored, because the bar has only one combo, QuerySelect.
    connect(barMain, &CommandBar::comboChanged, this,
            [this](const QString &, const QString &, int index) { QuerySelect_Change(index); });

    // The shared list-window parts supply the query-id combo, the label that carries drags, and
    // the status bar.
    const ListWindowParts parts = AddListWindowParts(*this, "comboFilters");
    comboFilters = parts.queryIds;
    Label1 = parts.dragCarrier;
    StatusBar1 = parts.status;

    auto *centre = new QWidget(this);
    auto *layout = new QGridLayout(centre);
    layout->setContentsMargins(0, 0, 0, 0);

    gridUsers =
        AddListGrid(m_program, *barMain, *layout,
                    {"gridUsers",
                     QStringLiteral("bndPopup"),
                     {},
                     [this]() -> DragState {
                         // A drag carries the current row's UserID and UserName as a user.
                         return {DragState::User, currentText("UserID"), currentText("UserName")};
                     }},
                    Label1);
    gridUsers->setAccessibleName(QStringLiteral("User List"));
    GiveSortKeys(*barMain, QStringLiteral("bndPopup"), QStringLiteral("SortAscending"),
                 QStringLiteral("SortDescending"), *gridUsers);
    // Filtered so that Enter can hand the current user to the caller while picking, and the grid
    // does not handle that key (see eventFilter).
    gridUsers->installEventFilter(this);
    connect(gridUsers, &QTableView::doubleClicked, this, [this] {
        command([this] {
            // A double click opens the user only on a row and with the right to view details. The
            // right is tested directly, not through allowed(), so no refusal text is passed.
            if (m_list.onRow() && session().UserAccess(urviewuserdetail))
                ShowUserMaintenance(m_program, currentText("UserID"), m_list.rows());
        });
    });

    // At most one of these three labels is visible at a time, and never together with the grid
    // (see showState).
    lblNoQuerysCreate = AddStateLabel(centre, layout, "lblNoQuerysCreate",
                                      "There are no queries available for you.  To create a new "
                                      "query click HERE.");
    lblNoQUeryAdministrator =
        AddStateLabel(centre, layout, "lblNoQUeryAdministrator",
                      "There are no queries available for you.  Contact your administrator to have "
                      "queries made available.");
    lblNoMans =
        AddStateLabel(centre, layout, "lblNoMans", "The selected query has returned no users.");
    // The label is the way to the query writer: a click or, with the focus on it, a key.
    MakeLinkLabel(*lblNoQuerysCreate, *this);
    setCentralWidget(centre);
}

// Renames the two list tools of mnuView after the database's labels for document and manual.
void frmUserList::captionTools()
{
    barMain->setToolCaption("mnuView", "Master Document List",
                            documentListCaption(controlText(
                                session().Document()->DataServer()->Config()->Label("Document"))));
    barMain->setToolCaption("mnuView", "Manual List",
                            manualListCaption(controlText(
                                session().Manual()->DataServer()->Config()->Label("Manual"))));
}

void frmUserList::Setup()
{
    command([this] {
        // Once rows are shown, the list keeps their query: the one in the profile may be
        // another, and its name would stand over these rows.
        if (!m_list.rows())
            m_list.readProfile();
        // The combo is refilled on every call, so it lists the current queries even when the shown
        // rows are kept.
        LoadQueryCombo();
        if (!m_list.rows())
            LoadUsers();
    });
}

void frmUserList::SetUserQuery(qint32 &QueryID)
{
    // QueryID is captured by value, so the lambda does not depend on the caller's variable.
    command([this, QueryID] {
        m_list.nQueryID = QueryID;
        LoadQueryCombo();
        LoadUsers();
    });
}

void frmUserList::LoadUserQueries()
{
    command([this] {
        // Users are reloaded only when refilling the combo moved the chosen query away from the
        // one before, and rows were already loaded.
        if (LoadQueryCombo() && m_list.rows())
            LoadUsers();
    });
}

bool frmUserList::LoadQueryCombo()
{
    const qint32 shown = m_list.nQueryID;
    m_list.nQueryID = LoadQueryTool(*barMain, toolBand, querySelect, *comboFilters,
                                    *session().MainUser()->DataServer(), shown);
    // Returns whether LoadQueryTool settled on another id. For example, 5 before and 0 after gives
    // true, while 5 and 5 gives false.
    return m_list.nQueryID != shown;
}

void frmUserList::QuerySelect_Change(int index)
{
    // A negative index means no entry is chosen, so the change is ignored.
    if (index < 0)
        return;
    command([this, index] {
        // The window's own combo is kept at the bar combo's index, because its item data holds the
        // query ids.
        comboFilters->setCurrentIndex(index);
        m_list.nQueryID = comboFilters->itemData(index).toInt();
        LoadUsers();
    });
}

// Hides the grid and shows only the label given. A nullptr hides all three labels.
void frmUserList::showState(QLabel *label)
{
    gridUsers->hide();
    for (QLabel *each : {lblNoMans, lblNoQUeryAdministrator, lblNoQuerysCreate})
        each->setVisible(each == label);
}

// noRows picks the "no users" notice. Otherwise there is no query at all, and the notice depends
// on whether the user may create user queries.
void frmUserList::ShowEmptyNotice(bool noRows)
{
    if (noRows)
        showState(lblNoMans);
    else
        showState(session().UserAccess(urCreateNewUserQuery) ? lblNoQuerysCreate
                                                             : lblNoQUeryAdministrator);
}

void frmUserList::LoadUsers()
{
    const ListFocus focus({gridUsers});
    // The current column is remembered so that showUsers can put the cursor back in it. It is -1
    // when nothing is current.
    const int rememberedColumn = gridUsers->currentIndex().column();
    SetStatusText(StatusBar1, QStringLiteral("Loading Users"), 1);
    const ListLoad load{m_list,
                        *barMain,
                        toolBand,
                        querySelect,
                        *comboFilters,
                        {gridUsers, lblNoMans, lblNoQuerysCreate, lblNoQUeryAdministrator},
                        [this] {
                            // The list shows no users; the command that loads it tells why.
                            m_list.setRows(nullptr);
                            gridUsers->setRecordset(nullptr);
                            ShowEmptyNotice(true);
                            EnableCommands(false);
                        },
                        [this] { LoadQueryCombo(); },
                        [this] { LoadUsers(); }};
    // showUsers runs only when ReadListRows reports success, and that needs readUsers to have
    // returned true.
    if (ReadListRows(load, [this] { return readUsers(); }))
        showUsers(rememberedColumn);
}

// Returns false after showing why there is nothing to read, or true once the query's rows are set.
bool frmUserList::readUsers()
{
    gridUsers->hide();
    // The outgoing rows' layout and sort are stored before they are replaced, and showUsers reads
    // the stored layout back.
    if (m_list.rows())
        m_list.storeLayoutAndSort(GetGridLayout(*gridUsers));
    // The user window browses the rows about to be replaced.
    if (QObject *userWindow = m_program.windows().find(QStringLiteral("frmUserMaintenance")))
        UnloadForm(m_program, qobject_cast<QWidget *>(userWindow));
    showState(nullptr);

    // With no queries in the combo at all, the notice offers the query writer or points to the
    // administrator.
    if (barMain->comboItems(toolBand, querySelect).isEmpty()) {
        ShowEmptyNotice(false);
        EnableCommands(false);
        return false;
    }
    // Query id 0 gets no read and shows the same notice as a query that returned no users.
    if (m_list.nQueryID == 0) {
        ShowEmptyNotice(true);
        EnableCommands(false);
        return false;
    }
    // The rows come back in cSortOrder, which SortList sets.
    m_list.setRows(session().MainUser()->QueryUsers(m_list.nQueryID, m_list.cSortOrder));
    return true;
}

void frmUserList::showUsers(int column)
{
    gridUsers->setRecordset(m_list.rows());
    // The columns are fixed for an empty list too, so that the layout stored from it is the
    // one the grid shows with users.
    FixupGrid();
    const QString layout = m_list.storedLayout();
    SetGridLayout(*gridUsers, layout);
    if (layout.isEmpty())
        gridUsers->resizeColumnsToContents(); // a first look without a stored layout
    if (!m_list.hasRows()) {
        ShowEmptyNotice(true);
        EnableCommands(false);
        return;
    }
    EnableCommands(true);
    gridUsers->show();
    // A position below 0 (before the first row) is taken as row 0.
    const int row = std::max(m_list.rows()->position(), 0);
    // Column 1 is made current first, then the remembered column if it still exists. For example,
    // a remembered 7 in a 5-column grid leaves column 1 current, and -1 is skipped.
    for (const int each : {1, column}) {
        if (each >= 0 && each < gridUsers->recordsetModel()->columnCount())
            gridUsers->selectionModel()->setCurrentIndex(
                gridUsers->recordsetModel()->index(row, each), QItemSelectionModel::NoUpdate);
    }
}

// Hides every recordset field that userListColumns does not return. The rest get the captions it
// derives from the database's labels.
void frmUserList::FixupGrid()
{
    const std::shared_ptr<Recordset> &rows = m_list.rows();
    QStringList fields;
    for (int field = 0; field < rows->FieldCount(); ++field)
        fields << rows->fieldInfo(field).name;
    DataConfig &labels = *session().MainUser()->DataServer()->Config();
    const QList<std::pair<QString, QString>> shown =
        userListColumns(fields, [&labels](const QString &field) { return labels.Label(field); });
    QStringList shownFields;
    for (const auto &[field, caption] : shown)
        shownFields << field;
    // Columns are removed by name, which can shift positions, so the captions below are placed
    // through gridUsers->column(field) and not by field index.
    for (const QString &field : fields) {
        if (!shownFields.contains(field))
            gridUsers->removeColumn(field);
    }
    RecordsetTableModel &model = *gridUsers->recordsetModel();
    for (const auto &[field, caption] : shown)
        model.setHeaderData(gridUsers->column(field), Qt::Horizontal, caption);
}

bool frmUserList::administrator() const
{
    const LoginProfile &profile = *session().DataServer()->Profile();
    // Super users count as administrators for the tool states.
    return profile.SuperUser() || profile.Administrator();
}

// The states come as a map by tool name, and every band holding that name is set. For example, one
// AddUser state reaches the Standard bar, mnuEdit and bndPopup.
void frmUserList::EnableCommands(bool enable)
{
    const QHash<QString, bool> states =
        userToolStates({enable, m_list.frmCalled() != nullptr, administrator()},
                       [this](eUserRight right) { return session().UserAccess(right); });
    for (const BandSpec &band : bands()) {
        if (band.kind == BandKind::MenuBar)
            continue; // its tools open menus
        for (const ToolSpec &spec : band.tools) {
            // Tools the map does not name keep whatever state they had.
            if (states.contains(spec.name))
                barMain->tool(band.name, spec.name)->setEnabled(states.value(spec.name));
        }
    }
}

void frmUserList::SortList(bool descending)
{
    const QStringList fields = SelectedColumnRange(*gridUsers);
    const std::optional<QString> clause = m_list.sortClause(fields, descending);
    // sortClause gives nothing when a selected column is a memo field, and the sort is then
    // refused with a beep and a message.
    if (!clause) {
        m_program.messages().beep();
        m_program.messages().inform(QStringLiteral("Cannot sort on memo fields"),
                                    MsgIcon::Exclamation, this);
        return;
    }
    // The clause is stored before the reload, because readUsers passes it to QueryUsers. The
    // announcement reads it back from the grid afterwards.
    m_list.cSortOrder = *clause;
    LoadUsers();
    Announce(*this, SortedText(*gridUsers, m_list.cSortOrder));
}

void frmUserList::SetFrmCalled(QWidget *caller, const QString &caption)
{
    // Picking needs both a caller and a caption that is not blank. Otherwise the caller is
    // cleared, even if one was passed.
    const bool picking = caller && !caption.trimmed().isEmpty();
    m_list.setCaller(picking ? caller : nullptr, caption);
    // The caller's text is often a long sentence: as a caption it would push the band's other
    // tools out of sight, so the tools keep their short caption and tell it as their tip.
    for (QAction *addTo : addToTools())
        addTo->setToolTip(picking ? caption : QString());
    // The caller takes one user per hand-over: a selection of many rows would promise more
    // than "Add To" does, so while picking only the current row is selected.
    gridUsers->setSelectionMode(picking ? QAbstractItemView::SingleSelection
                                        : QAbstractItemView::ExtendedSelection);
    if (picking)
        gridUsers->clearSelection();
    // The Add To states depend on m_list.frmCalled(), so all tools are recomputed for the rows
    // shown now.
    EnableCommands(m_list.hasRows());
}

void frmUserList::addTo()
{
    // Without a current row there is no user to hand over, so the tool only beeps.
    if (!m_list.onRow()) {
        m_program.messages().beep();
        return;
    }
    auto *caller = m_list.pickTarget<UserPickCallback>();
    // With no target, nothing is handed over and nothing is said.
    if (!caller)
        return;
    const QString UserName = currentText("UserName");
    const QString done = caller->AddToUsers(currentText("UserID"), UserName);
    // An empty answer from the caller is reported as nothing done. barMain_ToolClick writes this
    // text to the status bar after the command ends.
    m_handedOver = done.isEmpty() ? QStringLiteral("Nothing was done for %1").arg(UserName) : done;
    // The list stays up for the next user, and keeps the keyboard: a refusal the caller told
    // over its own window brought that window to the front.
    if (isVisible()) {
        raise();
        activateWindow();
    }
}

void frmUserList::ShowUserQuery()
{
    // The query editor opens on the combo's chosen query, or on 0 when the combo has no choice.
    if (allowed(urCreateNewUserQuery,
                QStringLiteral("You do not have the right to create user queries")))
        ::ShowUserQuery(m_program, this,
                        comboFilters->currentIndex() >= 0 ? comboFilters->currentData().toInt()
                                                          : 0);
}

void frmUserList::LoadReportBand()
{
    LoadReportTools(*barMain, session(), ReportWindow::UserList);
}

void frmUserList::printme(bool preview)
{
    // Printing an empty list only beeps.
    if (!m_list.hasRows()) {
        m_program.messages().beep();
        return;
    }
    // The headings are underlined while the report is made from the grid.
    QFont heading = gridUsers->horizontalHeader()->font();
    heading.setUnderline(true);
    gridUsers->horizontalHeader()->setFont(heading);
    // The guard removes the underline on every way out of the method, an exception from PrintGrid
    // included.
    const auto plain = qScopeGuard([this, heading]() mutable {
        heading.setUnderline(false);
        gridUsers->horizontalHeader()->setFont(heading);
    });
    // The report title joins the window caption with the chosen query's name.
    PrintGrid(m_program, *gridUsers, QStringLiteral("Users"),
              GridReportTitle(windowCaption, comboFilters->currentText()), preview);
}

QString frmUserList::currentText(const QString &field) const
{
    // Reads the field from the recordset's current row.
    return fieldText(m_list.rows()->value(field));
}

bool frmUserList::allowed(eUserRight right, const QString &refusal)
{
    return CheckRight(m_program, this, right, refusal);
}

void frmUserList::addUser()
{
    // NewUser is given the list's recordset, so with none loaded the tool only beeps. An empty
    // recordset is enough.
    if (!m_list.rows()) {
        m_program.messages().beep();
        return;
    }
    if (allowed(urCreateNewUser, QStringLiteral("You do not have the right to create users")))
        NewUser(m_program, m_list.rows());
}

void frmUserList::editUser()
{
    if (!m_list.onRow())
        return;
    if (allowed(urviewuserdetail, QStringLiteral("You do not have the right to view user details")))
        ShowUserMaintenance(m_program, currentText("UserID"), m_list.rows());
}

// Returns the confirmation text for deleting UserID, or nothing after telling an error, such as a
// pending approval or a failure while building the text.
std::optional<Message> frmUserList::deleteQuestion(const QString &UserID)
{
    vuvIvuUser &users = *session().User();
    try {
        // Told before the question; the deletion checks it again.
        users.requireNoPendingApprovals(UserID);
        return deleteUserQuestion(
            users, UserID, currentText("UserName"),
            session().Revision()->DataServer()->Config()->Label(QStringLiteral("Revision")));
    } catch (const std::exception &error) {
        m_program.messages().tellError(error, ErrorDescription(error), MsgIcon::Exclamation, this);
        return std::nullopt;
    }
}

void frmUserList::DeleteCurrentUser()
{
    if (!m_list.onRow())
        return;
    if (!allowed(urDeleteUser, QStringLiteral("You do not have the right to delete users")))
        return;
    const QString id = currentText("UserID");
    // The right is checked first, then the last super user, then the question. The user is deleted
    // only after all three pass.
    if (!superUserRemains(session(), m_program.messages(), this, id))
        return;
    const std::optional<Message> question = deleteQuestion(id);
    if (!question || !ConfirmDelete(m_program, question->text, question->details))
        return;
    bool remain = false;
    try {
        // deleteCurrent runs the deletion and reports whether any rows remain.
        remain = m_list.deleteCurrent([&] { session().User()->DeleteUser(id); });
    } catch (const std::exception &error) {
        m_program.messages().tellError(error, ErrorDescription(error), MsgIcon::Critical, this);
        // After a failed deletion the list is read again, so it shows the database as it now is.
        LoadUsers();
        return;
    }
    // When the last row goes, the empty notice replaces the grid and all tools are disabled.
    if (!remain) {
        ShowEmptyNotice(true);
        EnableCommands(false);
    }
}

const QHash<QString, frmUserList::Handler> &frmUserList::commands()
{
    using W = frmUserList;
    // Built once and shared by every window. Each handler takes the window as an argument, so the
    // table holds no pointer to any one window.
    static const QHash<QString, Handler> table = {
        {"AddUser", [](W &w, QAction *) { w.addUser(); }},
        {"Edit", [](W &w, QAction *) { w.editUser(); }},
        {"DeleteUser", [](W &w, QAction *) { w.DeleteCurrentUser(); }},
        {"Find",
         [](W &w, QAction *) {
             if (w.m_list.hasRows())
                 ShowFind(w.m_program, w.m_list.rows(), *w.gridUsers);
         }},
        {"GraphWizard", [](W &, QAction *) {}},
        {"SortAscending", [](W &w, QAction *) { w.SortList(false); }},
        {"SortDescending", [](W &w, QAction *) { w.SortList(true); }},
        {"Query", [](W &w, QAction *) { w.ShowUserQuery(); }},
        {"Add To", [](W &w, QAction *) { w.addTo(); }},
        {"Print", [](W &w, QAction *) { w.printme(false); }},
        {"Preview", [](W &w, QAction *) { w.printme(true); }},
        {"Reset Grid Layout", [](W &w, QAction *) { ResetGridLayout(*w.gridUsers); }},
        {"AutoReport",
         [](W &w, QAction *action) {
             QString from, to;
             // The report runs on the list's current sort and query, and the help context of the
             // clicked action chooses it.
             PrintReport(w.m_program, CommandBar::helpContext(action), w.m_list.cSortOrder, {},
                         w.m_list.nQueryID, {}, 0, {}, 0, 0, from, to, {}, false);
         }},
    };
    return table;
}

void frmUserList::barMain_ToolClick(const QString &, const QString &tool, QAction *action)
{
    // Dispatches the tool by name to commands(), with the window's busy flag and status panel.
    RunListTool(m_program, *this, bInCommand, StatusBar1, tool, action, helpContextId, commands());
    // Written once the command has ended, which sets the panel to "Ready".
    if (!m_handedOver.isEmpty())
        StatusBar1->setText(1, std::exchange(m_handedOver, {}));
}

void frmUserList::command(const std::function<void()> &command)
{
    CommandScope::runOrJoin(*this, bInCommand, m_program.messages(), StatusBar1, command);
}

// Add To sits both on the Standard bar and in mnuEdit. The first one is the tool that Enter
// triggers.
QList<QAction *> frmUserList::addToTools() const
{
    return {barMain->tool(toolBand, "Add To"), barMain->tool("mnuEdit", "Add To")};
}

bool frmUserList::event(QEvent *event)
{
    // Activating the window while nobody is picking turns Add To off, whatever EnableCommands set
    // before.
    if (event->type() == QEvent::WindowActivate && !m_list.frmCalled()) {
        for (QAction *addTo : addToTools())
            addTo->setEnabled(false);
    }
    return QMainWindow::event(event);
}

bool frmUserList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == gridUsers && event->type() == QEvent::KeyPress && m_list.frmCalled()) {
        // Picking, Enter on a row hands its user to the caller as "Add To" does (a double
        // click still opens the user).
        const auto &key = *static_cast<QKeyEvent *>(event);
        // Only Enter or Return with no modifier counts, the keypad key included. For example,
        // Shift+Enter goes on to the grid.
        if ((key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) &&
            (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // Triggering the tool's action sends the command the same way as a click on it.
            addToTools().constFirst()->trigger();
            return true;
        }
        return false;
    }
    // Apart from picking, the only event handled is the activation of the query-writer link. Every
    // other event goes on.
    if (watched != lblNoQuerysCreate || !ActivatesLink(*event))
        return false;
    command([this] { ShowUserQuery(); });
    return true;
}

void frmUserList::closeEvent(QCloseEvent *event)
{
    // A failure to store the settings is told, but it does not keep the window open.
    try {
        SaveFormPosition(m_program, this);
        if (m_list.rows())
            m_list.storeLayoutAndSort(GetGridLayout(*gridUsers));
        // The query is stored only when the combo has a choice.
        if (comboFilters->currentIndex() >= 0)
            m_list.storeQuery();
    } catch (const std::exception &error) {
        m_program.messages().tellError(error, ErrorDescription(error), MsgIcon::Critical, this);
    }
    event->accept();
    hide();
    CheckExit(m_program);
}
