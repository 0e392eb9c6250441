#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

/// The one error type of the data layer and of the libraries above it.
///
/// `number` is what callers test: the system's own errors use appError(n)
/// (0x80040000 + n, negative as a 32-bit number), engine errors keep the
/// numbers listed in EngineError, and a few plain numbers (55666, 40) are
/// the system's own. Any non-zero number means failure.
class DataError : public std::exception
{
public:
    DataError(qint32 number, QString source, QString description);

    qint32 number() const { return m_number; }
    const QString &source() const { return m_source; }
    const QString &description() const { return m_description; }
    const char *what() const noexcept override { return m_what.constData(); }

    /// The number of the system's own error n: 0x80040000 + n as a signed 32-bit value.
    static constexpr qint32 appError(int n) { return qint32(0x80040000u + quint32(n)); }

private:
    qint32 m_number;
    QString m_source;
    QString m_description;
    QByteArray m_what;
};

/// Engine error numbers that callers test for.
namespace EngineError {
constexpr qint32 InvalidArgument = 5;
constexpr qint32 TypeMismatch = 13;
constexpr qint32 InvalidUseOfNull = 94;
constexpr qint32 KeyAlreadyInCollection = 457;
constexpr qint32 NoCurrentRecord = 3021;
constexpr qint32 DuplicateKey = 3022;
constexpr qint32 TableNotFound = 3078;
} // namespace EngineError
