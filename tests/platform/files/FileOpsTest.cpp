#include "platform/files/FileOps.h"
#include "platform/files/FileError.h"
#include "platform/files/FileReplacement.h"
#include "tests/dbadmin/SystemCallFilter.h"
#include "tests/support/UnwritableFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

class FileOps : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return dir.filePath(name); }

    QString write(const QString &name, const QByteArray &content) const
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return file.fileName();
    }

    static mode_t modeOf(const QString &file)
    {
        struct stat status = {};
        EXPECT_EQ(::stat(QFile::encodeName(file).constData(), &status), 0) << file.toStdString();
        return status.st_mode & 07777;
    }

    static QByteArray read(const QString &file)
    {
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        return f.readAll();
    }

    /// A folder `name` of the process's group that gives it reading and writing and its
    /// group to new files (set-group-ID), as a company's folder of documents does.
    QString companyFolder(const QString &name) const
    {
        const QString folder = path(name);
        EXPECT_TRUE(QDir().mkpath(folder));
        EXPECT_EQ(::chmod(QFile::encodeName(folder).constData(), 02770), 0);
        return folder;
    }

    QStringList entries() const
    {
        return QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden);
    }

    /// Runs `operation`, expecting a FileError whose description names `path`.
    template <typename Operation> static QString errorOf(Operation operation, const QString &path)
    {
        try {
            operation();
        } catch (const FileError &e) {
            EXPECT_TRUE(e.description().contains(path)) << e.what();
            return e.description();
        }
        ADD_FAILURE() << "no FileError";
        return {};
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(FileOps, IsSameFileSeesThroughSpellingsAndLinks)
{
    const QString a = write("a.txt", "same");
    write("b.txt", "same");
    QDir(dir.path()).mkdir("sub");
    ASSERT_TRUE(QFile::link(a, path("sym.txt")));
    ASSERT_EQ(::link(QFile::encodeName(a).constData(), QFile::encodeName(path("hard.txt"))), 0);

    EXPECT_TRUE(files::isSameFile(a, a));
    EXPECT_TRUE(files::isSameFile(a, path("sub/../a.txt")));
    EXPECT_TRUE(files::isSameFile(a, path("./a.txt")));
    EXPECT_TRUE(files::isSameFile(a, path("sym.txt")));
    EXPECT_TRUE(files::isSameFile(path("hard.txt"), a));
    EXPECT_FALSE(files::isSameFile(a, path("b.txt")));
    EXPECT_FALSE(files::isSameFile(a, path("missing.txt")));
    EXPECT_TRUE(files::isSameFile(path("missing.txt"), path("sub/../missing.txt")));
    EXPECT_FALSE(files::isSameFile(path("missing.txt"), path("other.txt")));
}

TEST_F(FileOps, CopyFileCopiesAndOverwritesOnlyWhenAsked)
{
    const QString src = write("src.txt", "new");
    files::copyFile(src, path("fresh.txt"), false, {});
    EXPECT_EQ(read(path("fresh.txt")), "new");

    const QString dst = write("dst.txt", "old");
    const QString message = errorOf([&] { files::copyFile(src, dst, false, {}); }, dst);
    EXPECT_TRUE(message.contains("File exists")) << message.toStdString();
    EXPECT_EQ(read(dst), "old");

    files::copyFile(src, dst, true, {});
    EXPECT_EQ(read(dst), "new");
    EXPECT_EQ(read(src), "new");
}

TEST_F(FileOps, CopyOntoItselfIsRefusedUnderEverySpelling)
{
    const QString a = write("a.txt", "keep me");
    ASSERT_TRUE(QFile::link(a, path("sym.txt")));
    ASSERT_EQ(::link(QFile::encodeName(a).constData(), QFile::encodeName(path("hard.txt"))), 0);

    for (const QString &other : {a, path("./a.txt"), path("sym.txt"), path("hard.txt")}) {
        SCOPED_TRACE(other.toStdString());
        const QString message = errorOf([&] { files::copyFile(a, other, true, {}); }, other);
        EXPECT_TRUE(message.contains("same file")) << message.toStdString();
        errorOf([&] { files::replaceFileAtomically(other, a, {}); }, a);
        EXPECT_EQ(read(a), "keep me");
    }
}

TEST_F(FileOps, ReplaceKeepsTheDestinationsPermissions)
{
    const QString src = write("src.txt", QByteArray(200 * 1024, 'x'));
    const QString dst = write("dst.txt", "old");
    const auto permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(dst, permissions));

    files::replaceFileAtomically(src, dst, {});
    EXPECT_EQ(read(dst), QByteArray(200 * 1024, 'x'));
    EXPECT_EQ(QFile::permissions(dst) & 0x7077, permissions);
    EXPECT_EQ(entries(), QStringList({"dst.txt", "src.txt"}));
}

TEST_F(FileOps, FailedReplaceLeavesTheDestinationIntact)
{
    const QString dst = write("dst.txt", "old");

    // Opens, then fails on the first read: the temporary copy already exists at that point.
    const QString unreadable = QStringLiteral("/proc/self/mem");
    const QString message =
        errorOf([&] { files::replaceFileAtomically(unreadable, dst, {}); }, unreadable);
    EXPECT_TRUE(message.contains("Input/output error")) << message.toStdString();

    const QString missing = path("missing.txt");
    errorOf([&] { files::replaceFileAtomically(missing, dst, {}); }, missing);
    errorOf([&] { files::copyFile(missing, dst, true, {}); }, missing);
    errorOf([&] { files::replaceFileAtomically(dir.path(), dst, {}); }, dir.path());

    files::setReadOnly(dst, true);
    const QString src = write("src.txt", "new");
    errorOf([&] { files::replaceFileAtomically(src, dst, {}); }, dst);

    EXPECT_EQ(read(dst), "old");
    EXPECT_EQ(entries(), QStringList({"dst.txt", "src.txt"}));
}

TEST_F(FileOps, ReplaceIntoAMissingFolderFails)
{
    const QString src = write("src.txt", "new");
    const QString dst = path("no/such/folder/dst.txt");
    errorOf([&] { files::replaceFileAtomically(src, dst, {}); }, dst);
    EXPECT_FALSE(QFile::exists(dst));
}

// The company's folder of documents copied without its access: its files may be written, the
// folder not. A file written whole there is refused naming the folder, which is what refuses,
// and what to change; the file stays as it was.
TEST_F(FileOps, AFolderThatRefusesTheCopyIsNamedNotTheFile)
{
    const QString docs = companyFolder("docs");
    const QString target = docs + "/FO-00290.txt";
    QFile::copy(write("old.txt", "old"), target);
    const QString src = write("src.txt", "new");
    const UnwritableFile folder(docs);
    if (!folder.ok())
        GTEST_SKIP() << "this system does not let a test make a folder unwritable";
    const QString message = errorOf([&] { files::replaceFileAtomically(src, target, {}); }, target);
    EXPECT_TRUE(message.contains("your account may not make files in its folder \"" + docs + "\""))
        << message.toStdString();
    EXPECT_TRUE(message.contains("chmod 2770")) << message.toStdString();
    EXPECT_EQ(read(target), "old");
}

// Setting and clearing the attribute gives back exactly the write permissions it took, so a
// file shared with its group stays shared; a file marked before the permissions taken were
// recorded gets its owner's back.
TEST_F(FileOps, ReadOnlyAttribute)
{
    const struct
    {
        mode_t before, readOnly;
    } cases[] = {{0660, 0440}, {0644, 0444}, {0600, 0400}, {0666, 0444}, {0640, 0440}};
    const QString file = write("a.txt", "x");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.before);
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), c.before), 0);
        EXPECT_FALSE(files::isReadOnly(file));
        files::setReadOnly(file, true);
        EXPECT_TRUE(files::isReadOnly(file));
        EXPECT_EQ(modeOf(file), c.readOnly);
        files::setReadOnly(file, true);
        EXPECT_EQ(modeOf(file), c.readOnly);
        files::setReadOnly(file, false);
        EXPECT_FALSE(files::isReadOnly(file));
        EXPECT_EQ(modeOf(file), c.before);
        EXPECT_EQ(read(file), "x");
    }

    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0440), 0);
    files::setReadOnly(file, false);
    EXPECT_EQ(modeOf(file), 0640u);
    // In the company's folder the group that reads such a file writes it again too.
    const QString shared = companyFolder("company");
    for (const auto &[readOnly, writable] : {std::pair{0440u, 0660u}, {0400u, 0600u}}) {
        SCOPED_TRACE(readOnly);
        const QString copy = shared + "/a.txt";
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(file, copy));
        ASSERT_EQ(::chmod(QFile::encodeName(copy).constData(), readOnly), 0);
        files::setReadOnly(copy, false);
        EXPECT_EQ(modeOf(copy), writable);
    }

    const QString missing = path("missing.txt");
    errorOf([&] { files::isReadOnly(missing); }, missing);
    errorOf([&] { files::setReadOnly(missing, true); }, missing);
}

// Files written for others take the access of the file they replace, or, when new, of the
// file named for it, whatever the umask; with none named, the umask's.
TEST_F(FileOps, ACopyTakesTheAccessOfTheFileItReplacesOrOfTheOneNamed)
{
    const QString src = write("src.txt", "new");
    const QString like = write("like.tdb", "database");
    ASSERT_EQ(::chmod(QFile::encodeName(src).constData(), 0604), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(like).constData(), 0660), 0);
    const struct
    {
        const char *name;
        mode_t umask;
        mode_t replaced; // 0: no file to replace
        QString newLike;
        mode_t expected;
    } cases[] = {
        {"new, like the database, umask 077", 077, 0, like, 0660},
        {"new, like the database, umask 022", 022, 0, like, 0660},
        {"new, like the source", 077, 0, src, 0604},
        {"new, the user's own, umask 077", 077, 0, {}, 0600},
        {"new, the user's own, umask 022", 022, 0, {}, 0644},
        {"replaced, umask 077", 077, 0664, like, 0664},
        {"replaced, umask 022", 022, 0660, {}, 0660},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString dst = path("dst.txt");
        QFile::remove(dst);
        if (c.replaced) {
            write("dst.txt", "old");
            ASSERT_EQ(::chmod(QFile::encodeName(dst).constData(), c.replaced), 0);
        }
        const mode_t umask = ::umask(c.umask);
        files::copyFile(src, dst, true, c.newLike);
        ::umask(umask);
        EXPECT_EQ(read(dst), "new");
        EXPECT_EQ(modeOf(dst), c.expected);
    }
    const QString missing = path("missing.tdb");
    errorOf([&] { files::copyFile(src, path("other.txt"), false, missing); }, missing);
    EXPECT_FALSE(QFile::exists(path("other.txt")));
}

// A copy for editing has its source's access without the read-only mark that opening the source
// set; the group may write it in the company's folder, whatever the umask. A file it replaces
// keeps its access.
TEST_F(FileOps, ACopyForEditingTakesItsSourcesAccessWithoutTheReadOnlyMark)
{
    const QString shared = companyFolder("company");
    const QString src = shared + "/doc.txt";
    QFile::copy(write("doc.txt", "current"), src);
    ASSERT_EQ(::chmod(QFile::encodeName(src).constData(), 0660), 0);
    files::setReadOnly(src, true); // as opening it for reading marks it
    ASSERT_EQ(modeOf(src), 0440u);
    const QString open = path("open");
    ASSERT_TRUE(QDir().mkpath(open));
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0755), 0);
    const struct
    {
        const char *name;
        QString dst;
        mode_t umask;
        mode_t replaced; // 0: no file to replace
        mode_t expected;
    } cases[] = {
        {"company folder, umask 077", shared + "/copy.txt", 077, 0, 0660},
        {"company folder, umask 022", shared + "/copy.txt", 022, 0, 0660},
        {"company folder, replaced", shared + "/copy.txt", 077, 0640, 0640},
        {"open folder, umask 077", open + "/copy.txt", 077, 0, 0660},
        {"open folder, umask 022", open + "/copy.txt", 022, 0, 0660},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(c.dst);
        if (c.replaced) {
            QFile::copy(path("doc.txt"), c.dst);
            ASSERT_EQ(::chmod(QFile::encodeName(c.dst).constData(), c.replaced), 0);
        }
        const mode_t umask = ::umask(c.umask);
        files::copyForEditing(src, c.dst, true);
        ::umask(umask);
        EXPECT_EQ(read(c.dst), "current");
        EXPECT_EQ(modeOf(c.dst), c.expected);
    }
    errorOf([&] { files::copyForEditing(src, shared + "/copy.txt", false); }, shared + "/copy.txt");
}

// A file that another account puts in place of one it does not own gives the file's group what
// the owner had, so that the owner, a member of the group, keeps his access.
TEST(FileAccess, AnotherOwnerGivesTheGroupWhatTheOwnerHad)
{
    const auto status = [](uid_t owner, gid_t group, mode_t mode) {
        struct stat s = {};
        s.st_uid = owner;
        s.st_gid = group;
        s.st_mode = S_IFREG | mode;
        return s;
    };
    constexpr uid_t ann = 1001;
    constexpr uid_t ben = 1002;
    constexpr gid_t company = 100;
    const struct
    {
        const char *name;
        struct stat made;
        mode_t mode;
        mode_t expected;
    } cases[] = {
        {"the same owner keeps the mode", status(ann, company, 0600), 0644, 0644},
        {"another owner, same group, 0644", status(ben, company, 0600), 0644, 0664},
        {"another owner, same group, 0600", status(ben, company, 0600), 0600, 0660},
        {"another owner, read-only mark", status(ben, company, 0600), 0444, 0444},
        {"another owner, executable", status(ben, company, 0600), 0750, 0770},
        {"another owner and group: nothing to give", status(ben, ben, 0600), 0644, 0644},
    };
    for (const auto &c : cases)
        EXPECT_EQ(files::modeKeepingOwnersAccess(status(ann, company, c.mode), c.made), c.expected)
            << c.name;
}

// sshfs tells a change of owner that the server refuses as "permission denied" (EACCES), where a
// disk says "operation not permitted": a file (a compacted database) that may not take the
// owner of the one it replaces takes the rest of its access all the same.
TEST_F(FileOps, AFileThatMayNotTakeItsOwnerThroughSshfsKeepsTheRestOfTheAccess)
{
    if (!SystemCallFilter::supported())
        GTEST_SKIP() << "this system does not let a test refuse system calls";
    const QString like = write("like.tdb", "database");
    const QString made = write("made.tdb", "compacted");
    ASSERT_EQ(::chmod(QFile::encodeName(like).constData(), 0660), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(made).constData(), 0600), 0);
    struct stat original = {};
    ASSERT_EQ(::stat(QFile::encodeName(like).constData(), &original), 0);
    original.st_uid += 4242; // another account's
    const QString thrown = SystemCallFilter::failureInChild(
        {SYS_fchown}, EACCES, [&](const std::function<void()> &failFromHere) {
            const int fd = ::open(QFile::encodeName(made).constData(), O_RDONLY | O_CLOEXEC);
            failFromHere();
            files::keepAccess(fd, original, like, made);
            ::close(fd);
        });
    EXPECT_TRUE(thrown.isEmpty()) << thrown.toStdString();
    EXPECT_EQ(modeOf(made), 0660u);
}

TEST_F(FileOps, AReplacementTouchesTheTargetOnlyWhenPutInPlace)
{
    const QString src = write("new.txt", "new");
    const QString dst = write("doc.txt", "old");
    {
        files::FileReplacement replacement(src, dst);
        EXPECT_EQ(read(dst), "old");
        // The copy waits beside the target, under a name file choosers do not show.
        EXPECT_EQ(entries().size(), 3);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"doc.txt", "new.txt"}));
        EXPECT_EQ(read(replacement.temporary()), "new");
        replacement.putInPlace();
        EXPECT_EQ(read(dst), "new");
        replacement.undo();
        EXPECT_EQ(read(dst), "old");
    }
    EXPECT_EQ(entries(), (QStringList{"doc.txt", "new.txt"}));

    // Put in place and not finished when it goes: the old file comes back.
    {
        files::FileReplacement replacement(src, dst);
        replacement.putInPlace();
    }
    EXPECT_EQ(read(dst), "old");
    EXPECT_EQ(entries(), (QStringList{"doc.txt", "new.txt"}));

    files::FileReplacement replacement(src, dst);
    replacement.putInPlace();
    replacement.finish();
    EXPECT_EQ(read(dst), "new");
    EXPECT_EQ(entries(), (QStringList{"doc.txt", "new.txt"}));
}

// Earlier versions named the waiting copy after the target without the dot: such a copy left by
// an interrupted replacement still tells that the target was never replaced.
TEST_F(FileOps, AnInterruptedReplacementOfAnEarlierVersionLeavesTheTargetAsItWas)
{
    const QString dst = write("doc.txt", "old");
    write("doc.txt.tmp1a2b", "new");
    write("doc.txt.old1a2b", ""); // the kept name reserved, nothing kept yet
    files::FileReplacement::settleInterrupted(dst, "1a2b", true, false);
    EXPECT_EQ(read(dst), "old");
    EXPECT_EQ(entries(), QStringList{"doc.txt"});
}

TEST_F(FileOps, AReplacementOfNoFileUndoesByRemovingIt)
{
    const QString src = write("new.txt", "new");
    const QString dst = path("fresh.txt");
    files::FileReplacement replacement(src, dst);
    replacement.putInPlace();
    EXPECT_EQ(read(dst), "new");
    replacement.undo();
    EXPECT_FALSE(QFile::exists(dst));
}

// Cleared, the attribute gives back what it took: a document shared with its group stays so.
TEST_F(FileOps, AReplacementKeepsOrClearsTheReadOnlyAttribute)
{
    const QString src = write("new.txt", "new");
    for (const auto permissions : {files::FileReplacement::Permissions::Replaced,
                                   files::FileReplacement::Permissions::ReplacedWritable}) {
        const QString dst = write("doc.txt", "old");
        ASSERT_EQ(::chmod(QFile::encodeName(dst).constData(), 0660), 0);
        files::setReadOnly(dst, true);
        files::FileReplacement replacement(src, dst, permissions);
        replacement.putInPlace();
        replacement.finish();
        EXPECT_EQ(read(dst), "new");
        EXPECT_EQ(modeOf(dst),
                  permissions == files::FileReplacement::Permissions::Replaced ? 0440u : 0660u);
        files::setReadOnly(dst, false);
    }
}

TEST_F(FileOps, AFailedReplacementLeavesTheTargetAndNoCopy)
{
    const QString dst = write("doc.txt", "old");
    errorOf([&] { files::FileReplacement{path("missing.txt"), dst}; }, path("missing.txt"));
    errorOf([&] { files::FileReplacement{dst, path("./doc.txt")}; }, path("./doc.txt"));
    // Nobody creates files in /proc.
    errorOf([&] { files::FileReplacement{dst, "/proc/version"}; }, "/proc/version");
    EXPECT_EQ(read(dst), "old");
    EXPECT_EQ(entries(), QStringList{"doc.txt"});
}

// A target that is a symbolic link stays one: the file it leads to, through a relative or an
// absolute link or a chain of them, is replaced and put back, with nothing left beside either.
TEST_F(FileOps, AReplacementThroughALinkReplacesTheFileItLeadsTo)
{
    QDir(dir.path()).mkdir("files");
    const QString src = write("new.txt", "new");
    const QString doc = path("files/doc.txt");
    ASSERT_TRUE(QFile::link("files/doc.txt", path("relative.lnk")));
    ASSERT_TRUE(QFile::link(doc, path("absolute.lnk")));
    ASSERT_TRUE(QFile::link("relative.lnk", path("chain.lnk")));
    ASSERT_TRUE(QFile::link("files/fresh.txt", path("nowhere.lnk")));
    const QStringList links = {"absolute.lnk", "chain.lnk", "new.txt", "nowhere.lnk",
                               "relative.lnk"};

    for (const char *link : {"relative.lnk", "absolute.lnk", "chain.lnk", "nowhere.lnk"}) {
        SCOPED_TRACE(link);
        write("files/doc.txt", "old");
        const QString leadsTo = files::followLinks(path(link));
        {
            files::FileReplacement replacement(src, path(link));
            EXPECT_EQ(replacement.target(), leadsTo);
            replacement.putInPlace();
            EXPECT_EQ(read(leadsTo), "new");
        }
        EXPECT_EQ(QFile::exists(leadsTo) ? read(leadsTo) : QByteArray("<missing>"),
                  leadsTo == doc ? "old" : "<missing>");
        files::copyFile(src, path(link), true, {});
        EXPECT_EQ(read(leadsTo), "new");
        EXPECT_TRUE(QFileInfo(path(link)).isSymLink());
        EXPECT_EQ(entries(), links);
        QFile::remove(path("files/fresh.txt"));
    }
    EXPECT_EQ(QDir(path("files")).entryList(QDir::Files | QDir::Hidden), QStringList{"doc.txt"});

    ASSERT_TRUE(QFile::link("loop2.lnk", path("loop1.lnk")));
    ASSERT_TRUE(QFile::link("loop1.lnk", path("loop2.lnk")));
    const QString message =
        errorOf([&] { files::copyFile(src, path("loop1.lnk"), true, {}); }, path("loop1.lnk"));
    EXPECT_TRUE(message.contains("symbolic links")) << message.toStdString();
}
