#include "platform/report/RowSpool.h"

#include "platform/report/PageSpool.h"
#include "platform/report/ReportError.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

/// Rows are written out in pieces of about this many bytes.
constexpr qsizetype pieceSize = 1 << 20;
/// A row is read with this many bytes first, which holds most rows whole.
constexpr qsizetype firstRead = 1024;

} // namespace

RowSpool::RowSpool(int rowCount) : m_offsets(size_t(rowCount), -1)
{
    m_file.setFileTemplate(TemporaryFolder() + QStringLiteral("/tessivo-rows-XXXXXX"));
    // Unbuffered, so that a disk that fills refuses the rows written with its reason.
    if (!static_cast<QFile &>(m_file).open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        fail(m_file.errorString());
}

void RowSpool::fail(const QString &reason) const
{
    // The file has no name (O_TMPFILE): its folder is what the user can change.
    throw ReportError::error(
        ReportError::WriteFailed,
        QStringLiteral("The rows of the report cannot be kept in the temporary folder \"%1\": "
                       "%2. Make room there or make it writable for you, or start the program "
                       "with TMPDIR set to a folder you may write in.")
            .arg(QDir::toNativeSeparators(QFileInfo(m_file.fileTemplate()).path()), reason));
}

void RowSpool::add(int position, QByteArrayView row)
{
    m_offsets[size_t(position)] = m_pendingStart + m_pending.size();
    const auto size = quint32(row.size());
    m_pending.append(reinterpret_cast<const char *>(&size), sizeof size);
    m_pending.append(row);
    if (m_pending.size() >= pieceSize)
        flush();
}

void RowSpool::finish()
{
    flush();
    m_pending = QByteArray();
}

void RowSpool::flush()
{
    if (m_pending.isEmpty())
        return;
    if (!ReportError::writeFully(m_file, m_pending))
        fail(m_file.errorString());
    m_pendingStart += m_pending.size();
    m_pending.clear();
}

QByteArrayView RowSpool::row(int position) const
{
    const qint64 offset = m_offsets[size_t(position)];
    if (offset < 0)
        return {};
    // Read at its place without moving the file's position, where rows are written.
    const auto readAt = [this](qint64 at, char *into, qsizetype size) {
        qsizetype got = 0;
        while (got < size) {
            const ssize_t n = ::pread(m_file.handle(), into + got, size_t(size - got), at + got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                fail(QString::fromLocal8Bit(std::strerror(errno)));
            if (n == 0)
                break;
            got += n;
        }
        return got;
    };
    m_read.resize(firstRead);
    const qsizetype got = readAt(offset, m_read.data(), firstRead);
    quint32 size = 0;
    if (got < qsizetype(sizeof size))
        fail(QStringLiteral("the file ends early"));
    std::memcpy(&size, m_read.constData(), sizeof size);
    const qsizetype whole = qsizetype(sizeof size) + size;
    if (whole > got) {
        m_read.resize(whole);
        if (readAt(offset + got, m_read.data() + got, whole - got) != whole - got)
            fail(QStringLiteral("the file ends early"));
    }
    return QByteArrayView(m_read.constData() + sizeof size, size);
}
