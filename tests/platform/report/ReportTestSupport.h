#pragma once

#include "platform/data/FieldInfo.h"
#include "platform/report/ReportPage.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>

class Recordset;
class Report;
class ReportPreview;

namespace reporttest {

/// An in-memory recordset with these fields (all Text unless given) and rows.
std::shared_ptr<Recordset> rows(const QList<FieldInfo> &fields, const QList<QVariantList> &values);
/// Text fields of these names.
QList<FieldInfo> textFields(const QStringList &names);

/// Writes `json` to `path`.
void writeFile(const QString &path, const QByteArray &json);

/// The report rendered as plain text, one entry per page.
QStringList textPages(const Report &report);
/// A run's pages as the layout placed them, with their format.
struct LaidOut
{
    PageFormat format;
    QList<Page> pages;
};
LaidOut layOut(const Report &report);

/// The text of a PDF file, one entry per page (through pdftotext).
QStringList pdfPages(const QString &path);
/// The words (runs of letters and digits) of `values` that do not stand whole in `printed`:
/// broken across lines, or run into the text beside them.
QStringList brokenWords(const QString &values, const QString &printed);

/// Lets the program run until `preview` has laid out every page (ReportPreview::isLaidOut), as
/// it does behind the scenes.
void waitUntilLaidOut(const ReportPreview &preview);

/// The pictures of a PDF file (through pdfimages), each as "page:width x height".
QStringList pdfImages(const QString &path);

} // namespace reporttest
