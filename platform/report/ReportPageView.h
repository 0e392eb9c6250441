#pragma once

#include <QAbstractScrollArea>
#include <QHash>
#include <QImage>
#include <functional>

/// The pages of a report one below the other, as the preview shows them. A page is drawn when
/// it comes into sight, by the function the view is given, and only the few pages in and
/// near sight are kept as pictures: memory does not grow with the number of pages, which may
/// grow while the view is shown (setPageCount).
///
/// The current page is the one the user moved to (setCurrentPage), or, after scrolling, the
/// first page of which more than half a page's height lies below the view's top. The zoom is
/// fitted to the width until zoomIn() or zoomOut(), and follows the view's width while fitted.
class ReportPageView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    /// Draws page `number` (from 1) with `painter`, whose units are millimetres of the paper.
    using DrawPage = std::function<void(QPainter &painter, int number)>;

    explicit ReportPageView(QWidget *parent = nullptr);

    /// Shows pages of `paper` millimetres drawn by `draw`; none until setPageCount().
    void setPages(const QSizeF &paper, DrawPage draw);
    void setPageCount(int count);
    int pageCount() const { return m_pageCount; }
    /// Draws the pages again when they come into sight: what they show has changed.
    void redrawPages();

    int currentPage() const { return m_currentPage; }
    /// Scrolls page `page` (kept within the pages) to the top.
    void setCurrentPage(int page);

    /// The paper's size on the screen against its size at the screen's resolution.
    qreal zoomFactor() const { return m_zoom; }
    void zoomIn();
    void zoomOut();
    void fitToWidth();

signals:
    void currentPageChanged(int page);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    /// Pixels of the screen per millimetre of the paper.
    double pixelsPerMillimetre() const;
    QSize pageSize() const;
    int pageStep() const;
    void setZoom(qreal zoom);
    void updateScrollBars();
    /// Makes `page` the current page, telling when it changes.
    void setCurrent(int page);
    /// The first page of which more than half a page lies below the view's top.
    int pageAtTop() const;
    const QImage &pageImage(int number);

    QSizeF m_paper;
    DrawPage m_draw;
    int m_pageCount = 0;
    int m_currentPage = 0;
    qreal m_zoom = 1;
    bool m_fitted = true;
    /// Set while the view scrolls to a page, so that the scroll does not choose another one.
    bool m_moving = false;
    /// The pages drawn, at the present zoom.
    QHash<int, QImage> m_images;
};
