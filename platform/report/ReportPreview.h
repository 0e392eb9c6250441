#pragma once

#include "platform/data/DataError.h"
#include "platform/report/ExportFormat.h"
#include "platform/report/PrintJob.h"
#include "platform/report/PrintSystem.h"
#include "platform/report/ReportLayout.h"

#include <QPointer>
#include <QScopeGuard>
#include <QWidget>
#include <memory>
#include <optional>

class PagePainter;
class QDialog;
class PageSpool;
class QAction;
class QLabel;
class QPlainTextEdit;
class QProgressDialog;
class QStackedLayout;
class QTimer;
class Report;
class ReportLayoutSteps;
class ReportPageView;

/// An export asked for in the preview: the format and the file. A file named without an
/// extension is written with the format's.
struct ExportChoice
{
    ExportKind kind;
    QString path;
};

/// What the user is told of a report exported to `file`: the file it went to.
QString ExportedToText(const QString &file);

/// The dialogs and messages the preview needs, so that tests answer them.
class PreviewServices
{
public:
    virtual ~PreviewServices() = default;
    /// Reads what the print server offers (PrintSystem::read) with the progress of a wait with
    /// Cancel over `parent`; nullopt when the user cancelled.
    virtual std::optional<PrinterList> readPrinters(QWidget *parent);
    /// Shows the print dialog of the report `title`, offering `printers` (read before) and the
    /// report's pages; the print chosen, nullopt when the user cancels.
    virtual std::optional<PrintRequest> choosePrint(const QString &title,
                                                    const PrinterList &printers,
                                                    const PrintPages &pages, QWidget *parent) = 0;
    /// Tells the user what became of a print: `text` is PrintJob::doneText() (nothing when it
    /// is empty) or PrintCancelledText().
    virtual void showPrinted(const QString &text, QWidget *parent) = 0;
    /// Tells the user where an exported report went (ExportedToText).
    virtual void showExported(const QString &file, QWidget *parent) = 0;
    /// Asks for an export format and a file; nullopt when the user cancels.
    virtual std::optional<ExportChoice> chooseExport(const QString &title, QWidget *parent) = 0;
    /// Tells the user of a failed run.
    virtual void showError(const DataError &error, QWidget *parent) = 0;
    /// The progress of a run, with a way to cancel it.
    virtual ReportProgress progress(const QString &label, QWidget *parent) = 0;
    /// Asks for the password the print server wants to take a print (`request`), over
    /// `parent`; nullopt when the user declines, which ends the print as cancelled. The
    /// default declines.
    virtual std::optional<QString> askPrintPassword(const PrintQueue::PasswordRequest &request,
                                                    QWidget *parent);
    /// Follows `job`, which the print server took, until it is done (PrintJobFollower), and
    /// tells what becomes of it. The default follows nothing.
    virtual void followJob(const FollowedJob &job);
    /// Where a print of `job` (not taken yet) tells what became of a cancel that the print
    /// server answered only later. The default tells nothing.
    virtual PrintQueue::LateNotice lateNotice(const FollowedJob &job);
};

/// The desktop's progress of a run: a progress dialog with a Cancel button that appears when
/// a run takes a while; the print server's password prompt (objectName "PrintPassword"),
/// which hides the progress while it waits for the user, so that the wait is not shown as
/// progress. The program asks its other dialogs and messages through its own services.
class StandardPreviewServices : public PreviewServices
{
public:
    ReportProgress progress(const QString &label, QWidget *parent) override;
    std::optional<QString> askPrintPassword(const PrintQueue::PasswordRequest &request,
                                            QWidget *parent) override;

protected:
    /// Runs a dialog modally and returns its result; the program runs it through its own
    /// dialog service.
    virtual int run(QDialog &dialog);

private:
    /// The progress dialog of the run under way.
    QPointer<QProgressDialog> m_progress;
};

/// The preview window of a report: its pages (ReportPageView), with tools to print, export,
/// zoom, move between pages and close. build() lays out the first page; a run that the user
/// cancels then ends the preview without a message (error() is then ReportError::Cancelled).
/// The pages after it are laid out behind the scenes, on the program's thread in short
/// slices between which the program answers the user, and kept in a spool file (PageSpool):
/// the page count grows as they come ("Page 1 of 37+"), Last Page waits for the last one with
/// its progress and a Cancel that stops the waiting, and a run that fails on the way is told
/// once and keeps the pages laid out. Closing the window stops the run and gives its memory
/// back. Print lays out the pages still to come, with progress, and prints the pages the preview
/// laid out (its spool) without laying out any of them again; Export lays the report out anew,
/// to the end, and the slices wait meanwhile.
///
/// A status bar ("PreviewStatus"), hidden until the program tells in it what became of a print
/// from the window.
///
/// Tools (QAction object names): "Print", "Export", "ZoomIn", "ZoomOut", "FitWidth",
/// "FirstPage", "PreviousPage", "NextPage", "LastPage", "PageText" in the band "PreviewTools",
/// which wraps into further rows in a narrow window, and "Close" beside it in a band of its own.
///
/// A screen reader reads a page's picture as nothing: the page view is named with the page
/// ("Page 2 of 37") and tells that Page Text (Ctrl+T) shows the page's text in its place, in
/// reading order (ReadingText), in a box read line by line ("PageTextView") that follows the
/// pages as the user moves between them; Page Text again shows the picture.
class ReportPreview : public QWidget
{
    Q_OBJECT
public:
    ReportPreview(std::shared_ptr<Report> report, PreviewServices &services,
                  QWidget *parent = nullptr);
    ~ReportPreview() override;

    /// Lays the first page out and starts laying out the others; false when the run failed or
    /// was cancelled before the first page.
    bool build();
    /// The error of the run, if it failed.
    const std::optional<DataError> &error() const { return m_error; }
    /// Whether every page is laid out (or the run stopped at an error).
    bool isLaidOut() const;

    int currentPage() const;
    /// The pages laid out so far.
    int pageCount() const;
    QAction *tool(const QString &name) const;

private:
    void addTool(const QString &name, const QString &text, const QList<QKeySequence> &keys,
                 void (ReportPreview::*slot)());
    /// Lays out rows for a short while, then lets the program answer the user.
    void layOutSlice();
    /// Stops the run: at its end, at an error, or when the window goes.
    void stopLayout();
    /// Stops the run at `error`, keeps the pages laid out and tells the error.
    void failLayout(const DataError &error);
    /// Shows the pages laid out so far, and their count.
    void showPagesLaidOut();
    void drawPage(QPainter &painter, int number);
    /// Waits for the last page with the progress of the run; Cancel stops the waiting.
    void waitForLastPage();
    /// Ends the waiting, on the last page when it `arrived`.
    void endWaiting(bool arrived);
    void printReport();
    void exportReport();
    void closeWindow();
    void zoomIn();
    void zoomOut();
    void fitWidth();
    void firstPage();
    void previousPage();
    void nextPage();
    void lastPage();
    void showPage(int page);
    void updatePageState();
    /// Shows the text of the current page in place of its picture, or the picture again.
    void showPageText(bool shown);
    /// The page's text in its box, when the box is shown.
    void fillPageText();
    /// Lays out the pages still to come at once, with progress; false when the user cancels
    /// (the layout goes on behind the scenes) or the run fails (told).
    bool finishLayout();
    /// Holds the layout's slices until the guard goes: Export lays the report out anew, moving
    /// the recordsets the slices move, and Print waits for the rest of the layout.
    QScopeGuard<std::function<void()>> pauseLayout();
    /// Runs `work` with progress; tells of an error other than a cancel. False when it failed
    /// or was cancelled.
    bool runWithProgress(const QString &label,
                         const std::function<void(const ReportProgress &)> &work);

    std::shared_ptr<Report> m_report;
    PreviewServices &m_services;
    ReportPageView *m_view;
    QPlainTextEdit *m_text;
    QStackedLayout *m_pages;
    QLabel *m_pageLabel;
    std::optional<DataError> m_error;
    std::unique_ptr<PageSpool> m_spool;
    std::unique_ptr<ReportLayoutSteps> m_steps;
    /// Runs the next slice of the layout once the program has answered the user.
    QTimer *m_slices;
    /// The device the layout measures texts on, whose resolution the pages are drawn at.
    QImage m_layoutDevice;
    std::unique_ptr<PagePainter> m_painter;
    /// The page footers of pages laid out without them (PageFormat::footersLast).
    std::function<PageBand(int number, int pageCount)> m_footers;
    QProgressDialog *m_waiting = nullptr;
    /// Set while Export lays the report out or Print finishes the layout: each would move the
    /// recordsets the slices move.
    bool m_running = false;
};
