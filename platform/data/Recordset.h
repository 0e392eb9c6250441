#pragma once

#include "platform/data/Criterion.h"
#include "platform/data/FieldInfo.h"

#include <QByteArrayView>
#include <QList>
#include <QObject>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>

class Connection;
class Recordset;

/// One field of a recordset's current row (a light proxy, valid while its
/// recordset lives).
class Field
{
public:
    QVariant Value() const;
    void setValue(const QVariant &value) const;
    QString Name() const;
    int Type() const;
    int DefinedSize() const;
    int Attributes() const;

private:
    friend class Recordset;
    Field(Recordset *recordset, int index) : m_recordset(recordset), m_index(index) {}

    Recordset *m_recordset;
    int m_index;
};

/// A set of rows with a current row, in the manner of the recordsets the
/// system's code was written against. Held by std::shared_ptr; it keeps its
/// connection alive.
///
/// Rows: a recordset on a database is a keyset. At open it reads the rowids
/// of the selected rows in order, so RecordCount() is known at once; the rows'
/// fields are read in pages of 256 rows as they are visited (the last four
/// pages read are kept), each page inside one short read transaction (no
/// transaction stays open between calls). Rows added or
/// deleted by others after open are not seen; a row deleted by others reads
/// as EngineError::RecordDeleted.
///
/// Updates: the rows of a single-table SELECT are updatable by rowid. A
/// selection over joins, with DISTINCT, grouping, aggregates or computed
/// columns is read-only (its rows are read at open) and refuses edits with
/// EngineError::NotUpdatable. Setting a field starts an edit of the current
/// row; Update() stores it, CancelUpdate() drops it, and any move (also Find,
/// Close, or destroying the recordset) stores it first. A refused write
/// throws DataError, leaves the data as it was and keeps the edit pending.
///
/// Optimistic locking: an edit writes only the fields set to a value other
/// than the one read, and only while the stored values of those fields are
/// still the ones read (or already the ones set). The values read are those
/// the recordset held for the row when the edit began, or those its caller
/// read earlier (Update(valuesRead)). When another session changed one of them
/// meanwhile, the write is refused with EngineError::WriteConflict, the edit
/// is dropped and the row reads as it now stands; a change by another session
/// to other fields stays and does not refuse. The rule is per field because
/// the users of one company edit different fields of one record at once far
/// more often than the same one. Code that changes a row by a statement does
/// not then change it through a recordset that holds it: the recordset would
/// take that change for another session's.
///
/// Values: fields read typed by their declared type (Boolean bool, Integer and
/// Long int, Single float, Double double, Date/Time QDateTime, Text and Memo
/// QString, Long Binary QByteArray) or Null; see Value.h. Values written are
/// converted to the field's type: bool as -1/0, dates from QDateTime, QDate or
/// date text, Single rounded through float, text to a number where it is one;
/// anything else fails with EngineError::TypeMismatch, and numbers out of a
/// field's range with EngineError::Overflow.
///
/// Errors (DataError): EngineError::ItemNotFound for an unknown field name,
/// NoCurrentRecord when there is no current row, ZeroLengthText, FieldTooSmall,
/// DuplicateKey, NullInRequiredField, Locked and WriteConflict for refused writes,
/// FieldNotUpdatable for writing a counter outside AddNew, RecordDeleted for a
/// row another session deleted, ObjectClosed after Close().
///
/// A row added inside a transaction (a caller's `Transaction`, which the recordset's writes
/// join) leaves the recordset again when that transaction or its savepoint is rolled back.
///
/// Observers connect to the signals (a grid model, for instance).
class Recordset : public QObject
{
    Q_OBJECT
public:
    /// Opens a recordset on a SELECT (Connection::openRecordset calls this).
    static std::shared_ptr<Recordset> open(const std::shared_ptr<Connection> &connection,
                                           const QString &sql, const QVariantList &params = {});
    /// An empty, updatable recordset with the given fields and no database.
    static std::shared_ptr<Recordset> inMemory(const QList<FieldInfo> &fields);
    /// A new recordset on the statement and values this one was opened on: the rows the
    /// statement selects now, in its order, as they are stored now, whatever this one read
    /// before (it stays as it is, on its row). Null for a recordset in memory, which has no
    /// statement.
    std::shared_ptr<Recordset> openAgain() const;

    ~Recordset() override;

    int RecordCount() const;
    /// True when the position is past the last row (also when there are no rows).
    bool Eof() const;
    /// True when the position is before the first row (also when there are no rows).
    bool Bof() const;

    void MoveFirst();
    /// Throws NoCurrentRecord when already past the last row.
    void MoveNext();
    /// Throws NoCurrentRecord when already before the first row.
    void MovePrevious();
    void MoveLast();
    /// Moves n rows from the current one, stopping before the first or past the last.
    void Move(int n);

    /// Starts a new row and makes it current; its counter is readable at once.
    void AddNew();
    /// Stores the pending edit or new row (nothing when there is none); the row stays current.
    void Update();
    /// Stores the pending edit as Update() does, with `valuesRead` (field name to value, in the
    /// form a read gives it) as the values read of those fields in place of the ones the
    /// recordset held when the edit began: a caller that read the row earlier (a window that
    /// shows it) writes only the fields it set to other values than it read, and only while
    /// the stored values are still the ones it read.
    void Update(const QVariantMap &valuesRead);
    /// Reads the current row again as it is stored now (the other rows of its page too) and
    /// tells observers. A pending edit stays as it is. A row another session deleted throws
    /// RecordDeleted. A read-only selection keeps the rows it read at open.
    void Resync();
    /// Drops the pending edit; a new row is dropped and the previous row is current again.
    void CancelUpdate();
    /// Deletes the current row; MoveNext() then goes to the row that followed it.
    void Delete();
    /// Stores a pending edit and closes; further use throws ObjectClosed.
    void Close();
    bool isOpen() const;

    /// The current row's identity, for setBookmark().
    QVariant Bookmark() const;
    /// Makes the row of a bookmark current (NoCurrentRecord when it is gone).
    void setBookmark(const QVariant &bookmark);

    /// Which way Find searches.
    enum class SearchDirection { Forward = 1, Backward = -1 };

    /// Searches for a row that meets the criterion, from the row that Move(skipRows) would
    /// reach (forward) or Move(-skipRows) (backward), that row included; the skip stops at
    /// the ends instead of failing. Stands past the last row (forward) or before the first
    /// (backward) when there is none. An unknown field throws before anything moves.
    void Find(const Criterion &criterion, int skipRows = 0,
              SearchDirection direction = SearchDirection::Forward);

    /// A field by name, without regard to letter case (ItemNotFound when unknown).
    Field Fields(const QString &name);
    /// A field by position (ItemNotFound when out of range).
    Field Fields(int index);
    int FieldCount() const;
    const FieldInfo &fieldInfo(int index) const;
    /// The position of a field name, without regard to letter case; -1 when unknown.
    int indexOf(const QString &name) const;

    QVariant value(const QString &name) const;
    void setValue(const QString &name, const QVariant &value);
    QVariant value(int index) const;
    void setValue(int index, const QVariant &value);

    /// A field of the row at `position` (0-based), read without moving the current row and
    /// without storing a pending edit, for views that show many rows. The current row's
    /// pending edit or new row reads as edited. Throws NoCurrentRecord for a position outside
    /// the rows, RecordDeleted for a row another session deleted, ItemNotFound for an unknown
    /// field.
    QVariant valueAt(int position, int index) const;
    QVariant valueAt(int position, const QString &name) const;
    /// Hands `take` the values of fields `indexes` in every row, with the row's position,
    /// without moving the current row: a long list is read so in a fraction of the time its
    /// rows take one by one. A keyset reads those fields alone, in one read transaction: when
    /// it holds most rows of its table in one pass over the table (or an index that holds the
    /// fields), the rows in the engine's order; otherwise a page of rows a statement, in the
    /// rows' order. A row another session deleted since open is passed over; a pending edit or
    /// new row is not seen. ItemNotFound for an unknown field.
    void
    readFields(const QList<int> &indexes,
               const std::function<void(int position, const QVariantList &values)> &take) const;
    /// readFields for a reader that keeps many rows and reads their values later: `take` gets
    /// each row's fields `indexes` packed into bytes as the engine stores them (a text as its
    /// UTF-8), valid during the call, which unpackFields() reads. Making the values costs as
    /// much as reading the rows, and a reader of a million rows needs few of them at a time. Only
    /// for a recordset on a database: InvalidArgument for one in memory.
    void
    readPackedFields(const QList<int> &indexes,
                     const std::function<void(int position, QByteArrayView packed)> &take) const;
    /// The values of a row that readPackedFields(indexes) packed, as readFields gives them.
    QVariantList unpackFields(const QList<int> &indexes, QByteArrayView packed) const;
    /// The value of field `indexes[at]` alone of such a row.
    QVariant unpackField(const QList<int> &indexes, QByteArrayView packed, int at) const;
    /// A recordset in memory with fields `indexes` of every row as stored now (readFields), in
    /// the rows' order; rows another session deleted are left out. This one does not move.
    std::shared_ptr<Recordset> copyFields(const QList<int> &indexes) const;

    bool isUpdatable() const;
    /// True while an edit or a new row is pending.
    bool isEditing() const;
    /// True when another session deleted the current row after it was selected; false without
    /// a current row.
    bool isDeleted() const;
    /// The current row's position (0-based), -1 when there is no current row.
    int position() const;

    /// The connection the rows are read through; null for a recordset in memory.
    std::shared_ptr<Connection> connection() const;

signals:
    /// The current row changed (any move, AddNew, CancelUpdate, Delete).
    void currentChanged();
    /// A stored row's values changed.
    void rowChanged(int position);
    void rowInserted(int position);
    void rowRemoved(int position);

private:
    friend class Connection;
    struct Private;
    explicit Recordset(std::unique_ptr<Private> d);
    /// The transaction in which rows were added or changed ended: a rollback drops those added
    /// that it undid (rowRemoved) and has the changed ones read again (rowChanged), a commit
    /// keeps them all.
    void transactionEnded(bool committed);
    /// Stores a pending edit or new row (a move does this first).
    void storePending();
    /// Makes a position current (clamped to just before the first and just past the last row).
    void setPosition(qint64 position);

    std::unique_ptr<Private> d;
};
