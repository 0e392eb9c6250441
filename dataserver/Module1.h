#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>

class Connection;
class DataConnection;
class Recordset;
class riRozaVaroze;

/// Helpers that the record classes share for the fields of their rows: the database never
/// holds an empty text, so the empty text is written as Null and Null reads back as "".

/// Writes `text` into the field `field` of the current row of `rs`: the empty text as Null,
/// any other text (blanks too) unchanged.
void SetFieldValue(Recordset &rs, const QString &field, const QString &text);

/// Stores the pending edit or new row of `rs`. When the database refuses it, the edit is
/// dropped before the error is rethrown, so that no later move or release of `rs` stores it.
/// `valuesRead` are the values its caller read of the row's fields, by column, in the form
/// the record members give them (texts with "" for Null): the edit is stored only as far as
/// it changes them, and only while the stored values are still those (Recordset::Update).
void UpdateRow(Recordset &rs, const QVariantMap &valuesRead = {});

/// A date field's value as the short date text ("MM/dd/yyyy", with the time when it is not
/// midnight); Null and Empty give the empty text.
QString fieldDateText(const QVariant &value);

/// The open database of a record object's data server. Throws DataError 3704 (object closed)
/// from `source` while the server is not connected.
DataConnection &connectionOf(const riRozaVaroze &server, const QString &source);

/// The identifier of a new record of `userId`: the user's id followed by the second of
/// creation ("MMDDYYhhmmss"). When `taken` says a record already has it, the next free second
/// is used, so the identifier keeps its form. Call it inside the transaction of the insert.
QString newRecordId(const QString &userId, const std::function<bool(const QString &)> &taken);

/// A kind of record that other rows hang on: its table, its key column, and what users call it.
struct RecordKind
{
    const char *table;
    const char *key;
    const char *name;
};

namespace RecordKinds {
inline constexpr RecordKind Document{"Documents", "DocumentID", "document"};
inline constexpr RecordKind Manual{"Manuals", "ManualID", "manual"};
/// A user of the user and action data set, which may be a database of its own.
inline constexpr RecordKind User{"Users", "UserID", "user"};
} // namespace RecordKinds

/// Throws recordGone (DataError 3167) from `source` when `db` holds no `kind` whose key is
/// `key`: nothing may be written into or related to a record that is gone, for instance one
/// that another session deleted. Call it inside the transaction of the change.
void requireExists(Connection &db, const RecordKind &kind, const QVariant &key,
                   const QString &source);

/// Reads the current row of `rs` again as it is stored now (Recordset::Resync). When another
/// session deleted it, `whenGone` raises the record's own 3167 (it tells what was
/// deleted); the data layer's is raised when it does not.
void resyncRow(Recordset &rs, const std::function<void()> &whenGone);
