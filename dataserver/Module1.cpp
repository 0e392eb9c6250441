/*
 * Helpers that record classes call around reading, writing and checking rows. Texts are mapped
 * between the empty string and Null on the way in. A failed store or resync is cleaned up before
 * its error goes on. New identifiers and existence checks run on the caller's connection. The
 * functions share no state; only the caller's transaction ties them together.
 */
#include "dataserver/Module1.h"

#include "outside/redoda/riRozaVaroze.h"
#include "platform/data/Connection.h"
#include "platform/data/DataError.h"
#include "platform/data/Recordset.h"
#include "platform/data/Value.h"
#include "platform/runtime/Runtime.h"

#include <QDateTime>

void SetFieldValue(Recordset &rs, const QString &field, const QString &text)
{
    rs.setValue(field, text.isEmpty() ? nullValue() : QVariant(text));
}

void UpdateRow(Recordset &rs, const QVariantMap &valuesRead)
{
    QVariantMap stored;
    // Only QString values pass through textOrNull; values of any other type go to Update exactly
    // as they were read.
    for (auto value = valuesRead.cbegin(); value != valuesRead.cend(); ++value)
        stored.insert(value.key(), value->typeId() == QMetaType::QString
                                       ? textOrNull(value->toString())
                                       : value.value());
    try {
        rs.Update(stored);
    } catch (...) {
        // The cancel runs only on a recordset that is still open and editing; the bare throw then
        // passes on the original error, not one from the cleanup.
        if (rs.isOpen() && rs.isEditing())
            rs.CancelUpdate();
        throw;
    }
}

QString fieldDateText(const QVariant &value)
{
    return isNull(value) || isEmpty(value) ? QString() : rt::shortDateText(value.toDateTime());
}

DataConnection &connectionOf(const riRozaVaroze &server, const QString &source)
{
    if (!server.Connection())
        throw DataError(EngineError::ObjectClosed, source,
                        QStringLiteral("Operation is not allowed when the object is closed."));
    return *server.Connection();
}

QString newRecordId(const QString &userId, const std::function<bool(const QString &)> &taken)
{
    QDateTime moment = rt::now();
    QString id = userId + rt::formatStamp(moment);
    // Each clash moves the stamp one second on (a taken 12:00:05 gives 12:00:06). The loop ends
    // only when taken returns false for the new id.
    while (taken(id)) {
        moment = moment.addSecs(1);
        id = userId + rt::formatStamp(moment);
    }
    return id;
}

void requireExists(Connection &db, const RecordKind &kind, const QVariant &key,
                   const QString &source)
{
    // Table and column names cannot be bound as parameters, so they are spliced into the text;
    // only the key value is bound.
    if (!db.exists(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?")
                       .arg(QLatin1String(kind.table), QLatin1String(kind.key)),
                   {key}))
        throw recordGone(QLatin1String(kind.name), source);
}

void resyncRow(Recordset &rs, const std::function<void()> &whenGone)
{
    try {
        rs.Resync();
    } catch (const DataError &error) {
        // Only RecordDeleted calls whenGone. If whenGone returns without throwing, the data
        // layer's error is rethrown.
        if (error.number() == EngineError::RecordDeleted)
            whenGone();
        throw;
    }
}
