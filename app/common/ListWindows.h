#pragma once

#include "app/common/DragState.h"
#include "dataserver/Rights.h"
#include "platform/ui/CommandBar.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <functional>

class Program;
class QAbstractItemView;
class QAction;
class QComboBox;
class QGridLayout;
class QLabel;
class QMainWindow;
class QSize;
class QWidget;
class QEvent;
class RecordList;
class RecordsetGrid;
class StatusPanels;
class riRozaVaroze;

// What the list windows (documents, manuals, users) share over their widgets: the commands they
// have in common, their state labels and query list, the column selection of their grids, finding
// in the grid and dragging records out of it.

/// `refusal`, the text that refuses the logged-in user (if any) a command for want of a right;
/// or, when another session deleted the user, the text that says so (LoginProfile::refusal).
QString RefusalText(Program &program, const QString &refusal);
/// True when the session may only read the database (vuvIVU::ReadOnly), after telling the user
/// so in plain words with the remedy (exclamation icon, over `window`): for commands that would
/// change it, before they ask anything or copy any file.
bool RefuseReadOnlySession(Program &program, QWidget *window);
/// RefuseReadOnlySession for the tool `tool` of `window` when the tool changes the database
/// (ChangesDatabase, by the window's objectName); false for any other tool.
bool RefuseChangeInReadOnlySession(Program &program, QWidget &window, const QString &tool);
/// True when the logged-in user holds `right`; otherwise tells RefusalText(`refusal`), or for
/// a right that changes the database in a session that may only read it what
/// RefuseReadOnlySession tells (exclamation icon, over `window`), and returns false. Commands
/// check their rights again with it, whatever the states of their tools.
bool CheckRight(Program &program, QWidget *window, eUserRight right, const QString &refusal);
/// True for a super user or an administrator of a session that may write the database;
/// otherwise tells that only they may change the database's settings (RefusalText), or what
/// RefuseReadOnlySession tells, and returns false.
bool CheckAdministrator(Program &program, QWidget *window);

/// The Administrative Tools submenu (band "bndAdmin") of the main window and the lists: the
/// database's settings and the workgroups.
BandSpec AdministrativeToolsBand();
/// The File menu (band "bndFile") of the document and manual lists.
BandSpec ListFileBand();

/// Runs the command of a list window's tool `tool` when it is one the lists share: the
/// database commands ("Open Database", "Close Database", "Login as new User", "New Database",
/// "Compact Database", "Repair Database", "Exit"), the settings and workgroup windows (a super
/// user's or administrator's), "Print Setup" (or "PrintSetup"), "Close", the other lists
/// ("Master Document List", "Manual List", "User List", "Personal List"), "Report Wizard",
/// "About", the help ("Help Contents" or "HelpContents") and support tools ("Help" shows
/// `helpContext`, a "HowDoI" tool the topic it carries). False when `tool` is none of them.
bool RunListCommand(Program &program, QWidget &window, const QString &tool, QAction *action,
                    int helpContext);

/// Runs the tool `tool` of a list window or record window `window` as a command of the window
/// (CommandScope on its busy flag `busy` and status bar `status`, which may be null): first the
/// window's own command, which `own` runs, returning false when the window has none of that
/// name; then a command the lists share (RunListCommand, with the window's help topic
/// `helpContext`); any other name is told as "Unrecognized Command : " and the name. A tool
/// that opens a band is no command. A tool that changes the database is refused first in a
/// session that may only read it (RefuseChangeInReadOnlySession).
void RunListTool(Program &program, QWidget &window, bool &busy, StatusPanels *status,
                 const QString &tool, QAction *action, int helpContext,
                 const std::function<bool()> &own);
/// The same, the window's own commands being those of `commands`, by tool name.
template <typename Window>
void RunListTool(Program &program, Window &window, bool &busy, StatusPanels *status,
                 const QString &tool, QAction *action, int helpContext,
                 const QHash<QString, std::function<void(Window &, QAction *)>> &commands)
{
    RunListTool(program, window, busy, status, tool, action, helpContext, [&] {
        const auto handler = commands.constFind(tool);
        if (handler == commands.constEnd())
            return false;
        (*handler)(window, action);
        return true;
    });
}

/// Whether `event` activates a label that works as a link: a click, or Enter or Space while it
/// has the focus.
bool ActivatesLink(const QEvent &event);

/// How a list window's grid is made (AddListGrid).
struct ListGridSpec
{
    /// The grid's objectName.
    const char *name;
    /// The popup band a right click on a row opens.
    QString rowPopup;
    /// The popup band a right click on the column headings opens; none when empty.
    QString headerPopup;
    /// The record that dragging a row carries, asked with that row made current.
    std::function<DragState()> dragged;
};

/// The grid of a list window, in the cell (0, 0) of `layout` that its state labels share:
/// read-only, hidden until rows come, its column headings highlighted with the selection, its
/// popups the bands of `bar` that `spec` names. Dragging a row makes it current and drags the
/// record `spec` gives for it (StartRecordDrag, pictured by `carrier`).
RecordsetGrid *AddListGrid(Program &program, CommandBar &bar, QGridLayout &layout,
                           const ListGridSpec &spec, QLabel *carrier);

/// The parts every list window keeps beside its grid.
struct ListWindowParts
{
    /// The hidden list of the stored queries' ids (LoadQueryTool).
    QComboBox *queryIds;
    /// The hidden label that pictures a dragged record ("Label1").
    QLabel *dragCarrier;
    /// The status bar of two panels ("StatusBar1").
    StatusPanels *status;
};

/// Makes the ListWindowParts of `window`; the list of query ids is named `queryIdsName`.
ListWindowParts AddListWindowParts(QMainWindow &window, const char *queryIdsName);

/// Keeps a window's keyboard focus on its rows (a list's grid or tree, the main window's tree)
/// while a load hides its views and shows one again (hiding a view passes its focus on to the
/// next control, the query or view box). Made before the load: when one of `views` has the
/// window's focus, the view that shows when this ends takes it. (A window's first focus is
/// its first control's: CommandBar.)
class ListFocus
{
public:
    explicit ListFocus(QList<QWidget *> views);
    ~ListFocus();
    ListFocus(const ListFocus &) = delete;
    ListFocus &operator=(const ListFocus &) = delete;

private:
    QList<QWidget *> m_views;
    bool m_onRows;
};

/// Sizes a list or record window as it starts: at least `least`, and wide enough for its whole
/// tool band `toolBand` of `bar` (with the query names in its list) as far as the screen is
/// wide, so that long query names never take the window past the screen (the band then shows
/// the rest of its tools behind its extension button); then centres it on the screen and moves
/// it to the placement stored for it (LoadFormPosition).
void PlaceListWindow(Program &program, QMainWindow &window, CommandBar &bar,
                     const QString &toolBand, const QSize &least);

/// A label named `name` with `text` that stands for a list without rows, centred over the
/// cell (0, 0) of `layout` that the list itself takes, wrapped at about sixty characters;
/// hidden.
QLabel *AddStateLabel(QWidget *parent, QGridLayout *layout, const char *name, const QString &text);

/// Makes `label` a way to a command: the pointing cursor, the focus from the keyboard, and its
/// events watched by `watcher`, which runs the command when ActivatesLink says so.
void MakeLinkLabel(QLabel &label, QObject &watcher);

/// Fills the combo tool (`band`, `tool`) of `bar` and the hidden `ids` (item data: QueryID)
/// with the stored queries of `dataServer` that the user may use, and selects in both the
/// query `queryId` or, when it is not among them (gone, or none chosen yet), the first query.
/// Returns the QueryID selected; `queryId` when the user has no query. The tool is enabled
/// only with queries. Filling the list is no choice of the user: it does not signal the bar's
/// comboChanged, and the caller reads the rows of the query returned when it needs them.
qint32 LoadQueryTool(CommandBar &bar, const QString &band, const QString &tool, QComboBox &ids,
                     riRozaVaroze &dataServer, qint32 queryId);

/// What a list window hands ReadListRows.
struct ListLoad
{
    /// The list's query, sort order and rows.
    RecordList &list;
    /// The query tool (`band`, `tool`) of `bar`, and the hidden list of the queries' ids.
    CommandBar &bar;
    QString band;
    QString tool;
    QComboBox &ids;
    /// The list's views and state labels.
    QList<QWidget *> views;
    /// Shows that the list has no rows.
    std::function<void()> clear;
    /// Fills the query tool and `ids` again.
    std::function<void()> refill;
    /// Reads and shows the rows of the query chosen.
    std::function<void()> reload;
};

/// Runs `read`, a list's load up to showing its rows (which returns its result). When it
/// throws, the error is thrown on, so that its command tells the user why, and the list is
/// left thus: when the query is gone (deleted while the box offered it), the list shows no
/// rows (`clear`), the box is filled again without it (`refill`) and the rows of the query
/// chosen in its place are shown (`reload`); for any other error (another user saving just
/// then) the list goes on showing the rows it showed, when it has some: their query and sort
/// order are put back and that query selected again without signalling the choice, and its
/// views and labels are shown or hidden as before, without reading anything; otherwise it
/// shows no rows (`clear`).
bool ReadListRows(const ListLoad &load, const std::function<bool()> &read);

/// The grid's columns selected whole (every row), in no particular order.
QList<int> SelectedColumns(const RecordsetGrid &grid);
/// The fields of the columns shown from the first to the last column selected whole, in
/// display order; empty when no column is selected. `firstColumn` receives the column shown
/// first among them (-1 for none).
QStringList SelectedColumnRange(const RecordsetGrid &grid, int *firstColumn = nullptr);

/// Gives the sort tools `ascending` and `descending` of the popup band `band` of `bar` the
/// keys Alt+Up and Alt+Down in `grid`, where the band's menu shows them, and tells them, with
/// the keys that select columns, in the grid's description that a screen reader reads.
void GiveSortKeys(CommandBar &bar, const QString &band, const QString &ascending,
                  const QString &descending, RecordsetGrid &grid);
/// What a screen reader is told when `grid` shows its rows sorted by `clause` (field names,
/// each perhaps followed by DESC, set apart by commas): "Sorted by Number descending, then
/// Title", with the captions the grid shows for the fields.
QString SortedText(const RecordsetGrid &grid, const QString &clause);

/// Makes current, in the grid's current row, the first shown column (in the order of the
/// grid's columns, not as they are shown) whose text contains `text` (letter case ignored),
/// and gives the grid the focus: where a find landed.
void ShowFoundText(RecordsetGrid &grid, const QString &text);

/// Starts dragging `dragged` out of `source`: it becomes the program's drag state and goes to
/// Qt as MIME data of its kind, pictured by `carrier` (a hidden label that takes the name).
/// Returns when the drag has ended.
void StartRecordDrag(Program &program, QWidget *source, const DragState &dragged, QLabel *carrier);

/// Watches the items of a grid, list or tree for the start of a drag: a left button pressed
/// on an item and moved by the start distance calls `start` with the point pressed (in the
/// view's viewport), once per press.
class ItemDragSource : public QObject
{
public:
    ItemDragSource(QAbstractItemView &view, std::function<void(const QPoint &pressed)> start);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAbstractItemView &m_view;
    std::function<void(const QPoint &)> m_start;
    QPoint m_pressedAt;
    bool m_pressed = false;
};
