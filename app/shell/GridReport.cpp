/*
 * Builds a printable report from what a record grid shows. The visible columns, in their on-screen
 * order and widths, become two parts: a page header of bold captions over a rule, and a detail
 * band with one line per record. The layout is written as a JSON definition and turned into a
 * Report bound to the grid's recordset. Column widths are converted from screen pixels to
 * millimetres. The page turns landscape when the columns overflow an upright A4 page, and they are
 * shrunk when they overflow a landscape one. PrintGrid then previews or prints that report.
 */
#include "app/shell/GridReport.h"

#include "app/shell/Program.h"
#include "app/shell/ReportWindows.h"

#include "platform/report/Report.h"
#include "platform/ui/RecordsetGrid.h"
#include "platform/ui/RecordsetTableModel.h"
#include "platform/ui/Twips.h"

#include <QHeaderView>
#include <QJsonArray>
#include <QJsonObject>

namespace {

// An inch is 1440 twips and 25.4 mm, so one twip is about 0.0176 mm.
constexpr double millimetresPerTwip = 25.4 / 1440;
constexpr double margin = 12;
/// The width inside the margins of an A4 page upright and across.
constexpr double portraitWidth = 210 - 2 * margin;
// 297 − 24 = 273 mm across, against 210 − 24 = 186 mm upright.
constexpr double landscapeWidth = 297 - 2 * margin;
constexpr double lineHeight = 5;

// Every text or field item is one line high; callers overwrite "h" where an item needs more.
QJsonObject textItem(const QString &kind, double x, double y, double w, const QString &key,
                     const QString &value)
{
    return {{"kind", kind}, {"x", x}, {"y", y}, {"w", w}, {"h", lineHeight}, {key, value}};
}

} // namespace

std::shared_ptr<Report> GridReport(const RecordsetGrid &grid, const QString &table,
                                   const QString &title)
{
    const QHeaderView &header = *grid.horizontalHeader();
    const RecordsetTableModel &model = *grid.recordsetModel();
    struct Column
    {
        QString field;
        QString caption;
        double width;
    };
    QList<Column> columns;
    double total = 0;
    // Walks display positions rather than logical columns, so the report keeps the user's column
    // order. Hidden and zero-width sections are left out.
    for (int position = 0; position < header.count(); ++position) {
        const int column = header.logicalIndex(position);
        if (header.isSectionHidden(column) || header.sectionSize(column) == 0)
            continue;
        const double width = Twips::fromPixels(header.sectionSize(column)) * millimetresPerTwip;
        columns.append(
            {model.field(column), model.headerData(column, Qt::Horizontal).toString(), width});
        total += width;
    }
    // Example: columns totalling 200 mm exceed 186, so the page goes landscape at scale 1.0. At
    // 300 mm they also exceed 273, so each width is multiplied by 273 / 300 = 0.91 and the row
    // fills the landscape width exactly.
    const bool across = total > portraitWidth;
    const double scale = total > landscapeWidth ? landscapeWidth / total : 1.0;
    const double pageWidth = across ? landscapeWidth : portraitWidth;

    QJsonArray fields;
    QJsonArray headings;
    QJsonArray cells;
    headings.append(QJsonObject{{"kind", "text"},
                                {"x", 0},
                                {"y", 0},
                                {"w", pageWidth},
                                {"h", 7},
                                {"text", title},
                                {"font", QJsonObject{{"size", 12}, {"bold", true}}}});
    double x = 0;
    for (const Column &column : std::as_const(columns)) {
        const double width = column.width * scale;
        fields.append(column.field);
        // Room for a heading of two lines above the rule.
        QJsonObject heading = textItem("text", x, 8, width, "text", column.caption);
        heading.insert("h", 2 * lineHeight);
        heading.insert("font", QJsonObject{{"bold", true}});
        headings.append(heading);
        // Each cell names its source as "table.field", matching the one table the definition
        // declares below.
        cells.append(textItem("field", x, 0, width, "field", table + '.' + column.field));
        x += width;
    }
    // The rule sits at 18.5 mm, just below the captions, which start at 8 mm and are 10 mm high.
    // It stays inside the 20 mm page header.
    headings.append(QJsonObject{{"kind", "line"}, {"x", 0}, {"y", 18.5}, {"w", pageWidth}});

    const QJsonObject source{
        {"summary", QJsonObject{{"title", title}}},
        {"page", QJsonObject{{"size", "A4"},
                             {"orientation", across ? "landscape" : "portrait"},
                             {"margins", QJsonObject{{"left", margin},
                                                     {"top", margin},
                                                     {"right", margin},
                                                     {"bottom", margin}}}}},
        {"font", QJsonObject{{"family", "DejaVu Sans"}, {"size", 9}}},
        {"tables", QJsonObject{{table, fields}}},
        {"bands",
         QJsonObject{
             {"pageHeader", QJsonObject{{"height", 20}, {"items", headings}}},
             {"detail", QJsonObject{{"table", table}, {"height", lineHeight}, {"items", cells}}},
             {"pageFooter", QJsonObject{{"height", 8},
                                        {"items", QJsonArray{QJsonObject{{"kind", "pageNumber"},
                                                                         {"x", 0},
                                                                         {"y", 2},
                                                                         {"w", pageWidth},
                                                                         {"h", lineHeight},
                                                                         {"text", "Page %1 of %2"},
                                                                         {"align", "center"}}}}}},
         }},
    };
    // The data is the grid's own recordset, registered under the same table name that the detail
    // band and its items refer to.
    std::shared_ptr<Report> report = Report::fromDefinition(source, title);
    report->setTableData(table, grid.recordset());
    return report;
}

void PrintGrid(Program &program, const RecordsetGrid &grid, const QString &table,
               const QString &title, bool preview)
{
    const std::shared_ptr<Report> report = GridReport(grid, table, title);
    if (preview)
        program.services().reports.preview(report, {true, true, true, true, true});
    else
        program.services().reports.print(*report);
}
