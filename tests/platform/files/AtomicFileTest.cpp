/*
 * Checks that files::AtomicFile keeps the earlier file untouched until commit, then puts the new
 * content in its place with the earlier file's mode and, for root, its group. Each test works in
 * its own temporary folder or a FullFileSystem and compares the folder's entries afterwards, so a
 * leftover temporary file is caught. failureOf turns a thrown FileError into its description, so
 * whole messages can be compared and an empty string means nothing was thrown.
 */
#include "platform/files/AtomicFile.h"
#include "platform/files/FileError.h"
#include "tests/support/FullFileSystem.h"
#include "tests/support/OtherAccount.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Uses ASSERTs, so a failure returns only from this helper; the calling test runs on.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(content), content.size());
}

// Uses EXPECT because gtest's ASSERT cannot return from a function with a value; a file that
// cannot be opened yields an empty array after the recorded failure.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

QStringList entriesOf(const QString &folder)
{
    // Hidden entries are included so a dot-named temporary such as ".ML.htm.writing…" is seen, and
    // sorting by name makes lists comparable whatever order the folder returns.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

/// The description of the FileError that `commit` throws; empty when it throws none.
template <typename Run> QString failureOf(Run run)
{
    try {
        run();
    } catch (const FileError &error) {
        return error.description();
    }
    // Reached when run returns normally; the empty result fails any comparison with an expected
    // message, which catches a missing throw.
    return {};
}

TEST(AtomicFile, TakesThePlaceOfTheFileOnlyAtCommitWithItsAccess)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("list.txt");
    writeFile(path, "earlier");
    // Mode 0640 differs from a usual umask's result, so finding it after commit shows the earlier
    // file's mode was carried over.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    // Only root may give the file another group, so the group check below is limited to root as
    // well.
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 0, 65534), 0);
    }
    {
        files::AtomicFile file(path);
        ASSERT_EQ(file.write("later"), 5);
        // Before commit, write must not have touched the target.
        EXPECT_EQ(readFile(path), "earlier");
        file.commit();
        EXPECT_EQ(readFile(path), "later");
    }
    struct stat status = {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    if (root) {
        EXPECT_EQ(status.st_gid, 65534u);
    }
    // Only the target remains, so commit used up whatever held the new content.
    EXPECT_EQ(entriesOf(dir.path()), QStringList{"list.txt"});

    // Uncommitted, it leaves the earlier file, or none, and nothing of its own.
    const QString fresh = dir.filePath("fresh.txt");
    // Each AtomicFile is destroyed at the end of its iteration without commit, once for an
    // existing target and once for one that never existed.
    for (const QString &target : {path, fresh}) {
        files::AtomicFile file(target);
        file.write("dropped");
    }
    EXPECT_EQ(readFile(path), "later");
    EXPECT_EQ(entriesOf(dir.path()), QStringList{"list.txt"});
}

// A program killed while it writes leaves nothing beside the file; one whose file system needs
// a name for the file being written leaves it locked, and the next writer of the same file
// removes it once no writer holds it.
// A file another account left that this one may not write (an export saved with its owner's
// umask) is kept, and the refusal names its owner and the ways on, not only "Permission denied".
TEST(AtomicFile, AFileOfAnotherAccountIsKeptAndItsOwnerNamed)
{
    SKIP_UNLESS_OTHER_ACCOUNTS();
    QTemporaryDir dir;
    OtherAccount::shareFolder(dir.path(), 61520);
    const QString path = dir.filePath("Export.htm");
    writeFile(path, "theirs");
    const QByteArray name = QFile::encodeName(path);
    // The file belongs to account 61521, and 0644 gives no other account write access to it; the
    // writer below runs as 61522.
    ASSERT_EQ(::chown(name.constData(), 61521, 61521), 0);
    ASSERT_EQ(::chmod(name.constData(), 0644), 0);
    // The write and commit run under the other account, and the refusal comes back as
    // outcome.text.
    const OtherAccount::Outcome outcome = OtherAccount(61522, 61522, {61520}).run([&] {
        return failureOf([&] {
            files::AtomicFile file(path);
            file.write("mine");
            file.commit();
        });
    });
    ASSERT_TRUE(outcome.succeeded()) << outcome.text.toStdString();
    EXPECT_EQ(outcome.text, "You may not change the file \"" + path +
                                "\": it belongs to the account numbered 61521, which did not let "
                                "others write it. Ask its owner or the administrator to let your "
                                "account write it, or choose another name. The earlier file was "
                                "kept.");
    EXPECT_EQ(readFile(path), "theirs");
    EXPECT_EQ(entriesOf(dir.path()), QStringList{"Export.htm"});
}

TEST(AtomicFile, AProgramKilledWhileItWritesLeavesNothingBehindForGood)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("ML.htm");
    writeFile(path, "earlier");
    // Flushes stdio before fork so buffered output is not written twice, by parent and child.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child writes 200000 bytes, more than the buffer holds, then dies by SIGKILL, so no
    // destructor or handler gets to clean up.
    if (child == 0) {
        files::AtomicFile file(path);
        file.write(QByteArray(200000, 'x'));
        ::raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(entriesOf(dir.path()), QStringList{"ML.htm"});

    // As a file system without files that have no name leaves them.
    const QString stale = dir.filePath(".ML.htm.writing8d541055");
    // Two leftovers named as a writer's temporaries: the first unlocked, which the next writer
    // should remove, the second held by a write lock, standing for a writer still at work.
    const QString held = dir.filePath(".ML.htm.writing1234abcd");
    writeFile(stale, QByteArray(77000, 'x'));
    writeFile(held, "a writer's");
    const int writer = ::open(QFile::encodeName(held).constData(), O_RDWR);
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    // An open-file-description lock conflicts even with locks taken through another descriptor in
    // the same process, which a classic process-associated lock would not.
    ASSERT_EQ(::fcntl(writer, F_OFD_SETLK, &lock), 0);
    {
        files::AtomicFile file(path);
        file.write("later");
        file.commit();
    }
    ::close(writer);
    EXPECT_EQ(readFile(path), "later");
    // The unlocked leftover is gone; the locked one survives.
    EXPECT_EQ(entriesOf(dir.path()), (QStringList{".ML.htm.writing1234abcd", "ML.htm"}));
}

TEST(AtomicFile, AFullDiskKeepsTheEarlierFileAndSaysWhy)
{
    FullFileSystem disk;
    if (!disk.ok())
        GTEST_SKIP() << disk.skipReason().toStdString();
    const QString earlier = disk.filePath("earlier.txt");
    const QString fresh = disk.filePath("fresh.txt");
    writeFile(earlier, "kept");
    disk.fill();
    // Taken right after filling; every failed attempt below must leave exactly these entries.
    const QStringList entries = entriesOf(disk.filePath({}));
    const struct
    {
        const char *name;
        qsizetype size;
    } sizes[] = {{"held in the buffer until the commit", 10}, {"larger than the buffer", 200000}};
    for (const auto &size : sizes) {
        SCOPED_TRACE(size.name);
        for (const QString &path : {earlier, fresh}) {
            const QString expected =
                "Cannot write \"" + path + "\": No space left on device. " +
                (path == earlier ? "The earlier file was kept." : "Nothing was written.");
            QString told;
            EXPECT_EQ(failureOf([&] {
                          files::AtomicFile file(path);
                          // errorString is recorded when write fails; commit is still called and
                          // must throw the same message.
                          if (file.write(QByteArray(size.size, 'x')) < 0)
                              told = file.errorString();
                          file.commit();
                      }),
                      expected);
            if (size.size > 10) {
                EXPECT_EQ(told, expected) << "a write that fails says so itself";
            }
            EXPECT_EQ(entriesOf(disk.filePath({})), entries);
        }
        EXPECT_EQ(readFile(earlier), "kept");
    }
}

// A writer that writes the file by name (a printer) keeps its failures to itself: the commit
// knows the file whole by its last bytes.
TEST(AtomicFile, AFileWrittenByNameTakesThePlaceOnlyWhenItEndsAsItsWriterEndsIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("printed.pdf");
    writeFile(path, "earlier");
    EXPECT_EQ(failureOf([&] {
                  files::AtomicFile file(path);
                  // Writes the temporary path by name, bypassing AtomicFile's own write, as an
                  // outside program would.
                  writeFile(file.temporaryPath(), "%PDF-1.4 cut short");
                  // The content does not end with "%%EOF\n", so commit refuses it as incomplete
                  // and keeps the earlier file.
                  file.commit("%%EOF\n");
              }),
              "Cannot write \"" + path +
                  "\": the file was left incomplete. The earlier file was kept.");
    EXPECT_EQ(readFile(path), "earlier");
    {
        files::AtomicFile file(path);
        writeFile(file.temporaryPath(), "%PDF-1.4 whole\n%%EOF\n");
        file.commit("%%EOF\n");
    }
    EXPECT_EQ(readFile(path), "%PDF-1.4 whole\n%%EOF\n");
    EXPECT_EQ(entriesOf(dir.path()), QStringList{"printed.pdf"});

    // On a full disk the reason is the file system's.
    FullFileSystem disk;
    if (!disk.ok())
        GTEST_SKIP() << disk.skipReason().toStdString();
    const QString full = disk.filePath("printed.pdf");
    writeFile(full, "earlier");
    disk.fill();
    EXPECT_EQ(failureOf([&] {
                  files::AtomicFile file(full);
                  QFile printer(file.temporaryPath());
                  // An ASSERT here returns only from the lambda, so failureOf would return empty
                  // and the comparison below would fail.
                  ASSERT_TRUE(printer.open(QIODevice::WriteOnly | QIODevice::Truncate));
                  // The printer's write result goes unchecked; commit must still name the full
                  // disk rather than an incomplete file.
                  printer.write(QByteArray(50000, 'p') + "%%EOF\n");
                  printer.close();
                  file.commit("%%EOF\n");
              }),
              "Cannot write \"" + full + "\": No space left on device. The earlier file was kept.");
    EXPECT_EQ(readFile(full), "earlier");
}

} // namespace
