#pragma once

// The outputs reach the text measures and the pictures they share with the layout through this
// header too.

#include "platform/report/PngPicture.h"
#include "platform/report/ReportDefinition.h"
#include "platform/report/ReportPage.h"
#include "platform/report/ReportText.h"

#include <QHash>
#include <QString>
#include <functional>
#include <memory>

class Recordset;

/// The data of a run: the recordset of each table (a table without one has no rows) and the
/// text of each formula. A run reads each recordset once, in one pass
/// (Recordset::readPackedFields), and never moves it.
struct ReportData
{
    QHash<QString, std::shared_ptr<Recordset>> tables;
    QHash<QString, QString> formulas;
};

/// Told after each page with the rows laid out and the rows to do; returning false cancels
/// the run, which then throws ReportError::cancelled().
using ReportProgress = std::function<bool(int done, int total)>;

/// The layout pass: turns a report definition and its data into pages of placed items and
/// hands them to a sink one after another, so that memory holds one page at a time.
///
/// Rows of the detail table are taken in the recordset's order, or, when the report has
/// groups or sort fields, ordered by the group fields and then the sort fields (a stable
/// order, so rows that tie keep the recordset's order). A group breaks where its value
/// changes (dates by the group's condition); `topN` keeps the first group's largest groups.
/// A sub-band lists, for each row of its master, the rows of its table linked by field (text
/// compared without regard to letter case, as the database does). The rows of every table are
/// read before the first page, in one read transaction on each database, and laid out from a
/// temporary file (LayoutRows): the report shows the register as it stood at that moment, and no
/// transaction stays open while it is laid out. A row another session deleted since its
/// recordset opened is left out whole, with the rows of its lists, from the rows and from the
/// counts and sums; a change committed once the rows are read is not seen. A band that does not
/// fit below the
/// last one starts a new page; one taller than the page continues on the pages after, its
/// texts broken between lines. A page that rows run onto from the page before starts with
/// their headings again, the group headers and, for the rows of a sub-band list, the row they
/// belong to and the list's header, and the first of them and each but a list's header marked
/// "(continued)" after its widest text; not where they would leave the band no room, and not
/// above the rest of a band cut between pages. Totals (group, sub-band and report footers) that do
/// not fit below the page's last row take that row, with the headings just before it, to the
/// next page, when the page keeps a row of its own: no page holds headings and totals without
/// a row. A picture item shows the report's picture of its
/// name, scaled into its box; none when the picture is empty. Counts and sums add up the
/// rows printed: over the report so far, or over the group or sub-band list whose footer
/// shows them. Field and formula values are put on the page as they are, never evaluated.
/// When an item prints the page count, a first pass counts the pages; but when only the page
/// footer prints it (ReportDefinition::onlyPageFooterNeedsPageCount) and the sink takes the
/// footers after the last page (PageSink::takesFootersLast), one pass lays the report out.
///
/// Errors are DataError: a field that the data lacks (ReportError::MissingField), errors of
/// the recordsets, a temporary folder that refuses the rows (ReportError::WriteFailed), and a
/// cancel (ReportError::Cancelled).
class ReportLayout
{
public:
    ReportLayout(const ReportDefinition &definition, const ReportData &data);

    /// Lays the report out into `sink`; `format.title` is handed on to the sink.
    void run(PageSink &sink, const QString &title, const ReportProgress &progress = {}) const;

    /// The format the report's pages have.
    PageFormat format(const QString &title) const;

    /// The page footers of a run with footers last: `footer(number, pageCount)` is the footer
    /// of page `number`, placed on its page, as the run lays it out (PageSink::addFooters), for
    /// a report whose page footer shows nothing of the rows
    /// (ReportDefinition::onlyPageFooterNeedsPageCount). A count not known yet (0) shows as an
    /// ellipsis. The function keeps its own copy of the definition and the formulas, and
    /// measures the footer's fonts once for all the footers it makes.
    std::function<PageBand(int number, int pageCount)> pageFooters() const;

private:
    const ReportDefinition &m_definition;
    const ReportData &m_data;
};

/// A layout pass that goes a row at a time, so that its caller does other work between rows:
/// the preview lays out the pages after the first while the user reads them. The pages go to
/// `sink` as ReportLayout::run hands them, and a report that needs a counting pass is counted
/// first, a row at a time too; nothing tells of the progress or cancels but the caller, who
/// stops calling step(). The run keeps its own copy of the definition and the data. Its first
/// step reads the rows, which both passes lay out; no step after it reads the database, so no
/// transaction stays open between steps.
///
/// Errors are those of ReportLayout::run, thrown by step().
class ReportLayoutSteps
{
public:
    ReportLayoutSteps(ReportDefinition definition, ReportData data, PageSink &sink,
                      const QString &title);
    ~ReportLayoutSteps();
    ReportLayoutSteps(const ReportLayoutSteps &) = delete;
    ReportLayoutSteps &operator=(const ReportLayoutSteps &) = delete;

    /// Lays out the next row: the first step also reads and orders the rows and starts the
    /// first page, and the last one ends the report (PageSink::end). False once the report is
    /// done.
    bool step();
    bool isDone() const;
    /// The rows laid out and the rows to lay out, the counting pass's included, as run() tells
    /// its progress.
    int rowsDone() const;
    int rowsTotal() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
