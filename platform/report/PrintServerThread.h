#pragma once

#include "platform/report/PrintQueue.h"
#include "platform/report/ReportLayout.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

/// The print server and user a thread reaches, as libcups keeps them for each thread.
struct PrintServerAddress
{
    QByteArray server;
    int port = 0;
    int encryption = 0;
    QByteArray user;

    static PrintServerAddress ofThisThread();
    /// Makes this thread reach the server as the user.
    void apply() const;
};

/// What work run on a print server thread (RunOnPrintServerThread) is handed: whether it is to
/// stop, where it tells its progress, and the password prompt of the thread that waits for it.
class PrintServerTask
{
public:
    struct State;
    explicit PrintServerTask(std::shared_ptr<State> state);

    /// The thread that waits stopped the work: the user cancelled, or it gave up waiting.
    bool stopping() const;
    /// The flag libcups's waits look at (the `cancel` of httpReconnect2): set once stopping.
    int *stopFlag() const;
    /// Tells the thread that waits how far the work is (kilobytes sent, of the whole).
    void setProgress(int done, int total) const;
    /// Asks the password prompt on the thread that waits, and waits for the answer; nullopt
    /// when there is no prompt, the user declines, or the work is stopped meanwhile.
    std::optional<QString> askPassword(const PrintQueue::PasswordRequest &request) const;

private:
    std::shared_ptr<State> m_state;
};

/// Runs `work` on a thread of its own while this thread (the window's) waits in an event loop
/// of its own, so that the window paints and answers while libcups waits for the print server,
/// which blocks the thread it runs on for as long as the server takes to answer, or not to. The
/// work's thread reaches the print server this thread reaches, as the same user (libcups keeps
/// both per thread).
///
/// `progress` is called first, and then about twenty times a second with what the work told
/// (setProgress; each start from 0 is told); when it returns false (the user cancelled, or the
/// window waiting was closed) the work is told to stop, and every wait of its
/// PrintServerConnection ends within a tenth of a second. A progress that is false at once
/// runs no work.
/// `password` is asked on this thread when the work asks for a password.
///
/// Returns true once the work ended, and throws what it threw. Work that has not ended half a
/// second after it was told to stop is left to its thread, which ends it on its own and whose
/// result nobody reads: false. So `work` must hold whatever it uses (capture by value).
bool RunOnPrintServerThread(std::function<void(const PrintServerTask &)> work,
                            const ReportProgress &progress,
                            const PrintQueue::PasswordPrompt &password = {});
