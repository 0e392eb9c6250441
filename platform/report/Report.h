#pragma once

#include "platform/report/ExportFormat.h"
#include "platform/report/ReportDefinition.h"
#include "platform/report/ReportLayout.h"

#include <QJsonObject>
#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class ExportFolder;
class QImage;
class PageSink;
class Recordset;

/// One report: a report file opened by path, the texts of its formulas, the recordsets of
/// its tables, and what can be done with them (print, preview, PDF, the six export formats).
///
/// The members answer the report wrapper's needs one to one:
/// - open a report file by path: Report::open (DataError naming the file and the place when
///   the file cannot be read or breaks the format; a report exported with its data opens
///   with that data);
/// - set a formula's text by name: setFormula (the value is literal text; a name the report
///   lacks is answered with false); formulaNames lists them for the configuration sources;
/// - hand a recordset to a table by name: setTableData (false for a table the report lacks);
/// - hand a picture (such as the company's logo) to the report's picture items by name:
///   setPicture (false for a name the report lacks);
/// - group condition and top N on an area: setGroupCondition / setTopN; areas are counted as
///   the report's sections: 1 report header, 2 page header, 3 the first group's header, 4 the
///   second's, and so on;
/// - delete a record sort field: removeSortField;
/// - find a graph object: report files have no graph items, so there is never one to find;
/// - print: PrintJob, with what the print dialog chose (PrintThroughDialog); preview:
///   ReportPreview; export to a disk file in one of the six formats: exportTo, or
///   exportToFolder for the private export folder.
///
/// A run (print, PDF, export, preview) reads each recordset once, at its start, and streams
/// pages to its output; `progress` is told after each page and may cancel the run, which then
/// throws DataError ReportError::Cancelled (20545) and leaves no output file.
///
/// Every file a run writes (PDF, exports, a print to a PDF file) takes the place of an earlier
/// file of its name whole or not at all (files::AtomicFile): a run that fails, is cancelled or
/// is refused by the disk leaves the earlier file as it was. A refused write throws DataError
/// ReportError::WriteFailed "Cannot write "<file>": <reason>. The earlier file was kept." (or
/// "Nothing was written.").
class Report
{
public:
    /// Opens the report file at `path`. A file that is not there throws EngineError::FileNotFound,
    /// one that cannot be opened EngineError::PermissionDenied, each with the system's reason.
    static std::unique_ptr<Report> open(const QString &path);
    /// A report that the program lays out itself: `source` is what a report file holds (without
    /// "data"), `name` stands for the file's name in messages. Refused as open() refuses a file.
    static std::unique_ptr<Report> fromDefinition(const QJsonObject &source, const QString &name);

    const QString &filePath() const { return m_path; }
    const ReportDefinition &definition() const { return m_definition; }
    const ReportSummary &summary() const { return m_definition.summary; }

    /// The title of outputs (HTML and PDF titles, the mail's subject); the summary's title
    /// until it is set.
    QString title() const;
    void setTitle(const QString &title) { m_title = title; }

    QStringList formulaNames() const;
    /// The formula's current text (its default from the file until set).
    QString formula(const QString &name) const;
    /// Sets the formula's text, which is printed as it stands; false when there is none of
    /// that name.
    bool setFormula(const QString &name, const QString &text);

    QStringList pictureNames() const;
    /// Sets the picture shown by the items of that name, scaled into their boxes; a null image
    /// shows none. The picture is kept in the report, so that a report exported with its data
    /// shows it again. False when the report has no picture of that name.
    bool setPicture(const QString &name, const QImage &image);

    /// Gives the table its rows; null takes them away. False when the report has no such
    /// table. The recordset is read at each run, as its rows are stored then, and not moved.
    bool setTableData(const QString &table, std::shared_ptr<Recordset> rows);
    std::shared_ptr<Recordset> tableData(const QString &table) const;

    /// Sets the condition (GroupCondition) of the group whose header is section `area`.
    /// DataError ReportError::InvalidArgument for an area without group options or an
    /// unknown condition.
    void setGroupCondition(int area, int condition);
    /// Keeps the `topN` largest groups of the first group (0 keeps all); only the first
    /// group's header (area 3) has it.
    void setTopN(int area, int topN);
    /// Deletes record sort field `index` (from 0); DataError ReportError::InvalidArgument
    /// when there is none.
    void removeSortField(int index);

    /// Lays the report out on `paper` (its size and orientation; the report keeps its margins)
    /// from now on, in every output, instead of the page its file gives: the page chosen in
    /// Print Setup. Its rows run down the paper's height. A report wider than the paper, or one
    /// whose page header and footer leave the paper no room for a row, is laid out on a page of
    /// the paper's shape made as large as it needs, and drawn scaled down onto the paper: no
    /// column and no row is ever cut off.
    void setPaper(const QPageLayout &paper);
    /// The paper the report's pages are printed on, without margins: the page its file gives,
    /// or the paper of setPaper().
    QPageLayout paper() const;

    /// Lays the report out into any sink.
    void render(PageSink &sink, const ReportProgress &progress = {}) const;
    /// Lays the report out into `sink` a row at a time (ReportLayoutSteps), for the preview.
    std::unique_ptr<ReportLayoutSteps> renderInSteps(PageSink &sink) const;
    /// The page footers for a sink that took its footers last (ReportLayout::pageFooters):
    /// `footer(number, pageCount)`, with 0 for a count not known yet.
    std::function<PageBand(int number, int pageCount)> pageFooters() const;
    /// Writes the pages as a PDF file.
    void writePdf(const QString &path, const ReportProgress &progress = {}) const;
    /// Writes the report in one of the export formats; returns the files written.
    QStringList exportTo(ExportKind kind, const QString &path,
                         const ReportProgress &progress = {}) const;
    /// Empties `folder` of earlier exports and writes the report into it; returns exactly
    /// the files written, for the mail to attach.
    QStringList exportToFolder(ExportKind kind, ExportFolder &folder,
                               const ReportProgress &progress = {}) const;

private:
    Report(QString path, QJsonObject source);
    /// Re-reads the definition after a change of the source object.
    void reparse();
    /// The page the report is laid out on for `paper` (setPaper).
    QPageLayout pageOn(const QPageLayout &paper) const;
    ReportData data() const;
    QJsonObject group(int area, int &index) const;
    void setGroup(int index, const QJsonObject &group);

    QString m_path;
    QJsonObject m_source;
    ReportDefinition m_definition;
    /// The page the report's file gives.
    QPageLayout m_ownPage;
    std::optional<QPageLayout> m_paper;
    QString m_title;
    QHash<QString, std::shared_ptr<Recordset>> m_tables;
};
