/*
 * Checks DesktopShellOpener's decisions: which local files and web addresses it hands on, which it
 * refuses as programs, missing, unreadable, not files or unsupported, and how it reports a desktop
 * without a program for the type or an opener that fails. The DesktopOpen fixture gives the opener
 * a launch function that records each URL and succeeds, so those tests see only the decision.
 * OwnDesktop instead uses an opener built without one, against private XDG folders and a scripted
 * xdg-open put first on PATH, and restores the environment in TearDown. AcceptingDesktop registers
 * a Qt URL handler, so addresses that reach QDesktopServices can be counted.
 */
#include "platform/files/DesktopShellOpener.h"
#include "tests/support/OtherAccount.h"
#include "tests/support/QtPrinters.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <cstdlib>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Result = ShellOpener::Result;

class DesktopOpen : public ::testing::Test
{
protected:
    // Returns the full path, so a call can stand directly in a case table.
    QString write(const QString &name, const QByteArray &content, bool executable = false) const
    {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        if (executable)
            file.setPermissions(file.permissions() | QFile::ExeOwner | QFile::ExeGroup |
                                QFile::ExeOther);
        return file.fileName();
    }

    QTemporaryDir dir;
    QList<QUrl> launched;
    // Records each URL and reports success; the Failed callback is ignored, so these tests see
    // what would be opened, never how it ends.
    DesktopShellOpener opener{[this](const QUrl &url, const ShellOpener::Failed &) {
        launched.append(url);
        return true;
    }};
};

TEST_F(DesktopOpen, HandsOnDocumentsAndRefusesPrograms)
{
    const QString elf = dir.filePath("tool.pdf.bin");
    // A copy of /bin/true is a binary even though ".pdf" is in its name, so its content, not its
    // name, must mark it a program.
    ASSERT_TRUE(QFile::copy("/bin/true", elf));
    // Execute bits alone decide nothing: report.pdf with every bit set opens, while a script with
    // a #! line is a program with or without them, an MZ header is one without them, and any name
    // ending in .desktop, in either case, is one whatever it holds.
    const struct
    {
        QString path;
        Result result;
    } cases[] = {
        // A document with every execute bit set, as on many network shares, is a document.
        {write("report.pdf", "%PDF-1.4\n", true), Result::Opened},
        {write("notes.txt", "plain text"), Result::Opened},
        {write("Desktop Entry.txt", "[Desktop Entry]\nExec=xterm\n"), Result::Opened},
        {dir.filePath("missing.doc"), Result::FileNotFound},
        {dir.filePath("no folder/missing.doc"), Result::PathNotFound},
        {dir.path(), Result::NotAFile},
        {"/dev/null", Result::NotAFile},
        {elf, Result::Program},
        {write("run.sh", "#!/bin/sh\necho hi\n"), Result::Program},
        {write("run", "#!/bin/sh\necho hi\n", true), Result::Program},
        {write("tool.py", "#!/usr/bin/python3\nprint(1)\n", true), Result::Program},
        {write("setup.exe", QByteArray("MZ\x90\x00\x03\x00", 6)), Result::Program},
        {write("app.desktop", "[Desktop Entry]\nType=Application\nExec=xterm\n"), Result::Program},
        {write("APP.DESKTOP", "not even a launcher"), Result::Program},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        launched.clear();
        EXPECT_EQ(opener.open(QUrl::fromLocalFile(c.path)), c.result);
        // Every refusal must be decided before launching; only an Opened case reaches the launch
        // function, and exactly once.
        EXPECT_EQ(launched.size(), c.result == Result::Opened ? 1 : 0);
    }
}

// A file in a folder that another person keeps private, or that a company's group shares, is
// one the user may not read, not one that is missing; a file he may not read likewise.
TEST_F(DesktopOpen, AFileInAFolderTheUserMayNotEnterIsOneHeMayNotRead)
{
    SKIP_UNLESS_OTHER_ACCOUNTS();
    // Lets the other account enter the temporary folder, so only "private" and secret.txt deny it.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    QDir(dir.path()).mkdir("private");
    const QString revision = dir.filePath("private/WI-06_Rev A.txt");
    write("private/WI-06_Rev A.txt", "A");
    const QString unreadable = write("secret.txt", "not for others");
    // Made owner-only after the file was written into it; the other account can then neither enter
    // nor list it, so even a name absent from it must be NotReadable, not FileNotFound.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.filePath("private")).constData(), 0700), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(unreadable).constData(), 0600), 0);
    const QString missing = dir.filePath("missing.doc");
    // Each result comes back as the enum's number, joined into one line of outcome.text.
    const auto outcome = OtherAccount(61005, 61005).run([&] {
        QStringList results;
        for (const QString &path :
             {revision, dir.filePath("private/gone.txt"), unreadable, missing})
            results << QString::number(int(opener.check(QUrl::fromLocalFile(path))));
        return results.join(' ');
    });
    EXPECT_EQ(outcome.text, QStringList({QString::number(int(Result::NotReadable)),
                                         QString::number(int(Result::NotReadable)),
                                         QString::number(int(Result::NotReadable)),
                                         QString::number(int(Result::FileNotFound))})
                                .join(' '));
}

TEST_F(DesktopOpen, PassesWebAddressesOnly)
{
    // Only http and https reach the launch function; other schemes, a script address and an empty
    // URL are NotSupported.
    const struct
    {
        const char *url;
        Result result;
    } cases[] = {
        {"https://support.example.com/?Action=x", Result::Opened},
        {"http://intranet/help", Result::Opened},
        {"ftp://files.example.com/a.pdf", Result::NotSupported},
        {"javascript:alert(1)", Result::NotSupported},
        {"mailto:someone@example.com", Result::NotSupported},
        {"", Result::NotSupported},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(opener.open(QUrl(c.url)), c.result);
    }
    // One launch per web address in the table.
    EXPECT_EQ(launched.size(), 2);
}

TEST_F(DesktopOpen, DesktopWithoutAProgramForTheType)
{
    // A launch function returning false stands for a desktop that has no program for the type.
    DesktopShellOpener refusing([](const QUrl &, const ShellOpener::Failed &) { return false; });
    EXPECT_EQ(refusing.open(QUrl::fromLocalFile(write("data.xyz", "x"))), Result::NoAssociation);
}

/// The desktop as a program reaches it: it takes every address of its scheme it is handed, as
/// xdg-open starts whether or not a program for the file's type, or a browser, is found.
class AcceptingDesktop : public QObject
{
    Q_OBJECT
public:
    // Sends every URL of the scheme that reaches QDesktopServices to this object's open; the
    // destructor unregisters it so later tests get the usual handling.
    explicit AcceptingDesktop(const QString &scheme) : m_scheme(scheme)
    {
        QDesktopServices::setUrlHandler(m_scheme, this, "open");
    }
    ~AcceptingDesktop() override { QDesktopServices::unsetUrlHandler(m_scheme); }
    // Q_INVOKABLE lets setUrlHandler call it by the name "open".
    Q_INVOKABLE void open(const QUrl &url) { handed.append(url); }
    QList<QUrl> handed;

private:
    QString m_scheme;
};

/// A desktop of its own: the programs it knows and the types they open are in folders of the
/// test; the types of files are the system's.
class OwnDesktop : public DesktopOpen
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(data + "/applications") && QDir().mkpath(config));
        const QString types = QStandardPaths::locate(
            QStandardPaths::GenericDataLocation, "mime/packages", QStandardPaths::LocateDirectory);
        ASSERT_FALSE(types.isEmpty());
        // Links the system's mime folder, the parent of mime/packages, into the private data
        // folder: file types stay known while programs and defaults come only from the test.
        ASSERT_TRUE(QFile::link(QFileInfo(types).path(), data + "/mime"));
        // Clears the desktop and display variables so no session-specific way of opening is
        // chosen; only those that were set are saved, so TearDown unsets the rest.
        for (const char *name : changedEnvironment) {
            if (qEnvironmentVariableIsSet(name))
                saved.insert(name, qgetenv(name));
            qunsetenv(name);
        }
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(config));
        qputenv("XDG_DATA_HOME", QFile::encodeName(data));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(data));
    }

    void TearDown() override
    {
        // PATH is put back from the value taken at construction, since useOpener may have
        // prepended bin.
        qputenv("PATH", path);
        for (const char *name : changedEnvironment) {
            if (saved.contains(name))
                qputenv(name, saved.value(name));
            else
                qunsetenv(name);
        }
    }

    /// Makes the desktop's opener a script of the test's own that runs `script`, with the file
    /// as "$1".
    void useOpener(const QString &script)
    {
        ASSERT_TRUE(QDir().mkpath(bin));
        QFile opener(bin + "/xdg-open");
        ASSERT_TRUE(opener.open(QIODevice::WriteOnly | QIODevice::Truncate));
        opener.write(("#!/bin/sh\n" + script + "\n").toUtf8());
        opener.close();
        opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Prepends bin only once, so calls in a loop do not stack copies and the test's xdg-open
        // is found first.
        if (!qgetenv("PATH").startsWith(QFile::encodeName(bin)))
            qputenv("PATH", QFile::encodeName(bin) + ':' + qgetenv("PATH"));
    }

    /// Makes `program` the desktop's program for `type`.
    void setDefault(const QString &program, const QString &type) const
    {
        QFile entry(data + "/applications/" + program + ".desktop");
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write(("[Desktop Entry]\nType=Application\nName=" + program +
                     "\nExec=true %u\nMimeType=" + type + ";\n")
                        .toUtf8());
        entry.close();
        // mimeapps.list is overwritten, so only the last setDefault is a default.
        QFile defaults(config + "/mimeapps.list");
        ASSERT_TRUE(defaults.open(QIODevice::WriteOnly));
        defaults.write(("[Default Applications]\n" + type + "=" + program + ".desktop\n").toUtf8());
        defaults.close();
    }

    static constexpr const char *changedEnvironment[] = {"XDG_CURRENT_DESKTOP",
                                                         "KDE_FULL_SESSION",
                                                         "GNOME_DESKTOP_SESSION_ID",
                                                         "MATE_DESKTOP_SESSION_ID",
                                                         "DESKTOP_SESSION",
                                                         "XDG_MENU_PREFIX",
                                                         "DISPLAY",
                                                         "WAYLAND_DISPLAY",
                                                         "BROWSER",
                                                         "XDG_CONFIG_HOME",
                                                         "XDG_CONFIG_DIRS",
                                                         "XDG_DATA_HOME",
                                                         "XDG_DATA_DIRS"};
    QMap<QByteArray, QByteArray> saved;
    // Taken when the fixture is built, before SetUp or useOpener change anything.
    const QByteArray path = qgetenv("PATH");
    const QString config = dir.filePath("config"), data = dir.filePath("data"),
                  bin = dir.filePath("bin");
    // Built without a launch function; its opens reach the scripted xdg-open, as the first
    // OwnDesktop test shows.
    DesktopShellOpener real;
};

TEST_F(OwnDesktop, TheDesktopMustHaveAProgramForTheFilesType)
{
    const QString notes = write("notes.txt", "plain text");
    const QString handed = dir.filePath("handed");
    // The script writes the path it was given to "handed", so the test can see what the opener
    // received.
    useOpener("printf '%s' \"$1\" > '" + handed + "'");

    // With no program for text/plain, open refuses before running the opener, so "handed" is never
    // written.
    EXPECT_EQ(real.open(QUrl::fromLocalFile(notes)), Result::NoAssociation);
    EXPECT_FALSE(QFile::exists(handed));

    setDefault("viewer", "text/plain");
    EXPECT_EQ(real.open(QUrl::fromLocalFile(notes)), Result::Opened);
    // The opener runs apart from open, so the test waits up to five seconds for its output.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(handed).size() > 0; }, 5000));
    QFile file(handed);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromLocal8Bit(file.readAll()), notes);
}

// The desktop's opener may find no way to show the file only once it ran (the type's program
// needs a terminal the desktop lacks): its failure is told with its exit status and what it
// wrote. An opener that ends well, or runs on (it waits for the file's program), tells nothing.
TEST_F(OwnDesktop, AnOpenerThatFailsIsToldWithItsStatusAndErrors)
{
    setDefault("viewer", "text/plain");
    const QUrl notes = QUrl::fromLocalFile(write("notes.txt", "plain text"));
    const struct
    {
        QString script;
        QString told;
    } cases[] = {
        {"echo 'x-terminal-emulator: not found' >&2; exit 4",
         "the desktop's opener xdg-open ended with status 4: x-terminal-emulator: not found"},
        {"echo 'first' >&2; echo 'second' >&2; kill -9 $$",
         "the desktop's opener xdg-open ended on signal 9: first; second"},
        {"exit 0", ""},
        {"sleep 3", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.script.toStdString());
        useOpener(c.script);
        QStringList told;
        // open returns Opened in every case; a failure arrives later, through the callback.
        EXPECT_EQ(real.open(notes, [&](const QString &why) { told << why; }), Result::Opened);
        if (c.told.isEmpty()) {
            // Waits a second so a late report would still be caught.
            QTest::qWait(1000);
            EXPECT_EQ(told, QStringList());
        } else {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !told.isEmpty(); }, 5000));
            EXPECT_EQ(told, QStringList{c.told});
        }
    }
}

TEST_F(OwnDesktop, TheDesktopMustHaveABrowserForAWebAddress)
{
    // Either program would act as a default browser and make the first NoAssociation wrong.
    if (!QStandardPaths::findExecutable("x-www-browser").isEmpty() ||
        !QStandardPaths::findExecutable("www-browser").isEmpty())
        GTEST_SKIP() << "this machine has a default web browser (x-www-browser or www-browser)";
    const QUrl page("https://support.example.com/");
    AcceptingDesktop desktop("https");

    // No program for the scheme and no BROWSER: refused, and nothing reaches QDesktopServices.
    EXPECT_EQ(real.open(page), Result::NoAssociation);
    EXPECT_EQ(desktop.handed, QList<QUrl>());

    setDefault("browser", "x-scheme-handler/https");
    EXPECT_EQ(real.open(page), Result::Opened);
    // Without a program for the scheme, the browser the user chose.
    ASSERT_TRUE(QFile::remove(config + "/mimeapps.list") &&
                QFile::remove(data + "/applications/browser.desktop"));
    EXPECT_EQ(real.open(page), Result::NoAssociation);
    // With no program for the scheme, a browser named in BROWSER is enough.
    qputenv("BROWSER", "lynx");
    EXPECT_EQ(real.open(page), Result::Opened);
    // One address from each Opened call above.
    EXPECT_EQ(desktop.handed, (QList<QUrl>{page, page}));
}

} // namespace

#include "DesktopShellOpenerTest.moc"
