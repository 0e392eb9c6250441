#pragma once

#include <QString>

/// One format in which a report can be exported for e-mail.
struct clsReportFormat
{
    /// The name shown for the format.
    QString cFormatName;
    /// The extension of the export file, without the full stop.
    QString cExtension;
    /// The code that selects the format for an export.
    qint16 nAutomationFormat = 0;
    /// The other code of the same format.
    qint16 nOCXformat = 0;
};
