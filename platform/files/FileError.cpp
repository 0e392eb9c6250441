#include "platform/files/FileError.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <system_error>
#include <unistd.h>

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

FileError FileError::cannotMakeBeside(const QString &path, int osError)
{
    const QString folder = QFileInfo(path).absolutePath();
    const bool refused = osError == EACCES || osError == EPERM;
    if (!refused || ::access(QFile::encodeName(folder).constData(), W_OK) == 0)
        return failed(QStringLiteral("Cannot write"), path, osError);
    return FileError(folder,
                     QStringLiteral("Cannot write \"%1\": your account may not make files in its "
                                    "folder \"%2\", where Tessivo writes a change first so that "
                                    "it is put in place whole. Ask the administrator to let your "
                                    "account write the folder (for the company's group: chgrp "
                                    "<group> \"%2\" and chmod 2770 \"%2\"), then try again.")
                         .arg(path, folder),
                     osError);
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
    case ECANCELED:
        return true;
    default:
        return false;
    }
}

QString unreachableReason(int osError)
{
    if (osError == ECANCELED)
        return QStringLiteral("it did not answer: the network share or disk that holds it stopped "
                              "answering, and the wait for it was stopped");
    return QStringLiteral("it cannot be reached: the network share or disk that holds it dropped "
                          "(%1)")
        .arg(systemText(osError));
}
