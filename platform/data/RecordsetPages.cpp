/*
 * Reads keyset rows a page of keys at a time and keeps up to four pages, evicting the least
 * recently used. The order is tracked through pageClock, and lastPage is a shortcut for repeated
 * reads of the same page. readRows binds a page's rowids in sorted order, pads spare placeholders
 * with Null, and places each returned row at its key's slot in the page. Slots the reader never
 * fills are rows no longer in the table, which the rest of the code tests with isDeleted.
 * storedValue and existingValue read single values on top of this, for keysets, snapshots and
 * memory rows.
 */
#include "platform/data/RecordsetPrivate.h"

#include "platform/data/Connection.h"
#include "platform/data/DataError.h"
#include "platform/data/FieldValue.h"
#include "platform/data/SharedJournal.h"
#include "platform/data/Statement.h"
#include "platform/data/Value.h"

#include <QScopeGuard>
#include <algorithm>
#include <sqlite3.h>

using namespace RecordsetInternal;

namespace {
/// Pages kept.
constexpr size_t cachedPages = 4;
} // namespace

const RowPage &Recordset::Private::page(int index)
{
    // Example with pageSize 256: position 600 is page 2, row 88.
    if (index == lastPageIndex)
        return *lastPage;
    auto it = std::find_if(pages.begin(), pages.end(),
                           [index](const CachedPage &p) { return p.index == index; });
    if (it == pages.end()) {
        // Read first: a read that fails (another session saving) drops no page kept.
        std::unique_ptr<RowPage> rows = readPage(index);
        // The page with the smallest used stamp is the one touched longest ago.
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

// Returns false, leaving no reader, when the prepared statement does not have exactly rowids
// parameters.
bool Recordset::Private::preparePageRead(int rowids)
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

std::unique_ptr<RowPage> Recordset::Private::readPage(int index)
{
    const int first = index * pageSize;
    const int rowCount = std::min(pageSize, int(keys.size()) - first);
    // A reader prepared for a short list, such as 4 placeholders for 3 keys, cannot hold a page
    // that grew to 5 keys, so a full-size reader replaces it.
    if (rowCount > sqlite3_bind_parameter_count((*pageRead)->handle())) // rows were added
        preparePageRead(pageSize);
    return readRows(**pageRead, int(fields.size()), first, rowCount);
}

std::unique_ptr<RowPage> Recordset::Private::readRows(Statement &reader, int columns, int first,
                                                      int rowCount)
{
    const int rowids = sqlite3_bind_parameter_count(reader.handle());
    auto page = std::make_unique<RowPage>(columns, rowCount);
    std::vector<std::pair<qint64, int>> wanted; // rowid, row in the page
    wanted.reserve(size_t(rowCount));
    for (int row = 0; row < rowCount; ++row)
        wanted.emplace_back(keys[size_t(first + row)], row);
    // Sorting lets each returned rowid be found by lower_bound; the probe (rowid, -1) sorts before
    // the real entry.
    std::sort(wanted.begin(), wanted.end());
    for (int i = 0; i < rowids; ++i) {
        if (i < rowCount)
            reader.bindInt64(i + 1, wanted[size_t(i)].first);
        else
            reader.bind(i + 1, nullValue()); // matches no row
    }
    // Over a slow share the pages that hold the rows are fetched together, not one a round trip.
    std::vector<qint64> rowidsWanted(static_cast<size_t>(rowCount));
    std::transform(wanted.begin(), wanted.end(), rowidsWanted.begin(),
                   [](const std::pair<qint64, int> &row) { return row.first; });
    SharedJournal::expectRows(connection->handle(), std::move(rowidsWanted));
    // The guard clears the expected rowids on every exit, including when step throws.
    const auto expected =
        qScopeGuard([this] { SharedJournal::expectRows(connection->handle(), {}); });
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

// A negative index drops every page. lastPage is cleared in every case because it may point into
// an erased page.
void Recordset::Private::forgetPages(int index)
{
    std::erase_if(pages, [index](const CachedPage &p) { return index < 0 || p.index == index; });
    lastPage = nullptr;
    lastPageIndex = -1;
}

bool Recordset::Private::isDeleted(int position)
{
    if (kind == Kind::Memory)
        return false;
    if (kind == Kind::Snapshot)
        return snapshot->isDeleted(position);
    return page(position / pageSize).isDeleted(position % pageSize);
}

// Returns nullopt for a row deleted by another session, so callers can skip it or report it.
std::optional<QVariant> Recordset::Private::storedValue(int position, int index)
{
    if (kind == Kind::Memory)
        return rows[size_t(position)].at(index);
    const RowPage &rowPage = kind == Kind::Snapshot ? *snapshot : page(position / pageSize);
    const int row = kind == Kind::Snapshot ? position : position % pageSize;
    if (rowPage.isDeleted(row))
        return std::nullopt;
    return FieldValue::read(rowPage.value(row, index), fields.at(index).type);
}

QVariant Recordset::Private::existingValue(int position, int index)
{
    if (auto value = storedValue(position, index))
        return *value;
    throw DataError(EngineError::RecordDeleted, source,
                    QStringLiteral("Record is deleted: another session deleted the row."));
}

// Only the current row's page is dropped, so the next read fetches it again. rowChanged fires
// before the deleted check, so listeners refresh even when it then throws.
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
