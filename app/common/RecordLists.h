#pragma once

#include <QString>
#include <QVariant>

// Rules the windows share for the texts of their lists and combo boxes.

/// The key of a combo item that carries one: the text after the first "||" ("Title||key"
/// gives "key"); "" when the text holds no "||".
QString GetKeyPart(const QString &text);

/// The text a list shows for a revision's `RevisionStatus`: 0 "Out of Date", 1 "Current",
/// 2 "In Progress", 3 "Seeking Approval", 4 "Approved", 5 "Rejected"; "" for any other value.
QString revisionStatusText(const QVariant &status);
