#pragma once

#include <QStringView>
#include <optional>

/// A word of a text: where it stands (in UTF-16 units, as QString indexes) and what kinds of
/// characters it holds.
struct TextWord
{
    qsizetype start = 0;
    qsizetype length = 0;
    bool hasLetter = false;
    bool hasDigit = false;
    bool hasUpperCase = false;
    bool hasLowerCase = false;

    /// Letters in capitals only, such as "NASA" or "ÜBER".
    bool fullCaps() const { return hasUpperCase && !hasLowerCase; }
};

/// Splits a text into words: runs of letters, digits and combining marks. An apostrophe
/// (' or ’) belongs to the word when a letter or digit stands on both sides of it ("don't",
/// "Müller's"); quotes around a word do not. Letters beyond ASCII are letters like any
/// other, so "Müller" and "naïve" (also with a combining diaeresis) are single words;
/// hyphens, dashes, dots and blanks separate words.
class WordSplitter
{
public:
    /// The first word that starts at `from` or later, or nullopt when there is none.
    static std::optional<TextWord> next(QStringView text, qsizetype from);
};
