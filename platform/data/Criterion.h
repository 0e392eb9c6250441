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
///     rs->Find(Criterion::like("A", "*x*") || Criterion::like("B", "*x*"));
class Criterion
{
public:
    /// How a field compares with a value.
    enum class Comparison { Equal, Like, Less, Greater };

    /// One comparison of a field with a value.
    struct Term
    {
        QString field;
        /// For Like, the pattern with `*`, `?`, `#` and bracket lists.
        QVariant value;
        Comparison comparison = Comparison::Equal;
    };

    /// The field equals the value: text, number, Boolean or date.
    static Criterion equals(const QString &field, const QVariant &value);
    /// The field's text matches a pattern; `*` or `%` stand for any run of
    /// characters, `?` or `_` for any one character, `#` for one digit, and a
    /// bracket list ("[a-c]", "[!0-9]") for one character of a list or outside it.
    /// Inside brackets every character stands for itself ("[%]" is a percent sign).
    static Criterion like(const QString &field, const QString &pattern);
    /// The field is less than, or greater than, the value (text without regard to
    /// letter case, numbers and dates by value). Null is neither.
    static Criterion less(const QString &field, const QVariant &value);
    static Criterion greater(const QString &field, const QVariant &value);

    /// `text` as a pattern for like() that matches only itself: each of its
    /// pattern characters (`*`, `?`, `#`, `[`, `%`, `_`) is put in brackets.
    static QString literalPattern(const QString &text);

    /// Both criteria hold.
    friend Criterion operator&&(const Criterion &a, const Criterion &b);
    /// At least one of the criteria holds.
    friend Criterion operator||(const Criterion &a, const Criterion &b);

    /// The criterion as alternatives, each a list of terms that must all hold: a row meets
    /// the criterion when it meets every term of at least one alternative.
    const QList<QList<Term>> &alternatives() const { return m_alternatives; }

private:
    static Criterion term(const QString &field, const QVariant &value, Comparison comparison);

    QList<QList<Term>> m_alternatives;
};
