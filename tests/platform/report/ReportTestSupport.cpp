/*
 * Helpers for the report tests. They build in-memory recordsets, write report definitions to disk,
 * render a Report either through a TextWriter or into a sink that collects pages, and read PDFs
 * back with the pdftotext, pdfinfo and pdfimages command-line tools. numbersReport combines
 * several of them: it writes a JSON definition, opens it with Report::open and feeds it rows built
 * by rows and textFields. Failures are reported with ADD_FAILURE rather than fatal assertions, so
 * a helper returns an empty or partial value and the calling test keeps running.
 */
#include "tests/platform/report/ReportTestSupport.h"

#include "platform/data/Recordset.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/TextWriter.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <optional>

namespace reporttest {

std::shared_ptr<Recordset> rows(const QList<FieldInfo> &fields, const QList<QVariantList> &values)
{
    // Each row is appended with AddNew, filled column by column by index, and committed with
    // Update. A row shorter than the field list leaves its later columns untouched by this loop.
    auto rs = Recordset::inMemory(fields);
    for (const QVariantList &row : values) {
        rs->AddNew();
        for (int i = 0; i < row.size(); ++i)
            rs->setValue(i, row[i]);
        rs->Update();
    }
    // Rewinds to the first row, so a reader that starts from the current position sees every row
    // that was added.
    rs->MoveFirst();
    return rs;
}

QList<FieldInfo> textFields(const QStringList &names)
{
    QList<FieldInfo> fields;
    // Every field gets the Text type and a length of 255.
    for (const QString &name : names)
        fields << FieldInfo::make(name, FieldType::Text, 255);
    return fields;
}

void writeFile(const QString &path, const QByteArray &json)
{
    QFile file(path);
    // A short write counts as a failure too, because a partial file would leave a truncated
    // definition for whatever reads it next.
    if (!file.open(QIODevice::WriteOnly) || file.write(json) != json.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
}

QStringList textPages(const Report &report)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TextWriter writer(buffer);
    // The split relies on pages being separated by form-feed characters, so output with N
    // separators gives N+1 entries.
    report.render(writer);
    return QString::fromUtf8(buffer.data()).split(QLatin1Char('\f'));
}

namespace {

// A PageSink that keeps the format and every page it is handed instead of drawing them, so tests
// can inspect the placed bands and item texts.
class PageCollector : public PageSink
{
public:
    // The format arrives once per render, before any page, and is kept alongside the pages.
    void begin(const PageFormat &format) override { laidOut.format = format; }
    void addPage(const Page &page) override { laidOut.pages << page; }
    void end() override {}

    LaidOut laidOut;
};

} // namespace

LaidOut layOut(const Report &report)
{
    PageCollector collector;
    report.render(collector);
    // The collector lives only for this call, so its LaidOut is returned by value.
    return collector.laidOut;
}

std::unique_ptr<Report> numbersReport(const QString &folder, int count, bool pageCount)
{
    const QString path = folder + QStringLiteral("/list.rpt");
    // Each detail row is 6 units high. In the footer text, %1 stands for the page number and %2
    // for the page total.
    QByteArray definition = R"({
      "summary": {"title": "Numbers"},
      "tables": {"Documents": ["DocumentNumber"]},
      "bands": {
        "detail": {"table": "Documents", "height": 6, "items": [
          {"kind": "field", "field": "Documents.DocumentNumber", "x": 0, "y": 0, "w": 60}]},
        "pageFooter": {"height": 6, "items": [
          {"kind": "pageNumber", "text": "Page %1 of %2", "x": 0, "y": 0, "w": 60}]}}})";
    // Removing " of %2" leaves "Page %1", so the footer shows no total. This must happen before
    // the file is written.
    if (!pageCount)
        definition.replace(" of %2", "");
    writeFile(path, definition);
    std::unique_ptr<Report> report = Report::open(path);
    QList<QVariantList> values;
    for (int n = 0; n < count; ++n)
        values << QVariantList{QStringLiteral("N-%1").arg(n)};
    report->setTableData(QStringLiteral("Documents"),
                         rows(textFields({QStringLiteral("DocumentNumber")}), values));
    return report;
}

QList<int> pageNumbers(const QStringList &pages)
{
    // A footer without a total, such as "Page 2", does not match, so captured(1) is empty and
    // toInt gives 0 for that page. The expression is static so it is compiled only once.
    static const QRegularExpression footer(QStringLiteral("Page (\\d+) of \\d+"));
    QList<int> numbers;
    for (const QString &page : pages)
        numbers << footer.match(page).captured(1).toInt();
    return numbers;
}

namespace {

/// What the poppler tool `program` writes for `arguments`; a failure of the test with its
/// reason when it does not run to a good end. The tool is waited for as long as it takes: on a
/// busy machine a tool that reads a PDF may take longer than any fixed time.
std::optional<QString> readerOutput(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // waitForFinished(-1) waits with no time limit. A crash, a failure to start or a non-zero exit
    // code all count as failure, and the tool's standard error is added to the message.
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " " << arguments.join(' ').toStdString()
                      << " failed: " << process.errorString().toStdString() << ", exit code "
                      << process.exitCode() << "\n"
                      << process.readAllStandardError().toStdString();
        return std::nullopt;
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

QStringList pdfPages(const QString &path)
{
    const std::optional<QString> text = readerOutput(
        QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!text)
        return {};
    QStringList pages = text->split(QLatin1Char('\f'));
    // Output that ends in a form feed leaves an empty last entry after the split; it is dropped so
    // the list length equals the page count.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

QStringList brokenWords(const QString &values, const QString &printed)
{
    // With Unicode properties, \w also matches letters such as ä and ü, so a word like
    // "Qualitätssicherung" counts as one word instead of breaking at the umlaut.
    static const QRegularExpression word(QStringLiteral("\\w+"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    QStringList broken;
    for (const QRegularExpressionMatch &match : word.globalMatch(values)) {
        // The lookbehind and lookahead require the word to stand alone. For the value "QP-001",
        // the words QP and 001 are each sought, and an "001" found only inside "X0012" does not
        // count. escape() keeps regex metacharacters in a word literal.
        const QRegularExpression whole(
            QStringLiteral("(?<!\\w)%1(?!\\w)").arg(QRegularExpression::escape(match.captured())),
            QRegularExpression::UseUnicodePropertiesOption);
        // Each occurrence in values is checked separately, so a broken word that appears twice is
        // listed twice.
        if (!printed.contains(whole))
            broken << match.captured();
    }
    return broken;
}

void waitUntilLaidOut(const ReportPreview &preview)
{
    // The wait is bounded at two minutes. Events are processed in 50 ms slices so that work the
    // preview queues on this thread can make progress.
    const QDeadlineTimer deadline(std::chrono::minutes(2));
    while (!preview.isLaidOut() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // The state is checked again after the loop, so a layout that finishes exactly as the deadline
    // passes still counts as laid out.
    if (!preview.isLaidOut())
        ADD_FAILURE() << "the preview has not laid its pages out";
}

QString pdfPageSize(const QString &path)
{
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {path});
    // Waits at most 30 seconds; a timeout or a non-zero exit code is reported as a failure and
    // gives an empty string.
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        ADD_FAILURE() << "pdfinfo failed on " << path.toStdString();
        return {};
    }
    // "Page size:       612 x 792 pts (letter)"
    const QRegularExpression size(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts"));
    const QRegularExpressionMatch match =
        size.match(QString::fromUtf8(process.readAllStandardOutput()));
    if (!match.hasMatch())
        return {};
    // Sizes are rounded to whole points, so "595.276 x 841.89 pts" gives "595x842". Output with no
    // "Page size" line gives an empty string without a failure.
    return QStringLiteral("%1x%2")
        .arg(qRound(match.captured(1).toDouble()))
        .arg(qRound(match.captured(2).toDouble()));
}

QStringList pdfImages(const QString &path)
{
    const std::optional<QString> list =
        readerOutput(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path});
    if (!list)
        return {};
    // Two lines of headings, then one line per picture: page, number, type, width, height...
    QStringList images;
    const QStringList lines = list->split('\n');
    // mid(2) skips the two heading lines; blank or short lines are then dropped by the
    // column-count check.
    for (const QString &line : lines.mid(2)) {
        const QStringList columns = line.simplified().split(' ');
        // Only rows whose type column reads "image" count. For example, the columns "1 0 image 640
        // 480 ..." give "1:640x480".
        if (columns.size() > 4 && columns[2] == QLatin1String("image"))
            images << QStringLiteral("%1:%2x%3").arg(columns[0], columns[3], columns[4]);
    }
    return images;
}

} // namespace reporttest
