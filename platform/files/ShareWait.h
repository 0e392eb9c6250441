#pragma once

#include <QString>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

/// Calls that may wait for a network share, kept off the window's thread.
///
/// A share whose server stops answering keeps a read, write, sync, lock or look-up of a file on
/// it waiting inside the system for seconds or minutes, where nothing can end the wait. Made on
/// the window's thread, such a call would leave every window of the program unpainted and deaf
/// for that long. So the program installs a Waiter on its window's thread; from then on each
/// call that run() is given there runs on a thread of its own, while the window's thread waits
/// for it through the Waiter, which lets the windows paint and, after a moment, shows what is
/// waited for with a way to stop waiting.
///
/// A call the person stopped waiting for is given up: run() returns nothing at once, and the
/// call is left to its thread, whose result is thrown away. Whatever that thread would do next
/// for the call refuses (givenUp()), so that nothing is written later that the person was told
/// was not. On any other thread, or while no Waiter is installed, run() calls directly; on a
/// thread that does Work for the window (file work such as a compaction), the Work notes each
/// call, so that its window can tell a call that waits and give the work up.
namespace ShareWait {

/// What a thread does for the window: one call handed off by run(), or a piece of file work
/// that a window waits for. Shared between the thread that does it and the window's thread.
class Work : public std::enable_shared_from_this<Work>
{
public:
    /// Work for the step `step` ("saving WI-102"; empty when the window tells none).
    explicit Work(QString step = {});

    const QString &step() const { return m_step; }

    /// A call of the work that waits for a file system now.
    struct Pending
    {
        /// The file the call concerns.
        QString path;
        std::chrono::steady_clock::time_point since;
        /// The bytes the call moved so far (a copy's, or the pieces a read fetched), of `total`
        /// where it tells how many it moves in all (0 where it does not).
        qint64 moved = 0;
        qint64 total = 0;
        /// When it last moved any, or a file of it last answered: `since` until then.
        std::chrono::steady_clock::time_point lastMoved;
        /// The files that answered so far, for a call that looks at many files one after
        /// another and moves few bytes (answered()).
        int answers = 0;
    };
    /// The call that runs now, if any.
    std::optional<Pending> pending() const;

    /// Stops waiting for the work: from now on givenUp() is true on its thread and nothing more
    /// of it is done, and the window's thread goes on. No effect once the work is done. Until
    /// the call that waited returns, every call to a file of its place (Waiter::placeOf) is
    /// given up at once.
    void giveUp();
    bool givenUp() const;
    bool done() const;
    /// Calls `woken` once the work is done or given up, from whichever thread ends it (at once
    /// when it has ended); an empty function calls nothing more.
    void setWoken(std::function<void()> woken);
    /// Waits, blocking this thread, up to `time` for the work to end; true when it has.
    bool waitFor(std::chrono::milliseconds time) const;

    // For the thread that does the work.

    /// A call on `path` starts; false, and nothing starts, when the work was given up. Calls
    /// nest: the outermost one is told as pending.
    bool callStarts(const QString &path);
    void callEnds();
    /// The call that runs now moved `bytes` more, of `total` in all where it knows (0 keeps what
    /// was told): its share answers. From any thread, threads the call started among them.
    void moved(qint64 bytes, qint64 total = 0);
    /// One more file of the call that runs now answered: its share answers.
    void answered();
    /// The work ended, having thrown `failure` when it is set.
    void finish(std::exception_ptr failure = {});
    /// What the work threw, for the window's thread once it is done.
    std::exception_ptr failure() const;

    /// Makes `work` the work of the current thread while it lives.
    class Scope
    {
    public:
        explicit Scope(std::shared_ptr<Work> work);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        std::shared_ptr<Work> m_previous;
    };

private:
    void ended(std::unique_lock<std::mutex> &lock);

    const QString m_step;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_ended;
    std::optional<Pending> m_pending;
    int m_calls = 0;
    bool m_givenUp = false;
    bool m_done = false;
    std::exception_ptr m_failure;
    std::function<void()> m_woken;
};

/// Waits on the window's thread for work handed off by run().
class Waiter
{
public:
    virtual ~Waiter() = default;
    /// Returns once `work` is done or given up (Work::setWoken tells when), on the window's
    /// thread; meanwhile the program stays painted and may give the work up.
    virtual void wait(Work &work) = 0;
    /// The place that `path` lies in, where a share that did not answer one call keeps every
    /// call waiting: the calls for its files are given up together (runCall()). Here the file's
    /// folder.
    virtual QString placeOf(const QString &path) const;
};

/// Makes the current thread the window's thread and `waiter` its way to wait; nullptr stops
/// handing calls off.
void install(Waiter *waiter);

/// Installs a Waiter on the current thread while it lives.
class Installed
{
public:
    explicit Installed(Waiter *waiter) { install(waiter); }
    ~Installed() { install(nullptr); }
    Installed(const Installed &) = delete;
    Installed &operator=(const Installed &) = delete;
};

/// True on the window's thread while it waits for a call: what would use the database there
/// (a timer, a repaint that reads rows) is put off until the call returns, as the engine is in
/// the middle of a statement.
bool waiting();

/// The program ends without anybody to answer (a logout): every call the window's thread waits
/// for is given up, and from now on a call it makes is given up after a few seconds, without
/// the Waiter, so that the program ends even where a share does not answer.
void endWaiting();

/// How long a call made on the window's thread is waited for once the program ends.
constexpr std::chrono::seconds endingWait(2);

/// True once endWaiting() was called: file work waited for by the window gives up a call that
/// has waited endingWait.
bool ending();

/// Runs `call` on a thread of its own without waiting for it: for letting go of a file on a share
/// that no longer answers.
void leave(std::function<void()> call);

/// True when the current thread does work that was given up: it must do nothing more of it.
bool givenUp();

/// The call the current thread makes moved `bytes` more, of `total` in all where it knows
/// (Work::moved): a copy that goes on, a read whose pieces come in. A call whose bytes move is
/// not one whose share does not answer. Nothing on a thread that does no work for the window.
void moved(qint64 bytes, qint64 total = 0);

/// One more file of the many that the current thread's call looks at answered (Work::answered):
/// a call that goes through a folder's files is not one whose share does not answer. Nothing on
/// a thread that does no work for the window.
void answered();

/// moved() for the threads that the current thread's call starts (pieces read at once): a
/// function that tells the call's work, whichever thread calls it.
std::function<void(qint64 bytes)> movedFromOtherThreads();

/// The step the window's thread does now, for the text of a wait.
QString currentStep();

/// Names what the window's thread does while it lives ("saving WI-102"), for the text shown
/// while a call of it waits for a share. Steps nest; the innermost is told.
class Step
{
public:
    explicit Step(QString text);
    ~Step();
    Step(const Step &) = delete;
    Step &operator=(const Step &) = delete;

private:
    QString m_previous;
};

/// Runs `call`, concerning the file `path`: on the window's thread (once a Waiter is installed)
/// on a thread of its own while the Waiter waits. False when the call was given up, at once
/// without calling it when the current thread's work was given up before; what `call` throws is
/// thrown again here. `call` must own what it uses: once given up it may run on after this
/// returns.
bool runCall(const QString &path, std::function<void()> call);

/// Runs `call`, concerning the file `path`, on the current thread whatever it is, noted in the
/// thread's work (Work::callStarts) so that a window waiting for that work can tell it waits:
/// for a step of file work whose data is not its own to hand off. False, without calling it,
/// when the work was given up.
bool runHere(const QString &path, const std::function<void()> &call);

/// runCall() for work on the file `path` that throws FileError: one the person stopped waiting
/// for throws FileError naming `path`, as a file whose share stopped answering (ECANCELED).
void runOnFile(const QString &path, std::function<void()> call);

/// Throws that FileError when the current thread's work was given up: for the steps of file
/// work that would change a file, so that none is done after the person was told it was not.
void requireGoingOn(const QString &path);

/// run() for a call that returns a value: nothing when it was given up.
template <class Result> std::optional<Result> run(const QString &path, std::function<Result()> call)
{
    auto result = std::make_shared<std::optional<Result>>();
    if (!runCall(path, [result, call = std::move(call)] { *result = call(); }))
        return std::nullopt;
    return std::move(*result);
}

} // namespace ShareWait
