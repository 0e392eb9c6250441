#include "platform/report/ReportLayout.h"

#include "platform/report/LayoutRun.h"

ReportLayout::ReportLayout(const ReportDefinition &definition, const ReportData &data)
    : m_definition(definition), m_data(data)
{
}

namespace {

/// A sink that only counts pages, for the first pass of a report that prints the page count.
class PageCounter : public PageSink
{
public:
    void begin(const PageFormat &) override {}
    void addPage(const Page &page) override { pages = page.number; }
    void end() override {}
    int pages = 0;
};

PageFormat formatOf(const ReportDefinition &definition, const QString &title)
{
    return {definition.page, definition.fontFamily, definition.fontSize, title};
}

/// The format of a run into `sink`: with footers last when the sink takes them so and only
/// the page footer prints the page count.
PageFormat runFormat(const ReportDefinition &definition, const PageSink &sink, const QString &title)
{
    PageFormat format = formatOf(definition, title);
    format.footersLast = definition.onlyPageFooterNeedsPageCount() && sink.takesFootersLast();
    return format;
}

/// Whether a run in `format` counts the pages in a pass of its own first.
bool countsFirst(const ReportDefinition &definition, const PageFormat &format)
{
    return definition.needsPageCount() && !format.footersLast;
}

LayoutRun::Pass printingPass(const PageFormat &format)
{
    return format.footersLast ? LayoutRun::PrintingFootersLast : LayoutRun::Printing;
}

} // namespace

PageFormat ReportLayout::format(const QString &title) const
{
    return formatOf(m_definition, title);
}

void ReportLayout::run(PageSink &sink, const QString &title, const ReportProgress &progress) const
{
    const PageFormat pageFormat = runFormat(m_definition, sink, title);
    LayoutRows rows(m_definition, m_data);
    if (!countsFirst(m_definition, pageFormat)) {
        LayoutRun pass(m_definition, m_data, rows, pageFormat, sink, printingPass(pageFormat), 0);
        pass.run(progress, 0, pass.rowCount());
        return;
    }
    PageCounter counter;
    LayoutRun first(m_definition, m_data, rows, pageFormat, counter, LayoutRun::Counting, 0);
    const int rowCount = first.rowCount();
    first.run(progress, 0, 2 * rowCount);
    LayoutRun(m_definition, m_data, rows, pageFormat, sink, LayoutRun::Printing, counter.pages)
        .run(progress, rowCount, 2 * rowCount);
}

std::function<PageBand(int number, int pageCount)> ReportLayout::pageFooters() const
{
    // The run the footers are laid out by, with what it refers to.
    struct FooterRun
    {
        FooterRun(const ReportDefinition &definition, const QHash<QString, QString> &formulas)
            : definition(definition), data{{}, formulas}, rows(this->definition, data),
              format(formatOf(definition, {})),
              run(this->definition, data, rows, format, none, LayoutRun::PrintingFootersLast, 0)
        {
        }

        const ReportDefinition definition;
        ReportData data;
        LayoutRows rows;
        const PageFormat format;
        PageCounter none;
        LayoutRun run;
    };
    auto footers = std::make_shared<FooterRun>(m_definition, m_data.formulas);
    return
        [footers](int number, int pageCount) { return footers->run.footerOf(number, pageCount); };
}

struct ReportLayoutSteps::Private
{
    Private(ReportDefinition definition, ReportData data, PageSink &sink, const QString &title)
        : definition(std::move(definition)), data(std::move(data)),
          rowsRead(this->definition, this->data), sink(sink),
          format(runFormat(this->definition, sink, title)),
          countingFirst(countsFirst(this->definition, format)), counting(countingFirst)
    {
        if (counting)
            pass = std::make_unique<LayoutRun>(this->definition, this->data, rowsRead, format,
                                               counter, LayoutRun::Counting, 0);
        else
            pass = std::make_unique<LayoutRun>(this->definition, this->data, rowsRead, format, sink,
                                               printingPass(format), 0);
        rows = pass->rowCount();
    }

    const ReportDefinition definition;
    const ReportData data;
    /// The rows, read by the first pass at its first step and laid out by both.
    LayoutRows rowsRead;
    PageSink &sink;
    const PageFormat format;
    PageCounter counter;
    /// The pages are counted in a pass of their own before they are laid out.
    const bool countingFirst;
    /// The counting pass runs.
    bool counting;
    std::unique_ptr<LayoutRun> pass;
    bool started = false;
    bool done = false;
    int rows = 0;
};

ReportLayoutSteps::ReportLayoutSteps(ReportDefinition definition, ReportData data, PageSink &sink,
                                     const QString &title)
    : d(std::make_unique<Private>(std::move(definition), std::move(data), sink, title))
{
}

ReportLayoutSteps::~ReportLayoutSteps() = default;

bool ReportLayoutSteps::step()
{
    if (d->done)
        return false;
    if (!d->started) {
        d->pass->start();
        d->started = true;
    }
    if (d->pass->next())
        return true;
    d->pass->finish();
    if (d->counting) {
        d->counting = false;
        d->pass = std::make_unique<LayoutRun>(d->definition, d->data, d->rowsRead, d->format,
                                              d->sink, LayoutRun::Printing, d->counter.pages);
        d->started = false;
        return true;
    }
    d->done = true;
    return false;
}

bool ReportLayoutSteps::isDone() const
{
    return d->done;
}

int ReportLayoutSteps::rowsDone() const
{
    if (d->done)
        return rowsTotal();
    return (d->countingFirst && !d->counting ? d->rows : 0) + d->pass->rowsDone();
}

int ReportLayoutSteps::rowsTotal() const
{
    return d->countingFirst ? 2 * d->rows : d->rows;
}
