#pragma once

#include <QString>
#include <functional>
#include <sys/types.h>
#include <vector>

/// Runs a piece of a test as another unix account: in a forked child that takes the account's
/// supplementary groups, group and user (plain numbers, no passwd entry needed) and umask, so a
/// test can check what one person's files let another person do. Switching accounts needs
/// root; a test calls SKIP_UNLESS_OTHER_ACCOUNTS() first.
class OtherAccount
{
public:
    /// What the child ended with: its exit code (the signal number plus 128 when it was
    /// killed) and the text its work returned or the text of what it threw.
    struct Outcome
    {
        int exitCode = 0;
        QString text;

        bool succeeded() const { return exitCode == 0; }
    };

    OtherAccount(uid_t uid, gid_t gid, std::vector<gid_t> groups = {}, mode_t umask = 022);

    /// Runs `work` as the account and waits for it. Exit code 0 with the returned text, 1 with
    /// the text of an exception, 2 when the account could not be taken.
    Outcome run(const std::function<QString()> &work) const;

    /// Why this process cannot run code as another account; empty when it can.
    static QString unavailableReason();

    /// Gives `folder` to `gid` with `mode` (by default shared by the group, set-group-ID), as
    /// a company's shared folder is.
    static void shareFolder(const QString &folder, gid_t gid, mode_t mode = 02770);

    /// Adds `entries` ("u:5103:r", as `setfacl -m` takes them) to the access-control list of
    /// `path`, as an administrator lets one person in. Throws std::runtime_error when it cannot.
    static void grant(const QString &path, const QString &entries);
    /// Why this system cannot give files access-control lists (no setfacl); empty when it can.
    static QString accessListsUnavailableReason();

private:
    uid_t m_uid;
    gid_t m_gid;
    std::vector<gid_t> m_groups;
    mode_t m_umask;
};

/// Skips the current test, with the reason, when it cannot give files access-control lists.
#define SKIP_UNLESS_ACCESS_LISTS()                                                                 \
    if (const QString reason = OtherAccount::accessListsUnavailableReason(); !reason.isEmpty())    \
    GTEST_SKIP() << reason.toStdString()

/// Skips the current test, with the reason, when it cannot switch accounts.
#define SKIP_UNLESS_OTHER_ACCOUNTS()                                                               \
    if (const QString reason = OtherAccount::unavailableReason(); !reason.isEmpty())               \
    GTEST_SKIP() << reason.toStdString()
