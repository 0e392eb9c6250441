#pragma once

#include "app/common/PickCallbacks.h"
#include "app/manuals/ManualRecord.h"

#include <QHash>
#include <QMainWindow>
#include <QMap>
#include <QVariant>
#include <functional>
#include <memory>

class CommandBar;
class ListViewAdapter;
class Program;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QTreeWidgetItem;
class Recordset;
class StatusPanels;
struct DragState;
class vuvIVU;

/// The manual window: one manual with its name above the tabs, its four user fields and notes
/// on the tab "General", and on further tabs its contents, the holders of its numbered hard
/// copies and the users who have it on their personal lists. A new window is made for each
/// manual opened (ShowManual), so several can be open at once; each keeps the ManualID it
/// shows and acts on that manual only.
///
/// The edits are saved when the user leaves the manual (Close, Next, Previous, Find, closing
/// the window), through the data server into `rsManuals`, so the list that owns it shows them
/// at once. The lists are filled lazily, each when its tab is first shown for the manual.
/// Documents dropped from the document list, and users from the user list, are added as the
/// list they are dropped on says; contents rows are dragged within their list to change the
/// manual's order. The list windows opened in pick mode hand documents and users back through
/// AddToDocuments and AddToUsers. Every relation is changed through the data server first, and
/// a list changes only when the data server agreed.
class frmManual : public QMainWindow, public DocumentPickCallback, public UserPickCallback
{
    Q_OBJECT
public:
    explicit frmManual(Program &program, QWidget *parent = nullptr);
    ~frmManual() override;

    /// The browse recordset of manuals handed over by the opener (null: none): Next, Previous
    /// and Find move through it, and saving writes into it.
    std::shared_ptr<Recordset> rsManuals;

    /// Loads the manual `ManualID` into the window and positions rsManuals on it; fills the
    /// list of the tab in view. A manual that cannot be read is told; a window that showed no
    /// manual yet is then unloaded.
    void LoadData(const QString &ManualID);
    /// The manual shown.
    const QString &ManualID() const { return m_record.ManualID(); }

    /// A document handed over by the document list or a drop: it goes into the manual's
    /// contents. A refusal is shown and the list stays as it was.
    void AddToDocuments(const QString &DocumentID, const QString &DocumentTitle) override;
    /// A user handed over by the user list or a drop: released a hard copy with the next copy
    /// number, or given the manual on the personal list, as UserAddMode says. Returns what was
    /// done (userAddedText), empty when nothing was.
    QString AddToUsers(const QString &UserID, const QString &UserName) override;

    /// A record dropped on one of the lists, as `drag` describes it; for a contents row being
    /// reordered `cDragID` holds the row dragged. `row` is the row under the drop, -1 below the
    /// last row.
    void ListView_DragDrop(ListViewAdapter *list, const DragState &drag, int row);

    /// What AddToUsers does with the next user handed over.
    ManualAddMode UserAddMode = ManualAddMode::None;

    /// Writes the window's fields that the user changed as the manual's record. False when
    /// the data server refused (told); the window keeps the edits, and after another user's
    /// change shows what that user stored in the fields its user left alone.
    bool SaveManual();

    // The record commands.

    /// Step through rsManuals; the edits are saved first.
    void MoveToNextManual();
    void MoveToPreviousManual();
    /// Finds the next manual of rsManuals whose name holds `text`, from the row after the
    /// current one and then from the first row.
    void FindManual(const QString &text);
    /// Asks for a new number for the selected hard copy.
    void EditCopyNumber();
    void RemoveSelectedDocument();
    /// Collects the selected hard copy (tab "Released Copies"), or takes the manual off the
    /// selected user's personal list (any other tab).
    void RemoveSelectedUser();

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    using Handler = std::function<void(frmManual &, QAction *)>;

    void buildControls();
    void buildFields(QWidget *general);
    ListViewAdapter *makeList(const char *name, const QStringList &headings);
    void connectFieldChanges();
    void Form_Load();
    void SetupLabels();
    void HandleRights();
    void SSTab1_Click();
    void LoadContentsList();
    void LoadCopiesList();
    void LoadUsersList();
    /// The fields as the window shows them.
    ManualFields shownFields() const;
    /// Puts the record's fields into the controls.
    void showFields();
    /// SaveManual without telling a refusal: false with the refusal's text in `refusal`.
    bool saveEdits(QString &refusal);

    void barMain_ToolClick(const QString &band, const QString &tool, QAction *action);
    void barMain_BandOpen(const QString &band);
    static const QHash<QString, Handler> &commands();
    /// Runs `command` as a command of the window; inside a running command as a part of it.
    void command(const std::function<void()> &command);
    /// Whether the user may use the tool `name` of `band`; otherwise tells the user.
    bool allowed(const QString &band, const QString &name);
    /// Selects `tab`, sets UserAddMode to `mode` and opens the user list to pick users.
    void pickUsers(int tab, ManualAddMode mode, const QString &prompt);
    void openSelectedDocument();
    void viewSelectedDocument();
    void viewSelectedUser();
    void step(bool forward);

    void ListView_DblClick(ListViewAdapter *list);
    /// Whether `list` takes records of `kind`.
    bool accepts(const ListViewAdapter *list, int kind) const;
    void startContentsDrag(const QPoint &at);
    /// Moves the contents row `source` to just before the row `target` (-1: below the last)
    /// and stores the order shown; the list is filled again from the manual's order.
    void moveContentsRow(int source, int target);
    /// Moves the selected contents row one place up (`step` -1) or down (+1); beeps when
    /// there is no row selected or no place in that direction.
    void stepContentsRow(int step);

    /// The selected row of `list`; beeps when there is none.
    QTreeWidgetItem *selectedOrBeep(ListViewAdapter *list);
    vuvIVU &session() const;

    Program &m_program;
    ManualRecord m_record;
    /// The row of rsManuals that Next or Previous reached last.
    QVariant vCurrentBookmark;
    bool bCommandBusy = false;

    CommandBar *barMain = nullptr;
    StatusPanels *StatusBar1 = nullptr;
    QLineEdit *txtManualName = nullptr;
    QTabWidget *SSTab1 = nullptr;
    /// The caption labels of the fields, by their element numbers 4 to 8.
    QMap<int, QLabel *> label;
    QComboBox *cmbManUser1 = nullptr;
    QComboBox *cmbManUser2 = nullptr;
    QLineEdit *txtManUser3 = nullptr;
    QLineEdit *txtManUser4 = nullptr;
    QPlainTextEdit *txtManNotes = nullptr;
    ListViewAdapter *ListViewDocs = nullptr;
    ListViewAdapter *listviewUsers = nullptr;
    ListViewAdapter *ListViewVirtual = nullptr;
    /// The picture of a contents row being dragged within its list.
    QLabel *Label1 = nullptr;
};
