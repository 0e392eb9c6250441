#include "platform/ui/EndRequests.h"

#include <QSocketNotifier>
#include <QtDebug>
#include <array>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr std::array<int, 3> endSignals = {SIGTERM, SIGHUP, SIGINT};

/// The socket pair from the signal handler (writing end) to the notifier (reading end).
int requestSockets[2] = {-1, -1};

struct sigaction formerActions[endSignals.size()];

extern "C" void writeRequest(int signal)
{
    const int saved = errno;
    const char number = char(signal);
    // A full socket already holds a request: this one adds nothing.
    [[maybe_unused]] const ssize_t written = ::write(requestSockets[1], &number, 1);
    errno = saved;
}

} // namespace

EndRequests::EndRequests(QObject *parent) : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, requestSockets) != 0) {
        qWarning().noquote() << "EndRequests: the program cannot be asked to end:"
                             << QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    m_notifier = new QSocketNotifier(requestSockets[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &EndRequests::readRequest);
    struct sigaction action = {};
    action.sa_handler = writeRequest;
    sigemptyset(&action.sa_mask);
    // Once asked, the next request ends the process as the system's default does.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (size_t i = 0; i < endSignals.size(); ++i) {
        ::sigaction(endSignals[i], nullptr, &formerActions[i]);
        // A signal the program was started to ignore (nohup, a background job) stays ignored.
        if (formerActions[i].sa_handler != SIG_IGN)
            ::sigaction(endSignals[i], &action, nullptr);
    }
}

EndRequests::~EndRequests()
{
    if (!m_notifier)
        return;
    for (size_t i = 0; i < endSignals.size(); ++i)
        ::sigaction(endSignals[i], &formerActions[i], nullptr);
    delete m_notifier;
    ::close(requestSockets[0]);
    ::close(requestSockets[1]);
    requestSockets[0] = requestSockets[1] = -1;
}

void EndRequests::readRequest()
{
    char number = 0;
    while (::read(requestSockets[0], &number, 1) == 1)
        emit requested(int(number));
}
