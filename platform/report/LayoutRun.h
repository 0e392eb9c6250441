#pragma once

#include "platform/report/LayoutRows.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/TextMeasure.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <utility>
#include <vector>

// Internal to the report engine: one pass of ReportLayout.

/// Counts and sums of one scope.
struct Totals
{
    QHash<QString, qint64> counts;
    QHash<QString, double> sums;
};

/// What a band is to the page breaks: the headings of a group or of a sub-band's list, a row,
/// or the totals after rows (group, sub-band and report footers).
enum class BandRole { Heading, Row, Totals };

/// What a heading of the rows being laid out is: a group's header, a row whose sub-band lists
/// go on, or a list's column headings.
enum class HeadingKind { Group, Row, Columns };

/// A place on the page being laid out: the number of its bands before it and its height.
struct PageMark
{
    qsizetype band;
    double y;
};

/// Bands taken off the foot of a page, one under the other: where they began on it, and their
/// height.
struct PageTail
{
    double top = 0;
    double height = 0;
    QList<PageBand> bands;
    /// Headings taken along (takeLastHeadings): where they start in the tail, and whether a
    /// row comes before them.
    std::optional<PageMark> headings;
    bool row = false;
};

/// One pass of the layout. A counting pass breaks the pages as the printing pass does, but
/// hands the sink pages without bands: it only measures the heights of the bands, so it builds
/// their items only for a band taller than a page, which is cut between pages. A printing pass
/// with footers last hands the sink its pages without their page footers, and the footers
/// after the last page, when the page count is known (PageSink::addFooters).
///
/// Its rows are read and their bands made in LayoutRun.cpp; the bands are placed on pages, and
/// the pages broken, in LayoutRunPages.cpp.
class LayoutRun
{
public:
    enum Pass { Counting, Printing, PrintingFootersLast };

    /// A pass over `rows`, which it reads when it starts unless an earlier pass did.
    LayoutRun(const ReportDefinition &definition, const ReportData &data, LayoutRows &rows,
              const PageFormat &format, PageSink &sink, Pass pass, int pageCount);

    int rowCount() const { return cursor(d.detail.table).count(); }

    /// Lays the report out; `progress` gets rows done from `offset` of `total`.
    void run(const ReportProgress &progress, int offset, int total);

    /// Reads the rows, starts the first page and orders the rows.
    void start();

    /// Lays out the next row, with the group footers and headers that come before it; false,
    /// with nothing done, when every row is laid out.
    bool next();

    /// Closes the last groups, lays out the report footer and ends the last page.
    void finish();

    /// The rows laid out so far.
    int rowsDone() const { return m_rowsDone; }

    /// The page footer of page `number` of `pageCount`, placed on its page; a count not known
    /// yet (0) shows as an ellipsis.
    PageBand footerOf(int number, int pageCount);

    int pages() const { return m_page.number; }

private:
    TableCursor &cursor(const QString &table) { return m_rows.cursor(table); }
    const TableCursor &cursor(const QString &table) const { return m_rows.cursor(table); }

    void collectSums();

    /// The detail rows in print order; nullopt when that is the recordset's own order.
    std::optional<QList<int>> rowOrder();

    /// Keeps the rows of the first group's `topN` largest groups (ties: the earlier group).
    void keepTopGroups(QList<int> &order, const std::vector<QVariantList> &values) const;

    QStringList groupKeys() const;

    void openGroups(int from);

    void closeGroups(int downTo);

    void printDetail(const DetailBand &detail);

    void printSub(const SubBand &sub);

    /// The rows of a sub-band's table for the current row of its master, in the table's order.
    QList<int> childRows(const SubBand &sub);

    QString masterOf(const SubBand &sub) const;

    void countRow(const QString &table);

    /// The text an item shows; page numbers are filled in when the band is placed.
    QString textOf(const ReportItem &item, const Totals *group) const;

    /// The band's height, and with `items` its items with their texts and heights, at the
    /// band's own origin.
    PageBand layoutBand(const Band &band, const Totals *group, bool items = true);

    const QImage &pictureOf(const ReportItem &item) const;

    /// Places a band below the last one, on a new page when it does not fit. A band taller
    /// than a page starts where it is and continues on the pages after. Totals that do not fit
    /// below the page's last row take that row to the next page with them (takeLastRow), so
    /// that no page holds headings and totals without a row; a row that does not fit below
    /// the headings placed just before it takes them along (takeLastHeadings). A new page that a
    /// band goes on to whole starts with the headings still open (continuedHeadings), where they
    /// leave it room. Returns the band as placed at its own origin, with its items, for a heading
    /// to repeat
    /// (`repeatable`); nullopt when it was cut between pages or prints the page number, which
    /// no page repeats.
    std::optional<PageBand> place(const Band &band, const Totals *group, BandRole role,
                                  bool repeatable = false);

    /// Notes a heading of the rows that follow, just placed as `band` (nullopt: none to
    /// repeat), open until closeHeading(), of `kind`.
    void openHeading(std::optional<PageBand> band, HeadingKind kind);

    void closeHeading() { m_openHeadings.pop_back(); }

    /// The headings still open, to be repeated at the top of the next page, with the first of
    /// them that says whose rows go on, and every one after it but column headings, marked as
    /// continued: those placed on earlier pages, and those on this page above `tailTop`, where
    /// the bands that go to the next page begin (none: every band stays).
    QList<PageBand> continuedHeadings(std::optional<double> tailTop);

    /// Adds "(continued)" to the widest text of a heading, whose height then grows as the text
    /// needs.
    void markContinued(PageBand &heading);

    static double heightOf(const QList<PageBand> &bands);

    static bool printsPageNumber(const Band &band);

    /// Notes where the page's last row starts, with the headings placed just before it, before
    /// a band of `role` is placed at the page's foot. `fixed` is a band that may not move to
    /// the next page: a piece of a band cut between pages, or one that prints the page number.
    void markBand(BandRole role, bool fixed);

    /// Takes the page's last row, with the headings just before it and the bands after it, off
    /// the page, for totals that do not fit below it: when the page keeps a row of its own and
    /// the row with what follows it, and the headings the next page repeats above it, are at
    /// most `room` tall. Its bands are moved to start at 0;
    /// nothing when it stays.
    std::optional<PageTail> takeLastRow(double room);

    /// Takes the headings placed since the page's last row off the page, for a row or heading
    /// that does not fit below them, so that no page ends in headings without a row; with them
    /// the last row when it heads the rows to come (a row whose sub-band lists begin). When the
    /// page keeps a row of its own, and what goes, with the headings the next page repeats
    /// above it, is at most `room` tall. Nothing when they stay.
    std::optional<PageTail> takeLastHeadings(double room);

    /// Whether the page's last row heads rows still to come: a row whose lists are being laid
    /// out (the last row is the one that heads them, or the first of their rows placed with it).
    bool lastRowIsOpen() const;

    /// Takes the bands from `from` to the page's foot off the page, moved to start at 0.
    PageTail takeTail(const PageMark &from);

    /// Puts a row taken off the last page (takeLastRow) at the top of the new one.
    void putLastRow(PageTail &row);

    /// Puts headings taken off the last page (takeLastHeadings), with the row they head where
    /// it came along, at the top of the new one, where they head the row placed next.
    void putLastHeadings(PageTail &tail);

    void putTail(PageTail &tail);

    /// Moves a placed band `by` millimetres down the page (up when negative).
    static void shiftBand(PageBand &band, double by);

    /// Cuts `band` (at its own origin) at `room` millimetres: what fits stays in `band`, and
    /// the rest is returned, moved up to start at the cut. Texts break between lines; a text
    /// of which no line fits, and a picture across the cut, go whole to the rest. nullopt, with
    /// `band` unchanged, when nothing would be left or nothing would stay.
    std::optional<PageBand> splitBand(PageBand &band, double room);

    void append(PageBand &placed, double top);

    /// Moves a band from its own origin to `top` on the page.
    void moveBand(PageBand &band, double top) const;

    void startPage();

    void finishPage();

    /// The current page's footer, placed at the page's foot.
    PageBand pageFooter();

    /// Hands the sink the page footers of a run with footers last, now that the page count is
    /// known. The footer shows nothing of the rows, so it is laid out as on its own page.
    void addFooters();

    const ReportDefinition &d;
    const ReportData &m_data;
    const PageFormat &m_format;
    PageSink &m_sink;
    TextMeasure m_measure;
    bool m_counting;
    bool m_footersLast;
    /// What the page count shows as: empty while counting.
    QString m_pageCountText;
    LayoutRows &m_rows;
    QHash<QString, QStringList> m_sumFields;
    Totals m_reportTotals;
    std::vector<Totals> m_groupTotals;
    std::vector<Totals> m_subTotals;
    Page m_page;
    double m_y = 0;
    double m_pageHeight = 0;
    double m_bodyBottom = 0;
    bool m_pageHasBody = false;
    // Where the page's last row starts (markBand): the rows on the page, how many come before
    // the last, the place of the last with the headings just before it, whether it may not
    // move, and the headings placed since the last row or totals.
    int m_rowsOnPage = 0;
    int m_rowsBeforeLast = 0;
    std::optional<PageMark> m_lastRow;
    bool m_lastRowFixed = false;
    // Whether the last row took the first row of its lists along (markBand).
    bool m_lastRowHeadsRows = false;
    std::optional<PageMark> m_headings;
    bool m_headingsFixed = false;
    /// A heading of the rows being laid out (a group's header, a row whose sub-band lists go
    /// on, a list's column headings) as it was placed, with the page and the place it went on.
    struct OpenHeading
    {
        std::optional<PageBand> band;
        int page;
        double top;
        HeadingKind kind;
    };
    /// The headings open, outermost first.
    std::vector<OpenHeading> m_openHeadings;
    /// Where the last band placed starts on its page.
    double m_placedTop = 0;
    ReportProgress m_progress;
    int m_progressOffset = 0;
    int m_progressTotal = 0;
    /// The detail rows in print order (nullopt: the recordset's order), and how many.
    std::optional<QList<int>> m_order;
    int m_orderCount = 0;
    int m_rowsDone = 0;
    /// The last row laid out and its group keys.
    int m_previous = -1;
    QStringList m_previousKeys;
};
