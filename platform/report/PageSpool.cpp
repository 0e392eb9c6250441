/*
 * Spools laid-out pages to an unbuffered temporary file, each as a compressed QDataStream record.
 * m_offsets holds where each record starts, plus where the next one will, and pictures stay in
 * memory, once each, referenced by their index. begin opens the file and must come first. addPage
 * appends a record, and page reads one back by its number, with the same fields in the same order.
 * addFooters keeps only the page count.
 */
#include "platform/report/PageSpool.h"

#include "platform/report/ReportError.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>

namespace {

/// Compressing fast: a page's texts shrink to a few times less with the least effort.
constexpr int compression = 1;

} // namespace

QString TemporaryFolder()
{
    const QString folder = QDir::tempPath();
    return folder.isEmpty() ? qEnvironmentVariable("TMPDIR") : folder;
}

PageSpool::PageSpool()
{
    // QTemporaryFile replaces the trailing XXXXXX with characters that make the name unique.
    m_file.setFileTemplate(TemporaryFolder() + QStringLiteral("/tessivo-pages-XXXXXX"));
}

void PageSpool::fail() const
{
    // The file has no name (O_TMPFILE): its folder is what the user can change.
    throw ReportError::error(
        ReportError::WriteFailed,
        QStringLiteral("The pages of the report cannot be kept in the temporary folder \"%1\": "
                       "%2. Make room there or make it writable for you, or start the program "
                       "with TMPDIR set to a folder you may write in.")
            .arg(QDir::toNativeSeparators(QFileInfo(m_file.fileTemplate()).path()),
                 m_file.errorString()));
}

void PageSpool::begin(const PageFormat &format)
{
    // The format is replaced at every begin, but the file is opened once: a later begin keeps the
    // file and the pages already in it.
    m_format = format;
    // Unbuffered, so that a disk that fills refuses the page written with its reason, not a
    // later flush without one.
    if (!m_file.isOpen() &&
        !static_cast<QFile &>(m_file).open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        fail();
}

void PageSpool::addPage(const Page &page)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // page() reads these fields back in this order and with these types, so a field changed here
    // must change there too.
    out << qint32(page.number) << qint32(page.bands.size());
    for (const PageBand &band : page.bands) {
        out << band.top << band.height << qint32(band.items.size());
        for (const PageItem &item : band.items) {
            // -1 means the item has no picture.
            qint32 picture = -1;
            if (item.type == PageItem::Picture) {
                // A picture repeats on many pages (a logo in a page header): kept once.
                auto known = m_pictureIndex.constFind(item.picture.cacheKey());
                if (known == m_pictureIndex.cend()) {
                    // The index is the picture's place in m_pictures, which page() looks up.
                    known = m_pictureIndex.insert(item.picture.cacheKey(), int(m_pictures.size()));
                    m_pictures << item.picture;
                }
                picture = *known;
            }
            out << qint8(item.type) << item.rect << item.text << picture << item.font.size
                << item.font.bold << item.font.italic << qint32(item.align) << item.pen;
        }
    }
    const QByteArray packed = qCompress(bytes, compression);
    // The seek is needed because page() may have moved the file's position since the last page was
    // written.
    if (!m_file.seek(m_offsets.last()) || !ReportError::writeFully(m_file, packed))
        fail();
    // With packed pages of 300 and 500 bytes, m_offsets becomes {0, 300, 800}.
    m_offsets << m_offsets.last() + packed.size();
}

// The footer function is not used: the pages are kept without footers.
void PageSpool::addFooters(int pageCount, const std::function<PageBand(int)> &)
{
    m_pageCount = pageCount;
}

Page PageSpool::page(int number)
{
    // A number out of range gives an empty Page, not an error.
    if (number < 1 || number > pagesKept())
        return {};
    const qint64 start = m_offsets[number - 1];
    // The size is the distance to the next offset: with {0, 300, 800}, page 2 starts at 300 and
    // takes 500 bytes.
    const qint64 size = m_offsets[number] - start;
    if (!m_file.seek(start))
        fail();
    const QByteArray packed = m_file.read(size);
    if (packed.size() != size)
        fail();
    // Corrupt data uncompresses to nothing, and the reads that follow then leave the stream's
    // status not Ok, which the check after the loop turns into fail().
    QDataStream in(qUncompress(packed));
    Page page;
    qint32 pageNumber = 0, bands = 0;
    in >> pageNumber >> bands;
    page.number = pageNumber;
    page.bands.resize(bands);
    for (PageBand &band : page.bands) {
        qint32 items = 0;
        in >> band.top >> band.height >> items;
        band.items.resize(items);
        for (PageItem &item : band.items) {
            qint8 type = 0;
            qint32 picture = -1, align = 0;
            in >> type >> item.rect >> item.text >> picture >> item.font.size >> item.font.bold >>
                item.font.italic >> align >> item.pen;
            item.type = PageItem::Type(type);
            item.align = Qt::Alignment(align);
            // An index that m_pictures does not hold gives a null image through value().
            if (picture >= 0)
                item.picture = m_pictures.value(picture);
        }
    }
    if (in.status() != QDataStream::Ok)
        fail();
    return page;
}
