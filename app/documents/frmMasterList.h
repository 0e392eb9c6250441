#pragma once

#include "app/common/PickCallbacks.h"
#include "app/common/RecordList.h"
#include "dataserver/Rights.h"

#include <QMainWindow>
#include <functional>

class CommandBar;
class Program;
class QAction;
class QComboBox;
class QLabel;
class RecordsetGrid;
class StatusPanels;
class vuvIVU;

/// The document list: the documents that one stored document query selects, in a grid over
/// the data server's recordset, so that the document windows opened from it browse and save
/// into the same rows. One instance serves the program; ShowMasterList opens it for browsing
/// or, with a caller and a prompt, for picking documents (the caller's AddToDocuments).
///
/// The query is chosen in the toolbar's list "QuerySelect"; the query, the column layout and
/// the sort order are kept in the user's profile ("DocQueryID", "DocSettings"). The list shows
/// one of four states: no query available (a label that tells whom to ask, or a link to the
/// query writer for users who may write queries), no query selected, a query without
/// documents, or the grid.
///
/// Every tool runs through one dispatcher, one table row per tool, as a command of the window
/// (CommandScope); each command checks the user's rights again, whatever the tools' states.
/// Documents are dragged to other windows as "application/x-tessivo-document"
/// (DragState); the list itself takes no drops.
class frmMasterList : public QMainWindow, public QueryTarget
{
    Q_OBJECT
public:
    /// Reads the list at once; a failure is told (as a command of the window tells it), and
    /// loaded() is then false.
    explicit frmMasterList(Program &program, QWidget *parent = nullptr);
    ~frmMasterList() override;

    /// False when the list could not be read as the window was made (its database cannot be
    /// reached, say): the window is then to be unloaded, not shown empty.
    bool loaded() const { return m_loaded; }

    /// Shows the stored query `QueryID` (the query writer's Apply); `QueryName` is not used.
    void SetQuery(const QString &QueryName, qint32 QueryID) override;
    /// Takes the columns of the fields the list does not show out of the grid and captions the
    /// others from the database's labels.
    void FixupGrid();
    /// Shows the list in its state; with `requery` the rows are read again from the data
    /// server, otherwise the rows held are shown again. Closes the document windows opened
    /// from the list, which browse the rows being replaced. When the rows cannot be read (another
    /// user saving just then), the list goes on showing the rows it showed, with their query
    /// and sort order (ReadListRows), and the error is thrown on.
    void LoadDocuments(bool requery);
    /// The list's own rights handling at load; the tools follow the rights through
    /// EnableDocumentTools, so there is nothing to do here.
    void Handlerights();

    /// Browse mode without a caller; pick mode with the window that receives the documents
    /// picked (through its AddToDocuments) and the pick tool's tooltip `prompt`. The pick tool
    /// is enabled exactly when the prompt is not blank.
    void SetFrmCalled(QWidget *caller, const QString &prompt);
    /// Hands a document to the caller of pick mode, when it is still shown; otherwise nothing.
    void AddTo(const QString &DocumentID, const QString &title);
    /// Finds the next row whose current column contains `text`, as a value: its pattern
    /// characters and quotes stand for themselves. At the end it offers to go on from the first
    /// row; a row found becomes current with the first column that holds the text, otherwise
    /// the first row is current.
    void Find(const QString &text);
    /// Asks for a new heading of the grid column `column` (until the columns are rebuilt).
    void SetHeader(int column);
    /// Hides the grid column `column`.
    void HideColumn(int column);
    /// Prints the grid as shown, or previews it.
    void printme(bool preview);

    /// The number that stands for this window in the document windows it opens
    /// (ShowDocument's `parenthwnd`).
    qintptr hWnd() const { return reinterpret_cast<qintptr>(this); }

protected:
    void closeEvent(QCloseEvent *event) override;
    /// The grid's keys (Delete deletes, Insert adds a document) and the query writer's label.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using Handler = std::function<void(frmMasterList &, QAction *)>;

    void buildControls();
    /// The load's steps that read the database.
    void loadData();
    void LoadQueryCombo();
    void QuerySelect_Change(int index);
    void SortGrid(bool descending);
    void DeleteDocument();
    void EnableDocumentTools(bool records);
    /// LoadDocuments up to showing the rows: closes the document windows, stores the layout
    /// and, with `requery`, reads the rows. False when a label stands for the list instead.
    bool readDocuments(bool requery);
    /// Shows the rows held in the grid, or the label of a list without rows; `column` is the
    /// column to make current again.
    void showDocuments(int column);
    void captionTools();
    /// The grid's current column, or its first shown column when none is current.
    int currentColumn() const;

    void barMain_ToolClick(const QString &band, const QString &tool, QAction *action);
    static const QHash<QString, Handler> &commands();
    /// Runs `command` as a command of the window (busy flag, wait cursor, errors shown); inside
    /// a running command as a part of it.
    void command(const std::function<void()> &command);
    /// True when the user holds `right`; otherwise tells `refusal` and returns false.
    bool allowed(eUserRight right, const QString &refusal);
    /// The current row's field, as text.
    QString currentText(const QString &field) const;

    void newDocument(bool reload);
    void viewDocument();
    void openDocument();
    void openQueryWriter();
    void addToPersonal();
    void columnCommand(void (frmMasterList::*member)(int));
    void showState(QLabel *label);

    vuvIVU &session() const;

    Program &m_program;
    RecordList m_list;
    bool bCommandBusy = false;
    bool m_loaded = false;

    CommandBar *barMain = nullptr;
    RecordsetGrid *TDBGrid1 = nullptr;
    QComboBox *comboFilters = nullptr;
    StatusPanels *StatusBar1 = nullptr;
    QLabel *lblNoDocs = nullptr;
    QLabel *lblNoQUeryAdministrator = nullptr;
    QLabel *lblNoQueryCreate = nullptr;
    QLabel *Label1 = nullptr;
};
