/*
 * Tests GetInfo, which shows the frmGetInfo dialog with a title, a prompt and a default answer,
 * writes the answer back and returns whether it was confirmed. The ask helper always passes the
 * same title, prompt and default "Column 1", with a maximum length of 50 unless told otherwise.
 * The tests cover the selected default, F1 help, the refusal of an empty answer, each way to
 * cancel, one dialog reused across calls, a label that grows for a long prompt, and the maximum
 * length, where 0 means no limit.
 */
#include "app/common/WindowHelpers.h"
#include "app/common/frmGetInfo.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ui/Keyboard.h"
#include "tests/support/ui/TestProgram.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class GetInfoDialog : public ::testing::Test
{
protected:
    static QLineEdit *answerBox(QDialog &dialog) { return dialog.findChild<QLineEdit *>("Text1"); }
    static void click(QDialog &dialog, const char *button)
    {
        dialog.findChild<QPushButton *>(button)->click();
    }

    // `answer` is both read and written; the result is GetInfo's confirmation.
    bool ask(QString &answer, int maxLength = 50)
    {
        return GetInfo(t.program(), answer, "Change Column Heading",
                       "Enter the new heading:", "Column 1", maxLength);
    }

    TestProgram t;
};

TEST_F(GetInfoDialog, TypingReplacesTheSelectedDefault)
{
    t.dialogs.expect("frmGetInfo", [](QDialog &dialog) {
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), "Change Column Heading");
        EXPECT_EQ(dialog.findChild<QLabel *>("Label1")->text(), "Enter the new heading:");
        // The whole default is selected, so the typed "Owner" replaces it instead of adding to it.
        EXPECT_EQ(answerBox(dialog)->selectedText(), "Column 1");
        EXPECT_EQ(dialog.focusWidget(), answerBox(dialog));
        QTest::keyClicks(answerBox(dialog), "Owner");
        click(dialog, "cmdOK");
        return dialog.result();
    });
    QString answer = "old";
    EXPECT_TRUE(ask(answer));
    EXPECT_EQ(answer, "Owner");
    // The dialog stays loaded after it closes, so the next question can reuse it.
    EXPECT_TRUE(IsFormLoaded(t.program(), "frmGetInfo"));
}

TEST_F(GetInfoDialog, F1ShowsTheGeneralHelp)
{
    t.dialogs.expect("frmGetInfo", [this](QDialog &dialog) {
        // The dialog must be active for the key to reach it. F1 asks for context 24, the same
        // context the help test shows for context 0.
        EXPECT_TRUE(activateForKeys(dialog));
        pressKey(dialog, Qt::Key_F1);
        EXPECT_EQ(t.help.calls, QStringList{"context 24"});
        click(dialog, "cmdCancel");
        return dialog.result();
    });
    QString answer;
    EXPECT_FALSE(ask(answer));
}

TEST_F(GetInfoDialog, OkWithAnEmptyBoxAsksAgain)
{
    // OK with an empty box shows this message with an exclamation and keeps the dialog open.
    t.messages.expect("Please enter the necessary information,\nor press cancel.");
    t.dialogs.expect("frmGetInfo", [](QDialog &dialog) {
        dialog.show();
        answerBox(dialog)->clear();
        click(dialog, "cmdOK");
        EXPECT_TRUE(dialog.isVisible()); // the dialog stays
        QTest::keyClicks(answerBox(dialog), "Approver");
        click(dialog, "cmdOK");
        EXPECT_FALSE(dialog.isVisible());
        return dialog.result();
    });
    QString answer;
    EXPECT_TRUE(ask(answer));
    EXPECT_EQ(answer, "Approver");
    EXPECT_EQ(t.messages.shown().first().icon, MsgIcon::Exclamation);
}

TEST_F(GetInfoDialog, CancelCloseAndEscapeAnswerNothing)
{
    // Cancel, the close box and Escape must each return false and leave the answer empty, even
    // though "old" went in and text was typed.
    const std::function<void(QDialog &)> cancels[] = {
        [](QDialog &dialog) { click(dialog, "cmdCancel"); },
        [](QDialog &dialog) { dialog.close(); }, // the window's close box
        [](QDialog &dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); },
    };
    for (const auto &cancel : cancels) {
        t.dialogs.expect("frmGetInfo", [&](QDialog &dialog) {
            dialog.show();
            QTest::keyClicks(answerBox(dialog), "typed");
            cancel(dialog);
            return dialog.result();
        });
        QString answer = "old";
        EXPECT_FALSE(ask(answer));
        EXPECT_EQ(answer, "");
    }
}

TEST_F(GetInfoDialog, OneDialogServesEveryQuestion)
{
    QDialog *first = nullptr;
    // The first call is accepted with OK and the default, so its answer is "Column 1".
    t.dialogs.expect("frmGetInfo", [&](QDialog &dialog) {
        first = &dialog;
        click(dialog, "cmdOK");
        return dialog.result();
    });
    // An earlier answer never decides a later question: a dialog that ends without a button
    // counts as cancelled.
    t.dialogs.expect("frmGetInfo", [&](QDialog &dialog) {
        // The same QDialog object serves the second call.
        EXPECT_EQ(&dialog, first);
        return int(QDialog::Accepted);
    });
    QString answer;
    EXPECT_TRUE(ask(answer));
    EXPECT_EQ(answer, "Column 1");
    EXPECT_FALSE(ask(answer));
}

TEST_F(GetInfoDialog, ALongerPromptIsShownWhole)
{
    // The one dialog, first made for a short prompt, grows for a longer one.
    for (const QString prompt :
         {"Please enter the copy number for this manual release.",
          "This copy number has already been released.  Please enter a new copy number"}) {
        SCOPED_TRACE(prompt.toStdString());
        t.dialogs.expect("frmGetInfo", [&](QDialog &dialog) {
            dialog.show();
            const auto *label = dialog.findChild<QLabel *>("Label1");
            EXPECT_EQ(label->text(), prompt);
            EXPECT_GE(label->height(), label->heightForWidth(label->width()));
            EXPECT_TRUE(label->geometry().bottom() < answerBox(dialog)->geometry().top());
            return int(QDialog::Rejected);
        });
        QString answer;
        // The title differs from ask's, and the result is not needed here.
        GetInfo(t.program(), answer, "Edit Copy Number", prompt, "0001", 50);
    }
}

TEST_F(GetInfoDialog, TheAnswerKeepsItsMaximumLength)
{
    t.dialogs.expect("frmGetInfo", [](QDialog &dialog) {
        answerBox(dialog)->clear();
        // The 51st character is refused by the box, so the answer is 50 characters long.
        QTest::keyClicks(answerBox(dialog), QString(51, u'x'));
        click(dialog, "cmdOK");
        return dialog.result();
    });
    t.dialogs.expect("frmGetInfo", [](QDialog &dialog) {
        // The second dialog still has its default selected, so the typed text replaces it, and a
        // limit of 0 keeps all 60 characters.
        QTest::keyClicks(answerBox(dialog), QString(60, u'y')); // 0: no limit
        click(dialog, "cmdOK");
        return dialog.result();
    });
    QString answer;
    EXPECT_TRUE(ask(answer, 50));
    EXPECT_EQ(answer, QString(50, u'x'));
    EXPECT_TRUE(ask(answer, 0));
    EXPECT_EQ(answer.size(), 60);
}

} // namespace
