/*
 * Finds the rows of a table by their link. Each row is kept as one 64-bit number, its link's hash
 * above and its row below, so once sort() has run, the rows of one hash are next to each other in
 * ascending row order. candidates() depends on that order and reads that run. Rows whose links
 * differ but hash alike are among the candidates it returns.
 */
#include "platform/report/LinkIndex.h"

#include "platform/data/Value.h"
#include "platform/report/ReportDefinition.h"
#include "platform/report/ValueComparison.h"

QList<int> LinkIndex::candidates(const QVariant &link) const
{
    const quint32 hash = hashOf(link);
    QList<int> rows;
    // entry(hash, 0) is the smallest number with this hash, so lower_bound lands on the first row
    // of that hash. The loop stops at the first entry whose upper half differs.
    for (auto it = std::lower_bound(m_rows.begin(), m_rows.end(), entry(hash, 0));
         it != m_rows.end() && quint32(*it >> 32) == hash; ++it)
        rows << int(quint32(*it));
    return rows;
}

quint32 LinkIndex::hashOf(const QVariant &link)
{
    // Values other than strings, and null strings, are left empty here, so they go through keyOf.
    const QString text =
        link.typeId() == QMetaType::QString && !isNull(link) ? link.toString() : QString();
    const bool ascii = !text.isEmpty() && std::all_of(text.begin(), text.end(),
                                                      [](QChar c) { return c.unicode() < 128; });
    // A non-empty ASCII string is hashed as it stands, with A-Z lowered inside the loop, so no
    // folded copy is made. Any other link uses its keyOf text.
    const QString key = ascii ? text : keyOf(link, GroupCondition::EachValue);
    quint64 hash = 14695981039346656037ull;
    for (const QChar c : key) {
        const char16_t u = c.unicode();
        // ASCII folds as keyOf folds it.
        hash = (hash ^ (ascii && u >= u'A' && u <= u'Z' ? u + 32 : u)) * 1099511628211ull;
    }
    // Folds the 64-bit hash to 32 bits by xoring its upper half into its lower.
    return quint32(hash ^ hash >> 32);
}
