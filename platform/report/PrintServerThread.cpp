#include "platform/report/PrintServerThread.h"

#include <QByteArray>
#include <QEventLoop>
#include <QScopeGuard>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cups/cups.h>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;

/// How often the waiting thread looks at the work.
constexpr auto lookInterval = 50ms;
/// How long work told to stop is waited for before it is left to its thread.
constexpr auto stopGrace = 500ms;

} // namespace

PrintServerAddress PrintServerAddress::ofThisThread()
{
    return {cupsServer(), ippPort(), int(cupsEncryption()), cupsUser()};
}

void PrintServerAddress::apply() const
{
    cupsSetServer(server.constData());
    ippSetPort(port);
    cupsSetEncryption(http_encryption_t(encryption));
    cupsSetUser(user.constData());
}

struct PrintServerTask::State
{
    std::mutex mutex;
    std::condition_variable changed;
    /// Read by libcups without a lock; written through std::atomic_ref.
    int stop = 0;
    std::atomic<int> done{0};
    std::atomic<int> total{0};
    /// How many times the work started its progress anew (from 0).
    std::atomic<int> starts{0};
    bool finished = false;
    std::exception_ptr failure;
    std::optional<PrintQueue::PasswordRequest> passwordAsked;
    std::optional<std::optional<QString>> passwordGiven;

    bool stopping() { return std::atomic_ref<int>(stop).load() != 0; }
    void requestStop()
    {
        std::atomic_ref<int>(stop).store(1);
        const std::lock_guard lock(mutex);
        changed.notify_all();
    }
};

PrintServerTask::PrintServerTask(std::shared_ptr<State> state) : m_state(std::move(state)) {}

bool PrintServerTask::stopping() const
{
    return m_state->stopping();
}

int *PrintServerTask::stopFlag() const
{
    return &m_state->stop;
}

void PrintServerTask::setProgress(int done, int total) const
{
    m_state->done = done;
    m_state->total = total;
    if (done == 0)
        ++m_state->starts;
}

std::optional<QString>
PrintServerTask::askPassword(const PrintQueue::PasswordRequest &request) const
{
    std::unique_lock lock(m_state->mutex);
    m_state->passwordAsked = request;
    m_state->passwordGiven.reset();
    m_state->changed.wait(lock, [&] { return m_state->passwordGiven || m_state->stopping(); });
    m_state->passwordAsked.reset();
    if (!m_state->passwordGiven)
        return std::nullopt;
    return *std::exchange(m_state->passwordGiven, std::nullopt);
}

bool RunOnPrintServerThread(std::function<void(const PrintServerTask &)> work,
                            const ReportProgress &progress,
                            const PrintQueue::PasswordPrompt &password)
{
    // A cancel that came before is taken before anything is asked of the server.
    if (progress && !progress(0, 0))
        return false;
    auto state = std::make_shared<PrintServerTask::State>();
    std::thread thread(
        [state, address = PrintServerAddress::ofThisThread(), work = std::move(work)] {
            address.apply();
            std::exception_ptr failure;
            try {
                work(PrintServerTask(state));
            } catch (...) {
                failure = std::current_exception();
            }
            const std::lock_guard lock(state->mutex);
            state->failure = failure;
            state->finished = true;
        });

    QEventLoop loop;
    QTimer look;
    look.setInterval(lookInterval);
    std::optional<std::chrono::steady_clock::time_point> stoppedAt;
    bool looking = false;
    int startsTold = 0;
    // Each start of the work's progress is told, though several came between two looks.
    const auto told = [&] {
        const int starts = state->starts;
        const bool started = startsTold < starts;
        for (; startsTold < starts; ++startsTold) {
            if (!progress(0, state->total))
                return false;
        }
        return (started && state->done == 0) || progress(state->done, state->total);
    };
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        // The progress and the prompt run event loops of their own, in which this comes again.
        if (looking)
            return;
        looking = true;
        const auto done = qScopeGuard([&] { looking = false; });
        std::optional<PrintQueue::PasswordRequest> asked;
        {
            const std::lock_guard lock(state->mutex);
            if (state->finished) {
                loop.quit();
                return;
            }
            if (!state->passwordGiven)
                asked = state->passwordAsked;
        }
        if (asked && !stoppedAt) {
            std::optional<QString> given = password ? password(*asked) : std::nullopt;
            const std::lock_guard lock(state->mutex);
            state->passwordGiven = std::move(given);
            state->changed.notify_all();
            return;
        }
        if (!stoppedAt && progress && !told()) {
            state->requestStop();
            stoppedAt = std::chrono::steady_clock::now();
        }
        if (stoppedAt && std::chrono::steady_clock::now() - *stoppedAt >= stopGrace)
            loop.quit();
    });
    look.start();
    loop.exec();

    bool finished = false;
    {
        const std::lock_guard lock(state->mutex);
        finished = state->finished;
    }
    if (!finished) {
        // Left to end on its own: it holds what it uses, and nothing here waits for it.
        state->requestStop();
        thread.detach();
        return false;
    }
    thread.join();
    if (state->failure)
        std::rethrow_exception(state->failure);
    return true;
}
