/*
 * Builds the list of export formats from exportFormats, reads the user's e-mail format from the
 * login profile, and prepares the folder and file for an e-mailed export. PrepareExportFile ties
 * these together. GetEmailFormat gives a position in the list from GetReportFormats, and the
 * format at that position supplies the code and the file extension. ExportFolder supplies the
 * folder and the new file's path.
 */
#include "app/reports/modCrystal.h"

#include "app/common/Program.h"
#include "dataserver/vuvIVU.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/riRozaVaroze.h"
#include "platform/data/DataError.h"
#include "platform/data/Value.h"
#include "platform/report/ExportFolder.h"
#include "platform/report/ExportFormat.h"

#include <limits>

QList<clsReportFormat> GetReportFormats()
{
    QList<clsReportFormat> formats;
    for (const ExportFormat &format : exportFormats())
        AddReportFormat(formats, format.name, format.extension, format.code,
                        format.alternativeCode);
    return formats;
}

void AddReportFormat(QList<clsReportFormat> &formats, const QString &name, const QString &extension,
                     qint16 automationFormat, qint16 ocxFormat)
{
    formats.append({name, extension, automationFormat, ocxFormat});
}

qint16 GetEmailFormat(const Program &program)
{
    // Any missing link, whether no session, no data server or no profile, yields 0, the first
    // format.
    const riRozaVaroze *server = program.oZAD ? program.oZAD->DataServer() : nullptr;
    const auto profile = server ? server->Profile() : nullptr;
    if (!profile)
        return 0;
    const QVariant setting = profile->Setting(QStringLiteral("EmailFormat"));
    if (isEmpty(setting) || isNull(setting))
        return 0;
    bool ok = false;
    const int value = setting.toInt(&ok);
    if (!ok)
        throw DataError(EngineError::TypeMismatch, QStringLiteral("GetEmailFormat"),
                        QStringLiteral("The setting EmailFormat is not a whole number."));
    // The value is checked against the 16-bit range before narrowing; 40000, for example, would
    // otherwise wrap to a negative code.
    if (value < std::numeric_limits<qint16>::min() || value > std::numeric_limits<qint16>::max())
        throw DataError(EngineError::Overflow, QStringLiteral("GetEmailFormat"),
                        QStringLiteral("The setting EmailFormat is out of range."));
    return qint16(value);
}

void PrepareExportFile(const Program &program, qint16 &formatCode, QString &exportFile,
                       QString &exportFolder, bool alternativeCode)
{
    const QList<clsReportFormat> formats = GetReportFormats();
    const int index = GetEmailFormat(program);
    // A position outside the list, such as -1 or one past the last format, falls back to the first
    // format.
    const clsReportFormat &format =
        index >= 0 && index < formats.size() ? formats[index] : formats.first();
    formatCode = alternativeCode ? format.nOCXformat : format.nAutomationFormat;
    ExportFolder folder;
    // The path is read before prepare() deletes the earlier exports. newFilePath then names the
    // new file by the format's extension.
    exportFolder = folder.path();
    folder.prepare();
    exportFile = folder.newFilePath(format.cExtension);
}
