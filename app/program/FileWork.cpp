#include "app/program/FileWork.h"

#include "app/common/Program.h"
#include "app/program/frmPersonal.h"
#include "platform/ui/MessageService.h"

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
#include <exception>
#include <thread>

namespace {

/// The window shown while file work runs. Work that cannot stop cannot be closed; work that
/// tells its progress has a Cancel button, and closing the window asks it to stop.
class FileWorkDialog : public QDialog
{
public:
    FileWorkDialog(const QString &text, bool stoppable, QWidget *parent)
        : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              (stoppable ? Qt::WindowCloseButtonHint : Qt::WindowType(0)))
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
    /// True once the person asked the work to stop; read on the work's thread too.
    bool stopAsked() const { return m_stopAsked; }

    /// Escape, Cancel and the close box ask work that can stop to stop; the window stays until
    /// the work has ended.
    void reject() override
    {
        if (!m_cancel || m_stopAsked)
            return;
        m_stopAsked = true;
        m_cancel->setEnabled(false);
        m_label->setText(m_label->text() + QStringLiteral("\n\nStopping . . ."));
    }

private:
    QLabel *m_label;
    QProgressBar *m_bar;
    QPushButton *m_cancel = nullptr;
    std::atomic<bool> m_stopAsked = false;
};

bool runWork(Program &program, const QString &text, bool stoppable,
             const std::function<void(const FileWorkProgress &)> &work)
{
    if (program.fileWorkBusy) {
        program.messages().beep();
        return false;
    }
    const QScopedValueRollback busy(program.fileWorkBusy, true);

    FileWorkDialog dialog(text, stoppable, frmPersonal::loaded(program));
    dialog.show();
    QEventLoop loop;
    std::atomic<int> percent = 0;
    QTimer shown;
    QObject::connect(&shown, &QTimer::timeout, &dialog,
                     [&] { dialog.showPercent(percent.load()); });
    if (stoppable)
        shown.start(100);
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            work([&](double done) {
                percent = int(done * 100);
                return !dialog.stopAsked();
            });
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
