/*
 * Holds the fixed table of export formats and looks a format up by its kind or by either of its
 * numeric codes; withExtension adds a format's file ending to a path the user chose.
 */
#include "platform/report/ExportFormat.h"

#include <algorithm>

const QList<ExportFormat> &exportFormats()
{
    // Built once, on the first call. No code appears twice across both code columns, so a code
    // matches at most one format.
    static const QList<ExportFormat> formats{
        {ExportKind::Html, QStringLiteral("HTML"), QStringLiteral("htm"), 24, 20},
        {ExportKind::HtmlIE4, QStringLiteral("HTML IE4"), QStringLiteral("htm"), 25, 21},
        {ExportKind::HtmlNetscape, QStringLiteral("HTML Netscape"), QStringLiteral("htm"), 26, 22},
        {ExportKind::Text, QStringLiteral("Text"), QStringLiteral("txt"), 8, 2},
        {ExportKind::ReportWithData, QStringLiteral("Crystal"), QStringLiteral("rpt"), 1, 7},
        {ExportKind::RichText, QStringLiteral("Rich Text"), QStringLiteral("rtf"), 4, 15},
    };
    return formats;
}

std::optional<ExportFormat> exportFormatByCode(int code)
{
    const auto &formats = exportFormats();
    auto it = std::find_if(formats.begin(), formats.end(), [code](const ExportFormat &format) {
        // Either code selects the format; the first match in table order is returned.
        return format.code == code || format.alternativeCode == code;
    });
    if (it == formats.end())
        return std::nullopt;
    return *it;
}

const ExportFormat &exportFormat(ExportKind kind)
{
    const auto &formats = exportFormats();
    // Each of the six ExportKind values has a row in the table.
    return *std::find_if(formats.begin(), formats.end(),
                         [kind](const ExportFormat &format) { return format.kind == kind; });
}

QString withExtension(const QString &path, const QString &extension)
{
    const QString ending = QLatin1Char('.') + extension;
    // Examples: "Sales.TXT" with "txt" is returned as it is, "Sales" becomes "Sales.txt", and
    // "Sales.htm" with "txt" becomes "Sales.htm.txt".
    if (path.endsWith(ending, Qt::CaseInsensitive))
        return path;
    // A web page is as often named ".html" as ".htm"; both are the page's own ending.
    if (extension.compare(QLatin1String("htm"), Qt::CaseInsensitive) == 0 &&
        path.endsWith(QLatin1String(".html"), Qt::CaseInsensitive))
        return path;
    return path + ending;
}
