#pragma once

#include "platform/data/DataError.h"
#include "platform/report/ExportFormat.h"
#include "platform/report/PrintJob.h"
#include "platform/report/ReportLayout.h"

#include <QPrinter>
#include <QWidget>
#include <memory>
#include <optional>

class QAction;
class QLabel;
class QPrintPreviewWidget;
class Report;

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
    /// Shows a print dialog for `printer`, offering the report's pages; false when the user
    /// cancels.
    virtual bool choosePrinter(QPrinter &printer, const PrintPages &pages, QWidget *parent) = 0;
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
};

/// The desktop's progress of a run: a progress dialog with a Cancel button that appears when
/// a run takes a while. The program asks its dialogs and messages through its own services.
class StandardPreviewServices : public PreviewServices
{
public:
    ReportProgress progress(const QString &label, QWidget *parent) override;
};

/// The preview window of a report: its pages over QPrintPreviewWidget, with tools to print,
/// export, zoom, move between pages and close. The report is laid out by build(); a run
/// that the user cancels ends the preview without a message (error() is then
/// ReportError::Cancelled).
///
/// Tools (QAction object names): "Print", "Export", "ZoomIn", "ZoomOut", "FitWidth",
/// "FirstPage", "PreviousPage", "NextPage", "LastPage" in the band "PreviewTools", which wraps
/// into further rows in a narrow window, and "Close" beside it in a band of its own.
class ReportPreview : public QWidget
{
    Q_OBJECT
public:
    ReportPreview(std::shared_ptr<Report> report, PreviewServices &services,
                  QWidget *parent = nullptr);
    ~ReportPreview() override;

    /// Lays the report out; false when the run failed or was cancelled.
    bool build();
    /// The error of the last run, if it failed.
    const std::optional<DataError> &error() const { return m_error; }

    int currentPage() const;
    int pageCount() const;
    QAction *tool(const QString &name) const;

private:
    void addTool(const QString &name, const QString &text, const QList<QKeySequence> &keys,
                 void (ReportPreview::*slot)());
    void paintPages(QPrinter *printer);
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
    /// Runs `work` with progress; tells of an error other than a cancel. False when it failed
    /// or was cancelled.
    bool runWithProgress(const QString &label,
                         const std::function<void(const ReportProgress &)> &work);

    std::shared_ptr<Report> m_report;
    PreviewServices &m_services;
    QPrinter m_printer;
    QPrintPreviewWidget *m_view;
    QLabel *m_pageLabel;
    std::optional<DataError> m_error;
    ReportProgress m_buildProgress;
};
