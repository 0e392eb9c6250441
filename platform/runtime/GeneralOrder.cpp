#include "platform/runtime/GeneralOrder.h"

#include <QtGlobal>
#include <algorithm>
#include <unicode/ucol.h>

namespace GeneralOrder {

namespace {

/// The collator of the locale, opened once; null when ICU could not open it (its data is part
/// of the library, so only a want of memory does that). The functions used here take it as
/// const, and ICU's const operations may run in many threads at once.
const UCollator *collator()
{
    static const UCollator *const opened = [] {
        UErrorCode status = U_ZERO_ERROR;
        UCollator *collator = ucol_open("en_US", &status);
        // Texts that are canonically equivalent (a letter and its accent as one character
        // or two) sort together.
        ucol_setAttribute(collator, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
        if (U_FAILURE(status)) {
            qWarning("Text is sorted by its characters: its collation cannot be opened (%s)",
                     u_errorName(status));
            ucol_close(collator);
            return static_cast<UCollator *>(nullptr);
        }
        return collator;
    }();
    return opened;
}

/// Without the collator: by the characters' case folding, then by the characters.
int byCharacters(QStringView a, QStringView b)
{
    const int c = a.compare(b, Qt::CaseInsensitive);
    return c != 0 ? c : a.compare(b);
}

int sign(UCollationResult result)
{
    return result == UCOL_LESS ? -1 : result == UCOL_GREATER ? 1 : 0;
}

} // namespace

QString ordered(const QString &term)
{
    return term + QLatin1String(" COLLATE ") + collationName;
}

int compare(QStringView a, QStringView b)
{
    if (!collator())
        return std::clamp(byCharacters(a, b), -1, 1);
    return sign(ucol_strcoll(collator(), reinterpret_cast<const UChar *>(a.utf16()),
                             int32_t(a.size()), reinterpret_cast<const UChar *>(b.utf16()),
                             int32_t(b.size())));
}

int compareUtf8(const char *a, qsizetype aSize, const char *b, qsizetype bSize)
{
    if (!collator())
        return std::clamp(byCharacters(QString::fromUtf8(a, aSize), QString::fromUtf8(b, bSize)),
                          -1, 1);
    // A byte that starts no UTF-8 character sorts as U+FFFD.
    UErrorCode status = U_ZERO_ERROR;
    return sign(ucol_strcollUTF8(collator(), a, int32_t(aSize), b, int32_t(bSize), &status));
}

} // namespace GeneralOrder
