#include "platform/data/Recordset.h"

#include "platform/data/Connection.h"
#include "platform/data/DataError.h"
#include "platform/data/FieldValue.h"
#include "platform/data/RowPage.h"
#include "platform/data/SelectParts.h"
#include "platform/data/Statement.h"
#include "platform/data/StatementCache.h"
#include "platform/data/Transaction.h"
#include "platform/data/Value.h"
#include "platform/runtime/Runtime.h"

#include <QDebug>
#include <QHash>
#include <algorithm>
#include <bit>
#include <numeric>
#include <optional>
#include <sqlite3.h>
#include <stdexcept>

namespace {
const QString source = QStringLiteral("Recordset");

/// Rows read from the database at a time, and pages kept.
constexpr int pageSize = 256;
constexpr size_t cachedPages = 4;

QString quoted(QString identifier)
{
    return u'"' + identifier.replace(u'"', QLatin1String("\"\"")) + u'"';
}

[[noreturn]] void noCurrentRow(const QString &why)
{
    throw DataError(EngineError::NoCurrentRecord, source,
                    QStringLiteral("Either BOF or EOF is True, or the current record has been "
                                   "deleted (%1).")
                        .arg(why));
}

/// Whether a field's value meets a resolved criterion term (Null never does).
bool meets(const QVariant &value, const QVariant &target, Criterion::Comparison comparison)
{
    if (isNull(value) || isNull(target))
        return false;
    if (comparison == Criterion::Comparison::Like) {
        try {
            return rt::like(value.toString(), target.toString());
        } catch (const std::invalid_argument &e) {
            throw DataError(EngineError::InvalidArgument, source, QString::fromUtf8(e.what()));
        }
    }
    if (value.typeId() == QMetaType::QString) {
        const int order = value.toString().compare(target.toString(), Qt::CaseInsensitive);
        return comparison == Criterion::Comparison::Less      ? order < 0
               : comparison == Criterion::Comparison::Greater ? order > 0
                                                              : order == 0;
    }
    if (comparison == Criterion::Comparison::Equal)
        return value == target;
    const QPartialOrdering order = QVariant::compare(value, target);
    return order == (comparison == Criterion::Comparison::Less ? QPartialOrdering::Less
                                                               : QPartialOrdering::Greater);
}

[[noreturn]] void changedByOthers()
{
    throw DataError(EngineError::WriteConflict, source,
                    QStringLiteral("Another user changed this record since it was read: the "
                                   "change was not saved."));
}
} // namespace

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
    quint64 pagesRead = 0; // pages read from the database since open (pageReads())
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

    void setFields(QList<FieldInfo> list)
    {
        fields = std::move(list);
        for (int i = 0; i < fields.size(); ++i) {
            if (!fieldIndex.contains(fields.at(i).name))
                fieldIndex.insert(fields.at(i).name, i); // the first of equal names wins
        }
    }

    void requireOpen() const
    {
        if (!open) {
            throw DataError(EngineError::ObjectClosed, source,
                            QStringLiteral("Operation is not allowed when the object is closed."));
        }
    }

    void requireUpdatable() const
    {
        if (kind == Kind::Snapshot) {
            throw DataError(EngineError::NotUpdatable, source,
                            QStringLiteral("The recordset is read-only: it reads more than one "
                                           "table, groups or computes its rows."));
        }
    }

    /// Throws NoCurrentRecord unless a stored row is current.
    void requireStoredRow() const
    {
        if (currentDeleted)
            noCurrentRow(QStringLiteral("the current row was deleted"));
        if (pos < 0 || pos >= int(keys.size()))
            noCurrentRow(QStringLiteral("there is no current row"));
    }

    int field(int index) const
    {
        if (index < 0 || index >= fields.size()) {
            throw DataError(
                EngineError::ItemNotFound, source,
                QStringLiteral("Item %1 cannot be found in the collection.").arg(index));
        }
        return index;
    }

    int field(const QString &name) const
    {
        if (const auto it = fieldIndex.constFind(name); it != fieldIndex.cend())
            return it.value();
        for (int i = 0; i < fields.size(); ++i) {
            if (fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }

    int requireField(const QString &name) const
    {
        const int index = field(name);
        if (index < 0) {
            throw DataError(
                EngineError::ItemNotFound, source,
                QStringLiteral("Item '%1' cannot be found in the collection.").arg(name));
        }
        return index;
    }

    const RowPage &page(int index)
    {
        if (index == lastPageIndex)
            return *lastPage;
        auto it = std::find_if(pages.begin(), pages.end(),
                               [index](const CachedPage &p) { return p.index == index; });
        if (it == pages.end()) {
            // Read first: a read that fails (another session saving) drops no page kept.
            std::unique_ptr<RowPage> rows = readPage(index);
            ++pagesRead;
            if (pages.size() >= cachedPages) {
                pages.erase(std::min_element(
                    pages.begin(), pages.end(),
                    [](const CachedPage &a, const CachedPage &b) { return a.used < b.used; }));
            }
            pages.push_back({index, 0, std::move(rows)});
            it = pages.end() - 1;
        }
        it->used = ++pageClock;
        lastPage = it->rows.get();
        lastPageIndex = index;
        return *lastPage;
    }

    /// Prepares the page reader for up to `rowids` rows; false when the
    /// selection list has parameters of its own, which the reader cannot bind.
    bool preparePageRead(int rowids)
    {
        pageRead = std::make_unique<CachedStatement>(
            connection->statements(),
            QStringLiteral("SELECT %1, %2.rowid FROM %3 WHERE %2.rowid IN (%4)")
                .arg(selection.selectList, selection.qualifier, selection.fromItem,
                     QStringLiteral("?,").repeated(rowids - 1) + u'?')
                .toUtf8());
        if (sqlite3_bind_parameter_count((*pageRead)->handle()) == rowids)
            return true;
        pageRead.reset();
        return false;
    }

    /// Reads the rows of a page with one statement: "rowid IN (...)" seeks the
    /// rows in rowid order, which is cheaper than a statement per row. The one
    /// statement reads them in one read transaction.
    std::unique_ptr<RowPage> readPage(int index)
    {
        const int first = index * pageSize;
        const int rowCount = std::min(pageSize, int(keys.size()) - first);
        if (rowCount > sqlite3_bind_parameter_count((*pageRead)->handle())) // rows were added
            preparePageRead(pageSize);
        return readRows(**pageRead, int(fields.size()), first, rowCount);
    }

    /// The rows `first` to `first + rowCount` through `reader`, a statement that selects
    /// `columns` columns and the rowid of the rows whose rowids it is given; rows not found
    /// were deleted by another session since open.
    std::unique_ptr<RowPage> readRows(Statement &reader, int columns, int first, int rowCount)
    {
        const int rowids = sqlite3_bind_parameter_count(reader.handle());
        auto page = std::make_unique<RowPage>(columns, rowCount);
        std::vector<std::pair<qint64, int>> wanted; // rowid, row in the page
        wanted.reserve(size_t(rowCount));
        for (int row = 0; row < rowCount; ++row)
            wanted.emplace_back(keys[size_t(first + row)], row);
        std::sort(wanted.begin(), wanted.end());
        for (int i = 0; i < rowids; ++i) {
            if (i < rowCount)
                reader.bindInt64(i + 1, wanted[size_t(i)].first);
            else
                reader.bind(i + 1, nullValue()); // matches no row
        }
        sqlite3_stmt *h = reader.handle();
        while (reader.step()) {
            const qint64 rowid = sqlite3_column_int64(h, columns);
            const auto it =
                std::lower_bound(wanted.begin(), wanted.end(), std::pair<qint64, int>(rowid, -1));
            if (it != wanted.end() && it->first == rowid)
                page->setRow(it->second, h);
        }
        reader.reset();
        return page;
    }

    void forgetPages(int index = -1)
    {
        std::erase_if(pages,
                      [index](const CachedPage &p) { return index < 0 || p.index == index; });
        lastPage = nullptr;
        lastPageIndex = -1;
    }

    /// The stored value of a field at a position, or nothing when the row is gone.
    /// True when another session deleted the row at `position` (read with its page).
    bool isDeleted(int position)
    {
        if (kind == Kind::Memory)
            return false;
        if (kind == Kind::Snapshot)
            return snapshot->isDeleted(position);
        return page(position / pageSize).isDeleted(position % pageSize);
    }

    std::optional<QVariant> storedValue(int position, int index)
    {
        if (kind == Kind::Memory)
            return rows[size_t(position)].at(index);
        const RowPage &rowPage = kind == Kind::Snapshot ? *snapshot : page(position / pageSize);
        const int row = kind == Kind::Snapshot ? position : position % pageSize;
        if (rowPage.isDeleted(row))
            return std::nullopt;
        return FieldValue::read(rowPage.value(row, index), fields.at(index).type);
    }

    /// The stored value of a field at a position; throws RecordDeleted when the row is gone.
    QVariant existingValue(int position, int index)
    {
        if (auto value = storedValue(position, index))
            return *value;
        throw DataError(EngineError::RecordDeleted, source,
                        QStringLiteral("Record is deleted: another session deleted the row."));
    }

    QVariant currentValue(int index)
    {
        if (mode == EditMode::Add || (mode == EditMode::Edit && changed[size_t(index)]))
            return edit.at(index);
        requireStoredRow();
        return existingValue(pos, index);
    }

    void startEdit(EditMode newMode)
    {
        mode = newMode;
        edit = QVariantList(fields.size(), nullValue());
        changed.assign(size_t(fields.size()), false);
        read.clear();
        if (mode != EditMode::Edit)
            return;
        for (int i = 0; i < fields.size(); ++i) {
            const std::optional<QVariant> value = storedValue(pos, i);
            if (!value) {
                read.clear();
                return;
            }
            read << *value;
        }
    }

    void endEdit()
    {
        mode = EditMode::None;
        edit.clear();
        changed.clear();
        read.clear();
    }

    /// The fields of the pending edit whose values differ from those read: only these are
    /// written.
    std::vector<int> editedFields() const
    {
        std::vector<int> result;
        for (int i = 0; i < fields.size(); ++i) {
            if (changed[size_t(i)] && (read.isEmpty() || !sameValue(edit.at(i), read.at(i))))
                result.push_back(i);
        }
        return result;
    }

    /// Throws RecordDeleted when the row is gone and WriteConflict when another session
    /// changed one of `edited` since it was read.
    void requireUnchangedByOthers(const std::vector<int> &edited)
    {
        QStringList names;
        for (const int i : edited)
            names << quoted(columns.at(i));
        const CachedStatement check(connection->statements(),
                                    QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?")
                                        .arg(names.join(QLatin1String(", ")), quoted(table))
                                        .toUtf8());
        check->bindInt64(1, keys[size_t(pos)]);
        if (!check->step() || read.isEmpty()) {
            throw DataError(EngineError::RecordDeleted, source,
                            QStringLiteral("Record is deleted: another session deleted the row "
                                           "being edited."));
        }
        RowPage stored(int(edited.size()), 1);
        stored.setRow(0, check->handle());
        check->reset();
        for (size_t k = 0; k < edited.size(); ++k) {
            const int i = edited[k];
            const QVariant now = FieldValue::read(stored.value(0, int(k)), fields.at(i).type);
            // Another session storing the very value of the edit undoes nothing of its own.
            if (!sameValue(now, read.at(i)) && !sameValue(now, edit.at(i)))
                changedByOthers();
        }
    }

    /// Takes `valuesRead` (by field name) as the values read of the pending edit's fields.
    void takeValuesRead(const QVariantMap &valuesRead)
    {
        if (mode != EditMode::Edit || read.isEmpty())
            return; // a row gone when the edit began stays gone
        for (auto value = valuesRead.cbegin(); value != valuesRead.cend(); ++value) {
            const int i = requireField(value.key());
            read[i] = FieldValue::convert(value.value(), fields.at(i));
        }
    }

    /// Reserves the table's next counter value, so a new row shows it before it is stored.
    int reserveCounter()
    {
        Transaction transaction(*connection);
        const QVariant seq = connection->scalar(
            QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"), {table});
        const QVariant top =
            connection->scalar(QStringLiteral("SELECT max(rowid) FROM ") + quoted(table));
        const qint64 next =
            std::max(isEmpty(seq) ? 0 : seq.toLongLong(), isNull(top) ? 0 : top.toLongLong()) + 1;
        if (next > std::numeric_limits<qint32>::max())
            throw DataError(EngineError::Overflow, source,
                            QStringLiteral("Overflow of the counter."));
        connection->execute(
            isEmpty(seq) ? QStringLiteral("INSERT INTO sqlite_sequence (seq, name) VALUES (?, ?)")
                         : QStringLiteral("UPDATE sqlite_sequence SET seq = ? WHERE name = ?"),
            {next, table});
        transaction.commit();
        return int(next);
    }

    /// The columns (quoted) and values of `written`.
    std::pair<QStringList, QVariantList> changes(const std::vector<int> &written) const
    {
        std::pair<QStringList, QVariantList> result;
        for (const int i : written) {
            result.first << quoted(columns.at(i));
            result.second << edit.at(i);
        }
        return result;
    }

    /// The changed fields, in order.
    std::vector<int> changedFields() const
    {
        std::vector<int> result;
        for (int i = 0; i < fields.size(); ++i) {
            if (changed[size_t(i)])
                result.push_back(i);
        }
        return result;
    }

    void storeEdit()
    {
        if (kind == Kind::Memory) {
            checkTextSizes();
            for (int i = 0; i < fields.size(); ++i) {
                if (changed[size_t(i)])
                    rows[size_t(pos)][i] = edit.at(i);
            }
            return;
        }
        const std::vector<int> edited = editedFields();
        if (edited.empty())
            return; // every value set is the one read
        // The check and the write are one transaction, so no other session writes in between.
        Transaction transaction(*connection);
        try {
            requireUnchangedByOthers(edited);
        } catch (const DataError &) {
            forgetPages(pos / pageSize); // the row reads as it now stands
            throw;
        }
        auto [names, values] = changes(edited);
        values << keys[size_t(pos)];
        connection->execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?")
                                .arg(quoted(table), names.join(QLatin1String(" = ?, "))),
                            values);
        transaction.commit();
        forgetPages(pos / pageSize);
    }

    void storeNewRow()
    {
        if (kind == Kind::Memory) {
            checkTextSizes();
            rows.push_back(edit);
            keys.push_back(nextKey++);
            return;
        }
        const auto [names, values] = changes(changedFields());
        connection->execute(
            names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted(table))
                            : QStringLiteral("INSERT INTO %1 (%2) VALUES (?%3)")
                                  .arg(quoted(table), names.join(QLatin1String(", ")),
                                       QString(QStringLiteral(", ?")).repeated(names.size() - 1)),
            values);
        keys.push_back(connection->lastInsertId());
        forgetPages(pos / pageSize);
    }

    /// Without an engine behind it, a recordset in memory checks text sizes itself.
    void checkTextSizes() const
    {
        for (int i = 0; i < fields.size(); ++i) {
            const FieldInfo &f = fields.at(i);
            if (changed[size_t(i)] && f.type == FieldType::Text && f.size > 0 &&
                edit.at(i).toString().size() > f.size) {
                throw DataError(EngineError::FieldTooSmall, source,
                                QStringLiteral("The text for the field '%1' is too long: it "
                                               "holds at most %2 characters.")
                                    .arg(f.name)
                                    .arg(f.size));
            }
        }
    }

    /// Sets up the keyset of a single-table selection; false when the
    /// statement doesn't allow it.
    bool openKeyset(const SelectParts &parts, const QVariantList &params)
    {
        selection = parts;
        StatementCache &statements = connection->statements();
        // Reading only the rowids is the fast way; ORDER BY may name result
        // columns, by alias or number, which only the full selection list has.
        std::optional<CachedStatement> keyRead;
        int keyColumn = 0;
        if (!parts.ordersByNumber) {
            try {
                keyRead.emplace(statements, QStringLiteral("SELECT %1.rowid %2")
                                                .arg(parts.qualifier, parts.fromOnwards)
                                                .toUtf8());
                if (sqlite3_bind_parameter_count((*keyRead)->handle()) != params.size())
                    keyRead.reset();
            } catch (const DataError &) {
                keyRead.reset(); // refused: it names a result column
            }
        }
        if (!keyRead) {
            keyRead.emplace(statements,
                            QStringLiteral("SELECT %1, %2.rowid %3")
                                .arg(parts.selectList, parts.qualifier, parts.fromOnwards)
                                .toUtf8());
            keyColumn = int(fields.size());
        }
        (*keyRead)->bind(params);
        while ((*keyRead)->step())
            keys.push_back(sqlite3_column_int64((*keyRead)->handle(), keyColumn));
        // A small page reader suits a short list: a reader for 256 rows costs
        // more to run than reading a few rows. Sizes go in powers of two, so
        // few readers of a selection are prepared and kept.
        if (!preparePageRead(
                int(std::bit_ceil(std::clamp(keys.size(), size_t(1), size_t(pageSize)))))) {
            keys.clear(); // read as a whole instead
            return false;
        }
        kind = Kind::Keyset;
        return true;
    }

    void openSnapshot(Statement &query)
    {
        kind = Kind::Snapshot;
        snapshot = std::make_unique<RowPage>(int(fields.size()), 0);
        while (query.step())
            snapshot->appendRow(query.handle());
        keys.resize(size_t(snapshot->rowCount()));
        std::iota(keys.begin(), keys.end(), 0);
    }
};

Recordset::Recordset(std::unique_ptr<Private> data) : d(std::move(data)) {}

Recordset::~Recordset()
{
    try {
        Close();
    } catch (const std::exception &e) {
        qWarning() << "Recordset: a pending edit could not be stored when the recordset was"
                      " released:"
                   << e.what();
    }
    if (d->connection)
        d->connection->unwatchTransaction(this);
}

std::shared_ptr<Recordset> Recordset::open(const std::shared_ptr<Connection> &connection,
                                           const QString &sql, const QVariantList &params)
{
    auto d = std::make_unique<Private>();
    d->connection = connection;
    d->sql = sql;
    d->params = params;
    sqlite3 *db = connection->handle();
    // The keys and the first page are read in one read transaction: they
    // agree, and a short list takes the file's lock once.
    const ReadTransaction reading(*connection);
    connection->statements().forgetIfSchemaChanged();
    const CachedStatement cached(connection->statements(), sql.toUtf8());
    Statement &query = *cached;
    if (!query.isValid() || query.columnCount() == 0) {
        throw DataError(EngineError::InvalidArgument, source,
                        QStringLiteral("The statement returns no rows: %1").arg(sql));
    }
    query.bind(params);

    const std::optional<SelectParts> parts = SelectParts::ofSingleTable(sql);
    bool singleTable = parts.has_value();
    QList<FieldInfo> fields;
    sqlite3_stmt *h = query.handle();
    for (int c = 0; c < query.columnCount(); ++c) {
        const QString name = QString::fromUtf8(sqlite3_column_name(h, c));
        const char *table = sqlite3_column_table_name(h, c);
        const char *origin = sqlite3_column_origin_name(h, c);
        if (!table || !origin) { // a computed column
            singleTable = false;
            const char *declared = sqlite3_column_decltype(h, c);
            fields << FieldInfo::fromDeclaredType(name, QString::fromUtf8(declared), false);
            d->columns << QString();
            continue;
        }
        const char *declared = nullptr;
        int autoIncrement = 0;
        sqlite3_table_column_metadata(db, sqlite3_column_database_name(h, c), table, origin,
                                      &declared, nullptr, nullptr, nullptr, &autoIncrement);
        fields << FieldInfo::fromDeclaredType(name, QString::fromUtf8(declared), autoIncrement);
        d->columns << QString::fromUtf8(origin);
        d->table = QString::fromUtf8(table);
        if (parts && d->table.compare(parts->table, Qt::CaseInsensitive) != 0)
            singleTable = false;
    }
    d->setFields(fields);
    for (int i = 0; i < fields.size(); ++i) {
        if (fields.at(i).isCounter())
            d->counter = i;
    }
    if (!singleTable || !d->openKeyset(*parts, params))
        d->openSnapshot(query);
    else if (!d->keys.empty())
        d->page(0);
    return std::shared_ptr<Recordset>(new Recordset(std::move(d)));
}

std::shared_ptr<Recordset> Recordset::inMemory(const QList<FieldInfo> &fields)
{
    auto d = std::make_unique<Private>();
    d->setFields(fields);
    d->columns = QStringList(fields.size());
    return std::shared_ptr<Recordset>(new Recordset(std::move(d)));
}

std::shared_ptr<Recordset> Recordset::openAgain() const
{
    d->requireOpen();
    if (!d->connection)
        return nullptr;
    return open(d->connection, d->sql, d->params);
}

int Recordset::RecordCount() const
{
    d->requireOpen();
    return d->count();
}

bool Recordset::Eof() const
{
    d->requireOpen();
    return d->count() == 0 || (d->pos >= d->count() && !d->currentDeleted);
}

bool Recordset::Bof() const
{
    d->requireOpen();
    return d->count() == 0 || d->pos < 0;
}

void Recordset::setPosition(qint64 position)
{
    d->pos = int(std::clamp<qint64>(position, -1, d->count()));
    d->currentDeleted = false;
    emit currentChanged();
}

void Recordset::storePending()
{
    d->requireOpen();
    Update();
}

void Recordset::MoveFirst()
{
    storePending();
    setPosition(0);
}

void Recordset::MoveLast()
{
    storePending();
    setPosition(d->count() == 0 ? 0 : d->count() - 1);
}

void Recordset::MoveNext()
{
    storePending();
    if (d->currentDeleted)
        setPosition(d->pos); // the row that followed the deleted one
    else if (Eof())
        noCurrentRow(QStringLiteral("MoveNext past the last row"));
    else
        setPosition(d->pos + 1);
}

void Recordset::MovePrevious()
{
    storePending();
    if (!d->currentDeleted && Bof())
        noCurrentRow(QStringLiteral("MovePrevious before the first row"));
    setPosition(d->pos - 1);
}

void Recordset::Move(int n)
{
    storePending();
    if (d->currentDeleted) {
        if (n != 0)
            setPosition(qint64(d->pos) + n - (n > 0 ? 1 : 0));
        return;
    }
    if ((n > 0 && Eof()) || (n < 0 && Bof()))
        noCurrentRow(QStringLiteral("Move %1").arg(n));
    setPosition(qint64(d->pos) + n);
}

void Recordset::AddNew()
{
    d->requireOpen();
    d->requireUpdatable();
    Update();
    const int counterValue =
        d->kind == Private::Kind::Keyset && d->counter >= 0 ? d->reserveCounter() : 0;
    d->posBeforeAdd = d->pos;
    d->startEdit(Private::EditMode::Add);
    if (counterValue > 0) {
        d->edit[d->counter] = counterValue;
        d->changed[size_t(d->counter)] = true;
    }
    d->pos = int(d->keys.size());
    d->currentDeleted = false;
    emit rowInserted(d->pos);
    emit currentChanged();
}

void Recordset::Update(const QVariantMap &valuesRead)
{
    d->requireOpen();
    d->takeValuesRead(valuesRead);
    Update();
}

void Recordset::Resync()
{
    d->requireOpen();
    d->requireStoredRow();
    if (d->kind != Private::Kind::Keyset)
        return; // its rows were read at open, or live in memory only
    d->forgetPages(d->pos / pageSize);
    emit rowChanged(d->pos);
    if (d->isDeleted(d->pos))
        throw DataError(EngineError::RecordDeleted, source,
                        QStringLiteral("Record is deleted: another session deleted the row."));
}

void Recordset::Update()
{
    d->requireOpen();
    if (d->mode == Private::EditMode::None)
        return;
    if (d->mode == Private::EditMode::Add) {
        d->storeNewRow();
        if (d->kind == Private::Kind::Keyset && d->connection->inTransaction()) {
            d->addedInTransaction.push_back(d->keys.back());
            d->connection->watchTransaction(this);
        }
    } else {
        try {
            d->storeEdit();
        } catch (const DataError &error) {
            if (error.number() == EngineError::WriteConflict) {
                // Stored later, the edit would be the overwrite just refused.
                d->endEdit();
                emit rowChanged(d->pos);
            }
            throw;
        }
        if (d->kind == Private::Kind::Keyset && d->connection->inTransaction()) {
            std::vector<qint64> &edited = d->editedInTransaction;
            const qint64 key = d->keys[size_t(d->pos)];
            if (std::find(edited.begin(), edited.end(), key) == edited.end())
                edited.push_back(key);
            d->connection->watchTransaction(this);
        }
    }
    d->endEdit();
    emit rowChanged(d->pos);
}

void Recordset::CancelUpdate()
{
    d->requireOpen();
    if (d->mode == Private::EditMode::None)
        return;
    const bool adding = d->mode == Private::EditMode::Add;
    d->endEdit();
    if (adding) {
        emit rowRemoved(d->pos);
        d->pos = d->posBeforeAdd;
        emit currentChanged();
    } else {
        emit rowChanged(d->pos);
    }
}

void Recordset::Delete()
{
    d->requireOpen();
    d->requireUpdatable();
    if (d->mode == Private::EditMode::Add) {
        CancelUpdate();
        return;
    }
    d->requireStoredRow();
    const size_t at = size_t(d->pos);
    if (d->kind == Private::Kind::Memory) {
        d->rows.erase(d->rows.begin() + qsizetype(at));
    } else {
        d->connection->execute(
            QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoted(d->table)), {d->keys[at]});
        d->forgetPages();
    }
    d->endEdit();
    d->keys.erase(d->keys.begin() + qsizetype(at));
    d->currentDeleted = true;
    emit rowRemoved(d->pos);
    emit currentChanged();
}

void Recordset::Close()
{
    if (!d->open)
        return;
    Update();
    if (d->connection)
        d->connection->unwatchTransaction(this);
    d->open = false;
    d->forgetPages();
    d->pageRead.reset();
    d->snapshot.reset();
    d->rows.clear();
    d->keys.clear();
    d->connection.reset();
}

void Recordset::transactionEnded(bool committed)
{
    std::vector<qint64> added;
    std::swap(added, d->addedInTransaction);
    if (committed) {
        d->editedInTransaction.clear();
        return;
    }
    if (!d->editedInTransaction.empty()) {
        // Rows read inside the transaction may hold what it undid: they read as they now
        // stand. Inside a transaction that goes on, its rollback may still undo them.
        const std::vector<qint64> edited = d->editedInTransaction;
        if (!d->connection->inTransaction())
            d->editedInTransaction.clear();
        d->forgetPages();
        for (const qint64 key : edited) {
            const auto it = std::find(d->keys.begin(), d->keys.end(), key);
            if (it != d->keys.end())
                emit rowChanged(int(it - d->keys.begin()));
        }
    }
    for (const qint64 key : added) {
        const auto it = std::find(d->keys.begin(), d->keys.end(), key);
        if (it == d->keys.end())
            continue; // deleted through the recordset
        if (d->connection->exists(
                QStringLiteral("SELECT 1 FROM %1 WHERE rowid = ?").arg(quoted(d->table)), {key})) {
            d->addedInTransaction.push_back(key); // added before the savepoint rolled back
            continue;
        }
        const int at = int(it - d->keys.begin());
        d->keys.erase(it);
        d->forgetPages();
        const bool current = d->pos >= at;
        if (d->pos == at) {
            if (d->mode == Private::EditMode::Edit)
                d->endEdit();
            d->currentDeleted = true;
        } else if (d->pos > at) {
            --d->pos;
        }
        if (d->posBeforeAdd > at)
            --d->posBeforeAdd;
        emit rowRemoved(at);
        if (current)
            emit currentChanged();
    }
}

bool Recordset::isOpen() const
{
    return d->open;
}

QVariant Recordset::Bookmark() const
{
    d->requireOpen();
    if (d->mode == Private::EditMode::Add)
        noCurrentRow(QStringLiteral("a new row has no bookmark before it is stored"));
    d->requireStoredRow();
    return d->keys[size_t(d->pos)];
}

void Recordset::setBookmark(const QVariant &bookmark)
{
    storePending();
    const auto it = std::find(d->keys.begin(), d->keys.end(), bookmark.toLongLong());
    if (it == d->keys.end() || isNull(bookmark) || isEmpty(bookmark))
        noCurrentRow(QStringLiteral("the bookmarked row is gone"));
    setPosition(it - d->keys.begin());
}

void Recordset::Find(const Criterion &criterion, int skipRows, SearchDirection direction)
{
    storePending();
    struct Resolved
    {
        int index;
        QVariant target;
        Criterion::Comparison comparison;
    };
    QList<QList<Resolved>> alternatives;
    for (const QList<Criterion::Term> &terms : criterion.alternatives()) {
        QList<Resolved> resolved;
        for (const Criterion::Term &term : terms) {
            const int index = d->requireField(term.field);
            const bool like = term.comparison == Criterion::Comparison::Like;
            resolved.append(
                {index, like ? term.value : FieldValue::convert(term.value, d->fields.at(index)),
                 term.comparison});
        }
        alternatives.append(resolved);
    }
    const auto meetsAll = [&](int p) {
        return std::any_of(
            alternatives.begin(), alternatives.end(), [&](const QList<Resolved> &terms) {
                return std::all_of(terms.begin(), terms.end(), [&](const Resolved &t) {
                    const std::optional<QVariant> value = d->storedValue(p, t.index);
                    return value && meets(*value, t.target, t.comparison);
                });
            });
    };
    // The row to start from: a deleted current row stands between the row before it and
    // d->pos, the row that followed it (as in Move).
    const bool forward = direction == SearchDirection::Forward;
    const qint64 skip = forward ? skipRows : -qint64(skipRows);
    qint64 start = qint64(d->pos) + skip;
    if (d->currentDeleted)
        start -= skip > 0 || (skip == 0 && !forward) ? 1 : 0;
    const int count = d->count();
    if (forward) {
        for (qint64 p = std::max<qint64>(start, 0); p < count; ++p) {
            if (meetsAll(int(p))) {
                setPosition(p);
                return;
            }
        }
        setPosition(count);
    } else {
        for (qint64 p = std::min<qint64>(start, count - 1); p >= 0; --p) {
            if (meetsAll(int(p))) {
                setPosition(p);
                return;
            }
        }
        setPosition(-1);
    }
}

Field Recordset::Fields(const QString &name)
{
    d->requireOpen();
    return Field(this, d->requireField(name));
}

Field Recordset::Fields(int index)
{
    d->requireOpen();
    return Field(this, d->field(index));
}

int Recordset::FieldCount() const
{
    return int(d->fields.size());
}

const FieldInfo &Recordset::fieldInfo(int index) const
{
    return d->fields.at(d->field(index));
}

int Recordset::indexOf(const QString &name) const
{
    return d->field(name);
}

QVariant Recordset::value(const QString &name) const
{
    d->requireOpen();
    return d->currentValue(d->requireField(name));
}

QVariant Recordset::value(int index) const
{
    d->requireOpen();
    return d->currentValue(d->field(index));
}

QVariant Recordset::valueAt(int position, int index) const
{
    d->requireOpen();
    d->field(index);
    if (position == d->pos && !d->currentDeleted && d->mode != Private::EditMode::None)
        return d->currentValue(index);
    if (position < 0 || position >= int(d->keys.size()))
        noCurrentRow(QStringLiteral("there is no row at position %1").arg(position));
    return d->existingValue(position, index);
}

void Recordset::readFields(const QList<int> &indexes,
                           const std::function<void(int, const QVariantList &)> &take) const
{
    d->requireOpen();
    QList<int> types;
    for (const int index : indexes)
        types << d->fields.at(d->field(index)).type;
    if (d->kind != Private::Kind::Keyset) {
        QVariantList values(indexes.size());
        for (int position = 0; position < int(d->keys.size()); ++position) {
            bool stored = true;
            for (qsizetype i = 0; i < indexes.size() && stored; ++i) {
                const std::optional<QVariant> value = d->storedValue(position, indexes[i]);
                stored = value.has_value();
                if (stored)
                    values[i] = *value;
            }
            if (stored)
                take(position, values);
        }
        return;
    }
    const SelectParts &parts = d->selection;
    QStringList columns;
    for (const int index : indexes)
        columns << parts.qualifier + u'.' + quoted(d->columns.at(index));
    const int columnCount = int(columns.size());
    const std::vector<qint64> &keys = d->keys;
    const ReadTransaction reading(*d->connection);
    // The values go out a page of rows at a time, copied out of the engine compactly.
    const auto handOut = [&](const RowPage &rows, const auto &positionOf) {
        QVariantList values(columnCount);
        for (int row = 0; row < rows.rowCount(); ++row) {
            if (rows.isDeleted(row))
                continue; // deleted by another session since open
            for (int c = 0; c < columnCount; ++c)
                values[c] = FieldValue::read(rows.value(row, c), types[c]);
            take(positionOf(row), values);
        }
    };
    // Most rows of a table: one pass over the table, or over an index that holds the fields,
    // costs less than seeking each row. The rows come in the engine's order and find their
    // position by their rowid.
    if (!keys.empty() &&
        2 * qint64(keys.size()) > d->connection
                                      ->scalar(QStringLiteral("SELECT max(%1.rowid) FROM %2")
                                                   .arg(parts.qualifier, parts.fromItem))
                                      .toLongLong()) {
        std::vector<std::pair<qint64, int>> byRowid; // the keys with their positions
        byRowid.reserve(keys.size());
        for (size_t position = 0; position < keys.size(); ++position)
            byRowid.emplace_back(keys[position], int(position));
        std::sort(byRowid.begin(), byRowid.end());
        const CachedStatement scan(
            d->connection->statements(),
            QStringLiteral("SELECT %1, %2.rowid FROM %3")
                .arg(columns.join(QLatin1String(", ")), parts.qualifier, parts.fromItem)
                .toUtf8());
        sqlite3_stmt *h = scan->handle();
        auto rows = std::make_unique<RowPage>(columnCount, 0);
        std::vector<int> positions;
        const auto positionOf = [&positions](int row) { return positions[size_t(row)]; };
        while (scan->step()) {
            const qint64 rowid = sqlite3_column_int64(h, columnCount);
            const auto key =
                std::lower_bound(byRowid.begin(), byRowid.end(), std::pair<qint64, int>(rowid, -1));
            if (key == byRowid.end() || key->first != rowid)
                continue; // not in the list
            rows->appendRow(h);
            positions.push_back(key->second);
            if (positions.size() == size_t(pageSize)) {
                handOut(*rows, positionOf);
                rows = std::make_unique<RowPage>(columnCount, 0);
                positions.clear();
            }
        }
        scan->reset();
        handOut(*rows, positionOf);
        return;
    }
    const CachedStatement reader(
        d->connection->statements(),
        QStringLiteral("SELECT %1, %2.rowid FROM %3 WHERE %2.rowid IN (%4)")
            .arg(columns.join(QLatin1String(", ")), parts.qualifier, parts.fromItem,
                 QStringLiteral("?,").repeated(pageSize - 1) + u'?')
            .toUtf8());
    for (int first = 0; first < int(keys.size()); first += pageSize) {
        const int rowCount = std::min(pageSize, int(keys.size()) - first);
        handOut(*d->readRows(*reader, columnCount, first, rowCount),
                [first](int row) { return first + row; });
    }
}

std::shared_ptr<Recordset> Recordset::copyFields(const QList<int> &indexes) const
{
    QList<FieldInfo> fields;
    for (const int index : indexes)
        fields << fieldInfo(index);
    const std::shared_ptr<Recordset> copy = inMemory(fields);
    std::vector<QVariantList> rows(d->keys.size());
    readFields(indexes, [&rows](int position, const QVariantList &values) {
        rows[size_t(position)] = values;
    });
    Private &kept = *copy->d;
    for (QVariantList &row : rows) {
        if (row.isEmpty())
            continue; // deleted by another session
        kept.rows.push_back(std::move(row));
        kept.keys.push_back(kept.nextKey++);
    }
    return copy;
}

QVariant Recordset::valueAt(int position, const QString &name) const
{
    d->requireOpen();
    return valueAt(position, d->requireField(name));
}

void Recordset::setValue(const QString &name, const QVariant &value)
{
    d->requireOpen();
    setValue(d->requireField(name), value);
}

void Recordset::setValue(int index, const QVariant &value)
{
    d->requireOpen();
    d->requireUpdatable();
    const FieldInfo &field = d->fields.at(d->field(index));
    if (d->mode == Private::EditMode::None)
        d->requireStoredRow();
    if (field.isCounter() && d->mode != Private::EditMode::Add) {
        throw DataError(
            EngineError::FieldNotUpdatable, source,
            QStringLiteral("Field '%1' cannot be updated: it is a counter.").arg(field.name));
    }
    const QVariant converted = FieldValue::convert(value, field);
    if (d->mode == Private::EditMode::None)
        d->startEdit(Private::EditMode::Edit);
    d->edit[index] = converted;
    d->changed[size_t(index)] = true;
}

bool Recordset::isUpdatable() const
{
    return d->kind != Private::Kind::Snapshot;
}

bool Recordset::isEditing() const
{
    return d->mode != Private::EditMode::None;
}

std::shared_ptr<Connection> Recordset::connection() const
{
    return d->connection;
}

quint64 Recordset::pageReads() const
{
    return d->pagesRead;
}

void Recordset::forgetReadRows()
{
    if (d->kind == Private::Kind::Keyset)
        d->forgetPages();
}

bool Recordset::isDeleted() const
{
    return position() >= 0 && d->isDeleted(d->pos);
}

int Recordset::position() const
{
    if (!d->open || d->currentDeleted || d->pos < 0 || d->pos >= d->count())
        return -1;
    return d->pos;
}

QVariant Field::Value() const
{
    return m_recordset->value(m_index);
}

void Field::setValue(const QVariant &value) const
{
    m_recordset->setValue(m_index, value);
}

QString Field::Name() const
{
    return m_recordset->fieldInfo(m_index).name;
}

int Field::Type() const
{
    return m_recordset->fieldInfo(m_index).type;
}

int Field::DefinedSize() const
{
    return m_recordset->fieldInfo(m_index).size;
}

int Field::Attributes() const
{
    return m_recordset->fieldInfo(m_index).attributes;
}
