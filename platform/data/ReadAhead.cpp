#include "platform/data/ReadAhead.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>

namespace {

/// Pages between two wanted ones that are fetched with them rather than cost a piece of their
/// own.
constexpr qint64 bridgedGap = 8;
/// The most a run of pages read in a row makes the layer fetch at once.
constexpr qint64 longestRow = 4 * 1024 * 1024;
/// The header's bytes that tell whether the file changed: the change counter (24 to 27) and the
/// size in pages (28 to 31). They are always read from the file.
constexpr qint64 counterAt = 24;
constexpr qint64 headerEnd = 32;
/// The b-tree page types that lead to other pages: an index's and a table's interior pages.
constexpr uchar interiorIndex = 0x02;
constexpr uchar interiorTable = 0x05;

/// The engine's variable-length integer at `at`: seven bits a byte, high bit set while more
/// follow, the ninth byte whole. Nothing when it runs past `end`.
std::optional<qint64> varint(const uchar *at, const uchar *end)
{
    quint64 value = 0;
    for (int byte = 0; byte < 9; ++byte, ++at) {
        if (at >= end)
            return std::nullopt;
        if (byte == 8)
            return qint64((value << 8) | *at);
        value = (value << 7) | (*at & 0x7f);
        if ((*at & 0x80) == 0)
            return qint64(value);
    }
    return std::nullopt;
}

} // namespace

bool ReadAhead::take(char *into, qint64 size, qint64 offset) const
{
    if (!m_served || offset < headerEnd || m_pieces.empty())
        return false;
    auto piece = m_pieces.upper_bound(offset);
    if (piece == m_pieces.cbegin())
        return false;
    --piece;
    if (offset + size > piece->first + piece->second.size())
        return false;
    std::memcpy(into, piece->second.constData() + (offset - piece->first), size_t(size));
    return true;
}

bool ReadAhead::kept(qint64 page) const
{
    const qint64 offset = offsetOf(page);
    auto piece = m_pieces.upper_bound(offset);
    if (piece == m_pieces.cbegin())
        return false;
    --piece;
    return offset + m_pageSize <= piece->first + piece->second.size();
}

std::vector<ReadAhead::Run> ReadAhead::plan(qint64 size, qint64 offset)
{
    if (!m_served || m_pageSize == 0 || size != m_pageSize || offset % m_pageSize != 0 ||
        offset < m_pageSize)
        return {};
    const qint64 page = offset / m_pageSize + 1;
    std::vector<qint64> wanted;
    if (const auto parent = m_parentOf.constFind(quint32(page)); parent != m_parentOf.cend()) {
        Parent &leading = m_parents[*parent];
        if (!m_rows.empty() && !leading.keys.empty()) {
            // The rows expected: the children that hold them, once.
            if (!m_rowsFetched.contains(*parent)) {
                m_rowsFetched.insert(*parent);
                for (const qint64 child : childrenHoldingRows(leading))
                    if (child != page && !kept(child))
                        wanted.push_back(child);
            }
        } else {
            // Another child of one interior page: the engine walks the pages it leads to.
            if (leading.lastRead != 0 && leading.lastRead != page)
                walkOn(leading, quint32(page), wanted);
            leading.lastRead = quint32(page);
        }
    }
    if (!m_headFetched) {
        m_headFetched = true;
        for (qint64 head = 1; head <= headPiece / m_pageSize; ++head)
            if (head != page && !kept(head))
                wanted.push_back(head);
    }
    // Pages read in a row: the piece fetched with the next grows.
    m_sequential = page == m_lastPage + 1 ? std::min(m_sequential * 2, longestRow / m_pageSize) : 1;
    for (qint64 next = page + 1; next < page + m_sequential; ++next)
        if (!kept(next))
            wanted.push_back(next);
    std::erase_if(wanted, [this](qint64 p) { return p > m_filePages; });
    if (wanted.empty())
        return {};
    wanted.push_back(page);
    std::vector<Run> runs = coalesce(std::move(wanted));
    const auto holding = std::find_if(runs.begin(), runs.end(), [page](const Run &run) {
        return run.first <= page && page < run.first + run.pages;
    });
    std::iter_swap(runs.begin(), holding);
    return runs;
}

void ReadAhead::walkOn(Parent &parent, quint32 page, std::vector<qint64> &wanted)
{
    // The children that follow the way the engine went. Two in turn are a table or index read
    // in order: all of them. Others are keys looked up that fell into different children: a
    // window of one round of fetches, which doubles each time the engine goes past it, so that a
    // few keys cost a round, not every child.
    const auto &children = parent.children;
    const auto position = [&](quint32 child) {
        return qint64(std::find(children.cbegin(), children.cend(), child) - children.cbegin());
    };
    const qint64 at = position(page);
    const qint64 before = position(parent.lastRead);
    const qint64 step = at > before ? 1 : -1;
    const qint64 all = qint64(children.size());
    if (at - before == step)
        parent.window = all;
    else
        parent.window = parent.window == 0 ? piecesAtOnce : std::min(parent.window * 2, all);
    for (qint64 child = at + step, count = 0; count < parent.window && child >= 0 && child < all;
         child += step, ++count)
        if (!kept(children[size_t(child)]))
            wanted.push_back(children[size_t(child)]);
}

std::vector<qint64> ReadAhead::childrenHoldingRows(const Parent &parent) const
{
    // Child i holds the rowids above keys[i - 1] up to keys[i]; the last child those above all.
    std::vector<qint64> children;
    auto row = m_rows.cbegin();
    for (std::size_t child = 0; child < parent.children.size() && row != m_rows.cend(); ++child) {
        const bool last = child >= parent.keys.size();
        if (last || *row <= parent.keys[child])
            children.push_back(parent.children[child]);
        row = last ? m_rows.cend() : std::upper_bound(row, m_rows.cend(), parent.keys[child]);
    }
    return children;
}

void ReadAhead::expectRows(std::vector<qint64> rowids)
{
    std::sort(rowids.begin(), rowids.end());
    m_rows = std::move(rowids);
    m_rowsFetched.clear();
}

std::vector<ReadAhead::Run> ReadAhead::coalesce(std::vector<qint64> pages) const
{
    std::sort(pages.begin(), pages.end());
    pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
    const qint64 longest = std::max<qint64>(1, longestPiece / m_pageSize);
    std::vector<Run> runs;
    for (const qint64 page : pages) {
        if (!runs.empty()) {
            Run &last = runs.back();
            const qint64 end = last.first + last.pages;
            if (page - end <= bridgedGap && page + 1 - last.first <= longest) {
                last.pages = page + 1 - last.first;
                continue;
            }
        }
        runs.push_back({page, 1});
    }
    return runs;
}

void ReadAhead::fetched(const Run &run, QByteArray data)
{
    if (!m_locked || m_pageSize == 0 || data.isEmpty())
        return;
    const qint64 offset = offsetOf(run.first);
    forget(offset, offset + data.size());
    m_kept += data.size();
    m_pieces.emplace(offset, std::move(data));
    m_arrival.push_back(offset);
    while (m_kept > mostKept && !m_arrival.empty()) {
        if (const auto oldest = m_pieces.find(m_arrival.front()); oldest != m_pieces.end()) {
            m_kept -= oldest->second.size();
            m_pieces.erase(oldest);
        }
        m_arrival.pop_front();
    }
}

void ReadAhead::read(const char *data, qint64 size, qint64 offset)
{
    const auto *bytes = reinterpret_cast<const uchar *>(data);
    if (offset == 0 && size >= 18) {
        const qint64 told = qFromBigEndian<quint16>(bytes + 16);
        m_pageSize = told == 1 ? 65536 : told;
    }
    if (m_pageSize == 0 || size != m_pageSize || offset % m_pageSize != 0)
        return;
    const qint64 page = offset / m_pageSize + 1;
    m_lastPage = page;
    learnChildren(bytes, page);
}

void ReadAhead::learnChildren(const uchar *page, qint64 number)
{
    const qint64 header = number == 1 ? 100 : 0;
    const uchar type = page[header];
    if (type != interiorIndex && type != interiorTable)
        return;
    const int cells = qFromBigEndian<quint16>(page + header + 3);
    const qint64 pointers = header + 12;
    if (pointers + 2 * qint64(cells) > m_pageSize)
        return;
    Parent parent;
    parent.children.reserve(cells + 1);
    // The keys count only while every cell could be read: they must stay beside their children.
    bool keyed = type == interiorTable;
    const auto add = [&](quint32 child) {
        if (child >= 2 && (m_filePages == 0 || child <= m_filePages))
            parent.children.push_back(child);
        else
            keyed = false;
    };
    for (int cell = 0; cell < cells; ++cell) {
        const qint64 at = qFromBigEndian<quint16>(page + pointers + 2 * cell);
        if (at + 4 > m_pageSize) {
            keyed = false;
            continue;
        }
        add(qFromBigEndian<quint32>(page + at));
        if (const std::optional<qint64> key = varint(page + at + 4, page + m_pageSize); key)
            parent.keys.push_back(*key);
        else
            keyed = false;
    }
    add(qFromBigEndian<quint32>(page + header + 8));
    if (!keyed)
        parent.keys.clear();
    for (const quint32 child : parent.children)
        m_parentOf.insert(child, quint32(number));
    m_parents.insert(quint32(number), std::move(parent));
}

void ReadAhead::lockTaken()
{
    m_locked = true;
    m_served = false;
}

void ReadAhead::lockDropped()
{
    m_locked = false;
    m_served = false;
}

void ReadAhead::headerRead(quint32 counter, qint64 pages)
{
    if (m_counter != counter)
        clear();
    m_counter = counter;
    m_filePages = pages;
    m_served = m_locked;
}

void ReadAhead::clear()
{
    m_pieces.clear();
    m_arrival.clear();
    m_kept = 0;
    m_parents.clear();
    m_parentOf.clear();
    m_rowsFetched.clear();
    m_counter.reset();
    m_served = false;
}

void ReadAhead::forget(qint64 offset, qint64 end)
{
    auto piece = m_pieces.upper_bound(offset);
    if (piece != m_pieces.begin() &&
        std::prev(piece)->first + std::prev(piece)->second.size() > offset)
        --piece;
    while (piece != m_pieces.end() && piece->first < end) {
        m_kept -= piece->second.size();
        piece = m_pieces.erase(piece);
    }
}

void ReadAhead::written(const char *data, qint64 size, qint64 offset)
{
    forget(offset, offset + size);
    // This handle's own commit raises the counter: what it fetched before stays the file's.
    if (offset <= counterAt && offset + size >= headerEnd && m_counter) {
        const auto *bytes = reinterpret_cast<const uchar *>(data) + (counterAt - offset);
        m_counter = qFromBigEndian<quint32>(bytes);
        m_filePages = qFromBigEndian<quint32>(bytes + 4);
    }
}

void ReadAhead::truncated(qint64 size)
{
    forget(size, std::numeric_limits<qint64>::max());
}
