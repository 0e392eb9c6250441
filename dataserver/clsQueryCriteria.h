#pragma once

#include <QHash>
#include <QString>
#include <QVariant>
#include <optional>

class Recordset;

/// The values of a stored query kept by name: its criteria, or the labels and type codes of
/// the user fields. Names are looked up without regard to letter case. Values are variants
/// of any kind, Null and Empty included.
///
/// Members that a query's builders use to read an entry fail like the collection they stand
/// in for: a name without an entry raises DataError 5 (invalid procedure call or argument).
class clsQueryCriteria
{
public:
    /// Replaces the entry `name`, or adds it when there is none.
    void set(const QString &name, const QVariant &value);

    /// Adds an entry. Throws DataError 457 (key already in the collection) when `name` has one.
    void add(const QString &name, const QVariant &value);

    /// The entry's value; Empty when `name` has no entry.
    QVariant value(const QString &name) const;

    /// The entry's value. Throws DataError 5 when `name` has no entry.
    QVariant entry(const QString &name) const;

    /// True when the entry's value, as text, is not empty: Null and Empty are not set.
    /// Throws DataError 5 when `name` has no entry.
    bool isSet(const QString &name) const;

    /// The entry's value read as a code of a code set: nullopt for Null, Empty or a number
    /// that is no whole number. Throws DataError 5 when `name` has no entry and 13 (type
    /// mismatch) for a value that is no number.
    std::optional<int> code(const QString &name) const;

    /// The entry's value as a 32-bit whole number, halves rounded to even. Throws DataError 5
    /// when `name` has no entry, 94 (invalid use of Null) for Null, 13 for a value that is
    /// no number and 6 (overflow) for one out of range.
    qint32 toLong(const QString &name) const;

    /// Removes every entry.
    void clear();

    enum class Values { FromRow, Null };

    /// Adds one entry per column of `rs`, in column order, under the column's name: the
    /// value of the current row, or Null for every column. Throws DataError 457 for a name
    /// that already has an entry; reading the row fails as the recordset does.
    void addColumns(Recordset &rs, Values values = Values::FromRow);

    /// True for Null, Empty and a value whose text holds nothing but blanks.
    static bool isBlank(const QVariant &value);

private:
    QHash<QString, QVariant> m_values; // keyed by the case-folded name
};
