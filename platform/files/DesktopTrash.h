#pragma once

#include "platform/ui/Trash.h"

/// The user's trash (QFile::moveToTrash). A file that cannot be moved there stays where it
/// was and the failure is reported: nothing is ever deleted for good instead.
class DesktopTrash : public Trash
{
public:
    void moveToTrash(const QString &path) override;
};
