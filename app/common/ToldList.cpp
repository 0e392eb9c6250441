/*
 * Formats a list for a message: the count and up to `named` items in the text, with the full list
 * in details only when some items had to be left out.
 */
#include "app/common/ToldList.h"

ToldList tellList(const QString &heading, const QStringList &items, int named)
{
    if (items.isEmpty())
        return {};
    const QString counted = QStringLiteral("%1 (%2)").arg(heading).arg(items.size());
    // Example with heading "Files" and named 5: three items give "Files (3): a; b; c." and no
    // details; seven items name the first five, add "and 2 more", and put all seven in the
    // details.
    if (items.size() <= named)
        return {QStringLiteral("%1: %2.").arg(counted, items.join(QStringLiteral("; "))), {}};
    return {QStringLiteral("%1: %2; and %3 more, named in the details.")
                .arg(counted, items.first(named).join(QStringLiteral("; ")))
                .arg(items.size() - named),
            counted + QStringLiteral(":\n") + items.join(QLatin1Char('\n'))};
}

QString joinedDetails(const QList<ToldList> &lists)
{
    QStringList details;
    for (const ToldList &list : lists) {
        // Lists that named every item have empty details and are skipped, so no stray blank blocks
        // appear.
        if (!list.details.isEmpty())
            details << list.details;
    }
    return details.join(QStringLiteral("\n\n"));
}
