#pragma once

#include "app/queries/CriteriaControls.h"

#include <QDialog>
#include <QMap>
#include <QPointer>
#include <functional>

class NullableDateEdit;
class Program;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QStackedWidget;
class UserServer;
struct UserFieldRow;

/// The user query writer ("Users Query"): picks, writes, copies, deletes and applies the
/// stored user queries of the user data set, each a row of criteria over the users' name,
/// alias, title, e-mail and the configured user fields (a text, a keyword, or a range of
/// numbers or dates from a first to a last value). The data server reads the criteria: a
/// text as "contains", a keyword as "equals", a number or date as "equals" or, with a last
/// value, the range with both ends included.
///
/// The window stores the edits of a query by itself whenever the user leaves the query (for
/// another query, New, Save, Apply, OK, Cancel or the close box); only Reset drops them. A
/// store that fails keeps the window on the query. Apply hands the query to the window that
/// opened it (a UserQueryTarget) and the user list reads the list of queries again after one
/// was made, copied or deleted.
///
/// Openers set, in this order, UserListForm, User, SuperUser and MayAssignQueries, then
/// QueryID (ShowUserQuery). What the user may do comes from them, from the author of each
/// query and from the right to create user queries, which the data server asks for making,
/// copying onto and deleting queries.
class frmUserQuery : public QDialog
{
    Q_OBJECT
public:
    explicit frmUserQuery(Program &program, QWidget *parent = nullptr);
    ~frmUserQuery() override;

    /// The window that opened the writer; Apply calls its SetUserQuery.
    void UserListForm(QWidget *window);
    /// Whether the user may make a query available to everyone.
    void MayAssignQueries(bool may);
    /// Whether the user may edit and delete the queries of other authors.
    void SuperUser(bool superUser);
    /// The user data set: builds the captions and the rows of the user fields, fills the
    /// keyword lists and the list of queries. Set once.
    void User(UserServer &user);
    /// Selects and shows the query `id`; the first query when it is not listed.
    void QueryID(qint32 id);
    /// Whether Apply has a query to hand over.
    void QueryChanged(bool changed);

    /// Escape: as Cancel.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    /// Adds the row of a user field; returns its boxes, first to last.
    QList<QWidget *> addFieldRow(const UserFieldRow &row);
    /// The seven criteria arrays.
    QList<ControlArray> criteria() const;

    void command(const std::function<void()> &work);
    /// Shows the query chosen in the list; a query the window cannot leave stays chosen.
    void loadSelected();
    /// Stores the query shown when it was changed. False when the store failed.
    bool storeShown();
    /// Writes the window's criteria into the stored query `id`. False when a range cannot be
    /// stored as typed (rangesRefused), or when the store failed and the user did not try
    /// again.
    bool SaveControls(qint32 id);
    /// Why a range of numbers or dates cannot be stored as typed (a box holding no number or
    /// date, a last value without a first), and the box to show; no box when all can.
    struct RangeProblem
    {
        QString message;
        QLineEdit *box = nullptr;
    };
    RangeProblem rangeProblem() const;
    /// When a range cannot be stored as typed: tells the user why, shows the box and returns
    /// true.
    bool rangesRefused();
    /// Brings `box` into view with its text selected.
    void showBox(QLineEdit *box);
    /// Stores the query shown when the window closes. When its criteria cannot be stored, the
    /// user is told why and may close without storing them (true) or stay at the box (false).
    bool leaveShown();
    void SetEditMode(bool editing);
    void refreshControls();
    /// Fills the list again, shows query `id` and has the user list read its list again.
    void renewList(qint32 id);
    void markChanged();
    /// A number box left: its text trimmed, and a text that is no number refused.
    void checkNumberBox(QLineEdit *box);
    /// Runs `step` again while it fails and the user answers Retry; false when it failed.
    bool tryStep(const QString &place, const std::function<void()> &step);
    /// Whether the user may store new queries: never in a session that may only read.
    bool mayCreate() const;
    /// Whether the session of the user datasource may write it.
    bool mayWrite() const;

    void cmdEditClearClick();
    void cmdSaveClick();
    void saveAs();
    void cmdDeleteResetClick();
    void deleteQuery();
    void cmdNewClick();
    bool cmdApplyClick();

    Program &m_program;
    QPointer<QWidget> m_userListForm;
    UserServer *m_user = nullptr;
    bool m_mayAssign = false;
    bool m_superUser = false;
    bool m_mayEdit = false;
    bool m_changed = false;
    bool m_queryChanged = false;
    bool m_editing = false;
    bool m_loading = false;
    bool m_busy = false;
    bool m_checking = false;
    /// The list position and identifier of the query shown; -1 and 0 for none.
    int m_shownIndex = -1;
    qint32 m_shownId = 0;
    /// A row of numbers or dates: the caption of its field, its first and its last box.
    struct Range
    {
        QString caption;
        QLineEdit *first = nullptr;
        QLineEdit *last = nullptr;
    };
    QList<Range> m_ranges;

    QComboBox *comboQueries = nullptr;
    QList<QLabel *> lblUser;
    ControlArray txt;
    ControlArray comboCategory, txtCategory, numtxtCategory, numtxtCategoryUpper, dateCategory,
        dateCategoryUpper;
    QMap<int, QLabel *> lblCategory, lblAnd;
    QList<QRadioButton *> OptionAvailableTo;
    QLabel *lblAvailableTo = nullptr;
    QStackedWidget *criteriaArea = nullptr;
    QScrollArea *pic = nullptr;
    QWidget *picInner = nullptr;
    QWidget *picNoQuery = nullptr;
    QPushButton *cmdNew = nullptr;
    QPushButton *cmdEditClear = nullptr;
    QPushButton *cmdSave = nullptr;
    QPushButton *cmdDeleteReset = nullptr;
    QPushButton *cmdApply = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdTips = nullptr;
};
