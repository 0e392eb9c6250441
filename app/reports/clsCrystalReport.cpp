/*
 * Wraps one engine Report for the program: the set-up members change the report only when one is
 * open, and ReportFile keeps the reason an open failed in m_openError instead of throwing. Begin
 * turns its mode into a list of steps and hands them to runSteps, which runs them in order and
 * routes each failure. A cancel ends quietly, a missing report (requireReport's ObjectNotSet)
 * leads to showNotConfigured, and any other error goes to Utilities::HandleError, whose answer
 * repeats the step, leaves, or moves on. A title set before the file is opened is applied once it
 * opens.
 */
#include "app/reports/clsCrystalReport.h"

#include "app/common/DesktopCommands.h"
#include "app/common/Program.h"
#include "app/reports/OpenPreview.h"
#include "app/reports/ReportFiles.h"
#include "app/reports/modCrystal.h"
#include "outside/redoda/DataConfig.h"
#include "outside/redoda/riRozaVaroze.h"
#include "outside/utilities/Utilities.h"
#include "platform/report/ExportFolder.h"
#include "platform/report/Report.h"
#include "platform/report/ReportError.h"
#include "platform/ui/MessageService.h"

namespace {

// Place name carried both by requireReport's ObjectNotSet error and by the HandleError calls in
// runSteps.
const QString beginPlace = QStringLiteral("clsCrystal.Begin");

} // namespace

clsCrystalReport::clsCrystalReport(Program &program) : m_program(program) {}

clsCrystalReport::~clsCrystalReport()
{
    // m_preview is a QPointer, so a window the user already closed reads as null here and the
    // delete does nothing.
    delete m_preview;
}

void clsCrystalReport::ReportTitle(const QString &title)
{
    m_title = title;
    if (m_report)
        m_report->setTitle(title);
}

void clsCrystalReport::FormatType(qint16 type)
{
    m_formatType = type;
}

void clsCrystalReport::ReportFile(const QString &path)
{
    // Clearing both first means a failed open leaves no report from an earlier file, and a good
    // one leaves no stale error.
    m_report.reset();
    m_openError.reset();
    try {
        // The file lies beside the database, maybe on a share: it is read away from the window.
        const auto opened = std::make_shared<std::shared_ptr<Report>>();
        ReadBesideDatabase(m_program, path, [opened, path] { *opened = Report::open(path); });
        m_report = *opened;
        // Only a title never set (null) leaves the file's own title in place.
        if (!m_title.isNull())
            m_report->setTitle(m_title);
    } catch (const DataError &error) {
        // m_report stays null, so later set-up calls do nothing and Begin reaches
        // showNotConfigured with this reason.
        m_openError = error;
    }
    // Every tool is switched on again at each open, so options changed through PreviewWindow()
    // must be set after ReportFile.
    m_previewOptions = {true, true, true, true, true};
}

void clsCrystalReport::GroupCondition(qint16 condition)
{
    changeFirstGroup([condition](Report &report) { report.setGroupCondition(3, condition); });
}

void clsCrystalReport::TopN(qint16 topN)
{
    changeFirstGroup([topN](Report &report) { report.setTopN(3, topN); });
}

void clsCrystalReport::changeFirstGroup(const std::function<void(Report &)> &change)
{
    if (!m_report)
        return;
    try {
        // Only DataError is swallowed; any other exception reaches the caller.
        change(*m_report);
    } catch (const DataError &) {
        // A report without a group, or a value the engine does not know, keeps its own.
    }
}

void clsCrystalReport::Recordset(const QString &table, std::shared_ptr<::Recordset> rs)
{
    if (m_report)
        m_report->setTableData(table, std::move(rs));
}

void clsCrystalReport::killSortFields()
{
    // Unlike the other set-up members, this throws when there is no report.
    requireReport().removeSortField(0);
}

const ReportItem *clsCrystalReport::Graph() const
{
    return nullptr;
}

void clsCrystalReport::loadDefaultFormulas(const riRozaVaroze *source)
{
    const DataConfig *config = source ? source->Config() : nullptr;
    if (!m_report || !config)
        return;
    for (const QString &name : m_report->formulaNames()) {
        QString value;
        try {
            // A name that Label rejects with DataError is not a setting of this source, so that
            // formula is skipped.
            value = config->Label(name);
        } catch (const DataError &) {
            continue; // not a setting of this source
        }
        if (!value.isEmpty())
            m_report->setFormula(name, value);
    }
}

void clsCrystalReport::Formula(const QString &name, const QString &value)
{
    if (m_report)
        m_report->setFormula(name, value);
}

void clsCrystalReport::Picture(const QString &name, const QImage &picture)
{
    if (m_report)
        m_report->setPicture(name, picture);
}

Report &clsCrystalReport::requireReport() const
{
    if (!m_report)
        throw DataError(EngineError::ObjectNotSet, beginPlace,
                        QStringLiteral("The report file is not open."));
    return *m_report;
}

void clsCrystalReport::Begin(qint16 mode)
{
    ReportWindows &windows = m_program.services().reports;
    switch (mode) {
    case 1:
        runSteps({[&] { windows.print(requireReport()); }});
        break;
    case 3: {
        // Declared outside the steps, which capture them by reference, so each step hands its
        // results to the next: PrepareExportFile fills the code, file and folder, the export fills
        // files, and the mail step attaches them.
        qint16 formatCode = 0;
        QString exportFile, exportFolder;
        QStringList files;
        runSteps({
            [&] { PrepareExportFile(m_program, formatCode, exportFile, exportFolder, false); },
            [&] {
                const Report &report = requireReport();
                const std::optional<ExportFormat> format = exportFormatByCode(formatCode);
                // A code with no export format stops the step before anything is written.
                if (!format)
                    throw ReportError::error(
                        ReportError::InvalidArgument,
                        QStringLiteral("There is no export format %1.").arg(formatCode));
                ExportFolder folder(exportFolder);
                folder.recordWritten({exportFile});
                files =
                    report.exportTo(format->kind, exportFile,
                                    windows.progress(QStringLiteral("Exporting the report...")));
                folder.recordWritten(files);
            },
            [&] { SendFileByMail(m_program, m_title, files); },
        });
        break;
    }
    default:
        runSteps({[&] {
            // Checked first so that, without a report, the earlier preview stays open and the user
            // is told the report is not configured.
            requireReport();
            delete m_preview;
            m_preview = OpenPreview(m_program, m_report, m_previewOptions);
        }});
        break;
    }
}

void clsCrystalReport::runSteps(const QList<Step> &steps)
{
    for (const Step &step : steps) {
        // Repeats the step until it succeeds or HandleError's answer is something other than
        // Retry.
        for (;;) {
            std::exception_ptr failure;
            try {
                step();
                break;
            } catch (const DataError &error) {
                // A cancel or a missing report ends the whole run, so, for example, a cancelled
                // export sends no mail.
                if (error.number() == ReportError::Cancelled)
                    return;
                if (error.number() == EngineError::ObjectNotSet) {
                    showNotConfigured();
                    return;
                }
                failure = std::current_exception();
            } catch (const std::exception &) {
                failure = std::current_exception();
            }
            const int answer = Utilities(m_program.messages()).HandleError(beginPlace, failure);
            if (answer == Utilities::Leave)
                return;
            // Any other answer goes on with the next step, which then sees the shared values as
            // the failed step left them.
            if (answer != Utilities::Retry)
                break;
        }
    }
}

void clsCrystalReport::showNotConfigured()
{
    // The configuration is sound; the user's account lacks the access to the file.
    if (m_openError && m_openError->number() == EngineError::PermissionDenied) {
        m_program.messages().inform(
            QStringLiteral("The report file cannot be read:\n%1\n\nThe report files beside a "
                           "database take its read access when their owner next opens the "
                           "database; otherwise ask the administrator to let your account read "
                           "the file.")
                .arg(m_openError->description()),
            MsgIcon::Exclamation);
        return;
    }
    // Reached without an open error, or with one other than PermissionDenied; that error's
    // description is appended below.
    QString text = QStringLiteral("This report is not configured correctly.\n\n"
                                  "Please update the report configuration \n"
                                  "using the Database Maintenance function");
    if (m_openError)
        text += QStringLiteral("\n\n") + m_openError->description();
    m_program.messages().inform(text, MsgIcon::Information);
}
