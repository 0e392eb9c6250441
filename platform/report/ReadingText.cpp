#include "platform/report/ReadingText.h"

#include <QStringList>
#include <algorithm>

namespace {

/// Texts whose tops lie this close, in millimetres, stand on one line.
constexpr double sameLine = 2.0;
const QString apart = QStringLiteral("   ");

} // namespace

QString ReadingText(const QList<PageBand> &bands)
{
    // Items are placed from their page's top corner: the page's order is that of their tops.
    QList<const PageItem *> texts;
    for (const PageBand &band : bands) {
        for (const PageItem &item : band.items) {
            if (item.type == PageItem::Text && !item.text.trimmed().isEmpty())
                texts << &item;
        }
    }
    std::stable_sort(texts.begin(), texts.end(), [](const PageItem *a, const PageItem *b) {
        return a->rect.top() < b->rect.top();
    });
    QStringList lines;
    for (qsizetype first = 0; first < texts.size();) {
        qsizetype end = first + 1;
        while (end < texts.size() && texts[end]->rect.top() - texts[first]->rect.top() < sameLine)
            ++end;
        QList<const PageItem *> line = texts.mid(first, end - first);
        std::stable_sort(line.begin(), line.end(), [](const PageItem *a, const PageItem *b) {
            return a->rect.left() < b->rect.left();
        });
        QStringList parts;
        for (const PageItem *item : line)
            parts << item->text.trimmed();
        lines << parts.join(apart);
        first = end;
    }
    return lines.join(QLatin1Char('\n'));
}
