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

/// A report of `count` numbers ("N-0" to "N-119" by default, on three pages), one a line, each
/// page footed "Page <n> of 3", or "Page <n>" without the `pageCount`; written as `list.rpt` in
/// `folder`.
std::unique_ptr<Report> numbersReport(const QString &folder, int count = 120,
                                      bool pageCount = true);

/// The text of a PDF file, one entry per page (through pdftotext).
QStringList pdfPages(const QString &path);
/// The page numbers that printed pages show in their footers ("Page 2 of 3" gives 2; 0 for a
/// page without).
QList<int> pageNumbers(const QStringList &pages);
/// The words (runs of letters and digits) of `values` that do not stand whole in `printed`:
/// broken across lines, or run into the text beside them.
QStringList brokenWords(const QString &values, const QString &printed);

/// Lets the program run until `preview` has laid out every page (ReportPreview::isLaidOut), as
/// it does behind the scenes.
void waitUntilLaidOut(const ReportPreview &preview);

/// The size of the first page of a PDF file in points, as "612x792" (through pdfinfo).
QString pdfPageSize(const QString &path);

/// The pictures of a PDF file (through pdfimages), each as "page:width x height".
QStringList pdfImages(const QString &path);

} // namespace reporttest
