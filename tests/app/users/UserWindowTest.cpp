#include "app/common/DragState.h"
#include "app/common/Openers.h"
#include "app/common/WindowRegistry.h"
#include "app/users/frmUserMaintenance.h"
#include "dataserver/Rights.h"
#include "dataserver/vuvIVU.h"
#include "dataserver/vuvIvuDocument.h"
#include "dataserver/vuvIvuUser.h"
#include "outside/redoda/DataConfig.h"
#include "outside/redoda/LoginProfile.h"
#include "outside/redoda/riRozaVaroze.h"
#include "outside/vavuvi/UserServer.h"
#include "platform/data/DataError.h"
#include "platform/data/Recordset.h"
#include "platform/data/Value.h"
#include "platform/security/PasswordHash.h"
#include "platform/ui/CommandBar.h"
#include "platform/ui/TreeViewAdapter.h"
#include "tests/app/users/UsersFixture.h"
#include "tests/support/ui/ShownTexts.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDropEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QLabel>
#include <QMimeData>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <memory>

namespace {

/// The user window on the test database, logged in as the super user "Admin".
class UserWindow : public UsersFixture
{
protected:
    void SetUp() override
    {
        // User fields of each kind; one of an unknown kind and one without a caption show
        // nothing.
        db.execute("UPDATE UserConfig SET User00 = 'Badge', TypeUser00 = 1, User01 = 'Site', "
                   "TypeUser01 = 2, User02 = 'Grade', TypeUser02 = 3, User03 = 'Joined', "
                   "TypeUser03 = 4, User04 = 'Odd', TypeUser04 = 7, TypeUser05 = 1");
        bob = db.addUser("Bob", {}, db.addGroup("Editors", {}));
        carol = db.addUser("Carol", {}, std::nullopt);
        loginAs("Admin");
        // No questions before deleting.
        program().oZAD->DataServer()->Profile()->setSetting("UserOptions", "0000000");
    }
    void TearDown() override
    {
        EXPECT_TRUE(t.messages.done());
        if (window)
            window->close();
    }

    /// Opens the window on `UserID`, browsing every user.
    frmUserMaintenance &open(const QString &UserID)
    {
        rows = program().oZAD->User()->Records(-1);
        ShowUserMaintenance(program(), UserID, rows);
        window = qobject_cast<frmUserMaintenance *>(
            program().windows().find(QStringLiteral("frmUserMaintenance")));
        return *window;
    }
    template <typename T> T *field(const char *name) { return child<T>(*window, name); }
    void trigger(const QString &band, const QString &tool)
    {
        window->findChild<CommandBar *>()->tool(band, tool)->trigger();
    }
    QVariant stored(const QString &column, const QString &UserID)
    {
        return db.scalar("SELECT " + column + " FROM Users WHERE UserID = ?", {UserID});
    }

    QString bob, carol;
    std::shared_ptr<Recordset> rows;
    QPointer<frmUserMaintenance> window;
};

TEST_F(UserWindow, ConfiguredCaptionsShowTheirAmpersandsAsTheyStand)
{
    DataConfig &users = *program().oZAD->MainUser()->DataServer()->Config();
    users.setValue("User00", "R&D Dept");
    users.setValue("Title", "R&D Title");
    program().oZAD->Document()->DataServer()->Config()->setValue("Document", "R&D Doc");
    open(bob);

    const QStringList texts = shownTexts(*window);
    for (const char *shown : {"R&D Dept", "R&D Title", "R&D Docs & Manuals"})
        EXPECT_TRUE(texts.contains(shown)) << shown;
    EXPECT_EQ(texts.filter("RD"), QStringList()); // no ampersand taken for an access key
}

TEST_F(UserWindow, UserFieldsOfEachKindAreSavedAndReadBack)
{
    open(bob);
    EXPECT_EQ(window->findChildren<QLabel *>("userLabel").size(), 4);
    field<QLineEdit>("UserTxtBox")->setText("B-7");
    field<QComboBox>("UserCombo")->setEditText("North");
    field<QLineEdit>("UserNumText")->setText("12.5");
    field<QLineEdit>("userDate")->setText("3/4/2024");
    ASSERT_TRUE(window->SaveUserRecord());
    EXPECT_EQ(stored("User00", bob), "B-7");
    EXPECT_EQ(stored("User01", bob), "North");
    EXPECT_EQ(stored("User02", bob), "12.5");
    EXPECT_EQ(stored("User03", bob), "03/04/2024"); // the short date text the box hands on

    window->LoadData(carol);
    EXPECT_EQ(field<QLineEdit>("UserNumText")->text(), "");
    window->LoadData(bob);
    EXPECT_EQ(field<QLineEdit>("UserTxtBox")->text(), "B-7");
    EXPECT_EQ(field<QComboBox>("UserCombo")->currentText(), "North");
    EXPECT_EQ(field<QLineEdit>("userDate")->text(), "03/04/2024");

    // A date stored in another way is shown in the form, and stored again as it was when
    // another field is saved.
    db.execute("UPDATE Users SET User03 = '3/4/2024' WHERE UserID = ?", {bob});
    window->LoadData(bob);
    EXPECT_EQ(field<QLineEdit>("userDate")->text(), "03/04/2024");
    field<QLineEdit>("UserTxtBox")->setText("B-8");
    ASSERT_TRUE(window->SaveUserRecord());
    EXPECT_EQ(stored("User00", bob), "B-8");
    EXPECT_EQ(stored("User03", bob), "3/4/2024");
}

TEST_F(UserWindow, LeavingAKeywordFieldAsksOnceAndAMenuOrAnotherWindowAsksNothing)
{
    // Keywords are added after asking.
    program().oZAD->DataServer()->Profile()->setSetting("UserOptions", "0000010");
    open(bob);
    auto *site = field<QComboBox>("UserCombo");
    site->setEditText("North");
    const auto focusOut = [site](Qt::FocusReason reason) {
        QFocusEvent out(QEvent::FocusOut, reason);
        QApplication::sendEvent(site, &out);
    };
    for (const Qt::FocusReason borrowed :
         {Qt::PopupFocusReason, Qt::MenuBarFocusReason, Qt::ActiveWindowFocusReason})
        focusOut(borrowed);
    // Another leave while the question is up asks nothing more.
    t.messages.expect("Would you like to add North to the Site list?", MsgAnswer::No,
                      [&] { focusOut(Qt::TabFocusReason); });
    focusOut(Qt::TabFocusReason);
    EXPECT_EQ(t.messages.shown().size(), 1);
}

TEST_F(UserWindow, ABadNumberOrDateIsRefusedWithAMessageAndTheEditsStay)
{
    open(bob);
    const struct
    {
        const char *control;
        const char *value;
        const char *message;
    } cases[] = {
        {"UserNumText", "12a", "Grade must be a number"},
        {"userDate", "13/45/2024",
         "Joined: \"13/45/2024\" is not a date.  Please type it as month/day/year"},
    };
    for (const auto &c : cases) {
        field<QLineEdit>(c.control)->setText(c.value);
        t.messages.expect(c.message);
        EXPECT_FALSE(window->SaveUserRecord()) << c.control;
        EXPECT_TRUE(window->hasChanges());
        EXPECT_TRUE(stored("User02", bob).isNull());
        EXPECT_TRUE(stored("User03", bob).isNull());
        field<QLineEdit>(c.control)->clear();
    }
    // A number field takes only keys that keep it a number.
    auto *number = field<QLineEdit>("UserNumText");
    number->setFocus();
    QTest::keyClicks(number, "12a3");
    EXPECT_EQ(number->text(), "123");

    // Closing asks before refused edits are lost, in the one message that tells the refusal.
    number->setText("x");
    t.messages.expect("Grade must be a number", MsgAnswer::No);
    window->close();
    EXPECT_TRUE(t.messages.shown().last().text.endsWith("Close the window and lose your changes?"));
    EXPECT_TRUE(window->isVisible());
    number->clear();
}

// A save refused in any of its parts (a missing right, the super users' rule, a failing write)
// stores nothing, not even in the rows the user list shares, and keeps the edits shown.
TEST_F(UserWindow, ARefusedSaveStoresNothingAndKeepsTheEdits)
{
    const int editors = db.addGroup("Editor's group", {});
    db.addUser("Editor", {}, editors);
    const int reviewers = db.addGroup("Reviewers", {});
    loginAs("Editor");
    open(bob);
    field<QLineEdit>("txtTitle")->setText("Lead");
    field<QLineEdit>("UserTxtBox")->setText("B-7");
    auto *groups = field<QComboBox>("ComboWorkgroups");
    const QVariant group = groupOf(bob);

    const QString allRights = TestDatabase::accessString(
        {urEditUserTitle, urEditCustomizableFields, urChangeUsersWorkGroup});
    const struct
    {
        int group;
        QString access;
        const char *trigger;
        const char *message;
    } cases[] = {
        {reviewers, TestDatabase::accessString({urEditUserTitle, urChangeUsersWorkGroup}), nullptr,
         "the user defined fields"},
        {reviewers, TestDatabase::accessString({urEditUserTitle, urEditCustomizableFields}),
         nullptr, "change which workgroup"},
        {-1, allRights, nullptr, "Only a super user"},
        {reviewers, allRights,
         "CREATE TRIGGER Failing BEFORE UPDATE OF Title ON Users "
         "BEGIN SELECT RAISE(ABORT, 'injected failure'); END",
         "injected failure"},
    };
    for (const auto &c : cases) {
        db.execute("UPDATE ZADGroups SET Access = ? WHERE GroupID = ?", {c.access, editors});
        if (c.trigger)
            db.execute(c.trigger);
        groups->setCurrentIndex(groups->findData(c.group));
        t.messages.expect(c.message);
        EXPECT_FALSE(window->SaveUserRecord()) << c.message;
        db.execute("DROP TRIGGER IF EXISTS Failing");

        EXPECT_TRUE(window->hasChanges()) << c.message;
        EXPECT_EQ(field<QLineEdit>("txtTitle")->text(), "Lead");
        EXPECT_EQ(field<QLineEdit>("UserTxtBox")->text(), "B-7");
        EXPECT_TRUE(stored("Title", bob).isNull()) << c.message;
        EXPECT_TRUE(stored("User00", bob).isNull()) << c.message;
        EXPECT_EQ(groupOf(bob), group) << c.message;
        rows->MoveFirst();
        rows->Find(Criterion::equals("UserID", bob));
        EXPECT_TRUE(isNull(rows->value("Title"))) << c.message;
    }

    // Allowed in full, the same edits store all three parts.
    db.execute("UPDATE ZADGroups SET Access = ? WHERE GroupID = ?", {allRights, editors});
    groups->setCurrentIndex(groups->findData(reviewers));
    ASSERT_TRUE(window->SaveUserRecord());
    EXPECT_FALSE(window->hasChanges());
    EXPECT_EQ(stored("Title", bob), "Lead");
    EXPECT_EQ(stored("User00", bob), "B-7");
    EXPECT_EQ(groupOf(bob), reviewers);
}

TEST_F(UserWindow, ARenameToAnotherUsersNameIsRefusedNamingThatUser)
{
    open(bob);
    field<QLineEdit>("txtUserName")->setText("CAROL");
    t.messages.expect("the user \"Carol\" already has this name");
    EXPECT_FALSE(window->SaveUserRecord());
    EXPECT_TRUE(window->hasChanges());
    EXPECT_EQ(field<QLineEdit>("txtUserName")->text(), "CAROL");
    EXPECT_EQ(stored("UserName", bob), "Bob");
    field<QLineEdit>("txtUserName")->setText("BOB");
    ASSERT_TRUE(window->SaveUserRecord());
    EXPECT_EQ(stored("UserName", bob), "BOB");
}

TEST_F(UserWindow, AUserWithoutAProfileRowKeepsItUnlessAWorkgroupIsChosen)
{
    db.execute("DELETE FROM ZADProfiles WHERE UserID = ?", {carol});
    open(carol);
    field<QLineEdit>("txtAlias")->setText("CC");
    ASSERT_TRUE(window->SaveUserRecord());
    EXPECT_EQ(stored("Alias", carol), "CC");
    EXPECT_FALSE(groupOf(carol).isValid());

    auto *groups = field<QComboBox>("ComboWorkgroups");
    groups->setCurrentIndex(groups->findText("Editors"));
    ASSERT_TRUE(window->SaveUserRecord());
    EXPECT_EQ(groupOf(carol), groupOf(bob));
}

TEST_F(UserWindow, AWorkgroupNotInTheListShowsNoneAndIsLeftAsStored)
{
    db.execute("UPDATE ZADProfiles SET GroupID = 999 WHERE UserID = ?", {bob});
    open(carol); // the window shows a workgroup before Bob's
    window->LoadData(bob);
    EXPECT_EQ(field<QComboBox>("ComboWorkgroups")->currentIndex(), -1);
    field<QLineEdit>("txtTitle")->setText("Lead");
    ASSERT_TRUE(window->SaveUserRecord());
    EXPECT_EQ(stored("Title", bob), "Lead");
    EXPECT_EQ(groupOf(bob), 999);
}

TEST_F(UserWindow, ReturnsTheShownUsersCopyAfterTheListMovedToAnotherUser)
{
    addDocument("D1");
    addManual("M1", "Quality Manual", {"D1"});
    addCopy(bob, "D1", "M1", true, "1");
    addCopy(carol, "D1", "M1", true, "1");
    open(bob);
    auto *tabs = field<QTabWidget>("SSTab1");
    tabs->setCurrentIndex(1);
    auto *tree = field<TreeViewAdapter>("TreeViewCopies");
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    tree->setCurrentItem(tree->topLevelItem(0));
    // The list window moves the shared rows to Carol.
    rows->MoveFirst();
    rows->Find(Criterion::equals("UserID", carol));

    trigger("bndCopies", "Remove Manual");
    EXPECT_EQ(count("Personals", "UserID = ?", {bob}), 0);
    EXPECT_EQ(count("Personals", "UserID = ?", {carol}), 1);
    EXPECT_EQ(tree->topLevelItemCount(), 0);
}

// Two programs on one file: the user shown here is deleted in the other. No document or manual
// handed to the window is released to the user, nor is the user made an owner or approver:
// each is refused once, in plain words, and no list gains a row.
TEST_F(UserWindow, AUserAnotherProgramDeletedIsGivenNothing)
{
    addDocument("D1");
    addManual("M1", "Quality Manual", {"D1"});
    open(bob);
    loginAdmin()->User()->DeleteUser(bob);
    const QString gone = QStringLiteral("This user no longer exists: it was deleted.");
    for (const auto mode : {ReleaseCopyMode, PersonalListMode, OwnerMode, ApproverMode}) {
        window->nAddMode = mode;
        t.messages.expect(gone, MsgAnswer::OK);
        window->AddToDocuments("D1", "Title D1");
    }
    for (const auto mode : {ReleaseCopyMode, PersonalListMode}) {
        window->nAddMode = mode;
        t.messages.expect(gone, MsgAnswer::OK);
        window->AddToManuals("M1", "Quality Manual");
    }
    for (const char *list :
         {"TreeViewCopies", "TreeViewVirtual", "listviewOwns", "ListViewApproves"})
        EXPECT_EQ(field<QTreeWidget>(list)->topLevelItemCount(), 0) << list;
    EXPECT_EQ(db.soundness(), "ok");
}

TEST_F(UserWindow, PropertiesShowWhatTheUserHoldsInACopy)
{
    // Bob holds revision A of D1, whose current revision is B, and copy 3 of a manual.
    const int levelA = addDocument("D1");
    db.execute("INSERT INTO Revisions (DocumentID, RevisionLevel) VALUES ('D1', 'B')");
    db.execute("UPDATE Documents SET DocumentNumber = 'DN-1', RevisionLevel = 'B', "
               "EffectiveDate = '2024-03-07 00:00:00', CurrentRevID = (SELECT MAX(RevisionID) "
               "FROM Revisions) WHERE DocumentID = 'D1'");
    const int release = addCopy(bob, "D1", "0", true);
    db.execute("UPDATE Personals SET RevisionID = ? WHERE ReleaseID = ?", {levelA, release});
    addManual("M1", "Quality Manual", {"D1"});
    addCopy(bob, "D1", "M1", true, "3");
    open(bob);
    field<QTabWidget>("SSTab1")->setCurrentIndex(1);
    auto *tree = field<TreeViewAdapter>("TreeViewCopies");
    ASSERT_EQ(tree->topLevelItemCount(), 2);

    const auto properties = [&](const QString &key) {
        tree->setCurrentItem(tree->findKey(key));
        trigger("bndCopies", "Properties");
        QList<QDialog *> shown = window->findChildren<QDialog *>("frmReleaseProperties");
        EXPECT_EQ(shown.size(), 1);
        QDialog *dialog = shown.value(0);
        QStringList texts;
        for (const char *name : {"Label1", "Label2", "Label3", "Label9", "Label4", "Label10",
                                 "Label5", "Label7", "Label6", "Label8"})
            texts << (dialog ? child<QLabel>(*dialog, name)->text() : QString());
        EXPECT_TRUE(dialog && dialog->isVisible() && !dialog->isModal());
        EXPECT_EQ(dialog && child<QFrame>(*dialog, "Frame2")->isVisible(), key.startsWith('K'));
        delete dialog;
        return texts;
    };
    EXPECT_EQ(properties("K" + QString::number(release)),
              QStringList({"DN-1-Title D1", "Hard Copy", "Document Number: ", "DN-1",
                           "Revision Level: ", "A", "Current Revision Level: ", "B",
                           "Effective Date: ", "03/07/2024"}));
    EXPECT_EQ(properties("M1C3"),
              QStringList({"Quality Manual", "Hard Copy", "Copy Number : ", "3", "", "",
                           "Current Revision :", "", "Date Effective :", ""}));

    // A copy no longer among the rows the window read is told, and shows no window.
    QTreeWidgetItem *copy = tree->findKey("K" + QString::number(release));
    KeyedTreeWidget::setKey(copy, "K999999");
    tree->setCurrentItem(copy);
    t.messages.expect("Either BOF or EOF is True");
    trigger("bndCopies", "Properties");
    EXPECT_EQ(window->findChild<QDialog *>("frmReleaseProperties"), nullptr);
}

TEST_F(UserWindow, NextAndPreviousStopAtTheEndsWithABeep)
{
    open(carol);       // the last user by name
    rows->MoveFirst(); // the list moved the shared rows
    const int beeps = t.messages.beeps();
    trigger("Standard", "Next");
    EXPECT_EQ(t.messages.beeps(), beeps + 1);
    EXPECT_EQ(window->cUserID(), carol);
    trigger("Standard", "Previous");
    EXPECT_EQ(window->cUserID(), bob);
    EXPECT_EQ(field<QLineEdit>("txtUserName")->text(), "Bob");
}

TEST_F(UserWindow, TheViewMenuOpensTheOtherWindowsAndCloseClosesOnlyThisOne)
{
    open(bob);
    const struct
    {
        const char *tool, *window;
    } opened[] = {{"Master Document List", "frmMasterList"},
                  {"Manual List", "frmManualList"},
                  {"User List", "frmUserList"}};
    for (const auto &o : opened) {
        trigger("mnuView", o.tool);
        EXPECT_TRUE(program().windows().find(o.window)) << o.tool;
    }
    // The window's own Close, not the lists' Exit of the program.
    trigger("bndFile", "Exit");
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(program().windows().find("frmUserList"));
}

TEST_F(UserWindow, ClosingSavesTheEditsAndAPasswordLeftAloneStaysUnchanged)
{
    db.execute("UPDATE Users SET Password = 'stored-hash' WHERE UserID = ?", {bob});
    open(bob);
    EXPECT_EQ(field<QLineEdit>("txtPassword")->text(), vuvIvuUser::PasswordUnchanged);
    QTest::keyClicks(field<QLineEdit>("txtEmail"), "bob@example.com");
    window->close();
    EXPECT_EQ(stored("Email", bob), "bob@example.com");
    EXPECT_EQ(stored("Password", bob), "stored-hash");
}

// What is typed into the password box is the whole new password, wherever the caret stood in
// the marker of the stored password and however long the new one is.
TEST_F(UserWindow, ThePasswordTypedIsTheWholeNewPassword)
{
    const struct
    {
        const char *what;
        std::function<void(QLineEdit &)> edit;
        QString password;
    } cases[] = {
        {"typed after the marker", [](QLineEdit &box) { QTest::keyClicks(&box, "x1"); }, "x1"},
        {"typed inside it",
         [](QLineEdit &box) {
             box.setCursorPosition(2);
             QTest::keyClicks(&box, "x1");
         },
         "x1"},
        {"ten characters", [](QLineEdit &box) { QTest::keyClicks(&box, "Ab3$efgh9!"); },
         "Ab3$efgh9!"},
        {"pasted",
         [](QLineEdit &box) {
             QApplication::clipboard()->setText("pasted-pw");
             box.paste();
         },
         "pasted-pw"},
        {"erased", [](QLineEdit &box) { QTest::keyClick(&box, Qt::Key_Backspace); }, ""},
    };
    open(bob);
    for (const auto &c : cases) {
        db.execute("UPDATE Users SET Password = 'stored-hash' WHERE UserID = ?", {bob});
        window->LoadData(bob);
        auto *box = field<QLineEdit>("txtPassword");
        box->setFocus();
        c.edit(*box);
        EXPECT_EQ(box->text(), c.password) << c.what;
        ASSERT_TRUE(window->SaveUserRecord()) << c.what;
        const QVariant password = stored("Password", bob);
        if (c.password.isEmpty())
            EXPECT_TRUE(isNull(password)) << c.what;
        else
            EXPECT_TRUE(PasswordHash::verifyPassword(password.toString(), c.password)) << c.what;
    }
}

// The database's only super user keeps the workgroup: choosing another one is taken back at once
// with the reason, and a save that would leave the database without a super user is refused.
TEST_F(UserWindow, TheOnlySuperUserKeepsTheWorkgroup)
{
    const QString admin = "User1";
    open(admin);
    auto *groups = field<QComboBox>("ComboWorkgroups");
    groups->setFocus();
    t.messages.expect("Admin is the only super user");
    QTest::keyClick(groups, Qt::Key_Down);
    EXPECT_EQ(groups->currentData(), -1);
    EXPECT_FALSE(window->hasChanges());

    // Chosen while Bob was a super user too, who is no longer one when the choice is saved.
    db.execute("UPDATE ZADProfiles SET GroupID = -1 WHERE UserID = ?", {bob});
    QTest::keyClick(groups, Qt::Key_Down);
    ASSERT_NE(groups->currentData(), -1);
    EXPECT_TRUE(window->hasChanges());
    db.execute("UPDATE ZADProfiles SET GroupID = 0 WHERE UserID = ?", {bob});
    t.messages.expect("Admin is the only super user");
    EXPECT_FALSE(window->SaveUserRecord());
    EXPECT_EQ(groupOf(admin), -1);
    window->LoadData(admin);
}

} // namespace

namespace {

/// The user window while another program on the same file changes and deletes users.
class UserWindowBesideAnother : public UserWindow
{
protected:
    void TearDown() override
    {
        UserWindow::TearDown();
        EXPECT_EQ(db.soundness(), "ok");
    }

    std::unique_ptr<vuvIVU> theirs = loginAdmin();
};

// Two saves from one window (Next on the last user saves and stays; closing saves again)
// keep the title another user stored since the window showed the user.
TEST_F(UserWindowBesideAnother, TwoSavesFromOneWindowKeepWhatAnotherUserSaved)
{
    open(carol);
    rows->MoveLast();
    window->LoadData(fieldText(rows->value("UserID")));
    const QString last = fieldText(rows->value("UserID"));
    db.execute("UPDATE Users SET Title = 'Their title' WHERE UserID = ?", {last});
    type(*window, "txtAlias", "First save");
    trigger("Standard", "Next");
    ASSERT_EQ(stored("Alias", last), "First save");
    type(*window, "txtEmail", "second@example.com");
    window->close();
    EXPECT_EQ(stored("Title", last), "Their title");
    EXPECT_EQ(stored("Email", last), "second@example.com");
}

// A field both changed is refused, named with what is stored now; the window keeps the typing,
// shows the other user's value where its user changed nothing, and the next save is stored.
TEST_F(UserWindowBesideAnother, ARefusalKeepsTheTypingNamesTheFieldAndLetsTheUserSaveAgain)
{
    open(bob);
    db.execute("UPDATE Users SET Title = 'Their title', Alias = 'Their alias', User00 = 'T-1' "
               "WHERE UserID = ?",
               {bob});
    type(*window, "txtTitle", "My title");
    type(*window, "txtEmail", "bob@example.com");
    t.messages.expect("Title: Their title");
    EXPECT_FALSE(window->SaveUserRecord());
    EXPECT_FALSE(t.messages.shown().last().text.contains("Alias"));
    EXPECT_EQ(field<QLineEdit>("txtTitle")->text(), "My title");
    EXPECT_EQ(field<QLineEdit>("txtEmail")->text(), "bob@example.com");
    EXPECT_EQ(field<QLineEdit>("txtAlias")->text(), "Their alias");
    EXPECT_EQ(field<QLineEdit>("UserTxtBox")->text(), "T-1");
    EXPECT_TRUE(stored("Email", bob).isNull());

    // Refused again on closing: kept open when the user says so, then saved knowingly.
    db.execute("UPDATE Users SET Email = 'their@example.com' WHERE UserID = ?", {bob});
    t.messages.expect("Close the window and lose your changes?", MsgAnswer::No);
    window->close();
    EXPECT_TRUE(window->isVisible());
    window->close();
    EXPECT_EQ(stored("Title", bob), "My title");
    EXPECT_EQ(stored("Email", bob), "bob@example.com");
    EXPECT_EQ(stored("Alias", bob), "Their alias");
    EXPECT_EQ(stored("User00", bob), "T-1");
}

// A workgroup another user chose since the window read the user is not replaced unseen.
TEST_F(UserWindowBesideAnother, AWorkgroupAnotherUserChoseIsNamedBeforeItIsReplaced)
{
    const int reviewers = db.addGroup("Reviewers", {});
    const int auditors = db.addGroup("Auditors", {});
    open(bob);
    db.execute("UPDATE ZADProfiles SET GroupID = ? WHERE UserID = ?", {auditors, bob});
    auto *groups = field<QComboBox>("ComboWorkgroups");
    groups->setCurrentIndex(groups->findData(reviewers));
    t.messages.expect("Workgroup: Auditors");
    EXPECT_FALSE(window->SaveUserRecord());
    EXPECT_EQ(groupOf(bob), auditors);
    EXPECT_EQ(groups->currentData(), reviewers);
    ASSERT_TRUE(window->SaveUserRecord());
    EXPECT_EQ(groupOf(bob), reviewers);
}

// Two administrators set one user's password: a password another user set since the window
// showed the user is kept by a save that leaves the box alone, and a new one typed over it is
// refused, named by its caption, until the user saves again.
TEST_F(UserWindowBesideAnother, APasswordAnotherUserSetIsNamedBeforeItIsReplaced)
{
    const auto password = [this] { return stored("Password", bob).toString(); };
    open(bob);
    theirs->MainUser()->SetPassword(bob, "theirs");
    type(*window, "txtTitle", "Lead");
    ASSERT_TRUE(window->SaveUserRecord());
    EXPECT_TRUE(PasswordHash::verifyPassword(password(), "theirs"));

    type(*window, "txtPassword", "mine");
    t.messages.expect("Password: (a new password)");
    EXPECT_FALSE(window->SaveUserRecord());
    EXPECT_EQ(field<QLineEdit>("txtPassword")->text(), "mine");
    EXPECT_TRUE(PasswordHash::verifyPassword(password(), "theirs"));
    ASSERT_TRUE(window->SaveUserRecord());
    EXPECT_TRUE(PasswordHash::verifyPassword(password(), "mine"));
}

// Opened from a list read before another user saved, the window shows the user as stored.
TEST_F(UserWindowBesideAnother, AUserOpenedFromAnOlderListShowsTheStoredUser)
{
    open(bob);
    rows->MoveFirst(); // the list has read its rows
    db.execute("UPDATE Users SET Title = 'Their title' WHERE UserID = ?", {carol});
    ShowUserMaintenance(program(), carol, rows);
    EXPECT_EQ(field<QLineEdit>("txtTitle")->text(), "Their title");
    type(*window, "txtAlias", "Caz");
    ASSERT_TRUE(window->SaveUserRecord());
    EXPECT_EQ(stored("Title", carol), "Their title");
    EXPECT_EQ(stored("Alias", carol), "Caz");
}

TEST_F(UserWindowBesideAnother, AStaleRowAndSavesOnADeletedUserSayItWasDeleted)
{
    open(bob);
    ASSERT_TRUE(theirs->User()->DeleteUser(carol));
    try {
        ShowUserMaintenance(program(), carol, rows);
        ADD_FAILURE() << "a deleted user was shown";
    } catch (const DataError &error) {
        EXPECT_EQ(error.description(), "This user no longer exists: it was deleted.");
    }
    EXPECT_EQ(field<QLineEdit>("txtUserName")->text(), "Bob");

    ASSERT_TRUE(theirs->User()->DeleteUser(bob));
    type(*window, "txtTitle", "Lead");
    t.messages.expect("This user no longer exists: it was deleted.");
    EXPECT_FALSE(window->SaveUserRecord());
    t.messages.expect("it was deleted.\r\n\r\nClose the window and lose your changes?",
                      MsgAnswer::Yes);
    window->close();
    EXPECT_FALSE(window->isVisible());
}

} // namespace

TEST_F(UserWindow, APickAddsWhatTheListPromisedWhateverWasDroppedMeanwhile)
{
    // Welding has no current revision: no hard copy of it can be released.
    db.execute("INSERT INTO Documents (DocumentID, DocumentTitle, Controlled) "
               "VALUES ('D1', 'Welding', -1), ('D2', 'Brazing', -1)");
    open(bob).show();
    // As Add Document on the personal list's tab leaves it, with the document list open.
    window->nAddMode = PersonalListMode;
    const DragState welding{DragState::Document, "D1", "Welding"};
    t.messages.expect("Only Documents with a current revision may be released to users.");
    window->dropRecord(field<QTreeWidget>("TreeViewCopies"), welding); // refused
    window->dropRecord(field<QTreeWidget>("listviewOwns"), welding);
    ASSERT_TRUE(t.messages.done());
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Owners WHERE UserID = ?", {bob}).toInt(), 1);

    window->AddToDocuments("D2", "Brazing");
    EXPECT_EQ(window->nAddMode, PersonalListMode);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Owners WHERE UserID = ?", {bob}).toInt(), 1);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Personals WHERE UserID = ? AND DocumentID = 'D2' "
                        "AND HardCopy = 0",
                        {bob})
                  .toInt(),
              1);
}

TEST_F(UserWindow, DroppedDocumentsGoOnEveryListAndManualsOnlyOnTheTreesOfCopies)
{
    db.execute("INSERT INTO Documents (DocumentID, DocumentTitle, Controlled) "
               "VALUES ('D1', 'Welding', -1)");
    open(bob).show();
    const auto dragEnter = [this](const char *list, const DragState &record) {
        QWidget *viewport = field<QTreeWidget>(list)->viewport();
        std::unique_ptr<QMimeData> data(record.toMimeData());
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        return enter.isAccepted();
    };
    const DragState document{DragState::Document, "D1", "Welding"};
    const DragState manual{DragState::Manual, "1", "Quality Manual"};
    EXPECT_TRUE(dragEnter("TreeViewCopies", manual));
    EXPECT_FALSE(dragEnter("listviewOwns", manual));
    // The drop goes where the last drag entered.
    EXPECT_TRUE(dragEnter("listviewOwns", document));

    QWidget *owns = field<QTreeWidget>("listviewOwns")->viewport();
    std::unique_ptr<QMimeData> data(document.toMimeData());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(owns, &drop);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Owners WHERE UserID = ? AND DocumentID = 'D1'", {bob})
                  .toInt(),
              1);
}
