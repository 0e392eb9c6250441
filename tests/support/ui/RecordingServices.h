#pragma once

#include "platform/ui/HelpService.h"
#include "platform/ui/MailSender.h"

#include <QList>
#include <QSet>
#include <QStringList>

/// Records the help asked for instead of showing it: "context 24", "contents", "search".
class RecordingHelp : public HelpService
{
public:
    bool available() const override { return hasTopics; }
    void showContext(int context, QWidget *owner) override;
    /// Recorded as "context <context>#<section>".
    void showSection(int context, const QString &section, QWidget *owner) override;
    void showContents(QWidget *) override { calls.append(QStringLiteral("contents")); }
    void showSearch(QWidget *) override { calls.append(QStringLiteral("search")); }

    /// False for a program without help pages.
    bool hasTopics = true;
    /// Contexts without a topic: showContext throws for them.
    QSet<int> missing;
    QStringList calls;
};

/// Records the e-mails started instead of starting them; throws `failure` when it is set.
class RecordingMail : public MailSender
{
public:
    struct Mail
    {
        QString subject;
        QStringList attachments;
    };

    void send(const QString &subject, const QStringList &attachments) override;

    QString failure;
    QList<Mail> sent;
};
