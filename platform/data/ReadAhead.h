#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <vector>

/// What is fetched ahead of the engine from a database file on a share, for one handle of it.
///
/// The engine reads a database one page at a time, each a round trip to the share's server; over
/// a slow link a list of a large register waited for thousands of them, one after the other. This
/// class decides, from the pages the engine reads, what it will read next, so that the file layer
/// fetches it in large pieces and several at once:
/// - the engine reads a b-tree's interior page and then two of its children: it walks the tree,
///   so the children that follow the way it goes are fetched, coalesced in runs of neighbouring
///   pages: all of them when it read the two in turn (a table or index read in order), a window
///   of one round of fetches that doubles each time it is passed when not (the rows an index
///   leads to, keys looked up);
/// - pages read one after another make the next piece grow, up to several megabytes (a copy of
///   the whole file);
/// - the first page read of a handle brings the head of the file with it (headPiece): the
///   schema, which the engine reads first, and the small tables made with the file lie there,
///   their records spread over pages that no interior page lists (overflow pages).
/// A key looked up reads one child of each interior page and fetches nothing more. Where the
/// caller knows the rows the engine is about to seek by their rowids (a page of a list,
/// expectRows), the children of a table's interior page that hold them are fetched together at
/// the first of them the engine reads, and no others.
///
/// A page fetched is served only while it is known to be the file's present content, by the rule
/// the engine itself keeps its cache by: from the moment the engine takes its shared lock, until
/// the layer has seen the change counter of the header that the engine reads from the file under
/// that lock, nothing is served; a counter other than the one the pages were fetched under drops
/// them all. Pages are fetched only while the engine holds its lock, so each is committed
/// content of the file at that counter. This handle's own writes replace what they cover. Not
/// thread-safe: the file layer calls it from the engine's calls of one handle, one at a time.
class ReadAhead
{
public:
    /// A piece of the file to fetch: `pages` pages from the page `first` (numbered from 1).
    struct Run
    {
        qint64 first = 0;
        qint64 pages = 0;
    };
    /// Pieces fetched at once by a fetch.
    static constexpr int piecesAtOnce = 32;
    /// The longest piece fetched in one read.
    static constexpr qint64 longestPiece = 1024 * 1024;
    /// The head of the file fetched with the first page read.
    static constexpr qint64 headPiece = 1024 * 1024;
    /// At most this much is kept; the oldest pieces go first.
    static constexpr qint64 mostKept = 128LL * 1024 * 1024;

    /// Copies `size` bytes at `offset` into `into` when they lie in a piece kept and may be
    /// served (see above); false otherwise, and the engine's read goes to the file.
    bool take(char *into, qint64 size, qint64 offset) const;

    /// The engine reads `size` bytes at `offset` from the file: the runs to fetch with it, the
    /// first one holding the bytes it reads; empty when it reads them alone.
    std::vector<Run> plan(qint64 size, qint64 offset);
    /// The bytes `data` of the run `run` were fetched (under the engine's lock).
    void fetched(const Run &run, QByteArray data);
    /// The engine read `size` bytes at `offset` (from a piece kept or from the file): an
    /// interior page tells the children it leads to.
    void read(const char *data, qint64 size, qint64 offset);
    /// The engine is about to seek the rows of one table with these rowids, in any order, until
    /// the next call (an empty list ends it).
    void expectRows(std::vector<qint64> rowids);

    /// The page size, as the file's header tells it; 0 while no header was read.
    qint64 pageSize() const { return m_pageSize; }
    /// The byte offset of the page `page`.
    qint64 offsetOf(qint64 page) const { return (page - 1) * m_pageSize; }

    // The rule of what is served.

    /// The engine took its shared lock: nothing is served until the header is read.
    void lockTaken();
    /// The engine dropped its lock: nothing is fetched or served until it takes one again.
    void lockDropped();
    /// The file's header under the engine's lock is known: read from the file, or kept of it and
    /// found unchanged by a check of the layer's own (HeldPages). `counter` and `pages` are its
    /// change counter and size in pages. Drops what was fetched under another counter; from now
    /// on the pieces are served.
    void headerRead(quint32 counter, qint64 pages);
    /// Drops everything kept; nothing is served until the header is read again.
    void clear();

    /// This handle wrote `size` bytes `data` at `offset`: the pieces follow.
    void written(const char *data, qint64 size, qint64 offset);
    /// This handle cut the file to `size` bytes.
    void truncated(qint64 size);

private:
    /// An interior page's children, and what the engine read of them.
    struct Parent
    {
        std::vector<quint32> children;
        /// Of a table's interior page: the greatest rowid under each child but the last.
        std::vector<qint64> keys;
        quint32 lastRead = 0;
        /// The children fetched when the engine last walked on past what was fetched; 0 before.
        qint64 window = 0;
    };

    std::vector<Run> coalesce(std::vector<qint64> pages) const;
    /// The engine read `page`, a child of `parent` other than the one it read before: the
    /// children to fetch go into `wanted`.
    void walkOn(Parent &parent, quint32 page, std::vector<qint64> &wanted);
    std::vector<qint64> childrenHoldingRows(const Parent &parent) const;
    bool kept(qint64 page) const;
    void forget(qint64 offset, qint64 end);
    void learnChildren(const uchar *page, qint64 number);

    qint64 m_pageSize = 0;
    qint64 m_filePages = 0;
    std::optional<quint32> m_counter;
    bool m_served = false;
    bool m_locked = false;

    /// The pieces kept, by their first byte, and their order of coming.
    std::map<qint64, QByteArray> m_pieces;
    std::deque<qint64> m_arrival;
    qint64 m_kept = 0;

    QHash<quint32, Parent> m_parents;
    /// The interior page that leads to each child page seen.
    QHash<quint32, quint32> m_parentOf;
    /// The rowids expected (expectRows), ascending, and the interior pages whose children that
    /// hold them were fetched.
    std::vector<qint64> m_rows;
    QSet<quint32> m_rowsFetched;

    /// The page read last, and the piece a run of pages in a row has grown to.
    qint64 m_lastPage = 0;
    qint64 m_sequential = 1;
    bool m_headFetched = false;
};
