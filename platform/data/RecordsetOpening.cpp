#include "platform/data/RecordsetPrivate.h"

#include "platform/data/Connection.h"
#include "platform/data/DataError.h"
#include "platform/data/Statement.h"
#include "platform/data/Transaction.h"

#include <algorithm>
#include <bit>
#include <numeric>
#include <optional>
#include <sqlite3.h>

using namespace RecordsetInternal;

bool Recordset::Private::openKeyset(const SelectParts &parts, const QVariantList &params)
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
        keyRead.emplace(statements, QStringLiteral("SELECT %1, %2.rowid %3")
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

void Recordset::Private::openSnapshot(Statement &query)
{
    kind = Kind::Snapshot;
    snapshot = std::make_unique<RowPage>(int(fields.size()), 0);
    while (query.step())
        snapshot->appendRow(query.handle());
    keys.resize(size_t(snapshot->rowCount()));
    std::iota(keys.begin(), keys.end(), 0);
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
