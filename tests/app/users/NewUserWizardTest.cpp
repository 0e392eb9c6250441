/*
 * Tests the new-user wizard that NewUser shows when the user's UserOptions setting asks for it.
 * The fixture adds two manuals, four documents and a template user Pat with three copies; run()
 * registers a script for the frmWizNewUser dialog and calls NewUser, and the helpers press the
 * numbered Command1 buttons, read the stacked panel index, and read or check list items by key.
 * The tests walk every panel, cancel on each one, finish early, refuse a taken name, follow a
 * keyboard mnemonic, force a failed write and check which workgroups each creator may choose.
 * expectNothingAdded compares table counts with what the fixture leaves.
 */
#include "app/common/Openers.h"
#include "app/common/WindowRegistry.h"
#include "app/users/frmWizNewUser.h"
#include "dataserver/vuvIvuUser.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/riRozaVaroze.h"
#include "platform/ui/ListViewAdapter.h"
#include "tests/app/users/UsersFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QStackedWidget>
#include <QTest>

namespace {

// Button numbers are the suffixes of the Command1_N widget names.
enum Button { Finish = 0, Back = 1, Next = 2, Cancel = 3 };

/// The new-user wizard, run by NewUser for a user whose option asks for it, on a database with
/// a manual of two documents, a third document, and a template user.
class NewUserWizard : public UsersFixture
{
protected:
    void SetUp() override
    {
        addDocument("D1");
        addDocument("D2");
        addDocument("D3");
        // Uncontrolled, so it must be missing from the copy lists.
        addDocument("U1", false); // uncontrolled: no copies are offered
        addManual("M1", "Handbook", {"D1", "D2"});
        addManual("M2", "Empty manual");
        editors = db.addGroup("Editors", {urViewDocumentList});
        pat = db.addUser("Pat Sample", {}, editors);
        db.execute("UPDATE Users SET Title = 'Inspector' WHERE UserID = ?", {pat});
        // Pat holds D1 and D2 as hard copies in M1 and D2 once more with manual "0" as the only
        // non-hard copy; these are the copies a template user passes on.
        addCopy(pat, "D1", "M1", true, "0001");
        addCopy(pat, "D2", "M1", true, "0001");
        addCopy(pat, "D2", "0", false);
    }

    void loginWithWizard(const QString &name)
    {
        loginAs(name);
        // Set after the login so this session's profile makes NewUser show the wizard.
        program().oZAD->DataServer()->Profile()->setSetting("UserOptions", "0010000");
    }

    /// Runs NewUser with the wizard driven by `script`.
    void run(const std::function<void(frmWizNewUser &)> &script)
    {
        t.dialogs.expect("frmWizNewUser", [&script](QDialog &dialog) {
            dialog.show();
            script(static_cast<frmWizNewUser &>(dialog));
            return dialog.result();
        });
        NewUser(program(), program().oZAD->User()->Records(-1));
    }

    static void press(QWidget &w, Button button) { click(w, QString("Command1_%1").arg(button)); }
    static int panel(QWidget &w) { return child<QStackedWidget>(w, "Panels")->currentIndex(); }
    // The target must be a panel that Next can reach, since the loop ends only once the index gets
    // there.
    static void nextTo(QWidget &w, int target)
    {
        while (panel(w) < target)
            press(w, Next);
    }
    static ListViewAdapter *list(QWidget &w, const char *name)
    {
        return child<ListViewAdapter>(w, name);
    }
    // Keys of the top-level items, such as "MM1" or "DD1", optionally only of checked items.
    static QStringList keys(QWidget &w, const char *name, bool onlyChecked)
    {
        QStringList found;
        ListViewAdapter *view = list(w, name);
        for (int i = 0; i < view->topLevelItemCount(); ++i) {
            if (!onlyChecked || view->topLevelItem(i)->checkState(0) == Qt::Checked)
                found << KeyedTreeWidget::key(view->topLevelItem(i));
        }
        return found;
    }
    static void check(QWidget &w, const char *name, const QString &key)
    {
        // findKey must find the key, as its result is used without a check.
        list(w, name)->findKey(key)->setCheckState(0, Qt::Checked);
    }
    static QComboBox *workgroups(QWidget &w) { return child<QComboBox>(w, "cmbWorkGroups"); }

    /// Nothing but the fixture's users, profiles and copies is in the file.
    void expectNothingAdded()
    {
        // Admin and Pat give two users and two profiles, and Pat's three copies give three
        // Personals rows.
        EXPECT_EQ(count("Users"), 2);
        EXPECT_EQ(count("ZADProfiles"), 2);
        EXPECT_EQ(count("Personals"), 3);
    }

    int editors = 0;
    QString pat;
};

TEST_F(NewUserWizard, TheRoadThroughEveryPanel)
{
    loginWithWizard("Admin");
    t.messages.expect("Your password does not match your confirming password");
    run([this](frmWizNewUser &w) {
        EXPECT_EQ(w.windowTitle(), "New User");
        const int beeps = t.messages.beeps();
        // Back on the first panel only beeps.
        press(w, Back);
        EXPECT_EQ(t.messages.beeps(), beeps + 1);
        EXPECT_EQ(child<QLineEdit>(w, "txtUserName")->text(), "<<A New User>>");
        type(w, "txtUserName", "Nina O'Neil");
        type(w, "txtAlias", "nina");
        type(w, "txtEmail", "nina@example.com");
        press(w, Next);

        EXPECT_EQ(child<QLineEdit>(w, "txtPassword")->echoMode(), QLineEdit::Password);
        EXPECT_EQ(child<QLineEdit>(w, "txtConfirm")->echoMode(), QLineEdit::Password);
        type(w, "txtPassword", "s3cret");
        type(w, "txtConfirm", "s3cre");
        press(w, Next);
        // The mismatched confirmation keeps the wizard on the password panel after the message.
        EXPECT_EQ(panel(w), 1);
        type(w, "txtConfirm", "s3cret");
        press(w, Next);

        // The template's title, workgroup and copies are taken over.
        EXPECT_EQ(panel(w), 2);
        // Lower case still finds Pat Sample.
        child<QComboBox>(w, "cmbTemplateUser")->setEditText("pat sample");
        press(w, Next);
        EXPECT_EQ(workgroups(w)->currentText(), "Editors");
        EXPECT_EQ(child<QLineEdit>(w, "txtTitle")->text(), "Inspector");
        press(w, Next);

        // Manuals come before documents, and the uncontrolled U1 is not offered; M1 is checked
        // because Pat holds copies in it.
        EXPECT_EQ(keys(w, "ListViewHardCopies", false), (QStringList{"MM1", "DD1", "DD2", "DD3"}));
        EXPECT_EQ(keys(w, "ListViewHardCopies", true), QStringList{"MM1"});
        check(w, "ListViewHardCopies", "DD3");
        press(w, Next);
        EXPECT_EQ(keys(w, "ListViewVirtual", true), QStringList{"DD2"});
        // From the last panel, Next finishes the wizard.
        nextTo(w, 6);
        press(w, Next);
        EXPECT_FALSE(w.isVisible());
        // The new user gets the next free ID after the fixture's users.
        EXPECT_EQ(w.id, "User3");
    });

    const QString id = "User3";
    EXPECT_EQ(count("Users",
                    "UserID = ? AND UserName = ? AND Alias = 'nina' AND "
                    "Email = 'nina@example.com' AND Title = 'Inspector'",
                    {id, "Nina O'Neil"}),
              1);
    EXPECT_EQ(groupOf(id).toInt(), editors);
    // Checking M1 gives its two documents as hard copies; D3, checked alone, goes under manual
    // "0".
    EXPECT_EQ(count("Personals", "UserID = ? AND HardCopy <> 0 AND ManualID = 'M1'", {id}), 2);
    EXPECT_EQ(count("Personals", "UserID = ? AND HardCopy <> 0 AND ManualID = '0'", {id}), 1);
    EXPECT_EQ(count("Personals", "UserID = ? AND HardCopy = 0 AND DocumentID = 'D2'", {id}), 1);
    vuvIVU nina;
    EXPECT_NO_THROW(nina.Login("Nina O'Neil", "s3cret", db.connectionString()));
}

TEST_F(NewUserWizard, CancelOnAnyPanelLeavesNothing)
{
    loginWithWizard("Admin");
    // Cancels on each of the seven panels, 0 to 6, and checks that nothing was written after every
    // run.
    for (int target = 0; target < 7; ++target) {
        SCOPED_TRACE(target);
        run([target](frmWizNewUser &w) {
            type(w, "txtUserName", "Nobody");
            child<QComboBox>(w, "cmbTemplateUser")->setEditText("Pat Sample");
            nextTo(w, target);
            press(w, Cancel);
            EXPECT_FALSE(w.isVisible());
            EXPECT_TRUE(w.id.isEmpty());
        });
        expectNothingAdded();
    }
}

TEST_F(NewUserWizard, FinishOnTheFirstPanelCreatesTheUserAsTyped)
{
    loginWithWizard("Admin");
    run([](frmWizNewUser &w) { press(w, Finish); });
    // Finishing at once stores the default name with no password.
    EXPECT_EQ(count("Users", "UserName = '<<A New User>>' AND Password IS NULL"), 1);
    // The new user is shown in the user window.
    auto *shown = qobject_cast<QWidget *>(program().windows().find("frmUserMaintenance"));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(child<QLineEdit>(*shown, "txtUserName")->text(), "<<A New User>>");
    // Closed so the window does not stay open for later checks.
    shown->close();
    EXPECT_EQ(count("Personals"), 3);
    EXPECT_TRUE(isNull(groupOf("User3"))); // no workgroup chosen: view only
}

// A name that another user has, letter case aside, is refused on the first panel, by Next and
// by Finish alike, naming that user; nothing is created.
TEST_F(NewUserWizard, ATakenNameIsRefusedOnTheFirstPanel)
{
    loginWithWizard("Admin");
    // The same refusal is expected twice: once for Next, once for Finish.
    const QString refusal = "the user \"Pat Sample\" already has this name";
    t.messages.expect(refusal).expect(refusal);
    run([](frmWizNewUser &w) {
        type(w, "txtUserName", "PAT SAMPLE");
        press(w, Next);
        EXPECT_EQ(panel(w), 0);
        press(w, Finish);
        EXPECT_TRUE(w.isVisible());
        // The name is left selected so it can be typed over.
        EXPECT_EQ(child<QLineEdit>(w, "txtUserName")->selectedText(), "PAT SAMPLE");
        type(w, "txtUserName", "Pat Sampler");
        press(w, Next);
        EXPECT_EQ(panel(w), 1);
        press(w, Cancel);
    });
    // Both expected refusals were shown.
    EXPECT_TRUE(t.messages.done());
    expectNothingAdded();
}

TEST_F(NewUserWizard, AltNOnTheFirstPanelGoesToTheNextPanel)
{
    loginWithWizard("Admin");
    t.dialogs.expect("frmWizNewUser", [](QDialog &dialog) {
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        auto *name = child<QLineEdit>(dialog, "txtUserName");
        name->setFocus();
        // Alt+N triggers the button whose mnemonic is N; the wait below allows up to 50 steps of
        // 10 ms.
        QTest::keyClick(name, Qt::Key_N, Qt::AltModifier);
        // A button's letter clicks it after a moment, as the button shows it pressed.
        for (int wait = 0; wait < 50 && panel(dialog) == 0; ++wait)
            QTest::qWait(10);
        EXPECT_EQ(panel(dialog), 1);
        // Rejected ends NewUser without creating a user.
        return int(QDialog::Rejected);
    });
    NewUser(program(), program().oZAD->User()->Records(-1));
}

TEST_F(NewUserWizard, AFailureMidwayLeavesNoUserAndKeepsTheWizard)
{
    loginWithWizard("Admin");
    // Every insert into Personals fails, so the failure comes after the user row would have been
    // written.
    failWrites("Personals", "INSERT");
    t.messages.expect("forced failure");
    run([this](frmWizNewUser &w) {
        type(w, "txtUserName", "Nina");
        nextTo(w, 3);
        workgroups(w)->setCurrentIndex(workgroups(w)->findText("Editors"));
        nextTo(w, 4);
        check(w, "ListViewHardCopies", "DD3");
        press(w, Finish);
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(t.messages.shown().last().icon, MsgIcon::Critical);
        // The user row and profile are gone as well, while the wizard stays open for another try.
        expectNothingAdded();
        press(w, Cancel);
    });
    expectNothingAdded();
}

TEST_F(NewUserWizard, NoSuperUsersMadeWithoutBeingOne)
{
    // Right 52 (shared with a right to edit manuals) chooses among the ordinary workgroups.
    addUser("Creator", {urCreateNewUser, urChangeUsersWorkGroup});
    // Clerk may create users but may not change workgroups, so the list is disabled.
    addUser("Clerk", {urCreateNewUser});
    addUser("Reader", {urViewDocumentList});
    loginWithWizard("Creator");
    run([](frmWizNewUser &w) {
        EXPECT_TRUE(workgroups(w)->isEnabled());
        EXPECT_EQ(workgroups(w)->findText("SuperUser (All permissions)"), -1);
        EXPECT_NE(workgroups(w)->findText("View Only (No permissions)"), -1);
        child<QComboBox>(w, "cmbTemplateUser")->setEditText("Admin"); // a super user
        // A super user template does not pass its workgroup on to a user made by someone who is
        // not a super user.
        EXPECT_EQ(workgroups(w)->currentIndex(), -1);
        press(w, Cancel);
    });

    loginWithWizard("Clerk");
    run([](frmWizNewUser &w) {
        EXPECT_FALSE(workgroups(w)->isEnabled());
        child<QComboBox>(w, "cmbTemplateUser")->setEditText("Pat Sample");
        EXPECT_EQ(workgroups(w)->currentIndex(), -1);
        press(w, Cancel);
    });

    loginWithWizard("Reader");
    // Without the right to create users, NewUser fails with AccessDenied before any wizard is
    // shown.
    EXPECT_EQ(
        dataErrorOf([&] { NewUser(program(), program().oZAD->User()->Records(-1)); }).number(),
        LoginProfile::AccessDenied);
}

} // namespace
