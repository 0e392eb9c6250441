#include "platform/report/ReportLayout.h"

#include "platform/data/Connection.h"
#include "platform/data/DataError.h"
#include "platform/data/Recordset.h"
#include "platform/data/Value.h"
#include "platform/report/ReportError.h"

#include <QBuffer>
#include <QDateTime>
#include <QFontMetricsF>
#include <QImage>
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numeric>
#include <optional>
#include <tuple>

QFont reportFont(const PageFormat &format, const ItemFont &font)
{
    QFont result(format.fontFamily);
    result.setPointSizeF(format.sizeOf(font));
    result.setBold(font.bold);
    result.setItalic(font.italic);
    // No shaping where the script needs none: ligature glyphs ("ff") would leave a PDF's words
    // unfindable by a reader's text search.
    result.setStyleStrategy(QFont::PreferNoShaping);
    return result;
}

std::unique_ptr<QTextLayout> textLayout(const QString &text, const QFont &font,
                                        QPaintDevice *device)
{
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'))
        .replace(QLatin1Char('\n'), QChar::LineSeparator);
    return std::make_unique<QTextLayout>(lines, font, device);
}

double wrapText(QTextLayout &layout, double width, Qt::Alignment align)
{
    QTextOption option(align | Qt::AlignTop);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    double height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return height;
}

QImage layoutDevice()
{
    QImage device(1, 1, QImage::Format_Mono);
    device.setDotsPerMeterX(qRound(layoutResolution / 0.0254));
    device.setDotsPerMeterY(qRound(layoutResolution / 0.0254));
    return device;
}

namespace {

/// How many times the rows of one row of the report are read before the run gives up on a
/// register that changes each time they are read.
constexpr int readAttempts = 100;

/// Replaces "%1" and "%2" of a pattern from the report file in one pass, so that the values
/// put in are never read as patterns themselves.
QString fillPattern(const QString &pattern, const QString &first, const QString &second = {})
{
    QString result;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == QLatin1Char('%') && i + 1 < pattern.size() &&
            (pattern[i + 1] == QLatin1Char('1') || pattern[i + 1] == QLatin1Char('2'))) {
            result += pattern[i + 1] == QLatin1Char('1') ? first : second;
            ++i;
        } else {
            result += pattern[i];
        }
    }
    return result;
}

/// A value as a key for group breaks and links: text without regard to letter case, dates by
/// the group condition.
QString keyOf(const QVariant &value, int condition)
{
    if (isNull(value) || isEmpty(value))
        return QStringLiteral("\x01");
    switch (value.typeId()) {
    case QMetaType::QDateTime: {
        const QDate date = value.toDateTime().date();
        switch (condition) {
        case GroupCondition::Daily:
            return date.toString(Qt::ISODate);
        case GroupCondition::Weekly: {
            int year = 0;
            const int week = date.weekNumber(&year);
            return QStringLiteral("%1-W%2").arg(year).arg(week);
        }
        case GroupCondition::Monthly:
            return date.toString(QStringLiteral("yyyy-MM"));
        case GroupCondition::Quarterly:
            return QStringLiteral("%1-Q%2").arg(date.year()).arg((date.month() + 2) / 3);
        case GroupCondition::Yearly:
            return QString::number(date.year());
        default:
            return value.toDateTime().toString(Qt::ISODate);
        }
    }
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::QString:
        return value.toString().toCaseFolded();
    default:
        return value.toString();
    }
}

/// Orders values as the sort of a report does: Null first, then by value; text without
/// regard to letter case.
int compareValues(const QVariant &a, const QVariant &b)
{
    const bool aNull = isNull(a) || isEmpty(a), bNull = isNull(b) || isEmpty(b);
    if (aNull || bNull)
        return int(bNull) - int(aNull);
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
        return a.toString().compare(b.toString(), Qt::CaseInsensitive);
    const QPartialOrdering order = QVariant::compare(a, b);
    return order == QPartialOrdering::Less ? -1 : order == QPartialOrdering::Greater ? 1 : 0;
}

/// The rows of one table's recordset, reached by position.
class TableCursor
{
public:
    TableCursor() = default;
    TableCursor(std::shared_ptr<Recordset> rs, const QString &table, const QStringList &fields,
                const QString &fileName)
        : m_rs(std::move(rs))
    {
        if (!m_rs)
            return;
        m_saved = m_rs->position();
        for (const QString &field : fields) {
            const int index = m_rs->indexOf(field);
            if (index < 0)
                throw ReportError::error(
                    ReportError::MissingField,
                    QStringLiteral("%1: the data for the table \"%2\" has no field \"%3\"")
                        .arg(fileName, table, field));
            m_index.insert(field, index);
            if (!m_slots.contains(index)) {
                m_slots.insert(index, int(m_columns.size()));
                m_columns << index;
            }
        }
        m_count = m_rs->RecordCount();
        if (m_count > 0)
            moveTo(0);
    }

    int count() const { return m_count; }

    void moveTo(int position)
    {
        const int current = m_rs->position();
        if (current < 0) {
            m_rs->MoveFirst();
            m_rs->Move(position);
        } else if (position != current) {
            m_rs->Move(position - current);
        }
    }

    int position() const { return m_rs ? m_rs->position() : -1; }

    QVariant value(const QString &field) const
    {
        if (!m_rs || m_rs->position() < 0)
            return {};
        const int index = m_index.value(field);
        if (const QVariantList *pinned = pinnedRow())
            return pinned->at(m_slots.value(index));
        return m_rs->value(index);
    }

    /// False when another session deleted the current row after the recordset was opened, as
    /// the recordset reads it now.
    bool rowPresent() const { return !m_rs || !m_rs->isDeleted(); }

    /// Keeps the values of the current row's fields as they are read now: value() gives them
    /// until the pins are dropped, whatever the recordset reads later.
    void pin()
    {
        if (!m_rs || m_rs->position() < 0)
            return;
        QVariantList values;
        values.reserve(m_slots.size());
        for (const int index : std::as_const(m_columns))
            values << m_rs->value(index);
        m_pinned.insert(m_rs->position(), std::move(values));
    }

    /// Drops the rows pinned since the last call to keepPinned(): they are to be read again.
    void dropPinned() { m_pinned.clear(); }
    /// Keeps the rows pinned so far until the next call, and lets the rows kept before go.
    void keepPinned() { m_kept = std::exchange(m_pinned, {}); }

    /// Hands `take` the value of `field` in every row, in no set order (Recordset::readFields).
    void readField(const QString &field,
                   const std::function<void(int row, const QVariant &value)> &take) const
    {
        if (m_rs)
            m_rs->readFields({m_index.value(field)}, [&take](int row, const QVariantList &values) {
                take(row, values.first());
            });
    }

    /// Puts the recordset back on the row it was on.
    void restore()
    {
        if (m_rs && m_saved >= 0 && m_saved < m_rs->RecordCount())
            moveTo(m_saved);
    }

private:
    const QVariantList *pinnedRow() const
    {
        const int position = m_rs->position();
        for (const QHash<int, QVariantList> *rows : {&m_pinned, &m_kept}) {
            if (const auto it = rows->constFind(position); it != rows->cend())
                return &*it;
        }
        return nullptr;
    }

    std::shared_ptr<Recordset> m_rs;
    QHash<QString, int> m_index;
    /// The columns of the fields shown, and the place of each column among them.
    QList<int> m_columns;
    QHash<int, int> m_slots;
    /// The rows pinned (pin()) by their positions, and those kept from before (keepPinned()).
    QHash<int, QVariantList> m_pinned;
    QHash<int, QVariantList> m_kept;
    int m_count = 0;
    int m_saved = -1;
};

/// The rows of a sub-band's table by their link: for each row the hash of its link's key (keyOf)
/// and the row in one number, sorted. A table of a million rows takes 8 MB and no text. Rows
/// whose links only hash alike are among the candidates, which the caller tells apart.
class LinkIndex
{
public:
    void reserve(int rows) { m_rows.reserve(size_t(rows)); }
    void add(int row, const QVariant &link) { m_rows.push_back(entry(hashOf(link), row)); }
    /// Makes the rows added findable.
    void sort() { std::sort(m_rows.begin(), m_rows.end()); }

    /// The rows whose link may be `link`, in the table's order.
    QList<int> candidates(const QVariant &link) const
    {
        const quint32 hash = hashOf(link);
        QList<int> rows;
        for (auto it = std::lower_bound(m_rows.begin(), m_rows.end(), entry(hash, 0));
             it != m_rows.end() && quint32(*it >> 32) == hash; ++it)
            rows << int(quint32(*it));
        return rows;
    }

private:
    static quint64 entry(quint32 hash, int row) { return quint64(hash) << 32 | quint32(row); }

    /// The hash of the key of `link` (FNV-1a), made without the folded text of an ASCII link.
    static quint32 hashOf(const QVariant &link)
    {
        const QString text =
            link.typeId() == QMetaType::QString && !isNull(link) ? link.toString() : QString();
        const bool ascii = !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
            return c.unicode() < 128;
        });
        const QString key = ascii ? text : keyOf(link, GroupCondition::EachValue);
        quint64 hash = 14695981039346656037ull;
        for (const QChar c : key) {
            const char16_t u = c.unicode();
            // ASCII folds as keyOf folds it.
            hash = (hash ^ (ascii && u >= u'A' && u <= u'Z' ? u + 32 : u)) * 1099511628211ull;
        }
        return quint32(hash ^ hash >> 32);
    }

    std::vector<quint64> m_rows;
};

/// Counts and sums of one scope.
struct Totals
{
    QHash<QString, qint64> counts;
    QHash<QString, double> sums;
};

/// Measures wrapped text at a fixed resolution, so that every output gets the same layout.
/// Text is wrapped as the outputs draw it (wrapText).
class TextMeasure
{
public:
    explicit TextMeasure(const PageFormat &format) : m_format(format), m_device(layoutDevice()) {}

    /// The width in millimetres that `text` takes on one line.
    double width(const ItemFont &font, const QString &text)
    {
        return toMillimetres(fontOf(font).metrics.horizontalAdvance(text));
    }

    /// The height in millimetres that `text` needs in a column `width` millimetres wide.
    double height(const ItemFont &font, double width, const QString &text)
    {
        FontMetrics &measured = fontOf(font);
        const double widthPx = toPixels(width);
        bool oneLine = !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'));
        if (oneLine) {
            const std::optional<double> estimate = measured.estimatedWidth(text);
            // Only a text whose estimate lies close to the column's width is shaped to tell.
            if (!estimate || std::abs(*estimate - widthPx) <= measured.slack())
                oneLine = measured.metrics.horizontalAdvance(text) <= widthPx;
            else
                oneLine = *estimate < widthPx;
        }
        if (oneLine)
            return toMillimetres(measured.height);
        if (const std::optional<int> lines = measured.estimatedLines(text, widthPx))
            return toMillimetres(measured.heightOfLines(*lines));
        const auto layout = textLayout(text, measured.font, &m_device);
        return toMillimetres(wrapText(*layout, widthPx, Qt::AlignLeft));
    }

    /// Where `text`, wrapped in a column `width` millimetres wide, breaks so that the lines
    /// before the break fit in `room` millimetres: the position of the first line that does
    /// not fit, the text's size when all fit, 0 when not even the first line fits. Line ends
    /// in `text` must be "\n" alone, so that positions in the layout are positions in `text`.
    qsizetype breakAt(const ItemFont &font, double width, const QString &text, double room)
    {
        const auto layout = textLayout(text, fontOf(font).font, &m_device);
        wrapText(*layout, toPixels(width), Qt::AlignLeft);
        const double roomPx = toPixels(room);
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            if (line.y() + line.height() > roomPx)
                return line.textStart();
        }
        return text.size();
    }

private:
    static constexpr double dpi = layoutResolution;

    /// A font's metrics, with the advances and kerning of the Latin-1 characters kept once
    /// measured. Most texts of a report are Latin-1 and far from their column's width, and
    /// shaping each of them only to learn whether it fits costs more than the rest of the
    /// layout.
    struct FontMetrics
    {
        FontMetrics(const QFont &itemFont, QPaintDevice *device)
            : font(itemFont), device(device), metrics(itemFont, device), height(metrics.height())
        {
            advances.fill(unknown);
            inFont.fill(-1);
            for (char16_t u = 0; u < 256; ++u) {
                if (isPlainLetterOrDigit(u))
                    rightBearing = std::max(rightBearing, -metrics.rightBearing(QChar(u)));
            }
        }

        /// The width of a one-line `text` as its characters' advances and the kerning of each
        /// pair of them add up; nullopt unless every character is a printable Latin-1 one.
        std::optional<double> estimatedWidth(QStringView text)
        {
            double sum = 0;
            char16_t previous = 0;
            for (const QChar c : text) {
                const char16_t u = c.unicode();
                // Controls and the soft hyphen are not drawn with their own advance.
                if (u < 0x20 || (u >= 0x7f && u < 0xa0) || u == 0xad || u > 0xff)
                    return std::nullopt;
                sum += advance(u) + (previous ? kerning(previous, u) : 0);
                previous = u;
            }
            return sum;
        }

        /// The lines that `text` breaks into in `widthPx`, when it is words of Latin-1 letters and
        /// digits parted by single blanks (which break only at the blanks) in this font, and
        /// every break is plain from the estimates; nullopt otherwise.
        std::optional<int> estimatedLines(const QString &text, double widthPx)
        {
            if (text.startsWith(QLatin1Char(' ')) || text.endsWith(QLatin1Char(' ')) ||
                text.contains(QLatin1String("  ")) ||
                !std::all_of(text.begin(), text.end(), [this](QChar c) {
                    return c == QLatin1Char(' ') || isPlainLetterOrDigit(c.unicode());
                }))
                return std::nullopt;
            // A line's last glyph may reach past its advance, which the line breaking counts.
            const double room = slack() + rightBearing;
            int lines = 1;
            std::optional<double> line; // the width of the current line
            char16_t last = 0;
            for (const QStringView word : QStringView(text).tokenize(u' ')) {
                const std::optional<double> width = estimatedWidth(word);
                if (!width || *width > widthPx - room)
                    return std::nullopt; // a word that may be broken inside
                const double joined = line ? *line + kerning(last, u' ') + advance(u' ') +
                                                 kerning(u' ', word.front().unicode()) + *width
                                           : *width;
                if (joined <= widthPx - room) {
                    line = joined;
                } else if (joined > widthPx + room) {
                    ++lines;
                    line = width;
                } else {
                    return std::nullopt;
                }
                last = word.back().unicode();
            }
            return lines;
        }

        /// The height of `count` lines, as measuring a text of that many lines gives it.
        double heightOfLines(int count)
        {
            auto it = linesHeights.find(count);
            if (it == linesHeights.end()) {
                const auto layout = textLayout(
                    QStringList(count, QStringLiteral("x")).join(QLatin1Char('\n')), font, device);
                it = linesHeights.emplace(count, wrapText(*layout, 1e9, Qt::AlignLeft)).first;
            }
            return it->second;
        }

        bool isPlainLetterOrDigit(char16_t u)
        {
            const bool plain = (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') ||
                               (u >= u'a' && u <= u'z') ||
                               (u >= 0xc0 && u <= 0xff && u != 0xd7 && u != 0xf7);
            if (!plain)
                return false;
            signed char &known = inFont[u];
            if (known < 0)
                known = metrics.inFont(QChar(u)) ? 1 : 0;
            return known == 1;
        }

        double advance(char16_t u)
        {
            double &advance = advances[u];
            if (advance == unknown)
                advance = metrics.horizontalAdvance(QChar(u));
            return advance;
        }

        double kerning(char16_t first, char16_t second)
        {
            std::unique_ptr<Row> &row = kernings[first];
            if (!row) {
                row = std::make_unique<Row>();
                row->fill(unknown);
            }
            double &kerning = (*row)[second];
            if (kerning == unknown) {
                kerning = metrics.horizontalAdvance(QString(QChar(first)) + QChar(second)) -
                          advance(first) - advance(second);
                largestKerning = std::max(largestKerning, std::abs(kerning));
            }
            return kerning;
        }

        /// How far an estimate may lie from the width that shaping gives: shaping does not
        /// kern across a change of script or direction, which the estimate does not know of.
        double slack() const { return 1 + 2 * largestKerning; }

        using Row = std::array<double, 256>;
        static constexpr double unknown = -1e9;
        QFont font;
        QPaintDevice *device;
        QFontMetricsF metrics;
        double height;
        /// How far the glyph of a letter or digit reaches at most past its advance.
        double rightBearing = 0;
        Row advances;
        /// Whether the font itself has each Latin-1 character: 1, 0, or -1 until asked.
        std::array<signed char, 256> inFont;
        std::map<int, double> linesHeights;
        /// The kerning of pairs of characters, a row for each first character met.
        std::array<std::unique_ptr<Row>, 256> kernings;
        double largestKerning = 0;
    };

    static double toPixels(double millimetres) { return millimetres / 25.4 * dpi; }
    static double toMillimetres(double pixels) { return pixels / dpi * 25.4; }

    FontMetrics &fontOf(const ItemFont &font)
    {
        const auto key = std::make_tuple(m_format.sizeOf(font), font.bold, font.italic);
        auto it = m_fonts.find(key);
        if (it == m_fonts.end())
            it = m_fonts
                     .emplace(std::piecewise_construct, std::forward_as_tuple(key),
                              std::forward_as_tuple(reportFont(m_format, font), &m_device))
                     .first;
        return it->second;
    }

    const PageFormat &m_format;
    QImage m_device;
    std::map<std::tuple<double, bool, bool>, FontMetrics> m_fonts;
};

/// The rectangle a picture of `size` fills inside `box`: as large as fits with its shape kept,
/// at the box's top, placed across by `align`.
QRectF fitPicture(const QSizeF &size, const QRectF &box, Qt::Alignment align)
{
    const QSizeF fitted = size.scaled(box.size(), Qt::KeepAspectRatio);
    const double spare = box.width() - fitted.width();
    const double left = align & Qt::AlignRight     ? box.left() + spare
                        : align & Qt::AlignHCenter ? box.left() + spare / 2
                                                   : box.left();
    return QRectF(QPointF(left, box.top()), fitted);
}

/// A sink that only counts pages, for the first pass of a report that prints the page count.
class PageCounter : public PageSink
{
public:
    void begin(const PageFormat &) override {}
    void addPage(const Page &page) override { pages = page.number; }
    void end() override {}
    int pages = 0;
};

/// What a band is to the page breaks: the headings of a group or of a sub-band's list, a row,
/// or the totals after rows (group, sub-band and report footers).
enum class BandRole { Heading, Row, Totals };

/// What a heading of the rows being laid out is: a group's header, a row whose sub-band lists
/// go on, or a list's column headings.
enum class HeadingKind { Group, Row, Columns };

/// A place on the page being laid out: the number of its bands before it and its height.
struct PageMark
{
    qsizetype band;
    double y;
};

/// Bands taken off the foot of a page, one under the other: where they began on it, and their
/// height.
struct PageTail
{
    double top = 0;
    double height = 0;
    QList<PageBand> bands;
    /// Headings taken along (takeLastHeadings): where they start in the tail, and whether a
    /// row comes before them.
    std::optional<PageMark> headings;
    bool row = false;
};

/// Where the register stands for the recordsets of a run: the change stamps of the databases
/// they read (Connection::changeStamp), which differ from earlier ones when another session
/// committed a change, or the run's own session changed rows, since.
class RegisterStamp
{
public:
    explicit RegisterStamp(const ReportData &data)
    {
        for (const std::shared_ptr<Recordset> &rows : data.tables) {
            if (!rows)
                continue;
            m_recordsets << rows;
            if (std::shared_ptr<Connection> connection = rows->connection();
                connection && !m_connections.contains(connection))
                m_connections << std::move(connection);
        }
    }

    QList<Connection::ChangeStamp> now() const
    {
        QList<Connection::ChangeStamp> stamps;
        for (const std::shared_ptr<Connection> &connection : m_connections)
            stamps << connection->changeStamp();
        return stamps;
    }

    /// The pages the recordsets have read from the database so far (Recordset::pageReads).
    quint64 pageReads() const
    {
        quint64 reads = 0;
        for (const std::shared_ptr<Recordset> &rows : m_recordsets)
            reads += rows->pageReads();
        return reads;
    }

    /// Has every recordset read its rows again as they are stored when next reached.
    void forgetReadRows() const
    {
        for (const std::shared_ptr<Recordset> &rows : m_recordsets)
            rows->forgetReadRows();
    }

private:
    QList<std::shared_ptr<Recordset>> m_recordsets;
    QList<std::shared_ptr<Connection>> m_connections;
};

/// One pass of the layout. A counting pass breaks the pages as the printing pass does, but
/// hands the sink pages without bands: it only measures the heights of the bands, so it builds
/// their items only for a band taller than a page, which is cut between pages. A printing pass
/// with footers last hands the sink its pages without their page footers, and the footers
/// after the last page, when the page count is known (PageSink::addFooters).
class LayoutRun
{
public:
    enum Pass { Counting, Printing, PrintingFootersLast };

    LayoutRun(const ReportDefinition &definition, const ReportData &data, const PageFormat &format,
              PageSink &sink, Pass pass, int pageCount)
        : d(definition), m_data(data), m_format(format), m_sink(sink), m_measure(format),
          m_counting(pass == Counting), m_footersLast(pass == PrintingFootersLast),
          m_pageCountText(pageCount > 0 ? QString::number(pageCount) : QString()), m_register(data)
    {
        for (const auto &[table, fields] : d.tables)
            m_cursors.emplace(table,
                              TableCursor(data.tables.value(table), table, fields, d.fileName));
        collectSums();
        const QRectF paper = d.page.fullRect(QPageLayout::Millimeter);
        m_pageHeight = paper.height();
        m_bodyBottom = paper.height() - d.page.margins().bottom() - d.pageFooter.height;
    }

    ~LayoutRun()
    {
        for (auto &[table, cursor] : m_cursors)
            cursor.restore();
    }

    int rowCount() const { return cursor(d.detail.table).count(); }

    /// Lays the report out; `progress` gets rows done from `offset` of `total`.
    void run(const ReportProgress &progress, int offset, int total)
    {
        m_progress = progress;
        m_progressOffset = offset;
        m_progressTotal = total;
        start();
        while (next()) {
        }
        finish();
    }

    /// Starts the first page and orders the rows.
    void start()
    {
        // Rows read before the run are of no known moment.
        m_register.forgetReadRows();
        m_stamp = m_register.now();
        m_sink.begin(m_format);
        startPage();
        m_order = rowOrder();
        m_orderCount = m_order ? int(m_order->size()) : rowCount();
    }

    /// Lays out the next row, with the group footers and headers that come before it; false,
    /// with nothing done, when every row is laid out.
    bool next()
    {
        if (m_rowsDone >= m_orderCount)
            return false;
        const int row = m_order ? (*m_order)[m_rowsDone] : m_rowsDone;
        TableCursor &main = cursor(d.detail.table);
        // A row another user deleted while the report is laid out is left out, with the rows
        // of its lists, as a report made after the deletion would.
        if (!readOfOneMoment(row)) {
            ++m_rowsDone;
            return true;
        }
        const QStringList keys = groupKeys();
        int level = 0;
        if (m_previous >= 0) {
            while (level < keys.size() && keys[level] == m_previousKeys[level])
                ++level;
            if (level < keys.size()) {
                main.moveTo(m_previous);
                closeGroups(level);
                main.moveTo(row);
            }
        }
        openGroups(m_previous >= 0 ? level : 0);
        printDetail(d.detail);
        // The row's values stay pinned while the groups it ends are closed.
        for (auto &[table, rows] : m_cursors)
            rows.keepPinned();
        ++m_rowsDone;
        m_previousKeys = keys;
        m_previous = row;
        return true;
    }

    /// Closes the last groups, lays out the report footer and ends the last page.
    void finish()
    {
        if (m_previous >= 0)
            closeGroups(0);
        if (!d.reportFooter.isEmpty())
            place(d.reportFooter, nullptr, BandRole::Totals);
        finishPage();
        if (m_footersLast)
            addFooters();
        m_sink.end();
    }

    /// The rows laid out so far.
    int rowsDone() const { return m_rowsDone; }

    /// The page footer of page `number` of `pageCount`, placed on its page; a count not known
    /// yet (0) shows as an ellipsis.
    PageBand footerOf(int number, int pageCount)
    {
        m_page.number = number;
        m_pageCountText = pageCount > 0 ? QString::number(pageCount) : QStringLiteral("\u2026");
        return pageFooter();
    }

    int pages() const { return m_page.number; }

private:
    TableCursor &cursor(const QString &table) { return m_cursors.at(table); }
    const TableCursor &cursor(const QString &table) const { return m_cursors.at(table); }

    void collectSums()
    {
        auto addFrom = [this](const Band &band) {
            for (const ReportItem &item : band.items) {
                if (item.kind == ItemKind::Sum &&
                    !m_sumFields[item.field.table].contains(item.field.field))
                    m_sumFields[item.field.table] << item.field.field;
            }
        };
        std::function<void(const DetailBand &)> addDetail = [&](const DetailBand &detail) {
            addFrom(detail);
            for (const SubBand &sub : detail.subBands) {
                addFrom(sub.header);
                addFrom(sub.footer);
                addDetail(sub.detail);
            }
        };
        for (const Band *band : {&d.reportHeader, &d.pageHeader, &d.pageFooter, &d.reportFooter})
            addFrom(*band);
        for (const ReportGroup &group : d.groups) {
            addFrom(group.header);
            addFrom(group.footer);
        }
        addDetail(d.detail);
    }

    /// The detail rows in print order; nullopt when that is the recordset's own order.
    std::optional<QList<int>> rowOrder()
    {
        QList<FieldRef> keys;
        for (const ReportGroup &group : d.groups)
            keys << group.field;
        keys << d.sortFields;
        if (keys.isEmpty())
            return std::nullopt;
        TableCursor &main = cursor(d.detail.table);
        const int n = main.count();
        std::vector<QVariantList> values(n);
        QList<int> order;
        order.reserve(n);
        for (int row = 0; row < n; ++row) {
            main.moveTo(row);
            if (!main.rowPresent())
                continue;
            for (const FieldRef &key : keys)
                values[row] << main.value(key.field);
            order << row;
        }
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            for (int k = 0; k < keys.size(); ++k) {
                if (const int c = compareValues(values[a][k], values[b][k]))
                    return c < 0;
            }
            return false;
        });
        if (!d.groups.isEmpty() && d.groups.first().topN > 0)
            keepTopGroups(order, values);
        return order;
    }

    /// Keeps the rows of the first group's `topN` largest groups (ties: the earlier group).
    void keepTopGroups(QList<int> &order, const std::vector<QVariantList> &values) const
    {
        const ReportGroup &group = d.groups.first();
        QList<QPair<QString, int>> sizes;
        for (int row : order) {
            const QString key = keyOf(values[row][0], group.condition);
            if (sizes.isEmpty() || sizes.last().first != key)
                sizes.append({key, 0});
            ++sizes.last().second;
        }
        std::stable_sort(sizes.begin(), sizes.end(),
                         [](const auto &a, const auto &b) { return a.second > b.second; });
        QSet<QString> kept;
        for (int i = 0; i < std::min<qsizetype>(group.topN, sizes.size()); ++i)
            kept.insert(sizes[i].first);
        order.removeIf(
            [&](int row) { return !kept.contains(keyOf(values[row][0], group.condition)); });
    }

    QStringList groupKeys() const
    {
        QStringList keys;
        const TableCursor &main = cursor(d.detail.table);
        for (const ReportGroup &group : d.groups)
            keys << keyOf(main.value(group.field.field), group.condition);
        return keys;
    }

    void openGroups(int from)
    {
        for (int level = from; level < d.groups.size(); ++level) {
            m_groupTotals.push_back({});
            std::optional<PageBand> header;
            if (!d.groups[level].header.isEmpty())
                header =
                    place(d.groups[level].header, &m_groupTotals.back(), BandRole::Heading, true);
            openHeading(std::move(header), HeadingKind::Group);
        }
    }

    void closeGroups(int downTo)
    {
        for (int level = int(d.groups.size()) - 1; level >= downTo; --level) {
            if (!d.groups[level].footer.isEmpty())
                place(d.groups[level].footer, &m_groupTotals.back(), BandRole::Totals);
            closeHeading();
            m_groupTotals.pop_back();
        }
    }

    void printDetail(const DetailBand &detail)
    {
        countRow(detail.table);
        const bool lists = !detail.subBands.empty();
        std::optional<PageBand> row;
        if (!detail.isEmpty())
            row = place(detail, nullptr, BandRole::Row, lists);
        if (!lists)
            return;
        // The row heads its lists: a page they run onto starts with it again.
        openHeading(std::move(row), HeadingKind::Row);
        for (const SubBand &sub : detail.subBands)
            printSub(sub);
        closeHeading();
    }

    void printSub(const SubBand &sub)
    {
        const auto listed = m_lists.find({&sub, cursor(masterOf(sub)).position()});
        const QList<int> rows = listed != m_lists.end() ? listed->second : QList<int>();
        m_subTotals.push_back({});
        // The heading of an empty list heads no row: it stays with the row above, as totals do.
        std::optional<PageBand> header;
        if (!sub.header.isEmpty())
            header = place(sub.header, &m_subTotals.back(),
                           rows.isEmpty() ? BandRole::Totals : BandRole::Heading, !rows.isEmpty());
        openHeading(std::move(header), HeadingKind::Columns);
        TableCursor &child = cursor(sub.table);
        for (int row : rows) {
            child.moveTo(row);
            printDetail(sub.detail);
        }
        if (!sub.footer.isEmpty())
            place(sub.footer, &m_subTotals.back(), BandRole::Totals);
        closeHeading();
        m_subTotals.pop_back();
    }

    /// Reads detail row `row` and the rows of its lists (each pinned: TableCursor::pin), all as
    /// the register held them at one moment, and leaves the main cursor on the row; false when
    /// the row is gone. The register is not held still while the report is read, which would
    /// keep every other session from saving until the report ends: when a change is committed
    /// while the rows are read, they are read again, from the database, until no change comes
    /// between. Rows read before the change are read again too, as they may be of the register
    /// before it.
    bool readOfOneMoment(int row)
    {
        for (int attempt = 1;; ++attempt) {
            m_lists.clear();
            for (auto &[table, rows] : m_cursors)
                rows.dropPinned();
            const quint64 readsBefore = m_register.pageReads();
            const bool present = readRow(d.detail, row);
            // Rows that all came from pages held already are of the moment they were checked
            // at: only a page read from the database just now may be of a later one. Asking the
            // engine where the register stands costs more than laying out a row, so it is asked
            // only then, about once a page of rows.
            if (m_register.pageReads() == readsBefore)
                return present;
            // Every row the recordsets hold was read since the register stood at m_stamp.
            const QList<Connection::ChangeStamp> now = m_register.now();
            if (now == m_stamp)
                return present;
            m_register.forgetReadRows();
            m_stamp = now;
            if (attempt == readAttempts)
                throw ReportError::error(
                    ReportError::RegisterChanging,
                    QStringLiteral("The report could not be made: the register changed each time "
                                   "its rows were read. Please make the report again later."));
        }
    }

    /// Reads and pins the row of `detail` at `row` and the rows of its lists, which it notes
    /// in m_lists; false when the row is gone.
    bool readRow(const DetailBand &detail, int row)
    {
        TableCursor &rows = cursor(detail.table);
        rows.moveTo(row);
        if (!rows.rowPresent())
            return false;
        rows.pin();
        for (const SubBand &sub : detail.subBands) {
            QList<int> listed = childRows(sub);
            listed.removeIf([&](int child) { return !readRow(sub.detail, child); });
            m_lists[{&sub, row}] = listed;
            rows.moveTo(row);
        }
        return true;
    }

    /// The rows of a sub-band's table for the current row of its master.
    QList<int> childRows(const SubBand &sub)
    {
        TableCursor &child = cursor(sub.table);
        if (sub.linkField.isEmpty()) {
            QList<int> all(child.count());
            std::iota(all.begin(), all.end(), 0);
            return all;
        }
        auto index = m_childIndex.find(&sub);
        if (index == m_childIndex.end()) {
            // Read before the first page: the link of every row, that field alone.
            LinkIndex links;
            links.reserve(child.count());
            child.readField(sub.linkField,
                            [&links](int row, const QVariant &value) { links.add(row, value); });
            links.sort();
            index = m_childIndex.emplace(&sub, std::move(links)).first;
        }
        const QVariant master = cursor(masterOf(sub)).value(sub.masterField);
        const QString key = keyOf(master, GroupCondition::EachValue);
        QList<int> rows = index->second.candidates(master);
        rows.removeIf([&](int row) {
            child.moveTo(row);
            return !child.rowPresent() ||
                   keyOf(child.value(sub.linkField), GroupCondition::EachValue) != key;
        });
        return rows;
    }

    QString masterOf(const SubBand &sub) const
    {
        std::function<QString(const DetailBand &)> find = [&](const DetailBand &detail) -> QString {
            for (const SubBand &candidate : detail.subBands) {
                if (&candidate == &sub)
                    return detail.table;
                if (const QString found = find(candidate.detail); !found.isEmpty())
                    return found;
            }
            return {};
        };
        return find(d.detail);
    }

    void countRow(const QString &table)
    {
        auto add = [&](Totals &totals) {
            ++totals.counts[table];
            for (const QString &field : m_sumFields.value(table)) {
                const QVariant value = cursor(table).value(field);
                if (!isNull(value) && !isEmpty(value))
                    totals.sums[table + QLatin1Char('.') + field] += value.toDouble();
            }
        };
        add(m_reportTotals);
        for (Totals &totals : m_groupTotals)
            add(totals);
        for (Totals &totals : m_subTotals)
            add(totals);
    }

    /// The text an item shows; page numbers are filled in when the band is placed.
    QString textOf(const ReportItem &item, const Totals *group) const
    {
        const Totals &totals = item.scope == SummaryScope::Group && group ? *group : m_reportTotals;
        switch (item.kind) {
        case ItemKind::Text:
            return item.text;
        case ItemKind::Field:
            return item.format.apply(cursor(item.field.table).value(item.field.field));
        case ItemKind::Formula:
            return m_data.formulas.value(item.formula);
        case ItemKind::Count:
            return fillPattern(item.text, QString::number(totals.counts.value(item.table)));
        case ItemKind::Sum:
            return fillPattern(item.text, item.format.number(totals.sums.value(item.field.text())));
        case ItemKind::PageNumber:
            return fillPattern(item.text, QString::number(m_page.number), m_pageCountText);
        default:
            return {};
        }
    }

    /// The band's height, and with `items` its items with their texts and heights, at the
    /// band's own origin.
    PageBand layoutBand(const Band &band, const Totals *group, bool items = true)
    {
        PageBand placed;
        placed.height = band.height;
        if (items)
            placed.items.reserve(band.items.size());
        for (const ReportItem &item : band.items) {
            PageItem out;
            out.rect = item.rect;
            out.pen = item.pen;
            if (item.kind == ItemKind::Picture) {
                const QImage &picture = pictureOf(item);
                if (picture.isNull())
                    continue;
                out.type = PageItem::Picture;
                if (items)
                    out.picture = picture;
                out.rect = fitPicture(picture.size(), item.rect, item.align);
            } else if (item.kind == ItemKind::Line || item.kind == ItemKind::Box) {
                out.type = item.kind == ItemKind::Line ? PageItem::Line : PageItem::Box;
            } else {
                out.text = textOf(item, group);
                out.font = item.font;
                out.align = item.align;
                out.rect.setHeight(std::max(
                    item.rect.height(), m_measure.height(item.font, item.rect.width(), out.text)));
            }
            placed.height = std::max(placed.height, out.rect.bottom());
            if (items)
                placed.items << out;
        }
        return placed;
    }

    const QImage &pictureOf(const ReportItem &item) const
    {
        static const QImage none;
        for (const ReportPicture &picture : d.pictures) {
            if (picture.name == item.picture)
                return picture.image;
        }
        return none;
    }

    /// Places a band below the last one, on a new page when it does not fit. A band taller
    /// than a page starts where it is and continues on the pages after. Totals that do not fit
    /// below the page's last row take that row to the next page with them (takeLastRow), so
    /// that no page holds headings and totals without a row; a row that does not fit below
    /// the headings placed just before it takes them along (takeLastHeadings). A new page that a
    /// band goes on to whole starts with the headings still open (continuedHeadings), where they
    /// leave it room. Returns the band as placed at its own origin, with its items, for a heading
    /// to repeat
    /// (`repeatable`); nullopt when it was cut between pages or prints the page number, which
    /// no page repeats.
    std::optional<PageBand> place(const Band &band, const Totals *group, BandRole role,
                                  bool repeatable = false)
    {
        // The items of a heading to repeat are made in a counting pass too: a page it is
        // repeated on measures them, "(continued)" added.
        bool items = !m_counting || repeatable;
        PageBand placed = layoutBand(band, group, items);
        const double pageRoom = m_bodyBottom - d.page.margins().top() - d.pageHeader.height;
        const bool fitsAPage = placed.height <= pageRoom;
        if (!fitsAPage && !items) {
            items = true; // its items are cut between pages
            placed = layoutBand(band, group);
        }
        bool whole = true;
        while (m_y + placed.height > m_bodyBottom) {
            std::optional<PageBand> rest;
            if (!fitsAPage)
                rest = splitBand(placed, m_bodyBottom - m_y);
            if (!rest && !m_pageHasBody)
                break; // not even a line fits on an empty page
            if (rest)
                append(placed, m_y);
            std::optional<PageTail> lastRow;
            std::optional<PageTail> lastHeadings;
            if (role == BandRole::Totals && whole && fitsAPage)
                lastRow = takeLastRow(pageRoom - placed.height);
            else if (role != BandRole::Totals && whole && fitsAPage)
                lastHeadings = takeLastHeadings(pageRoom - placed.height);
            const std::optional<PageTail> &tail = lastRow ? lastRow : lastHeadings;
            QList<PageBand> headings;
            if (!rest) {
                headings = continuedHeadings(tail ? std::optional(tail->top) : std::nullopt);
                if (heightOf(headings) + (tail ? tail->height : 0) + placed.height > pageRoom)
                    headings.clear(); // they would leave the band no room
            }
            finishPage();
            startPage();
            for (PageBand &heading : headings) {
                append(heading, m_y);
                m_y += heading.height;
            }
            if (lastRow)
                putLastRow(*lastRow);
            if (lastHeadings)
                putLastHeadings(*lastHeadings);
            if (rest) {
                placed = std::move(*rest);
                whole = false;
            } else if (whole) {
                placed = layoutBand(band, group, items); // its page numbers, on the new page
            }
        }
        const bool fixed = !whole || printsPageNumber(band);
        markBand(role, fixed);
        std::optional<PageBand> asPlaced;
        if (repeatable && !fixed)
            asPlaced = placed;
        m_placedTop = m_y;
        append(placed, m_y);
        m_y += placed.height;
        m_pageHasBody = true;
        return asPlaced;
    }

    /// Notes a heading of the rows that follow, just placed as `band` (nullopt: none to
    /// repeat), open until closeHeading(), of `kind`.
    void openHeading(std::optional<PageBand> band, HeadingKind kind)
    {
        m_openHeadings.push_back({std::move(band), m_page.number, m_placedTop, kind});
    }

    void closeHeading() { m_openHeadings.pop_back(); }

    /// The headings still open, to be repeated at the top of the next page, with the first of
    /// them that says whose rows go on, and every one after it but column headings, marked as
    /// continued: those placed on earlier pages, and those on this page above `tailTop`, where
    /// the bands that go to the next page begin (none: every band stays).
    QList<PageBand> continuedHeadings(std::optional<double> tailTop)
    {
        QList<PageBand> headings;
        bool marked = false;
        for (const OpenHeading &open : m_openHeadings) {
            if (!open.band || (tailTop && open.page == m_page.number && open.top >= *tailTop))
                continue;
            PageBand heading = *open.band;
            if (open.kind != HeadingKind::Columns || !marked) {
                markContinued(heading);
                marked = true;
            }
            headings << std::move(heading);
        }
        return headings;
    }

    /// Adds "(continued)" to the widest text of a heading, whose height then grows as the text
    /// needs.
    void markContinued(PageBand &heading)
    {
        PageItem *widest = nullptr;
        for (PageItem &item : heading.items) {
            if (item.type == PageItem::Text &&
                (!widest || item.rect.width() > widest->rect.width()))
                widest = &item;
        }
        if (!widest)
            return;
        widest->text += QStringLiteral(" (continued)");
        widest->rect.setHeight(
            std::max(widest->rect.height(),
                     m_measure.height(widest->font, widest->rect.width(), widest->text)));
        heading.height = std::max(heading.height, widest->rect.bottom());
    }

    static double heightOf(const QList<PageBand> &bands)
    {
        return std::accumulate(bands.begin(), bands.end(), 0.0,
                               [](double sum, const PageBand &band) { return sum + band.height; });
    }

    static bool printsPageNumber(const Band &band)
    {
        return std::any_of(band.items.begin(), band.items.end(), [](const ReportItem &item) {
            return item.kind == ItemKind::PageNumber;
        });
    }

    /// Notes where the page's last row starts, with the headings placed just before it, before
    /// a band of `role` is placed at the page's foot. `fixed` is a band that may not move to
    /// the next page: a piece of a band cut between pages, or one that prints the page number.
    void markBand(BandRole role, bool fixed)
    {
        const PageMark here{m_page.bands.size(), m_y};
        switch (role) {
        case BandRole::Heading:
            if (!m_headings) {
                m_headings = here;
                m_headingsFixed = false;
            }
            m_headingsFixed = m_headingsFixed || fixed;
            m_lastRowFixed = m_lastRowFixed || fixed;
            break;
        case BandRole::Row:
            if (m_lastRow && !m_lastRowHeadsRows && lastRowIsOpen()) {
                // The first row of the last row's lists: the two go to a new page together.
                m_lastRowHeadsRows = true;
                m_lastRowFixed = m_lastRowFixed || (m_headings && m_headingsFixed) || fixed;
                ++m_rowsOnPage;
            } else {
                m_lastRow = m_headings.value_or(here);
                m_lastRowHeadsRows = false;
                m_lastRowFixed = (m_headings && m_headingsFixed) || fixed;
                m_rowsBeforeLast = m_rowsOnPage++;
            }
            m_headings.reset();
            break;
        case BandRole::Totals:
            m_lastRowFixed = m_lastRowFixed || fixed;
            m_headings.reset();
            break;
        }
    }

    /// Takes the page's last row, with the headings just before it and the bands after it, off
    /// the page, for totals that do not fit below it: when the page keeps a row of its own and
    /// the row with what follows it, and the headings the next page repeats above it, are at
    /// most `room` tall. Its bands are moved to start at 0;
    /// nothing when it stays.
    std::optional<PageTail> takeLastRow(double room)
    {
        if (!m_lastRow || m_lastRowFixed || m_rowsBeforeLast == 0 ||
            m_y - m_lastRow->y + heightOf(continuedHeadings(m_lastRow->y)) > room)
            return std::nullopt;
        return takeTail(*m_lastRow);
    }

    /// Takes the headings placed since the page's last row off the page, for a row or heading
    /// that does not fit below them, so that no page ends in headings without a row; with them
    /// the last row when it heads the rows to come (a row whose sub-band lists begin). When the
    /// page keeps a row of its own, and what goes, with the headings the next page repeats
    /// above it, is at most `room` tall. Nothing when they stay.
    std::optional<PageTail> takeLastHeadings(double room)
    {
        const bool withLastRow = m_lastRow && !m_lastRowHeadsRows && lastRowIsOpen();
        if (!withLastRow && !m_headings)
            return std::nullopt;
        if (m_headings && m_headingsFixed)
            return std::nullopt;
        if (withLastRow ? m_lastRowFixed || m_rowsBeforeLast == 0 : m_rowsOnPage == 0)
            return std::nullopt;
        const PageMark from = withLastRow ? *m_lastRow : *m_headings;
        if (m_y - from.y + heightOf(continuedHeadings(from.y)) > room)
            return std::nullopt;
        PageTail tail = takeTail(from);
        if (m_headings)
            tail.headings = PageMark{m_headings->band - from.band, m_headings->y - from.y};
        tail.row = withLastRow;
        return tail;
    }

    /// Whether the page's last row heads rows still to come: a row whose lists are being laid
    /// out (the last row is the one that heads them, or the first of their rows placed with it).
    bool lastRowIsOpen() const
    {
        return std::any_of(m_openHeadings.begin(), m_openHeadings.end(),
                           [&](const OpenHeading &open) {
                               return open.kind == HeadingKind::Row && open.page == m_page.number &&
                                      open.top >= m_lastRow->y;
                           });
    }

    /// Takes the bands from `from` to the page's foot off the page, moved to start at 0.
    PageTail takeTail(const PageMark &from)
    {
        PageTail tail;
        tail.top = from.y;
        tail.height = m_y - from.y;
        if (!m_counting) {
            tail.bands = m_page.bands.mid(from.band);
            m_page.bands.resize(from.band);
            for (PageBand &band : tail.bands)
                shiftBand(band, -from.y);
        }
        return tail;
    }

    /// Puts a row taken off the last page (takeLastRow) at the top of the new one.
    void putLastRow(PageTail &row)
    {
        m_lastRow = PageMark{m_page.bands.size(), m_y};
        m_rowsBeforeLast = 0;
        m_rowsOnPage = 1;
        putTail(row);
    }

    /// Puts headings taken off the last page (takeLastHeadings), with the row they head where
    /// it came along, at the top of the new one, where they head the row placed next.
    void putLastHeadings(PageTail &tail)
    {
        const PageMark top{m_page.bands.size(), m_y};
        if (tail.row) {
            m_lastRow = top;
            m_lastRowHeadsRows = false;
            m_lastRowFixed = false;
            m_rowsBeforeLast = 0;
            m_rowsOnPage = 1;
        }
        if (tail.headings)
            m_headings = PageMark{top.band + tail.headings->band, top.y + tail.headings->y};
        m_headingsFixed = false;
        putTail(tail);
    }

    void putTail(PageTail &tail)
    {
        for (PageBand &band : tail.bands) {
            shiftBand(band, m_y);
            m_page.bands << std::move(band);
        }
        m_y += tail.height;
        m_pageHasBody = true;
    }

    /// Moves a placed band `by` millimetres down the page (up when negative).
    static void shiftBand(PageBand &band, double by)
    {
        band.top += by;
        for (PageItem &item : band.items)
            item.rect.translate(0, by);
    }

    /// Cuts `band` (at its own origin) at `room` millimetres: what fits stays in `band`, and
    /// the rest is returned, moved up to start at the cut. Texts break between lines; a text
    /// of which no line fits, and a picture across the cut, go whole to the rest. nullopt, with
    /// `band` unchanged, when nothing would be left or nothing would stay.
    std::optional<PageBand> splitBand(PageBand &band, double room)
    {
        PageBand first, rest;
        first.height = room;
        bool kept = false;
        for (PageItem item : band.items) {
            if (item.rect.bottom() <= room) {
                first.items << item;
                kept = true;
                continue;
            }
            if (item.rect.top() >= room) {
                item.rect.translate(0, -room);
                rest.items << item;
                continue;
            }
            if (item.type == PageItem::Picture) {
                item.rect.moveTop(0); // a picture is never cut
                rest.items << item;
                continue;
            }
            if (item.type != PageItem::Text) {
                item.rect.setBottom(room); // a line or box across the cut ends at it
                first.items << item;
                continue;
            }
            QString text = item.text;
            text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                .replace(QLatin1Char('\r'), QLatin1Char('\n'));
            const qsizetype at =
                m_measure.breakAt(item.font, item.rect.width(), text, room - item.rect.top());
            if (at > 0) {
                PageItem head = item;
                head.text = text.left(at);
                if (head.text.endsWith(QLatin1Char('\n')))
                    head.text.chop(1);
                head.rect.setBottom(room);
                first.items << head;
                kept = true;
            }
            if (at < text.size()) {
                item.text = text.mid(at);
                item.rect.moveTop(0);
                item.rect.setHeight(m_measure.height(item.font, item.rect.width(), item.text));
                rest.items << item;
            }
        }
        if (!kept || rest.items.isEmpty())
            return std::nullopt;
        for (const PageItem &item : std::as_const(rest.items))
            rest.height = std::max(rest.height, item.rect.bottom());
        band = first;
        return rest;
    }

    void append(PageBand &placed, double top)
    {
        if (m_counting)
            return;
        moveBand(placed, top);
        m_page.bands << placed;
    }

    /// Moves a band from its own origin to `top` on the page.
    void moveBand(PageBand &band, double top) const
    {
        band.top = top;
        const double left = d.page.margins().left();
        for (PageItem &item : band.items)
            item.rect.translate(left, top);
    }

    void startPage()
    {
        m_page = Page{m_page.number + 1, {}};
        m_y = d.page.margins().top();
        m_pageHasBody = false;
        m_rowsOnPage = 0;
        m_lastRow.reset();
        m_lastRowHeadsRows = false;
        m_headings.reset();
        if (m_page.number == 1 && !d.reportHeader.isEmpty()) {
            PageBand header = layoutBand(d.reportHeader, nullptr, !m_counting);
            append(header, m_y);
            m_y += header.height;
        }
        if (!d.pageHeader.isEmpty()) {
            PageBand header = layoutBand(d.pageHeader, nullptr, !m_counting);
            append(header, m_y);
            m_y += header.height;
        }
    }

    void finishPage()
    {
        if (!d.pageFooter.isEmpty() && !m_counting && !m_footersLast)
            m_page.bands << pageFooter();
        m_sink.addPage(m_page);
        if (m_progress && !m_progress(m_progressOffset + m_rowsDone, m_progressTotal))
            throw ReportError::cancelled();
    }

    /// The current page's footer, placed at the page's foot.
    PageBand pageFooter()
    {
        PageBand footer = layoutBand(d.pageFooter, nullptr);
        moveBand(footer, m_pageHeight - d.page.margins().bottom() - footer.height);
        return footer;
    }

    /// Hands the sink the page footers of a run with footers last, now that the page count is
    /// known. The footer shows nothing of the rows, so it is laid out as on its own page.
    void addFooters()
    {
        const int pageCount = m_page.number;
        m_pageCountText = QString::number(pageCount);
        m_sink.addFooters(pageCount, [this](int number) {
            m_page.number = number; // the page number the footer shows
            return pageFooter();
        });
    }

    const ReportDefinition &d;
    const ReportData &m_data;
    const PageFormat &m_format;
    PageSink &m_sink;
    TextMeasure m_measure;
    bool m_counting;
    bool m_footersLast;
    /// What the page count shows as: empty while counting.
    QString m_pageCountText;
    std::map<QString, TableCursor> m_cursors;
    QHash<QString, QStringList> m_sumFields;
    std::map<const SubBand *, LinkIndex> m_childIndex;
    RegisterStamp m_register;
    /// Where the register stood when the recordsets began to read the rows they hold.
    QList<Connection::ChangeStamp> m_stamp;
    /// The rows of each list of the row being laid out (readOfOneMoment), by the list and the
    /// row of its master.
    std::map<std::pair<const SubBand *, int>, QList<int>> m_lists;
    Totals m_reportTotals;
    std::vector<Totals> m_groupTotals;
    std::vector<Totals> m_subTotals;
    Page m_page;
    double m_y = 0;
    double m_pageHeight = 0;
    double m_bodyBottom = 0;
    bool m_pageHasBody = false;
    // Where the page's last row starts (markBand): the rows on the page, how many come before
    // the last, the place of the last with the headings just before it, whether it may not
    // move, and the headings placed since the last row or totals.
    int m_rowsOnPage = 0;
    int m_rowsBeforeLast = 0;
    std::optional<PageMark> m_lastRow;
    bool m_lastRowFixed = false;
    // Whether the last row took the first row of its lists along (markBand).
    bool m_lastRowHeadsRows = false;
    std::optional<PageMark> m_headings;
    bool m_headingsFixed = false;
    /// A heading of the rows being laid out (a group's header, a row whose sub-band lists go
    /// on, a list's column headings) as it was placed, with the page and the place it went on.
    struct OpenHeading
    {
        std::optional<PageBand> band;
        int page;
        double top;
        HeadingKind kind;
    };
    /// The headings open, outermost first.
    std::vector<OpenHeading> m_openHeadings;
    /// Where the last band placed starts on its page.
    double m_placedTop = 0;
    ReportProgress m_progress;
    int m_progressOffset = 0;
    int m_progressTotal = 0;
    /// The detail rows in print order (nullopt: the recordset's order), and how many.
    std::optional<QList<int>> m_order;
    int m_orderCount = 0;
    int m_rowsDone = 0;
    /// The last row laid out and its group keys.
    int m_previous = -1;
    QStringList m_previousKeys;
};

} // namespace

QByteArray pngOf(const QImage &picture)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "PNG"))
        throw ReportError::error(ReportError::WriteFailed,
                                 QStringLiteral("A picture of the report cannot be written."));
    return png;
}

double textWidth(const PageFormat &format, const ItemFont &font, const QString &text)
{
    return TextMeasure(format).width(font, text);
}

ReportLayout::ReportLayout(const ReportDefinition &definition, const ReportData &data)
    : m_definition(definition), m_data(data)
{
}

namespace {

PageFormat formatOf(const ReportDefinition &definition, const QString &title)
{
    return {definition.page, definition.fontFamily, definition.fontSize, title};
}

/// The format of a run into `sink`: with footers last when the sink takes them so and only
/// the page footer prints the page count.
PageFormat runFormat(const ReportDefinition &definition, const PageSink &sink, const QString &title)
{
    PageFormat format = formatOf(definition, title);
    format.footersLast = definition.onlyPageFooterNeedsPageCount() && sink.takesFootersLast();
    return format;
}

/// Whether a run in `format` counts the pages in a pass of its own first.
bool countsFirst(const ReportDefinition &definition, const PageFormat &format)
{
    return definition.needsPageCount() && !format.footersLast;
}

LayoutRun::Pass printingPass(const PageFormat &format)
{
    return format.footersLast ? LayoutRun::PrintingFootersLast : LayoutRun::Printing;
}

} // namespace

PageFormat ReportLayout::format(const QString &title) const
{
    return formatOf(m_definition, title);
}

void ReportLayout::run(PageSink &sink, const QString &title, const ReportProgress &progress) const
{
    const PageFormat pageFormat = runFormat(m_definition, sink, title);
    if (!countsFirst(m_definition, pageFormat)) {
        LayoutRun pass(m_definition, m_data, pageFormat, sink, printingPass(pageFormat), 0);
        pass.run(progress, 0, pass.rowCount());
        return;
    }
    PageCounter counter;
    LayoutRun first(m_definition, m_data, pageFormat, counter, LayoutRun::Counting, 0);
    const int rows = first.rowCount();
    first.run(progress, 0, 2 * rows);
    LayoutRun(m_definition, m_data, pageFormat, sink, LayoutRun::Printing, counter.pages)
        .run(progress, rows, 2 * rows);
}

std::function<PageBand(int number, int pageCount)> ReportLayout::pageFooters() const
{
    // The run the footers are laid out by, with what it refers to.
    struct FooterRun
    {
        FooterRun(const ReportDefinition &definition, const QHash<QString, QString> &formulas)
            : definition(definition), rows{{}, formulas}, format(formatOf(definition, {})),
              run(this->definition, rows, format, none, LayoutRun::PrintingFootersLast, 0)
        {
        }

        const ReportDefinition definition;
        ReportData rows;
        const PageFormat format;
        PageCounter none;
        LayoutRun run;
    };
    auto footers = std::make_shared<FooterRun>(m_definition, m_data.formulas);
    return
        [footers](int number, int pageCount) { return footers->run.footerOf(number, pageCount); };
}

struct ReportLayoutSteps::Private
{
    Private(ReportDefinition definition, ReportData data, PageSink &sink, const QString &title)
        : definition(std::move(definition)), data(std::move(data)), sink(sink),
          format(runFormat(this->definition, sink, title)),
          countingFirst(countsFirst(this->definition, format)), counting(countingFirst)
    {
        if (counting)
            pass = std::make_unique<LayoutRun>(this->definition, this->data, format, counter,
                                               LayoutRun::Counting, 0);
        else
            pass = std::make_unique<LayoutRun>(this->definition, this->data, format, sink,
                                               printingPass(format), 0);
        rows = pass->rowCount();
    }

    const ReportDefinition definition;
    const ReportData data;
    PageSink &sink;
    const PageFormat format;
    PageCounter counter;
    /// The pages are counted in a pass of their own before they are laid out.
    const bool countingFirst;
    /// The counting pass runs.
    bool counting;
    std::unique_ptr<LayoutRun> pass;
    bool started = false;
    bool done = false;
    int rows = 0;
};

ReportLayoutSteps::ReportLayoutSteps(ReportDefinition definition, ReportData data, PageSink &sink,
                                     const QString &title)
    : d(std::make_unique<Private>(std::move(definition), std::move(data), sink, title))
{
}

ReportLayoutSteps::~ReportLayoutSteps() = default;

bool ReportLayoutSteps::step()
{
    if (d->done)
        return false;
    if (!d->started) {
        d->pass->start();
        d->started = true;
    }
    if (d->pass->next())
        return true;
    d->pass->finish();
    if (d->counting) {
        d->counting = false;
        d->pass.reset(); // its cursors put the rows back before the next pass moves them
        d->pass = std::make_unique<LayoutRun>(d->definition, d->data, d->format, d->sink,
                                              LayoutRun::Printing, d->counter.pages);
        d->started = false;
        return true;
    }
    d->done = true;
    return false;
}

bool ReportLayoutSteps::isDone() const
{
    return d->done;
}

int ReportLayoutSteps::rowsDone() const
{
    if (d->done)
        return rowsTotal();
    return (d->countingFirst && !d->counting ? d->rows : 0) + d->pass->rowsDone();
}

int ReportLayoutSteps::rowsTotal() const
{
    return d->countingFirst ? 2 * d->rows : d->rows;
}
