/*
 * Tests that a SpellChecker's options are loaded from and saved to the "Spelling" group of an
 * INI-format QSettings store. Each test gets a fresh temporary folder, a store file in it and a
 * checker rooted at that folder. stored() reads the raw texts back from that store. options()
 * saves a checker into a separate throwaway store, so any checker's state can be compared as
 * key-to-text maps against startingValues. The tests cover absent keys, clamped and malformed
 * texts, save-then-load round trips, loading clearing the run's lists and counts, writing the
 * defaults, and a store that cannot be written.
 */
#include "platform/spell/SpellerSettings.h"
#include "platform/spell/SpellChecker.h"
#include "tests/platform/spell/ScriptedWordPrompt.h"
#include "tests/platform/spell/SpellCheckRun.h"
#include "tests/support/QtPrinters.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Members initialise in declaration order, so folder must stay first: both settings and spell take
// its path.
class SpellerSettingsTest : public testing::Test
{
protected:
    /// The stored texts of the section "Spelling", by key.
    std::map<QString, QString> stored()
    {
        std::map<QString, QString> values;
        // The group must be closed again before returning, or a later store() call would nest its
        // key under "Spelling/Spelling".
        settings.beginGroup("Spelling");
        for (const QString &key : settings.childKeys())
            values[key] = settings.value(key).toString();
        settings.endGroup();
        return values;
    }

    void store(const QString &key, const QString &value)
    {
        settings.setValue("Spelling/" + key, value);
    }

    QTemporaryDir folder;
    QSettings settings{folder.filePath("Tessivo.ini"), QSettings::IniFormat};
    // The checker resolves its custom dictionary against this folder, which is why
    // AbsentKeysLoadTheStartingValues expects the dictionary path inside it.
    SpellChecker spell{folder.path()};
};

/// The options of `spell` as the store writes them.
std::map<QString, QString> options(const SpellChecker &spell)
{
    // A store of its own, dropped on return, so reading a checker's options never writes to the
    // fixture's store.
    QTemporaryDir dir;
    QSettings written(dir.filePath("options.ini"), QSettings::IniFormat);
    SaveSpellerSettings(spell, written);
    std::map<QString, QString> values;
    written.beginGroup("Spelling");
    for (const QString &key : written.childKeys())
        values[key] = written.value(key).toString();
    return values;
}

// The texts SaveSpellerSettings writes after an empty store has been loaded; booleans are stored
// as "True" or "False".
const std::map<QString, QString> startingValues = {
    {"AutoSuggest", "True"},
    {"IgnoreFullCaps", "True"},
    {"IgnorePartialNumbers", "True"},
    {"AllowJoinedWords", "False"},
    {"ReplaceRecheck", "False"},
    {"CustomDictionary", "Tessivo.dic"},
    {"StandardDictionary", "american.vtd"},
    {"SuggestionsLimit", "1500"},
    {"DictionaryPerformance", "0"},
    {"IgnorePureNumbers", "True"},
    {"ExactMatch", "False"},
};

TEST_F(SpellerSettingsTest, AbsentKeysLoadTheStartingValues)
{
    // Every option away from its starting value first.
    spell.setAutoSuggest(false);
    // Every option is moved off its starting value, so each expected value must come from the load
    // and not from the checker's own initial state.
    spell.setIgnoreFullCaps(false);
    spell.setIgnorePartialNumbers(false);
    spell.setAllowJoinedWords(true);
    spell.setReplaceRecheck(true);
    spell.setCustomDictionary("Other.dic");
    spell.setSuggestionsLimit(5);
    spell.setDictionaryPerformance(3);
    spell.setSpellOptions(SpellChecker::IgnorePureNumbers, false);
    spell.setSpellOptions(SpellChecker::ExactMatch, true);

    LoadSpellerSettings(spell, settings);
    EXPECT_EQ(options(spell), startingValues);
    // Of the two option flags, only IgnorePureNumbers is set after the load.
    EXPECT_EQ(spell.SpellOptions(), SpellChecker::IgnorePureNumbers);
    // The program's own custom dictionary, made by the first word added.
    EXPECT_EQ(spell.customDictionaryPath(), folder.filePath("Tessivo.dic"));
    // Loading alone does not create the dictionary file, so the status stays Missing until a word
    // is added.
    EXPECT_EQ(spell.CustomDictionaryStatus(), UserWordList::Missing);
    spell.CheckText("teh");
    EXPECT_EQ(spell.ResultCode(), SpellChecker::Misspelled) << spell.ErrorText().toStdString();
}

TEST_F(SpellerSettingsTest, StoredTextsAreReadWithinTheirRanges)
{
    // Each case is a stored key, its text, and the text saved after loading it. SuggestionsLimit
    // is clamped to 0..32767, and a non-number gives 1500. DictionaryPerformance is clamped to
    // -7..7. Booleans read "false", "False" or "0" as false and "TRUE" or "-1" as true; an
    // unreadable word keeps the starting True. Dictionary names are trimmed.
    const struct
    {
        QString key;
        QString text;
        QString loaded;
    } cases[] = {
        {"SuggestionsLimit", "40000", "32767"},
        {"SuggestionsLimit", "-5", "0"},
        {"SuggestionsLimit", "12", "12"},
        {"SuggestionsLimit", "lots", "1500"},
        {"DictionaryPerformance", "-9", "-7"},
        {"DictionaryPerformance", "9", "7"},
        {"DictionaryPerformance", "-3", "-3"},
        {"AutoSuggest", "False", "False"},
        {"AutoSuggest", "false", "False"},
        {"AutoSuggest", "0", "False"},
        {"AutoSuggest", "perhaps", "True"},
        {"AllowJoinedWords", "TRUE", "True"},
        {"AllowJoinedWords", "-1", "True"},
        {"ExactMatch", "True", "True"},
        {"IgnorePureNumbers", "False", "False"},
        {"CustomDictionary", "  Mine.dic ", "Mine.dic"},
        {"CustomDictionary", "", ""}, // none chosen
    };
    for (const auto &example : cases) {
        SCOPED_TRACE((example.key + " = " + example.text).toStdString());
        // Clearing the whole group leaves only this case's key stored, so every other option loads
        // its starting value.
        settings.remove("Spelling");
        store(example.key, example.text);
        LoadSpellerSettings(spell, settings);
        EXPECT_EQ(options(spell)[example.key], example.loaded);
    }
}

TEST_F(SpellerSettingsTest, SavedOptionsLoadBackAsTheyWere)
{
    spell.setAutoSuggest(false);
    spell.setReplaceRecheck(true);
    // Set with spaces around it, but expected back trimmed, as "Mine.dic".
    spell.setCustomDictionary(" Mine.dic ");
    spell.setSuggestionsLimit(40);
    spell.setDictionaryPerformance(-2);
    spell.setSpellOptions(SpellChecker::IgnorePureNumbers, false);
    spell.setSpellOptions(SpellChecker::ExactMatch, true);
    SaveSpellerSettings(spell, settings);

    std::map<QString, QString> expected = startingValues;
    expected["AutoSuggest"] = "False";
    expected["ReplaceRecheck"] = "True";
    expected["CustomDictionary"] = "Mine.dic";
    // This checker was never loaded, so it saves an empty StandardDictionary rather than the
    // starting value that a load supplies.
    expected["StandardDictionary"] = "";
    expected["SuggestionsLimit"] = "40";
    expected["DictionaryPerformance"] = "-2";
    expected["IgnorePureNumbers"] = "False";
    expected["ExactMatch"] = "True";
    EXPECT_EQ(stored(), expected);

    // A new checker on the same folder must read back exactly the texts that were saved.
    SpellChecker restarted(folder.path());
    LoadSpellerSettings(restarted, settings);
    EXPECT_EQ(options(restarted), expected);
}

TEST_F(SpellerSettingsTest, LoadingEmptiesTheListsAndTheCounts)
{
    ScriptedWordPrompt prompt;
    // The first unknown word is ignored everywhere and the second is changed everywhere to "the".
    // The second run of "Zorblax" therefore finishes without asking.
    prompt.answer(WordAction::IgnoreAll).answer(WordAction::ChangeAll, "the");
    spell.setWordPrompt(&prompt);
    LoadSpellerSettings(spell, settings);
    EXPECT_EQ(SpellCheckRun(spell, "Zorblax teh").field, "Zorblax the");
    EXPECT_TRUE(SpellCheckRun(spell, "Zorblax").finished);
    // Three words counted: two in the first run and one in the second.
    ASSERT_EQ(spell.WordCount(), 3);

    LoadSpellerSettings(spell, settings);
    EXPECT_EQ(spell.WordCount(), 0);
    EXPECT_EQ(spell.ErrorCount(), 0);
    prompt.answer(WordAction::Ignore).answer(WordAction::Ignore);
    // After the reload both words are asked about again, so the ignore-all and change-all answers
    // were forgotten. That gives four prompts in all.
    EXPECT_EQ(SpellCheckRun(spell, "Zorblax teh").field, "Zorblax teh");
    EXPECT_EQ(prompt.words(), QStringList({"Zorblax", "teh", "Zorblax", "teh"}));
}

TEST_F(SpellerSettingsTest, DefaultsCreateTheCustomDictionaryAndAreKept)
{
    store("AutoSuggest", "False");
    store("SuggestionsLimit", "3");
    store("ExactMatch", "True");
    // A standard dictionary name unlike the starting one, to show that loading the defaults
    // replaces it as well.
    store("StandardDictionary", "xx_XX");
    LoadSpellerSettings(spell, settings);

    // The defaults overwrite both the checker and the store, and they create the custom dictionary
    // file; its status is then 0.
    loadSpellerDefaults(spell, settings);
    EXPECT_TRUE(QFile::exists(folder.filePath("Tessivo.dic")));
    EXPECT_EQ(spell.CustomDictionaryStatus(), 0);
    const std::map<QString, QString> expected = startingValues;
    EXPECT_EQ(options(spell), expected);
    EXPECT_EQ(stored(), expected);

    // The next load, which every check starts with, keeps the defaults.
    LoadSpellerSettings(spell, settings);
    EXPECT_EQ(options(spell), expected);
    spell.CheckText("teh");
    EXPECT_EQ(spell.ResultCode(), SpellChecker::Misspelled);
}

TEST_F(SpellerSettingsTest, AStoreThatCannotBeWrittenIsReported)
{
    // A folder's path cannot be written as an INI file, and saving must then throw
    // std::runtime_error.
    QSettings unwritable(folder.path(), QSettings::IniFormat); // a folder, not a file
    EXPECT_THROW(SaveSpellerSettings(spell, unwritable), std::runtime_error);
}

} // namespace
