#pragma once

#include "platform/ui/MailSender.h"

#include <QObject>
#include <QString>
#include <functional>

/// Starts a new e-mail in the desktop's mail program through a command that takes the
/// options of `xdg-email`:
///
///     <command> --utf8 --subject <subject> --attach <file> --attach <file> ...
///
/// The command is run with an argument list, never through a shell, and is not waited for:
/// the mail program stays open for the user to enter the recipients and send the mail.
class XdgMailSender : public QObject, public MailSender
{
    Q_OBJECT
public:
    /// Tells the user of a failure that shows only after the command has started.
    using FailureReport = std::function<void(const QString &text)>;

    /// `command` is the program to run: a name looked up on the PATH, or a path; empty when
    /// no mail program is configured. `reportFailure` is told when the command ends with an
    /// error.
    XdgMailSender(QString command, FailureReport reportFailure);

    /// Throws std::runtime_error when no mail program is configured, the command is not
    /// found or cannot be started, or a file to attach does not exist.
    void send(const QString &subject, const QStringList &attachments) override;

    /// The text that follows every failure: what e-mail needs and whom to ask.
    static QString notice();

private:
    QString m_command;
    FailureReport m_reportFailure;
};
