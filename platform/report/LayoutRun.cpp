/*
 * Lays a report definition out for a PageSink. start reads the rows and opens the first page. Each
 * next() prints one row of the main table, in sorted order, first closing and opening the groups
 * whose keys changed. finish closes the groups still open, places the report footer and ends the
 * sink. Totals live in one record for the whole report plus stacks for open groups and open lists;
 * countRow adds every printed row to all of them at once, and textOf reads a record back for
 * counts and sums.
 */
#include "platform/report/LayoutRun.h"

#include "platform/data/Value.h"
#include "platform/report/ReportError.h"
#include "platform/report/ValueComparison.h"

#include <QSet>
#include <algorithm>
#include <functional>
#include <numeric>

namespace {

/// Replaces "%1" and "%2" of a pattern from the report file in one pass, so that the values
/// put in are never read as patterns themselves.
QString fillPattern(const QString &pattern, const QString &first, const QString &second = {})
{
    // One pass over the pattern: with "%1/%2", a first value of "%2" and a second of "x", the
    // result is "%2/x", not "x/x". A "%" followed by anything else is copied as it is.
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

/// The rectangle a picture of `size` fills inside `box`: as large as fits with its shape kept,
/// at the box's top, placed across by `align`.
QRectF fitPicture(const QSizeF &size, const QRectF &box, Qt::Alignment align)
{
    // Example: a 40×20 picture in a 30×30 box becomes 30×15; any spare width comes from the height
    // limit, and the alignment shares it out.
    const QSizeF fitted = size.scaled(box.size(), Qt::KeepAspectRatio);
    const double spare = box.width() - fitted.width();
    const double left = align & Qt::AlignRight     ? box.left() + spare
                        : align & Qt::AlignHCenter ? box.left() + spare / 2
                                                   : box.left();
    return QRectF(QPointF(left, box.top()), fitted);
}

} // namespace

// A page count of 0 or less leaves the page-count text empty.
LayoutRun::LayoutRun(const ReportDefinition &definition, const ReportData &data, LayoutRows &rows,
                     const PageFormat &format, PageSink &sink, Pass pass, int pageCount)
    : d(definition), m_data(data), m_format(format), m_sink(sink), m_measure(format),
      m_counting(pass == Counting), m_footersLast(pass == PrintingFootersLast),
      m_pageCountText(pageCount > 0 ? QString::number(pageCount) : QString()), m_rows(rows)
{
    collectSums();
    const QRectF paper = d.page.fullRect(QPageLayout::Millimeter);
    m_pageHeight = paper.height();
    // The body ends above the bottom margin and the page footer's designed height.
    m_bodyBottom = paper.height() - d.page.margins().bottom() - d.pageFooter.height;
}

void LayoutRun::run(const ReportProgress &progress, int offset, int total)
{
    m_progress = progress;
    m_progressOffset = offset;
    m_progressTotal = total;
    start();
    // next() does all the work; it returns false once every row in the order has been handled.
    while (next()) {
    }
    finish();
}

void LayoutRun::start()
{
    // The rows are read once and shared by the passes, so a later pass reads nothing again.
    m_rows.read();
    m_sink.begin(m_format);
    startPage();
    m_order = rowOrder();
    // With no groups and no sort fields, rows run in recordset order from 0 to rowCount() - 1.
    m_orderCount = m_order ? int(m_order->size()) : rowCount();
}

bool LayoutRun::next()
{
    if (m_rowsDone >= m_orderCount)
        return false;
    const int row = m_order ? (*m_order)[m_rowsDone] : m_rowsDone;
    TableCursor &main = cursor(d.detail.table);
    // A row another user deleted since the recordset opened is left out, with the rows of its
    // lists, as a report made after the deletion would.
    main.moveTo(row);
    // A missing row counts as done but leaves m_previous alone, so the next row's groups are
    // compared with the last printed row.
    if (!main.rowPresent()) {
        ++m_rowsDone;
        return true;
    }
    const QStringList keys = groupKeys();
    int level = 0;
    if (m_previous >= 0) {
        // `level` is the first group whose key changed. Example: keys ("North", "A") and then
        // ("North", "B") give level 1, so only the inner group's footer is closed and its header
        // opened.
        while (level < keys.size() && keys[level] == m_previousKeys[level])
            ++level;
        if (level < keys.size()) {
            // The footers are laid out on the previous row, so that their fields show the group
            // that is ending; then the cursor goes back to the current row.
            main.moveTo(m_previous);
            closeGroups(level);
            main.moveTo(row);
        }
    }
    // The first printed row opens every group.
    openGroups(m_previous >= 0 ? level : 0);
    printDetail(d.detail);
    ++m_rowsDone;
    m_previousKeys = keys;
    m_previous = row;
    return true;
}

void LayoutRun::finish()
{
    // m_previous is -1 when no row was printed, and then no group is open.
    if (m_previous >= 0)
        closeGroups(0);
    if (!d.reportFooter.isEmpty())
        place(d.reportFooter, nullptr, BandRole::Totals);
    finishPage();
    // In the PrintingFootersLast pass, the page footers are added only after the last page.
    if (m_footersLast)
        addFooters();
    m_sink.end();
}

PageBand LayoutRun::footerOf(int number, int pageCount)
{
    m_page.number = number;
    // An unknown count shows as "…".
    m_pageCountText = pageCount > 0 ? QString::number(pageCount) : QStringLiteral("\u2026");
    return pageFooter();
}

void LayoutRun::collectSums()
{
    // Collects, per table, each field that any band sums, once each, so that countRow adds only
    // those fields.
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

std::optional<QList<int>> LayoutRun::rowOrder()
{
    QList<FieldRef> keys;
    for (const ReportGroup &group : d.groups)
        keys << group.field;
    keys << d.sortFields;
    if (keys.isEmpty())
        return std::nullopt;
    TableCursor &main = cursor(d.detail.table);
    const int n = main.count();
    // Both vectors are indexed by row number; rows that are not present keep empty lists and stay
    // out of the order.
    std::vector<QVariantList> values(n);
    // Rows whose texts make one group ("quality", "Quality") go by the keys after the group's
    // field; a row's group key is null where its field holds no text.
    std::vector<QStringList> groupKeys(n);
    QList<int> order;
    order.reserve(n);
    for (int row = 0; row < n; ++row) {
        main.moveTo(row);
        if (!main.rowPresent())
            continue;
        for (const FieldRef &key : keys)
            values[row] << main.value(key.field);
        for (int g = 0; g < d.groups.size(); ++g)
            groupKeys[row] << (values[row][g].typeId() == QMetaType::QString
                                   ? keyOf(values[row][g], d.groups[g].condition)
                                   : QString());
        order << row;
    }
    // For a group level whose two keys match and are not null, the rows go on to the next key, so
    // "quality" and "Quality" sort together by their later keys. The stable sort keeps recordset
    // order when all keys tie.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        for (int k = 0; k < keys.size(); ++k) {
            if (k < d.groups.size() && !groupKeys[a][k].isNull() &&
                groupKeys[a][k] == groupKeys[b][k])
                continue;
            if (const int c = compareValues(values[a][k], values[b][k]))
                return c < 0;
        }
        return false;
    });
    // Only the first group's topN limit is applied.
    if (!d.groups.isEmpty() && d.groups.first().topN > 0)
        keepTopGroups(order, values);
    return order;
}

void LayoutRun::keepTopGroups(QList<int> &order, const std::vector<QVariantList> &values) const
{
    const ReportGroup &group = d.groups.first();
    QList<QPair<QString, int>> sizes;
    for (int row : order) {
        // After the sort, a group's rows are adjacent, so counting runs of equal keys gives each
        // group's size.
        const QString key = keyOf(values[row][0], group.condition);
        if (sizes.isEmpty() || sizes.last().first != key)
            sizes.append({key, 0});
        ++sizes.last().second;
    }
    // A stable sort by descending size keeps sorted order among equal sizes. Example: topN 2 with
    // sizes A 5, B 3 and C 3 keeps A and B.
    std::stable_sort(sizes.begin(), sizes.end(),
                     [](const auto &a, const auto &b) { return a.second > b.second; });
    QSet<QString> kept;
    for (int i = 0; i < std::min<qsizetype>(group.topN, sizes.size()); ++i)
        kept.insert(sizes[i].first);
    order.removeIf([&](int row) { return !kept.contains(keyOf(values[row][0], group.condition)); });
}

QStringList LayoutRun::groupKeys() const
{
    QStringList keys;
    const TableCursor &main = cursor(d.detail.table);
    for (const ReportGroup &group : d.groups)
        keys << keyOf(main.value(group.field.field), group.condition);
    return keys;
}

void LayoutRun::openGroups(int from)
{
    for (int level = from; level < d.groups.size(); ++level) {
        // The group's totals start empty before its header is laid out against them, and they are
        // pushed and popped in the same order as the headings.
        m_groupTotals.push_back({});
        std::optional<PageBand> header;
        if (!d.groups[level].header.isEmpty())
            header = place(d.groups[level].header, &m_groupTotals.back(), BandRole::Heading, true);
        openHeading(std::move(header), HeadingKind::Group);
    }
}

void LayoutRun::closeGroups(int downTo)
{
    // Innermost first, down to and including `downTo`; each footer sees the totals of its own
    // level, which are at the top of the stack.
    for (int level = int(d.groups.size()) - 1; level >= downTo; --level) {
        if (!d.groups[level].footer.isEmpty())
            place(d.groups[level].footer, &m_groupTotals.back(), BandRole::Totals);
        closeHeading();
        m_groupTotals.pop_back();
    }
}

void LayoutRun::printDetail(const DetailBand &detail)
{
    // The row is counted before it is placed, so it is included in every open group's and list's
    // totals.
    countRow(detail.table);
    const bool lists = !detail.subBands.empty();
    std::optional<PageBand> row;
    // Only a row that has lists is placed as a heading.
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

void LayoutRun::printSub(const SubBand &sub)
{
    const QList<int> rows = childRows(sub);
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

QList<int> LayoutRun::childRows(const SubBand &sub)
{
    TableCursor &child = cursor(sub.table);
    QList<int> rows;
    // Stays empty when the sub-band has no link, and is then never compared.
    QString key;
    if (sub.linkField.isEmpty()) {
        rows.resize(child.count());
        std::iota(rows.begin(), rows.end(), 0);
    } else {
        // The master value comes from the current row of the parent table; candidates are the
        // child rows whose links hash like it.
        const QVariant master = cursor(masterOf(sub)).value(sub.masterField);
        // The key is computed once and compared with each candidate's link value below.
        key = keyOf(master, GroupCondition::EachValue);
        rows = m_rows.links(sub).candidates(master);
    }
    // Rows whose links only hash alike, and rows another session deleted, are left out.
    rows.removeIf([&](int row) {
        child.moveTo(row);
        return !child.rowPresent() ||
               (!sub.linkField.isEmpty() &&
                keyOf(child.value(sub.linkField), GroupCondition::EachValue) != key);
    });
    return rows;
}

QString LayoutRun::masterOf(const SubBand &sub) const
{
    // Searches the bands by address for the detail band holding `sub` and returns that band's
    // table; the result is empty when `sub` is not in the tree.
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

void LayoutRun::countRow(const QString &table)
{
    auto add = [&](Totals &totals) {
        ++totals.counts[table];
        for (const QString &field : m_sumFields.value(table)) {
            const QVariant value = cursor(table).value(field);
            // Null and Empty values are left out of the sums, but the row still adds 1 to the
            // count.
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

QString LayoutRun::textOf(const ReportItem &item, const Totals *group) const
{
    // An item with group scope but no group totals reads the report's totals.
    const Totals &totals = item.scope == SummaryScope::Group && group ? *group : m_reportTotals;
    switch (item.kind) {
    case ItemKind::Text:
        return item.text;
    case ItemKind::Field:
        return item.format.apply(cursor(item.field.table).value(item.field.field));
    case ItemKind::Formula:
        // A formula's text is looked up by name in the data; a name that is not found gives an
        // empty text.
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

PageBand LayoutRun::layoutBand(const Band &band, const Totals *group, bool items)
{
    PageBand placed;
    placed.height = band.height;
    // Without items, only the band's height is worked out; the items are measured but not kept.
    if (items)
        placed.items.reserve(band.items.size());
    for (const ReportItem &item : band.items) {
        PageItem out;
        out.rect = item.rect;
        out.pen = item.pen;
        if (item.kind == ItemKind::Picture) {
            const QImage &picture = pictureOf(item);
            // A picture that is not found, or is null, is skipped and adds nothing to the band's
            // height.
            if (picture.isNull())
                continue;
            out.type = PageItem::Picture;
            // The image is stored in the item only when items are kept.
            if (items)
                out.picture = picture;
            out.rect = fitPicture(picture.size(), item.rect, item.align);
        } else if (item.kind == ItemKind::Line || item.kind == ItemKind::Box) {
            out.type = item.kind == ItemKind::Line ? PageItem::Line : PageItem::Box;
        } else {
            out.text = textOf(item, group);
            out.font = item.font;
            out.align = item.align;
            // A text's height grows to its measured height but never goes below its designed
            // height.
            out.rect.setHeight(std::max(item.rect.height(),
                                        m_measure.height(item.font, item.rect.width(), out.text)));
        }
        // The band reaches down at least to the bottom of its lowest item.
        placed.height = std::max(placed.height, out.rect.bottom());
        if (items)
            placed.items << out;
    }
    return placed;
}

const QImage &LayoutRun::pictureOf(const ReportItem &item) const
{
    // An empty image, returned for a name with no picture; when names repeat, the first match
    // wins.
    static const QImage none;
    for (const ReportPicture &picture : d.pictures) {
        if (picture.name == item.picture)
            return picture.image;
    }
    return none;
}
