#include "platform/data/LockWait.h"

#include <algorithm>
#include <iterator>
#include <thread>

using std::chrono::milliseconds;

namespace {

/// The outermost scope of this thread, if any.
thread_local LockWait::Scope *current = nullptr;
/// What the statement now waiting has waited, outside any scope.
thread_local milliseconds statementWaited{0};

/// The pauses between tries: short at first, so that a brief lock costs little.
constexpr int pauses[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};

} // namespace

namespace LockWait {

Scope::Scope(milliseconds budget, std::function<void()> waitStarts)
    : m_budget(budget), m_waitStarts(std::move(waitStarts)), m_outermost(current == nullptr)
{
    if (m_outermost)
        current = this;
}

Scope::~Scope()
{
    if (m_outermost)
        current = nullptr;
}

milliseconds Scope::waited() const
{
    return m_outermost ? m_waited : current->m_waited;
}

bool Scope::active()
{
    return current != nullptr;
}

void Scope::startOver()
{
    if (current)
        current->m_waited = milliseconds(0);
}

int busyHandler(void *, int count)
{
    if (count == 0)
        statementWaited = milliseconds(0);
    milliseconds &waited = current ? current->m_waited : statementWaited;
    const milliseconds allowed =
        current ? current->m_budget : milliseconds(Connection::busyTimeoutMs);
    if (waited >= allowed)
        return 0;
    if (current && waited == milliseconds(0) && current->m_waitStarts)
        current->m_waitStarts();
    const milliseconds pause =
        std::min(milliseconds(pauses[std::min<size_t>(size_t(count), std::size(pauses) - 1)]),
                 allowed - waited);
    std::this_thread::sleep_for(pause);
    waited += pause;
    return 1;
}

} // namespace LockWait
