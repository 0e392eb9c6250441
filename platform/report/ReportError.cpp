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

void writeAll(QIODevice &out, const QByteArray &bytes)
{
    if (out.write(bytes) != bytes.size())
        throw error(WriteFailed, out.errorString());
}

} // namespace ReportError
