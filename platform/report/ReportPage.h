#pragma once

#include "platform/report/ReportDefinition.h"

#include <QImage>
#include <QList>
#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <functional>

/// One item placed on a page: a text with its font, a line or box, or a picture.
struct PageItem
{
    enum Type { Text, Line, Box, Picture };
    Type type = Text;
    /// Millimetres from the page's top left corner. A text's height holds all its lines; a
    /// picture fills its rectangle.
    QRectF rect;
    QString text;
    QImage picture;
    ItemFont font;
    Qt::Alignment align = Qt::AlignLeft;
    double pen = 0.2;
};

/// A band as placed on a page: the text writers keep its items together as one block.
struct PageBand
{
    double top = 0;
    double height = 0;
    QList<PageItem> items;
};

struct Page
{
    int number = 0;
    QList<PageBand> bands;
};

/// What every output needs to know of a report before its pages.
struct PageFormat
{
    QPageLayout layout;
    QString fontFamily;
    double fontSize = 9;
    /// The document title (HTML title, PDF title, RTF title).
    QString title;
    /// The pages come without their page footers, which come after the last page
    /// (PageSink::addFooters).
    bool footersLast = false;

    /// The font of an item, in points.
    double sizeOf(const ItemFont &font) const { return font.size > 0 ? font.size : fontSize; }
};

/// Takes the pages of a run one after another; none is kept after addPage returns.
class PageSink
{
public:
    virtual ~PageSink() = default;
    virtual void begin(const PageFormat &format) = 0;
    virtual void addPage(const Page &page) = 0;
    virtual void end() = 0;

    /// Whether the sink can take its pages without their page footers and get those after the
    /// last page (addFooters), for a report that prints the page count in its page footer
    /// alone: then the report is laid out in one pass, not in a counting pass and another.
    virtual bool takesFootersLast() const { return false; }
    /// Called after the last page and before end() when takesFootersLast() is true: `footer(n)`
    /// is the page footer of page `n` of `pageCount`, placed on its page.
    virtual void addFooters(int pageCount, const std::function<PageBand(int)> &footer)
    {
        Q_UNUSED(pageCount);
        Q_UNUSED(footer);
    }
};
