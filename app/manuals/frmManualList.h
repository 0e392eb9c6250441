#pragma once

#include "app/common/PickCallbacks.h"
#include "app/common/RecordList.h"
#include "app/manuals/ManualListTools.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <functional>
#include <memory>
#include <optional>

class CommandBar;
class Program;
class QAction;
class QComboBox;
class QLabel;
class QTreeWidgetItem;
class RecordsetGrid;
class Recordset;
class StatusPanels;
class TreeViewAdapter;
class vuvIVU;

/// The manual list: the manuals that one stored manual query selects, shown as a tree of
/// manuals that open onto their documents, or as a grid of manual records over the data
/// server's recordset, so that the manual windows opened from it browse and save into the same
/// rows. One instance serves the program; ShowManualList opens it for browsing or, with a
/// caller and a tooltip, for picking manuals (the caller's AddToManuals).
///
/// The query is chosen in the toolbar's list "QuerySelect"; the query, the grid's layout and
/// the sort order are kept in the user's profile ("ManQueryID", "ManSettings"). Where there is
/// nothing to list a label says why: no query available (with a link to the query writer for
/// users who may write queries) or a query without manuals.
///
/// Tree nodes are keyed "M" + ManualID and "D" + DocumentID + "M" + ManualID; a manual's
/// documents are read and added when the manual is opened (clicked or expanded), as they are
/// stored then, in the manual's order. Every tool runs through one dispatcher as a command of
/// the window (CommandScope), and each command checks the user's rights again. Manuals are dragged
/// to other windows as "application/x-tessivo-manual" (DragState); the list itself takes no drops.
class frmManualList : public QMainWindow, public QueryTarget
{
    Q_OBJECT
public:
    explicit frmManualList(Program &program, QWidget *parent = nullptr);
    ~frmManualList() override;

    /// Shows the list in the view `nView` (0 the one shown, or the tree when none is; 1 the
    /// tree; 2 the grid); with `bRequery` the current query runs again. Closes every manual
    /// window first: they browse the rows being replaced.
    void LoadManualList(bool bRequery, int nView);
    /// Takes the key columns out of the grid and captions the others from the labels.
    void SetupGrid();
    /// Rebuilds the tree's manuals from the list's rows; their documents come on a click.
    void SetupTree();
    /// Adds the documents of the manual `node` when it has none yet.
    void ExpandNode(QTreeWidgetItem *node);
    /// Moves to the next manual, from the current row on, whose name or one of the four user
    /// fields contains `cText` as a value; at the end it offers to go on from the first row.
    /// A row found becomes current with the first column that holds the text; otherwise the
    /// list stands on its first row.
    void QuickFindGrid(const QString &cText);
    /// Prints the grid as shown, or previews it.
    void printme(bool bPreview);
    /// Makes the stored query `QueryID` current (the query writer's Apply and OK);
    /// `QueryName` is not used.
    void SetQuery(const QString &QueryName, qint32 QueryID) override;
    /// Browse mode without a caller; pick mode with the window that receives the manuals
    /// picked (through its AddToManuals) and the "Add to" tool's tooltip `cTip`.
    void SetFrmCalled(QWidget *frm, const QString &cTip);

    /// What the list shows.
    ManualView viewMode() const { return nViewMode; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    /// The query writer's label, clicked or keyed.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using Handler = std::function<void(frmManualList &, QAction *)>;

    void buildControls();
    void buildCommandBar();
    void loadData();
    /// LoadManualList's work between its progress texts. When the rows cannot be read (another
    /// user saving just then), the list goes on showing the rows it showed, with their query
    /// and sort order (ReadListRows), and the error is thrown on.
    void showList(bool bRequery, ManualView view);
    /// showList up to showing the rows: stores the layout, closes the manual windows and, with
    /// `bRequery`, reads the rows. False when a label stands for the list instead.
    bool readManuals(bool bRequery);
    /// Shows the rows held in `view`, or the label of a list without rows.
    void showRows(ManualView view);
    void LoadManualQueries();
    void QuerySelect_Change(int index);
    void ShowEmptyList(bool bNoManuals);
    void showLabel(QLabel *label);
    void SetToolStates();
    void captionTools();
    /// The list's name: the manuals' label and " List".
    QString listName() const;
    /// The report wizard and the reports meant for the manual list, in "bndReports".
    void LoadReportBand();
    /// Whether `node` is a document's (a null node is not).
    static bool IsDocumentNode(const QTreeWidgetItem *node);
    void RefreshTree();
    /// Fits the grid's columns to its rows when a load left that to do.
    void fitColumns();
    /// The grid's layout, to be stored: its columns fitted first when they wait for it.
    QString gridLayout();

    void barMain_ToolClick(const QString &band, const QString &tool, QAction *action);
    static const QHash<QString, Handler> &commands();
    /// Runs `command` as a command of the window; inside a running command as a part of it.
    void command(const std::function<void()> &command);

    void AddToCaller(const QString &ManualID, const QString &ManualName);
    void DeleteManual(const QString &ManualID);
    void SortGrid(bool bDescending);
    void addManual();
    void addTo();
    void deleteSelected();
    void viewManual();
    void openDocument();
    void viewDocument();
    void openQueryWriter();
    void treeDoubleClicked(QTreeWidgetItem *node);
    /// Space or Enter on a manual node opens its branch, with its documents; true when `key`
    /// was one of them on such a node.
    bool openBranchKey(const QKeyEvent &key);
    void startTreeDrag(QTreeWidgetItem *node);

    /// The manual selected: the current row of the grid, the manual node of the tree; nothing
    /// without one, and a beep for a document node.
    std::optional<QString> selectedManual();
    /// The selected tree node, when the tree is shown; null otherwise.
    QTreeWidgetItem *selectedNode() const;
    /// Whether the tree is what the list shows.
    bool treeShown() const;
    /// The current row's field, as text.
    QString currentText(const QString &field) const;
    /// Closes the manual windows, which browse the list's rows.
    void unloadManualWindows();
    vuvIVU &session() const;

    Program &m_program;
    RecordList m_list;
    ManualView nViewMode = ManualView::Nothing;
    /// The grid's columns are to be fitted to its rows (no layout was stored for them). Fitting
    /// reads every row, so a grid that the tree hides is fitted only once it is shown or its
    /// layout is stored.
    bool m_fitColumns = false;
    bool bBusy = false;

    CommandBar *barMain = nullptr;
    RecordsetGrid *gridManuals = nullptr;
    TreeViewAdapter *TreeViewManualsAndDocuments = nullptr;
    QComboBox *comboquerys = nullptr;
    StatusPanels *StatusBar1 = nullptr;
    QLabel *lblNoMans = nullptr;
    QLabel *lblNoQuerysCreate = nullptr;
    QLabel *lblNoQUeryAdministrator = nullptr;
    QLabel *Label1 = nullptr;
};
