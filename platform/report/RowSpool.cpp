#include "platform/report/RowSpool.h"

#include "platform/data/Value.h"
#include "platform/report/PageSpool.h"
#include "platform/report/ReportError.h"

#include <QDataStream>
#include <QDateTime>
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

/// How a value is kept: a tag, then its bytes as the process holds them (the file is the
/// process's own and goes with it).
enum Tag : char {
    EmptyTag = 'e',
    NullTag = 'n',
    BoolTag = 'b',
    IntTag = 'i',
    LongTag = 'l',
    FloatTag = 'f',
    DoubleTag = 'd',
    LocalDateTag = 't',
    UtcDateTag = 'u',
    TextTag = 's',
    NullTextTag = 'S',
    BytesTag = 'y',
    OtherTag = 'v',
};

template <typename T> void put(QByteArray &out, const T &value)
{
    out.append(reinterpret_cast<const char *>(&value), sizeof value);
}

void putBytes(QByteArray &out, const char *data, qsizetype size)
{
    put(out, quint32(size));
    out.append(data, size);
}

void putValue(QByteArray &out, const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        out.append(EmptyTag);
        return;
    case QMetaType::Nullptr:
        out.append(NullTag);
        return;
    case QMetaType::Bool:
        out.append(BoolTag);
        out.append(char(value.toBool()));
        return;
    case QMetaType::Int:
        out.append(IntTag);
        put(out, value.toInt());
        return;
    case QMetaType::LongLong:
        out.append(LongTag);
        put(out, value.toLongLong());
        return;
    case QMetaType::Float:
        out.append(FloatTag);
        put(out, value.toFloat());
        return;
    case QMetaType::Double:
        out.append(DoubleTag);
        put(out, value.toDouble());
        return;
    case QMetaType::QString: {
        const QString text = value.toString();
        if (text.isNull()) {
            out.append(NullTextTag);
            return;
        }
        out.append(TextTag);
        putBytes(out, reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        return;
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        out.append(BytesTag);
        putBytes(out, bytes.constData(), bytes.size());
        return;
    }
    case QMetaType::QDateTime: {
        const QDateTime date = value.toDateTime();
        const Qt::TimeSpec spec = date.timeSpec();
        if (date.isValid() && (spec == Qt::LocalTime || spec == Qt::UTC)) {
            out.append(spec == Qt::UTC ? UtcDateTag : LocalDateTag);
            put(out, date.date().toJulianDay());
            put(out, date.time().msecsSinceStartOfDay());
            return;
        }
        break;
    }
    default:
        break;
    }
    QByteArray other;
    QDataStream stream(&other, QIODevice::WriteOnly);
    stream << value;
    out.append(OtherTag);
    putBytes(out, other.constData(), other.size());
}

/// Reads the values of a row from its bytes.
class RowReader
{
public:
    RowReader(const char *data, qsizetype size) : m_at(data), m_end(data + size) {}

    bool atEnd() const { return m_at >= m_end; }

    QVariant value()
    {
        switch (take<char>()) {
        case EmptyTag:
            return {};
        case NullTag:
            return nullValue();
        case BoolTag:
            return bool(take<char>());
        case IntTag:
            return take<int>();
        case LongTag:
            return take<qint64>();
        case FloatTag:
            return take<float>();
        case DoubleTag:
            return take<double>();
        case LocalDateTag:
        case UtcDateTag: {
            const bool utc = m_at[-1] == UtcDateTag;
            const QDate date = QDate::fromJulianDay(take<qint64>());
            const QTime time = QTime::fromMSecsSinceStartOfDay(take<int>());
            return utc ? QDateTime(date, time, Qt::UTC) : QDateTime(date, time);
        }
        case TextTag: {
            const auto [data, size] = bytes();
            return QString(reinterpret_cast<const QChar *>(data), size / 2);
        }
        case NullTextTag:
            return QString();
        case BytesTag: {
            const auto [data, size] = bytes();
            return QByteArray(data, size);
        }
        default: {
            const auto [data, size] = bytes();
            QVariant other;
            QDataStream stream(QByteArray::fromRawData(data, size));
            stream >> other;
            return other;
        }
        }
    }

private:
    template <typename T> T take()
    {
        T value;
        std::memcpy(&value, m_at, sizeof value);
        m_at += sizeof value;
        return value;
    }

    std::pair<const char *, qsizetype> bytes()
    {
        const qsizetype size = take<quint32>();
        const char *data = m_at;
        m_at += size;
        return {data, size};
    }

    const char *m_at;
    const char *m_end;
};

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

void RowSpool::add(int position, const QVariantList &values)
{
    const qsizetype start = m_pending.size();
    put(m_pending, quint32(0)); // the row's size, set below
    for (const QVariant &value : values)
        putValue(m_pending, value);
    const quint32 size = quint32(m_pending.size() - start - qsizetype(sizeof(quint32)));
    std::memcpy(m_pending.data() + start, &size, sizeof size);
    m_offsets[size_t(position)] = m_pendingStart + start;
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

QVariantList RowSpool::row(int position) const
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
    QVariantList values;
    RowReader reader(m_read.constData() + sizeof size, size);
    while (!reader.atEnd())
        values << reader.value();
    return values;
}
