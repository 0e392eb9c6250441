/*
 * Tests the desktop commands against a TestProgram that records the messages shown, the addresses
 * handed to the desktop, and the help and mail requests. ShellOpenFile is checked for what it
 * refuses, for files the user may not read, for the read-only mark it sets and clears through
 * permission bits, and for a desktop opener that fails after it started. Help, web support
 * addresses and mail follow, each checked against what the TestProgram recorded. Most tests set
 * the expected message before the call that shows it; the failing opener's message comes later, so
 * it is expected after the call.
 */
#include "app/common/DesktopCommands.h"
#include "platform/files/FileOps.h"
#include "tests/support/OtherAccount.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/ui/TestProgram.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each test gets its own temporary folder for the files it opens and a fresh TestProgram.
class OpeningFiles : public ::testing::Test
{
protected:
    // Returns the full path of the new file. The QFile is closed when it goes out of scope, so the
    // content is on disk before the path is used. A failed open only fails the test, and the path
    // is still returned.
    QString write(const QString &name, const QByteArray &content = "content") const
    {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return file.fileName();
    }

    /// The permissions of `path`; 0 when it is not there.
    static mode_t modeOf(const QString &path)
    {
        struct stat status = {};
        // The mask 07777 keeps the permission, setuid, setgid and sticky bits and drops the
        // file-type bits: a regular file with st_mode 0100660 gives 0660.
        return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777
                                                                         : 0;
    }

    // QTemporaryDir removes the folder and every file in it when the fixture is destroyed.
    QTemporaryDir dir;
    TestProgram t;
};

TEST_F(OpeningFiles, RefusalsAreToldAndNothingIsOpened)
{
    // Several texts are only the tail of the message, after the quoted path, so the expectation
    // matches part of the shown text.
    const struct
    {
        QString path;
        const char *message;
        MsgIcon icon;
    } cases[] = {
        {"", "There is no filename listed for this document / revision.", MsgIcon::Exclamation},
        {dir.filePath("missing.doc"), "File not found", MsgIcon::Exclamation},
        {dir.filePath("gone/missing.doc"), "Path not found", MsgIcon::Exclamation},
        {dir.path(), "\" is not a file.", MsgIcon::Exclamation},
        {write("run.sh", "#!/bin/sh\nrm -rf ~\n"), "is a program or a desktop launcher.",
         MsgIcon::Exclamation},
        {write("start.desktop", "[Desktop Entry]\nExec=xterm\n"),
         "is a program or a desktop launcher.", MsgIcon::Exclamation},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // A file that is not opened keeps its access.
        const mode_t before = c.path.isEmpty() ? 0 : modeOf(c.path);
        t.messages.expect(c.message);
        ShellOpenFile(t.program(), nullptr, c.path, true);
        EXPECT_EQ(t.messages.shown().last().icon, c.icon);
        // Only the folder and the two scripts exist, so only they have their mode compared.
        if (before) {
            EXPECT_EQ(modeOf(c.path), before);
        }
    }
    // No refusal handed anything to the desktop.
    EXPECT_TRUE(t.launched.isEmpty());

    // A file the desktop has no program for keeps its access whichever mark was asked.
    t.desktopOpens = false;
    // With desktopOpens false, the desktop reports that it has no program for the file.
    const QString data = write("data.xyz");
    // 0660 is writable by owner and group and 0440 is already read-only; each is opened with both
    // marks, and the mode must be unchanged after each refusal.
    for (const mode_t mode : {0660u, 0440u}) {
        ASSERT_EQ(::chmod(QFile::encodeName(data).constData(), mode), 0);
        for (const bool readOnly : {true, false}) {
            t.messages.expect("There is no associated executable for this file type");
            ShellOpenFile(t.program(), nullptr, data, readOnly);
            EXPECT_EQ(modeOf(data), mode) << readOnly;
        }
    }
}

TEST_F(OpeningFiles, AFileTheUserMayNotReadIsToldNotHandedOn)
{
    // Root passes every permission check, so the unreadable case cannot be built for it.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may read every file";
    const QString secret = write("salaries.pdf", "%PDF-1.4\n");
    // Only WriteOwner leaves mode 0200: the owner may write the file but not read it.
    ASSERT_TRUE(QFile::setPermissions(secret, QFile::WriteOwner));
    t.messages.expect("Cannot open \"" + secret + "\": you may not read this file.");
    ShellOpenFile(t.program(), nullptr, secret, true);
    EXPECT_TRUE(t.launched.isEmpty());
    // Exactly one message, so no second message follows from a launch attempt.
    ASSERT_EQ(t.messages.shown().size(), 1);
    EXPECT_EQ(t.messages.shown().first().icon, MsgIcon::Exclamation);
}

// Another account's file marked read-only cannot be made writable by this one: it opens
// read-only, and the user is told so before he changes what he cannot save.
TEST_F(OpeningFiles, AMarkOnlyItsOwnerMayClearIsTold)
{
    SKIP_UNLESS_OTHER_ACCOUNTS();
    const QString file = write("Work Instruction.txt", "text");
    // The folder gets 0755 so the other account can reach the file inside it.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    files::setReadOnly(file, true);
    // The lambda runs as account 61401, and its findings come back as one string that is compared
    // outside it.
    const OtherAccount::Outcome outcome = OtherAccount(61401, 61401).run([&] {
        t.messages.expect("Cannot change the attributes of \"" + file +
                          "\": Operation not permitted.\n\nThe file opens read-only");
        ShellOpenFile(t.program(), nullptr, file, false);
        return QString("%1 messages, %2 opened, done %3")
            .arg(t.messages.shown().size())
            .arg(t.launched.size())
            .arg(t.messages.done());
    });
    // One message, one launch (the file still opens, read-only), and the expected message was
    // shown.
    EXPECT_EQ(outcome.text, "1 messages, 1 opened, done 1");
    // The mark setReadOnly left, 0444, is unchanged because the other account could not clear it.
    EXPECT_EQ(modeOf(file), 0444u);
}

TEST_F(OpeningFiles, AnEmptyPathInTheDemoDatabase)
{
    // With the demo database, an empty path gives an Information message instead of the usual
    // exclamation.
    TestDatabase demo("Tessivo Demo.tdb");
    t.login(demo.connectionString());
    t.messages.expect("The documents listed in the demo database are not real documents, "
                      "therefore they cannot be opened.");
    ShellOpenFile(t.program(), nullptr, "", true);
    EXPECT_EQ(t.messages.shown().last().icon, MsgIcon::Information);

    // A second program on a plain database gets the ordinary refusal, so the demo text depends on
    // the database in use.
    TestProgram other;
    TestDatabase plain;
    other.login(plain.connectionString());
    other.messages.expect("There is no filename listed for this document / revision.");
    ShellOpenFile(other.program(), nullptr, "", true);
}

// The mark gives the group back what it took: a file shared with the group stays shared.
TEST_F(OpeningFiles, TheFileKeepsTheReadOnlyMarkOfItsLastOpening)
{
    const QString file = write("Safety Manual.pdf", "%PDF-1.4\n");
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0660), 0);
    // Opening read-only clears only the write bits: 0660 becomes 0440, and a second read-only
    // opening leaves 0440.
    ShellOpenFile(t.program(), nullptr, file, true);
    EXPECT_EQ(modeOf(file), 0440u);
    ShellOpenFile(t.program(), nullptr, file, true);
    EXPECT_EQ(modeOf(file), 0440u);
    // Opening for writing gives owner and group their write bits back: 0440 returns to 0660.
    ShellOpenFile(t.program(), nullptr, file, false);
    EXPECT_EQ(modeOf(file), 0660u);
    // All three openings reached the desktop with the same file address.
    EXPECT_EQ(t.launched, QList<QUrl>(3, QUrl::fromLocalFile(file)));

    const QString web = "https://intranet.example.com/docs?id=7&rev=B";
    // A web address is handed to the desktop as a URL, unchanged.
    ShellOpenFile(t.program(), nullptr, web, true);
    EXPECT_EQ(t.launched.last(), QUrl(web));
}

// The desktop's opener that fails once it ran is told with its status and error output, and the
// file gets back the mark it had: it was not opened.
TEST_F(OpeningFiles, AnOpenerThatFailsIsToldAndLeavesTheMarkAsItWas)
{
    const QString file = write("Work Instruction.txt", "text");
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0660), 0);
    // The desktop opener now starts and then fails with this text as its error.
    t.openerFails = "the desktop's opener xdg-open ended with status 4: x-terminal-emulator: not "
                    "found";
    ShellOpenFile(t.program(), nullptr, file, true);
    // The mark is already in place while the opener still runs; its failure is reported later.
    EXPECT_EQ(modeOf(file), 0440u) << "marked while the opener runs";
    t.messages.expect("No program opened \"" + file +
                      "\": the desktop's opener xdg-open ended with status 4: "
                      "x-terminal-emulator: not found. Open it from the file manager, or choose "
                      "a program for .txt files there.");
    // qWaitFor runs the event loop for up to 2000 ms until the failure message has been shown.
    EXPECT_TRUE(QTest::qWaitFor([&] { return t.messages.done(); }, 2000));
    EXPECT_EQ(t.messages.shown().last().icon, MsgIcon::Exclamation);
    // After the failure the file has its 0660 back.
    EXPECT_EQ(modeOf(file), 0660u);
}

TEST(HelpCommands, ContextsAndCommands)
{
    TestProgram t;
    // Context 0 reaches help as "context 24", while 22 passes unchanged; the support help asks for
    // context 46.
    ShowHelpContext(t.program(), nullptr, 0);
    ShowHelpContext(t.program(), nullptr, 22);
    ShowContactSupportHelp(t.program(), nullptr);
    ShowHelpContents(t.program(), nullptr);
    ShowHelpSearch(t.program(), nullptr);
    EXPECT_EQ(t.help.calls,
              QStringList({"context 24", "context 22", "context 46", "contents", "search"}));

    // A topic the help reports as missing is told with an exclamation.
    t.help.missing = {999};
    t.messages.expect("No help topic 999");
    ShowHelpContext(t.program(), nullptr, 999);
    EXPECT_EQ(t.messages.shown().last().icon, MsgIcon::Exclamation);

    // With no topics at all, the contents command tells the user with an Information message
    // instead.
    t.help.hasTopics = false;
    t.messages.expect(
        "Unable to display Help Contents. There is no Help associated with this program.");
    ShowHelpContents(t.program(), nullptr);
    EXPECT_EQ(t.messages.shown().last().icon, MsgIcon::Information);
    // Neither failed request added a help call to the five before.
    EXPECT_EQ(t.help.calls.size(), 5);
}

TEST(WebSupport, TheQueryIsEncodedItemByItem)
{
    // Action, AppTitle and Version are appended after the base query. The last text is split at
    // "&" into items, and each item is split at its first "=", so "Code=1=2" keeps the name Code
    // and encodes its value as 1%3D2. Each value is encoded on its own: space, "&" and "+" are
    // percent-encoded, and non-ASCII characters become their UTF-8 bytes.
    const QUrl url =
        WebSupportUrl(QUrl("https://support.example.com/desk?lang=en"), "techSupportRequest",
                      "Tessivo Docs & Co+ — Überblick", "2.0.37", "Page=a b&Code=1=2");
    EXPECT_EQ(url.toEncoded(), "https://support.example.com/desk?lang=en&Action=techSupportRequest"
                               "&AppTitle=Tessivo%20Docs%20%26%20Co%2B%20%E2%80%94%20%C3%9Cberblick"
                               "&Version=2.0.37&Page=a%20b&Code=1%3D2");
}

TEST(WebSupport, OpensTheAddressOfTheSetting)
{
    TestProgram t;
    // Without a setting, RequestTechSupport uses the built-in address with
    // Action=techSupportRequest. After the setting is saved, OpenWebSupport with an empty action
    // goes to the set address with an empty Action.
    RequestTechSupport(t.program());
    t.program().saveSetting("Settings", "WebSupport", "http://intranet/support");
    OpenWebSupport(t.program(), "", "");
    ASSERT_EQ(t.launched.size(), 2);
    EXPECT_EQ(t.launched[0].toEncoded(),
              "https://support.tessivo.example/?Action=techSupportRequest&AppTitle=Tessivo"
              "&Version=" +
                  Program::version().toUtf8());
    EXPECT_EQ(t.launched[1].toEncoded(),
              "http://intranet/support?Action=&AppTitle=Tessivo&Version=" +
                  Program::version().toUtf8());

    // A local path, the file and ftp schemes, and https with no host are all refused; each shows
    // the message and launches nothing, so the count stays 2.
    for (const char *notWeb : {"/usr/bin/xterm", "file:///bin/sh", "ftp://files/x", "https://"}) {
        t.program().saveSetting("Settings", "WebSupport", notWeb);
        t.messages.expect("of the setting \"WebSupport\" is not a web address.");
        RequestTechSupport(t.program());
    }
    EXPECT_EQ(t.launched.size(), 2);
}

TEST(WebSupport, APageNoBrowserOpensIsTold)
{
    TestProgram t;
    t.desktopOpens = false;
    t.program().saveSetting("Settings", "WebSupport", "http://intranet/support");
    // The expected text is only the start of the message, up to the address's query.
    t.messages.expect("No web browser could open \"http://intranet/support?Action=");
    OpenWebSupport(t.program(), "", "");
    t.messages.expect("No web browser could open \"http://intranet/support?Action="
                      "techSupportRequest");
    RequestTechSupport(t.program());
}

TEST(Mail, SendsExactlyTheFilesGiven)
{
    TestProgram t;
    // The attachments go to mail in the order given, including a name with a space.
    SendFileByMail(t.program(), "Master List", {"/tmp/export/list.pdf", "/tmp/export/a b.txt"});
    ASSERT_EQ(t.mail.sent.size(), 1);
    EXPECT_EQ(t.mail.sent[0].subject, "Master List");
    EXPECT_EQ(t.mail.sent[0].attachments,
              QStringList({"/tmp/export/list.pdf", "/tmp/export/a b.txt"}));

    // A mail failure's text is shown as it is, with an exclamation, even when no files are given.
    t.mail.failure = "Unable to create an e-mail: no mail program is configured.";
    t.messages.expect(t.mail.failure);
    SendFileByMail(t.program(), "Master List", {});
    EXPECT_EQ(t.messages.shown().last().icon, MsgIcon::Exclamation);
}

} // namespace
