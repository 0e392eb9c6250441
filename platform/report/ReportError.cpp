#include "platform/report/ReportError.h"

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

} // namespace ReportError
