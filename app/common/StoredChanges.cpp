/*
 * Handles a record save that was refused because the record changed in the meantime.
 * takeStoredValues merges the stored record into the window's loaded and shown values and returns
 * the fields that both sides changed. OwnSaves uses one process-wide save counter to tell whether
 * another window of this program stored the record. storedChangesRefusal turns the refusal into a
 * message listing those fields with their stored values. The save helpers at the end run a
 * RecordSave and either show its refusal or, when a window closes, ask whether to lose the edits;
 * values are always compared in stored form, so "" and Null match.
 */
#include "app/common/StoredChanges.h"

#include "app/common/ErrorText.h"
#include "platform/data/DataError.h"
#include "platform/data/Value.h"
#include "platform/data/WorkstationLock.h"
#include "platform/runtime/Runtime.h"

#include <QDateTime>
#include <QHash>

namespace {

const QString crlf = QStringLiteral("\r\n");

/// A value as the window holds it in the form it is stored: the empty text as Null.
QVariant storedForm(const QVariant &value)
{
    // Only string values go through textOrNull; a value of any other type is returned unchanged
    // and compared as it is.
    return value.typeId() == QMetaType::QString ? textOrNull(value.toString()) : value;
}

/// Whether two values of one field, as a window holds them, are the same ("" and Null alike).
bool sameShownValue(const QVariant &a, const QVariant &b)
{
    return sameValue(storedForm(a), storedForm(b));
}

} // namespace

QStringList takeStoredValues(QVariantMap &loaded, QVariantMap &shown, const QVariantMap &stored,
                             const QStringList &columns)
{
    QStringList conflicts;
    for (const QString &column : columns) {
        const QVariant now = stored.value(column);
        // A column nobody else changed (stored equals loaded) is skipped, so neither the loaded
        // value nor the user's edit is touched.
        if (sameShownValue(now, loaded.value(column)))
            continue;
        // Example with loaded "A" and stored "B": if shown is still "A", the window now shows "B";
        // if shown is already "B", both agree and there is no conflict; if shown is "C", the
        // column is reported.
        if (sameShownValue(shown.value(column), loaded.value(column)))
            shown.insert(column, now);
        else if (!sameShownValue(shown.value(column), now))
            conflicts << column;
        // Loaded moves to the stored value for every changed column, so the next save is compared
        // against what is stored now and is not refused again for that column.
        loaded.insert(column, now);
    }
    return conflicts;
}

namespace {

/// The last save of each record by this program, by a count of saves that only grows.
struct SavesHere
{
    // Raised by one on every stored() from any window, so every save has a distinct, increasing
    // number.
    quint64 count = 0;
    // Maps each record key to the number of its latest save; a record never saved here reads as 0.
    QHash<QString, quint64> last;
};

SavesHere &savesHere()
{
    // A function-local static, so all windows on the thread share one instance, created on first
    // use.
    static SavesHere saves;
    return saves;
}

} // namespace

void OwnSaves::loaded(const QString &record)
{
    m_record = record;
    // The mark is the counter at the moment the window last saw the record; any later save of that
    // record by another window gets a higher number.
    m_mark = savesHere().count;
}

void OwnSaves::stored()
{
    SavesHere &saves = savesHere();
    // Example: the count is 4 and window A stores record R, so last[R] becomes 5 and A's mark
    // becomes 5; a window B that loaded R at count 3 will see 5 > 3 in takenIn.
    saves.last.insert(m_record, ++saves.count);
    m_mark = saves.count;
}

bool OwnSaves::takenIn()
{
    const bool storedElsewhere = savesHere().last.value(m_record) > m_mark;
    // Re-marking means a second refusal, with no other save in between, reports false.
    loaded(m_record);
    return storedElsewhere;
}

QString storedValueText(const QVariant &value)
{
    // Both checks run before the type switch, so Null and empty values never reach the Yes/No or
    // date formatting.
    if (isNull(storedForm(value)) || isEmpty(value))
        return QStringLiteral("(empty)");
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("Yes") : QStringLiteral("No");
    case QMetaType::QDate:
        // A date is given midnight so that one date-time formatter serves both cases.
        return rt::shortDateText(value.toDate().startOfDay());
    case QMetaType::QDateTime:
        return rt::shortDateText(value.toDateTime());
    default:
        return value.toString();
    }
}

QString storedValuesText(const QStringList &conflicts, const QVariantMap &stored,
                         const ColumnCaption &caption)
{
    QStringList lines;
    for (const QString &column : conflicts)
        lines << caption(column) + QStringLiteral(": ") + storedValueText(stored.value(column));
    return lines.join(crlf);
}

DataError storedChangesRefusal(const DataError &refusal, const QStringList &conflicts,
                               const QVariantMap &stored, const ColumnCaption &caption,
                               const QString &databasePath, bool storedElsewhere)
{
    // With no conflicting fields, the refusal is passed on unchanged.
    if (conflicts.isEmpty())
        return refusal;
    // The marks beside the database tell who has it open, not who stored the change: one's own
    // other Tessivo is named as a likely author beside other users.
    const QStringList ownPrograms =
        storedElsewhere ? QStringList() : WorkstationLock::otherHoldersOfThisAccount(databasePath);
    const QString who =
        storedElsewhere
            ? QStringLiteral("This record was changed in another window of this Tessivo since "
                             "you opened this one, so your changes here were not saved.")
        : ownPrograms.isEmpty()
            ? QStringLiteral("Another user changed this record since you opened it, so your "
                             "changes were not saved.")
            : QStringLiteral("This record was changed since you opened it, by another user or by "
                             "you in your other Tessivo that has the database open: %1. Your "
                             "changes here were not saved.")
                  .arg(ownPrograms.join(QStringLiteral("; ")));
    QString text = who + QStringLiteral(" Stored now:") + crlf + crlf +
                   storedValuesText(conflicts, stored, caption);
    text += crlf + crlf +
            QStringLiteral("Your changes are still in the window: saving again stores them in "
                           "place of these values.");
    // The refusal's number and source are kept, so callers still recognise the error; only its
    // text is replaced.
    return DataError(refusal.number(), refusal.source(), text);
}

QString saveRefusal(MessageService &messages, QWidget *window, const std::exception &error)
{
    // An empty refusal marks the database loss as already told, so the RecordSave's caller shows
    // nothing more.
    return messages.tellsLoss(error, window) ? QString() : ErrorDescription(error);
}

bool saveAndTell(MessageService &messages, QWidget *window, MsgIcon icon, const RecordSave &save)
{
    QString refusal;
    if (save(refusal))
        return true;
    // An empty refusal means the save was cancelled or already told; nothing is shown, yet the
    // result is still false.
    if (!refusal.isEmpty())
        messages.inform(refusal, icon, window);
    return false;
}

bool saveBeforeClosing(MessageService &messages, QWidget *window, const RecordSave &save)
{
    QString refusal;
    if (save(refusal))
        return true;
    // A cancelled save keeps the window open without asking.
    if (refusal.isEmpty())
        return false;
    // The question defaults to No, so pressing Enter keeps the window and the edits.
    return messages.askDefaultNo(refusal + crlf + crlf +
                                     QStringLiteral("Close the window and lose your changes?"),
                                 MsgButtons::YesNo, MsgIcon::Exclamation, window) == MsgAnswer::Yes;
}
