#pragma once

#include <QString>

class QSettings;

/// The places where this account has checked a database file and found it sound, kept in its
/// settings (section "CheckedPlaces"), so that a database is checked once at each place, before
/// its first login there.
///
/// A place is the file's canonical path together with the identity of the file at that path
/// (its device and inode numbers): a database copied or moved to another path, a copy or a
/// backup put in place of the file by a new file, or a folder copied to another computer at the
/// same path, is at a new place; the file that sessions and the engine change in place stays at
/// its own. A backup copied over the file in place (the same inode) is not told apart. On a share
/// that numbers files by their paths for each mount (sshfs), a file mounted anew may count as
/// at a new place, which costs one check more. The most recent places are kept (`keptPlaces`).
class CheckedPlaces
{
public:
    static constexpr int keptPlaces = 50;

    explicit CheckedPlaces(QSettings &settings);

    /// The place of the file at `path`: "<device>:<inode>:<canonical path>"; empty when there
    /// is no file there.
    static QString placeOf(const QString &path);

    /// True when the file at `path` was checked where it is now.
    bool checked(const QString &path) const;
    /// Records the file at `path` as checked where it is now.
    void remember(const QString &path);

private:
    QSettings &m_settings;
};
