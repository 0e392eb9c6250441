#include "app/reports/GridReport.h"

#include "app/common/Program.h"
#include "app/reports/OpenPreview.h"
#include "app/reports/ReportWindows.h"

#include "platform/data/DataError.h"
#include "platform/data/Recordset.h"
#include "platform/report/DisplayFormat.h"
#include "platform/report/LineBreaks.h"
#include "platform/report/Report.h"
#include "platform/report/TextWriter.h"
#include "platform/ui/RecordsetGrid.h"
#include "platform/ui/RecordsetTableModel.h"
#include "platform/ui/Twips.h"

#include <QHeaderView>
#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>
#include <functional>
#include <numeric>

namespace {

constexpr double millimetresPerTwip = 25.4 / 1440;
constexpr double margin = 12;
/// The width inside the margins of an A4 page upright and across.
constexpr double portraitWidth = 210 - 2 * margin;
constexpr double landscapeWidth = 297 - 2 * margin;
constexpr double lineHeight = 5;
/// The room between columns, a character of the text export.
constexpr double gap = TextWriter::columnWidth;
/// Room for a drawn word that may come out a hair wider than measured.
constexpr double slack = 1;
const QString fontFamily = QStringLiteral("DejaVu Sans");
constexpr double fontSize = 9;

QJsonObject textItem(const QString &kind, double x, double y, double w, const QString &key,
                     const QString &value)
{
    return {{"kind", kind}, {"x", x}, {"y", y}, {"w", w}, {"h", lineHeight}, {key, value}};
}

/// The few longest of some texts by their characters, among which is the widest on the page.
class Longest
{
public:
    /// Whether a text of `size` characters may be longer than one kept.
    bool takes(qsizetype size) const
    {
        return m_texts.size() < kept || size > m_texts.last().size();
    }

    void add(const QString &text)
    {
        if (!takes(text.size()))
            return;
        m_texts.insert(std::upper_bound(
                           m_texts.begin(), m_texts.end(), text,
                           [](const QString &a, const QString &b) { return a.size() > b.size(); }),
                       text);
        if (m_texts.size() > kept)
            m_texts.removeLast();
    }

    /// The width on the page of the widest of them in `font`, with room to draw it; 0 for none.
    double onPage(const ItemFont &font) const
    {
        const PageFormat format{{}, fontFamily, fontSize, {}};
        double widest = 0;
        for (const QString &text : m_texts)
            widest = std::max(widest, textWidth(format, font, text) + slack);
        return widest;
    }

    /// The width in the text export of the longest of them, whose characters are wider than
    /// most letters on the page; 0 for none.
    double inTextExport() const
    {
        return m_texts.isEmpty() ? 0 : m_texts.first().size() * TextWriter::columnWidth;
    }

private:
    static constexpr qsizetype kept = 8;
    QStringList m_texts;
};

/// The room a column needs, with the gap to the next column.
struct ColumnRoom
{
    /// So that no word of its texts breaks, on the page or in the text export.
    double narrowest;
    /// So that each line of its texts stays one line on the page.
    double wholeOnPage;
    /// So that each line of its texts stays one line on the page and in the text export.
    double whole;
};

/// What a column must have room for: its longest words, so that none of them breaks, and its
/// longest lines, so that none of them wraps.
class ColumnTexts
{
public:
    void add(const QString &text)
    {
        // A text no longer than the shortest kept holds no longer word or line.
        if (m_words.takes(text.size())) {
            for (const QString &word : textWords(text))
                m_words.add(word);
        }
        if (m_lines.takes(text.size())) {
            for (const QString &line : plainText(text).split(QLatin1Char('\n')))
                m_lines.add(line);
        }
    }

    /// The narrowest the column may be in `font` so that none of its words breaks, on the page
    /// or in the text export.
    double narrowest(const ItemFont &font) const
    {
        return std::max(m_words.onPage(font), m_words.inTextExport());
    }

    /// The room the column needs in `font`, with the gap to the next column.
    ColumnRoom room(const ItemFont &font) const
    {
        const double lines = m_lines.onPage(font);
        return {narrowest(font) + gap, lines + gap, std::max(lines, m_lines.inTextExport()) + gap};
    }

private:
    Longest m_words;
    Longest m_lines;
};

/// The narrowest a column may be so that its heading breaks only between words: its widest
/// word in bold on the page and in the text export, with the gap to the next column.
double headingWidth(const QString &heading)
{
    ColumnTexts texts;
    texts.add(heading);
    return texts.narrowest(ItemFont{0, true, false}) + gap;
}

/// The report's own copy of `fields` of the rows of the grid's recordset `grid` as the database
/// holds them now: its statement (the list's query and sort order) is run anew, so that a row
/// deleted since the list read it is left out and every value is as stored now, whatever pages
/// of rows the grid holds; the grid's recordset does not move. A recordset in memory, which no
/// other program changes, is copied as it is. A run of the report then reads only this copy:
/// other programs that change or delete rows while the report is printed or previewed change
/// nothing of it. A row that another program deletes while it is copied is left out.
std::shared_ptr<Recordset> shownRows(const Recordset &grid, const QStringList &fields)
{
    const std::shared_ptr<Recordset> now = grid.openAgain();
    const Recordset &source = now ? *now : grid;
    QList<int> indexes;
    for (const QString &field : fields)
        indexes << source.indexOf(field);
    // The fields alone, a table of a hundred thousand rows in one pass over it.
    return source.copyFields(indexes);
}

/// For each field of `rs`, the room its column needs for the texts the report prints of it in
/// every row, on the page and in the text export.
QList<ColumnRoom> valuesRoom(const Recordset &rs)
{
    QList<ColumnTexts> texts(rs.FieldCount());
    const DisplayFormat format;
    for (int position = 0; position < rs.RecordCount(); ++position) {
        for (int i = 0; i < rs.FieldCount(); ++i)
            texts[i].add(format.apply(rs.valueAt(position, i)));
    }
    QList<ColumnRoom> room;
    for (const ColumnTexts &column : texts)
        room << column.room(ItemFont{});
    return room;
}

/// The columns' widths across a page `room` wide, each with the gap to the next column: their
/// widths on the screen in proportion, so that together they fill the page, none narrower than
/// it needs so that no word breaks, and where that leaves room, none so narrow that one of its
/// lines wraps, in the text export too where the page has the room for that. Where there is
/// not the room for every line, no column is wider than its lines need on the page. When the
/// narrowest widths do not fit, the widest of them are narrowed to the one width at which they
/// do, so that only the longest words break.
QList<double> fitWidths(const QList<double> &screen, const QList<ColumnRoom> &needs, double room)
{
    auto total = [](const QList<double> &widths) {
        return std::accumulate(widths.begin(), widths.end(), 0.0);
    };
    // The widths at the largest value of `parameter` up to `high` at which they fit, as their
    // total grows with it.
    auto fill = [&](const std::function<double(qsizetype, double)> &width, double high) {
        auto widthsAt = [&](double parameter) {
            QList<double> widths;
            for (qsizetype i = 0; i < screen.size(); ++i)
                widths << width(i, parameter);
            return widths;
        };
        double low = 0;
        for (int step = 0; step < 50; ++step) {
            const double middle = (low + high) / 2;
            (total(widthsAt(middle)) > room ? high : low) = middle;
        }
        return widthsAt(low);
    };
    if (screen.isEmpty())
        return {};
    QList<double> narrowest, wholeOnPage, whole;
    for (const ColumnRoom &column : needs) {
        narrowest << column.narrowest;
        wholeOnPage << std::max(column.narrowest, column.wholeOnPage);
        whole << std::max(column.narrowest, column.whole);
    }
    if (total(narrowest) > room)
        return fill([&](qsizetype i, double level) { return std::min(narrowest[i], level); }, room);
    if (total(whole) <= room) {
        // At the highest factor the screen's widths alone fill the page.
        return fill([&](qsizetype i,
                        double factor) { return std::max(whole[i], screen[i] * factor + gap); },
                    room / total(screen));
    }
    // Each column between the two, in the screen's proportions where neither holds it.
    auto between = [&](const QList<double> &least, const QList<double> &most) {
        double widest = 0; // the factor at which every column is as wide as it may be
        for (qsizetype i = 0; i < screen.size(); ++i)
            widest = std::max(widest, most[i] / screen[i]);
        return fill(
            [&](qsizetype i, double factor) {
                return std::clamp(screen[i] * factor + gap, least[i], most[i]);
            },
            widest);
    };
    if (total(wholeOnPage) <= room)
        return between(wholeOnPage, whole);
    return between(narrowest, wholeOnPage);
}

} // namespace

std::shared_ptr<Report> GridReport(const RecordsetGrid &grid, const QString &table,
                                   const QString &title)
{
    const QHeaderView &header = *grid.horizontalHeader();
    const RecordsetTableModel &model = *grid.recordsetModel();
    QStringList fieldNames, captions;
    QList<double> screen;
    for (int position = 0; position < header.count(); ++position) {
        const int column = header.logicalIndex(position);
        if (header.isSectionHidden(column) || header.sectionSize(column) == 0)
            continue;
        fieldNames << model.field(column);
        captions << model.headerData(column, Qt::Horizontal).toString();
        screen << Twips::fromPixels(header.sectionSize(column)) * millimetresPerTwip;
    }
    const std::shared_ptr<Recordset> rows = shownRows(*grid.recordset(), fieldNames);
    QList<ColumnRoom> needs = valuesRoom(*rows);
    double total = 0;
    for (qsizetype i = 0; i < fieldNames.size(); ++i) {
        needs[i].narrowest = std::max(needs[i].narrowest, headingWidth(captions[i]));
        total += std::max(screen[i] + gap, needs[i].narrowest);
    }
    // Across the page when the grid as shown on the screen, or its words, are wider than the
    // page upright.
    const bool across = total > portraitWidth;
    const double pageWidth = across ? landscapeWidth : portraitWidth;
    const QList<double> widths = fitWidths(screen, needs, pageWidth);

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
    report->setTableData(table, rows);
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
        OpenPreview(program, report, {true, true, true, true, true});
    else
        program.services().reports.print(*report);
}
