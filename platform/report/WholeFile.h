#pragma once

#include <QString>
#include <functional>

namespace files {
class AtomicFile;
}

/// Writes the file at `path` through `write`, whole or not at all (files::AtomicFile): a run
/// that fails, is cancelled or meets a full disk leaves an earlier file as it was and no file of
/// its own. A refused write throws DataError ReportError::WriteFailed with the file system's
/// reason.
void writeWholeFile(const QString &path, const std::function<void(files::AtomicFile &)> &write);
