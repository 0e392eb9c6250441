/*
 * Gives the list windows their shared behaviour. Tools reach a static name-to-command table
 * through RunListTool, which runs inside the window's CommandScope: the read-only check comes
 * first, then the window's own commands, then the shared table. Rights and administrator checks
 * tell the user why a command is refused. Builders make each window's grid, hidden parts, state
 * labels and initial placement. LoadQueryTool and ReadListRows keep the query box and the shown
 * rows consistent when a load fails. The drag path runs from ItemDragSource, which notices a
 * press-and-move, to StartRecordDrag, which stores the record in Program and runs a QDrag.
 */
#include "app/common/ListWindows.h"

#include "app/common/DatabaseChanges.h"
#include "app/common/DesktopCommands.h"
#include "app/common/ErrorText.h"
#include "app/common/ListControls.h"
#include "app/common/Openers.h"
#include "app/common/Program.h"
#include "app/common/ProgramEnd.h"
#include "app/common/RecordList.h"
#include "app/common/WindowHelpers.h"
#include "dataserver/vuvIVU.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/riRozaVaroze.h"
#include "outside/utilities/Utilities.h"
#include "platform/data/DataError.h"
#include "platform/data/Recordset.h"
#include "platform/ui/CommandScope.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/RecordsetGrid.h"
#include "platform/ui/RecordsetTableModel.h"
#include "platform/ui/StatusPanels.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDrag>
#include <QDropEvent>
#include <QGridLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScreen>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <utility>

namespace {

using Command = std::function<void(Program &, QWidget &, QAction *, int)>;

/// Runs `work` once the click that asked for it has been handled. For the commands that unload
/// every window but the main one: the window whose menu was clicked is among them, and deleting
/// it while its menu still handles the click would take the menu with it.
void runAfterTheClick(std::function<void()> work)
{
    // The work is queued on the application object, so it runs from the event loop only after the
    // current click handler has returned.
    QMetaObject::invokeMethod(qApp, std::move(work), Qt::QueuedConnection);
}

/// A database command, which tells its own result.
Command databaseCommand(qint16 number)
{
    // `program` is captured by reference, so it must outlive the queued call. `path` starts empty
    // for these commands.
    return [number](Program &program, QWidget &, QAction *, int) {
        runAfterTheClick([&program, number] {
            QString path;
            DatabaseCommand(program, number, path);
        });
    };
}

const QHash<QString, Command> &listCommands()
{
    using P = Program;
    using W = QWidget;
    // Built once, on the first call, and keyed by tool name. Several spellings map to the same
    // work ("Print Setup" and "PrintSetup", "Help Contents" and "HelpContents"). Tools missing
    // here, such as "Print" and "Preview" of the File band, must be handled by the window's own
    // commands, or RunListTool reports them as unrecognised.
    static const QHash<QString, Command> table = {
        {"New Database", databaseCommand(DatabaseCommands::New)},
        {"Compact Database", databaseCommand(DatabaseCommands::Compact)},
        {"Repair Database", databaseCommand(DatabaseCommands::Repair)},
        {"Open Database", databaseCommand(DatabaseCommands::Open)},
        {"Close Database", databaseCommand(DatabaseCommands::Close)},
        {"Login as new User",
         [](P &p, W &, QAction *, int) {
             // The path is read when the queued work runs, not at the click.
             runAfterTheClick([&p] {
                 // The file open now, again, with a new login.
                 QString path = p.cDatabasePath;
                 // Passing the current path makes the Open command reopen the same file.
                 DatabaseCommand(p, DatabaseCommands::Open, path);
             });
         }},
        {"Exit", [](P &p, W &, QAction *, int) { ExitProgram(p); }},
        {"Close", [](P &p, W &w, QAction *, int) { UnloadForm(p, &w); }},
        {"Database Settings",
         [](P &p, W &w, QAction *, int) {
             // A refusal from CheckAdministrator has already been shown to the user, so nothing
             // else happens.
             if (CheckAdministrator(p, &w))
                 ShowDatabaseSettings(p);
         }},
        {"Workgroup Maintenance",
         [](P &p, W &w, QAction *, int) {
             if (CheckAdministrator(p, &w))
                 ShowWorkGroupMaintenance(p);
         }},
        {"Print Setup", [](P &p, W &, QAction *, int) { PrinterSetup(p); }},
        {"PrintSetup", [](P &p, W &, QAction *, int) { PrinterSetup(p); }},
        {"Master Document List",
         [](P &p, W &w, QAction *, int) {
             // The right is checked again at click time, whatever state the tool is in.
             if (CheckRight(p, &w, urViewDocumentList,
                            QStringLiteral("You do not have the right to view the document list")))
                 ShowMasterList(p, nullptr, {});
         }},
        {"Manual List",
         [](P &p, W &w, QAction *, int) {
             if (CheckRight(p, &w, urViewManualList,
                            QStringLiteral("You do not have the right to view the manual list")))
                 ShowManualList(p, nullptr, {});
         }},
        {"User List",
         [](P &p, W &w, QAction *, int) {
             if (CheckRight(p, &w, urVIEWUSERLIST,
                            QStringLiteral("You do not have the right to view the user list")))
                 ShowUserList(p, nullptr, {});
         }},
        {"Personal List", [](P &p, W &, QAction *, int) { ShowPersonal(p); }},
        {"Report Wizard", [](P &p, W &, QAction *, int) { ShowReportWizard(p); }},
        {"About", [](P &p, W &, QAction *, int) { ShowAbout(p); }},
        {"Help Contents", [](P &p, W &w, QAction *, int) { ShowHelpContents(p, &w); }},
        {"HelpContents", [](P &p, W &w, QAction *, int) { ShowHelpContents(p, &w); }},
        {"Search for a Help Topic", [](P &p, W &w, QAction *, int) { ShowHelpSearch(p, &w); }},
        {"HowDoI", [](P &p, W &w, QAction *action,
                      int) { ShowHelpContext(p, &w, CommandBar::helpContext(action)); }},
        {"Help", [](P &p, W &w, QAction *, int context) { ShowHelpContext(p, &w, context); }},
        {"How to contact support",
         [](P &p, W &w, QAction *, int) { ShowContactSupportHelp(p, &w); }},
        {"Web Intranet Support", [](P &p, W &, QAction *, int) { OpenWebSupport(p, {}, {}); }},
        {"Technical Support Request", [](P &p, W &, QAction *, int) { RequestTechSupport(p); }},
    };
    // A reference to the function-local static, which lives until the program ends.
    return table;
}

} // namespace

QString RefusalText(Program &program, const QString &refusal)
{
    // Without a session or a data server, the profile passed on is null.
    const riRozaVaroze *dataServer = program.oZAD ? program.oZAD->DataServer() : nullptr;
    const LoginProfile *profile = dataServer ? dataServer->Profile().get() : nullptr;
    return LoginProfile::refusal(profile, {}, refusal).description();
}

bool RefuseReadOnlySession(Program &program, QWidget *window)
{
    // Writable sessions, and a missing session, return false without any message.
    if (!program.oZAD || !program.oZAD->ReadOnly())
        return false;
    program.messages().inform(readOnlyDatabase(program.cDatabasePath, {}).description(),
                              MsgIcon::Exclamation, window);
    return true;
}

bool RefuseChangeInReadOnlySession(Program &program, QWidget &window, const QString &tool)
{
    // Short-circuits: the read-only message can only appear for tools that ChangesDatabase reports
    // as changing the database.
    return ChangesDatabase(window.objectName(), tool) && RefuseReadOnlySession(program, &window);
}

bool CheckRight(Program &program, QWidget *window, eUserRight right, const QString &refusal)
{
    if (program.oZAD->UserAccess(right))
        return true;
    // For a right that is not view-only, a read-only session gets the read-only message instead of
    // the rights refusal. That message has already been shown, so the function returns at once and
    // never shows a second one.
    if (!Rights::viewsOnly(right) && RefuseReadOnlySession(program, window))
        return false;
    program.messages().inform(RefusalText(program, refusal), MsgIcon::Exclamation, window);
    return false;
}

BandSpec AdministrativeToolsBand()
{
    using namespace ToolTable;
    // These tool names are keys of listCommands, and ListFileBand opens this band by its name
    // "bndAdmin".
    return {"bndAdmin",
            BandKind::Popup,
            {tool("Database Settings", "&Database Configuration"),
             tool("Workgroup Maintenance", "&Workgroup Maintenance")}};
}

BandSpec ListFileBand()
{
    using namespace ToolTable;
    // "Print" and "Preview" have no shared command, so each window's own commands must supply
    // them.
    return {"bndFile",
            BandKind::Popup,
            {tool("Open Database", "&Open Database"), tool("Close Database", "Close &Database"),
             tool("Login as new User", "&Login as new User"),
             opener("Administrative Tools", "&Administrative Tools", "bndAdmin", true),
             group(tool("Print Setup", "Print &Setup")), tool("Print", "&Print"),
             tool("Preview", "P&review"), group(tool("Close", "&Close Window")),
             tool("Exit", "E&xit")}};
}

bool CheckAdministrator(Program &program, QWidget *window)
{
    // The read-only check comes before the role check. An administrator in a read-only session is
    // therefore told about the read-only session, not about roles.
    const LoginProfile &profile = *program.oZAD->DataServer()->Profile();
    if (RefuseReadOnlySession(program, window))
        return false;
    if (profile.SuperUser() || profile.Administrator())
        return true;
    program.messages().inform(
        RefusalText(program, QStringLiteral("Only a super user or an administrator may change "
                                            "the database's settings")),
        MsgIcon::Exclamation, window);
    return false;
}

bool RunListCommand(Program &program, QWidget &window, const QString &tool, QAction *action,
                    int helpContext)
{
    // A single lookup, and false when the name is unknown, so callers can report the name.
    const auto command = listCommands().constFind(tool);
    if (command == listCommands().constEnd())
        return false;
    (*command)(program, window, action, helpContext);
    return true;
}

void RunListTool(Program &program, QWidget &window, bool &busy, StatusPanels *status,
                 const QString &tool, QAction *action, int helpContext,
                 const std::function<bool()> &own)
{
    // A tool with a submenu returns before any scope is made, so it neither runs nor reports
    // anything.
    if (action->menu())
        return; // a tool that opens a band is no command
    // All the work below runs inside the window's CommandScope, with its busy flag and status
    // panels.
    CommandScope scope(window, busy, program.messages(), status);
    scope.run([&] {
        if (RefuseChangeInReadOnlySession(program, window, tool))
            return;
        // Own commands are tried first, so a window can take over a shared name. Only when both
        // fail is the name reported, with no icon.
        if (!own() && !RunListCommand(program, window, tool, action, helpContext))
            program.messages().inform(QStringLiteral("Unrecognized Command : ") + tool,
                                      MsgIcon::None, &window);
    });
}

bool ActivatesLink(const QEvent &event)
{
    // A release of any mouse button counts. Of the keys, only Return, keypad Enter and Space
    // count.
    if (event.type() == QEvent::MouseButtonRelease)
        return true;
    return event.type() == QEvent::KeyPress &&
           QList<int>{Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}.contains(
               static_cast<const QKeyEvent &>(event).key());
}

RecordsetGrid *AddListGrid(Program &program, CommandBar &bar, QGridLayout &layout,
                           const ListGridSpec &spec, QLabel *carrier)
{
    // The grid's parent is the widget that owns the layout.
    auto *grid = new RecordsetGrid(layout.parentWidget());
    grid->setObjectName(QLatin1String(spec.name));
    grid->recordsetModel()->setReadOnly(true);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    grid->horizontalHeader()->setHighlightSections(true);
    // The grid stays hidden until rows arrive, since it shares its cell with the state labels.
    grid->hide();
    // The grid tells where a click fell in its viewport.
    QObject::connect(grid, &QTableView::customContextMenuRequested, &bar,
                     [&bar, grid, band = spec.rowPopup](const QPoint &at) {
                         // The row popup receives viewport coordinates, mapped to the screen.
                         bar.popup(band, grid->viewport()->mapToGlobal(at));
                     });
    if (!spec.headerPopup.isEmpty()) {
        QHeaderView *header = grid->horizontalHeader();
        header->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(header, &QHeaderView::customContextMenuRequested, &bar,
                         [&bar, header, band = spec.headerPopup](const QPoint &at) {
                             // The header reports positions in its own coordinates, so it is
                             // mapped through the header rather than the viewport.
                             bar.popup(band, header->mapToGlobal(at));
                         });
    }
    // The drag source is parented to the grid and dies with it. moveTo makes the pressed row
    // current before dragged() is asked for the record. A press below the last row gives rowAt -1,
    // and when moveTo fails no drag starts.
    new ItemDragSource(*grid, [&program, grid, carrier, dragged = spec.dragged](const QPoint &at) {
        if (grid->recordsetModel()->moveTo(grid->rowAt(at.y())))
            StartRecordDrag(program, grid->window(), dragged(), carrier);
    });
    // Cell (0, 0) is shared with the state labels added by AddStateLabel.
    layout.addWidget(grid, 0, 0);
    return grid;
}

ListWindowParts AddListWindowParts(QMainWindow &window, const char *queryIdsName)
{
    // Each part is parented to the window and owned by it. The query box and the drag label stay
    // hidden.
    auto *queryIds = new QComboBox(&window);
    queryIds->setObjectName(QLatin1String(queryIdsName));
    queryIds->hide();
    auto *carrier = new QLabel(&window);
    carrier->setObjectName(QStringLiteral("Label1"));
    carrier->hide();
    auto *status = new StatusPanels(2, &window);
    status->setObjectName(QStringLiteral("StatusBar1"));
    window.setStatusBar(status);
    return {queryIds, carrier, status};
}

void PlaceListWindow(Program &program, QMainWindow &window, CommandBar &bar,
                     const QString &toolBand, const QSize &least)
{
    // Width is the larger of least and the band's hint plus 16, capped at the screen. With least
    // 600 and a hint of 700 it is 716 on a 1280-wide screen and 640 on a 640-wide one. Height is
    // always least.height().
    const int screenWidth = window.screen()->availableGeometry().width();
    window.resize(
        std::min(std::max(least.width(), bar.band(toolBand)->sizeHint().width() + 16), screenWidth),
        least.height());
    // It is centred first, so that a stored placement loaded afterwards wins.
    Utilities::CenterForm(&window, 0, 0, 0, 0);
    LoadFormPosition(program, &window);
}

QLabel *AddStateLabel(QWidget *parent, QGridLayout *layout, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    // One line when the text is short, else lines of about sixty characters.
    const QFontMetrics metrics = label->fontMetrics();
    // With an average character width of 7, the maximum is 420. A text 200 wide gets a minimum of
    // 200 and stays on one line; a text 900 wide gets 420 and wraps.
    const int width = metrics.averageCharWidth() * 60;
    label->setMinimumWidth(std::min(metrics.horizontalAdvance(text), width));
    label->setMaximumWidth(width);
    label->hide();
    layout->addWidget(label, 0, 0, Qt::AlignCenter);
    return label;
}

// The list must not be empty, since first() is read. m_onRows records whether the window's focus
// is on one of the views at construction.
ListFocus::ListFocus(QList<QWidget *> views)
    : m_views(std::move(views)),
      m_onRows(m_views.contains(m_views.first()->window()->focusWidget()))
{
}

ListFocus::~ListFocus()
{
    // Focus is only restored when it was on the rows before. The first view, in list order, whose
    // own hidden flag is clear takes it.
    if (!m_onRows)
        return;
    for (QWidget *view : std::as_const(m_views)) {
        if (!view->isHidden()) {
            view->setFocus();
            return;
        }
    }
}

void MakeLinkLabel(QLabel &label, QObject &watcher)
{
    label.setCursor(Qt::PointingHandCursor);
    label.setFocusPolicy(Qt::StrongFocus);
    label.installEventFilter(&watcher);
}

qint32 LoadQueryTool(CommandBar &bar, const QString &band, const QString &tool, QComboBox &ids,
                     riRozaVaroze &dataServer, qint32 queryId)
{
    // The bar's signals are blocked until the function returns, so filling it never looks like a
    // user's choice.
    const QSignalBlocker quiet(bar);
    LoadQueryList(dataServer, ids, queryId);
    QStringList names;
    // The names are copied from `ids`, so the bar's items and `ids` share indexes.
    for (int i = 0; i < ids.count(); ++i)
        names << ids.itemText(i);
    bar.setComboItems(band, tool, names);
    bar.tool(band, tool)->setEnabled(!names.isEmpty());
    if (names.isEmpty())
        return queryId;
    // The index is negative when `queryId` is not in the filled list.
    if (ids.currentIndex() < 0)
        ids.setCurrentIndex(0); // the stored query is gone, or none was stored
    bar.setComboIndex(band, tool, ids.currentIndex());
    // The bar follows the index of `ids`, and the returned id is that item's data.
    return ids.currentData().toInt();
}

bool ReadListRows(const ListLoad &load, const std::function<bool()> &read)
{
    // Hidden states are taken before read() can change them, so that the else-if branch can put
    // them back.
    QList<std::pair<QWidget *, bool>> hidden;
    for (QWidget *view : load.views)
        hidden.append({view, view->isHidden()});
    try {
        return read();
    } catch (const std::exception &error) {
        if (IsRecordDeleted(error)) {
            // The id is saved first, because clear and refill change the current query.
            const qint32 gone = load.list.nQueryID; // refilling chooses another
            load.clear();
            load.refill();
            // Reload runs only when the refilled box no longer holds the deleted id.
            if (load.ids.findData(gone) < 0)
                load.reload();
        } else if (load.list.keepShownRows()) {
            const QSignalBlocker quiet(load.bar);
            // The box is reset to the list's query under the blocker. An id that is no longer
            // found gives index -1 and an empty selection in both boxes.
            load.ids.setCurrentIndex(load.ids.findData(load.list.nQueryID));
            load.bar.setComboIndex(load.band, load.tool, load.ids.currentIndex());
            for (const auto &[view, wasHidden] : hidden)
                view->setHidden(wasHidden);
        } else {
            load.clear();
        }
        // Every branch rethrows the original exception.
        throw;
    }
}

QList<int> SelectedColumns(const RecordsetGrid &grid)
{
    // Read from the selection's ranges: asking the selection model column by column walks
    // every row of the list.
    const int rows = grid.recordsetModel()->rowCount();
    QList<int> columns;
    for (const QItemSelectionRange &range : grid.selectionModel()->selection()) {
        if (range.top() > 0 || range.bottom() < rows - 1)
            continue;
        for (int column = range.left(); column <= range.right(); ++column) {
            // Ranges can share columns, so each column is added once.
            if (!columns.contains(column))
                columns << column;
        }
    }
    return columns;
}

QStringList SelectedColumnRange(const RecordsetGrid &grid, int *firstColumn)
{
    const QHeaderView &header = *grid.horizontalHeader();
    // These starting values make the position loop run zero times when no column is selected.
    int first = header.count();
    int last = -1;
    for (const int column : SelectedColumns(grid)) {
        // Visual indexes give display order. If logical columns 1 and 4 show at positions 3 and 1,
        // positions 1 to 3 are taken, including the unselected column shown at position 2.
        first = std::min(first, header.visualIndex(column));
        last = std::max(last, header.visualIndex(column));
    }
    QStringList fields;
    for (int position = first; position <= last; ++position)
        fields << grid.recordsetModel()->field(header.logicalIndex(position));
    if (firstColumn)
        *firstColumn = last < 0 ? -1 : header.logicalIndex(first);
    return fields;
}

void GiveSortKeys(CommandBar &bar, const QString &band, const QString &ascending,
                  const QString &descending, RecordsetGrid &grid)
{
    // The keys act with `grid` as their context.
    bar.setControlKeys(band, ascending, {QKeySequence(Qt::ALT | Qt::Key_Up)}, grid);
    bar.setControlKeys(band, descending, {QKeySequence(Qt::ALT | Qt::Key_Down)}, grid);
    grid.setAccessibleDescription(
        QObject::tr("Ctrl+Space selects the current column, Ctrl+Shift+Space adds it to the "
                    "columns selected; Alt+Up sorts the list by the columns selected in "
                    "ascending order, Alt+Down in descending order."));
}

QString SortedText(const RecordsetGrid &grid, const QString &clause)
{
    const RecordsetTableModel &model = *grid.recordsetModel();
    QStringList entries;
    // Each comma-separated entry is trimmed. Its first word is the field, and a second word DESC,
    // in any case, means descending.
    for (const QString &entry : clause.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList words = entry.simplified().split(QLatin1Char(' '));
        QString caption = words.first();
        // The search continues after a match, so the last column whose field matches gives the
        // caption. A field with no matching column keeps its own name.
        for (int column = 0; column < model.columnCount(); ++column) {
            if (model.field(column).compare(caption, Qt::CaseInsensitive) == 0)
                caption = model.headerData(column, Qt::Horizontal).toString();
        }
        const bool descending = words.size() > 1 && words.at(1).compare(QLatin1String("DESC"),
                                                                        Qt::CaseInsensitive) == 0;
        // "Number DESC, Title" becomes "Sorted by Number descending, then Title", with the grid's
        // captions in place of the field names.
        entries << (descending ? QObject::tr("%1 descending").arg(caption) : caption);
    }
    return QObject::tr("Sorted by %1").arg(entries.join(QObject::tr(", then ")));
}

void ShowFoundText(RecordsetGrid &grid, const QString &text)
{
    grid.setFocus();
    const RecordsetTableModel &model = *grid.recordsetModel();
    // The row is the recordset's position, used directly as the model row.
    const int row = grid.recordset()->position();
    for (int column = 0; column < model.columnCount(); ++column) {
        const QModelIndex cell = model.index(row, column);
        if (!grid.isColumnHidden(column) &&
            model.data(cell).toString().contains(text, Qt::CaseInsensitive)) {
            // NoUpdate moves the current cell without touching the selection. With no match, the
            // grid only gains focus.
            grid.selectionModel()->setCurrentIndex(cell, QItemSelectionModel::NoUpdate);
            return;
        }
    }
}

void StartRecordDrag(Program &program, QWidget *source, const DragState &dragged, QLabel *carrier)
{
    // The drag state is stored in Program before exec, so drop targets that read Program see this
    // record.
    program.nDragType = dragged.nDragType;
    program.cDragID = dragged.cDragID;
    program.cDragName = dragged.cDragName;
    carrier->setText(dragged.cDragName);
    // adjustSize fits the label to the name, so the grabbed picture shows all of it.
    carrier->adjustSize();
    auto *drag = new QDrag(source);
    drag->setMimeData(dragged.toMimeData());
    drag->setPixmap(carrier->grab());
    // exec blocks until the drop or cancel. The drag is parented to `source`.
    drag->exec(Qt::CopyAction);
}

ItemDragSource::ItemDragSource(QAbstractItemView &view, std::function<void(const QPoint &)> start)
    : QObject(&view), m_view(view), m_start(std::move(start))
{
    // The filter watches the viewport, which is where the view's mouse events arrive.
    view.viewport()->installEventFilter(this);
}

bool ItemDragSource::eventFilter(QObject *, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        m_pressedAt = mouse->position().toPoint();
        // Only a left press on a valid index arms a drag; a press on empty space disarms it.
        m_pressed = mouse->button() == Qt::LeftButton && m_view.indexAt(m_pressedAt).isValid();
    } else if (event->type() == QEvent::MouseMove && m_pressed) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if ((mouse->buttons() & Qt::LeftButton) &&
            (mouse->position().toPoint() - m_pressedAt).manhattanLength() >=
                QApplication::startDragDistance()) {
            // The flag is cleared before start, so each press gives at most one drag. Returning
            // true keeps this move from the view.
            m_pressed = false;
            m_start(m_pressedAt);
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonRelease) {
        // A release of any button disarms the drag.
        m_pressed = false;
    }
    // All other events pass on to the view unchanged.
    return false;
}
