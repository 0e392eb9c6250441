// The layout a row at a time and the spool of laid-out pages, on which the preview stands.
#include "tests/platform/report/ReportTestSupport.h"

#include "platform/data/DataError.h"
#include "platform/data/Recordset.h"
#include "platform/report/PageSpool.h"
#include "platform/report/Report.h"
#include "platform/report/ReportError.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/TextWriter.h"
#include "tests/support/FullFileSystem.h"

#include <QBuffer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

using namespace reporttest;

namespace {

/// A list of numbers under a page header with the report's logo, with `pageFooter` as the
/// items of its page footer.
QJsonObject numbersReport(const QJsonArray &pageFooter)
{
    // The page header carries three items: a right-aligned picture named Logo, a bold caption and
    // a box drawn around the header. The picture gives every page an item whose image can be
    // checked for being shared.
    const QJsonObject header{
        {"height", 14},
        {"items",
         QJsonArray{
             QJsonObject{{"kind", "picture"},
                         {"name", "Logo"},
                         {"x", 150},
                         {"y", 0},
                         {"w", 30},
                         {"h", 10},
                         {"align", "right"}},
             QJsonObject{{"kind", "text"},
                         {"text", "Number"},
                         {"x", 0},
                         {"y", 4},
                         {"w", 40},
                         {"font", QJsonObject{{"bold", true}}}},
             QJsonObject{
                 {"kind", "box"}, {"x", 0}, {"y", 0}, {"w", 180}, {"h", 12}, {"pen", 0.5}}}}};
    // Each Documents row lays out one field, right-aligned in an 8-point italic font, so comparing
    // kept pages with laid-out ones also checks font size, italic and alignment.
    const QJsonObject detail{
        {"table", "Documents"},
        {"height", 5},
        {"items", QJsonArray{QJsonObject{{"kind", "field"},
                                         {"field", "Documents.DocumentNumber"},
                                         {"x", 0},
                                         {"y", 0},
                                         {"w", 60},
                                         {"align", "right"},
                                         {"font", QJsonObject{{"size", 8}, {"italic", true}}}}}}};
    // The picture named Logo is declared here and gets its image from the fixture after the report
    // is opened. The page footer has a fixed height of 6 and holds only the caller's items.
    return {
        {"summary", QJsonObject{{"title", "Numbers"}}},
        {"pictures", QJsonObject{{"Logo", ""}}},
        {"tables", QJsonObject{{"Documents", QJsonArray{"DocumentNumber"}}}},
        {"bands", QJsonObject{{"pageHeader", header},
                              {"detail", detail},
                              {"pageFooter", QJsonObject{{"height", 6}, {"items", pageFooter}}}}}};
}

// %1 and %2 take the page number and the page count, as the expected footer texts "Page 1 of …"
// and "Page 2 of N" show.
const QJsonObject pageCountItem{
    {"kind", "pageNumber"}, {"text", "Page %1 of %2"}, {"x", 0}, {"y", 1}, {"w", 60}};

// Each test writes its definition into a temporary directory that lives as long as the fixture, so
// the report file goes away after the test.
class SteppedLayout : public ::testing::Test
{
protected:
    // Writes the definition to numbers.rpt, opens it, gives it a 40 by 20 dark cyan logo and fills
    // Documents with rowCount rows "N-0", "N-1" and so on. With the default of 300 rows, the tests
    // assert at least five pages.
    std::unique_ptr<Report> report(const QJsonObject &definition, int rowCount = 300)
    {
        const QString path = dir.filePath("numbers.rpt");
        // The report is read from a file, so the definition must be written before Report::open is
        // called.
        writeFile(path, QJsonDocument(definition).toJson());
        auto opened = Report::open(path);
        QImage logo(40, 20, QImage::Format_RGB32);
        logo.fill(Qt::darkCyan);
        // The image is set once on the opened report, so every page's picture item can refer to
        // this one image.
        opened->setPicture("Logo", logo);
        QList<QVariantList> values;
        for (int n = 0; n < rowCount; ++n)
            values << QVariantList{QStringLiteral("N-%1").arg(n)};
        opened->setTableData("Documents", rows(textFields({"DocumentNumber"}), values));
        return opened;
    }

    QTemporaryDir dir;
};

// Joins the texts of all items in a band with '|'. A footer holding a single page-number item
// therefore compares as just its text.
QString textOf(const PageBand &band)
{
    QStringList texts;
    for (const PageItem &item : band.items)
        texts << item.text;
    return texts.join('|');
}

// A run a row at a time writes what a whole run writes: with the page count in the page footer
// alone (footers last), with it in the page header (a counting pass first), and without it.
TEST_F(SteppedLayout, LaysOutWhatAWholeRunLaysOut)
{
    // QJsonObject gives nested objects back as copies. The page header is taken apart level by
    // level, extended with a "%1/%2" page-number item, and written back from the innermost level
    // outward.
    QJsonObject countInHeader = numbersReport({pageCountItem});
    QJsonObject header = countInHeader["bands"].toObject();
    QJsonObject pageHeader = header["pageHeader"].toObject();
    QJsonArray headerItems = pageHeader["items"].toArray();
    headerItems.append(
        QJsonObject{{"kind", "pageNumber"}, {"text", "%1/%2"}, {"x", 100}, {"y", 4}, {"w", 30}});
    pageHeader["items"] = headerItems;
    header["pageHeader"] = pageHeader;
    countInHeader["bands"] = header;
    // Each case names where the page count sits and whether the stepped run needs a counting pass
    // first.
    const struct
    {
        const char *name;
        QJsonObject definition;
        bool countsFirst;
    } cases[] = {
        {"the page count in the page footer", numbersReport({pageCountItem}), false},
        {"the page count in the page header", countInHeader, true},
        {"no page count",
         numbersReport(
             {QJsonObject{{"kind", "text"}, {"text", "Numbers"}, {"x", 0}, {"y", 1}, {"w", 60}}}),
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto numbers = report(c.definition);
        // textPages lays the whole report out in one go and gives one string per page; the stepped
        // output must match this reference.
        const QStringList whole = textPages(*numbers);
        ASSERT_GE(whole.size(), 5);

        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        TextWriter writer(buffer);
        auto steps = numbers->renderInSteps(writer);
        // A page count in the page header needs a counting pass over all 300 rows before the real
        // pass, for 600 rows in all. With the count only in the footer, or with no count, there is
        // a single pass of 300 rows.
        EXPECT_EQ(steps->rowsTotal(), c.countsFirst ? 600 : 300);
        int stepsTaken = 0;
        // step() returns false once layout has finished; the loop counts the steps that still had
        // work.
        while (steps->step())
            ++stepsTaken;
        EXPECT_TRUE(steps->isDone());
        EXPECT_EQ(steps->rowsDone(), steps->rowsTotal());
        // There is at least one step per row, so 300 rows take at least 300 steps.
        EXPECT_GE(stepsTaken, 300) << "a row a step";
        EXPECT_FALSE(steps->step()) << "nothing after the end";
        // The buffer is split on form feeds into pages and compared with the whole run page by
        // page.
        EXPECT_EQ(QString::fromUtf8(buffer.data()).split('\f'), whole);
    }
}

// The first page comes before the rows of the others are read, when no counting pass is
// needed; the page footers come once the count is known, and until then show an ellipsis.
TEST_F(SteppedLayout, TheFirstPageComesFirstAndItsFooterOnceTheCountIsKnown)
{
    // 3000 rows make enough pages that the first page must come out long before the rows run out.
    auto numbers = report(numbersReport({pageCountItem}), 3000);
    PageSpool spool;
    auto steps = numbers->renderInSteps(spool);
    // Steps only until the spool holds its first page.
    while (spool.pagesKept() == 0 && steps->step()) {
    }
    EXPECT_EQ(spool.pagesKept(), 1);
    // Fewer than 100 of the 3000 rows have been read when the first page is kept, so pages are
    // handed out as they fill.
    EXPECT_LT(steps->rowsDone(), 100);
    // With the count only in the footer, the spool's format says footers come last. The spool's
    // page count stays 0 until layout ends.
    EXPECT_TRUE(spool.format().footersLast);
    EXPECT_EQ(spool.pageCount(), 0);
    // pageFooters() takes a page number and a page count. With a count of 0, the footer shows an
    // ellipsis in place of the count.
    EXPECT_EQ(textOf(numbers->pageFooters()(1, 0)), QString("Page 1 of \u2026"));
    while (steps->step()) {
    }
    const int pages = spool.pagesKept();
    EXPECT_EQ(spool.pageCount(), pages);
    // Footer for page 2, built with the final page count.
    const PageBand footer = numbers->pageFooters()(2, pages);
    EXPECT_EQ(textOf(footer), QString("Page 2 of %1").arg(pages));
    // At the page's foot, above its bottom margin, as a whole run places it.
    const QRectF paper = spool.format().layout.fullRect(QPageLayout::Millimeter);
    EXPECT_DOUBLE_EQ(footer.top + footer.height,
                     paper.height() - spool.format().layout.margins().bottom());
}

// The spool gives back every page as it was laid out, each distinct picture kept once.
TEST_F(SteppedLayout, TheSpoolGivesThePagesBackAsTheyWereLaidOut)
{
    // A page footer holding only a line keeps page numbers out of the footer, so spooled pages can
    // be compared item by item with directly laid-out ones.
    auto numbers =
        report(numbersReport({QJsonObject{{"kind", "line"}, {"x", 0}, {"y", 1}, {"w", 180}}}));
    // layOut keeps all pages in memory, while render stores them in the spool; the two results
    // must match.
    const LaidOut direct = layOut(*numbers);
    PageSpool spool;
    numbers->render(spool);
    ASSERT_EQ(spool.pagesKept(), direct.pages.size());
    ASSERT_GE(spool.pagesKept(), 5);
    // Cache key of the first logo image seen; 0 means none has been seen yet.
    qint64 logo = 0;
    for (int number = 1; number <= spool.pagesKept(); ++number) {
        SCOPED_TRACE(number);
        // The spool numbers pages from 1.
        const Page kept = spool.page(number);
        const Page &page = direct.pages[number - 1];
        EXPECT_EQ(kept.number, page.number);
        ASSERT_EQ(kept.bands.size(), page.bands.size());
        for (qsizetype b = 0; b < page.bands.size(); ++b) {
            EXPECT_EQ(kept.bands[b].top, page.bands[b].top);
            EXPECT_EQ(kept.bands[b].height, page.bands[b].height);
            ASSERT_EQ(kept.bands[b].items.size(), page.bands[b].items.size());
            for (qsizetype i = 0; i < page.bands[b].items.size(); ++i) {
                const PageItem &a = kept.bands[b].items[i], &e = page.bands[b].items[i];
                EXPECT_EQ(a.type, e.type);
                EXPECT_EQ(a.rect, e.rect);
                EXPECT_EQ(a.text, e.text);
                EXPECT_EQ(a.font.size, e.font.size);
                EXPECT_EQ(a.font.bold, e.font.bold);
                EXPECT_EQ(a.font.italic, e.font.italic);
                EXPECT_EQ(a.align, e.align);
                EXPECT_EQ(a.pen, e.pen);
                EXPECT_EQ(a.picture, e.picture);
                // Every picture item must share the cache key of the first one, showing that a
                // single image comes back rather than one copy per page.
                if (a.type == PageItem::Picture) {
                    // The same picture on every page, not a copy of it for each.
                    EXPECT_TRUE(logo == 0 || a.picture.cacheKey() == logo);
                    logo = a.picture.cacheKey();
                }
            }
        }
    }
    // At least one picture item was met.
    EXPECT_NE(logo, 0);
    // Page numbers outside 1 to pagesKept give back a page with no bands.
    EXPECT_TRUE(spool.page(0).bands.isEmpty());
    EXPECT_TRUE(spool.page(spool.pagesKept() + 1).bands.isEmpty());
}

// A disk that fills while pages are laid out stops the layout with the system's reason, and
// the pages kept before stay readable.
TEST_F(SteppedLayout, TheSpoolOnADiskThatFillsSaysWhy)
{
    // Where a filling file system can't be set up on this machine, the test is skipped with the
    // reason.
    FullFileSystem disk;
    if (!disk.ok())
        GTEST_SKIP() << disk.skipReason().toStdString();
    // Remembers TMPDIR, or that it was unset, so the guard can put it back after the test.
    const std::optional<QByteArray> temporary =
        qEnvironmentVariableIsSet("TMPDIR") ? std::optional(qgetenv("TMPDIR")) : std::nullopt;
    // The expected error names TMPDIR, and the spool's storage goes under it, so TMPDIR is pointed
    // at the disk that fills.
    qputenv("TMPDIR", disk.filePath({}).toLocal8Bit());
    const auto restore = qScopeGuard([&] {
        if (temporary)
            qputenv("TMPDIR", *temporary);
        else
            qunsetenv("TMPDIR");
    });
    // 20000 rows make more pages than the disk can hold.
    auto numbers = report(numbersReport({}), 20000);
    PageSpool spool;
    try {
        numbers->render(spool);
        FAIL() << "the disk took every page";
    } catch (const DataError &error) {
        EXPECT_EQ(error.number(), ReportError::WriteFailed);
        EXPECT_TRUE(error.description().contains("\": No space left on device."))
            << error.description().toStdString();
        EXPECT_TRUE(error.description().contains("TMPDIR")) << error.description().toStdString();
    }
    // More than one page was kept before the disk filled, and the first and last kept pages still
    // read back with their own numbers.
    ASSERT_GT(spool.pagesKept(), 1);
    EXPECT_EQ(spool.page(1).number, 1);
    EXPECT_EQ(spool.page(spool.pagesKept()).number, spool.pagesKept());
}

} // namespace
