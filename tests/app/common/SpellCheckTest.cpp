/*
 * Tests SpellCheckForm, which walks a window's checkable text fields in tab order and shows a word
 * dialog for each misspelling. It also tests the spelling options dialog and the defaults kept
 * under the Spelling settings. RecordWindow holds a misspelling both in controls the check must
 * skip and in the four it must visit. The fixture's word() scripts one answer to the next word
 * dialog and records the word that dialog showed. Each test then compares the words asked about,
 * the fields' texts and the messages with what it expects.
 */
#include "app/common/SpellCheck.h"
#include "platform/ui/NullableDateEdit.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ui/TestProgram.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

/// A record window with one misspelled word in each of its text boxes and combo boxes, of
/// which only txtTitle, txtNotes, cmbKind and txtOther (on the tab behind) are checked, in
/// that (tab) order.
class RecordWindow : public QWidget
{
public:
    RecordWindow()
    {
        auto *layout = new QVBoxLayout(this);
        // The helper names the control, adds it to the layout and returns it, so the control can
        // be set up in the same statement.
        const auto add = [&](auto *control, const char *name) {
            control->setObjectName(QString::fromLatin1(name));
            layout->addWidget(control);
            return control;
        };
        txtTitle = add(new QLineEdit("Teh recieve title"), "txtTitle");
        cmbKind = add(new QComboBox, "cmbKind");
        cmbKind->setEditable(true);
        cmbKind->setEditText("wierd kind");
        auto *list = add(new QComboBox, "cmbList"); // a drop-down list
        list->addItem("seperate");
        // The hidden, disabled, read-only and password fields each give one reason for a field to
        // be skipped.
        add(new QLineEdit("occured"), "txtHidden")->hide();
        add(new QLineEdit("definately"), "txtDisabled")->setEnabled(false);
        add(new QLineEdit("accomodate"), "txtLocked")->setReadOnly(true);
        add(new QLineEdit("tommorow"), "txtPassword")->setEchoMode(QLineEdit::Password);
        // The date edit and the line edit inside the toolbar are not checked either.
        add(new NullableDateEdit, "txtDate");
        auto *tools = add(new QToolBar, "barMain");
        tools->addWidget(new QLineEdit("arguement"));

        auto *tabs = add(new QTabWidget, "SSTab1");
        txtNotes = new QPlainTextEdit("Notes untill\nnow");
        tabs->addTab(txtNotes, "General");
        txtOther = new QLineEdit("goverment");
        // txtOther sits on the tab that is not shown, yet it is checked, so being behind a tab
        // does not count as hidden.
        tabs->addTab(txtOther, "Other");
        // The tab order puts txtNotes before cmbKind, although cmbKind comes first in the layout,
        // so the expected words show that the check follows tab order.
        setTabOrder(txtTitle, txtNotes);
        setTabOrder(txtNotes, cmbKind);
        setTabOrder(cmbKind, txtOther);
    }

    QLineEdit *txtTitle;
    QComboBox *cmbKind;
    QPlainTextEdit *txtNotes;
    QLineEdit *txtOther;
};

class SpellCheckTest : public testing::Test
{
protected:
    // The window is shown so that each control's visibility is real; txtHidden stays hidden.
    SpellCheckTest() { window.show(); }

    /// Expects the word dialog, notes the word it asks about and presses `button`, after
    /// putting `replacement` in as the text to change to when it is given.
    void word(const char *button, const QString &replacement = {})
    {
        // The handler runs later, when the dialog opens, so it captures button and replacement by
        // value.
        t.dialogs.expect("SpellWordDialog", [this, button, replacement](QDialog &dialog) {
            static const QRegularExpression marked("<font color=\"#c00000\">(.*)</font>");
            // The word asked about is the part of the context label wrapped in the font tag.
            words.append(marked.match(dialog.findChild<QLabel *>("context")->text()).captured(1));
            if (!replacement.isEmpty())
                dialog.findChild<QLineEdit *>("changeTo")->setText(replacement);
            dialog.findChild<QPushButton *>(button)->click();
            return dialog.result();
        });
    }

    QString stored(const QString &key) { return t.program().getSetting("Spelling", key); }

    TestProgram t;
    RecordWindow window;
    QStringList words;
};

TEST_F(SpellCheckTest, ChecksTheShownEnabledFieldsInTabOrder)
{
    word("change", "The");
    t.dialogs.expect("SpellWordDialog", [this](QDialog &dialog) {
        EXPECT_EQ(window.txtTitle->selectedText(), "recieve"); // the word is selected
        dialog.findChild<QLineEdit *>("changeTo")->setText("receive");
        dialog.findChild<QPushButton *>("change")->click();
        return dialog.result();
    });
    word("ignore");
    word("change", "weird");
    word("ignore");
    t.messages.expect("Spell Check Operation Complete");

    SpellCheckForm(t.program(), &window);

    EXPECT_EQ(words, QStringList({"Teh", "untill", "wierd", "goverment"}));
    EXPECT_EQ(window.txtTitle->text(), "The receive title");
    EXPECT_EQ(window.cmbKind->currentText(), "weird kind");
    EXPECT_EQ(t.messages.shown().last().icon, MsgIcon::Information);
    EXPECT_EQ(stored("StandardDictionary"), "american.vtd"); // the options are saved
    // One undo brings back only the second change to the title, so each replacement is its own
    // undo step.
    window.txtTitle->undo();
    EXPECT_EQ(window.txtTitle->text(), "The recieve title"); // each change can be undone
}

TEST_F(SpellCheckTest, CancelEndsTheWholeCheck)
{
    word("ignore");
    // Cancel on the second word stops the check with nothing changed, yet the completion message
    // still comes.
    word("cancel");
    t.messages.expect("Spell Check Operation Complete");

    SpellCheckForm(t.program(), &window);

    EXPECT_EQ(words, QStringList({"Teh", "recieve"}));
    EXPECT_EQ(window.txtTitle->text(), "Teh recieve title");
}

TEST_F(SpellCheckTest, ASelectionIsCheckedFirst)
{
    const QString question = "Tessivo has finished checking the selection.\n\nWould you also "
                             "like to spellcheck the other fields on this form?";
    for (const MsgAnswer answer : {MsgAnswer::No, MsgAnswer::Yes}) {
        SCOPED_TRACE(answer == MsgAnswer::Yes ? "Yes" : "No");
        words.clear();
        window.txtTitle->setText("Teh recieve title");
        window.txtTitle->setFocus();
        // Only the selected text is checked first. After the question, No ends the check, while
        // Yes starts again from the start of the first field, where Teh is asked about and
        // cancelled.
        window.txtTitle->setSelection(4, 13); // "recieve title"
        word("change", "receive");
        t.messages.expect(question, answer);
        if (answer == MsgAnswer::Yes)
            word("cancel"); // the first field, from its start
        t.messages.expect("Spell Check Operation Complete");

        SpellCheckForm(t.program(), &window);

        EXPECT_EQ(words, answer == MsgAnswer::Yes ? QStringList({"recieve", "Teh"})
                                                  : QStringList({"recieve"}));
        EXPECT_EQ(window.txtTitle->text(), "Teh receive title");
        // The message before the completion notice is the question, and it is shown with the
        // information icon.
        EXPECT_EQ(t.messages.shown().at(t.messages.shown().size() - 2).icon, MsgIcon::Information);
    }
}

TEST_F(SpellCheckTest, AMissingDictionaryIsToldOnce)
{
    // A dictionary name with no dictionary behind it gives one exclamation message naming it, with
    // no word dialog and no change to the text.
    t.program().saveSetting("Spelling", "StandardDictionary", "xx_XX");
    t.messages.expect("The spelling could not be checked.");

    SpellCheckForm(t.program(), &window);

    EXPECT_TRUE(t.messages.shown().last().text.contains("xx_XX"));
    EXPECT_EQ(t.messages.shown().last().icon, MsgIcon::Exclamation);
    EXPECT_EQ(window.txtTitle->text(), "Teh recieve title");
}

TEST_F(SpellCheckTest, AWordThatCannotBeAddedIsToldAndTheCheckGoesOn)
{
    // The custom dictionary would lie inside a file, so that no word can be written to it.
    QTemporaryDir folder;
    QFile blocker(folder.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    t.program().saveSetting("Spelling", "CustomDictionary", blocker.fileName() + "/Tessivo.dic");
    word("add");
    // This second dialog for Teh is not recorded in words, so Teh appears there once. The dialog
    // shows the notice, has Add disabled, and the word is changed.
    t.dialogs.expect("SpellWordDialog", [this](QDialog &dialog) {
        const auto *notice = dialog.findChild<QLabel *>("notice");
        EXPECT_TRUE(notice && notice->isVisibleTo(&dialog) &&
                    notice->text().contains("\"Teh\" could not be added"));
        EXPECT_FALSE(dialog.findChild<QPushButton *>("add")->isEnabled());
        dialog.findChild<QLineEdit *>("changeTo")->setText("The");
        dialog.findChild<QPushButton *>("change")->click();
        return dialog.result();
    });
    word("ignore");
    word("ignore");
    word("ignore");
    word("ignore");
    t.messages.expect("Spell Check Operation Complete");

    SpellCheckForm(t.program(), &window);

    EXPECT_EQ(words, QStringList({"Teh", "recieve", "untill", "wierd", "goverment"}));
    EXPECT_EQ(window.txtTitle->text(), "The recieve title");
}

TEST_F(SpellCheckTest, OptionsAreStoredWhenTheDialogCloses)
{
    t.dialogs.expect("SpellOptionsDialog", [](QDialog &dialog) {
        dialog.findChild<QCheckBox *>("IgnoreFullCaps")->setChecked(false);
        dialog.findChild<QCheckBox *>("ExactMatch")->setChecked(true);
        // Accepting the dialog writes the two boxes as the texts True and False.
        dialog.accept();
        return dialog.result();
    });
    ShowSpellerOptions(t.program(), &window);
    EXPECT_EQ(stored("IgnoreFullCaps"), "False");
    EXPECT_EQ(stored("ExactMatch"), "True");

    // Reset Defaults.
    loadSpellerDefaults(t.program());
    // loadSpellerDefaults writes the defaults back, these two options and the custom dictionary
    // name among them.
    EXPECT_EQ(stored("IgnoreFullCaps"), "True");
    EXPECT_EQ(stored("ExactMatch"), "False");
    EXPECT_EQ(stored("CustomDictionary"), "Tessivo.dic");
}

} // namespace
