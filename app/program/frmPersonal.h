#pragma once

#include "app/common/PickCallbacks.h"

#include <QIcon>
#include <QList>
#include <QMainWindow>
#include <functional>
#include <memory>

class CommandBar;
class Program;
class QAction;
class QFrame;
class QLabel;
class QTreeWidgetItem;
class Recordset;
class StatusPanels;
class TreeViewAdapter;
struct ToolState;

/// The program's main window: the logged-in user's documents and manuals in a tree, in one of
/// four views (1 the personal list, 2 the released hard copies, 3 the documents the user
/// owns, 4 those the user approves), with the menus and the tool bar that lead to every other
/// window, and a status bar whose third panel shows a picture while notices wait for the
/// user. While no database is open it shows "No Database Loaded" and only the file commands.
/// What became of the session's last print after it returned is told in the fourth panel,
/// whose tip shows it whole and whose click opens the list of prints.
///
/// There is one main window; ShowPersonal makes it when it is first needed. The document and
/// manual lists, opened to pick for it, hand their choices back through AddToDocuments and
/// AddToManuals; a document or manual dragged from them onto the tree in view 1 is added the
/// same way.
class frmPersonal : public QMainWindow, public DocumentPickCallback, public ManualPickCallback
{
    Q_OBJECT
public:
    explicit frmPersonal(Program &program, QWidget *parent = nullptr);
    ~frmPersonal() override;

    /// The main window, loaded on first use.
    static frmPersonal &instance(Program &program);
    /// The main window when it is loaded, else null.
    static frmPersonal *loaded(const Program &program);

    StatusPanels *statusPanels() const { return StatusBar; }
    /// Shows the picture of notices waiting for the user in the status bar, or takes it away;
    /// the entry "Notifications" of the View menu, which opens them as a click on the picture
    /// does, is enabled while they wait.
    void showNoticesWaiting(bool waiting);

    /// Brings the window into the state of the program's session and shows it: for the open
    /// database the logged-in user's tree in view 1, the tools the user's rights allow, the
    /// notices picture, the reports band and the captions from the database's labels; without
    /// a database the "No Database Loaded" panel, the file commands alone, a title and status
    /// bar that name nobody, and none of the windows that need a session.
    void Setup();

    /// Rebuilds the tree for the current view from `rs`, the view's recordset.
    void SetupTree(Recordset &rs);
    /// Gives a manual copy's node its documents, the first time only; nothing for a document
    /// node or none.
    void ExpandNode(QTreeWidgetItem *node);
    /// Enables the tools that need a right as the logged-in user's rights say.
    void SecurityCheck();
    /// Puts the document on the user's personal list and adds its node first in the tree;
    /// only while view 1 is shown. A refusal is shown and adds nothing.
    void AddToDocuments(const QString &id, const QString &name) override;
    /// Loads the four views again and shows the current one.
    void RefreshList();
    /// Sets the captions and tips that carry the database's words for a document and a manual.
    void FixLabels();
    /// Puts the manual on the user's personal list and adds its node last in the tree, in any
    /// view. A refusal is shown and adds nothing.
    void AddToManuals(const QString &id, const QString &name) override;

    /// A record dragged from the program's own lists enters the tree (`state` 0) or leaves it
    /// (1); true when the tree takes it: a document or a manual, in view 1.
    bool TreeView_DragOver(int state);
    /// The dragged record is dropped on the tree: added in view 1, a user refused with a beep.
    void TreeView_DragDrop();

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Command;
    static const QList<Command> &commands();

    void buildControls();
    void setupForDatabase();
    void setupWithoutDatabase();
    void closeSessionWindows();

    void runTool(const QString &band, const QString &tool, QAction *action);
    bool allowed(const Command &command, const QAction &action);
    void viewChosen(int index);
    void panelClicked(int panel);
    /// Opens the notices while the picture shows that they wait.
    void openNotices();

    void ShowView(int view);
    std::shared_ptr<Recordset> *viewRecordset(int view);
    std::shared_ptr<Recordset> CurrentViewRecordset();
    static bool IsDocumentNode(const QTreeWidgetItem *node);
    static bool IsHardCopyNode(const QTreeWidgetItem *node);
    void UpdateItemTools();
    void OpenItemDetails();
    void ShowReleaseProperties();
    void OpenSelectedFile();
    void RemoveFromPersonalList();

    void applyTools(const QList<ToolState> &states);
    QString loggedInUserID() const;
    /// Runs an event of the tree; an error it raises is shown, the window stays usable.
    void treeEvent(const std::function<void()> &event);

    Program &m_program;
    CommandBar *barMain = nullptr;
    TreeViewAdapter *TreeViewPersonal = nullptr;
    StatusPanels *StatusBar = nullptr;
    /// The status bar's panel of prints, its last.
    static constexpr int printsPanel = 4;
    QFrame *PanelNoDb = nullptr;
    QLabel *Label1 = nullptr;
    /// The picture of waiting notices.
    QIcon Picture1;
    QList<QIcon> ImageList1;

    bool bCommandBusy = false;
    bool bSettingView = false;
    int nView = 0;
    std::shared_ptr<Recordset> rsVirtualCopies;
    std::shared_ptr<Recordset> rsHardCopies;
    std::shared_ptr<Recordset> rsOwns;
    std::shared_ptr<Recordset> rsApproves;
};
