#pragma once

#include "app/reports/clsReportFormat.h"

#include <QList>
#include <QString>

class Program;

// The formats of e-mailed reports and the file an export is written to.

/// The six export formats in their fixed order: "HTML", "HTML IE4", "HTML Netscape", "Text",
/// "Crystal" (the report file with its data) and "Rich Text".
QList<clsReportFormat> GetReportFormats();

/// Adds a format made of `name`, `extension`, `automationFormat` and `ocxFormat` to `formats`.
void AddReportFormat(QList<clsReportFormat> &formats, const QString &name, const QString &extension,
                     qint16 automationFormat, qint16 ocxFormat);

/// The logged-in user's setting "EmailFormat": the position of the user's format in
/// GetReportFormats, counted from 0. 0 when there is no session or login profile, or the
/// setting is not stored. Throws DataError (13) for a setting that is not a whole number
/// and (6) for one that does not fit 16 bits.
qint16 GetEmailFormat(const Program &program);

/// Prepares an export for e-mail: `formatCode` receives the code of the user's e-mail format
/// (its other code with `alternativeCode`; HTML when the setting names no format),
/// `exportFolder` the private export folder and `exportFile` the path of a new export file
/// "Report.<extension>" in it. The files that earlier exports wrote there are deleted first;
/// no other file is touched. Throws DataError when the folder cannot be made private or an
/// earlier export cannot be deleted.
void PrepareExportFile(const Program &program, qint16 &formatCode, QString &exportFile,
                       QString &exportFolder, bool alternativeCode);
