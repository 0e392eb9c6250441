#include "platform/report/ReportPreview.h"

#include "platform/files/ShareWait.h"
#include "platform/report/PageSpool.h"
#include "platform/report/PainterWriter.h"
#include "platform/report/PrintServerConnection.h"
#include "platform/report/PrintThroughDialog.h"
#include "platform/report/ReadingText.h"
#include "platform/report/Report.h"
#include "platform/report/ReportError.h"
#include "platform/report/ReportPageView.h"
#include "platform/ui/ScreenReader.h"
#include "platform/ui/StatusPanels.h"
#include "platform/ui/ToolKeys.h"
#include "platform/ui/WrappingToolBar.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <malloc.h>

namespace {

/// How long a slice of the layout runs before the program answers the user again, and how
/// long while the user waits for the last page.
constexpr qint64 sliceMilliseconds = 30;
constexpr qint64 waitingSliceMilliseconds = 250;

} // namespace

QString ExportedToText(const QString &file)
{
    return QStringLiteral("The report was exported to the file \"%1\".")
        .arg(QDir::toNativeSeparators(file));
}

std::optional<QString> PreviewServices::askPrintPassword(const PrintQueue::PasswordRequest &,
                                                         QWidget *)
{
    return std::nullopt;
}

ReportProgress StandardPreviewServices::progress(const QString &label, QWidget *parent)
{
    auto dialog = std::make_shared<QProgressDialog>(label, QStringLiteral("Cancel"), 0, 0, parent);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setMinimumDuration(500);
    m_progress = dialog.get();
    return [dialog](int done, int total) {
        dialog->setMaximum(total);
        dialog->setValue(std::min(done, total));
        QApplication::processEvents();
        return !dialog->wasCanceled();
    };
}

std::optional<QString>
StandardPreviewServices::askPrintPassword(const PrintQueue::PasswordRequest &request,
                                          QWidget *parent)
{
    // The run waits for the user now: its progress goes until the run moves on.
    if (m_progress)
        m_progress->reset();
    QInputDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("PrintPassword"));
    dialog.setWindowTitle(QStringLiteral("Print Server Password"));
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextEchoMode(QLineEdit::Password);
    dialog.setLabelText(
        (request.again ? QStringLiteral("The print server did not take that password.\n")
                       : QString()) +
        QStringLiteral("The print server %1 asks for the password of %2 to print the report:")
            .arg(request.server, request.user));
    if (run(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

std::optional<PrinterList> PreviewServices::readPrinters(QWidget *parent)
{
    return PrintSystem::read(
        progress(QStringLiteral("Asking the print server %1 for its printers...")
                     .arg(PrintServerConnection::serverName()),
                 parent));
}

void PreviewServices::followJob(const FollowedJob &) {}

PrintQueue::LateNotice PreviewServices::lateNotice(const FollowedJob &)
{
    return {};
}

int StandardPreviewServices::run(QDialog &dialog)
{
    return dialog.exec();
}

ReportPreview::ReportPreview(std::shared_ptr<Report> report, PreviewServices &services,
                             QWidget *parent)
    : QWidget(parent, Qt::Window), m_report(std::move(report)), m_services(services),
      m_slices(new QTimer(this)), m_layoutDevice(layoutDevice())
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(m_report->title());
    m_view = new ReportPageView(this);
    m_view->setObjectName(QStringLiteral("PageView"));
    m_view->setAccessibleDescription(
        QStringLiteral("Page Text (Ctrl+T) shows the text of the page to read."));
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("PageTextView"));
    m_text->setReadOnly(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    m_text->setAccessibleDescription(QStringLiteral("Page Text (Ctrl+T) shows the page again."));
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
    m_pages = new QStackedLayout;
    m_pages->addWidget(m_view);
    m_pages->addWidget(m_text);
    layout->addLayout(m_pages, 1);
    // The window may cover the one the program tells prints in: what becomes of a print from
    // here is told at its foot too, which shows once there is something to tell.
    auto *status = new StatusPanels(0, this);
    status->setObjectName(QStringLiteral("PreviewStatus"));
    status->hide();
    layout->addWidget(status);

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
    addTool(QStringLiteral("PageText"), QStringLiteral("Page &Text"),
            {QKeySequence(Qt::CTRL | Qt::Key_T)}, &ReportPreview::fillPageText);
    tool(QStringLiteral("PageText"))->setCheckable(true);
    tool(QStringLiteral("PageText"))
        ->setToolTip(QStringLiteral("Show the text of the page to read"));
    connect(tool(QStringLiteral("PageText")), &QAction::toggled, this,
            &ReportPreview::showPageText);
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

    connect(m_view, &ReportPageView::currentPageChanged, this, &ReportPreview::updatePageState);
    m_slices->setSingleShot(true);
    connect(m_slices, &QTimer::timeout, this, &ReportPreview::layOutSlice);
    resize(900, 1000);
}

ReportPreview::~ReportPreview()
{
    // What the preview holds goes first: the heap gives back only what is free.
    stopLayout();
    delete m_view;
    m_painter.reset();
    m_spool.reset();
    m_report.reset();
    // The heap keeps what the run freed unless told to give it back.
    malloc_trim(0);
}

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
    m_spool = std::make_unique<PageSpool>();
    const ReportProgress progress =
        m_services.progress(QStringLiteral("Preparing the report..."), this);
    try {
        m_steps = m_report->renderInSteps(*m_spool);
        while (m_spool->pagesKept() == 0 && m_steps->step()) {
            if (progress && !progress(m_steps->rowsDone(), m_steps->rowsTotal()))
                throw ReportError::cancelled();
        }
    } catch (const DataError &error) {
        m_error = error;
        stopLayout();
        return false;
    }
    m_painter = std::make_unique<PagePainter>(m_spool->format(), m_layoutDevice);
    if (m_spool->format().footersLast)
        m_footers = m_report->pageFooters();
    m_view->setPages(m_spool->format().layout.fullRect(QPageLayout::Millimeter).size(),
                     [this](QPainter &painter, int number) { drawPage(painter, number); });
    if (m_steps->isDone())
        stopLayout();
    else
        m_slices->start();
    showPagesLaidOut();
    return true;
}

bool ReportPreview::isLaidOut() const
{
    return !m_steps;
}

void ReportPreview::layOutSlice()
{
    if (m_running) // Print or Export runs: the slices go on once it is done
        return;
    // The program waits for the share of the database inside a statement: the register is read
    // on once that statement is done.
    if (ShareWait::waiting()) {
        m_slices->start();
        return;
    }
    // What a wait for the share tells, should the reading of the rows wait for it.
    const ShareWait::Step step(
        QStringLiteral("reading the rows of the preview of %1").arg(windowTitle()));
    QElapsedTimer slice;
    slice.start();
    const qint64 length = m_waiting ? waitingSliceMilliseconds : sliceMilliseconds;
    try {
        while (slice.elapsed() < length && m_steps->step()) {
        }
    } catch (const DataError &error) {
        failLayout(error); // the window may be gone once it returns
        return;
    }
    if (m_steps->isDone()) {
        stopLayout();
        showPagesLaidOut();
        endWaiting(true);
        return;
    }
    showPagesLaidOut();
    if (m_waiting)
        m_waiting->setValue(m_steps->rowsDone());
    m_slices->start();
}

void ReportPreview::stopLayout()
{
    m_slices->stop();
    m_steps.reset();
}

void ReportPreview::showPagesLaidOut()
{
    if (!m_spool)
        return;
    m_view->setPageCount(m_spool->pagesKept());
    // The page footers show the count once it is known.
    if (!m_steps && m_spool->format().footersLast)
        m_view->redrawPages();
    updatePageState();
}

void ReportPreview::drawPage(QPainter &painter, int number)
{
    // The painter's units are millimetres; the pages are drawn at the layout's resolution,
    // so that their texts break into lines where the layout broke them.
    painter.scale(25.4 / layoutResolution, 25.4 / layoutResolution);
    try {
        m_painter->drawPage(painter, m_spool->page(number));
        if (m_footers)
            m_painter->drawBand(painter, m_footers(number, m_spool->pageCount()));
    } catch (const DataError &error) {
        // Not told from inside the painting: once the view is drawn.
        if (m_error)
            return;
        m_error = error;
        QTimer::singleShot(0, this, [this, error] { m_services.showError(error, this); });
    }
}

void ReportPreview::waitForLastPage()
{
    if (m_waiting)
        return;
    m_waiting = new QProgressDialog(QStringLiteral("Laying out the pages of the report..."),
                                    QStringLiteral("Cancel"), 0, m_steps->rowsTotal(), this);
    m_waiting->setObjectName(QStringLiteral("LastPageProgress"));
    m_waiting->setWindowModality(Qt::WindowModal);
    m_waiting->setMinimumDuration(0);
    m_waiting->setAutoReset(false);
    m_waiting->setValue(m_steps->rowsDone());
    connect(m_waiting, &QProgressDialog::canceled, this, [this] { endWaiting(false); });
}

void ReportPreview::endWaiting(bool arrived)
{
    if (!m_waiting)
        return;
    m_waiting->deleteLater();
    m_waiting = nullptr;
    if (arrived)
        showPage(pageCount());
}

QScopeGuard<std::function<void()>> ReportPreview::pauseLayout()
{
    m_running = true;
    return qScopeGuard(std::function<void()>([this] {
        m_running = false;
        if (m_steps)
            m_slices->start();
    }));
}

bool ReportPreview::runWithProgress(const QString &label,
                                    const std::function<void(const ReportProgress &)> &work)
{
    const auto resume = pauseLayout();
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
    // The print dialog offers the report's pages: those still to come are laid out first.
    if (m_steps && !finishLayout())
        return;
    if (const std::optional<PrinterList> printers = m_services.readPrinters(this))
        PrintThroughDialog(*m_report, *m_spool, currentPage(), *printers, m_services, this);
}

bool ReportPreview::finishLayout()
{
    const auto resume = pauseLayout();
    const ReportProgress progress =
        m_services.progress(QStringLiteral("Laying out the pages of the report..."), this);
    try {
        while (m_steps->step()) {
            if (progress && !progress(m_steps->rowsDone(), m_steps->rowsTotal()))
                return false; // the layout goes on behind the scenes
        }
    } catch (const DataError &error) {
        failLayout(error);
        return false;
    }
    stopLayout();
    showPagesLaidOut();
    return true;
}

void ReportPreview::failLayout(const DataError &error)
{
    m_error = error;
    stopLayout();
    endWaiting(false);
    showPagesLaidOut();
    m_services.showError(error, this);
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
    if (m_steps)
        waitForLastPage();
    else
        showPage(pageCount());
}

void ReportPreview::showPage(int page)
{
    const int shown = currentPage();
    // The view keeps the page among those laid out; the tools follow the pages laid out too.
    m_view->setCurrentPage(page);
    updatePageState();
    // A screen reader reads no new name of the view that has the focus: the page is told.
    if (currentPage() != shown)
        Announce(*this, m_view->accessibleName());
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
    // While pages are still laid out, their count so far with a "+".
    const QString pages = QString::number(count) + (m_steps ? QStringLiteral("+") : QString());
    const QString text = QStringLiteral("  Page %1 of %2  ");
    // As wide as the last page's text from the first page on, so that the tools stay in place.
    m_pageLabel->setMinimumWidth(
        std::max(m_pageLabel->minimumWidth(),
                 m_pageLabel->fontMetrics().horizontalAdvance(text.arg(count).arg(pages))));
    m_pageLabel->setText(text.arg(page).arg(pages));
    tool(QStringLiteral("FirstPage"))->setEnabled(page > 1);
    tool(QStringLiteral("PreviousPage"))->setEnabled(page > 1);
    tool(QStringLiteral("NextPage"))->setEnabled(page < count);
    tool(QStringLiteral("LastPage"))->setEnabled(page < count || m_steps != nullptr);
    const QString named = QStringLiteral("Page %1 of %2").arg(page).arg(pages);
    m_view->setAccessibleName(named);
    m_text->setAccessibleName(QStringLiteral("Text of page %1 of %2").arg(page).arg(pages));
    fillPageText();
}

void ReportPreview::showPageText(bool shown)
{
    const bool focused = m_view->hasFocus() || m_text->hasFocus();
    m_pages->setCurrentWidget(shown ? static_cast<QWidget *>(m_text) : m_view);
    fillPageText();
    if (focused || shown)
        m_pages->currentWidget()->setFocus(Qt::OtherFocusReason);
}

void ReportPreview::fillPageText()
{
    if (m_pages->currentWidget() != m_text || !m_spool)
        return;
    const int page = currentPage();
    QString text;
    if (page > 0) {
        try {
            QList<PageBand> bands = m_spool->page(page).bands;
            if (m_footers)
                bands << m_footers(page, m_spool->pageCount());
            text = ReadingText(bands);
        } catch (const DataError &error) {
            m_services.showError(error, this);
        }
    }
    if (text == m_text->toPlainText())
        return;
    m_text->setPlainText(text);
    m_text->moveCursor(QTextCursor::Start);
}
