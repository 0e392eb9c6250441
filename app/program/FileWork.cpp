#include "app/program/FileWork.h"

#include "app/common/Program.h"
#include "app/program/frmPersonal.h"
#include "platform/ui/MessageService.h"

#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QScopedValueRollback>
#include <QTimer>
#include <QVBoxLayout>
#include <atomic>
#include <exception>
#include <thread>

namespace {

/// The window shown while file work runs: the work cannot be stopped, so it cannot be closed.
class FileWorkDialog : public QDialog
{
public:
    FileWorkDialog(const QString &text, bool tellsProgress, QWidget *parent)
        : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    {
        setObjectName(QStringLiteral("FileWorkDialog"));
        setWindowTitle(Program::title());
        setWindowModality(Qt::ApplicationModal);
        auto *label = new QLabel(text);
        m_bar = new QProgressBar;
        m_bar->setObjectName(QStringLiteral("FileWorkProgress"));
        // Busy where the work tells no progress.
        m_bar->setRange(0, tellsProgress ? 100 : 0);
        m_bar->setTextVisible(tellsProgress);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(label);
        layout->addWidget(m_bar);
        setMinimumWidth(360);
    }

    void showPercent(int percent) { m_bar->setValue(percent); }

    void reject() override {}

protected:
    void closeEvent(QCloseEvent *event) override { event->ignore(); }

private:
    QProgressBar *m_bar;
};

bool runWork(Program &program, const QString &text, bool tellsProgress,
             const std::function<void(const FileWorkProgress &)> &work)
{
    if (program.fileWorkBusy) {
        program.messages().beep();
        return false;
    }
    const QScopedValueRollback busy(program.fileWorkBusy, true);

    FileWorkDialog dialog(text, tellsProgress, frmPersonal::loaded(program));
    dialog.show();
    QEventLoop loop;
    std::atomic<int> percent = 0;
    QTimer shown;
    QObject::connect(&shown, &QTimer::timeout, &dialog,
                     [&] { dialog.showPercent(percent.load()); });
    if (tellsProgress)
        shown.start(100);
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            work([&percent](double done) { percent = int(done * 100); });
        } catch (...) {
            failure = std::current_exception();
        }
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    shown.stop();
    dialog.hide();
    if (failure)
        std::rethrow_exception(failure);
    return true;
}

} // namespace

bool RunFileWork(Program &program, const QString &text, const std::function<void()> &work)
{
    return runWork(program, text, false, [&](const FileWorkProgress &) { work(); });
}

bool RunFileWork(Program &program, const QString &text,
                 const std::function<void(const FileWorkProgress &)> &work)
{
    return runWork(program, text, true, work);
}
