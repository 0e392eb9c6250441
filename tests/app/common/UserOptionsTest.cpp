/*
 * Tests the user preferences dialog that ShowUserOptions opens. It reads a string of "1" and "0"
 * characters from the single profile row, shows it as five check boxes and a pair of option
 * buttons, and writes it back only on OK. The fixture logs a test program into a test database and
 * reads or writes that row directly. Each case sets the stored value, scripts the dialog through
 * t.dialogs before ShowUserOptions runs, and then checks the table and the open session. Static
 * helpers find the controls by object name and condense their state into one short string for
 * comparison.
 */
#include "app/common/Openers.h"
#include "app/common/frmUserOptions.h"
#include "dataserver/vuvIVU.h"
#include "platform/data/DataError.h"
#include "platform/data/Value.h"
#include "platform/ui/AccessKeys.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/ui/Keyboard.h"
#include "tests/support/ui/TestProgram.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

class UserOptionsDialog : public testing::Test
{
protected:
    // Logging in gives the program an open session, which ShowUserOptions needs;
    // NeedsAnOpenDatabase shows the throw without one.
    UserOptionsDialog() { t.login(database.connectionString()); }

    QVariant stored() const
    {
        return database.scalar("SELECT UserOptions FROM ZADProfiles"); // Admin's, the only one
    }
    void store(const QVariant &options) const
    {
        database.execute("UPDATE ZADProfiles SET UserOptions = ?", {options});
    }

    /// The check boxes as "1"/"0" and the option chosen, 0 or 1 ("-" for none).
    static QString shown(QDialog &dialog)
    {
        QString boxes;
        // The five boxes, chkOptions_0 to chkOptions_4, give the first five characters, in that
        // order.
        for (int i = 0; i < 5; ++i)
            boxes += box(dialog, i)->isChecked() ? "1" : "0";
        for (int i = 0; i < 2; ++i) {
            if (option(dialog, i)->isChecked())
                return boxes + " " + QString::number(i);
        }
        return boxes + " -";
    }
    static QCheckBox *box(QDialog &dialog, int i)
    {
        return dialog.findChild<QCheckBox *>(QStringLiteral("chkOptions_%1").arg(i));
    }
    static QRadioButton *option(QDialog &dialog, int i)
    {
        return dialog.findChild<QRadioButton *>(QStringLiteral("Option1_%1").arg(i));
    }
    // Returns the dialog's result right after the click, so a handler can end with it and pass on
    // the result the button set; the named button must exist.
    static int click(QDialog &dialog, const char *name)
    {
        dialog.findChild<QPushButton *>(name)->click();
        return dialog.result();
    }

    // Declared before t, so the database is built first and outlives the program's session, which
    // is destroyed first.
    TestDatabase database;
    TestProgram t;
};

// The cases show the layout of the stored string: five box characters, then one for option 0 and
// one for option 1. So "0000001" shows option 1, and box 4 plus option 0 stores "0000110". On OK
// the string is always seven characters: "101" is padded to "1010001" with option 1 chosen, and an
// eight-character value is cut to seven.
TEST_F(UserOptionsDialog, ShowsTheStoredOptionsAndStoresSevenCharactersOnOk)
{
    const struct
    {
        QVariant before;
        const char *shown;
        std::function<void(QDialog &)> change;
        const char *after;
    } cases[] = {
        {QVariant(), "11111 0", {}, "1111110"}, // never chosen
        {"0000001", "00000 1", {}, "0000001"},
        {"101", "10100 1", {}, "1010001"}, // missing characters are off
        {"11111111", "11111 0", {}, "1111110"},
        {"0000001", "00000 1",
         [](QDialog &dialog) {
             box(dialog, 4)->click();
             option(dialog, 0)->click();
         },
         "0000110"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.before.toString().toStdString());
        // Each case overwrites the row, so no case depends on what an earlier one stored.
        store(c.before);
        // The handler is registered before ShowUserOptions opens the dialog and drives it in place
        // of the user; what it returns is the result the dialog ends with.
        t.dialogs.expect("frmUserOptions", [&](QDialog &dialog) {
            dialog.show();
            // It opens on its first field, not on OK.
            EXPECT_EQ(dialog.focusWidget(), box(dialog, 0));
            EXPECT_EQ(shown(dialog), c.shown);
            // Only the last case changes anything; the others press OK on what was loaded, which
            // still rewrites the stored string in its seven-character form.
            if (c.change)
                c.change(dialog);
            return click(dialog, "cmdOK");
        });
        ShowUserOptions(t.program());
        EXPECT_EQ(stored(), QVariant(c.after));
    }
    // These are read after the last case stored "0000110", so they show that OK updates the open
    // session as well as the table.
    EXPECT_TRUE(t.program().oZAD->UserOption(uoPromptToAddNewKeyword));
    EXPECT_TRUE(t.program().oZAD->UserOption(uoVerifyDelete));
    EXPECT_FALSE(t.program().oZAD->UserOption(uoUseNewDocumentWizard));
}

TEST_F(UserOptionsDialog, AUserWhoNeverChoseWorksWithTheOptionsTheDialogShows)
{
    // A null column stands for a user who has never opened the dialog.
    store(QVariant());
    t.dialogs.expect("frmUserOptions", [](QDialog &dialog) {
        dialog.show();
        EXPECT_EQ(shown(dialog), "11111 0");
        // Cancel is pressed, so whatever the session reports below comes from its handling of a
        // null value, not from anything the dialog wrote.
        return click(dialog, "cmdCancel");
    });
    ShowUserOptions(t.program());

    const vuvIVU &session = *t.program().oZAD;
    // Everything but auto-add is on, as "11111 0" shows: all five boxes checked and option 0
    // chosen over option 1, whose caption is about adding new words automatically.
    for (const eUserOption on : {uoUseNewDocumentWizard, uoUseNewManualWizard, uoUseNewUserWizard,
                                 uoUseNewRevisionWizard, uoVerifyDelete, uoPromptToAddNewKeyword})
        EXPECT_TRUE(session.UserOption(on)) << on;
    EXPECT_FALSE(session.UserOption(uoAutoAddNewKeyword));
    // A deletion is asked about, as "Verify all delete operations" shows.
    t.messages.expect("Delete it?", MsgAnswer::No);
    EXPECT_FALSE(ConfirmDelete(t.program(), "Delete it?"));
    EXPECT_TRUE(t.messages.done());
    EXPECT_TRUE(isNull(stored())); // nothing is written for the user
}

TEST_F(UserOptionsDialog, CancelStoresNothing)
{
    // Both the Cancel button and the close box must leave the row as it was, even after changes
    // made in the dialog.
    const std::function<void(QDialog &)> cancels[] = {
        [](QDialog &dialog) { click(dialog, "cmdCancel"); },
        [](QDialog &dialog) { dialog.close(); },
    };
    for (const auto &cancel : cancels) {
        store("0000001");
        t.dialogs.expect("frmUserOptions", [&](QDialog &dialog) {
            dialog.show();
            box(dialog, 0)->click();
            option(dialog, 0)->click();
            cancel(dialog);
            // Returns whatever result the cancel left rather than a fixed value, so a cancel path
            // that accepted the dialog would show in the stored row.
            return dialog.result();
        });
        ShowUserOptions(t.program());
        EXPECT_EQ(stored(), QVariant("0000001"));
    }
}

TEST_F(UserOptionsDialog, HasOneGeneralTabAndHelp)
{
    t.dialogs.expect("frmUserOptions", [](QDialog &dialog) {
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), "User Preferences");
        auto *tabs = dialog.findChild<QTabWidget *>("SSTab1");
        EXPECT_EQ(tabs->count(), 1);
        EXPECT_EQ(tabs->tabText(0), "General");
        EXPECT_EQ(option(dialog, 1)->text(), "&Automattically add new words to the validated "
                                             "text fields when I enter them.");
        // The help button has no caption; pressing it must keep the dialog open and issue one help
        // request, which is checked against t.help.calls once the dialog has closed.
        EXPECT_TRUE(dialog.findChild<QPushButton *>("cmdTips")->text().isEmpty());
        click(dialog, "cmdTips");
        EXPECT_TRUE(dialog.isVisible());
        return click(dialog, "cmdCancel");
    });
    ShowUserOptions(t.program());
    EXPECT_EQ(t.help.calls, QStringList({"context 76"}));
}

TEST_F(UserOptionsDialog, EachChoiceIsReachedByALetterOfItsOwn)
{
    t.dialogs.expect("frmUserOptions", [](QDialog &dialog) {
        // The access keys below are only pressed once the dialog reports it is ready for key
        // presses.
        EXPECT_TRUE(activateForKeys(dialog));
        QList<QAbstractButton *> choices;
        for (int i = 0; i < 5; ++i)
            choices << box(dialog, i);
        choices << option(dialog, 0) << option(dialog, 1);
        QSet<QChar> letters;
        for (QAbstractButton *choice : choices) {
            // Each of the seven choices must carry an access key, and no two may share a letter; a
            // clash is reported with the caption that repeats it.
            const QChar letter = accessKeyOf(choice->text());
            EXPECT_FALSE(letter.isNull()) << choice->text().toStdString();
            EXPECT_FALSE(letters.contains(letter)) << choice->text().toStdString();
            letters << letter;
        }
        const QString before = shown(dialog);
        // choices[4] is box 4 and choices[6] is option 1.
        for (QAbstractButton *choice : {choices[4], choices[6]})
            pressAccessKey(dialog, Qt::Key(accessKeyOf(choice->text()).unicode()));
        QString expected = before;
        // Index 4 of the shown string is box 4, toggled whichever way it started. Index 6 is the
        // option digit after the space, which is "1" once option 1's key is pressed.
        expected[4] = before[4] == u'1' ? u'0' : u'1';
        expected[6] = u'1'; // words added at once
        EXPECT_EQ(shown(dialog), expected);
        return click(dialog, "cmdCancel");
    });
    ShowUserOptions(t.program());
}

TEST_F(UserOptionsDialog, NeedsAnOpenDatabase)
{
    // Without a session there is no database to read, and ShowUserOptions throws DataError rather
    // than showing the dialog.
    t.program().oZAD.reset();
    EXPECT_THROW(ShowUserOptions(t.program()), DataError);
}

} // namespace
