/*
 * Tests the change-password dialog opened by ShowChangePassword for Ann, whose only right is to
 * change her own password. open() registers a script that runs on the frmChangePassword dialog and
 * then calls the opener; enter() fills both boxes and clicks OK. logsIn() checks the stored result
 * by logging in with a fresh session.
 */
#include "app/common/Openers.h"
#include "outside/redoda/LoginProfile.h"
#include "tests/app/users/UsersFixture.h"

#include <QLabel>

namespace {

/// The password dialog of a user who may change their own password.
class ChangePassword : public UsersFixture
{
protected:
    void SetUp() override
    {
        addUser("Ann", {urEditOwnUserPassword});
        loginAs("Ann");
    }

    /// Opens the dialog and runs `script` on it.
    void open(const std::function<void(QDialog &)> &script)
    {
        // The script is captured by reference, which holds because open() returns only after
        // ShowChangePassword.
        t.dialogs.expect("frmChangePassword", [&script](QDialog &dialog) {
            dialog.show();
            script(dialog);
            // The dialog's result is returned as the outcome of the modal run.
            return dialog.result();
        });
        ShowChangePassword(program());
    }
    static void enter(QDialog &dialog, const QString &password, const QString &confirm)
    {
        type(dialog, "txtPassword", password);
        type(dialog, "txtConfirm", confirm);
        click(dialog, "cmdOK");
    }
    bool logsIn(const QString &password) const
    {
        vuvIVU session;
        // A DataError from Login means the password was refused; other exceptions still reach the
        // test.
        try {
            session.Login("Ann", password, db.connectionString());
            return true;
        } catch (const DataError &) {
            return false;
        }
    }
};

TEST_F(ChangePassword, TheNewPasswordLogsInAndTheOldOneNoLonger)
{
    open([](QDialog &dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Change Password");
        EXPECT_EQ(child<QLabel>(dialog, "lblUserName")->text(), "Ann");
        EXPECT_EQ(child<QLineEdit>(dialog, "txtPassword")->echoMode(), QLineEdit::Password);
        EXPECT_EQ(child<QLineEdit>(dialog, "txtConfirm")->echoMode(), QLineEdit::Password);
        // The password is typed with spaces around it and the confirmation without; they match
        // after trimming, and the trimmed text is what logs in.
        enter(dialog, " n3w pass ", "n3w pass");
        EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_TRUE(logsIn("n3w pass"));
    EXPECT_FALSE(logsIn(""));
    EXPECT_FALSE(logsIn(" n3w pass "));
    // The stored column does not hold the password as typed.
    EXPECT_NE(db.scalar("SELECT Password FROM Users WHERE UserName = 'Ann'").toString(),
              "n3w pass");
}

TEST_F(ChangePassword, MismatchesAndAnEmptyPasswordKeepTheDialog)
{
    // Three messages, in this order: the mismatch, then the two warnings about an empty password.
    t.messages.expect("Your password does not match your confirming password")
        .expect("No Password Specified\n\nThis may create a security risk.", MsgAnswer::No)
        .expect("ARE YOU SURE you wish to have no password?", MsgAnswer::Yes);
    t.dialogs.expect("frmChangePassword", [this](QDialog &dialog) {
        dialog.show();
        enter(dialog, " a ", "b");
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(child<QLineEdit>(dialog, "txtPassword")->text(), "a"); // trimmed in the box
        // An empty box and one of spaces match after trimming, which leads to the empty password
        // warning; answering No keeps the dialog open.
        enter(dialog, "", "  ");
        EXPECT_TRUE(dialog.isVisible());
        // Default button 1 is the No button, as the comment on this line states.
        EXPECT_EQ(t.messages.shown().last().defaultButton, 1); // No
        EXPECT_EQ(t.messages.shown().last().icon, MsgIcon::Question);
        EXPECT_TRUE(logsIn(""));
        // A password is stored directly, so the final login with "" shows that the Yes answer
        // stored an empty password.
        db.execute("UPDATE Users SET Password = 'x' WHERE UserName = 'Ann'"); // some password
        EXPECT_FALSE(logsIn(""));
        click(dialog, "cmdOK"); // yes, none
        return dialog.result();
    });
    ShowChangePassword(program());
    EXPECT_TRUE(logsIn(""));
}

TEST_F(ChangePassword, CancelAndRefusals)
{
    open([](QDialog &dialog) {
        type(dialog, "txtPassword", "other");
        click(dialog, "cmdCancel");
    });
    EXPECT_TRUE(logsIn(""));

    // Refused by the user server (the right went meanwhile): shown, and the dialog closes
    // with the old password kept.
    t.messages.expect("You do not have the right to change this password.");
    open([this](QDialog &dialog) {
        // The group's rights are emptied while the dialog is open, so the refusal comes on OK, not
        // on opening.
        db.execute("UPDATE ZADGroups SET Access = ? WHERE GroupName = 'Ann group'",
                   {TestDatabase::accessString({})});
        enter(dialog, "other", "other");
        EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_EQ(t.messages.shown().last().icon, MsgIcon::Exclamation);
    EXPECT_TRUE(logsIn(""));

    // Without the right the dialog does not open.
    EXPECT_EQ(dataErrorOf([&] { ShowChangePassword(program()); }).number(),
              LoginProfile::AccessDenied);
}

} // namespace
