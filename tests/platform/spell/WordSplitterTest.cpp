/*
 * Tests WordSplitter::next, which finds the first word at or after a position and gives its start,
 * its length and what it holds. The words() helper walks a whole text by restarting just past each
 * found word until next finds none. The cases show which characters end a word: apostrophes inside
 * a word, straight or curly, are kept; ones at its edges, hyphens, dashes and points are not.
 */
#include "platform/spell/WordSplitter.h"
#include "tests/support/QtPrinters.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

QStringList words(const QString &text)
{
    QStringList found;
    // Restarting at start + length can never find the same word twice, so the walk always moves
    // forward.
    for (auto word = WordSplitter::next(text, 0); word;
         word = WordSplitter::next(text, word->start + word->length))
        found.append(text.mid(word->start, word->length));
    return found;
}

TEST(WordSplitterTest, SplitsAtWhatIsNotPartOfAWord)
{
    const struct
    {
        QString text;
        QStringList words;
    } cases[] = {
        {"", {}},
        {" ,.; ", {}},
        {"Müller was naïve", {"Müller", "was", "naïve"}},
        {QStringLiteral("nai\u0308ve caf\u00e9"), {QStringLiteral("nai\u0308ve"), "café"}},
        {"don't 'quoted' Müller's rock'n'roll", {"don't", "quoted", "Müller's", "rock'n'roll"}},
        {"it’s o’clock", {"it’s", "o’clock"}},
        {"James' car ''x", {"James", "car", "x"}},
        {"well-known e-mail—dash", {"well", "known", "e", "mail", "dash"}},
        {"3.14 A4 abc123 1st", {"3", "14", "A4", "abc123", "1st"}},
        {"Ελληνικά русский 日本語", {"Ελληνικά", "русский", "日本語"}},
        {QStringLiteral("x\U0001D49Cy z"), {QStringLiteral("x\U0001D49Cy"), "z"}},
    };
    for (const auto &example : cases) {
        SCOPED_TRACE(example.text.toStdString());
        EXPECT_EQ(words(example.text), example.words);
    }
}

TEST(WordSplitterTest, TellsWhatAWordHolds)
{
    const struct
    {
        QString text;
        bool hasLetter, hasDigit, fullCaps;
    } cases[] = {
        {"ÜBER", true, false, true}, {"Über", true, false, false},  {"2024", false, true, false},
        {"A4", true, true, true},    {"abc123", true, true, false}, {"日本", true, false, false},
    };
    for (const auto &example : cases) {
        SCOPED_TRACE(example.text.toStdString());
        const auto word = WordSplitter::next(example.text, 0);
        ASSERT_TRUE(word);
        // The length must equal the whole text, so each case checks a single word that spans all
        // of it.
        EXPECT_EQ(word->length, example.text.size());
        EXPECT_EQ(word->hasLetter, example.hasLetter);
        EXPECT_EQ(word->hasDigit, example.hasDigit);
        EXPECT_EQ(word->fullCaps(), example.fullCaps);
    }
}

} // namespace
