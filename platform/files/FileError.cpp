#include "platform/files/FileError.h"

#include <system_error>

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
    const QString reason = QString::fromStdString(std::generic_category().message(osError));
    return FileError(path, QStringLiteral("%1 \"%2\": %3").arg(action, path, reason), osError);
}
