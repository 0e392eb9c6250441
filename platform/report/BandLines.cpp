#include "platform/report/BandLines.h"

#include <algorithm>

namespace {

constexpr double tolerance = 0.01;

/// Whether `item` and an item of `line`, one of them a rule, share some width: a rule drawn
/// over or under a text is a line of its own. Texts that overlap a little stay side by side.
bool crossesARule(const PageItem &item, const BandLine &line)
{
    return std::any_of(line.items.begin(), line.items.end(), [&item](const PageItem *other) {
        return (item.type == PageItem::Line || other->type == PageItem::Line) &&
               item.rect.left() < other->rect.right() - tolerance &&
               other->rect.left() < item.rect.right() - tolerance;
    });
}

/// Sorts items by `less`, keeping the order of those that tie. Items mostly come in order
/// already, and then are left alone: a stable sort would still take a buffer.
template <typename Less> void sortItems(QList<const PageItem *> &items, Less less)
{
    if (!std::is_sorted(items.begin(), items.end(), less))
        std::stable_sort(items.begin(), items.end(), less);
}

} // namespace

QList<BandLine> bandLines(const PageBand &band)
{
    QList<const PageItem *> items;
    items.reserve(band.items.size());
    for (const PageItem &item : band.items) {
        if (item.type == PageItem::Text || item.type == PageItem::Picture ||
            (item.type == PageItem::Line && item.rect.height() == 0))
            items << &item;
    }
    sortItems(items,
              [](const PageItem *a, const PageItem *b) { return a->rect.top() < b->rect.top(); });
    QList<BandLine> lines;
    double reach = 0; // an item whose top lies above this may join the last line
    for (const PageItem *item : std::as_const(items)) {
        if (!lines.isEmpty() && item->rect.top() < reach - tolerance &&
            !crossesARule(*item, lines.last())) {
            lines.last().items << item;
            reach = std::min(reach, item->rect.bottom());
        } else {
            lines << BandLine{item->rect.top(), 0, {item}};
            reach = item->rect.bottom();
        }
    }
    for (qsizetype i = 0; i < lines.size(); ++i) {
        BandLine &line = lines[i];
        sortItems(line.items, [](const PageItem *a, const PageItem *b) {
            return a->rect.left() < b->rect.left();
        });
        const double next = i + 1 < lines.size() ? lines[i + 1].top : band.top + band.height;
        line.height = std::max(0.0, next - line.top);
    }
    return lines;
}
