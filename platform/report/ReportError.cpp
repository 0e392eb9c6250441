/*
 * Builds the report engine's DataError values, all with source "Report", and writes byte arrays to
 * a device in full, turning a refused write into a WriteFailed error.
 */
#include "platform/report/ReportError.h"

#include <QIODevice>

namespace ReportError {

DataError badFile(const QString &fileName, const QString &place, const QString &message)
{
    const QString where = place.isEmpty() ? fileName : fileName + QStringLiteral(": ") + place;
    return DataError(BadReportFile, QStringLiteral("Report"),
                     where + QStringLiteral(": ") + message);
}

DataError error(qint32 number, const QString &description)
{
    return DataError(number, QStringLiteral("Report"), description);
}

DataError cancelled()
{
    return error(Cancelled, QStringLiteral("The report was cancelled."));
}

bool writeFully(QIODevice &out, const QByteArray &bytes)
{
    for (qint64 done = 0; done < bytes.size();) {
        const qint64 written = out.write(bytes.constData() + done, bytes.size() - done);
        // Zero or -1 ends the loop; a partial write advances done and offers the rest again.
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

void writeAll(QIODevice &out, const QByteArray &bytes)
{
    if (!writeFully(out, bytes))
        throw error(WriteFailed, out.errorString());
}

} // namespace ReportError
