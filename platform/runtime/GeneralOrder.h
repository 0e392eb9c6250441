#pragma once

#include <QLatin1StringView>
#include <QString>
#include <QStringView>

/// The order in which the system sorts text for people: the general sort order of the
/// database's locale (US English). Letters with accents sort with their base letters
/// ("Ärger" between "Anton" and "Bär"), without regard to case; where two texts differ only
/// there, the accents decide, and then the case (lower case first). The order is the same on
/// every computer whatever its locale: it is the Unicode collation of that fixed locale (ICU),
/// never the system's.
///
/// Only order is meant: whether two texts are the same, contain or find one another stays the
/// case folding's question (CaseFolding.h).
///
/// The data layer registers the collation `GENERAL_ORDER` on every connection, so statements
/// sort by it (`ORDER BY DocumentTitle COLLATE GENERAL_ORDER`); what sorts outside SQL (trees,
/// lists filled in order, reports) calls compare(). Like the case folding
/// it is never named by a schema object, which keeps the file readable by the standard tool.
/// All functions may be called from any thread.
namespace GeneralOrder {

/// The name of the collation.
inline constexpr QLatin1StringView collationName{"GENERAL_ORDER"};

/// `term` (a column or an expression of text) sorted by the general order:
/// "<term> COLLATE GENERAL_ORDER".
QString ordered(const QString &term);

/// The order of two texts: negative, 0 or positive. 0 only for texts the order cannot tell
/// apart (the same text, or the same in another Unicode normal form).
int compare(QStringView a, QStringView b);

/// The same for two UTF-8 texts, as the collation compares them.
int compareUtf8(const char *a, qsizetype aSize, const char *b, qsizetype bSize);

/// compare() as a "less" for std::sort and its kin.
struct Less
{
    bool operator()(QStringView a, QStringView b) const { return compare(a, b) < 0; }
};

} // namespace GeneralOrder
