/*
 * Drives the query name dialog through GetQueryName with scripted answers. Each test registers a
 * handler for "frmSaveAs" before calling ask, and the handler types into the dialog and presses
 * its buttons while GetQueryName waits. Messages the dialog raises are matched, in order, against
 * those queued on t.messages, and every queued one must be used. The combo box of existing names
 * holds "All Users" first, which makes it the reserved name.
 */
#include "QueryWriterTesting.h"

#include "app/queries/frmSaveAs.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ui/TestProgram.h"

#include <QLabel>
#include <QListWidget>

namespace {

class QueryNameDialog : public ::testing::Test
{
protected:
    // The first item added becomes the name CheckQueryName never gives again.
    QueryNameDialog()
    {
        for (const char *name : {"All Users", "Mine", "Team"})
            queries.addItem(name);
    }

    // The last argument, 40, becomes the text box's maximum length, as the first test checks. A
    // cancelled or refused dialog gives an empty result.
    QString ask(bool modeNew, const QString &defaultName = {})
    {
        return GetQueryName(t.program(), modeNew, "Save Query As",
                            "Please enter a name for the copy of this Query:", queries, defaultName,
                            40);
    }

    /// Types each of `names` in turn and presses OK; Cancel when the dialog is still open.
    void typeAndPressOk(const QStringList &names)
    {
        // After each OK the handler stops if the dialog has closed. A refusal keeps the dialog
        // open with the typed name selected, so the next name replaces it.
        t.dialogs.expect("frmSaveAs", [names](QDialog &dialog) {
            dialog.show();
            auto *box = dialog.findChild<QLineEdit *>("txtQueryName");
            for (const QString &name : names) {
                box->setText(name);
                dialog.findChild<QPushButton *>("cmdOK")->click();
                if (!dialog.isVisible())
                    return dialog.result();
                EXPECT_EQ(box->selectedText(), name); // selected again after a refusal
            }
            // Reached when every name was refused or no names were given, so the dialog is
            // cancelled.
            dialog.findChild<QPushButton *>("cmdCancel")->click();
            return dialog.result();
        });
    }

    QComboBox queries;
    TestProgram t;
};

TEST_F(QueryNameDialog, ShowsThePromptTheExistingNamesAndTheProposedName)
{
    t.dialogs.expect("frmSaveAs", [](QDialog &dialog) {
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), "Save Query As");
        EXPECT_EQ(dialog.findChild<QLabel *>("Label1")->text(),
                  "Please enter a name for the copy of this Query:");
        auto *names = dialog.findChild<QListWidget *>("listQueryNames");
        EXPECT_EQ(names->count(), 3);
        EXPECT_EQ(names->item(1)->text(), "Mine");
        auto *box = dialog.findChild<QLineEdit *>("txtQueryName");
        // The proposed name arrives selected, so the first keystroke replaces it.
        EXPECT_EQ(box->selectedText(), "Proposed");
        EXPECT_EQ(box->maxLength(), 40);
        auto *ok = dialog.findChild<QPushButton *>("cmdOK");
        // A name of spaces only keeps OK disabled, and the spaces around "  New one  " are trimmed
        // from the result.
        box->setText("   ");
        EXPECT_FALSE(ok->isEnabled());
        box->setText("  New one  ");
        EXPECT_TRUE(ok->isEnabled());
        ok->click();
        return dialog.result();
    });
    EXPECT_EQ(ask(false, "Proposed"), "New one");
}

// Each row gives the mode, the names typed, the messages expected with their replies and the name
// returned. In the first row, "Mine" is refused for a new query and "mine" then passes, because
// letter case counts. In the third row, answering No to the overwrite question keeps the dialog
// open for "Other".
TEST_F(QueryNameDialog, TakenNamesAreRefusedOrReplacedAfterAQuestion)
{
    const struct
    {
        bool modeNew;
        QStringList typed;
        QList<std::pair<const char *, MsgAnswer>> messages;
        const char *result;
    } cases[] = {
        {true,
         {"Mine", "mine"},
         {{"You already have a Query called: Mine", MsgAnswer::OK}},
         "mine"},
        {false,
         {"Team"},
         {{"Team\n\nThis Query already exists.  Overwrite?", MsgAnswer::Yes}},
         "Team"},
        {false,
         {"Team", "Other"},
         {{"This Query already exists.  Overwrite?", MsgAnswer::No}},
         "Other"},
        {true, {"All Users"}, {{"You must choose another name for your Query", MsgAnswer::OK}}, ""},
        {false,
         {"All Users"},
         {{"You must choose another name for your Query", MsgAnswer::OK}},
         ""},
        {true, {}, {}, ""}, // Cancel
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.join(",").toStdString());
        // The messages are queued before ask, because they are raised inside it.
        for (const auto &[text, reply] : c.messages)
            t.messages.expect(text, reply);
        typeAndPressOk(c.typed);
        EXPECT_EQ(ask(c.modeNew), c.result);
        // done confirms that every queued message was raised.
        EXPECT_TRUE(t.messages.done());
    }
}

// Closing the window rejects the dialog, so the typed "Fresh" is dropped and ask gives "".
TEST_F(QueryNameDialog, TheCloseBoxCancels)
{
    t.dialogs.expect("frmSaveAs", [](QDialog &dialog) {
        dialog.show();
        dialog.findChild<QLineEdit *>("txtQueryName")->setText("Fresh");
        dialog.close();
        return dialog.result();
    });
    EXPECT_EQ(ask(true), "");
}

} // namespace
