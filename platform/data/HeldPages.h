#pragma once

#include <QByteArray>
#include <QHash>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/types.h>

/// What this process has read of a database file that it holds alone (WorkstationLock::held), kept
/// in memory between the engine's transactions and connections.
///
/// The engine reads a database again at each transaction: its header, to see whether another
/// program changed the file, and whether a journal or a write-ahead log lies beside it; a new
/// connection reads every page again. On a share each of those reads is a round trip to the server
/// (about 1 ms through sshfs), so the lists of a large register read a second time took seconds.
/// While this process holds the file alone nobody else can change it, and every change of this
/// process passes through the engine's file layer (SharedJournal::fileLayer), which brings it here:
/// the file's blocks, its size and whether its journal is there are answered from memory. Before a
/// change is written the layer reads the file's header on the server all the same, so that a change
/// never lands on a copy put in its place behind the marks. What is kept belongs to one file
/// (device and inode) and goes when the last handle of the file closes or when the process lets go
/// of the file (forget()).
class HeldPages
{
public:
    /// The bytes kept together; a read that covers part of a block reads the whole block.
    static constexpr qint64 blockSize = 4096;
    /// At most this much of a file is kept; beyond it blocks are read as they come.
    static constexpr qint64 mostKept = 64LL * 1024 * 1024;

    /// Reads `size` bytes at `offset` into `into` through `readFile` (which reads a whole block,
    /// returning false on failure) when they lie within the file, of `fileSize` bytes.
    using BlockReader = std::function<bool(char *into, qint64 size, qint64 offset)>;

    explicit HeldPages(qint64 fileSize) : m_size(fileSize) {}

    /// The file's size as this process last saw it.
    qint64 size() const;
    /// Copies `size` bytes at `offset` into `into`, from memory or through `read`; false when
    /// they do not lie wholly within the file or `read` failed (the caller then reads itself).
    bool read(char *into, qint64 size, qint64 offset, const BlockReader &read);
    /// The file was written (`data`, `size` bytes at `offset`): the blocks kept follow.
    void written(const char *data, qint64 size, qint64 offset);
    /// The file was cut to `size` bytes.
    void truncated(qint64 size);
    /// A write or a cut failed: what the file holds is no longer known, and it is read again.
    void spoil();
    bool spoilt() const;

    /// The file's size and time of change as the share tells them after this process changed
    /// it (or when it was first opened, or found unchanged).
    void stamp(qint64 size, qint64 changed);
    /// Whether the share tells the size and time of change stamped last (`size` and `changed`,
    /// just asked). A file found otherwise
    /// may have been changed by someone who keeps no marks (a backup copied over it); but a
    /// server may also date this process's own writes later (Samba does, two seconds after a
    /// handle's first write), so the caller asks the file's header before it spoils what is kept.
    bool stamped(qint64 size, qint64 changed) const;
    /// How long a look at the share that found the file as stamped stands for the transactions
    /// that follow: a list read in many short transactions asks the share once, not at each.
    static constexpr std::chrono::milliseconds stampTrusted{1000};
    /// True when the share told the size and time stamped less than stampTrusted ago.
    bool recentlyStamped() const;
    /// The change counter of the database's header (bytes 24 to 27) as kept: as this process
    /// last read or wrote it. Nothing while the first block is not kept.
    std::optional<quint32> counter() const;

private:
    mutable std::mutex m_mutex;
    qint64 m_size;
    qint64 m_kept = 0;
    bool m_spoilt = false;
    qint64 m_stampSize = -1;
    qint64 m_stampChanged = -1;
    mutable std::chrono::steady_clock::time_point m_stampSeen;
    QHash<qint64, QByteArray> m_blocks;
};

/// The HeldPages of the files this process holds alone, by device and inode, and whether the
/// journals (rollback journal, write-ahead log) beside them are there, by the journal's path.
namespace HeldFiles {

/// The pages of the file `device`/`inode` (of `fileSize` bytes) that the file layer opened at
/// `path` while this process holds it alone; shared by its handles, gone with the last. Pages
/// spoilt by then are not shared: the new handle gets pages of its own.
std::shared_ptr<HeldPages> open(const QByteArray &path, dev_t device, ino_t inode, qint64 fileSize);
/// Whether a file of the journal's name `journal` is there, an empty one too, as this process last
/// saw or made it since it holds its database alone.
std::optional<bool> journalThere(const QByteArray &journal);
/// The file layer made (true) or deleted (false) the journal at `journal`, or does not know
/// (nullopt) after a failure.
void journalChanged(const QByteArray &journal, std::optional<bool> there);
/// Whether `path`, as the engine names it, is a database held alone by this process.
bool heldAlone(const QByteArray &path);
/// This process holds the database at `path` alone (`alone`), or lets go of it: what is kept of
/// its journals goes then. `namesBeside`, the files of its folder listed once the hold began,
/// tells whether the rollback journal and the write-ahead log are there: nobody else makes or
/// deletes one while the hold lasts, so the engine need not ask the share for them.
void setHeldAlone(const QByteArray &path, bool alone, const QStringList &namesBeside = {});

} // namespace HeldFiles
