#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class Connection;
class Criterion;
class LoginProfile;
class MessageService;
class Recordset;

/// What the list windows (documents, manuals, users) share, without their widgets: the stored
/// query whose rows they show and the sort order, both kept in the logged-in user's profile
/// with the grid's layout string; the recordset of the rows; the caller of pick mode; finding,
/// deleting and repositioning in the rows. Each window adds its own columns, commands and
/// data-server calls.
///
///     RecordList list({"Documents", "DocQueryID", "DocSettings", "DocumentTitle"}, profile, db);
///     list.readProfile();
///     list.setRows(session.Document()->Records(list.nQueryID, list.cSortOrder, sql, fields));
class RecordList
{
public:
    /// How a list keeps itself in the profile.
    struct Setup
    {
        /// The table the rows come from: a sort order must name its columns.
        QString table;
        /// The profile value with the `QueryID` of the stored query last shown.
        QString queryIdSetting;
        /// The profile value with the grid layout string, "||" and the sort order.
        QString layoutSetting;
        /// The sort order when none is stored.
        QString defaultSort;
    };

    /// A list of `setup` for the user of `profile`, with its table in `database`.
    RecordList(Setup setup, std::shared_ptr<LoginProfile> profile,
               std::shared_ptr<Connection> database);

    // The stored query and the sort order.

    /// Takes the query and the sort order from the profile: the query as a whole number (0 when
    /// none is stored or the value is not a number), the sort order from the layout value right
    /// of "||". A sort order that is empty, or that is not a list of the table's columns each
    /// optionally followed by ASC or DESC, gives the default one: a stored text never reaches
    /// SQL unchecked.
    void readProfile();

    /// The `QueryID` of the stored query whose rows the list shows; 0 when none is known.
    qint32 nQueryID = 0;
    /// The sort order of the rows: the columns of an ORDER BY clause.
    QString cSortOrder;

    /// Whether `text` is a sort order of the table's columns (see readProfile).
    bool isSortOrder(const QString &text) const;

    /// The sort order for the columns of `fields` (in their display order) as the sort commands
    /// make it: each field followed by a blank and "DESC" when `descending`, else by a blank
    /// alone, joined by ", "; empty for no field. Nothing when one of them is a memo field of
    /// the rows, which cannot be sorted on.
    std::optional<QString> sortClause(const QStringList &fields, bool descending) const;

    /// The layout value as stored, the layout string followed by "||" and a sort order, for
    /// SetGridLayout (which reads the layout string at its start).
    QString storedLayout() const;
    /// Stores `layout` alone as the layout value, as each reload does while the list is open.
    void storeLayout(const QString &layout) const;
    /// Stores `layout`, "||" and the sort order as the layout value, as closing does.
    void storeLayoutAndSort(const QString &layout) const;
    /// Stores the query shown. The store members store nothing in a session that may only read
    /// the database (LoginProfile::ReadOnly), so closing a list never fails on them.
    void storeQuery() const;

    // The rows.

    const std::shared_ptr<Recordset> &rows() const { return m_rows; }
    /// Takes `rows`, read for the query and the sort order now chosen, as the rows shown.
    void setRows(std::shared_ptr<Recordset> rows);
    /// After the rows of the query and the sort order now chosen could not be read: puts back
    /// the query and the sort order of the rows shown, which the list goes on showing. False,
    /// with nothing changed, when it shows none.
    bool keepShownRows();
    /// There is a recordset and it has at least one row.
    bool hasRows() const;
    /// The recordset stands on a row: it has rows and is neither before the first nor past
    /// the last.
    bool onRow() const;

    /// Searches forward from the row after the current one for a row that meets `criterion`,
    /// going on from the first row when the user agrees (SearchRecordset). True when a row was
    /// found: it is the current row. Otherwise the first row is current. Nothing happens, and
    /// false is returned, without rows.
    bool find(const Criterion &criterion, MessageService &messages);

    /// Deletes the current row, after `deleteRelated` has removed what belongs to it, in one
    /// transaction: all of it, or none of it when a step fails, in which case the error is
    /// thrown and the recordset no longer matches the database (load the rows again).
    /// Afterwards the row that followed is current, or the new last row when the deleted one
    /// was the last. True when rows remain.
    bool deleteCurrent(const std::function<void()> &deleteRelated);

    // Pick mode.

    /// `caller` is the window that receives the records the user picks, `prompt` the text of
    /// the pick command; no caller is browse mode.
    void setCaller(QObject *caller, const QString &prompt);
    /// The caller; null in browse mode and once the caller has gone.
    QObject *frmCalled() const { return m_frmCalled; }
    const QString &prompt() const { return m_prompt; }

    /// The caller as the pick callback `Callback` (PickCallbacks.h), when it is still there,
    /// shown, and implements it; null otherwise, so that a closed, hidden or unsuitable window
    /// receives nothing.
    template <class Callback> Callback *pickTarget() const
    {
        if (!m_frmCalled || !m_frmCalled->property("visible").toBool())
            return nullptr;
        return dynamic_cast<Callback *>(m_frmCalled.data());
    }

private:
    /// Stores `value` as the user's `setting`, unless the session may only read.
    void remember(const QString &setting, const QVariant &value) const;

    Setup m_setup;
    std::shared_ptr<LoginProfile> m_profile;
    std::shared_ptr<Connection> m_database;
    std::shared_ptr<Recordset> m_rows;
    /// The query and the sort order of `m_rows`.
    qint32 m_rowsQuery = 0;
    QString m_rowsSort;
    QPointer<QObject> m_frmCalled;
    QString m_prompt;
};
