// What is kept in memory of a database file that the process holds alone: reads come from the
// file once, and the process's own writes and cuts keep what is kept true to the file.
#include "platform/data/HeldPages.h"

#include <QByteArray>
#include <QtEndian>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

namespace {

/// A file in memory that counts the blocks read from it, and HeldPages over it.
struct KeptFile
{
    explicit KeptFile(qint64 size) : bytes(int(size), '\0'), pages(size)
    {
        for (qint64 at = 0; at < size; ++at)
            bytes[int(at)] = char('a' + at % 26);
    }

    /// `size` bytes at `offset` as the file layer hands them out; empty when not kept.
    QByteArray read(qint64 size, qint64 offset)
    {
        QByteArray into(int(size), '\0');
        const bool kept =
            pages.read(into.data(), size, offset, [&](char *block, qint64 length, qint64 at) {
                ++reads;
                std::memcpy(block, bytes.constData() + at, size_t(length));
                return true;
            });
        return kept ? into : QByteArray();
    }

    void write(const QByteArray &data, qint64 offset)
    {
        if (offset + data.size() > bytes.size())
            bytes.resize(int(offset + data.size()));
        bytes.replace(int(offset), int(data.size()), data);
        pages.written(data.constData(), data.size(), offset);
    }

    QByteArray bytes;
    HeldPages pages;
    int reads = 0;
};

TEST(HeldPagesTest, ReadsComeFromTheFileOnceAndFollowTheProcesssOwnChanges)
{
    constexpr qint64 block = HeldPages::blockSize;
    KeptFile file(3 * block + 100);

    // A page, then the header's counter within it: one read of the file.
    EXPECT_EQ(file.read(block, 0), file.bytes.left(int(block)));
    EXPECT_EQ(file.read(16, 24), file.bytes.mid(24, 16));
    EXPECT_EQ(file.reads, 1);
    // A read across two blocks, and the short last block.
    EXPECT_EQ(file.read(200, block - 100), file.bytes.mid(int(block - 100), 200));
    EXPECT_EQ(file.read(100, 3 * block), file.bytes.mid(int(3 * block), 100));
    EXPECT_EQ(file.reads, 3);
    // Beyond the end the caller reads the file itself.
    EXPECT_TRUE(file.read(200, 3 * block).isEmpty());

    // A write into kept blocks is seen; one past the short last block grows the file.
    file.write(QByteArray(300, 'W'), block - 150);
    file.write(QByteArray(block, 'X'), 3 * block + 100);
    EXPECT_EQ(file.pages.size(), 4 * block + 100);
    EXPECT_EQ(file.read(4 * block + 100, 0), file.bytes);

    // A cut drops what lies beyond it.
    file.pages.truncated(block + 10);
    file.bytes.truncate(int(block + 10));
    EXPECT_EQ(file.pages.size(), block + 10);
    EXPECT_TRUE(file.read(20, block).isEmpty());
    EXPECT_EQ(file.read(block + 10, 0), file.bytes);

    // The file as this process left it, as the share tells it; another size or time is not.
    file.pages.stamp(block + 10, 1700000000123456789);
    EXPECT_TRUE(file.pages.stamped(block + 10, 1700000000123456789));
    EXPECT_FALSE(file.pages.stamped(block + 10, 1700000002000000000));
    EXPECT_FALSE(file.pages.stamped(block, 1700000000123456789));

    // The header's change counter as kept, which the process's own writes move.
    EXPECT_EQ(file.pages.counter(), qFromBigEndian<quint32>(file.bytes.constData() + 24));
    file.write(QByteArray("\0\0\1\2", 4), 24);
    EXPECT_EQ(file.pages.counter(), 0x102u);
}

TEST(HeldPagesTest, AfterAFailedWriteNothingKeptIsTrusted)
{
    KeptFile file(HeldPages::blockSize);
    EXPECT_FALSE(file.read(16, 24).isEmpty());
    ASSERT_TRUE(file.pages.counter());
    file.pages.spoil();
    EXPECT_TRUE(file.pages.spoilt());
    EXPECT_TRUE(file.read(16, 24).isEmpty());
    EXPECT_FALSE(file.pages.counter());
}

TEST(HeldPagesTest, BlocksBeyondWhatIsKeptAreReadEachTime)
{
    const qint64 blocks = HeldPages::mostKept / HeldPages::blockSize;
    KeptFile file((blocks + 1) * HeldPages::blockSize);
    for (qint64 n = 0; n <= blocks; ++n)
        file.read(1, n * HeldPages::blockSize);
    EXPECT_EQ(file.reads, blocks + 1);
    EXPECT_EQ(file.read(10, blocks * HeldPages::blockSize),
              file.bytes.mid(int(blocks * HeldPages::blockSize), 10));
    EXPECT_EQ(file.reads, blocks + 2);
    EXPECT_EQ(file.read(10, 0), file.bytes.left(10));
    EXPECT_EQ(file.reads, blocks + 2);
}

} // namespace
