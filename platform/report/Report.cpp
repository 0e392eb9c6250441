/*
 * Holds a report as its JSON source plus the definition parsed from it, and lays it out to sinks:
 * PDF, HTML, text and RTF exports, or the report written with its data. Every setter that edits
 * m_source calls reparse, so the definition follows the source; reparse also re-applies any paper
 * chosen with setPaper, keeping the report's own page in m_ownPage. Table rows are held apart from
 * the source in m_tables and handed to the layout through data().
 */
#include "platform/report/Report.h"

#include "platform/data/Recordset.h"
#include "platform/files/AtomicFile.h"
#include "platform/report/ExportFolder.h"
#include "platform/report/HtmlWriter.h"
#include "platform/report/PainterWriter.h"
#include "platform/report/ReportDataFile.h"
#include "platform/report/ReportError.h"
#include "platform/report/ReportJson.h"
#include "platform/report/RtfWriter.h"
#include "platform/report/TextWriter.h"
#include "platform/report/WholeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QPdfWriter>
#include <algorithm>
#include <functional>

Report::Report(QString path, QJsonObject source)
    : m_path(std::move(path)), m_source(std::move(source))
{
}

std::unique_ptr<Report> Report::open(const QString &path)
{
    const QString fileName = QFileInfo(path).fileName();
    QFile file(path);
    // A file that is there and cannot be opened is one the user may not read.
    if (!file.open(QIODevice::ReadOnly))
        throw ReportError::error(QFileInfo(path).isFile() ? EngineError::PermissionDenied
                                                          : EngineError::FileNotFound,
                                 QStringLiteral("%1: %2").arg(path, file.errorString()));
    QJsonObject source = parseReportJson(file.readAll(), fileName);
    // The data part is taken out before the source is kept, so m_source holds only the definition;
    // the rows are read after reparse, since ReportDataFile::read needs the parsed definition.
    const QJsonValue data = source.take(QStringLiteral("data"));
    std::unique_ptr<Report> report(new Report(path, source));
    report->reparse();
    // A file without "data" opens with no tables; a data value that is not an object is refused.
    if (!data.isUndefined()) {
        if (!data.isObject())
            throw ReportError::badFile(fileName, QStringLiteral("data"),
                                       QStringLiteral("an object is expected"));
        report->m_tables = ReportDataFile::read(
            JsonPlace(fileName, data.toObject(), QStringLiteral("data")), report->m_definition);
    }
    return report;
}

std::unique_ptr<Report> Report::fromDefinition(const QJsonObject &source, const QString &name)
{
    // name stands where a path would, and gives the file name used in parse errors.
    std::unique_ptr<Report> report(new Report(name, source));
    report->reparse();
    return report;
}

void Report::reparse()
{
    m_definition = ReportDefinition::parse(m_source, QFileInfo(m_path).fileName());
    // Kept before the paper is applied, so pageOn always scales from the report's own page, never
    // from an earlier scaled one.
    m_ownPage = m_definition.page;
    if (m_paper)
        m_definition.page = pageOn(*m_paper);
}

QPageLayout Report::pageOn(const QPageLayout &paper) const
{
    const QMarginsF margins = m_ownPage.margins(QPageLayout::Millimeter);
    const QSizeF sheet = paper.fullRect(QPageLayout::Millimeter).size();
    // As wide as the report's own page, so that every item keeps its place, and as tall as its
    // margins, page header, page footer and a row, so that every page holds rows.
    const double height = margins.top() + margins.bottom() + m_definition.pageHeader.height +
                          m_definition.pageFooter.height + m_definition.detail.height;
    // Worked example: an own page 297 mm wide on portrait A4 (210 mm wide) gives a scale of
    // 297/210, about 1.41, so the sheet grows to about 297 by 420 mm; on landscape A4 the scale
    // stays 1 when the bands fit its height.
    const double scale =
        std::max({1.0, m_ownPage.fullRect(QPageLayout::Millimeter).width() / sheet.width(),
                  height / sheet.height()});
    // The report's own margins are kept on every paper; setPaper has already dropped the chosen
    // paper's margins.
    if (scale == 1.0)
        return QPageLayout(paper.pageSize(), paper.orientation(), margins, QPageLayout::Millimeter);
    // ExactMatch keeps the scaled size as it is, rather than snapping it to a nearby standard
    // size.
    const QPageSize larger(paper.pageSize().size(QPageSize::Millimeter) * scale,
                           QPageSize::Millimeter, {}, QPageSize::ExactMatch);
    return QPageLayout(larger, paper.orientation(), margins, QPageLayout::Millimeter);
}

void Report::setPaper(const QPageLayout &paper)
{
    // Only size and orientation are kept; margins come from the report in pageOn.
    m_paper = QPageLayout(paper.pageSize(), paper.orientation(), QMarginsF());
    m_definition.page = pageOn(*m_paper);
}

QPageLayout Report::paper() const
{
    return m_paper.value_or(
        QPageLayout(m_ownPage.pageSize(), m_ownPage.orientation(), QMarginsF()));
}

QString Report::title() const
{
    // A null m_title falls back to the summary title; an empty but non-null one is kept as an
    // empty title.
    return m_title.isNull() ? m_definition.summary.title : m_title;
}

QStringList Report::formulaNames() const
{
    QStringList names;
    for (const FormulaField &formula : m_definition.formulas)
        names << formula.name;
    return names;
}

QString Report::formula(const QString &name) const
{
    for (const FormulaField &formula : m_definition.formulas) {
        if (formula.name == name)
            return formula.text;
    }
    return {};
}

bool Report::setFormula(const QString &name, const QString &text)
{
    // Only formulas the definition already has can be set; a new name gives false and changes
    // nothing.
    if (!formulaNames().contains(name))
        return false;
    // The formulas object is copied, changed and put back whole, since QJsonObject values cannot
    // be edited in place inside their parent.
    QJsonObject formulas = m_source.value(QStringLiteral("formulas")).toObject();
    formulas.insert(name, text);
    m_source.insert(QStringLiteral("formulas"), formulas);
    reparse();
    return true;
}

QStringList Report::pictureNames() const
{
    QStringList names;
    for (const ReportPicture &picture : m_definition.pictures)
        names << picture.name;
    return names;
}

bool Report::setPicture(const QString &name, const QImage &image)
{
    if (!pictureNames().contains(name))
        return false;
    // A null image stores an empty string, leaving the picture without content.
    const QByteArray png = image.isNull() ? QByteArray() : pngOf(image);
    QJsonObject pictures = m_source.value(QStringLiteral("pictures")).toObject();
    pictures.insert(name, QString::fromLatin1(png.toBase64()));
    m_source.insert(QStringLiteral("pictures"), pictures);
    reparse();
    return true;
}

bool Report::setTableData(const QString &table, std::shared_ptr<Recordset> rows)
{
    if (!m_definition.hasTable(table))
        return false;
    // A null recordset removes the table's rows; a table the definition lacks gives false.
    if (rows)
        m_tables.insert(table, std::move(rows));
    else
        m_tables.remove(table);
    return true;
}

std::shared_ptr<Recordset> Report::tableData(const QString &table) const
{
    return m_tables.value(table);
}

QJsonObject Report::group(int area, int &index) const
{
    // Area 3 is the first group, so area 5 gives index 2; an area outside the groups throws
    // InvalidArgument.
    index = area - 3;
    if (index < 0 || index >= m_definition.groups.size())
        throw ReportError::error(ReportError::InvalidArgument,
                                 QStringLiteral("The area %1 has no group options.").arg(area));
    // Missing bands or groups in the source give an empty object.
    return m_source.value(QStringLiteral("bands"))
        .toObject()
        .value(QStringLiteral("groups"))
        .toArray()
        .at(index)
        .toObject();
}

void Report::setGroup(int index, const QJsonObject &group)
{
    QJsonObject bands = m_source.value(QStringLiteral("bands")).toObject();
    QJsonArray groups = bands.value(QStringLiteral("groups")).toArray();
    groups.replace(index, group);
    bands.insert(QStringLiteral("groups"), groups);
    m_source.insert(QStringLiteral("bands"), bands);
    reparse();
}

void Report::setGroupCondition(int area, int condition)
{
    int index = 0;
    QJsonObject options = group(area, index);
    // The area is checked before the condition, so a bad area throws first.
    if (condition < GroupCondition::EachValue || condition > GroupCondition::Yearly)
        throw ReportError::error(ReportError::InvalidArgument,
                                 QStringLiteral("There is no group condition %1.").arg(condition));
    options.insert(QStringLiteral("condition"), condition);
    setGroup(index, options);
}

void Report::setTopN(int area, int topN)
{
    int index = 0;
    QJsonObject options = group(area, index);
    // Only index 0, which is area 3, takes a top N; 0 is accepted, negatives are not.
    if (index != 0 || topN < 0)
        throw ReportError::error(
            ReportError::InvalidArgument,
            QStringLiteral("Only the first group keeps a top N of its groups."));
    options.insert(QStringLiteral("topN"), topN);
    setGroup(index, options);
}

void Report::removeSortField(int index)
{
    QJsonArray sort = m_source.value(QStringLiteral("sort")).toArray();
    // index is 0-based, while the message counts from 1.
    if (index < 0 || index >= sort.size())
        throw ReportError::error(ReportError::InvalidArgument,
                                 QStringLiteral("The report has no sort field %1.").arg(index + 1));
    sort.removeAt(index);
    m_source.insert(QStringLiteral("sort"), sort);
    reparse();
}

ReportData Report::data() const
{
    ReportData data;
    // The rows are shared pointers, so a run reads the recordsets held here, not copies of them.
    data.tables = m_tables;
    for (const FormulaField &formula : m_definition.formulas)
        data.formulas.insert(formula.name, formula.text);
    return data;
}

void Report::render(PageSink &sink, const ReportProgress &progress) const
{
    const ReportData rows = data();
    ReportLayout(m_definition, rows).run(sink, title(), progress);
}

std::unique_ptr<ReportLayoutSteps> Report::renderInSteps(PageSink &sink) const
{
    return std::make_unique<ReportLayoutSteps>(m_definition, data(), sink, title());
}

std::function<PageBand(int number, int pageCount)> Report::pageFooters() const
{
    const ReportData rows = data();
    return ReportLayout(m_definition, rows).pageFooters();
}

void Report::writePdf(const QString &path, const ReportProgress &progress) const
{
    writeWholeFile(path, [&](files::AtomicFile &file) {
        QPdfWriter pdf(&file);
        pdf.setTitle(title());
        pdf.setCreator(QStringLiteral("Tessivo"));
        PainterWriter writer(pdf, true);
        render(writer, progress);
    });
}

QStringList Report::exportTo(ExportKind kind, const QString &path,
                             const ReportProgress &progress) const
{
    writeWholeFile(path, [&](files::AtomicFile &file) {
        // Each writer is built as a temporary and handed to renderTo as an rvalue, which renders
        // into it as a PageSink.
        auto renderTo = [&](PageSink &&sink) { render(sink, progress); };
        switch (kind) {
        case ExportKind::Html:
            renderTo(HtmlWriter(file, HtmlWriter::Markup::Tables));
            break;
        case ExportKind::HtmlIE4:
            renderTo(HtmlWriter(file, HtmlWriter::Markup::Positioned));
            break;
        case ExportKind::HtmlNetscape:
            renderTo(HtmlWriter(file, HtmlWriter::Markup::PlainTables));
            break;
        case ExportKind::Text:
            renderTo(TextWriter(file));
            break;
        case ExportKind::RichText:
            renderTo(RtfWriter(file));
            break;
        // The report with its data writes the source and rows directly, without laying out pages.
        case ExportKind::ReportWithData:
            ReportDataFile::write(file, m_source, m_definition, data(), progress);
            break;
        }
    });
    // One file is written: the path given.
    return {path};
}

QStringList Report::exportToFolder(ExportKind kind, ExportFolder &folder,
                                   const ReportProgress &progress) const
{
    // The folder is prepared, and the new path recorded as written, before the export runs.
    folder.prepare();
    const QString path = folder.newFilePath(exportFormat(kind).extension);
    folder.recordWritten({path});
    return exportTo(kind, path, progress);
}
