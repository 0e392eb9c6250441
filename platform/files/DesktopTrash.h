#pragma once

#include "platform/ui/Trash.h"

/// The user's trash as desktops keep it (the freedesktop.org trash layout), so that the
/// desktop's own trash shows what was moved there and can restore it.
///
/// A file on the disk of the user's data folder goes to the home trash
/// ($XDG_DATA_HOME/Trash); a file on another disk or share to the trash at the top of that disk:
/// $topdir/.Trash/$uid where an administrator made $topdir/.Trash a folder with the sticky bit,
/// else $topdir/.Trash-$uid. A file is never copied across disks. Each file first gets its
/// information file (info/<name>.trashinfo, with its former path and the time), then is renamed
/// into files/<name>; a name already taken in the trash moves on to the next of a bounded number
/// of names.
///
/// Every step is tried once: a trash that cannot be made or written (a share that refuses the
/// files, a full disk, a folder without the right) is told at once, with the operating system's
/// reason, rather than tried again and again. A file that cannot be moved stays where it was;
/// nothing is ever deleted for good instead.
class DesktopTrash : public Trash
{
public:
    void moveToTrash(const QString &path) override;
};
