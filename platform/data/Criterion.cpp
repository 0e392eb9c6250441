#include "platform/data/Criterion.h"

Criterion Criterion::term(const QString &field, const QVariant &value, Comparison comparison)
{
    Criterion c;
    c.m_alternatives.append({{field, value, comparison}});
    return c;
}

Criterion Criterion::equals(const QString &field, const QVariant &value)
{
    return term(field, value, Comparison::Equal);
}

Criterion Criterion::like(const QString &field, const QString &pattern)
{
    // '%' and '_' are the other engine's names for '*' and '?'; inside a bracket list they
    // are characters like any other.
    QString p = pattern;
    bool inList = false;
    for (QChar &c : p) {
        if (inList)
            inList = c != u']';
        else if (c == u'[')
            inList = true;
        else if (c == u'%')
            c = u'*';
        else if (c == u'_')
            c = u'?';
    }
    return term(field, p, Comparison::Like);
}

Criterion Criterion::less(const QString &field, const QVariant &value)
{
    return term(field, value, Comparison::Less);
}

Criterion Criterion::greater(const QString &field, const QVariant &value)
{
    return term(field, value, Comparison::Greater);
}

QString Criterion::literalPattern(const QString &text)
{
    QString pattern;
    pattern.reserve(text.size());
    for (const QChar c : text) {
        if (QStringView(u"*?#[%_").contains(c))
            pattern += u'[' + c + u']';
        else
            pattern += c;
    }
    return pattern;
}

Criterion operator&&(const Criterion &a, const Criterion &b)
{
    // (a1 or a2) and (b1 or b2) is a1 b1 or a1 b2 or a2 b1 or a2 b2.
    Criterion c;
    for (const QList<Criterion::Term> &left : a.m_alternatives) {
        for (const QList<Criterion::Term> &right : b.m_alternatives)
            c.m_alternatives.append(left + right);
    }
    return c;
}

Criterion operator||(const Criterion &a, const Criterion &b)
{
    Criterion c = a;
    c.m_alternatives += b.m_alternatives;
    return c;
}
