/*
 * Tests XdgMailSender by giving it a shell script as the mail command; the script records each
 * argument it receives on a line of its own in a file beside itself, writes a complaint to its
 * error output and exits with a chosen code. A failure found before anything is started comes back
 * from send as a std::runtime_error, while a failure of the started command arrives later through
 * the FailureReport callback, which here collects texts in `reported`.
 */
#include "platform/mail/XdgMailSender.h"
#include "tests/support/QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

class MailCommand : public ::testing::Test
{
protected:
    /// A stand-in for xdg-email that writes its arguments, one per line, beside itself and
    /// then exits with `exitCode`, after `complaint` on its error output.
    QString standIn(int exitCode = 0, const QString &complaint = {})
    {
        // The arguments go to "<script>.tmp" and are then moved to "<script>.args", so the file
        // argumentsSeen waits for appears only once complete.
        const QString script = dir.filePath("mail-command");
        QFile file(script);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // arg() puts the complaint inside the single quotes of echo and the exit code after exit.
        file.write(QStringLiteral("#!/bin/sh\n"
                                  "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.tmp\"\n"
                                  "mv \"$0.tmp\" \"$0.args\"\n"
                                  "echo '%1' >&2\n"
                                  "exit %2\n")
                       .arg(complaint)
                       .arg(exitCode)
                       .toUtf8());
        // Without the owner's execute bit the script could not be started as a program.
        file.setPermissions(file.permissions() | QFile::ExeOwner);
        return script;
    }

    QStringList argumentsSeen(const QString &script)
    {
        const QString seen = script + ".args";
        // Waits up to 10 s, since the arguments are written by the started command, not by send
        // itself.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(seen); }, 10000));
        QFile file(seen);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        // Empty lines are dropped, so an empty argument would not be seen.
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    QString attachment(const QString &name)
    {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("report");
        // Returns the full path, which the sender is expected to pass on unchanged.
        return file.fileName();
    }

    // Returns the exception's text, or an empty string when send threw nothing.
    static QString failureOf(XdgMailSender &sender, const QStringList &files = {})
    {
        try {
            sender.send("Subject", files);
        } catch (const std::runtime_error &e) {
            return QString::fromUtf8(e.what());
        }
        return {};
    }

    QTemporaryDir dir;
    QStringList reported;
    XdgMailSender::FailureReport report = [this](const QString &text) { reported.append(text); };
};

TEST_F(MailCommand, ReceivesTheSubjectAndExactlyTheFilesGiven)
{
    const QString script = standIn();
    // Written but not given to send, so it must not appear among the arguments.
    attachment("not to be sent.txt");
    const QString first = attachment("Report - Q1 & Q2.pdf");
    // A name beginning with "--attach" and one holding "&" must each arrive as one argument after
    // its own --attach.
    const QString second = attachment("--attach Überblick.txt");
    XdgMailSender sender(script, report);
    sender.send("Documents: \"Safety\" & more", {first, second});

    EXPECT_EQ(argumentsSeen(script),
              QStringList({"--utf8", "--subject", "Documents: \"Safety\" & more", "--attach", first,
                           "--attach", second}));
    // A short wait, then no report: the script exits with 0.
    QTest::qWait(50);
    EXPECT_TRUE(reported.isEmpty());
}

TEST_F(MailCommand, FailuresAreToldClearly)
{
    XdgMailSender none("", report);
    EXPECT_TRUE(failureOf(none).startsWith("Unable to create an e-mail: no mail program is "
                                           "configured."));
    XdgMailSender missing("no-such-mail-program-here", report);
    const QString notFound = failureOf(missing);
    EXPECT_TRUE(notFound.contains("\"no-such-mail-program-here\" was not found"));
    EXPECT_TRUE(notFound.endsWith(XdgMailSender::notice()));

    const QString script = standIn();
    XdgMailSender sender(script, report);
    const QString gone = dir.filePath("gone.pdf");
    EXPECT_EQ(failureOf(sender, {gone}),
              "Unable to create an e-mail: the file \"" + gone + "\" to attach does not exist.");
    // The missing attachment is found before the command is started, so the script never recorded
    // arguments.
    EXPECT_FALSE(QFile::exists(script + ".args")); // nothing was started
}

TEST_F(MailCommand, AnErrorAfterStartingIsReported)
{
    // Exit code 3 with a complaint: the report must carry the code and, on the next line, what the
    // command wrote to its error output.
    XdgMailSender sender(standIn(3, "no method available for opening mailto"), report);
    sender.send("Subject", {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reported.isEmpty(); }, 10000));
    EXPECT_TRUE(reported.first().contains("ended with error 3.\nno method available for opening "
                                          "mailto"))
        << reported.first().toStdString();
}

} // namespace
