#pragma once

#include <QVariant>

// Values of the data layer are QVariants with two distinct "no value" states:
// Empty is an invalid QVariant (a variable never given a value), Null is a
// QVariant holding nullptr (a field without a value). A null QString is text,
// not Null.

/// The Null value.
inline QVariant nullValue()
{
    return QVariant::fromValue(nullptr);
}

/// True for the Null value only (not for Empty).
inline bool isNull(const QVariant &value)
{
    return value.typeId() == QMetaType::Nullptr;
}

/// True for the Empty value only (not for Null).
inline bool isEmpty(const QVariant &value)
{
    return !value.isValid();
}

/// The value a text is stored as: Null for an empty text, the text itself otherwise.
inline QVariant textOrNull(const QString &text)
{
    return text.isEmpty() ? nullValue() : QVariant(text);
}

/// Whether two values of one field, as reads give them, are the same: Null only as Null, text
/// with its letter case.
inline bool sameValue(const QVariant &a, const QVariant &b)
{
    return isNull(a) || isNull(b) ? isNull(a) == isNull(b) : a == b;
}

/// A value as the program shows it as text: Null and Empty give "", Booleans "True" or
/// "False", dates the short date text (see rt::shortDateText), anything else its own text.
QString fieldText(const QVariant &value);
