/*
 * Starts the configured mail command as a child QProcess with xdg-email style arguments and
 * returns once it has started, without waiting for it to end. Failures found before or at the
 * start are thrown from send as std::runtime_error; an error exit found later arrives through the
 * finished signal and goes to the m_reportFailure callback. Each process is parented to this
 * object and deleted after it finishes or fails to start.
 */
#include "platform/mail/XdgMailSender.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <stdexcept>
#include <utility>

namespace {

// withNotice is false for a missing attachment, where the mail program's setup is not the cause.
[[noreturn]] void fail(const QString &reason, bool withNotice = true)
{
    QString text = QStringLiteral("Unable to create an e-mail: ") + reason;
    if (withNotice)
        text += XdgMailSender::notice();
    throw std::runtime_error(text.toStdString());
}

} // namespace

XdgMailSender::XdgMailSender(QString command, FailureReport reportFailure)
    : m_command(std::move(command)), m_reportFailure(std::move(reportFailure))
{
}

QString XdgMailSender::notice()
{
    return QStringLiteral("\n\nE-mail functionality requires a mail program set up on this "
                          "computer,\nstarted through the command of the setting "
                          "\"MailCommand\" (normally xdg-email).\n\nPlease contact your "
                          "system administrator to have one set up.");
}

void XdgMailSender::send(const QString &subject, const QStringList &attachments)
{
    if (m_command.trimmed().isEmpty())
        fail(QStringLiteral("no mail program is configured."));
    // findExecutable searches the PATH for a bare name; an empty result means nothing runnable was
    // found.
    const QString program = QStandardPaths::findExecutable(m_command);
    if (program.isEmpty())
        fail(QStringLiteral("the mail program \"%1\" was not found.").arg(m_command));

    // Example: subject "Report" and "a.pdf" give --utf8 --subject Report --attach followed by the
    // absolute path of a.pdf.
    QStringList arguments{QStringLiteral("--utf8"), QStringLiteral("--subject"), subject};
    for (const QString &file : attachments) {
        const QFileInfo info(file);
        // Every attachment is checked before any process is made, so one missing file starts
        // nothing.
        if (!info.isFile())
            fail(QStringLiteral("the file \"%1\" to attach does not exist.").arg(file), false);
        arguments << QStringLiteral("--attach") << info.absoluteFilePath();
    }

    auto *process = new QProcess(this);
    process->setProgram(program);
    process->setArguments(arguments);
    // Input and output go to the null device; standard error is kept for the failure text.
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    connect(process, &QProcess::finished, this,
            [this, process](int exitCode, QProcess::ExitStatus status) {
                // deleteLater, because the process is still emitting this signal.
                process->deleteLater();
                // A normal exit with code 0 reports nothing.
                if (status == QProcess::NormalExit && exitCode == 0)
                    return;
                const QString output =
                    QString::fromLocal8Bit(process->readAllStandardError()).trimmed();
                m_reportFailure(QStringLiteral("Unable to create an e-mail: the mail program "
                                               "\"%1\" ended with error %2.%3%4")
                                    .arg(m_command, QString::number(exitCode),
                                         output.isEmpty() ? QString() : u'\n' + output, notice()));
            });
    process->start();
    // waitForStarted blocks until the program has started or failed to start; on failure the
    // process is deleted here before the throw.
    if (!process->waitForStarted()) {
        const QString reason = process->errorString();
        delete process;
        fail(QStringLiteral("the mail program \"%1\" could not be started (%2).")
                 .arg(m_command, reason));
    }
}
