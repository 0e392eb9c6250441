#pragma once

#include <QList>
#include <QVariant>
#include <algorithm>
#include <vector>

// Internal to the report engine: how the layout finds the rows of a sub-band's list.

/// The rows of a sub-band's table by their link: for each row the hash of its link's key (keyOf)
/// and the row in one number, sorted. A table of a million rows takes 8 MB and no text. Rows
/// whose links only hash alike are among the candidates, which the caller tells apart.
class LinkIndex
{
public:
    void reserve(int rows) { m_rows.reserve(size_t(rows)); }
    void add(int row, const QVariant &link) { m_rows.push_back(entry(hashOf(link), row)); }
    /// Makes the rows added findable.
    void sort() { std::sort(m_rows.begin(), m_rows.end()); }

    /// The rows whose link may be `link`, in the table's order.
    QList<int> candidates(const QVariant &link) const;

private:
    static quint64 entry(quint32 hash, int row) { return quint64(hash) << 32 | quint32(row); }

    /// The hash of the key of `link` (FNV-1a), made without the folded text of an ASCII link.
    static quint32 hashOf(const QVariant &link);

    std::vector<quint64> m_rows;
};
