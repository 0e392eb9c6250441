#pragma once

#include "dataserver/Rights.h"

#include <QDialog>
#include <QList>
#include <functional>
#include <memory>
#include <optional>

class Program;
class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;
class clsQuery;
class riRozaVaroze;

/// What the document and manual query writers share: the list of stored queries with the
/// buttons that make, copy, change and delete them, the page of options on who may use a
/// query, and the buttons that hand the query shown to the list window.
///
/// One query is shown at a time, `oQuery`, in browse state (criteria read only) or edit
/// state. Edits mark it changed; before the window leaves a changed query (another query
/// chosen or asked for, New, Apply, OK, the close box) the user is asked whether to store the
/// edits, and they are stored into the query shown so far. A query is stored whole or not at
/// all; a refusal of the window's own checks or of the data server keeps the window on the
/// query with its edits.
///
/// The window serves a list window (Setup, modeless; Apply and OK hand the query shown to the
/// list's SetQuery) or a picker (GetQuery, modal; the list is left alone). One window of each
/// kind exists; Cancel and OK hide it and keep it loaded, the close box unloads it.
class QueryWriter : public QDialog
{
    Q_OBJECT
public:
    /// Shows the stored query `QueryID` in browse state and shows the window modeless when it is
    /// hidden. 0 shows the query shown again (or the one chosen in the list), read anew, and
    /// receives its identifier; with none, the window shows no query. Asked for the query it
    /// shows with edits pending, the window keeps them. A query that is not in the list is
    /// shown all the same, and the list keeps its choice.
    void Setup(qint32 &QueryID);

    /// The picker: shows the window modally (at once, when it is already shown) and receives in
    /// `QueryID` the query chosen, 0 for none. From here on Apply and OK leave the list window
    /// alone.
    void GetQuery(qint32 &QueryID);

    /// Cancel and Escape: drops the edits, shows no query and hides the window.
    void reject() override;

protected:
    /// What differs between the writers of one kind and another.
    struct Kind
    {
        /// The list window that Apply and OK hand the query to.
        QString listWindow;
        /// The table of the stored queries (for the sizes of its columns).
        QString queryTable;
        eUserRight createRight;
        eUserRight assignRight;
        /// The name and caption of the label above the options on who may use the query.
        QString availableLabelName, availableLabelCaption;
        /// The prompt of New.
        QString newPrompt;
        /// Save As ends in edit state (else in browse state).
        bool saveAsEdits = false;
        /// Apply asks before it stores the edits (else it stores them without a question).
        bool applyAsks = false;
        /// An operator list shows this entry for an operator value that is empty.
        int emptyOperator = -1;
    };

    QueryWriter(Program &program, Kind kind, QWidget *parent);
    ~QueryWriter() override;

    // The writer's own data-server calls.

    /// The data server whose query store holds the writer's queries.
    virtual riRozaVaroze &queryServer() const = 0;
    /// The stored query `id`, loaded from its row.
    virtual std::unique_ptr<clsQuery> fetchQuery(qint32 id) = 0;
    /// A new stored query, the logged-in user's.
    virtual std::unique_ptr<clsQuery> createQuery() = 0;
    /// Writes the criteria of `query` into its stored row.
    virtual void storeQuery(clsQuery &query) = 0;

    // The writer's own criteria.

    /// Shows the criteria of `query` (who may use it is shown by the base).
    virtual void showCriteria(const clsQuery &query) = 0;
    /// Sets the window's criteria on `query`, and who may use it.
    virtual void writeCriteria(clsQuery &query) = 0;
    /// Why the window's criteria cannot be stored as they stand, and the control to show the
    /// user.
    struct Refusal
    {
        /// "" when the criteria can be stored.
        QString message;
        QWidget *control = nullptr;
    };
    /// What refuses the window's criteria. The base refuses "This workgroup:" without a
    /// workgroup.
    virtual Refusal criteriaProblem() const;
    /// Clear: empties the criteria and sets the writer's own choices to their first state (who
    /// may use the query is set by the base).
    virtual void clearCriteria() = 0;
    /// Enables the criteria (and the workgroup list) in edit state.
    virtual void enableCriteria(bool editing) = 0;
    /// The value of the first criterion, which Edit gives the focus (rather than leave it on
    /// the button in Edit's place, Clear).
    virtual QWidget *firstCriterion() const = 0;
    /// Sets what a new query holds besides its name and "AvailableTo" 0.
    virtual void prepareNewQuery(clsQuery &query);

    /// The window's load: fills the query list, the workgroups, and what the writer adds.
    void loadLists();

    // Helpers for the writers.

    Program &program() const { return m_program; }
    /// Marks the query changed, unless the window is showing a query.
    void edited();
    /// True while a query is being shown.
    bool showing() const { return m_showing; }
    /// Chooses option `available` on who may use the query (the first for a code out of range),
    /// without marking the query changed.
    void showAvailability(int available);
    /// Index of the chosen option on who may use the query.
    int chosenAvailability() const;
    /// The workgroup chosen, if any.
    std::optional<qint32> chosenWorkgroup() const;
    /// Adds to the Options page a row below the options on who may use the query.
    void addOptionsRow(QWidget *widget);
    /// Adds a page to the tab control.
    void addPage(QWidget *page, const QString &caption);
    /// A new, empty operator list named `name`, editing the operator value `field`; choosing
    /// from it marks the query changed. The writer's LoadOperators gives it its entries.
    QComboBox *operatorList(const QString &name, const QString &field);
    /// Gives `list` the operator `entries`, none chosen, without marking the query changed.
    static void setOperatorEntries(QComboBox &list, const QStringList &entries);
    /// The operators of a text field's criterion: "=", "Contains", ">", "<", "Is Not".
    static const QStringList &textOperators();
    /// Chooses in each operator list the entry its operator value of `query` gives; the
    /// writer's emptyOperator for an empty value, none for a value that is no entry.
    void showOperators(const clsQuery &query, const QList<QComboBox *> &lists) const;
    /// Sets each operator value to the position chosen in its list (-1 for none).
    static void writeOperators(clsQuery &query, const QList<QComboBox *> &lists);
    /// Marks the query changed when the text of `value` changes, and chooses entry
    /// `defaultOperator` of `list` when a value is typed while the list has no choice, so that
    /// a value never stands without its operator.
    void watchCriterion(QWidget *value, QComboBox *list, int defaultOperator);
    /// Names each operator list for a screen reader by the caption of its criterion ("Document
    /// Title comparison"): nothing beside it names it. Called once the captions are shown.
    void nameOperatorLists();
    /// The identifier of the query shown, 0 for none.
    qint32 shownId() const;

    std::unique_ptr<clsQuery> oQuery;
    bool bChanged = false;
    bool bPickMode = false;

    QComboBox *comboFilters = nullptr;
    QComboBox *ComboWorkgroups = nullptr;
    QList<QRadioButton *> OptionAvailableTo;
    QTabWidget *SSTab1 = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    /// Puts the closing buttons back at the end of the Tab order, after what a writer added.
    void closingButtonsLast();

    /// Runs a command of the window: errors are shown, a second command meanwhile refused.
    void command(const std::function<void()> &work);

    /// Shows the stored query `id` in browse state (0: none); throws when it no longer exists.
    void showQuery(qint32 id);
    /// Asks whether to store the edits of the query shown, when it has any; No drops them when
    /// `dropOnNo`, else keeps them pending. False when the user chose to store them and they
    /// could not be stored.
    bool askToSave(bool dropOnNo);
    /// askToSave before the window leaves the query shown. False when it must stay on it.
    bool leaveShown();
    /// Stores the window's criteria into the query shown. False, after telling the user, when
    /// the criteria cannot be stored.
    bool SaveCriteria();
    /// When the criteria cannot be stored as they stand: tells the user why, shows the control
    /// to mend and returns true. Nothing is stored.
    bool criteriaRefused();
    /// Shows the page of the tab control that holds `control`, and its text selected.
    void showControl(QWidget *control);
    void SetEditMode(bool editing);
    /// Hands the query shown to the list window, unless the window is a picker.
    void handOver();

    /// The list entry of query `id` (-1 for none), chosen without running the list selection.
    void chooseEntry(qint32 id);
    qint32 entryId(int index) const;
    /// Adds `name` for query `id` at the end of the list.
    void addEntry(const QString &name, qint32 id);
    /// Stores `query` as a new query: created, then its name and criteria written; a new query
    /// whose criteria cannot be written is removed again.
    void storeNewQuery(clsQuery &query);

    // The commands.
    void listSelection(int index);
    void cmdNewClick();
    void cmdSaveAsClick();
    void cmdDeleteClick();
    void cmdApplyClick();
    void cmdOKClick();

    Program &m_program;
    Kind m_kind;
    bool m_showing = false;
    bool m_editing = false;
    bool m_busy = false;

    QLabel *availableLabel = nullptr;
    QGridLayout *m_options = nullptr;
    int m_optionRows = 0;
    QPushButton *cmdEdit = nullptr;
    QPushButton *cmdClearFilter = nullptr;
    QPushButton *cmdSaveAs = nullptr;
    QPushButton *cmdSave = nullptr;
    QPushButton *cmdDelete = nullptr;
    QPushButton *cmdReset = nullptr;
    QPushButton *cmdNew = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdApply = nullptr;
    QPushButton *cmdTips = nullptr;
};
