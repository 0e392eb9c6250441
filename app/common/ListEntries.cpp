/*
 * Puts an access-key ampersand into a menu caption. It prefers the requested letter at the start
 * of a word, then that letter anywhere, then the first letter or digit that is not one of the list
 * letters. The document and manual captions add " List" and ask for D and M.
 */
#include "app/common/ListEntries.h"

#include <QList>

namespace {

/// The letters of the entries that open the document, manual, user and personal lists.
constexpr char listLetters[] = "DMUP";

// True at the start of the text or after a character that is no letter or digit, so the L of
// "Manual List" at index 7 counts.
bool wordStart(const QString &text, qsizetype i)
{
    return i == 0 || !text.at(i - 1).isLetterOrNumber();
}

} // namespace

QString listEntryCaption(const QString &text, QChar letter)
{
    // The places a letter may be marked: "&&" shows an ampersand and marks nothing.
    QList<qsizetype> places;
    // The character after each '&' is skipped, so an escaped "&&" or an existing mark never
    // becomes a place.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&'))
            ++i;
        else if (text.at(i).isLetterOrNumber())
            places << i;
    }
    const auto first = [&](const auto &fits) -> qsizetype {
        for (const qsizetype i : std::as_const(places)) {
            if (fits(i))
                return i;
        }
        return -1;
    };
    const auto isLetter = [&](qsizetype i) { return text.at(i).toUpper() == letter.toUpper(); };
    // "Document List" with D finds the D at 0, which starts a word, and gives "&Document List".
    qsizetype place = first([&](qsizetype i) { return isLetter(i) && wordStart(text, i); });
    if (place < 0)
        place = first(isLetter);
    // No such letter at all: "Papers List" with D skips P and marks index 1, giving "P&apers
    // List".
    if (place < 0) {
        place = first([&](qsizetype i) {
            return !QLatin1String(listLetters).contains(text.at(i).toUpper());
        });
    }
    // A text without any letter or digit comes back unchanged.
    return place < 0 ? text : QString(text).insert(place, QLatin1Char('&'));
}

QString documentListCaption(const QString &document)
{
    return listEntryCaption(document + QStringLiteral(" List"), QLatin1Char('D'));
}

QString manualListCaption(const QString &manual)
{
    return listEntryCaption(manual + QStringLiteral(" List"), QLatin1Char('M'));
}
