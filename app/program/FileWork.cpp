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
#include <QVBoxLayout>
#include <exception>
#include <thread>

namespace {

/// The window shown while file work runs: the work cannot be stopped, so it cannot be closed.
class FileWorkDialog : public QDialog
{
public:
    FileWorkDialog(const QString &text, QWidget *parent)
        : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    {
        setObjectName(QStringLiteral("FileWorkDialog"));
        setWindowTitle(Program::title());
        setWindowModality(Qt::ApplicationModal);
        auto *label = new QLabel(text);
        auto *bar = new QProgressBar;
        bar->setRange(0, 0); // busy: the work tells no progress
        bar->setTextVisible(false);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(label);
        layout->addWidget(bar);
        setMinimumWidth(360);
    }

    void reject() override {}

protected:
    void closeEvent(QCloseEvent *event) override { event->ignore(); }
};

} // namespace

bool RunFileWork(Program &program, const QString &text, const std::function<void()> &work)
{
    if (program.fileWorkBusy) {
        program.messages().beep();
        return false;
    }
    const QScopedValueRollback busy(program.fileWorkBusy, true);

    FileWorkDialog dialog(text, frmPersonal::loaded(program));
    dialog.show();
    QEventLoop loop;
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    dialog.hide();
    if (failure)
        std::rethrow_exception(failure);
    return true;
}
