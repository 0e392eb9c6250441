#pragma once

#include "app/common/PickCallbacks.h"
#include "app/common/RecordList.h"
#include "dataserver/Rights.h"
#include "platform/ui/MessageService.h"

#include <QMainWindow>
#include <functional>
#include <optional>

class CommandBar;
class Program;
class QAction;
class QComboBox;
class QLabel;
class RecordsetGrid;
class StatusPanels;
class vuvIVU;

/// The user list: the users that one stored user query selects, in a grid over the user data
/// set's recordset, which the user window and the new-user wizard browse and add to. One
/// instance serves the program; ShowUserList opens it for browsing or, with a caller and a
/// caption, for picking users (the caller's AddToUsers, through the tool "Add To", which tells
/// the caption as its tip, or Enter on a row). Picking selects one row at a time, and panel 1
/// of the status bar tells what each hand-over did, naming the user.
///
/// The query is chosen in the toolbar's list "QuerySelect"; the query, the column layout and
/// the sort order are kept in the user's profile ("UserQueryID", "UserSettings"). The list
/// shows one of four states: no query available (a label that tells whom to ask, or a link to
/// the query writer for users who may write queries), no query selected, a query without
/// users, or the grid.
///
/// Every tool runs through one dispatcher, one table row per tool, as a command of the window
/// (CommandScope); each command checks the user's rights again, whatever the tools' states.
/// Users are dragged to other windows as "application/x-tessivo-user" (DragState).
class frmUserList : public QMainWindow, public UserQueryTarget, public UserQueryList
{
    Q_OBJECT
public:
    explicit frmUserList(Program &program, QWidget *parent = nullptr);
    ~frmUserList() override;

    /// Prints the grid as shown, or previews it.
    void printme(bool preview);
    /// Shows the users of the stored user query `QueryID` (the query writer's Apply).
    void SetUserQuery(qint32 &QueryID) override;
    /// Takes the query and the sort order from the profile and fills the query list; reads
    /// the rows only when the list has none yet, so that opening it again keeps them.
    void Setup();
    /// Browse mode without a caller; pick mode with the window that receives the users picked
    /// (through its AddToUsers) and the text that tells what "Add To" does (its tip).
    void SetFrmCalled(QWidget *caller, const QString &caption);
    /// Reads the stored user queries into the query list again (after the query writer has
    /// added or deleted one). The rows are read again only when the query shown is gone.
    void LoadUserQueries() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;
    /// The query writer's label; Enter on the grid while picking.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using Handler = std::function<void(frmUserList &, QAction *)>;

    void buildControls();
    void ShowUserQuery();
    void SortList(bool descending);
    void ShowEmptyNotice(bool noRows);
    void EnableCommands(bool enable);
    /// Reads the users of the query and sort order chosen and shows them. When they cannot be
    /// read (another user saving just then), the list goes on showing the rows it showed, with
    /// their query and sort order (ReadListRows), and the error is thrown on.
    void LoadUsers();
    /// LoadUsers up to showing the rows: stores the layout, closes the user window and reads
    /// the rows. False when a notice stands for the list instead.
    bool readUsers();
    /// Shows the rows held in the grid, or the notice of a list without rows; `column` is the
    /// column to make current again.
    void showUsers(int column);
    /// Fills the query list and selects the query shown; when it is gone (or none was
    /// chosen) the first query is chosen instead. True when the query chosen changed.
    bool LoadQueryCombo();
    void LoadReportBand();
    void FixupGrid();
    void captionTools();
    void QuerySelect_Change(int index);
    void DeleteCurrentUser();
    /// The question asked before the user `UserID` (the current row) is deleted; none, after
    /// telling why, when the deletion is refused beforehand.
    std::optional<Message> deleteQuestion(const QString &UserID);

    void barMain_ToolClick(const QString &band, const QString &tool, QAction *action);
    static const QHash<QString, Handler> &commands();
    /// Runs `command` as a command of the window (busy flag, wait cursor, errors shown); inside
    /// a running command as a part of it.
    void command(const std::function<void()> &command);
    /// True when the user holds `right`; otherwise tells `refusal` and returns false.
    bool allowed(eUserRight right, const QString &refusal);
    bool administrator() const;
    /// The current row's field, as text.
    QString currentText(const QString &field) const;

    void addUser();
    void editUser();
    /// Hands the current user to the caller and keeps what was done for the status line.
    void addTo();
    /// The copies of "Add To": the tool band's and the Tools menu's.
    QList<QAction *> addToTools() const;
    void showState(QLabel *label);

    vuvIVU &session() const;

    Program &m_program;
    RecordList m_list;
    bool bInCommand = false;
    /// What the last "Add To" did, for panel 1 once its command has ended.
    QString m_handedOver;

    CommandBar *barMain = nullptr;
    RecordsetGrid *gridUsers = nullptr;
    QComboBox *comboFilters = nullptr;
    StatusPanels *StatusBar1 = nullptr;
    QLabel *lblNoQuerysCreate = nullptr;
    QLabel *lblNoQUeryAdministrator = nullptr;
    QLabel *lblNoMans = nullptr;
    QLabel *Label1 = nullptr;
};
