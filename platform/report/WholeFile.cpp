/*
 * Runs the caller's writes into an AtomicFile and commits it only after they return; a FileError
 * from any step becomes ReportError::WriteFailed.
 */
#include "platform/report/WholeFile.h"

#include "platform/files/AtomicFile.h"
#include "platform/files/FileError.h"
#include "platform/report/ReportError.h"

void writeWholeFile(const QString &path, const std::function<void(files::AtomicFile &)> &write)
{
    try {
        files::AtomicFile file(path);
        write(file);
        file.commit();
    } catch (const FileError &error) {
        throw ReportError::error(ReportError::WriteFailed, error.description());
    }
}
