#pragma once

#include <QString>
#include <QVariant>

// Internal to the report engine: how the layout compares the values of rows.

/// A value as a key for group breaks and links: text without regard to letter case, dates by
/// the group condition.
QString keyOf(const QVariant &value, int condition);

/// Orders values as the sort of a report does: Null first, then by value; text in the general
/// order (GeneralOrder.h).
int compareValues(const QVariant &a, const QVariant &b);
