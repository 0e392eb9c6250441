#pragma once

#include <QStringList>

/// Starts a new e-mail in the user's mail program, with a subject and files attached; the
/// user enters the recipients and sends it there.
class MailSender
{
public:
    virtual ~MailSender() = default;

    /// Throws std::runtime_error with a text for the user when no mail program can be started.
    virtual void send(const QString &subject, const QStringList &attachments) = 0;
};
