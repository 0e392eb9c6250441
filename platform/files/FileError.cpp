#include "platform/files/FileError.h"

#include <cerrno>
#include <system_error>

namespace {

QString systemText(int osError)
{
    return QString::fromStdString(std::generic_category().message(osError));
}

} // namespace

FileError::FileError(QString path, QString description, int osError)
    : m_path(std::move(path)), m_description(std::move(description)),
      m_what(m_description.toUtf8()), m_osError(osError)
{
}

FileError FileError::failed(const QString &action, const QString &path, const QString &reason)
{
    return FileError(path, QStringLiteral("%1 \"%2\": %3").arg(action, path, reason));
}

FileError FileError::failed(const QString &action, const QString &path, int osError)
{
    const QString reason =
        isUnreachableCause(osError) ? unreachableReason(osError) : systemText(osError);
    return FileError(path, QStringLiteral("%1 \"%2\": %3").arg(action, path, reason), osError);
}

bool isUnreachableCause(int osError)
{
    switch (osError) {
    case EIO:
    case ESTALE:
    case ENOTCONN:
    case ECONNABORTED:
    case ECONNRESET:
    case ECONNREFUSED:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENETDOWN:
    case ENETUNREACH:
    case ENETRESET:
    case ETIMEDOUT:
    case ENODEV:
    case ENXIO:
        return true;
    default:
        return false;
    }
}

QString unreachableReason(int osError)
{
    return QStringLiteral("it cannot be reached: the network share or disk that holds it dropped "
                          "(%1)")
        .arg(systemText(osError));
}
