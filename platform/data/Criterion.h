#pragma once

#include <QList>
#include <QString>
#include <QVariant>

/// What Recordset::Find looks for: built by code from a field, a comparison and
/// a value, never from criterion text. Text compares without regard to letter case.
///
///     rs->Find(Criterion::equals("DocumentID", id));
///     rs->Find(Criterion::like("DocumentTitle", "*safety*"));
///     rs->Find(Criterion::equals("A", a) && Criterion::equals("B", b));
class Criterion
{
public:
    /// One comparison of a field with a value.
    struct Term
    {
        QString field;
        QVariant value;
        /// True for a pattern match (then `value` is the pattern with `*` and `?`).
        bool like = false;
    };

    /// The field equals the value: text, number, Boolean or date.
    static Criterion equals(const QString &field, const QVariant &value);
    /// The field's text matches a pattern; `*` or `%` stand for any run of
    /// characters, `?` or `_` for any one character, `#` for one digit.
    static Criterion like(const QString &field, const QString &pattern);

    /// Both criteria hold.
    friend Criterion operator&&(const Criterion &a, const Criterion &b);

    const QList<Term> &terms() const { return m_terms; }

private:
    QList<Term> m_terms;
};
