#pragma once

#include "platform/report/ReportPage.h"

#include <QHash>
#include <QList>
#include <QTemporaryFile>

/// The folder the engine's temporary files go to: TMPDIR as the user set it, else /tmp. Qt's
/// temporary folder is empty where TMPDIR names no folder, which would put them at the root.
QString TemporaryFolder();

/// Keeps the pages of a run in a temporary file, each compressed, and gives any of them back
/// by its number: the preview keeps its pages so, and memory does not grow with the report
/// (an index entry a page, and each distinct picture once).
///
/// The spool takes its page footers last (PageSink::takesFootersLast): the pages come without
/// them, and the page count is known once the run has ended (pageCount()); the preview lays
/// each footer out when it draws its page (ReportLayout::pageFooter).
///
/// A file that cannot be made or written throws ReportError::WriteFailed.
class PageSpool : public PageSink
{
public:
    PageSpool();

    void begin(const PageFormat &format) override;
    void addPage(const Page &page) override;
    void end() override {}
    bool takesFootersLast() const override { return true; }
    void addFooters(int pageCount, const std::function<PageBand(int)> &footer) override;

    /// The format the run began with.
    const PageFormat &format() const { return m_format; }
    /// The pages kept so far.
    int pagesKept() const { return int(m_offsets.size()) - 1; }
    /// The report's page count, once the run has told it with its footers; 0 until then.
    int pageCount() const { return m_pageCount; }
    /// Page `number` (from 1) as it was added. Throws ReportError::WriteFailed when the file
    /// cannot be read back.
    Page page(int number);

private:
    [[noreturn]] void fail() const;

    QTemporaryFile m_file;
    PageFormat m_format;
    /// Where each page starts in the file, and where the next one will.
    QList<qint64> m_offsets{0};
    QList<QImage> m_pictures;
    QHash<qint64, int> m_pictureIndex;
    int m_pageCount = 0;
};
