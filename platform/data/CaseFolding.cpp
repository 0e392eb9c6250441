/*
 * Gives SQLite connections a collation that compares UTF-8 text by the simple case folding of each
 * character, a second collation that hands text to GeneralOrder::compareUtf8, and a like()
 * function built on the same folding. compare and matches both read characters with nextCharacter
 * and fold them with folded, so the collation and LIKE agree on which letters are equal. install
 * registers all of these on one handle and stops at the first registration that fails, returning
 * its code.
 */
#include "platform/data/CaseFolding.h"

#include "platform/runtime/GeneralOrder.h"

#include <QChar>
#include <sqlite3.h>

namespace CaseFolding {

namespace {

using Byte = unsigned char;

/// Reads the character at `p` and moves `p` past it. A byte that starts no complete UTF-8
/// character reads as one of the code points U+DC80..U+DCFF, which no UTF-8 text holds.
char32_t nextCharacter(const Byte *&p, const Byte *end)
{
    // Example: lead 0xC3 is a two-byte start (0xC3 & 0xE0 is 0xC0), so the character begins as
    // 0x03; continuation 0xA9 adds its low six bits, (0x03 << 6) | 0x29 = 0xE9.
    const Byte lead = *p++;
    if (lead < 0x80)
        return lead;
    int extra = 0;
    char32_t character = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        character = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        character = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        character = lead & 0x07;
    } else {
        // Only the lead byte has been consumed here, so the next call goes on at the byte after
        // it.
        return 0xDC00 + lead;
    }
    // A cut-off or broken sequence also consumes its lead only; the bytes that follow are then
    // read as characters of their own.
    if (end - p < extra)
        return 0xDC00 + lead;
    for (int i = 0; i < extra; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0xDC00 + lead;
    }
    for (int i = 0; i < extra; ++i)
        character = (character << 6) | (*p++ & 0x3F);
    return character;
}

/// The character as its case folding compares it; ASCII letters as under NOCASE.
char32_t folded(char32_t c)
{
    if (c < 0x80)
        return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
    return QChar::toCaseFolded(c);
}

char32_t nextFolded(const Byte *&p, const Byte *end)
{
    return folded(nextCharacter(p, end));
}

/// The LIKE match of the pattern [p, pEnd) against the text [t, tEnd).
bool matches(const Byte *p, const Byte *pEnd, const Byte *t, const Byte *tEnd, char32_t escape)
{
    while (p < pEnd) {
        const char32_t c = nextCharacter(p, pEnd);
        // An escape at the pattern's end, or with no text left, fails the match.
        if (c == escape) {
            if (p == pEnd || t == tEnd || nextFolded(p, pEnd) != nextFolded(t, tEnd))
                return false;
        } else if (c == '%') {
            // A run of wildcards: "_" each takes one character, "%" any number.
            while (p < pEnd && (*p == '%' || *p == '_')) {
                // Each "_" in the run must consume one text character, so "%_" needs at least one
                // character left.
                if (*p++ == '_') {
                    if (t == tEnd)
                        return false;
                    nextCharacter(t, tEnd);
                }
            }
            // A pattern that ends in wildcards matches whatever text is left.
            if (p == pEnd)
                return true;
            // Tries the rest of the pattern against every remaining suffix of the text. Example:
            // "a%c" against "abc" tries "c" against "bc" (fails), then against "c" (matches).
            for (;;) {
                if (matches(p, pEnd, t, tEnd, escape))
                    return true;
                if (t == tEnd)
                    return false;
                nextCharacter(t, tEnd);
            }
        } else if (t == tEnd) {
            return false;
        } else if (c == '_') {
            nextCharacter(t, tEnd);
        } else if (folded(c) != nextFolded(t, tEnd)) {
            return false;
        }
    }
    // The whole pattern is used up; a match also needs the whole text used up.
    return t == tEnd;
}

int collateInGeneralOrder(void *, int aSize, const void *a, int bSize, const void *b)
{
    return GeneralOrder::compareUtf8(static_cast<const char *>(a), aSize,
                                     static_cast<const char *>(b), bSize);
}

int collate(void *, int aSize, const void *a, int bSize, const void *b)
{
    return compare(static_cast<const char *>(a), aSize, static_cast<const char *>(b), bSize);
}

QByteArrayView textOf(sqlite3_value *value)
{
    // sqlite3_value_text comes before sqlite3_value_bytes so that the byte count is that of the
    // UTF-8 form.
    const auto text = reinterpret_cast<const char *>(sqlite3_value_text(value));
    return QByteArrayView(text, sqlite3_value_bytes(value));
}

/// like(pattern, text) and like(pattern, text, escape), as the LIKE operator calls it.
void likeFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    // Any NULL argument gives NULL, as the engine's own LIKE does.
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            sqlite3_result_null(context);
            return;
        }
    }
    char32_t escape = 0;
    if (argc == 3) {
        const QByteArrayView given = textOf(argv[2]);
        const Byte *p = reinterpret_cast<const Byte *>(given.data());
        const Byte *end = p + given.size();
        if (p < end)
            escape = nextCharacter(p, end);
        // An empty escape, or one longer than one character, is refused; a character of several
        // UTF-8 bytes still counts as one.
        if (given.isEmpty() || p != end) {
            sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
            return;
        }
    }
    sqlite3_result_int(context, like(textOf(argv[0]), textOf(argv[1]), escape) ? 1 : 0);
}

} // namespace

QString collated(const QString &term)
{
    // Example: "Title" becomes "Title COLLATE UNICODE_NOCASE".
    return term + QLatin1String(" COLLATE ") + collationName;
}

int compare(const char *a, qsizetype aSize, const char *b, qsizetype bSize)
{
    const Byte *p = reinterpret_cast<const Byte *>(a);
    const Byte *q = reinterpret_cast<const Byte *>(b);
    const Byte *pEnd = p + aSize;
    const Byte *qEnd = q + bSize;
    while (p < pEnd && q < qEnd) {
        // Most text is ASCII: those characters compare as their bytes, folded when they differ.
        if ((*p | *q) < 0x80) {
            if (*p != *q) {
                const char32_t x = folded(*p);
                const char32_t y = folded(*q);
                if (x != y)
                    return x < y ? -1 : 1;
            }
            ++p;
            ++q;
            continue;
        }
        const char32_t x = nextFolded(p, pEnd);
        const char32_t y = nextFolded(q, qEnd);
        if (x != y)
            return x < y ? -1 : 1;
    }
    // When one text is a prefix of the other, the shorter sorts first. Example: "ab" against "ABC"
    // folds equal for two characters, then q has one left, giving 0 - 1 = -1.
    return (p < pEnd) - (q < qEnd);
}

bool like(QByteArrayView pattern, QByteArrayView text, char32_t escape)
{
    const Byte *p = reinterpret_cast<const Byte *>(pattern.data());
    const Byte *t = reinterpret_cast<const Byte *>(text.data());
    return matches(p, p + pattern.size(), t, t + text.size(), escape);
}

int install(sqlite3 *db)
{
    const QByteArray name(collationName.data(), collationName.size());
    // GENERAL_ORDER is registered only when UNICODE_NOCASE was, and the functions only when both
    // were.
    int rc =
        sqlite3_create_collation_v2(db, name.constData(), SQLITE_UTF8, nullptr, collate, nullptr);
    if (rc == SQLITE_OK) {
        const QByteArray ordered(GeneralOrder::collationName.data(),
                                 GeneralOrder::collationName.size());
        rc = sqlite3_create_collation_v2(db, ordered.constData(), SQLITE_UTF8, nullptr,
                                         collateInGeneralOrder, nullptr);
    }
    // SQLITE_DETERMINISTIC tells the engine the same arguments always give the same result.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    // The engine calls like(pattern, text) for LIKE and like(pattern, text, escape) for LIKE ...
    // ESCAPE, so both argument counts are registered.
    for (int arguments : {2, 3}) {
        if (rc == SQLITE_OK)
            rc = sqlite3_create_function_v2(db, "like", arguments, flags, nullptr, likeFunction,
                                            nullptr, nullptr, nullptr);
    }
    return rc;
}

} // namespace CaseFolding
