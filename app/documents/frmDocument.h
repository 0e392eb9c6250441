#pragma once

#include "app/common/PickCallbacks.h"
#include "app/documents/DocumentForm.h"
#include "app/documents/DocumentRecord.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QMap>
#include <QPoint>
#include <functional>
#include <memory>

class CommandBar;
class ListViewAdapter;
class Program;
class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTreeWidgetItem;
class Recordset;
class StatusPanels;
struct DragState;
class vuvIVU;

/// The document window: one document with its fields at the top and on the tab "General",
/// and on further tabs its revisions, the manuals that hold it, its released hard copies, its
/// owners and approvers, and the users who have it on their personal lists. A new window is
/// made for each document opened (ShowDocument), so several can be open at once; each keeps
/// the DocumentID it shows and acts on that document only.
///
/// The lists are filled lazily: loading a document fills only the list of the tab in view,
/// the others when their tab is first shown. Users and manuals dragged from the list windows
/// are dropped on the lists to relate them; approvers are dragged within their list to change
/// their order of approval. The list windows opened in pick mode hand users and manuals back
/// through AddToUsers and AddToManuals. Every relation is changed through the data server
/// first, and a list changes only when the data server agreed.
///
/// The window's members are defined in files by concern: frmDocument.cpp builds the controls and
/// captions them; frmDocumentLoading.cpp loads the document and fills the tabs;
/// frmDocumentSaving.cpp stores the edits and closes the window; frmDocumentLists.cpp acts on the
/// rows of the list tabs (adding, removing, opening, dragging); frmDocumentCommands.cpp runs the
/// tools; frmDocumentRights.cpp enables the fields and tools by the user's rights and refuses a
/// tool the user may not use. DocumentBands.cpp holds the command bar's bands, and
/// DocumentWindowParts.h what these files share.
class frmDocument : public QMainWindow,
                    public ManualPickCallback,
                    public UserPickCallback,
                    public DocumentForm
{
    Q_OBJECT
public:
    explicit frmDocument(Program &program, QWidget *parent = nullptr);
    ~frmDocument() override;

    /// The browse recordset of the window that opened this one (null: none), which the window
    /// reads its document from, and the number of that list window (0: none).
    void SetDocRs(std::shared_ptr<Recordset> rs, qintptr hwnd);
    /// Loads the document `DocumentID` as it is stored into the window: its fields, status
    /// panels and the list of the tab in view. A document that cannot be read unloads the
    /// window, without a message unless another user deleted it.
    void LoadDocInfo(const QString &DocumentID) override;
    /// The number of the list window that opened this one (0: none); also the window's
    /// property "parenthwnd".
    qintptr parenthwnd() const { return m_parenthwnd; }
    /// The browse recordset handed over by SetDocRs.
    std::shared_ptr<Recordset> Docs;

    // What the revision windows opened from this one read of it.
    std::shared_ptr<Recordset> DocumentRows() const override { return Docs; }
    QString DocumentTitle() const override;
    QString DocumentLocation() const override;
    bool StoreEdits() override;

    /// Refill one list from the data server.
    void LoadRevisionsList() override;
    void LoadManualsList();
    void LoadAdminList();
    void LoadVirtualList();
    /// Refills the released copies.
    void UpdateUsersStatus();
    /// Captions every field, tab, tool and column that names a field, a document, a revision
    /// or a manual with the database's labels.
    void SetupLabels();

    /// Starts a new revision of the document (through the new-revision wizard when the user's
    /// option says so) and opens it in a revision window; the window's unstored edits are
    /// stored first (StoreEdits), and a refused store starts nothing.
    void newrev();
    /// Opens the revision `RevisionID` in a revision window.
    void EditRev(const QString &RevisionID);

    /// A user handed over by the user list or a drop: released a hard copy, made an owner or
    /// approver, or given the document on the personal list, as the last command or drop set
    /// (nAddMode). A refusal is shown and the list stays as it was. Returns what was done
    /// (userAddedText), empty when nothing was.
    QString AddToUsers(const QString &UserID, const QString &UserName) override;
    /// A manual handed over by the manual list or a drop: the document is put into it.
    void AddToManuals(const QString &ManualID, const QString &ManualName) override;

    /// A record dropped on one of the lists, as the program's drag state `drag` describes it;
    /// for an approver being reordered (kind 5) `cDragID` holds the row dragged. `row` is the
    /// row under the drop, -1 below the last row.
    void ListView_DragDrop(ListViewAdapter *list, const DragState &drag, int row);

    /// What AddToUsers does with the next user handed over.
    AddMode nAddMode = AddNothing;

    /// Writes the window's fields and flags that the user changed as the document's record,
    /// into Docs. A cleared location offers to move the old file to the trash (unless another
    /// document or a revision still names it), a first location that names no file asks before
    /// it is saved, a moved one offers to copy the old file to the new place. False when the
    /// user cancelled or the data server refused (told); the window keeps the edits, and after
    /// another user's change shows what that user stored in the fields its user left alone.
    bool SaveDocument();

    // The record commands; each checks the user's right again.

    /// Marks the document controlled, or (after a warning) makes it uncontrolled at once.
    void SetControlled(bool controlled);
    /// Sets the selected released copy to the revision `RevisionID` (level `level`).
    void SetReleaseRevision(const QString &RevisionID, const QString &level);
    /// Opens the user window on the selected copy's holder or personal-list user.
    void ViewUserInfo();
    void DeleteSelectedRevision();
    /// Opens the document's file: writable for an owner of an uncontrolled document, else
    /// read-only.
    void OpenDocumentFile();
    /// Step through Docs; the edits are saved first, and a refused save stays.
    void MoveToNextDocument();
    void MoveToPreviousDocument();
    /// Finds the next document of Docs whose title (or number, with "By Number") holds
    /// `text`, from the row after the current one and then from the first row.
    void FindDocument(const QString &text);
    void RemoveUserFromPersonalList();
    void CheckDocumentSpelling();
    void RemoveSelectedOwner();
    void RemoveSelectedApprover();
    void RemoveFromSelectedManual();
    void CollectSelectedCopy();

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    using Handler = std::function<void(frmDocument &, QAction *)>;

    void buildControls();
    void buildFields();
    void buildTabs();
    ListViewAdapter *makeList(const char *name, const QStringList &headings);
    void connectFieldChanges();
    void Form_Load();
    void SetupViewBand();
    /// The fields and tools by the owner rights (an owner of the document) or by the user's
    /// workgroup rights (anyone else); see documentToolStates.
    void HandleOwnerRights();
    void HandleUserRights();
    void applyRights(bool owner);
    void LoadCopiesList();
    void SSTab1_Click(int previousTab);
    void cmdBrowse_Click();

    void StatusBar1_PanelClick(int panel);
    /// "Make Secured" and "Make Unsecured": the window's flag, written by the next save.
    void setSecured(bool secured);
    /// The fields and flags as the window shows them.
    DocumentFields shownFields() const;
    /// Puts the record's fields into the controls.
    void showFields();
    /// SaveDocument without telling a refusal: false with `refusal` empty when the user
    /// cancelled, else with the refusal's text.
    bool saveEdits(QString &refusal);
    /// Whether the user may use the tool `name` of `band` on the document now; otherwise tells
    /// the user.
    bool allowed(const QString &band, const QString &name);
    /// Asks `question` (%1 the selected row's text) and removes the relation of the selected
    /// row of `list` through `remove` (given the row's tag), when the user may use `tool` of
    /// `band`; the row goes when `remove` answers true. Beeps without a selected row.
    bool removeSelectedRelation(ListViewAdapter *list, const QString &band, const QString &tool,
                                const QString &question,
                                const std::function<bool(const QString &)> &remove);
    /// The selected row of `list`; beeps when there is none.
    QTreeWidgetItem *selectedOrBeep(ListViewAdapter *list);

    void barMain_ToolClick(const QString &band, const QString &tool, QAction *action);
    void barMain_BandOpen(const QString &band);
    static const QHash<QString, Handler> &commands();
    /// Runs `command` as a command of the window (busy flag, wait cursor, errors shown); inside
    /// a running command as a part of it.
    void command(const std::function<void()> &command);
    void pickUsers(AddMode mode, const QString &prompt);

    void ListView_DblClick(ListViewAdapter *list);
    void ListView_MouseUp(ListViewAdapter *list, const QPoint &at);
    void startApproverDrag(const QPoint &at);
    /// Moves the approver at `source` of the approvers list to just before the row at
    /// `target` (past the last row: to the end); the list shows the stored order after, the
    /// moved approver selected.
    void moveApprover(int source, int target);
    /// Moves the selected approver one place up (`step` -1) or down (1); beeps when it cannot.
    void moveSelectedApprover(int step);
    /// Whether `list` takes records of `kind`.
    bool accepts(const ListViewAdapter *list, int kind) const;

    vuvIVU &session() const;
    QString selectedTag(ListViewAdapter *list) const;

    Program &m_program;
    DocumentRecord m_record;
    qintptr m_parenthwnd = 0;
    /// The row of Docs that Next or Previous reached last.
    QVariant vCurrentBookmark;
    bool bCommandBusy = false;

    CommandBar *barMain = nullptr;
    StatusPanels *StatusBar1 = nullptr;
    QFrame *Frame1 = nullptr;
    /// The caption labels of the fields, by their element numbers 1, 2 and 4 to 8.
    QMap<int, QLabel *> Label;
    QLabel *LabelLocation = nullptr;
    QLineEdit *txtDocTitle = nullptr;
    QLineEdit *txtDocNum = nullptr;
    QLineEdit *txtDocLocation = nullptr;
    QPushButton *cmdBrowse = nullptr;
    QComboBox *cmbDocUser1 = nullptr;
    QComboBox *cmbDocUser2 = nullptr;
    QLineEdit *txtDocUser3 = nullptr;
    QLineEdit *txtDocUser4 = nullptr;
    QPlainTextEdit *txtDocNotes = nullptr;
    QTabWidget *SSTab1 = nullptr;
    ListViewAdapter *listviewRevisions = nullptr;
    ListViewAdapter *listviewManuals = nullptr;
    ListViewAdapter *listviewUsers = nullptr;
    ListViewAdapter *listviewOwners = nullptr;
    ListViewAdapter *listViewApprovers = nullptr;
    ListViewAdapter *ListViewVirtual = nullptr;
    /// "Uncontrolled Document" on the revisions, manuals and released-copies tabs.
    QList<QLabel *> Label1;
    QLabel *Label8 = nullptr;
    QLabel *Label9 = nullptr;
    /// The picture of an approver being dragged within its list.
    QLabel *Label2 = nullptr;
};
