#pragma once

#include "app/reports/ReportWindows.h"
#include "platform/report/PrintJobFollower.h"
#include "platform/report/PrintSetup.h"
#include "platform/report/ReportPreview.h"

#include <QHash>
#include <QPointer>
#include <functional>
#include <optional>

class DialogRunner;
class FileDialogs;
class HelpService;
class MessageService;
class QSettings;

/// What the user is told before the print dialog opens when `printer`, chosen in Print Setup,
/// is no longer offered by the print server that answers.
QString GonePrinterText(const QString &printer);

/// The dialogs of a report's preview window asked through the program's services: the print
/// dialog (PrintDialog) through the dialog runner, told the printers read from the print
/// server and the report's page count (and offering the current page in a preview),
/// opened on the printer in effect (PrintSetup: chosen in the page set-up, objectName
/// "PrinterSetup", else the default one; one chosen that is gone is told, GonePrinterText) and
/// offering a print to a PDF file named after the report in DocumentsFolder(), the export file and
/// format through the file choosers (one filter for each export format, in the folder of the last
/// export, which `settings` keep: ExportFile()), where a print to a file went and failures as
/// messages.
/// A file name keeps every character typed and gets its format's extension unless it ends with
/// it; a file already there under the name so made is replaced only when the user agrees, else
/// the dialog is shown again.
/// The progress of a run is a progress dialog with a Cancel button that appears when a run
/// takes a while. The jobs printers took are followed until done (PrintJobFollower), and what
/// becomes of each is handed to the notice set (setJobNotice) and kept for the list of prints
/// (showPrintJobs), one entry a print. A print from another window than the notice's is also
/// told in that window's status bar, in a panel of prints added to it at its first print,
/// whose tip shows the text whole and whose click shows the prints.
class ProgramPreviewServices : public StandardPreviewServices
{
public:
    ProgramPreviewServices(MessageService &messages, DialogRunner &dialogs, FileDialogs &files,
                           QSettings &settings);

    std::optional<PrintRequest> choosePrint(const QString &title, const PrinterList &printers,
                                            const PrintPages &pages, QWidget *parent) override;
    void showPrinted(const QString &text, QWidget *parent) override;
    void showExported(const QString &file, QWidget *parent) override;
    std::optional<ExportChoice> chooseExport(const QString &title, QWidget *parent) override;
    void showError(const DataError &error, QWidget *parent) override;
    void followJob(const FollowedJob &job) override;
    PrintQueue::LateNotice lateNotice(const FollowedJob &job) override;

    /// Tells `notice`, the notice of `window`, what became of each print's job
    /// (ReportWindows::setJobNotice); an empty one stops telling.
    void setJobNotice(QWidget *window, std::function<void(const QString &)> notice);
    /// The prints of the session, with what became of each (PrintJobsDialog), over `parent`.
    void showPrintJobs(QWidget *parent);

    /// The page set-up dialog over `parent`, opened on the page and printer in effect, once
    /// the print server's printers were read (readPrinters); keeps what it shows for
    /// applyPage() and its printer for choosePrint(). Where the print server does not answer,
    /// the dialog says why and what to do.
    void pageSetup(QWidget *parent);
    /// Lays `report` out on the paper in effect (PrintSetup::inEffect) of `printers`: the one
    /// chosen in the page set-up, else the paper the default printer holds; where there is
    /// neither, the report keeps its own page.
    void applyPage(Report &report, const PrinterList &printers) const;

protected:
    /// Runs the password prompt through the dialog service.
    int run(QDialog &dialog) override;

private:
    /// Tells `text` in the panel of prints of `window`'s status bar, added at its first print.
    void tellInWindow(QWidget &window, const QString &text);

    MessageService &m_messages;
    DialogRunner &m_dialogs;
    FileDialogs &m_files;
    PrintSetup m_setup;
    QSettings &m_settings;
    PrintJobFollower m_follower;
    std::function<void(const QString &)> m_jobNotice;
    QPointer<QWidget> m_noticeWindow;
    /// The window each print came from, by its printer and report ("printer\ntitle").
    QHash<QString, QPointer<QWidget>> m_origins;
    /// The last note of each print, oldest first.
    QList<PrintJobNote> m_notes;
};

/// The print dialog, the preview window (ReportPreview) and the progress of report runs, on
/// the program's message, dialog and file services. The dialogs, progress and messages of a
/// print, of the page set-up and of a run open over the window the user is in (the list or
/// wizard whose command it is). F1 in a preview window shows the help topic of reports.
class StandardReportWindows : public ReportWindows
{
public:
    /// The user's `settings` keep the folder of the last export.
    StandardReportWindows(MessageService &messages, DialogRunner &dialogs, FileDialogs &files,
                          HelpService &help, QSettings &settings);
    /// Deletes the preview windows still open.
    ~StandardReportWindows() override;

    bool print(Report &report) override;
    QObject *preview(std::shared_ptr<Report> report, const PreviewOptions &options) override;
    void closePreviews() override;
    void pageSetup() override;
    ReportProgress progress(const QString &label) override;
    void setJobNotice(QWidget *window, std::function<void(const QString &)> notice) override;
    void showPrintJobs() override;

private:
    ProgramPreviewServices m_services;
    MessageService &m_messages;
    HelpService &m_help;
    /// The preview windows opened; those the user closed are gone (null).
    QList<QPointer<ReportPreview>> m_previews;
};
