// The file that maintenance puts in place of a database, and the backup it keeps of the
// original, keep the original's permissions, owner and group: the users of a file shared with a
// group can still write it, and a private file stays private.
#include "KillHarness.h"
#include "MaintenanceOperations.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <grp.h>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

/// A user other than the one the tests run as.
constexpr uid_t nobody = 65534;

struct Access
{
    mode_t mode;
    uid_t owner;
    gid_t group;
    bool operator==(const Access &) const = default;
};

void PrintTo(const Access &access, std::ostream *os)
{
    *os << std::oct << access.mode << std::dec << " " << access.owner << ":" << access.group;
}

Access accessOf(const QString &path)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return {info.st_mode & 07777, info.st_uid, info.st_gid};
}

void setAccess(const QString &path, const Access &access)
{
    const QByteArray name = QFile::encodeName(path);
    if (::chown(name.constData(), access.owner, access.group) != 0 ||
        ::chmod(name.constData(), access.mode) != 0)
        throw std::runtime_error("cannot set the access of the fixture");
}

class FileAccessTest : public ::testing::TestWithParam<MaintenanceOperation>
{
protected:
    void SetUp() override
    {
        const group *users = ::getgrnam("users");
        if (::geteuid() != 0 || !users)
            GTEST_SKIP() << "giving files to other users needs root and the group \"users\"";
        usersGroup = users->gr_gid;
        path = dir.filePath("Plant.tdb");
        GetParam().writeFixture(path);
        // A session of the user who made the file leaves its lock file beside it.
        QFile::remove(path + ".lock");
    }

    /// Expects the file, and the backup where the operation keeps one, to have `access`.
    void expectAccess(const Access &access) const
    {
        EXPECT_EQ(accessOf(path), access);
        if (GetParam().keepsBackup) {
            EXPECT_EQ(accessOf(dir.filePath("Plant.000")), access);
        }
    }

    QTemporaryDir dir;
    QString path;
    gid_t usersGroup = 0;
};

TEST_P(FileAccessTest, APrivateFileKeepsItsPermissionsOwnerAndGroup)
{
    const Access access{0660, nobody, usersGroup};
    setAccess(path, access);
    GetParam().run(path);
    expectAccess(access);
}

// A member of the group who does not own the file may give the new file the group, not the
// owner: the new file is the member's, and the group can write it as before.
TEST_P(FileAccessTest, AFileSharedWithAGroupStaysWritableByTheGroupWhenAMemberWorksOnIt)
{
    setAccess(path, {0664, 0, usersGroup});
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    KillHarness::timeInChild([&] {
        const gid_t groups[] = {usersGroup};
        if (::setgroups(1, groups) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)
            throw std::runtime_error("cannot become a member of the group");
        GetParam().run(path);
    });
    expectAccess({0664, nobody, usersGroup});
}

INSTANTIATE_TEST_SUITE_P(Maintenance, FileAccessTest, ::testing::ValuesIn(maintenanceOperations()),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
