/*
 * Drives the spelling dialogs through ScriptedDialogs. Each test queues handlers by dialog class
 * name, then runs a spell check or the options editor; each handler finds the dialog's widgets by
 * object name, checks or sets them and returns the dialog's result. The fixture routes the
 * checker's word prompts through a SpellWordPrompt bound to the same scripted dialogs, so the
 * queued handlers must match the order in which the checker opens dialogs. Outcomes are then read
 * from the SpellCheckRun's field and codes, from the custom dictionary file and from the settings
 * file.
 */
#include "platform/spell/SpellChecker.h"
#include "platform/spell/SpellerSettings.h"
#include "platform/ui/SpellOptionsDialog.h"
#include "platform/ui/SpellWordPrompt.h"
#include "tests/platform/spell/SpellCheckRun.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ui/ScriptedDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Finds a child by object name and records a failure that names it when none is found; the pointer
// is returned either way.
template <class T> T *child(QDialog &dialog, const char *name)
{
    T *found = dialog.findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

/// Clicks the button `name` of the dialog and gives the result it ended with.
int click(QDialog &dialog, const char *name)
{
    child<QPushButton>(dialog, name)->click();
    // Read straight after the click, so it holds whatever result the button's handler set;
    // handlers return it as the dialog's outcome.
    return dialog.result();
}

QStringList items(QListWidget *list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts.append(list->item(row)->text());
    return texts;
}

class SpellDialogsTest : public testing::Test
{
protected:
    SpellDialogsTest()
    {
        spell.setStandardDictionary("american.vtd");
        spell.setWordPrompt(&prompt);
    }

    // Members are built in declaration order: the folder must exist before the checker takes its
    // path, and the scripted dialogs before the prompt that holds them.
    QTemporaryDir folder;
    SpellChecker spell{folder.path()};
    ScriptedDialogs dialogs;
    SpellWordPrompt prompt{dialogs};
};

TEST_F(SpellDialogsTest, WordDialogChangesChangesAllAndAdds)
{
    spell.setCustomDictionary("Tessivo.dic");
    dialogs
        .expect("SpellWordDialog",
                [](QDialog &dialog) {
                    EXPECT_EQ(dialog.windowTitle(), "Spelling");
                    // The context label is rich text: the word in question is bold and dark red,
                    // and the ampersand of the field is escaped as &amp;.
                    EXPECT_EQ(child<QLabel>(dialog, "context")->text(),
                              "We <b><font color=\"#c00000\">recieve</font></b> teh letter "
                              "from Zorblax &amp; Co. teh end");
                    auto *suggestions = child<QListWidget>(dialog, "suggestions");
                    const QStringList offered = items(suggestions);
                    EXPECT_TRUE(offered.contains("receive"));
                    // Change To starts out as the first suggestion, and choosing a row copies that
                    // suggestion into it.
                    EXPECT_EQ(child<QLineEdit>(dialog, "changeTo")->text(), offered.value(0));
                    suggestions->setCurrentRow(int(offered.indexOf("receive")));
                    EXPECT_EQ(child<QLineEdit>(dialog, "changeTo")->text(), "receive");
                    return click(dialog, "change");
                })
        .expect("SpellWordDialog",
                [](QDialog &dialog) {
                    auto *changeTo = child<QLineEdit>(dialog, "changeTo");
                    changeTo->clear();
                    QTest::keyClicks(changeTo, "the");
                    // Change All also replaces the second 'teh', so the third prompt is for
                    // Zorblax rather than for another 'teh'.
                    return click(dialog, "changeAll");
                })
        .expect("SpellWordDialog", [](QDialog &dialog) {
            EXPECT_TRUE(child<QPushButton>(dialog, "add")->isEnabled());
            return click(dialog, "add");
        });

    const SpellCheckRun run(spell, "We recieve teh letter from Zorblax & Co. teh end");

    EXPECT_TRUE(run.finished);
    EXPECT_EQ(run.field, "We receive the letter from Zorblax & Co. the end");
    QFile words(folder.filePath("Tessivo.dic"));
    ASSERT_TRUE(words.open(QIODevice::ReadOnly));
    // Add appends the word and a newline to the custom dictionary file in the checker's folder.
    EXPECT_EQ(words.readAll(), "Zorblax\n");
}

TEST_F(SpellDialogsTest, WordDialogIgnoresAndCancels)
{
    dialogs.expect("SpellWordDialog", [](QDialog &dialog) { return click(dialog, "ignore"); })
        .expect("SpellWordDialog", [](QDialog &dialog) {
            auto *add = child<QPushButton>(dialog, "add");
            // No custom dictionary is set in this test, so Add is disabled and its tooltip is not
            // empty.
            EXPECT_FALSE(add->isEnabled());
            EXPECT_FALSE(add->toolTip().isEmpty());
            return click(dialog, "cancel");
        });

    const SpellCheckRun run(spell, "teh Zorblax teh");

    // Cancel leaves the field exactly as given, with the earlier 'teh' ignored rather than
    // changed.
    EXPECT_EQ(run.codes.last(), SpellChecker::Cancelled);
    EXPECT_EQ(run.field, "teh Zorblax teh");
}

TEST_F(SpellDialogsTest, WordDialogSuggestsOnRequestWithoutAutoSuggest)
{
    spell.setAutoSuggest(false);
    dialogs.expect("SpellWordDialog", [](QDialog &dialog) {
        auto *suggestions = child<QListWidget>(dialog, "suggestions");
        auto *changeTo = child<QLineEdit>(dialog, "changeTo");
        EXPECT_EQ(suggestions->count(), 0);
        EXPECT_EQ(changeTo->text(), "teh");
        // Nothing to change to yet: Enter passes the word.
        EXPECT_FALSE(child<QPushButton>(dialog, "change")->isEnabled());
        EXPECT_TRUE(child<QPushButton>(dialog, "ignore")->isDefault());

        // With AutoSuggest off, the list fills only when Suggest is pressed, and it suggests for
        // the current Change To text.
        child<QPushButton>(dialog, "suggest")->click();
        EXPECT_TRUE(items(suggestions).contains("the"));
        changeTo->setText("zzxqv");
        child<QPushButton>(dialog, "suggest")->click();
        EXPECT_EQ(items(suggestions), QStringList({"(no suggestions)"}));
        // A word with no suggestions gets one placeholder row with no flags, so it cannot be
        // selected or enabled.
        EXPECT_EQ(suggestions->item(0)->flags(), Qt::NoItemFlags);

        suggestions->setCurrentRow(0);
        // Making the placeholder current does not copy its text into Change To.
        EXPECT_EQ(changeTo->text(), "zzxqv");
        changeTo->setText("the");
        // Once Change To holds a different word, Change becomes the default button instead of
        // Ignore.
        EXPECT_TRUE(child<QPushButton>(dialog, "change")->isDefault());
        return click(dialog, "change");
    });

    EXPECT_EQ(SpellCheckRun(spell, "teh end").field, "the end");
}

TEST_F(SpellDialogsTest, OptionsDialogShowsAndGivesTheOptions)
{
    QSettings settings(folder.filePath("Tessivo.ini"), QSettings::IniFormat);
    LoadSpellerSettings(spell, settings);

    // A plain Rejected result makes edit return false, and the checker's options stay as they
    // were, so AutoSuggest is still on.
    dialogs.expect("SpellOptionsDialog", QDialog::Rejected)
        .expect("SpellOptionsDialog", [](QDialog &dialog) {
            EXPECT_TRUE(child<QCheckBox>(dialog, "IgnoreFullCaps")->isChecked());
            EXPECT_TRUE(child<QCheckBox>(dialog, "IgnorePureNumbers")->isChecked());
            EXPECT_FALSE(child<QCheckBox>(dialog, "ExactMatch")->isChecked());
            EXPECT_EQ(child<QComboBox>(dialog, "StandardDictionary")->currentText(),
                      "american.vtd");
            child<QCheckBox>(dialog, "ExactMatch")->setChecked(true);
            child<QCheckBox>(dialog, "AutoSuggest")->setChecked(false);
            child<QCheckBox>(dialog, "IgnorePureNumbers")->setChecked(false);
            child<QSpinBox>(dialog, "SuggestionsLimit")->setValue(10);
            child<QLineEdit>(dialog, "CustomDictionary")->setText("Mine.dic");
            return int(QDialog::Accepted);
        });

    EXPECT_FALSE(SpellOptionsDialog::edit(dialogs, spell));
    EXPECT_TRUE(spell.AutoSuggest());
    EXPECT_TRUE(SpellOptionsDialog::edit(dialogs, spell));
    SaveSpellerSettings(spell, settings);

    EXPECT_EQ(spell.SpellOptions(), SpellChecker::ExactMatch);
    // The settings keep the name as typed, while the checker resolves it against its folder.
    EXPECT_EQ(spell.customDictionaryPath(), folder.filePath("Mine.dic"));
    settings.beginGroup("Spelling");
    // Booleans are stored under the Spelling group as the strings True and False.
    EXPECT_EQ(settings.value("ExactMatch").toString(), "True");
    EXPECT_EQ(settings.value("AutoSuggest").toString(), "False");
    EXPECT_EQ(settings.value("IgnorePureNumbers").toString(), "False");
    EXPECT_EQ(settings.value("SuggestionsLimit").toString(), "10");
    EXPECT_EQ(settings.value("CustomDictionary").toString(), "Mine.dic");
}

TEST_F(SpellDialogsTest, OptionsDialogKeepsAStoredDictionaryThatIsNotInstalled)
{
    spell.setStandardDictionary("xx_XX");
    SpellOptionsDialog dialog(spell);
    auto *standard = dialog.findChild<QComboBox *>("StandardDictionary");
    ASSERT_NE(standard, nullptr);
    EXPECT_EQ(standard->itemText(0), "american.vtd");
    // A stored dictionary that is not installed is still shown as current, while the installed one
    // stays first in the list.
    EXPECT_EQ(standard->currentText(), "xx_XX");
}

} // namespace
