#pragma once

#include "platform/report/ReportPage.h"

#include <QStringList>
#include <QTemporaryFile>

class QIODevice;

/// Writes pages as plain UTF-8 text with aligned columns: an item stands at the column of its
/// place (one column per 2 mm, one line per 4 mm of its band); its text wraps inside its
/// column, which ends at least a blank before the next item of its line, and the band's block
/// of lines grows to hold it, so nothing is cut and no two columns touch. Each line of a
/// band (bandLines) starts below the text lines of the ones above, so nothing is written over.
/// Horizontal lines become dashes. Pages are separated by a form feed.
///
/// The writer takes page footers last: it then keeps the text of each page in a temporary
/// spool file until its footer comes, so that memory still holds one page.
class TextWriter : public PageSink
{
public:
    explicit TextWriter(QIODevice &out);

    void begin(const PageFormat &format) override;
    void addPage(const Page &page) override;
    void end() override;
    bool takesFootersLast() const override { return true; }
    void addFooters(int pageCount, const std::function<PageBand(int)> &footer) override;

    static constexpr double columnWidth = 2.0;
    static constexpr double lineHeight = 4.0;

    /// `text` broken into lines of at most `width` characters where the pages break it too
    /// (lineBreaks), and inside a word only when the word alone is longer than a line.
    static QStringList wrap(const QString &text, int width);

private:
    void writeBand(const PageBand &band);

    QIODevice &m_out;
    /// The pages' texts without their footers, each one a QDataStream byte array, while the
    /// footers come last.
    QTemporaryFile m_spool;
    /// The text of the page being written.
    QString m_page;
    /// The rows of the band being written.
    QStringList m_rows;
    double m_left = 0;
    bool m_first = true;
};
