#include "platform/files/FileError.h"

FileError::FileError(QString path, QString description)
    : m_path(std::move(path)), m_description(std::move(description)), m_what(m_description.toUtf8())
{
}

FileError FileError::failed(const QString &action, const QString &path, const QString &reason)
{
    return FileError(path, QStringLiteral("%1 \"%2\": %3").arg(action, path, reason));
}
