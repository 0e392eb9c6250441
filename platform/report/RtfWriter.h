#pragma once

#include "platform/report/ReportPage.h"

struct BandLine;

class QIODevice;

/// Writes pages as Rich Text: each line of a band (bandLines) is a table row at least as tall
/// as the line, whose cells stand at the items' places with their widths, with empty cells
/// in the gaps; pages end with a page break. Pictures are embedded as PNG data; lines and boxes
/// are left out. Texts are escaped, and characters beyond ASCII are written as Unicode escapes,
/// so the file is plain ASCII.
class RtfWriter : public PageSink
{
public:
    explicit RtfWriter(QIODevice &out);

    void begin(const PageFormat &format) override;
    void addPage(const Page &page) override;
    void end() override;

    /// `text` escaped for a Rich Text file.
    static QByteArray escaped(const QString &text);

private:
    QByteArray run(const PageItem &item) const;
    void writeBand(const PageBand &band);
    void writeLine(const BandLine &line);
    void writeSpacer(double height);
    void write(const QByteArray &bytes);

    QIODevice &m_out;
    PageFormat m_format;
    bool m_first = true;
};
