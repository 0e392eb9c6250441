#pragma once

#include "platform/report/ReportPage.h"

struct BandLine;

class QIODevice;

/// Writes pages as one UTF-8 HTML file, in one of three markups:
/// - Tables: each line of a band (bandLines) is a one-row table as wide as the printable
///   area, whose cells stand at the items' places with their widths, styled with CSS; pages
///   follow one another with a page break between them ("HTML").
/// - Positioned: each page is a box of the paper's size and each item is placed at its
///   position with CSS, so the file looks like the printout ("HTML IE4").
/// - PlainTables: the same tables as Tables with HTML attributes only and no CSS, for
///   readers that ignore style sheets ("HTML Netscape").
/// Texts are escaped; line breaks in them become <br>. Lines become rules; boxes are drawn
/// only by the positioned markup. Pictures are embedded in the file as PNG data.
class HtmlWriter : public PageSink
{
public:
    enum class Markup { Tables, Positioned, PlainTables };

    HtmlWriter(QIODevice &out, Markup markup);

    void begin(const PageFormat &format) override;
    void addPage(const Page &page) override;
    void end() override;

private:
    void writeBand(const PageBand &band);
    void writeLine(const BandLine &line);
    void writeSpacer(double height);
    void writePositioned(const Page &page);
    QString textStyle(const PageItem &item) const;
    void write(const QString &text);

    QIODevice &m_out;
    Markup m_markup;
    PageFormat m_format;
    bool m_first = true;
};
