/*
 * Checks SharedAccess::newFileMode, which takes the folder's stat, the mode a new file was created
 * with and the file's group, and gives the mode the file should end with. The table expects a
 * set-group-ID folder to pass its group bits to a file in its own group, and the umask-made mode
 * to stand where the folder lacks that bit.
 */
#include "platform/files/SharedAccess.h"

#include <gtest/gtest.h>

namespace {

// Builds a directory stat with only the type, permission bits and group set; every other field
// stays zero.
struct stat folder(mode_t mode, gid_t group)
{
    struct stat info = {};
    info.st_mode = S_IFDIR | mode;
    info.st_gid = group;
    return info;
}

TEST(SharedAccessTest, ANewFileGetsWhatItsFolderShares)
{
    constexpr gid_t company = 100;
    constexpr gid_t own = 1001;
    const struct
    {
        const char *what;
        struct stat folder;
        mode_t created;
        // Whether this equals the folder's st_gid decides the case: 0644 in the folder's group
        // becomes 0660, in own only 0640.
        gid_t fileGroup;
        mode_t expected;
    } cases[] = {
        {"group folder, careful umask", folder(02770, company), 0600, company, 0660},
        {"group folder, open umask", folder(02770, company), 0644, company, 0660},
        {"group may only read the folder", folder(02750, company), 0600, company, 0640},
        {"no set-group-ID: the umask decides", folder(0770, company), 0600, company, 0600},
        {"another group than the folder's", folder(02770, company), 0644, own, 0640},
        {"private home folder", folder(0700, own), 0644, own, 0600},
        {"open home folder", folder(0755, own), 0644, own, 0644},
        {"owner keeps reading and writing", folder(02770, company), 0000, company, 0660},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(SharedAccess::newFileMode(c.folder, c.created, c.fileGroup), c.expected)
            << c.what;
    }
}

} // namespace
