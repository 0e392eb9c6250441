#include "platform/files/DesktopShellOpener.h"
#include "platform/files/DesktopTrash.h"
#include "tests/support/QtPrinters.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <cstdlib>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

using Result = ShellOpener::Result;

class DesktopOpen : public ::testing::Test
{
protected:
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
    DesktopShellOpener opener{[this](const QUrl &url) {
        launched.append(url);
        return true;
    }};
};

TEST_F(DesktopOpen, HandsOnDocumentsAndRefusesPrograms)
{
    const QString elf = dir.filePath("tool.pdf.bin");
    ASSERT_TRUE(QFile::copy("/bin/true", elf));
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
        EXPECT_EQ(launched.size(), c.result == Result::Opened ? 1 : 0);
    }
}

TEST_F(DesktopOpen, PassesWebAddressesOnly)
{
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
    EXPECT_EQ(launched.size(), 2);
}

TEST_F(DesktopOpen, DesktopWithoutAProgramForTheType)
{
    DesktopShellOpener refusing([](const QUrl &) { return false; });
    EXPECT_EQ(refusing.open(QUrl::fromLocalFile(write("data.xyz", "x"))), Result::NoAssociation);
}

/// The desktop as a program reaches it: it takes every file it is handed, as xdg-open starts
/// whether or not a program for the file's type is found.
class AcceptingDesktop : public QObject
{
    Q_OBJECT
public:
    AcceptingDesktop() { QDesktopServices::setUrlHandler("file", this, "open"); }
    ~AcceptingDesktop() override { QDesktopServices::unsetUrlHandler("file"); }
    Q_INVOKABLE void open(const QUrl &url) { handed.append(url); }
    QList<QUrl> handed;
};

TEST_F(DesktopOpen, TheDesktopMustHaveAProgramForTheFilesType)
{
    // A desktop of its own: the programs it knows and the types they open are in these folders;
    // the types of files are the system's.
    const QString config = dir.filePath("config"), data = dir.filePath("data");
    ASSERT_TRUE(QDir().mkpath(data + "/applications") && QDir().mkpath(config));
    const QString types = QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                                 "mime/packages", QStandardPaths::LocateDirectory);
    ASSERT_FALSE(types.isEmpty());
    ASSERT_TRUE(QFile::link(QFileInfo(types).path(), data + "/mime"));
    for (const char *name : {"XDG_CURRENT_DESKTOP", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID",
                             "MATE_DESKTOP_SESSION_ID", "DESKTOP_SESSION", "XDG_MENU_PREFIX",
                             "DISPLAY", "WAYLAND_DISPLAY"})
        unsetenv(name);
    setenv("XDG_CONFIG_HOME", qPrintable(config), 1);
    setenv("XDG_CONFIG_DIRS", qPrintable(config), 1);
    setenv("XDG_DATA_HOME", qPrintable(data), 1);
    setenv("XDG_DATA_DIRS", qPrintable(data), 1);
    const QString notes = write("notes.txt", "plain text");
    AcceptingDesktop desktop;
    DesktopShellOpener real;

    EXPECT_EQ(real.open(QUrl::fromLocalFile(notes)), Result::NoAssociation);
    EXPECT_EQ(desktop.handed, QList<QUrl>());

    QFile viewer(data + "/applications/viewer.desktop");
    ASSERT_TRUE(viewer.open(QIODevice::WriteOnly));
    viewer.write("[Desktop Entry]\nType=Application\nName=Viewer\nExec=true %f\n"
                 "MimeType=text/plain;\n");
    viewer.close();
    QFile defaults(config + "/mimeapps.list");
    ASSERT_TRUE(defaults.open(QIODevice::WriteOnly));
    defaults.write("[Default Applications]\ntext/plain=viewer.desktop\n");
    defaults.close();
    EXPECT_EQ(real.open(QUrl::fromLocalFile(notes)), Result::Opened);
    EXPECT_EQ(desktop.handed, QList<QUrl>{QUrl::fromLocalFile(notes)});
}

TEST(DesktopTrashTest, ReportsAFileItCannotMove)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath("gone.txt");
    try {
        DesktopTrash().moveToTrash(missing);
        FAIL() << "no error";
    } catch (const std::runtime_error &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(missing)) << e.what();
    }
}

} // namespace

#include "DesktopShellOpenerTest.moc"
