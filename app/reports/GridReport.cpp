#include "app/reports/GridReport.h"

#include "app/common/Program.h"
#include "app/reports/ReportWindows.h"

#include "platform/report/Report.h"
#include "platform/report/TextWriter.h"
#include "platform/ui/RecordsetGrid.h"
#include "platform/ui/RecordsetTableModel.h"
#include "platform/ui/Twips.h"

#include <QHeaderView>
#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>
#include <numeric>

namespace {

constexpr double millimetresPerTwip = 25.4 / 1440;
constexpr double margin = 12;
/// The width inside the margins of an A4 page upright and across.
constexpr double portraitWidth = 210 - 2 * margin;
constexpr double landscapeWidth = 297 - 2 * margin;
constexpr double lineHeight = 5;
/// The room between columns, two characters of the text export.
constexpr double gap = 2 * TextWriter::columnWidth;
const QString fontFamily = QStringLiteral("DejaVu Sans");
constexpr double fontSize = 9;

QJsonObject textItem(const QString &kind, double x, double y, double w, const QString &key,
                     const QString &value)
{
    return {{"kind", kind}, {"x", x}, {"y", y}, {"w", w}, {"h", lineHeight}, {key, value}};
}

/// The narrowest a column may be so that its heading breaks only between words: its longest
/// word in bold on the page (with a little room, as a drawn line may come out a hair wider
/// than measured), and in the text export, with the gap to the next column.
double narrowestWidth(const QString &heading)
{
    constexpr double slack = 1;
    const PageFormat format{{}, fontFamily, fontSize, {}};
    const ItemFont bold{0, true, false};
    double widest = 0;
    for (const QString &word : heading.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        widest = std::max(
            {widest, textWidth(format, bold, word) + slack, word.size() * TextWriter::columnWidth});
    return widest + gap;
}

/// The columns' widths across a page `room` wide: their widths on the screen in proportion,
/// each with the gap to the next column, and none narrower than its narrowest, so that
/// together they fill the page. When even the narrowest widths do not fit, they are all
/// narrowed alike.
QList<double> fitWidths(const QList<double> &screen, const QList<double> &narrowest, double room)
{
    auto scaled = [&](double factor) {
        QList<double> widths;
        for (qsizetype i = 0; i < screen.size(); ++i)
            widths << std::max(narrowest[i], screen[i] * factor + gap);
        return widths;
    };
    auto total = [](const QList<double> &widths) {
        return std::accumulate(widths.begin(), widths.end(), 0.0);
    };
    const double least = total(narrowest);
    if (screen.isEmpty() || least >= room) {
        QList<double> widths;
        for (double width : narrowest)
            widths << width * room / least;
        return widths;
    }
    // The total grows with the factor; at `high` the screen's widths alone fill the page.
    double low = 0, high = room / total(screen);
    for (int step = 0; step < 50; ++step) {
        const double factor = (low + high) / 2;
        (total(scaled(factor)) > room ? high : low) = factor;
    }
    return scaled(low);
}

} // namespace

std::shared_ptr<Report> GridReport(const RecordsetGrid &grid, const QString &table,
                                   const QString &title)
{
    const QHeaderView &header = *grid.horizontalHeader();
    const RecordsetTableModel &model = *grid.recordsetModel();
    QStringList fieldNames, captions;
    QList<double> screen, narrowest;
    double total = 0;
    for (int position = 0; position < header.count(); ++position) {
        const int column = header.logicalIndex(position);
        if (header.isSectionHidden(column) || header.sectionSize(column) == 0)
            continue;
        fieldNames << model.field(column);
        captions << model.headerData(column, Qt::Horizontal).toString();
        screen << Twips::fromPixels(header.sectionSize(column)) * millimetresPerTwip;
        narrowest << narrowestWidth(captions.last());
        total += std::max(screen.last() + gap, narrowest.last());
    }
    // Across the page when the grid as shown on the screen is wider than the page upright.
    const bool across = total > portraitWidth;
    const double pageWidth = across ? landscapeWidth : portraitWidth;
    const QList<double> widths = fitWidths(screen, narrowest, pageWidth);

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
    for (qsizetype i = 0; i < fieldNames.size(); ++i) {
        const double width = widths[i] - gap;
        fields.append(fieldNames[i]);
        // Room for a heading of two lines above the rule.
        QJsonObject heading = textItem("text", x, 8, width, "text", captions[i]);
        heading.insert("h", 2 * lineHeight);
        heading.insert("font", QJsonObject{{"bold", true}});
        headings.append(heading);
        cells.append(textItem("field", x, 0, width, "field", table + '.' + fieldNames[i]));
        x += widths[i];
    }
    headings.append(QJsonObject{{"kind", "line"}, {"x", 0}, {"y", 18.5}, {"w", pageWidth}});

    const QJsonObject source{
        {"summary", QJsonObject{{"title", title}}},
        {"page", QJsonObject{{"size", "A4"},
                             {"orientation", across ? "landscape" : "portrait"},
                             {"margins", QJsonObject{{"left", margin},
                                                     {"top", margin},
                                                     {"right", margin},
                                                     {"bottom", margin}}}}},
        {"font", QJsonObject{{"family", fontFamily}, {"size", fontSize}}},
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
    std::shared_ptr<Report> report = Report::fromDefinition(source, title);
    report->setTableData(table, grid.recordset());
    return report;
}

QString GridReportTitle(const QString &list, const QString &query)
{
    return query.isEmpty() ? list : list + QStringLiteral(" - ") + query;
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
