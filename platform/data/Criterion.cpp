#include "platform/data/Criterion.h"

Criterion Criterion::equals(const QString &field, const QVariant &value)
{
    Criterion c;
    c.m_terms.append({field, value, false});
    return c;
}

Criterion Criterion::like(const QString &field, const QString &pattern)
{
    QString p = pattern;
    p.replace(u'%', u'*').replace(u'_', u'?');
    Criterion c;
    c.m_terms.append({field, p, true});
    return c;
}

Criterion operator&&(const Criterion &a, const Criterion &b)
{
    Criterion c = a;
    c.m_terms += b.m_terms;
    return c;
}
