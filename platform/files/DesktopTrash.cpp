#include "platform/files/DesktopTrash.h"

#include "platform/files/FileError.h"
#include "platform/files/FileOps.h"

#include <stdexcept>

void DesktopTrash::moveToTrash(const QString &path)
{
    try {
        files::moveToTrash(path);
    } catch (const FileError &e) {
        throw std::runtime_error(e.description().toStdString());
    }
}
