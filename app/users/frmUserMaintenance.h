#pragma once

#include "app/common/PickCallbacks.h"
#include "app/users/UserRecord.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QMainWindow>
#include <QVariant>
#include <functional>
#include <memory>

class CommandBar;
class KeyedTreeWidget;
class ListViewAdapter;
class Program;
class QAction;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QScrollArea;
class QTabWidget;
class QTreeWidgetItem;
class Recordset;
class StatusPanels;
class TreeViewAdapter;
struct DragState;
class vuvIVU;

/// The user window: one user's record (name, password, alias, title, e-mail, workgroup and
/// the user fields the user data set configures) on the tab "General", and on further tabs
/// what the user holds: released hard copies, the personal list, the documents the user owns
/// and those the user approves. One window serves every user: ShowUserMaintenance shows the
/// next user in it. The window acts on the user it shows, by its UserID.
///
/// The lists are filled when their tab is first shown for a user. Documents and manuals
/// dragged from the list windows are dropped on the lists to release them, add them to the
/// personal list or make the user an owner or approver; the list windows opened in pick mode
/// hand them back through AddToDocuments and AddToManuals. Every change goes through the data
/// server first, which checks its rights, and a list changes only when it agreed.
///
/// The members are defined by subject: frmUserMaintenance.cpp (construction, the user shown,
/// Next, Previous and Find, the events), frmUserMaintenanceControls.cpp (the controls and their
/// captions), frmUserMaintenanceFields.cpp (the General tab's fields, shown and saved),
/// frmUserMaintenanceLists.cpp (the list tabs' filling), frmUserMaintenanceListCommands.cpp (adding
/// to the lists and removing from them) and frmUserMaintenanceCommands.cpp (the command bar); what
/// they share is in UserWindowParts.h.
class frmUserMaintenance : public QMainWindow,
                           public DocumentPickCallback,
                           public ManualPickCallback
{
    Q_OBJECT
public:
    explicit frmUserMaintenance(Program &program, QWidget *parent = nullptr);
    ~frmUserMaintenance() override;

    /// The user list's rows, which the window finds its users in, saves into and steps
    /// through; set before LoadData.
    std::shared_ptr<Recordset> rsUsers;
    /// The UserID of the user shown.
    const QString &cUserID() const { return m_record.UserID(); }
    /// Shows the user `UserID`: the record, and the list of the tab in view. Unsaved edits of
    /// the user shown before are dropped.
    void LoadData(const QString &UserID);

    /// Fill one tab's list for the user shown.
    void loadCopies();
    void loadVirtual();
    void loadOwns();
    void loadApproves();

    /// A document picked in the document list: released as a hard copy, added to the personal
    /// list, or the user made its owner or approver, as nAddMode says. A refusal is shown and
    /// the list stays as it was.
    void AddToDocuments(const QString &DocumentID, const QString &DocumentTitle) override;
    /// A manual picked in the manual list: a hard copy released (nAddMode 1) or added to the
    /// personal list.
    void AddToManuals(const QString &ManualID, const QString &ManualName) override;
    /// A record dropped on `target` (one of the two trees or two lists): added as that target
    /// takes it. nAddMode stays, so that the next pick adds what the list promised when it
    /// opened.
    void dropRecord(QWidget *target, const DragState &drag);

    /// What AddToDocuments and AddToManuals do with the next record picked: set when the
    /// document or manual list is opened to pick for this window.
    UserAddMode nAddMode = NoAddMode;

    /// Whether the user shown has unsaved edits.
    bool hasChanges() const { return m_record.bChanged; }
    /// Saves the fields of the user shown that the user changed. False when a value was
    /// refused or the data server refused (told); the window keeps the edits then, and after
    /// another user's change shows what that user stored in the fields its user left alone.
    bool SaveUserRecord();
    /// Steps through rsUsers from the user shown last by Next or Previous; the edits are
    /// saved first, and a refused save stays.
    void MoveNext();
    void MovePrevious();
    /// Shows the next user of rsUsers whose name holds `text`, from the row after the current
    /// one and then from the first row.
    void FindUser(const QString &text);
    /// Points the released copy `ReleaseID` to the revision `RevisionID` and refills the
    /// copies.
    void SetRevisionTo(const QString &ReleaseID, const QString &RevisionID);
    /// Shows a new release-properties window for the node `node` of the copies tree.
    void ShowReleaseProperties(QTreeWidgetItem *node);
    /// Scrolls the General page so that `control` can be seen.
    void EnsureFieldVisible(QWidget *control);

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    /// The lists' drags and drops, the user combos' loss of focus, the number fields' keys and
    /// the fields' focus.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using Handler = std::function<void(frmUserMaintenance &, QAction *)>;

    void buildControls();
    QWidget *buildGeneralPage();
    void BuildUserFields(QGridLayout *grid);
    void Form_Load();
    void LoadReportBand();
    void setCaptions();
    void applyRights();
    void connectFieldChanges();
    template <typename List> List *makeList(const char *name);

    /// The fields as the window shows them.
    UserFields shownFields() const;
    /// The workgroup selected, nothing when none is.
    std::optional<int> selectedGroup() const;
    /// Puts the record's fields into the controls.
    void showFields();
    /// Shows `password` (a text typed, or the marker of the stored one) in txtPassword.
    void showPassword(const QString &password);
    /// Selects the workgroup `WorkgroupID` in ComboWorkgroups.
    void showWorkgroup(const QString &WorkgroupID);
    /// A workgroup chosen in ComboWorkgroups: an edit, unless it would take the only super user
    /// out of the super users, which is told and undone.
    void workgroupChosen();
    /// SaveUserRecord without telling a refusal: false with the refusal's text in `refusal`.
    bool saveEdits(QString &refusal);
    void SSTab1_Click();
    void userComboLostFocus(QComboBox *combo);
    void LoadRevisionBand();

    void TreeView_NodeClick(TreeViewAdapter *tree, QTreeWidgetItem *node);
    void showDocumentTools(const QString &band, QTreeWidgetItem *node);
    void List_DblClick(KeyedTreeWidget *list);
    void List_MouseUp(KeyedTreeWidget *list, const QPoint &at);
    static bool IsDocumentNode(const QTreeWidgetItem *node);
    /// Shows `rows` in `tree`, hidden while it fills.
    static void FillCopyTree(TreeViewAdapter *tree, const QList<ListRow> &rows);

    void barMain_ToolClick(const QString &band, const QString &tool, QAction *action);
    void barMain_BandOpen(const QString &band);
    static const QHash<QString, Handler> &commands();
    /// Runs `command` as a command of the window (busy flag, wait cursor, errors shown).
    void command(const std::function<void()> &command);

    /// The tab in view, its list or tree, and that entry's selected row.
    int currentTab() const;
    KeyedTreeWidget *currentList() const;
    QTreeWidgetItem *selectedEntry() const;
    /// The recordset the document window steps through for the list of `tab`.
    std::shared_ptr<Recordset> documentsForView(int tab) const;
    void addDocument();
    void addManual();
    /// Adds the document or manual as `mode` says (see AddToDocuments and AddToManuals).
    void addDocumentAs(UserAddMode mode, const QString &DocumentID, const QString &DocumentTitle);
    void addManualAs(UserAddMode mode, const QString &ManualID);
    void viewDocument();
    void viewManual();
    void openDocument();
    void removeDocument();
    void removeManual();
    void step(bool forward);

    vuvIVU &session() const;

    Program &m_program;
    UserRecord m_record;
    /// The row of rsUsers that Next or Previous reached last.
    QVariant vBookmark;
    bool bInCommand = false;
    /// The pictures of the trees and lists, by their numbers (UserImages).
    QList<QIcon> ImageList1;

    CommandBar *barMain = nullptr;
    StatusPanels *StatusBar1 = nullptr;
    QLineEdit *txtUserName = nullptr;
    QLineEdit *txtPassword = nullptr;
    QLineEdit *txtAlias = nullptr;
    QLineEdit *txtTitle = nullptr;
    QLineEdit *txtEmail = nullptr;
    QComboBox *ComboWorkgroups = nullptr;
    /// The captions of the standard fields, by their element numbers 0 to 4.
    QList<QLabel *> Label1;
    QTabWidget *SSTab1 = nullptr;
    QScrollArea *frame1 = nullptr;
    /// The user fields' controls, bound to their columns.
    QList<std::pair<QWidget *, QString>> m_userControls;
    TreeViewAdapter *TreeViewCopies = nullptr;
    TreeViewAdapter *TreeViewVirtual = nullptr;
    ListViewAdapter *listviewOwns = nullptr;
    ListViewAdapter *ListViewApproves = nullptr;
};
