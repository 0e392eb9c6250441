#include "app/program/FileWork.h"

#include "app/common/Program.h"
#include "app/program/frmPersonal.h"
#include "platform/data/DataError.h"
#include "platform/files/ShareWait.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/WindowWaiter.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTimer>
#include <QVBoxLayout>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <exception>
#include <memory>
#include <thread>

namespace {

/// The window shown while file work runs. Work that cannot stop cannot be closed; work that
/// tells its progress has a Cancel button, and closing the window asks it to stop.
class FileWorkDialog : public QDialog
{
public:
    /// `stopAsked` is set once the person asks the work to stop.
    FileWorkDialog(const QString &text, bool stoppable, std::atomic<bool> &stopAsked,
                   QWidget *parent)
        : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              (stoppable ? Qt::WindowCloseButtonHint : Qt::WindowType(0))),
          m_stopAsked(stopAsked)
    {
        setObjectName(QStringLiteral("FileWorkDialog"));
        setWindowTitle(Program::title());
        setWindowModality(Qt::ApplicationModal);
        m_label = new QLabel(text);
        m_bar = new QProgressBar;
        m_bar->setObjectName(QStringLiteral("FileWorkProgress"));
        // Busy where the work tells no progress.
        m_bar->setRange(0, stoppable ? 100 : 0);
        m_bar->setTextVisible(stoppable);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(m_label);
        layout->addWidget(m_bar);
        if (stoppable) {
            m_cancel = new QPushButton(QStringLiteral("Cancel"));
            m_cancel->setObjectName(QStringLiteral("cmdCancel"));
            // Enter, pressed carelessly, does not stop the work.
            m_cancel->setAutoDefault(false);
            connect(m_cancel, &QPushButton::clicked, this, &FileWorkDialog::reject);
            auto *buttons = new QDialogButtonBox;
            buttons->addButton(m_cancel, QDialogButtonBox::RejectRole);
            layout->addWidget(buttons);
        }
        setMinimumWidth(360);
    }

    void showPercent(int percent) { m_bar->setValue(percent); }

    /// Escape, Cancel and the close box ask work that can stop to stop; the window stays until
    /// the work has ended.
    void reject() override
    {
        if (!m_cancel || m_stopAsked.load())
            return;
        m_stopAsked = true;
        m_cancel->setEnabled(false);
        m_label->setText(m_label->text() + QStringLiteral("\n\nStopping . . ."));
    }

private:
    QLabel *m_label;
    QProgressBar *m_bar;
    QPushButton *m_cancel = nullptr;
    std::atomic<bool> &m_stopAsked;
};

/// What the work's thread shares with the window's. The thread may outlive the window's wait:
/// the person may stop waiting for a share that does not answer.
struct SharedWork
{
    explicit SharedWork(const QString &text) : calls(std::make_shared<ShareWait::Work>(text)) {}

    /// The work's calls to files, which tell one that waits for a share, and its end.
    const std::shared_ptr<ShareWait::Work> calls;
    std::atomic<int> percent = 0;
    std::atomic<bool> stopAsked = false;
};

/// Shows, over `dialog`, what a call of the work waits for or moves once it has done so a while
/// (WaitFollower); a wait the person stops gives the work up. Once the program ends, a call that
/// waits is given up after ShareWait::endingWait, nobody being there to stop it.
void followCalls(ShareWait::Work &work, WaitFollower &follower)
{
    const std::optional<ShareWait::Work::Pending> pending = work.pending();
    if (pending && ShareWait::ending() &&
        std::chrono::steady_clock::now() - pending->since > ShareWait::endingWait) {
        work.giveUp();
        return;
    }
    follower.look();
}

bool runWork(Program &program, const QString &text, bool stoppable,
             std::function<void(const FileWorkProgress &)> work)
{
    if (program.fileWorkBusy) {
        program.messages().beep();
        return false;
    }
    const QScopedValueRollback busy(program.fileWorkBusy, true);

    const auto shared = std::make_shared<SharedWork>(text);
    FileWorkDialog dialog(text, stoppable, shared->stopAsked, frmPersonal::loaded(program));
    dialog.show();
    std::thread([shared, work = std::move(work)] {
        const ShareWait::Work::Scope scope(shared->calls);
        std::exception_ptr failure;
        try {
            work([&shared](double done) {
                shared->percent = int(done * 100);
                return !shared->stopAsked;
            });
        } catch (...) {
            failure = std::current_exception();
        }
        shared->calls->finish(failure);
    }).detach();
    QEventLoop loop;
    shared->calls->setWoken(
        [&loop] { QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection); });
    auto waiting = std::make_unique<WaitFollower>(*shared->calls, &dialog);
    QString waitedFor;
    QTimer shown;
    QObject::connect(&shown, &QTimer::timeout, &dialog, [&] {
        dialog.showPercent(shared->percent.load());
        if (const std::optional<ShareWait::Work::Pending> pending = shared->calls->pending())
            waitedFor = pending->path;
        followCalls(*shared->calls, *waiting);
    });
    shown.start(100);
    loop.exec();
    shared->calls->setWoken({});
    shown.stop();
    waiting.reset();
    dialog.hide();
    // Work on a database whose share did not answer: it is told as such, and nothing is
    // offered over it.
    if (shared->calls->givenUp())
        throw FileWorkGivenUp(unreachableDatabase(waitedFor, ECANCELED, Program::title()));
    if (const std::exception_ptr failure = shared->calls->failure())
        std::rethrow_exception(failure);
    return true;
}

} // namespace

bool RunFileWork(Program &program, const QString &text, std::function<void()> work)
{
    return runWork(program, text, false,
                   [work = std::move(work)](const FileWorkProgress &) { work(); });
}

bool RunFileWork(Program &program, const QString &text,
                 std::function<void(const FileWorkProgress &)> work)
{
    return runWork(program, text, true, std::move(work));
}
