/*
 * Finds the next word of a UTF-16 text. next() skips to the first letter, digit or mark, then
 * extends the run one code point at a time, and records in the TextWord which kinds of letters it
 * met. Positions advance by 1 or 2 units, as codePointAt reads surrogate pairs.
 */
#include "platform/spell/WordSplitter.h"

#include <QChar>

namespace {

/// The character at `at` and the number of UTF-16 units it takes (2 for a surrogate pair).
struct CodePoint
{
    char32_t value;
    qsizetype size;
};

// A high surrogate with no low surrogate after it, or one at the text's end, is returned as a
// single unit.
CodePoint codePointAt(QStringView text, qsizetype at)
{
    const QChar c = text[at];
    if (c.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate())
        return {QChar::surrogateToUcs4(c, text[at + 1]), 2};
    return {c.unicode(), 1};
}

bool isWordCharacter(char32_t c)
{
    return QChar::isLetterOrNumber(c) || QChar::isMark(c);
}

bool isApostrophe(char32_t c)
{
    return c == u'\'' || c == u'\u2019';
}

} // namespace

std::optional<TextWord> WordSplitter::next(QStringView text, qsizetype from)
{
    qsizetype at = from;
    for (; at < text.size();) {
        const CodePoint c = codePointAt(text, at);
        if (isWordCharacter(c.value))
            break;
        at += c.size;
    }
    if (at >= text.size())
        return std::nullopt;

    TextWord word;
    word.start = at;
    while (at < text.size()) {
        const CodePoint c = codePointAt(text, at);
        // For "don't" the apostrophe at index 3 has "t" after it, so the run goes on and the
        // length is 5. For "dogs'" the trailing apostrophe ends the word at length 4.
        if (isApostrophe(c.value)) {
            // Kept only between two word characters: "don't" yes, "'quoted'" no.
            if (at + 1 >= text.size() || !isWordCharacter(codePointAt(text, at + 1).value))
                break;
        } else if (!isWordCharacter(c.value)) {
            break;
        } else if (QChar::isNumber(c.value)) {
            word.hasDigit = true;
        } else if (QChar::isLetter(c.value)) {
            word.hasLetter = true;
            word.hasUpperCase = word.hasUpperCase || QChar::isUpper(c.value);
            word.hasLowerCase = word.hasLowerCase || QChar::isLower(c.value);
        }
        at += c.size;
    }
    word.length = at - word.start;
    return word;
}
