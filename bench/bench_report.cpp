// The shipped document list printed for 50,000 documents (about a thousand pages) to PDF and to
// text, each measured against writing the same strings of the same rows without the report
// engine: with a bare QPainter on a QPdfWriter, and with a QTextStream into a file. After the
// runs it prints the ratio of each and the peak memory each run added, for 50,000 and for
// 5,000 documents, from five runs each: memory must grow with one page, not with the report.
//
// Run it from the Release build: build-release/bench/bench_report

#include "bench/ScaleDatabase.h"
#include "platform/data/Connection.h"

#include "dataserver/vuvIVU.h"
#include "dataserver/vuvIvuDocument.h"
#include "platform/data/Recordset.h"
#include "platform/report/Report.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>

namespace {

/// A generated company of `documents` documents and a session logged in on it.
struct Company
{
    explicit Company(int documents)
    {
        ScaleSizes sizes;
        sizes.documents = documents;
        sizes.users = 50;
        sizes.manuals = 10;
        sizes.releases = 100;
        path = folder.filePath(QStringLiteral("company.tdb"));
        ScaleDatabase::generate(path, sizes);
        session.Login(ScaleDatabase::adminName(), QString(), Connection::connectionString(path));
        query = session
                    .GetRecordset(QStringLiteral("SELECT QueryID FROM DocumentQuerys WHERE "
                                                 "QueryName = 'All Documents'"))
                    ->value(0)
                    .toInt();
    }

    /// The documents as printing reads them: the stored query, sorted by number.
    std::shared_ptr<Recordset> documents()
    {
        return session.Document()->Records(query, QStringLiteral("DocumentNumber"));
    }

    QTemporaryDir folder;
    QString path;
    vuvIVU session;
    qint32 query = 0;
};

std::map<int, Company *> companies;
QTemporaryDir output;

const QString reportFile = QStringLiteral(TESSIVO_REPORTING_DIR "/Document List.rpt");

long kilobytes(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').first().toLong();
    }
    return 0;
}

/// Measures the peak memory a run adds, sampling the resident size every few milliseconds.
class PeakMemory
{
public:
    PeakMemory() : m_before(kilobytes("VmRSS:")), m_peak(m_before)
    {
        m_sampler = std::thread([this] {
            while (!m_done) {
                m_peak = std::max(m_peak.load(), kilobytes("VmRSS:"));
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    ~PeakMemory() { stop(); }

    double addedMegabytes()
    {
        stop();
        return (m_peak - m_before) / 1024.0;
    }

private:
    void stop()
    {
        m_done = true;
        if (m_sampler.joinable())
            m_sampler.join();
    }

    long m_before;
    std::atomic<long> m_peak;
    std::atomic<bool> m_done{false};
    std::thread m_sampler;
};

std::unique_ptr<Report> documentList(Company &company)
{
    auto report = Report::open(reportFile);
    report->setFormula(QStringLiteral("Company Name"), QStringLiteral("Scale Company"));
    report->setFormula(QStringLiteral("QueryName"), QStringLiteral("All Documents"));
    report->setTableData(QStringLiteral("Documents"), company.documents());
    return report;
}

/// The strings of a row that the document list prints.
QStringList rowTexts(Recordset &rs)
{
    QStringList texts;
    for (const char *field : {"DocumentNumber", "DocumentTitle", "RevisionLevel", "DocUser1"})
        texts << rs.value(QLatin1String(field)).toString();
    texts << rs.value(QStringLiteral("EffectiveDate"))
                 .toDateTime()
                 .toString(QStringLiteral("MM/dd/yyyy"));
    return texts;
}

void run(benchmark::State &state, const std::function<void(Company &, const QString &)> &work)
{
    Company &company = *companies.at(int(state.range(0)));
    const QString path = output.filePath(QStringLiteral("out"));
    for (auto _ : state) {
        PeakMemory memory;
        work(company, path);
        state.counters["peak_MB"] = memory.addedMegabytes();
    }
    state.counters["file_MB"] = QFile(path).size() / 1048576.0;
}

void Report_PDF(benchmark::State &state)
{
    run(state,
        [](Company &company, const QString &path) { documentList(company)->writePdf(path); });
}

void Report_Text(benchmark::State &state)
{
    run(state, [](Company &company, const QString &path) {
        documentList(company)->exportTo(ExportKind::Text, path);
    });
}

void Bare_PDF(benchmark::State &state)
{
    run(state, [](Company &company, const QString &path) {
        QPdfWriter pdf(path);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        QPainter painter(&pdf);
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
        const double mm = pdf.resolution() / 25.4;
        const int columns[] = {15, 47, 111, 139, 167};
        auto rs = company.documents();
        int line = 0;
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
            if (line == 50) {
                pdf.newPage();
                line = 0;
            }
            const QStringList texts = rowTexts(*rs);
            for (int i = 0; i < texts.size(); ++i)
                painter.drawText(QPointF(columns[i] * mm, (30 + 5 * line) * mm), texts[i]);
            ++line;
        }
    });
}

void Bare_Text(benchmark::State &state)
{
    run(state, [](Company &company, const QString &path) {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        QTextStream out(&file);
        auto rs = company.documents();
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
            out << rowTexts(*rs).join(QLatin1Char(' ')) << '\n';
    });
}

/// Keeps the times and peaks of the runs, for the ratios printed after them.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.run_type != Run::RT_Aggregate)
                continue;
            // "Report_PDF/50000/iterations:1/repeats:5_min" is kept as "Report_PDF/50000".
            const std::string name = run.run_name.function_name + "/" + run.run_name.args;
            // The fastest run's time, as a busy machine only ever adds to it; the median
            // run's peak, as the first run of a process also loads the fonts.
            if (run.aggregate_name == "min")
                m_times[name] = run.GetAdjustedRealTime();
            else if (run.aggregate_name == "median")
                m_peaks[name] = run.counters.at("peak_MB");
        }
    }

    void printRatios() const
    {
        for (int documents : {5000, 50000}) {
            for (const char *output : {"PDF", "Text"}) {
                const std::string suffix = std::string(output) + "/" + std::to_string(documents);
                const std::string report = "Report_" + suffix, bare = "Bare_" + suffix;
                if (!m_times.count(report) || !m_times.count(bare))
                    continue;
                std::printf("%d documents to %s: %.2f times the bare writing; peak memory added "
                            "%.1f MB (bare %.1f MB)\n",
                            documents, output, m_times.at(report) / m_times.at(bare),
                            m_peaks.at(report), m_peaks.at(bare));
            }
        }
    }

private:
    std::map<std::string, double> m_times;
    std::map<std::string, double> m_peaks;
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Company small(5000), large(50000);
    companies = {{5000, &small}, {50000, &large}};
    for (auto [name, function] :
         std::initializer_list<std::pair<const char *, void (*)(benchmark::State &)>>{
             {"Report_PDF", Report_PDF},
             {"Bare_PDF", Bare_PDF},
             {"Report_Text", Report_Text},
             {"Bare_Text", Bare_Text}})
        benchmark::RegisterBenchmark(name, function)
            ->Arg(5000)
            ->Arg(50000)
            ->Iterations(1)
            ->Repetitions(5)
            ->ComputeStatistics(
                "min",
                [](const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); })
            ->Unit(benchmark::kMillisecond);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
