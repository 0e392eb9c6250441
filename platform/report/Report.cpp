#include "platform/report/Report.h"

#include "platform/data/Recordset.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/FileError.h"
#include "platform/report/ExportFolder.h"
#include "platform/report/HtmlWriter.h"
#include "platform/report/PainterWriter.h"
#include "platform/report/ReportDataFile.h"
#include "platform/report/ReportError.h"
#include "platform/report/ReportJson.h"
#include "platform/report/RtfWriter.h"
#include "platform/report/TextWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QPdfWriter>
#include <QPrinter>
#include <QScopeGuard>
#include <functional>

namespace {

/// Writes the file at `path` through `write`, whole or not at all (files::AtomicFile, with
/// `ending` as its commit() takes it): a run that fails, is cancelled or meets a full disk
/// leaves an earlier file as it was and no file of its own.
void writeWhole(const QString &path, const std::function<void(files::AtomicFile &)> &write,
                const QByteArray &ending = {})
{
    try {
        files::AtomicFile file(path);
        write(file);
        file.commit(ending);
    } catch (const FileError &error) {
        throw ReportError::error(ReportError::WriteFailed, error.description());
    }
}

} // namespace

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
    const QJsonValue data = source.take(QStringLiteral("data"));
    std::unique_ptr<Report> report(new Report(path, source));
    report->reparse();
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
    std::unique_ptr<Report> report(new Report(name, source));
    report->reparse();
    return report;
}

void Report::reparse()
{
    m_definition = ReportDefinition::parse(m_source, QFileInfo(m_path).fileName());
}

QString Report::title() const
{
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
    if (!formulaNames().contains(name))
        return false;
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
    index = area - 3;
    if (index < 0 || index >= m_definition.groups.size())
        throw ReportError::error(ReportError::InvalidArgument,
                                 QStringLiteral("The area %1 has no group options.").arg(area));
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

PageBand Report::pageFooter(int number, int pageCount) const
{
    const ReportData rows = data();
    return ReportLayout(m_definition, rows).pageFooter(number, pageCount);
}

void Report::preparePrinter(QPrinter &printer) const
{
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(m_definition.page.pageSize(), m_definition.page.orientation(),
                                      QMarginsF(), QPageLayout::Millimeter));
    printer.setDocName(title());
}

void Report::print(QPrinter &printer, const ReportProgress &progress) const
{
    if (printer.outputFormat() != QPrinter::PdfFormat || printer.outputFileName().isEmpty()) {
        PainterWriter writer(printer, false);
        render(writer, progress);
        return;
    }
    const QString path = withExtension(printer.outputFileName(), QStringLiteral("pdf"));
    printer.setOutputFileName(path);
    // The printer writes the file itself and keeps its write failures to itself: it prints to
    // the temporary file, which takes the file's place only when it ends with the end of file
    // mark that a PDF writer puts last. A printer that stops short says no more than that it
    // cannot go on: the file tells why.
    const QByteArray pdfEnd = "%%EOF\n";
    writeWhole(
        path,
        [&](files::AtomicFile &file) {
            printer.setOutputFileName(file.temporaryPath());
            const auto named = qScopeGuard([&] { printer.setOutputFileName(path); });
            try {
                PainterWriter writer(printer, false);
                render(writer, progress);
            } catch (const DataError &error) {
                if (error.number() != ReportError::Cancelled)
                    file.requireEnding(pdfEnd);
                throw;
            }
        },
        pdfEnd);
}

void Report::writePdf(const QString &path, const ReportProgress &progress) const
{
    writeWhole(path, [&](files::AtomicFile &file) {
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
    writeWhole(path, [&](files::AtomicFile &file) {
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
        case ExportKind::ReportWithData:
            ReportDataFile::write(file, m_source, m_definition, data(), progress);
            break;
        }
    });
    return {path};
}

QStringList Report::exportToFolder(ExportKind kind, ExportFolder &folder,
                                   const ReportProgress &progress) const
{
    folder.prepare();
    const QString path = folder.newFilePath(exportFormat(kind).extension);
    folder.recordWritten({path});
    return exportTo(kind, path, progress);
}
