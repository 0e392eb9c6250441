#pragma once

#include "platform/data/Recordset.h"
#include "platform/data/RowPage.h"
#include "platform/data/SelectParts.h"
#include "platform/data/StatementCache.h"

#include <QHash>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class Statement;

/// What the files that implement Recordset share: its state (Recordset::Private) and a few
/// helpers. Used inside the data layer only.
namespace RecordsetInternal {
/// The source the recordset's errors name.
inline const QString source = QStringLiteral("Recordset");
/// Rows read from the database at a time.
constexpr int pageSize = 256;

/// `identifier` quoted for SQL.
QString quoted(QString identifier);
/// Throws NoCurrentRecord; `why` tells the case.
[[noreturn]] void noCurrentRow(const QString &why);
} // namespace RecordsetInternal

/// A recordset's rows, position and pending edit, with the steps its files share.
struct Recordset::Private
{
    enum class Kind { Keyset, Snapshot, Memory };
    enum class EditMode { None, Edit, Add };

    struct CachedPage
    {
        int index;
        quint64 used;
        std::unique_ptr<RowPage> rows;
    };

    Kind kind = Kind::Memory;
    std::shared_ptr<Connection> connection;
    // The statement the recordset was opened on, with its values.
    QString sql;
    QVariantList params;
    QList<FieldInfo> fields;
    QHash<QString, int> fieldIndex;

    // Keyset: the table, the column each field comes from, and the page reader.
    SelectParts selection;
    QString table;
    QStringList columns;
    int counter = -1;
    std::unique_ptr<CachedStatement> pageRead;
    std::vector<CachedPage> pages;
    quint64 pageClock = 0;
    const RowPage *lastPage = nullptr;
    int lastPageIndex = -1;

    std::unique_ptr<RowPage> snapshot; // Snapshot: every row, read at open
    std::vector<QVariantList> rows;    // Memory: every row
    qint64 nextKey = 0;                // Memory: the next row's key
    std::vector<qint64> keys;          // every kind: the rows' identities, in order

    // Keyset: the rows added inside the open transaction, dropped again if it rolls back.
    std::vector<qint64> addedInTransaction;
    // Keyset: the rows changed inside the open transaction, read again if it rolls back.
    std::vector<qint64> editedInTransaction;

    int pos = 0;
    bool currentDeleted = false;
    EditMode mode = EditMode::None;
    QVariantList edit;
    std::vector<bool> changed;
    QVariantList read; // Edit: the row's values when the edit began; empty when it was gone
    int posBeforeAdd = 0;
    bool open = true;

    int count() const { return int(keys.size()) + (mode == EditMode::Add ? 1 : 0); }

    // Fields by name and position, and the current row's values (RecordsetFields.cpp).
    void setFields(QList<FieldInfo> list);
    int field(int index) const;
    int field(const QString &name) const;
    int requireField(const QString &name) const;
    QVariant currentValue(int index);

    // Refusals of calls the state does not allow (Recordset.cpp).
    void requireOpen() const;
    void requireUpdatable() const;
    /// Throws NoCurrentRecord unless a stored row is current.
    void requireStoredRow() const;

    // Opening (RecordsetOpening.cpp).
    /// Sets up the keyset of a single-table selection; false when the
    /// statement doesn't allow it.
    bool openKeyset(const SelectParts &parts, const QVariantList &params);
    void openSnapshot(Statement &query);

    // The stored rows: the keyset's pages, the snapshot, the rows in memory
    // (RecordsetPages.cpp).
    const RowPage &page(int index);
    /// Prepares the page reader for up to `rowids` rows; false when the
    /// selection list has parameters of its own, which the reader cannot bind.
    bool preparePageRead(int rowids);
    /// Reads the rows of a page with one statement: "rowid IN (...)" seeks the
    /// rows in rowid order, which is cheaper than a statement per row. The one
    /// statement reads them in one read transaction.
    std::unique_ptr<RowPage> readPage(int index);
    /// The rows `first` to `first + rowCount` through `reader`, a statement that selects
    /// `columns` columns and the rowid of the rows whose rowids it is given; rows not found
    /// were deleted by another session since open.
    std::unique_ptr<RowPage> readRows(Statement &reader, int columns, int first, int rowCount);
    void forgetPages(int index = -1);
    /// True when another session deleted the row at `position` (read with its page).
    bool isDeleted(int position);
    /// Hands `take` fields `indexes` of every stored row with its position, as the engine stores
    /// them (valid during the call), as Recordset::readFields reads them; not for a recordset in
    /// memory (RecordsetBulkRead.cpp).
    void readStored(const QList<int> &indexes,
                    const std::function<void(int position, const RawValue *values)> &take);
    /// The stored value of a field at a position, or nothing when the row is gone.
    std::optional<QVariant> storedValue(int position, int index);
    /// The stored value of a field at a position; throws RecordDeleted when the row is gone.
    QVariant existingValue(int position, int index);

    // The pending edit or new row (RecordsetEdits.cpp).
    void startEdit(EditMode newMode);
    void endEdit();
    /// Takes `valuesRead` (by field name) as the values read of the pending edit's fields.
    void takeValuesRead(const QVariantMap &valuesRead);

    // Writing the pending edit or new row (RecordsetWrites.cpp).
    /// The fields of the pending edit whose values differ from those read: only these are
    /// written.
    std::vector<int> editedFields() const;
    /// Throws RecordDeleted when the row is gone and WriteConflict when another session
    /// changed one of `edited` since it was read.
    void requireUnchangedByOthers(const std::vector<int> &edited);
    /// Reserves the table's next counter value, so a new row shows it before it is stored.
    int reserveCounter();
    /// The columns (quoted) and values of `written`.
    std::pair<QStringList, QVariantList> changes(const std::vector<int> &written) const;
    /// The changed fields, in order.
    std::vector<int> changedFields() const;
    void storeEdit();
    void storeNewRow();
    /// Without an engine behind it, a recordset in memory checks text sizes itself.
    void checkTextSizes() const;
};
