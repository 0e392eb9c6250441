/*
 * Tests the exports of one report defined in JSON: a header of two formulas, each user as a detail
 * row with that user's releases in a linked sub-band closed by a count, and a page footer of a
 * rule, a box and page numbers. The fixture fills a formula and a user name with characters each
 * format must escape, and the releases with a null date and a null number. Text, HTML and Rich
 * Text outputs are read back and compared with the page the preview lays out, and further tests
 * cover the report saved with its data, pictures, the export folder's list of files and
 * permissions, and writing on a full disk.
 */
#include "tests/platform/report/ReportTestSupport.h"

#include "platform/data/Recordset.h"
#include "platform/data/Value.h"
#include "platform/report/ExportFolder.h"
#include "platform/report/PageSpool.h"
#include "platform/report/PrintJob.h"
#include "platform/report/Report.h"
#include "platform/report/ReportError.h"
#include "platform/report/ReportPage.h"
#include "platform/report/RtfWriter.h"
#include "platform/report/TextWriter.h"
#include "tests/support/FullFileSystem.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace reporttest;

namespace {

// Places are in millimetres, read by the text export at 2 mm to a character: DocumentNumber at x 6
// starts at column 3, EffectiveDate at 50 at column 25, HardCopy at 82 at 41, and Pages at 104, 20
// wide, ends at 124 mm, which is 62 characters.
const char *reportJson = R"({
  "summary": {"title": "Copies", "comments": "Held copies", "keywords": "10|01110010"},
  "formulas": {"ReportTitle": "Copies", "Company Name": "Default Company"},
  "tables": {"Users": ["UserID", "UserName"],
             "Releases": ["UserID", "DocumentNumber", "EffectiveDate", "HardCopy", "Pages"]},
  "bands": {
    "reportHeader": {"height": 12, "items": [
      {"kind": "formula", "name": "Company Name", "x": 0, "y": 0, "w": 180, "font": {"bold": true}},
      {"kind": "formula", "name": "ReportTitle", "x": 0, "y": 6, "w": 180, "align": "center"}]},
    "detail": {"table": "Users", "height": 6, "items": [
      {"kind": "field", "field": "Users.UserName", "x": 0, "y": 0, "w": 60, "font": {"bold": true}}],
      "subBands": [{"link": {"field": "UserID", "master": "UserID"},
        "detail": {"table": "Releases", "height": 5, "items": [
          {"kind": "field", "field": "Releases.DocumentNumber", "x": 6, "y": 0, "w": 40},
          {"kind": "field", "field": "Releases.EffectiveDate", "x": 50, "y": 0, "w": 30},
          {"kind": "field", "field": "Releases.HardCopy", "x": 82, "y": 0, "w": 20,
           "format": {"true": "Hard", "false": "Electronic"}},
          {"kind": "field", "field": "Releases.Pages", "x": 104, "y": 0, "w": 20, "align": "right"}]},
        "footer": {"height": 5, "items": [{"kind": "count", "table": "Releases", "scope": "group",
          "text": "Copies: %1", "x": 6, "y": 0, "w": 60}]}}]},
    "pageFooter": {"height": 6, "items": [
      {"kind": "line", "x": 0, "y": 0, "w": 180},
      {"kind": "box", "x": 0, "y": 1, "w": 180, "h": 4},
      {"kind": "pageNumber", "text": "Page %1 of %2", "x": 120, "y": 1, "w": 60, "align": "right"}]}
  }})";

// Holds quotes, braces, a backslash, angle brackets, an ampersand, non-ASCII letters, the euro
// sign and a %1 marker, so each output's escaping shows in its text.
const QString hostile = QStringLiteral("Ann \"A\" {b} c\\d <e> & Ünï € %1");

class Export : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = dir.filePath("Copies.rpt");
        writeFile(path, reportJson);
        report = Report::open(path);
        report->setFormula("Company Name", hostile);
        // Secret is in the data but on no band, so the report saved with its data is expected to
        // leave it out.
        QList<FieldInfo> releaseFields = textFields({"UserID", "DocumentNumber"});
        releaseFields << FieldInfo::make("EffectiveDate", FieldType::DateTime)
                      << FieldInfo::make("HardCopy", FieldType::Boolean)
                      << FieldInfo::make("Pages", FieldType::Double)
                      << FieldInfo::make("Secret", FieldType::Text, 50);
        report->setTableData("Users", rows(textFields({"UserID", "UserName"}),
                                           {{"User2", hostile}, {"User3", "Bob"}}));
        // User2 has QP-001 and SOP-003, giving "Copies: 2"; User3's WI-002 has a null date and a
        // null page count.
        report->setTableData(
            "Releases",
            rows(releaseFields,
                 {{"User2", "QP-001", QDateTime(QDate(2021, 3, 1), QTime()), true, 12.5, "x"},
                  {"User3", "WI-002", nullValue(), false, nullValue(), "y"},
                  {"User2", "SOP-003", QDateTime(QDate(2020, 1, 2), QTime(9, 30)), false, 3.0,
                   "z"}}));
    }

    QByteArray exported(ExportKind kind)
    {
        // Writes out.<extension of the kind> and expects exportTo to name that single file back.
        const QString out = dir.filePath("out." + exportFormat(kind).extension);
        EXPECT_EQ(report->exportTo(kind, out), QStringList{out});
        QFile file(out);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    QTemporaryDir dir;
    QString path;
    std::unique_ptr<Report> report;
};

TEST(ExportFormats, SixFormatsInTheirOrderWithTheirCodes)
{
    struct Expected
    {
        QString name, extension;
        int code, alternative;
    };
    // Each format has a code and an alternative code, and looking up either must give that
    // format's kind; 99 belongs to none.
    const Expected expected[] = {{"HTML", "htm", 24, 20},          {"HTML IE4", "htm", 25, 21},
                                 {"HTML Netscape", "htm", 26, 22}, {"Text", "txt", 8, 2},
                                 {"Crystal", "rpt", 1, 7},         {"Rich Text", "rtf", 4, 15}};
    ASSERT_EQ(exportFormats().size(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(exportFormats()[i].name, expected[i].name);
        EXPECT_EQ(exportFormats()[i].extension, expected[i].extension);
        EXPECT_EQ(exportFormats()[i].code, expected[i].code);
        EXPECT_EQ(exportFormats()[i].alternativeCode, expected[i].alternative);
        EXPECT_EQ(exportFormatByCode(expected[i].code)->kind, exportFormats()[i].kind);
        EXPECT_EQ(exportFormatByCode(expected[i].alternative)->kind, exportFormats()[i].kind);
    }
    EXPECT_FALSE(exportFormatByCode(99));
}

TEST_F(Export, TextHasAlignedColumnsAndTheValuesAsGiven)
{
    const QString text = QString::fromUtf8(exported(ExportKind::Text));
    EXPECT_TRUE(text.contains(hostile));
    const QStringList lines = text.split('\n');
    auto lineWith = [&](const QString &needle) {
        for (const QString &line : lines) {
            if (line.contains(needle))
                return line;
        }
        return QString();
    };
    // Columns stand at their positions: 2 mm to a character.
    EXPECT_EQ(lineWith("QP-001").indexOf("QP-001"), 3);
    EXPECT_EQ(lineWith("QP-001").indexOf("03/01/2021"), 25);
    EXPECT_EQ(lineWith("QP-001").indexOf("Hard"), 41);
    EXPECT_EQ(lineWith("WI-002").indexOf("Electronic"), 41);
    EXPECT_TRUE(lineWith("QP-001").endsWith("12.5"));
    EXPECT_EQ(lineWith("QP-001").size(), 62) << "right-aligned in its column";
    EXPECT_TRUE(lineWith("SOP-003").contains("01/02/2020"));
    // The date with its time is 21 characters in a 30 mm column of 15, so the time wraps to the
    // next line, as the TextWriter::wrap case for the same value shows.
    EXPECT_TRUE(text.contains("9:30:00 AM")) << "wrapped inside its column";
    EXPECT_TRUE(text.contains("Copies: 2"));
    EXPECT_TRUE(text.contains("------"));
    EXPECT_TRUE(text.contains("Page 1 of 1"));
    // The footer's rule is written as dashes and must not share a line with the page number.
    EXPECT_FALSE(lineWith("Page 1 of 1").contains("--"))
        << "the rule above stays a line of its own";
}

TEST(TextWriter, WrapsBetweenWordsAndBreaksAWordOnlyWhenItAloneIsLongerThanALine)
{
    const struct
    {
        const char *text;
        int width;
        QStringList lines;
    } cases[] = {
        {"Spannbaken muessen vor der Prüfung", 12, {"Spannbaken", "muessen vor", "der Prüfung"}},
        {"Qualitätssicherung", 18, {"Qualitätssicherung"}},
        {"Abteilung Qualitätssicherung", 20, {"Abteilung", "Qualitätssicherung"}},
        {"Qualitätssicherung", 10, {"Qualitätss", "icherung"}},
        {"Die Qualitätssicherung prüft", 10, {"Die", "Qualitätss", "icherung", "prüft"}},
        {"/srv/qm/Anweisungen/Spannbakenmuessen.pdf",
         21,
         {"/srv/qm/Anweisungen/", "Spannbakenmuessen.pdf"}},
        {"/srv/qm/Anweisungen/Spannbaken.pdf", 16, {"/srv/qm/", "Anweisungen/", "Spannbaken.pdf"}},
        {"QS-Prüfung-Spannbaken", 12, {"QS-Prüfung-", "Spannbaken"}},
        {"Prüfung   der Spannbaken", 10, {"Prüfung", "der", "Spannbaken"}},
        {"erste Zeile\r\nzweite Zeile", 20, {"erste Zeile", "zweite Zeile"}},
        {"Maße\n\nOberfläche", 20, {"Maße", "", "Oberfläche"}},
        {"01/02/2020 9:30:00 AM", 15, {"01/02/2020", "9:30:00 AM"}},
        {"kurz", 10, {"kurz"}},
        {"", 10, {""}},
    };
    // Lines break at blanks and after a slash or hyphen; a word longer than the width is cut at
    // the width, "Qualitätssicherung" at 10 into "Qualitätss" and "icherung"; a run of blanks
    // parts words once, CRLF and LF end lines, an empty line is kept, and empty text gives one
    // empty line.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TextWriter::wrap(QString::fromUtf8(c.text), c.width), c.lines);
    }
}

TEST(TextWriter, ColumnsArePartedByAtLeastOneBlank)
{
    // Columns whose edges meet, and columns whose edges round to the same character, the first
    // holding a value as wide as its column.
    const char *const cases[] = {
        R"({"kind": "field", "field": "Contents.A", "x": 0, "y": 0, "w": 28},
           {"kind": "field", "field": "Contents.B", "x": 28, "y": 0, "w": 12})",
        R"({"kind": "field", "field": "Contents.A", "x": 37, "y": 0, "w": 29},
           {"kind": "field", "field": "Contents.B", "x": 66, "y": 0, "w": 12})",
    };
    QTemporaryDir dir;
    // In the first case A spans characters 0 to 14 and B starts at 14, so "Futter O'Neill", 14
    // characters, would run into "Rev B"; each case expects "Futter" and "Rev B" parted by blanks
    // and "O'Neill" wrapped to the next line.
    for (const char *items : cases) {
        SCOPED_TRACE(items);
        const QString path = dir.filePath("columns.rpt");
        writeFile(path, QByteArray(R"({"tables": {"Contents": ["A", "B"]}, "bands": {"detail":
            {"table": "Contents", "height": 5, "items": [)") +
                            items + "]}}}");
        const auto report = Report::open(path);
        report->setTableData("Contents",
                             rows(textFields({"A", "B"}), {{"Futter O'Neill", "Rev B"}}));
        const QStringList lines = textPages(*report).join('\n').split('\n');
        ASSERT_GE(lines.size(), 2);
        EXPECT_TRUE(lines[0].contains(QRegularExpression("^ *Futter +Rev B$")))
            << lines[0].toStdString();
        EXPECT_EQ(lines[1].trimmed(), "O'Neill");
    }
}

TEST_F(Export, HtmlInThreeMarkupsEscapesEveryText)
{
    const QString escaped = hostile.toHtmlEscaped();
    // A path breaks after its slashes, as on the page, which browsers do not do by themselves.
    report->setFormula("ReportTitle", "/srv/qm/Anweisungen/Spannbaken.pdf");
    struct Case
    {
        ExportKind kind;
        const char *marker;
        bool css;
    };
    // The three HTML kinds are told apart by a marker each must hold and by whether a style block
    // is written.
    for (const Case &c : {Case{ExportKind::Html, "<table class=\"band\"", true},
                          Case{ExportKind::HtmlIE4, "position: absolute", true},
                          Case{ExportKind::HtmlNetscape, "cellspacing=\"0\"", false}}) {
        const QString html = QString::fromUtf8(exported(c.kind));
        SCOPED_TRACE(exportFormat(c.kind).name.toStdString());
        EXPECT_TRUE(html.startsWith("<!DOCTYPE html>"));
        EXPECT_TRUE(html.contains("<title>Copies</title>"));
        EXPECT_TRUE(html.contains(c.marker));
        EXPECT_EQ(html.contains("<style>"), c.css);
        // The escaped text appears once for the company name formula and once for the first user's
        // name.
        EXPECT_EQ(html.count(escaped), 2) << "the company name and the user's name";
        EXPECT_FALSE(html.contains("<e>"));
        EXPECT_TRUE(html.contains("QP-001") && html.contains("Copies: 2") &&
                    html.contains("Page 1 of 1"));
        EXPECT_TRUE(html.contains("qm/<wbr>Anweisungen/<wbr>Spannbaken.pdf"));
    }
}

TEST_F(Export, RichTextEscapesBracesBackslashesAndUnicode)
{
    const QByteArray rtf = exported(ExportKind::RichText);
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi"));
    EXPECT_TRUE(rtf.endsWith("}\n"));
    EXPECT_TRUE(rtf.contains(RtfWriter::escaped(hostile)));
    EXPECT_EQ(RtfWriter::escaped(QStringLiteral("a{b}c\\d\nÜ€")),
              QByteArray("a\\{b\\}c\\\\d\\line \\u220?\\u8364?"));
    EXPECT_TRUE(rtf.contains("\\trowd")) << "a band of several items is a table row";
    EXPECT_TRUE(rtf.contains("QP-001\\cell"));
    for (const char c : rtf)
        EXPECT_LT(uchar(c), 0x80);
}

/// One line of a band as a table row in an exported file: the row's width (negative when the
/// format gives none) and its cells, with their left edges, widths and contents, in the file's
/// unit from the left margin.
struct ExportedCell
{
    double left = 0;
    double width = 0;
    QString content;
};
struct ExportedLine
{
    // -1 marks a line whose format gives no width; expectLaidOutAsThePreview skips the width
    // checks for it.
    double width = -1;
    QList<ExportedCell> cells;
};

// Reads each band table of an HTML export as one line, with its width and its cells in the file's
// unit.
QList<ExportedLine> htmlLines(const QString &html)
{
    // Matches a table of the HTML kind, its width in mm inside a style, or of the Netscape kind,
    // its width as a pixel attribute; only one of groups 1 and 2 captures, so joining them gives
    // the number.
    static const QRegularExpression table(
        R"re(<table (?:class="band" style="width:([\d.]+)mm[^"]*"|width="(\d+)"[^>]*)><tr>(.*?)</tr>)re");
    static const QRegularExpression cell(
        R"re(<td (?:style="width:([\d.]+)mm;[^"]*"|width="(\d+)"[^>]*)>(.*?)</td>)re");
    // Bold and italic tags are removed so a cell's content compares equal to the item's escaped
    // text.
    static const QRegularExpression emphasis("</?[bi]>");
    QList<ExportedLine> lines;
    for (const auto &t : table.globalMatch(html)) {
        ExportedLine line{(t.captured(1) + t.captured(2)).toDouble(), {}};
        // A cell's left edge is the sum of the widths before it in the same table.
        double left = 0;
        for (const auto &c : cell.globalMatch(t.captured(3))) {
            const double width = (c.captured(1) + c.captured(2)).toDouble();
            line.cells << ExportedCell{left, width, c.captured(3).remove(emphasis)};
            left += width;
        }
        lines << line;
    }
    return lines;
}

// Reads each table row of a Rich Text export as one line, with cell edges in twips and no line
// width.
QList<ExportedLine> rtfLines(const QByteArray &rtf)
{
    static const QRegularExpression edge(R"(\\cellx(\d+))");
    static const QRegularExpression cell(R"(\\intbl(.*?)\\cell\n)");
    QList<ExportedLine> lines;
    for (const QString &row : QString::fromLatin1(rtf).split("\\row\n")) {
        // Pieces without \trowd start no table row and give no line.
        if (!row.contains("\\trowd"))
            continue;
        ExportedLine line;
        double left = 0;
        auto cells = cell.globalMatch(row);
        // Each \cellx gives a cell's right edge; its left edge is the previous right edge,
        // starting at 0, and its content the next \intbl … \cell text, or empty when contents run
        // out before edges.
        for (const auto &e : edge.globalMatch(row)) {
            const double right = e.captured(1).toDouble();
            line.cells << ExportedCell{left, right - left,
                                       cells.hasNext() ? cells.next().captured(1) : QString()};
            left = right;
        }
        lines << line;
    }
    return lines;
}

/// Checks that each text of the laid-out page stands in a cell of its own at its place and
/// with its width (`scale` file units to the millimetre, within `tolerance`), that lines span
/// the printable width with their cells, and that texts placed lower stand in later lines.
void expectLaidOutAsThePreview(const QList<ExportedLine> &lines, const LaidOut &laidOut,
                               double scale, double tolerance,
                               const std::function<bool(const QString &, const QString &)> &holds)
{
    // Item rectangles count from the page's edge, while cells count from the left margin, so the
    // margin is taken off before each comparison.
    const double margin = laidOut.format.layout.margins().left();
    const double printable = laidOut.format.layout.paintRect(QPageLayout::Millimeter).width();
    for (const ExportedLine &line : lines) {
        if (line.width < 0)
            continue;
        // With HTML's millimetres the scale is 1; Netscape's pixels at 96 to the inch give 96/25.4
        // to the millimetre, so a printable width of 180 mm would be about 680 pixels.
        EXPECT_NEAR(line.width, printable * scale, tolerance);
        EXPECT_NEAR(line.cells.last().left + line.cells.last().width, line.width, tolerance)
            << "the cells fill the line, so that a reader shares out no width";
    }
    // Cells already matched, so two items with the same text need two cells.
    QSet<QPair<int, int>> used;
    for (const PageBand &band : laidOut.pages.first().bands) {
        QList<QPair<double, int>> tops; // an item's top and the line it stands in
        for (const PageItem &item : band.items) {
            if (item.type != PageItem::Text || item.text.isEmpty())
                continue;
            SCOPED_TRACE(item.text.toStdString());
            bool found = false;
            // Each text item takes the first unused cell, in line then cell order, whose content
            // holds its text.
            for (int l = 0; l < lines.size() && !found; ++l) {
                for (int c = 0; c < lines[l].cells.size() && !found; ++c) {
                    const ExportedCell &cell = lines[l].cells[c];
                    if (used.contains({l, c}) || !holds(cell.content, item.text))
                        continue;
                    found = true;
                    used.insert({l, c});
                    EXPECT_NEAR(cell.left, (item.rect.left() - margin) * scale, tolerance);
                    EXPECT_NEAR(cell.left + cell.width, (item.rect.right() - margin) * scale,
                                tolerance);
                    for (const auto &[top, line] : tops) {
                        // An earlier item of the same band placed more than 0.5 mm higher must
                        // stand in an earlier line; tops is kept per band, so order across bands
                        // is not checked.
                        if (top < item.rect.top() - 0.5) {
                            EXPECT_LT(line, l) << "a lower item stands in a later line";
                        }
                    }
                    tops.append({item.rect.top(), l});
                }
            }
            EXPECT_TRUE(found) << "no cell of its own";
        }
    }
}

TEST_F(Export, HtmlTablesAndRichTextPlaceEachItemAsThePreviewDoes)
{
    // The report header holds two lines of full-width items, the sub-band's rows items side by
    // side from 6 mm, and the page footer a rule over the page number.
    const LaidOut laidOut = layOut(*report);
    ASSERT_EQ(laidOut.pages.size(), 1);
    auto html = [](const QString &cell, const QString &text) {
        return cell == text.toHtmlEscaped();
    };
    {
        SCOPED_TRACE("HTML");
        // HTML is checked in millimetres within 0.011; Netscape in pixels and Rich Text in twips,
        // at 1440/25.4 to the millimetre, both within one unit for rounding.
        expectLaidOutAsThePreview(htmlLines(QString::fromUtf8(exported(ExportKind::Html))), laidOut,
                                  1, 0.011, html);
    }
    {
        SCOPED_TRACE("HTML Netscape");
        expectLaidOutAsThePreview(htmlLines(QString::fromUtf8(exported(ExportKind::HtmlNetscape))),
                                  laidOut, 96 / 25.4, 1, html);
    }
    {
        SCOPED_TRACE("Rich Text");
        expectLaidOutAsThePreview(rtfLines(exported(ExportKind::RichText)), laidOut, 1440 / 25.4, 1,
                                  [](const QString &cell, const QString &text) {
                                      // A Rich Text cell holds other text before a blank and then
                                      // the escaped item text, so only its end is compared.
                                      return cell.endsWith(
                                          ' ' + QString::fromLatin1(RtfWriter::escaped(text)));
                                  });
        // The page footer's rule is the top edge of a cell that ends where the rule ends.
        const QByteArray rtf = exported(ExportKind::RichText);
        const double margin = laidOut.format.layout.margins().left();
        int rules = 0;
        for (const PageBand &band : laidOut.pages.first().bands) {
            for (const PageItem &item : band.items) {
                // Only lines of no height count as rules here.
                if (item.type != PageItem::Line || item.rect.height() != 0)
                    continue;
                ++rules;
                // For the footer's rule, 180 mm from x 0, the right edge is qRound(180 × 1440 /
                // 25.4) = qRound(10204.7) = 10205 twips.
                const int right = qRound((item.rect.right() - margin) * 1440 / 25.4);
                EXPECT_TRUE(
                    rtf.contains("\\clbrdrt\\brdrs\\brdrw10\\cellx" + QByteArray::number(right)));
            }
        }
        // Makes sure the rule check ran at least once.
        EXPECT_GT(rules, 0);
    }
}

TEST_F(Export, TheReportWithItsDataOpensAgainAsItWas)
{
    const QStringList before = textPages(*report);
    const QString copy = dir.filePath("copy.rpt");
    report->exportTo(ExportKind::ReportWithData, copy);
    QFile file(copy);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.startsWith("{\n\"summary\": ")) << "the summary comes first";
    EXPECT_FALSE(text.contains("Secret")) << "only the fields the report shows";

    const auto reopened = Report::open(copy);
    EXPECT_EQ(textPages(*reopened), before);
    EXPECT_EQ(reopened->formula("Company Name"), hostile);
    // The summary's keywords come back unchanged from the saved copy.
    EXPECT_EQ(readReportSummary(copy).keywords, "10|01110010");
    auto releases = reopened->tableData("Releases");
    ASSERT_TRUE(releases);
    // The second row is WI-002, whose null date must come back null and whose HardCopy must come
    // back as false.
    releases->MoveFirst();
    releases->MoveNext();
    EXPECT_TRUE(isNull(releases->value("EffectiveDate")));
    EXPECT_EQ(releases->value("HardCopy"), QVariant(false));

    // Its own data can be replaced like any report's.
    EXPECT_TRUE(reopened->setTableData("Releases", nullptr));
    EXPECT_TRUE(textPages(*reopened).join("").contains("Copies: 0"));
}

TEST_F(Export, APictureIsScaledIntoItsBoxInEveryOutputThatHoldsOne)
{
    writeFile(path, R"({
      "summary": {"title": "Logo"},
      "pictures": {"Logo": ""},
      "tables": {"Users": ["UserName"]},
      "bands": {
        "reportHeader": {"height": 16, "items": [
          {"kind": "text", "text": "Heading", "x": 0, "y": 0, "w": 100},
          {"kind": "picture", "name": "Logo", "x": 140, "y": 0, "w": 40, "h": 14,
           "align": "right"}]},
        "detail": {"table": "Users", "height": 5, "items": [
          {"kind": "field", "field": "Users.UserName", "x": 0, "y": 0, "w": 60}]}}})");
    report = Report::open(path);
    const QString pdf = dir.filePath("logo.pdf");
    report->writePdf(pdf);
    EXPECT_EQ(pdfImages(pdf), QStringList()) << "no picture given, none shown";

    EXPECT_EQ(report->pictureNames(), QStringList{"Logo"});
    // Seal is no picture of this report, so setting it fails.
    EXPECT_FALSE(report->setPicture("Seal", QImage()));
    QImage logo(200, 50, QImage::Format_RGB32); // four times as wide as high
    logo.fill(Qt::darkBlue);
    ASSERT_TRUE(report->setPicture("Logo", logo));

    // As wide as its box, its shape kept, at the box's right.
    struct : PageSink
    {
        void begin(const PageFormat &) override {}
        void addPage(const Page &page) override
        {
            for (const PageBand &band : page.bands) {
                for (const PageItem &item : band.items) {
                    if (item.type == PageItem::Picture)
                        placed << item.rect;
                }
            }
        }
        void end() override {}
        QList<QRectF> placed;
    } pictures;
    report->render(pictures);
    ASSERT_EQ(pictures.placed.size(), 1);
    // The 200 × 50 image is four times as wide as high, so in the 40 × 14 mm box it is 40 wide and
    // 10 high; right-aligned at x 140 plus the 15 mm margin, it stands at 155 mm and 15 mm from
    // the top.
    EXPECT_EQ(pictures.placed.first(), QRectF(15 + 140, 15, 40, 10));

    report->writePdf(pdf);
    EXPECT_EQ(pdfImages(pdf), QStringList{"1:200x50"});
    for (ExportKind kind : {ExportKind::Html, ExportKind::HtmlIE4, ExportKind::HtmlNetscape}) {
        SCOPED_TRACE(exportFormat(kind).name.toStdString());
        const QString html = QString::fromUtf8(exported(kind));
        const auto image =
            QRegularExpression("<img [^>]*src=\"data:image/png;base64,([^\"]*)\"").match(html);
        ASSERT_TRUE(image.hasMatch());
        if (kind == ExportKind::HtmlIE4) {
            // 155.00 mm and 15.00 mm are the rectangle placed on the page.
            EXPECT_TRUE(QRegularExpression("<img [^>]*position:absolute;left:155.00mm;top:15.00mm")
                            .match(html)
                            .hasMatch())
                << "placed where it stands on the page";
        }
        // The image is embedded as PNG data and must decode at its own 200 × 50 pixels.
        EXPECT_EQ(QImage::fromData(QByteArray::fromBase64(image.captured(1).toLatin1())).size(),
                  logo.size());
    }
    const QByteArray rtf = exported(ExportKind::RichText);
    // Goal sizes are in twips: 40 mm × 1440 / 25.4 = 2267.7, written 2268, and 10 mm gives 566.9,
    // written 567.
    EXPECT_TRUE(rtf.contains("{\\pict\\pngblip\\picw200\\pich50\\picwgoal2268\\pichgoal567\n"));

    // The report exported with its data shows the picture again.
    const QString copy = dir.filePath("copy.rpt");
    report->exportTo(ExportKind::ReportWithData, copy);
    Report::open(copy)->writePdf(pdf);
    EXPECT_EQ(pdfImages(pdf), QStringList{"1:200x50"});
}

TEST_F(Export, TheExportFolderIsPrivateAndOnlyItsOwnFilesAreDeleted)
{
    ExportFolder folder(dir.filePath("export"));
    const QStringList first = report->exportToFolder(ExportKind::Html, folder);
    ASSERT_EQ(first, QStringList{dir.filePath("export/Report.htm")});
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    // Only the owner may read, write and enter the folder.
    EXPECT_EQ(QFile::permissions(folder.path()) & (others | owner), owner);

    // A file the engine did not write stays, and takes no part in the next export.
    writeFile(folder.path() + "/Report.txt", "the user's own notes");
    writeFile(folder.path() + "/notes.doc", "kept");
    const QStringList second = report->exportToFolder(ExportKind::Text, folder);
    // Report.txt is taken by the user's file, so the engine writes Report-2.txt and deletes the
    // Report.htm of its previous export.
    ASSERT_EQ(second, QStringList{folder.path() + "/Report-2.txt"});
    EXPECT_FALSE(QFile::exists(first.first())) << "the last export's file is deleted";
    EXPECT_TRUE(QFile::exists(folder.path() + "/Report.txt"));
    EXPECT_TRUE(QFile::exists(folder.path() + "/notes.doc"));
    // writtenFiles lists only the names the latest export wrote.
    EXPECT_EQ(folder.writtenFiles(), QStringList{"Report-2.txt"});
    QFile own(folder.path() + "/Report.txt");
    ASSERT_TRUE(own.open(QIODevice::ReadOnly));
    EXPECT_EQ(own.readAll(), "the user's own notes");

    // A folder made by someone else with open permissions is made private again.
    QFile::setPermissions(folder.path(), QFile::Permissions(0x7777));
    report->exportToFolder(ExportKind::RichText, folder);
    EXPECT_EQ(QFile::permissions(folder.path()) & (others | owner), owner);
    // The Rich Text export deleted the Text export's file before it.
    EXPECT_FALSE(QFile::exists(folder.path() + "/Report-2.txt"));

    // A list that names paths outside the folder deletes nothing there.
    writeFile(folder.path() + "/.export-files", "../Copies.rpt\n/etc/passwd\nReport.rtf\n");
    folder.prepare();
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_FALSE(QFile::exists(folder.path() + "/Report.rtf"));
}

TEST_F(Export, AFileInPlaceOfTheFolderIsRefused)
{
    writeFile(dir.filePath("export"), "not a folder");
    ExportFolder folder(dir.filePath("export"));
    try {
        report->exportToFolder(ExportKind::Text, folder);
        FAIL() << "no error";
    } catch (const DataError &error) {
        // A file where the folder should be is a write failure.
        EXPECT_EQ(error.number(), ReportError::WriteFailed);
    }
}

// Every file a report writes is written whole or not at all: on a full disk the earlier file
// stays as it was, and the user is told which file and why, whether the output is small
// enough to wait in the buffer until the end or not.
TEST_F(Export, AFullDiskKeepsTheEarlierFileOfEveryOutputAndSaysWhy)
{
    FullFileSystem disk;
    // Skipped where a full file system cannot be set up.
    if (!disk.ok())
        GTEST_SKIP() << disk.skipReason().toStdString();
    // Every way a report writes a file: five exports, the report with its data, a PDF, and a print
    // job writing to a PDF file.
    const struct
    {
        const char *name;
        std::function<void(const Report &, const QString &)> write;
    } outputs[] = {
        {"HTML", [](const Report &r, const QString &p) { r.exportTo(ExportKind::Html, p); }},
        {"HTML IE4", [](const Report &r, const QString &p) { r.exportTo(ExportKind::HtmlIE4, p); }},
        {"HTML Netscape",
         [](const Report &r, const QString &p) { r.exportTo(ExportKind::HtmlNetscape, p); }},
        {"Text", [](const Report &r, const QString &p) { r.exportTo(ExportKind::Text, p); }},
        {"Rich Text",
         [](const Report &r, const QString &p) { r.exportTo(ExportKind::RichText, p); }},
        {"report with data",
         [](const Report &r, const QString &p) { r.exportTo(ExportKind::ReportWithData, p); }},
        {"PDF", [](const Report &r, const QString &p) { r.writePdf(p); }},
        {"print to a PDF file",
         [](const Report &r, const QString &p) {
             PrintRequest request;
             request.file = p;
             const auto pages = LayOutPages(r);
             PrintJob(r, *pages, request).run([](const QString &) { return ReportProgress(); });
         }},
    };
    const QString path = disk.filePath("earlier.pdf");
    writeFile(path, "the earlier file");
    // The earlier file is written before the disk is filled, and the entries are noted so any file
    // left behind would show.
    disk.fill();
    const QStringList entries = QDir(disk.filePath({})).entryList(QDir::Files | QDir::Hidden);
    const QString expected =
        "Cannot write \"" + path + "\": No space left on device. The earlier file was kept.";
    // 1500 users with long names make the large case; the first round writes only the fixture's
    // two users.
    QList<QVariantList> many;
    for (int i = 0; i < 1500; ++i)
        many << QVariantList{QString::number(i), QStringLiteral("User %1 with a long name").arg(i)};
    for (const bool large : {false, true}) {
        if (large)
            report->setTableData("Users", rows(textFields({"UserID", "UserName"}), many));
        for (const auto &output : outputs) {
            SCOPED_TRACE(std::string(output.name) + (large ? ", large" : ", small"));
            try {
                output.write(*report, path);
                ADD_FAILURE() << "no error";
            } catch (const DataError &error) {
                EXPECT_EQ(error.number(), ReportError::WriteFailed);
                // The message names the path and the system's reason and says the earlier file was
                // kept.
                EXPECT_EQ(error.description().toStdString(), expected.toStdString());
            }
            QFile earlier(path);
            ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
            EXPECT_EQ(earlier.readAll(), "the earlier file");
            // The same entries as before the write, so no partial or temporary file remains.
            EXPECT_EQ(QDir(disk.filePath({})).entryList(QDir::Files | QDir::Hidden), entries);
        }
    }
}

TEST_F(Export, TheExportFoldersListOnAFullDiskStopsTheExport)
{
    FullFileSystem disk;
    if (!disk.ok())
        GTEST_SKIP() << disk.skipReason().toStdString();
    ExportFolder folder(disk.filePath("export"));
    // prepare runs before the disk is filled, so the folder exists and the export fails while
    // writing its list of files.
    folder.prepare();
    disk.fill();
    try {
        report->exportToFolder(ExportKind::Text, folder);
        FAIL() << "no error";
    } catch (const DataError &error) {
        EXPECT_EQ(error.number(), ReportError::WriteFailed);
        EXPECT_EQ(error.description(), "Cannot write \"" + folder.path() +
                                           "/.export-files\": No space left on device. The "
                                           "earlier file was kept.");
    }
    // Only the list of files is left, with no exported file beside it.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{".export-files"});
}

} // namespace
