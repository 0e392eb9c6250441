#pragma once

#include "platform/data/FieldInfo.h"
#include "platform/data/RowPage.h"

#include <QVariant>

/// Conversions between the values callers see and the values the engine
/// stores, by the field's type (used inside the data layer only).
namespace FieldValue {
/// A stored value as callers read it (see Recordset).
QVariant read(const RawValue &raw, int type);
/// A caller's value converted to the field's type, as a read would return it.
/// Throws DataError: TypeMismatch when it cannot be converted, Overflow when
/// a number is out of the field's range.
QVariant convert(const QVariant &value, const FieldInfo &field);
} // namespace FieldValue
