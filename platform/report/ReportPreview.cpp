#include "platform/report/ReportPreview.h"

#include "platform/report/PrintThroughDialog.h"
#include "platform/report/Report.h"
#include "platform/report/ReportError.h"
#include "platform/ui/ToolKeys.h"
#include "platform/ui/WrappingToolBar.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintPreviewWidget>
#include <QProgressDialog>
#include <QVBoxLayout>

QString ExportedToText(const QString &file)
{
    return QStringLiteral("The report was exported to the file \"%1\".")
        .arg(QDir::toNativeSeparators(file));
}

ReportProgress StandardPreviewServices::progress(const QString &label, QWidget *parent)
{
    auto dialog = std::make_shared<QProgressDialog>(label, QStringLiteral("Cancel"), 0, 0, parent);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setMinimumDuration(500);
    return [dialog](int done, int total) {
        dialog->setMaximum(total);
        dialog->setValue(std::min(done, total));
        QApplication::processEvents();
        return !dialog->wasCanceled();
    };
}

ReportPreview::ReportPreview(std::shared_ptr<Report> report, PreviewServices &services,
                             QWidget *parent)
    : QWidget(parent, Qt::Window), m_report(std::move(report)), m_services(services),
      m_printer(QPrinter::HighResolution)
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(m_report->title());
    m_report->preparePrinter(m_printer);
    m_view = new QPrintPreviewWidget(&m_printer, this);
    m_pageLabel = new QLabel(this);
    // The tools go on in a second row where the window is narrow, the page count among them.
    auto *tools = new WrappingToolBar(this);
    tools->setObjectName(QStringLiteral("PreviewTools"));
    // Close stands in a band of its own at the right, where it stays however the tools wrap.
    auto *closing = new WrappingToolBar(this);
    closing->setObjectName(QStringLiteral("PreviewClose"));
    auto *bands = new QHBoxLayout;
    bands->setSpacing(0);
    bands->addWidget(tools, 1);
    bands->addWidget(closing);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(bands);
    layout->addWidget(m_view, 1);

    addTool(QStringLiteral("Print"), QStringLiteral("&Print..."), desktopKeys(QKeySequence::Print),
            &ReportPreview::printReport);
    addTool(QStringLiteral("Export"), QStringLiteral("&Export..."),
            desktopKeys(QKeySequence::SaveAs, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)),
            &ReportPreview::exportReport);
    addTool(QStringLiteral("ZoomIn"), QStringLiteral("Zoom &In"), desktopKeys(QKeySequence::ZoomIn),
            &ReportPreview::zoomIn);
    addTool(QStringLiteral("ZoomOut"), QStringLiteral("Zoom &Out"),
            desktopKeys(QKeySequence::ZoomOut), &ReportPreview::zoomOut);
    // The preview opens fitted to the width: fitting it again is the zoom's reset key.
    addTool(QStringLiteral("FitWidth"), QStringLiteral("Fit &Width"),
            {QKeySequence(Qt::CTRL | Qt::Key_0)}, &ReportPreview::fitWidth);
    addTool(QStringLiteral("FirstPage"), QStringLiteral("&First Page"),
            {QKeySequence(Qt::CTRL | Qt::Key_Home)}, &ReportPreview::firstPage);
    addTool(QStringLiteral("PreviousPage"), QStringLiteral("Pre&vious Page"),
            {QKeySequence(Qt::Key_PageUp)}, &ReportPreview::previousPage);
    addTool(QStringLiteral("NextPage"), QStringLiteral("&Next Page"),
            {QKeySequence(Qt::Key_PageDown)}, &ReportPreview::nextPage);
    addTool(QStringLiteral("LastPage"), QStringLiteral("&Last Page"),
            {QKeySequence(Qt::CTRL | Qt::Key_End)}, &ReportPreview::lastPage);
    addTool(QStringLiteral("Close"), QStringLiteral("&Close"), {QKeySequence(Qt::Key_Escape)},
            &ReportPreview::closeWindow);
    for (QAction *action : actions()) {
        if (action->objectName() == QLatin1String("Close")) {
            closing->addAction(action);
            continue;
        }
        tools->addAction(action);
        if (action->objectName() == QLatin1String("FitWidth") ||
            action->objectName() == QLatin1String("LastPage"))
            tools->addSeparator();
        if (action->objectName() == QLatin1String("LastPage"))
            tools->addWidget(m_pageLabel);
    }
    showKeysInToolTips(*tools);
    showKeysInToolTips(*closing);

    connect(m_view, &QPrintPreviewWidget::paintRequested, this, &ReportPreview::paintPages);
    connect(m_view, &QPrintPreviewWidget::previewChanged, this, &ReportPreview::updatePageState);
    resize(900, 1000);
}

ReportPreview::~ReportPreview() = default;

void ReportPreview::addTool(const QString &name, const QString &text,
                            const QList<QKeySequence> &keys, void (ReportPreview::*slot)())
{
    auto *action = new QAction(text, this);
    action->setObjectName(name);
    action->setShortcuts(keys);
    connect(action, &QAction::triggered, this, slot);
    addAction(action);
}

QAction *ReportPreview::tool(const QString &name) const
{
    return findChild<QAction *>(name);
}

bool ReportPreview::build()
{
    m_error.reset();
    m_buildProgress = m_services.progress(QStringLiteral("Preparing the report..."), this);
    m_view->updatePreview();
    m_buildProgress = {};
    m_view->fitToWidth();
    updatePageState();
    return !m_error;
}

void ReportPreview::paintPages(QPrinter *printer)
{
    // Exceptions must not pass through the preview widget: keep the error for build().
    try {
        m_report->print(*printer, m_buildProgress);
    } catch (const DataError &error) {
        m_error = error;
    }
}

bool ReportPreview::runWithProgress(const QString &label,
                                    const std::function<void(const ReportProgress &)> &work)
{
    try {
        work(m_services.progress(label, this));
        return true;
    } catch (const DataError &error) {
        if (error.number() != ReportError::Cancelled)
            m_services.showError(error, this);
        return false;
    }
}

void ReportPreview::printReport()
{
    PrintThroughDialog(*m_report, {pageCount(), currentPage()}, m_services, this);
}

void ReportPreview::exportReport()
{
    const std::optional<ExportChoice> choice = m_services.chooseExport(m_report->title(), this);
    if (!choice)
        return;
    const QString file = withExtension(choice->path, exportFormat(choice->kind).extension);
    if (runWithProgress(QStringLiteral("Exporting the report..."),
                        [&](const ReportProgress &progress) {
                            m_report->exportTo(choice->kind, file, progress);
                        }))
        m_services.showExported(file, this);
}

void ReportPreview::closeWindow()
{
    close();
}

void ReportPreview::zoomIn()
{
    m_view->zoomIn();
}

void ReportPreview::zoomOut()
{
    m_view->zoomOut();
}

void ReportPreview::fitWidth()
{
    m_view->fitToWidth();
}

void ReportPreview::firstPage()
{
    showPage(1);
}

void ReportPreview::previousPage()
{
    showPage(currentPage() - 1);
}

void ReportPreview::nextPage()
{
    showPage(currentPage() + 1);
}

void ReportPreview::lastPage()
{
    showPage(pageCount());
}

void ReportPreview::showPage(int page)
{
    // Moving to a page by a tool does not count as a change of the preview: update the tools here.
    m_view->setCurrentPage(std::clamp(page, 1, pageCount()));
    updatePageState();
}

int ReportPreview::currentPage() const
{
    return m_view->currentPage();
}

int ReportPreview::pageCount() const
{
    return m_view->pageCount();
}

void ReportPreview::updatePageState()
{
    const int page = currentPage(), count = pageCount();
    const QString text = QStringLiteral("  Page %1 of %2  ");
    // As wide as the last page's text from the first page on, so that the tools stay in place.
    m_pageLabel->setMinimumWidth(
        m_pageLabel->fontMetrics().horizontalAdvance(text.arg(count).arg(count)));
    m_pageLabel->setText(text.arg(page).arg(count));
    tool(QStringLiteral("FirstPage"))->setEnabled(page > 1);
    tool(QStringLiteral("PreviousPage"))->setEnabled(page > 1);
    tool(QStringLiteral("NextPage"))->setEnabled(page < count);
    tool(QStringLiteral("LastPage"))->setEnabled(page < count);
}
