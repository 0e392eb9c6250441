/*
 * Builds the wait window from word-wrapped labels and a Stop Waiting button. While a call moves
 * bytes, showMoving shows only the progress line; showNotAnswering adds the wait time, the note on
 * what stopping means and the button; showAnswered then disables the button. Each show method
 * changes texts and visibility first and calls fitText last, so the height follows the lines
 * shown. reject and closeEvent keep the window open, and the button only emits stopped. The static
 * text and movingText build the sentences and strip a step's trailing dots through stepText.
 */
#include "platform/ui/ShareWaitWindow.h"

#include "platform/data/FileShare.h"
#include "platform/files/FileError.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

/// A step told as a window's text ("Compacting Database . . .") without its dots.
QString stepText(const QString &step)
{
    // Trailing dots and spaces are chopped one at a time, so "Compacting Database . . ." becomes
    // "Compacting Database"; a step made only of dots and spaces comes out empty and is then
    // treated as no step.
    QString what = step;
    while (what.endsWith(QLatin1Char('.')) || what.endsWith(QLatin1Char(' ')))
        what.chop(1);
    return what;
}

qint64 secondsBetween(std::chrono::steady_clock::time_point from,
                      std::chrono::steady_clock::time_point to)
{
    // duration_cast truncates, so 2.9 seconds reads as 2.
    return std::chrono::duration_cast<std::chrono::seconds>(to - from).count();
}

QString secondsText(qint64 seconds)
{
    // Only exactly 1 is singular: 0 reads "0 seconds".
    return seconds == 1 ? QStringLiteral("1 second") : QStringLiteral("%1 seconds").arg(seconds);
}

QString filesText(int files)
{
    return files == 1 ? QStringLiteral("1 file") : QStringLiteral("%1 files").arg(files);
}

} // namespace

// CustomizeWindowHint with only the title hint asks for a title bar without close or minimize
// buttons; the labels and button get the dialog as parent when the layout takes them.
ShareWaitWindow::ShareWaitWindow(const QString &step, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_step(stepText(step)), m_what(new QLabel), m_then(new QLabel), m_waited(new QLabel),
      m_escape(new QLabel), m_stop(new QPushButton(QStringLiteral("&Stop Waiting")))
{
    setObjectName(QStringLiteral("ShareWaitWindow"));
    setWindowTitle(QApplication::applicationName());
    setWindowModality(Qt::ApplicationModal);
    m_what->setObjectName(QStringLiteral("lblWaitingFor"));
    m_what->setWordWrap(true);
    m_then->setText(QStringLiteral(
        "Tessivo goes on as soon as it answers. If you stop waiting, this step stops: what it "
        "was saving is not saved, and a database it reaches there is closed with its windows. "
        "You can then open another database or quit."));
    m_then->setWordWrap(true);
    m_waited->setObjectName(QStringLiteral("lblWaited"));
    m_escape->setObjectName(QStringLiteral("lblEscape"));
    m_escape->setWordWrap(true);
    m_escape->setText(QStringLiteral("Escape does not stop the wait: to stop it, choose Stop "
                                     "Waiting."));
    // Shown by reject only, when Escape is pressed while Stop Waiting can be chosen.
    m_escape->hide();
    m_stop->setObjectName(QStringLiteral("cmdStopWaiting"));
    // Enter pressed at a program that seemed to hang gives nothing up.
    m_stop->setAutoDefault(false);
    // The button only emits stopped: the window stays until its owner takes it away.
    connect(m_stop, &QPushButton::clicked, this, &ShareWaitWindow::stopped);
    auto *buttons = new QDialogButtonBox;
    buttons->addButton(m_stop, QDialogButtonBox::RejectRole);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_what);
    layout->addWidget(m_then);
    layout->addWidget(m_waited);
    layout->addWidget(m_escape);
    layout->addWidget(buttons);
    setMinimumWidth(420);
}

void ShareWaitWindow::showMoving(const ShareWait::Work::Pending &pending)
{
    // The button is hidden here, so reject ignores Escape while bytes move.
    m_what->setText(movingText(pending, m_step));
    m_then->hide();
    m_waited->hide();
    m_escape->hide();
    m_stop->hide();
    fitText();
}

void ShareWaitWindow::showNotAnswering(const ShareWait::Work::Pending &pending,
                                       std::chrono::steady_clock::time_point now)
{
    m_what->setText(text(pending.path, m_step));
    // Three cases: nothing moved and no file answered counts from since; files answered but no
    // bytes counts from lastMoved; bytes moved shows them, of the total when total is above 0, for
    // example "12.0 MB of 400.0 MB moved; no byte has moved for 5 seconds."
    if (pending.moved == 0 && pending.answers == 0)
        m_waited->setText(
            QStringLiteral("Waited %1.").arg(secondsText(secondsBetween(pending.since, now))));
    else if (pending.moved == 0)
        m_waited->setText(QStringLiteral("%1 answered; none has answered for %2.")
                              .arg(filesText(pending.answers),
                                   secondsText(secondsBetween(pending.lastMoved, now))));
    else
        m_waited->setText(QStringLiteral("%1 moved; no byte has moved for %2.")
                              .arg(pending.total > 0
                                       ? QStringLiteral("%1 of %2")
                                             .arg(sizeText(pending.moved), sizeText(pending.total))
                                       : sizeText(pending.moved),
                                   secondsText(secondsBetween(pending.lastMoved, now))));
    m_then->show();
    m_waited->show();
    m_stop->show();
    // Enabled again because showAnswered disabled it for an earlier call.
    m_stop->setEnabled(true);
    fitText();
}

void ShareWaitWindow::showAnswered()
{
    // The step text and the note above stay as they were; only the wait line changes.
    m_waited->setText(QStringLiteral("It answered: Tessivo goes on."));
    m_waited->show();
    m_escape->hide();
    m_stop->setEnabled(false);
    fitText();
}

QString ShareWaitWindow::text(const QString &path, const QString &step)
{
    const QString share = FileShare::holding(path).description();
    const QString what = stepText(step);
    const QString waiting = what.isEmpty()
                                ? QStringLiteral("Waiting for %1 to answer.").arg(share)
                                : QStringLiteral("Waiting for %1 to answer: %2.").arg(share, what);
    return waiting + QStringLiteral(" It holds \"%1\".").arg(path);
}

QString ShareWaitWindow::movingText(const ShareWait::Work::Pending &pending, const QString &step)
{
    const QString what = stepText(step);
    const QString text =
        what.isEmpty() ? QString() : what.at(0).toUpper() + what.mid(1) + QStringLiteral(": ");
    const QString share = FileShare::holding(pending.path).description();
    // A call through many files that moves no bytes tells the files that answered.
    if (pending.moved == 0)
        return text +
               QStringLiteral("%1 answered so far, on %2.").arg(filesText(pending.answers), share);
    const QString moved =
        pending.total > 0
            ? QStringLiteral("%1 of %2").arg(sizeText(pending.moved), sizeText(pending.total))
            : sizeText(pending.moved);
    // The speed is the average from since to the last byte moved, not to now: 12 MB over 4 seconds
    // gives 3 MB/s. A zero interval shows no speed rather than dividing by zero.
    const double seconds = std::chrono::duration<double>(pending.lastMoved - pending.since).count();
    const QString speed =
        seconds > 0
            ? QStringLiteral(", at %1/s").arg(sizeText(qint64(double(pending.moved) / seconds)))
            : QString();
    return text + QStringLiteral("%1 moved to or from \"%2\", on %3%4.")
                      .arg(moved, pending.path, share, speed);
}

void ShareWaitWindow::reject()
{
    // Escape: nothing is given up, but the person is told how to.
    if (m_stop->isVisible() && m_stop->isEnabled()) {
        m_escape->show();
        fitText();
    }
}

void ShareWaitWindow::fitText()
{
    // The layout's minimum size leaves wrapped text out; its height for the width does not.
    layout()->activate();
    // A height of 0 or less leaves the size unchanged.
    const int needed = layout()->totalHeightForWidth(width());
    if (needed > 0 && needed != height())
        resize(width(), needed);
}

void ShareWaitWindow::closeEvent(QCloseEvent *event)
{
    // Every close event is ignored, so closing from the title bar or with the window system's keys
    // leaves the window open.
    event->ignore();
}
