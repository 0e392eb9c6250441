/*
 * Carries out the checks a recordset's calls begin with, and its moves, close and bookmarks, over
 * the Private state. `pos` indexes `keys` and runs from -1 (before the first row) to count() (past
 * the last). `currentDeleted` marks that the row at `pos` was deleted, so the next move is
 * measured from there. Each move first stores a pending edit through Update(), which may throw,
 * then clamps the position and emits currentChanged.
 */
#include "platform/data/Recordset.h"

#include "platform/data/Connection.h"
#include "platform/data/DataError.h"
#include "platform/data/RecordsetPrivate.h"
#include "platform/data/Value.h"

#include <QDebug>
#include <algorithm>

namespace RecordsetInternal {
// Doubles each double quote and wraps the name in them: a"b becomes "a""b".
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
} // namespace RecordsetInternal

using namespace RecordsetInternal;

void Recordset::Private::requireOpen() const
{
    if (!open) {
        throw DataError(EngineError::ObjectClosed, source,
                        QStringLiteral("Operation is not allowed when the object is closed."));
    }
}

void Recordset::Private::requireUpdatable() const
{
    if (kind == Kind::Snapshot) {
        throw DataError(EngineError::NotUpdatable, source,
                        QStringLiteral("The recordset is read-only: it reads more than one "
                                       "table, groups or computes its rows."));
    }
}

void Recordset::Private::requireStoredRow() const
{
    if (currentDeleted)
        noCurrentRow(QStringLiteral("the current row was deleted"));
    // A deleted current row is reported before the range check, so the message names the deletion.
    if (pos < 0 || pos >= int(keys.size()))
        noCurrentRow(QStringLiteral("there is no current row"));
}

Recordset::Recordset(std::unique_ptr<Private> data) : d(std::move(data)) {}

Recordset::~Recordset()
{
    // Close() stores a pending edit, which can fail; a destructor must not throw, so the failure
    // is only logged.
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

int Recordset::RecordCount() const
{
    d->requireOpen();
    return d->count();
}

bool Recordset::Eof() const
{
    d->requireOpen();
    // While the current row is deleted, `pos` already names the row that followed it, so even a
    // `pos` equal to count() is not yet Eof.
    return d->count() == 0 || (d->pos >= d->count() && !d->currentDeleted);
}

bool Recordset::Bof() const
{
    d->requireOpen();
    return d->count() == 0 || d->pos < 0;
}

void Recordset::setPosition(qint64 position)
{
    // Clamps to -1..count(): with 10 rows, 12 becomes 10 (past the last) and -5 becomes -1.
    // Landing anywhere clears the deleted mark.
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

void Recordset::Close()
{
    if (!d->open)
        return;
    // Stores the pending edit while the connection is still held; if this throws, the recordset
    // stays open.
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
    // The bookmark is searched by its integer value, but a null or empty bookmark is refused even
    // when that value matches a key.
    if (it == d->keys.end() || isNull(bookmark) || isEmpty(bookmark))
        noCurrentRow(QStringLiteral("the bookmarked row is gone"));
    setPosition(it - d->keys.begin());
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
