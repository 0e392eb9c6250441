#include "platform/data/LetGo.h"

#include <QByteArray>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace LockMarks {

namespace {

/// The abstract socket name by which this process tells the other programs of this computer
/// that it no longer has the database of its mark with the token `token`, which it could not
/// delete. The system frees the name when the process ends.
QByteArray letGoName(const QString &token)
{
    return QByteArrayLiteral("\0tessivo-let-go-") + token.toLatin1();
}

/// Binds `name` on the socket `fd`; false with errno set.
bool bindName(int fd, const QByteArray &name)
{
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const size_t size = std::min(size_t(name.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, name.constData(), size);
    const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + size);
    return ::bind(fd, reinterpret_cast<const sockaddr *>(&address), length) == 0;
}

} // namespace

LetGo::LetGo(const QString &token) : m_fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0))
{
    // Another program looks for the name by taking it for a moment.
    for (int attempt = 0; m_fd >= 0 && attempt < 50; ++attempt) {
        if (bindName(m_fd, letGoName(token)) || errno != EADDRINUSE)
            return;
        QThread::msleep(2);
    }
}

LetGo::~LetGo()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool LetGo::told(const QString &token)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool taken = !bindName(fd, letGoName(token)) && errno == EADDRINUSE;
    ::close(fd);
    return taken;
}

} // namespace LockMarks
