#include "platform/ui/ShareWaitWindow.h"

#include "platform/data/FileShare.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

ShareWaitWindow::ShareWaitWindow(const QString &path, const QString &step,
                                 std::chrono::steady_clock::time_point since, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_since(since),
      m_waited(new QLabel), m_stop(new QPushButton(QStringLiteral("&Stop Waiting")))
{
    setObjectName(QStringLiteral("ShareWaitWindow"));
    setWindowTitle(QApplication::applicationName());
    setWindowModality(Qt::ApplicationModal);
    auto *what = new QLabel(text(path, step));
    what->setObjectName(QStringLiteral("lblWaitingFor"));
    what->setWordWrap(true);
    auto *then = new QLabel(QStringLiteral(
        "Tessivo goes on as soon as it answers. If you stop waiting, this step stops: what it "
        "was saving is not saved, and a database it reaches there is closed with its windows. "
        "You can then open another database or quit."));
    then->setWordWrap(true);
    m_waited->setObjectName(QStringLiteral("lblWaited"));
    m_stop->setObjectName(QStringLiteral("cmdStopWaiting"));
    // Enter pressed at a program that seemed to hang gives nothing up.
    m_stop->setAutoDefault(false);
    connect(m_stop, &QPushButton::clicked, this, &ShareWaitWindow::stopped);
    auto *buttons = new QDialogButtonBox;
    buttons->addButton(m_stop, QDialogButtonBox::RejectRole);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(what);
    layout->addWidget(then);
    layout->addWidget(m_waited);
    layout->addWidget(buttons);
    setMinimumWidth(420);
    auto *clock = new QTimer(this);
    connect(clock, &QTimer::timeout, this, &ShareWaitWindow::showWaited);
    clock->start(std::chrono::seconds(1));
    showWaited();
}

QString ShareWaitWindow::text(const QString &path, const QString &step)
{
    const QString share = FileShare::holding(path).description();
    // A step told as a window's text ("Compacting Database . . .") ends without its dots here.
    QString what = step;
    while (what.endsWith(QLatin1Char('.')) || what.endsWith(QLatin1Char(' ')))
        what.chop(1);
    const QString waiting = what.isEmpty()
                                ? QStringLiteral("Waiting for %1 to answer.").arg(share)
                                : QStringLiteral("Waiting for %1 to answer: %2.").arg(share, what);
    return waiting + QStringLiteral(" It holds \"%1\".").arg(path);
}

void ShareWaitWindow::closeEvent(QCloseEvent *event)
{
    event->ignore();
}

void ShareWaitWindow::showWaited()
{
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - m_since)
            .count();
    m_waited->setText(seconds == 1 ? QStringLiteral("Waited 1 second.")
                                   : QStringLiteral("Waited %1 seconds.").arg(seconds));
}
