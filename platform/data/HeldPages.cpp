#include "platform/data/HeldPages.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <map>
#include <utility>

qint64 HeldPages::size() const
{
    const std::lock_guard guard(m_mutex);
    return m_size;
}

void HeldPages::spoil()
{
    const std::lock_guard guard(m_mutex);
    m_spoilt = true;
    m_stampSeen = {};
    m_blocks.clear();
    m_kept = 0;
}

bool HeldPages::spoilt() const
{
    const std::lock_guard guard(m_mutex);
    return m_spoilt;
}

void HeldPages::stamp(qint64 size, qint64 changed)
{
    const std::lock_guard guard(m_mutex);
    m_stampSize = size;
    m_stampChanged = changed;
    m_stampSeen = std::chrono::steady_clock::now();
}

bool HeldPages::stamped(qint64 size, qint64 changed) const
{
    const std::lock_guard guard(m_mutex);
    if (size != m_stampSize || changed != m_stampChanged)
        return false;
    m_stampSeen = std::chrono::steady_clock::now();
    return true;
}

bool HeldPages::recentlyStamped() const
{
    const std::lock_guard guard(m_mutex);
    return !m_spoilt && m_stampSeen != std::chrono::steady_clock::time_point() &&
           std::chrono::steady_clock::now() - m_stampSeen < stampTrusted;
}

std::optional<quint32> HeldPages::counter() const
{
    constexpr qint64 at = 24;
    const std::lock_guard guard(m_mutex);
    const auto first = m_blocks.constFind(0);
    if (m_spoilt || first == m_blocks.cend() || first->size() < at + 4)
        return std::nullopt;
    return qFromBigEndian<quint32>(first->constData() + at);
}

bool HeldPages::read(char *into, qint64 size, qint64 offset, const BlockReader &read)
{
    const std::lock_guard guard(m_mutex);
    if (m_spoilt || offset < 0 || size < 0 || offset + size > m_size)
        return false;
    for (qint64 at = offset; at < offset + size;) {
        const qint64 start = at - at % blockSize;
        auto block = m_blocks.constFind(start);
        if (block == m_blocks.cend()) {
            QByteArray bytes(int(std::min(blockSize, m_size - start)), Qt::Uninitialized);
            if (!read(bytes.data(), bytes.size(), start))
                return false;
            if (m_kept + bytes.size() > mostKept) {
                // Full: this block is read for this once.
                const qint64 end = std::min(offset + size, start + qint64(bytes.size()));
                std::memcpy(into + (at - offset), bytes.constData() + (at - start), end - at);
                at = end;
                continue;
            }
            m_kept += bytes.size();
            block = m_blocks.insert(start, bytes);
        }
        const qint64 end = std::min(offset + size, start + qint64(block->size()));
        if (end <= at)
            return false; // a block shorter than the file says: read it from the file
        std::memcpy(into + (at - offset), block->constData() + (at - start), end - at);
        at = end;
    }
    return true;
}

void HeldPages::written(const char *data, qint64 size, qint64 offset)
{
    const std::lock_guard guard(m_mutex);
    for (qint64 at = offset; at < offset + size;) {
        const qint64 start = at - at % blockSize;
        const qint64 end = std::min(offset + size, start + blockSize);
        if (auto block = m_blocks.find(start); block != m_blocks.end()) {
            if (end - start > block->size()) {
                // A block that ended with the file grows: read it again when it is needed.
                m_kept -= block->size();
                m_blocks.erase(block);
            } else {
                std::memcpy(block->data() + (at - start), data + (at - offset), end - at);
            }
        }
        at = end;
    }
    m_size = std::max(m_size, offset + size);
}

void HeldPages::truncated(qint64 size)
{
    const std::lock_guard guard(m_mutex);
    for (auto block = m_blocks.begin(); block != m_blocks.end();) {
        if (block.key() + block->size() > size) {
            m_kept -= block->size();
            block = m_blocks.erase(block);
        } else {
            ++block;
        }
    }
    m_size = size;
}

namespace {

struct Registry
{
    std::mutex mutex;
    /// The pages of each file held alone, while a handle of it is open.
    std::map<std::pair<dev_t, ino_t>, std::weak_ptr<HeldPages>> pages;
    /// The databases held alone, by the engine's name.
    QSet<QByteArray> alone;
    /// Whether each journal of those is there, where known.
    QHash<QByteArray, bool> journals;
};

Registry &registry()
{
    // Never destroyed: a share's call given up may let go of its file as the process ends.
    static auto *const held = new Registry;
    return *held;
}

/// The journals the engine may keep beside a database: its rollback journal, and the log of
/// write-ahead logging, which the engine looks for at every transaction although this program
/// never writes one.
const char logSuffix[] = "-wal";
const QByteArray journalSuffixes[] = {QByteArrayLiteral("-journal"), QByteArray(logSuffix)};

/// The database beside which `journal` would lie, empty when it is no journal's name.
QByteArray databaseOf(const QByteArray &journal)
{
    for (const QByteArray &suffix : journalSuffixes)
        if (journal.endsWith(suffix))
            return journal.chopped(suffix.size());
    return {};
}

} // namespace

namespace HeldFiles {

std::shared_ptr<HeldPages> open(const QByteArray &path, dev_t device, ino_t inode, qint64 fileSize)
{
    Registry &held = registry();
    const std::lock_guard guard(held.mutex);
    if (!held.alone.contains(path))
        return nullptr;
    std::weak_ptr<HeldPages> &kept = held.pages[{device, inode}];
    std::shared_ptr<HeldPages> pages = kept.lock();
    // Spoilt pages stay with the handles that have them. A share that numbers files by their
    // paths gives a file put in the place of this one the same number: its new handles begin
    // anew, with nothing of the file that stood there before.
    if (!pages || pages->spoilt()) {
        pages = std::make_shared<HeldPages>(fileSize);
        kept = pages;
    }
    return pages;
}

std::optional<bool> journalThere(const QByteArray &journal)
{
    Registry &held = registry();
    const std::lock_guard guard(held.mutex);
    if (const auto known = held.journals.constFind(journal); known != held.journals.cend())
        return *known;
    return std::nullopt;
}

void journalChanged(const QByteArray &journal, std::optional<bool> there)
{
    Registry &held = registry();
    const std::lock_guard guard(held.mutex);
    const QByteArray database = databaseOf(journal);
    if (database.isEmpty() || !held.alone.contains(database) || !there) {
        held.journals.remove(journal);
        return;
    }
    held.journals.insert(journal, *there);
}

bool heldAlone(const QByteArray &path)
{
    Registry &held = registry();
    const std::lock_guard guard(held.mutex);
    return held.alone.contains(path);
}

void setHeldAlone(const QByteArray &path, bool alone, const QStringList &namesBeside)
{
    Registry &held = registry();
    const std::lock_guard guard(held.mutex);
    for (const QByteArray &suffix : journalSuffixes)
        held.journals.remove(path + suffix);
    if (alone) {
        held.alone.insert(path);
        // Whether the journals are there is known from a listing that shows the database: only
        // the engine of this process makes or deletes one while the hold lasts. (A share that
        // still knows the name of a journal deleted through another computer refuses to make it
        // anew; the file layer then makes it forget the name.)
        const QString name = QFileInfo(QFile::decodeName(path)).fileName();
        if (namesBeside.contains(name))
            for (const QByteArray &suffix : journalSuffixes)
                held.journals.insert(path + suffix,
                                     namesBeside.contains(name + QLatin1String(suffix)));
        return;
    }
    held.alone.remove(path);
    // Pages still referred to by an open handle stay with it; the rest go.
    std::erase_if(held.pages, [](const auto &entry) { return entry.second.expired(); });
}

} // namespace HeldFiles
