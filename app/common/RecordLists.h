#pragma once

#include <QString>
#include <QVariant>

class Recordset;

// Rules the windows share for the texts of their lists and combo boxes.

/// The key of a combo item that carries one: the text after the first "||" ("Title||key"
/// gives "key"); "" when the text holds no "||".
QString GetKeyPart(const QString &text);

/// Whether a row of `rs` holds exactly `value` in the field `FieldName` (texts compared with
/// regard to letter case). Walks from the first row and stays on the first equal row; false
/// for a recordset without rows.
bool ExistsInList(const QVariant &value, Recordset &rs, const QString &FieldName);

/// The text a list shows for a revision's `RevisionStatus`: 0 "Out of Date", 1 "Current",
/// 2 "In Progress", 3 "Seeking Approval", 4 "Approved", 5 "Rejected"; "" for any other value.
QString revisionStatusText(const QVariant &status);
