#pragma once

#include "platform/report/ReportLayout.h"

#include <QHash>
#include <QJsonObject>
#include <memory>

class JsonPlace;
class QIODevice;
class Recordset;

/// The report file with its data embedded, which opens again as it was: the report file's
/// object, "summary" first (so that its summary is read without the rest), then its other
/// keys, then "data" with, for each table that has data, the fields the report shows with
/// their types and the rows in the recordset's order:
///
///   "data": {"Documents": {"fields": [{"name", "type", "size"}], "rows": [[...], ...]}}
///
/// Values are JSON values; dates are texts in the stored form "YYYY-MM-DD HH:MM:SS".
namespace ReportDataFile {

/// Writes `source` (the report's object without data) and the data of `data`'s tables,
/// row by row.
void write(QIODevice &out, const QJsonObject &source, const ReportDefinition &definition,
           const ReportData &data, const ReportProgress &progress);

/// The recordsets of a file's "data" object, each holding the rows written; data that does
/// not fit the report's tables is refused with its place.
QHash<QString, std::shared_ptr<Recordset>> read(const JsonPlace &data,
                                                const ReportDefinition &definition);

} // namespace ReportDataFile
