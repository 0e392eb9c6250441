/*
 * Gives the key part of combo item texts and the name of each revision status code.
 */
#include "app/common/RecordLists.h"

#include "platform/data/Value.h"

#include <array>

QString GetKeyPart(const QString &text)
{
    const qsizetype separator = text.indexOf(QLatin1String("||"));
    // Only the first "||" splits: "a||b||c" gives "b||c".
    return separator < 0 ? QString() : text.mid(separator + 2);
}

QString revisionStatusText(const QVariant &status)
{
    static const std::array<const char *, 6> texts = {"Out of Date",      "Current",  "In Progress",
                                                      "Seeking Approval", "Approved", "Rejected"};
    bool isNumber = false;
    const int code = status.toInt(&isNumber);
    // Null, non-numeric and out-of-range values all give "", for example 6 or -1.
    if (isNull(status) || !isNumber || code < 0 || code >= int(texts.size()))
        return QString();
    return QString::fromLatin1(texts[size_t(code)]);
}
