/*
 * Drives SpellChecker through whole checks of sample text. A ScriptedWordPrompt answers the word
 * dialog from a queue, and SpellCheckRun repeats the program's loop over result codes. Each test
 * gets a checker on a fresh temporary folder that holds its custom dictionary, so added words last
 * only within one test. The tests cover each dialog answer and its result code, offsets of words
 * with non-ASCII letters, the options that decide which words are checked, suggestion limits, and
 * how missing or unusable dictionaries are reported.
 */
#include "platform/spell/SpellChecker.h"
#include "tests/platform/spell/ScriptedWordPrompt.h"
#include "tests/platform/spell/SpellCheckRun.h"
#include "tests/support/QtPrinters.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Codes = QList<int>;

// Members are built in declaration order, so folder exists before spell receives its path. The
// prompt is destroyed first, and at that point it reports any answer that was never asked for.
class SpellCheckerTest : public testing::Test
{
protected:
    SpellCheckerTest()
    {
        spell.setStandardDictionary(QStringLiteral("american.vtd"));
        spell.setWordPrompt(&prompt);
    }

    /// The words that a check of `text` stops at, passing each without the word dialog.
    QStringList misspelled(const QString &text)
    {
        QStringList words;
        spell.CheckText(text);
        // Each Misspelled stop is passed with ResumeCheck and no answer, so the prompt is never
        // consulted. Any other code ends the loop, and the expectation after it requires that code
        // to be Finished.
        for (int code = spell.ResultCode(); code == SpellChecker::Misspelled;
             code = spell.ResumeCheck())
            words.append(spell.MisspelledWord());
        EXPECT_EQ(spell.ResultCode(), SpellChecker::Finished);
        return words;
    }

    QTemporaryDir folder;
    SpellChecker spell{folder.path()};
    ScriptedWordPrompt prompt;
};

// Changing the first misspelling and ignoring the second gives Misspelled, Changed, Misspelled,
// Ignored, Finished. Offsets count characters from the start: "We " puts recieve at 3, and because
// the replacement has the same length, definately stays at 23.
TEST_F(SpellCheckerTest, StopsAtEachMisspellingWithSuggestionsAndChangesIt)
{
    prompt.answer(WordAction::Change, "receive").answer(WordAction::Ignore);
    const SpellCheckRun run(spell, "We recieve the report, definately today.");

    EXPECT_EQ(prompt.words(), QStringList({"recieve", "definately"}));
    EXPECT_TRUE(prompt.questions[0].suggestions.contains("receive"));
    EXPECT_TRUE(prompt.questions[1].suggestions.contains("definitely"));
    EXPECT_EQ(prompt.questions[0].offset, 3);
    EXPECT_EQ(prompt.questions[1].offset, 23);
    EXPECT_EQ(run.codes,
              Codes({SpellChecker::Misspelled, SpellChecker::Changed, SpellChecker::Misspelled,
                     SpellChecker::Ignored, SpellChecker::Finished}));
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(run.field, "We receive the report, definately today.");
    EXPECT_EQ(spell.WordCount(), 6);
    EXPECT_EQ(spell.ErrorCount(), 2);
}

// SpellCheckRun stops on Cancelled right after the dialog, so no ResumeCheck follows it, and the
// change made at the first stop stays in the field.
TEST_F(SpellCheckerTest, CancelEndsTheCheckAndKeepsEarlierChanges)
{
    prompt.answer(WordAction::Change, "the").answer(WordAction::Cancel);
    const SpellCheckRun run(spell, "teh cat sat on teh mat");

    EXPECT_EQ(run.codes, Codes({SpellChecker::Misspelled, SpellChecker::Changed,
                                SpellChecker::Misspelled, SpellChecker::Cancelled}));
    EXPECT_FALSE(run.finished);
    EXPECT_EQ(run.field, "the cat sat on teh mat");
}

// IgnoreAll carries across separate checks by the same checker, so the second run finishes without
// asking. After ClearCommonIRList, the word stops the check again; misspelled() bypasses the
// prompt, so no answer needs queuing.
TEST_F(SpellCheckerTest, IgnoreAllPassesTheWordForTheRestOfTheSession)
{
    prompt.answer(WordAction::IgnoreAll);
    EXPECT_EQ(SpellCheckRun(spell, "Zorblax met Zorblax.").field, "Zorblax met Zorblax.");
    EXPECT_TRUE(SpellCheckRun(spell, "Zorblax again").finished);
    EXPECT_EQ(prompt.words(), QStringList({"Zorblax"}));

    spell.ClearCommonIRList();
    EXPECT_EQ(misspelled("Zorblax again"), QStringList({"Zorblax"}));
}

// ChangeAll is answered once and reported once as ChangedAll. The other occurrences in this text,
// and in a later check by the same checker, are replaced without a question.
TEST_F(SpellCheckerTest, ChangeAllReplacesLaterOccurrencesWithoutAsking)
{
    prompt.answer(WordAction::ChangeAll, "the");
    const SpellCheckRun run(spell, "teh cat, teh dog and teh bird");

    EXPECT_EQ(prompt.words(), QStringList({"teh"}));
    EXPECT_EQ(run.codes,
              Codes({SpellChecker::Misspelled, SpellChecker::ChangedAll, SpellChecker::Finished}));
    EXPECT_EQ(run.field, "the cat, the dog and the bird");
    EXPECT_EQ(SpellCheckRun(spell, "and teh fish").field, "and the fish");
}

// With recheck on, the ChangeAll replacement "teh teh" is checked again, and its words are asked
// about instead of being replaced once more. That is how the field ends with both occurrences
// doubled after only three questions.
TEST_F(SpellCheckerTest, RecheckedChangeAllReplacementIsAskedAboutNotChangedAgain)
{
    prompt.answer(WordAction::ChangeAll, "teh teh")
        .answer(WordAction::Ignore)
        .answer(WordAction::Ignore);
    spell.setReplaceRecheck(true);
    const SpellCheckRun run(spell, "teh and teh");

    EXPECT_TRUE(run.finished);
    EXPECT_EQ(run.field, "teh teh and teh teh");
    EXPECT_EQ(prompt.words(), QStringList({"teh", "teh", "teh"}));
}

// Runs the same change without and with recheck, each time with a fresh prompt, so unused answers
// are reported per pass. With recheck, the misspelled replacement "recieves" is asked about at
// offset 4, where it was inserted, and changed again.
TEST_F(SpellCheckerTest, ReplaceRecheckChecksTheReplacementAgain)
{
    for (const bool recheck : {false, true}) {
        SCOPED_TRACE(recheck);
        ScriptedWordPrompt answers;
        spell.setWordPrompt(&answers);
        spell.setReplaceRecheck(recheck);
        answers.answer(WordAction::Change, "recieves");
        if (recheck)
            answers.answer(WordAction::Change, "receives");
        const SpellCheckRun run(spell, "She recieve it.");

        EXPECT_EQ(run.field, recheck ? "She receives it." : "She recieves it.");
        EXPECT_EQ(answers.words(),
                  recheck ? QStringList({"recieve", "recieves"}) : QStringList({"recieve"}));
        if (recheck) {
            EXPECT_EQ(answers.questions[1].offset, 4);
        }
    }
}

TEST_F(SpellCheckerTest, WordsWithLettersBeyondAsciiAreCheckedWhole)
{
    // Written as i followed by a combining diaeresis, so it is a different string from the
    // precomposed naïve; both are reported whole rather than split at the accent.
    const QString decomposed = QStringLiteral("nai\u0308ve");
    EXPECT_EQ(misspelled(QStringLiteral("Müller was naïve, not ") + decomposed + "."),
              QStringList({"Müller", "naïve", decomposed}));

    prompt.answer(WordAction::Ignore).answer(WordAction::Ignore);
    // An apostrophe-s stays part of the word, and offsets count characters: "Mr " puts Müller's at
    // 3, and its eight characters plus a space put naïve at 12.
    SpellCheckRun(spell, "Mr Müller's naïve plan");
    EXPECT_EQ(prompt.words(), QStringList({"Müller's", "naïve"}));
    EXPECT_EQ(prompt.questions[0].offset, 3);
    EXPECT_EQ(prompt.questions[1].offset, 12);
    EXPECT_TRUE(prompt.questions[1].suggestions.contains("naive"));
}

// Words added through the dialog are written to the custom dictionary file in the checker's
// folder. A new checker on that folder accepts them in any letter case by default, and the status
// it reports has changed from 5 to 0.
TEST_F(SpellCheckerTest, AddedWordsSurviveARestart)
{
    spell.setCustomDictionary("Tessivo.dic");
    EXPECT_EQ(spell.CustomDictionaryStatus(), 5);
    prompt.answer(WordAction::Add).answer(WordAction::Add);
    const SpellCheckRun run(spell, "Müller signed Tessivo forms");
    EXPECT_EQ(run.codes,
              Codes({SpellChecker::Misspelled, SpellChecker::Added, SpellChecker::Misspelled,
                     SpellChecker::Added, SpellChecker::Finished}));
    EXPECT_EQ(spell.customDictionaryPath(), folder.filePath("Tessivo.dic"));

    SpellChecker restarted(folder.path());
    restarted.setStandardDictionary("american.vtd");
    restarted.setCustomDictionary("Tessivo.dic");
    EXPECT_EQ(restarted.CustomDictionaryStatus(), 0);
    restarted.CheckText("MÜLLER and müller signed Tessivo forms");
    EXPECT_EQ(restarted.ResultCode(), SpellChecker::Finished);

    // With exact matching on and all-capitals words checked, only the lower-case "müller" is
    // refused. The all-capitals forms of both added words still pass.
    restarted.EnableSpellOptions(SpellChecker::ExactMatch);
    restarted.setIgnoreFullCaps(false);
    restarted.CheckText("MÜLLER and müller signed TESSIVO forms");
    EXPECT_EQ(restarted.ResultCode(), SpellChecker::Misspelled);
    EXPECT_EQ(restarted.MisspelledWord(), "müller");
    EXPECT_EQ(restarted.ResumeCheck(), SpellChecker::Finished);
}

// Test mode points QStandardPaths at test locations; a checker built without a folder keeps its
// custom dictionary in the app data location.
TEST_F(SpellCheckerTest, CustomDictionaryIsInTheUsersDataFolderByDefault)
{
    QStandardPaths::setTestModeEnabled(true);
    SpellChecker byDefault;
    byDefault.setCustomDictionary("Tessivo.dic");
    EXPECT_EQ(byDefault.customDictionaryPath(),
              QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/Tessivo.dic");
}

// A regular file is passed as the folder, so the dictionary can be neither created nor written to.
// A failed Add leads to the same word being asked about again, with a notice and canAdd false. The
// next word's question has no notice and offers Add again.
TEST_F(SpellCheckerTest, CustomDictionaryThatCannotBeWrittenOrReadIsReported)
{
    // The user's folder is a file, so that nothing can be created in it.
    QFile blocker(folder.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SpellChecker blocked(blocker.fileName());
    blocked.setStandardDictionary("american.vtd");
    blocked.setWordPrompt(&prompt);
    blocked.setCustomDictionary("Tessivo.dic");
    EXPECT_FALSE(blocked.CreateCustomDictionary());
    EXPECT_TRUE(blocked.ErrorText().contains("cannot be created"))
        << blocked.ErrorText().toStdString();

    // A word that cannot be added is asked about again, with the reason and without Add,
    // and the check goes on with the other answer.
    prompt.answer(WordAction::Change, "the")
        .answer(WordAction::Add)
        .answer(WordAction::Ignore)
        .answer(WordAction::Ignore);
    const SpellCheckRun run(blocked, "teh Zorblax and Qwixl");
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(run.field, "the Zorblax and Qwixl");
    ASSERT_EQ(prompt.words(), QStringList({"teh", "Zorblax", "Zorblax", "Qwixl"}));
    const MisspelledWordQuestion &again = prompt.questions[2];
    EXPECT_TRUE(again.notice.contains("\"Zorblax\" could not be added"))
        << again.notice.toStdString();
    EXPECT_FALSE(again.canAdd);
    EXPECT_TRUE(prompt.questions[3].notice.isEmpty());
    EXPECT_TRUE(prompt.questions[3].canAdd);

    // A directory under the dictionary's name cannot be read as one, which gives status 6 and a
    // "cannot be read" message.
    ASSERT_TRUE(QDir(folder.path()).mkdir("Folder.dic"));
    spell.setCustomDictionary("Folder.dic");
    EXPECT_EQ(spell.CustomDictionaryStatus(), 6);
    EXPECT_TRUE(spell.ErrorText().contains("cannot be read")) << spell.ErrorText().toStdString();
}

// Each unusable name, including one that climbs out of the dictionary folder and an empty one,
// ends the check at once with DictionaryFailed. Both the field and the checker's Text stay
// unchanged. Choosing a good dictionary afterwards makes the same checker work again.
TEST_F(SpellCheckerTest, MissingStandardDictionaryFailsClearlyAndLeavesTheTextAsItWas)
{
    const struct
    {
        QString name;
        QString says;
    } cases[] = {
        {"xx_XX", "The dictionary \"xx_XX\" is not installed: /usr/share/hunspell/xx_XX.aff "
                  "does not exist."},
        {"../../etc/passwd", "The dictionary \"../../etc/passwd\" is not installed"},
        {"", "No standard dictionary is chosen"},
    };
    for (const auto &missing : cases) {
        SCOPED_TRACE(missing.name.toStdString());
        spell.setStandardDictionary(missing.name);
        const SpellCheckRun run(spell, "teh text");
        EXPECT_EQ(run.codes, Codes({SpellChecker::DictionaryFailed}));
        EXPECT_EQ(run.field, "teh text");
        EXPECT_EQ(spell.Text(), "teh text");
        EXPECT_TRUE(spell.ErrorText().startsWith("The spelling could not be checked."));
        EXPECT_TRUE(spell.ErrorText().contains(missing.says)) << spell.ErrorText().toStdString();
    }
    spell.setStandardDictionary("american.vtd");
    EXPECT_EQ(misspelled("teh text"), QStringList({"teh"}));
}

// Each case builds its own checker with a fixed baseline and changes only the option under test,
// so each expected list shows that one option's effect on the same sentence.
TEST_F(SpellCheckerTest, OptionsDecideWhichWordsAreChecked)
{
    enum Option { IgnoreFullCaps, IgnorePartialNumbers, ExactMatch, Joined };
    const struct
    {
        Option option;
        bool on;
        QStringList misspelled;
    } cases[] = {
        {IgnoreFullCaps, true, {"hELLO", "paris", "paris's", "nasa", "abc123"}},
        {IgnoreFullCaps, false, {"QWZX", "hELLO", "paris", "paris's", "nasa", "abc123"}},
        {IgnorePartialNumbers, true, {"hELLO", "paris", "paris's", "nasa"}},
        {IgnorePartialNumbers, false, {"hELLO", "paris", "paris's", "nasa", "abc123"}},
        {ExactMatch, false, {"abc123"}},
        {ExactMatch, true, {"hELLO", "paris", "paris's", "nasa", "abc123"}},
        {Joined, true, {"hELLO", "paris", "paris's", "nasa", "abc123"}},
        {Joined, false, {"hELLO", "paris", "paris's", "nasa", "abc123", "bookshelfcase"}},
    };
    // 2024 is never reported, whereas abc123 is reported unless partial numbers are ignored. QWZX
    // shows up only when full-caps words are checked, so the baseline leaves them ignored.
    const QString text =
        "QWZX hello Hello HELLO hELLO paris paris's nasa 2024 abc123 bookshelfcase";
    for (const auto &example : cases) {
        // Labels the case as option times two plus on; for example, ExactMatch switched on gives
        // 5.
        SCOPED_TRACE(int(example.option) * 2 + int(example.on));
        SpellChecker checker(folder.path());
        checker.setStandardDictionary("american.vtd");
        // Apart from the option under test: exact case, words with digits checked, joined
        // words accepted.
        checker.EnableSpellOptions(SpellChecker::ExactMatch);
        checker.setIgnorePartialNumbers(false);
        checker.setAllowJoinedWords(true);
        switch (example.option) {
        case IgnoreFullCaps:
            checker.setIgnoreFullCaps(example.on);
            break;
        case IgnorePartialNumbers:
            checker.setIgnorePartialNumbers(example.on);
            break;
        case ExactMatch:
            checker.setSpellOptions(SpellChecker::ExactMatch, example.on);
            break;
        case Joined:
            checker.setAllowJoinedWords(example.on);
            break;
        }
        QStringList words;
        checker.CheckText(text);
        for (int code = checker.ResultCode(); code == SpellChecker::Misspelled;
             code = checker.ResumeCheck())
            words.append(checker.MisspelledWord());
        EXPECT_EQ(words, example.misspelled);
    }
}

// A limit of 0 yields no suggestions at all. With auto suggest off, the question arrives with no
// suggestions and suggested false, but its suggest callback still produces them on demand.
TEST_F(SpellCheckerTest, SuggestionsFollowTheLimitAndAutoSuggest)
{
    spell.setSuggestionsLimit(2);
    EXPECT_EQ(spell.Suggestions("teh").size(), 2);
    spell.setSuggestionsLimit(0);
    EXPECT_TRUE(spell.Suggestions("teh").isEmpty());

    spell.setSuggestionsLimit(1500);
    spell.setAutoSuggest(false);
    prompt.answer(WordAction::Ignore);
    SpellCheckRun(spell, "teh");
    ASSERT_EQ(prompt.questions.size(), 1);
    EXPECT_FALSE(prompt.questions[0].suggested);
    EXPECT_TRUE(prompt.questions[0].suggestions.isEmpty());
    EXPECT_TRUE(prompt.questions[0].suggest("teh").contains("the"));
    EXPECT_FALSE(prompt.questions[0].canAdd);
}

} // namespace
