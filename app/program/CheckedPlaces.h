#pragma once

#include <QString>

class QSettings;

/// The places where this account has checked a database file and found it sound, kept in its
/// settings (section "CheckedPlaces"), so that a database is checked once at each place, before
/// its first login there.
///
/// A place is the file's canonical path together with what tells the file at that path from
/// another: its number (inode) and, where the file system keeps it, its time of birth. A database
/// copied or moved to another path, a copy or a backup put in place of the file by a new file
/// (also one that got the number of a file deleted before it, as ext4 gives it again), or a
/// folder copied to another computer at the same path, is at a new place; the file that sessions
/// and the engine change in place stays at its own. The device number is no part of it: a share
/// mounted again (FUSE, NFS) gets another, while its files stay where they were. Shares that make
/// their files' numbers up from their paths at each mount (sshfs, smbnetfs) tell nothing by a
/// number, so there the place is the path and the time of birth, where the share gives one; a
/// file put in place of another there is not told apart, as the engine does not tell it either.
/// A backup copied over the file in place (the same file) is not told apart. The most recent
/// places are kept (`keptPlaces`).
class CheckedPlaces
{
public:
    static constexpr int keptPlaces = 50;

    explicit CheckedPlaces(QSettings &settings);

    /// The place of the file at `path`: "<number>:<time of birth>:<canonical path>", with 0 for
    /// a number the share makes up and "-" for no time of birth; empty when there is no file
    /// there. Looked up away from the window (ShareWait); throws FileError when the share did
    /// not answer, and so do checked() and remember().
    static QString placeOf(const QString &path);

    /// True when the file at `path` was checked where it is now.
    bool checked(const QString &path) const;
    /// Records the file at `path` as checked where it is now.
    void remember(const QString &path);

private:
    QSettings &m_settings;
};
