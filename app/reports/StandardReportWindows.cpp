/*
 * Implements the report windows on the program's message, dialog, file and settings services.
 * ProgramPreviewServices holds the state that prints and previews share: the page chosen in Print
 * Setup, one note for each print job, the window each print came from, and the current notice
 * callback. StandardReportWindows drives both through it, with the active window as parent. A
 * print reads the printers once, applies the chosen page, lays the report out once and goes
 * through the print dialog. A preview does the same in a window kept in a list until closePreviews
 * or destruction.
 */
#include "app/reports/StandardReportWindows.h"

#include "app/reports/PageSetupDialog.h"
#include "app/reports/PrintDialog.h"
#include "app/reports/PrintJobsDialog.h"

#include "app/common/ChooserFolder.h"
#include "app/common/DesktopCommands.h"
#include "platform/files/ShareWait.h"
#include "platform/report/ExportFormat.h"
#include "platform/report/PageSpool.h"
#include "platform/report/PrintServerConnection.h"
#include "platform/report/PrintSystem.h"
#include "platform/report/PrintThroughDialog.h"
#include "platform/report/Report.h"
#include "platform/report/ReportError.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ScreenReader.h"
#include "platform/ui/StatusPanels.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QShortcut>

namespace {

const QString pdfExtension = QStringLiteral("pdf");
/// The topic of the report wizard and the preview window.
constexpr int reportsHelpTopic = 29;

QString filterOf(const ExportFormat &format)
{
    // For a format with the name "PDF" and extension "pdf", this gives "PDF (*.pdf)"; chooseExport
    // finds the chosen format again by this exact text.
    return QStringLiteral("%1 (*.%2)").arg(format.name, format.extension);
}

/// Whether a report may be written to `path`: a file there is replaced only when the user
/// agrees, as the desktop's choosers ask (No is the default).
bool mayWrite(MessageService &messages, const QString &path, QWidget *parent)
{
    // The file may lie on a share: it is looked for away from the window.
    if (!ShareWait::run<bool>(path, [path] { return QFileInfo::exists(path); }).value_or(false))
        return true;
    // Only Yes lets the file be replaced; any other answer sends chooseExport back to the chooser.
    return messages.askDefaultNo(
               QStringLiteral("Replace the file %1?").arg(QDir::toNativeSeparators(path)),
               MsgButtons::YesNo, MsgIcon::Question, parent) == MsgAnswer::Yes;
}

/// The key the window a print came from is kept under: its printer and report.
QString originKey(const QString &printer, const QString &title)
{
    // A print records the window it came from under this key. A later print of the same report on
    // the same printer, from another window, replaces the recorded window.
    return printer + u'\n' + title;
}

/// Shows or hides the tools of a preview window as `options` says.
void applyOptions(ReportPreview &window, const PreviewOptions &options)
{
    const struct
    {
        bool shown;
        QStringList tools;
    } groups[] = {
        {options.showPrint, {"Print"}},
        {options.showExport, {"Export"}},
        {options.showZoom, {"ZoomIn", "ZoomOut", "FitWidth"}},
        {options.showPageNavigation, {"FirstPage", "PreviousPage", "NextPage", "LastPage"}},
        {options.showClose, {"Close"}},
    };
    for (const auto &group : groups) {
        for (const QString &name : group.tools)
            window.tool(name)->setVisible(group.shown); // a hidden tool's key does nothing
    }
}

} // namespace

QString GonePrinterText(const QString &printer)
{
    return QStringLiteral("The printer %1 chosen in Print Setup is gone from the print server %2, "
                          "so the print dialog offers another. Choose the printer there, and "
                          "in Print Setup for the reports to come.")
        .arg(printer, PrintServerConnection::serverName());
}

ProgramPreviewServices::ProgramPreviewServices(MessageService &messages, DialogRunner &dialogs,
                                               FileDialogs &files, QSettings &settings)
    : m_messages(messages), m_dialogs(dialogs), m_files(files), m_settings(settings)
{
    // Runs for each report from the follower. The note replaces any earlier note on the same
    // print, goes to the current notice callback, and is also shown in the originating window's
    // status bar when that window is not the notice window.
    QObject::connect(&m_follower, &PrintJobFollower::told, [this](const PrintJobNote &note) {
        // One entry a print: a job by its number, a print cancelled before it had one by its
        // report and printer.
        const auto same = [&note](const PrintJobNote &kept) {
            // Example: a note for job 42 removes a kept note for job 42 on the same printer. A
            // note with id 0 removes only id-0 notes with the same title on that printer.
            return kept.job.printer == note.job.printer &&
                   (note.job.id != 0 ? kept.job.id == note.job.id
                                     : kept.job.id == 0 && kept.job.title == note.job.title);
        };
        m_notes.erase(std::remove_if(m_notes.begin(), m_notes.end(), same), m_notes.end());
        m_notes << note;
        if (m_jobNotice)
            m_jobNotice(note.text);
        // The window printed from may cover the notice's.
        if (QWidget *origin = m_origins.value(originKey(note.job.printer, note.job.title));
            origin && origin != m_noticeWindow)
            tellInWindow(*origin, note.text);
    });
}

void ProgramPreviewServices::tellInWindow(QWidget &window, const QString &text)
{
    auto *bar = window.findChild<StatusPanels *>();
    if (!bar)
        return;
    const char *const printsPanel = "printsPanel";
    // The panel number is kept as a property on the bar, where 0 means none has been added yet. So
    // the panel and its click connection are added only once for each bar.
    int panel = bar->property(printsPanel).toInt();
    if (panel == 0) {
        panel = bar->addPanel();
        bar->setProperty(printsPanel, panel);
        // The bar is the connection's context, so the connection ends with the bar; a click on the
        // panel opens the prints dialog over the bar's window.
        QObject::connect(bar, &StatusPanels::panelClicked, bar, [this, bar, panel](int clicked) {
            if (clicked == panel)
                showPrintJobs(bar->window());
        });
    }
    bar->setText(panel, text);
    bar->setToolTip(panel, text + QStringLiteral("\n\nClick here for the prints of this session."));
    bar->show(); // a preview's shows at its first print
}

void ProgramPreviewServices::followJob(const FollowedJob &job)
{
    m_follower.follow(job);
}

PrintQueue::LateNotice ProgramPreviewServices::lateNotice(const FollowedJob &job)
{
    return m_follower.lateNotice(job);
}

void ProgramPreviewServices::setJobNotice(QWidget *window,
                                          std::function<void(const QString &)> notice)
{
    // Replaces the previous window and callback; from then on, the told handler writes separately
    // only to origin windows other than this one.
    m_noticeWindow = window;
    m_jobNotice = std::move(notice);
}

void ProgramPreviewServices::showPrintJobs(QWidget *parent)
{
    PrintJobsDialog dialog(m_notes, parent);
    m_dialogs.exec(dialog);
}

void ProgramPreviewServices::pageSetup(QWidget *parent)
{
    const std::optional<PrinterList> printers = readPrinters(parent);
    // When no printer list is read, nothing is asked and the page in effect stays.
    if (!printers)
        return;
    // The dialog opens on the page in effect for these printers. Only an accepted dialog that
    // yields a choice replaces that page, so Cancel changes nothing.
    const std::optional<PageChoice> shown = m_setup.inEffect(*printers);
    PageSetupDialog dialog(shown, *printers, parent);
    if (m_dialogs.exec(dialog) != QDialog::Accepted)
        return;
    if (const std::optional<PageChoice> chosen = dialog.choice())
        m_setup.choose(*chosen);
}

void ProgramPreviewServices::applyPage(Report &report, const PrinterList &printers) const
{
    if (const std::optional<PageChoice> page = m_setup.inEffect(printers))
        report.setPaper(page->layout());
}

std::optional<PrintRequest> ProgramPreviewServices::choosePrint(const QString &title,
                                                                const PrinterList &printers,
                                                                const PrintPages &pages,
                                                                QWidget *parent)
{
    QString shown;
    // A page in effect that names no printer leaves `shown` empty.
    if (const std::optional<PageChoice> page = m_setup.inEffect(printers);
        page && !page->printer.isEmpty()) {
        shown = page->printer;
        // The dialog would open on another printer without a word.
        if (printers.unreachable.isEmpty() && !printers.find(shown))
            m_messages.inform(GonePrinterText(shown), MsgIcon::Exclamation, parent);
    }
    PrintDialog dialog(printers, shown, pages, DocumentsFile(withExtension(title, pdfExtension)),
                       m_messages, m_files, parent);
    if (m_dialogs.exec(dialog) != QDialog::Accepted)
        return std::nullopt;
    const PrintRequest request = dialog.request();
    // The origin is recorded only for a print to a named printer from a known window. Its
    // top-level window is kept, so later notes reach that window's status bar.
    if (parent && !request.printer.isEmpty())
        m_origins.insert(originKey(request.printer, title), parent->window());
    return request;
}

void ProgramPreviewServices::showPrinted(const QString &text, QWidget *parent)
{
    if (!text.isEmpty())
        m_messages.inform(text, MsgIcon::Information, parent);
    else if (parent) // only the progress told the print; its end is told to a screen reader
        Announce(*parent, QStringLiteral("The report was sent to the printer."));
}

void ProgramPreviewServices::showExported(const QString &file, QWidget *parent)
{
    m_messages.inform(ExportedToText(file), MsgIcon::Information, parent);
}

std::optional<ExportChoice> ProgramPreviewServices::chooseExport(const QString &title,
                                                                 QWidget *parent)
{
    QStringList filters;
    for (const ExportFormat &format : exportFormats())
        filters << filterOf(format);
    // Offered with the first format's extension, which the chooser swaps for the format
    // chosen, so that no part of the title is taken for an extension.
    QString offered =
        ExportFile(m_settings, withExtension(title, exportFormats().first().extension));
    // Passed by address so that the chooser can hand back the filter the user picked.
    QString chosen = filters.first();
    // Returns either a path the user agreed to write or nothing when the chooser is cancelled; a
    // refused replacement reopens the chooser on that file.
    for (;;) {
        const QString path = m_files.saveFileName(parent, QStringLiteral("Export Report"), offered,
                                                  filters.join(QStringLiteral(";;")), &chosen,
                                                  FileDialogs::Replacing::CallerAsks);
        if (path.isEmpty())
            return std::nullopt;
        // indexOf gives -1 for a filter text that is not in the list; the max turns that into 0,
        // so the first format is used.
        const ExportFormat &format =
            exportFormats().at(std::max<qsizetype>(0, filters.indexOf(chosen)));
        const QString file = withExtension(path, format.extension);
        if (mayWrite(m_messages, file, parent)) {
            RememberExportFolder(m_settings, file);
            return ExportChoice{format.kind, file};
        }
        offered = file; // with its extension, which the chooser would else take from the name
    }
}

void ProgramPreviewServices::showError(const DataError &error, QWidget *parent)
{
    m_messages.tellError(error, error.description(), MsgIcon::Exclamation, parent);
}

int ProgramPreviewServices::run(QDialog &dialog)
{
    return m_dialogs.exec(dialog);
}

StandardReportWindows::StandardReportWindows(MessageService &messages, DialogRunner &dialogs,
                                             FileDialogs &files, HelpService &help,
                                             QSettings &settings)
    : m_services(messages, dialogs, files, settings), m_messages(messages), m_help(help)
{
}

StandardReportWindows::~StandardReportWindows()
{
    // Entries of windows already deleted read as null (preview drops such entries with removeAll),
    // and deleting null does nothing.
    for (ReportPreview *window : std::as_const(m_previews))
        delete window;
}

bool StandardReportWindows::print(Report &report)
{
    QWidget *window = QApplication::activeWindow();
    // Read once: the layout takes its paper, and the print dialog offers its printers.
    const std::optional<PrinterList> printers = m_services.readPrinters(window);
    // With no printer list read, the print ends as if the dialog had been cancelled.
    if (!printers)
        return false;
    m_services.applyPage(report, *printers);
    // Laid out once: the dialog offers its pages, and the print draws them as they are.
    const std::unique_ptr<PageSpool> pages = LayOutPages(
        report,
        m_services.progress(QStringLiteral("Laying out the pages of the report..."), window));
    return PrintThroughDialog(report, *pages, 0, *printers, m_services, window);
}

QObject *StandardReportWindows::preview(std::shared_ptr<Report> report,
                                        const PreviewOptions &options)
{
    const std::optional<PrinterList> printers =
        m_services.readPrinters(QApplication::activeWindow());
    // Unlike print, preview has no false to return, so a missing printer list is thrown as a
    // cancellation.
    if (!printers)
        throw ReportError::cancelled();
    m_services.applyPage(*report, *printers);
    // The unique_ptr owns the window until it is released at the end, so a failed build deletes
    // the window as the error is thrown, and no window is left.
    auto window = std::make_unique<ReportPreview>(std::move(report), m_services);
    window->setAttribute(Qt::WA_DeleteOnClose);
    applyOptions(*window, options);
    if (!window->build())
        throw *window->error();
    ReportPreview *shown = window.get();
    // The shortcut is a child of the window and goes with it; the help key opens the reports topic
    // with this window as context.
    QObject::connect(new QShortcut(QKeySequence::HelpContents, shown), &QShortcut::activated, shown,
                     [this, shown] {
                         CallHelp(m_help, m_messages, shown, HelpCommand::Context,
                                  reportsHelpTopic);
                     });
    window->show();
    // Entries of closed windows have become null; dropping them keeps the list from growing with
    // every preview.
    m_previews.removeAll(nullptr);
    m_previews << shown;
    return window.release();
}

void StandardReportWindows::closePreviews()
{
    // close deletes each window through WA_DeleteOnClose; clearing the list afterwards means the
    // destructor deletes none of them a second time.
    for (ReportPreview *window : std::as_const(m_previews)) {
        if (window)
            window->close();
    }
    m_previews.clear();
}

void StandardReportWindows::pageSetup()
{
    m_services.pageSetup(QApplication::activeWindow());
}

ReportProgress StandardReportWindows::progress(const QString &label)
{
    return m_services.progress(label, QApplication::activeWindow());
}

void StandardReportWindows::setJobNotice(QWidget *window,
                                         std::function<void(const QString &)> notice)
{
    m_services.setJobNotice(window, std::move(notice));
}

void StandardReportWindows::showPrintJobs()
{
    m_services.showPrintJobs(QApplication::activeWindow());
}
