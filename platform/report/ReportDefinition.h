#pragma once

#include "platform/report/DisplayFormat.h"

#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <vector>

// The parsed form of a report file. A report file is UTF-8 JSON:
//
//   {
//     "summary":  {"title", "subject", "comments", "keywords"}      (all texts, all optional)
//     "page":     {"size": "A4" | "Letter" | "Legal", "orientation": "portrait" | "landscape",
//                  "margins": {"left", "top", "right", "bottom"}}  (millimetres)
//     "font":     {"family", "size"}                               (the items' default font)
//     "formulas": {"name": "default text", ...}
//     "pictures": {"name": "a PNG picture in base64, or empty for none", ...}
//     "tables":   {"Documents": ["DocumentID", ...], ...}          (the fields each table shows)
//     "sort":     ["Documents.DocumentNumber", ...]                 (record sort fields)
//     "bands":    {"reportHeader", "pageHeader", "groups": [...], "detail", "pageFooter",
//                  "reportFooter"}
//     "data":     {...}                                             (only in a report exported
//                                                                    with its data)
//   }
//
// A band is {"height": mm, "items": [...]}. The detail band also names its "table" and may
// hold "subBands": [{"table", "link": {"field", "master"}, "header", "detail", "footer"}],
// which list, for each row of the detail, the rows of another table whose "field" equals the
// row's "master" field (without "link": all rows of that table). A group is {"field":
// "Table.Field", "header", "footer", "condition", "topN"}.
//
// An item is {"kind", "x", "y", "w", "h", ...} with positions in millimetres from the band's
// top left corner, "font": {"size", "bold", "italic"} and "align": "left" | "center" |
// "right":
//   "text"       "text": the text as it stands
//   "field"      "field": "Table.Field", "format": {"date", "decimals", "thousands", "true",
//                "false"}
//   "formula"    "name": a formula of "formulas"
//   "pageNumber" "text": a pattern, "%1" the page number, "%2" the page count (default "%1")
//   "count"      "table", "scope": "group" | "report", "text": a pattern with "%1"
//   "sum"        "field", "scope", "format", "text": a pattern with "%1"
//   "line"       from (x, y) to (x + w, y + h); "pen": width in millimetres
//   "box"        the rectangle; "pen"
//   "picture"    "name": a picture of "pictures", scaled to fit the rectangle with its shape
//                kept, at the top and placed by "align"; nothing when the picture is empty
// Text of fields and formulas wraps inside the item's width and the band grows to hold it.

/// What ReadReportInfo needs of a report file: its title, subject, comments and keywords (the
/// filter code, then "|" and the eight window flags).
struct ReportSummary
{
    QString title;
    QString subject;
    QString comments;
    QString keywords;
};

/// The tables a report may take data for.
const QStringList &reportTableNames();

struct FieldRef
{
    QString table;
    QString field;

    bool isValid() const { return !table.isEmpty(); }
    QString text() const { return table + QLatin1Char('.') + field; }
};

struct ItemFont
{
    /// Points; 0 for the report's size.
    double size = 0;
    bool bold = false;
    bool italic = false;
};

enum class ItemKind { Text, Field, Formula, PageNumber, Count, Sum, Line, Box, Picture };

/// Where a count or sum adds up: the group (or sub-band list) whose footer shows it, or the
/// whole report so far.
enum class SummaryScope { Group, Report };

struct ReportItem
{
    ItemKind kind = ItemKind::Text;
    /// Millimetres from the band's top left corner.
    QRectF rect;
    /// Text items: the text; page numbers, counts and sums: the pattern.
    QString text;
    /// Formula items: the formula's name.
    QString formula;
    /// Picture items: the picture's name.
    QString picture;
    /// Field and sum items.
    FieldRef field;
    /// Count items: the table whose rows are counted.
    QString table;
    SummaryScope scope = SummaryScope::Report;
    ItemFont font;
    Qt::Alignment align = Qt::AlignLeft;
    DisplayFormat format;
    /// Lines and boxes: the pen width in millimetres.
    double pen = 0.2;

    bool isText() const
    {
        return kind != ItemKind::Line && kind != ItemKind::Box && kind != ItemKind::Picture;
    }
};

struct Band
{
    double height = 0;
    QList<ReportItem> items;

    bool isEmpty() const { return height <= 0 && items.isEmpty(); }
};

struct SubBand;

struct DetailBand : Band
{
    QString table;
    std::vector<SubBand> subBands;
};

struct SubBand
{
    QString table;
    /// The field of this table and the field of the master row it must equal; both empty for
    /// a list of all rows.
    QString linkField;
    QString masterField;
    Band header;
    DetailBand detail;
    Band footer;
};

/// Group conditions: how the values of a date field are grouped. Other fields group on each
/// value whatever the condition.
namespace GroupCondition {
constexpr int EachValue = 0;
constexpr int Daily = 1;
constexpr int Weekly = 2;
constexpr int Monthly = 3;
constexpr int Quarterly = 4;
constexpr int Yearly = 5;
} // namespace GroupCondition

struct ReportGroup
{
    FieldRef field;
    Band header;
    Band footer;
    int condition = GroupCondition::EachValue;
    /// Only the `topN` groups with the most rows are printed (0: all); first group only.
    int topN = 0;
};

struct FormulaField
{
    QString name;
    QString text;
};

/// A picture the program may hand the report by name, such as the company's logo.
struct ReportPicture
{
    QString name;
    /// Null when the report has no picture for the name.
    QImage image;
};

struct ReportDefinition
{
    QString fileName;
    ReportSummary summary;
    QPageLayout page;
    QString fontFamily;
    double fontSize = 9;
    /// In the order of the file.
    QList<FormulaField> formulas;
    /// In the order of the file.
    QList<ReportPicture> pictures;
    /// The tables in the order of the file, each with the fields it shows.
    QList<QPair<QString, QStringList>> tables;
    QList<FieldRef> sortFields;
    Band reportHeader;
    Band pageHeader;
    QList<ReportGroup> groups;
    DetailBand detail;
    Band pageFooter;
    Band reportFooter;

    /// Builds the definition from a report file's object (without "data"); refuses anything
    /// that breaks the format, naming `fileName` and the place.
    static ReportDefinition parse(const QJsonObject &object, const QString &fileName);

    /// The fields a table shows (empty when the report has no such table).
    QStringList fieldsOf(const QString &table) const;
    bool hasTable(const QString &table) const;
    /// True when an item prints the page count, which takes a counting pass first.
    bool needsPageCount() const;
    /// True when only the page footer prints the page count, and the footer shows nothing of
    /// the rows (fields, counts, sums): it can then be laid out after the last page, from its
    /// page's number and the count alone. Its height does not move the page breaks, since the
    /// body always ends at the footer's height from the file.
    bool onlyPageFooterNeedsPageCount() const;
};

/// The summary of a report file read from its "summary" object alone: the rest of the file
/// is neither parsed nor checked, so that a large file with data costs no more than a short
/// one. A file without a readable summary is refused (DataError).
ReportSummary readReportSummary(const QString &path);
